#pragma once
// Sliders that show device values: the wheel acts only with the focus and
// the pointer on them, a held thumb is never moved by the device, and a read
// still to come shows nothing. The multi-part form paints its channel in two
// colours split at a position.

#include <cstdint>

#include "platform/ui/Bars.h"

class NLX_ModelViewSlider : public ui::Slider {
  public:
    NLX_ModelViewSlider(ui::Window* owner, int id, bool vertical, QWidget* parent);

    // Ignored for a reading not read yet (310, 311, 313) and while the user
    // drags the thumb.
    void SetValueFromDevice(int32_t readState, int value);
    // The range becomes 0 to 255.
    void ShowValue(int value);

  protected:
    void wheelEvent(QWheelEvent* event) override;
};

class NLX_MultiPartSlider : public NLX_ModelViewSlider {
  public:
    NLX_MultiPartSlider(ui::Window* owner, int id, bool vertical, QWidget* parent);

    // Colours 0x00BBGGRR: the first left of the split, the second right of it.
    void SetColors(uint32_t first, uint32_t second, bool redraw);
    void SetSplitPosition(int position, bool redraw);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    uint32_t m_first = 0x000000;
    uint32_t m_second = 0xFFFFFF;
    int m_split = 0;
};
