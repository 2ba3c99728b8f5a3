/*
 * Draws one channel's picture, its overlays and a statistics line into a window. SetVideoFrame
 * leaves each new frame with the live video object, and Render later draws that picture, then the
 * shown overlays, then the scene's own elements. OnHostResize derives two rectangles from the
 * client size: the client extent in virtual units, which becomes the view for drawing, and the
 * viewport in window pixels, which the overlays and the coordinate conversions use. Client size
 * and virtual size may arrive in either order, because Init repeats the resize. Methods that hold
 * the scene lock call others that take it again, so the lock must allow re-entry.
 */
#include "video-pipeline/VideoSceneSingleChannel.h"

#include <cmath>
#include <new>

#include "camera/Camera.h"
#include "core/Clock.h"
#include "core/Format.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesTimeZones.h"
#include "platform/render/RenderWindow.h"
#include "video/VideoStatistics.h"

namespace {

const wchar_t kStatisticsName[] = L"VideoScene.FPS";
constexpr uint32_t kStatisticsIntervalMs = 2000;

// Rounds outward, so that a margin is not cut short: -106.67 becomes -107 and 106.2 becomes 107.
int32_t AwayFromZero(double v) {
    return static_cast<int32_t>(v < 0 ? std::floor(v) : std::ceil(v));
}

}  // namespace

NLX_VideoSceneSingleChannel::~NLX_VideoSceneSingleChannel() {
    m_overlays.clear();
    m_liveVideo.ClearFrame();  // before its allocator goes
    m_allocator.reset();
}

// Stores the client size without letterboxing; that waits for Init or the next OnHostResize. A
// null host, or one without a window, leaves 0 x 0.
NLX_Status NLX_VideoSceneSingleChannel::AttachHost(NLX_VideoSceneWindowHost* host) {
    NLX_VideoScene::AttachHost(host);
    NLX_RenderWindow* window = host != nullptr ? host->GetWindow() : nullptr;
    m_clientWidth = m_clientHeight = 0;
    if (window != nullptr)
        window->GetClientSize(m_clientWidth, m_clientHeight);
    return NLX_STATUS_OK;
}

// Example: a 640 x 480 virtual display in a 1280 x 720 client. The client is lower than the 960
// lines that the full width would need, so the height limits. The extent becomes -107..746 by
// 0..480 in virtual units, and the viewport 160..1120 by 0..720 in pixels. In a 600 x 800 client
// the width limits: the extent runs from -187 to 666 vertically and the viewport from 175 to 625.
void NLX_VideoSceneSingleChannel::OnHostResize(NLX_VideoDevice*, int32_t width, int32_t height) {
    NLX_LockObject hold(m_sceneLock);
    m_clientWidth = width;
    m_clientHeight = height;
    const double W = m_virtualSize.width, H = m_virtualSize.height;
    if (W <= 0 || H <= 0)
        return;  // Init letterboxes from the stored size
    const double w = width, h = height;
    // A minimised window may report 0 x 0: the divisor 1 here and the test of r below keep both
    // divisions defined.
    const double r = h / (width != 0 ? w : 1);
    double vw = w, vh = w * H / W, ew = W, eh = W * r;
    if (h < w * H / W) {
        eh = H;
        ew = r > 0 ? H / r : W;
        vh = h;
        vw = h * W / H;
    }
    m_clientExtent.left = AwayFromZero((W - ew) / 2);
    m_clientExtent.top = AwayFromZero((H - eh) / 2);
    // Right and bottom start from the rounded left and top, so the extent keeps its size to within
    // one unit: -107 + 853.33 gives 746.
    m_clientExtent.right = static_cast<int32_t>(m_clientExtent.left + ew);
    m_clientExtent.bottom = static_cast<int32_t>(m_clientExtent.top + eh);
    const NLX_VideoRect whole{0, 0, m_virtualSize.width, m_virtualSize.height};
    // The scene and the live video both cover the whole virtual display; the bars come from the
    // wider view set in Render, not from these areas.
    NLX_VideoSceneElement::SetArea(whole);
    m_liveVideo.SetArea(whole);
    NLX_VideoRect& v = m_videoViewport;
    v.left = static_cast<int32_t>((w - vw) / 2);
    v.right = static_cast<int32_t>(v.left + vw);
    v.top = static_cast<int32_t>((h - vh) / 2);
    v.bottom = static_cast<int32_t>(v.top + vh);
    SetViewport(v);
}

// Passes the viewport on to what exists now; an overlay added later gets it in AddOverlayElement.
// The rectangle used by the coordinate conversions is m_videoViewport, which OnHostResize writes.
NLX_Status NLX_VideoSceneSingleChannel::SetViewport(const NLX_VideoRect& viewport) {
    NLX_VideoScene::SetViewport(viewport);
    m_liveVideo.SetViewport(viewport);
    for (auto& overlay : m_overlays) overlay->SetViewport(viewport);
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoSceneSingleChannel::Init(const NLX_AspectRatio& virtualSize,
                                             const NLX_VideoFormatInfo& format,
                                             NLX_VideoDevice* device) {
    NLX_LockObject hold(m_sceneLock);
    if (virtualSize.width != m_virtualSize.width || virtualSize.height != m_virtualSize.height)
        NLX_LOG(NLX_LOG_DEV, L"Scene - Virtual display aspect changed to %d : %d",
                virtualSize.width, virtualSize.height);
    NLX_Status status = NLX_VideoScene::Init(virtualSize, format, device);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    m_liveVideo.Init(virtualSize, format, m_allocator.get());
    // A client size that arrived before the virtual size was only stored, so the letterbox is
    // computed here. It also has to follow a changed aspect ratio.
    OnHostResize(device, m_clientWidth, m_clientHeight);
    for (auto& overlay : m_overlays) overlay->Init(virtualSize, format, device);
    // The line's position depends on the virtual height, so a visible one is laid out again.
    if (m_statisticsShown)
        ConfigureStatisticsText();
    return NLX_STATUS_OK;
}

// Swaps the frame allocator in an order that keeps the old one alive until the live video has
// dropped its frame and been given the new one. A null device leaves the scene without an
// allocator.
NLX_Status NLX_VideoSceneSingleChannel::SetDevice(NLX_VideoDevice* device) {
    NLX_LockObject hold(m_sceneLock);
    m_liveVideo.ClearFrame();
    std::unique_ptr<NLX_VideoFrameAllocatorDevice> old = std::move(m_allocator);
    if (device != nullptr) {
        m_allocator = std::make_unique<NLX_VideoFrameAllocatorDevice>(*device);
        m_allocator->SetSurfaceMode(true);
        device->SetSurfaceFiltering(true);
    }
    // The live video's own frames come from the new allocator from now on;
    // the old one goes once it holds none of them.
    m_liveVideo.Init(m_virtualSize, m_format, m_allocator.get());
    old.reset();
    NLX_VideoSceneDeviceOverlayText* text = nullptr;
    if (FindOrCreateOverlayText(kStatisticsName, text) == NLX_STATUS_OK) {
        NLX_LockObject hold(m_sceneLock);
        // Kept as a plain pointer for UpdateStatisticsLine and ShowStatistics; both test it for
        // null, as it stays null until this lookup has succeeded.
        m_statisticsText = text;
        text->SetVisible(m_statisticsShown);
    }
    return NLX_VideoScene::SetDevice(device);
}

NLX_Status NLX_VideoSceneSingleChannel::ReleaseDeviceResources() {
    NLX_LockObject hold(m_sceneLock);
    m_liveVideo.ClearFrame();
    return NLX_VideoScene::ReleaseDeviceResources();
}

NLX_Status NLX_VideoSceneSingleChannel::RestoreDeviceResources() {
    return m_liveVideo.RestoreDeviceResources();
}

// The camera is not owned. Each Render reads it through BuildOverlayParameters, so it must stay
// alive until another pointer, or null, is set here.
NLX_Status NLX_VideoSceneSingleChannel::SetCamera(NLX_Camera* camera) {
    m_camera = camera;
    return NLX_STATUS_OK;
}

// Brings the new element to the state the others already have. Its position in m_overlays is the
// index that IsOverlayShown checks, so the order of the calls matters.
NLX_Status NLX_VideoSceneSingleChannel::AddOverlayElement(NLX_VideoOverlayObject* object) {
    NLX_LockObject hold(m_sceneLock);
    auto element = std::unique_ptr<NLX_VideoSceneElementOverlay>(
        new (std::nothrow) NLX_VideoSceneElementOverlay(object));
    if (!element) {
        NLX_LOG(NLX_LOG_ERROR, L"Scene - Cannot create an overlay element");
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    }
    element->Init(m_virtualSize, m_format, m_sceneDevice);
    element->SetViewport(m_videoViewport);
    element->SetEditMode(IsEditMode());
    m_overlays.push_back(std::move(element));
    return NLX_STATUS_OK;
}

// The value -1 means "all" in first place only: {-1} shows everything and {2, 5} shows those two,
// while {3, -1} shows just overlay 3.
bool NLX_VideoSceneSingleChannel::IsOverlayShown(int32_t index) {
    NLX_LockObject hold(m_sceneLock);
    if (m_shownOverlays.empty())
        return false;
    if (m_shownOverlays.front() == -1)
        return true;
    for (int32_t shown : m_shownOverlays)
        if (shown == index)
            return true;
    return false;
}

void NLX_VideoSceneSingleChannel::SetShownOverlays(const std::vector<int32_t>& indices) {
    NLX_LockObject hold(m_sceneLock);
    m_shownOverlays = indices;
}

NLX_VideoSize NLX_VideoSceneSingleChannel::GetVideoSize() {
    NLX_LockObject hold(m_sceneLock);
    return {m_format.width, m_format.height};
}

// With the viewport at 160..1120 and a virtual width of 640, window x 200 gives 640 / 960 * 40,
// cut to 26. Points in the bars are not clamped: x 100 gives about -40. An empty viewport leaves
// the coordinate at its default.
NLX_VideoPoint NLX_VideoSceneSingleChannel::WindowToVirtual(const NLX_VideoPoint& point) {
    const NLX_VideoRect& v = m_videoViewport;
    const double W = m_virtualSize.width, H = m_virtualSize.height;
    const int32_t vw = v.right - v.left, vh = v.bottom - v.top;
    NLX_VideoPoint out;
    if (vw != 0)
        out.x = static_cast<int32_t>(W / vw * (point.x - v.left));
    if (vh != 0)
        out.y = static_cast<int32_t>(H / vh * (point.y - v.top));
    return out;
}

NLX_VideoRect NLX_VideoSceneSingleChannel::WindowToVirtualRect(const NLX_VideoRect& rect) {
    const NLX_VideoPoint a = WindowToVirtual({rect.left, rect.top});
    const NLX_VideoPoint b = WindowToVirtual({rect.right, rect.bottom});
    return {a.x, a.y, b.x, b.y};
}

NLX_VideoRect NLX_VideoSceneSingleChannel::VirtualToWindowRect(const NLX_VideoRect& rect) {
    const NLX_VideoRect& v = m_videoViewport;
    const double W = m_virtualSize.width, H = m_virtualSize.height;
    if (W <= 0 || H <= 0)
        return v;
    const double fx = (v.right - v.left) / W, fy = (v.bottom - v.top) / H;
    // Adding 0.5 rounds non-negative values to the nearest pixel, before the viewport's offset is
    // added: at scale 1.5 and offset 160, 27 gives 41 + 160 = 201.
    auto x = [&](int32_t value) { return static_cast<int32_t>(fx * value + 0.5) + v.left; };
    auto y = [&](int32_t value) { return static_cast<int32_t>(fy * value + 0.5) + v.top; };
    return {x(rect.left), y(rect.top), x(rect.right), y(rect.bottom)};
}

void NLX_VideoSceneSingleChannel::BuildOverlayParameters(NLX_VideoOverlayParameters& parameters) {
    parameters.tickCount = NLX_ClockTicks();
    NLX_DeviceProperties* properties = nullptr;
    if (m_camera != nullptr) {
        parameters.camera = m_camera->GetVideoOverlayCamera();
        properties = m_camera->GetDeviceProperties();
    }
    const NLX_DevicePropertiesTimeZones* zones =
        properties != nullptr ? properties->GetTimeZones() : nullptr;
    // Overlay clocks show the device's time when its selected zone is valid, and otherwise this
    // computer's local time.
    if (zones != nullptr && zones->GetSelectedZone().IsValid()) {
        parameters.time.SetToCurrentUtc();
        zones->GetSelectedZone().UtcToLocal(parameters.time, zones->GetAutoDst());
    } else {
        parameters.time.SetToCurrentLocal();
    }
}

NLX_Status NLX_VideoSceneSingleChannel::RenderVideo(const NLX_SceneRenderArgs& args) {
    return m_liveVideo.Render(args);
}

NLX_Status NLX_VideoSceneSingleChannel::Render(const NLX_SceneRenderArgs& args) {
    NLX_LockObject hold(m_sceneLock);
    if (args.device == nullptr)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    const NLX_VideoRect& e = m_clientExtent;
    // The view spans the client extent, so virtual units fill the window and what lies outside the
    // virtual display shows as bars.
    args.device->SetOrthographicView(static_cast<float>(e.left), static_cast<float>(e.top),
                                     static_cast<float>(e.right - e.left),
                                     static_cast<float>(e.bottom - e.top));
    // The result is not checked: overlays are drawn even when the picture fails.
    RenderVideo(args);
    NLX_VideoOverlayParameters parameters;
    BuildOverlayParameters(parameters);
    // Hidden overlays are updated too, so their content is current when they are shown; the layout
    // is redone only after a change.
    for (auto& overlay : m_overlays)
        if (overlay->UpdateContent(parameters))
            overlay->UpdateLayout();
    // The alpha is changed in a copy, since RenderElements below still needs the caller's value.
    NLX_SceneRenderArgs overlayArgs = args;
    if (!IsEditMode())
        overlayArgs.alpha = 96;
    for (size_t i = 0; i < m_overlays.size(); ++i) {
        NLX_VideoSceneElementOverlay& overlay = *m_overlays[i];
        if (!IsOverlayShown(static_cast<int32_t>(i)) || !overlay.IsVisible())
            continue;
        overlay.Render(overlayArgs);
        if (NLX_VideoOverlayObject* object = overlay.GetObject())
            object->ResetText();
    }
    return RenderElements(args);
}

NLX_Status NLX_VideoSceneSingleChannel::SetVideoFrame(NLX_VideoComponent* component,
                                                      NLX_VideoFrame* frame) {
    m_liveVideo.SetFrame(frame);
    NLX_VideoStatistics::CountRendered();
    if (IsStatisticsShown())
        SampleFramesInUse(component);
    // Checked only when a frame arrives, so the line keeps its last numbers once the stream stops.
    if (m_statisticsTimer.ElapsedMs() > kStatisticsIntervalMs) {
        UpdateStatisticsLine();
        m_statisticsTimer.Restart();
    }
    return NLX_STATUS_OK;
}

// A ring of the last 150 counts: the 151st overwrites slot 0. Slots fill from 0 upwards, so the
// first m_sampleCount entries are valid at any time.
void NLX_VideoSceneSingleChannel::SampleFramesInUse(NLX_VideoComponent* component) {
    m_samples[m_sampleWrite] = component != nullptr ? component->CountFramesInUse() : 0;
    m_sampleWrite = (m_sampleWrite + 1) % kSampleCount;
    if (m_sampleCount < kSampleCount)
        ++m_sampleCount;
    m_samplesChanged = true;
}

void NLX_VideoSceneSingleChannel::UpdateStatisticsLine() {
    uint32_t sl = 0, d = 0, r = 0;
    NLX_VideoStatistics::GetReceivedRate(sl);
    NLX_VideoStatistics::GetDecodedRate(d);
    NLX_VideoStatistics::GetRenderedRate(r);
    if (m_samplesChanged) {
        int64_t sum = 0;
        for (int32_t i = 0; i < m_sampleCount; ++i) sum += m_samples[i];
        m_samplesAverage = m_sampleCount > 0 ? static_cast<float>(sum) / m_sampleCount : 0.0f;
        m_samplesChanged = false;
    }
    // The rates come in hundredths of a frame per second: 2997 prints as 29.97.
    std::wstring line =
        NLX_Format(L"SL %02d.%02d / D %02d.%02d / R %02d.%02d FPS  QC %.2f", sl / 100, sl % 100,
                   d / 100, d % 100, r / 100, r % 100, static_cast<double>(m_samplesAverage));
    if (line.size() > 255)
        line.resize(255);
    NLX_LockObject hold(m_sceneLock);
    // An unchanged line skips the text and layout work.
    if (m_statisticsText == nullptr || m_statisticsText->GetText() == line)
        return;
    m_statisticsText->SetText(line);
    m_statisticsText->UpdateLayout();
}

void NLX_VideoSceneSingleChannel::ConfigureStatisticsText() {
    NLX_LockObject hold(m_sceneLock);
    NLX_VideoSceneDeviceOverlayText* text = m_statisticsText;
    if (text == nullptr)
        return;  // no device yet
    const int32_t H = m_virtualSize.height;
    // The placeholder stays until UpdateStatisticsLine first runs; a text already there survives a
    // new format.
    if (text->GetText().empty())
        text->SetText(L"Updating...");
    text->SetFontHeight(22);
    text->Init(m_virtualSize, m_format, m_sceneDevice);
    text->UpdateLayout();
    text->SetColor(NLX_Color::FromStandardIndexWithAlpha(7, 192));
    // The line scales with the virtual height: for 480 it is 22 high from 447 to 469, for 1080 it
    // is 49 high from 1007 to 1056. Half a line stays free below it.
    const int32_t line = H * 22 / 480;
    const int32_t top = H - line * 3 / 2;
    text->SetArea({H * 22 / 960, top, 0, top + line});
}

void NLX_VideoSceneSingleChannel::ShowStatistics(bool show) {
    {
        NLX_LockObject hold(m_sceneLock);
        m_statisticsShown = show;
    }
    // The text is laid out before it becomes visible, and Invalidate is called after the lock is
    // released.
    if (show)
        ConfigureStatisticsText();
    {
        NLX_LockObject hold(m_sceneLock);
        if (m_statisticsText != nullptr)
            m_statisticsText->SetVisible(show);
    }
    Invalidate();
}

bool NLX_VideoSceneSingleChannel::IsStatisticsShown() {
    NLX_LockObject hold(m_sceneLock);
    return m_statisticsShown;
}
