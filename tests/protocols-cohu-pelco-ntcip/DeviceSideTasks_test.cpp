// The changes a device side leaves to the worker (a new address or serial
// protocol, a reboot) when the camera is closed before the worker gets to
// them, as at the programs' exit: the camera goes while its task waits
// behind a busy worker, and the task then finds no camera.

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "camera/BatchPropertyUpdate.h"
#include "core/WorkerThread.h"
#include "deviceprops/DeviceProperties.h"
#include "protocols-cohu-pelco-ntcip/PelcoDSupport.h"
#include "protocols-cohu-pelco-ntcip/cohu/MessageCohu.h"
#include "support/LogCapture.h"
#include "support/WorkerDrain.h"

namespace {

using nlx_test::Bytes;

// Holds the worker until opened.
class WorkerGate {
  public:
    // Runs a device-side request up to the point where its answer counts as written, with the
    // worker held so that the resulting task cannot start. The gate posts a Hold task and returns
    // from its constructor only once the worker is inside it, so whatever is posted later queues
    // behind. The order in the test is what matters: close the gate, report the answer as written,
    // destroy the camera, open the gate, drain the worker and only then read the log. Gate and
    // task share one State, guarded by its mutex.
    WorkerGate() : m_state(std::make_shared<State>()) {
        NLX_WorkerThread::PostTask(new Hold(m_state));
        std::unique_lock<std::mutex> lock(m_state->lock);
        m_state->changed.wait(lock, [&] { return m_state->entered; });
    }
    // Opens the gate even if a test leaves early, since the worker would otherwise stay blocked. A
    // second call only sets the flag again.
    ~WorkerGate() { Open(); }
    void Open() {
        {
            // The flag changes under the lock, so Hold cannot test it, find it false and then miss
            // the notification.
            std::lock_guard<std::mutex> hold(m_state->lock);
            m_state->open = true;
        }
        m_state->changed.notify_all();
    }

  private:
    // Held by shared pointer because the destructor does not wait for Run, which may still be
    // using the mutex after the gate is gone.
    struct State {
        std::mutex lock;
        std::condition_variable changed;
        bool entered = false;
        bool open = false;
    };
    struct Hold : NLX_Task {
        explicit Hold(std::shared_ptr<State> state) : state(std::move(state)) {}
        NLX_Status Run() override {
            std::unique_lock<std::mutex> lock(state->lock);
            state->entered = true;
            state->changed.notify_all();
            // Waiting releases the lock, which lets the constructor see that the task has entered.
            state->changed.wait(lock, [&] { return state->open; });
            return NLX_STATUS_OK;
        }
        std::shared_ptr<State> state;
    };
    std::shared_ptr<State> m_state;
};

Bytes CohuFrame(const std::string& command) {
    Bytes frame = {NLX_COHU_FRAME, 0x01};
    frame.insert(frame.end(), command.begin(), command.end());
    // The checksum leaves out the lead byte and is taken before it is appended itself: "As7  "
    // makes 7 bytes, of which 6 are summed, and a frame of 8.
    frame.push_back(NLX_CohuChecksum(frame.data() + 1, static_cast<uint32_t>(frame.size() - 1)));
    return frame;
}

struct Case {
    const char* what;
    NLX_eMessageProtocol protocol;
    int32_t requestId;
    Bytes frame;
    const wchar_t* dropped;  // the line of the task that found no camera
};

class DeviceSideTasksTest : public nlx_test::LogTest, public testing::WithParamInterface<Case> {};

TEST_P(DeviceSideTasksTest, ATaskQueuedWhenTheCameraCloses) {
    const Case& c = GetParam();
    auto camera = std::make_unique<nlx_test::PelcoCamera>(c.protocol);
    camera->GetDeviceProperties()->SetMultiDropId(1);
    NLX_Message* created = nullptr;
    ASSERT_EQ(NLX_CreateMessage(camera.get(), c.protocol, c.requestId, created), NLX_STATUS_OK);
    auto* request = dynamic_cast<NLX_MessagePhysical*>(created);
    ASSERT_NE(request, nullptr);
    request->SetAddress(nlx_test::UnitAddress(0));
    request->SetRawBuffer(c.frame.data(), static_cast<uint32_t>(c.frame.size()));
    ASSERT_EQ(request->ProcessRequest(), NLX_STATUS_OK);
    NLX_Message* answer = request->GetFirstChild();
    ASSERT_NE(answer, nullptr);

    WorkerGate gate;
    // This must come while the gate is closed and before the request is released, as the answer is
    // reached through the request.
    answer->NotifyCallback(0, 100, NLX_STATUS_OK);  // the answer is written
    request->Release();
    camera.reset();
    gate.Open();
    // Draining comes after the opening, as a held worker could not finish its queue, and before
    // the log check, as the line is written by the task.
    ASSERT_TRUE(nlx_test::DrainWorker());
    EXPECT_TRUE(log.Contains(c.dropped));
}

const Case kCases[] = {
    {"PelcoDConfigurationByte", NLX_PROTOCOL_PELCO_D, 0x4001,
     nlx_test::WithSum({0xFF, 0xFE, 0x00, 0x0F, 0x07, 0x04}),
     L"The camera has gone; dropping 2 properties"},
    {"PelcoDRemoteReset", NLX_PROTOCOL_PELCO_D, 0x4001,
     nlx_test::WithSum({0xFF, 0x01, 0x00, 0x0F, 0x00, 0x00}),
     L"Reboot requested by Pelco-D/P Protocol dropped: the camera has gone"},
    {"CohuAddressSet", NLX_PROTOCOL_COHU, NLX_MESSID_COHU_RAW_FRAME, CohuFrame("As7  "),
     L"The camera has gone; dropping 1 properties"},
};

INSTANTIATE_TEST_SUITE_P(Requests, DeviceSideTasksTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                             // The name becomes part of the test's name, so it may hold only
                             // letters, digits and underscores.
                             return std::string(info.param.what);
                         });

}  // namespace
