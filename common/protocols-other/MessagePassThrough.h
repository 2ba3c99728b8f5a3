#pragma once
// Raw pass-through (protocol 13): a controller's bytes, received on the link
// where the program plays the device, go unchanged to the real device
// through its request queue, and the device's answer goes back. Frames are
// either not framed at all (raw: the line's quiet gap ends one) or
// VISCA-style (commands 0x81..0x88, answers 0x90..0xF0 or 0x88, up to
// 0xFF). The VISCA-style 81 00 FF ends the device's camera pass-through
// once its answer is out.

#include <cstdint>

#include "comms/MessagePhysical.h"
#include "comms/ObjectPool.h"
#include "core/Task.h"

inline constexpr int32_t NLX_MSG_PASS_THROUGH = 0x30001;

enum NLX_ePassThroughFrameMode : int32_t {
    NLX_PASS_THROUGH_RAW = 0,
    NLX_PASS_THROUGH_VISCA = 1,
};

NLX_Status NLX_CreateMessagePassThrough(int32_t messageId, NLX_Message*& out);

class NLX_MessagePassThrough : public NLX_MessagePhysical {
  public:
    NLX_MessagePassThrough();

    NLX_Status ProcessRequest() override;
    NLX_Status ResetForReuse() override;
    NLX_Status ReturnToPool() override;
    // Received requests: VISCA-style while the device passes its camera
    // through, raw otherwise.
    NLX_Status CalculateMinBytesToReadForNextMessage(uint8_t* bytes, uint32_t& count,
                                                     uint32_t& missing,
                                                     uint32_t& frameLength) override;
    NLX_Status CalculateMinBytesToReadForResponse(const uint8_t* bytes, uint32_t& count,
                                                  uint32_t& missing,
                                                  uint32_t& frameLength) override;
    // Nothing to build for 0x30001 (the bytes are the controller's); 202
    // for any other identifier.
    NLX_Status GenerateRawSendBuffer() override;
    // An answer is its bytes: nothing to parse or check.
    NLX_Status ParseRawReadBufferForAResponse() override { return NLX_STATUS_OK; }
    NLX_Status ValidateRawReadBuffer() override { return NLX_STATUS_OK; }
    bool IsResponse() const override { return GetRawLength() > 0; }
    bool IsFramedByGap() const override { return m_frameMode == NLX_PASS_THROUGH_RAW; }
    bool IsAnsweredLater() const override { return m_replyExpected; }
    virtual void InheritPassThrough(const NLX_MessagePassThrough& other);

    // The reply to this received request from the forwarded message's end
    // (its status, its answer as its first child); 0 once the reply, which
    // carries a failure of the forwarded message, is attached.
    NLX_Status BuildReply(NLX_MessagePassThrough* forwarded, NLX_Status status);

    int32_t GetFrameMode() const { return m_frameMode; }
    void SetFrameMode(int32_t mode) { m_frameMode = mode; }
    bool IsReplyExpected() const { return m_replyExpected; }
    void SetReplyExpected(bool on) { m_replyExpected = on; }
    bool EndsPassThroughAfterReply() const { return m_endPassThrough; }
    // A forwarded message's gap: 15000 / (baud / 8) ms on a serial line (10
    // below 9 baud), 10 ms elsewhere.
    void SetGapTimeoutFromAddress(const NLX_Address& address);

  private:
    NLX_Status FindFrame(uint8_t* bytes, uint32_t& count, uint32_t& missing, uint32_t& frameLength,
                         bool answer);
    // Completes the received request with the reply P (possibly without
    // bytes) and its status.
    NLX_Status CompleteWith(NLX_MessagePassThrough* reply, NLX_Status status);

    bool m_replyExpected = true;
    bool m_endPassThrough = false;
    int32_t m_frameMode = NLX_PASS_THROUGH_RAW;
};

// On the forwarded message: builds the reply of the received request (the
// context) when the message completes or could not be written.
class NLX_MessagePassThroughTransportResponseCallback : public NLX_MessageCallback {
  public:
    explicit NLX_MessagePassThroughTransportResponseCallback(NLX_MessagePassThrough* forwarded)
        : m_forwarded(forwarded) {}
    void OnMessageProgress(void* context, NLX_Status status, int32_t step,
                           uint32_t elapsedMilliseconds, int32_t percent) override;

  private:
    NLX_MessagePassThrough* m_forwarded;
    bool m_replied = false;  // a failed write is reported again at the end
};

// Once a message is written (or its write failed): ends the device's camera
// pass-through on the worker thread.
class NLX_MessagePassThroughDisableCameraPassThroughCallback : public NLX_MessageCallback {
  public:
    explicit NLX_MessagePassThroughDisableCameraPassThroughCallback(NLX_MessageDevice* device)
        : m_device(device) {}
    void OnMessageProgress(void* context, NLX_Status status, int32_t step,
                           uint32_t elapsedMilliseconds, int32_t percent) override;

  private:
    NLX_MessageDevice* m_device;
};

class NLX_TaskDisablePassThroughExternally : public NLX_Task {
  public:
    explicit NLX_TaskDisablePassThroughExternally(NLX_MessageDevice* device) : m_device(device) {}
    NLX_Status Run() override;

  private:
    NLX_MessageDevice* m_device;
};

// Marks camera pass-through off on the device, when it is a camera.
void NLX_ClearCameraPassThrough(NLX_MessageDevice* device);
