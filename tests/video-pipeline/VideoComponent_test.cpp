#include "video-pipeline/VideoComponent.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "core/Clock.h"
#include "support/LogCapture.h"

namespace {

NLX_VideoFormatInfo Raw(int32_t width, int32_t height) {
    NLX_VideoFormatInfo info;
    info.SetFull(width, height, width, width, height, NLX_PF_NV12);
    return info;
}

// Records the formats offered and accepts only those it is told to.
class OfferedFormats : public NLX_VideoFrameAllocatorMemory {
  public:
    // The default of -1 matches no format offered, so every offer is refused and the whole order
    // gets recorded.
    NLX_Status TestFormat(const NLX_VideoFormatInfo& format) override {
        offered.push_back(format.pixelFormat);
        return format.pixelFormat == accepted ? NLX_STATUS_OK : NLX_STATUS_VIDEO_INVALID_FORMAT;
    }
    std::vector<NLX_PixelFormat> offered;
    NLX_PixelFormat accepted = -1;
};

class StatusText : public NLX_VideoStatusText {
  public:
    void SetFontHeight(int32_t h) override { height = h; }
    void SetArea(const NLX_VideoRect& a) override { area = a; }
    void SetText(const std::wstring& t) override { text = t; }
    void SetColor(NLX_Color c) override { color = c; }
    NLX_Status UpdateLayout() override {
        ++layouts;
        return NLX_STATUS_OK;
    }
    void SetVisible(bool v) override { visible = v; }
    int32_t height = 0;
    NLX_VideoRect area;
    std::wstring text;
    NLX_Color color;
    int layouts = 0;
    bool visible = false;
};

class StatusScene : public NLX_VideoStatusScene {
  public:
    // Hands out the scene's own member, so the text lives exactly as long as the scene, and a test
    // can read it without asking the component.
    NLX_Status CreateStatusText(NLX_VideoComponent* component,
                                NLX_VideoStatusText*& created) override {
        owner = component;
        ++creations;
        created = &text;
        return NLX_STATUS_OK;
    }
    NLX_Status ShowElementFor(NLX_VideoStatusText*, uint32_t ms) override {
        shownFor = ms;
        return NLX_STATUS_OK;
    }
    void Invalidate() override { ++invalidations; }
    NLX_Status RemoveStatusTexts() override { return NLX_STATUS_OK; }
    StatusText text;
    NLX_VideoComponent* owner = nullptr;
    int creations = 0;
    uint32_t shownFor = 0;
    int invalidations = 0;
};

// A stage that starts its thread on "starting", stops it on "stopping" and
// joins it on "stopped", as the pipeline's stages do; each step waits for a
// frame and counts it.
class QueueStage : public NLX_VideoComponent {
  public:
    QueueStage() : NLX_VideoComponent(nullptr) {}
    // The thread runs this class's RunStep and uses its members, so it must be stopped and joined
    // here, before they are destroyed. In the base destructor the override would already be gone.
    ~QueueStage() override {
        RequestThreadStop();
        JoinThread();
    }
    NLX_Status OnStateChange(int32_t state) override {
        // Noted before the refusal, so a refused state appears in the list too.
        states.push_back(state);
        if (refuse == state)
            return NLX_STATUS_OPERATION_FAILED;
        switch (state) {
            case NLX_VIDEO_STATE_STARTING:
                return StartThread(L"Test Stage");
            case NLX_VIDEO_STATE_STOPPING:
                return RequestThreadStop();
            case NLX_VIDEO_STATE_STOPPED:
                return JoinThread();
            case NLX_VIDEO_STATE_RUNNING:
                // Waiting here means that a successful run request returns only after the thread
                // has started.
                return WaitThreadStarted();
            default:
                return NLX_STATUS_OK;
        }
    }
    NLX_Status OnThreadStart() override {
        // Counted ahead of the base call, and atomic because the test reads it from its own
        // thread.
        starts.fetch_add(1);
        return NLX_VideoComponent::OnThreadStart();
    }
    NLX_Status RunStep() override {
        NLX_VideoComponent* sender = nullptr;
        NLX_VideoFrame* frame = nullptr;
        // Waits without a time limit, so only a frame or a stop request ends it. The reference
        // that comes with the frame belongs to this step, which releases it. The status is passed
        // on so that a stop can end the thread's loop.
        NLX_Status status = TakeQueued(NLX_INFINITE, sender, frame);
        if (status == NLX_STATUS_OK && frame != nullptr) {
            frames.fetch_add(1);
            frame->Release();
        }
        return status;
    }
    std::vector<int32_t> states;
    int32_t refuse = -1;
    std::atomic<int> frames{0};
    std::atomic<int> starts{0};
};

class VideoComponentTest : public nlx_test::LogTest {};

// One AddOutput makes both ends of the link. Repeating it from either end is an invalid call and
// adds no second entry.
TEST_F(VideoComponentTest, LinksGoBothWaysOnce) {
    NLX_VideoComponent a(nullptr), b(nullptr);
    ASSERT_EQ(a.AddOutput(&b), 0);
    EXPECT_EQ(a.GetOutputs().size(), 1u);
    EXPECT_EQ(b.GetInputs().front(), &a);
    log.ExpectErrors();
    EXPECT_EQ(a.AddOutput(&b), NLX_STATUS_INVALID_CALL);
    EXPECT_EQ(b.AddInput(&a), NLX_STATUS_INVALID_CALL);
    EXPECT_EQ(a.GetOutputs().size(), 1u);
    EXPECT_EQ(b.GetInputs().size(), 1u);
    EXPECT_TRUE(a.GetInputs().empty());
    EXPECT_TRUE(b.GetOutputs().empty());
    EXPECT_TRUE(a.HasNoInputs());
    EXPECT_EQ(b.FindSource(), &a);
    EXPECT_NE(a.GetId(), b.GetId());
}

TEST_F(VideoComponentTest, NegotiationOffersTheFormatsInOrder) {
    NLX_VideoComponent source(nullptr);
    OfferedFormats allocator;
    ASSERT_EQ(source.SetFrameAllocator(&allocator), 0);
    log.ExpectErrors();
    EXPECT_EQ(source.NegotiateFormat(), NLX_STATUS_VIDEO_INVALID_FORMAT);
    // With no format accepted, negotiation tries all six in this order and returns the last
    // refusal.
    EXPECT_EQ(allocator.offered, (std::vector<NLX_PixelFormat>{13, 12, 8, 7, 6, 14}));
    int rejections = 0;
    for (const auto& e : log.EntriesOfType(NLX_LOG_DEV))
        rejections += e.text.starts_with(L"VideoSource - Device rejected format '") ? 1 : 0;
    EXPECT_EQ(rejections, 6);
    EXPECT_TRUE(log.Contains(L"VideoSource - Device rejected format 'RGB 565'"));

    allocator.offered.clear();
    allocator.accepted = NLX_PF_NV12;
    ASSERT_EQ(source.SetHardwareDecode(true), 0);
    ASSERT_EQ(source.NegotiateFormat(), 0);
    // With hardware decoding NV12 is offered first and, being accepted, alone. The software order
    // would have offered 13 before it.
    EXPECT_EQ(allocator.offered, (std::vector<NLX_PixelFormat>{12}));
    EXPECT_EQ(source.GetOutputFormat().info.pixelFormat, NLX_PF_NV12);
    EXPECT_TRUE(log.Contains(L"VideoSource - Allocator format is 'NV12'"));
}

TEST_F(VideoComponentTest, StatusTextsNeedAScene) {
    NLX_VideoComponent component(nullptr);
    log.ExpectErrors();
    EXPECT_EQ(component.ShowStatus(L"Live video starting", false, 0), NLX_STATUS_OPERATION_FAILED);
    // The failure without a scene is expected. From here on errors in the log count against the
    // test again.
    log.Strict();
    StatusScene scene;
    ASSERT_EQ(component.SetStatusScene(&scene), 0);
    ASSERT_EQ(component.ShowStatus(L"Live video starting", false, 0), 0);
    EXPECT_EQ(scene.text.color, NLX_Color::FromChannels(248, 248, 255, 192));
    ASSERT_EQ(component.ShowStatus(L"Decoder failed", true, 5000), 0);
    // The second text reuses the element made for the first. Only the text, colour and time
    // change, and the scene is invalidated once for each call, hence 2 below.
    EXPECT_EQ(scene.creations, 1);  // one element, updated
    EXPECT_EQ(scene.owner, &component);
    EXPECT_EQ(scene.text.height, 22);
    EXPECT_EQ(scene.text.area.left, 100);
    EXPECT_EQ(scene.text.area.bottom, 200);
    EXPECT_EQ(scene.text.text, L"Decoder failed");
    EXPECT_EQ(scene.text.color, NLX_Color::FromChannels(255, 0, 0, 192));
    EXPECT_TRUE(scene.text.visible);
    EXPECT_EQ(scene.shownFor, 5000u);
    EXPECT_EQ(scene.invalidations, 2);
    // The scene is declared after the component and so is destroyed first. Taking it out
    // beforehand hides the text and leaves the component no pointer to it.
    ASSERT_EQ(component.SetStatusScene(nullptr), 0);
    EXPECT_FALSE(scene.text.visible);
}

TEST_F(VideoComponentTest, QueuedFramesHoldReferencesUntilDrained) {
    NLX_VideoFrameAllocatorMemory allocator;
    allocator.SetSurfaceMode(true);
    NLX_VideoComponent sender(nullptr), receiver(nullptr);
    ASSERT_EQ(sender.AddOutput(&receiver), 0);
    ASSERT_EQ(sender.SetFrameAllocator(&allocator), 0);
    sender.GetOutputFormat().info = Raw(32, 16);
    NLX_VideoFrame* frame = nullptr;
    ASSERT_EQ(sender.AllocateOutputFrame(frame), 0);
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(sender.DeliverFrame(frame), 0);
    ASSERT_EQ(receiver.QueueFrame(&sender, frame), 0);
    // One reference is the test's own, one comes from DeliverFrame, which queues the frame at the
    // linked receiver, and one from the direct QueueFrame.
    EXPECT_EQ(frame->GetReferenceCount(), 3);
    EXPECT_EQ(sender.CountFramesInUse(), 1);
    // every stage up to the source adds its allocator's count (one allocator here)
    EXPECT_EQ(receiver.CountFramesInUse(), 2);
    frame->Release();
    // The test's reference is gone by now, so draining drops the last two. The frame then returns
    // to the allocator and is kept as free for the next use.
    ASSERT_EQ(receiver.DrainQueue(), 0);
    EXPECT_EQ(receiver.GetQueuedCount(), 0u);
    EXPECT_EQ(allocator.GetFramesInUse(), 0);
    EXPECT_EQ(allocator.GetFramesFree(), 1);

    // Without a format the call still succeeds but sets the frame to null, so a caller has to
    // check the pointer as well as the status.
    sender.GetOutputFormat().info.Clear();  // no usable format: no frame
    ASSERT_EQ(sender.AllocateOutputFrame(frame), 0);
    EXPECT_EQ(frame, nullptr);
}

// A request passes through two states, one on the way and one on arrival: 4 and 5 for run, 2 and 3
// for pause, 0 and 1 for stop. Repeated requests and the unknown value 7 succeed without calling
// OnStateChange, so the list does not grow.
TEST_F(VideoComponentTest, TheStateMachine) {
    QueueStage stage;
    ASSERT_EQ(stage.SetState(NLX_VIDEO_REQUEST_RUN), 0);
    EXPECT_EQ(stage.GetState(), NLX_VIDEO_STATE_RUNNING);
    ASSERT_NE(stage.GetThread(), nullptr);
    EXPECT_EQ(stage.SetState(NLX_VIDEO_REQUEST_RUN), 0);  // already running
    EXPECT_EQ(stage.SetState(7), 0);                      // not a request
    EXPECT_EQ(stage.GetState(), NLX_VIDEO_STATE_RUNNING);
    EXPECT_EQ(stage.states, (std::vector<int32_t>{4, 5}));

    ASSERT_EQ(stage.SetState(NLX_VIDEO_REQUEST_PAUSE), 0);
    EXPECT_EQ(stage.GetState(), NLX_VIDEO_STATE_PAUSED);
    NLX_ThreadVideoComponent* paused = stage.GetThread();
    ASSERT_EQ(stage.SetState(NLX_VIDEO_REQUEST_RUN), 0);
    EXPECT_EQ(stage.GetThread(), paused);  // a paused stage keeps its thread

    ASSERT_EQ(stage.SetState(NLX_VIDEO_REQUEST_STOP), 0);
    EXPECT_EQ(stage.GetState(), NLX_VIDEO_STATE_STOPPED);
    EXPECT_EQ(stage.GetThread(), nullptr);
    EXPECT_EQ(stage.SetState(NLX_VIDEO_REQUEST_STOP), 0);
    EXPECT_EQ(stage.states, (std::vector<int32_t>{4, 5, 2, 3, 4, 5, 0, 1}));

    // A stage that refuses the starting state passes its failure to the caller and remains
    // stopped, and a later request can begin from there.
    stage.refuse = NLX_VIDEO_STATE_STARTING;
    log.ExpectErrors();
    EXPECT_EQ(stage.SetState(NLX_VIDEO_REQUEST_RUN), NLX_STATUS_OPERATION_FAILED);
    EXPECT_EQ(stage.GetState(), NLX_VIDEO_STATE_STOPPED);  // not entered as running
}

TEST_F(VideoComponentTest, TheThreadTakesQueuedFramesAndStopsWhileWaiting) {
    NLX_VideoFrameAllocatorMemory allocator;
    allocator.SetSurfaceMode(true);
    QueueStage stage;
    ASSERT_EQ(stage.SetState(NLX_VIDEO_REQUEST_RUN), 0);
    NLX_VideoFrame* frame = nullptr;
    ASSERT_EQ(allocator.AllocateFrame(0, Raw(16, 16), false, frame), 0);
    // The queue adds its own reference, so the test can release its own straight away while the
    // worker may already be using the frame.
    ASSERT_EQ(stage.QueueFrame(nullptr, frame), 0);
    frame->Release();
    while (stage.frames.load() == 0) std::this_thread::yield();
    // the step now waits on the queue without a time-out: the stop wakes it
    ASSERT_EQ(stage.SetState(NLX_VIDEO_REQUEST_STOP), 0);
    // Safe to check only after the stop: the step counts a frame before it releases it, so the
    // loop above may end while the frame is still in use. The stop joins the thread and so waits
    // for the release.
    EXPECT_EQ(allocator.GetFramesInUse(), 0);

    // a replaced thread of a running stage is stopped, and a new one runs
    ASSERT_EQ(stage.SetState(NLX_VIDEO_REQUEST_RUN), 0);
    const int starts = stage.starts.load();
    // Unlike resuming a paused stage, calling StartThread on a running one replaces its thread.
    // The start count goes up by one.
    ASSERT_EQ(stage.StartThread(L"Test Stage"), 0);
    ASSERT_EQ(stage.WaitThreadStarted(), 0);
    EXPECT_EQ(stage.starts.load(), starts + 1);
    EXPECT_FALSE(stage.SleepUnlessStopping(0));
}

// A stage whose step blocks on something its stop does not reach.
class StuckStage : public NLX_VideoComponent {
  public:
    StuckStage() : NLX_VideoComponent(nullptr) {}
    // Release comes first, because the step ignores a stop request and the join would otherwise
    // wait for it forever.
    ~StuckStage() override {
        Release();
        RequestThreadStop();
        JoinThread();
    }
    // Sets entered so that a test knows the thread is inside the step, then blocks until Release.
    // The flag stays set afterwards, so a second thread passes straight through, and the returned
    // status ends the thread's loop.
    NLX_Status RunStep() override {
        std::unique_lock<std::mutex> hold(lock);
        entered = true;
        changed.notify_all();
        changed.wait(hold, [&] { return released; });
        return NLX_STATUS_SHUTTING_DOWN;
    }
    void Release() {
        std::lock_guard<std::mutex> hold(lock);
        released = true;
        changed.notify_all();
    }
    std::mutex lock;
    std::condition_variable changed;
    bool entered = false;
    bool released = false;
};

TEST_F(VideoComponentTest, AThreadThatDoesNotStopIsKeptNotDeleted) {
    NLX_TestClock clock;
    StuckStage stage;
    ASSERT_EQ(stage.StartThread(L"Stuck Stage"), 0);
    {
        // The old thread must be inside its step before it is replaced. Otherwise the stop could
        // end it before it ever blocked.
        std::unique_lock<std::mutex> hold(stage.lock);
        stage.changed.wait(hold, [&] { return stage.entered; });
    }
    log.ExpectErrors();
    NLX_Status status = -1;
    // StartThread blocks while it waits for the old thread, so it runs on a helper and leaves this
    // thread free to move the clock.
    std::thread replacing([&] { status = stage.StartThread(L"Stuck Stage"); });
    while (NLX_ClockWaiterCount() == 0) std::this_thread::yield();
    // The clock moves only once somebody is waiting on it. Moved earlier, the step would be over
    // before the wait began, and the wait would not run out.
    clock.Advance(30000);
    replacing.join();
    // The replacement succeeds although the old thread is still running. The status was written by
    // the helper, and the join makes it readable here.
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(log.Contains(L"VideoComponent - Thread 'Stuck Stage' did not stop; it is kept"));
    stage.Release();  // both threads end, and the stage joins them as it goes
}

}  // namespace
