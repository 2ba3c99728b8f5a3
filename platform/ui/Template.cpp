/*
 * Turns a table of control descriptions into live widgets at fixed positions. BuildFromTemplate
 * creates the widgets in table order, uses temporary Qt layouts to compute their geometry, records
 * it in window coordinates, then deletes the layouts and moves the controls directly under the
 * window. The vector of widgets runs parallel to the table throughout, so one index finds both a
 * control and its description; each table entry must therefore add exactly one widget.
 */
#include "platform/ui/Template.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QFontMetrics>
#include <QLabel>
#include <map>
#include <vector>

#include "platform/ui/Bars.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Edits.h"
#include "platform/ui/LedWindow.h"
#include "platform/ui/Lists.h"
#include "platform/ui/QtString.h"
#include "platform/ui/ReportList.h"
#include "platform/ui/Statics.h"
#include "platform/ui/Window.h"

namespace ui {
namespace {

QWidget* CreateControl(Window& window, const ControlTemplate& entry, QWidget* parent) {
    QString caption = entry.caption ? ToQString(entry.caption) : QString();
    int id = entry.id;
    uint32_t s = entry.style;
    // Each new ControlKind needs a case here, because BuildFromTemplate uses the returned widget
    // without testing for null. The group, disabled and hidden styles are left to that function.
    switch (entry.kind) {
        case ControlKind::PushButton:
            return new PushButton(&window, id, caption, parent);
        case ControlKind::CheckBox:
            return new CheckBox(&window, id, caption, s & style::kThreeState, parent);
        case ControlKind::RadioButton:
            return new RadioButton(&window, id, caption, parent);
        case ControlKind::StaticText: {
            auto* text = new StaticText(&window, id, caption, parent);
            // With both alignment styles set, centring wins.
            if (s & style::kCenter)
                text->setAlignment(Qt::AlignCenter);
            else if (s & style::kRight)
                text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            return text;
        }
        case ControlKind::Picture:
            return new Picture(&window, id, parent);
        case ControlKind::GroupBox:
            return new GroupBox(&window, id, caption, parent);
        case ControlKind::Edit: {
            uint32_t editStyle = (s & style::kNumber ? Edit::kNumber : 0) |
                                 (s & style::kPassword ? Edit::kPassword : 0) |
                                 (s & style::kReadOnly ? Edit::kReadOnly : 0);
            auto* edit = new Edit(&window, id, editStyle, parent);
            edit->setText(caption);
            return edit;
        }
        case ControlKind::MultiLineEdit:
            return new MultiLineEdit(&window, id, s & style::kReadOnly, parent);
        case ControlKind::DropList:
            return new ComboBox(&window, id, false, parent);
        case ControlKind::ComboEdit:
            return new ComboBox(&window, id, true, parent);
        case ControlKind::ListBox:
            return new ListBox(&window, id, parent);
        case ControlKind::CheckList:
            return new CheckListBox(&window, id, parent);
        case ControlKind::ReportList:
            return new ReportList(&window, id, parent);
        case ControlKind::Slider:
            return new Slider(&window, id, s & style::kVertical, parent);
        case ControlKind::LinkText:
            return new LinkText(&window, id, caption, parent);
        case ControlKind::IpAddress:
            return new IpAddress(&window, id, parent);
        case ControlKind::TimePicker:
            return new TimePicker(&window, id, PickerForm(s), parent);
        case ControlKind::TabBar:
            return new TabBar(&window, id, parent);
        case ControlKind::Led:
            return new NLX_LedWindow(&window, id, parent);
    }
    return nullptr;
}

// Lays out the controls of one container (the window or a group box) in
// rows, in table order: a row holds every control with its row number.
// Controls are taken by table index, since several statics may share an id.
void LayOut(const DialogTemplate& dialog, int group, QWidget* container,
            const std::vector<QWidget*>& ordered) {
    auto* rows = new QVBoxLayout(container);
    std::map<int, QHBoxLayout*> byRow;
    for (size_t i = 0; i < dialog.controls.size(); ++i) {
        const ControlTemplate& entry = dialog.controls[i];
        // The second test keeps a group box out of its own layout.
        if (entry.group != group || entry.id == group)
            continue;
        // The reference is to the map's own slot, null for a row seen for the first time, so
        // assigning to it registers the line. Lines stack in order of first appearance, not by
        // number: rows 2, 2, 1 put row 2 on top.
        QHBoxLayout*& line = byRow[entry.row];
        if (line == nullptr) {
            line = new QHBoxLayout;
            rows->addLayout(line);
        }
        // Adding to a line that already belongs to the container's layout also makes the container
        // the control's parent.
        line->addWidget(ordered[i]);
    }
    // The stretch takes up spare height, so the rows stay together at the top.
    rows->addStretch(1);
}

// Whether a caption has a mnemonic: an "&" before anything but another "&".
bool HasMnemonic(const wchar_t* caption) {
    if (caption == nullptr)
        return false;
    for (const wchar_t* at = caption; *at != L'\0'; ++at)
        if (*at == L'&') {
            // A lone "&" at the very end marks nothing. "R&&D" has no mnemonic, while "Save &&
            // E&xit" has one: the pair is stepped over and "&x" found.
            if (at[1] != L'&')
                return at[1] != L'\0';
            ++at;
        }
    return false;
}

// A static's mnemonic moves the focus to the next control in table order
// that takes the focus; Qt shows the letter underlined only with a buddy.
void SetBuddies(const DialogTemplate& dialog, const std::vector<QWidget*>& ordered) {
    for (size_t i = 0; i < dialog.controls.size(); ++i) {
        if (dialog.controls[i].kind != ControlKind::StaticText ||
            !HasMnemonic(dialog.controls[i].caption))
            continue;
        for (size_t next = i + 1; next < ordered.size(); ++next) {
            // Boxes, other statics and controls that Tab cannot reach are passed over. If no
            // candidate follows, the static gets no buddy.
            if (dialog.controls[next].kind == ControlKind::StaticText ||
                dialog.controls[next].kind == ControlKind::GroupBox ||
                !(ordered[next]->focusPolicy() & Qt::TabFocus))
                continue;
            static_cast<QLabel*>(ordered[i])->setBuddy(ordered[next]);
            break;
        }
    }
}

}  // namespace

int DialogUnitsToPixelsX(const Window& window, int units) {
    // Four horizontal units make one average character width: at 7 pixels, 100 units are 700 / 4 =
    // 175. Multiplying first keeps small values from being cut to 0.
    return units * QFontMetrics(window.font()).averageCharWidth() / 4;
}

int DialogUnitsToPixelsY(const Window& window, int units) {
    // Eight vertical units make one font height: at 16 pixels, 50 units are 100.
    return units * QFontMetrics(window.font()).height() / 8;
}

void BuildFromTemplate(Window& window, const DialogTemplate& dialog) {
    window.setWindowTitle(dialog.caption ? ToQString(dialog.caption) : QString());
    // In table order: the layouts below move each control into its group box.
    std::map<int, QWidget*> groups;
    std::vector<QWidget*> ordered;
    QButtonGroup* radios = nullptr;
    for (const ControlTemplate& entry : dialog.controls) {
        QWidget* control = CreateControl(window, entry, &window);
        if (entry.kind == ControlKind::GroupBox)
            groups.emplace(entry.id, control);
        // Radio buttons are exclusive within their run, as the layout
        // makes them all siblings.
        if (entry.kind == ControlKind::RadioButton) {
            // A run ends at the first control of another kind or at a radio button with kGroup.
            // Radio, radio, edit, radio therefore gives two button groups, of two buttons and one.
            if (radios == nullptr || (entry.style & style::kGroup))
                radios = new QButtonGroup(&window);
            radios->addButton(static_cast<RadioButton*>(control));
        } else {
            radios = nullptr;
        }
        if (entry.style & style::kDisabled)
            control->setEnabled(false);
        ordered.push_back(control);
    }
    // Needs the complete vector, because a static looks ahead to controls created after it.
    SetBuddies(dialog, ordered);
    LayOut(dialog, 0, &window, ordered);
    // Each box gets a layout even if it holds nothing, which the later calls on box->layout()
    // depend on.
    for (const auto& [id, box] : groups) LayOut(dialog, id, box, ordered);

    // The first layout pass.
    QSize least(DialogUnitsToPixelsX(window, dialog.width),
                DialogUnitsToPixelsY(window, dialog.height));
    // The larger value counts for each axis: a layout hint of 300 x 200 and a least size of 350 x
    // 175 give 350 x 200.
    window.resize(window.layout()->sizeHint().expandedTo(least));
    // Activating places the controls at once instead of when Qt next handles events. The window
    // comes before the boxes because its layout decides their size.
    window.layout()->activate();
    for (const auto& [id, box] : groups) box->layout()->activate();
    std::vector<QRect> placed;
    // Positions must be read while the controls still have their layout parents. One at (10, 20)
    // in a box at (5, 40) is recorded at (15, 60).
    for (QWidget* control : ordered)
        placed.push_back(
            QRect(control->parentWidget()->mapTo(&window, control->pos()), control->size()));

    // Release the layouts; group boxes go behind the controls.
    for (const auto& [id, box] : groups) delete box->layout();
    // Deleting a layout leaves its widgets alive and in place; a layout left installed would move
    // them again on the next resize.
    delete window.layout();
    QWidget* previous = nullptr;
    for (size_t i = 0; i < ordered.size(); ++i) {
        QWidget* control = ordered[i];
        // Taking a control out of its box hides it and makes its position relative to the window,
        // so geometry and visibility are set only afterwards.
        control->setParent(&window);
        control->setGeometry(placed[i]);
        control->setVisible(!(dialog.controls[i].style & style::kHidden));
        // Both controls are children of the window by now, as setTabOrder needs them in the same
        // window. Linking each to the one before yields the table's order.
        if (previous)
            QWidget::setTabOrder(previous, control);
        previous = control;
    }
    // A separate pass, run once all controls are siblings, puts the boxes beneath the controls
    // they enclose, which they would otherwise cover. Each call goes to the very bottom, so a
    // later box ends up under an earlier one.
    for (size_t i = 0; i < ordered.size(); ++i)
        if (dialog.controls[i].kind == ControlKind::GroupBox)
            ordered[i]->lower();
}

}  // namespace ui
