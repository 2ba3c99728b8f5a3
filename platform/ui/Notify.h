#pragma once
// Notification codes that controls send to their window's OnCommand and
// OnNotify, under our own names with the numbers the stored handlers use,
// and the records that come with OnNotify.

#include <cstdint>

class QWidget;

namespace ui {

namespace code {
// OnCommand codes
inline constexpr int kClicked = 0;
inline constexpr int kButtonSetFocus = 6;
inline constexpr int kEditSetFocus = 0x100;
inline constexpr int kEditKillFocus = 0x200;
inline constexpr int kEditChange = 0x300;
inline constexpr int kComboSelChange = 1;
inline constexpr int kComboDoubleClick = 2;
inline constexpr int kComboSetFocus = 3;
inline constexpr int kComboKillFocus = 4;
inline constexpr int kComboEditChange = 5;
inline constexpr int kComboDropDown = 7;
inline constexpr int kComboCloseUp = 8;
inline constexpr int kListSelChange = 1;
inline constexpr int kListDoubleClick = 2;
inline constexpr int kCheckListChange = 40;

// OnNotify codes
inline constexpr int kPrivate1 = -1;
inline constexpr int kPrivate2 = -2;
inline constexpr int kPrivate3 = -3;
inline constexpr int kPrivate4 = -4;
inline constexpr int kClick = -2;
inline constexpr int kDoubleClick = -3;
inline constexpr int kReturn = -4;
inline constexpr int kCustomDraw = -12;
inline constexpr int kReleasedCapture = -16;
inline constexpr int kListEditEnd = -98;
inline constexpr int kListItemChanged = -101;
inline constexpr int kHeaderItemChanged = -321;
inline constexpr int kTabSelChange = -551;
inline constexpr int kTimeChange = -759;

// Slider codes (OnNotify from a slider; the record carries the position)
inline constexpr int kSliderLineUp = 0;
inline constexpr int kSliderLineDown = 1;
inline constexpr int kSliderPageUp = 2;
inline constexpr int kSliderPageDown = 3;
inline constexpr int kSliderThumbPosition = 4;
inline constexpr int kSliderThumbTrack = 5;
inline constexpr int kSliderTop = 6;
inline constexpr int kSliderBottom = 7;
inline constexpr int kSliderEndTrack = 8;
}  // namespace code

// The head of every notification record.
struct NotifyRecord {
    QWidget* from = nullptr;
    int id = 0;
    int code = 0;
};

// Link click and Enter of a link text.
struct LinkNotify : NotifyRecord {
    int link = -1;  // the link's index in the text
};

// Item changed of a report list (also header item changed: item is the column).
struct ListNotify : NotifyRecord {
    int item = -1;
    int subItem = 0;
    uint32_t oldState = 0;
    uint32_t newState = 0;
};

// Slider codes.
struct SliderNotify : NotifyRecord {
    int position = 0;
};

// List item state bits of ListNotify.
inline constexpr uint32_t kItemFocused = 0x1;
inline constexpr uint32_t kItemSelected = 0x2;

}  // namespace ui
