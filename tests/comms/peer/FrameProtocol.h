#pragma once
// The link tests' frame protocol: 7E, payload length, sequence byte, payload,
// and the sum of length, sequence and payload modulo 256. Requests and
// responses are the same class; a response's value is its sequence number.
// frame_responder.py answers it.

#include <atomic>
#include <string>

#include "comms/MessageFactory.h"
#include "comms/Transport.h"
#include "support/FakeDevice.h"

namespace nlx_test {

inline constexpr int32_t kFrameMessageId = 77;

class FrameMessage : public NLX_MessagePhysical {
  public:
    std::string payload;

    NLX_Status GenerateRawSendBuffer() override {
        ClearRawBuffer();
        const uint8_t length = static_cast<uint8_t>(payload.size());
        const uint8_t seq = static_cast<uint8_t>(GetSequenceNumber());
        uint8_t sum = static_cast<uint8_t>(length + seq);
        for (char c : payload) sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(c));
        AppendRawUInt8(0x7E);
        AppendRawUInt8(length);
        AppendRawUInt8(seq);
        AppendRawBytes(payload.data(), length);
        return AppendRawUInt8(sum);
    }
    NLX_Status CalculateMinBytesToReadForResponse(const uint8_t* bytes, uint32_t& count,
                                                  uint32_t& missing,
                                                  uint32_t& frameLength) override {
        missing = frameLength = 0;
        if (count > 0 && bytes[0] != 0x7E) {
            frameLength = 1;  // not a frame start: the parse refuses it
            return NLX_STATUS_OK;
        }
        if (count < 2) {
            missing = 2 - count;
            return NLX_STATUS_OK;
        }
        const uint32_t total = 4u + bytes[1];
        if (count < total)
            missing = total - count;
        else
            frameLength = total;
        return NLX_STATUS_OK;
    }
    NLX_Status ParseRawReadBufferForAResponse() override {
        const uint8_t* raw = GetRawBuffer();
        const uint32_t n = GetRawLength();
        if (n < 4 || raw[0] != 0x7E || n != 4u + raw[1])
            return NLX_STATUS_COM_MESSAGE_BAD;
        uint8_t sum = 0;
        for (uint32_t i = 1; i + 1 < n; ++i) sum = static_cast<uint8_t>(sum + raw[i]);
        if (sum != raw[n - 1])
            return NLX_STATUS_COM_MESSAGE_BAD;
        payload.assign(reinterpret_cast<const char*>(raw + 3), raw[1]);
        SetSequenceNumber(raw[2]);
        return AppendResponseUInt(raw[2]);
    }
};

inline NLX_Status CreateFrameMessage(int32_t, NLX_Message*& out) {
    out = new FrameMessage;
    return NLX_STATUS_OK;
}

// Counts what a transport reports.
struct CountingCallback : NLX_TransportCallback {
    void OnBytesSent(NLX_Transport*, uint32_t n) override { bytesSent += n; }
    void OnBytesReceived(NLX_Transport*, uint32_t n) override { bytesReceived += n; }
    void OnMessagesSent(NLX_Transport*, uint32_t n) override { messagesSent += n; }
    void OnFramesReceived(NLX_Transport*, uint32_t n) override { framesReceived += n; }
    void OnWriteError(NLX_Transport*, NLX_Status) override { ++writeErrors; }
    void OnReceiveResult(NLX_Transport*, NLX_Status s) override { lastReceiveResult = s; }
    std::atomic<uint32_t> bytesSent{0}, bytesReceived{0}, messagesSent{0}, framesReceived{0};
    std::atomic<uint32_t> writeErrors{0};
    std::atomic<NLX_Status> lastReceiveResult{NLX_STATUS_OK};
};

// Records the final progress report of a message.
struct LastProgress : NLX_MessageCallback {
    void OnMessageProgress(void*, NLX_Status s, int32_t, uint32_t, int32_t p) override {
        status = s;
        percent = p;
    }
    std::atomic<NLX_Status> status{-1};
    std::atomic<int32_t> percent{-1};
};

}  // namespace nlx_test
