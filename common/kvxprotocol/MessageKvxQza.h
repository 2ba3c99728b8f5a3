#pragma once
// The serial boot loader link of the maker's analog cameras and their remote
// control unit (protocols 9 and 10): XMODEM-CRC packets of 128 bytes, an
// input flush and the exchange of a text for an expected answer, as the
// boot loader's text menu and its download need them.
//   packet  01 number 255-number data... crc-high crc-low
//   answers 06 ACK | 15 NAK | 18 18 cancel; end of transmission 04 -> 06
// Not pooled: each object is made new and deleted on release.

#include <cstdint>
#include <string>

#include "comms/MessagePhysical.h"

enum NLX_eKvxQzaMessageId : int32_t {
    NLX_MESSID_KVX_RCU_SERIAL_INSTALL = 0x8001,
    // Arguments: the packet number (its low 8 bits go out), the data bytes.
    // Response: the answer byte.
    NLX_MESSID_QZA_XMODEM_PACKET = 0x8003,
    // Reads and drops whatever arrives; ends with the response time-out.
    NLX_MESSID_QZA_FLUSH_INPUT = 0x8004,
    // Arguments: the bytes to send, the text that must end the answer.
    NLX_MESSID_QZA_SEND_EXPECT = 0x8005,
};

inline constexpr uint8_t NLX_XMODEM_SOH = 0x01;
inline constexpr uint8_t NLX_XMODEM_EOT = 0x04;
inline constexpr uint8_t NLX_XMODEM_ACK = 0x06;
inline constexpr uint8_t NLX_XMODEM_NAK = 0x15;
inline constexpr uint8_t NLX_XMODEM_CAN = 0x18;
inline constexpr uint8_t NLX_XMODEM_PAD = 0x1A;
inline constexpr uint32_t NLX_XMODEM_BLOCK = 128;

// The CRC-16/XMODEM of the bytes (polynomial 0x1021, initial value 0).
uint16_t NLX_XModemCrc(const uint8_t* bytes, size_t count);

class NLX_MessageKvxQza : public NLX_MessagePhysical {
  public:
    // The factory's creator; 101 when the object cannot be made.
    static NLX_Status Create(int32_t messageId, NLX_Message*& out);

    // NLX_Message: 2,000 ms more for an end of transmission.
    uint32_t GetExtraResponseTimeout() const override;

    // NLX_MessagePhysical
    NLX_Status CalculateMinBytesToReadForResponse(const uint8_t* bytes, uint32_t& count,
                                                  uint32_t& missing,
                                                  uint32_t& frameLength) override;
    NLX_Status GenerateRawSendBuffer() override;
    NLX_Status ParseRawReadBufferForAResponse() override;

  private:
    NLX_Status GeneratePacket();
    // The answer to a packet: ACK or NAK alone, or two cancels.
    static void FindPacketAnswer(const uint8_t* bytes, uint32_t& count, uint32_t& missing);
    // The expected text where it ends the bytes held, whole or begun.
    void FindExpectedText(const uint8_t* bytes, uint32_t& count, uint32_t& missing) const;
};
