// The video interface board's install against a scripted Tiva boot loader
// (tiva_boot_loader.py) on a socat pseudo-terminal pair: the boot loader
// checks the size and checksum of every packet on its side and keeps the
// data it was sent. The internal camera link (protocol 19) is the test's
// stand-in for the camera block, answered by the same script.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kvxprotocol/MessageTivaSerial.h"
#include "kvxprotocol/ViscaStandIn.h"
#include "kvxprotocol/peer/KvxInstallImages.h"
#include "kvxprotocol/peer/QzaSerialLink.h"
#include "support/LogCapture.h"
#include "support/WorkerDrain.h"

namespace {

using kvx_test::InstallCamera;
using kvx_test::ScriptedReceiver;
using kvx_test::SerialPair;

constexpr int32_t kVideoInterfaceModel = 24;
constexpr uint32_t kVideoInterfaceFileCode = 10;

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
        camera.Shutdown();
        nlx_test::DrainWorker();
    }
    // Installs file type 82 of a flash image; the camera starts in the
    // protocol and on the link's shortest waits.
    NLX_Status Install(NLX_eMessageProtocol protocol, const std::string& file,
                       int timeoutMs = 60000) {
        camera.SetProtocol(protocol);
        camera.SetCameraModel(kVideoInterfaceModel, false);
        camera.GetLinkParams()->SetResponseTimeouts(100, 0);
        NLX_Status status = camera.Connect(pair.Address());
        if (status == NLX_STATUS_OK)
            status = camera.StartWithFile(
                NLX_MESSID_TIVA_FILE_INSTALL, kVideoInterfaceFileCode,
                kvx_test::Image(NLX_KMFTID_VIDEO_INTERFACE, "vi", file, version));
        return status == NLX_STATUS_OK ? camera.WaitForEnd(timeoutMs) : status;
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

TEST_F(TivaSerialInstallTest, AFailedPacketReadsTheStatusForTheLogAndEndsWith105) {
    ScriptedReceiver loader("tiva_boot_loader.py");
    ASSERT_TRUE(loader.Start(pair, {"--nak-data", "2"}));
    EXPECT_EQ(Install(NLX_PROTOCOL_FIRMWARE_SERIAL_INSTALL, File(600)),
              NLX_STATUS_OPERATION_FAILED);
    EXPECT_EQ(loader.Record(),
              (std::vector<std::string>{"OK ping", "OK download 0 600", "OK status", "OK ack",
                                        "OK data 252", "OK status", "OK ack", "NAK data 252",
                                        "OK status", "OK ack"}));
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
