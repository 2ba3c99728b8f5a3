#include "core/Crc.h"

#include "core/SourceFile.h"

NLX_Crc16XModem::NLX_Crc16XModem() {
    for (uint32_t i = 0; i < 256; ++i) {
        uint16_t crc = static_cast<uint16_t>(i << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<uint16_t>(crc & 0x8000 ? (crc << 1) ^ polynomial : crc << 1);
        table[i] = crc;
    }
}

NLX_Status NLX_Crc16XModem::Update(const uint8_t* bytes, size_t count) {
    if (bytes == nullptr)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    for (size_t i = 0; i < count; ++i)
        value = static_cast<uint16_t>(table[((value >> 8) ^ bytes[i]) & 0xFF] ^ (value << 8));
    return NLX_STATUS_OK;
}

NLX_Crc32TiRbl::NLX_Crc32TiRbl() {
    // The reflected table: the polynomial's bits in reverse order.
    uint32_t reflected = 0;
    for (int bit = 0; bit < 32; ++bit) {
        if (polynomial & (1u << bit))
            reflected |= 1u << (31 - bit);
    }
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t crc = i;
        for (int bit = 0; bit < 8; ++bit) crc = crc & 1 ? (crc >> 1) ^ reflected : crc >> 1;
        table[i] = crc;
    }
}

NLX_Status NLX_Crc32TiRbl::Update(const uint8_t* bytes, size_t count) {
    if (bytes == nullptr)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    for (size_t i = 0; i < count; ++i) value = (value >> 8) ^ table[(value ^ bytes[i]) & 0xFF];
    return NLX_STATUS_OK;
}

uint32_t NLX_Crc32TiRbl::GetTableEntry(uint32_t index) const {
    if (index >= 256) {
        NLX_TRACE(NLX_STATUS_INVALID_PARAMETER);
        return 0;
    }
    return table[index];
}

uint16_t NLX_HdlcFcsFinish(uint16_t value) {
    uint16_t complement = static_cast<uint16_t>(~value);
    return static_cast<uint16_t>(complement << 8 | complement >> 8);
}
