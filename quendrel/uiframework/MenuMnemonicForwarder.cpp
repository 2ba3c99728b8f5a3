/*
 * Turns Alt+letter into opening a menu of the frame. SetFrame takes a snapshot of the menu bar's
 * letters, and PreTranslateMessage compares key events with that snapshot, so it has to be called
 * anew once the bar's actions differ. The frame is held weakly: when it is destroyed, events pass
 * through untouched.
 */
#include "quendrel/uiframework/MenuMnemonicForwarder.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenuBar>
#include <algorithm>

#include "platform/ui/Frame.h"

NLX_MenuMnemonicForwarder& NLX_MenuMnemonicForwarder::Instance() {
    static NLX_MenuMnemonicForwarder forwarder;
    return forwarder;
}

void NLX_MenuMnemonicForwarder::SetFrame(ui::Frame* frame) {
    m_letters.clear();
    m_frame = frame;
    auto* bar = frame ? qobject_cast<QMenuBar*>(frame->menuWidget()) : nullptr;
    if (bar == nullptr)
        return;
    for (QAction* action : bar->actions()) {
        QString text = action->text();
        qsizetype mark = text.indexOf(QLatin1Char('&'));
        // "&File" yields F; a text without '&', or with its first '&' as the last character, adds
        // no letter.
        if (mark >= 0 && mark + 1 < text.size())
            m_letters.push_back(text.at(mark + 1).unicode());
    }
}

ui::Frame* NLX_MenuMnemonicForwarder::GetFrame() const {
    return m_frame.data();
}

bool NLX_MenuMnemonicForwarder::PreTranslateMessage(QEvent* event) {
    if (!m_frame ||
        (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Shift and keypad are masked out: Alt+Shift+F counts as Alt+F, but Ctrl+Alt+F does not.
    Qt::KeyboardModifiers modifiers = key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (modifiers != Qt::AltModifier ||
        std::find(m_letters.begin(), m_letters.end(), key->key()) == m_letters.end())
        return false;
    // Taking the shortcut check brings the key press here, whichever window
    // the focus is in.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    m_frame->OpenMenuByMnemonic(QChar(static_cast<char16_t>(key->key())));
    return true;
}
