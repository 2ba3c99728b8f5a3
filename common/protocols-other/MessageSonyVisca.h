#pragma once
// The Sony VISCA message (protocol 19, the HD internal camera): one request
// frame to a VISCA camera block and the replies that come back. Requests and
// replies are described per identifier in one table (request bytes, replies
// expected, how a completion is decoded); the four lookup tables turn
// application values into VISCA codes and back.
//
// Frame: header (0x80 + device address, 0x88 broadcast), category and
// command bytes, 0xFF. Reply: 0x90 + address (0x80 broadcast), type and
// socket, payload, 0xFF. Multi-byte values travel as nibbles, one in the low
// half of each byte, the most significant first.

#include <cstdint>

#include "comms/MessagePhysical.h"
#include "comms/ObjectPool.h"

// The identifiers only this protocol serves.
enum NLX_eSonyViscaMessageId : int32_t {
    NLX_MSG_VISCA_LISTEN = 28417,
    NLX_MSG_VISCA_ADDRESS_SET = 28418,
    NLX_MSG_VISCA_VERSION_INQUIRY = 28419,
    NLX_MSG_VISCA_CAMERA_INQUIRY = 28420,
    NLX_MSG_VISCA_CAMERA_INQUIRY16 = 28421,
    NLX_MSG_VISCA_CAMERA_COMMAND = 28422,
    NLX_MSG_VISCA_CAMERA_COMMAND16 = 28423,
    NLX_MSG_VISCA_REGISTER_GET = 28424,
    NLX_MSG_VISCA_REGISTER_SET = 28425,
    NLX_MSG_VISCA_RAW = 28426,
};

// Reply types (high nibble of the second byte).
enum NLX_eSonyViscaReply : int32_t {
    NLX_VISCA_REPLY_PUSH = 0,
    NLX_VISCA_REPLY_NETWORK = 3,
    NLX_VISCA_REPLY_ACK = 4,
    NLX_VISCA_REPLY_COMPLETION = 5,
    NLX_VISCA_REPLY_ERROR = 6,
    NLX_VISCA_REPLY_INVALID = 7,
};

// One row of a lookup table: application value, VISCA code, trace name.
struct NLX_SonyViscaCode {
    int32_t value;
    int32_t code;
    const wchar_t* name;
};

enum class NLX_SonyViscaTable { kAeMode, kShutter, kWhiteBalance, kVideoFormat };
// By application value (write) or by VISCA code (read); null without a row.
const NLX_SonyViscaCode* NLX_SonyViscaFindValue(NLX_SonyViscaTable table, int32_t value);
const NLX_SonyViscaCode* NLX_SonyViscaFindCode(NLX_SonyViscaTable table, int32_t code);

// The VISCA payload encodings over a physical message's raw buffer: 200
// past the buffer on a write, 105 past the raw length on a read.
namespace NLX_SonyViscaFormat {
NLX_Status AppendInterfaceInquiry(NLX_MessagePhysicalFormat& out, uint8_t c);
NLX_Status AppendCameraInquiry(NLX_MessagePhysicalFormat& out, uint8_t c);
NLX_Status AppendCameraInquiry2(NLX_MessagePhysicalFormat& out, uint8_t c, uint8_t r);
NLX_Status AppendCameraCommand(NLX_MessagePhysicalFormat& out, uint8_t c, uint8_t v);
NLX_Status AppendRegisterWrite(NLX_MessagePhysicalFormat& out, uint8_t r, uint8_t v);
NLX_Status AppendCameraCommand16(NLX_MessagePhysicalFormat& out, uint8_t c, uint16_t v);
NLX_Status ReadNibbles8(NLX_MessagePhysicalFormat& in, int32_t& value);
NLX_Status ReadNibbles16(NLX_MessagePhysicalFormat& in, int32_t& value);
}  // namespace NLX_SonyViscaFormat

class NLX_MessageSonyVisca : public NLX_MessagePhysical {
  public:
    NLX_MessageSonyVisca();
    ~NLX_MessageSonyVisca() override = default;

    // NLX_Message
    // 8,000 ms more for a zoom to a magnification (66).
    uint32_t GetExtraResponseTimeout() const override;
    // A zoom waits for its completion until one deadline from its send;
    // acknowledgements on the way do not move it.
    uint32_t GetResponseTimeout() const override;
    // A zoom that saw only acknowledgements by its deadline ends with 203; a
    // request whose camera answered with an error after its acknowledgement
    // ends with 302.
    NLX_Status PostCompletion() override;
    NLX_Status ResetForReuse() override;
    NLX_Status ReturnToPool() override;

    // NLX_MessagePhysical; the finder always returns 0.
    NLX_Status CalculateMinBytesToReadForResponse(const uint8_t* bytes, uint32_t& count,
                                                  uint32_t& missing,
                                                  uint32_t& frameLength) override;
    NLX_Status GenerateRawSendBuffer() override;
    NLX_Status ParseRawReadBufferForAResponse() override;
    // Adjusts the replies the request still waits for (network notices,
    // acknowledgements of a zoom, errors) and checks an address assignment.
    NLX_Status CheckResponseMatchesRequest() override;

    // The reply type of a parsed reply (NLX_eSonyViscaReply), -1 before.
    int32_t GetReplyType() const { return m_replyType; }

    struct Operation;

  private:
    NLX_Status BuildRequest(const Operation& op, NLX_MessagePhysicalFormat& out);
    NLX_Status DecodeCompletion(const Operation& op, NLX_MessagePhysicalFormat& in);
    class NLX_CameraParameters* Parameters() const;

    int32_t m_replyType = -1;
    bool m_errorReply = false;
    bool m_zoomSent = false;
    bool m_zoomCompleted = false;
    uint32_t m_zoomSentTicks = 0;
};

NLX_ObjectPool<NLX_MessageSonyVisca>& NLX_MessageSonyViscaPool();
NLX_Status NLX_CreateMessageSonyVisca(int32_t messageId, NLX_Message*& out);
