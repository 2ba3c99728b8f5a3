/*
 * Lets a user select, drag, snap, add and delete overlay elements on top of a single camera's
 * video, and operate a zoom control when not editing. SetCamera tears down the old elements and
 * BindCamera builds one for each object in the camera's overlay group. m_overlays owns the
 * elements, while m_selection and m_editedElement hold plain pointers into it and must be cleaned
 * before an element is freed. A drag runs from OnButtonDown through OnMouseMove to OnButtonUp or
 * CancelDrag and keeps its state in m_mouseDown, m_dragBox and m_moved. Methods that hold
 * m_sceneLock call others that take it again, so it has to be re-entrant.
 */
#include "video-pipeline/VideoSceneEdit.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "camera/Camera.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/UIServices.h"
#include "core/UserTexts.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesVideo.h"
#include "deviceprops/DevicePropertiesVideoOverlay.h"
#include "deviceprops/DevicePropertiesVideoStreaming.h"
#include "platform/render/RenderWindow.h"
#include "video/VideoResolution.h"

namespace {

// Camera features the scene reads.
constexpr int32_t kFeatureZoomPosition = 0;
constexpr int32_t kFeaturePanPosition = 6;
constexpr int32_t kFeatureTiltPosition = 7;

// Virtual keys of OnKeyDown.
constexpr uint32_t kKeyTab = 0x09;
constexpr uint32_t kKeyEscape = 0x1B;
constexpr uint32_t kKeyDelete = 0x2E;
constexpr uint32_t kKeyF2 = 0x71;

// A rect without width or height counts as empty, and so does an inverted one. DragSelection reads
// an empty m_dragBox as a drag that has not started.
bool IsEmpty(const NLX_VideoRect& r) {
    return r.left >= r.right || r.top >= r.bottom;
}

// An empty operand is ignored; otherwise its coordinates would stretch the result, for example
// towards 0, 0.
NLX_VideoRect Union(const NLX_VideoRect& a, const NLX_VideoRect& b) {
    if (IsEmpty(a))
        return b;
    if (IsEmpty(b))
        return a;
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

NLX_VideoRect Offset(const NLX_VideoRect& r, int32_t dx, int32_t dy) {
    return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// Snaps one edge pair: the first rule whose edges lie closer than the
// threshold moves the rect; true when it did.
bool SnapEdges(int32_t low, int32_t high, int32_t otherLow, int32_t otherHigh, int32_t& shift) {
    // Like edges are tried before opposite ones. Edges 100 and 300 against 305 and 500 differ by
    // 205, 200, 400 and 5, so with a threshold above 5 only the last pair matches and the shift is
    // 5.
    const int32_t pairs[4][2] = {
        {low, otherLow}, {high, otherHigh}, {low, otherHigh}, {high, otherLow}};
    for (const auto& pair : pairs) {
        if (std::abs(pair[0] - pair[1]) < NLX_VideoSceneEdit::kSnapThreshold) {
            shift = pair[1] - pair[0];
            return true;
        }
    }
    return false;
}

// Grid lines at first + i * size / (n - 1): the first line close to the low
// edge (never the last line) or the high edge (never the first).
bool SnapToLines(int32_t low, int32_t high, int32_t first, int32_t size, int32_t lines,
                 int32_t& shift) {
    // One line or none has no spacing, and a single line would divide by zero below.
    if (lines <= 1)
        return false;
    for (int32_t i = 0; i < lines; ++i) {
        // Multiplying before dividing loses less to integer rounding. With first 0, size 1000 and
        // 5 lines, the lines lie at 0, 250, 500, 750 and 1000.
        const int32_t line = first + i * size / (lines - 1);
        if (i != lines - 1 && std::abs(low - line) < NLX_VideoSceneEdit::kSnapThreshold) {
            shift = line - low;
            return true;
        }
        if (i != 0 && std::abs(high - line) < NLX_VideoSceneEdit::kSnapThreshold) {
            shift = line - high;
            return true;
        }
    }
    return false;
}

}  // namespace

NLX_VideoSceneEdit::NLX_VideoSceneEdit() {
    m_grid.SetVisible(false);
    m_ptz.SetVisible(false);
    m_zoom.SetVisible(false);
    SetShownOverlays({-1});
}

NLX_VideoSceneEdit::~NLX_VideoSceneEdit() {
    // The text edit has to end while the elements it may refer to still exist.
    EndTextEdit(false);
    DestroyOverlayElements();
}

void NLX_VideoSceneEdit::SetEditMode(bool edit) {
    NLX_LockObject hold(m_sceneLock);
    NLX_VideoSceneSingleChannel::SetEditMode(edit);
    // This reaches only the elements listed now; AddOverlayObject passes the current mode to those
    // it creates.
    for (auto& overlay : m_overlays) overlay->SetEditMode(edit);
    // The pan/tilt and zoom controls give way to editing, in step with HitTest, which reports the
    // zoom control only outside edit mode.
    m_ptz.SetVisible(!edit);
    m_zoom.SetVisible(!edit);
}

// Can run again on a scene in use: BindCamera calls it when the stream's resolution differs from
// the current format. Only a failure of the base class is reported; the results of the grid and
// the two controls are dropped.
NLX_Status NLX_VideoSceneEdit::Init(const NLX_AspectRatio& virtualSize,
                                    const NLX_VideoFormatInfo& format, NLX_VideoDevice* device) {
    NLX_LockObject hold(m_sceneLock);
    NLX_Status status = NLX_VideoSceneSingleChannel::Init(virtualSize, format, device);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    m_grid.Init(virtualSize, format, device);
    m_ptz.Init(virtualSize, format, device);
    m_zoom.Init(virtualSize, format, device);
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoSceneEdit::SetViewport(const NLX_VideoRect& viewport) {
    NLX_LockObject hold(m_sceneLock);
    NLX_VideoSceneSingleChannel::SetViewport(viewport);
    // The casts give the three members one common pointer type, which the braced list needs.
    for (NLX_VideoSceneElement* element :
         {static_cast<NLX_VideoSceneElement*>(&m_grid), static_cast<NLX_VideoSceneElement*>(&m_ptz),
          static_cast<NLX_VideoSceneElement*>(&m_zoom)}) {
        element->SetViewport(viewport);
        element->UpdateLayout();
    }
    return NLX_STATUS_OK;
}

void NLX_VideoSceneEdit::OnHostResize(NLX_VideoDevice* device, int32_t width, int32_t height) {
    NLX_VideoSceneSingleChannel::OnHostResize(device, width, height);
    if (IsTextEditing())
        EndTextEdit(true);
}

// Draws the video first, then the grid and the controls above it. The returned status is that of
// the video alone, so a control that fails to draw does not fail the frame.
NLX_Status NLX_VideoSceneEdit::RenderVideo(const NLX_SceneRenderArgs& args) {
    NLX_Status status = NLX_VideoSceneSingleChannel::RenderVideo(args);
    if (m_grid.IsVisible())
        m_grid.Render(args);
    if (m_camera == nullptr)
        return status;
    // One of the two movements is enough to show the control.
    if (m_ptz.IsVisible() && (m_camera->IsFeatureSupported(kFeaturePanPosition) ||
                              m_camera->IsFeatureSupported(kFeatureTiltPosition)))
        m_ptz.Render(args);
    if (m_zoom.IsVisible() && m_camera->IsFeatureSupported(kFeatureZoomPosition)) {
        // The arguments are copied so that the changed alpha stays with the zoom control. It is
        // drawn at about half opacity, 128 of 255, until it is pressed or the pointer is over it.
        NLX_SceneRenderArgs zoomArgs = args;
        zoomArgs.alpha = m_zoom.IsSelected() || m_zoom.IsPointerInside() ? 255 : 128;
        m_zoom.Render(zoomArgs);
    }
    return status;
}

// Picks the native resolution for overlay objects from the camera model. Without a camera the
// model is 0, which gives 720 x 480.
int32_t NLX_VideoSceneEdit::NativeFormatCode() const {
    const int32_t model = m_camera != nullptr ? m_camera->GetCameraModel() : 0;
    return model == 9 || model == 28 || model == 31 ? NLX_VIDEO_RESOLUTION_1920X1080
                                                    : NLX_VIDEO_RESOLUTION_720X480;
}

void NLX_VideoSceneEdit::DestroyOverlayElements() {
    NLX_LockObject hold(m_sceneLock);
    // The elements are deselected and the plain pointers dropped before m_overlays frees what they
    // point to. The overlay objects themselves stay in the group.
    for (NLX_VideoSceneElementOverlay* element : m_selection) element->SetSelected(false);
    m_selection.clear();
    m_editedElement = nullptr;
    m_overlays.clear();
}

NLX_Status NLX_VideoSceneEdit::SetCamera(NLX_Camera* camera) {
    // Read before the base class call, which takes over the new camera; the comparison below needs
    // the old one.
    NLX_Camera* previous = m_camera;
    NLX_Status result = NLX_VideoSceneSingleChannel::SetCamera(camera);
    EndTextEdit(false);
    DestroyOverlayElements();
    m_videoProperties = nullptr;
    m_overlayGroup = nullptr;
    // The last picture is cleared only on a real change of camera. Setting the same camera again
    // keeps it on screen while the elements are rebuilt.
    if (previous != nullptr && previous != camera)
        GetLiveVideo().ClearFrame();
    NLX_Status status = BindCamera(camera);
    Invalidate();
    // A failure to bind takes precedence over the status of the base class.
    return status != NLX_STATUS_OK ? status : result;
}

// Expects SetCamera to have removed the old elements, because it only appends. A null camera, or
// one without video properties, leaves the scene unbound and still counts as success.
NLX_Status NLX_VideoSceneEdit::BindCamera(NLX_Camera* camera) {
    NLX_DeviceProperties* properties = camera != nullptr ? camera->GetDeviceProperties() : nullptr;
    m_videoProperties = properties != nullptr ? properties->GetVideo() : nullptr;
    if (m_videoProperties == nullptr)
        return NLX_STATUS_OK;
    m_overlayGroup = m_videoProperties->GetOverlay();
    const NLX_DevicePropertiesVideoStreaming* stream = m_videoProperties->GetStream(0);
    const NLX_VideoResolutionRow* row =
        stream != nullptr ? NLX_VideoResolution::FindById(stream->GetResolution()) : nullptr;
    // The scene is set up again only for a known, non-zero resolution that differs from the
    // current one. The zero test also protects the division by row->width below.
    if (row != nullptr && row->width != 0 && row->height != 0 &&
        (row->width != m_format.width || row->height != m_format.height)) {
        NLX_AspectRatio size{10000, 10000};
        if (m_overlayGroup != nullptr)
            size = {m_overlayGroup->GetFrameWidth(), m_overlayGroup->GetFrameHeight()};
        // A square 10000 x 10000 frame says nothing about the picture's shape, so the height is
        // derived from the stream. For 1920 x 1080 this is 1080 * 10000 / 1920 = 5625.
        if (size.width == 10000 && size.height == 10000)
            size.height = row->height * 10000 / row->width;
        NLX_VideoFormatInfo format = m_format;
        const bool hasFormat = format.pixelFormat != NLX_PF_NONE;
        format.width = row->width;
        format.height = row->height;
        // Without a pixel format yet, a 32-bit one is assumed, with four bytes per pixel: a width
        // of 1920 gives a pitch of 7680.
        if (!hasFormat) {
            format.pixelFormat = NLX_PF_ARGB_8888;
            format.pitch = row->width * 4;
        }
        Init(size, format, m_sceneDevice);
    }
    if (m_overlayGroup == nullptr) {
        // With no overlay group there is nothing to edit, so edit mode is switched off.
        SetEditMode(false);
        return NLX_STATUS_OK;
    }
    NLX_LockObject hold(m_sceneLock);
    for (size_t i = 0; i < m_overlayGroup->GetObjectCount(); ++i) {
        NLX_VideoOverlayObject* object = m_overlayGroup->GetObject(static_cast<uint32_t>(i));
        if (object == nullptr)
            continue;
        const NLX_FontSize native = object->GetNativeResolution();
        // 0 x 0 means that the object has no native resolution yet; one that is already set is
        // kept.
        if (native.width == 0 && native.height == 0)
            object->SetNativeResolutionForFormat(NativeFormatCode());
        // The first failure ends the loop, and the elements added before it remain in the scene.
        NLX_Status status = AddOverlayElement(object);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    return NLX_STATUS_OK;
}

bool NLX_VideoSceneEdit::ContainsPoint(const NLX_VideoRect& area,
                                       const NLX_VideoPoint& point) const {
    // The right and bottom edges are outside, so areas that touch do not both claim a point: 0 to
    // 100 contains 99 but not 100.
    return point.x >= area.left && point.x < area.right && point.y >= area.top &&
           point.y < area.bottom;
}

// Takes window coordinates and compares them with the control's area as they are, unlike the
// overlay areas, which need WindowToVirtual first.
bool NLX_VideoSceneEdit::InZoomControl(int32_t x, int32_t y) const {
    return ContainsPoint(m_zoom.GetArea(), {x, y});
}

// Compares addresses and does not dereference the argument, so a null or unlisted pointer simply
// gives -1. The index is valid only until m_overlays changes.
int32_t NLX_VideoSceneEdit::IndexOf(const NLX_VideoSceneElementOverlay* element) const {
    for (size_t i = 0; i < m_overlays.size(); ++i)
        if (m_overlays[i].get() == element)
            return static_cast<int32_t>(i);
    return -1;
}

// Returns an index into m_overlays, or one of the NLX_HIT codes; callers treat negative values as
// no overlay. With cycle set, selected elements are skipped and, if exactly one is selected, the
// search begins after it. With 0, 1 and 2 stacked and 1 selected the result is 2; with 2 selected
// nothing is found, and OnButtonDown repeats the search without cycle and gets 0.
int32_t NLX_VideoSceneEdit::HitTest(int32_t x, int32_t y, bool cycle) {
    NLX_LockObject hold(m_sceneLock);
    const NLX_VideoSceneElementOverlay* start =
        cycle && m_selection.size() == 1 ? m_selection.front() : nullptr;
    if (!IsEditMode())
        return InZoomControl(x, y) ? NLX_HIT_ZOOM : NLX_HIT_NOTHING;
    const NLX_VideoPoint point = WindowToVirtual({x, y});
    // Without a start element every position counts as already passed.
    bool passed = start == nullptr;
    for (size_t i = 0; i < m_overlays.size(); ++i) {
        const NLX_VideoSceneElementOverlay& element = *m_overlays[i];
        if (!IsOverlayShown(static_cast<int32_t>(i)))
            continue;
        if (cycle) {
            if (&element == start) {
                passed = true;
                continue;
            }
            if (element.IsSelected() || !passed)
                continue;
        }
        if (ContainsPoint(element.GetArea(), point))
            return static_cast<int32_t>(i);
    }
    return NLX_HIT_NOTHING;
}

void NLX_VideoSceneEdit::SnapToObjects(NLX_VideoRect& rect, NLX_VideoPoint& delta) {
    // Snapping to other objects applies to one moving element; a group moves without it.
    if (m_selection.size() != 1)
        return;
    bool snappedX = false, snappedY = false;
    for (const auto& other : m_overlays) {
        if (other->IsSelected())
            continue;
        const NLX_VideoRect& o = other->GetArea();
        int32_t shift = 0;
        // Each axis snaps once, to the first element in list order that is close enough, which
        // need not be the nearest. The same shift goes into delta so that the drag box and the
        // mouse anchor follow the element.
        if (!snappedX && SnapEdges(rect.left, rect.right, o.left, o.right, shift)) {
            snappedX = true;
            rect = Offset(rect, shift, 0);
            delta.x += shift;
        }
        if (!snappedY && SnapEdges(rect.top, rect.bottom, o.top, o.bottom, shift)) {
            snappedY = true;
            rect = Offset(rect, 0, shift);
            delta.y += shift;
        }
        if (snappedX && snappedY)
            return;
    }
}

void NLX_VideoSceneEdit::SnapToGrid(NLX_VideoRect& rect, NLX_VideoPoint& delta) {
    // The grid reports window coordinates while rect is in virtual units, so the base is converted
    // before the two are compared.
    const NLX_VideoRect base = WindowToVirtualRect(m_grid.GetBaseRect());
    int32_t shift = 0;
    if (SnapToLines(rect.left, rect.right, base.left, base.right - base.left,
                    m_grid.GetVerticalLines(), shift)) {
        rect = Offset(rect, shift, 0);
        delta.x += shift;
    }
    if (SnapToLines(rect.top, rect.bottom, base.top, base.bottom - base.top,
                    m_grid.GetHorizontalLines(), shift)) {
        rect = Offset(rect, 0, shift);
        delta.y += shift;
    }
}

// Mode 1 snaps to other objects and mode 2 to the grid; DragSelection passes 0 while Shift is
// held, which leaves rect and delta unchanged.
void NLX_VideoSceneEdit::SnapToGuides(int32_t mode, NLX_VideoRect& rect, NLX_VideoPoint& delta) {
    NLX_LockObject hold(m_sceneLock);
    if (mode == 1)
        SnapToObjects(rect, delta);
    else if (mode == 2)
        SnapToGrid(rect, delta);
}

// Keeps the element's flag and m_selection in step, so change both through here. The early return
// prevents double entries, and the result tells callers whether a repaint is needed. The caller
// holds m_sceneLock.
bool NLX_VideoSceneEdit::SetSelected(NLX_VideoSceneElementOverlay& element, bool on) {
    if (element.IsSelected() == on)
        return false;
    element.SetSelected(on);
    if (on)
        m_selection.push_back(&element);
    else
        std::erase(m_selection, &element);
    return true;
}

NLX_Status NLX_VideoSceneEdit::SelectElement(NLX_VideoSceneElementOverlay* element, bool on) {
    NLX_LockObject hold(m_sceneLock);
    // The element must be listed before it is touched, since the pointer comes from outside.
    if (element == nullptr || IndexOf(element) < 0)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    SetSelected(*element, on);
    return NLX_STATUS_OK;
}

// Does not repaint; callers that need it call Invalidate themselves.
void NLX_VideoSceneEdit::ClearSelection() {
    NLX_LockObject hold(m_sceneLock);
    for (NLX_VideoSceneElementOverlay* element : m_selection) element->SetSelected(false);
    m_selection.clear();
    m_zoom.SetSelected(false);
}

NLX_Status NLX_VideoSceneEdit::SelectNext(bool forward) {
    NLX_LockObject hold(m_sceneLock);
    if (m_overlays.empty()) {
        NLX_LOG(NLX_LOG_ERROR, L"Scene - No overlay element to select");
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    }
    const int32_t count = static_cast<int32_t>(m_overlays.size());
    int32_t target = 0;
    if (!m_selection.empty()) {
        // With several elements selected, the one selected first is the starting point. It has to
        // be read before ClearSelection empties the list.
        const int32_t at = std::max(IndexOf(m_selection.front()), 0);
        // The index wraps at both ends. With three elements, forward from 2 gives 3 % 3 = 0, and
        // backward from 0 gives (0 + 3 - 1) % 3 = 2; adding count keeps the value from going
        // negative.
        target = forward ? (at + 1) % count : (at + count - 1) % count;
    }
    ClearSelection();
    SetSelected(*m_overlays[static_cast<size_t>(target)], true);
    Invalidate();
    return NLX_STATUS_OK;
}

// DragSelection sets the lock when a drag starts, and OnButtonUp and CancelDrag release it. It
// reaches only the elements selected at the time of the call.
void NLX_VideoSceneEdit::LockSelectionUpdates(bool locked) {
    for (NLX_VideoSceneElementOverlay* element : m_selection) element->SetUpdateLocked(locked);
}

void NLX_VideoSceneEdit::OnButtonDown(int32_t button, uint32_t keys, int32_t x, int32_t y) {
    if (!IsEditMode()) {
        // Pressing the zoom control starts a zoom that OnMouseMove adjusts and OnButtonUp ends.
        if (InZoomControl(x, y)) {
            m_zoom.SetSelected(true);
            m_zoom.SetValueFromPoint({x, y});
            Invalidate();
        }
        return;
    }
    if (IsTextEditing())
        EndTextEdit(true);
    NLX_LockObject hold(m_sceneLock);
    if (button == NLX_EDIT_BUTTON_MIDDLE)
        return;
    // A right click on empty space or on a selected element keeps the selection. On an unselected
    // element it falls through and selects that element as a left click would.
    if (button == NLX_EDIT_BUTTON_RIGHT && !m_selection.empty()) {
        m_mouseDown = WindowToVirtual({x, y});
        m_mouseDownWindow = {x, y};
        const int32_t hit = HitTest(x, y, false);
        // The context menu then acts on the current selection.
        if (hit < 0 || m_overlays[static_cast<size_t>(hit)]->IsSelected())
            return;
    }
    m_mouseDown = WindowToVirtual({x, y});
    m_mouseDownWindow = {x, y};
    m_moved = false;
    // The cycling search comes first, so repeated clicks on stacked elements walk through them one
    // by one. The plain search then covers the end of the stack and a click on the only element
    // there.
    int32_t hit = HitTest(x, y, true);
    if (hit < 0)
        hit = HitTest(x, y, false);
    NLX_VideoSceneElementOverlay* target =
        hit >= 0 ? m_overlays[static_cast<size_t>(hit)].get() : nullptr;
    const bool control = (keys & NLX_EDIT_KEY_CONTROL) != 0;
    // Read before the loop, which may change the target's own flag.
    const bool targetWasSelected = target != nullptr && target->IsSelected();
    bool changed = false;
    // Control toggles the target and leaves the rest alone. A plain click on a selected element
    // keeps the whole selection, so that the group can be dragged; on an unselected element or
    // empty space it drops the others.
    for (auto& overlay : m_overlays) {
        NLX_VideoSceneElementOverlay& element = *overlay;
        bool on = element.IsSelected();
        if (&element == target)
            on = control ? !on : true;
        else if (!control && !targetWasSelected)
            on = false;
        // The compound assignment calls SetSelected for each element, which a short-circuiting ||
        // would not do once changed is true.
        changed |= SetSelected(element, on);
    }
    if (changed)
        Invalidate();
}

// Limits delta so that m_dragBox stays inside the virtual frame. With a frame width of 10000 and a
// box from 300 to 9800, a delta of -500 becomes -300 and one of 400 becomes 200.
void NLX_VideoSceneEdit::KeepInFrame(NLX_VideoPoint& delta) {
    const NLX_AspectRatio& frame = GetVirtualDisplaySize();
    if (m_dragBox.left + delta.x < 0)
        delta.x = -m_dragBox.left;
    else if (m_dragBox.right + delta.x > frame.width)
        delta.x = frame.width - m_dragBox.right;
    if (m_dragBox.top + delta.y < 0)
        delta.y = -m_dragBox.top;
    else if (m_dragBox.bottom + delta.y > frame.height)
        delta.y = frame.height - m_dragBox.bottom;
}

// Moves the selected elements by the distance between the pointer and m_mouseDown. The caller
// holds m_sceneLock.
void NLX_VideoSceneEdit::DragSelection(uint32_t keys, int32_t x, int32_t y) {
    const NLX_VideoPoint point = WindowToVirtual({x, y});
    NLX_VideoPoint delta{point.x - m_mouseDown.x, point.y - m_mouseDown.y};
    if (IsEmpty(m_dragBox)) {
        // The pointer must move beyond the system's drag distance (window
        // pixels) before anything moves.
        int32_t dragX = 4, dragY = 4;
        if (NLX_UIServices* services = NLX_GetUIServices())
            services->GetDragDistance(dragX, dragY);
        // Both axes must be within the limit to hold the drag back; going beyond it on one axis is
        // enough to start.
        if (std::abs(x - m_mouseDownWindow.x) <= dragX &&
            std::abs(y - m_mouseDownWindow.y) <= dragY)
            return;
        NLX_VideoRect box;
        for (NLX_VideoSceneElementOverlay* element : m_selection)
            box = Union(box, element->GetArea());
        m_dragBox = box;
        // Updates stay locked until the button is released or the drag is cancelled.
        LockSelectionUpdates(true);
        // An empty selection leaves the box empty, and there is nothing to move.
        if (IsEmpty(m_dragBox))
            return;
    }
    KeepInFrame(delta);
    int32_t mode = m_grid.IsVisible() ? 2 : 1;
    if (keys & NLX_EDIT_KEY_SHIFT)
        mode = 0;
    for (auto& overlay : m_overlays) {
        if (!overlay->IsSelected())
            continue;
        // Tells OnButtonUp that this was a drag and not a click, so the selection is left as it
        // is.
        m_moved = true;
        NLX_VideoRect rect = Offset(overlay->GetArea(), delta.x, delta.y);
        SnapToGuides(mode, rect, delta);
        // A snap may reach past the frame's edge.
        const NLX_VideoPoint snapped = delta;
        KeepInFrame(delta);
        // Moves the rect back by whatever the second KeepInFrame took off. With a right edge at
        // 9800 in a frame of 10000, a delta of 195 and a snap of 10 give 205; the limit makes it
        // 200, and the rect, now at 10005, returns by 5 to 10000.
        overlay->SetArea(Offset(rect, delta.x - snapped.x, delta.y - snapped.y));
    }
    m_dragBox = Offset(m_dragBox, delta.x, delta.y);
    // The anchor advances by the distance applied, not to the pointer. If the pointer moved 100
    // and a snap reduced that to 90, the other 10 count in the next move, which lets the pointer
    // pull an element away from a snap.
    m_mouseDown = {m_mouseDown.x + delta.x, m_mouseDown.y + delta.y};
    Invalidate();
}

void NLX_VideoSceneEdit::OnMouseMove(uint32_t keys, int32_t x, int32_t y) {
    NLX_LockObject hold(m_sceneLock);
    // Control turns dragging off, because a click with it only toggles elements.
    if (IsEditMode() && (keys & NLX_EDIT_KEY_LBUTTON) && !(keys & NLX_EDIT_KEY_CONTROL)) {
        DragSelection(keys, x, y);
        return;
    }
    if (!IsEditMode() && m_zoom.IsSelected()) {
        const int32_t before = m_zoom.GetValue();
        m_zoom.SetValueFromPoint({x, y});
        if (m_zoom.GetValue() != before)
            Invalidate();
        return;
    }
    // Hovering changes the control's opacity in RenderVideo, so a repaint is needed only when the
    // pointer crosses its edge.
    const bool inside = InZoomControl(x, y);
    if (inside != m_zoom.IsPointerInside()) {
        m_zoom.SetPointerInside(inside);
        Invalidate();
    }
}

void NLX_VideoSceneEdit::OnButtonUp(int32_t button, uint32_t keys, int32_t x, int32_t y) {
    NLX_LockObject hold(m_sceneLock);
    if (IsEditMode()) {
        if (button != NLX_EDIT_BUTTON_LEFT)
            return;
        // Completes the click that OnButtonDown left open: pressing one of several selected
        // elements keeps them all in case a drag follows. If none did, only the element under the
        // pointer stays selected.
        if (!m_moved && m_selection.size() > 1 && !(keys & NLX_EDIT_KEY_CONTROL)) {
            const int32_t hit = HitTest(x, y, false);
            const NLX_VideoSceneElementOverlay* keep =
                hit >= 0 ? m_overlays[static_cast<size_t>(hit)].get() : nullptr;
            bool changed = false;
            for (auto& overlay : m_overlays)
                if (overlay.get() != keep)
                    changed |= SetSelected(*overlay, false);
            if (changed)
                Invalidate();
        }
        // The empty box makes the next drag pass the start distance again.
        m_dragBox = {};
        LockSelectionUpdates(false);
        return;
    }
    if (m_zoom.IsSelected()) {
        m_zoom.SetSelected(false);
        // The control springs back to 0 when it is released.
        m_zoom.SetValue(0);
        Invalidate();
    }
}

void NLX_VideoSceneEdit::OnButtonDoubleClick(int32_t button, uint32_t, int32_t x, int32_t y) {
    if (button != NLX_EDIT_BUTTON_LEFT || !IsEditMode())
        return;
    const int32_t hit = HitTest(x, y, false);
    if (hit < 0)
        return;
    NLX_VideoSceneElementOverlay* element = m_overlays[static_cast<size_t>(hit)].get();
    // The element becomes the only selection before its text is edited, the same condition that F2
    // checks. The lock covers just this change and is released before BeginTextEdit.
    if (!(m_selection.size() == 1 && m_selection.front() == element)) {
        NLX_LockObject hold(m_sceneLock);
        ClearSelection();
        SetSelected(*element, true);
    }
    BeginTextEdit();
}

// Returns true when the key was used, and false to let the caller handle it. Tab and Escape also
// work outside edit mode; Delete and F2 do not.
bool NLX_VideoSceneEdit::OnKeyDown(uint32_t virtualKey, uint32_t keys) {
    switch (virtualKey) {
        case kKeyTab:
            if (m_overlays.empty())
                return false;
            // Shift reverses the direction.
            SelectNext((keys & NLX_EDIT_KEY_SHIFT) == 0);
            return true;
        case kKeyEscape:
            ClearSelection();
            Invalidate();
            return true;
        case kKeyDelete:
            if (!IsEditMode() || m_selection.empty())
                return false;
            DeleteSelected();
            return true;
        case kKeyF2:
            if (!IsEditMode() || m_selection.size() != 1 || IsTextEditing())
                return false;
            BeginTextEdit();
            return true;
        default:
            return false;
    }
}

// Ends a drag or a zoom without a button release. Elements that have already moved stay where they
// are, since no earlier position is kept.
void NLX_VideoSceneEdit::CancelDrag() {
    NLX_LockObject hold(m_sceneLock);
    Invalidate();
    m_dragBox = {};
    LockSelectionUpdates(false);
    m_zoom.SetSelected(false);
    m_zoom.SetValue(0);
    m_zoom.SetPointerInside(false);
}

NLX_Status NLX_VideoSceneEdit::ShowContextMenu(int32_t x, int32_t y, NLX_WindowHandle owner) {
    NLX_SelectionDetails details;
    GetSelectionDetails(details);
    // The mixed menu serves an empty selection, objects that are not text, and texts combined with
    // pictures.
    int32_t submenu = NLX_MENU_OVERLAY_MIXED;
    if (details.count > 0 && GetSelectionType() == NLX_OVERLAY_OBJECT_TEXT && details.uniform)
        submenu = details.hasPicture ? NLX_MENU_OVERLAY_BITMAP : NLX_MENU_OVERLAY_TEXT;
    NLX_ScreenPoint point{x, y};
    // On Windows, -1, -1 marks a context menu opened from the keyboard, which has no pointer
    // position. The menu then opens just inside the video: a window at 200, 100 with a viewport at
    // 40, 30 gives 245, 135.
    if (x == -1 && y == -1) {
        const NLX_VideoRect& v = GetVideoViewport();
        // The viewport is in the host window's client pixels.
        NLX_RenderWindow* host = m_host != nullptr ? m_host->GetWindow() : owner;
        const NLX_RenderRect window = host != nullptr ? host->GetDesktopRect() : NLX_RenderRect{};
        point = {window.left + v.left + 5, window.top + v.top + 5};
    }
    NLX_UIServices* services = NLX_GetUIServices();
    if (services == nullptr || !services->TrackPopupMenu(NLX_MENU_OVERLAY, submenu, point, owner))
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    return NLX_STATUS_OK;
}

void NLX_VideoSceneEdit::GetSelectionDetails(NLX_SelectionDetails& details) {
    NLX_LockObject hold(m_sceneLock);
    details = NLX_SelectionDetails{};
    details.count = static_cast<int32_t>(m_selection.size());
    for (NLX_VideoSceneElementOverlay* element : m_selection) {
        auto* text = dynamic_cast<NLX_VideoOverlayObjectText*>(element->GetObject());
        if (text == nullptr)
            continue;
        // A text object counts as a picture only if the group really holds the image it names;
        // otherwise it counts as text.
        const bool picture = m_overlayGroup != nullptr && !text->GetImageName().empty() &&
                             m_overlayGroup->GetImages().count(text->GetImageName()) != 0;
        (picture ? details.hasPicture : details.hasText) = true;
    }
    // Also true for an empty selection and for objects that are not text, which is why
    // ShowContextMenu checks count and type as well.
    details.uniform = !(details.hasText && details.hasPicture);
}

// Returns the type the selected elements share, or -1 when nothing is selected or the types
// differ.
int32_t NLX_VideoSceneEdit::GetSelectionType() {
    NLX_LockObject hold(m_sceneLock);
    int32_t type = -1;
    for (NLX_VideoSceneElementOverlay* element : m_selection) {
        const NLX_VideoOverlayObject* object = element->GetObject();
        const int32_t own = object != nullptr ? object->GetObjectType() : -1;
        if (type == -1)
            type = own;
        else if (own != type)
            return -1;
    }
    return type;
}

// Takes ownership of the object and hands it on to the overlay group; the scene keeps the element,
// which refers to the object by plain pointer. On failure the object is not kept and element is
// null.
NLX_Status NLX_VideoSceneEdit::AddOverlayObject(std::unique_ptr<NLX_VideoOverlayObject> object,
                                                NLX_VideoSceneElementOverlay*& element) {
    element = nullptr;
    if (object == nullptr)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    // Without a bound overlay group there is nothing to add to.
    if (m_overlayGroup == nullptr)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    NLX_LockObject hold(m_sceneLock);
    object->SetNativeResolutionForFormat(NativeFormatCode());
    // New objects start a twentieth into the frame, 500 for a width of 10000, or at the grid's top
    // left corner while the grid is shown.
    NLX_VideoPoint at{m_virtualSize.width / 20, m_virtualSize.height / 20};
    if (m_grid.IsVisible()) {
        const NLX_VideoRect base = WindowToVirtualRect(m_grid.GetBaseRect());
        at = {base.left, base.top};
    }
    object->SetArea(at.x, at.y, 0, 0);
    auto added = std::unique_ptr<NLX_VideoSceneElementOverlay>(
        new (std::nothrow) NLX_VideoSceneElementOverlay(object.get()));
    if (!added) {
        NLX_LOG(NLX_LOG_ERROR, L"Scene - Cannot create an overlay element");
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    }
    // Kept because object is empty once it has been moved into the group, and the camera call
    // below still needs the address.
    NLX_VideoOverlayObject* raw = object.get();
    added->SetEditMode(IsEditMode());
    m_overlays.push_back(std::move(added));
    NLX_Status status = m_overlayGroup->AddObject(std::move(object));
    if (status != NLX_STATUS_OK) {
        NLX_LOG(NLX_LOG_ERROR, L"Scene - The overlay group refused the object (%d)", status);
        // The group took the object by move and may already have destroyed it, so the element must
        // let go of its pointer before it is destroyed itself.
        m_overlays.back()->ForgetObject();
        m_overlays.pop_back();
        return NLX_FAIL(status);
    }
    // The camera is told only after the group has accepted the object.
    if (m_camera != nullptr)
        m_camera->AddOverlayObjectIndex(m_videoProperties, raw, true);
    element = m_overlays.back().get();
    element->Init(m_virtualSize, m_format, m_sceneDevice);
    element->SetViewport(GetVideoViewport());
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoSceneEdit::AddTextOverlay(NLX_VideoSceneElementOverlay*& element) {
    element = nullptr;
    if (m_overlayGroup == nullptr)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    std::wstring text;
    NLX_LoadStringResource(NLX_STRING_NEW_OVERLAY_TEXT, text);
    NLX_Font* font = nullptr;
    NLX_Status status = m_overlayGroup->GetDefaultFont(font);
    if (status != NLX_STATUS_OK) {
        NLX_LOG(NLX_LOG_ERROR, L"Scene - No default overlay font (%d)", status);
        return NLX_FAIL(status);
    }
    auto object =
        std::unique_ptr<NLX_VideoOverlayObjectText>(new (std::nothrow) NLX_VideoOverlayObjectText);
    if (!object) {
        NLX_LOG(NLX_LOG_ERROR, L"Scene - Cannot create a text overlay");
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    }
    object->SetText(text);
    status = AddOverlayObject(std::move(object), element);
    Invalidate();
    return status != NLX_STATUS_OK ? NLX_FAIL(status) : NLX_STATUS_OK;
}

// Removes only the scene element; its overlay object stays in the group, and DeleteSelected
// removes that separately.
NLX_Status NLX_VideoSceneEdit::RemoveElement(NLX_VideoSceneElementOverlay*& element) {
    NLX_LockObject hold(m_sceneLock);
    const int32_t index = IndexOf(element);
    if (index < 0) {
        NLX_LOG(NLX_LOG_ERROR, L"Scene - The overlay element is not listed");
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    }
    if (m_editedElement == element)
        m_editedElement = nullptr;
    // Both plain pointers are dropped before the erase below destroys the element, and the
    // caller's pointer is cleared afterwards because it would dangle.
    std::erase(m_selection, element);
    m_overlays.erase(m_overlays.begin() + index);
    element = nullptr;
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoSceneEdit::DeleteSelected() {
    if (IsTextEditing())
        EndTextEdit(false);
    NLX_LockObject hold(m_sceneLock);
    while (!m_selection.empty()) {
        NLX_VideoSceneElementOverlay* element = m_selection.front();
        // Takes the element out of m_selection, which is what lets the loop end.
        SetSelected(*element, false);
        // The object's address is fetched while the element still exists, and the element forgets
        // it before either of them goes away.
        NLX_VideoOverlayObject* object = element->GetObject();
        element->ForgetObject();
        RemoveElement(element);
        if (object == nullptr || m_overlayGroup == nullptr)
            continue;
        // The index has to be looked up before RemoveObject, since the camera call needs the
        // object's place in the group.
        const int32_t index = m_overlayGroup->IndexOfObject(object);
        if (m_camera != nullptr)
            m_camera->RemoveOverlayObjectFromOutputs(m_videoProperties, index);
        m_overlayGroup->RemoveObject(object);
    }
    Invalidate();
    return NLX_STATUS_OK;
}

NLX_Status NLX_VideoSceneEdit::DeleteAllElements() {
    if (IsTextEditing())
        EndTextEdit(false);
    NLX_LockObject hold(m_sceneLock);
    while (!m_overlays.empty()) {
        NLX_VideoSceneElementOverlay* element = m_overlays.front().get();
        // Deselecting first keeps m_selection free of pointers to elements that the erase
        // destroys.
        SetSelected(*element, false);
        NLX_VideoOverlayObject* object = element->GetObject();
        element->ForgetObject();
        m_overlays.erase(m_overlays.begin());
        if (object != nullptr && m_overlayGroup != nullptr)
            m_overlayGroup->RemoveObject(object);
    }
    Invalidate();
    return NLX_STATUS_OK;
}

// The grid's visibility also decides how DragSelection snaps and where AddOverlayObject places new
// objects. Passing false for invalidate lets a caller make several grid changes and repaint once.
void NLX_VideoSceneEdit::ShowGrid(bool visible, bool invalidate) {
    m_grid.SetVisible(visible);
    if (invalidate)
        Invalidate();
}

void NLX_VideoSceneEdit::SetGridLineCounts(int32_t vertical, int32_t horizontal, bool invalidate) {
    m_grid.SetLineCounts(vertical, horizontal);
    if (invalidate)
        Invalidate();
}

void NLX_VideoSceneEdit::SetGridMargins(int32_t horizontal1, int32_t vertical1, int32_t horizontal2,
                                        int32_t vertical2, bool invalidate) {
    m_grid.SetMargins1(horizontal1, vertical1);
    m_grid.SetMargins2(horizontal2, vertical2);
    if (invalidate)
        Invalidate();
}

void NLX_VideoSceneEdit::SetBorderMode(int32_t mode, bool invalidate) {
    // Modes 0 to 2 are accepted; another value is logged and leaves the grid as it was, without a
    // repaint.
    if (mode < 0 || mode > 2) {
        NLX_LOG(NLX_LOG_ERROR, L"Grid - Invalid border mode %d", mode);
        return;
    }
    m_grid.SetBorderMode(mode);
    if (invalidate)
        Invalidate();
}
