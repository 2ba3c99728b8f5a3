#pragma once
// The Bosch serial message (protocol 15): one-way commands of 7 or 8 bytes,
//   0x80 + (n - 1) | address high | address low | op | 2 or 3 data | checksum
// where the address is (device address - 1) in two 7-bit halves and the
// checksum is the sum of the other bytes masked to 7 bits. A command is
// complete once written; the receiving side finds and checks frames.

#include <cstdint>

#include "comms/MessagePhysical.h"
#include "comms/ObjectPool.h"

enum NLX_eBoschMessageId : int32_t {
    NLX_MSG_BOSCH_RECEIVED = 0x6801,
    // Op code and 2 data bytes, or 3 with a fourth argument.
    NLX_MSG_BOSCH_RAW = 0x6802,
};

class NLX_MessageBosch : public NLX_MessagePhysical {
  public:
    NLX_MessageBosch();

    NLX_Status ResetForReuse() override;
    NLX_Status ReturnToPool() override;
    // Device side: drops the bytes before a frame start (0x86, 0x87, or 0x81
    // of a camera pass-through command).
    NLX_Status CalculateMinBytesToReadForNextMessage(uint8_t* bytes, uint32_t& count,
                                                     uint32_t& missing,
                                                     uint32_t& frameLength) override;
    // Nothing is read back: a sent command is complete at once.
    NLX_Status CalculateMinBytesToReadForResponse(const uint8_t* bytes, uint32_t& count,
                                                  uint32_t& missing,
                                                  uint32_t& frameLength) override;
    NLX_Status GenerateRawSendBuffer() override;
    // 301 for a bad length, checksum or op code; 307 for another address.
    NLX_Status ValidateRawReadBuffer() override;

  private:
    NLX_Status AppendCommand(int32_t id);
};

NLX_ObjectPool<NLX_MessageBosch>& NLX_MessageBoschPool();
NLX_Status NLX_CreateMessageBosch(int32_t messageId, NLX_Message*& out);

// The device's multi-drop address (shared with the Diamond message); 0
// without device properties.
uint32_t NLX_OneWayOwnMultiDropId(const NLX_Message& message);
