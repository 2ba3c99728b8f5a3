#pragma once
// The Cohu message (protocol 6): short ASCII commands in a frame of a start
// byte, the multi-drop address and a checksum, answered by an acknowledge
// byte and, for queries, a reply frame of the same shape:
//   request  F8 address command data... checksum
//   replies  06 | 15 | 06 F8 address core data... checksum
// The checksum is 0x80 | the XOR of the low nibbles from the address on, so
// it is the one byte of a frame whose high nibble is 8. One object is one
// frame, on either end of a link.

#include <cstdint>
#include <string>

#include "comms/MessagePhysical.h"
#include "comms/ObjectPool.h"

// The identifiers of the Cohu message beside the camera operations and the
// composite reads of comms/MessageIds.h (0x5002, 0x5003, 0x5005, 0x5006).
enum NLX_eCohuMessageId : int32_t {
    // The buffer is sent as its creator filled it (also the received request).
    NLX_MESSID_COHU_RAW_FRAME = 0x5001,
    // Request string 0 is sent as the command.
    NLX_MESSID_COHU_RAW_COMMAND = 0x5004,
};

inline constexpr uint8_t NLX_COHU_FRAME = 0xF8;
inline constexpr uint8_t NLX_COHU_ACK = 0x06;
inline constexpr uint8_t NLX_COHU_NAK = 0x15;
inline constexpr uint32_t NLX_COHU_TEXT_LENGTH = 24;
inline constexpr uint32_t NLX_COHU_SERIAL_NUMBER_LENGTH = 7;

// 0x80 | XOR of the low four bits of the bytes.
uint8_t NLX_CohuChecksum(const uint8_t* bytes, uint32_t count);
// Preset index 0..46 -> 0x10..0x3E, 47..63 -> 0x60..0x70; 200 from 64 on.
NLX_Status NLX_CohuPresetCode(int32_t index, uint8_t& code);
// The index of a preset code, or -1.
int32_t NLX_CohuPresetIndex(uint8_t code);
// The text cut or padded with spaces to 'width' characters, in 7-bit ASCII.
std::string NLX_CohuFixedText(const std::wstring& text, uint32_t width);

class NLX_MessageCohu : public NLX_MessagePhysical {
  public:
    NLX_MessageCohu();

    // The factory's creator: an object from the pool "MsgCohu".
    static NLX_Status Create(int32_t messageId, NLX_Message*& out);
    static NLX_ObjectPool<NLX_MessageCohu>& Pool();

    bool IsAckSeen() const { return m_ackSeen; }

    NLX_Status AppendPresetCode(int32_t index);
    // The 16 shutter values (0 automatic, else exposure 1/value s) as the
    // characters '0'..'?'; 200 with -1 for anything else.
    static NLX_Status ShutterToCode(int32_t value, int32_t& code);
    static NLX_Status CodeToShutter(int32_t code, int32_t& value);
    // (byte at 'position' >> shift) & mask as the next response value, traced
    // as "<label=value>"; 200 outside the frame.
    NLX_Status AppendBitField(uint32_t position, uint32_t shift, uint32_t mask,
                              const wchar_t* label);
    // Device side: ACK, then a frame of the text under 'address'.
    static NLX_Status BuildDataReply(NLX_MessagePhysical& reply, uint32_t address,
                                     const std::string& text);

    // The identifiers Cohu has no command for: they end at once with 202.
    static bool IsNotServed(int32_t messageId);

    // NLX_Message
    NLX_Status Run() override;
    uint32_t GetExtraResponseTimeout() const override;
    NLX_Status ResetForReuse() override;
    NLX_Status ReturnToPool() override;

    // NLX_MessagePhysical. The reply finder takes an acknowledge read in one
    // call and its frame read in a later one as one reply.
    NLX_Status CalculateMinBytesToReadForResponse(const uint8_t* bytes, uint32_t& count,
                                                  uint32_t& missing,
                                                  uint32_t& frameLength) override;
    NLX_Status CalculateMinBytesToReadForNextMessage(uint8_t* bytes, uint32_t& count,
                                                     uint32_t& missing,
                                                     uint32_t& frameLength) override;
    // The request frame of the message identifier and its arguments (a
    // composite read takes its own identifier, so the reply parses as it).
    NLX_Status GenerateRawSendBuffer() override;
    // Reply side: the values of the reply (a wrong checksum is logged and
    // tolerated: the maker's units rely on it), then the check against the
    // request with the device codes turned into the camera's values.
    NLX_Status ParseRawReadBufferForAResponse() override;
    NLX_Status CheckResponseMatchesRequest() override;
    NLX_Status ValidateRawReadBuffer() override { return NLX_STATUS_OK; }
    bool WantsPassThroughReply() const override { return true; }

    // Device side (MessageCohuDevice.cpp): the frame and address checks of a
    // received request, then AnswerRequest, which carries the command out on
    // the camera and leaves the reply as this request's child.
    NLX_Status ProcessRequest() override;
    NLX_Status AnswerRequest();
    NLX_Status AcknowledgePassThrough(NLX_MessagePhysical* reply) override;

  private:
    void ResetOwnState();
    // The end of a reply whose frame starts at 'frame' (n bytes read); false
    // when its core is another one (the scan goes on after it).
    bool EndOfReply(const uint8_t* frame, uint32_t n, int32_t kind, const char* core,
                    uint32_t& expected) const;
    bool PassThroughStarts() const;

    bool m_ackSeen = false;
};
