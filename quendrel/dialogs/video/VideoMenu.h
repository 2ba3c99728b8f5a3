#pragma once
// Menu 165 of the video panel, which the program registers with its UI
// services: the overlay context menus of the edit scene (popup 0 for no or a
// mixed selection, 1 for text labels, 2 for picture labels) and the grid
// popup; the tool bar's drop-downs show popups of it too.

#include <span>

namespace ui {
struct MenuTemplate;
}

inline constexpr int NLX_VIDEO_MENU_GRID = 3;
// The items of the text labels' popup, which the drop-downs pick by position.
inline constexpr int NLX_VIDEO_MENU_TEXT_ITEMS = 18;

std::span<const ui::MenuTemplate> NLX_GetVideoMenu();
