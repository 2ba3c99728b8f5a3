// The model's learn against a UDP port on loopback that never answers: the
// statuses it posts, its end, the refusals while it runs, and stopping it.

#include <gtest/gtest.h>

#include <unistd.h>

#include "../ModelTestSupport.h"
#include "comms/IoHandleSocket.h"
#include "support/ClockPump.h"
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

}  // namespace
