// The video interface board's install against a scripted Tiva boot loader
// (tiva_boot_loader.py) on a socat pseudo-terminal pair: the boot loader
// checks the size and checksum of every packet on its side and keeps the
// data it was sent. The internal camera link (protocol 19) is the test's
// stand-in for the camera block, answered by the same script.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/Clock.h"
#include "core/Lock.h"
#include "kvxprotocol/KvxIds.h"
#include "kvxprotocol/MessageKvxCan.h"
#include "kvxprotocol/MessageTivaSerial.h"
#include "kvxprotocol/ViscaStandIn.h"
#include "kvxprotocol/peer/KvxInstallImages.h"
#include "kvxprotocol/peer/QzaSerialLink.h"
#include "kvxprotocol/peer/ScriptedCanBridge.h"
#include "support/ClockPump.h"
#include "support/LogCapture.h"
#include "support/WorkerDrain.h"

namespace {

using kvx_test::InstallCamera;
using kvx_test::ScriptedReceiver;
using kvx_test::SerialPair;

constexpr int32_t kVideoInterfaceModel = 24;
constexpr uint32_t kVideoInterfaceFileCode = 10;
// The node that messages without a CAN identifier of their own reach.
constexpr int32_t kBoard = NLX_KVX_CAN_MOTOR_BOARD;

class TivaSerialInstallTest : public nlx_test::LogTest {
  protected:
    void SetUp() override {
        NLX_REQUIRE_PROGRAM("socat", "socat");
        NLX_REQUIRE_PROGRAM("/usr/bin/python3", "python3");
        if (nlx_test::RunProgram({"/usr/bin/python3", "-c", "import serial"}) != 0)
            GTEST_FAIL() << "python3-serial is missing (scripts/setup installs it)";
        if (access("/dev", W_OK) != 0)
            GTEST_SKIP() << "no right to make a pseudo-terminal link under /dev";
        ASSERT_TRUE(pair.Start("V"));
        log.Log().SetTypeEnabled(NLX_LOG_MSG_SEQ, true, false);
        log.ExpectErrors();  // unanswered pings end with traced time-outs
        // The image promises the version with its date; the board reports
        // it without one.
        version = kvx_test::MakeVersion(3, 10, 2, L"2025/04/25 00:00:00");
        kvx_test::MakeVersion(3, 10, 2, L"").ToString(reported);
        version.ToFixedString(versionText, NLX_FORMAT_VERSION);
        ASSERT_EQ(versionText.size(), 16u);
    }
    void TearDown() override {
        StopPump();
        camera.Shutdown();
        nlx_test::DrainWorker();
    }
    // Moves the test clock on while something waits on it and 'moving' holds.
    void StartPump(std::function<bool()> moving) {
        m_pump.Start(*m_clock, 25, [moving = std::move(moving)] {
            return nlx_test::ClockPump::Waited() && moving();
        });
    }
    void StopPump() { m_pump.Stop(); }
    // The text of the last sequence-step line.
    std::wstring LastStep() const {
        const auto entries = log.EntriesOfType(NLX_LOG_MSG_SEQ);
        return entries.empty() ? std::wstring() : entries.back().text;
    }
    struct PumpStop {
        TivaSerialInstallTest& test;
        ~PumpStop() { test.StopPump(); }
    };
    // Installs file type 82 of a flash image; the camera starts in the
    // protocol and on the link's shortest waits.
    NLX_Status Install(NLX_eMessageProtocol protocol, const std::string& file,
                       int timeoutMs = 60000) {
        const NLX_Status status = StartInstall(protocol, file);
        return status == NLX_STATUS_OK ? camera.WaitForEnd(timeoutMs) : status;
    }
    NLX_Status StartInstall(NLX_eMessageProtocol protocol, const std::string& file) {
        camera.SetProtocol(protocol);
        camera.SetCameraModel(kVideoInterfaceModel, false);
        camera.GetLinkParams()->SetResponseTimeouts(100, 0);
        NLX_Status status = camera.Connect(pair.Address());
        if (status == NLX_STATUS_OK)
            status = camera.StartWithFile(
                NLX_MESSID_TIVA_FILE_INSTALL, kVideoInterfaceFileCode,
                kvx_test::Image(NLX_KMFTID_VIDEO_INTERFACE, "vi", file, version));
        return status;
    }
    // A CAN bridge on the far end of the pair, with the video interface board.
    std::unique_ptr<kvx_test::ScriptedCanBridge> StartBridge() {
        const int fd = open(pair.Far().c_str(), O_RDWR | O_NOCTTY);
        if (fd < 0)
            return nullptr;
        termios raw = {};
        tcgetattr(fd, &raw);
        cfmakeraw(&raw);
        tcsetattr(fd, TCSANOW, &raw);
        auto bridge = std::make_unique<kvx_test::ScriptedCanBridge>(kvx_test::KvxLink::kSerial, fd);
        bridge->AddBoard(kBoard, kVideoInterfaceModel, "Video interface",
                         std::string(versionText.begin(), versionText.end()));
        return bridge;
    }
    static bool Asked(const std::vector<kvx_test::CanRequest>& requests, uint32_t type,
                      uint32_t id) {
        return std::any_of(requests.begin(), requests.end(), [&](const kvx_test::CanRequest& r) {
            return r.request.type == type && r.answered &&
                   std::find(r.request.ids.begin(), r.request.ids.end(), id) != r.request.ids.end();
        });
    }
    std::string VersionOption() const {
        return "0018:" + std::string(versionText.begin(), versionText.end());
    }
    static std::string File(size_t n) {
        std::string file(n, '\0');
        for (size_t i = 0; i < n; ++i) file[i] = static_cast<char>(i * 7 + 3);
        return file;
    }
    static size_t CountOf(const std::vector<std::string>& record, const std::string& line) {
        return static_cast<size_t>(std::count(record.begin(), record.end(), line));
    }
    size_t LogCount(const std::wstring& text) const {
        size_t n = 0;
        for (const nlx_test::CapturedEntry& entry : log.Entries())
            n += entry.text.find(text) != std::wstring::npos ? 1 : 0;
        return n;
    }

    SerialPair pair;
    kvx_test::ViscaStandInScope visca{&kvx_test::CreateViscaStandInSequence};
    InstallCamera camera{NLX_PROTOCOL_FIRMWARE_SERIAL_INSTALL};
    NLX_Version version;
    std::wstring versionText;
    std::wstring reported;
    std::unique_ptr<NLX_TestClock> m_clock;
    nlx_test::ClockPump m_pump;
};

TEST_F(TivaSerialInstallTest, TheBoardInItsBootLoaderStoresTheFileAndReportsItsVersion) {
    const std::string file = File(600);
    ScriptedReceiver loader("tiva_boot_loader.py");
    ASSERT_TRUE(loader.Start(pair, {"--visca", VersionOption()}));
    ASSERT_EQ(Install(NLX_PROTOCOL_FIRMWARE_SERIAL_INSTALL, file), NLX_STATUS_OK);
    EXPECT_EQ(loader.Received(), file);
    // The largest packets the size byte allows, each after a status read.
    EXPECT_EQ(loader.Record(), (std::vector<std::string>{
                                   "OK ping", "OK download 0 600", "OK status", "OK ack",
                                   "OK data 252", "OK status", "OK ack", "OK data 252", "OK status",
                                   "OK ack", "OK data 96", "OK reset", "END", "OK visca 6f03"}));
    // Back on the internal camera link, which reports the version.
    EXPECT_EQ(camera.GetProtocol(), NLX_PROTOCOL_KVX_HD_INTERNAL);
    EXPECT_EQ(camera.FirstResult(), reported);
    EXPECT_TRUE(log.Contains(L"   Installed version '" + reported + L"' matches received version"));
    EXPECT_TRUE(log.Contains(L"Quillarbor video interface FW install step 21. --- Success"));
}

TEST_F(TivaSerialInstallTest, TheInternalCameraLinkRebootsTheBoardFirst) {
    const std::string file = File(300);
    ScriptedReceiver loader("tiva_boot_loader.py");
    ASSERT_TRUE(loader.Start(pair, {"--visca", VersionOption(), "--need-auto-baud"}));
    ASSERT_EQ(Install(NLX_PROTOCOL_KVX_HD_INTERNAL, file), NLX_STATUS_OK);
    EXPECT_EQ(loader.Received(), file);
    const std::vector<std::string> record = loader.Record();
    ASSERT_GE(record.size(), 3u);
    // The mode set, then auto-baud once the first pings go unanswered.
    EXPECT_EQ(record[0], "OK visca 6f06");
    EXPECT_EQ(record[1], "OK autobaud");
    EXPECT_EQ(record[2], "OK ping");
    EXPECT_EQ(record.back(), "OK visca 6f03");
    EXPECT_EQ(camera.GetProtocol(), NLX_PROTOCOL_KVX_HD_INTERNAL);
}

// The CAN bridge, the boot loader and the bridge again take the line in turn.
// The install's waits run on the test clock, which moves only while the peer
// on the line listens and a request has to go unanswered or a pause follows
// one: the pings before the boot loader's auto-baud (never the auto-baud on
// its way), and the version read sent while the line had nobody on it.
TEST_F(TivaSerialInstallTest, TheCanBridgeSetsTheBootLoaderModeAndReadsTheVersionBack) {
    m_clock = std::make_unique<NLX_TestClock>();
    const std::string file = File(300);
    ScriptedReceiver loader("tiva_boot_loader.py");
    std::unique_ptr<kvx_test::ScriptedCanBridge> bridge = StartBridge();
    ASSERT_TRUE(bridge);
    const PumpStop stop{*this};  // before the peers the pump looks at go
    // The board answers the mode set as already in its boot loader.
    for (const auto& [id, value] :
         {std::pair{NLX_KMGID_MODE_UBOOT, 1}, std::pair{NLX_KMGID_MODE, 1},
          std::pair{NLX_KMGID_UNIQUE_BOOT_ID, 40}})
        bridge->StoreOnBoard(kBoard, id, kvx_test::KvxValue::Int(value));
    ASSERT_EQ(StartInstall(NLX_PROTOCOL_KVX_CAN, file), NLX_STATUS_OK);
    // The mode set reaches the board over the bridge before anything else.
    ASSERT_TRUE(nlx_test::WaitUntil(
        [&] { return Asked(bridge->RequestsTo(kBoard), 0, NLX_KMGID_MODE); }, 20000));
    // The loader is started once the line has been opened again for the boot
    // loader: a process forked meanwhile would hold the line's lock until its
    // exec and fail that open.
    ASSERT_TRUE(
        nlx_test::WaitUntil([&] { return LogCount(L"baud to control the Camera") >= 2; }, 20000));
    const std::vector<kvx_test::CanRequest> before = bridge->Requests();
    bridge.reset();
    ASSERT_TRUE(loader.Start(pair, {"--need-auto-baud"}));
    StartPump([&] {
        const std::wstring step = LastStep();
        if (step == L"FwInst - Auto baud step 1")
            return false;  // its answer may be on the way
        return CountOf(loader.Record(), "OK autobaud") == 0 ||
               step == L"FwInst - Auto baud step 4";  // the pause after a failed ping
    });
    ASSERT_TRUE(nlx_test::WaitUntil([&] { return CountOf(loader.Record(), "END") == 1; }, 30000));
    StopPump();
    loader.Stop();
    bridge = StartBridge();
    ASSERT_TRUE(bridge);
    kvx_test::ScriptedCanBridge* back = bridge.get();
    StartPump([&, back] {
        return back->Requests().empty() ||
               LastStep() ==
                   L"Quillarbor Interface FW Install step 18";  // the pause after a failed read
    });
    const NLX_Status ended = camera.WaitForEnd(60000);
    StopPump();
    ASSERT_EQ(ended, NLX_STATUS_OK);

    EXPECT_EQ(loader.Received(), file);
    for (const kvx_test::CanRequest& r : before) EXPECT_EQ(r.canId, kBoard);
    // Back on the CAN bridge, whose board reports the version.
    EXPECT_TRUE(Asked(bridge->RequestsTo(kBoard), 0, 102));
    EXPECT_EQ(camera.GetProtocol(), NLX_PROTOCOL_KVX_CAN);
    EXPECT_EQ(camera.FirstResult(), reported);
    EXPECT_TRUE(log.Contains(L"   Installed version '" + reported + L"' matches received version"));
}

TEST_F(TivaSerialInstallTest, AFailedPacketReadsTheStatusForTheLogAndEndsWith105) {
    ScriptedReceiver loader("tiva_boot_loader.py");
    ASSERT_TRUE(loader.Start(pair, {"--nak-data", "2"}));
    EXPECT_EQ(Install(NLX_PROTOCOL_FIRMWARE_SERIAL_INSTALL, File(600)),
              NLX_STATUS_OPERATION_FAILED);
    // The install ends once its last acknowledgement is written; the loader
    // records it when it has read it.
    const std::vector<std::string> expected = {
        "OK ping", "OK download 0 600", "OK status", "OK ack", "OK data 252", "OK status",
        "OK ack",  "NAK data 252",      "OK status", "OK ack"};
    EXPECT_TRUE(
        nlx_test::WaitUntil([&] { return loader.Record().size() >= expected.size(); }, 10000));
    EXPECT_EQ(loader.Record(), expected);
    EXPECT_TRUE(log.Contains(
        L"FwInst - Error while downloading file: NLX_STATUS_COM_CAMERA_RETURNED_ERROR; 96 bytes "
        L"remaining"));
    EXPECT_TRUE(log.Contains(L"FwInst - Failure status from device: 0x45"));
    EXPECT_TRUE(log.Contains(L"Quillarbor video interface FW install step 21. --- Failure"));
}

TEST_F(TivaSerialInstallTest, AutoBaudGivesUpAfterTwentyPings) {
    ScriptedReceiver loader("tiva_boot_loader.py");
    ASSERT_TRUE(loader.Start(pair, {"--nak-pings"}));
    EXPECT_EQ(Install(NLX_PROTOCOL_FIRMWARE_SERIAL_INSTALL, File(10)), NLX_STATUS_TIME_OUT);
    const std::vector<std::string> record = loader.Record();
    // The install's own ping, then twenty rounds of auto-baud and ping.
    EXPECT_EQ(CountOf(record, "OK ping"), 21u);
    EXPECT_EQ(CountOf(record, "OK autobaud"), 20u);
}

TEST_F(TivaSerialInstallTest, AutoBaudGivesUpOnceItsWindowHasPassed) {
    ScriptedReceiver loader("tiva_boot_loader.py");
    ASSERT_TRUE(loader.Start(pair, {"--silent"}));
    EXPECT_EQ(Install(NLX_PROTOCOL_FIRMWARE_SERIAL_INSTALL, File(10)), NLX_STATUS_TIME_OUT);
    // Every round waits for its answers, so the window ends the rounds first.
    const std::wstring pings = L"FwInst - Auto baud step 3";
    EXPECT_LT(LogCount(pings), 20u);
    EXPECT_GE(LogCount(pings), 2u);
}

}  // namespace
