#pragma once
// The program's own resource bitmaps (BMP file bytes), by resource id.

#include <cstddef>
#include <cstdint>

#include "video-pipeline/VideoDevice.h"

// The display program's busy animation (twelve 32 x 32 frames from the first
// id on) and its status icon (24 x 24 with alpha).
inline constexpr int32_t NLX_RESOURCE_BITMAP_BUSY_FIRST = 311;
inline constexpr int32_t NLX_RESOURCE_BITMAP_BUSY_COUNT = 12;
inline constexpr int32_t NLX_RESOURCE_BITMAP_STATUS = 324;
// The controller's main view without a device: a camera on a slate field,
// 400 x 300.
inline constexpr int32_t NLX_RESOURCE_BITMAP_MAIN_VIEW = 132;
inline constexpr int32_t NLX_MAIN_VIEW_PICTURE_WIDTH = 400;
inline constexpr int32_t NLX_MAIN_VIEW_PICTURE_HEIGHT = 300;
// The component host's caption buttons: six 16 x 16 images side by side
// (expand, collapse, left, right, scroll to top, help), magenta the key.
inline constexpr int32_t NLX_RESOURCE_BITMAP_CAPTION_BUTTONS = 428;
inline constexpr int32_t NLX_CAPTION_BUTTON_SIZE = 16;

// The controller's tool-bar strips (20 x 20 images side by side) and the
// advanced panel's arrows (20 x 20); magenta is transparent in each.
// The main frame's standard bar: open, save, send, refresh, about.
inline constexpr int32_t NLX_RESOURCE_TOOLBAR_STANDARD = 128;
inline constexpr int32_t NLX_RESOURCE_TOOLBAR_LOG = 248;
inline constexpr int32_t NLX_RESOURCE_TOOLBAR_CAMERA_PRESETS = 253;
inline constexpr int32_t NLX_RESOURCE_BITMAP_ARROW_LEFT = 249;
inline constexpr int32_t NLX_RESOURCE_BITMAP_ARROW_RIGHT = 250;
inline constexpr int32_t NLX_RESOURCE_BITMAP_ARROW_DOWN = 251;
inline constexpr int32_t NLX_RESOURCE_BITMAP_ARROW_UP = 252;
inline constexpr int32_t NLX_RESOURCE_BITMAP_ENTER = 431;
// The position setup panel's strips: presets, zones, direction, ID lines
// and overlay; the tour panel's strip and the tour/preset bar's.
inline constexpr int32_t NLX_RESOURCE_TOOLBAR_PRESETS = 151;
inline constexpr int32_t NLX_RESOURCE_TOOLBAR_ZONES = 152;
inline constexpr int32_t NLX_RESOURCE_TOOLBAR_TOUR = 153;
inline constexpr int32_t NLX_RESOURCE_TOOLBAR_DIRECTION = 154;
inline constexpr int32_t NLX_RESOURCE_TOOLBAR_ID_LINES = 155;
inline constexpr int32_t NLX_RESOURCE_TOOLBAR_TOUR_PRESET = 247;
inline constexpr int32_t NLX_RESOURCE_TOOLBAR_OVERLAY = 520;
// The video panel's strip, fifteen 16 x 16 images.
inline constexpr int32_t NLX_RESOURCE_TOOLBAR_VIDEO = 150;
inline constexpr int32_t NLX_VIDEO_TOOL_IMAGE_SIZE = 16;
// The tour steps list's small images (16 x 16 side by side, magenta the key).
inline constexpr int32_t NLX_RESOURCE_BITMAP_TOUR_STEPS = 567;
inline constexpr int32_t NLX_TOUR_STEP_IMAGE_SIZE = 16;
// The white-balance gain buttons and one-push white balance (20 x 20).
inline constexpr int32_t NLX_RESOURCE_BITMAP_RED_UP = 169;
inline constexpr int32_t NLX_RESOURCE_BITMAP_RED_DOWN = 170;
inline constexpr int32_t NLX_RESOURCE_BITMAP_BLUE_UP = 171;
inline constexpr int32_t NLX_RESOURCE_BITMAP_BLUE_DOWN = 172;
inline constexpr int32_t NLX_RESOURCE_BITMAP_ONE_PUSH = 430;
// The lens panel's focus and iris buttons (20 x 20).
inline constexpr int32_t NLX_RESOURCE_BITMAP_FOCUS_NEAR = 135;
inline constexpr int32_t NLX_RESOURCE_BITMAP_FOCUS_FAR = 136;
inline constexpr int32_t NLX_RESOURCE_BITMAP_IRIS_OPEN = 167;
inline constexpr int32_t NLX_RESOURCE_BITMAP_IRIS_CLOSE = 168;
// The diagnostics panel's buttons (20 x 20): refresh, start, copy.
inline constexpr int32_t NLX_RESOURCE_BITMAP_DIAGNOSTICS_REFRESH = 705;
inline constexpr int32_t NLX_RESOURCE_BITMAP_DIAGNOSTICS_START = 707;
inline constexpr int32_t NLX_RESOURCE_BITMAP_DIAGNOSTICS_COPY = 708;

// False (and no bytes) for an id the table does not hold.
bool NLX_FindResourceBitmap(int32_t id, const uint8_t*& bytes, size_t& count);
