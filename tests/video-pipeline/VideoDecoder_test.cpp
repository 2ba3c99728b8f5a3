// The decoder stage without a stream: the formats it accepts, the catch-up
// that discards queued pictures up to a key frame, and inputs it cannot
// decode.

#include <gtest/gtest.h>

#include <vector>

#include "support/LogCapture.h"
#include "video-pipeline/VideoDecoder.h"

namespace {

// Each case passes through SetCompressed with the same second value, so the formats differ in the
// sample type alone. The raw type takes this path too.
NLX_VideoComponentFormat Format(int32_t sampleType) {
    NLX_VideoComponentFormat format;
    format.info.SetCompressed(sampleType, 65536);
    return format;
}

class VideoDecoderTest : public nlx_test::LogTest {
  protected:
    // Queues frames of the picture types, as the source would.
    void Queue(const std::vector<int32_t>& types) {
        // ASSERT_EQ returns from this helper, not from the test that called it, so a refused frame
        // ends the queueing while the test runs on.
        for (const int32_t type : types) {
            NLX_VideoFrame* frame = new NLX_VideoFrame(nullptr);
            frame->SetPictureType(type);
            ASSERT_EQ(m_decoder.QueueFrame(nullptr, frame), 0);
            // The test gives up its own reference once the frame is queued. Queued() can still
            // read the picture type later, so the queue has to hold a reference of its own.
            frame->Release();
        }
    }
    // Empties the queue, oldest frame first, until TakeQueued stops returning OK. Taking removes
    // the entries, so a case that calls this leaves nothing behind for the next one. An entry
    // without a frame is listed as -1 and would fail the comparison rather than vanish.
    std::vector<int32_t> Queued() {
        std::vector<int32_t> types;
        NLX_VideoComponent* sender = nullptr;
        NLX_VideoFrame* frame = nullptr;
        while (m_decoder.TakeQueued(0, sender, frame) == NLX_STATUS_OK) {
            types.push_back(frame ? frame->GetPictureType() : -1);
            if (frame != nullptr)
                frame->Release();
        }
        return types;
    }
    NLX_VideoDecoder m_decoder{nullptr};
};

TEST_F(VideoDecoderTest, InputFormatsOpenTheirCodec) {
    log.ExpectErrors();
    struct Case {
        int32_t sampleType;
        NLX_Status status;
        const wchar_t* codec;
        const wchar_t* logged;
    } const cases[] = {
        {NLX_SAMPLE_H264, NLX_STATUS_OK, L"H.264", nullptr},
        {NLX_SAMPLE_H265, NLX_STATUS_OK, L"H.265", nullptr},
        {NLX_SAMPLE_MJPEG, NLX_STATUS_OK, L"MJPEG", nullptr},
        {NLX_SAMPLE_MPEG4, NLX_STATUS_OK, L"MPEG-4", nullptr},
        {NLX_SAMPLE_RAW, NLX_STATUS_INVALID_CALL, L"Unknown",
         L"VideoDec - Cannot handle uncompressed sample type 0"},
        {7, NLX_STATUS_OPERATION_FAILED, L"Unknown", L"VideoDec - Cannot handle sample type 7"},
    };
    // One decoder gets the six formats in turn, so each call has to replace the state of the one
    // before. Raw follows MPEG-4 and must turn the codec name back to "Unknown". The format itself
    // is kept even when refused, as the sample type check shows for raw and 7.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sampleType);
        EXPECT_EQ(m_decoder.SetInputFormat(nullptr, Format(c.sampleType)), c.status);
        EXPECT_EQ(m_decoder.GetStatusCode(), c.status);
        EXPECT_EQ(m_decoder.GetCodecName(), c.codec);
        EXPECT_EQ(m_decoder.GetInputFormat().info.sampleType, c.sampleType);
        if (c.logged != nullptr) {
            EXPECT_TRUE(log.Contains(c.logged));
        }
    }
}

TEST_F(VideoDecoderTest, ADecoderThatDidNotOpenDropsWhatComes) {
    log.ExpectErrors();
    m_decoder.SetInputFormat(nullptr, Format(NLX_SAMPLE_RAW));
    Queue({NLX_PICTURE_KEY});
    // The step returns 0 although nothing could be decoded. The failure shows in the log, and the
    // frame is still taken off the queue, so a closed decoder does not let frames pile up.
    EXPECT_EQ(m_decoder.RunStep(), 0);
    EXPECT_TRUE(log.Contains(L"VideoDec - Failed to open decoder"));
    EXPECT_EQ(m_decoder.GetQueuedCount(), 0u);
}

TEST_F(VideoDecoderTest, AnEmptyInputIsNotDecoded) {
    log.ExpectErrors();
    ASSERT_EQ(m_decoder.SetInputFormat(nullptr, Format(NLX_SAMPLE_H264)), 0);
    Queue({NLX_PICTURE_KEY});  // no data
    // Two different results: a frame that was taken but gave no picture, then an empty queue. The
    // second also proves that the first step removed the frame.
    EXPECT_EQ(m_decoder.RunStep(), NLX_STATUS_NO_MORE_ITEMS);
    // nothing queued: the step waits and says so
    EXPECT_EQ(m_decoder.RunStep(), NLX_STATUS_TIME_OUT);
}

// The check runs before the new frame is added and needs more than 10 waiting. With O, O, O, K and
// seven O queued, the three leading frames go, K and seven stay, and the new one makes nine.
// Without a key frame the limit of 10 leaves one old frame plus the new one.
TEST_F(VideoDecoderTest, CatchUpDiscardsUpToTheFirstKeyFrame) {
    const int32_t K = NLX_PICTURE_KEY, O = NLX_PICTURE_OTHER;
    struct Case {
        const char* name;
        std::vector<int32_t> queued;
        std::vector<int32_t> left;  // the new frame (O) last
        const wchar_t* found;
    } const cases[] = {
        {"a key frame after three others",
         {O, O, O, K, O, O, O, O, O, O, O},
         {K, O, O, O, O, O, O, O, O},
         L"continuing decode after 3 slices discarded"},
        // kept, not thrown away: what follows it decodes whole
        {"a key frame at the front",
         {K, O, O, O, O, O, O, O, O, O, O},
         {K, O, O, O, O, O, O, O, O, O, O, O},
         L"continuing decode after 0 slices discarded"},
        {"no key frame", {O, O, O, O, O, O, O, O, O, O, O}, {O, O}, nullptr},
        {"ten queued: no catch-up",
         {O, O, O, O, O, O, O, O, O, O},
         {O, O, O, O, O, O, O, O, O, O, O},
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first three cases log the same "queue 11" line. Left in place, it would break the
        // last case, which expects no such line.
        log.Clear();
        Queue(c.queued);
        Queue({O});
        EXPECT_EQ(Queued(), c.left);
        const bool caughtUp = c.queued.size() > 10;
        EXPECT_EQ(log.Contains(L"VideoDecoder - Not keeping up; queue 11; discard up to 10 slices"),
                  caughtUp);
        if (c.found != nullptr) {
            EXPECT_TRUE(log.Contains(std::wstring(L"VideoDecoder - Found I-frame; ") + c.found));
        } else {
            EXPECT_FALSE(log.Contains(L"Found I-frame"));
        }
    }
}

}  // namespace
