#pragma once
// The UART boot of a TI DM36x processor (protocol 8): its ROM announces
// itself with " BOOTME", takes a user boot loader (UBL) as lower-case
// hexadecimal text with its CRC-32, length and start address, and starts
// it. The one message sends a text and waits for an expected text; the
// sequence drives the exchange. Neither is pooled.

#include <cstdint>
#include <string>
#include <vector>

#include "comms/MessagePhysical.h"
#include "core/Buffer.h"
#include "core/Crc.h"
#include "kvxprotocol/MessageSequenceKvx.h"

enum NLX_eTiMessageId : int32_t {
    NLX_MESSID_TI_SERIAL_BOOT = 0x7001,
    // Arguments: the bytes to send, the text that must end the answer (an
    // empty one: nothing is awaited).
    NLX_MESSID_TI_SEND_EXPECT = 0x7002,
};

class NLX_MessageTi : public NLX_MessagePhysical {
  public:
    // The factory's creator; 101 when the object cannot be made.
    static NLX_Status Create(int32_t messageId, NLX_Message*& out);

    NLX_Status CalculateMinBytesToReadForResponse(const uint8_t* bytes, uint32_t& count,
                                                  uint32_t& missing,
                                                  uint32_t& frameLength) override;
    NLX_Status GenerateRawSendBuffer() override;
    NLX_Status ParseRawReadBufferForAResponse() override;
};

// The UBL's data as the ROM reads it: each 4-byte group as the 8 hex digits
// of its little-endian value, a shorter last group 2 digits a byte from the
// last byte on.
std::string NLX_TiUblText(const uint8_t* bytes, uint32_t count);

// The program's setting, else "sft_DM36x_nand.bin" in the program's folder.
std::wstring NLX_TiUblImagePath();

class NLX_MessageSequenceTiSerialBoot : public NLX_MessageSequenceKvx {
  public:
    NLX_Status RunStep() override;

    static constexpr uint32_t kTableLength = 256;
    static constexpr uint32_t kDataPerMessage = 64;
    // The length goes out in four hex digits.
    static constexpr uint32_t kLargestUbl = 0xFFFF;

  private:
    NLX_Status Perform(int32_t step, StepOutcome& out);
    NLX_Status Open();
    NLX_Status Exchange(const std::string& text, const std::string& expected,
                        const std::wstring& label, StepOutcome& out, int32_t retryLimit = 0);
    NLX_Status SendData(StepOutcome& out);

    NLX_BufferDiskFile m_file;
    std::vector<uint8_t> m_image;
    NLX_Crc32TiRbl m_crc;
    uint32_t m_fileSize = 0;
    uint32_t m_position = 0;
    uint32_t m_tableIndex = 0;
};

NLX_Status NLX_CreateMessageSequenceTiSerialBoot(int32_t messageId, NLX_Message*& out);
