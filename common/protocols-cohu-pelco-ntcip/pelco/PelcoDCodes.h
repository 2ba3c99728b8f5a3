#pragma once
// The value codes that Pelco D replies and the camera data block carry, shared
// by the reply parsers and the block's decoder and encoder.

#include <cstdint>
#include <string>

// White-balance codes and the framework's white-balance modes. Mode 9 (auto
// mercury vapour) has no code of its own and is sent as 8.
struct NLX_PelcoWhiteBalance {
    uint32_t code;
    int32_t mode;
    const wchar_t* name;
};
const NLX_PelcoWhiteBalance* NLX_FindPelcoWhiteBalanceCode(uint32_t code);
const NLX_PelcoWhiteBalance* NLX_FindPelcoWhiteBalanceMode(int32_t mode);

// Video output format codes 1..21 and the framework's formats.
struct NLX_PelcoVideoFormat {
    uint32_t code;
    int32_t format;
    const wchar_t* name;
};
const NLX_PelcoVideoFormat* NLX_FindPelcoVideoFormatCode(uint32_t code);
// The PsF formats 13, 16 and 18 give the codes of 1080i/50, /59.94 and /60.
const NLX_PelcoVideoFormat* NLX_FindPelcoVideoFormat(int32_t format);
// As above, but a PsF format keeps its own name (the traces of a format
// set and of a format get).
const NLX_PelcoVideoFormat* NLX_FindPelcoVideoOutputFormat(int32_t format);
// PAL, and the two NTSC formats of the SDI output: a change between them
// switches the video standard.
inline constexpr int32_t NLX_PELCO_VIDEO_FORMAT_PAL = 22;
inline bool NLX_IsPelcoNtscVideoFormat(int32_t format) {
    return format == 20 || format == 21;
}

// Shutter denominators and their codes (0, automatic, has code 0).
struct NLX_PelcoShutter {
    int32_t denominator;
    uint32_t code;
};
const NLX_PelcoShutter* NLX_FindPelcoShutterCode(uint32_t code);
const NLX_PelcoShutter* NLX_FindPelcoShutterDenominator(int32_t denominator);

// Exposure modes 0..8.
inline constexpr int32_t NLX_PELCO_EXPOSURE_MODE_COUNT = 9;
const wchar_t* NLX_PelcoExposureModeName(int32_t mode);

// Two upper-case hexadecimal digits at least.
std::wstring NLX_PelcoHex2(uint32_t value);
