/*
 * Connects the clicked signal of Qt's buttons to the owner window as a kClicked command, and
 * translates between Qt's check states and the layer's integers.
 */
#include "platform/ui/Buttons.h"

namespace ui {

PushButton::PushButton(Window* owner, int id, const QString& text, QWidget* parent)
    : QPushButton(text, parent), Control(owner, id, this) {
    // Enter goes to the dialog, which picks the button to press.
    setAutoDefault(false);
    QObject::connect(this, &QAbstractButton::clicked, [this] { SendCommand(code::kClicked); });
}

CheckBox::CheckBox(Window* owner, int id, const QString& text, bool threeState, QWidget* parent)
    : QCheckBox(text, parent), Control(owner, id, this) {
    setTristate(threeState);
    // Qt emits clicked for the user's clicks and for click(), but not when the state is set by
    // code, as toggled would be; this keeps SetCheck silent.
    QObject::connect(this, &QAbstractButton::clicked, [this] { SendCommand(code::kClicked); });
}

int CheckBox::GetCheck() const {
    switch (checkState()) {
        case Qt::Checked:
            return kChecked;
        case Qt::PartiallyChecked:
            return kIndeterminate;
        default:
            return kUnchecked;
    }
}

// Values other than kChecked and kIndeterminate clear the box: SetCheck(7) reads back as
// kUnchecked.
void CheckBox::SetCheck(int state) {
    setCheckState(state == kChecked         ? Qt::Checked
                  : state == kIndeterminate ? Qt::PartiallyChecked
                                            : Qt::Unchecked);
}

RadioButton::RadioButton(Window* owner, int id, const QString& text, QWidget* parent)
    : QRadioButton(text, parent), Control(owner, id, this) {
    QObject::connect(this, &QAbstractButton::clicked, [this] { SendCommand(code::kClicked); });
}

}  // namespace ui
