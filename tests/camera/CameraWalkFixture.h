#pragma once
// The walk tests' fixture: a simulation-protocol camera whose messages the
// scripted device answers, with a callback that records the open states.

#include <gtest/gtest.h>

#include <algorithm>

#include "camera/CameraWalkTestSupport.h"
#include "comms/peer/PeerProcess.h"
#include "core/WorkerThread.h"
#include "support/LogCapture.h"

namespace nlx_test {

class CameraWalkTest : public nlx_test::LogTest {
  protected:
    void SetUp() override {
        ScriptedDevice::Instance().Reset();
        NLX_RegisterMessageCreator(NLX_CREATE_SIMULATOR, &nlx_test::CreateScriptedMessage);
        clock = std::make_unique<NLX_TestClock>();
        camera = std::make_unique<nlx_test::WalkCamera>();
        // The model the device reports: no reset of the states on its reply.
        camera->GetCameraParameters()->model = 6;
        nlx_test::MarkCompoundListsRead(*camera);
        camera->SetCallback(&callback);
    }
    void TearDown() override {
        if (NLX_Message* held = ScriptedDevice::Instance().held)
            static_cast<nlx_test::ScriptedMessage*>(held)->Answer(NLX_STATUS_OK);
        WaitForIdle();
        camera->Shutdown();
        camera.reset();
        clock.reset();
        NLX_RegisterMessageCreator(NLX_CREATE_SIMULATOR, nullptr);
    }
    // Waits for the condition; whenever no message is out, the test clock
    // moves on, so that the delayed re-reads (a second after a write) fall due.
    template <class Condition>
    bool WaitWhileTimePasses(Condition condition) {
        return nlx_test::WaitUntil([&] {
            if (condition())
                return true;
            if (camera->GetChildCount() == 0 && camera->GetSettingSemaphore().GetCount() == 1)
                clock->Advance(100);
            return false;
        });
    }
    // The walk has ended when the semaphore is free again.
    bool WaitForIdle() {
        return nlx_test::WaitUntil([&] {
            return camera->GetSettingSemaphore().GetCount() == 1 &&
                   NLX_WorkerThread::Instance()->GetQueuedCount() == 0;
        });
    }
    // Opens the camera and forgets what the opening sent and reported.
    void Open() {
        ASSERT_EQ(camera->TryServicePendingSettings(), 0);
        ASSERT_TRUE(nlx_test::WaitUntil([&] { return callback.Has(6); }));
        ASSERT_TRUE(WaitForIdle());
        ScriptedDevice::Instance().ClearSent();
        callback.Clear();
    }
    bool Sent(int32_t id) {
        const std::vector<int32_t> sent = ScriptedDevice::Instance().Sent();
        return std::find(sent.begin(), sent.end(), id) != sent.end();
    }
    bool WaitForHeld() {
        return nlx_test::WaitUntil([] { return ScriptedDevice::Instance().held != nullptr; });
    }
    std::vector<int32_t> Prefix(size_t n) {
        std::vector<int32_t> sent = ScriptedDevice::Instance().Sent();
        sent.resize(std::min(n, sent.size()));
        return sent;
    }
    size_t IndexOf(int32_t id) {
        std::vector<int32_t> sent = ScriptedDevice::Instance().Sent();
        return static_cast<size_t>(std::find(sent.begin(), sent.end(), id) - sent.begin());
    }

    std::unique_ptr<NLX_TestClock> clock;  // the re-read delays
    nlx_test::OpenStateCallback callback;
    std::unique_ptr<nlx_test::WalkCamera> camera;
};

}  // namespace nlx_test
