/*
 * Keeps a map from virtual-key codes to state bits, fed by an event filter on the application.
 * Each key or button event is translated to a code by VirtualKeyOf or ButtonKey and then goes to
 * Press or Release. The free GetKeyState asks whichever object SetKeyState installed last.
 */
#include "platform/ui/KeyState.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>

namespace ui {
namespace {

KeyState* g_state = nullptr;

struct KeyMap {
    int qtKey;
    int virtualKey;
};

// Several Qt keys may share one code: Backtab is what Qt reports for Shift+Tab, and shifted
// characters such as + and = belong to one key.
constexpr KeyMap kKeys[] = {
    {Qt::Key_Backspace, vk::kBack},  {Qt::Key_Tab, vk::kTab},
    {Qt::Key_Backtab, vk::kTab},     {Qt::Key_Return, vk::kReturn},
    {Qt::Key_Enter, vk::kReturn},    {Qt::Key_Shift, vk::kShift},
    {Qt::Key_Control, vk::kControl}, {Qt::Key_Alt, vk::kMenu},
    {Qt::Key_Escape, vk::kEscape},   {Qt::Key_Space, vk::kSpace},
    {Qt::Key_PageUp, vk::kPrior},    {Qt::Key_PageDown, vk::kNext},
    {Qt::Key_End, vk::kEnd},         {Qt::Key_Home, vk::kHome},
    {Qt::Key_Left, vk::kLeft},       {Qt::Key_Up, vk::kUp},
    {Qt::Key_Right, vk::kRight},     {Qt::Key_Down, vk::kDown},
    {Qt::Key_Insert, vk::kInsert},   {Qt::Key_Delete, vk::kDelete},
    {Qt::Key_Plus, vk::kOemPlus},    {Qt::Key_Equal, vk::kOemPlus},
    {Qt::Key_Minus, vk::kOemMinus},  {Qt::Key_Underscore, vk::kOemMinus},
};

int ButtonKey(Qt::MouseButton button) {
    switch (button) {
        case Qt::LeftButton:
            return vk::kLeftButton;
        case Qt::RightButton:
            return vk::kRightButton;
        case Qt::MiddleButton:
            return vk::kMiddleButton;
        default:
            // Press and Release ignore code 0, so other buttons leave no state.
            return 0;
    }
}

}  // namespace

int VirtualKeyOf(int qtKey, bool keypad) {
    // The keypad tests come first, because the later ones would take its digits for the main ones.
    // Keypad 5 gives 0x65, the main 5 gives 0x35, and F5 gives 0x74.
    if (keypad && qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return vk::kNumpad0 + (qtKey - Qt::Key_0);
    if (keypad && qtKey == Qt::Key_Plus)
        return vk::kAdd;
    if (keypad && qtKey == Qt::Key_Minus)
        return vk::kSubtract;
    if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
        return qtKey;  // the same characters
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return vk::kF1 + (qtKey - Qt::Key_F1);
    for (const KeyMap& entry : kKeys)
        if (entry.qtKey == qtKey)
            return entry.virtualKey;
    return 0;
}

// The application object must exist before this one and outlive it. The previous state is put back
// on destruction, so nested instances have to go in reverse order.
QtKeyState::QtKeyState() : m_previous(SetKeyState(this)) {
    QCoreApplication::instance()->installEventFilter(this);
}

QtKeyState::~QtKeyState() {
    QCoreApplication::instance()->removeEventFilter(this);
    SetKeyState(m_previous);
}

int16_t QtKeyState::GetKeyState(int virtualKey) const {
    auto found = m_state.find(virtualKey);
    return found == m_state.end() ? 0 : found->second;
}

void QtKeyState::Press(int virtualKey) {
    if (virtualKey == 0)
        return;
    int16_t& state = m_state[virtualKey];
    // The toggle bit flips only when the key goes from up to down, so the same event seen on
    // several objects counts once. From 0, a press gives 0x8001, the release 0x0001, the next
    // press 0x8000 and its release 0.
    if (!(state & kKeyDown))
        state = static_cast<int16_t>((state ^ kKeyToggled) | kKeyDown);
}

void QtKeyState::Release(int virtualKey) {
    // Clears the held bit and keeps the toggle bit; a release without a seen press leaves 0.
    if (virtualKey != 0)
        m_state[virtualKey] = static_cast<int16_t>(m_state[virtualKey] & kKeyToggled);
}

bool QtKeyState::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* key = static_cast<QKeyEvent*>(event);
            // One event reaches several objects on its way; the state is the same.
            if (key->isAutoRepeat())
                break;
            int code = VirtualKeyOf(key->key(), key->modifiers() & Qt::KeypadModifier);
            if (event->type() == QEvent::KeyPress)
                Press(code);
            else
                Release(code);
            break;
        }
        case QEvent::MouseButtonPress:
        // Qt sends a double click in place of the second press, so it has to count as one.
        case QEvent::MouseButtonDblClick:
            Press(ButtonKey(static_cast<QMouseEvent*>(event)->button()));
            break;
        case QEvent::MouseButtonRelease:
            Release(ButtonKey(static_cast<QMouseEvent*>(event)->button()));
            break;
        case QEvent::ApplicationDeactivate:
            // The toggle bits go as well, so the next press of a key gives 0x8001.
            m_state.clear();  // releases are not seen while away
            break;
        default:
            break;
    }
    // The base class returns false, so the watched objects still get their events.
    return QObject::eventFilter(watched, event);
}

int16_t GetKeyState(int virtualKey) {
    return g_state ? g_state->GetKeyState(virtualKey) : 0;
}

// Takes no ownership; the returned object lets the caller restore it.
KeyState* SetKeyState(KeyState* state) {
    KeyState* previous = g_state;
    g_state = state;
    return previous;
}

}  // namespace ui
