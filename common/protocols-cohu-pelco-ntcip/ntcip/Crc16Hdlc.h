#pragma once
// The frame check sequence of HDLC frames (CRC-16/X-25): a running value
// from 0xFFFF, updated over the bytes and finished into the value that,
// written high byte first, puts the check bytes on the wire in HDLC order.

#include <array>
#include <cstddef>
#include <cstdint>

namespace nlx_detail {
constexpr std::array<uint16_t, 256> MakeCrc16HdlcTable() {
    std::array<uint16_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t value = i;
        for (int bit = 0; bit < 8; ++bit) value = (value & 1) ? (value >> 1) ^ 0x8408 : value >> 1;
        table[i] = static_cast<uint16_t>(value);
    }
    return table;
}
}  // namespace nlx_detail

// The reflected remainders of polynomial 0x1021 (0x8408 bit-reversed).
inline constexpr std::array<uint16_t, 256> NLX_Crc16HdlcTable = nlx_detail::MakeCrc16HdlcTable();

uint16_t NLX_Crc16HdlcUpdate(uint16_t value, const uint8_t* bytes, size_t count);
// The complement of the running value with its two bytes exchanged.
uint16_t NLX_Crc16HdlcFinish(uint16_t value);
uint16_t NLX_Crc16HdlcCompute(const uint8_t* bytes, size_t count);
