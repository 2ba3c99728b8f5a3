#pragma once
// The operation tests' fixture: a camera of the tests on a link of the
// test's own, a count of its protocol changes, and the run of one operation
// to its end on the test clock.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "camera/CameraCallback.h"
#include "comms/MessageFactory.h"
#include "core/Clock.h"
#include "protocols-cohu-pelco-ntcip/PelcoDSupport.h"
#include "support/LogCapture.h"
#include "support/WorkerDrain.h"

namespace nlx_test {

template <class F>
bool Eventually(F condition, int timeoutMs = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Counts the changes of the camera's protocol setting (code 32).
class ProtocolChanges : public NLX_CameraCallback {
  public:
    void OnSettingPending(NLX_Camera*, int32_t) override {}
    void OnSettingChanged(NLX_Camera*, int32_t code) override { changes += code == 32; }
    void OnOpenState(NLX_Camera*, int32_t, NLX_Status) override {}
    void OnPropertyChanged(NLX_Camera*, NLX_DevicePropertiesBase*, int32_t) override {}
    void OnVideoPropertiesRequest(NLX_Camera*, NLX_DevicePropertiesBase*,
                                  const NLX_VideoProcessorChangeSetParams&) override {}
    void OnVideoSourceRequest(NLX_Camera*, NLX_DevicePropertiesBase*,
                              const NLX_VideoProcessorChangeSetParams&) override {}
    void OnVideoOutputRequest(NLX_Camera*, NLX_DevicePropertiesBase*,
                              const NLX_VideoProcessorChangeSetParams&) override {}
    void OnScriptState(NLX_Camera*, NLX_DeviceScript*, int32_t) override {}
    std::atomic<int> changes{0};
};

// A camera whose completed messages are counted.
class OperationCamera : public PelcoCamera {
  public:
    explicit OperationCamera(NLX_eMessageProtocol protocol) : PelcoCamera(protocol) {}
    NLX_Status OnChildComplete(NLX_Message* message) override {
        last = message->GetStatus();
        RemoveChildAndCheckCancelDone(message);
        message->Release();
        ++done;
        return NLX_STATUS_OK;
    }
    std::atomic<int> done{0};
    std::atomic<NLX_Status> last{NLX_STATUS_INTERNAL_ERROR};
};

template <class Link>
class OperationTest : public LogTest {
  protected:
    // 'rounds': how often a run moves the clock on at the most.
    OperationTest(NLX_eMessageProtocol protocol, int rounds) : camera(protocol), m_rounds(rounds) {
        camera.GetLinkParams()->SetTransport(&link);
        camera.SetCallback(&changes);
    }
    ~OperationTest() override {
        camera.Shutdown();
        DrainWorker();
        camera.SetCallback(nullptr);
    }
    // Runs one operation to its end, moving the test clock on by 'stepMs'
    // whenever it waits.
    NLX_Status Run(int32_t id, const std::vector<uint32_t>& args, uint32_t stepMs = 500) {
        NLX_Message* message = nullptr;
        EXPECT_EQ(NLX_CreateDeviceMessage(&camera, id, message), NLX_STATUS_OK);
        if (!message)
            return NLX_STATUS_INTERNAL_ERROR;
        for (uint32_t a : args) message->AppendRequestArgUInt(a);
        const int before = camera.done.load();
        camera.AddChild(message);
        message->RunAsync(0);
        for (int i = 0; i < m_rounds && camera.done.load() == before; ++i) {
            const size_t steps = log.EntriesOfType(NLX_LOG_MSG_SEQ).size();
            clock.Advance(stepMs);
            Eventually(
                [&] {
                    return log.EntriesOfType(NLX_LOG_MSG_SEQ).size() > steps ||
                           camera.done.load() > before;
                },
                50);
        }
        EXPECT_GT(camera.done.load(), before);
        return camera.last.load();
    }

    NLX_TestClock clock;
    Link link;
    ProtocolChanges changes;
    OperationCamera camera;

  private:
    int m_rounds;
};

}  // namespace nlx_test
