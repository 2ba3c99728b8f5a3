#pragma once
// The Hitachi block-camera message (protocol 2: the 454R, 654R and DISC220
// blocks): an ASCII register protocol without terminator or checksum. Each
// request reads or writes one register and the camera answers with the same
// register and its value:
//   ":R" aaaa vv   read an 8-bit register     ":W" aaaa vv   write one
//   ":r" aaaa vvvv read a 16-bit register     ":w" aaaa vvvv write one
//   ":M" dddddd    a 24-bit value the camera sends
// A few operations are fixed frames (lens drive, digital zoom, auto focus,
// reboot); the sequences use the generic register reads and writes.

#include <cstdint>
#include <string>

#include "comms/MessagePhysical.h"

enum NLX_eHitachiMessageId : int32_t {
    NLX_MSG_HITACHI_READ8 = 4097,
    NLX_MSG_HITACHI_WRITE8 = 4098,
    NLX_MSG_HITACHI_READ16 = 4099,
    NLX_MSG_HITACHI_WRITE16 = 4100,
    NLX_MSG_HITACHI_AUTO_FOCUS_TOGGLE = 4102,
    NLX_MSG_HITACHI_AUTO_FOCUS_LOCK = 4103,
};

// Bytes as the traffic log shows discarded ones: letters, digits and ':' as
// they are, any other byte as "<XX>"; at most 256 characters, "..." when cut.
std::wstring NLX_HitachiPrintable(const uint8_t* bytes, uint32_t count);

class NLX_MessageHitachi454R : public NLX_MessagePhysical {
  public:
    NLX_MessageHitachi454R();

    // NLX_MessagePhysical. Device side: drops the bytes before a frame
    // start (and a ':' that no frame type follows); the frame is 8
    // characters long, 10 for the 16-bit forms.
    NLX_Status CalculateMinBytesToReadForNextMessage(uint8_t* bytes, uint32_t& count,
                                                     uint32_t& missing,
                                                     uint32_t& frameLength) override;
    // The finder always returns 0.
    NLX_Status CalculateMinBytesToReadForResponse(const uint8_t* bytes, uint32_t& count,
                                                  uint32_t& missing,
                                                  uint32_t& frameLength) override;
    NLX_Status GenerateRawSendBuffer() override;
    // The reply's request arguments become (address, value), its response
    // value the register value (message 100: 1 when auto focus is on).
    NLX_Status ParseRawReadBufferForAResponse() override;
};

// Not pooled: a released message is deleted.
NLX_Status NLX_CreateMessageHitachi454R(int32_t messageId, NLX_Message*& out);
