#include "video-pipeline/VideoOutput.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "core/Clock.h"
#include "support/LogCapture.h"
#include "video-pipeline/VideoScene.h"

namespace {

// Counts the frames handed over and the repaint requests.
class CountingScene : public NLX_VideoScene {
  public:
    NLX_Status SetVideoFrame(NLX_VideoComponent*, NLX_VideoFrame* frame) override {
        std::lock_guard<std::mutex> hold(lock);
        shown.push_back(frame->GetPresentationTime());
        changed.notify_all();
        return NLX_STATUS_OK;
    }
    bool WaitShown(size_t count) {
        std::unique_lock<std::mutex> hold(lock);
        return changed.wait_for(hold, std::chrono::seconds(30),
                                [&] { return shown.size() >= count; });
    }
    std::mutex lock;
    std::condition_variable changed;
    void Invalidate() override { ++repaints; }
    NLX_Status Init(const NLX_AspectRatio& size, const NLX_VideoFormatInfo& format,
                    NLX_VideoDevice* device) override {
        shapes.push_back(size);
        return NLX_VideoScene::Init(size, format, device);
    }
    std::vector<int64_t> shown;
    std::vector<NLX_AspectRatio> shapes;
    int repaints = 0;
};

// Sleeps on the test clock and remembers how long.
class SteppedOutput : public NLX_VideoOutput {
  public:
    SteppedOutput(NLX_VideoScene* scene, NLX_TestClock& clock)
        : NLX_VideoOutput(nullptr, scene, nullptr), m_clock(clock) {}
    std::vector<uint64_t> sleeps;

  protected:
    void SleepFor(uint64_t microseconds) override {
        sleeps.push_back(microseconds);
        m_clock.AdvanceMicroseconds(microseconds);
    }

  private:
    NLX_TestClock& m_clock;
};

class VideoOutputTest : public nlx_test::LogTest {
  protected:
    void SetUp() override {
        allocator.SetSurfaceMode(true);
        allocator.SetLimit(16);
    }
    void TearDown() override { output.Flush(); }

    NLX_VideoFrame* Frame(int64_t time, bool key) {
        NLX_VideoFormatInfo format;
        format.SetRaw(16, 16, NLX_PF_ARGB_8888);
        NLX_VideoFrame* frame = nullptr;
        EXPECT_EQ(allocator.AllocateFrame(0, format, false, frame), 0);
        frame->SetTimes(++sequence, time);
        frame->SetPictureType(key ? NLX_PICTURE_KEY : NLX_PICTURE_OTHER);
        return frame;
    }
    // The decoder keeps ahead: the next frame is always queued when the
    // output looks for it, so the output's sleeps alone move the clock.
    void Take(int64_t time, bool key = false) {
        NLX_VideoFrame* frame = Frame(time, key);
        ASSERT_EQ(output.QueueFrame(nullptr, frame), 0);
        frame->Release();
        ASSERT_EQ(output.RunStep(), 0);
    }
    // 25 frames a second, the first a key frame.
    void Play(int frames) {
        for (int i = 0; i < frames; ++i, ++next) Take(40000 * next, next == 1);
    }

    NLX_TestClock clock;
    NLX_VideoFrameAllocatorMemory allocator;
    CountingScene scene;
    SteppedOutput output{&scene, clock};
    uint64_t sequence = 0;
    int64_t next = 1;
};

TEST_F(VideoOutputTest, OnTimeFramesAreHandedOverThenMostOfTheLeadIsSlept) {
    Play(50);
    ASSERT_EQ(scene.shown.size(), 50u);
    EXPECT_FALSE(output.IsSkipping());
    EXPECT_TRUE(log.Contains(L"VideoOutput - Timestamps are now synchronized"));
    // synchronised at the second frame with a lead of 33,333 us; each lead
    // is the last one's rest plus a frame, and 95 % of it is slept: the
    // sleeps grow to the frame time
    ASSERT_EQ(output.sleeps.size(), 49u);
    EXPECT_EQ(output.sleeps[0], 31666u);
    EXPECT_EQ(output.sleeps[1], 39583u);  // 95 % of 1,667 + 40,000
    for (size_t i = 2; i < output.sleeps.size(); ++i) {
        EXPECT_GE(output.sleeps[i], output.sleeps[i - 1]) << i;
        EXPECT_LE(output.sleeps[i], 40000u) << i;
    }
    EXPECT_GE(output.sleeps.back(), 39990u);
    EXPECT_NEAR(output.GetWait(), 70, 1) << "40 ms between frames, plus 30";
    EXPECT_EQ(scene.repaints, 49);
}

TEST_F(VideoOutputTest, FarBehindTheFrameIsDroppedAndSkippingRunsToTheNextKeyFrame) {
    Play(10);
    const size_t shown = scene.shown.size();
    clock.AdvanceMicroseconds(600000);
    Take(40000 * (next++));
    EXPECT_TRUE(output.IsSkipping()) << "600 ms late is beyond 500 ms";
    Take(40000 * (next++));
    EXPECT_EQ(scene.shown.size(), shown);
    Take(40000 * (next++), true);
    EXPECT_FALSE(output.IsSkipping());
    EXPECT_EQ(scene.shown.size(), shown + 1);
    EXPECT_TRUE(log.Contains(L"VideoOutput - Skipped 2 frames / "));

    // within the limit the frame is shown at once
    Play(5);
    const size_t sleeps = output.sleeps.size();
    clock.AdvanceMicroseconds(300000);
    Take(40000 * (next++));
    EXPECT_FALSE(output.IsSkipping());
    EXPECT_EQ(scene.shown.size(), shown + 7);
    EXPECT_EQ(output.sleeps.size(), sleeps) << "nothing to wait for";
}

TEST_F(VideoOutputTest, ALateFrameMovesTheTimeBaseByAnEighthOfItsLateness) {
    // At steady state 2,105 us of each lead stay unslept. 300 ms late, the
    // lateness falls by a frame time and an eighth of itself at each frame:
    // -257,895, -185,658, -122,450, -67,144, -18,751, then 23,593 ahead.
    // Without the eighth the frames would catch up only at the eighth.
    Play(10);
    const size_t sleeps = output.sleeps.size();
    clock.AdvanceMicroseconds(300000);
    for (int i = 0; i < 5; ++i) Take(40000 * (next++));
    EXPECT_EQ(output.sleeps.size(), sleeps) << "late frames are shown at once";
    Take(40000 * (next++));
    ASSERT_EQ(output.sleeps.size(), sleeps + 1);
    EXPECT_NEAR(static_cast<double>(output.sleeps.back()), 22413.0, 500.0);  // 95 % of 23,593
}

TEST_F(VideoOutputTest, AFullQueueSleepsLessAndBringsTheNextFrameForward) {
    // At steady state the lead is 42,105 us and 40,000 of it is slept. With
    // three frames still queued, 4 ms a frame less is slept and the next
    // frame is due an eighth of the 40,000 earlier.
    Play(10);
    ASSERT_NEAR(static_cast<double>(output.sleeps.back()), 40000.0, 20.0);
    for (int i = 0; i < 4; ++i) {
        NLX_VideoFrame* frame = Frame(40000 * (next + i), false);
        ASSERT_EQ(output.QueueFrame(nullptr, frame), 0);
        frame->Release();
    }
    next += 4;
    ASSERT_EQ(output.RunStep(), 0);
    EXPECT_NEAR(static_cast<double>(output.sleeps.back()), 28000.0, 50.0);
    ASSERT_EQ(output.RunStep(), 0);
    // 2,105 + 12,000 not slept, 5,000 earlier, a frame later: 49,105 ahead.
    EXPECT_NEAR(static_cast<double>(output.sleeps.back()), 46650.0, 100.0);
    ASSERT_EQ(output.RunStep(), 0);
    ASSERT_EQ(output.RunStep(), 0);
    EXPECT_EQ(scene.shown.size(), 14u);
}

TEST_F(VideoOutputTest, ATimeStampThatJumpsBackUsesThePreviousDelta) {
    Play(5);
    const uint64_t steady = output.sleeps.back();
    Take(40000 * (next - 3));
    EXPECT_TRUE(log.Contains(L"VideoOutput - Ignoring negative frame delta; using 40000"));
    EXPECT_EQ(scene.shown.size(), 6u);
    // with -80,000 the frame would be late and nothing slept
    ASSERT_EQ(output.sleeps.size(), 5u);
    EXPECT_NEAR(static_cast<double>(output.sleeps.back()), static_cast<double>(steady), 2000.0);
}

TEST_F(VideoOutputTest, TheFirstFrameWaitsForAKeyFrame) {
    Take(40000, false);
    EXPECT_TRUE(scene.shown.empty());
    EXPECT_TRUE(output.IsSkipping());
    Take(80000, true);
    EXPECT_EQ(scene.shown, (std::vector<int64_t>{80000}));
    EXPECT_EQ(output.GetPresentedCount(), 2u) << "the dropped frame counts as taken";
}

TEST_F(VideoOutputTest, AnOverflowingQueueIsCutToNineAndTheLogCountsWhatWentAway) {
    std::vector<NLX_VideoFrame*> frames;
    for (int i = 0; i < 12; ++i) frames.push_back(Frame(40000 * (i + 1), false));
    for (int i = 0; i < 11; ++i) ASSERT_EQ(output.QueueFrame(nullptr, frames[i]), 0);
    EXPECT_EQ(output.GetQueuedCount(), 11u) << "ten queued take the eleventh";
    EXPECT_FALSE(log.Contains(L"Throwing away"));
    ASSERT_EQ(output.QueueFrame(nullptr, frames[11]), 0);
    EXPECT_TRUE(log.Contains(L"VideoOutput - Throwing away 2 frames"));
    EXPECT_EQ(output.GetQueuedCount(), 10u);
    EXPECT_EQ(frames[0]->GetReferenceCount(), 1) << "the oldest went";
    EXPECT_EQ(frames[1]->GetReferenceCount(), 1);
    EXPECT_EQ(frames[2]->GetReferenceCount(), 2);
    for (NLX_VideoFrame* frame : frames) frame->Release();
}

TEST_F(VideoOutputTest, TheDisplayShapeComesFromTheAspectOrThePicture) {
    NLX_VideoComponentFormat format;
    format.info.SetRaw(1280, 720, NLX_PF_ARGB_8888);
    ASSERT_EQ(output.SetInputFormat(nullptr, format), 0);
    EXPECT_EQ(output.GetDisplayShape().height, 5625) << "from the picture";
    format.info.SetRaw(720, 576, NLX_PF_ARGB_8888);
    format.info.aspectNumerator = 4;
    format.info.aspectDenominator = 3;
    ASSERT_EQ(output.SetInputFormat(nullptr, format), 0);
    EXPECT_EQ(output.GetDisplayShape().height, 7500) << "from the aspect pair";
    ASSERT_EQ(scene.shapes.size(), 2u);
    EXPECT_EQ(scene.shapes[1].width, 10000);
    EXPECT_EQ(scene.shapes[1].height, 7500);
}

TEST_F(VideoOutputTest, TheThreadRunsFromTheStartAndAStopEndsIt) {
    NLX_VideoOutput threaded(nullptr, &scene, nullptr);
    ASSERT_EQ(threaded.SetState(NLX_VIDEO_REQUEST_RUN), 0);
    EXPECT_EQ(threaded.GetState(), NLX_VIDEO_STATE_RUNNING);
    ASSERT_NE(threaded.GetThread(), nullptr);
    NLX_VideoFrame* frame = Frame(40000, true);
    ASSERT_EQ(threaded.QueueFrame(nullptr, frame), 0);
    frame->Release();
    EXPECT_TRUE(scene.WaitShown(1));
    ASSERT_EQ(threaded.SetState(NLX_VIDEO_REQUEST_STOP), 0);
    EXPECT_EQ(threaded.GetState(), NLX_VIDEO_STATE_STOPPED);
    EXPECT_EQ(threaded.GetPresentedCount(), 0u);
    EXPECT_TRUE(threaded.IsSkipping());
}

// A pipeline stops its members sources first: the decoder's last frames may
// reach the output after its thread was told to stop. They go back to their
// allocator at the stop, before the next start replaces it.
TEST_F(VideoOutputTest, FramesQueuedAsItStopsGoBackToTheirAllocator) {
    NLX_VideoOutput threaded(nullptr, &scene, nullptr);
    ASSERT_EQ(threaded.SetState(NLX_VIDEO_REQUEST_RUN), 0);
    ASSERT_EQ(threaded.SetStateValue(NLX_VIDEO_STATE_STOPPING), 0);
    for (int i = 0; i < 3; ++i) {
        NLX_VideoFrame* frame = Frame(40000 * (i + 1), i == 0);
        ASSERT_EQ(threaded.QueueFrame(nullptr, frame), 0);
        frame->Release();
    }
    ASSERT_EQ(threaded.SetStateValue(NLX_VIDEO_STATE_STOPPED), 0);
    EXPECT_EQ(allocator.GetFramesInUse(), 0);
}

}  // namespace
