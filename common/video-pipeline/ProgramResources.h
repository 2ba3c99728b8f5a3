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

// False (and no bytes) for an id the table does not hold.
bool NLX_FindResourceBitmap(int32_t id, const uint8_t*& bytes, size_t& count);
