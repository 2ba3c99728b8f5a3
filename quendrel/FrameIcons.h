#pragma once
// The main frame's connection icons, 16 x 16, by resource id. They share
// their ids with arrow bitmaps of the panels, so they have a table of their
// own.

#include <QIcon>
#include <cstdint>

inline constexpr int32_t NLX_ICON_CONNECTED = 249;
inline constexpr int32_t NLX_ICON_READING = 250;
inline constexpr int32_t NLX_ICON_NOT_CONNECTED = 251;
inline constexpr int32_t NLX_ICON_CONNECTED_WITH_ERRORS = 252;

// A null icon for an id the table does not hold.
QIcon NLX_LoadFrameIcon(int32_t id);
