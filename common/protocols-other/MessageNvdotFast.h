#pragma once
// The FAST serial message (protocol 17): a binary request and response with
// an 8-byte header, big-endian throughout,
//   Addr | FDT (3) | FDID high, low | Flg | Seq | Len high, low |
//   payload | [PrbCode, replies only] | CRC-16/XMODEM high, low
// where Flg holds the end-of-file bit (7), the response bit (4) and the
// message kind (bits 0-3), Len is the whole frame's length and the CRC
// covers every byte before it. Sequence numbers run 1..255 program-wide.
// The same class builds the device's replies and checks received requests.

#include <cstdint>
#include <initializer_list>
#include <string>

#include "comms/MessagePhysical.h"
#include "comms/ObjectPool.h"

enum NLX_eNvdotFastMessageId : int32_t {
    NLX_MSG_FAST_RECEIVED = 0x6E01,
    NLX_MSG_FAST_SET_ACK = 0x6E02,
    // Command, parameter 1, parameter 2.
    NLX_MSG_FAST_MODE_REQUEST = 0x6E03,
    NLX_MSG_FAST_MODE_REPLY = 0x6E04,
    // Index, then three texts.
    NLX_MSG_FAST_SECTOR_TEXT_REPLY = 0x6E05,
    // A time text (format 19).
    NLX_MSG_FAST_CLOCK_REPLY = 0x6E06,
};

inline constexpr uint32_t NLX_FAST_TEXT_FIELD = 21;
inline constexpr uint32_t NLX_FAST_HEADER = 8;
inline constexpr uint32_t NLX_FAST_LONGEST_FRAME = 512;

// A text field: at most 20 ASCII characters ("?" for others), a carriage
// return, NULs up to 21 bytes.
void NLX_FastTextField(const std::wstring& text, uint8_t (&field)[NLX_FAST_TEXT_FIELD]);
// The characters before the first carriage return, NULs skipped.
std::wstring NLX_FastReadTextField(const uint8_t* field);

class NLX_MessageNvdotFast : public NLX_MessagePhysical {
  public:
    NLX_MessageNvdotFast();

    void AssignSequenceNumber() override;
    // The camera power read and set wait 2 s longer.
    uint32_t GetExtraResponseTimeout() const override;
    NLX_Status ResetForReuse() override;
    NLX_Status ReturnToPool() override;
    NLX_Status CalculateMinBytesToReadForNextMessage(uint8_t* bytes, uint32_t& count,
                                                     uint32_t& missing,
                                                     uint32_t& frameLength) override;
    NLX_Status CalculateMinBytesToReadForResponse(const uint8_t* bytes, uint32_t& count,
                                                  uint32_t& missing,
                                                  uint32_t& frameLength) override;
    NLX_Status GenerateRawSendBuffer() override;
    NLX_Status ParseRawReadBufferForAResponse() override;
    // 301 for a bad frame; 307 for another address or device type.
    NLX_Status ValidateRawReadBuffer() override;
    NLX_Status CheckResponseMatchesRequest() override;
    // A reply takes the request's link, kind, device id and sequence number.
    virtual void InheritFast(const NLX_MessageNvdotFast& other);

    int32_t GetFastKind() const { return m_kind; }
    uint32_t GetFdid() const { return m_fdid; }
    void SetFdid(uint32_t fdid) { m_fdid = fdid & 0xFFFF; }
    uint32_t GetReceivedCrc() const { return m_crc; }

  private:
    // The identifier's payload; sets the kind and, for a command without a
    // response, no expected responses. 'reply' for the device's replies.
    NLX_Status AppendPayload(int32_t id, bool& reply);
    NLX_Status AppendCommand(uint8_t kind, std::initializer_list<uint8_t> bytes, bool answered);
    NLX_Status AppendTextFields(const std::wstring (&texts)[3]);
    NLX_Status AppendSector(int32_t id);
    NLX_Status AppendIdLineText();
    NLX_Status AppendClock(int32_t id);
    NLX_Status ParsePayload(int32_t id, const uint8_t* payload, uint32_t n);
    NLX_Status ParseMode(const uint8_t* payload, uint32_t n);
    NLX_Status ParseTexts(int32_t id, const uint8_t* payload, uint32_t n);
    NLX_Status ParseClock(const uint8_t* payload, uint32_t n);
    // The finder of both directions: Len when it can be read, 10 bytes
    // before; a Len of 512 or more drops the buffer.
    NLX_Status FindFrame(const uint8_t* bytes, uint32_t& count, uint32_t& missing,
                         uint32_t& frameLength);

    int32_t m_kind = 255;
    uint32_t m_fdid = 1;
    uint32_t m_crc = 0;
};

NLX_ObjectPool<NLX_MessageNvdotFast>& NLX_MessageNvdotFastPool();
NLX_Status NLX_CreateMessageNvdotFast(int32_t messageId, NLX_Message*& out);
// The program-wide sequence number: 1..255, never 0.
uint32_t NLX_NextFastSequenceNumber();
