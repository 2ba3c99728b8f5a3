/*
 * Checks the choice of a message creator on selected pairs, then runs messages that the factory
 * made and looks at what the device receives. A running test creates a message for a device, adds
 * it as a child, starts it with RunAsync and waits until the expected number of completions has
 * been recorded. JAVELIN devices exercise the sequence that answers for unsupported identifiers,
 * SIMULATION devices the simulator. The simulator's state is shared by the whole program, so tests
 * that depend on it reset it first.
 */
#include "comms/MessageFactory.h"

#include <gtest/gtest.h>

#include "../core/SyncTestUtil.h"
#include "comms/MessageSimulator.h"
#include "support/FakeDevice.h"
#include "support/LogCapture.h"

namespace {

using nlx_test::Eventually;

// One pair with its expected kind, checked on a device that has at most one feature.
struct Case {
    int32_t protocol;
    int32_t id;
    int32_t feature;  // supported by the device, -1 none
    NLX_MessageCreatorId expected;
};

TEST(MessageFactory, TableChoices) {
    // The pairs cover the different kinds of decision: an identifier that overrides its protocol
    // (12 with 0x5001), a row that depends on a feature (6 with 241, once with and once without
    // 23), and the fallback of a protocol (0 with 500).
    const Case cases[] = {
        {12, 0x5001, -1, NLX_CREATE_COHU},
        {6, 241, 23, NLX_CREATE_COHU},
        {6, 241, -1, NLX_CREATE_SEQUENCE_UNSUPPORTED},
        {7, 999, -1, NLX_CREATE_SIMULATOR},
        {0, 22, -1, NLX_CREATE_SEQUENCE_KVX},
        {0, 274, -1, NLX_CREATE_SEQUENCE_UNSUPPORTED},
        {0, 500, -1, NLX_CREATE_KVX},
        {3, 18, -1, NLX_CREATE_SEQUENCE_UNSUPPORTED},
        {11, 200, 24, NLX_CREATE_SEQUENCE_PELCO_D},
        {3, 0x8002, -1, NLX_CREATE_SEQUENCE_KVX_QZA_SERIAL_INSTALL},
        {5, 50, -1, NLX_CREATE_NTCIP_HDLC},
        {4, 50, -1, NLX_CREATE_NTCIP},
        {8, 16, -1, NLX_CREATE_SEQUENCE_TI_SERIAL_BOOT},
        {8, 17, -1, NLX_CREATE_NOTHING},
        {9, 16, -1, NLX_CREATE_NOTHING},
        {9, 40, -1, NLX_CREATE_SEQUENCE_UNSUPPORTED},
        {13, 130, -1, NLX_CREATE_SEQUENCE_UNSUPPORTED},
        {13, 140, -1, NLX_CREATE_PASS_THROUGH},
        {18, 0x240B, -1, NLX_CREATE_SEQUENCE_TIVA_SERIAL},
        {18, 19, -1, NLX_CREATE_SEQUENCE_KVX},
        {19, 0x6F0B, -1, NLX_CREATE_SEQUENCE_SONY_VISCA},
        {21, 0x2405, -1, NLX_CREATE_TIVA_SERIAL},
        {22, 0x21004, -1, NLX_CREATE_ANALYTICS_VIA},
        {2, 72, -1, NLX_CREATE_HITACHI_454R},
    };
    for (const Case& c : cases) {
        nlx_test::FakeDevice device(c.protocol);
        if (c.feature >= 0)
            device.features.insert(c.feature);
        auto choice = NLX_ChooseMessageCreator(&device, c.protocol, c.id);
        EXPECT_EQ(choice.creator, c.expected) << c.protocol << "/" << c.id;
    }
    // The last pair above gives the Hitachi kind for a default FakeDevice; model 11 turns the same
    // pair into an unsupported one.
    nlx_test::FakeDevice model11(2);
    model11.model = 11;
    EXPECT_EQ(NLX_ChooseMessageCreator(&model11, 2, 72).creator, NLX_CREATE_SEQUENCE_UNSUPPORTED);
}

class FactoryTest : public nlx_test::LogTest {
  protected:
    // The worker threads belong to the program, not to the test. They are shut down so that no
    // work reaches into the next test, then reopened because that test needs them. Errors logged
    // on the way are expected.
    void TearDown() override {
        log.ExpectErrors();
        NLX_WorkerThread::Shutdown();
        NLX_WorkerThread::Reopen();
    }
};

// Three ways to fail: protocols 1 and 20 are in no branch, protocol 8 with 17 is mapped to
// NLX_CREATE_NOTHING, and protocol 6 with 500 names a creator that is not registered. The last has
// its own status, and m stays null throughout.
TEST_F(FactoryTest, FailuresOfTheFactory) {
    nlx_test::FakeDevice device(1);
    NLX_Message* m = nullptr;
    log.ExpectErrors();
    EXPECT_EQ(NLX_CreateMessage(&device, 1, 16, m), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_TRUE(log.Contains(L"The Message protocol 1 is unknown"));
    EXPECT_EQ(NLX_CreateMessage(&device, 20, 16, m), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(NLX_CreateMessage(&device, 8, 17, m), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(NLX_CreateMessage(&device, 6, 500, m), NLX_STATUS_NOT_IMPLEMENTED);  // no Cohu yet
    EXPECT_EQ(m, nullptr);
}

// None of 18, 131 and 999 is listed for JAVELIN, so all three go to the unsupported sequence. Its
// answers differ: success without values, a bad message, and not implemented for an identifier it
// does not recognize.
TEST_F(FactoryTest, UnsupportedAnswersOnBehalfOfTheDevice) {
    nlx_test::FakeDevice device(NLX_PROTOCOL_JAVELIN);
    NLX_Message* m = nullptr;
    ASSERT_EQ(NLX_CreateDeviceMessage(&device, 18, m), NLX_STATUS_OK);
    // The message becomes a child before it is started, since its completion is reported to the
    // device as its parent.
    device.AddChild(m);
    m->RunAsync(0);
    ASSERT_TRUE(Eventually([&] { return device.CompletionCount() == 1; }));
    EXPECT_EQ(device.Completions()[0].status, NLX_STATUS_OK);
    EXPECT_TRUE(device.Completions()[0].values.empty());
    EXPECT_TRUE(log.Contains(L"<PropertiesGet><GettingNothing>"));

    log.ExpectErrors();
    for (int32_t id : {131, 999}) {
        ASSERT_EQ(NLX_CreateDeviceMessage1(&device, id, 64, m), NLX_STATUS_OK);
        device.AddChild(m);
        m->RunAsync(0);
    }
    ASSERT_TRUE(Eventually([&] { return device.CompletionCount() == 3; }));
    EXPECT_EQ(device.Completions()[1].status, NLX_STATUS_COM_MESSAGE_BAD);
    EXPECT_EQ(device.Completions()[2].status, NLX_STATUS_NOT_IMPLEMENTED);
    EXPECT_TRUE(log.Contains(L"Unsuported Message 999 (0x3E7) not recognized"));
}

// The simulator's branch has no rows, so each identifier from the loop reaches it. The test
// requires success and at least one value from all the reads.
TEST_F(FactoryTest, SimulatorAnswersAFullSettingsRead) {
    NLX_GetSimulatedDeviceState().Reset();
    nlx_test::FakeDevice device(NLX_PROTOCOL_SIMULATION);
    int expected = 0;
    for (int32_t id = 16; id <= 363; ++id) {
        // Identifiers without a name give null and are skipped, and so are names without "Get",
        // which leaves the reads.
        const wchar_t* name = NLX_MessageIdName(id);
        if (!name || std::wstring(name).find(L"Get") == std::wstring::npos)
            continue;
        NLX_Message* m = nullptr;
        ASSERT_EQ(NLX_CreateDeviceMessage1(&device, id, 0, m), NLX_STATUS_OK);
        device.AddChild(m);
        m->RunAsync(0);
        // Counted instead of written down, so a newly named read joins the test without a change
        // here.
        ++expected;
    }
    ASSERT_TRUE(Eventually([&] { return device.CompletionCount() == size_t(expected); }));
    for (auto& c : device.Completions()) {
        EXPECT_EQ(c.status, NLX_STATUS_OK) << c.messageId;
        EXPECT_FALSE(c.values.empty()) << c.messageId;
        if (c.messageId == 64) {  // the zoom's magnifications, 1x to 23x
            EXPECT_EQ(c.values, (std::vector<int32_t>{100, 2300}));
        }
    }
}

// Reads the camera checks value by value: a table entry echoes its index
// (then its text, -1 here, or nothing for an empty tour), an interface reply
// has every word, a label setting is a number, the time a text and the
// uptime a byte string.
TEST_F(FactoryTest, SimulatorAnswersEachReadInTheShapeTheCameraReads) {
    NLX_GetSimulatedDeviceState().Reset();
    nlx_test::FakeDevice device(NLX_PROTOCOL_SIMULATION);
    const std::pair<int32_t, std::vector<int32_t>> cases[] = {
        {131, {5, -1}},       // PresetNameGet
        {166, {5, -1}},       // ZoneTextGet
        {192, {5, -1}},       // IDTextGet
        {145, {5}},           // TourGet
        {182, {0}},           // DirectionLabelGet
        {188, {0}},           // SectorLabelGet
        {226, {-1}},          // UtcTimeGet: a text
        {228, {-1}},          // UptimeGet: eight bytes
        {339, {0, 0, 0, 0}},  // VideoInterfaceGet
        {340, {0, -1}},       // CameraInterfaceGet
        {341, {0, 0, 0}},     // InternalCameraGet
    };
    // The argument 5 is the table index. Entries that expect a 5 as first value prove the echo;
    // the other reads do not return it.
    for (const auto& [id, values] : cases) {
        NLX_Message* m = nullptr;
        ASSERT_EQ(NLX_CreateDeviceMessage1(&device, id, 5, m), NLX_STATUS_OK);
        device.AddChild(m);
        m->RunAsync(0);
    }
    ASSERT_TRUE(Eventually([&] { return device.CompletionCount() == std::size(cases); }));
    for (const auto& [id, values] : cases) {
        // One local copy, so that begin and end passed to the search belong to the same container.
        const auto done = device.Completions();
        // Looked up by identifier, which makes the check independent of the order of completion.
        // The capture is written id = id because C++17 does not let a lambda capture a structured
        // binding directly.
        auto it = std::find_if(done.begin(), done.end(),
                               [id = id](const auto& c) { return c.messageId == id; });
        ASSERT_NE(it, done.end()) << id;
        EXPECT_EQ(it->status, NLX_STATUS_OK) << id;
        EXPECT_EQ(it->values, values) << id;
    }
}

// SimulateResponse is called directly and the message is never added as a child, so the test still
// owns it and releases it.
TEST_F(FactoryTest, SetsTraceTheirTextArguments) {
    nlx_test::FakeDevice device(NLX_PROTOCOL_JAVELIN);
    for (int32_t id : {187, 189}) {
        NLX_Message* m = nullptr;
        ASSERT_EQ(NLX_CreateDeviceMessage1(&device, id, 3, m), NLX_STATUS_OK);
        // Appended after the number 3, and the trace has to show both in that order.
        m->AppendRequestArgString(L"Gate A");
        EXPECT_EQ(device.SimulateResponse(*m), NLX_STATUS_OK);
        EXPECT_NE(m->GetTraceText().find(L"Set><3><Gate A>"), std::wstring::npos)
            << m->GetTraceText();
        m->Release();
    }
}

// Created without arguments, these sets must fail and return no values. The pan check at the end
// shows that the failed PanSet left the state alone.
TEST_F(FactoryTest, SimulatorRequestWithoutItsArgumentFails) {
    log.ExpectErrors();  // the failures are traced
    NLX_GetSimulatedDeviceState().Reset();
    nlx_test::FakeDevice device(NLX_PROTOCOL_SIMULATION);
    for (int32_t id : {36, 48, 83}) {  // PanSet, TiltSet, IrisEnabledSet
        NLX_Message* m = nullptr;
        ASSERT_EQ(NLX_CreateDeviceMessage(&device, id, m), NLX_STATUS_OK);
        device.AddChild(m);
        m->RunAsync(0);
    }
    ASSERT_TRUE(Eventually([&] { return device.CompletionCount() == 3; }));
    for (auto& c : device.Completions()) {
        EXPECT_EQ(c.status, NLX_STATUS_INVALID_PARAMETER) << c.messageId;
        EXPECT_TRUE(c.values.empty()) << c.messageId;
    }
    EXPECT_EQ(NLX_GetSimulatedDeviceState().pan, 0);
}

TEST_F(FactoryTest, SimulatedPresetsAndSpeeds) {
    NLX_GetSimulatedDeviceState().Reset();
    nlx_test::FakeDevice device(NLX_PROTOCOL_SIMULATION);
    // Starts one message with one argument. The checks below use the starting order as index: 84
    // is done[6], 37 is done[7] and 263 is done[9], so a call inserted in between shifts them.
    auto run = [&](int32_t id, uint32_t arg) {
        NLX_Message* m = nullptr;
        NLX_CreateDeviceMessage1(&device, id, arg, m);
        device.AddChild(m);
        m->RunAsync(0);
    };
    // The argument is unsigned, so -5 travels as 4294967291 and has to be read back as a signed
    // speed.
    run(38, static_cast<uint32_t>(-5));  // PanSpeedSet negative at 0
    run(83, 1);                          // IrisEnabledSet on
    run(128, 0);                         // PresetSave
    run(36, 1234);                       // PanSet
    run(83, 0);
    run(129, 0);  // PresetGoto
    run(84, 0);
    run(37, 0);
    run(264, 3);  // DefogModeSet
    run(263, 0);  // DefogModeGet
    ASSERT_TRUE(Eventually([&] { return device.CompletionCount() == 10; }));
    auto done = device.Completions();
    EXPECT_EQ(done[6].values, std::vector<int32_t>{0});     // iris enabled again
    EXPECT_EQ(done[7].values, std::vector<int32_t>{1234});  // pan not restored
    EXPECT_EQ(done[9].values, std::vector<int32_t>{3});
}

// A device that writes only what sequences need (its comm parameters): the
// defaults answer for the rest.
class BareDevice : public NLX_MessageDevice {
  public:
    // Has to happen in this destructor: a child that completes later would call OnChildComplete
    // and use lock and done, which are gone once the base destructor runs.
    ~BareDevice() override { CancelChildrenAndWait(); }
    NLX_CameraCommParams* GetCommParams() override { return &params; }
    int32_t GetMessageProtocol() const override { return NLX_PROTOCOL_JAVELIN; }
    // Value and status are read out first, because the child must not be touched after Release. It
    // is removed from the device before that reference is given up.
    NLX_Status OnChildComplete(NLX_Message* child) override {
        NLX_Variant value;
        int32_t v = 0;
        if (child->GetResponseValueCount() > 0)
            child->GetResponseValue(0, value);
        value.GetInteger(v);
        const NLX_Status status = child->GetStatus();
        RemoveChild(child);
        child->Release();
        std::lock_guard<std::mutex> guard(lock);
        done.push_back({status, v});
        return NLX_STATUS_OK;
    }
    // Polled by the test while completions may be added from a worker thread, hence the lock.
    size_t Count() {
        std::lock_guard<std::mutex> guard(lock);
        return done.size();
    }
    NLX_CameraCommParams params;
    std::mutex lock;
    std::vector<std::pair<NLX_Status, int32_t>> done;  // status, first value
};

TEST_F(FactoryTest, DeviceDefaultsAnswerNotSupported) {
    BareDevice device;
    // The qualified name bypasses the override above and reaches the default of the base class.
    EXPECT_EQ(device.NLX_MessageDevice::GetCommParams(), nullptr);
    EXPECT_EQ(device.SetAxisTarget(0, 1, 1, -1), NLX_STATUS_NOT_IMPLEMENTED);
    EXPECT_EQ(device.SetCameraPassThrough(true), NLX_STATUS_NOT_IMPLEMENTED);
    device.SetApplicationVersion(NLX_Version(), true);
    EXPECT_FALSE(device.GetVersion(NLX_MessageDevice::kApplication).IsValid());

    // The unsupported sequence answers from the defaults: no preset is
    // current, and the device has no presets to name.
    NLX_Message* m = nullptr;
    ASSERT_EQ(NLX_CreateDeviceMessage(&device, 132, m), NLX_STATUS_OK);
    device.AddChild(m);
    m->RunAsync(0);
    ASSERT_TRUE(Eventually([&] { return device.Count() == 1; }));
    EXPECT_EQ(device.done[0], std::make_pair(NLX_Status(NLX_STATUS_OK), -1));
    log.ExpectErrors();
    EXPECT_EQ(NLX_CreateDeviceMessage1(&device, 131, 0, m), NLX_STATUS_OK);
    device.AddChild(m);
    m->RunAsync(0);
    ASSERT_TRUE(Eventually([&] { return device.Count() == 2; }));
    EXPECT_EQ(device.done[1].first, NLX_STATUS_COM_MESSAGE_BAD);
}

}  // namespace
