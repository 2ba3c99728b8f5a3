#pragma once
// The Javelin serial message (protocol 14). Requests are system frames
//   FF | L | 07 | command | address (16 bits) | data (1 or 2) | checksum
// where L counts the bytes after it and the checksum makes bytes 1 .. last
// add up to 0. The device answers with ACK (06), NAK (15) or a response
// frame FF | L | code | payload | checksum. Message 225 instead builds the
// Cohu frame "JC2" that switches the device back to the Cohu protocol; the
// receiving side answers that frame with a status response and then makes
// the change.

#include <cstdint>
#include <string>

#include "comms/MessagePhysical.h"
#include "comms/ObjectPool.h"

enum NLX_eJavelinMessageId : int32_t {
    NLX_MSG_JAVELIN_RECEIVED = 0x6401,
    // Command and one data byte.
    NLX_MSG_JAVELIN_RAW = 0x6402,
    // Command and two data bytes.
    NLX_MSG_JAVELIN_RAW2 = 0x6403,
};

// A model from the inquiry response: the model number, its trace tag and
// the version text (empty model characters give the generic model).
struct NLX_JavelinModel {
    int32_t model = 8;
    std::wstring tag;
    std::wstring version;
};
NLX_JavelinModel NLX_JavelinIdentify(char first, char second, uint8_t versionCode);

class NLX_MessageJavelin : public NLX_MessagePhysical {
  public:
    NLX_MessageJavelin();

    NLX_Status ResetForReuse() override;
    NLX_Status ReturnToPool() override;
    // Device side: a Javelin frame, a Cohu "JC2" frame, or a 3-byte camera
    // command while the device passes its camera through.
    NLX_Status CalculateMinBytesToReadForNextMessage(uint8_t* bytes, uint32_t& count,
                                                     uint32_t& missing,
                                                     uint32_t& frameLength) override;
    // ACKs before a response are removed; a NAK stops the scan (the parser
    // then refuses the frame).
    NLX_Status CalculateMinBytesToReadForResponse(const uint8_t* bytes, uint32_t& count,
                                                  uint32_t& missing,
                                                  uint32_t& frameLength) override;
    NLX_Status GenerateRawSendBuffer() override;
    // 301 for a frame of the wrong shape or checksum, or an unknown code.
    NLX_Status ParseRawReadBufferForAResponse() override;
    // Device side: 105 for a bad frame byte or length, 301 for a bad
    // checksum or type, 307 for another address.
    NLX_Status ValidateRawReadBuffer() override;
    // The operation's result from the parsed values.
    NLX_Status CheckResponseMatchesRequest() override;
    // Device side: a camera command, the "JC2" frame or a Javelin request.
    NLX_Status ProcessRequest() override;

    // Device side: Cohu frames of 4 bytes or more are camera commands too.
    bool IsCohuOrCameraCommand(const uint8_t* bytes, uint32_t length, NLX_Status& status);
    // The "JC2" frame is answered with the status reply, after whose write
    // the device's serial protocol becomes Cohu; other Cohu frames are
    // taken and ignored.
    bool HandleCohuOrCameraCommand(const uint8_t* bytes, uint32_t length, NLX_Status& status);

  private:
    NLX_Status AppendCommand(int32_t id);
    NLX_Status AppendSystemFrame(uint8_t command, const uint8_t* data, uint32_t n);
    NLX_Status AppendCohuFrame();
    NLX_Status ParseInquiry();
    NLX_Status ParseStatus();
    NLX_Status BuildStatusReply(NLX_MessagePhysical& reply);
    // The second frame start the receiving finder takes (0: none).
    uint8_t SecondStart() const;
};

NLX_ObjectPool<NLX_MessageJavelin>& NLX_MessageJavelinPool();
NLX_Status NLX_CreateMessageJavelin(int32_t messageId, NLX_Message*& out);
