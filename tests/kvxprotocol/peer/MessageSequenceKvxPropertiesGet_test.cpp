// The whole-device properties read against the scripted device over loopback
// UDP: the two batched Gets applied by the table, the users, the policy and
// the list reads in order, and the apply rules' failures.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "camera/CameraPropertyRecorder.h"
#include "comms/MessageIds.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesAccessControl.h"
#include "deviceprops/DevicePropertiesBehavior.h"
#include "deviceprops/DevicePropertiesPasswordPolicy.h"
#include "deviceprops/DevicePropertiesTimeZones.h"
#include "deviceprops/DevicePropertiesUsers.h"
#include "kvxprotocol/KvxIds.h"
#include "kvxprotocol/MessageKvxFormat.h"
#include "kvxprotocol/MessageSequenceKvxPropertiesGet.h"
#include "kvxprotocol/peer/KvxChildRecorder.h"
#include "kvxprotocol/peer/KvxSequenceTest.h"

namespace {

using kvx_test::KvxValue;
using Row = NLX_KvxApplyRow;

constexpr int32_t kPropertiesGet = NLX_MESSID_PROPERTIES_GET;

// ---------------------------------------------------------------- the table

TEST(KvxPropertiesTable, OneRowForEveryRequestedIdWithTheRulesOfItsKind) {
    // Request A and request B are the two batched Gets of a read. Their sizes and end ids are
    // pinned because the device answers by position, so an id added to either list also needs a
    // row in the table and new numbers here, such as 73 + 40 = 113 rows.
    const auto& a = NLX_KvxPropertiesRequestA();
    const auto& b = NLX_KvxPropertiesRequestB();
    EXPECT_EQ(a.size(), 73u);
    EXPECT_EQ(b.size(), 40u);
    EXPECT_EQ(a.front(), 16u);
    EXPECT_EQ(a.back(), 435u);
    EXPECT_EQ(b.front(), 231u);
    EXPECT_EQ(b.back(), 1805u);
    size_t count = 0;
    const Row* table = NLX_KvxPropertiesApplyTable(count);
    EXPECT_EQ(count, a.size() + b.size());
    std::set<uint32_t> ids;
    // The set drops duplicates, so a size equal to the row count proves that no id has two rows. A
    // lookup by id would otherwise have to choose between them.
    for (size_t i = 0; i < count; ++i) ids.insert(table[i].id);
    EXPECT_EQ(ids.size(), count);
    for (uint32_t id : a) EXPECT_TRUE(ids.count(id)) << id;
    for (uint32_t id : b) EXPECT_TRUE(ids.count(id)) << id;

    // One expected row: the kind of value it takes, what a null does, what a value of another type
    // does, and the code tied to the property. For the serial number that code is 28, the one the
    // recorder receives in the null test further down.
    struct Sample {
        uint32_t id;
        Row::Kind kind;
        Row::Rule onNull, onOther;
        int32_t code;
    };
    const Sample samples[] = {
        {16, Row::kText, Row::kFail, Row::kFail, 3},       // device name
        {11, Row::kText, Row::kFail, Row::kFail, 5},       // address
        {98, Row::kInteger, Row::kSkip, Row::kFail, -1},   // a port
        {239, Row::kFlag, Row::kSkip, Row::kFail, -1},     // its enabled flag
        {121, Row::kInteger, Row::kSkip, Row::kSkip, -1},  // its transport
        {102, Row::kText, Row::kEmpty, Row::kEmpty, -1},   // a software version
        {1803, Row::kBytes, Row::kSkip, Row::kEmpty, -1},  // uptime
        {117, Row::kText, Row::kEmpty, Row::kEmpty, 28},   // serial number
        {570, Row::kText, Row::kSkip, Row::kSkip, 67},     // SNMP community
        {264, Row::kList, Row::kSkip, Row::kSkip, 79},     // DNS search domains
        {232, Row::kText, Row::kSkip, Row::kFail, -1},     // realm
        {774, Row::kAny, Row::kCopy, Row::kCopy, -1},      // output count
        {1805, Row::kList, Row::kSkip, Row::kSkip, 61},    // scopes
        {270, Row::kText, Row::kSkip, Row::kFail, 85},     // time zone
    };
    for (const Sample& s : samples) {
        const Row* row = NLX_KvxFindApplyRow(s.id);
        // A missing row has to end the test here, since the checks after it read through the
        // pointer.
        ASSERT_NE(row, nullptr) << s.id;
        EXPECT_EQ(row->kind, s.kind) << s.id;
        EXPECT_EQ(row->onNull, s.onNull) << s.id;
        EXPECT_EQ(row->onOther, s.onOther) << s.id;
        EXPECT_EQ(row->code, s.code) << s.id;
    }
}

// The rows applied one by one to a camera of their own.
class KvxApplyRowTest : public nlx_test::LogTest {
  protected:
    // The order matters: the access control must exist before its users can be reset. The recorder
    // is attached last, so nothing reported by these resets reaches a test's events.
    void SetUp() override {
        NLX_DeviceProperties* root = camera.GetDeviceProperties();
        ASSERT_NE(root, nullptr);
        ASSERT_EQ(root->ResetAccessControl(), NLX_STATUS_OK);
        ASSERT_EQ(root->GetAccessControl()->ResetUsers(), NLX_STATUS_OK);
        ASSERT_EQ(root->ResetTimeZones(), NLX_STATUS_OK);
        camera.SetCallback(&recorder);
    }
    // The recorder is declared after the camera and so is destroyed before it. Detaching it here
    // keeps the camera from holding a callback to a dead object while it is torn down.
    void TearDown() override { camera.SetCallback(nullptr); }
    // Applies one value through the row that the table holds for the id, with no device or message
    // involved. An id without a row fails the test and gives NLX_STATUS_NOT_FOUND instead of
    // reading through null.
    NLX_Status Apply(uint32_t id, const NLX_Variant& value) {
        const Row* row = NLX_KvxFindApplyRow(id);
        EXPECT_NE(row, nullptr);
        return row ? NLX_KvxApplyProperty(*row, value, target) : NLX_STATUS_NOT_FOUND;
    }
    static NLX_Variant Text(const std::wstring& text) {
        NLX_Variant v;
        v.SetUnicodeString(text);
        return v;
    }
    static NLX_Variant Bytes(const std::string& bytes) {
        NLX_Variant v;
        v.SetOctetString(bytes);
        return v;
    }
    static NLX_Variant Null() {
        NLX_Variant v;
        v.SetNull();
        return v;
    }

    NLX_CameraLearn camera{NLX_PROTOCOL_KVX};
    nlx_test::PropertyRecorder recorder;
    NLX_KvxPropertiesState state;
    // Declared last because it is built from the camera and the state above it. Tests set or read
    // the state directly and see what the rows did to it.
    Row::Target target{camera, *camera.GetDeviceProperties(), state};
};

// Walks through the four rules in turn: fail, skip, empty and copy. Each is shown by its effect on
// the status, on the stored value and on the reported codes.
TEST_F(KvxApplyRowTest, NullAndOtherTypesFollowTheirRule) {
    EXPECT_EQ(Apply(NLX_KMGID_DEVICE_NAME_0, Null()), NLX_STATUS_INVALID_CALL);
    EXPECT_EQ(Apply(NLX_KMGID_IP_ADDRESS, NLX_Variant(5)), NLX_STATUS_INVALID_CALL);
    // Skipped: nothing stored, nothing reported.
    EXPECT_EQ(Apply(NLX_KMGID_IP_CONFIG_MODE, Null()), NLX_STATUS_OK);
    EXPECT_EQ(Apply(NLX_KMGID_SNMP_RO_COMMUNITY, NLX_Variant(5)), NLX_STATUS_OK);
    // Checked after all four calls, so it covers the two failed rows as well as the two skipped
    // ones: none of them reports a change.
    EXPECT_TRUE(recorder.events.empty());
    // Empty: a null serial number is stored as "" and reported.
    camera.SetSerialNumberRead(L"old");
    // Setting the old serial number may itself have been reported. With the events cleared, the
    // single code 28 checked below can come only from the applied null.
    recorder.events.clear();
    EXPECT_EQ(Apply(NLX_KMGID_SERIAL_NUMBER, Null()), NLX_STATUS_OK);
    EXPECT_EQ(camera.GetSerialNumberRead(), L"");
    EXPECT_EQ(recorder.Codes(), std::vector<int32_t>{28});
    // Copy: the output count keeps its null.
    state.videoOutputCount = NLX_Variant(3);
    // The state starts with the integer 3, so a rule that skipped the null would leave an integer
    // behind and be caught by the type check.
    EXPECT_EQ(Apply(NLX_KMGID_VIDEO_OUTPUT_COUNT, Null()), NLX_STATUS_OK);
    EXPECT_EQ(state.videoOutputCount.GetType(), NLX_VARIANT_NULL);
}

TEST_F(KvxApplyRowTest, ValueFormsOfTimeZoneUptimeVersionsAndLists) {
    log.ExpectErrors();  // the mainboard version's line
    NLX_DevicePropertiesTimeZones* zones = camera.GetDeviceProperties()->GetTimeZones();
    // The text splits at the semicolons into the zone rule, a display name and a rest that is
    // ignored. The bias is in minutes and positive west of UTC: EST5 gives 5 * 60 = 300, and CET-1
    // below gives -60. The second text has no name, which must clear Eastern and not keep it.
    EXPECT_EQ(Apply(NLX_KMGID_TIME_ZONE, Text(L"EST5EDT,M3.2.0,M11.1.0;Eastern;extra")),
              NLX_STATUS_OK);
    EXPECT_EQ(zones->GetSelectedZone().Info().displayName, L"Eastern");
    EXPECT_EQ(zones->GetSelectedZone().Info().bias, 300);
    EXPECT_EQ(Apply(NLX_KMGID_TIME_ZONE, Text(L"CET-1CEST,M3.5.0,M10.5.0/3")), NLX_STATUS_OK);
    EXPECT_EQ(zones->GetSelectedZone().Info().displayName, L"");
    EXPECT_EQ(zones->GetSelectedZone().Info().bias, -60);

    // The uptime is eight big-endian bytes. The 1 is the sixth byte, with two bytes after it, so
    // the value is 1 * 256 * 256 = 65536. The explicit length 8 is needed because the literal
    // begins with zero bytes and would otherwise give an empty string.
    EXPECT_EQ(Apply(NLX_KMGID_UPTIME_MS, Bytes(std::string("\0\0\0\0\0\x01\x00\x00", 8))),
              NLX_STATUS_OK);
    EXPECT_EQ(camera.GetUptimeMs(), 65536);
    // Seven bytes are not a valid uptime, yet the call succeeds and stores 0, replacing the 65536
    // from before.
    EXPECT_EQ(Apply(NLX_KMGID_UPTIME_MS, Bytes(std::string(7, '\x01'))), NLX_STATUS_OK);
    EXPECT_EQ(camera.GetUptimeMs(), 0);

    EXPECT_EQ(Apply(NLX_KMGID_MAIN_SOFTWARE_VERSION, Text(L"3.7.3.r 2025/10/07 00:00:00")),
              NLX_STATUS_OK);
    const NLX_Version main = camera.GetVersion(NLX_MessageDevice::kApplication);
    EXPECT_EQ(main.major, 3);
    EXPECT_EQ(main.minor, 7);
    EXPECT_EQ(main.build, 3);
    // Twenty digits without a dot cannot be read as a version. The row still returns OK, leaves
    // the version invalid and writes a log line, so an odd version text does not end a whole read.
    EXPECT_EQ(Apply(NLX_KMGID_QUILLARBOR_SOFTWARE_VERSION, Text(L"12345678901234567890")),
              NLX_STATUS_OK);
    EXPECT_FALSE(camera.GetVersion(NLX_MessageDevice::kMainboard).IsValid());
    EXPECT_TRUE(log.Contains(L"Kvx - Unhandled mainboard software version '12345678901234567890'"));

    // Commas, spaces and the two together all separate addresses. The comma followed by a space
    // must not produce an empty entry between the first two.
    EXPECT_EQ(Apply(NLX_KMGID_DNS_SERVER_ADDRESSES, Text(L"10.0.0.1, 10.0.0.2 10.0.0.3")),
              NLX_STATUS_OK);
    EXPECT_EQ(camera.GetDeviceProperties()->GetDnsServers(),
              (std::vector<std::wstring>{L"10.0.0.1", L"10.0.0.2", L"10.0.0.3"}));
    EXPECT_EQ(recorder.Codes().back(), 81);
}

TEST_F(KvxApplyRowTest, ARealmBeyondSevenBitsFailsWith105) {
    log.ExpectErrors();
    // The realm is kept as a narrow string, and a character such as U+00E9 does not fit in 7 bits.
    // The row reports a failure here, and a valid realm applied afterwards to the same camera is
    // stored as usual.
    EXPECT_EQ(Apply(NLX_KMGID_AUTHORIZATION_REALM, Text(L"R\u00e9alm")),
              NLX_STATUS_OPERATION_FAILED);
    EXPECT_EQ(Apply(NLX_KMGID_AUTHORIZATION_REALM, Text(L"Realm")), NLX_STATUS_OK);
    EXPECT_EQ(camera.GetDeviceProperties()->GetAccessControl()->GetAuthRealm(), "Realm");
}

// ---------------------------------------------------------------- the read

class PropertiesGetTest : public kvx_test::SequenceTest {
  protected:
    // The base fixture is set up first, then the recorder is attached to its camera.
    void SetUp() override {
        kvx_test::SequenceTest::SetUp();
        camera.SetCallback(&recorder);
        // The factory traces the list reads it has no class for yet.
        log.ExpectErrors();
    }
    // The recorder belongs to this class and is destroyed before the base fixture's members, the
    // camera among them, so it must be detached here.
    void TearDown() override {
        kvx_test::SequenceTest::TearDown();
        camera.SetCallback(nullptr);
    }
    // The traces of a read that succeeds: only the stand-ins' 202.
    std::vector<std::wstring> UnexpectedTraces() {
        std::vector<std::wstring> texts;
        // The tests tell the log to expect errors, so a read that should succeed has to look
        // through the entries itself. The filter matches the status name and the source file name
        // in the text; a change to either makes the known entries show up as unexpected.
        for (const nlx_test::CapturedEntry& e : log.Entries())
            if ((e.type == NLX_LOG_ERROR || e.type == NLX_LOG_ABORT) &&
                e.text.find(L"NLX_STATUS_NOT_IMPLEMENTED at MessageSequenceKvx.cpp") ==
                    std::wstring::npos)
                texts.push_back(e.text);
        return texts;
    }
    void StoreText(uint32_t id, const std::string& text) { peer->Store(id, KvxValue::Text(text)); }
    void StoreUser(uint32_t index, const std::string& name, int32_t level,
                   const std::string& realm) {
        // Each user value has an id of its own, made from the base id and the user's index. Index
        // 0 leaves the base id as it is. The level is the device's number, which can differ from
        // the model's: a stored 4 reads back as access level 3.
        StoreText(NLX_KvxMakeId(NLX_KMGID_USER_NAME_INDEXED, index), name);
        peer->Store(NLX_KvxMakeId(NLX_KMGID_USER_ACCESS_LEVEL_INDEXED, index),
                    KvxValue::Int(level));
        StoreText(NLX_KvxMakeId(NLX_KMGID_USER_AUTH_REALM_INDEXED, index), realm);
    }
    // What every read needs: the four ids whose null fails it.
    void StoreIdentity() {
        StoreText(NLX_KMGID_DEVICE_NAME_0, "cam-1");
        StoreText(NLX_KMGID_IP_ADDRESS, "192.168.1.20");
        StoreText(NLX_KMGID_IP_GATEWAY, "192.168.1.1");
        StoreText(NLX_KMGID_IP_NET_MASK, "255.255.255.0");
    }
    // Counts how often one code was reported as a setting. The tests use it for code 60, which a
    // complete read reports once and a failed one not at all.
    int SettingCount(int32_t code) {
        return static_cast<int>(
            std::count(recorder.settings.begin(), recorder.settings.end(), code));
    }
    NLX_DevicePropertiesAccessControl& Access() {
        return *camera.GetDeviceProperties()->GetAccessControl();
    }

    // As a member it exists before the run starts, so it also records the properties read itself,
    // ahead of the list reads that sequence makes.
    kvx_test::ChildRecorder children;
    nlx_test::PropertyRecorder recorder;
};

TEST_F(PropertiesGetTest, ReadsTheBatchesTheUsersThePolicyAndTheListsInOrder) {
    StoreIdentity();
    StoreText(NLX_KMGID_MAC_ADDRESS, "00-1A-2B-3C-4D-5E");
    peer->Store(NLX_KMGID_ETHERNET_PORT_KVX, KvxValue::Int(5000));
    peer->Store(NLX_KMGID_ETHERNET_PORT_ENABLED_KVX, KvxValue::Int(1));
    StoreText(NLX_KMGID_SERIAL_NUMBER, "SN-42");
    StoreText(NLX_KMGID_TIME_UTC, "2026/12/27 10:11:12");
    StoreText(NLX_KMGID_AUTHORIZATION_REALM, "Device Realm");
    // The count decides how many users are asked for; the requests checked below stop after index
    // 1.
    peer->Store(NLX_KMGID_USER_COUNT, KvxValue::Int(2));
    StoreUser(0, "admin", 0, "Realm A");
    StoreUser(1, "guest", 4,
              "R\xc3\xa9"
              "alm");  // not 7-bit: left unset
    StoreText(NLX_KvxMakeId(NLX_KMGID_PASSWORD_POLICY_ID_INDEXED, 0), "pp1");
    StoreText(NLX_KvxMakeId(NLX_KMGID_PASSWORD_POLICY_NAME_INDEXED, 0), "Policy");
    peer->Store(NLX_KvxMakeId(NLX_KMGID_PASSWORD_POLICY_FLAGS_INDEXED, 0), KvxValue::Int(3));
    StoreText(NLX_KvxMakeId(NLX_KMGID_PASSWORD_POLICY_PUNCT_INDEXED, 0), "!");
    // The minimum 8 is larger than the maximum 4. The read does not fail on such a pair but falls
    // back to the default lengths, as the check of the minimum against 0 shows.
    peer->Store(NLX_KvxMakeId(NLX_KMGID_PASSWORD_POLICY_MIN_LENGTH_INDEXED, 0), KvxValue::Int(8));
    peer->Store(NLX_KvxMakeId(NLX_KMGID_PASSWORD_POLICY_MAX_LENGTH_INDEXED, 0), KvxValue::Int(4));
    peer->Store(NLX_KMGID_PERIODIC_REBOOT_ENABLED, KvxValue::Int(1));
    StoreText(NLX_KMGID_PERIODIC_REBOOT_TIME_OF_DAY, "03:30:00");

    ASSERT_EQ(Run(kPropertiesGet), NLX_STATUS_OK);

    const std::vector<kvx_test::KvxRequest> requests = peer->Requests();
    // Eleven is the least a read with two users can make: the two batches, four Gets for each user
    // and one for the policy, 2 + 2 * 4 + 1.
    ASSERT_GE(requests.size(), 11u);
    EXPECT_EQ(requests[0].ids, NLX_KvxPropertiesRequestA());
    EXPECT_EQ(requests[1].ids, NLX_KvxPropertiesRequestB());
    const uint32_t perUser[] = {NLX_KMGID_USER_NAME_INDEXED, NLX_KMGID_USER_PASSWORD_INDEXED,
                                NLX_KMGID_USER_ACCESS_LEVEL_INDEXED,
                                NLX_KMGID_USER_AUTH_REALM_INDEXED};
    // The stream-objects read runs its own requests between B and the users.
    size_t u = 2;
    // Skips ahead to the request for the first user's name, so the test does not depend on how
    // many requests the stream-objects read makes.
    while (u < requests.size() &&
           requests[u].ids != std::vector<uint32_t>{NLX_KvxMakeId(perUser[0], 0)})
        ++u;
    // The eight user requests take u to u + 7 and the policy request u + 8, so that last index
    // must exist before it is used.
    ASSERT_LT(u + 8, requests.size());
    for (uint32_t user = 0; user < 2; ++user)
        for (size_t k = 0; k < 4; ++k)
            EXPECT_EQ(requests[u + user * 4 + k].ids,
                      std::vector<uint32_t>{NLX_KvxMakeId(perUser[k], user)});
    // Unlike the user values, which are fetched one per request, the six policy values share a
    // single Get.
    EXPECT_EQ(requests[u + 8].ids.size(), 6u);
    EXPECT_EQ(requests[u + 8].ids[0], NLX_KvxMakeId(NLX_KMGID_PASSWORD_POLICY_ID_INDEXED, 0));
    // The seven list reads in order (the stream-objects read makes its own).
    const std::vector<int32_t> lists{kPropertiesGet, 338, 19, 20, 32, 21, 33, 25};
    // Ids outside the expected ones are dropped, but repeats of an expected one stay. The
    // comparison therefore also fails if a list read is made twice or out of order.
    std::vector<int32_t> made = children.Ids();
    std::erase_if(
        made, [&](int32_t id) { return std::find(lists.begin(), lists.end(), id) == lists.end(); });
    EXPECT_EQ(made, lists);
    EXPECT_EQ(SettingCount(60), 1);
    EXPECT_TRUE(log.Contains(L"RunPropertiesGet step 31. --- Success."));
    EXPECT_TRUE(UnexpectedTraces().empty());

    NLX_DeviceProperties& root = *camera.GetDeviceProperties();
    EXPECT_EQ(root.GetPropertiesRead(), 3);
    EXPECT_EQ(root.GetDeviceName(), L"cam-1");
    EXPECT_EQ(root.GetPortKvx(), (NLX_DevicePort{5000, true}));
    EXPECT_EQ(camera.GetSerialNumberRead(), L"SN-42");
    EXPECT_EQ(camera.GetMacAddress().ToString(), L"00-1A-2B-3C-4D-5E");
    EXPECT_EQ(camera.GetDeviceTimeRead().hour, 10);
    EXPECT_EQ(Access().GetAuthRealm(), "Device Realm");
    const NLX_DevicePropertiesUsers& users = *Access().GetUsers();
    ASSERT_EQ(users.GetCount(), 2u);
    EXPECT_EQ(users.GetUsers()[0]->GetUserName(), "admin");
    EXPECT_EQ(users.GetUsers()[0]->GetAccessLevel(), static_cast<NLX_AccessLevel>(0));
    EXPECT_EQ(users.GetUsers()[0]->GetRealm(), "Realm A");
    EXPECT_EQ(users.GetUsers()[1]->GetAccessLevel(), static_cast<NLX_AccessLevel>(3));
    EXPECT_FALSE(users.GetUsers()[1]->IsRealmSet());
    // Values that came from the device must not count as local changes, neither in the users nor,
    // at the end, in the whole tree.
    EXPECT_FALSE(users.IsModified(false));
    const NLX_DevicePropertiesPasswordPolicy& policy = Access().GetPasswordPolicy();
    EXPECT_EQ(policy.GetId(), L"pp1");
    EXPECT_EQ(policy.GetName(), L"Policy");
    EXPECT_EQ(policy.GetPolicy().flags, 3u);
    EXPECT_EQ(policy.GetPolicy().specialCharacters, L"!");
    EXPECT_EQ(policy.GetPolicy().minLength, 0u);  // 8 over 4: the default lengths
    EXPECT_NE(root.GetBehavior()->FindPeriodicPtzInitTask(), nullptr);
    EXPECT_FALSE(root.IsModified(false));
}

// The three runs share one camera and one scripted device, and what was stored for one run stays
// for the next. Each step therefore repairs the cause of the previous failure before it sets up
// its own.
TEST_F(PropertiesGetTest, ApplyFailuresEndTheReadWithTheirStatus) {
    // Nothing stored: the device name's null fails at once.
    EXPECT_EQ(Run(kPropertiesGet), NLX_STATUS_INVALID_CALL);

    // A realm beyond 7 bits in request B.
    StoreIdentity();
    StoreText(NLX_KMGID_AUTHORIZATION_REALM,
              "R\xc3\xa9"
              "alm");
    EXPECT_EQ(Run(kPropertiesGet), NLX_STATUS_OPERATION_FAILED);

    // A reply short of values: 200 at the first missing one, the values
    // before it stored.
    StoreText(NLX_KMGID_AUTHORIZATION_REALM, "Realm");
    StoreText(NLX_KMGID_DEVICE_NAME_0, "cut-here");
    StoreText(NLX_KMGID_SERIAL_NUMBER, "SN-9");
    // The device name comes before the uptime in the request and the serial number after it. The
    // cut thus shows values being stored one by one as they are applied: the name arrives, the
    // serial number does not, and nothing is rolled back.
    peer->CutGetAnswersAt(NLX_KMGID_UPTIME_MS);
    EXPECT_EQ(Run(kPropertiesGet), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(camera.GetDeviceProperties()->GetDeviceName(), L"cut-here");
    EXPECT_NE(camera.GetSerialNumberRead(), L"SN-9");
    // Covers all three runs: none of them got far enough to report a complete read.
    EXPECT_EQ(SettingCount(60), 0);
}

// The second user is refused because its name is already taken. The first one stays in the model,
// so a failed read can leave part of the users behind.
TEST_F(PropertiesGetTest, TwoUsersOfOneNameFailWith200AtTheLastIndex) {
    StoreIdentity();
    peer->Store(NLX_KMGID_USER_COUNT, KvxValue::Int(2));
    StoreUser(0, "same", 1, "r");
    StoreUser(1, "same", 1, "r");
    EXPECT_EQ(Run(kPropertiesGet), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(Access().GetUsers()->GetCount(), 1u);
}

}  // namespace
