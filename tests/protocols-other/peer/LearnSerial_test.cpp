// The learn over socat pseudo-terminals named under /dev, with
// learn_responder.py as the device on socat's other side: the baud walk, the
// wrong-address follow, a lone silent link, and a cancel during a probe.
// The probe is a small model-get sequence over a frame of its own (the one
// of frame_responder.py) that carries the baud rate and device address it
// was sent with. The framework clock is a test clock that moves only while
// the responder stays silent, so silent links take no real time.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <fstream>
#include <optional>

#include "comms/IoHandleSocket.h"
#include "comms/peer/FrameProtocol.h"
#include "comms/peer/PeerProcess.h"
#include "core/Clock.h"
#include "core/Format.h"
#include "core/Lock.h"
#include "core/Thread.h"
#include "core/UserTexts.h"
#include "deviceprops/DeviceProperties.h"
#include "protocols-other/LearnTestSupport.h"
#include "support/ClockPump.h"
#include "support/CreatorStandIn.h"
#include "support/LogCapture.h"
#include "support/PeerTools.h"
#include "support/TestSourceDir.h"

namespace {

const char* kPython = "/usr/bin/python3";
constexpr int32_t kFrameId = 0x7701;

// "B<baud> A<address>" out; "M<model> A<address>" back as values 0 and 1.
class PeerFrame : public nlx_test::FrameMessage {
  public:
    NLX_Status GenerateRawSendBuffer() override {
        int32_t baud = 0;
        int32_t address = 0;
        if (const NLX_Address* destination = GetDestinationAddress()) {
            destination->GetBaudRate(baud);
            address = destination->GetDeviceAddress();
        }
        payload = NLX_Format("B%d A%d", baud, address);
        return FrameMessage::GenerateRawSendBuffer();
    }
    NLX_Status ParseRawReadBufferForAResponse() override {
        NLX_Status status = FrameMessage::ParseRawReadBufferForAResponse();
        if (status != NLX_STATUS_OK)
            return status;
        int model = -1;
        int address = -1;
        if (std::sscanf(payload.c_str(), "M%d A%d", &model, &address) != 2)
            return NLX_STATUS_COM_MESSAGE_BAD;
        ClearResponseValues();
        AppendResponseUInt(static_cast<uint32_t>(model));
        return AppendResponseUInt(static_cast<uint32_t>(address));
    }
};

// The model get: one frame; an answer from another device address ends with
// 304 and that address as the sequence's own.
class PeerModelGet : public NLX_MessageSequence {
  public:
    NLX_Status RunStep() override {
        if (NextStep() == 1) {
            NLX_Message* frame = nullptr;
            const NLX_Status status = NLX_CreateDeviceMessage(GetDevice(), kFrameId, frame);
            return HandleStepResult({frame, status != NLX_STATUS_OK, status});
        }
        const NLX_Message* frame = GetFirstChild();
        const NLX_Status status = frame ? frame->GetStatus() : NLX_STATUS_INTERNAL_ERROR;
        if (status != NLX_STATUS_OK)
            return HandleStepResult({nullptr, true, status});
        int32_t model = -1;
        int32_t address = -1;
        frame->GetResponseInt(0, model);
        frame->GetResponseInt(1, address);
        NLX_Address answered = frame->GetEffectiveAddress();
        const int32_t asked = answered.GetDeviceAddress();
        answered.SetDeviceAddress(address);
        SetAddress(answered);
        if (address != asked)
            return HandleStepResult({nullptr, true, NLX_STATUS_COM_RESPONSE_FROM_WRONG_ADDRESS});
        if (auto* camera = dynamic_cast<NLX_Camera*>(GetDevice()))
            camera->SetModelDescription(L"Peer camera");
        AppendResponseUInt(static_cast<uint32_t>(model));
        return HandleStepResult({nullptr, true, NLX_STATUS_OK});
    }
};

NLX_Status CreatePeerMessage(int32_t id, NLX_Message*& out) {
    if (id == NLX_MESSID_MODEL_GET)
        out = new PeerModelGet;
    else
        out = new PeerFrame;
    return NLX_STATUS_OK;
}

const NLX_MessageCreatorId kSlots[] = {NLX_CREATE_SEQUENCE_COHU, NLX_CREATE_SEQUENCE_PELCO_D,
                                       NLX_CREATE_COHU, NLX_CREATE_PELCO_D};

class LearnSerialTest : public nlx_test::LogTest {
  protected:
    void SetUp() override {
        NLX_REQUIRE_PROGRAM("socat", "socat");
        NLX_REQUIRE_PROGRAM(kPython, "python3");
        if (access("/dev", W_OK) != 0)
            GTEST_SKIP() << "/dev is not writable for the pseudo-terminal's name";
        m_creators.emplace(kSlots, &CreatePeerMessage);
        m_name = "ttyNLXL" + std::to_string(getpid());
        m_log = m_dir.File("probes.log");
        std::ofstream(m_log).close();
    }
    void TearDown() override {
        StopPump();
        nlx_test::DrainWorker();
        m_parent.Devices().clear();
        m_peer.Stop();
        m_silent.Stop();
        unlink(("/dev/" + m_name).c_str());
        if (!m_silentName.empty())
            unlink(("/dev/" + m_silentName).c_str());
        m_creators.reset();
    }

    // The device answers at 'baud' (0: any) from 'address' with 'model'.
    void StartDevice(int baud, int address, int model) {
        m_answerBaud = baud;
        StartResponder(m_peer, m_name, m_log, baud, address, model);
    }
    // A second line whose device never answers (a rate nobody uses).
    void StartSilentDevice() {
        m_silentName = m_name + "s";
        m_silentLog = m_dir.File("silent.log");
        std::ofstream(m_silentLog).close();
        StartResponder(m_silent, m_silentName, m_silentLog, 1, 1, 6);
    }
    void StartResponder(nlx_test::PeerProcess& peer, const std::string& name,
                        const std::string& log, int baud, int address, int model) {
        const std::string exec = std::string("EXEC:") + kPython + " " + NLX_TEST_SOURCE_DIR +
                                 "/peer/learn_responder.py " + log + " " + std::to_string(baud) +
                                 " " + std::to_string(address) + " " + std::to_string(model);
        // A name left by an earlier process of the same id may still point
        // at a terminal another peer now holds: the link seen must be ours.
        const std::string path = "/dev/" + name;
        unlink(path.c_str());
        ASSERT_TRUE(peer.Start({"socat", "PTY,raw,echo=0,link=" + path, exec}));
        ASSERT_TRUE(peer.WaitUntilReady([&] { return access(path.c_str(), F_OK) == 0; }));
    }
    NLX_Address Link(bool silent = false) const {
        const std::string& name = silent ? m_silentName : m_name;
        NLX_Address address;
        EXPECT_EQ(address.ParseQuiet(std::wstring(name.begin(), name.end())), NLX_STATUS_OK);
        address.SetTransport(NLX_TRANSPORT_SERIAL);
        address.SetBaudRate(9600);
        return address;
    }
    size_t SilentProbes() const {
        std::ifstream in(m_silentLog);
        size_t n = 0;
        for (std::string line; std::getline(in, line);) ++n;
        return n;
    }
    std::vector<std::string> Probes() const { return Lines(m_log); }
    static std::vector<std::string> Lines(const std::string& path) {
        std::ifstream in(path);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    bool LastProbeIsSilent() const {
        const auto lines = Probes();
        if (m_pumpSilentLine && SilentProbes() > 0) {
            // Until the main line is probed again.
            if (m_mainAtSilent == SIZE_MAX)
                m_mainAtSilent = lines.size();
            return lines.size() == m_mainAtSilent;
        }
        return !lines.empty() && m_answerBaud != 0 &&
               lines.back().rfind("B" + std::to_string(m_answerBaud) + " ", 0) != 0;
    }
    // Moves the test clock on while the device keeps silent about the last
    // probe, so that its time-out passes without real waiting.
    void StartPump() {
        m_pump.Start(m_clock, 50,
                     [this] { return LastProbeIsSilent() && nlx_test::ClockPump::Waited(); });
    }
    // Also while the second line is probed (its device never answers).
    void PumpTheSilentLine() { m_pumpSilentLine = true; }
    void StopPump() { m_pump.Stop(); }
    NLX_MessageSequenceLearn* Begin(const std::vector<NLX_LearnOption>& list,
                                    bool stopWhenFound = false) {
        NLX_LearnOptions options;
        for (const auto& o : list) options.Add(o);
        options.SetStopWhenFound(stopWhenFound);
        auto* learn = new NLX_MessageSequenceLearn;
        learn->SetOptions(options);
        learn->SetCallback(&m_progress, nullptr, 0, 0, false);
        EXPECT_EQ(m_parent.AddChild(learn), NLX_STATUS_OK);
        EXPECT_EQ(learn->RunAsync(0), NLX_STATUS_OK);
        return learn;
    }
    NLX_Status Learn(const std::vector<NLX_LearnOption>& list) {
        Begin(list);
        EXPECT_TRUE(m_parent.WaitDone(60000));
        return m_parent.Status();
    }
    NLX_LearnOption Option(const NLX_Address& link, int32_t protocol) {
        NLX_LearnOption option;
        EXPECT_EQ(option.Set(link, protocol, link.GetPortName(), false, false, false),
                  NLX_STATUS_OK);
        return option;
    }

    NLX_TestClock m_clock;
    nlx_test::LearnProgress m_progress;
    nlx_test::ScratchFolder m_dir;
    nlx_test::PeerProcess m_peer;
    nlx_test::PeerProcess m_silent;
    nlx_test::LearnParent m_parent;
    std::string m_name;
    std::string m_log;
    std::string m_silentName;
    std::string m_silentLog;
    std::optional<nlx_test::CreatorStandIn> m_creators;
    std::atomic<bool> m_pumpSilentLine{false};
    mutable size_t m_mainAtSilent = SIZE_MAX;  // the pump's own
    int m_answerBaud = 0;
    nlx_test::ClockPump m_pump;
};

// Pelco D without a baud rate: 2400 and 9600 stay silent, 4800 answers.
TEST_F(LearnSerialTest, TheBaudWalkFindsTheDeviceAtItsRate) {
    StartDevice(4800, 1, 6);
    StartPump();
    log.ExpectErrors();
    NLX_Address link = Link();
    link.SetBaudRate(0);  // the learn walks the protocol's rates
    link.SetDeviceAddress(1);
    EXPECT_EQ(Learn({Option(link, NLX_PROTOCOL_PELCO_D)}), NLX_STATUS_OK);
    std::vector<std::string> rates;
    for (const std::string& p : Probes())
        if (rates.empty() || rates.back() != p.substr(0, p.find(' ')))
            rates.push_back(p.substr(0, p.find(' ')));
    EXPECT_EQ(rates, (std::vector<std::string>{"B2400", "B9600", "B4800"}));
    ASSERT_EQ(m_parent.Devices().size(), 1u);
    NLX_Camera& device = *m_parent.Devices()[0];
    int32_t baud = 0;
    device.GetLinkParams()->GetAddress().GetBaudRate(baud);
    EXPECT_EQ(baud, 4800);
    EXPECT_EQ(device.GetCameraModel(), 6);
    EXPECT_EQ(device.GetModelDescription(), L"Peer camera");
    EXPECT_TRUE(log.Contains(L"   '<Unnamed> " + NLX_CameraModelText(6) +
                             L"' - 'Peer camera' at "
                             L"address '" +
                             std::wstring(m_name.begin(), m_name.end()) + L"' "));
}

// Cohu at address 1, answered by the device at 3.
TEST_F(LearnSerialTest, AnAnswerFromAnotherAddressIsFollowedToIt) {
    StartDevice(0, 3, 9);
    log.ExpectErrors();
    NLX_Address link = Link();
    link.SetBaudRate(9600);
    link.SetDeviceAddress(1);
    EXPECT_EQ(Learn({Option(link, NLX_PROTOCOL_COHU)}), NLX_STATUS_OK);
    const auto probes = Probes();
    ASSERT_GE(probes.size(), 2u);
    EXPECT_EQ(probes[0], "B9600 A1");
    EXPECT_EQ(probes[1], "B9600 A3");
    ASSERT_EQ(m_parent.Devices().size(), 1u);
    EXPECT_EQ(m_parent.Devices()[0]->GetLinkParams()->GetAddress().GetDeviceAddress(), 3);
    EXPECT_EQ(m_parent.Devices()[0]->GetCameraModel(), 9);
}

TEST_F(LearnSerialTest, ALoneSilentLinkTimesOutWithTheHints) {
    StartDevice(2400, 1, 6);
    StartPump();
    log.ExpectErrors();
    NLX_Address link = Link();
    link.SetBaudRate(9600);
    link.SetDeviceAddress(1);
    EXPECT_EQ(Learn({Option(link, NLX_PROTOCOL_COHU)}), NLX_STATUS_TIME_OUT);
    EXPECT_EQ(Probes().size(), 3u);  // the transport's three sends at the one rate
    EXPECT_TRUE(log.Contains(L"Learn time out on link '"));
    EXPECT_TRUE(log.Contains(L"Hint: If you are looking for a device with a misconfigured IP"));
    EXPECT_TRUE(m_parent.Devices().empty());
}

// A cancel while the probe waits (the clock never moves): the link ends with
// 107 at once and no transport thread is left.
TEST_F(LearnSerialTest, ACancelDuringAProbeEndsTheLinkWithNoTransportLeft) {
    NLX_ThreadHealth registry;
    NLX_ThreadHealth::Install(&registry);
    StartDevice(1, 1, 6);
    log.ExpectErrors();
    NLX_Address link = Link();
    link.SetBaudRate(9600);
    NLX_MessageSequenceLearn* learn = Begin({Option(link, NLX_PROTOCOL_COHU)});
    ASSERT_TRUE(nlx_test::WaitUntil([&] { return !Probes().empty(); }, 20000));
    auto transports = [&] {
        int n = 0;
        for (const auto& e : registry.GetEntries())
            n += e.thread->GetName().find(L"Transport") != std::wstring::npos;
        return n;
    };
    EXPECT_EQ(transports(), 1);
    learn->Cancel();
    EXPECT_TRUE(m_parent.WaitDone(10000));
    EXPECT_EQ(m_parent.Status(), NLX_STATUS_ABORT);
    EXPECT_EQ(transports(), 0);
    NLX_ThreadHealth::Install(nullptr);
}

// Three links: found, silent, found; progress at the start and end of each.
TEST_F(LearnSerialTest, ThreeLinksReportProgressAndStopWhenFoundEndsAfterTheFirst) {
    StartDevice(0, 1, 6);
    StartSilentDevice();
    PumpTheSilentLine();
    StartPump();
    log.ExpectErrors();
    EXPECT_EQ(Learn({Option(Link(), NLX_PROTOCOL_PELCO_D), Option(Link(true), NLX_PROTOCOL_COHU),
                     Option(Link(), NLX_PROTOCOL_COHU)}),
              NLX_STATUS_OK);
    std::vector<int32_t> percents;
    for (const auto& r : m_progress.Reports()) percents.push_back(r.percent);
    EXPECT_EQ(percents, (std::vector<int32_t>{0, 34, 34, 67, 67, 100}));
    EXPECT_EQ(m_parent.Devices().size(), 2u);
    EXPECT_EQ(SilentProbes(), 3u);
    EXPECT_TRUE(log.Contains(L"Learn found 2 devices total:"));
}

TEST_F(LearnSerialTest, StopWhenFoundLeavesTheOtherLinksAlone) {
    StartDevice(0, 1, 6);
    StartSilentDevice();
    log.ExpectErrors();
    Begin({Option(Link(), NLX_PROTOCOL_PELCO_D), Option(Link(true), NLX_PROTOCOL_COHU)}, true);
    ASSERT_TRUE(m_parent.WaitDone(60000));
    EXPECT_EQ(m_parent.Status(), NLX_STATUS_OK);
    EXPECT_EQ(m_parent.Devices().size(), 1u);
    EXPECT_EQ(SilentProbes(), 0u);
}

// A cancel while the second link waits keeps the device of the first.
TEST_F(LearnSerialTest, AnAbortAfterAFirstDeviceKeepsIt) {
    StartDevice(0, 1, 6);
    StartSilentDevice();
    log.ExpectErrors();
    NLX_MessageSequenceLearn* learn =
        Begin({Option(Link(), NLX_PROTOCOL_PELCO_D), Option(Link(true), NLX_PROTOCOL_COHU),
               Option(Link(), NLX_PROTOCOL_COHU)});
    ASSERT_TRUE(nlx_test::WaitUntil([&] { return SilentProbes() > 0; }, 20000));
    learn->Cancel();
    ASSERT_TRUE(m_parent.WaitDone(10000));
    EXPECT_EQ(m_parent.Status(), NLX_STATUS_OK);
    ASSERT_EQ(m_parent.Devices().size(), 1u);
    EXPECT_EQ(m_parent.Devices()[0]->GetProtocol(), NLX_PROTOCOL_PELCO_D);
    EXPECT_TRUE(log.Contains(L"Learn found 1 devices total:"));
}

}  // namespace
