#include "core/Guid.h"

#include <sys/random.h>

#include <cerrno>

#include "core/Format.h"
#include "core/SourceFile.h"

bool NLX_Guid::operator==(const NLX_Guid& other) const {
    uint8_t a[16], b[16];
    GetBytes(a);
    other.GetBytes(b);
    for (int i = 0; i < 16; ++i) {
        if (a[i] != b[i])
            return false;
    }
    return true;
}

NLX_Status NLX_Guid::Generate() {
    uint8_t bytes[16];
    size_t filled = 0;
    while (filled < sizeof(bytes)) {
        ssize_t got = getrandom(bytes + filled, sizeof(bytes) - filled, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
        filled += static_cast<size_t>(got);
    }
    data1 = uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
            uint32_t{bytes[3]} << 24;
    data2 = static_cast<uint16_t>(bytes[4] | bytes[5] << 8);
    // Version 4 and the RFC 4122 variant.
    data3 = static_cast<uint16_t>(((bytes[6] | bytes[7] << 8) & 0x0FFF) | 0x4000);
    for (int i = 0; i < 8; ++i) data4[i] = bytes[8 + i];
    data4[0] = static_cast<uint8_t>((data4[0] & 0x3F) | 0x80);
    return NLX_STATUS_OK;
}

NLX_Status NLX_Guid::ToString(std::wstring& text) const {
    text =
        NLX_Format(L"%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", data1, data2, data3,
                   data4[0], data4[1], data4[2], data4[3], data4[4], data4[5], data4[6], data4[7]);
    return NLX_STATUS_OK;
}

NLX_Guid NLX_Guid::FromBytes(const uint8_t (&bytes)[16]) {
    NLX_Guid guid;
    guid.data1 = uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
                 uint32_t{bytes[3]} << 24;
    guid.data2 = static_cast<uint16_t>(bytes[4] | bytes[5] << 8);
    guid.data3 = static_cast<uint16_t>(bytes[6] | bytes[7] << 8);
    for (int i = 0; i < 8; ++i) guid.data4[i] = bytes[8 + i];
    return guid;
}

void NLX_Guid::GetBytes(uint8_t (&bytes)[16]) const {
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(data1 >> (8 * i));
    bytes[4] = static_cast<uint8_t>(data2);
    bytes[5] = static_cast<uint8_t>(data2 >> 8);
    bytes[6] = static_cast<uint8_t>(data3);
    bytes[7] = static_cast<uint8_t>(data3 >> 8);
    for (int i = 0; i < 8; ++i) bytes[8 + i] = data4[i];
}
