#pragma once
// Paints a video frame of 32 bits a pixel in one opaque colour (0xRRGGBB).

#include <cstdint>

#include "video-pipeline/VideoFrame.h"

namespace nlx_test {

inline NLX_Status FillSolid(NLX_VideoFrame& frame, uint32_t rgb) {
    uint8_t* pixels = nullptr;
    NLX_VideoFormatInfo locked;
    if (NLX_Status status = frame.Lock(pixels, locked); status != NLX_STATUS_OK)
        return status;
    for (int32_t y = 0; y < locked.height; ++y)
        for (int32_t x = 0; x < locked.width; ++x) {
            uint8_t* p = pixels + static_cast<size_t>(y) * locked.GetPitch() + x * 4;
            p[0] = rgb & 0xFF;
            p[1] = rgb >> 8 & 0xFF;
            p[2] = rgb >> 16 & 0xFF;
            p[3] = 0xFF;
        }
    return frame.Unlock(pixels);
}

}  // namespace nlx_test
