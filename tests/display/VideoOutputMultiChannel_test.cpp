/*
 * Tests the output that collects frames from several channels in one queue and passes them to the
 * scene. Most tests work without its thread: frames are queued through the channels, and RunStep
 * or SetStateValue is called directly, so the counts are exact. The last two start the thread and
 * check the handover, the waiting animation and the stop. Reference counts show who holds a frame
 * at each point.
 */
#include "display/video/VideoOutputMultiChannel.h"

#include <gtest/gtest.h>

#include <vector>

#include "GridFixture.h"
#include "display/video/VideoSceneMultiChannel.h"

namespace {

// Three channels feed one output, and each has a cell in a row of three, so the queue has room for
// three frames.
class MultiChannelOutputTest : public nlx_test::GridTest {
  protected:
    void SetUp() override {
        GridTest::SetUp();
        output.SetStatusScene(&scene);
        for (NLX_VideoComponent* channel : {&first, &second, &third})
            ASSERT_EQ(channel->AddOutput(&output), 0);
        scene.SetGrid(3, 1);
        scene.AddCell(&first, 0, 0, 1, 1);
        scene.AddCell(&second, 1, 0, 1, 1);
        scene.AddCell(&third, 2, 0, 1, 1);
    }
    void TearDown() override {
        // Ends the output's thread if a test started it, and releases the frames it holds before
        // the base class takes its parts down.
        output.SetState(NLX_VIDEO_REQUEST_STOP);
        GridTest::TearDown();
    }

    NLX_VideoComponent first{nullptr};
    NLX_VideoComponent second{nullptr};
    NLX_VideoComponent third{nullptr};
    NLX_VideoOutputMultiChannel output{nullptr};
};

TEST_F(MultiChannelOutputTest, TheQueueHoldsOneItemPerInputAndDropsTheRest) {
    EXPECT_TRUE(log.Contains(L"VideoOutputMC - Time period: 1 - 1000000;  Frequency: 1000000"));
    std::vector<NLX_VideoFrame*> made;
    for (NLX_VideoComponent* channel : {&first, &second, &third}) {
        made.push_back(frames.Make(0x808080));
        ASSERT_EQ(channel->DeliverFrame(made.back()), 0);
        // One reference is the test's and the other the queue's.
        EXPECT_EQ(made.back()->GetReferenceCount(), 2);
    }
    NLX_VideoFrame* fourth = frames.Make(0x808080);
    // With three inputs the queue is full at three frames. The drop is still reported as 0, so the
    // sender does not see it as a failure.
    EXPECT_EQ(first.DeliverFrame(fourth), 0);
    EXPECT_EQ(fourth->GetReferenceCount(), 1) << "dropped without a reference";
    EXPECT_EQ(output.GetQueuedCount(), 3u);
    // The queued frames reach the scene one step at a time, and go with
    // their queue's reference once shown.
    ASSERT_EQ(output.RunStep(), 0);
    EXPECT_EQ(scene.GetChannelFrame(&first), made[0]);
    EXPECT_EQ(made[0]->GetReferenceCount(), 2) << "the scene's and ours";
    for (NLX_VideoFrame* frame : made) frame->Release();
    fourth->Release();
}

TEST_F(MultiChannelOutputTest, WithoutInputsEveryFrameIsDroppedAndWithoutASceneAStopStillDrains) {
    NLX_VideoOutputMultiChannel lonely{nullptr};
    NLX_VideoFrame* frame = frames.Make(0x808080);
    // The limit follows the number of inputs; with none it is zero, so even the first frame is
    // refused.
    EXPECT_EQ(lonely.QueueFrame(&first, frame), 0);
    EXPECT_EQ(frame->GetReferenceCount(), 1);
    EXPECT_EQ(lonely.GetQueuedCount(), 0u);
    NLX_VideoComponent source{nullptr};
    NLX_VideoOutputMultiChannel unseen{nullptr};
    ASSERT_EQ(source.AddOutput(&unseen), 0);
    ASSERT_EQ(source.DeliverFrame(frame), 0);
    ASSERT_EQ(unseen.GetQueuedCount(), 1u);
    // Sets the stopped state directly, without a thread having run, and the queued frame must
    // still be released.
    ASSERT_EQ(unseen.SetStateValue(NLX_VIDEO_STATE_STOPPED), 0);
    EXPECT_EQ(unseen.GetQueuedCount(), 0u);
    EXPECT_EQ(frame->GetReferenceCount(), 1);
    frame->Release();
}

TEST_F(MultiChannelOutputTest, TheStoppedStateReleasesEveryFrameAndForgetsTheCells) {
    Deliver(first, 0xFF0000);
    for (NLX_VideoComponent* channel : {&first, &second, &third}) {
        NLX_VideoFrame* frame = frames.Make(0x00FF00);
        channel->DeliverFrame(frame);
        frame->Release();
    }
    ASSERT_EQ(output.GetQueuedCount(), 3u);
    // Four frames are out: the one delivered to the first cell and the three in the queue.
    ASSERT_EQ(frames.Allocator().GetFramesInUse(), 4);
    ASSERT_EQ(output.SetStateValue(NLX_VIDEO_STATE_STOPPED), 0);
    EXPECT_EQ(output.GetQueuedCount(), 0u);
    EXPECT_EQ(scene.GetChannelFrame(&first), nullptr);
    EXPECT_EQ(scene.GetCellCount(), 0u);
    EXPECT_EQ(scene.GetChannelCount(), 0u);
    EXPECT_EQ(frames.Allocator().GetFramesInUse(), 0);
    // The allocator keeps the four returned frames for reuse, so they move from the used count to
    // the free one.
    EXPECT_EQ(frames.Allocator().GetFramesFree(), 4);
}

TEST_F(MultiChannelOutputTest, ItsThreadHandsFramesOverAndAnimatesTheCellsThatWait) {
    ASSERT_EQ(output.SetState(NLX_VIDEO_REQUEST_RUN), 0);
    EXPECT_EQ(output.GetState(), NLX_VIDEO_STATE_RUNNING);
    EXPECT_EQ(nlx_test::ThreadNames().count("VideoOutputMC"), 1u);
    EXPECT_TRUE(scene.IsChannelWaiting(&first)) << "starting puts every cell into waiting";
    // Taken after the start, so only repaints asked for by later idle steps count.
    const int before = window.Invalidations();
    EXPECT_TRUE(nlx_test::Eventually([&] { return window.Invalidations() > before; }))
        << "idle steps ask for the busy animation's repaints";
    NLX_VideoFrame* frame = frames.Make(0xFF0000);
    ASSERT_EQ(second.DeliverFrame(frame), 0);
    frame->Release();
    // The handover happens on the output's thread, so the test has to poll for it.
    EXPECT_TRUE(nlx_test::Eventually([&] { return scene.GetChannelFrame(&second) != nullptr; }));
    EXPECT_FALSE(scene.IsChannelWaiting(&second));
    EXPECT_TRUE(scene.IsChannelWaiting(&first));
    ASSERT_EQ(output.SetState(NLX_VIDEO_REQUEST_STOP), 0);
    EXPECT_EQ(output.GetState(), NLX_VIDEO_STATE_STOPPED);
    // Checked without polling: the stop request returns only after the thread has ended.
    EXPECT_EQ(nlx_test::ThreadNames().count("VideoOutputMC"), 0u);
    EXPECT_EQ(scene.GetCellCount(), 0u);
    EXPECT_EQ(frames.Allocator().GetFramesInUse(), 0);
}

TEST_F(MultiChannelOutputTest, AnOutputDestroyedWhileItsThreadRunsStopsIt) {
    auto running = std::make_unique<NLX_VideoOutputMultiChannel>(nullptr);
    running->SetStatusScene(&scene);
    ASSERT_EQ(running->SetState(NLX_VIDEO_REQUEST_RUN), 0);
    // The destructor has to wait for the thread, since its name must be gone directly afterwards.
    running.reset();
    EXPECT_EQ(nlx_test::ThreadNames().count("VideoOutputMC"), 0u);
}

}  // namespace
