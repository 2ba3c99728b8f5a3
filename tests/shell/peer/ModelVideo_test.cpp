// The model's video against gst-rtsp-server on loopback: a pipeline built
// for a device of the maker's, its events, its release, the scene editor,
// the shared display and the video address on the clipboard.

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>

#include "../ModelTestSupport.h"
#include "camera/CameraModels.h"
#include "camera/CameraQuillarborVideo.h"
#include "comms/peer/PeerProcess.h"
#include "deviceprops/DeviceProperties.h"
#include "render/RenderTestWindow.h"
#include "support/ClockPump.h"
#include "support/PeerTools.h"
#include "support/TestSourceDir.h"
#include "support/gui/GuiTest.h"
#include "video-pipeline/FFmpegSetup.h"
#include "video-pipeline/VideoComponent.h"
#include "video-pipeline/VideoDeviceD3D.h"
#include "video-pipeline/VideoPipeline.h"
#include "video-pipeline/VideoSceneEdit.h"
#include "video-pipeline/VideoSourceRTSP.h"

namespace {

// A host whose timer the test never fires.
class Host : public NLX_VideoSceneWindowHost {
  public:
    explicit Host(NLX_WindowHandle window) : m_window(window) {}
    NLX_WindowHandle GetWindow() override { return m_window; }
    // Hands out a fixed id and schedules nothing, so work that waits for this timer does not run
    // in these tests.
    void StartTimer(int32_t& id, uint32_t) override { id = 5; }
    void StopTimer(int32_t) override {}
    void Paint() override {}

  private:
    NLX_WindowHandle m_window;
};

// Sets up the model, an RTSP server process, a window and a render device. A test that streams
// calls StartServer first, because OpenCamera copies m_port into the camera, then OpenCamera and
// BuildPipeline. The two tests that start the server do so in that order; the others use a camera
// without a server or no camera at all.
class ModelVideoTest : public nlx_test::ModelTest {
  protected:
    ModelVideoTest() {
        NLX_VideoApiFFmpegStartup();
        NLX_InstallVideoSourceRTSPFactory(true);
    }
    // The model is shut down first, while the factory and the server are still there. The window,
    // the host and the render device are members and are destroyed after this body, so an editor
    // that a test left in the model still has valid pointers to them during the shutdown.
    ~ModelVideoTest() override {
        model->Shutdown();
        NLX_InstallVideoSourceRTSPFactory(false);
        m_server.Stop();
    }
    // An ASSERT in a helper returns from the helper, not from the test, so callers wrap the call
    // in ASSERT_NO_FATAL_FAILURE. Waiting for the bound port keeps a pipeline from connecting
    // before the server listens; on failure the server's log goes into the message.
    void StartServer() {
        m_port = nlx_test::FreeLoopbackPort(SOCK_STREAM);
        ASSERT_TRUE(
            m_server.Start({"/usr/bin/python3",
                            std::string(NLX_TEST_SOURCE_DIR) + "/../rtsp/peer/gst_rtsp_server.py",
                            "--port", std::to_string(m_port)},
                           m_folder / "gst.log"));
        ASSERT_TRUE(m_server.WaitUntilBound(true, m_port))
            << nlx_test::ReadWholeFile(m_folder / "gst.log");
    }
    // A camera of the maker's at 127.0.0.1 whose RTSP port is the server's.
    NLX_Camera* OpenCamera() {
        auto camera = std::make_unique<NLX_CameraQuillarbor>(NLX_PROTOCOL_KVX);
        NLX_Address address;
        EXPECT_EQ(address.Parse(L"127.0.0.1"), NLX_STATUS_OK);
        // The qualified name calls this class's SetAddress directly and bypasses an override in a
        // derived class.
        camera->GetLinkParams()->NLX_CameraCommParams::SetAddress(address);
        camera->GetDeviceProperties()->SetPortRtsp(m_port, true);
        // The raw pointer is taken before the move. Moving the unique_ptr hands over ownership
        // without moving the camera itself, so the pointer stays good while the model keeps the
        // device.
        NLX_Camera* device = camera.get();
        EXPECT_EQ(model->AddDevice(std::move(camera)), NLX_STATUS_OK);
        return device;
    }
    // The shared display's device on a window, the device's editor on it
    // and a pipeline into the editor.
    void BuildPipeline(NLX_Camera* device, NLX_VideoPipeline*& pipeline) {
        // The steps depend on each other: the display makes the render device, the editor needs
        // its host and that device, and the pipeline needs the device and the editor. The size 320
        // by 240 is the same for the window, the back buffer and the editor. The fixture owns
        // m_render, while the editor and the pipeline are given back through the model's release
        // calls.
        NLX_VideoDisplayD3D* display = nullptr;
        ASSERT_EQ(model->GetDisplay(display, false), NLX_STATUS_OK);
        ASSERT_EQ(display->CreateDevice(&m_window, m_render), NLX_STATUS_OK);
        ASSERT_EQ(m_render->SetRequiredBackBufferSize(320, 240), NLX_STATUS_OK);
        NLX_VideoSceneEdit* editor = nullptr;
        ASSERT_EQ(model->CreateSceneEditor(device, editor), NLX_STATUS_OK);
        editor->AttachHost(&m_host);
        ASSERT_EQ(editor->SetDevice(m_render.get()), NLX_STATUS_OK);
        editor->OnHostResize(m_render.get(), 320, 240);
        NLX_VideoSourceRequest request;
        ASSERT_EQ(model->BuildVideoPipeline(device, m_render.get(), editor, request, pipeline),
                  NLX_STATUS_OK);
        ASSERT_NE(pipeline, nullptr);
    }
    bool Decoded(NLX_Camera* device) const {
        const std::vector<std::string> kinds = VideoKinds(device);
        // The event kind video1 is taken as the sign that decoded bytes were reported.
        return std::find(kinds.begin(), kinds.end(), "video1") != kinds.end();
    }
    std::wstring Url(const std::wstring& path) const {
        return L"rtsp://127.0.0.1:" + std::to_wstring(m_port) + path;
    }
    // The kinds of the video-state events of the device, in order.
    std::vector<std::string> VideoKinds(NLX_Camera* device) const {
        std::vector<std::string> kinds;
        // The sink records events of all kinds and cameras. rfind with position 0 matches just at
        // the start, so it tests for the prefix, and the camera comparison drops events of other
        // devices.
        for (const nlx_test::SeenEvent& event : sink.events)
            if (event.kind.rfind("video", 0) == 0 && event.camera == device)
                kinds.push_back(event.kind);
        return kinds;
    }

    nlx_test::TempFolder m_folder;
    nlx_test::PeerProcess m_server;
    int m_port = 0;
    nlx_test::RenderTestWindow m_window{{0, 0, 320, 240}, 320, 240};
    // Takes the address of m_window, which is declared before it and so is constructed earlier and
    // destroyed later.
    Host m_host{&m_window};
    std::unique_ptr<NLX_VideoDevice> m_render;
};

TEST_F(ModelVideoTest, APipelineAnnouncesItselfBeforeItsFirstDecodedBytes) {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    NLX_Camera* device = OpenCamera();
    NLX_VideoPipeline* pipeline = nullptr;
    ASSERT_NO_FATAL_FAILURE(BuildPipeline(device, pipeline));
    std::wstring url;
    // The address can be asked for once the pipeline is built, before it runs; it comes from the
    // camera's host and RTSP port and the path for a default request.
    ASSERT_EQ(model->GetVideoUrl(device, url), NLX_STATUS_OK);
    EXPECT_EQ(url, Url(L"/qzVideo"));
    ASSERT_EQ(model->SetPipelineState(pipeline, NLX_VIDEO_REQUEST_RUN), NLX_STATUS_OK);
    // The decoder reports its bytes at intervals of the framework clock.
    nlx_test::ClockPump pump(clock, 20);
    EXPECT_TRUE(nlx_test::PumpUntil([&] { return Decoded(device); }, 20000));
    // Guards the front() below, which is undefined on an empty vector when no video event arrived
    // in time.
    ASSERT_FALSE(VideoKinds(device).empty());
    EXPECT_EQ(VideoKinds(device).front(), "video3");
    int32_t state = -1;
    EXPECT_EQ(model->GetVideoState(device, state), NLX_STATUS_OK);
    EXPECT_EQ(state, 5);
    // The pipeline is released before the editor it draws into. The release takes the pointer by
    // reference and sets the caller's variable to null.
    EXPECT_EQ(model->ReleaseVideoPipeline(pipeline), NLX_STATUS_OK);
    EXPECT_EQ(pipeline, nullptr);
    EXPECT_EQ(model->ReleaseSceneEditor(device), NLX_STATUS_OK);
}

TEST_F(ModelVideoTest, ClosingTheDeviceStopsItsPipelineWhichStaysListed) {
    ASSERT_NO_FATAL_FAILURE(StartServer());
    NLX_Camera* device = OpenCamera();
    NLX_VideoPipeline* pipeline = nullptr;
    ASSERT_NO_FATAL_FAILURE(BuildPipeline(device, pipeline));
    ASSERT_EQ(model->SetPipelineState(pipeline, NLX_VIDEO_REQUEST_RUN), NLX_STATUS_OK);
    nlx_test::ClockPump pump(clock, 20);
    EXPECT_TRUE(nlx_test::PumpUntil([&] { return Decoded(device); }, 20000));
    ASSERT_EQ(model->CloseDevice(device), NLX_STATUS_OK);
    // The pipeline can still be read after its device was closed, because the model keeps it until
    // it is released. The OK from the release shows it was still listed; an unlisted one gives
    // NLX_STATUS_INVALID_PARAMETER, as the next test checks.
    EXPECT_EQ(pipeline->GetState(), 1);
    EXPECT_EQ(model->ReleaseVideoPipeline(pipeline), NLX_STATUS_OK);
}

TEST_F(ModelVideoTest, APipelineThatIsNotListedIsStoppedButNotDeleted) {
    log.ExpectErrors();
    // The pipeline lives on the stack, so a delete by the model would be an error in itself. The
    // call fails but still clears the caller's variable, and reading the state afterwards shows
    // the object is stopped and alive.
    NLX_VideoPipeline own(nullptr, nullptr, nullptr);
    NLX_VideoPipeline* variable = &own;
    EXPECT_EQ(model->ReleaseVideoPipeline(variable), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(variable, nullptr);
    EXPECT_EQ(own.GetState(), 1);
    NLX_VideoPipeline* none = nullptr;
    EXPECT_EQ(model->ReleaseVideoPipeline(none), NLX_STATUS_UNEXPECTED_NULL_POINTER);
}

TEST_F(ModelVideoTest, OneSceneEditorPerDeviceAndNoStateWithoutOne) {
    log.ExpectErrors();
    NLX_Camera* device = OpenCamera();
    // Starts at 0 so that the -1 below has to come from the call. Without an editor, asking for
    // the state succeeds with -1, while setting it fails.
    int32_t state = 0;
    EXPECT_EQ(model->GetVideoState(device, state), NLX_STATUS_OK);
    EXPECT_EQ(state, -1);
    EXPECT_EQ(model->SetVideoState(device, NLX_VIDEO_REQUEST_RUN), NLX_STATUS_OPERATION_FAILED);
    NLX_VideoSceneEdit* editor = nullptr;
    ASSERT_EQ(model->CreateSceneEditor(device, editor), NLX_STATUS_OK);
    ASSERT_NE(editor, nullptr);
    NLX_VideoSceneEdit* second = nullptr;
    EXPECT_EQ(model->CreateSceneEditor(device, second), NLX_STATUS_BUSY);
    EXPECT_EQ(second, nullptr);
    // An editor without a pipeline still reports -1, but the request to run is now accepted.
    EXPECT_EQ(model->GetVideoState(device, state), NLX_STATUS_OK);
    EXPECT_EQ(state, -1);
    EXPECT_EQ(model->SetVideoState(device, NLX_VIDEO_REQUEST_RUN), NLX_STATUS_OK);
    EXPECT_EQ(model->ReleaseSceneEditor(device), NLX_STATUS_OK);
    // Creating again succeeds only because the release freed the device's one place; the second
    // attempt above got NLX_STATUS_BUSY.
    ASSERT_EQ(model->CreateSceneEditor(device, editor), NLX_STATUS_OK);
}

TEST_F(ModelVideoTest, TheDisplayIsSharedUntilItIsRecreated) {
    NLX_VideoDisplayD3D* first = nullptr;
    NLX_VideoDisplayD3D* again = nullptr;
    ASSERT_EQ(model->GetDisplay(first, false), NLX_STATUS_OK);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(model->GetDisplay(again, false), NLX_STATUS_OK);
    EXPECT_EQ(again, first);
    // A recreated display is initialised afresh (it may take the old one's
    // address) and is the one handed out from then on.
    NLX_VideoDisplayD3D* fresh = nullptr;
    // Pointers from earlier calls are not used after a recreation: first is left alone and again
    // is fetched anew before it is compared.
    ASSERT_EQ(model->GetDisplay(fresh, true), NLX_STATUS_OK);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh->GetRenderSystem(), nullptr);
    ASSERT_EQ(model->GetDisplay(again, false), NLX_STATUS_OK);
    EXPECT_EQ(again, fresh);
}

TEST_F(ModelVideoTest, TheClipboardGetsTheVideoAddressWithoutItsCredentials) {
    NLX_Camera* device = OpenCamera();
    NLX_DeviceRecord* record = nullptr;
    ASSERT_EQ(model->GetDeviceRecord(device, record), NLX_STATUS_OK);
    record->videoUrl = L"rtsp://op:pw@127.0.0.1:8554/q";
    ASSERT_EQ(model->CopyVideoUrl(device), NLX_STATUS_OK);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdWString(), L"rtsp://127.0.0.1:8554/q");
    // The password must not reach the log either.
    EXPECT_FALSE(log.Contains(L"pw@"));
}

}  // namespace
