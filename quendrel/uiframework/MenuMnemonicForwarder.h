#pragma once
// Alt+letter opens the main frame's menu of that letter while the keyboard
// focus is in a panel, docked or floating: the panels hand their key events
// to the one program-wide forwarder first.

#include <QPointer>
#include <vector>

class QEvent;

namespace ui {
class Frame;
}

class NLX_MenuMnemonicForwarder {
  public:
    static NLX_MenuMnemonicForwarder& Instance();

    // Collects the mnemonic letters of the frame's top-level menu, as
    // written; null forgets the frame. Called again when the menu changes.
    void SetFrame(ui::Frame* frame);
    ui::Frame* GetFrame() const;
    const std::vector<char16_t>& GetLetters() const { return m_letters; }

    // True when the event was Alt and one of the letters (the menu opens), or
    // the shortcut check before it (then taken as the key's).
    bool PreTranslateMessage(QEvent* event);

  private:
    NLX_MenuMnemonicForwarder() = default;

    QPointer<ui::Frame> m_frame;
    std::vector<char16_t> m_letters;
};
