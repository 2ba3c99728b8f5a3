/*
 * Turns key presses inside a frame into commands. The constructor parses the key table and
 * installs the object as a filter on the whole application, so the QApplication must exist before
 * it. Each key press to a widget of the frame is then looked up, and a match goes to the target
 * instead of the widget.
 */
#include "platform/ui/Accelerators.h"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWidget>

#include "platform/ui/Commands.h"
#include "platform/ui/QtString.h"

namespace ui {

Accelerators::Accelerators(QWidget& frame, std::span<const AcceleratorTemplate> table,
                           CommandTarget& target)
    : m_frame(frame), m_target(target) {
    for (const AcceleratorTemplate& entry : table) {
        QKeySequence keys =
            QKeySequence::fromString(ToQString(entry.keys), QKeySequence::PortableText);
        // Only the first key combination of a sequence is used; text that yields none is skipped.
        if (!keys.isEmpty())
            m_entries.push_back({keys[0], entry.id});
    }
    QApplication::instance()->installEventFilter(this);
}

Accelerators::~Accelerators() {
    QApplication::instance()->removeEventFilter(this);
}

// Returns 0 for no match, so 0 cannot serve as a command id. Keypad keys count as their
// main-keyboard twins, and with duplicate keys the earlier table entry wins.
int Accelerators::Find(QKeyCombination key) const {
    Qt::KeyboardModifiers modifiers = key.keyboardModifiers() & ~Qt::KeypadModifier;
    // Shift+Tab arrives as Backtab.
    const Qt::Key pressed = key.key() == Qt::Key_Backtab ? Qt::Key_Tab : key.key();
    if (key.key() == Qt::Key_Backtab)
        modifiers |= Qt::ShiftModifier;
    for (const Entry& entry : m_entries)
        if (entry.key.key() == pressed && entry.key.keyboardModifiers() == modifiers)
            return entry.id;
    return 0;
}

// Floating panes are windows of their own but still belong to the frame.
bool Accelerators::IsInFrame(const QWidget* widget) const {
    for (; widget; widget = widget->parentWidget())
        if (widget == &m_frame)
            return true;
    return false;
}

bool Accelerators::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return QObject::eventFilter(watched, event);
    // While a modal dialog is open, the frame's commands stay off and its keys pass on as usual.
    if (QApplication::activeModalWidget() != nullptr || !IsInFrame(static_cast<QWidget*>(watched)))
        return QObject::eventFilter(watched, event);
    int id = Find(static_cast<QKeyEvent*>(event)->keyCombination());
    if (id == 0)
        return QObject::eventFilter(watched, event);
    m_target.OnCmdMsg(id, nullptr);
    // Returning true stops the event, so the focused widget does not also handle the key.
    return true;
}

}  // namespace ui
