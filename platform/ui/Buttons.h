#pragma once
// Push buttons, check boxes (two- or three-state) and radio buttons. A click
// by the user sends kClicked; setting the check state sends nothing.

#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

#include "platform/ui/Control.h"

namespace ui {

// Check states.
inline constexpr int kUnchecked = 0;
inline constexpr int kChecked = 1;
inline constexpr int kIndeterminate = 2;

class PushButton : public QPushButton, public Control {
  public:
    PushButton(Window* owner, int id, const QString& text, QWidget* parent);
};

class CheckBox : public QCheckBox, public Control {
  public:
    CheckBox(Window* owner, int id, const QString& text, bool threeState, QWidget* parent);
    int GetCheck() const;
    void SetCheck(int state);
};

class RadioButton : public QRadioButton, public Control {
  public:
    RadioButton(Window* owner, int id, const QString& text, QWidget* parent);
    int GetCheck() const { return isChecked() ? kChecked : kUnchecked; }
    void SetCheck(int state) { setChecked(state == kChecked); }
};

}  // namespace ui
