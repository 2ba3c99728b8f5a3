#pragma once
// The fixed colour set with which the controller's panels, component hosts,
// tool bars and the pan/tilt window paint, and the colour commands of the
// video window's overlay menus.

#include <cstdint>
#include <optional>

#include "core/Color.h"

class NLX_UIServices;

// Windows colour values, 0x00BBGGRR.
struct NLX_UiTheme {
    uint32_t windowBackground = 0xF8F8F8;
    uint32_t controlBackground = 0xF8F8F8;
    uint32_t frame = 0;    // the theme's highlight
    uint32_t caption = 0;  // 3/4 highlight over 1/4 window background
    uint32_t text = 0;     // the theme's window text
    uint32_t darkGrey = 0x606060;
    uint32_t lightBlue = 0xFFE6E6;
    uint32_t drawingBackground = 0xE6E6E6;
    uint32_t grid = 0x606060;
    uint32_t marker = 0x0000FF;

    // Reads the highlight and window-text colours from the services (none
    // installed: black).
    static NLX_UiTheme FromServices(const NLX_UIServices* services);
};

// The process's set, built on the first call; later theme changes are not
// picked up.
const NLX_UiTheme& NLX_GetUiTheme();

// The targets of the colour commands.
inline constexpr int32_t NLX_OVERLAY_COLOR_TARGET_NONE = -1;
inline constexpr int32_t NLX_OVERLAY_COLOR_TARGET_TEXT = 0;
inline constexpr int32_t NLX_OVERLAY_COLOR_TARGET_BACKGROUND = 1;
inline constexpr int32_t NLX_OVERLAY_COLOR_TARGET_BORDER = 2;

// One target's commands: a range of 21 whose first 17 select the standard
// colours 1 to 17, and the target's other commands.
struct NLX_OverlayColorMenu {
    int32_t target;
    const wchar_t* text;  // the submenu's caption
    uint32_t first;       // standard colour 1
    uint32_t last;        // the range's end, inclusive
    uint32_t opacity;
    uint32_t custom;  // "&Custom..."
    uint32_t edit;
};

// The three targets, text first.
const NLX_OverlayColorMenu* NLX_GetOverlayColorMenus(int32_t& count);

// The standard colour of one of the first 17 commands of a range; no colour
// for any other command.
std::optional<NLX_Color> NLX_GetOverlayMenuColor(uint32_t command);
// 0 text, 1 background, 2 border, -1 none.
int32_t NLX_GetOverlayMenuColorTarget(uint32_t command);
