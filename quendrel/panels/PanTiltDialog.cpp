/*
 * Drives the open camera's pan, tilt, zoom and on-screen menu from a drag pad, buttons and a check
 * box. Mouse and wheel input on the pad goes through its controller, while button notifications go
 * from OnNotify straight to the device. Model and camera events come back through UpdateControls
 * and ShowMenuState, which hand the pad its device, enable controls by supported feature and set
 * the menu mode. That mode lives in the pad's controller and decides whether an arrow moves the
 * camera or the menu. OnInitDialog has to create the controls before any of these updates reach
 * them.
 */
#include "quendrel/panels/PanTiltDialog.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QWheelEvent>
#include <algorithm>

#include "camera/Camera.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/KeyState.h"
#include "platform/ui/QtColor.h"
#include "platform/ui/ToolBar.h"
#include "quendrel/panels/AdvancedDialog.h"
#include "quendrel/shell/ModelEvent.h"
#include "quendrel/shell/QuendrelModel.h"
#include "quendrel/uiframework/ModelViewControls.h"
#include "quendrel/uiframework/ZoomButton.h"
#include "video-pipeline/ProgramResources.h"
#include "video-pipeline/UiTheme.h"

namespace {

using P = NLX_PanTiltDialog;
using ui::ControlKind;

// Feature numbers passed to IsFeatureSupported; UpdateControls enables each group of controls by
// them.
constexpr int32_t kFeatureZoom = 0;
constexpr int32_t kFeaturePan = 6;
constexpr int32_t kFeatureTilt = 7;
constexpr int32_t kFeatureOnScreenMenu = 43;

// Camera setting codes that OnCameraSettingEvent reacts to. The menu state refreshes only the
// check box and menu mode; the other three run the whole of UpdateControls.
constexpr int32_t kCodeProtocol = 32;
constexpr int32_t kCodeMenuState = 38;
constexpr int32_t kCodeSoftwareVersion = 60;
constexpr int32_t kCodeFeatures = 96;

constexpr int32_t kMenuLeft = 0;
constexpr int32_t kMenuRight = 1;
constexpr int32_t kMenuUp = 2;
constexpr int32_t kMenuDown = 3;
constexpr int32_t kMenuEnter = 4;

// Nudge sends this with the sign giving the direction.
constexpr int32_t kFullSpeed = 0xFFFF;
// The marker reaches this far to each side of the drag point, so an unclipped arm spans 31 pixels.
constexpr int kMarkerHalfLength = 15;
constexpr int kIconOffset = 10;

// The pad and the buttons start as plain static texts; OnInitDialog attaches the real control
// classes to their ids.
constexpr ui::ControlTemplate kControls[] = {
    {P::kZoomTele, ControlKind::StaticText, L"", 0, 0, 0},
    {P::kZoomWide, ControlKind::StaticText, L"", 0, 0, 0},
    {P::kNudgeUp, ControlKind::StaticText, L"", 0, 0, 1},
    {P::kNudgeLeft, ControlKind::StaticText, L"", 0, 0, 2},
    {P::kMenuSelect, ControlKind::StaticText, L"", 0, 0, 2},
    {P::kNudgeRight, ControlKind::StaticText, L"", 0, 0, 2},
    {P::kNudgeDown, ControlKind::StaticText, L"", 0, 0, 3},
    {P::kMenuShown, ControlKind::CheckBox, L"Ena&ble OSM", 0, 0, 4},
    {P::kPad, ControlKind::StaticText, L"Pan/Tilt", 0, 0, 5},
};
const ui::DialogTemplate kTemplate{L"Pan/Tilt Joystick", kControls};

// Ties a button to its bitmap. The momentary ones are those OnNotify handles with a start and a
// stop code; the others act once, on kPrivate3.
struct ButtonRow {
    int id;
    int32_t bitmap;
    bool momentary;
};
constexpr ButtonRow kButtons[] = {
    {P::kZoomTele, NLX_RESOURCE_BITMAP_ZOOM_IN, true},
    {P::kZoomWide, NLX_RESOURCE_BITMAP_ZOOM_OUT, true},
    {P::kNudgeLeft, NLX_RESOURCE_BITMAP_ARROW_LEFT, false},
    {P::kNudgeRight, NLX_RESOURCE_BITMAP_ARROW_RIGHT, false},
    {P::kNudgeUp, NLX_RESOURCE_BITMAP_ARROW_UP, false},
    {P::kNudgeDown, NLX_RESOURCE_BITMAP_ARROW_DOWN, false},
    {P::kMenuSelect, NLX_RESOURCE_BITMAP_ENTER, false},
};

// Menu mode is off while no menu shows and while sectors or presets are
// being edited.
bool IsMenuModeState(int32_t state) {
    // -1 is the value callers start with before reading a state, so an unread state leaves the
    // mode off. The check box is decided apart from this, by NLX_IsOnScreenMenuShown, so a checked
    // box does not by itself mean menu mode.
    return state != 0 && state != 4 && state != 5 && state != -1;
}

// Gives a null image when the resource is not found or does not decode; paintEvent then draws no
// icon.
QImage LoadIcon(int32_t bitmap) {
    const uint8_t* bytes = nullptr;
    size_t count = 0;
    QImage image;
    if (NLX_FindResourceBitmap(bitmap, bytes, count))
        image.loadFromData(bytes, static_cast<int>(count), "BMP");
    return image.isNull() ? image : ui::MaskMagenta(image);
}

// A one-pixel pen that sets every other pixel.
QPen AlternatingPen(const QColor& color) {
    QPen pen(color, 1);
    // Cosmetic keeps the pen one pixel wide under any painter transform.
    pen.setCosmetic(true);
    pen.setDashPattern({1, 1});
    return pen;
}

}  // namespace

// ---- the pad

NLX_PanTiltWindow::NLX_PanTiltWindow(ui::Window* owner, int id, QWidget* parent)
    : ui::StaticText(owner, id, QString(), parent) {
    // The pad takes focus from a click but is not a Tab stop.
    setFocusPolicy(Qt::ClickFocus);
}

// The device may be gone with the model: the controller goes without a word
// to it.
NLX_PanTiltWindow::~NLX_PanTiltWindow() {
    ui::KillTimers(this);
}

// Detaches the controller from the old device before attaching the new one. Passing the same
// device again changes nothing, so UpdateControls can run repeatedly without disturbing a drag.
// Null leaves the pad with no device and no icons.
void NLX_PanTiltWindow::SetCamera(NLX_Camera* device) {
    if (device == m_device)
        return;
    m_controller.DetachCamera();
    m_device = device;
    m_images = {};
    if (device == nullptr)
        return;
    m_controller.AttachCamera(device);
    // The order must match kZoomWideIcon (0) and kZoomTeleIcon (1), since paintEvent indexes the
    // array with m_icon.
    m_images = {LoadIcon(NLX_RESOURCE_BITMAP_ZOOM_OUT), LoadIcon(NLX_RESOURCE_BITMAP_ZOOM_IN)};
}

void NLX_PanTiltWindow::SetMenuMode(bool on, bool repaint) {
    m_controller.SetMenuMode(on);
    if (repaint)
        update();
}

// Ends a drag or a wheel zoom from outside the normal button release: on a lost mouse or when the
// icon timer runs out.
void NLX_PanTiltWindow::StopMotion() {
    if (m_captured) {
        // Cleared before the release, so that an UngrabMouse event arriving during it does not
        // make event() call this method again.
        m_captured = false;
        releaseMouse();
    }
    // Taken before the controller stops, so the repaint is decided by what was on screen until
    // now.
    const bool shown = HasDragPoint() || m_icon != kNoIcon;
    m_controller.StopMotion();
    if (shown) {
        m_icon = kNoIcon;
        update();
    }
}

void NLX_PanTiltWindow::SetArea(const QRect& area) {
    // The controller gets left + width, not QRect::right(), which is one less: a pad 100 pixels
    // wide passes 0 and 100, not 99.
    m_controller.SetArea(area.left(), area.top(), area.left() + area.width(),
                         area.top() + area.height());
}

// The right button only takes focus. The left one starts a drag and at once feeds the press
// position to the controller, so the drag point counts from the press and not from the first move.
void NLX_PanTiltWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        setFocus(Qt::MouseFocusReason);
        return;
    }
    if (event->button() != Qt::LeftButton) {
        ui::StaticText::mousePressEvent(event);
        return;
    }
    // Qt keeps the mouse on the pressed widget until the release.
    m_captured = true;
    setFocus(Qt::MouseFocusReason);
    m_controller.BeginDrag();
    const QPoint point = event->position().toPoint();
    m_controller.OnMouseMove(point.x(), point.y());
    update();
    ui::StaticText::mousePressEvent(event);
}

void NLX_PanTiltWindow::mouseMoveEvent(QMouseEvent* event) {
    const QPoint point = event->position().toPoint();
    const bool control = (ui::GetKeyState(ui::vk::kControl) & ui::kKeyDown) != 0;
    // Without Ctrl, a move event at the pointer's stored position is not passed on; with Ctrl held
    // it is.
    const bool moved =
        point.x() != m_controller.GetPointerX() || point.y() != m_controller.GetPointerY();
    // Also needs an active pan or tilt axis and menu mode off, so a drag stops following the mouse
    // once the menu is being navigated.
    if ((event->buttons() & Qt::LeftButton) != 0 && (moved || control) &&
        (m_controller.GetFlags() &
         (NLX_PanTiltZoomController::kPanActive | NLX_PanTiltZoomController::kTiltActive)) != 0 &&
        !m_controller.IsMenuMode()) {
        const int32_t x = m_controller.GetPointerX();
        const int32_t y = m_controller.GetPointerY();
        m_controller.OnMouseMove(point.x(), point.y());
        // The controller may keep its pointer where it was, so the pad repaints only if the stored
        // position really changed.
        if (x != m_controller.GetPointerX() || y != m_controller.GetPointerY())
            update();
    }
    ui::StaticText::mouseMoveEvent(event);
}

void NLX_PanTiltWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        ui::StaticText::mouseReleaseEvent(event);
        return;
    }
    // Qt ends its implicit grab on release by itself, so only the flag is cleared here. Left set,
    // it would make a later window deactivation stop motion without a drag.
    m_captured = false;
    const bool shown = HasDragPoint() || m_icon != kNoIcon;
    m_controller.StopMotion();
    if (shown) {
        m_icon = kNoIcon;
        update();
    }
}

// A double click is swallowed: its second press starts no drag.
void NLX_PanTiltWindow::mouseDoubleClickEvent(QMouseEvent*) {}

void NLX_PanTiltWindow::wheelEvent(QWheelEvent* event) {
    // A high-resolution step below a notch gives no amount.
    const int32_t amount = event->angleDelta().y() / 120 * 300;
    // One notch of 120 gives 300, two in one event give 600, and a step of 60 divides to 0.
    m_controller.WheelZoom(amount);
    event->accept();
    const int icon = amount > 0 ? kZoomTeleIcon : kZoomWideIcon;
    // While the same icon shows, its timer is not set again; turning the wheel the other way swaps
    // the icon and sets the timer anew.
    if (icon == m_icon)
        return;
    m_icon = icon;
    ui::SetTimer(this, kIconTimer, kIconTimeMs);
    update();
}

// Ends the wheel's icon. With no drag point, StopMotion halts the controller and clears the icon
// too; during a drag only the icon goes, so the drag carries on.
void NLX_PanTiltWindow::OnTimerDue(uintptr_t id) {
    if (id != kIconTimer)
        return;
    ui::KillTimer(this, kIconTimer);
    if (m_icon != kNoIcon) {
        if (!HasDragPoint())
            StopMotion();
        else
            m_icon = kNoIcon;
    }
    update();
}

void NLX_PanTiltWindow::focusInEvent(QFocusEvent* event) {
    ui::StaticText::focusInEvent(event);
    update();
}

void NLX_PanTiltWindow::focusOutEvent(QFocusEvent* event) {
    ui::StaticText::focusOutEvent(event);
    update();
}

// Keeps the controller's area equal to the client area, in which the mouse positions are measured.
void NLX_PanTiltWindow::resizeEvent(QResizeEvent* event) {
    ui::StaticText::resizeEvent(event);
    SetArea(QRect(0, 0, width(), height()));
}

bool NLX_PanTiltWindow::event(QEvent* event) {
    // Another window took the mouse (a popup, a modal box): the drag ends.
    const bool lost =
        event->type() == QEvent::UngrabMouse || event->type() == QEvent::WindowDeactivate;
    if (lost && m_captured)
        StopMotion();
    return ui::StaticText::event(event);
}

// Draws from back to front: background, dotted centre cross, marker with guides, wheel icon, focus
// frame.
void NLX_PanTiltWindow::paintEvent(QPaintEvent*) {
    const NLX_UiTheme& theme = NLX_GetUiTheme();
    QPainter painter(this);
    const QRect client = rect();
    painter.fillRect(client, ui::ToQColor(theme.drawingBackground));
    const int w = client.width();
    const int h = client.height();
    const int cx = w / 2;
    const int cy = h / 2;
    painter.setPen(AlternatingPen(ui::ToQColor(theme.grid)));
    painter.drawLine(4, cy, w - 4, cy);
    painter.drawLine(cx, 4, cx, h - 4);
    if (HasDragPoint()) {
        const int x = m_controller.GetPointerX();
        const int y = m_controller.GetPointerY();
        const QColor marker = ui::ToQColor(theme.marker);
        // The arms are clipped to the pad: at x = 5 the left end is 0 instead of -10, and the
        // right end is 20.
        const int left = std::max(0, x - kMarkerHalfLength);
        const int right = std::min(w - 1, x + kMarkerHalfLength);
        const int top = std::max(0, y - kMarkerHalfLength);
        const int bottom = std::min(h - 1, y + kMarkerHalfLength);
        QPen solid(marker, 1);
        solid.setCosmetic(true);
        painter.setPen(solid);
        painter.drawLine(left, y, right, y);
        painter.drawLine(x, top, x, bottom);
        // Guides from the marker's ends nearer the centre to the centre lines.
        painter.setPen(AlternatingPen(marker));
        // In a pad 200 wide the centre is 100; with x = 40 the arm runs from 25 to 55, and the
        // guide goes on from 55 to 100.
        painter.drawLine(x < cx ? right : left, y, cx, y);
        painter.drawLine(x, y < cy ? bottom : top, x, cy);
    }
    if (m_icon != kNoIcon && !m_images[m_icon].isNull())
        painter.drawImage(QPoint(kIconOffset, kIconOffset), m_images[m_icon]);
    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = client;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

// ---- the panel

NLX_PanTiltDialog::NLX_PanTiltDialog(QWidget* parent) : NLX_ModelViewDialog(kTemplate, parent) {}

// Looked up on each call and not kept, so it follows the model's current camera. Null without a
// model or an open device; callers must test for it.
NLX_Camera* NLX_PanTiltDialog::Device() const {
    return GetModel() != nullptr ? GetModel()->GetCamera() : nullptr;
}

NLX_PanTiltWindow* NLX_PanTiltDialog::GetPad() const {
    return Control<NLX_PanTiltWindow>(kPad);
}

// Attaches the real controls, packs the button cross and only then measures the right edge from
// which the pad is placed. Everything starts disabled until UpdateControls finds a device that
// supports it.
bool NLX_PanTiltDialog::OnInitDialog() {
    NLX_ModelViewDialog::OnInitDialog();
    for (const ButtonRow& row : kButtons) {
        auto* button = NLX_AttachControl<NLX_ZoomButton>(*this, row.id);
        button->SetImage(row.bitmap, row.momentary);
        const QRect r = ControlRect(row.id);
        MoveControl(row.id, QRect(r.topLeft(),
                                  QSize(ui::ToolBar::kImageSize + 2, ui::ToolBar::kImageSize + 2)));
    }
    NLX_AttachControl<NLX_PanTiltWindow>(*this, kPad);
    EnableAllControls(false);
    NLX_PackButtonCross(*this, kNudgeLeft, kNudgeUp, kNudgeRight, kNudgeDown, kMenuSelect);
    // The pad stands right of the buttons, as high as the panel.
    int right = 0;
    for (const ButtonRow& row : kButtons) right = std::max(right, ControlRect(row.id).right());
    right = std::max(right, ControlRect(kMenuShown).right());
    const int top = ControlRect(kZoomTele).top();
    const int side = std::max(ControlRect(kMenuShown).bottom() - top, 40);
    // QRect::right() is the last pixel inside, hence the + 1; the gap equals the top margin. With
    // right = 99 and top = 7 the pad starts at 107.
    MoveControl(kPad, QRect(right + 1 + top, top, side, side));
    for (const ButtonRow& row : kButtons) AddToolTip(GetControl(row.id));
    AddToolTip(GetControl(kMenuShown));
    return true;
}

void NLX_PanTiltDialog::resizeEvent(QResizeEvent* event) {
    NLX_ModelViewDialog::resizeEvent(event);
    const QRect pad = ControlRect(kPad);
    if (pad.isNull())
        return;
    // Keeps the pad square, by the smaller of the room right of its left edge and the panel's
    // height: 400 by 200 with the pad at 150 gives min(250, 200) = 200.
    const int side = std::max(0, std::min(width() - pad.left(), height()));
    MoveControl(kPad, QRect(pad.topLeft(), QSize(side, side)));
    RepaintControl(kPad);
}

void NLX_PanTiltDialog::GetMaximumSize(int& width, int& height) {
    width = 2 * GetDesignSize().width();
    height = 2 * GetDesignSize().height();
}

NLX_Status NLX_PanTiltDialog::OnModelAttached(NLX_QuendrelModel* model) {
    const NLX_Status status = NLX_ModelViewDialog::OnModelAttached(model);
    UpdateControls(Device());
    return status;
}

NLX_Status NLX_PanTiltDialog::OnSettingEvent(NLX_ModelSettingEvent& event) {
    // A changed selection can mean another open device, so everything is read again.
    if (event.setting == NLX_MODEL_SETTING_SELECTION)
        UpdateControls(Device());
    return NLX_STATUS_OK;
}

NLX_Status NLX_PanTiltDialog::OnCameraSettingEvent(NLX_ModelCameraSettingEvent& event) {
    // Events of devices other than the open one leave the pad alone.
    if (event.camera == nullptr || event.camera != Device())
        return NLX_STATUS_OK;
    switch (event.code) {
        case kCodeProtocol:
        case kCodeSoftwareVersion:
        case kCodeFeatures:
            UpdateControls(event.camera);
            break;
        case kCodeMenuState: {
            int32_t state = -1;
            // A failed read leaves the check box and the mode as they were.
            if (NLX_IsSettingRead(event.camera->GetOnScreenMenuState(state)))
                ShowMenuState(state);
            break;
        }
        default:
            break;
    }
    return NLX_STATUS_OK;
}

void NLX_PanTiltDialog::ShowMenuState(int32_t state) {
    Control<ui::CheckBox>(kMenuShown)->SetCheck(NLX_IsOnScreenMenuShown(state) ? 1 : 0);
    if (NLX_PanTiltWindow* pad = GetPad())
        pad->SetMenuMode(IsMenuModeState(state), true);
}

// Null is allowed: it disables every group, detaches the pad and shows the menu as off.
void NLX_PanTiltDialog::UpdateControls(NLX_Camera* device) {
    bool panTilt = false;
    bool zoom = false;
    bool menu = false;
    int32_t state = -1;
    if (device != nullptr) {
        // Either axis is enough to enable the pad and all four arrows.
        panTilt =
            device->IsFeatureSupported(kFeaturePan) || device->IsFeatureSupported(kFeatureTilt);
        zoom = device->IsFeatureSupported(kFeatureZoom);
        menu = device->IsFeatureSupported(kFeatureOnScreenMenu);
        if (menu)
            device->GetOnScreenMenuState(state);
    }
    NLX_PanTiltWindow* pad = GetPad();
    if (pad != nullptr)
        pad->SetCamera(device);
    for (int id : {kPad, kNudgeLeft, kNudgeRight, kNudgeUp, kNudgeDown})
        EnableControlById(id, panTilt);
    for (int id : {kZoomTele, kZoomWide}) EnableControlById(id, zoom);
    for (int id : {kMenuShown, kMenuSelect}) EnableControlById(id, menu);
    // Comes after SetCamera, so the mode set last belongs to the new device. Without menu support
    // the state is still -1, which turns menu mode off.
    ShowMenuState(state);
}

bool NLX_PanTiltDialog::OnCommand(int id, int code) {
    if (id != kMenuShown || code != ui::code::kClicked)
        return NLX_ModelViewDialog::OnCommand(id, code);
    NLX_Camera* device = Device();
    if (device == nullptr)
        return true;
    const bool shown = Control<ui::CheckBox>(kMenuShown)->GetCheck() == 1;
    device->SetOnScreenMenuState(shown ? 1 : 0);
    // The next menu-state event corrects the mode.
    if (NLX_PanTiltWindow* pad = GetPad())
        pad->SetMenuMode(shown, true);
    return true;
}

// Moves one axis, 0 for pan and 1 for tilt, by a 360th of its range; right and up are positive. A
// range of 0 to 35999 gives 36000 / 360 = 100, and a span below 359 rounds down to 0.
void NLX_PanTiltDialog::Nudge(NLX_Camera& device, int id) {
    const bool pan = id == kNudgeLeft || id == kNudgeRight;
    const int32_t range = pan ? device.GetPanRangeMax() - device.GetPanRangeMin()
                              : device.GetTiltRangeMax() - device.GetTiltRangeMin();
    const bool forward = id == kNudgeRight || id == kNudgeUp;
    device.SetAxisCommand(pan ? 0 : 1, 5, forward ? kFullSpeed : -kFullSpeed, (range + 1) / 360);
}

intptr_t NLX_PanTiltDialog::OnNotify(int id, int code, ui::NotifyRecord& record) {
    NLX_Camera* device = Device();
    NLX_PanTiltWindow* pad = GetPad();
    if (device == nullptr || pad == nullptr)
        return NLX_ModelViewDialog::OnNotify(id, code, record);
    // Read once for this notification. It redirects the arrows and zoom-tele, while zoom-wide goes
    // on zooming and the select button sends Enter in either mode.
    const bool menuMode = pad->IsMenuMode();
    switch (id) {
        case kZoomTele:
        case kZoomWide:
            // kPrivate1 starts the zoom at the device's default speed, negative for wide, and
            // kPrivate2 sends speed 0 on the same axis. In menu mode the start of zoom-tele sends
            // Enter instead.
            if (code == ui::code::kPrivate1 && id == kZoomTele && menuMode)
                device->SendOnScreenMenuCommand(kMenuEnter);
            else if (code == ui::code::kPrivate1)
                device->SetAxisCommand(2, 4,
                                       id == kZoomTele ? device->GetZoomSpeedDefault()
                                                       : -device->GetZoomSpeedDefault(),
                                       0);
            else if (code == ui::code::kPrivate2)
                device->SetAxisCommand(2, 1, 0, 0);
            return 0;
        case kNudgeLeft:
        case kNudgeRight:
        case kNudgeUp:
        case kNudgeDown:
            if (code != ui::code::kPrivate3)
                return 0;
            if (menuMode)
                device->SendOnScreenMenuCommand(id == kNudgeLeft    ? kMenuLeft
                                                : id == kNudgeRight ? kMenuRight
                                                : id == kNudgeUp    ? kMenuUp
                                                                    : kMenuDown);
            else
                Nudge(*device, id);
            return 0;
        case kMenuSelect:
            if (code == ui::code::kPrivate3)
                device->SendOnScreenMenuCommand(kMenuEnter);
            return 0;
        default:
            return NLX_ModelViewDialog::OnNotify(id, code, record);
    }
}
