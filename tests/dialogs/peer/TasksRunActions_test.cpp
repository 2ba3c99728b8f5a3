// Run Actions of the scheduled tasks dialog on a camera opened over loopback
// UDP against the simulator: the row's actions reach the device in order.

#include <gtest/gtest.h>

#include <QWidget>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "camera/CameraWalkTestSupport.h"
#include "camera/ConfigSavedDevice.h"
#include "camera/peer/SimulatorLink.h"
#include "comms/MessageIds.h"
#include "core/Clock.h"
#include "core/UserTexts.h"
#include "core/WorkerThread.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesBehavior.h"
#include "quendrel/dialogs/tasks/ConfigureTasksDialog.h"
#include "quendrel/uiframework/QuendrelStrings.h"
#include "support/LogCapture.h"
#include "support/TestSourceDir.h"
#include "support/gui/GuiTest.h"

namespace {

using Tasks = NLX_ConfigureTasksDialog;

constexpr int kOpenWait = 20000;

// Fixture that opens a camera on the simulator, loads the tasks from a file into the camera's
// behavior and then empties the peer's record. The string table and the message creator are
// registered for the whole process, so TearDown takes both back.
class TasksRunActionsTest : public nlx_test::LogTest {
  protected:
    void SetUp() override {
        NLX_RegisterStringTable(NLX_QuendrelStringTable());
        NLX_RegisterMessageCreator(NLX_CREATE_SIMULATOR, &nlx_test::CreateLinkSimMessage);
        // Created before the first ASSERT: TearDown also runs when SetUp fails, and it uses the
        // camera.
        camera = std::make_unique<nlx_test::LinkedCamera>();
        // The model the simulator reports: its reply resets nothing.
        camera->GetCameraParameters()->model = 8;
        nlx_test::MarkCompoundListsRead(*camera);
        camera->SetCallback(&callback);
        NLX_Address address;
        address.Parse((L"127.0.0.1:" + std::to_wstring(peer.port)).c_str());
        address.SetTransport(NLX_TRANSPORT_UDP);
        ASSERT_EQ(camera->Connect(address), NLX_STATUS_OK);
        ASSERT_EQ(camera->TryServicePendingSettings(), 0);
        ASSERT_TRUE(nlx_test::PumpUntil([&] { return callback.Has(6); }, kOpenWait));
        // Work still queued from the opening would otherwise send requests after the record is
        // cleared.
        ASSERT_TRUE(Idle());

        NLX_DeviceProperties* properties = camera->GetDeviceProperties();
        ASSERT_EQ(properties->ResetBehavior(), NLX_STATUS_OK);
        // Opened in binary mode so that the reader gets the bytes of the file without any change
        // to line ends.
        std::ifstream in(std::string(NLX_TEST_SOURCE_DIR) + "/fixtures/tasks.kvxtasks",
                         std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        NLX_ConfigSavedDevice content(camera.get(), NLX_CONFIG_KIND_TASKS);
        ASSERT_EQ(NLX_ReadConfigDocument(text.str(), content), 0);
        // Drops the traffic of the opening, so the requests counted in a test are those its own
        // actions caused.
        peer.ClearReceived();
    }
    void TearDown() override {
        // The result is ignored on purpose of cleaning up: whether or not the work ended in time,
        // the camera is shut down.
        Idle();
        camera->Shutdown();
        camera.reset();
        NLX_RegisterMessageCreator(NLX_CREATE_SIMULATOR, nullptr);
        NLX_RegisterStringTable({});
    }
    // Idle means that the setting semaphore is back at one and the worker has nothing queued. Both
    // are needed, as a setting may be under way with an empty queue. Returns false if that state
    // is not reached in time.
    bool Idle() {
        return nlx_test::PumpUntil([&] {
            return camera->GetSettingSemaphore().GetCount() == 1 &&
                   NLX_WorkerThread::Instance()->GetQueuedCount() == 0;
        });
    }
    // Keeps the order of arrival, which the test compares.
    std::vector<int32_t> Ids() {
        std::vector<int32_t> ids;
        for (const nlx_test::ReceivedRequest& request : peer.Requests()) ids.push_back(request.id);
        return ids;
    }

    nlx_test::SimulatorPeer peer;
    NLX_TestClock clock;
    nlx_test::OpenStateCallback callback;
    std::unique_ptr<nlx_test::LinkedCamera> camera;
};

// The first task goes to preset 5 and stops all tours.
TEST_F(TasksRunActionsTest, TheSelectedRowsActionsGoToTheDevice) {
    const int32_t tours = camera->GetTours().count.load();
    // With no tours, the wait for as many stop requests as there are tours would be met before
    // anything was sent.
    ASSERT_GT(tours, 0);
    // Presets count from 0 on the wire, so preset 5 has index 4 and at least five presets must
    // exist.
    ASSERT_GT(camera->GetPresetCount(), 4u);
    // Not shown: painting would start Qt's own picture threads.
    QWidget host;
    NLX_ConfigureTasksWnd dialog;
    // The camera and the tasks are given to the dialog before its panel is created.
    dialog.SetCamera(camera.get());
    dialog.LoadTasks(*camera->GetDeviceProperties()->GetBehavior());
    ASSERT_TRUE(dialog.CreatePanel(&host));

    // The test selects no row itself, so the command acts on the row selected when the panel is
    // created, the first task.
    ASSERT_TRUE(dialog.MenuCommands().OnCmdMsg(Tasks::kRunActions, nullptr));
    // Stopping all tours takes one request for each tour, so the count of requests tells when the
    // action is complete.
    ASSERT_TRUE(nlx_test::PumpUntil(
        [&] { return peer.RequestsOf(NLX_MESSID_TOUR_STOP).size() == static_cast<size_t>(tours); },
        kOpenWait));
    ASSERT_TRUE(Idle());
    const std::vector<nlx_test::ReceivedRequest> gone = peer.RequestsOf(NLX_MESSID_PRESET_GOTO);
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_EQ(gone[0].args, std::vector<uint32_t>{4});
    const std::vector<int32_t> ids = Ids();
    // The position of the first request with this id. A missing id would give the size of the
    // list, but the checks above have shown that both are present.
    const auto at = [&](int32_t id) { return std::find(ids.begin(), ids.end(), id) - ids.begin(); };
    EXPECT_LT(at(NLX_MESSID_PRESET_GOTO), at(NLX_MESSID_TOUR_STOP));
    // The camera also remembers the preset it was sent to, again by its index.
    EXPECT_EQ(camera->GetLastGotoPreset(), 4);
}

}  // namespace
