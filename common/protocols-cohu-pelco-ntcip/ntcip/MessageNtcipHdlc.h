#pragma once
// The NTCIP message on serial multi-drop lines: the SNMP bytes of the IP
// message in an HDLC frame of flags (0x7E), a station address of one or two
// bytes, a control byte, the protocol identifier 0xC1 and the CRC-16/X-25
// frame check (low byte first), every byte between the flags stuffed
// (0x7E and 0x7D as 0x7D and the byte with bit 5 cleared).

#include <cstdint>

#include "protocols-cohu-pelco-ntcip/ntcip/MessageNtcip.h"

inline constexpr uint8_t NLX_HDLC_FLAG = 0x7E;
inline constexpr uint8_t NLX_HDLC_ESCAPE = 0x7D;
inline constexpr uint8_t NLX_HDLC_CONTROL = 0x13;
inline constexpr uint8_t NLX_HDLC_PROTOCOL_SNMP = 0xC1;
inline constexpr uint32_t NLX_HDLC_BROADCAST = 255;

class NLX_MessageNtcipHdlc : public NLX_MessageNtcip {
  public:
    NLX_MessageNtcipHdlc() = default;

    // The factory's creator: an object from the pool "MsgNtcipHdlc".
    static NLX_Status Create(int32_t messageId, NLX_Message*& out);
    static NLX_ObjectPool<NLX_MessageNtcipHdlc>& Pool();

    // Two-byte station addresses: 0 puts the low six bits first, 1 the high
    // seven (learnt from a request addressed that way).
    int32_t GetAddressingFormat() const { return m_addressingFormat; }
    void SetAddressingFormat(int32_t format) { m_addressingFormat = format; }
    uint8_t GetControl() const { return m_control; }
    void InheritAddressingFormat(const NLX_MessageNtcipHdlc& request) {
        m_addressingFormat = request.m_addressingFormat;
    }

    // The address bytes of a station (1 or 2) in a format.
    static uint32_t EncodeAddress(uint32_t station, int32_t format, uint8_t bytes[2]);
    // Takes the stuffing out of a frame in place (flags at either end are
    // dropped): 301 for a flag inside it or a stray escape.
    static NLX_Status Unstuff(uint8_t* bytes, uint32_t& count);

    // NLX_Message
    // Device side: unwraps the frame, ignores another station's request
    // (255 is every station's) and answers as this station.
    NLX_Status ProcessRequest() override;
    NLX_Status ResetForReuse() override;
    NLX_Status ReturnToPool() override;

    // NLX_MessagePhysical: both finders find a frame from its last opening
    // flag to the next flag.
    NLX_Status CalculateMinBytesToReadForNextMessage(uint8_t* bytes, uint32_t& count,
                                                     uint32_t& missing,
                                                     uint32_t& frameLength) override;
    NLX_Status CalculateMinBytesToReadForResponse(const uint8_t* bytes, uint32_t& count,
                                                  uint32_t& missing,
                                                  uint32_t& frameLength) override;
    NLX_Status GenerateRawSendBuffer() override;
    NLX_Status ParseRawReadBufferForAResponse() override;
    // More than 4 bytes, else 301.
    NLX_Status ValidateRawReadBuffer() override;
    // The community inside the frame is shown as asterisks.
    void AppendTrafficDump(const uint8_t* bytes, uint32_t count, bool asText, bool sent,
                           std::wstring& text) const override;

    // Takes the frame off the raw buffer, leaving the SNMP bytes there, and
    // takes the station address (and its format) into the message.
    NLX_Status Unwrap();
    // The multi-drop address of the message's device (low 13 bits).
    uint32_t OwnStation() const;

  protected:
    // The answer over HDLC, addressed in the request's format.
    NLX_Status CreateAnswer(NLX_MessageNtcip*& answer) override;

  private:
    NLX_Status Wrap();
    // The frame's length from its last leading flag, and the bytes before it.
    static void FindFrame(const uint8_t* bytes, uint32_t count, uint32_t& skip, uint32_t& missing,
                          uint32_t& frameLength);

    int32_t m_addressingFormat = 0;
    uint8_t m_control = NLX_HDLC_CONTROL;
};
