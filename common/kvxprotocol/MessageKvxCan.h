#pragma once
// The maker's protocol behind a CAN bridge. Frames are those of the maker's
// protocol with a 16-bit total length after "<KVX>" and the CAN message
// identifier of the board they go to in the address options. Requests for
// the camera block behind the bridge are built by the block's own protocol
// and travel inside a Set as a byte string (field 69); its answers come back
// the same way and are unwrapped into children of the inner request. The
// boards' boot loaders take four commands of their own (hello, start,
// packet, reboot).

#include <cstdint>
#include <string>

#include "comms/ObjectPool.h"
#include "kvxprotocol/MessageKvx.h"

// The CAN message identifiers of the boards and of their boot loaders (the
// boot loaders' identifiers take the node number in their low bits).
inline constexpr int32_t NLX_KVX_CAN_INTERFACE_BOARD = 0x200;
inline constexpr int32_t NLX_KVX_CAN_MOTOR_BOARD = 0x280;
inline constexpr int32_t NLX_KVX_CAN_CAMERA_BOARD = 0x300;
inline constexpr int32_t NLX_KVX_CAN_BOOT_HELLO = 0x1F020000;
inline constexpr int32_t NLX_KVX_CAN_BOOT_START = 0x1F020040;
inline constexpr int32_t NLX_KVX_CAN_BOOT_PACKET = 0x1F020080;
inline constexpr int32_t NLX_KVX_CAN_BOOT_REBOOT = 0x1F0200C0;

// The message protocol of the camera block behind the bridge.
inline constexpr int32_t NLX_PROTOCOL_KVX_INTERNAL_CAMERA = 19;

// The smallest and largest frame a length field may give.
inline constexpr uint32_t NLX_KVX_CAN_MIN_FRAME = 7;
inline constexpr uint32_t NLX_KVX_CAN_MAX_FRAME = 4096;

// Identifiers whose requests go to the camera block.
bool NLX_KvxCanIsWrappedId(int32_t messageId);

class NLX_MessageKvxCan : public NLX_MessageKvx {
  public:
    NLX_MessageKvxCan() = default;
    ~NLX_MessageKvxCan() override = default;

    // NLX_Message
    NLX_Status ProcessRequest() override;
    uint32_t GetExtraResponseTimeout() const override;
    NLX_Status ResetForReuse() override;
    NLX_Status ReturnToPool() override;

    // NLX_MessagePhysical
    NLX_Status CalculateMinBytesToReadForNextMessage(uint8_t* bytes, uint32_t& count,
                                                     uint32_t& missing,
                                                     uint32_t& frameLength) override;
    NLX_Status CalculateMinBytesToReadForResponse(const uint8_t* bytes, uint32_t& count,
                                                  uint32_t& missing,
                                                  uint32_t& frameLength) override;
    // Builds the frame once: a resend sends the same bytes.
    NLX_Status GenerateRawSendBuffer() override;
    NLX_Status ParseRawReadBufferForAResponse() override;
    NLX_Status ValidateRawReadBuffer() override;
    NLX_Status CheckResponseMatchesRequest() override;
    // Secret values are dumped as '*' bytes, as in the maker's frames.
    void AppendTrafficDump(const uint8_t* bytes, uint32_t count, bool asText, bool sent,
                           std::wstring& text) const override;

    // NLX_MessageKvx
    NLX_Status ReadOwnMessageType(uint32_t& type) const override;

    // Where a frame starts and how long it is: the bytes before its header
    // (or all of them), and the frame's length (7 while the length field is
    // not held yet). A length field outside 7 to 4,096 is no header: the scan
    // goes on one byte further. Also for the fuzz target.
    static void FindFrame(const uint8_t* bytes, uint32_t count, uint32_t& skip,
                          uint32_t& frameLength);

  private:
    NLX_Status GenerateWrapped();
    NLX_Status GenerateBootLoader(int32_t base, uint32_t fieldId, int32_t bridgeTimeout,
                                  bool withData, uint32_t responseTimeout);
    NLX_Status InsertLength();
    NLX_Status RemoveLength();
    NLX_Status UnwrapResponses();
    NLX_Status FailWrapped(NLX_Message* inner, NLX_Status status);
    NLX_Status CheckBootLoaderResponse();

    bool m_frameBuilt = false;
};

NLX_ObjectPool<NLX_MessageKvxCan>& NLX_MessageKvxCanPool();
NLX_Status NLX_CreateMessageKvxCan(int32_t messageId, NLX_Message*& out);
