#pragma once
// Pixel formats of frames, surfaces, textures and images, with the names that
// the XML form of images uses.

#include <cstdint>
#include <string_view>

using NLX_PixelFormat = int32_t;
inline constexpr NLX_PixelFormat NLX_PF_NONE = 0;
inline constexpr NLX_PixelFormat NLX_PF_MONOCHROME_1 = 1;
inline constexpr NLX_PixelFormat NLX_PF_INTENSITY_8 = 2;
inline constexpr NLX_PixelFormat NLX_PF_PALETTIZED_RGB_2 = 3;
inline constexpr NLX_PixelFormat NLX_PF_PALETTIZED_RGB_4 = 4;
inline constexpr NLX_PixelFormat NLX_PF_PALETTIZED_RGB_8 = 5;
inline constexpr NLX_PixelFormat NLX_PF_BGR_888 = 6;
inline constexpr NLX_PixelFormat NLX_PF_ABGR_8888 = 7;
inline constexpr NLX_PixelFormat NLX_PF_ARGB_8888 = 8;
inline constexpr NLX_PixelFormat NLX_PF_UYVY_422 = 9;
inline constexpr NLX_PixelFormat NLX_PF_YUYV_422 = 10;
inline constexpr NLX_PixelFormat NLX_PF_YUV_420_SEMI = 11;  // NV12 with an alpha plane
inline constexpr NLX_PixelFormat NLX_PF_NV12 = 12;
inline constexpr NLX_PixelFormat NLX_PF_YUV_420_PLANAR = 13;
inline constexpr NLX_PixelFormat NLX_PF_RGB_565 = 14;

// The XML name of a format; null for a code without one.
const wchar_t* NLX_PixelFormatName(NLX_PixelFormat format);
// The code of a name; NLX_PF_NONE for an unknown one.
NLX_PixelFormat NLX_PixelFormatFromName(std::wstring_view name);
