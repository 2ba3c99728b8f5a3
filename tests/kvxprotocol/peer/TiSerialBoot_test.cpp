// The DM36x UART boot against a scripted ROM (dm36x_rom.py) on a socat
// pseudo-terminal pair: the ROM checks the order of the exchange, the CRC,
// the length, the CRC table and the UBL text on its side.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/SettingsQuendrel.h"
#include "kvxprotocol/MessageTi.h"
#include "kvxprotocol/peer/QzaSerialLink.h"
#include "support/LogCapture.h"
#include "support/WorkerDrain.h"

namespace {

using kvx_test::InstallCamera;
using kvx_test::ScriptedReceiver;
using kvx_test::SerialPair;

class TiSerialBootTest : public nlx_test::LogTest {
  protected:
    void SetUp() override {
        NLX_REQUIRE_PROGRAM("socat", "socat");
        NLX_REQUIRE_PROGRAM("/usr/bin/python3", "python3");
        if (nlx_test::RunProgram({"/usr/bin/python3", "-c", "import serial"}) != 0)
            GTEST_FAIL() << "python3-serial is missing (scripts/setup installs it)";
        if (access("/dev", W_OK) != 0)
            GTEST_SKIP() << "no right to make a pseudo-terminal link under /dev";
        ASSERT_TRUE(pair.Start("T"));
        log.Log().SetTypeEnabled(NLX_LOG_MSG_SEQ, true, false);
        log.ExpectErrors();  // every flush and silence ends with a traced time-out
        NLX_SettingsQuendrel::SetInstance(&settings);
    }
    void TearDown() override {
        camera.Shutdown();
        nlx_test::DrainWorker();
    }
    void UseUbl(const std::string& ubl) {
        const std::string path = pair.dir.File("ubl.bin");
        std::ofstream(path, std::ios::binary) << ubl;
        settings.ublImage.value = std::wstring(path.begin(), path.end());
    }
    NLX_Status Boot() {
        NLX_Status status = camera.Connect(pair.Address());
        if (status == NLX_STATUS_OK)
            status = camera.Start(NLX_MESSID_MODEL_GET, "");
        return status == NLX_STATUS_OK ? camera.WaitForEnd(60000) : status;
    }

    SerialPair pair;
    NLX_SettingsQuendrel settings{nullptr};
    InstallCamera camera{NLX_PROTOCOL_TI_SERIAL_BOOT};
};

TEST_F(TiSerialBootTest, TheRomTakesTheUblAfterItsStrayAnnouncements) {
    std::string ubl(130, '\0');
    for (size_t i = 0; i < ubl.size(); ++i) ubl[i] = static_cast<char>(i * 13 + 1);
    UseUbl(ubl);
    ScriptedReceiver rom("dm36x_rom.py");
    ASSERT_TRUE(rom.Start(pair, {}));
    ASSERT_EQ(Boot(), NLX_STATUS_OK);
    EXPECT_EQ(rom.Record(),
              (std::vector<std::string>{"OK ack", "OK start", "OK begin", "OK table", "OK tableend",
                                        "OK length", "OK crc", "OK lowercase", "END"}));
    EXPECT_EQ(rom.Received(), ubl);
    // Three messages of 64, 64 and 2 bytes; the noise before the announcement
    // is logged as text.
    for (const wchar_t* trace : {L"<Load UBL 0 percent done>", L"<Load UBL 49 percent done>",
                                 L"<Load UBL 98 percent done>"})
        EXPECT_TRUE(log.Contains(trace)) << trace;
    EXPECT_FALSE(log.Contains(L"<Load UBL 100 percent done>"));
    EXPECT_TRUE(log.Contains(L"TISB Serial Boot step 28. --- Success"));
}

TEST_F(TiSerialBootTest, AUblTooLargeForTheLengthFieldIsRefusedBeforeAnythingIsSent) {
    UseUbl(std::string(0x10000, 'u'));
    ScriptedReceiver rom("dm36x_rom.py");
    ASSERT_TRUE(rom.Start(pair, {}));
    EXPECT_EQ(Boot(), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_TRUE(rom.Record().empty());
}

TEST_F(TiSerialBootTest, ASilentRomEndsTheBootWithATimeOut) {
    UseUbl("abcd");
    EXPECT_EQ(Boot(), NLX_STATUS_TIME_OUT);
    EXPECT_FALSE(log.Contains(L"TISB Serial Boot step 6"));
}

}  // namespace
