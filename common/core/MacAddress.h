#pragma once
// A six-byte hardware address, all zero when new.

#include <cstdint>

struct NLX_MacAddress {
    uint32_t words[2] = {0, 0};

    uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(words); }
    const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(words); }
};
