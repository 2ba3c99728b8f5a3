/*
 * Shows the document's scene in a widget whose pictures come from a window on a separate host
 * thread, and turns the widget's input into cell selection, menus and commands. Connect ties
 * scene, host window, render device and pipeline together; DetachHostWindow takes them apart, and
 * a new scene goes through both. Input runs from the widget through eventFilter and Forward to the
 * host object, whose handlers call back into the view. m_window is null whenever no host window is
 * attached, so users test it first. The present target is changed only under the host's lock.
 */
#include "display/app/MorikelView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFont>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/UIServices.h"
#include "display/config/ConfigDisplay.h"
#include "display/video/VideoSceneMultiChannel.h"
#include "platform/ui/Frame.h"
#include "platform/ui/KeyState.h"
#include "platform/ui/VideoHostWidget.h"
#include "video-pipeline/VideoPipeline.h"

namespace {

// ShowContextMenu opens the submenu of the first entry, so the item has to stay inside this popup.
const ui::MenuTemplate kCellMenu[] = {
    {ui::MenuTemplate::kPopup, 0, L"Cell"},
    {ui::MenuTemplate::kItem, NLX_ID_LAUNCH_QUENDREL, L"Launch &Quendrel"},
    {ui::MenuTemplate::kEnd, 0, nullptr},
};

// x and y are relative to the widget, position is on the screen.
NLX_HostMouseMessage MouseMessage(const QMouseEvent& event, NLX_HostMouse kind) {
    NLX_HostMouseMessage message;
    message.kind = kind;
    const QPoint local = event.position().toPoint();
    const QPoint global = event.globalPosition().toPoint();
    message.x = local.x();
    message.y = local.y();
    message.position = {global.x(), global.y()};
    return message;
}

// Relies on the enumeration listing down, up and double click in a row for each button: a right
// release is RButtonDown + 1. Buttons other than right and middle count as left, so Forward sorts
// out the rest beforehand.
NLX_HostMouse ButtonKind(Qt::MouseButton button, int offset) {
    int first = static_cast<int>(NLX_HostMouse::LButtonDown);
    if (button == Qt::RightButton)
        first = static_cast<int>(NLX_HostMouse::RButtonDown);
    else if (button == Qt::MiddleButton)
        first = static_cast<int>(NLX_HostMouse::MButtonDown);
    return static_cast<NLX_HostMouse>(first + offset);
}

}  // namespace

// ---- the host object

void NLX_VideoHostView::SuspendPointerHiding() {
    // Calls nest, and only the first one acts: after two suspends the counter is 2, and hiding
    // returns with the second AllowPointerHiding.
    if (m_suspended++ > 0)
        return;
    if (NLX_UIServices* services = NLX_GetUIServices())
        services->StopTimer(this, NLX_HOST_TIMER_POINTER);
    // With the timer stopped, a pointer that is already hidden has to be brought back here.
    if (!IsPointerShown())
        ShowPointer();
    SetPointerAutoHide(false);
}

void NLX_VideoHostView::AllowPointerHiding() {
    // A call without a matching suspend is ignored, so the counter cannot fall below 0.
    if (m_suspended > 0 && --m_suspended == 0)
        SetPointerAutoHide(true);
}

// The input target is null before the view sets it and after Teardown; events are then dropped,
// here and in the three handlers below.
void NLX_VideoHostView::OnLButtonDown(NLX_WindowHandle, bool, int32_t x, int32_t y, uint32_t) {
    if (m_input != nullptr)
        m_input->OnHostLButtonDown(x, y);
}

void NLX_VideoHostView::OnLButtonDblClk(NLX_WindowHandle, bool, int32_t x, int32_t y, uint32_t) {
    if (m_input != nullptr)
        m_input->OnHostLButtonDblClk(x, y);
}

void NLX_VideoHostView::OnKeyDown(NLX_WindowHandle, uint32_t key, bool, uint32_t, uint32_t) {
    if (m_input != nullptr)
        m_input->OnHostKeyDown(key);
}

void NLX_VideoHostView::OnContextMenu(NLX_WindowHandle, NLX_WindowHandle, int32_t x, int32_t y) {
    if (m_input != nullptr)
        m_input->OnHostContextMenu(x, y);
}

// ---- the view

CMorikelView::CMorikelView(CMorikelDoc& document, QWidget* parent)
    : ui::View(&document, parent), m_document(document) {
    // Both attributes tell Qt not to fill the background before painting, which would flicker
    // around the video.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    m_host.SetInput(this);
    m_widget = std::make_unique<ui::VideoHostWidget>(this);
    m_widget->hide();
    m_widget->installEventFilter(this);
    // The host thread's window only draws: the pointer hides over the widget
    // that shows its pictures, while that has the focus.
    m_host.SetPointerWindow(m_widget.get());
    // Focus given to the view lands on the widget, whose keys the event filter forwards.
    setFocusProxy(m_widget.get());
    document.AddView(this);
    SetActive(this);
}

// The document has to outlive the view: Teardown asks it for the pipeline, and RemoveView undoes
// the constructor's AddView.
CMorikelView::~CMorikelView() {
    Teardown();
    m_document.RemoveView(this);
}

// Takes the host side down before the widget it presents to: first the target, then the window,
// then the thread, and the widget last. A second call finds nothing left to stop.
void CMorikelView::Teardown() {
    if (m_window != nullptr) {
        NLX_LockObject hold(m_host.GetLock());
        m_window->SetPresentTarget(nullptr);
    }
    DetachHostWindow();
    if (m_thread.GetThread().IsRunning()) {
        (void)NLX_TRACED(m_thread.Stop());
        (void)NLX_TRACED(m_thread.GetThread().WaitForExit(kStopWaitMs));
    }
    m_host.SetInput(nullptr);
    m_host.SetPointerWindow(nullptr);
    if (m_widget)
        m_widget->removeEventFilter(this);
    m_widget.reset();
}

void CMorikelView::OnInitialUpdate() {
    if (!m_thread.GetThread().IsRunning())
        (void)NLX_TRACED(m_thread.Start());
}

// Makes the host window on the first call and only fits it to the view on later ones. It can
// return without a window, when the thread is not running or the window is not made, so callers
// test m_window afterwards.
void CMorikelView::AttachHostWindow() {
    if (!m_thread.GetThread().IsRunning())
        return;
    const QPoint origin = mapToGlobal(QPoint(0, 0));
    // Screen coordinates with the far edges outside: a view at (100, 50) of 800 x 600 gives 100,
    // 50, 900, 650.
    const NLX_RenderRect rect{origin.x(), origin.y(), origin.x() + width(), origin.y() + height()};
    if (m_window == nullptr) {
        if (m_thread.CreateHostWindow(m_host, &rect) != NLX_STATUS_OK)
            return;
        m_window = m_thread.FindWindow(m_host);
        if (m_window == nullptr)
            return;
        NLX_LockObject hold(m_host.GetLock());
        m_window->SetPresentTarget(m_widget.get());
    }
    // An empty view keeps the last rectangle, so the host window is never given a size of zero.
    if (width() > 0 && height() > 0) {
        m_widget->setGeometry(0, 0, width(), height());
        m_window->SetRect(rect);
    }
}

void CMorikelView::DetachHostWindow() {
    if (m_window == nullptr)
        return;
    {
        NLX_LockObject hold(m_host.GetLock());
        m_window->SetPresentTarget(nullptr);
    }
    m_widget->hide();
    // From here on resizeEvent and the input handlers see no window and leave it alone while it is
    // being destroyed.
    m_window = nullptr;
    // The host thread stops drawing the scene and lets its device resources
    // go; then the pipeline's frames, which hold surfaces of the device; then
    // the device and the window.
    (void)NLX_TRACED(m_thread.ReleaseHostScene(m_host));
    if (NLX_VideoPipeline* pipeline = m_document.GetPipeline())
        pipeline->SetRenderDevice(nullptr, 0);
    (void)NLX_TRACED(m_thread.DestroyHostWindow(m_host));
}

void CMorikelView::Connect() {
    // The old window goes even when only the scene has changed, so that scene and device resources
    // are released before the new scene is set.
    DetachHostWindow();
    NLX_VideoSceneMultiChannel* scene = Scene();
    {
        // No window now: the host thread attaches the scene to the window
        // it makes and gives it the window's device.
        NLX_LockObject hold(m_host.GetLock());
        m_host.SetScene(scene);
    }
    AttachHostWindow();
    NLX_VideoPipeline* pipeline = m_document.GetPipeline();
    // Without a window there is no device to pass on, and without a pipeline nothing to show; the
    // widget stays hidden.
    if (m_window == nullptr || pipeline == nullptr)
        return;
    pipeline->SetRenderDevice(m_host.GetDevice(), 1);
    pipeline->SetStatusScene(scene);
    m_widget->show();
    m_window->Invalidate(false);
}

void CMorikelView::Disconnect() {
    DetachHostWindow();
    if (NLX_VideoPipeline* pipeline = m_document.GetPipeline())
        pipeline->SetStatusScene(nullptr);
}

void CMorikelView::ShowVideo() {
    // A missing window or a replaced scene needs the full Connect. Otherwise fitting the existing
    // window to the view is enough, and the video goes on undisturbed.
    if (m_window == nullptr || m_host.GetScene() != Scene())
        Connect();
    else
        AttachHostWindow();
    if (m_window == nullptr)
        return;
    m_widget->show();
    // Only a window already on screen is activated; window() returns the view itself when it has
    // no parent window.
    if (QWidget* main = window(); main != this && main->isVisible())
        main->activateWindow();
}

void CMorikelView::OnActivateView(bool activate) {
    if (activate && m_widget)
        m_widget->setFocus(Qt::OtherFocusReason);
}

void CMorikelView::OnUpdate(int hint) {
    // Paired with the EndModalState at the end, so no case may return from inside the switch.
    BeginModalState();
    switch (hint) {
        case 0:
            if (m_window != nullptr)
                m_window->Invalidate(false);
            break;
        case NLX_HINT_CONFIGURATION_APPLIED:
            Connect();
            if (QWidget* main = window(); main != this && main->isVisible())
                main->activateWindow();
            break;
        case NLX_HINT_CONFIGURATION_CLEARED:
            Disconnect();
            break;
        case NLX_HINT_STOP_COMPLETED:
            if (m_window != nullptr)
                m_window->Invalidate(true);
            update();
            break;
        default:
            break;
    }
    EndModalState();
}

void CMorikelView::PostCommand(int id) {
    // Runs from the event loop, after the handler that posted it has returned. With the view as
    // context, Qt drops the call if the view is deleted first.
    QTimer::singleShot(0, this, [this, id] {
        if (auto* frame = dynamic_cast<ui::Frame*>(window()))
            frame->Command(id);
        else
            OnCmdMsg(id, nullptr);
    });
}

void CMorikelView::OnPipelineState(uint64_t generation, int32_t request) {
    m_document.OnPipelineState(generation, request);
}

// Launching needs a selected cell, and -1 stands for none. A state query enables the item only if
// that cell has an element with a non-empty address. Without a selection the command does nothing
// but still counts as handled.
bool CMorikelView::OnCmdMsg(int id, ui::CommandUpdate* update) {
    if (id != NLX_ID_LAUNCH_QUENDREL)
        return m_document.OnCmdMsg(id, update);
    int32_t column = -1, row = -1;
    if (NLX_VideoSceneMultiChannel* scene = Scene())
        scene->GetSelectedCell(column, row);
    if (update != nullptr) {
        std::wstring url;
        bool streamTcp = false;
        update->Enable(column >= 0 && row >= 0 &&
                       m_document.GetConfiguration().FindElement(column, row, url, streamTcp) ==
                           NLX_STATUS_OK &&
                       !url.empty());
        return true;
    }
    if (column >= 0 && row >= 0)
        (void)m_document.LaunchQuendrel(column, row);
    return true;
}

// Takes the focus first, so that keys follow the click. A click beside the cells leaves the
// selection as it was.
void CMorikelView::OnHostLButtonDown(int32_t x, int32_t y) {
    if (m_widget)
        m_widget->setFocus(Qt::MouseFocusReason);
    NLX_VideoSceneMultiChannel* scene = Scene();
    int32_t column = -1, row = -1;
    if (scene != nullptr && scene->GetCellAt(x, y, column, row)) {
        scene->SetSelectedCell(column, row);
        if (m_window != nullptr)
            m_window->Invalidate(false);
    }
}

void CMorikelView::OnHostLButtonDblClk(int32_t x, int32_t y) {
    NLX_VideoSceneMultiChannel* scene = Scene();
    int32_t column = -1, row = -1;
    if (scene != nullptr && scene->GetCellAt(x, y, column, row))
        (void)m_document.LaunchQuendrel(column, row);
}

void CMorikelView::OnHostKeyDown(uint32_t virtualKey) {
    // The filter comes first: in full screen one Escape leaves that mode, and only the next one
    // clears the selection.
    if (m_keyFilter != nullptr && m_keyFilter->PreTranslateKeyDown(virtualKey))
        return;
    if (virtualKey != NLX_VK_ESCAPE)
        return;
    if (NLX_VideoSceneMultiChannel* scene = Scene()) {
        scene->ClearSelection();
        if (m_window != nullptr)
            m_window->Invalidate(false);
    }
}

// Gives the menu's place on the screen, or nothing when no menu should open. The pair (-1, -1),
// which Forward sends for the keyboard, means the selected cell, with the menu set in from its
// corner. Other points are screen positions and have to lie over a cell.
std::optional<QPoint> CMorikelView::ContextMenuPoint(int32_t x, int32_t y) {
    NLX_VideoSceneMultiChannel* scene = Scene();
    if (scene == nullptr)
        return std::nullopt;
    int32_t column = -1, row = -1;
    if (x == -1 && y == -1) {
        scene->GetSelectedCell(column, row);
        NLX_ViewportCell cell;
        if (column < 0 || row < 0 || scene->GetCellViewport(column, row, cell) != NLX_STATUS_OK)
            return std::nullopt;
        return mapToGlobal(QPoint(cell.x + kMenuInset, cell.y + kMenuInset));
    }
    const QPoint local = mapFromGlobal(QPoint(x, y));
    if (!scene->GetCellAt(local.x(), local.y(), column, row))
        return std::nullopt;
    return QPoint(x, y);
}

void CMorikelView::OnHostContextMenu(int32_t x, int32_t y) {
    if (const std::optional<QPoint> at = ContextMenuPoint(x, y))
        ShowContextMenu(*at);
}

void CMorikelView::ShowContextMenu(const QPoint& at) {
    QMenu menu(this);
    ui::BuildMenu(menu, kCellMenu, *this);
    // BuildMenu puts the popup into menu as its first entry; the submenu belongs to menu, which
    // therefore has to live until tracking ends.
    QMenu* cell = menu.actions().isEmpty() ? nullptr : menu.actions().front()->menu();
    if (cell == nullptr)
        return;
    if (QAction* launch = ui::FindMenuItem(*cell, NLX_ID_LAUNCH_QUENDREL)) {
        // Bold marks the item as the default, matching the double click, which launches too.
        QFont bold = launch->font();
        bold.setBold(true);
        launch->setFont(bold);
    }
    ui::TrackPopupMenu(*cell, at, *this);
}

void CMorikelView::resizeEvent(QResizeEvent* event) {
    ui::View::resizeEvent(event);
    // AttachHostWindow would make a missing window, so a resize before the first Connect must not
    // call it.
    if (m_window != nullptr)
        AttachHostWindow();
}

bool CMorikelView::eventFilter(QObject* watched, QEvent* event) {
    // True from Forward keeps the event from the widget; events of other objects go to the base
    // class.
    if (m_widget == nullptr || watched != m_widget.get())
        return ui::View::eventFilter(watched, event);
    return Forward(event);
}

void CMorikelView::SetSnapshotFile(std::string path) {
    m_snapshotFile = std::move(path);
    // Without a path no timer is made. Each call with a path starts another timer, so one call is
    // enough.
    if (m_snapshotFile.empty())
        return;
    auto* timer = new QTimer(this);
    QObject::connect(timer, &QTimer::timeout, this, [this] { WriteSnapshot(); });
    timer->start(kSnapshotPeriodMs);
}

void CMorikelView::WriteSnapshot() {
    std::error_code error;
    // An existing file is left alone: a new picture is written only after the old file has been
    // removed. A failed check also waits for the next tick.
    if (!m_widget || std::filesystem::exists(m_snapshotFile, error) || error)
        return;
    const QImage picture = m_widget->Picture();
    // Written under another name and then renamed, so that a reader waiting for the file does not
    // find half a picture. The format is named because the ".partial" ending does not tell it.
    const std::string partial = m_snapshotFile + ".partial";
    if (picture.isNull() || !picture.save(QString::fromStdString(partial), "PNG"))
        return;
    std::filesystem::rename(partial, m_snapshotFile, error);
}

// The widget's input, through the host object (its pointer hiding) to the
// handlers above. The widget itself gets no input.
bool CMorikelView::Forward(QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseMove:
            m_host.HandleMouse(
                MouseMessage(*static_cast<QMouseEvent*>(event), NLX_HostMouse::Move));
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const int offset = event->type() == QEvent::MouseButtonPress     ? 0
                               : event->type() == QEvent::MouseButtonRelease ? 1
                                                                             : 2;
            // Other buttons are swallowed without a message, as ButtonKind would report them as
            // the left one.
            if (mouse->button() == Qt::LeftButton || mouse->button() == Qt::RightButton ||
                mouse->button() == Qt::MiddleButton)
                m_host.HandleMouse(MouseMessage(*mouse, ButtonKind(mouse->button(), offset)));
            return true;
        }
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->modifiers() & Qt::AltModifier)
                return false;  // the menus' and accelerators'
            m_host.HandleKey(true,
                             static_cast<uint32_t>(ui::VirtualKeyOf(
                                 key->key(), key->modifiers() & Qt::KeypadModifier)),
                             static_cast<uint32_t>(std::max(key->count(), 1)),
                             key->isAutoRepeat() ? 0x4000 : 0);
            return true;
        }
        case QEvent::ContextMenu: {
            auto* menu = static_cast<QContextMenuEvent*>(event);
            // The keyboard has no useful pointer position, so it gets the pair that
            // ContextMenuPoint looks for.
            const QPoint at =
                menu->reason() == QContextMenuEvent::Keyboard ? QPoint(-1, -1) : menu->globalPos();
            m_host.HandleContextMenu(nullptr, at.x(), at.y());
            return true;
        }
        default:
            // Painting and the other events go on to the widget, which needs them to show its
            // pictures.
            return false;
    }
}
