/*
 * Shows the open device's live video in a dockable view and turns commands, model events and
 * visibility changes into work on three linked objects: a render device, a scene editor and a
 * video pipeline. OnModelAttached creates the render device, SetCamera gets a scene for the open
 * device, and BuildPipeline joins both with the selected stream. The pipeline and scene are
 * borrowed from the model and handed back to it, the pipeline before the scene and the scene
 * before the render device. Starting and stopping from commands, the visibility timer and restarts
 * meet in StartVideo and StopVideo, while UpdateShownLabels brings the scene's overlays in line
 * with the label mode.
 */
#include "quendrel/dialogs/video/VideoDialog.h"

#include <QImage>
#include <algorithm>
#include <vector>

#include "camera/Camera.h"
#include "camera/CameraQuillarborVideo.h"
#include "camera/OverlayDisplayAssignment.h"
#include "core/Format.h"
#include "core/Log.h"
#include "core/SettingsQuendrel.h"
#include "core/SourceFile.h"
#include "core/UserTexts.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesVideo.h"
#include "deviceprops/DevicePropertiesVideoStreaming.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/MonitorList.h"
#include "platform/ui/Template.h"
#include "platform/ui/VideoHostWidget.h"
#include "platform/ui/VideoTextEdit.h"
#include "quendrel/dialogs/video/EditVideoOverlayDisplayDialog.h"
#include "quendrel/dialogs/video/VideoMenuItems.h"
#include "quendrel/dialogs/video/VideoWindow.h"
#include "quendrel/shell/ModelController.h"
#include "quendrel/shell/ModelEvent.h"
#include "quendrel/shell/QuendrelModel.h"
#include "script/DeviceScript.h"
#include "video-pipeline/ProgramResources.h"
#include "video-pipeline/VideoDeviceD3D.h"
#include "video-pipeline/VideoPipeline.h"
#include "video-pipeline/VideoSceneEdit.h"

namespace {

using D = NLX_VideoDialog;

constexpr int32_t kFeatureVideo = 9;
constexpr int32_t kStartErrorTitle = 199;
// DisplayOnMonitor refuses indexes from this value up, so valid monitor indexes are 0 to 7.
constexpr size_t kMaxMonitorItems = 8;

// Property codes: an output's resolution, an output's and a compositor
// cell's label list.
constexpr int32_t kPropertyResolution = 18;
constexpr int32_t kPropertyOutputLabels = 34;
constexpr int32_t kPropertyCellLabels = 242;
// Setting codes that change the picture, and the default zoom speed.
constexpr int32_t kSettingsRepaint[] = {1, 9, 10, 25};
constexpr int32_t kSettingZoomSpeed = 4;
// Model settings: the open device, its displayed stream, its label display.
constexpr int32_t kModelSettingDevice = 0;
constexpr int32_t kModelSettingStream = 7;
constexpr int32_t kModelSettingLabels = 8;

// Label display modes.
constexpr int32_t kLabelsNone = 0;
// The stream mode follows the list of the selected stream and ignores the index stored with the
// mode. The target mode needs that index to pick a video output or compositor cell.
constexpr int32_t kLabelsAll = 1;
constexpr int32_t kLabelsStream = 2;
constexpr int32_t kLabelsTarget = 3;

// ToggleMotorPower looks up a burn-in script by this name and prefers it to the direct device
// command.
constexpr wchar_t kTubeAlignment[] = L"Tube Alignment";

// The size is in dialog units. OnInitDialog converts the same numbers to pixels for the first size
// of the video widget, so the two stay in step.
const ui::DialogTemplate kTemplate{L"Video", {}, 144, 108};

constexpr ui::ToolBarTemplate kButtons[] = {
    {D::kPlay},
    {D::kStop},
    {0},
    {D::kStreamOverTcp},
    {0},
    {D::kToggleEditMode},
    {33299},
    {0},
    {32835},
    {33270},
    {33271},
    {0},
    {32961},
    {0},
    {32910},
    {32960},
    {33222},
    {0},
    {33224},
    {0},
    {D::kStatistics},
    {D::kLowPower},
};
// Both lists repeat ids from kButtons, because CreateToolBar sets the drop-down style by id after
// loading the buttons. An id changed in one place has to change in the other.
constexpr int kWholeDropDowns[] = {33270, 33271};
constexpr int kSplitDropDowns[] = {32910, 32960, 33222, 33224, 33299};

// Can be null, so callers test the result before they read or write a setting.
NLX_SettingsQuendrel* Settings() {
    return NLX_SettingsQuendrel::Instance();
}

// Writes the settings out at once. The stream-over-TCP and monitor commands use it; the statistics
// and low-power toggles change only the value in memory.
void SaveSettings() {
    if (NLX_SettingsQuendrel* settings = Settings())
        NLX_TRACED(settings->Save());
}

// A broadcast target, or the all-ones address of a device never connected.
bool HasBroadcastAddress(const NLX_Camera& device) {
    // Without link parameters there is no address to judge, and the device counts as having no
    // broadcast address.
    const NLX_CameraLinkParams* link = device.GetLinkParams();
    if (link == nullptr)
        return false;
    const NLX_Address address = link->GetAddress();
    return address.IsIpBroadcast() || address.GetIpv4() == 0xFFFFFFFFu;
}

// The label list of the target of the device's video group.
bool TargetLabels(NLX_Camera& device, int32_t index, NLX_OverlayObjectIdList& labels) {
    // Builds a fresh assignment from the device at each call, so the index is checked against the
    // targets it has now. On failure the caller's list stays untouched.
    NLX_OverlayDisplayAssignment assignment;
    if (assignment.Build(&device) != NLX_STATUS_OK || index < 0 ||
        static_cast<size_t>(index) >= assignment.targets.size())
        return false;
    labels = assignment.targets[static_cast<size_t>(index)].shown;
    return true;
}

// The label list of the index-th encoder stream.
bool StreamLabels(NLX_Camera& device, int32_t index, NLX_OverlayObjectIdList& labels) {
    NLX_DeviceProperties* properties = device.GetDeviceProperties();
    NLX_DevicePropertiesVideo* video = properties != nullptr ? properties->GetVideo() : nullptr;
    if (video == nullptr || index < 0)
        return false;
    const NLX_DevicePropertiesVideoStreaming* stream =
        video->GetStream(static_cast<uint32_t>(index));
    if (stream == nullptr)
        return false;
    // A target belongs to the stream when its output pointer is the very object GetStream
    // returned. Position in the target list does not matter, and targets without an output are
    // passed over.
    for (const NLX_OverlayDisplayTarget& target : NLX_OverlayDisplayTargetsOf(*video))
        if (target.output != nullptr && target.output == stream) {
            labels = target.shown;
            return true;
        }
    return false;
}

}  // namespace

// The commands are registered here, before OnInitDialog creates the toolbar that is given the
// command map.
NLX_VideoDialog::NLX_VideoDialog(QWidget* parent)
    : NLX_ModelViewDialog(kTemplate, parent),
      m_videoWindow(std::make_unique<NLX_VideoWindow>(*this)) {
    AddCommands();
}

NLX_VideoDialog::~NLX_VideoDialog() {
    // The detach has to run in this destructor. Once the base class destructor is running, virtual
    // calls no longer reach the OnModelDetached of this class and its members are gone.
    AttachModel(nullptr, nullptr);
}

bool NLX_VideoDialog::OnInitDialog() {
    NLX_ModelViewDialog::OnInitDialog();
    ui::VideoHostWidget& widget = m_videoWindow->GetWidget();
    // The widget needs its size before CreateToolBar runs, since that method reads the geometry
    // and cuts the toolbar's strip from it.
    widget.setGeometry(QRect(0, 0, ui::DialogUnitsToPixelsX(*this, kTemplate.width),
                             ui::DialogUnitsToPixelsY(*this, kTemplate.height)));
    CreateToolBar();
    Geometry::CConstraint window;
    window.ParseConstraint("CX+CY");
    AddConstraint(NLX_IDC_VIDEO_WINDOW, window, this);
    // CreateToolBar leaves the pointer null when its bitmap cannot be loaded. The dialog then
    // works without a bar, and the video widget keeps the full area.
    if (m_toolBar != nullptr) {
        Geometry::CConstraint bar;
        bar.ParseConstraint("CX+Y");
        AddConstraint(kToolBarId, bar, this);
    }
    return true;
}

// Loads the button strip from the program's resources, then places the bar along the bottom edge
// and shrinks the video widget to end where the bar starts.
void NLX_VideoDialog::CreateToolBar() {
    const uint8_t* bytes = nullptr;
    size_t count = 0;
    QImage strip;
    if (!NLX_FindResourceBitmap(NLX_RESOURCE_TOOLBAR_VIDEO, bytes, count) ||
        !strip.loadFromData(bytes, static_cast<int>(count)))
        return;
    m_toolBar = new NLX_ModelViewDialogToolBar(kToolBarId, QString(), Commands(), this, this);
    m_toolBar->RemoveBarStyle(NLX_BAR_STYLE_BORDER_BOTTOM);
    m_toolBar->SetGripper(false);
    m_toolBar->SetBorders(false);
    m_toolBar->Load(kButtons, strip);
    for (int id : kWholeDropDowns) m_toolBar->SetButtonDropDown(id, true, true);
    for (int id : kSplitDropDowns) m_toolBar->SetButtonDropDown(id, true, false);
    AddControl(kToolBarId, m_toolBar);
    ui::VideoHostWidget& widget = m_videoWindow->GetWidget();
    const QRect video = widget.geometry();
    const int height = m_toolBar->GetButtonsExtent().height();
    // The left margin serves as the bottom margin too. With a dialog 300 pixels high, a left edge
    // of 0 and a bar 26 high, bottom is 300, the bar starts at 274 and the video gets the 274
    // pixels above it.
    const int bottom = rect().height() - video.left();
    m_toolBar->setGeometry(QRect(video.left(), bottom - height, video.width(), height));
    // The lower limit of 0 keeps a dialog shorter than the bar from giving the widget a negative
    // height.
    widget.setGeometry(QRect(video.left(), video.top(), video.width(),
                             std::max(0, bottom - height - video.top())));
    m_toolBar->raise();
    m_toolBar->show();
}

// ---- model attachment

void NLX_VideoDialog::CreateRenderDevice(NLX_QuendrelModel& model) {
    // Makes up to two attempts: first with the display the model already has, then with one
    // reloaded by passing true. If both fail m_device is null, and SetCamera then creates no
    // scene.
    m_display = nullptr;
    if (model.GetDisplay(m_display, false) != NLX_STATUS_OK || m_display == nullptr) {
        m_display = nullptr;
        return;
    }
    NLX_WindowHandle window = &m_videoWindow->GetWidget();
    if (m_display->CreateDevice(window, m_device) == NLX_STATUS_OK)
        return;
    NLX_LOG(NLX_LOG_ERROR, L"Failed to create Direct3D device ; reloading D3D and trying again");
    // Whatever the failed attempt left in m_device is dropped before the display it came from is
    // reloaded.
    m_device.reset();
    if (model.GetDisplay(m_display, true) != NLX_STATUS_OK || m_display == nullptr) {
        m_display = nullptr;
        return;
    }
    if (NLX_Status status = m_display->CreateDevice(window, m_device); status != NLX_STATUS_OK) {
        NLX_TRACE(status);
        m_device.reset();
    }
}

NLX_Status NLX_VideoDialog::OnModelAttached(NLX_QuendrelModel* model) {
    NLX_Status status = NLX_ModelViewDialog::OnModelAttached(model);
    // The render device comes first because SetScene and SetCamera below both use it.
    CreateRenderDevice(*model);
    m_videoWindow->SetScene(nullptr, m_device.get(), nullptr);
    if (NLX_SettingsQuendrel* settings = Settings())
        m_videoWindow->SetFullScreenMonitorName(settings->fullscreenMonitor.value);
    model->GetVideoStateEventSource().AddSink(&GetModelView());
    // A device may be open already when the view is attached, and no setting event would announce
    // it, so it is taken over here.
    SetCamera(model->GetCamera());
    return status;
}

NLX_Status NLX_VideoDialog::OnModelDetached(NLX_QuendrelModel* model) {
    NLX_Status status = NLX_ModelViewDialog::OnModelDetached(model);
    // Teardown runs from user to used: the pipeline was built on the scene and the render device,
    // and the window draws the scene, so both let go before the scene is released and the render
    // device destroyed.
    ReleasePipeline();
    m_videoWindow->SetScene(nullptr, nullptr, nullptr);
    // Whichever device the scene is of: its textures are the render
    // device's and go before it.
    if (NLX_Camera* device = SceneDevice())
        NLX_TRACED(model->ReleaseSceneEditor(device));
    m_scene = nullptr;
    if (m_display != nullptr && m_device != nullptr)
        NLX_TRACED(m_display->DestroyDevice(m_device));
    m_device.reset();
    m_display = nullptr;
    model->GetVideoStateEventSource().RemoveSink(&GetModelView());
    return status;
}

// Moves the view to another device, or to none when device is null. Pipeline, window and scene of
// the former device are let go in that order before a new scene is requested, and video is not
// started here.
NLX_Status NLX_VideoDialog::SetCamera(NLX_Camera* device) {
    // Repeated notices for the device already shown must not tear down its running video.
    if (m_scene != nullptr && m_scene->GetCamera() == device)
        return NLX_STATUS_OK;
    ReleasePipeline();
    m_videoWindow->SetScene(nullptr, m_device.get(), nullptr);
    NLX_QuendrelModel* model = GetModel();
    if (m_scene != nullptr && m_scene->GetCamera() != nullptr && model != nullptr)
        NLX_TRACED(model->ReleaseSceneEditor(m_scene->GetCamera()));
    m_scene = nullptr;
    NLX_Status status = NLX_STATUS_OK;
    // Without a render device no scene is made. m_scene then stays null, which also keeps the Play
    // command disabled.
    if (device != nullptr && m_device != nullptr && model != nullptr) {
        status = model->CreateSceneEditor(device, m_scene);
        if (status == NLX_STATUS_OK && m_scene != nullptr) {
            m_videoWindow->SetScene(m_scene, m_device.get(), device);
            m_scene->SetTextEditorFactory(ui::VideoTextEditorFactory());
        } else {
            m_scene = nullptr;
        }
    }
    // A new scene knows nothing yet of the label mode chosen for its device. With no scene this
    // call returns at once.
    UpdateShownLabels();
    return status;
}

// ---- video

NLX_Camera* NLX_VideoDialog::OpenDevice() const {
    NLX_QuendrelModel* model = GetModel();
    return model != nullptr ? model->GetCamera() : nullptr;
}

// Can differ from OpenDevice: it is null while there is no scene, and it stays the former device
// until SetCamera has handled a change. Code that works on the scene or its labels uses this one.
NLX_Camera* NLX_VideoDialog::SceneDevice() const {
    return m_scene != nullptr ? m_scene->GetCamera() : nullptr;
}

bool NLX_VideoDialog::SupportsVideo() const {
    NLX_Camera* device = OpenDevice();
    return device != nullptr && device->IsFeatureSupported(kFeatureVideo);
}

// Having no pipeline counts as startable, because StartVideo builds one when needed. A stopped or
// paused pipeline is reused.
bool NLX_VideoDialog::CanStart() const {
    if (m_pipeline == nullptr)
        return true;
    const int32_t state = m_pipeline->GetState();
    return state == NLX_VIDEO_STATE_STOPPED || state == NLX_VIDEO_STATE_PAUSED;
}

// Starting counts as streaming, so a change of stream or transport during start-up also leads to a
// restart.
bool NLX_VideoDialog::IsStreaming() const {
    if (m_pipeline == nullptr)
        return false;
    const int32_t state = m_pipeline->GetState();
    return state == NLX_VIDEO_STATE_STARTING || state == NLX_VIDEO_STATE_RUNNING;
}

// The model owns the pipeline, so it is handed back and never deleted here. The pointer is cleared
// even if the release reports an error, and calling this with no pipeline does nothing.
void NLX_VideoDialog::ReleasePipeline() {
    NLX_QuendrelModel* model = GetModel();
    if (m_pipeline == nullptr || model == nullptr)
        return;
    ui::WaitCursor wait;
    NLX_TRACED(model->ReleaseVideoPipeline(m_pipeline));
    m_pipeline = nullptr;
}

// Creates the pipeline without running it; the callers request the run state themselves. An
// existing pipeline is an error, so it has to be released first.
NLX_Status NLX_VideoDialog::BuildPipeline() {
    if (m_pipeline != nullptr)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    NLX_QuendrelModel* model = GetModel();
    NLX_Camera* device = OpenDevice();
    if (model == nullptr || device == nullptr)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    NLX_VideoSourceRequest request;
    // The stream index and the unicast flag are read once, at build time. A later change of
    // selection reaches the video only through a new pipeline, which is why SelectStream stops and
    // starts.
    if (NLX_Status status =
            model->GetSelectedVideoStream(device, request.streamIndex, request.unicast);
        status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // The result goes to a local first, so m_pipeline stays null when building fails and a later
    // start can try again.
    NLX_VideoPipeline* pipeline = nullptr;
    if (NLX_Status status =
            model->BuildVideoPipeline(device, m_device.get(), m_scene, request, pipeline);
        status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    m_pipeline = pipeline;
    ApplySceneSettings();
    return NLX_STATUS_OK;
}

// Copies the stored grid, statistics and decoder settings into the scene and the new pipeline. The
// scene may be missing, but m_pipeline must be set; BuildPipeline assigns it just before the call.
void NLX_VideoDialog::ApplySceneSettings() {
    NLX_SettingsQuendrel* settings = Settings();
    if (settings == nullptr)
        return;
    if (m_scene != nullptr) {
        m_scene->ShowGrid(settings->videoGrid.value != 0, false);
        m_scene->SetGridLineCounts(settings->videoGridCX.value, settings->videoGridCY.value, false);
        m_scene->SetGridMargins(
            settings->videoGridActionSafeCX.value, settings->videoGridActionSafeCY.value,
            settings->videoGridTitleSafeCX.value, settings->videoGridTitleSafeCY.value, false);
        m_scene->SetBorderMode(settings->videoGridBorder.value, false);
        m_scene->ShowStatistics(settings->videoShowStats.value != 0);
    }
    m_pipeline->SetLowPower(settings->videoLowPower.value != 0);
    m_pipeline->SetHardwareDecode(settings->videoHwAccelDecode.value != 0);
}

// Ignored while the dialog is hidden, so a delayed start that arrives after hiding has no effect.
// The user sees an error only when the pipeline cannot be built; a failed run request is just
// traced.
void NLX_VideoDialog::StartVideo() {
    if (!isVisible())
        return;
    NLX_QuendrelModel* model = GetModel();
    if (model == nullptr)
        return;
    ui::WaitCursor wait;
    if (m_pipeline == nullptr) {
        if (NLX_Status status = BuildPipeline(); status != NLX_STATUS_OK) {
            NLX_TRACE(status);
            NLX_ShowStatusErrorId(kStartErrorTitle, status);
            return;
        }
    }
    NLX_TRACED(model->SetPipelineState(m_pipeline, NLX_VIDEO_REQUEST_RUN));
}

// Stopping also gives the pipeline back, so the next StartVideo builds a new one from the stream
// selection and settings of that moment.
void NLX_VideoDialog::StopVideo() {
    NLX_QuendrelModel* model = GetModel();
    if (m_pipeline == nullptr || model == nullptr)
        return;
    ui::WaitCursor wait;
    NLX_TRACED(model->SetPipelineState(m_pipeline, NLX_VIDEO_REQUEST_STOP));
    ReleasePipeline();
}

void NLX_VideoDialog::SelectStream(int32_t index, bool unicast) {
    NLX_ModelController* controller = GetController();
    NLX_Camera* device = OpenDevice();
    if (controller == nullptr || device == nullptr)
        return;
    // The selection is stored before the restart below, because BuildPipeline reads it back from
    // the model.
    NLX_TRACED(controller->SetSelectedVideoStream(device, index, unicast, &GetModelView()));
    UpdateShownLabels();
    if (IsStreaming()) {
        StopVideo();
        StartVideo();
    }
}

// Works out which overlay objects the scene shows from the label mode of its device. For example,
// mode 3 with index 2 takes the list of the third target. If the mode is unknown or the list
// cannot be found, the method returns early and the scene keeps what it showed before.
void NLX_VideoDialog::UpdateShownLabels() {
    NLX_ModelController* controller = GetController();
    NLX_Camera* device = SceneDevice();
    if (controller == nullptr || device == nullptr)
        return;
    int32_t index = 0;
    int32_t mode = 0;
    if (controller->GetLabelDisplay(device, index, mode) != NLX_STATUS_OK)
        return;
    NLX_OverlayObjectIdList labels;
    switch (mode) {
        // The list stays empty, and passing it on below clears the shown overlays.
        case kLabelsNone:
            break;
        case kLabelsAll:
            labels.SetAll();
            break;
        case kLabelsStream: {
            int32_t stream = 0;
            bool unicast = false;
            if (controller->GetSelectedVideoStream(device, stream, unicast) != NLX_STATUS_OK ||
                !StreamLabels(*device, stream, labels))
                return;
            break;
        }
        case kLabelsTarget:
            if (!TargetLabels(*device, index, labels))
                return;
            break;
        default:
            return;
    }
    // The ids are held in a deque while the scene takes a vector, hence the copy.
    const std::deque<int32_t>& ids = labels.GetIds();
    m_scene->SetShownOverlays(std::vector<int32_t>(ids.begin(), ids.end()));
    m_videoWindow->GetWidget().update();
}

// ---- visibility

void NLX_VideoDialog::OnComponentVisible(bool visible) {
    // Showing or hiding only notes a command and starts a timer, and the work is done when it runs
    // out. If the view is hidden and shown again within the delay, the 0 is replaced by 1 and the
    // running pipeline is kept.
    NLX_ModelViewDialog::OnComponentVisible(visible);
    NLX_Camera* device = OpenDevice();
    if (device == nullptr || m_scene == nullptr)
        return;
    if (visible) {
        // Automatic start is skipped when a start is already noted for an existing pipeline, when
        // the device has no video or is not in its normal mode, when the user pressed Stop, or
        // when the address is a broadcast one and so names no single device.
        if ((m_pipeline != nullptr && m_pendingCommand == 1) ||
            !device->IsFeatureSupported(kFeatureVideo) ||
            !NLX_IsNormalDeviceMode(device->GetDeviceMode()) || !m_autoPlay ||
            HasBroadcastAddress(*device))
            return;
        m_pendingCommand = 1;
    } else {
        m_pendingCommand = 0;
    }
    // Restarting the timer measures the delay from the latest change, so a quick series of changes
    // leads to one command.
    KillTimer(kVisibilityTimer);
    SetTimer(kVisibilityTimer, kVisibilityDelayMs);
}

void NLX_VideoDialog::OnTimer(uintptr_t id) {
    if (id != kVisibilityTimer) {
        NLX_ModelViewDialog::OnTimer(id);
        return;
    }
    // The timer would repeat, so it is stopped at its first tick. The command then travels as
    // wParam to OnAppMessage, where 0 stops and 1 starts the video.
    KillTimer(kVisibilityTimer);
    PostAppMessage(kVideoCommandMessage, m_pendingCommand);
}

intptr_t NLX_VideoDialog::OnAppMessage(uint32_t message, intptr_t wParam, intptr_t lParam) {
    if (message != kVideoCommandMessage)
        return NLX_ModelViewDialog::OnAppMessage(message, wParam, lParam);
    if (wParam == 0)
        StopVideo();
    else if (wParam == 1)
        StartVideo();
    else
        NLX_LOG(NLX_LOG_ERROR, L"VideoDialog - Unhandled video command: %d",
                static_cast<int32_t>(wParam));
    return 0;
}

// ---- model events

void NLX_VideoDialog::LogOtherPipeline() {
    NLX_LOG(NLX_LOG_DEV, L"Video window already exists. Video not found for window %p",
            static_cast<const void*>(this));
}

// Lets the model ask the view to drop its pipeline (value 0) or to build and run one (value 1).
// Events of another kind are ignored, and those for another pipeline are only logged.
NLX_Status NLX_VideoDialog::OnCameraVideoStateEvent(NLX_ModelCameraVideoStateEvent& event) {
    if (event.kind != 0)
        return NLX_STATUS_OK;
    NLX_QuendrelModel* model = GetModel();
    if (model == nullptr)
        return NLX_STATUS_OK;
    ui::WaitCursor wait;
    // Two null pointers also match. That is how a start request without a pipeline reaches a view
    // that has none yet, the one case in which the branch for value 1 builds.
    const bool ours = event.pipeline == m_pipeline;
    if (event.value == 0) {
        if (!ours)
            LogOtherPipeline();
        else if (m_pipeline != nullptr)
            ReleasePipeline();
    } else if (event.value == 1) {
        if (!ours) {
            LogOtherPipeline();
        } else if (m_pipeline == nullptr) {
            if (NLX_Status status = BuildPipeline(); status != NLX_STATUS_OK)
                NLX_TRACE(status);
            else
                NLX_TRACED(model->SetPipelineState(m_pipeline, NLX_VIDEO_REQUEST_RUN));
        }
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoDialog::OnCameraPropertyEvent(NLX_ModelCameraPropertyEvent& event) {
    if (event.code == kPropertyResolution) {
        // While video is streaming the scene is left alone; otherwise it is given the camera again
        // so that it can take up the new resolution.
        if (!IsStreaming() && m_scene != nullptr)
            NLX_TRACED(m_scene->SetCamera(event.camera));
    } else if (event.code == kPropertyOutputLabels || event.code == kPropertyCellLabels) {
        UpdateShownLabels();
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoDialog::OnCameraSettingEvent(NLX_ModelCameraSettingEvent& event) {
    for (int32_t code : kSettingsRepaint)
        if (event.code == code)
            m_videoWindow->GetWidget().update();
    if (event.code == kSettingZoomSpeed)
        m_videoWindow->RefreshZoomSpeedDefault();
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoDialog::OnSettingEvent(NLX_ModelSettingEvent& event) {
    // SetCamera returns early if the scene already belongs to the open device, so a repeated event
    // costs nothing.
    if (event.setting == kModelSettingDevice)
        SetCamera(OpenDevice());
    else if (event.setting == kModelSettingStream || event.setting == kModelSettingLabels)
        UpdateShownLabels();
    return NLX_STATUS_OK;
}

// ---- commands

void NLX_VideoDialog::AddCommands() {
    ui::CommandMap& map = Commands();
    map.On(kPlay, [this] {
        // Play and Stop also record the user's wish, which OnComponentVisible reads: after Stop,
        // hiding and showing the view does not bring the video back. The toggle command leaves the
        // wish as it is.
        m_autoPlay = true;
        StartVideo();
    });
    map.OnUpdate(kPlay, [this](ui::CommandUpdate& update) {
        update.Enable(m_scene != nullptr && SupportsVideo() && CanStart());
    });
    map.On(kStop, [this] {
        m_autoPlay = false;
        StopVideo();
    });
    map.OnUpdate(kStop, [this](ui::CommandUpdate& update) {
        update.Enable(m_scene != nullptr && m_pipeline != nullptr &&
                      m_pipeline->GetState() != NLX_VIDEO_STATE_STOPPED);
    });
    map.On(kTogglePlay, [this] {
        if (!SupportsVideo())
            return;
        if (CanStart())
            StartVideo();
        else
            StopVideo();
    });
    // The item stays enabled in every state because the handler itself checks for video support.
    map.OnUpdate(kTogglePlay, [](ui::CommandUpdate& update) { update.Enable(); });
    map.On(kStreamOverTcp, [this] { ToggleStreamOverTcp(); });
    map.OnUpdate(kStreamOverTcp, [this](ui::CommandUpdate& update) {
        NLX_SettingsQuendrel* settings = Settings();
        update.SetCheck(settings != nullptr && settings->streamOverTCP.value != 0 ? 1 : 0);
        update.Enable(OpenDevice() != nullptr);
    });
    map.On(kStatistics, [this] { ToggleStatistics(); });
    map.OnUpdate(kStatistics, [this](ui::CommandUpdate& update) {
        update.Enable(m_scene != nullptr);
        update.SetCheck(m_scene != nullptr && m_scene->IsStatisticsShown() ? 1 : 0);
    });
    map.On(kLowPower, [this] { ToggleLowPower(); });
    map.OnUpdate(kLowPower, [this](ui::CommandUpdate& update) {
        NLX_SettingsQuendrel* settings = Settings();
        // A live pipeline knows its real state, so it is asked first. The stored setting stands in
        // only while there is none.
        const bool on = m_pipeline != nullptr
                            ? m_pipeline->IsLowPower()
                            : settings != nullptr && settings->videoLowPower.value;
        update.Enable();
        update.SetCheck(on ? 1 : 0);
    });
    AddStreamCommands();
    AddLabelCommands();
    AddDisplayCommands();
    AddOverlayCommands();
    AddMenuCommands();
}

void NLX_VideoDialog::AddStreamCommands() {
    ui::CommandMap& map = Commands();
    const auto hasDevice = [this](ui::CommandUpdate& update) {
        update.Enable(OpenDevice() != nullptr);
    };
    map.On(kPreviousStream, [this] {
        if (GetController() != nullptr && OpenDevice() != nullptr)
            NLX_TRACED(GetController()->SelectPreviousVideoStream(OpenDevice()));
    });
    map.OnUpdate(kPreviousStream, hasDevice);
    map.On(kNextStream, [this] {
        if (GetController() != nullptr && OpenDevice() != nullptr)
            NLX_TRACED(GetController()->SelectNextVideoStream(OpenDevice()));
    });
    map.OnUpdate(kNextStream, hasDevice);
    // Each stream's multicast item and its unicast item.
    for (int32_t index = 0; index <= kStreamLast - NLX_ID_STREAM_FIRST; ++index)
        for (bool unicast : {false, true}) {
            // The offset from the first id of either range is the stream index, so index 2 gives
            // the third multicast item and the third unicast item. The handlers capture index and
            // flag by value because they outlive the loop.
            const int command =
                (unicast ? NLX_ID_STREAM_UNICAST_FIRST : NLX_ID_STREAM_FIRST) + index;
            map.On(command, [this, index, unicast] { SelectStream(index, unicast); });
            map.OnUpdate(command, [this, index, unicast](ui::CommandUpdate& update) {
                int32_t shown = -1;
                bool flag = false;
                NLX_ModelController* controller = GetController();
                NLX_Camera* device = OpenDevice();
                // Index and flag must both match, so at most one of a stream's two items is
                // checked.
                const bool on =
                    controller != nullptr && device != nullptr &&
                    controller->GetSelectedVideoStream(device, shown, flag) == NLX_STATUS_OK &&
                    shown == index && flag == unicast;
                update.Enable(device != nullptr);
                update.SetCheck(on ? 1 : 0);
            });
        }
    map.On(kCopyVideoUrl, [this] {
        if (GetModel() != nullptr && OpenDevice() != nullptr)
            NLX_TRACED(GetModel()->CopyVideoUrl(OpenDevice()));
    });
    map.OnUpdate(kCopyVideoUrl, hasDevice);
    map.On(kToggleMotorPower, [this] { ToggleMotorPower(); });
    map.OnUpdate(kToggleMotorPower, [this](ui::CommandUpdate& update) {
        // GetModel needs no test of its own: OpenDevice returns null without a model, and the &&
        // then stops before the call.
        update.Enable(OpenDevice() != nullptr && GetModel()->IsFactoryMode());
    });
}

void NLX_VideoDialog::SetLabelMode(int32_t mode, int32_t index) {
    NLX_ModelController* controller = GetController();
    NLX_Camera* device = SceneDevice();
    if (controller == nullptr || device == nullptr)
        return;
    NLX_TRACED(controller->SetLabelDisplay(device, index, mode, &GetModelView()));
    // UpdateShownLabels returns before its repaint when the target's list cannot be read, so the
    // target mode asks for a repaint here in any case.
    if (mode == kLabelsTarget)
        m_videoWindow->GetWidget().update();
    UpdateShownLabels();
}

void NLX_VideoDialog::AddLabelCommands() {
    ui::CommandMap& map = Commands();
    struct Mode {
        int id;
        int32_t mode;
        int32_t index;
    };
    std::vector<Mode> modes = {{kShowAllLabels, kLabelsAll, 0},
                               {kShowNoLabels, kLabelsNone, 0},
                               {kShowStreamLabels, kLabelsStream, 0}};
    // The target index is the distance from the first id: the fourth item carries index 3, which
    // UpdateShownLabels later uses on the target list.
    for (int id = NLX_ID_LABEL_TARGET_FIRST; id <= kLabelTargetLast; ++id)
        modes.push_back({id, kLabelsTarget, id - NLX_ID_LABEL_TARGET_FIRST});
    for (const Mode& mode : modes) {
        // Each handler copies its entry, since the local vector is gone when AddLabelCommands
        // returns.
        map.On(mode.id, [this, mode] { SetLabelMode(mode.mode, mode.index); });
        map.OnUpdate(mode.id, [this, mode](ui::CommandUpdate& update) {
            NLX_ModelController* controller = GetController();
            NLX_Camera* device = SceneDevice();
            int32_t index = 0;
            int32_t current = -1;
            if (controller == nullptr || device == nullptr ||
                controller->GetLabelDisplay(device, index, current) != NLX_STATUS_OK) {
                update.Enable(false);
                return;
            }
            update.Enable();
            // The index counts only for the target mode. For the other modes the stored index may
            // hold any value and the item is still checked.
            update.SetCheck(
                current == mode.mode && (mode.mode != kLabelsTarget || index == mode.index) ? 1
                                                                                            : 0);
        });
    }
    map.On(kEditLabelDisplay, [this] { EditLabelDisplay(); });
    map.OnUpdate(kEditLabelDisplay,
                 [this](ui::CommandUpdate& update) { update.Enable(SceneDevice() != nullptr); });
}

void NLX_VideoDialog::AddDisplayCommands() {
    ui::CommandMap& map = Commands();
    map.On(kToggleEditMode, [this] { ToggleEditMode(); });
    map.OnUpdate(kToggleEditMode, [this](ui::CommandUpdate& update) {
        const bool fullScreen = m_videoWindow->IsFullScreen();
        update.Enable(m_scene != nullptr && !fullScreen);
        NLX_Camera* device = SceneDevice();
        update.SetCheck(
            device != nullptr && GetModel() != nullptr && GetModel()->GetSceneEditMode(device) ? 1
                                                                                               : 0);
    });
    map.On(kFullScreen, [this] {
        if (m_videoWindow->IsFullScreen())
            m_videoWindow->LeaveFullScreen();
        else
            m_videoWindow->EnterFullScreen(nullptr);
    });
    map.OnUpdate(kFullScreen, [](ui::CommandUpdate& update) { update.Enable(); });
    for (int id = kMonitorFirst; id <= kMonitorLast; ++id) {
        const int index = id - kMonitorFirst;
        map.On(id, [this, index] { DisplayOnMonitor(index); });
        map.OnUpdate(id, [this, index](ui::CommandUpdate& update) {
            // The monitor list is read anew at each update, so the check mark follows monitors
            // that are connected or removed. An index past the end leaves the item unchecked.
            NLX_MonitorList monitors;
            NLX_MonitorRecord record;
            const bool on = monitors.Refresh() == NLX_STATUS_OK &&
                            static_cast<size_t>(index) < monitors.GetCount() &&
                            monitors.GetAt(static_cast<size_t>(index), record) == NLX_STATUS_OK &&
                            IsFullScreenOn(record.deviceName);
            update.Enable();
            update.SetCheck(on ? 1 : 0);
        });
    }
    map.On(kMainMonitor, [this] { DisplayOnMainMonitor(); });
    map.OnUpdate(kMainMonitor, [this](ui::CommandUpdate& update) {
        NLX_MonitorRecord current;
        bool on = false;
        // The item is checked when full screen is on the monitor that holds the main window at
        // this moment, so moving the main window can change the mark.
        if (m_videoWindow->GetFullScreenMonitor(current)) {
            NLX_MonitorRecord main;
            on = NLX_MonitorOfWindow(m_videoWindow->GetMainWindow(), main) &&
                 main.deviceName == current.deviceName;
        }
        update.Enable();
        update.SetCheck(on ? 1 : 0);
    });
}

void NLX_VideoDialog::ToggleStreamOverTcp() {
    NLX_Camera* device = OpenDevice();
    NLX_SettingsQuendrel* settings = Settings();
    if (device == nullptr || settings == nullptr)
        return;
    // Any nonzero value becomes 0, and 0 becomes 1.
    settings->streamOverTCP.value = settings->streamOverTCP.value != 0 ? 0 : 1;
    SaveSettings();
    if (NLX_CameraLinkParams* link = device->GetLinkParams())
        link->SetVideoStreamOption(settings->streamOverTCP.value != 0);
    // The link has the new option by now. Running video is stopped and rebuilt so that the new
    // pipeline is created after the change.
    if (IsStreaming()) {
        StopVideo();
        StartVideo();
    }
}

void NLX_VideoDialog::ToggleStatistics() {
    if (m_scene == nullptr)
        return;
    // The scene's present state decides the new one, not the setting. The setting is updated to
    // match because ApplySceneSettings applies it again with each new pipeline.
    const bool on = !m_scene->IsStatisticsShown();
    m_scene->ShowStatistics(on);
    if (NLX_SettingsQuendrel* settings = Settings())
        settings->videoShowStats.value = on ? 1 : 0;
}

// Flips the state of the live pipeline if there is one, otherwise the stored setting, which
// ApplySceneSettings hands to the next pipeline. The setting ends up matching the result in both
// cases.
void NLX_VideoDialog::ToggleLowPower() {
    NLX_SettingsQuendrel* settings = Settings();
    bool on = false;
    if (m_pipeline != nullptr) {
        on = !m_pipeline->IsLowPower();
        NLX_TRACED(m_pipeline->SetLowPower(on));
    } else {
        on = settings == nullptr || settings->videoLowPower.value == 0;
    }
    if (settings != nullptr)
        settings->videoLowPower.value = on ? 1 : 0;
}

// The dialog edits a copy, and the device is written only after OK; Cancel leaves it unchanged.
// The shown labels are not refreshed here, but OnCameraPropertyEvent does so when a label property
// changes.
void NLX_VideoDialog::EditLabelDisplay() {
    NLX_Camera* device = SceneDevice();
    if (device == nullptr)
        return;
    NLX_OverlayDisplayAssignment settings;
    settings.cameraModel = device->GetCameraModel();
    if (NLX_Status status = settings.Build(device); status != NLX_STATUS_OK) {
        NLX_TRACE(status);
        return;
    }
    NLX_EditVideoOverlayDisplayWnd dialog(this);
    dialog.SetSettings(settings);
    if (dialog.DoModal() != NLX_IDOK)
        return;
    settings = dialog.GetSettings();
    NLX_TRACED(settings.Apply(device));
}

// Runs the burn-in script named by kTubeAlignment if the model finds one. Only when there is no
// such script, or no controller to run it, is the device's own toggle used.
void NLX_VideoDialog::ToggleMotorPower() {
    NLX_QuendrelModel* model = GetModel();
    NLX_ModelController* controller = GetController();
    NLX_Camera* device = OpenDevice();
    if (model == nullptr || device == nullptr)
        return;
    model->LoadBurnInScripts();
    const int32_t index = model->FindBurnInScript(kTubeAlignment);
    if (index >= 0 && controller != nullptr) {
        if (NLX_DeviceScript* script = model->GetBurnInScript(index))
            NLX_LOG(NLX_LOG_INFO, L"VideoDialog - Running burn-in script %s",
                    script->GetSourceName().c_str());
        NLX_TRACED(controller->RunScript(device, index));
        return;
    }
    NLX_TRACED(device->ToggleMotorPower());
}

void NLX_VideoDialog::ToggleEditMode() {
    NLX_Camera* device = SceneDevice();
    NLX_QuendrelModel* model = GetModel();
    // Same condition as the command's update handler: edit mode cannot be switched while the video
    // is full screen.
    if (device == nullptr || model == nullptr || m_videoWindow->IsFullScreen())
        return;
    NLX_TRACED(model->SetSceneEditMode(device, !model->GetSceneEditMode(device)));
    m_videoWindow->OnPtzModeEntered();
}

// False when the video is not full screen at all, so callers can use it as the test for whether a
// switch is needed.
bool NLX_VideoDialog::IsFullScreenOn(const std::wstring& deviceName) {
    NLX_MonitorRecord current;
    return m_videoWindow->GetFullScreenMonitor(current) && current.deviceName == deviceName;
}

void NLX_VideoDialog::DisplayOnMonitor(int index) {
    NLX_MonitorList monitors;
    NLX_MonitorRecord record;
    // The cast to an unsigned type turns a negative index into a huge one, so this single test
    // rejects both ends: -1 fails just as 8 does.
    if (static_cast<size_t>(index) >= kMaxMonitorItems)
        return;
    if (NLX_Status status = monitors.Refresh(); status != NLX_STATUS_OK) {
        NLX_TRACE(status);
        return;
    }
    if (NLX_Status status = monitors.GetAt(static_cast<size_t>(index), record);
        status != NLX_STATUS_OK) {
        NLX_TRACE(status);
        return;
    }
    // If the video already fills this monitor it is not closed and reopened; only the choice is
    // stored below. Otherwise the old full screen is left before the new one is entered.
    if (!IsFullScreenOn(record.deviceName)) {
        m_videoWindow->LeaveFullScreen();
        m_videoWindow->EnterFullScreen(&record);
    }
    m_videoWindow->SetFullScreenMonitorName(record.deviceName);
    if (NLX_SettingsQuendrel* settings = Settings()) {
        settings->fullscreenMonitor.value = record.deviceName;
        SaveSettings();
    }
}

// Goes full screen on the monitor that holds the main window. Unlike DisplayOnMonitor it clears
// the stored name instead of recording one, so no particular monitor stays fixed in the settings.
void NLX_VideoDialog::DisplayOnMainMonitor() {
    NLX_MonitorRecord main;
    if (NLX_MonitorOfWindow(m_videoWindow->GetMainWindow(), main) &&
        !IsFullScreenOn(main.deviceName)) {
        m_videoWindow->LeaveFullScreen();
        m_videoWindow->EnterFullScreen(&main);
    }
    m_videoWindow->SetFullScreenMonitorName(std::wstring());
    if (NLX_SettingsQuendrel* settings = Settings()) {
        settings->fullscreenMonitor.value.clear();
        SaveSettings();
    }
}
