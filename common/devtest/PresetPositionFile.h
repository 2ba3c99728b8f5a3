#pragma once
// The factory tests' text files: preset positions, "%u: %d %d %d" lines of
// index (from 0), pan, tilt (hundredths of a degree) and zoom
// (magnification x 100), and the tilt angle, one "%d" line. Numbers are read
// without the locale; a line longer than 1023 characters is an invalid line.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Status.h"

inline constexpr uint32_t NLX_PRESET_FILE_ENTRIES = 64;
inline constexpr size_t NLX_PRESET_FILE_LINE_MAX = 1023;

struct NLX_PresetFilePosition {
    bool valid = false;
    int32_t pan = 0;
    int32_t tilt = 0;
    int32_t zoom = 0;
};

// What a preset file held: the positions by index, and its faults in file
// order (the indexes of 64 or more, and the lines that do not scan).
struct NLX_PresetFileContent {
    std::array<NLX_PresetFilePosition, NLX_PRESET_FILE_ENTRIES> positions;
    struct Fault {
        bool badIndex;   // else an invalid line
        uint32_t index;  // of a bad index
    };
    std::vector<Fault> faults;
};

NLX_PresetFileContent NLX_ParsePresetFile(std::string_view bytes);
// The first line of the bytes that is one number; the count of invalid lines
// before it. False when none is.
bool NLX_ParseTiltFile(std::string_view bytes, int32_t& tilt, uint32_t& invalidLines);

// A file's bytes, at most 1 MiB: 0, or the open or read failure.
NLX_Status NLX_ReadSmallTextFile(std::wstring_view path, std::string& bytes);
// Creates or replaces the file with the text.
NLX_Status NLX_WriteSmallTextFile(std::wstring_view path, std::string_view text);
