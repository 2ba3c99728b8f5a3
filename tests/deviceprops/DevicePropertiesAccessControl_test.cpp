/*
 * Tests the access-control group of a device and the user list inside it, mostly by writing a
 * group to XML, reading that text into a second object and comparing the two. WriteGroup gives the
 * text, which CompactXml reduces to one line where the element order matters, and ReadGroup takes
 * the expected root as its token argument. The group owns its users, so the tests hold plain
 * pointers to them and look a user up again after a step that may have rebuilt the list. Steps
 * that are meant to fail come after log.ExpectErrors().
 */
#include "deviceprops/DevicePropertiesAccessControl.h"

#include <gtest/gtest.h>

#include "CompactXml.h"
#include "GroupTestUtil.h"
#include "deviceprops/DeviceGuid.h"
#include "support/LogCapture.h"

namespace {

using nlx_test::CompactXml;
using nlx_test::ReadGroup;
using nlx_test::WriteGroup;

class AccessControlTest : public nlx_test::LogTest {};

// A text that does not parse fails the test but still returns mac: ASSERT_EQ cannot be used here,
// because a fatal gtest assertion needs a function that returns void.
NLX_MacAddress Mac(const wchar_t* text) {
    NLX_MacAddress mac;
    EXPECT_EQ(mac.Parse(text), 0);
    return mac;
}

TEST_F(AccessControlTest, UsersList) {
    NLX_DevicePropertiesUsers users;
    NLX_User* user = nullptr;
    ASSERT_EQ(users.FindOrAddUser(L"admin", user), 0);
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->GetUserName(), "admin");
    EXPECT_TRUE(users.IsModified(false));
    // Cleared so that the second FindOrAddUser can be shown to leave the flag alone when the name
    // already exists.
    users.SetModified(false);
    NLX_User* again = nullptr;
    ASSERT_EQ(users.FindOrAddUser(L"admin", again), 0);
    EXPECT_EQ(again, user);
    EXPECT_FALSE(users.IsModified(false));
    // The lookup is case-sensitive. The pointer still holds the user found above, so the null
    // afterwards shows that a miss resets the output.
    EXPECT_EQ(users.FindUser(std::string("Admin"), again), NLX_STATUS_NOT_FOUND);  // untraced
    EXPECT_EQ(again, nullptr);

    const std::string xml = WriteGroup(users);
    NLX_DevicePropertiesUsers back;
    ASSERT_EQ(ReadGroup<NLX_TokenUsers>(back, xml), 0);
    ASSERT_EQ(back.GetCount(), 1u);
    ASSERT_EQ(back.GetUserAt(0, again), 0);
    EXPECT_EQ(again->GetUserName(), "admin");
    // The target holds one user at this point. Reading replaces the list rather than merging into
    // it, so an empty element brings the count from 1 to 0.
    ASSERT_EQ(ReadGroup<NLX_TokenUsers>(back, "<users/>"), 0);
    EXPECT_EQ(back.GetCount(), 0u);
    EXPECT_FALSE(back.IsModified(false));

    log.ExpectErrors();
    // An index equal to the count is the first one out of range; it also resets the output
    // pointer.
    EXPECT_EQ(users.GetUserAt(users.GetCount(), again), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(again, nullptr);
    // A name with a character outside ASCII is refused, and the count of 1 below shows that no
    // half-made entry stays in the list.
    EXPECT_NE(users.FindOrAddUser(L"j\u00fcrgen", again), 0);
    EXPECT_EQ(users.GetCount(), 1u);
    EXPECT_EQ(ReadGroup<NLX_TokenUsers>(back, "<users><admin/></users>"),
              NLX_STATUS_FILE_INVALID_FORMAT);
}

TEST_F(AccessControlTest, DefaultsWriteAndReadBack) {
    NLX_DevicePropertiesAccessControl group;
    group.SetCameraType(6);
    EXPECT_EQ(group.GetPasswordPolicy().GetName(), L"Default Password Policy");
    // Starts at a failure value, so the assertion below can pass only if WriteGroup really stored
    // 0.
    NLX_Status status = -1;
    const std::string xml = CompactXml(WriteGroup(group, &status));
    ASSERT_EQ(status, 0);
    // With a start position of 0, rfind can match only at the very beginning, which makes this a
    // prefix test.
    EXPECT_EQ(xml.rfind("<accesscontrol><enabled>false</enabled><passwordpolicy", 0), 0u) << xml;
    // These two elements are left out while the group still holds its defaults.
    EXPECT_EQ(xml.find("authrealm"), std::string::npos);
    EXPECT_EQ(xml.find("anonsnapshot"), std::string::npos);
    EXPECT_NE(xml.find("<passwordpolicy name=\"Default Password Policy\"><policy><flags>46"),
              std::string::npos);
    // An empty user list is still written as a pair of tags. That keeps it apart from a group
    // without a list, which reads back as a null pointer.
    EXPECT_NE(xml.find("</passwordpolicy><users></users><extauth><protocol>tacplus</protocol>"
                       "<enabled>false</enabled><port>49</port><timeoutms>1000</timeoutms>"
                       "<tpauthentype>ascii</tpauthentype><radauthentype>userpass"
                       "</radauthentype></extauth></accesscontrol>"),
              std::string::npos)
        << xml;

    NLX_DevicePropertiesAccessControl back;
    ASSERT_EQ(ReadGroup<NLX_TokenAccessControl>(back, xml), 0);
    // Comparing the two texts covers each written field at once, including the ones that have no
    // check of their own here.
    EXPECT_EQ(CompactXml(WriteGroup(back)), xml);

    // without users or policy: no list, and the default policy
    ASSERT_EQ(ReadGroup<NLX_TokenAccessControl>(
                  back,
                  "<accesscontrol><enabled>true</enabled><authrealm>r\u00e9alm</authrealm>"
                  "<tacplus><protocol>radius</protocol><radauthentype>chap</radauthentype>"
                  "<sharedkey>k3y</sharedkey><authentype>mschapv1</authentype></tacplus>"
                  "</accesscontrol>"),
              0);
    // The earlier read had given this object a list, so a missing users element takes an existing
    // list away.
    EXPECT_EQ(back.GetUsers(), nullptr);
    EXPECT_TRUE(back.GetEnabled());
    // The realm is kept as ASCII: the one accented letter turns into one question mark, and the
    // read still succeeds.
    EXPECT_EQ(back.GetAuthRealm(), "r?alm");
    EXPECT_EQ(back.GetPasswordPolicy().GetPolicy(), NLX_DefaultPasswordPolicy());
    EXPECT_EQ(back.GetPasswordPolicy().GetName(), L"Default Password Policy");
    // Inside a tacplus element the texts radius and chap have no effect: the protocol is TACACS+
    // and the RADIUS type stays at userpass. The TACACS+ type comes from authentype there, not
    // from tpauthentype as in an extauth element.
    EXPECT_EQ(back.GetExtAuthProtocol(), NLX_EXT_AUTH_TACACS);
    EXPECT_EQ(back.GetRadiusAuthenType(), NLX_RADIUS_AUTH_USERPASS);
    EXPECT_EQ(back.GetTacacsAuthenType(), NLX_TACACS_AUTH_MSCHAPV1);
    EXPECT_EQ(back.GetExtAuthSharedKey(), L"k3y");

    ASSERT_EQ(ReadGroup<NLX_TokenAccessControl>(
                  back,
                  "<accesscontrol><passwordpolicy><policy><flags>1</flags></policy>"
                  "</passwordpolicy><extauth><protocol>kerberos</protocol></extauth>"
                  "</accesscontrol>"),
              0);
    // An unknown protocol word does not fail the read but gives -1. The authentication type goes
    // from mschapv1 to -1 as well, because this extauth element does not name one.
    EXPECT_EQ(back.GetExtAuthProtocol(), -1);
    EXPECT_EQ(back.GetTacacsAuthenType(), -1);
    EXPECT_EQ(back.GetPasswordPolicy().GetPolicy().flags, 1u);
    // A protocol of -1 has no text, so the writer leaves the element out.
    EXPECT_EQ(CompactXml(WriteGroup(back)).find("<protocol>"), std::string::npos);
    back.SetCameraType(6);  // a policy that was read outlives the type change
    EXPECT_EQ(back.GetPasswordPolicy().GetPolicy().flags, 1u);
    // Setting the camera type does not count as an edit, neither for the group nor for what it
    // contains.
    EXPECT_FALSE(back.IsModified(true));

    log.ExpectErrors();
    EXPECT_EQ(ReadGroup<NLX_TokenAccessControl>(
                  back, "<accesscontrol><extauth><extauth/></extauth></accesscontrol>"),
              NLX_STATUS_FILE_INVALID_FORMAT);
    EXPECT_EQ(ReadGroup<NLX_TokenAccessControl>(back, "<accesscontrol><user/></accesscontrol>"),
              NLX_STATUS_FILE_INVALID_FORMAT);
}

TEST_F(AccessControlTest, SharedKeyIsNeverLogged) {
    log.ExpectErrors();
    NLX_DevicePropertiesAccessControl group;
    // The order of the elements matters: the key has been read by the time the stray child of port
    // makes the read fail, so the error is logged while the key is already in the group.
    EXPECT_NE(ReadGroup<NLX_TokenAccessControl>(
                  group,
                  "<accesscontrol><extauth><sharedkey>t0p-s3cret</sharedkey>"
                  "<port>x<y/></port></extauth></accesscontrol>"),
              0);
    EXPECT_FALSE(log.Contains(L"t0p-s3cret"));
}

TEST_F(AccessControlTest, IdentityDefaults) {
    const NLX_MacAddress mac = Mac(L"00-1A-2B-3C-4D-5E");
    NLX_DevicePropertiesAccessControl group;
    // The trailing space of the serial number is dropped before it goes into the realm: "A123 "
    // gives "Device S/N A123".
    ASSERT_EQ(group.FillIdentityDefaults(mac, L"A123 "), 0);
    EXPECT_EQ(group.GetAuthDeviceId(), L"00-1A-2B-3C-4D-5E");
    EXPECT_EQ(group.GetAuthRealm(), "Device S/N A123");
    EXPECT_TRUE(group.IsModified(false));

    NLX_DevicePropertiesAccessControl other;
    ASSERT_EQ(other.SetAuthDeviceId(L"kept"), 0);
    // An empty serial number makes the realm fall back on the MAC address. Only empty fields are
    // filled, so the id set above stays.
    ASSERT_EQ(other.FillIdentityDefaults(mac, L""), 0);
    EXPECT_EQ(other.GetAuthDeviceId(), L"kept");
    EXPECT_EQ(other.GetAuthRealm(), "Device S/N 00-1A-2B-3C-4D-5E");
}

TEST_F(AccessControlTest, ChangeDeviceIdentityRebindsAllOrNothing) {
    const NLX_MacAddress oldMac = Mac(L"00-1A-2B-3C-4D-5E");
    const NLX_MacAddress newMac = Mac(L"00-1A-2B-99-88-77");
    NLX_DevicePropertiesAccessControl group;
    ASSERT_EQ(group.SetAuthDeviceId(L"00-1A-2B-3C-4D-5E"), 0);
    ASSERT_EQ(group.SetAuthRealm("Old realm"), 0);
    // Uses the same realm and MAC address as the group, so that ChangeDeviceIdentity can take out
    // the passwords stored under this context and store them again under the new one.
    const NLX_CredentialsContext before = NLX_MakeDevicePasswordContext("Old realm", oldMac);
    NLX_User* alice = nullptr;
    NLX_User* bob = nullptr;
    ASSERT_EQ(group.GetUsers()->FindOrAddUser(L"alice", alice), 0);
    ASSERT_EQ(alice->SetPassword("Alice-1", before), 0);
    ASSERT_EQ(group.GetUsers()->FindOrAddUser(L"bob", bob), 0);
    ASSERT_EQ(bob->SetPassword("Bob-22", before), 0);
    // The addresses share their first three bytes and must still give different GUIDs.
    EXPECT_NE(NLX_MakeDeviceGuid(oldMac), NLX_MakeDeviceGuid(newMac));

    ASSERT_EQ(group.ChangeDeviceIdentity(L"00-1A-2B-99-88-77", "New realm"), 0);
    EXPECT_EQ(group.GetAuthDeviceId(), L"00-1A-2B-99-88-77");
    EXPECT_EQ(group.GetAuthRealm(), "New realm");
    const NLX_CredentialsContext after = NLX_MakeDevicePasswordContext("New realm", newMac);
    std::string plain;
    // Looked up again by name, so that the test does not depend on the old user objects surviving
    // the change.
    ASSERT_EQ(group.GetUsers()->FindUser(std::string("bob"), bob), 0);
    ASSERT_EQ(bob->GetPassword(NLX_PASSWORD_ONVIF_PKCS7, after, plain), 0);
    EXPECT_EQ(plain, "Bob-22");
    EXPECT_EQ(bob->GetRealm(), "New realm");

    // a user whose password cannot be taken out stops the change: nothing moves
    log.ExpectErrors();
    // Carol never gets a password, so there is nothing to take out for her and the whole change
    // has to fail.
    NLX_User* carol = nullptr;
    ASSERT_EQ(group.GetUsers()->FindOrAddUser(L"carol", carol), 0);
    EXPECT_NE(group.ChangeDeviceIdentity(L"00-1A-2B-3C-4D-5E", "Old realm"), 0);
    EXPECT_EQ(group.GetAuthDeviceId(), L"00-1A-2B-99-88-77");
    ASSERT_EQ(group.GetUsers()->FindUser(std::string("alice"), alice), 0);
    // Decrypting with the context of the new identity shows that alice was not moved back to the
    // old realm before carol stopped the change.
    ASSERT_EQ(alice->GetPassword(NLX_PASSWORD_ONVIF_PKCS7, after, plain), 0);
    EXPECT_EQ(plain, "Alice-1");

    // The id has to parse as a MAC address; if it does not, the realm stays as it was too.
    EXPECT_EQ(group.ChangeDeviceIdentity(L"not a mac", "x"), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(group.GetAuthRealm(), "New realm");

    // Without users there is nothing to rebind and the change succeeds. The group's own flag stays
    // clear, so it does not tell a caller that the identity is new.
    NLX_DevicePropertiesAccessControl empty;
    ASSERT_EQ(empty.SetAuthDeviceId(L"00-1A-2B-3C-4D-5E"), 0);
    empty.SetModified(false);
    ASSERT_EQ(empty.ChangeDeviceIdentity(L"00-1A-2B-99-88-77", "R"), 0);
    EXPECT_EQ(empty.GetAuthDeviceId(), L"00-1A-2B-99-88-77");
    EXPECT_FALSE(empty.IsModified(false));
}

TEST_F(AccessControlTest, ReadGivesUsersTheGroupRealmAndCopiesAreDeep) {
    NLX_DevicePropertiesAccessControl group;
    NLX_User* user = nullptr;
    ASSERT_EQ(group.GetUsers()->FindOrAddUser(L"op", user), 0);
    NLX_User* own = nullptr;
    ASSERT_EQ(group.GetUsers()->FindOrAddUser(L"own", own), 0);
    ASSERT_EQ(own->SetRealm("Own realm"), 0);
    ASSERT_EQ(group.SetAuthRealm("Group realm"), 0);
    const std::string xml = WriteGroup(group);

    NLX_DevicePropertiesAccessControl back;
    // A user written without a realm takes the group's realm on reading, while one with a realm of
    // its own keeps it.
    ASSERT_EQ(ReadGroup<NLX_TokenAccessControl>(back, xml), 0);
    ASSERT_EQ(back.GetUsers()->FindUser(std::string("op"), user), 0);
    EXPECT_EQ(user->GetRealm(), "Group realm");
    ASSERT_EQ(back.GetUsers()->FindUser(std::string("own"), own), 0);
    EXPECT_EQ(own->GetRealm(), "Own realm");

    // Clone hands over ownership as a base pointer, hence the unique_ptr. The differing list
    // pointers below show that the users were copied and not shared.
    std::unique_ptr<NLX_DevicePropertiesBase> clone(back.Clone());
    auto& copy = static_cast<NLX_DevicePropertiesAccessControl&>(*clone);
    ASSERT_NE(copy.GetUsers(), nullptr);
    EXPECT_NE(copy.GetUsers(), back.GetUsers());
    EXPECT_EQ(copy.GetUsers()->GetCount(), 2u);
    EXPECT_EQ(copy.GetAuthRealm(), "Group realm");

    NLX_DevicePropertiesAccessControl noUsers;
    ASSERT_EQ(ReadGroup<NLX_TokenAccessControl>(noUsers, "<accesscontrol/>"), 0);
    // Assignment carries over the missing list as well: the two users of the target go and its
    // pointer becomes null. ResetUsers has to create a list before GetUsers can be dereferenced
    // again.
    copy = noUsers;
    EXPECT_EQ(copy.GetUsers(), nullptr);
    ASSERT_EQ(copy.ResetUsers(), 0);
    EXPECT_EQ(copy.GetUsers()->GetCount(), 0u);

    // The index is passed on to the nested policy, which gets an id but keeps the name it already
    // has, and whose flag stays clear.
    group.AssignDefaultIdAndName(0);
    EXPECT_EQ(group.GetId(), L"AccessControl_0");
    EXPECT_EQ(group.GetPasswordPolicy().GetId(), L"PasswordPolicy_0");
    EXPECT_EQ(group.GetPasswordPolicy().GetName(), L"Default Password Policy");
    EXPECT_FALSE(group.GetPasswordPolicy().IsModified(false));
}

}  // namespace
