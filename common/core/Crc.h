#pragma once
// Table-driven CRC calculators: CRC-16/XMODEM for the NTCIP, FAST and serial
// frames, and the reflected CRC-32 register of the flash images and the TI
// serial boot loader.

#include <cstddef>
#include <cstdint>

#include "core/Status.h"

// Width 16, polynomial 0x1021, initial 0, not reflected, no final XOR.
class NLX_Crc16XModem {
  public:
    NLX_Crc16XModem();
    virtual ~NLX_Crc16XModem() = default;

    // 102 for a null pointer.
    NLX_Status Update(const uint8_t* bytes, size_t count);

    uint16_t polynomial = 0x1021;
    uint16_t table[256];
    uint16_t value = 0;
};

// The IEEE 802.3 polynomial, reflected, without the final XOR: callers store
// and compare the running register (0x340BC6D9 over "123456789").
class NLX_Crc32TiRbl {
  public:
    NLX_Crc32TiRbl();
    virtual ~NLX_Crc32TiRbl() = default;

    void SetValue(uint32_t v) { value = v; }
    // 102 for a null pointer, even with a count of 0.
    NLX_Status Update(const uint8_t* bytes, size_t count);
    // 0 and 200 for an index of 256 or more.
    uint32_t GetTableEntry(uint32_t index) const;

    uint32_t polynomial = 0x04C11DB7;
    uint32_t table[256];
    uint32_t value = 0xFFFFFFFF;
};

// The HDLC frame check sequence from a running CRC-16: the complement with
// its two bytes exchanged.
uint16_t NLX_HdlcFcsFinish(uint16_t value);
