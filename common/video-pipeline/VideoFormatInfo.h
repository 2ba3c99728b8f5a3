#pragma once
// The format of a video frame or picture buffer: a raw picture of some size
// and pixel format, or a compressed sample with the buffer size its frames
// need.

#include <cstdint>

#include "video/PixelFormat.h"

// Sample types.
inline constexpr int32_t NLX_SAMPLE_NONE = -1;
inline constexpr int32_t NLX_SAMPLE_RAW = 0;
inline constexpr int32_t NLX_SAMPLE_H264 = 1;
inline constexpr int32_t NLX_SAMPLE_H265 = 2;
inline constexpr int32_t NLX_SAMPLE_MJPEG = 3;
inline constexpr int32_t NLX_SAMPLE_MPEG4 = 4;

struct NLX_VideoFormatInfo {
    int32_t width = 0;
    int32_t height = 0;
    int32_t pitch = 0;        // bytes per line; 0: computed (GetPitch)
    int32_t strideWidth = 0;  // pixels per line with padding; 0: the width
    int32_t lines = 0;        // allocated lines
    int32_t aspectNumerator = 0;
    int32_t aspectDenominator = 0;
    NLX_PixelFormat pixelFormat = NLX_PF_NONE;
    int32_t sampleType = NLX_SAMPLE_NONE;
    int32_t bufferSize = 0;  // compressed samples: the bytes a frame must offer

    void Clear() { *this = NLX_VideoFormatInfo(); }
    // Keeps the aspect pair.
    void SetRaw(int32_t width, int32_t height, NLX_PixelFormat format);
    void SetFull(int32_t width, int32_t height, int32_t strideWidth, int32_t pitch, int32_t lines,
                 NLX_PixelFormat format);
    // Keeps the aspect pair.
    void SetCompressed(int32_t sampleType, int32_t bufferSize);

    bool Equals(const NLX_VideoFormatInfo& other) const;
    bool EqualsIgnoringPitch(const NLX_VideoFormatInfo& other) const;

    // 1 (with 105 traced) for a code without a table entry.
    static int32_t GetBitsPerPixel(NLX_PixelFormat format);
    int32_t GetPitch() const;
    // Compressed: the buffer size; raw: the frame's bytes at the stored pitch.
    int32_t GetBufferSize() const;
};
