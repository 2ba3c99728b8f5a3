#include "protocols-cohu-pelco-ntcip/ntcip/Crc16Hdlc.h"

#include "core/Crc.h"

uint16_t NLX_Crc16HdlcUpdate(uint16_t value, const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i)
        value = static_cast<uint16_t>(value >> 8 ^ NLX_Crc16HdlcTable[(value ^ bytes[i]) & 0xFF]);
    return value;
}

uint16_t NLX_Crc16HdlcFinish(uint16_t value) {
    return NLX_HdlcFcsFinish(value);
}

uint16_t NLX_Crc16HdlcCompute(const uint8_t* bytes, size_t count) {
    return NLX_Crc16HdlcFinish(NLX_Crc16HdlcUpdate(0xFFFF, bytes, count));
}
