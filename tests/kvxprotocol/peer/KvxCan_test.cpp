// The maker's protocol over a CAN bridge against the scripted bridge: the
// wrapped camera traffic over a socat pseudo-terminal pair and TCP, and the
// CAN sequences (model read, positions, firmware install) over the
// pseudo-terminal pair, with the waits on the test clock.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "camera/CameraModels.h"
#include "comms/MessageFactory.h"
#include "comms/MessageIds.h"
#include "comms/TransportEthernet.h"
#include "comms/TransportSerial.h"
#include "comms/peer/PeerProcess.h"
#include "core/Buffer.h"
#include "core/Clock.h"
#include "flash-image/FlashImage.h"
#include "kvxprotocol/KvxIds.h"
#include "kvxprotocol/KvxTestSupport.h"
#include "kvxprotocol/MessageKvxCan.h"
#include "kvxprotocol/ViscaStandIn.h"
#include "kvxprotocol/peer/ScriptedCanBridge.h"
#include "protocols-other/LearnOptions.h"
#include "protocols-other/LearnTestSupport.h"
#include "support/ClockPump.h"
#include "support/LogCapture.h"
#include "support/PeerTools.h"
#include "support/WorkerDrain.h"

namespace kvx_test {

namespace {

// Keeps the values of each completion, texts too.
class CanHost : public KvxDevice {
  public:
    NLX_Status OnChildComplete(NLX_Message* child) override {
        std::vector<NLX_Variant> values(child->GetResponseValueCount());
        for (size_t i = 0; i < values.size(); ++i) child->GetResponseValue(i, values[i]);
        {
            std::lock_guard<std::mutex> hold(m_valueLock);
            m_values = values;
        }
        return KvxDevice::OnChildComplete(child);
    }
    std::vector<NLX_Variant> LastValues() {
        std::lock_guard<std::mutex> hold(m_valueLock);
        return m_values;
    }

  private:
    std::mutex m_valueLock;
    std::vector<NLX_Variant> m_values;
};

// The progress reports of a run: stage and percent.
class ProgressRecorder : public NLX_MessageCallback {
  public:
    void OnMessageProgress(void*, NLX_Status, int32_t step, uint32_t, int32_t percent) override {
        std::lock_guard<std::mutex> hold(m_lock);
        m_reports.emplace_back(step, percent);
    }
    std::vector<int32_t> PercentsOf(int32_t step) {
        std::lock_guard<std::mutex> hold(m_lock);
        std::vector<int32_t> out;
        for (const auto& [s, p] : m_reports)
            if (s == step)
                out.push_back(p);
        return out;
    }

  private:
    std::mutex m_lock;
    std::vector<std::pair<int32_t, int32_t>> m_reports;
};

std::wstring Text(const NLX_Variant& v) {
    std::wstring text;
    v.GetUnicodeString(text);
    return text;
}

uint32_t Number(const NLX_Variant& v) {
    uint32_t n = 0;
    v.GetInteger(n);
    return n;
}

// A flash image carrying the files (type, bytes).
std::string Image(const std::vector<std::pair<uint32_t, std::string>>& files) {
    NLX_FlashImageFile image;
    for (const auto& [type, bytes] : files) {
        auto buffer = std::make_unique<NLX_BufferRam>();
        uint32_t count = static_cast<uint32_t>(bytes.size());
        buffer->Write(bytes.data(), count);
        EXPECT_EQ(image.AddFile(std::move(buffer), type, ("board" + std::to_string(type)).c_str()),
                  NLX_STATUS_OK);
    }
    NLX_BufferRam out;
    NLX_DataEncodingBinaryDefault encoding;
    EXPECT_EQ(image.Write(out, encoding), NLX_STATUS_OK);
    uint32_t n = 0;
    out.GetReadAvailable(n);
    return std::string(reinterpret_cast<const char*>(out.GetData()), n);
}

NLX_Variant Buffer(const std::string& bytes) {
    auto* buffer = new NLX_BufferRam;
    uint32_t count = static_cast<uint32_t>(bytes.size());
    buffer->Write(bytes.data(), count);
    NLX_Variant v;
    v.SetPointer(buffer);
    return v;
}

}  // namespace

class KvxCanTest : public nlx_test::LogTest {
  protected:
    void TearDown() override {
        m_pump.Stop();
        if (transport)
            transport->Shutdown();
        nlx_test::DrainWorker();
        transport.reset();
        bridge.reset();
    }
    // The bridge on a pseudo-terminal pair or TCP and the camera's link to
    // it; false when /dev takes no pseudo-terminal names.
    bool Start(KvxLink link, bool cameraLink = true) {
        NLX_Address address;
        if (link == KvxLink::kSerial) {
            if (!nlx_test::HasProgram("socat")) {
                ADD_FAILURE() << "socat is missing: scripts/setup installs it";
                return false;
            }
            if (access("/dev", W_OK) != 0)
                return false;
            const std::string ours = "ttyNLXc" + std::to_string(getpid()) + "b";
            const std::string theirs = "ttyNLXc" + std::to_string(getpid()) + "t";
            nlx_test::RemoveLeftoverDeviceName(ours);
            nlx_test::RemoveLeftoverDeviceName(theirs);
            EXPECT_TRUE(m_socat.Start({"socat", "PTY,raw,echo=0,link=/dev/" + ours,
                                       "PTY,raw,echo=0,link=/dev/" + theirs}));
            EXPECT_TRUE(m_socat.WaitUntilReady([&] {
                return access(("/dev/" + ours).c_str(), F_OK) == 0 &&
                       access(("/dev/" + theirs).c_str(), F_OK) == 0;
            }));
            const int fd = open(("/dev/" + ours).c_str(), O_RDWR | O_NOCTTY);
            termios raw = {};
            tcgetattr(fd, &raw);
            cfmakeraw(&raw);
            tcsetattr(fd, TCSANOW, &raw);
            bridge = std::make_unique<ScriptedCanBridge>(link, fd);
            address.Parse(std::wstring(theirs.begin(), theirs.end()).c_str());
            address.SetBaudRate(115200);
            address.SetByteSize(8);
            address.SetParity(0);
            address.SetStopBits(1);
            address.SetTransport(NLX_TRANSPORT_SERIAL);
            transport = std::make_unique<NLX_TransportSerial>();
        } else {
            bridge = std::make_unique<ScriptedCanBridge>(link);
            address.Parse((L"127.0.0.1:" + std::to_wstring(bridge->port)).c_str());
            address.SetTransport(NLX_TRANSPORT_TCP);
            transport = std::make_unique<NLX_TransportEthernetTcp>();
        }
        linkAddress = address;
        if (cameraLink) {
            EXPECT_EQ(camera.SetCameraModel(19, false), NLX_STATUS_OK);
            NLX_CameraCommParams* params = camera.GetCommParams();
            params->SetAddress(address);
            params->SetTransport(transport.get());
            params->SetResponseTimeouts(5000, 5000);
            EXPECT_EQ(transport->Start(), NLX_STATUS_OK);
            EXPECT_EQ(transport->WaitUntilStarted(5000), NLX_STATUS_OK);
        } else {
            transport.reset();
        }
        // The clock moves only while a time-out or a pause is all that can
        // follow.
        m_pump.Start(clock, 100,
                     [this] { return nlx_test::ClockPump::Waited() && bridge->Idle(); });
        return true;
    }
    // The three boards of a device with a camera block.
    void AddBoards(bool withMotorBoard) {
        bridge->AddBoard(NLX_KVX_CAN_INTERFACE_BOARD, 19, "Bridge", "3.7.2.r 2025/04/25 00:00:00");
        if (withMotorBoard)
            bridge->AddBoard(NLX_KVX_CAN_MOTOR_BOARD, 17, "Motor", "4.5.6.r 2025/04/25 00:00:00");
        bridge->AddBoard(NLX_KVX_CAN_CAMERA_BOARD, 18, "Quendrel", "7.8.9.r 2025/04/25 00:00:00");
        // The boards answer the boot-loader mode set as already in it.
        for (int32_t board : {NLX_KVX_CAN_MOTOR_BOARD, NLX_KVX_CAN_CAMERA_BOARD}) {
            if (board == NLX_KVX_CAN_MOTOR_BOARD && !withMotorBoard)
                continue;
            bridge->StoreOnBoard(board, NLX_KMGID_MODE_UBOOT, KvxValue::Int(1));
            bridge->StoreOnBoard(board, NLX_KMGID_MODE, KvxValue::Int(1));
            bridge->StoreOnBoard(board, NLX_KMGID_UNIQUE_BOOT_ID, KvxValue::Int(40));
        }
    }
    // Runs a message of the camera to its end: its status.
    NLX_Status Run(int32_t messageId, std::vector<NLX_Variant> args = {},
                   NLX_MessageCallback* progress = nullptr) {
        const size_t before = host.CompletionCount();
        NLX_Message* message = nullptr;
        EXPECT_EQ(NLX_CreateDeviceMessage(&camera, messageId, message), NLX_STATUS_OK);
        if (!message)
            return NLX_STATUS_UNEXPECTED_NULL_POINTER;
        for (const NLX_Variant& a : args) {
            void* object = nullptr;
            if (a.GetType() == NLX_VARIANT_POINTER && a.GetPointer(object) == NLX_STATUS_OK)
                message->AppendRequestArgObject(object);
            else
                message->AppendRequestArg(a);
        }
        if (progress)
            message->SetCallback(progress, nullptr, 0, 1, false);
        host.AddChild(message);
        message->RunAsync(0);
        EXPECT_TRUE(nlx_test::WaitUntil([&] { return host.CompletionCount() > before; }, 60000));
        const auto done = host.Completions();
        return done.empty() ? NLX_STATUS_UNEXPECTED_NULL_POINTER : done.back().status;
    }

    NLX_TestClock clock;
    std::unique_ptr<ViscaStandInScope> visca =
        std::make_unique<ViscaStandInScope>(&CreateViscaStandInSequence);
    NLX_Address linkAddress;
    std::unique_ptr<ScriptedCanBridge> bridge;
    std::unique_ptr<NLX_Transport> transport;
    NLX_CameraQuillarborII camera{NLX_PROTOCOL_KVX_CAN};
    CanHost host;

  private:
    nlx_test::PeerProcess m_socat;
    nlx_test::ClockPump m_pump;
};

// ---------------------------------------------------------------- wrapped traffic

class KvxCanLinkTest : public KvxCanTest, public testing::WithParamInterface<KvxLink> {};

TEST_P(KvxCanLinkTest, CameraSequencesReachTheBlockThroughTheBridge) {
    if (!Start(GetParam()))
        GTEST_SKIP() << "/dev is not writable for the pseudo-terminals' names";
    AddBoards(true);
    bridge->ScriptCamera(kViscaInquiryId, std::string("\x90\x00\x1A\xFF", 4));
    bridge->ScriptCamera(kViscaCameraId, std::string("\x90\x02\xFF", 3));

    // The block's model code 0x001A is camera type 16.
    EXPECT_EQ(Run(262), NLX_STATUS_OK);
    ASSERT_EQ(host.LastValues().size(), 1u);
    EXPECT_EQ(Number(host.LastValues()[0]), 16u);
    // The day/night mode read, forwarded to the block's own sequence.
    EXPECT_EQ(Run(NLX_MESSID_DAY_NIGHT_MODE_GET), NLX_STATUS_OK);
    ASSERT_EQ(host.LastValues().size(), 1u);
    EXPECT_EQ(Number(host.LastValues()[0]), 2u);

    const std::vector<CanRequest> sets = bridge->RequestsTo(NLX_KVX_CAN_CAMERA_BOARD);
    ASSERT_EQ(sets.size(), 2u);
    // The first carries the time-outs, the second only the camera frame.
    EXPECT_EQ(sets[0].request.ids, (std::vector<uint32_t>{70, 71, 69}));
    EXPECT_EQ(sets[0].request.values[0], KvxValue::Int(kViscaResponseMs));
    EXPECT_EQ(sets[1].request.ids, std::vector<uint32_t>{69});
    EXPECT_EQ(bridge->CameraFrames(),
              (std::vector<std::string>{std::string("\x81\x01\x6F\x03\xFF", 5),
                                        std::string("\x81\x01\x6F\x04\xFF", 5)}));
}

// The camera block's own protocol in place of the stand-in: the power read
// of a VISCA block, wrapped and unwrapped.
TEST_F(KvxCanTest, TheBlocksOwnProtocolTravelsWrapped) {
    visca.reset();
    if (!Start(KvxLink::kSerial))
        GTEST_SKIP() << "/dev is not writable for the pseudo-terminals' names";
    AddBoards(true);
    bridge->ScriptCamera(0x0400, std::string("\x90\x50\x02\xFF", 4));  // power on
    EXPECT_EQ(Run(NLX_MESSID_CAMERA_POWER_GET), NLX_STATUS_OK);
    ASSERT_EQ(host.LastValues().size(), 1u);
    EXPECT_EQ(Number(host.LastValues()[0]), 1u);
    EXPECT_EQ(bridge->CameraFrames(),
              std::vector<std::string>{std::string("\x80\x09\x04\x00\xFF", 5)});
}

// A learn on the maker's protocol over the bridge creates the device its
// model read finds.
TEST_F(KvxCanTest, ALearnOverTheBridgeCreatesTheDeviceTheModelGetFinds) {
    if (!Start(KvxLink::kSerial, false))
        GTEST_SKIP() << "/dev is not writable for the pseudo-terminals' names";
    AddBoards(true);
    NLX_LearnOption option;
    ASSERT_EQ(option.Set(linkAddress, NLX_PROTOCOL_KVX_CAN, linkAddress.GetPortName(), false, true,
                         false),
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
    EXPECT_EQ(found.GetCameraModel(), 19);
    EXPECT_EQ(found.GetModelDescription(), L"Bridge");
    EXPECT_EQ(found.GetMessageProtocol(), NLX_PROTOCOL_KVX_CAN);
    EXPECT_EQ(bridge->RequestsTo(NLX_KVX_CAN_INTERFACE_BOARD).size(), 1u);
    EXPECT_EQ(bridge->RequestsTo(NLX_KVX_CAN_MOTOR_BOARD).size(), 1u);
    EXPECT_EQ(bridge->RequestsTo(NLX_KVX_CAN_CAMERA_BOARD).size(), 1u);
    nlx_test::DrainWorker();
    parent.Devices().clear();
}

INSTANTIATE_TEST_SUITE_P(Links, KvxCanLinkTest, testing::Values(KvxLink::kSerial, KvxLink::kTcp),
                         [](const testing::TestParamInfo<KvxLink>& info) {
                             return std::string(info.param == KvxLink::kTcp ? "Tcp" : "Serial");
                         });

// ---------------------------------------------------------------- sequences

class KvxCanSequenceTest : public KvxCanTest {
  protected:
    void SetUp() override {
        if (!Start(KvxLink::kSerial))
            GTEST_SKIP() << "/dev is not writable for the pseudo-terminals' names";
    }
};

TEST_F(KvxCanSequenceTest, ModelGetAsksTheCameraBoardWithoutAMotorBoard) {
    AddBoards(false);
    log.ExpectErrors();  // the motor board's silence
    EXPECT_EQ(Run(NLX_MESSID_MODEL_GET), NLX_STATUS_OK);
    const std::vector<NLX_Variant> values = host.LastValues();
    ASSERT_EQ(values.size(), 6u);
    EXPECT_EQ(Number(values[0]), 19u);
    EXPECT_EQ(Text(values[1]), L"Bridge");
    EXPECT_EQ(Text(values[2]), L"3.7.2.r 2025/04/25 00:00:00");
    EXPECT_EQ(Text(values[3]), L"");
    EXPECT_EQ(Text(values[4]), L"7.8.9.r 2025/04/25 00:00:00");
    EXPECT_TRUE(log.Contains(L"ModelGet - Motor board not found"));
    EXPECT_TRUE(log.Contains(
        L"ModelGet - Camera board model 18, name Quendrel, version 7.8.9.r 2025/04/25 00:00:00"));
    EXPECT_FALSE(bridge->RequestsTo(NLX_KVX_CAN_MOTOR_BOARD).empty());
    const std::vector<CanRequest> camera = bridge->RequestsTo(NLX_KVX_CAN_CAMERA_BOARD);
    ASSERT_EQ(camera.size(), 1u);
    EXPECT_EQ(camera[0].request.ids, (std::vector<uint32_t>{1, 16, 102}));
}

TEST_F(KvxCanSequenceTest, ModelGetOfALoneMotorBoardAsksOnce) {
    bridge->AddBoard(NLX_KVX_CAN_INTERFACE_BOARD, 17, "Motor", "4.5.6.r 2025/04/25 00:00:00");
    EXPECT_EQ(Run(NLX_MESSID_MODEL_GET), NLX_STATUS_OK);
    const std::vector<NLX_Variant> values = host.LastValues();
    ASSERT_EQ(values.size(), 6u);
    EXPECT_EQ(Number(values[0]), 17u);
    EXPECT_EQ(Text(values[2]), L"");
    EXPECT_EQ(Text(values[3]), L"4.5.6.r 2025/04/25 00:00:00");
    EXPECT_EQ(Text(values[4]), L"");
    EXPECT_EQ(bridge->Requests().size(), 1u);
}

TEST_F(KvxCanSequenceTest, TheDefaultsAreTheDeviceObjectsAlone) {
    EXPECT_EQ(Run(17), NLX_STATUS_OK);
    EXPECT_TRUE(bridge->Requests().empty());
    EXPECT_EQ(camera.GetSetting(NLX_CS_SerialProtocol).value.load(), 18);
    EXPECT_TRUE(log.Contains(L"RunGetDefaults  --- Success"));
}

TEST_F(KvxCanSequenceTest, PositionsAreSplitBetweenTheMotorBoardAndTheBlock) {
    AddBoards(true);
    struct Case {
        const char* name;
        std::vector<uint32_t> args;
        size_t motorSets;
        size_t cameraFrames;
    };
    const Case cases[] = {
        {"zoom only", {2, 3, 100, 0}, 0, 1},
        {"pan and tilt", {0, 3, 9000, 50, 1, 4, 0, 20}, 1, 0},
        // Axes 5 and 9 have no place on either board.
        {"contrast", {9, 3, 5, 0}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t motorBefore = bridge->RequestsTo(NLX_KVX_CAN_MOTOR_BOARD).size();
        const size_t framesBefore = bridge->CameraFrames().size();
        std::vector<NLX_Variant> args;
        for (uint32_t a : c.args) args.emplace_back(a);
        EXPECT_EQ(Run(NLX_MESSID_POSITION_LIST_SET, args), NLX_STATUS_OK);
        const std::vector<CanRequest> motor = bridge->RequestsTo(NLX_KVX_CAN_MOTOR_BOARD);
        EXPECT_EQ(motor.size() - motorBefore, c.motorSets);
        EXPECT_EQ(bridge->CameraFrames().size() - framesBefore, c.cameraFrames);
        if (c.cameraFrames == 1) {
            EXPECT_EQ(bridge->CameraFrames().back(),
                      std::string("\x81\x01\x6F\x05\x02\x03\x64\x00\xFF", 9));
        }
    }
}

class KvxCanInstallTest : public KvxCanSequenceTest {
  protected:
    void SetUp() override {
        KvxCanSequenceTest::SetUp();
        if (!IsSkipped())
            AddBoards(true);
    }
    NLX_Status Install(uint32_t fileType, const std::string& image) {
        return Run(NLX_MESSID_CAN_FILE_INSTALL,
                   {NLX_Variant(0u), NLX_Variant(fileType), Buffer(image)}, &progress);
    }
    ProgressRecorder progress;
};

TEST_F(KvxCanInstallTest, AFileGoesOutInPacketsOfEightBytes) {
    const std::string file = "0123456789ABCDEFG";  // 17 bytes
    EXPECT_EQ(Install(78, Image({{78, file}})), NLX_STATUS_OK);
    EXPECT_EQ(bridge->Packets(1), (std::vector<std::string>{"01234567", "89ABCDEF", "G"}));
    // Start offset 0x2000 for an application, then the size.
    EXPECT_EQ(bridge->StartRecords(1),
              std::vector<std::string>{std::string("\x00\x20\x00\x00\x11\x00\x00\x00", 8)});
    EXPECT_EQ(progress.PercentsOf(5), (std::vector<int32_t>{2, 48, 94}));
    EXPECT_TRUE(log.Contains(L"FwInst - Device found in normal mode"));
    EXPECT_TRUE(bridge->RequestsTo(NLX_KVX_CAN_MOTOR_BOARD).empty());
}

TEST_F(KvxCanInstallTest, AHelloWithoutAnswerIsRetriedForFiveSeconds) {
    bridge->SetBootLoader(1, false);
    log.ExpectErrors();
    const uint32_t start = NLX_ClockTicks();
    EXPECT_EQ(Install(79, Image({{79, "boot"}})), NLX_STATUS_TIME_OUT);
    const uint32_t elapsed = NLX_ClockTicks() - start;
    size_t hellos = 0;
    for (const CanRequest& r : bridge->Requests())
        hellos += r.canId == (NLX_KVX_CAN_BOOT_HELLO | 1) ? 1 : 0;
    EXPECT_GE(elapsed, 5000u);
    EXPECT_GE(hellos, 3u);
    EXPECT_LE(hellos, 12u);
    EXPECT_TRUE(bridge->StartRecords(1).empty());
}

TEST_F(KvxCanInstallTest, AWrittenBoardThatIsNeverFoundAgainIsNoSuccess) {
    bridge->VanishOnReboot();
    camera.GetCommParams()->SetResponseTimeouts(500, 500);
    log.ExpectErrors();
    EXPECT_EQ(Install(80, Image({{80, "motor"}})), NLX_STATUS_TIME_OUT);
    EXPECT_EQ(bridge->Packets(2), std::vector<std::string>{"motor"});
    EXPECT_TRUE(log.Contains(L"FwInst - Cancelling device search due to excessive retries: 10"));
    EXPECT_FALSE(log.Contains(L"FW Install step 18. --- Success"));
}

TEST_F(KvxCanInstallTest, AMultiBoardImageInstallsTheBoardsFilesInTurn) {
    // No motor board files: the camera board's boot loader, then its application.
    EXPECT_EQ(Run(NLX_MESSID_CAN_FILE_INSTALL_MULTI,
                  {NLX_Variant(0u), NLX_Variant(9u),
                   Buffer(Image({{76, "dfu"}, {79, "boot"}, {78, "application"}}))},
                  &progress),
              NLX_STATUS_OK);
    EXPECT_EQ(bridge->Packets(1), (std::vector<std::string>{"boot", "applicat", "ion"}));
    EXPECT_TRUE(bridge->Packets(2).empty());
    EXPECT_TRUE(log.Contains(L"FwInst - Skipping interface DFU install on non-QZ2 application"));
    EXPECT_TRUE(log.Contains(L"FwInst - File type 81 not found; skipping"));
    EXPECT_TRUE(log.Contains(L"FwInst - File type 80 not found; skipping"));
    EXPECT_TRUE(log.Contains(L"Multi-file install percent: 100%; file 5/5"));
    // The camera board's two files share the last 47 percent.
    const std::vector<int32_t> writing = progress.PercentsOf(5);
    ASSERT_FALSE(writing.empty());
    EXPECT_GE(writing.front(), 53);
    EXPECT_LT(writing.back(), 100);
}

TEST_F(KvxCanInstallTest, AMultiBoardImageWithAMotorBootLoaderAloneIsRefused) {
    log.ExpectErrors();
    EXPECT_EQ(Run(NLX_MESSID_CAN_FILE_INSTALL_MULTI,
                  {NLX_Variant(0u), NLX_Variant(9u), Buffer(Image({{81, "loader"}, {78, "app"}}))}),
              NLX_STATUS_FILE_INVALID_OPERATION);
    EXPECT_TRUE(
        log.Contains(L"FwInst - Cannot install motor control boot loader without also "
                     L"installing motor control application"));
    EXPECT_TRUE(bridge->Requests().empty());
}

}  // namespace kvx_test
