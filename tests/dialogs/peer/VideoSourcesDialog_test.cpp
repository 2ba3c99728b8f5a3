// The video sources panel's add and remove commands on a camera opened over
// loopback UDP against the simulator: the device commands it records.

#include "quendrel/dialogs/video/VideoSourcesDialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "camera/CameraWalkTestSupport.h"
#include "camera/peer/SimulatorLink.h"
#include "comms/MessageIds.h"
#include "core/WorkerThread.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesVideo.h"
#include "deviceprops/DevicePropertiesVideoSource.h"
#include "quendrel/dialogs/RegisterQuendrelDialogs.h"
#include "uiframework/PanelTest.h"

namespace {

using D = NLX_VideoSourcesDialog;

constexpr int kOpenWait = 20000;

class VideoSourcesPeerTest : public nlx_test::PanelTest {
  protected:
    // The checks here are EXPECT, not ASSERT, because a constructor cannot return out of a failed
    // ASSERT. Later steps therefore run even after a failure.
    VideoSourcesPeerTest() {
        NLX_RegisterQuendrelDialogs();
        NLX_RegisterMessageCreator(NLX_CREATE_SIMULATOR, &nlx_test::CreateLinkSimMessage);
        // Opened first, then handed to the model.
        auto made = std::make_unique<nlx_test::LinkedCamera>();
        // Kept because ownership moves to the model further down. The raw pointer stays usable
        // until CloseDevice in the destructor.
        camera = made.get();
        camera->GetCameraParameters()->model = 8;
        nlx_test::MarkCompoundListsRead(*camera);
        // Set before Connect, so that no state reported during the opening is missed; the wait for
        // state 6 below depends on it.
        camera->SetCallback(&opened);
        NLX_Address address;
        address.Parse((L"127.0.0.1:" + std::to_wstring(peer.port)).c_str());
        address.SetTransport(NLX_TRANSPORT_UDP);
        EXPECT_EQ(camera->Connect(address), NLX_STATUS_OK);
        EXPECT_EQ(camera->TryServicePendingSettings(), 0);
        EXPECT_TRUE(nlx_test::PumpUntil([&] { return opened.Has(6); }, kOpenWait));
        EXPECT_TRUE(Idle());
        for (int32_t feature : {9, 84}) camera->SetFeature(feature, true);
        NLX_DeviceProperties& root = *camera->GetDeviceProperties();
        EXPECT_EQ(root.ResetChild(NLX_DeviceProperties::kVideo), NLX_STATUS_OK);
        {
            // The lock covers the replacement of the source list, and the inner scope gives it up
            // before the camera is handed to the model and the panel reads it.
            NLX_LockObject hold(root.GetLock());
            NLX_DevicePropertiesVideo::Sources none;
            root.GetVideo()->TakeSources(none);
            // Twenty-three sources are more than the twenty entries that the popup test expects,
            // so the limit of the menu is reached.
            for (int i = 0; i < 23; ++i) {
                NLX_DevicePropertiesVideoSource* source = nullptr;
                EXPECT_EQ(root.GetVideo()->AddSource(NLX_VIDEO_SOURCE_NETWORK, source),
                          NLX_STATUS_OK);
            }
        }
        EXPECT_EQ(model->AddDevice(std::move(made)), NLX_STATUS_OK);
        EXPECT_EQ(model->SetCurrentDevice(camera), NLX_STATUS_OK);
        panel = MakePanel<D>();
        nlx_test::Pump();
        // Drops what the opening and the new panel sent, so that Edits sees just the request of
        // the test's own command.
        peer.ClearReceived();
    }
    ~VideoSourcesPeerTest() override {
        // Pending work is finished first. Then the panel is taken out of the fixture's care,
        // detached and deleted, and only after that does the camera it showed get closed.
        Idle();
        Forget(panel);
        panel->AttachModel(nullptr, nullptr);
        delete panel;
        model->CloseDevice(camera);
        NLX_RegisterMessageCreator(NLX_CREATE_SIMULATOR, nullptr);
    }
    bool Idle() {
        return nlx_test::PumpUntil([&] {
            // Both parts are needed: a count of one means that no settings walk holds the
            // semaphore, and an empty queue means that no message is waiting.
            return camera->GetSettingSemaphore().GetCount() == 1 &&
                   NLX_WorkerThread::Instance()->GetQueuedCount() == 0;
        });
    }
    // Returns after the first recorded edit. On a timeout the list is empty, and the size check in
    // the test reports it.
    std::vector<nlx_test::ReceivedRequest> Edits() {
        nlx_test::PumpUntil([&] { return !peer.RequestsOf(NLX_MESSID_VIDEO_EDIT).empty(); },
                            kOpenWait);
        return peer.RequestsOf(NLX_MESSID_VIDEO_EDIT);
    }

    nlx_test::SimulatorPeer peer;
    nlx_test::OpenStateCallback opened;
    nlx_test::LinkedCamera* camera = nullptr;
    D* panel = nullptr;
};

TEST_F(VideoSourcesPeerTest, RemovingTheThirdSourceSendsItsId) {
    QMenu holder;
    QMenu* menu = panel->BuildPopup(holder, 1, *panel);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->actions().size(), 20);
    // Read before the command runs, so the expected id does not depend on what the removal does to
    // the working copy. Index 2 is the third source.
    const std::wstring third = panel->GetWorkingCopy()->ListSources(-1)[2].first;

    // The removal commands have consecutive ids from kRemoveFirst, one per source counted from
    // zero, so adding 2 picks the third.
    ASSERT_TRUE(panel->Commands().OnCmdMsg(D::kRemoveFirst + 2, nullptr));
    const std::vector<nlx_test::ReceivedRequest> edits = Edits();
    ASSERT_EQ(edits.size(), 1u);
    // For sources the first argument is 3 for a removal and, in the next test, 2 for an addition;
    // the video outputs use other values with the same message.
    EXPECT_EQ(edits[0].args, std::vector<uint32_t>{3});
    EXPECT_EQ(edits[0].texts, std::vector<std::wstring>{third});
}

TEST_F(VideoSourcesPeerTest, AddingACompositorSendsItsType) {
    log.ExpectErrors();  // the simulator refuses the addition
    ASSERT_TRUE(panel->Commands().OnCmdMsg(D::kAddCompositor, nullptr));
    const std::vector<nlx_test::ReceivedRequest> edits = Edits();
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].args, (std::vector<uint32_t>{2, NLX_VIDEO_SOURCE_QUAD}));
}

}  // namespace
