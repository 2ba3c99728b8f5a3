/*
 * Gives a QWidget child controls known by number and handlers in the style of window messages.
 * AddControl stamps the id on the control, appends it to m_controls and installs this window as
 * its event filter; the other control methods look it up there. Commands, notifications, help,
 * menus and tool tips end in virtual handlers whose versions here do nothing, so a derived window
 * overrides what it needs. The list holds plain pointers: a control deleted early takes itself
 * out, and the destructor unhooks the rest.
 */
#include "platform/ui/Window.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTextDocument>
#include <QToolTip>
#include <algorithm>

#include "platform/ui/Control.h"
#include "platform/ui/QtString.h"

namespace ui {
namespace {

const char kIdProperty[] = "nlxControlId";
// Registered once per process, so it does not collide with other types obtained from
// registerEventType.
const QEvent::Type kAppMessageType = static_cast<QEvent::Type>(QEvent::registerEventType());

class AppMessageEvent : public QEvent {
  public:
    AppMessageEvent(uint32_t message, intptr_t wParam, intptr_t lParam)
        : QEvent(kAppMessageType), message(message), wParam(wParam), lParam(lParam) {}
    uint32_t message;
    intptr_t wParam;
    intptr_t lParam;
};

}  // namespace

Window::Window(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags) {}

Window::~Window() {
    KillTimers(this);
    // The controls go with the widget, after this part of the window, and
    // may still lose the focus on the way.
    for (QWidget* control : m_controls) {
        // QWidget deletes its children after m_controls is gone; a destroyed handler still
        // connected then would erase from a dead list.
        QObject::disconnect(control, &QObject::destroyed, this, nullptr);
        control->removeEventFilter(this);
        if (auto* own = dynamic_cast<ui::Control*>(control))
            own->Detach();
    }
}

void Window::AddControl(int id, QWidget* control) {
    control->setProperty(kIdProperty, id);
    m_controls.push_back(control);
    control->installEventFilter(this);
    // By now the control is no longer a full QWidget, so its pointer is merely compared, never
    // used.
    QObject::connect(control, &QObject::destroyed, this, [this, control] {
        std::erase(m_controls, control);
        if (m_tipControl == control)
            m_tipControl = nullptr;
    });
}

// With duplicate ids the control added first wins.
QWidget* Window::GetControl(int id) const {
    for (QWidget* control : m_controls)
        if (ControlId(control) == id)
            return control;
    return nullptr;
}

int Window::ControlId(const QWidget* control) {
    // 0 stands for a null widget or one that was never given an id.
    return control ? control->property(kIdProperty).toInt() : 0;
}

bool Window::EnableControl(int id, bool enable) {
    QWidget* control = GetControl(id);
    if (control == nullptr)
        return false;
    control->setEnabled(enable);
    return true;
}

bool Window::IsControlEnabled(int id) const {
    QWidget* control = GetControl(id);
    return control && control->isEnabled();
}

bool Window::ShowControl(int id, bool show) {
    QWidget* control = GetControl(id);
    if (control == nullptr)
        return false;
    control->setVisible(show);
    return true;
}

bool Window::IsControlVisible(int id) const {
    QWidget* control = GetControl(id);
    // isHidden tells the control's own state: a control in a window not yet shown still counts as
    // visible, where isVisible would say no.
    return control && !control->isHidden();
}

bool Window::MoveControl(int id, const QRect& rect) {
    QWidget* control = GetControl(id);
    if (control == nullptr)
        return false;
    // The rectangle is in window coordinates, but the control may sit in a nested container. For a
    // container at (20, 30), a target of (50, 50) becomes (30, 20). ControlRect maps the other
    // way.
    QPoint origin = control->parentWidget()->mapFrom(this, rect.topLeft());
    control->setGeometry(QRect(origin, rect.size()));
    return true;
}

QRect Window::ControlRect(int id) const {
    QWidget* control = GetControl(id);
    if (control == nullptr)
        return QRect();
    return QRect(control->parentWidget()->mapTo(this, control->pos()), control->size());
}

void Window::RepaintControl(int id) {
    if (QWidget* control = GetControl(id))
        control->update();
}

bool Window::FocusControl(int id) {
    QWidget* control = GetControl(id);
    if (control == nullptr)
        return false;
    control->setFocus(Qt::OtherFocusReason);
    return true;
}

int Window::FocusedControl() const {
    // The focus may be in an inner widget, such as the edit field of a combo box, so the search
    // climbs to the first registered control. It gives 0 when the focus is elsewhere.
    for (QWidget* focus = QApplication::focusWidget(); focus; focus = focus->parentWidget()) {
        if (std::find(m_controls.begin(), m_controls.end(), focus) != m_controls.end())
            return ControlId(focus);
        if (focus == this)
            break;
    }
    return 0;
}

// Walks the controls in the order they were added, wrapping at the ends. Disabled, hidden and
// unfocusable ones are skipped. The starting control is tried last, so it is returned if no other
// fits.
int Window::NextControl(int id, bool previous) const {
    int count = static_cast<int>(m_controls.size());
    auto at = std::find_if(m_controls.begin(), m_controls.end(),
                           [id](QWidget* c) { return ControlId(c) == id; });
    // An unknown id starts just outside the list: going forward, -1 + 1 tries the first control;
    // going back, 0 - 1 wraps to the last.
    int start =
        at == m_controls.end() ? (previous ? 0 : -1) : static_cast<int>(at - m_controls.begin());
    for (int step = 1; step <= count; ++step) {
        // The remainder of a negative number is negative in C++, so count is added: with 4
        // controls, (0 - 1) % 4 = -1 becomes 3.
        int index = ((start + (previous ? -step : step)) % count + count) % count;
        QWidget* control = m_controls[index];
        if (control->isEnabled() && !control->isHidden() && control->focusPolicy() != Qt::NoFocus)
            return ControlId(control);
    }
    return 0;
}

void Window::SetControlText(int id, std::wstring_view text) {
    QWidget* control = GetControl(id);
    if (control == nullptr)
        return;
    QString value = ToQString(text);
    // Widgets other than line edits and labels keep the text as their window title. GetControlText
    // makes the same choice, so text reads back from where it was put.
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->setText(value);
    else if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(value);
    else
        control->setWindowTitle(value);
}

std::wstring Window::GetControlText(int id) const {
    QWidget* control = GetControl(id);
    if (control == nullptr)
        return {};
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        return FromQString(edit->text());
    if (auto* label = qobject_cast<QLabel*>(control))
        return FromQString(label->text());
    return FromQString(control->windowTitle());
}

QRect Window::WindowRect() const {
    QRect frame = frameGeometry();
    // Qt gives a child's frame in its parent's coordinates and a top-level window's on the screen,
    // even if that window has a parent.
    if (parentWidget() && !isWindow())
        frame.moveTopLeft(parentWidget()->mapToGlobal(frame.topLeft()));
    return frame;
}

void Window::PostAppMessage(uint32_t message, intptr_t wParam, intptr_t lParam) {
    // The event queue takes the event over and deletes it after delivery, so it must come from the
    // heap. The handler's result is lost, unlike with SendAppMessage, which calls it at once.
    QCoreApplication::postEvent(this, new AppMessageEvent(message, wParam, lParam));
}

intptr_t Window::SendAppMessage(uint32_t message, intptr_t wParam, intptr_t lParam) {
    return OnAppMessage(message, wParam, lParam);
}

bool Window::Command(int id, int code) {
    return OnCommand(id, code) || DefaultCommand(id, code);
}

intptr_t Window::Notify(int id, int code, NotifyRecord& record) {
    record.id = id;
    record.code = code;
    // A sender that is already set is kept: ToolBar names itself this way. The record goes by
    // reference, so a handler can leave answers in it.
    if (record.from == nullptr)
        record.from = GetControl(id);
    return OnNotify(id, code, record);
}

intptr_t Window::Notify(int id, int code) {
    NotifyRecord record;
    return Notify(id, code, record);
}

bool Window::OnCommand(int, int) {
    return false;
}

bool Window::DefaultCommand(int, int) {
    return false;
}

intptr_t Window::OnNotify(int, int, NotifyRecord&) {
    return 0;
}

void Window::OnTimer(uintptr_t) {}

intptr_t Window::OnAppMessage(uint32_t, intptr_t, intptr_t) {
    return 0;
}

bool Window::OnHelp(const HelpRequest&) {
    return false;
}

void Window::OnContextMenu(QWidget*, QPoint) {}

bool Window::OnToolTipText(int, std::wstring&) {
    return false;
}

bool Window::event(QEvent* event) {
    if (event->type() == kAppMessageType) {
        auto* message = static_cast<AppMessageEvent*>(event);
        OnAppMessage(message->message, message->wParam, message->lParam);
        return true;
    }
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
        // Help that was not handled falls through to QWidget as an ordinary key.
        if (OnHelp({HelpRequest::kControl, FocusedControl()}))
            return true;
    }
    return QWidget::event(event);
}

void Window::contextMenuEvent(QContextMenuEvent* event) {
    QWidget* over = QApplication::widgetAt(event->globalPos());
    if (event->reason() == QContextMenuEvent::Keyboard) {
        // A keyboard request concerns the focused widget, not the one under the mouse, and has no
        // position.
        OnContextMenu(QApplication::focusWidget(), QPoint(-1, -1));
        return;
    }
    OnContextMenu(over, event->globalPos());
}

bool Window::ShowToolTip(QWidget* control, QPoint screenPoint) {
    std::wstring text;
    if (!OnToolTipText(ControlId(control), text) || text.empty()) {
        HideToolTip();
        return false;
    }
    // Remembered so that UpdateToolTip can ask for the text again at the same place.
    m_tipControl = control;
    m_tipPoint = screenPoint;
    // Device names and other outside text are shown as they are, never as markup.
    QToolTip::showText(screenPoint, Qt::convertFromPlainText(ToQString(text), Qt::WhiteSpaceNormal),
                       control);
    return true;
}

void Window::UpdateToolTip() {
    // A tip that has already closed stays closed; only a visible one is refreshed, or hidden if
    // its text is now empty.
    if (m_tipControl && QToolTip::isVisible())
        ShowToolTip(m_tipControl, m_tipPoint);
}

void Window::HideToolTip() {
    m_tipControl = nullptr;
    QToolTip::hideText();
}

bool Window::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        // The filter is installed by AddControl on widgets, so the cast holds. Returning true
        // below keeps the control from showing a tip of its own.
        auto* control = static_cast<QWidget*>(watched);
        ShowToolTip(control, static_cast<QHelpEvent*>(event)->globalPos());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace ui
