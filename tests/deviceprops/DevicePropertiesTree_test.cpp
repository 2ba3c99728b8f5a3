// The configuration tree as a whole: an edit anywhere counts as an edit of
// the whole configuration, values of a user or a file outlive a change of
// camera type, and assigning a root keeps the child objects others hold.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "FilledProperties.h"
#include "GroupTestUtil.h"
#include "deviceprops/DeviceGuid.h"
#include "deviceprops/DevicePropertiesBehavior.h"
#include "deviceprops/DevicePropertiesVideo.h"
#include "deviceprops/DevicePropertiesVideoStreaming.h"
#include "support/LogCapture.h"

namespace {

// Gives each test a filled tree without any modified flag, so that a flag seen later comes from
// the test's own edit.
class ModifiedTest : public nlx_test::LogTest {
  protected:
    // A filled root with a periodic PTZ task whose flags are all clear.
    void SetUp() override {
        nlx_test::FillGroups(m_props);
        ASSERT_EQ(m_props.GetBehavior()->CreatePeriodicPtzInitTask(true, L"03:00:00"), 0);
        // Called for its side effect only: creating the task has set flags, and writing the root
        // clears them all. The text is not used.
        nlx_test::WriteGroup(m_props);
        ASSERT_FALSE(m_props.IsModified(true));
    }

    NLX_DeviceProperties m_props;
};

// Hour and minute of a day, with the smaller units at 0.
NLX_Timestamp TimeOfDay(int32_t h, int32_t m) {
    NLX_Timestamp time;
    time.SetTimeOfDay(h, m, 0, 0);
    return time;
}

// One change to a tree. The name shows up in the failure message, and apply gets the root and
// finds its own way down to the object it changes.
struct Edit {
    const char* name;
    std::function<void(NLX_DeviceProperties&)> apply;
};

// The trigger set must exist, because the result of GetItem is dereferenced unchecked. The set-up
// provides it along with the periodic task.
NLX_DevicePropertiesTriggerSet& FirstSet(NLX_DeviceProperties& p) {
    return *p.GetBehavior()->GetTriggerSets().GetItem(0);
}

// Each entry changes something below the root and never a value of the root itself, since the test
// expects the root's own flag to stay clear. An entry must also make a real change to the filled
// tree. The entries do not depend on one another, as each gets its own copy.
const Edit kEdits[] = {
    {"behaviour: periodic start time",
     [](NLX_DeviceProperties& p) {
         p.GetBehavior()->SetPeriodicPtzInitStartTime(TimeOfDay(4, 30));
     }},
    {"behaviour: periodic enabled",
     [](NLX_DeviceProperties& p) { p.GetBehavior()->SetPeriodicPtzInitEnabled(false); }},
    {"trigger entry: SetTrigger",
     [](NLX_DeviceProperties& p) {
         FirstSet(p).GetItem(0)->SetTrigger(new NLX_TaskTriggerSchedule);
     }},
    {"trigger set: AddTrigger",
     [](NLX_DeviceProperties& p) {
         NLX_DevicePropertiesTrigger* entry = nullptr;
         FirstSet(p).AddTrigger(NLX_TRIGGER_SCHEDULE, &entry);
     }},
    {"trigger set: SetName", [](NLX_DeviceProperties& p) { FirstSet(p).SetName(L"Night"); }},
    {"task: SetEnabled",
     [](NLX_DeviceProperties& p) { p.GetBehavior()->GetTasks().front()->SetEnabled(false); }},
    {"action list: AddAction",
     [](NLX_DeviceProperties& p) {
         p.GetBehavior()->GetActionLists().front()->AddAction(
             std::make_unique<NLX_CameraActionInitializePtz>());
     }},
    {"behaviour: AddNewTriggerSet",
     [](NLX_DeviceProperties& p) {
         NLX_DevicePropertiesTriggerSet* set = nullptr;
         p.GetBehavior()->AddNewTriggerSet(&set);
     }},
    {"ptz configuration: pan speed",
     [](NLX_DeviceProperties& p) { p.GetPtz()->GetItem(0)->SetDefaultPanSpeed(7); }},
    {"ptz configuration: SetName",
     [](NLX_DeviceProperties& p) { p.GetPtz()->GetItem(0)->SetName(L"Dome"); }},
    {"metadata configuration: transmit mode",
     [](NLX_DeviceProperties& p) {
         p.GetMetadata()->GetItem(0)->SetTransmitMode(NLX_METADATA_UNICAST);
     }},
    {"metadata configuration: filter",
     [](NLX_DeviceProperties& p) { p.GetMetadata()->GetItem(0)->SetEventFilterExpr(L"x"); }},
    {"server: user name",
     [](NLX_DeviceProperties& p) { p.GetServers()->GetItem(0)->SetUserName(L"other"); }},
    {"server: url",
     [](NLX_DeviceProperties& p) {
         p.GetServers()->GetItem(0)->SetUrl(NLX_Url(L"smtp://relay.example:25"));
     }},
    {"analytics: enabled", [](NLX_DeviceProperties& p) { p.GetAnalytics()->SetEnabled(true); }},
    {"analytics configuration: SetName",
     [](NLX_DeviceProperties& p) {
         // Makes sure that there is an item 0 before it is dereferenced.
         p.GetAnalytics()->AddDefaultItemIfEmpty();
         p.GetAnalytics()->GetItem(0)->SetName(L"Zone");
     }},
    {"access control: users list",
     [](NLX_DeviceProperties& p) { p.GetAccessControl()->GetUsers()->RemoveAll(); }},
    {"user: access level",
     [](NLX_DeviceProperties& p) {
         NLX_User* user = nullptr;
         // GetUserAt hands out a pointer to the user in the list, not a copy, so the change lands
         // in the tree.
         p.GetAccessControl()->GetUsers()->GetUserAt(0, user);
         user->SetAccessLevel(NLX_ACCESS_OPERATOR);
     }},
    {"user: password",
     [](NLX_DeviceProperties& p) {
         NLX_User* user = nullptr;
         p.GetAccessControl()->GetUsers()->GetUserAt(0, user);
         user->SetPassword("n3w",
                           NLX_MakeDevicePasswordContext("Device S/N 1234", NLX_MacAddress()));
     }},
};

// Runs each edit on a new copy of the clean tree. This also shows that copying sets no flags and
// that child objects of a copy report to their new root.
TEST_F(ModifiedTest, EveryNestedEditReachesTheRoot) {
    for (const Edit& edit : kEdits) {
        SCOPED_TRACE(edit.name);
        NLX_DeviceProperties copy(m_props);
        ASSERT_FALSE(copy.IsModified(true));
        edit.apply(copy);
        EXPECT_TRUE(copy.IsModified(true));
        // Only the recursive question finds the edit: IsModified(false) is about the object
        // itself, IsModified(true) about everything below it as well.
        EXPECT_FALSE(copy.IsModified(false));  // the root's own flag stays clear
        // writing clears the whole tree again
        nlx_test::WriteGroup(copy);
        EXPECT_FALSE(copy.IsModified(true));
    }
}

// The edit sets the flag of the item, and the list passes it on only when asked recursively.
TEST_F(ModifiedTest, ListAnswersForItemsOnlyWhenAskedRecursively) {
    NLX_DevicePropertiesPtz& ptz = *m_props.GetPtz();
    ptz.GetItem(0)->SetDefaultTiltSpeed(3);
    EXPECT_FALSE(ptz.IsModified(false));
    EXPECT_TRUE(ptz.IsModified(true));
}

// ---- camera type

// A configuration as a file gives it: a policy of its own (minimum length 12)
// and an H.264 stream at 1280x720 with a bit rate of 2500.
std::string ConfigurationWithUserValues() {
    // Type 6 is set before the values, so they count as set by a user on top of that type's
    // defaults. The minimum length of 12 differs from the default of 6, which makes a lost value
    // visible.
    NLX_DeviceProperties source;
    source.SetCameraType(6);
    NLX_PasswordPolicy policy = NLX_DefaultPasswordPolicy();
    policy.minLength = 12;
    EXPECT_EQ(source.GetAccessControl()->GetPasswordPolicy().SetPolicy(policy), 0);
    NLX_DevicePropertiesVideoStreaming* stream = nullptr;
    EXPECT_EQ(source.GetVideo()->GetOrAddStreamByCodec(NLX_VIDEO_CODEC_H264, stream), 0);
    stream->SetResolution(5);
    stream->SetBitRate(2500);
    return nlx_test::WriteGroup(source);
}

// Uses EXPECT because the function returns a value. A missing stream is reported here, but the
// null pointer is still returned, so callers need a camera type that brings an H.264 stream.
NLX_DevicePropertiesVideoStreaming* H264Stream(NLX_DeviceProperties& p) {
    NLX_DevicePropertiesVideoStreaming* stream =
        p.GetVideo()->FindStreamByCodec(NLX_VIDEO_CODEC_H264);
    EXPECT_NE(stream, nullptr);
    return stream;
}

TEST_F(ModifiedTest, ValuesOfAFileOutliveATypeChange) {
    const std::string file = ConfigurationWithUserValues();
    // 6 is the type under which the text was written; the others change the type for real.
    for (uint32_t type : {6u, 9u, 25u, 20u}) {
        SCOPED_TRACE(type);
        NLX_DeviceProperties p;
        ASSERT_EQ(nlx_test::ReadGroup<NLX_TokenProperties>(p, file), 0);
        ASSERT_FALSE(p.IsModified(true));
        // The values came from a read and not from a setter, and they still have to win over the
        // defaults of the new type. The bit rate of 2500 lies within the range of type 6, 5 to
        // 3000, so it is not cut there.
        p.SetCameraType(type);
        EXPECT_EQ(p.GetAccessControl()->GetPasswordPolicy().GetPolicy().minLength, 12u);
        EXPECT_EQ(H264Stream(p)->GetResolution(), 5);
        EXPECT_EQ(H264Stream(p)->GetBitRate(), 2500);
        EXPECT_FALSE(p.IsModified(true));  // a type change is no edit
    }
}

TEST_F(ModifiedTest, UserValuesAreClampedAndDefaultsFillTheRest) {
    NLX_DeviceProperties p;
    p.SetCameraType(9);
    NLX_DevicePropertiesVideoStreaming* stream = H264Stream(p);
    stream->SetBitRate(9000);  // within 5 .. 16000 of type 9
    stream->SetResolution(4);
    p.SetCameraType(6);  // 5 .. 3000
    // The new type allows at most 3000, so 9000 is cut to that limit instead of being replaced by
    // a default. The pointer taken before the change is still the tree's stream.
    EXPECT_EQ(stream->GetBitRate(), 3000);
    EXPECT_EQ(stream->GetResolution(), 4);
    EXPECT_TRUE(p.IsModified(true));  // the edits before stay visible

    // values never set follow the type
    NLX_DeviceProperties fresh;
    // Nothing has been set here, so resolution and policy are the defaults that come with the
    // type, and filling them in leaves access control unmodified.
    fresh.SetCameraType(9);
    EXPECT_EQ(H264Stream(fresh)->GetResolution(), 4);
    EXPECT_EQ(fresh.GetAccessControl()->GetPasswordPolicy().GetPolicy(),
              NLX_DefaultPasswordPolicy());
    EXPECT_FALSE(fresh.GetAccessControl()->IsModified(true));
}

// ---- assignment keeps the objects others hold

TEST_F(ModifiedTest, AssignmentAndReadKeepChildObjects) {
    // The target gets its groups first, and the pointers to them are taken before the assignment,
    // as a holder elsewhere in the program would have them.
    NLX_DeviceProperties target;
    target.SetCameraType(6);
    NLX_DevicePropertiesVideo* video = target.GetVideo();
    NLX_DevicePropertiesBehavior* behavior = target.GetBehavior();
    NLX_DevicePropertiesTriggerSets* sets = &behavior->GetTriggerSets();
    NLX_DevicePropertiesPtz* ptz = target.GetPtz();
    NLX_DevicePropertiesAccessControl* access = target.GetAccessControl();
    NLX_DevicePropertiesUsers* users = access->GetUsers();

    // Assignment copies values into the existing groups rather than replacing the objects.
    // Otherwise the pointers above would dangle.
    target = m_props;
    EXPECT_EQ(target.GetVideo(), video);
    EXPECT_EQ(target.GetBehavior(), behavior);
    // The trigger sets are returned by reference, so their address is compared; they lie one level
    // deeper and must stay in place too.
    EXPECT_EQ(&target.GetBehavior()->GetTriggerSets(), sets);
    EXPECT_EQ(target.GetPtz(), ptz);
    EXPECT_EQ(target.GetAccessControl(), access);
    EXPECT_EQ(target.GetAccessControl()->GetUsers(), users);
    // the held pointers see the assigned values
    EXPECT_EQ(sets->GetCount(), 1u);
    // The 40 comes from the filled source tree; it is read through the old pointer, not through
    // the target.
    EXPECT_EQ(ptz->GetItem(0)->GetDefaultPanSpeed(), 40u);
    EXPECT_EQ(users->GetCount(), 1u);
    EXPECT_EQ(access->GetExtAuthServer(), L"auth.example");

    // a read of a configuration that holds the groups keeps them as well
    const std::string file = nlx_test::WriteGroup(m_props);
    // Reading into the same target follows the same rule, down to the users list within access
    // control.
    ASSERT_EQ(nlx_test::ReadGroup<NLX_TokenProperties>(target, file), 0);
    EXPECT_EQ(target.GetBehavior(), behavior);
    EXPECT_EQ(target.GetPtz(), ptz);
    EXPECT_EQ(target.GetAccessControl(), access);
    EXPECT_EQ(access->GetUsers(), users);
    EXPECT_EQ(sets->GetCount(), 1u);

    // a group the other root lacks goes
    NLX_DeviceProperties bare;
    // An empty configuration leaves the root without a PTZ group. After the assignment the target
    // has none either, so the pointer held in ptz must not be used any more, while the video group
    // is still the same object.
    ASSERT_EQ(nlx_test::ReadGroup<NLX_TokenProperties>(bare, "<properties/>"), 0);
    target = bare;
    EXPECT_EQ(target.GetPtz(), nullptr);
    EXPECT_EQ(target.GetVideo(), video);
}

TEST_F(ModifiedTest, ChangeDeviceIdentityKeepsTheUsers) {
    NLX_DevicePropertiesAccessControl& access = *m_props.GetAccessControl();
    NLX_DevicePropertiesUsers* users = access.GetUsers();
    NLX_User* user = nullptr;
    ASSERT_EQ(users->GetUserAt(0, user), 0);
    // The password is protected under the current realm and MAC address, so a new identity would
    // make it unreadable unless it is converted.
    ASSERT_EQ(user->SetPassword("secret-1", NLX_MakeDevicePasswordContext(access.GetAuthRealm(),
                                                                          NLX_MacAddress())),
              0);
    // Sets the group's device id to match the address the password was just protected with, before
    // the change that needs the old identity to open it.
    ASSERT_EQ(access.SetAuthDeviceId(L"00-00-00-00-00-00"), 0);
    // Gives the group a new device id and realm and carries the stored passwords over, with the
    // list and its user objects left in place.
    ASSERT_EQ(access.ChangeDeviceIdentity(L"00-1A-2B-3C-4D-5F", "Device S/N 9"), 0);
    EXPECT_EQ(access.GetUsers(), users);
    NLX_User* after = nullptr;
    ASSERT_EQ(users->GetUserAt(0, after), 0);
    EXPECT_EQ(after, user);
    NLX_MacAddress mac;
    ASSERT_EQ(mac.Parse(L"00-1A-2B-3C-4D-5F"), 0);
    std::string plain;
    // The plain text comes back under the new realm and address, although the password was set
    // under the old ones.
    ASSERT_EQ(user->GetPassword(NLX_PASSWORD_ONVIF_PKCS7,
                                NLX_MakeDevicePasswordContext("Device S/N 9", mac), plain),
              0);
    EXPECT_EQ(plain, "secret-1");
}

}  // namespace
