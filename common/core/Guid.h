#pragma once
// A 16-byte globally unique identifier with its 8-4-4-4-12 text form.

#include <cstdint>
#include <string>

#include "core/Status.h"

struct NLX_Guid {
    uint32_t data1 = 0;
    uint16_t data2 = 0;
    uint16_t data3 = 0;
    uint8_t data4[8] = {};

    bool operator==(const NLX_Guid& other) const;
    bool operator!=(const NLX_Guid& other) const { return !(*this == other); }
    // A new random (version 4) GUID from the system's random source; 105 when
    // the source fails.
    NLX_Status Generate();
    // Upper-case digits, no braces: 36 characters.
    NLX_Status ToString(std::wstring& text) const;
    // The 16 bytes in memory order (Data1 to Data3 little-endian).
    void GetBytes(uint8_t (&bytes)[16]) const;
    // The GUID of 16 bytes in that order.
    static NLX_Guid FromBytes(const uint8_t (&bytes)[16]);
};
