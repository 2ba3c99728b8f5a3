#pragma once
// The other controls of the panels: link texts and address controls as the
// layer has them, a check list that scrolls sideways to its widest item and
// a static text in a colour of its own.

#include <cstdint>

#include "platform/ui/Edits.h"
#include "platform/ui/Lists.h"
#include "platform/ui/Statics.h"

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
