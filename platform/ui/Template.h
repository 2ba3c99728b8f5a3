#pragma once
// Dialog templates: one table of controls per dialog (id, kind, caption,
// style, group and row). The builder makes the controls, lays them out in
// the table's order and grouping, and then releases the layouts: the
// controls stay where the first layout pass put them, as direct children of
// the window in table order (their Z and tab order), the group boxes as
// siblings behind them. From then on only explicit moves place them.

#include <cstdint>
#include <span>

namespace ui {

class Window;

enum class ControlKind {
    PushButton,
    CheckBox,
    RadioButton,
    StaticText,
    Picture,
    GroupBox,
    Edit,
    MultiLineEdit,
    DropList,
    ComboEdit,
    ListBox,
    CheckList,
    ReportList,
    Slider,
    LinkText,
    IpAddress,
    TimePicker,
    TabBar,
    Led,  // NLX_LedWindow
};

namespace style {
inline constexpr uint32_t kDefault = 0x1;      // the default push button
inline constexpr uint32_t kThreeState = 0x2;   // check box
inline constexpr uint32_t kGroup = 0x4;        // starts a group of radio buttons
inline constexpr uint32_t kNumber = 0x10;      // edit: digits only
inline constexpr uint32_t kPassword = 0x20;    // edit
inline constexpr uint32_t kReadOnly = 0x40;    // edit, multi-line edit
inline constexpr uint32_t kVertical = 0x80;    // slider
inline constexpr uint32_t kTimeOnly = 0x100;   // time picker
inline constexpr uint32_t kCenter = 0x200;     // static text
inline constexpr uint32_t kRight = 0x400;      // static text
inline constexpr uint32_t kDayOfYear = 0x800;  // time picker: month and day of 2000
inline constexpr uint32_t kDisabled = 0x1000;
inline constexpr uint32_t kHidden = 0x2000;
}  // namespace style

struct ControlTemplate {
    int id;
    ControlKind kind;
    const wchar_t* caption;
    uint32_t style;
    int group;  // the id of the group box that holds it, 0 for the window
    int row;    // controls of one group with the same row share a line
};

struct DialogTemplate {
    const wchar_t* caption;
    std::span<const ControlTemplate> controls;
    // The least client size in dialog units (0: as the layout needs).
    int width = 0;
    int height = 0;
};

// Builds the template's controls into the window and sizes it.
void BuildFromTemplate(Window& window, const DialogTemplate& dialog);

// Dialog units to pixels for the window's font.
int DialogUnitsToPixelsX(const Window& window, int units);
int DialogUnitsToPixelsY(const Window& window, int units);

}  // namespace ui
