// The pass-through message: its frame finders, the forwarded message's gap,
// the reply built from the forwarded message's end, and a superseding
// request on the camera's queue.

#include "protocols-other/MessagePassThrough.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camera/CameraModels.h"
#include "comms/MessageFactory.h"
#include "comms/MessageIds.h"
#include "protocols-other/MessageSequencePassThrough.h"
#include "support/LogCapture.h"
#include "support/WorkerDrain.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Its walk is held while the test keeps the walk's semaphore: what is
// queued waits there.
class PassThroughCamera : public NLX_CameraLearn {
  public:
    PassThroughCamera() : NLX_CameraLearn(NLX_PROTOCOL_PASS_THROUGH) {}
    ~PassThroughCamera() override {
        ReleaseWalk();
        StopForDestruction();
    }
    void HoldWalk() { m_walkHeld = GetSettingSemaphore().Wait(0) == NLX_STATUS_OK; }
    void ReleaseWalk() {
        if (m_walkHeld)
            GetSettingSemaphore().Release(1);
        m_walkHeld = false;
    }

  private:
    bool m_walkHeld = false;
};

class PassThroughTest : public nlx_test::LogTest {
  protected:
    void TearDown() override {
        camera.Shutdown();
        nlx_test::DrainWorker();
    }
    // A received request (or any pass-through message) with its bytes.
    NLX_MessagePassThrough* Make(const Bytes& bytes = {}, int32_t mode = NLX_PASS_THROUGH_RAW) {
        NLX_Message* created = nullptr;
        EXPECT_EQ(
            NLX_CreateMessage(&camera, NLX_PROTOCOL_PASS_THROUGH, NLX_MSG_PASS_THROUGH, created),
            NLX_STATUS_OK);
        auto* message = dynamic_cast<NLX_MessagePassThrough*>(created);
        if (message) {
            message->SetFrameMode(mode);
            message->SetRawBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()));
        }
        return message;
    }
    static Bytes RawOf(const NLX_MessagePhysical* m) {
        return Bytes(m->GetRawBuffer(), m->GetRawBuffer() + m->GetRawLength());
    }

    PassThroughCamera camera;
};

}  // namespace

TEST_F(PassThroughTest, FrameFindersByMode) {
    const struct {
        int32_t mode;
        bool answer;
        Bytes input;
        uint32_t count, missing, length;  // after the finder
    } cases[] = {
        // Garbage before the command goes; the frame ends at 0xFF.
        {NLX_PASS_THROUGH_VISCA,
         false,
         {0x00, 0x12, 0x81, 0x01, 0x04, 0x07, 0x02, 0xFF, 0x81},
         7,
         0,
         6},
        {NLX_PASS_THROUGH_VISCA, true, {0x90, 0x41, 0xFF}, 3, 0, 3},
        {NLX_PASS_THROUGH_VISCA, true, {0x55, 0xA0, 0x41, 0xFF}, 3, 0, 3},
        {NLX_PASS_THROUGH_VISCA, true, {0x88, 0x30, 0x01, 0xFF}, 4, 0, 4},
        {NLX_PASS_THROUGH_VISCA, false, {0x81, 0x09}, 2, 1, 0},
        {NLX_PASS_THROUGH_VISCA, false, {0x81, 0x09, 0x04}, 3, 1, 3},
        // Without any start byte the buffer is one frame.
        {NLX_PASS_THROUGH_VISCA, false, {0x01, 0x02}, 2, 0, 2},
        // An answer does not start with a command's byte.
        {NLX_PASS_THROUGH_VISCA, true, {0x81, 0x90, 0x50, 0xFF}, 3, 0, 3},
        // Raw: never complete by itself.
        {NLX_PASS_THROUGH_RAW, false, {0x81, 0x00, 0xFF}, 3, 1, 3},
        {NLX_PASS_THROUGH_RAW, true, {0x01}, 1, 1, 1},
    };
    for (const auto& c : cases) {
        // A received request's mode follows the camera's pass-through.
        camera.SetCameraPassThrough(c.mode == NLX_PASS_THROUGH_VISCA);
        NLX_MessagePassThrough* m = Make();
        m->SetFrameMode(c.mode);
        Bytes bytes = c.input;
        uint32_t count = static_cast<uint32_t>(bytes.size());
        uint32_t missing = 99;
        uint32_t length = 99;
        const NLX_Status status =
            c.answer
                ? m->CalculateMinBytesToReadForResponse(bytes.data(), count, missing, length)
                : m->CalculateMinBytesToReadForNextMessage(bytes.data(), count, missing, length);
        EXPECT_EQ(status, NLX_STATUS_OK);
        EXPECT_EQ(count, c.count) << c.input.size();
        EXPECT_EQ(missing, c.missing) << c.input.size();
        EXPECT_EQ(length, c.length) << c.input.size();
        m->Release();
    }
}

TEST_F(PassThroughTest, TheReceivingSideFramesViscaOnlyWhileTheCameraPassesThrough) {
    NLX_MessagePassThrough* m = Make();
    Bytes bytes = {0x81, 0x01, 0xFF};
    uint32_t count = 3, missing = 0, length = 0;
    NLX_Address line;
    line.Parse(L"ttyS0");
    line.SetBaudRate(9600);
    m->SetAddress(line);
    m->CalculateMinBytesToReadForNextMessage(bytes.data(), count, missing, length);
    EXPECT_EQ(m->GetFrameMode(), NLX_PASS_THROUGH_RAW);
    EXPECT_TRUE(m->IsFramedByGap());
    EXPECT_EQ(m->GetGapTimeout(), 12u);  // 15000 / (9600 / 8)
    camera.SetCameraPassThrough(true);
    m->CalculateMinBytesToReadForNextMessage(bytes.data(), count, missing, length);
    EXPECT_EQ(m->GetFrameMode(), NLX_PASS_THROUGH_VISCA);
    EXPECT_FALSE(m->IsFramedByGap());
    EXPECT_EQ(length, 3u);
    m->Release();
}

TEST_F(PassThroughTest, GapFromTheAddressAndTheSendBuffer) {
    NLX_MessagePassThrough* m = Make();
    const struct {
        const wchar_t* address;
        int32_t baud;
        uint32_t gap;
    } cases[] = {{L"ttyS0", 9600, 12},
                 {L"ttyS0", 115200, 1},
                 {L"ttyS0", 8, 10},
                 {L"10.0.0.1:5000", 9600, 10}};
    for (const auto& c : cases) {
        NLX_Address address;
        address.Parse(c.address);
        address.SetBaudRate(c.baud);
        m->SetGapTimeoutFromAddress(address);
        EXPECT_EQ(m->GetGapTimeout(), c.gap) << c.baud;
    }
    m->SetRawBuffer("ab", 2);
    EXPECT_EQ(m->GenerateRawSendBuffer(), NLX_STATUS_OK);
    EXPECT_EQ(m->GetRawLength(), 2u);
    EXPECT_TRUE(m->IsResponse());
    log.ExpectErrors();
    m->SetMessageId(0x30002);
    EXPECT_EQ(m->GenerateRawSendBuffer(), NLX_STATUS_NOT_IMPLEMENTED);
    EXPECT_EQ(m->GetRawLength(), 0u);
    EXPECT_FALSE(m->IsResponse());
    EXPECT_TRUE(log.Contains(L"Pass Through Message 196610 (0x30002) not recognized"));
    m->Release();
}

TEST_F(PassThroughTest, TheReplyCarriesTheAnswerOrTheFailure) {
    const struct {
        NLX_Status status;
        bool answered;
        NLX_Status replyStatus;
        Bytes replyBytes;
    } cases[] = {
        {NLX_STATUS_OK, true, NLX_STATUS_OK, {0x90, 0x41, 0xFF}},
        {NLX_STATUS_OK, false, NLX_STATUS_TIME_OUT, {}},
        {NLX_STATUS_ABORT, false, NLX_STATUS_ABORT, {}},
    };
    for (const auto& c : cases) {
        NLX_MessagePassThrough* request = Make({0x81, 0x01, 0xFF});
        NLX_MessagePassThrough* forwarded = Make({0x81, 0x01, 0xFF});
        forwarded->SetGapTimeout(12);
        if (c.answered)
            forwarded->AddChild(Make({0x90, 0x41, 0xFF}));
        request->BuildReply(forwarded, c.status);
        EXPECT_EQ(forwarded->GetChildCount(), 0u);
        auto* reply = dynamic_cast<NLX_MessagePassThrough*>(request->GetFirstChild());
        ASSERT_NE(reply, nullptr);
        EXPECT_EQ(reply->GetStatus(), c.replyStatus);
        EXPECT_EQ(RawOf(reply), c.replyBytes);
        EXPECT_EQ(reply->GetGapTimeout(), c.answered ? 12u : 0u);
        forwarded->Release();
        request->Release();
    }
}

TEST_F(PassThroughTest, ASupersedingRawRequestCompletesTheQueuedOnesWith107) {
    camera.HoldWalk();
    NLX_MessagePassThrough* first = Make({'a'});
    ASSERT_EQ(first->ProcessRequest(), NLX_STATUS_OK);
    EXPECT_EQ(camera.GetQueuedMessageCount(), 1u);
    EXPECT_EQ(first->GetChildCount(), 0u);
    NLX_MessagePassThrough* second = Make({'b'});
    ASSERT_EQ(second->ProcessRequest(), NLX_STATUS_OK);
    EXPECT_EQ(camera.GetQueuedMessageCount(), 1u);
    auto* reply = dynamic_cast<NLX_MessagePassThrough*>(first->GetFirstChild());
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply->GetStatus(), NLX_STATUS_ABORT);
    EXPECT_EQ(reply->GetRawLength(), 0u);
    EXPECT_EQ(second->GetChildCount(), 0u);
    first->Release();
    // A VISCA-style request does not supersede.
    NLX_MessagePassThrough* third = Make({0x81, 0x09, 0xFF}, NLX_PASS_THROUGH_VISCA);
    ASSERT_EQ(third->ProcessRequest(), NLX_STATUS_OK);
    EXPECT_EQ(camera.GetQueuedMessageCount(), 2u);
    log.ExpectErrors();  // the camera has no link for what waits
    camera.ReleaseWalk();
    camera.Shutdown();
    nlx_test::DrainWorker();
    second->Release();
    third->Release();
}

TEST_F(PassThroughTest, TheSequencesAnswerAGenericCamera) {
    NLX_Message* sequence = nullptr;
    log.ExpectErrors();
    EXPECT_EQ(NLX_CreateMessageSequencePassThrough(99, sequence), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(sequence, nullptr);
    ASSERT_EQ(NLX_CreateMessageSequencePassThrough(NLX_MESSID_MODEL_GET, sequence), NLX_STATUS_OK);
    EXPECT_NE(dynamic_cast<NLX_MessageSequencePassThroughModelGet*>(sequence), nullptr);
    sequence->Release();
    NLX_Message* made = nullptr;
    ASSERT_EQ(NLX_CreateMessage(&camera, NLX_PROTOCOL_PASS_THROUGH, NLX_MESSID_DEFAULTS_GET, made),
              NLX_STATUS_OK);
    EXPECT_NE(dynamic_cast<NLX_MessageSequencePassThroughDefaultsGet*>(made), nullptr);
    made->Release();
}
