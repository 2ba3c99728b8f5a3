/*
 * Exercises the thread that owns the host windows: starting and stopping it, the requests that
 * create and destroy windows on it, and the repaints it carries out. The requests block the caller
 * until the thread answers or a time bound passes, while Invalidate and SetRect only leave work
 * for the thread. The tests therefore use a request as a barrier before they count pictures.
 * Frames belong to the device of the host window, so they are given back before the window is
 * destroyed.
 */
#include "display/video/VideoHostThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "GridFixture.h"
#include "core/Clock.h"
#include "display/video/VideoOutputMultiChannel.h"
#include "display/video/VideoSceneMultiChannel.h"

namespace {

// Linux keeps at most 15 characters of a thread's name, so this is the cut form, exactly 15 long.
const char kKernelName[] = "Video Window Ho";

// A present target that holds the presenting thread until it is let go.
class HoldingTarget : public nlx_test::RenderTestWindow {
  public:
    HoldingTarget() : RenderTestWindow({0, 0, 800, 600}, 800, 600) {}
    // Entry is flagged before the wait, so a test that sees Entered knows that the painting thread
    // is held here. The base class gets the picture only after the release.
    void ShowPicture(const NLX_RenderPicture& picture) override {
        m_entered = true;
        m_release.Wait(NLX_INFINITE);
        RenderTestWindow::ShowPicture(picture);
    }
    bool Entered() const { return m_entered; }
    // One call has to let later pictures through too: the repaint test releases once and then
    // expects two pictures.
    void Release() { m_release.Set(); }

  private:
    // Written by the host thread and polled by the test thread, hence atomic.
    std::atomic<bool> m_entered{false};
    NLX_Condition m_release;
};

class VideoHostThreadTest : public nlx_test::LogTest {
  protected:
    VideoHostThreadTest() { ui.SetScreens({nlx_test::Screen(1600, 1200)}); }
    // Leaves the thread stopped whatever the test did with it. The window is looked up first
    // because destroying a host without one is answered with an error, and a test may have
    // destroyed it already.
    void TearDown() override {
        if (thread.GetThread().IsRunning()) {
            if (thread.FindWindow(host) != nullptr) {
                EXPECT_EQ(thread.DestroyHostWindow(host), 0);
            }
            EXPECT_EQ(thread.Stop(), 0);
            EXPECT_EQ(thread.GetThread().WaitForExit(30000), 0);
        }
    }
    // Every task queued before it has run once it returns.
    void Barrier() {
        // Creating a window waits for the thread's answer, and that request queues behind the
        // earlier tasks. A separate host object keeps the fixture's own window out of it.
        NLX_VideoHostWindow other;
        ASSERT_EQ(thread.CreateHostWindow(other, nullptr), 0);
        ASSERT_EQ(thread.DestroyHostWindow(other), 0);
    }

    nlx_test::UIServicesStandIn ui;
    NLX_VideoComponent channel{nullptr};
    NLX_VideoSceneMultiChannel scene;
    NLX_VideoHostWindow host;
    nlx_test::RenderTestWindow target{{0, 0, 800, 600}, 800, 600};
    // Declared last and so destroyed first, while the host, the scene and the target it may still
    // use exist.
    NLX_VideoHostThread thread;
};

TEST_F(VideoHostThreadTest, StartsOnceStopsOnRequestAndStartsAgain) {
    ASSERT_EQ(thread.Start(), 0);
    EXPECT_TRUE(thread.GetThread().IsRunning());
    EXPECT_EQ(nlx_test::ThreadNames().count(kKernelName), 1u);
    // Announced before the calls that are meant to fail, here the second start and later the
    // requests to the ended thread.
    log.ExpectErrors();
    EXPECT_EQ(thread.Start(), 201);
    EXPECT_TRUE(thread.GetThread().IsRunning()) << "the second start leaves it alone";
    ASSERT_EQ(thread.Stop(), 0);
    ASSERT_EQ(thread.GetThread().WaitForExit(30000), 0);
    EXPECT_EQ(nlx_test::ThreadNames().count(kKernelName), 0u);
    // requests to an ended thread come back at once
    EXPECT_EQ(thread.CreateHostWindow(host, nullptr), 201);
    EXPECT_EQ(thread.DestroyHostWindow(host), 201);
    EXPECT_EQ(host.GetWindow(), nullptr);
    // The same object can start again once its earlier thread has exited; TearDown then removes
    // the window and stops it.
    ASSERT_EQ(thread.Start(), 0);
    EXPECT_EQ(thread.CreateHostWindow(host, nullptr), 0);
}

TEST_F(VideoHostThreadTest, AThreadDestroyedWhileItRunsStopsAndTakesItsWindowsAlong) {
    // Held by pointer so that the destructor runs at a chosen moment, while the fixture's host is
    // still there to be examined.
    auto running = std::make_unique<NLX_VideoHostThread>();
    ASSERT_EQ(running->Start(), 0);
    const NLX_RenderRect rect{10, 20, 330, 260};
    ASSERT_EQ(running->CreateHostWindow(host, &rect), 0);
    running.reset();
    EXPECT_EQ(host.GetWindow(), nullptr);
    EXPECT_EQ(host.GetDevice(), nullptr);
    EXPECT_EQ(nlx_test::ThreadNames().count(kKernelName), 0u);
}

TEST_F(VideoHostThreadTest, TheHostObjectGetsAWindowAndADeviceAndLosesThemAgain) {
    ASSERT_EQ(thread.Start(), 0);
    log.ExpectErrors();
    // A running thread answers 200 for a host it has no window for; an ended thread answers 201,
    // as the restart test shows.
    EXPECT_EQ(thread.DestroyHostWindow(host), 200) << "never made";
    log.Strict();
    ASSERT_EQ(thread.CreateHostWindow(host, nullptr), 0);
    NLX_VideoHostThreadWindow* window = thread.FindWindow(host);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(host.GetWindow(), window);
    ASSERT_NE(host.GetDevice(), nullptr);
    // Starting from -1 proves that GetClientSize writes both values: without a rectangle the
    // window is 0 by 0.
    int32_t width = -1, height = -1;
    window->GetClientSize(width, height);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    ASSERT_EQ(thread.DestroyHostWindow(host), 0);
    EXPECT_EQ(host.GetWindow(), nullptr);
    EXPECT_EQ(host.GetDevice(), nullptr);
    EXPECT_EQ(thread.FindWindow(host), nullptr);
}

// Releasing the scene keeps the window and the device; the scene is drawn
// no more.
TEST_F(VideoHostThreadTest, AReleasedSceneLeavesTheWindowAndTheDevice) {
    ASSERT_EQ(thread.Start(), 0);
    // The scene is attached before the window is made, so that creating the window also hands the
    // new device to the scene.
    host.SetScene(&scene);
    const NLX_RenderRect rect{0, 0, 800, 600};
    ASSERT_EQ(thread.CreateHostWindow(host, &rect), 0);
    ASSERT_EQ(scene.GetDevice(), host.GetDevice());
    // Remembered to show that the release keeps the very same device and does not make a new one.
    NLX_VideoDevice* device = host.GetDevice();
    ASSERT_EQ(thread.ReleaseHostScene(host), 0);
    EXPECT_EQ(host.GetScene(), nullptr);
    EXPECT_EQ(scene.GetDevice(), nullptr);
    EXPECT_EQ(host.GetDevice(), device);
    EXPECT_NE(thread.FindWindow(host), nullptr);
    ASSERT_EQ(thread.DestroyHostWindow(host), 0);
    log.ExpectErrors();
    EXPECT_EQ(thread.ReleaseHostScene(host), 200) << "no window";
}

TEST_F(VideoHostThreadTest, RepaintsRunOnTheThreadAndAClearedTargetGetsNoLaterPicture) {
    ASSERT_EQ(thread.Start(), 0);
    host.SetScene(&scene);
    scene.SetGrid(1, 1);
    scene.AddCell(&channel, 0, 0, 1, 1);
    const NLX_RenderRect rect{0, 0, 800, 600};
    ASSERT_EQ(thread.CreateHostWindow(host, &rect), 0);
    NLX_VideoHostThreadWindow* window = thread.FindWindow(host);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(scene.GetDevice(), host.GetDevice()) << "the scene has the window's device";
    window->SetPresentTarget(&target);
    // The frames are made on the window's device, and held by pointer so that they can be
    // destroyed before DestroyHostWindow ends that device.
    auto frames = std::make_unique<nlx_test::SolidFrames>(*host.GetDevice());
    NLX_VideoFrame* frame = frames->Make(0xFF0000);
    scene.OnFrame(&channel, frame);
    // Gives back the test's own reference; the scene took one of its own in OnFrame.
    frame->Release();
    ASSERT_TRUE(nlx_test::Eventually([&] { return target.Presented() >= 1; }));
    EXPECT_EQ(target.PixelAt(400, 300) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(target.PictureWidth(), 800);
    // the requests made while a paint is under way merge into one more
    HoldingTarget holding;
    window->SetPresentTarget(&holding);
    window->Invalidate(false);
    // The 50 requests below must arrive while a paint is under way, so the test first waits until
    // the thread is inside ShowPicture.
    ASSERT_TRUE(nlx_test::Eventually([&] { return holding.Entered(); }));
    for (int i = 0; i < 50; ++i) window->Invalidate(false);
    holding.Release();
    Barrier();
    // One picture for the request that was held and one for the 50 merged requests: 1 + 1 = 2. The
    // barrier makes the count final.
    EXPECT_EQ(holding.Presented(), 2);
    window->SetPresentTarget(&target);
    // a new size reaches the host window on its thread
    window->SetRect({0, 0, 400, 300});
    Barrier();
    EXPECT_EQ(target.PictureWidth(), 400);
    EXPECT_EQ(target.PixelAt(200, 150) & 0xFFFFFF, 0xFF0000u);
    window->SetPresentTarget(nullptr);
    // Read after the target is cleared, so any later picture would raise the count and fail the
    // comparison.
    const int shown = target.Presented();
    window->Invalidate(false);
    Barrier();
    EXPECT_EQ(target.Presented(), shown);
    // the frames go before their device
    scene.ResetChannels();
    // Zero here means that neither the scene nor a pending paint still holds a frame, which is
    // what lets the allocator go.
    EXPECT_EQ(frames->Allocator().GetFramesInUse(), 0);
    frames.reset();
    ASSERT_EQ(thread.DestroyHostWindow(host), 0);
    EXPECT_EQ(host.GetScene(), nullptr);
    EXPECT_EQ(scene.GetDevice(), nullptr) << "the scene forgot the device";
}

TEST_F(VideoHostThreadTest, ARequestThatTheThreadCannotTakeEndsAfterTheBound) {
    // With a clock moved by hand the ten-second bound passes without a real wait.
    NLX_TestClock clock;
    ASSERT_EQ(thread.Start(), 0);
    HoldingTarget holding;
    ASSERT_EQ(thread.CreateHostWindow(host, nullptr), 0);
    NLX_VideoHostThreadWindow* window = thread.FindWindow(host);
    ASSERT_NE(window, nullptr);
    window->SetRect({0, 0, 64, 48});
    window->SetPresentTarget(&holding);
    window->Invalidate(false);
    ASSERT_TRUE(nlx_test::Eventually([&] { return holding.Entered(); }));
    // the thread paints into a target that does not return: only the
    // requester waits on the clock now
    std::thread advancer([&] {
        // The advance must come after the requester has begun to wait. Moved earlier, the clock
        // would already include the step when the deadline is set, and the request would never
        // time out.
        nlx_test::ClockWaitersReach(1);
        clock.Advance(NLX_VideoHostThread::kRequestWaitMs);
    });
    log.ExpectErrors();
    NLX_VideoHostWindow other;
    // 203 is the answer when the bound passes. This call blocks the test thread, which is why
    // another thread has to move the clock.
    EXPECT_EQ(thread.CreateHostWindow(other, nullptr), 203);
    advancer.join();
    EXPECT_TRUE(log.Contains(L"Creating the host window: no answer within 10000 ms"));
    // The thread must be let go before the barrier, whose own request would otherwise wait for it
    // on a clock that no longer moves.
    holding.Release();
    Barrier();
    EXPECT_EQ(thread.FindWindow(other), nullptr) << "the withdrawn request never ran";
    // The holding target is a local and ends before TearDown destroys the window, so the window
    // must drop it here.
    window->SetPresentTarget(nullptr);
}

// The output's thread delivers, the user-interface thread sets the grid and
// the cells, the host thread renders: all at once (for ThreadSanitizer).
TEST_F(VideoHostThreadTest, OutputGridAndHostThreadsRunTogether) {
    ASSERT_EQ(thread.Start(), 0);
    host.SetScene(&scene);
    const NLX_RenderRect rect{0, 0, 320, 240};
    ASSERT_EQ(thread.CreateHostWindow(host, &rect), 0);
    NLX_VideoHostThreadWindow* window = thread.FindWindow(host);
    ASSERT_NE(window, nullptr);
    window->SetPresentTarget(&target);
    NLX_VideoOutputMultiChannel output{nullptr};
    output.SetStatusScene(&scene);
    std::vector<std::unique_ptr<NLX_VideoComponent>> channels;
    for (int i = 0; i < 4; ++i) {
        channels.push_back(std::make_unique<NLX_VideoComponent>(nullptr));
        ASSERT_EQ(channels.back()->AddOutput(&output), 0);
    }
    auto frames = std::make_unique<nlx_test::SolidFrames>(*host.GetDevice(), 32, 18);
    ASSERT_EQ(output.SetState(NLX_VIDEO_REQUEST_RUN), 0);
    std::atomic<bool> feeding{true};
    std::vector<std::thread> feeders;
    // The pointer is copied into each lambda because the loop variable ends with its iteration,
    // while the feeder runs on.
    for (auto& channel : channels)
        feeders.emplace_back([&, component = channel.get()] {
            while (feeding) {
                // Make may return null; the feeder then yields and tries again.
                if (NLX_VideoFrame* frame = frames->Make(0x00FF00)) {
                    component->DeliverFrame(frame);
                    frame->Release();
                }
                std::this_thread::yield();
            }
        });
    for (int round = 0; round < 200; ++round) {
        scene.SetGrid(2, 2);
        // Fills the 2 by 2 grid row by row: i = 0 to 3 gives (0, 0), (1, 0), (0, 1) and (1, 1).
        for (int i = 0; i < 4; ++i) scene.AddCell(channels[i].get(), i % 2, i / 2, 1, 1);
        scene.SetSelectedCell(round % 2, 0);
        // Halfway through, once at least one picture has been shown, the target is removed with
        // the feeders still delivering. The remaining 99 rounds run without a target.
        if (round == 100) {
            ASSERT_TRUE(nlx_test::Eventually([&] { return target.Presented() > 0; }));
            window->SetPresentTarget(nullptr);
        }
    }
    const int shown = target.Presented();
    feeding = false;
    // The order matters. The feeders end first so that nothing new is queued, stopping the output
    // then releases what it and the scene hold, and the barrier waits out the last paint. After
    // that no frame is in use, and the allocator can go before the device.
    for (std::thread& feeder : feeders) feeder.join();
    ASSERT_EQ(output.SetState(NLX_VIDEO_REQUEST_STOP), 0);
    Barrier();
    EXPECT_EQ(target.Presented(), shown) << "no picture after the target was cleared";
    EXPECT_EQ(frames->Allocator().GetFramesInUse(), 0);
    frames.reset();
    ASSERT_EQ(thread.DestroyHostWindow(host), 0);
}

}  // namespace
