#pragma once
// The Diamond serial message (protocol 16): one-way frames of six bytes whose
// last three bits are parity. A standard frame is 00 | address - 1 | four
// data bytes (the fourth 5 bits wide); an extended one is 0xB0 + group |
// address - 1 | command | three data bytes. A command is complete once
// written; the receiving side also knows a third kind without parity.

#include <cstdint>

#include "comms/MessagePhysical.h"
#include "comms/ObjectPool.h"

enum NLX_eDiamondMessageId : int32_t {
    NLX_MSG_DIAMOND_RECEIVED = 0x6C01,
    // Data 1..4.
    NLX_MSG_DIAMOND_RAW_STANDARD = 0x6C02,
    // Command, group, data 1..3.
    NLX_MSG_DIAMOND_RAW_EXTENDED = 0x6C03,
};

// The menu states and keys of the on-screen menu messages.
enum NLX_eDiamondMenu : uint32_t {
    NLX_DIAMOND_MENU_LEFT = 0,
    NLX_DIAMOND_MENU_RIGHT = 1,
    NLX_DIAMOND_MENU_UP = 2,
    NLX_DIAMOND_MENU_DOWN = 3,
    NLX_DIAMOND_MENU_ENTER = 4,
    NLX_DIAMOND_MENU_ESCAPE = 5,
};

// The three parity bits of a frame, in place (bits 5..7 of the last byte):
// bit k is the exclusive-or of the 45 data bits whose number
// 8 x byte + bit is k modulo 3.
uint8_t NLX_DiamondParity(const uint8_t* frame);

class NLX_MessageDiamond : public NLX_MessagePhysical {
  public:
    NLX_MessageDiamond();

    NLX_Status ResetForReuse() override;
    NLX_Status ReturnToPool() override;
    // Device side: a frame starts where six bytes carry their parity (or at
    // a frame of the third kind, or 0x81 of a camera pass-through command).
    NLX_Status CalculateMinBytesToReadForNextMessage(uint8_t* bytes, uint32_t& count,
                                                     uint32_t& missing,
                                                     uint32_t& frameLength) override;
    // Nothing is read back: a sent command is complete at once.
    NLX_Status CalculateMinBytesToReadForResponse(const uint8_t* bytes, uint32_t& count,
                                                  uint32_t& missing,
                                                  uint32_t& frameLength) override;
    NLX_Status GenerateRawSendBuffer() override;
    // 301 for a bad length; 307 for bad parity, another kind or another
    // address.
    NLX_Status ValidateRawReadBuffer() override;

  private:
    NLX_Status AppendCommand(int32_t id);
    NLX_Status AppendStandard(uint32_t data);
    NLX_Status AppendExtended(uint32_t group, uint32_t command, uint32_t d1, uint32_t d2 = 0,
                              uint32_t d3 = 0);
    NLX_Status AppendRaw(int32_t id);
    NLX_Status AppendSwitch(int32_t id, uint32_t value);
};

NLX_ObjectPool<NLX_MessageDiamond>& NLX_MessageDiamondPool();
NLX_Status NLX_CreateMessageDiamond(int32_t messageId, NLX_Message*& out);
