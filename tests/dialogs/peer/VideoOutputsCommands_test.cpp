// The video outputs panel's commands on a camera opened over loopback UDP
// against the simulator: removing a stream names it by its id and counts
// every output before it, and the Test link applies the settings once the
// warnings are accepted.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "camera/ConfigSavedDevice.h"
#include "camera/peer/SimulatorLink.h"
#include "comms/MessageIds.h"
#include "core/UIServices.h"
#include "core/WorkerThread.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesVideo.h"
#include "deviceprops/DevicePropertiesVideoStreaming.h"
#include "quendrel/dialogs/RegisterQuendrelDialogs.h"
#include "quendrel/dialogs/video/VideoOutputsDialog.h"
#include "support/TestSourceDir.h"
#include "uiframework/PanelTest.h"

namespace {

using D = NLX_VideoOutputsDialog;

constexpr int32_t kVideoEdit = 335;
constexpr int32_t kVideoOutputsApply = 337;
constexpr int kWait = 20000;

class VideoOutputsCommandsTest : public nlx_test::PanelTest {
  protected:
    VideoOutputsCommandsTest() {
        NLX_RegisterQuendrelDialogs();
        NLX_RegisterMessageCreator(NLX_CREATE_SIMULATOR, &nlx_test::CreateLinkSimMessage);
    }
    ~VideoOutputsCommandsTest() override {
        if (camera != nullptr) {
            Idle();
            // The released walk sends messages of its own: the device goes
            // before their maker does, and its open ends as aborted.
            log.ExpectErrors();
            camera->GetSettingSemaphore().Release(1);
            model->CloseDevice(camera);
        }
        NLX_RegisterMessageCreator(NLX_CREATE_SIMULATOR, nullptr);
    }
    // Prepares everything the panel reads before making it: model and features, then the streams
    // document, then the connection. The panel comes last, so its Reload shows the loaded outputs.
    void Open(int32_t model, const char* file) {
        camera = OpenCamera();
        ASSERT_EQ(camera->SetCameraModel(model, true), NLX_STATUS_OK);
        for (int32_t feature : {9, 10, 83}) camera->SetFeature(feature, true);
        std::ifstream in(std::string(nlx_test::TestSourceDir()) + "/fixtures/" + file,
                         std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        // The reader writes through this object into the camera's properties; zero from
        // NLX_ReadConfigDocument means that the document was accepted.
        NLX_ConfigSavedDevice content(camera, NLX_CONFIG_KIND_STREAMS);
        ASSERT_EQ(NLX_ReadConfigDocument(text.str(), content), 0);
        // The walk is held busy: only the panel's own messages go out.
        ASSERT_EQ(camera->GetSettingSemaphore().Wait(0), NLX_STATUS_OK);
        NLX_Address address;
        address.Parse((L"127.0.0.1:" + std::to_wstring(peer.port)).c_str());
        address.SetTransport(NLX_TRANSPORT_UDP);
        ASSERT_EQ(camera->Connect(address), NLX_STATUS_OK);
        panel = MakePanel<D>();
        panel->resize(600, 700);
        panel->Reload(camera);
    }
    // Looks at the worker queue only. The settings semaphore cannot be part of the condition,
    // because this fixture holds it from Open until its destructor.
    bool Idle() {
        return nlx_test::PumpUntil(
            [&] { return NLX_WorkerThread::Instance()->GetQueuedCount() == 0; }, kWait);
    }
    // Call this before the click that opens the menu. A popup may run its own event loop and hold
    // up the caller until it closes, so the choice has to come from a timer that fires inside that
    // loop.
    void ChooseFromNextPopup(int item) {
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [poll, item] {
            auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (popup == nullptr)
                return;
            // Stopped before the keys are sent, since handling them can run events and let the
            // timer fire again.
            poll->stop();
            poll->deleteLater();
            // A fresh popup has no current entry, so entry 0 takes one Down and entry 1 takes two.
            for (int i = 0; i <= item; ++i) QTest::keyClick(popup, Qt::Key_Down);
            QTest::keyClick(popup, Qt::Key_Return);
        });
        poll->start(5);
    }

    nlx_test::SimulatorPeer peer;
    nlx_test::ShellCamera* camera = nullptr;
    Geometry::CGeometryWnd<D>* panel = nullptr;
};

TEST_F(VideoOutputsCommandsTest, RemovingAStreamSendsItsIdAndAddingSendsTheCodec) {
    Open(25, "video-outputs.kvxstreams");
    NLX_DevicePropertiesVideoOutput* third = nullptr;
    ASSERT_EQ(camera->GetDeviceProperties()->GetVideo()->GetOutput(2, third), NLX_STATUS_OK);
    ASSERT_EQ(third->GetId(), L"S2");
    // Entry 1 is the second row of the menu, yet it stands for S2, the output at index 2 of the
    // device. Menu rows and output indexes are therefore not interchangeable, and the request has
    // to carry the id.
    ChooseFromNextPopup(1);
    ASSERT_TRUE(nlx_test::ClickControl(*panel, D::kRemove));
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return !peer.RequestsOf(kVideoEdit).empty(); }, kWait));
    // The first argument tells the two edits apart: 1 here for a removal with the id as text, 0
    // below for an addition with the codec as second argument.
    EXPECT_EQ(peer.RequestsOf(kVideoEdit)[0].args, std::vector<uint32_t>{1});
    EXPECT_EQ(peer.RequestsOf(kVideoEdit)[0].texts, std::vector<std::wstring>{L"S2"});

    // "+" adds an encoder of the chosen codec.
    ChooseFromNextPopup(3);
    ASSERT_TRUE(nlx_test::ClickControl(*panel, D::kAdd));
    ASSERT_TRUE(
        nlx_test::PumpUntil([&] { return peer.RequestsOf(kVideoEdit).size() == 2; }, kWait));
    EXPECT_EQ(peer.RequestsOf(kVideoEdit)[1].args,
              (std::vector<uint32_t>{0, NLX_VIDEO_CODEC_MJPEG}));
}

TEST_F(VideoOutputsCommandsTest, WarningsAskBeforeTheSettingsAreApplied) {
    Open(31, "video-network.kvxstreams");
    // The answers are used in order: No for the first call, Yes for the second.
    boxes.Answer(NLX_IDNO);
    boxes.Answer(NLX_IDYES);
    panel->TestOutputSettings();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    // A search from the back limited to position 0 is a test for the beginning of the text; the
    // warnings that follow are left open.
    EXPECT_EQ(boxes.Shown()[0].text.rfind(L"There are one or more warnings", 0), 0u);
    // The second button is the default, so pressing Enter at the question means No.
    EXPECT_EQ(boxes.Shown()[0].style, NLX_MB_YESNO | NLX_MB_ICONQUESTION | NLX_MB_DEFBUTTON2);
    // An empty list would prove nothing while a message was still queued, so the worker has to run
    // dry first.
    ASSERT_TRUE(Idle());
    EXPECT_TRUE(peer.RequestsOf(kVideoOutputsApply).empty());

    panel->TestOutputSettings();
    ASSERT_TRUE(
        nlx_test::PumpUntil([&] { return !peer.RequestsOf(kVideoOutputsApply).empty(); }, kWait));
}

}  // namespace
