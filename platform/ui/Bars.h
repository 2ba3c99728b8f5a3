#pragma once
// Sliders and tab bars. A slider reports the user's moves with the slider
// codes and its position (a drag ends with kSliderThumbPosition and
// kSliderEndTrack); a tab bar sends kTabSelChange when the user picks a tab.

#include <QSlider>
#include <QTabBar>
#include <string_view>

#include "platform/ui/Control.h"

namespace ui {

class Slider : public QSlider, public Control {
  public:
    Slider(Window* owner, int id, bool vertical, QWidget* parent);
    void SetRange(int minimum, int maximum) { setRange(minimum, maximum); }
    int GetPos() const { return value(); }
    // Sends nothing.
    void SetPos(int position);

  protected:
    void keyReleaseEvent(QKeyEvent* event) override;

  private:
    void Send(int code);

    bool m_setting = false;
};

class TabBar : public QTabBar, public Control {
  public:
    TabBar(Window* owner, int id, QWidget* parent);
    int InsertItem(int index, std::wstring_view text);
    int GetCurSel() const { return currentIndex(); }
    // Sends nothing.
    void SetCurSel(int index);

  private:
    bool m_setting = false;
};

}  // namespace ui
