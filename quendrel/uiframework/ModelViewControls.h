#pragma once
// The other controls of the panels: link texts and address controls as the
// layer has them, a check list that scrolls sideways to its widest item and
// a static text in a colour of its own.

#include <QWidget>
#include <cstdint>
#include <utility>

#include "platform/ui/Edits.h"
#include "platform/ui/Lists.h"
#include "platform/ui/Statics.h"
#include "platform/ui/Window.h"

class NLX_ModelViewLink : public ui::LinkText {
  public:
    using ui::LinkText::LinkText;
};

class NLX_ModelViewIPAddressCtrl : public ui::IpAddress {
  public:
    using ui::IpAddress::IpAddress;
};

class NLX_ModelViewCheckListBox : public ui::CheckListBox {
  public:
    using ui::CheckListBox::CheckListBox;

    // The widest item plus a scroll bar's width becomes the width the list
    // scrolls over; returns it.
    int UpdateHorizontalExtent();
};

class NLX_ColorStatic : public ui::StaticText {
  public:
    NLX_ColorStatic(ui::Window* owner, int id, const QString& text, QWidget* parent);

    // 0x00BBGGRR.
    void SetTextColor(uint32_t color, bool redraw);
    // Back to the system's window-text colour; always repaints.
    void ResetTextColor(bool redraw);
    uint32_t GetTextColor() const { return m_color; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    uint32_t m_color;
};

// The system's window-text colour, 0x00BBGGRR (black without UI services).
uint32_t NLX_WindowTextColor();

// Puts a control of the class in place of the template's control of the id:
// the same place, font, visibility and enabled state. Null when the window
// has no control of the id.
template <class T, class... A>
T* NLX_AttachControl(ui::Window& window, int id, A&&... args) {
    QWidget* old = window.GetControl(id);
    if (old == nullptr)
        return nullptr;
    QWidget* parent = old->parentWidget();
    const QRect place = old->geometry();
    const QFont font = old->font();
    const bool shown = !old->isHidden();
    const bool enabled = old->isEnabled();
    delete old;
    T* made = new T(&window, id, std::forward<A>(args)..., parent);
    made->setGeometry(place);
    made->setFont(font);
    made->setEnabled(enabled);
    made->setVisible(shown);
    return made;
}
