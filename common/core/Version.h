#pragma once
// A software or firmware version: three numbers, a four-character suffix and
// a build date, with a 2-byte packed form and four fixed text forms.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Status.h"
#include "core/Timestamp.h"

// The suffix word: four characters, the first in the low byte.
inline constexpr int32_t NLX_VERSION_SUFFIX_RELEASE = 0x20202072;         // "r   "
inline constexpr int32_t NLX_VERSION_SUFFIX_RELEASE_PACKED = 0x00000072;  // "r"
inline constexpr int32_t NLX_VERSION_SUFFIX_BETA = 0x61746562;            // "beta"

struct NLX_Version {
    int32_t major = 0;
    int32_t minor = 0;
    int32_t build = 0;
    int32_t suffix = 0;
    NLX_Timestamp date;

    // The program's own version.
    NLX_Version() { SetToProgramVersion(); }
    void SetToProgramVersion();
    // Every field -1.
    void Invalidate();
    NLX_Status Assign(const NLX_Version& other);
    NLX_Status CopyTo(NLX_Version& other) const;

    bool IsValid() const { return major > 0 && minor >= 0 && build >= 0 && suffix >= 0; }
    bool IsDateValid() const { return date.IsValid(); }
    bool HasDate() const { return IsValid() && IsDateValid(); }

    // On the numbers only.
    bool operator<(const NLX_Version& other) const;
    bool operator>(const NLX_Version& other) const { return other < *this; }
    bool operator>=(const NLX_Version& other) const { return !(*this < other); }
    // The suffix word as a fourth key.
    bool IsSameRelease(const NLX_Version& other) const;
    bool IsOlderRelease(const NLX_Version& other) const;
    bool IsNotOlderRelease(const NLX_Version& other) const { return !IsOlderRelease(other); }
    // Numbers, suffix and date (the day of week ignored).
    bool operator==(const NLX_Version& other) const;
    bool operator!=(const NLX_Version& other) const { return !(*this == other); }
    bool IsDateBefore(const NLX_Timestamp& time) const { return date.IsBefore(time); }

    // Format 2: bits 15-11 major, 10-6 minor, 5-1 build, bit 0 release.
    NLX_Status FromPacked2(const uint8_t* bytes, size_t length, NLX_TextFormat format);
    NLX_Status ToPacked2(uint8_t* buffer, size_t capacity, NLX_TextFormat format) const;

    // Formats 11, 16, 28 and 36; with pad set, blanks up to the form's width.
    NLX_Status Format(wchar_t* buffer, size_t capacity, NLX_TextFormat format, bool pad) const;
    NLX_Status FormatFixed(wchar_t* buffer, size_t capacity, NLX_TextFormat format) const;
    NLX_Status ToFixedString(std::wstring& text, NLX_TextFormat format) const;
    // "3.10.0.r 2026/08/24 00:00:00" with a date, "3.10.0.r" without.
    void ToString(std::wstring& text) const;
    NLX_Status Parse(const wchar_t* text, NLX_TextFormat format);
    NLX_Status FromString(const std::wstring& text, NLX_TextFormat format);
};
