// The serial installs of the analog cameras and the RCU over a socat
// pseudo-terminal pair: against rx of lrzsz, and against a scripted receiver
// (qza_receiver.py) that checks every packet and answers as told.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/SettingsQuendrel.h"
#include "kvxprotocol/MessageKvxQza.h"
#include "kvxprotocol/peer/QzaSerialLink.h"
#include "protocols-other/LearnOptions.h"
#include "protocols-other/LearnTestSupport.h"
#include "support/LogCapture.h"
#include "support/WorkerDrain.h"

namespace {

using kvx_test::InstallCamera;
using kvx_test::ScriptedReceiver;
using kvx_test::SequenceStandIns;
using kvx_test::SerialPair;
using Calls = std::vector<std::pair<int32_t, int32_t>>;

// A file whose bytes differ from packet to packet.
std::string FileOf(size_t size) {
    std::string file(size, '\0');
    for (size_t i = 0; i < size; ++i) file[i] = static_cast<char>((i * 7 + i / 128) & 0xFF);
    return file;
}

// The file as a receiver keeps it: padded with 0x1A to whole packets.
std::string Padded(const std::string& file) {
    const size_t blocks = (file.size() + NLX_XMODEM_BLOCK - 1) / NLX_XMODEM_BLOCK;
    return file +
           std::string(blocks * NLX_XMODEM_BLOCK - file.size(), static_cast<char>(NLX_XMODEM_PAD));
}

size_t CountPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.compare(0, prefix.size(), prefix) == 0;
    }));
}

class QzaSerialInstallTest : public nlx_test::LogTest {
  protected:
    void SetUp() override {
        NLX_REQUIRE_PROGRAM("socat", "socat");
        NLX_REQUIRE_PROGRAM("/usr/bin/python3", "python3");
        if (nlx_test::RunProgram({"/usr/bin/python3", "-c", "import serial"}) != 0)
            GTEST_FAIL() << "python3-serial is missing (scripts/setup installs it)";
        if (access("/dev", W_OK) != 0)
            GTEST_SKIP() << "no right to make a pseudo-terminal link under /dev";
        ASSERT_TRUE(pair.Start("Q"));
        log.Log().SetTypeEnabled(NLX_LOG_MSG_SEQ, true, false);
        log.ExpectErrors();  // every flush and silence ends with a traced time-out
        SequenceStandIns::Reset();
    }
    void TearDown() override {
        camera.Shutdown();
        nlx_test::DrainWorker();
    }
    void Connect() { ASSERT_EQ(camera.Connect(pair.Address()), NLX_STATUS_OK); }
    // Installs the file and waits for the end.
    NLX_Status Install(const std::string& file) {
        const NLX_Status started = camera.Start(NLX_MESSID_ANALOG_SERIAL_INSTALL, file);
        return started == NLX_STATUS_OK ? camera.WaitForEnd(120000) : started;
    }

    SerialPair pair;
    // A test that runs against the real sequences lets them go.
    std::unique_ptr<SequenceStandIns> cohu =
        std::make_unique<SequenceStandIns>(NLX_CREATE_SEQUENCE_COHU);
    std::unique_ptr<SequenceStandIns> pelco =
        std::make_unique<SequenceStandIns>(NLX_CREATE_SEQUENCE_PELCO_D);
    InstallCamera camera{NLX_PROTOCOL_COHU};
};

TEST_F(QzaSerialInstallTest, RxReceivesTheFilesAndTheCameraIsFoundWithCohu) {
    NLX_REQUIRE_PROGRAM("rx", "lrzsz");
    Connect();
    for (const size_t size : {size_t{300}, size_t{5000}}) {
        // rx takes names in its working folder only. It reads through a pipe
        // that socat fills from the line: on a terminal rx drops its input
        // after each answer it sends, so an end of transmission sent at once
        // after the last acknowledgement (and sent only once) could be lost.
        const std::string name = "rx" + std::to_string(size) + ".bin";
        nlx_test::PeerProcess rx;
        ASSERT_TRUE(
            rx.Start({"/bin/sh", "-c",
                      "cd '" + pair.dir.path.string() + "' && exec socat FILE:'" + pair.Far() +
                          "',raw,echo=0 EXEC:'rx -c -b -q " + name + "',pipes"},
                     pair.dir.File("rx.log")));
        SequenceStandIns::Reset();
        const std::string file = FileOf(size);
        ASSERT_EQ(Install(file), NLX_STATUS_OK) << size;
        ASSERT_TRUE(nlx_test::WaitUntil([&] { return !rx.IsRunning(); }, 10000));
        // rx keeps whole packets: three for 300 bytes.
        EXPECT_EQ(nlx_test::ReadWholeFile(pair.dir.File(name)), Padded(file)) << size;
        // The reset in Cohu first, then the search after the transfer.
        EXPECT_EQ(SequenceStandIns::Calls(), (Calls{{NLX_PROTOCOL_COHU, NLX_MESSID_RESET},
                                                    {NLX_PROTOCOL_COHU, NLX_MESSID_MODEL_GET}}));
        EXPECT_EQ(camera.GetProtocol(), NLX_PROTOCOL_COHU);
    }
    EXPECT_TRUE(log.Contains(L"SerInst - Device found using Cohu"));
}

TEST_F(QzaSerialInstallTest, ANakSendsTheSamePacketAgain) {
    ScriptedReceiver receiver;
    ASSERT_TRUE(receiver.Start(pair, {"--naks", "2"}));
    Connect();
    const std::string file = FileOf(300);
    ASSERT_EQ(Install(file), NLX_STATUS_OK);
    EXPECT_EQ(receiver.Received(), Padded(file));
    const std::vector<std::string> record = receiver.Record();
    const std::string first = Padded(file).substr(0, NLX_XMODEM_BLOCK);
    std::string hex;
    for (unsigned char c : first) {
        static const char digits[] = "0123456789abcdef";
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    const std::vector<std::string> expected = {"WAKE", "NAK 1 " + hex, "NAK 1 " + hex,
                                               "PKT 1 OK " + hex};
    ASSERT_GE(record.size(), expected.size() + 3);
    EXPECT_EQ(std::vector<std::string>(record.begin(), record.begin() + 4), expected);
    EXPECT_EQ(CountPrefix(record, "PKT "), 3u);
    EXPECT_EQ(record.back(), "EOT");
}

TEST_F(QzaSerialInstallTest, EndlessNaksFailTheInstallAndTheBootLoaderIsSearched) {
    ScriptedReceiver receiver;
    ASSERT_TRUE(receiver.Start(pair, {"--naks", "-1"}));
    Connect();
    EXPECT_EQ(Install(FileOf(300)), NLX_STATUS_OPERATION_FAILED);
    const std::vector<std::string> record = receiver.Record();
    EXPECT_EQ(CountPrefix(record, "NAK 1 "), 129u);  // the packet and 128 resends
    EXPECT_EQ(CountPrefix(record, "PKT "), 0u);
    EXPECT_EQ(CountPrefix(record, "EOT"), 1u);
    EXPECT_TRUE(log.Contains(L"SerInst - Cancelling install due to excessive retry count 128"));
    EXPECT_TRUE(log.Contains(L"SerInst - Device found using KVX Serial Install"));
    // Reset with Cohu's sequence, no search with Cohu, and back on Cohu.
    EXPECT_EQ(SequenceStandIns::Calls(), (Calls{{NLX_PROTOCOL_COHU, NLX_MESSID_RESET}}));
    EXPECT_EQ(camera.GetProtocol(), NLX_PROTOCOL_COHU);
    EXPECT_EQ(camera.GetModelDescription(), L"Quillarbor (Boot Loader)");
}

TEST_F(QzaSerialInstallTest, ACameraNeverFoundAgainEndsWithATimeOut) {
    ScriptedReceiver receiver;
    ASSERT_TRUE(receiver.Start(pair, {}));
    SequenceStandIns::Reset(NLX_STATUS_TIME_OUT);
    Connect();
    EXPECT_EQ(Install(FileOf(130)), NLX_STATUS_TIME_OUT);
    EXPECT_EQ(CountPrefix(receiver.Record(), "PKT "), 2u);
    // Eleven rounds over Cohu's and Pelco D's three baud rates each.
    const Calls calls = SequenceStandIns::Calls();
    ASSERT_EQ(calls.size(), 1u + 11u * 6u);
    EXPECT_EQ(calls[1], std::make_pair(int32_t{NLX_PROTOCOL_COHU}, int32_t{NLX_MESSID_MODEL_GET}));
    EXPECT_EQ(calls[4],
              std::make_pair(int32_t{NLX_PROTOCOL_PELCO_D}, int32_t{NLX_MESSID_MODEL_GET}));
    EXPECT_TRUE(log.Contains(L"SerInst - Cancelling device search due to excessive retries: 10"));
    EXPECT_EQ(camera.GetProtocol(), NLX_PROTOCOL_COHU);
}

// The camera's own protocol is the real Cohu one: its reset before the
// transfer and its model get after it, answered by the receiver as a Cohu
// unit.
TEST_F(QzaSerialInstallTest, TheRealCohuResetAndModelGetFrameTheTransfer) {
    cohu.reset();
    pelco.reset();
    ScriptedReceiver receiver;
    ASSERT_TRUE(receiver.Start(pair, {"--cohu"}));
    NLX_Address unit = pair.Address();
    unit.SetDeviceAddress(1);  // the receiver's Cohu unit
    ASSERT_EQ(camera.Connect(unit), NLX_STATUS_OK);
    const std::string file = FileOf(300);
    ASSERT_EQ(Install(file), NLX_STATUS_OK);
    EXPECT_EQ(receiver.Received(), Padded(file));
    const std::vector<std::string> record = receiver.Record();
    ASSERT_GE(record.size(), 7u);
    EXPECT_EQ(record[0], "OK rs");
    EXPECT_EQ(record[1], "WAKE");
    const auto eot = std::find(record.begin(), record.end(), "EOT");
    ASSERT_NE(eot, record.end());
    EXPECT_EQ(CountPrefix(std::vector<std::string>(record.begin(), eot), "PKT "), 3u);
    // The search after the end of transmission asks the unit with Cohu.
    ASSERT_NE(eot + 1, record.end());
    EXPECT_EQ(eot[1].compare(0, 3, "OK "), 0) << eot[1];
    EXPECT_TRUE(log.Contains(L"SerInst - Device found using Cohu"));
    EXPECT_EQ(camera.GetProtocol(), NLX_PROTOCOL_COHU);
}

// A learn on the boot loader link collects the camera its model get finds.
TEST_F(QzaSerialInstallTest, ALearnOnTheBootLoaderLinkCollectsTheCameraTheModelGetFinds) {
    ScriptedReceiver receiver;
    ASSERT_TRUE(receiver.Start(pair, {}));
    const NLX_Address link = pair.Address();
    NLX_LearnOption option;
    ASSERT_EQ(
        option.Set(link, NLX_PROTOCOL_KVX_SERIAL_INSTALL, link.GetPortName(), false, false, false),
        NLX_STATUS_OK);
    NLX_LearnOptions options;
    options.Add(option);
    auto* learn = new NLX_MessageSequenceLearn;
    learn->SetOptions(options);
    nlx_test::LearnParent parent;
    ASSERT_EQ(parent.AddChild(learn), NLX_STATUS_OK);
    ASSERT_EQ(learn->RunAsync(0), NLX_STATUS_OK);
    ASSERT_TRUE(parent.WaitDone(60000));
    EXPECT_EQ(parent.Status(), NLX_STATUS_OK);
    ASSERT_EQ(parent.Devices().size(), 1u);
    NLX_Camera& found = *parent.Devices()[0];
    EXPECT_EQ(found.GetModelDescription(), L"Quillarbor (Boot Loader)");
    EXPECT_EQ(found.GetMessageProtocol(), NLX_PROTOCOL_KVX_SERIAL_INSTALL);
    EXPECT_EQ(receiver.Record().front(), "WAKE");
    nlx_test::DrainWorker();
    parent.Devices().clear();
}

TEST_F(QzaSerialInstallTest, RefusalsBeforeAnythingIsSent) {
    Connect();
    InstallCamera digital{NLX_PROTOCOL_COHU};
    digital.SetCameraModel(8, false);
    EXPECT_EQ(digital.Start(NLX_MESSID_ANALOG_SERIAL_INSTALL, "x"), NLX_STATUS_OK);
    EXPECT_EQ(digital.WaitForEnd(10000), NLX_STATUS_CAMERA_MODEL_INCORRECT);
    digital.Shutdown();
    // A camera on a protocol that has no reset for the install.
    InstallCamera ntcip{NLX_PROTOCOL_NTCIP_IP};
    ntcip.SetCameraModel(7, false);
    NLX_Message* message = nullptr;
    ASSERT_EQ(NLX_CreateMessage(&ntcip, NLX_PROTOCOL_KVX_SERIAL_INSTALL,
                                NLX_MESSID_ANALOG_SERIAL_INSTALL, message),
              NLX_STATUS_OK);
    message->AppendRequestArgUInt(0);
    message->AppendRequestArgUInt(3);
    message->AppendRequestArgObject(new NLX_BufferRam);
    ntcip.AddChild(message);
    ASSERT_EQ(message->RunAsync(0), NLX_STATUS_OK);
    EXPECT_EQ(ntcip.WaitForEnd(10000), NLX_STATUS_OPERATION_FAILED);
    ntcip.Shutdown();
    EXPECT_TRUE(SequenceStandIns::Calls().empty());
}

// ---- the RCU

class RcuSerialInstallTest : public QzaSerialInstallTest {
  protected:
    void SetUp() override {
        QzaSerialInstallTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        NLX_SettingsQuendrel::SetInstance(&settings);
        firmware = FileOf(1000);
        const std::string path = pair.dir.File("rcu.bin");
        std::ofstream(path, std::ios::binary) << firmware;
        settings.rcuFirmwareImage.value = std::wstring(path.begin(), path.end());
        rcu.Connect(pair.Address());
    }
    void TearDown() override {
        rcu.Shutdown();
        QzaSerialInstallTest::TearDown();
    }
    NLX_Status Install() {
        const NLX_Status started = rcu.Start(NLX_MESSID_KVX_RCU_SERIAL_INSTALL, "");
        return started == NLX_STATUS_OK ? rcu.WaitForEnd(60000) : started;
    }

    NLX_SettingsQuendrel settings{nullptr};
    std::string firmware;
    InstallCamera rcu{NLX_PROTOCOL_KVX_RCU};
};

TEST_F(RcuSerialInstallTest, TheMenuIsAnsweredAndTheFirmwareArrives) {
    ScriptedReceiver receiver;
    ASSERT_TRUE(receiver.Start(pair, {"--role", "rcu"}));
    ASSERT_EQ(Install(), NLX_STATUS_OK);
    EXPECT_EQ(receiver.Received(), Padded(firmware));
    const std::vector<std::string> record = receiver.Record();
    ASSERT_GE(record.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(record.begin(), record.begin() + 4),
              (std::vector<std::string>{"MENU '\\n'", "MENU '2'", "MENU 'c'", "MENU '='"}));
    EXPECT_EQ(CountPrefix(record, "PKT "), 8u);
    EXPECT_EQ(record.back(), "EOT");
    EXPECT_TRUE(log.Contains(L"Downloading software 100 percent (1000/1000 bytes)"));
}

TEST_F(RcuSerialInstallTest, ACancelInTheTransferEndsWith105AfterTheEndOfTransmission) {
    ScriptedReceiver receiver;
    ASSERT_TRUE(receiver.Start(pair, {"--role", "rcu", "--cancel-at", "3"}));
    EXPECT_EQ(Install(), NLX_STATUS_OPERATION_FAILED);
    const std::vector<std::string> record = receiver.Record();
    EXPECT_EQ(CountPrefix(record, "PKT "), 2u);
    EXPECT_EQ(CountPrefix(record, "CAN 3"), 1u);
    EXPECT_EQ(record.back(), "EOT");
}

TEST_F(RcuSerialInstallTest, AMissingFirmwareFileEndsBeforeTheMenu) {
    settings.rcuFirmwareImage.value = (pair.dir.path / "none.bin").wstring();
    ScriptedReceiver receiver;
    ASSERT_TRUE(receiver.Start(pair, {"--role", "rcu"}));
    EXPECT_NE(Install(), NLX_STATUS_OK);
    EXPECT_TRUE(receiver.Record().empty());
}

}  // namespace
