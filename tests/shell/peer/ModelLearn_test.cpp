// The model's learn against a UDP port on loopback that never answers: the
// statuses it posts, its end, the refusals while it runs, and stopping it;
// and against the Pelco D device side on loopback UDP and on a
// pseudo-terminal pair, where it finds the device.

#include <gtest/gtest.h>

#include <unistd.h>

#include <condition_variable>
#include <mutex>

#include "../ModelTestSupport.h"
#include "camera/CameraResponder.h"
#include "comms/IoHandleSocket.h"
#include "core/Task.h"
#include "core/WorkerThread.h"
#include "support/ClockPump.h"
#include "support/DeviceSide.h"
#include "support/LoopbackSocket.h"
#include "support/gui/GuiTest.h"

namespace {

class ModelLearnTest : public nlx_test::ModelTest {
  protected:
    ModelLearnTest() { m_socket = nlx_test::BindLoopback(SOCK_DGRAM, m_port); }
    ~ModelLearnTest() override {
        if (m_socket >= 0)
            close(m_socket);
    }
    // Pelco D on the silent port, one attempt.
    NLX_LearnOption SilentOption() const {
        NLX_Address link;
        EXPECT_EQ(link.ParseQuiet(L"127.0.0.1:" + std::to_wstring(m_port)), NLX_STATUS_OK);
        link.SetTransport(NLX_TRANSPORT_UDP);
        NLX_LearnOption option;
        EXPECT_EQ(option.Set(link, NLX_PROTOCOL_PELCO_D, L"Ethernet", false, true, false),
                  NLX_STATUS_OK);
        option.SetResponseTimeoutOverride(300);
        option.SetRetryLimit(1);
        return option;
    }
    NLX_LearnOptions Options(int count) const {
        NLX_LearnOptions options;
        for (int i = 0; i < count; ++i) options.Add(SilentOption());
        return options;
    }
    bool Ended() const {
        const std::vector<int32_t> statuses = sink.LearnStatuses();
        return !statuses.empty() && statuses.back() == 4;
    }

    int m_port = 0;
    int m_socket = -1;
};

TEST_F(ModelLearnTest, ALearnAndConnectToASilentPortEndsWithTheTimeOutAndNoDevice) {
    log.ExpectErrors();  // the probe's time-outs are traced
    ASSERT_EQ(model->Learn(Options(1), nullptr), NLX_STATUS_OK);
    EXPECT_TRUE(model->IsLearnInProgress());
    EXPECT_TRUE(model->IsConnectPending());
    EXPECT_EQ(model->GetLearnOption().GetLinkAddress().GetPort(), m_port);
    EXPECT_EQ(sink.Settings(), (std::vector<int32_t>{NLX_MODEL_SETTING_LEARN_AND_CONNECT}));
    {
        nlx_test::ClockPump pump(clock, 50);
        ASSERT_TRUE(nlx_test::PumpUntil([&] { return Ended(); }, 20000));
    }
    EXPECT_EQ(sink.LearnStatuses(), (std::vector<int32_t>{0, 2, 3, 4}));
    EXPECT_EQ(sink.learnEnds, (std::vector<NLX_Status>{NLX_STATUS_TIME_OUT}));
    EXPECT_FALSE(model->IsLearnRunning());
    // The end stays to be acknowledged.
    EXPECT_TRUE(model->IsLearnInProgress());
    EXPECT_TRUE(model->IsConnectPending());
    EXPECT_EQ(model->AcknowledgeLearn(), NLX_STATUS_OK);
    EXPECT_FALSE(model->IsConnectPending());
    model->ClearLearnInProgress();
    EXPECT_FALSE(model->IsLearnInProgress());
}

TEST_F(ModelLearnTest, WhileALearnRunsAnotherIsRefusedAndStopEndsIt) {
    log.ExpectErrors();  // the refusals are traced
    // The excepted sink does not hear of the learn-and-connect.
    ASSERT_EQ(model->Learn(Options(1), &sink), NLX_STATUS_OK);
    EXPECT_TRUE(sink.Settings().empty());
    // Without the clock moving, the probe waits for its answer.
    EXPECT_EQ(model->Learn(Options(1), nullptr), NLX_STATUS_INVALID_CALL);
    EXPECT_EQ(model->FindDevices(Options(2)), NLX_STATUS_INVALID_CALL);
    EXPECT_EQ(model->AcknowledgeLearn(), NLX_STATUS_INVALID_CALL);
    EXPECT_TRUE(model->IsLearnRunning());
    EXPECT_EQ(model->StopLearn(), NLX_STATUS_OK);
    EXPECT_FALSE(model->IsLearnRunning());
    EXPECT_FALSE(model->IsConnectPending());
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return Ended(); }));
    EXPECT_TRUE(sink.Of("learn").back().camera == nullptr);
    EXPECT_EQ(model->StopLearn(), NLX_STATUS_INVALID_CALL);
    // Idle again: a learn starts.
    EXPECT_EQ(model->FindDevices(Options(2)), NLX_STATUS_OK);
    EXPECT_TRUE(model->IsLearnInProgress());
    EXPECT_EQ(model->CancelLearn(10000), NLX_STATUS_OK);
    EXPECT_FALSE(model->IsLearnInProgress());
}

TEST_F(ModelLearnTest, ALearnAndConnectTakesExactlyOneOption) {
    log.ExpectErrors();  // the refusals are traced
    for (int count : {0, 2}) {
        SCOPED_TRACE(count);
        EXPECT_EQ(model->Learn(Options(count), nullptr), NLX_STATUS_INVALID_PARAMETER);
        EXPECT_FALSE(model->IsLearnRunning());
        EXPECT_FALSE(model->IsLearnInProgress());
    }
    EXPECT_TRUE(sink.Of("learn").empty());
    EXPECT_EQ(model->CancelLearn(0), NLX_STATUS_INVALID_CALL);
}

// A worker task that holds the worker until it is let go: nothing the
// worker delivers, a learn's end among it, gets through meanwhile.
class HoldingTask : public NLX_Task {
  public:
    NLX_Status Run() override {
        std::unique_lock<std::mutex> hold(m_lock);
        m_running = true;
        m_changed.notify_all();
        m_changed.wait(hold, [this] { return m_released; });
        return NLX_STATUS_OK;
    }
    void WaitUntilRunning() {
        std::unique_lock<std::mutex> hold(m_lock);
        m_changed.wait(hold, [this] { return m_running; });
    }
    void LetGo() {
        std::lock_guard<std::mutex> hold(m_lock);
        m_released = true;
        m_changed.notify_all();
    }

  private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_running = false;
    bool m_released = false;
};

TEST_F(ModelLearnTest, AStopThatOutwaitsItsBoundClearsTheFlagsAndTheLearnEndsLater) {
    log.ExpectErrors();               // the stop's bound and the probe's end are logged
    auto* holding = new HoldingTask;  // the worker releases it
    ASSERT_EQ(NLX_WorkerThread::PostTask(holding), NLX_STATUS_OK);
    holding->WaitUntilRunning();
    ASSERT_EQ(model->Learn(Options(1), nullptr), NLX_STATUS_OK);
    {
        // 30 s on the framework clock pass while the stop waits.
        nlx_test::ClockPump pump(clock, 1000);
        EXPECT_EQ(model->StopLearn(), NLX_STATUS_OK);
    }
    EXPECT_TRUE(log.Contains(L"Model - The learn did not end within 30000 ms; it ends on its own"));
    EXPECT_FALSE(model->IsLearnInProgress());
    EXPECT_FALSE(model->IsConnectPending());
    EXPECT_TRUE(model->IsLearnRunning());  // its objects stay until it ends
    holding->LetGo();
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return Ended(); }));
    EXPECT_FALSE(model->IsLearnRunning());
}

// The device side of a Pelco D camera answers the learn's probe.
class ModelLearnFindsTest : public nlx_test::ModelTest {
  protected:
    ~ModelLearnFindsTest() override {
        device.ReleaseWalk();
        device.Shutdown();
    }
    NLX_LearnOptions Options(const NLX_Address& link, const std::wstring& name) {
        NLX_LearnOption option;
        EXPECT_EQ(option.Set(link, NLX_PROTOCOL_PELCO_D, name, false, false, false), NLX_STATUS_OK);
        NLX_LearnOptions options;
        options.Add(option);
        return options;
    }
    // Finds the device: statuses 0, the link's 2 and 3, 1 with the device,
    // then 4 with the learn's 0; the found device's link address.
    NLX_Address Find(const NLX_LearnOptions& options) {
        EXPECT_EQ(model->FindDevices(options), NLX_STATUS_OK);
        EXPECT_TRUE(nlx_test::PumpUntil(
            [&] {
                const std::vector<int32_t> statuses = sink.LearnStatuses();
                return !statuses.empty() && statuses.back() == 4;
            },
            30000));
        EXPECT_EQ(sink.LearnStatuses(), (std::vector<int32_t>{0, 2, 3, 1, 4}));
        EXPECT_EQ(sink.learnEnds, (std::vector<NLX_Status>{NLX_STATUS_OK}));
        return seenAddress;
    }
    void SetUp() override {
        // The found device goes with its event; its address is kept here.
        sink.onLearn = [this](NLX_ModelLearnStatusEvent& event) {
            if (event.learnStatus == 1 && event.foundDevice != nullptr)
                seenAddress = event.foundDevice->GetLinkParams()->GetAddress();
        };
    }

    nlx_test::DeviceSideCamera device{NLX_PROTOCOL_PELCO_D, 5};
    NLX_Address seenAddress;
};

TEST_F(ModelLearnFindsTest, OnLoopbackUdp) {
    NLX_ResponderLink link;
    link.transport = NLX_TRANSPORT_UDP;
    link.address.Parse(L"127.0.0.1:0");
    NLX_CameraDeviceResponder* started = nullptr;
    ASSERT_EQ(device.StartResponder(NLX_PROTOCOL_PELCO_D, link, &started), NLX_STATUS_OK);
    const int port = started->GetResponder().GetLocalAddress().GetPort();
    NLX_Address address;
    ASSERT_EQ(address.ParseQuiet(L"127.0.0.1:" + std::to_wstring(port)), NLX_STATUS_OK);
    address.SetTransport(NLX_TRANSPORT_UDP);
    address.SetDeviceAddress(5);
    const NLX_Address found = Find(Options(address, L"Ethernet"));
    EXPECT_EQ(found.GetPort(), port);
    EXPECT_EQ(found.GetDeviceAddress(), 5);
}

TEST_F(ModelLearnFindsTest, OnAPseudoTerminalPair) {
    NLX_REQUIRE_PROGRAM("socat", "socat");
    if (access("/dev", W_OK) != 0)
        GTEST_SKIP() << "no right to make a pseudo-terminal link under /dev";
    const std::string tag = std::to_string(getpid());
    nlx_test::PeerProcess socat;
    ASSERT_TRUE(nlx_test::StartPtyPair(socat, "ttyNLXLD" + tag, "ttyNLXLC" + tag));
    NLX_ResponderLink link;
    link.transport = NLX_TRANSPORT_SERIAL;
    link.address = nlx_test::SerialAddress("ttyNLXLD" + tag);
    ASSERT_EQ(device.StartResponder(NLX_PROTOCOL_PELCO_D, link), NLX_STATUS_OK);
    NLX_Address address = nlx_test::SerialAddress("ttyNLXLC" + tag);
    address.SetDeviceAddress(5);
    const NLX_Address found =
        Find(Options(address, L"ttyNLXLC" + std::wstring(tag.begin(), tag.end())));
    EXPECT_EQ(found.GetDevicePath(), L"/dev/ttyNLXLC" + std::wstring(tag.begin(), tag.end()));
    EXPECT_EQ(found.GetDeviceAddress(), 5);
}

}  // namespace
