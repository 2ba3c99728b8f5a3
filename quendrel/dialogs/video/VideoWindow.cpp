/*
 * Shows a device's video inside a panel or on a whole monitor and turns mouse, wheel and key input
 * into scene edits or camera motion. The panel's window and the full-screen window share one
 * scene, one device and one pan-tilt-zoom controller; the scene is attached to one host at a time
 * and handed over by SetFullScreen, whose callers hold the lock. Input goes to the scene in edit
 * mode, otherwise through the router, which decides between the scene's own elements, the zoom
 * control and a camera drag. After a change of size or host, the video viewport is read again for
 * the controller and the zoom control.
 */
#include "quendrel/dialogs/video/VideoWindow.h"

#include <QApplication>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

#include "camera/Camera.h"
#include "camera/CameraGlobalOption.h"
#include "camera/CameraParameters.h"
#include "core/Format.h"
#include "core/Log.h"
#include "core/UserTexts.h"
#include "platform/ui/Frame.h"
#include "platform/ui/KeyState.h"
#include "platform/ui/Menus.h"
#include "platform/ui/MonitorList.h"
#include "platform/ui/QtString.h"
#include "platform/ui/VideoHostWidget.h"
#include "platform/ui/Window.h"
#include "quendrel/dialogs/video/VideoMenuItems.h"
#include "quendrel/uiframework/ModelViewDialog.h"
#include "video-pipeline/VideoSceneEdit.h"

namespace {

// Function key codes are consecutive, so F11 lies ten after F1.
constexpr uint32_t kF11 = ui::vk::kF1 + 10;
// A wheel delta of 120 is one notch, and one notch asks the controller for a zoom step of 300.
constexpr int32_t kWheelNotch = 120;
constexpr int32_t kWheelZoomPerNotch = 300;
// Monitor items take ids upward from 33352. Eight of them end at 33359, short of the fixed item
// 33361 in the same menu.
constexpr size_t kMaxMonitorItems = 8;

// Texts painted in place of the video; GetTextId chooses among them.
constexpr int32_t kTextFullScreen = 524;
constexpr int32_t kTextOtherWindow = 365;
constexpr int32_t kTextNoDisplay = 150;
constexpr int32_t kMonitorItemText = 33360;
constexpr int32_t kMotorPowerText = 731;

// Placeholder items mark positions in the template. NLX_FillFullScreenMenu removes them and
// inserts the real entries there; the first monitor item takes the placeholder's id again.
constexpr int kMonitorPlaceholder = 33352;
constexpr int kStreamPlaceholder = 33382;
constexpr int kMotorPower = 731;
// Index of the targets entry in the label submenu: four items and two separators come before it,
// at 0 to 5. Adding or removing a template line above it must change this number too.
constexpr int kLabelTargetPosition = 6;

// A flat list in which kPopup opens a level and kEnd closes it: the first kEnd ends the label
// submenu, the last one the menu itself.
constexpr ui::MenuTemplate kFullScreenMenu[] = {
    {ui::MenuTemplate::kPopup, 0, L"__DNT__FULLSCREEN"},
    {ui::MenuTemplate::kItem, 33361, L"Display on &Quendrel Monitor"},
    {ui::MenuTemplate::kSeparator, 0, nullptr},
    {ui::MenuTemplate::kItem, kMonitorPlaceholder, L"__DNT__MONITORS"},
    {ui::MenuTemplate::kSeparator, 0, nullptr},
    {ui::MenuTemplate::kItem, 28, L"&Previous Video Stream\tCtrl+Alt+Left"},
    {ui::MenuTemplate::kItem, 29, L"&Next Video Stream\tCtrl+Alt+Right"},
    {ui::MenuTemplate::kSeparator, 0, nullptr},
    {ui::MenuTemplate::kItem, kStreamPlaceholder, L"__DNT__STREAMS"},
    {ui::MenuTemplate::kSeparator, 0, nullptr},
    {ui::MenuTemplate::kPopup, 0, L"L&abel Display"},
    {ui::MenuTemplate::kItem, 33713, L"&Edit Label Display Settings..."},
    {ui::MenuTemplate::kSeparator, 0, nullptr},
    {ui::MenuTemplate::kItem, 33583, L"Show &All Labels"},
    {ui::MenuTemplate::kItem, 33714, L"Show &No Labels"},
    {ui::MenuTemplate::kItem, 33712, L"Show Labels for &Displayed Stream"},
    {ui::MenuTemplate::kSeparator, 0, nullptr},
    {ui::MenuTemplate::kItem, NLX_ID_LABEL_TARGET_FIRST, L"__DNT__TARGETS"},
    {ui::MenuTemplate::kEnd, 0, nullptr},
    {ui::MenuTemplate::kSeparator, 0, nullptr},
    {ui::MenuTemplate::kItem, 33309, L"Exit F&ullscreen\tF11"},
    {ui::MenuTemplate::kEnd, 0, nullptr},
};

std::wstring Text(int32_t id) {
    std::wstring text;
    NLX_LoadStringResource(id, text);
    return text;
}

// Whole notches of the wheel; the rest waits for the next event.
int32_t TakeWheelNotches(int32_t& rest, int32_t delta) {
    // With a rest of 0, three deltas of 50 give 0, 0 and 1 notches and leave 30. Division
    // truncates toward zero, so the other direction is symmetric: -150 gives -1 and leaves -30.
    rest += delta;
    const int32_t notches = rest / kWheelNotch;
    rest -= notches * kWheelNotch;
    return notches;
}

// Gives -1 for an action that is null or not in the menu; callers test for a negative index.
int IndexOfAction(const QMenu& menu, const QAction* action) {
    return static_cast<int>(menu.actions().indexOf(const_cast<QAction*>(action)));
}

}  // namespace

// As the system's nearest-monitor rule, it needs no enumeration and finds
// one while any screen exists.
bool NLX_MonitorOfWindow(const QWidget* window, NLX_MonitorRecord& record) {
    NLX_UIServices* services = NLX_GetUIServices();
    const std::vector<NLX_ScreenInfo> screens =
        services != nullptr ? services->GetScreens() : std::vector<NLX_ScreenInfo>();
    if (screens.empty())
        return false;
    // Without a window, a one-pixel rectangle at the origin stands in for the frame.
    NLX_Rect rect{0, 0, 1, 1};
    if (window != nullptr) {
        const QRect frame = window->frameGeometry();
        // Right and bottom are exclusive, and the extent is kept to at least one pixel so that a
        // window without a size still gives a rectangle that is not empty.
        rect = {frame.left(), frame.top(), frame.left() + std::max(frame.width(), 1),
                frame.top() + std::max(frame.height(), 1)};
    }
    NLX_ClipRectToMonitor(rect, 0);
    // The first screen is the answer when no screen contains the corner.
    size_t found = 0;
    for (size_t i = 0; i < screens.size(); ++i) {
        // The top left corner decides. Edges are half open, so with screens spanning 0 to 1920 and
        // 1920 to 3840, x = 1920 belongs to the second one alone.
        const NLX_Rect area = screens[i].Rect();
        if (rect.left >= area.left && rect.left < area.right && rect.top >= area.top &&
            rect.top < area.bottom) {
            found = i;
            break;
        }
    }
    const NLX_ScreenInfo& screen = screens[found];
    record = NLX_MonitorRecord();
    // Counted from 1; the full-screen menu subtracts 1 again to find the screen's description.
    record.monitor = static_cast<uint32_t>(found + 1);
    record.rect = screen.Rect();
    record.workArea = screen.workArea;
    record.flags = screen.primary ? NLX_MonitorRecord::kPrimary : 0;
    record.deviceName = screen.name;
    return true;
}

namespace {

QColor WindowColour() {
    NLX_UIServices* services = NLX_GetUIServices();
    if (services == nullptr)
        return Qt::white;
    // The theme colour holds red in its lowest byte: 0x00336699 becomes red 0x99, green 0x66, blue
    // 0x33.
    const uint32_t bgr = services->GetThemeColor(NLX_SYSCOLOR_WINDOW);
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

// The video window's widget: its menus' commands go to the panel, it paints
// the window's text while it shows no video, and it keeps Tab while a scene
// walks its elements with it.
class VideoWindowWidget : public ui::VideoHostWidget {
  public:
    VideoWindowWidget(NLX_VideoWindow& window, QWidget* parent)
        : ui::VideoHostWidget(parent), m_window(window) {}

    // The panel is asked first, so a menu opened over the video runs the panel's commands. The
    // widget's own target serves a panel that owns no menus.
    ui::CommandTarget& MenuCommands() override {
        if (ui::MenuOwner* owner = PanelMenus())
            return owner->MenuCommands();
        return Commands();
    }
    void OnInitMenuPopup(QMenu& menu) override {
        if (ui::MenuOwner* owner = PanelMenus())
            owner->OnInitMenuPopup(menu);
    }
    void OnMenuSelect(int id) override {
        if (ui::MenuOwner* owner = PanelMenus())
            owner->OnMenuSelect(id);
    }

  protected:
    void paintEvent(QPaintEvent* event) override {
        // Text id 0 means live video here, which the base class paints. With another id the base
        // is not called and the text fills the whole widget.
        const int32_t text = m_window.GetTextId();
        if (text == 0) {
            ui::VideoHostWidget::paintEvent(event);
            return;
        }
        QPainter painter(this);
        painter.fillRect(rect(), WindowColour());
        painter.setFont(QApplication::font());
        painter.setPen(Qt::black);
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, ui::ToQString(Text(text)));
    }
    bool focusNextPrevChild(bool next) override {
        // Returning false makes Qt deliver Tab as an ordinary key press, which then reaches
        // OnKeyDown and the scene, instead of moving the focus.
        if (m_window.GetEditScene() == nullptr)
            return QWidget::focusNextPrevChild(next);
        return false;
    }

  private:
    // Null when the panel is not a menu owner; the callers above test for that.
    ui::MenuOwner* PanelMenus() const { return dynamic_cast<ui::MenuOwner*>(&m_window.GetPanel()); }

    NLX_VideoWindow& m_window;
};

}  // namespace

uint32_t NLX_SceneKeyFlags(uint32_t keys) {
    // The two flag sets are translated bit by bit, so neither depends on the other's values. Bits
    // without a counterpart are dropped.
    uint32_t flags = 0;
    if (keys & NLX_MK_CONTROL)
        flags |= NLX_EDIT_KEY_CONTROL;
    if (keys & NLX_MK_SHIFT)
        flags |= NLX_EDIT_KEY_SHIFT;
    if (keys & NLX_MK_LBUTTON)
        flags |= NLX_EDIT_KEY_LBUTTON;
    if (keys & NLX_MK_RBUTTON)
        flags |= NLX_EDIT_KEY_RBUTTON;
    if (keys & NLX_MK_MBUTTON)
        flags |= NLX_EDIT_KEY_MBUTTON;
    return flags;
}

// ---- the router

void NLX_VideoInputRouter::ButtonDown(uint32_t flags, int32_t x, int32_t y) {
    // Presses with Shift are ignored here, which leaves Shift with a double click free for
    // entering full screen.
    if (scene == nullptr || controller == nullptr || (flags & NLX_EDIT_KEY_SHIFT))
        return;
    // A scene element under the pointer wins over a camera drag. Pressing the zoom control starts
    // zooming at once, without waiting for the first move.
    if (scene->HitTest(x, y, false) != NLX_HIT_NOTHING) {
        scene->OnButtonDown(NLX_EDIT_BUTTON_LEFT, flags, x, y);
        if (scene->IsZoomDragged())
            ZoomFromControl();
    } else if (flags & NLX_EDIT_KEY_CONTROL) {
        // Control draws an area from the press point; a press without it starts a plain drag.
        controller->BeginAreaDrag(x, y);
    } else {
        controller->BeginDrag();
    }
    // Gives the controller the press position after the drag has begun, so later moves are
    // compared with it and not with an older point.
    controller->OnMouseMove(x, y);
}

void NLX_VideoInputRouter::ButtonUp(uint32_t flags, int32_t x, int32_t y) {
    if (scene == nullptr || controller == nullptr || (flags & NLX_EDIT_KEY_SHIFT))
        return;
    // Asked before the scene sees the release, while the drag state is still that of the press.
    // The camera's zoom is stopped first, then the control is let go.
    if (scene->IsZoomDragged()) {
        controller->StopZoom();
        scene->OnButtonUp(NLX_EDIT_BUTTON_LEFT, flags, x, y);
    } else {
        controller->EndDrag();
    }
}

void NLX_VideoInputRouter::MouseMove(uint32_t flags, int32_t x, int32_t y) {
    if (scene == nullptr || controller == nullptr)
        return;
    // Without the left button the move is just hovering for the scene. With it, the move belongs
    // either to the zoom control or to the camera drag.
    if ((flags & NLX_EDIT_KEY_LBUTTON) == 0) {
        scene->OnMouseMove(flags, x, y);
    } else if (scene->IsZoomDragged()) {
        scene->OnMouseMove(flags, x, y);
        ZoomFromControl();
    } else if (x != controller->GetPointerX() || y != controller->GetPointerY()) {
        controller->OnMouseMove(x, y);
    }
}

void NLX_VideoInputRouter::ZoomFromControl() {
    if (scene == nullptr || controller == nullptr)
        return;
    // The sign is turned around: the control's value kZoomRange maps to speed -0xFFFF, and
    // -kZoomRange maps to 0xFFFF.
    const int32_t value = scene->GetZoomControl().GetValue();
    const int32_t speed = NLX_MapRange(-value, -NLX_VideoWindow::kZoomRange,
                                       NLX_VideoWindow::kZoomRange, -0xFFFF, 0xFFFF);
    controller->MoveZoom(speed);
}

void NLX_FillFullScreenMenu(QMenu& popup, NLX_Camera* device) {
    NLX_MonitorList monitors;
    monitors.Refresh();
    // Positions are taken one after the other, each before its own placeholder goes. In the
    // template the monitors stand at 2; with that entry removed, the streams stand at 6.
    int monitorAt = IndexOfAction(popup, ui::FindMenuItem(popup, kMonitorPlaceholder));
    ui::RemoveMenuItem(popup, kMonitorPlaceholder);
    int streamAt = IndexOfAction(popup, ui::FindMenuItem(popup, kStreamPlaceholder));
    ui::RemoveMenuItem(popup, kStreamPlaceholder);
    const std::wstring format = Text(kMonitorItemText);
    const std::vector<NLX_ScreenInfo> screens = NLX_GetUIServices() != nullptr
                                                    ? NLX_GetUIServices()->GetScreens()
                                                    : std::vector<NLX_ScreenInfo>();
    int inserted = 0;
    // No placeholder means no place to insert, so no monitor is listed.
    const size_t shown = monitorAt < 0 ? 0 : std::min(monitors.GetCount(), kMaxMonitorItems);
    for (size_t i = 0; i < shown; ++i) {
        NLX_MonitorRecord record;
        // A record that cannot be read is skipped, but number and id still follow i, so an id
        // minus 33352 remains the index in the monitor list. The insert position follows the items
        // really added.
        if (monitors.GetAt(i, record) != NLX_STATUS_OK)
            continue;
        // The record's handle is the screen's place in the list, from 1.
        const size_t place = record.monitor - 1;
        // The screen's description is preferred; the device name serves when it is empty or the
        // place is out of range.
        const std::wstring& name = place < screens.size() && !screens[place].description.empty()
                                       ? screens[place].description
                                       : record.deviceName;
        const NLX_FormatArg args[] = {static_cast<int32_t>(i + 1), std::wstring_view(name)};
        std::wstring text;
        NLX_FormatArgsAppend(text, format, args);
        ui::InsertMenuItem(popup, monitorAt + inserted, kMonitorPlaceholder + static_cast<int>(i),
                           text);
        ++inserted;
    }
    // Monitor items above push the streams down: with two monitors, 6 becomes 8.
    if (streamAt >= 0)
        streamAt += inserted;
    const QList<QAction*> actions = popup.actions();
    // With its placeholder removed, the stream position holds the separator that followed it. The
    // action itself is remembered, since the stream items inserted next would shift its index.
    QAction* separatorAfterStreams =
        streamAt >= 0 && streamAt < actions.size() ? actions[streamAt] : nullptr;
    int streams = 0;
    if (device != nullptr) {
        streams = NLX_BuildStreamMenuItems(popup, streamAt, device);
        // The label submenu is recognised by an item id inside it, so its title and position do
        // not matter.
        QAction* labels = nullptr;
        for (QAction* action : popup.actions())
            if (action->menu() != nullptr && ui::FindMenuItem(*action->menu(), 33713) != nullptr)
                labels = action;
        if (labels != nullptr) {
            NLX_BuildLabelTargetMenuItems(*labels->menu(), kLabelTargetPosition, device);
            if (NLX_IsGlobalOptionSet(NLX_GLOBAL_OPTION_DEVELOPER_MODE)) {
                // With the submenu at index n, the new separator goes to n + 1 and the motor power
                // item to n + 2.
                const int after = IndexOfAction(popup, labels) + 1;
                popup.insertSeparator(after < popup.actions().size() ? popup.actions()[after]
                                                                     : nullptr);
                ui::InsertMenuItem(popup, after + 1, kMotorPower, Text(kMotorPowerText));
            }
        }
    }
    // With no stream items, two separators would stand side by side, so the second one is taken
    // out.
    if (streams == 0 && separatorAfterStreams != nullptr && separatorAfterStreams->isSeparator())
        popup.removeAction(separatorAfterStreams);
}

void NLX_VideoInputRouter::ShowFullScreenMenu(int32_t x, int32_t y, ui::MenuOwner& owner) {
    NLX_MonitorList monitors;
    // Without a monitor there is nothing to offer, so no menu opens.
    if (monitors.Refresh() != NLX_STATUS_OK || monitors.GetCount() == 0)
        return;
    QPoint point(x, y);
    // Coordinates -1, -1 mean the menu was asked for from the keyboard. It then opens just inside
    // the window's top left corner, converted to screen coordinates as a pointer position would
    // be.
    if (x == -1 && y == -1 && window != nullptr)
        point = window->mapToGlobal(QPoint(5, 5));
    // A local holder: the template's outer popup becomes its first entry, and that entry's menu is
    // what is filled and shown. The holder has to stay alive while the menu is tracked.
    QMenu bar;
    ui::BuildMenu(bar, kFullScreenMenu, owner);
    const QList<QAction*> popups = bar.actions();
    QMenu* popup = popups.isEmpty() ? nullptr : popups.front()->menu();
    if (popup == nullptr) {
        NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
        return;
    }
    NLX_FillFullScreenMenu(*popup, controller != nullptr ? controller->GetCamera() : nullptr);
    ui::TrackPopupMenu(*popup, point, owner);
}

// ---- the full-screen window

NLX_VideoWindowFullScreen::NLX_VideoWindowFullScreen(NLX_PanTiltZoomController* controller,
                                                     NLX_VideoWindow* owner)
    : m_controller(controller), m_owner(owner) {
    // The pointer hides by itself here, unlike in the panel's window, which turns this off.
    SetPointerAutoHide(true);
}

NLX_VideoWindowFullScreen::~NLX_VideoWindowFullScreen() {
    // The scene and device are let go before the widget loses its host. After an earlier Detach
    // the scene part is skipped.
    Detach();
    Release();
}

void NLX_VideoWindowFullScreen::Release() {
    StopKeyRepeat();
    if (m_widget != nullptr) {
        // The mouse is given back while the widget is still hosted. Clearing the host is what
        // makes IsWindow false from then on, although the widget still exists.
        if (m_captured)
            m_widget->releaseMouse();
        m_captured = false;
        m_widget->SetHost(nullptr);
    }
}

NLX_Status NLX_VideoWindowFullScreen::Create(const NLX_MonitorRecord* monitor) {
    NLX_MonitorRecord chosen;
    if (monitor != nullptr) {
        chosen = *monitor;
    } else {
        // No monitor given: the one showing the main window is used. If none is found, nothing has
        // been created yet.
        if (!NLX_MonitorOfWindow(m_owner->GetMainWindow(), chosen)) {
            NLX_LOG(NLX_LOG_ERROR,
                    L"VideoWindow - Failed to create full screen video window: %S (%d)",
                    L"no monitor", 0);
            return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
        }
    }
    m_widget = std::make_unique<ui::VideoHostWidget>();
    m_widget->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    const QWidget* main = m_owner->GetMainWindow();
    m_widget->setWindowTitle(QStringLiteral("Full Screen Video - ") +
                             (main != nullptr ? main->windowTitle() : QString()));
    m_widget->setWindowIcon(QApplication::windowIcon());
    // The whole monitor rectangle is covered, not just its work area.
    const NLX_Rect& r = chosen.rect;
    m_widget->setGeometry(r.left, r.top, r.right - r.left, r.bottom - r.top);
    // The host is set before the widget is shown, so that the events caused by showing it already
    // reach this object.
    m_widget->SetHost(this);
    m_widget->show();
    m_widget->activateWindow();
    m_widget->setFocus(Qt::OtherFocusReason);
    return NLX_STATUS_OK;
}

void NLX_VideoWindowFullScreen::Destroy() {
    Release();
    // Hidden now, deleted with this object: this may run inside one of the
    // widget's own events.
    if (m_widget != nullptr)
        m_widget->hide();
}

bool NLX_VideoWindowFullScreen::IsWindow() const {
    // False after Destroy although object and widget remain; the owner recognises a stale
    // full-screen object by this.
    return m_widget != nullptr && m_widget->GetHost() == this;
}

NLX_Status NLX_VideoWindowFullScreen::Attach(NLX_VideoDevice* device, NLX_VideoSceneEdit* scene) {
    StopKeyRepeat();
    // Both stay 0 when there is no widget.
    int32_t width = 0, height = 0;
    if (m_widget != nullptr)
        m_widget->GetClientSize(width, height);
    SetDevice(device);
    if (device != nullptr)
        device->SetRequiredBackBufferSize(width, height);
    SetScene(scene);
    if (scene != nullptr) {
        // Host first, then size, then the viewport, which depends on the size. The controller's
        // area and the zoom control are placed from that viewport.
        scene->AttachHost(&GetHost());
        scene->OnHostResize(device, width, height);
        const NLX_VideoRect& video = scene->GetVideoViewport();
        m_controller->SetArea(video.left, video.top, video.right, video.bottom);
        m_owner->PlaceZoomControl();
        // Full screen is for watching and steering, so edit mode is switched off. Detach puts the
        // remembered mode back.
        m_savedEditMode = scene->IsEditMode();
        scene->SetEditMode(false);
    }
    m_router = {m_widget.get(), m_controller, scene};
    return NLX_STATUS_OK;
}

void NLX_VideoWindowFullScreen::Detach() {
    StopKeyRepeat();
    // The edit mode is restored while the scene is still attached here. Clearing the router's
    // scene afterwards makes a second call harmless to a mode changed meanwhile.
    if (m_router.scene != nullptr) {
        m_router.scene->SetEditMode(m_savedEditMode);
        m_router.scene->DetachHost();
    }
    m_router.scene = nullptr;
    SetScene(nullptr);
    SetDevice(nullptr);
}

void NLX_VideoWindowFullScreen::StopKeyRepeat() {
    if (NLX_UIServices* services = NLX_GetUIServices())
        services->StopTimer(this, NLX_VIDEO_TIMER_KEY_REPEAT);
    // Cleared together with the timer, so that the next key press starts it again.
    m_keyRepeat = false;
}

void NLX_VideoWindowFullScreen::LeaveFullScreen() {
    // Goes through the owner, which takes the scene back and then destroys this window. The object
    // survives the call, so the event handler that made it can still return.
    m_owner->LeaveFullScreen();
}

void NLX_VideoWindowFullScreen::OnSize(NLX_WindowHandle window, int32_t sizeType, int32_t width,
                                       int32_t height) {
    // The base handles the new size first; the viewport is read after that.
    NLX_VideoHostWindow::OnSize(window, sizeType, width, height);
    if (m_router.scene != nullptr) {
        const NLX_VideoRect& video = m_router.scene->GetVideoViewport();
        m_controller->SetArea(video.left, video.top, video.right, video.bottom);
    }
}

void NLX_VideoWindowFullScreen::OnMouseMove(NLX_WindowHandle, int32_t x, int32_t y, uint32_t keys) {
    m_router.MouseMove(NLX_SceneKeyFlags(keys), x, y);
}

void NLX_VideoWindowFullScreen::OnMouseWheel(NLX_WindowHandle, int32_t, int32_t, int32_t delta,
                                             uint32_t) {
    // The owner keeps the one wheel remainder, so part of a notch carries over between both
    // windows.
    m_owner->HandleWheel(delta);
}

void NLX_VideoWindowFullScreen::OnLButtonDown(NLX_WindowHandle window, bool doubleClick, int32_t x,
                                              int32_t y, uint32_t keys) {
    NLX_VideoHostWindow::OnLButtonDown(window, doubleClick, x, y, keys);
    // The grab keeps moves and the release coming when the pointer leaves the widget during a
    // drag.
    if (m_widget != nullptr && !m_captured) {
        m_widget->grabMouse();
        m_captured = true;
    }
    m_router.ButtonDown(NLX_SceneKeyFlags(keys), x, y);
}

void NLX_VideoWindowFullScreen::OnLButtonUp(NLX_WindowHandle, int32_t x, int32_t y, uint32_t keys) {
    // The drag is finished first and the grab given up after it.
    m_router.ButtonUp(NLX_SceneKeyFlags(keys), x, y);
    if (m_captured && m_widget != nullptr)
        m_widget->releaseMouse();
    m_captured = false;
}

void NLX_VideoWindowFullScreen::OnLButtonDblClk(NLX_WindowHandle, bool, int32_t, int32_t,
                                                uint32_t) {
    LeaveFullScreen();
}

void NLX_VideoWindowFullScreen::OnClose(NLX_WindowHandle) {
    LeaveFullScreen();
}

void NLX_VideoWindowFullScreen::OnKeyDown(NLX_WindowHandle, uint32_t key, bool, uint32_t,
                                          uint32_t) {
    // Both keys leave full screen and do not reach the camera.
    if (key == static_cast<uint32_t>(ui::vk::kEscape) || key == kF11) {
        LeaveFullScreen();
        return;
    }
    m_controller->OnKeyDown(static_cast<int>(key));
    // A held key sends repeated presses. Just the first starts the timer; restarting it each time
    // would keep putting off its tick.
    if (!m_keyRepeat) {
        m_keyRepeat = true;
        if (NLX_UIServices* services = NLX_GetUIServices())
            services->StartTimer(this, NLX_VIDEO_TIMER_KEY_REPEAT, NLX_VIDEO_KEY_REPEAT_MS);
    }
}

void NLX_VideoWindowFullScreen::OnKeyUp(NLX_WindowHandle, uint32_t key, bool, uint32_t, uint32_t) {
    m_controller->OnKeyUp(static_cast<int>(key));
    StopKeyRepeat();
}

void NLX_VideoWindowFullScreen::OnTimer(NLX_WindowHandle window, uint32_t timerId) {
    NLX_VideoHostWindow::OnTimer(window, timerId);
    if (timerId == NLX_VIDEO_TIMER_KEY_REPEAT)
        m_controller->RampSpeeds();
}

void NLX_VideoWindowFullScreen::OnKillFocus(NLX_WindowHandle, NLX_WindowHandle) {
    // The key release goes to another window once the focus is gone, so motion and timer are ended
    // here.
    m_controller->StopMotion();
    if (m_router.scene != nullptr)
        m_router.scene->GetZoomControl().SetPointerInside(false);
    StopKeyRepeat();
}

void NLX_VideoWindowFullScreen::OnCancelMode(NLX_WindowHandle) {
    // Without a captured mouse there is no drag to cancel, and a motion started by a key goes on.
    if (!m_captured)
        return;
    if (m_router.scene != nullptr)
        m_router.scene->CancelDrag();
    m_controller->StopMotion();
    StopKeyRepeat();
    if (m_widget != nullptr)
        m_widget->releaseMouse();
    m_captured = false;
}

void NLX_VideoWindowFullScreen::OnContextMenu(NLX_WindowHandle, NLX_WindowHandle, int32_t x,
                                              int32_t y) {
    // The panel window's widget serves as menu owner, so the commands reach the panel just as they
    // do from the menu opened there.
    auto* owner = dynamic_cast<ui::MenuOwner*>(&m_owner->GetWidget());
    if (owner != nullptr)
        m_router.ShowFullScreenMenu(x, y, *owner);
}

// ---- the video window

NLX_VideoWindow::NLX_VideoWindow(ui::Window& panel)
    : m_panel(panel), m_widget(new VideoWindowWidget(*this, &panel)) {
    SetPointerAutoHide(false);
    m_widget->SetHost(this);
    panel.AddControl(NLX_IDC_VIDEO_WINDOW, m_widget);
    // The scene is null until SetScene; the router ignores input until then.
    m_router = {m_widget, &m_controller, nullptr};
}

NLX_VideoWindow::~NLX_VideoWindow() {
    {
        // Full screen is ended first: its window points to this object and its controller, and
        // leaving hands the scene back to the widget deleted below.
        NLX_LockObject hold(m_lock);
        SetFullScreen(false, nullptr);
        m_fullScreen.reset();
    }
    // The scene and device should have been unbound by SetScene before this; if not, it is logged
    // and done now.
    if (m_editScene != nullptr || m_device != nullptr) {
        NLX_LOG(NLX_LOG_ERROR, L"VideoWindow - Destroyed with its scene or device still bound");
        SetScene(nullptr, nullptr, nullptr);
    }
    m_controller.DetachCamera();
    StopKeyRepeat();
    ReleaseCapture();
    // The host is cleared before the deletion, so that events raised by it do not call into a half
    // destroyed object.
    m_widget->SetHost(nullptr);
    delete m_widget;
}

QWidget* NLX_VideoWindow::GetMainWindow() const {
    // A panel in a main frame answers with that frame, another one with its top-level window.
    if (auto* panel = dynamic_cast<NLX_ModelViewDialog*>(&m_panel))
        if (ui::Frame* frame = panel->GetMainFrame())
            return frame;
    return m_panel.window();
}

bool NLX_VideoWindow::HasFullScreenWindow() const {
    return m_fullScreen != nullptr && m_fullScreen->IsWindow();
}

bool NLX_VideoWindow::HasLiveScene() const {
    // False during full screen, when the scene belongs to the other window. The mouse handlers
    // here test it before they touch the scene.
    return m_editScene != nullptr && !HasFullScreenWindow();
}

void NLX_VideoWindow::Repaint() {
    m_widget->update();
}

void NLX_VideoWindow::SetScene(NLX_VideoSceneEdit* scene, NLX_VideoDevice* device,
                               NLX_Camera* camera) {
    {
        NLX_LockObject hold(m_lock);
        // Leaving full screen brings the old scene back to this host with its edit mode restored,
        // so the release below finds it in one known state. The object is deleted at once, not at
        // the next paint.
        SetFullScreen(false, nullptr);
        m_fullScreen.reset();
    }
    StopKeyRepeat();
    if (m_editScene != nullptr) {
        // The old scene gives up timer, device resources and host before its pointer is replaced.
        StopTimer(static_cast<int32_t>(NLX_HOST_TIMER_ELEMENT));
        m_editScene->ReleaseDeviceResources();
        m_editScene->DetachHost();
    }
    // Also without a scene held: the controller never keeps a device that
    // the window no longer shows.
    if (camera != m_controller.GetCamera() || scene == nullptr)
        m_controller.DetachCamera();
    m_editScene = scene;
    m_camera = camera;
    NLX_VideoHostWindow::SetScene(scene);
    SetDevice(device);
    if (scene != nullptr) {
        // A new scene of the same camera keeps the existing attachment; it was dropped above just
        // for another camera or a null scene.
        if (camera != m_controller.GetCamera())
            m_controller.AttachCamera(camera);
        scene->AttachHost(&GetHost());
        scene->SetDevice(device);
        scene->GetZoomControl().SetRange(-kZoomRange, kZoomRange);
    }
    m_router = {m_widget, &m_controller, scene};
    // Comes last, because it works with the device and scene set above and gives the new scene its
    // size, viewport and zoom control place.
    Resize(m_widget->width(), m_widget->height());
}

void NLX_VideoWindow::Resize(int32_t width, int32_t height) {
    // During full screen the device is sized for the other window, so a change of the panel leaves
    // it alone.
    if (m_device != nullptr && !HasFullScreenWindow()) {
        m_device->SetOrthographicView(0, 0, static_cast<float>(width), static_cast<float>(height));
        // Beyond the limit the back buffer keeps its former size, while view and scene still
        // follow the window.
        if (width <= kMaxBackBuffer && height <= kMaxBackBuffer)
            m_device->SetRequiredBackBufferSize(width, height);
        if (m_editScene != nullptr)
            m_editScene->OnHostResize(m_device, width, height);
    }
    if (m_editScene != nullptr) {
        const NLX_VideoRect& video = m_editScene->GetVideoViewport();
        m_controller.SetArea(video.left, video.top, video.right, video.bottom);
        PlaceZoomControl();
    }
}

void NLX_VideoWindow::PlaceZoomControl() {
    if (m_editScene == nullptr)
        return;
    const NLX_VideoRect& video = m_editScene->GetVideoViewport();
    // The control takes the middle third of the video's right edge. With top 60 and bottom 660 a
    // third is 200, so it reaches from 260 to 460.
    const int32_t third = (video.bottom - video.top) / 3;
    m_editScene->GetZoomControl().SetArea(
        {video.right - kZoomStripWidth, video.top + third, video.right, video.bottom - third});
}

void NLX_VideoWindow::EnterFullScreen(const NLX_MonitorRecord* monitor) {
    NLX_LockObject hold(m_lock);
    SetFullScreen(true, monitor);
}

void NLX_VideoWindow::LeaveFullScreen() {
    NLX_LockObject hold(m_lock);
    SetFullScreen(false, nullptr);
}

void NLX_VideoWindow::DeleteStaleFullScreen() {
    // Left over from leaving full screen: the window is closed, but its object was kept because
    // one of its own events might still have been running.
    if (m_fullScreen != nullptr && !m_fullScreen->IsWindow())
        m_fullScreen.reset();
}

bool NLX_VideoWindow::ChooseMonitor(NLX_MonitorRecord& monitor) const {
    // The configured monitor comes first. If it is no longer there, this is logged and the main
    // window's monitor is used.
    if (!m_monitorName.empty()) {
        NLX_MonitorList monitors;
        monitors.Refresh();
        if (monitors.FindByName(m_monitorName, monitor) == NLX_STATUS_OK)
            return true;
        NLX_LOG(NLX_LOG_ERROR,
                L"Default full screen monitor '%S' does not exist; using Quendrel monitor",
                m_monitorName);
    }
    return NLX_MonitorOfWindow(GetMainWindow(), monitor);
}

void NLX_VideoWindow::SetFullScreen(bool on, const NLX_MonitorRecord* monitor) {
    if (on) {
        // Without this, a closed window's leftover object would look like a running one below and
        // block entering again.
        DeleteStaleFullScreen();
        // Already in full screen: the window stays where it is, even if another monitor was
        // passed.
        if (m_fullScreen != nullptr)
            return;
        NLX_MonitorRecord chosen;
        const bool found = monitor != nullptr ? (chosen = *monitor, true) : ChooseMonitor(chosen);
        m_fullScreen = std::make_unique<NLX_VideoWindowFullScreen>(&m_controller, this);
        // Tried before the scene is detached, so after a failure the panel simply goes on showing
        // the video.
        if (m_fullScreen->Create(found ? &chosen : nullptr) != NLX_STATUS_OK) {
            m_fullScreen.reset();
            Repaint();
            return;
        }
        ReleaseCapture();
        StopKeyRepeat();
        // The scene leaves this host before the other one attaches it.
        if (m_editScene != nullptr)
            m_editScene->DetachHost();
        m_fullScreen->Attach(m_device, m_editScene);
        if (m_editScene != nullptr)
            m_editScene->ClearSelection();
        // The panel now has to show its full-screen text instead of the last picture.
        Repaint();
        return;
    }
    if (m_fullScreen == nullptr)
        return;
    // False for a leftover object; its scene was already taken back, so the steps below are
    // skipped.
    const bool live = m_fullScreen->IsWindow();
    m_fullScreen->Detach();
    if (live) {
        int32_t width = 0, height = 0;
        m_widget->GetClientSize(width, height);
        // The device returns to the panel's size, under the same limit as in Resize.
        if (m_device != nullptr && width <= kMaxBackBuffer && height <= kMaxBackBuffer)
            m_device->SetRequiredBackBufferSize(width, height);
        if (m_editScene != nullptr) {
            // Same order as when entering: host, size, then the areas taken from the new viewport.
            m_editScene->AttachHost(&GetHost());
            m_editScene->OnHostResize(m_device, width, height);
            const NLX_VideoRect& video = m_editScene->GetVideoViewport();
            m_controller.SetArea(video.left, video.top, video.right, video.bottom);
            PlaceZoomControl();
        }
        // Closed after the scene is back in the panel.
        m_fullScreen->Destroy();
        // Its object stays until the next paint, change or destruction.
        Repaint();
        if (QWidget* main = GetMainWindow()) {
            main->raise();
            main->activateWindow();
        }
    }
}

bool NLX_VideoWindow::IsFullScreen() {
    return HasFullScreenWindow();
}

bool NLX_VideoWindow::GetFullScreenMonitor(NLX_MonitorRecord& monitor) {
    if (!IsFullScreen())
        return false;
    // Taken from where the window is now, not from the monitor chosen on entering.
    return NLX_MonitorOfWindow(m_fullScreen->GetWidget(), monitor);
}

void NLX_VideoWindow::OnPtzModeEntered() {
    Repaint();
    m_controller.StopMotion();
    StopKeyRepeat();
}

int32_t NLX_VideoWindow::GetTextId() const {
    // The order matters: full screen comes first, since scene and device stay set meanwhile. Then
    // 0 for live video, 365 for a device without a scene, and 150 for no device.
    if (HasFullScreenWindow())
        return kTextFullScreen;
    if (m_editScene != nullptr && m_device != nullptr)
        return 0;
    return m_device != nullptr ? kTextOtherWindow : kTextNoDisplay;
}

void NLX_VideoWindow::Paint() {
    // While full screen is on, a request to paint this window draws the other one.
    if (HasFullScreenWindow()) {
        m_fullScreen->Paint();
        return;
    }
    NLX_VideoHostWindow::Paint();
}

void NLX_VideoWindow::OnPaint(NLX_WindowHandle) {
    {
        NLX_LockObject hold(m_lock);
        // The closed full-screen window's event has ended by the time the panel paints, so its
        // object can go.
        DeleteStaleFullScreen();
    }
    // With a text showing, Paint is left out; during full screen it would draw the other window
    // for each paint of the panel.
    if (GetTextId() == 0)
        Paint();
}

void NLX_VideoWindow::OnSize(NLX_WindowHandle, int32_t, int32_t width, int32_t height) {
    Resize(width, height);
    Repaint();
}

void NLX_VideoWindow::Capture() {
    // Grabbed once, however many buttons are pressed.
    if (!m_captured) {
        m_widget->grabMouse();
        m_captured = true;
    }
}

void NLX_VideoWindow::ReleaseCapture() {
    if (m_captured)
        m_widget->releaseMouse();
    m_captured = false;
}

void NLX_VideoWindow::StopKeyRepeat() {
    if (NLX_UIServices* services = NLX_GetUIServices())
        services->StopTimer(this, NLX_VIDEO_TIMER_KEY_REPEAT);
    m_keyRepeat = false;
}

void NLX_VideoWindow::ButtonDown(int32_t button, uint32_t keys, int32_t x, int32_t y) {
    if (!HasLiveScene())
        return;
    Capture();
    const uint32_t flags = NLX_SceneKeyFlags(keys);
    // Edit mode passes on whichever button was pressed. Otherwise the left button alone, without
    // Shift, can steer the camera.
    if (m_editScene->IsEditMode())
        m_editScene->OnButtonDown(button, flags, x, y);
    else if (button == NLX_EDIT_BUTTON_LEFT && (flags & NLX_EDIT_KEY_SHIFT) == 0)
        m_router.ButtonDown(flags, x, y);
}

void NLX_VideoWindow::ButtonUp(int32_t button, uint32_t keys, int32_t x, int32_t y) {
    if (!HasLiveScene())
        return;
    const uint32_t flags = NLX_SceneKeyFlags(keys);
    if (m_editScene->IsEditMode())
        m_editScene->OnButtonUp(button, flags, x, y);
    else
        m_router.ButtonUp(flags, x, y);
    // Given back after the scene or router has finished the drag.
    ReleaseCapture();
}

void NLX_VideoWindow::DoubleClick(int32_t button, uint32_t keys, int32_t x, int32_t y) {
    if (HasLiveScene())
        m_editScene->OnButtonDoubleClick(button, NLX_SceneKeyFlags(keys), x, y);
}

void NLX_VideoWindow::OnMouseMove(NLX_WindowHandle, int32_t x, int32_t y, uint32_t keys) {
    if (!HasLiveScene())
        return;
    if (m_editScene->IsEditMode())
        m_editScene->OnMouseMove(NLX_SceneKeyFlags(keys), x, y);
    else
        m_router.MouseMove(NLX_SceneKeyFlags(keys), x, y);
}

void NLX_VideoWindow::HandleWheel(int32_t delta) {
    // Deltas that do not fill a notch wait in m_wheelRest. A delta of 240 zooms by 600, one of
    // -120 by -300.
    const int32_t notches = TakeWheelNotches(m_wheelRest, delta);
    if (notches != 0)
        m_controller.WheelZoom(notches * kWheelZoomPerNotch);
}

void NLX_VideoWindow::OnMouseWheel(NLX_WindowHandle window, int32_t, int32_t, int32_t delta,
                                   uint32_t) {
    NLX_UIServices* services = NLX_GetUIServices();
    // Without the focus the wheel is ignored, so turning it over the panel does not move the
    // camera by accident.
    if (services == nullptr || !services->HasFocus(window))
        return;
    HandleWheel(delta);
}

void NLX_VideoWindow::OnLButtonDown(NLX_WindowHandle window, bool doubleClick, int32_t x, int32_t y,
                                    uint32_t keys) {
    NLX_VideoHostWindow::OnLButtonDown(window, doubleClick, x, y, keys);
    ButtonDown(NLX_EDIT_BUTTON_LEFT, keys, x, y);
}

void NLX_VideoWindow::OnLButtonUp(NLX_WindowHandle, int32_t x, int32_t y, uint32_t keys) {
    ButtonUp(NLX_EDIT_BUTTON_LEFT, keys, x, y);
}

void NLX_VideoWindow::OnLButtonDblClk(NLX_WindowHandle, bool, int32_t x, int32_t y, uint32_t keys) {
    if (HasFullScreenWindow()) {
        NLX_LockObject hold(m_lock);
        SetFullScreen(false, nullptr);
        // This event belongs to the panel's widget, not to the full-screen one, so the object can
        // be deleted right away.
        m_fullScreen.reset();
    } else if (keys & NLX_MK_SHIFT) {
        // No monitor is given, so the configured one or the main window's is chosen.
        EnterFullScreen(nullptr);
    } else {
        DoubleClick(NLX_EDIT_BUTTON_LEFT, keys, x, y);
    }
}

void NLX_VideoWindow::OnRButtonDown(NLX_WindowHandle window, bool doubleClick, int32_t x, int32_t y,
                                    uint32_t keys) {
    NLX_VideoHostWindow::OnRButtonDown(window, doubleClick, x, y, keys);
    if (!HasLiveScene())
        return;
    Capture();
    // Outside edit mode the right button does nothing on the press; its menu comes from
    // OnContextMenu.
    if (m_editScene->IsEditMode())
        m_editScene->OnButtonDown(NLX_EDIT_BUTTON_RIGHT, NLX_SceneKeyFlags(keys), x, y);
}

void NLX_VideoWindow::OnRButtonUp(NLX_WindowHandle, int32_t x, int32_t y, uint32_t keys) {
    ButtonUp(NLX_EDIT_BUTTON_RIGHT, keys, x, y);
}

void NLX_VideoWindow::OnRButtonDblClk(NLX_WindowHandle, bool, int32_t x, int32_t y, uint32_t keys) {
    DoubleClick(NLX_EDIT_BUTTON_RIGHT, keys, x, y);
}

void NLX_VideoWindow::OnMButtonDown(NLX_WindowHandle window, bool doubleClick, int32_t x, int32_t y,
                                    uint32_t keys) {
    NLX_VideoHostWindow::OnMButtonDown(window, doubleClick, x, y, keys);
    if (!HasLiveScene())
        return;
    Capture();
    // As with the right button, a middle press matters to the scene in edit mode alone.
    if (m_editScene->IsEditMode())
        m_editScene->OnButtonDown(NLX_EDIT_BUTTON_MIDDLE, NLX_SceneKeyFlags(keys), x, y);
}

void NLX_VideoWindow::OnMButtonUp(NLX_WindowHandle, int32_t x, int32_t y, uint32_t keys) {
    ButtonUp(NLX_EDIT_BUTTON_MIDDLE, keys, x, y);
}

void NLX_VideoWindow::OnMButtonDblClk(NLX_WindowHandle, bool, int32_t x, int32_t y, uint32_t keys) {
    DoubleClick(NLX_EDIT_BUTTON_MIDDLE, keys, x, y);
}

void NLX_VideoWindow::OnContextMenu(NLX_WindowHandle, NLX_WindowHandle, int32_t x, int32_t y) {
    auto* owner = dynamic_cast<ui::MenuOwner*>(m_widget);
    // During full screen the panel offers the same menu as the full-screen window; otherwise the
    // scene shows its own.
    if (HasFullScreenWindow()) {
        if (owner != nullptr)
            m_router.ShowFullScreenMenu(x, y, *owner);
    } else if (m_editScene != nullptr) {
        m_editScene->ShowContextMenu(x, y, m_widget);
    }
}

void NLX_VideoWindow::ToggleFullScreen() {
    NLX_LockObject hold(m_lock);
    // The state is read and changed under one lock, so nothing that takes it can switch in
    // between.
    SetFullScreen(!IsFullScreen(), nullptr);
}

void NLX_VideoWindow::OnKeyDown(NLX_WindowHandle, uint32_t key, bool, uint32_t, uint32_t) {
    // Tested before the live scene, so F11 also works without a scene and can end full screen from
    // the panel.
    if (key == kF11) {
        ToggleFullScreen();
        return;
    }
    if (!HasLiveScene())
        return;
    const bool shift = (ui::GetKeyState(ui::vk::kShift) & ui::kKeyDown) != 0;
    // The scene has first call on the key. One that it takes, or one pressed in edit mode, does
    // not move the camera.
    if (m_editScene->OnKeyDown(key, shift ? NLX_EDIT_KEY_SHIFT : 0) || m_editScene->IsEditMode())
        return;
    m_controller.OnKeyDown(static_cast<int>(key));
    if (!m_keyRepeat) {
        m_keyRepeat = true;
        if (NLX_UIServices* services = NLX_GetUIServices())
            services->StartTimer(this, NLX_VIDEO_TIMER_KEY_REPEAT, NLX_VIDEO_KEY_REPEAT_MS);
    }
}

void NLX_VideoWindow::OnKeyUp(NLX_WindowHandle, uint32_t key, bool, uint32_t, uint32_t) {
    // Passed on without testing for a live scene, so that a motion begun earlier still ends if the
    // scene has changed since the press.
    m_controller.OnKeyUp(static_cast<int>(key));
    StopKeyRepeat();
}

void NLX_VideoWindow::OnTimer(NLX_WindowHandle window, uint32_t timerId) {
    // The repeat timer is dealt with here; other ids, such as the scene element timer, are left to
    // the base.
    if (timerId == NLX_VIDEO_TIMER_KEY_REPEAT) {
        m_controller.RampSpeeds();
        return;
    }
    NLX_VideoHostWindow::OnTimer(window, timerId);
}

void NLX_VideoWindow::OnKillFocus(NLX_WindowHandle, NLX_WindowHandle) {
    // The controller is stopped just when an axis is moving. Timer and hover state are reset in
    // either case, as neither the key release nor the pointer's leaving may arrive here.
    if (m_controller.GetFlags() &
        (NLX_PanTiltZoomController::kPanActive | NLX_PanTiltZoomController::kTiltActive |
         NLX_PanTiltZoomController::kZoomActive))
        m_controller.StopMotion();
    if (m_editScene != nullptr)
        m_editScene->GetZoomControl().SetPointerInside(false);
    StopKeyRepeat();
}

void NLX_VideoWindow::OnCancelMode(NLX_WindowHandle) {
    // The scene's drag is cancelled even without a captured mouse; camera motion, timer and
    // capture are touched just when this window holds it.
    if (m_editScene != nullptr)
        m_editScene->CancelDrag();
    if (!m_captured)
        return;
    m_controller.StopMotion();
    StopKeyRepeat();
    ReleaseCapture();
}
