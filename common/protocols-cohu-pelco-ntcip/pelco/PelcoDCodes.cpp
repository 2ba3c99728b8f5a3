#include "protocols-cohu-pelco-ntcip/pelco/PelcoDCodes.h"

#include <cstdio>

namespace {

const NLX_PelcoWhiteBalance kWhiteBalance[] = {
    {1, 7, L"Auto"},
    {2, 13, L"AutoIndoor"},
    {3, 12, L"AutoOutdoor"},
    {4, 15, L"AutoTracingWhiteMode"},
    {5, 1, L"Manual"},
    {6, 10, L"ManualOneShot"},
    {7, 14, L"AutoOutdoorSunriseSunsetPriority"},
    {8, 8, L"AutoSodiumVapor"},
    {9, 11, L"AutoFixedSodiumVapor"},
};

const NLX_PelcoShutter kShutter[] = {
    {0, 0},    {2, 1},    {4, 2},    {8, 3},     {15, 4},    {30, 5},    {60, 6},     {120, 9},
    {180, 10}, {250, 11}, {500, 13}, {1000, 15}, {2000, 17}, {4000, 19}, {10000, 20}, {30000, 21},
};

const wchar_t* const kExposureModes[NLX_PELCO_EXPOSURE_MODE_COUNT] = {
    L"Auto",     L"Manual",      L"ShutterPriority", L"IrisPriority", L"BrightnessPriority",
    L"SpotAuto", L"ProgramAE01", L"ProgramAE02",     L"ProgramAE03",
};

constexpr int32_t kAutoMercuryVapor = 9;
constexpr int32_t kAutoSodiumVapor = 8;

const NLX_PelcoVideoFormat kVideoFormats[] = {
    {1, 17, L"1080i/60"},
    {2, 1, L"720p/60"},
    {3, 12, L"1080i/50"},
    {4, 0, L"720p/50"},
    {5, 15, L"1080i/59.94"},
    {6, 3, L"720p/59.94"},
    {7, 10, L"1080p/30"},
    {8, 4, L"720p/30"},
    {9, 8, L"1080p/25"},
    {10, 5, L"720p/25"},
    {11, 7, L"720p/29.97 (NTSC)"},
    {12, 9, L"1080p/29.97"},
    {13, 14, L"1080p/59.94"},
    {14, 11, L"1080p/50"},
    {15, 6, L"720p/29.97"},
    {16, 19, L"1080p/60"},
    {17, 20, L"NTSC"},
    {18, 21, L"NTSC (Frame)"},
    {19, 22, L"PAL"},
    {20, 23, L"1080p/30 (SDI)"},
    {21, 24, L"1080p/60 (SDI)"},
};

const NLX_PelcoVideoFormat kPsfFormats[] = {
    {3, 13, L"1080i/50 (PsF)"},
    {5, 16, L"1080i/59.94 (PsF)"},
    {1, 18, L"1080i/60 (PsF)"},
};

}  // namespace

const NLX_PelcoWhiteBalance* NLX_FindPelcoWhiteBalanceCode(uint32_t code) {
    for (const NLX_PelcoWhiteBalance& row : kWhiteBalance)
        if (row.code == code)
            return &row;
    return nullptr;
}

const NLX_PelcoWhiteBalance* NLX_FindPelcoWhiteBalanceMode(int32_t mode) {
    if (mode == kAutoMercuryVapor)
        mode = kAutoSodiumVapor;
    for (const NLX_PelcoWhiteBalance& row : kWhiteBalance)
        if (row.mode == mode)
            return &row;
    return nullptr;
}

const NLX_PelcoShutter* NLX_FindPelcoShutterCode(uint32_t code) {
    for (const NLX_PelcoShutter& row : kShutter)
        if (row.code == code)
            return &row;
    return nullptr;
}

const NLX_PelcoShutter* NLX_FindPelcoShutterDenominator(int32_t denominator) {
    for (const NLX_PelcoShutter& row : kShutter)
        if (row.denominator == denominator)
            return &row;
    return nullptr;
}

const wchar_t* NLX_PelcoExposureModeName(int32_t mode) {
    return mode >= 0 && mode < NLX_PELCO_EXPOSURE_MODE_COUNT ? kExposureModes[mode] : nullptr;
}

std::wstring NLX_PelcoHex2(uint32_t value) {
    wchar_t text[16];
    std::swprintf(text, 16, L"%02X", value);
    return text;
}

const NLX_PelcoVideoFormat* NLX_FindPelcoVideoFormatCode(uint32_t code) {
    for (const NLX_PelcoVideoFormat& row : kVideoFormats)
        if (row.code == code)
            return &row;
    return nullptr;
}

const NLX_PelcoVideoFormat* NLX_FindPelcoVideoFormat(int32_t format) {
    // The PsF forms share the code of their interlaced format.
    switch (format) {
        case 13:
            format = 12;
            break;
        case 16:
            format = 15;
            break;
        case 18:
            format = 17;
            break;
        default:
            break;
    }
    for (const NLX_PelcoVideoFormat& row : kVideoFormats)
        if (row.format == format)
            return &row;
    return nullptr;
}

const NLX_PelcoVideoFormat* NLX_FindPelcoVideoOutputFormat(int32_t format) {
    for (const NLX_PelcoVideoFormat& row : kPsfFormats)
        if (row.format == format)
            return &row;
    return NLX_FindPelcoVideoFormat(format);
}
