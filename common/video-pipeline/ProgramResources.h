#pragma once
// The program's own resource bitmaps (BMP file bytes), by resource id.

#include <cstddef>
#include <cstdint>

#include "video-pipeline/VideoDevice.h"

// False (and no bytes) for an id the table does not hold.
bool NLX_FindResourceBitmap(int32_t id, const uint8_t*& bytes, size_t& count);
