// The Cohu camera against cohu_unit.py on a pseudo-terminal pair (and a
// loopback UDP port): the camera's own opening walk, position lists, presets
// with their arrival and zoom probes and the operation sequences, as the
// commands the unit recorded.

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "camera/CameraCallback.h"
#include "camera/CameraSettings.h"
#include "protocols-cohu-pelco-ntcip/peer/PelcoDUnit.h"
#include "support/LogCapture.h"

namespace {

using nlx_test::OpenStates;
using nlx_test::PelcoLinkCamera;
using nlx_test::PelcoUnit;

using Commands = std::vector<std::string>;

// A camera whose own walk opens it: model get, defaults, then its reads.
class OpeningCamera : public NLX_CameraQuillarbor {
  public:
    OpeningCamera() : NLX_CameraQuillarbor(NLX_PROTOCOL_COHU) {
        GetLinkParams()->SetResponseTimeouts(400, 400);
        GetCameraParameters()->modelMustBeRead = true;
    }
    ~OpeningCamera() override { StopForDestruction(); }
};

class CohuOperationLinkTest : public nlx_test::LogTest {
  protected:
    void SetUp() override {
        NLX_REQUIRE_PELCO_UNIT_TOOLS();
        camera.Prepare();
        camera.GetLinkParams()->SetResponseTimeouts(400, 400);
    }
    void TearDown() override {
        camera.Shutdown();
        nlx_test::DrainWorker();
    }
    void Start(PelcoUnit::Link link = PelcoUnit::Link::kSerial) {
        if (link == PelcoUnit::Link::kSerial && access("/dev", W_OK) != 0)
            GTEST_SKIP() << "no right to make a pseudo-terminal link under /dev";
        ASSERT_TRUE(unit.Start(link, false, 2, "Q")) << unit.UnitLog();
    }
    void Connect() { ASSERT_EQ(camera.Connect(unit.Address(2)), NLX_STATUS_OK); }
    // Runs one operation; the commands the unit took for it.
    Commands Operation(int32_t id, const std::vector<uint32_t>& args,
                       NLX_Status expected = NLX_STATUS_OK, const std::wstring* text = nullptr) {
        const size_t before = unit.Record().size();
        EXPECT_EQ(camera.Exchange(id, args, text).status, expected) << id;
        Commands commands = unit.Record();
        commands.erase(commands.begin(), commands.begin() + std::min(before, commands.size()));
        return commands;
    }
    void OpensOver(PelcoUnit::Link link) {
        Start(link);
        OpenStates states;
        OpeningCamera opening;
        opening.SetCallback(&states);
        ASSERT_EQ(opening.Connect(unit.Address(2)), NLX_STATUS_OK);
        ASSERT_EQ(opening.TryServicePendingSettings(), 0);
        EXPECT_TRUE(nlx_test::WaitUntil([&] { return states.Has(6); }, 120000)) << unit.UnitLog();
        EXPECT_EQ(opening.GetCameraModel(), 6);
        EXPECT_EQ(opening.GetModelDescription(), L"QZ720P-H.264");
        const Commands sent = unit.Record();
        ASSERT_GE(sent.size(), 3u);
        EXPECT_EQ(Commands(sent.begin(), sent.begin() + 2), (Commands{"OK A?", "OK RS"}));
        // The defaults stand in for what a Cohu unit cannot tell.
        EXPECT_EQ(opening.GetCameraParameters()->panRange.maximum.load(), 35999);
        EXPECT_EQ(opening.GetIdLineCount(), 5);
        opening.Shutdown();
        opening.SetCallback(nullptr);
    }

    PelcoUnit unit{"cohu_unit.py"};
    PelcoLinkCamera camera{NLX_PROTOCOL_COHU};
};

}  // namespace

TEST_F(CohuOperationLinkTest, TheCameraOpensOverALine) {
    log.ExpectErrors();  // reads the unit does not answer
    OpensOver(PelcoUnit::Link::kSerial);
}

TEST_F(CohuOperationLinkTest, TheCameraOpensOverUdp) {
    log.ExpectErrors();
    OpensOver(PelcoUnit::Link::kUdp);
}

TEST_F(CohuOperationLinkTest, PositionListsBecomeCommandTexts) {
    Start();
    Connect();
    const uint32_t neg = static_cast<uint32_t>(-1);
    struct Case {
        const char* what;
        std::vector<int32_t> features;
        bool menu;
        std::vector<uint32_t> list;  // axis, command, speed, value
        Commands sent;
    };
    const Case cases[] = {
        {"pan right, tilt stopped by the coupling", {}, false, {0, 4, 40000, 0}, {"OK r9TS"}},
        {"the menu takes the pan key", {}, true, {0, 4, 40000, 0}, {"OK r1TS"}},
        {"zoom wide at full speed",
         {},
         false,
         {2, 4, static_cast<uint32_t>(-50000), 0},
         {"OK cz2"}},
        {"extended pan and tilt",
         {70},
         false,
         {0, 3, 0, 9000, 1, 3, 0, 4500},
         {"OK #WAP15F900AFC8"}},
        {"plain pan and tilt", {}, false, {0, 3, 0, 9000, 1, 3, 0, 4500}, {"OK cp09000450"}},
        {"a pan nudge waits for nothing", {}, false, {0, 5, neg, 1}, {"OK ln"}},
        {"extended zoom", {70}, false, {2, 3, 0, 1000}, {"OK #WAZ0271000000"}},
        {"contrast without its feature", {}, false, {9, 3, 0, 100}, {}},
        {"contrast with it", {85}, false, {9, 3, 0, 100}, {"OK #WCA64"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int32_t f : {51, 64, 70, 85}) camera.SetFeature(f, false);
        for (int32_t f : c.features) camera.SetFeature(f, true);
        NLX_CameraSettingRecord& menu = camera.GetSetting(NLX_CS_OsdMenuState);
        menu.value = c.menu ? 1 : 0;
        menu.readState = NLX_STATUS_OK;
        NLX_CameraAxis* axes = camera.GetAxisStates();
        axes[3].position = 0;
        for (int32_t axis : {0, 1, 2}) axes[axis].readState = NLX_STATUS_OK;  // nothing to wait for
        EXPECT_EQ(Operation(NLX_MESSID_POSITION_LIST_SET, c.list), c.sent);
        // The menu key asks for the menu state again.
        if (c.menu) {
            EXPECT_EQ(menu.readState.load(), NLX_STATUS_COM_READ_STATUS_NOT_READ);
        }
    }
    // With the positions still to read the move is waited for: the unit is
    // polled until it stands at the target.
    camera.SetFeature(70, true);
    for (int32_t axis : {0, 1})
        camera.GetAxisStates()[axis].readState = NLX_STATUS_COM_READ_STATUS_NOT_READ;
    const Commands moved = Operation(NLX_MESSID_POSITION_LIST_SET, {0, 3, 0, 18000, 1, 3, 0, 900});
    ASSERT_GE(moved.size(), 2u);
    EXPECT_EQ(moved[0], "OK #WAP2BF2002328");
    for (size_t i = 1; i < moved.size(); ++i) EXPECT_EQ(moved[i], "OK #WAP?");
    EXPECT_EQ(camera.GetAxisStates()[0].position.load(), 18000);
    // A malformed list is refused before anything is sent.
    log.ExpectErrors();
    EXPECT_EQ(Operation(NLX_MESSID_POSITION_LIST_SET, {10, 3, 0, 1}, NLX_STATUS_INVALID_PARAMETER),
              Commands{});
}

TEST_F(CohuOperationLinkTest, PresetsWaitForTheUnitAndItsZoom) {
    Start();
    Connect();
    // Go to preset 4: the unit answers the arrival probe at once, and two
    // equal zoom readings end the wait.
    EXPECT_EQ(Operation(NLX_MESSID_PRESET_GOTO, {3}),
              (Commands{"OK H\x13", "OK A?", "OK V?", "OK V?"}));
    EXPECT_TRUE(log.Contains(L"Cohu - Zoom complete"));
    EXPECT_EQ(camera.GetCurrentPresetIndex(), 3);
    // Saved with a name: the name is written once the unit is ready.
    const std::wstring name = L"GATE";
    const Commands saved = Operation(NLX_MESSID_PRESET_SAVE, {5}, NLX_STATUS_OK, &name);
    ASSERT_EQ(saved.size(), 5u);
    EXPECT_EQ(Commands(saved.begin(), saved.begin() + 4),
              (Commands{"OK P\x15", "OK A?", "OK V?", "OK V?"}));
    EXPECT_EQ(saved[4].substr(0, 11), "OK dP\x15GATE ");
    // No name, no name write.
    EXPECT_EQ(Operation(NLX_MESSID_PRESET_SAVE, {5}).size(), 4u);
    log.ExpectErrors();
    EXPECT_EQ(Operation(NLX_MESSID_PRESET_GOTO, {64}, NLX_STATUS_INVALID_PARAMETER), Commands{});
}

TEST_F(CohuOperationLinkTest, TheOperationSequences) {
    Start();
    Connect();
    camera.GetCameraParameters()->model = 7;
    camera.SetFeature(57, true);  // the zoom speed goes through its sequence
    struct Case {
        int32_t id;
        std::vector<uint32_t> args;
        Commands sent;
    };
    const Case cases[] = {
        // Toggled only where the latch status shows another state.
        {NLX_MESSID_HEATER_POWER_SET, {2}, {"OK L?"}},
        {NLX_MESSID_HEATER_POWER_SET, {1}, {"OK L?", "OK L4"}},
        {NLX_MESSID_HEATER_POWER_SET, {1}, {"OK L?"}},
        {NLX_MESSID_WIPER_SET, {2}, {"OK L?", "OK L3", "OK L3"}},
        {NLX_MESSID_WIPER_SET, {0}, {"OK L?"}},
        {NLX_MESSID_ZOOM_SPEED_SET, {0xFFFF}, {"OK L?", "OK LL"}},
        {NLX_MESSID_ZOOM_SPEED_SET, {0x8000}, {"OK L?"}},
        {NLX_MESSID_OSD_MENU_COMMAND, {4}, {"OK +s", "OK PSTS"}},
        {NLX_MESSID_WHITE_BALANCE_GAIN_SET, {5, 0x2A}, {"OK cWSR2A"}},
        {NLX_MESSID_WHITE_BALANCE_GAIN_SET, {2, 5}, {"OK cWB"}},
        {NLX_MESSID_CAMERA_PASS_THROUGH_SET, {1}, {"OK Pu"}},
        {NLX_MESSID_CAMERA_SETTINGS_RESET, {2}, {"OK #WRSI", "OK A?", "OK RS"}},
        {NLX_MESSID_RESET, {0}, {"OK rs"}},
        {NLX_MESSID_RESET, {1}, {"OK rs", "OK A?", "OK RS"}},
        // Cohu again: nothing to change over to.
        {NLX_MESSID_SERIAL_PROTOCOL_SET, {NLX_PROTOCOL_COHU}, {"OK cP0"}},
        {NLX_MESSID_TRACKING_INFORMATION_GET, {0}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(Operation(c.id, c.args), c.sent);
    }
    // A PAL camera staying PAL settles at once.
    camera.GetCameraParameters()->model = 15;
    camera.GetSetting(NLX_CS_VideoOutputFormat).value = 22;
    EXPECT_EQ(Operation(NLX_MESSID_VIDEO_OUTPUT_FORMAT_SET, {22}), Commands{"OK #WV13"});
    EXPECT_TRUE(log.Contains(L"Ignoring command since heater power is already on."));
    EXPECT_EQ(camera.GetProtocol(), NLX_PROTOCOL_COHU);
}

TEST_F(CohuOperationLinkTest, TheAddressChangesAndTheUnitIsFoundThere) {
    log.ExpectErrors();  // the link reopens for the new address
    Start();
    Connect();
    EXPECT_EQ(Operation(NLX_MESSID_MULTI_DROP_ID_SET, {5}),
              (Commands{"OK As005", "OK A?", "OK RS"}));
    EXPECT_EQ(camera.GetLinkParams()->GetAddress().GetDeviceAddress(), 5);
    EXPECT_TRUE(log.Contains(L"Cohu - Camera address is currently 5"));
    // The tracking read of pan and tilt.
    camera.SetFeatures({6});
    EXPECT_EQ(Operation(NLX_MESSID_TRACKING_INFORMATION_GET, {4}), Commands{"OK #WAP?"});
    EXPECT_EQ(camera.GetAxisStates()[0].position.load(), 1230);
}
