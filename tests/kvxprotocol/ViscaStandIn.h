#pragma once
// A small stand-in for the camera block's protocol behind a CAN bridge
// (protocol 19), put into the factory's slots while a test runs.
// Requests are VISCA-shaped: 81 01, the message identifier in two bytes,
// one byte per argument, FF. Replies are 9x, data bytes, FF; each data byte
// becomes an unsigned response value. A reply that starts otherwise is
// refused by the finder (301).

#include <cstdint>
#include <iomanip>
#include <new>
#include <sstream>
#include <string>

#include "comms/MessageFactory.h"
#include "comms/MessagePhysical.h"
#include "comms/MessageSequence.h"
#include "core/SourceFile.h"

namespace kvx_test {

inline constexpr uint32_t kViscaResponseMs = 700;
inline constexpr uint32_t kViscaGapMs = 20;

class ViscaStandIn : public NLX_MessagePhysical {
  public:
    uint32_t GetResponseTimeout() const override { return kViscaResponseMs; }

    NLX_Status GenerateRawSendBuffer() override {
        ClearRawBuffer();
        ClearTraceText();
        const uint32_t id = static_cast<uint32_t>(GetMessageId());
        AppendRawUInt8(0x81);
        AppendRawUInt8(0x01);
        AppendRawUInt8(static_cast<uint8_t>(id >> 8));
        AppendRawUInt8(static_cast<uint8_t>(id));
        for (size_t i = 0; i < GetRequestArgCount(); ++i) {
            uint32_t v = 0;
            GetRequestArgUInt(i, v);
            AppendRawUInt8(static_cast<uint8_t>(v & 0x7F));
        }
        AppendRawUInt8(0xFF);
        SetGapTimeout(kViscaGapMs);
        TraceText() << L"<Visca=" << std::hex << std::uppercase << id << L'>';
        return NLX_STATUS_OK;
    }

    NLX_Status CalculateMinBytesToReadForResponse(const uint8_t* bytes, uint32_t& count,
                                                  uint32_t& missing,
                                                  uint32_t& frameLength) override {
        missing = 0;
        frameLength = 0;
        if (count > 0 && (bytes[0] & 0xF0) != 0x90)
            return NLX_STATUS_COM_MESSAGE_BAD;
        for (uint32_t i = 0; i < count; ++i) {
            if (bytes[i] == 0xFF) {
                frameLength = i + 1;
                return NLX_STATUS_OK;
            }
        }
        missing = 1;
        return NLX_STATUS_OK;
    }

    NLX_Status ParseRawReadBufferForAResponse() override {
        const uint8_t* raw = GetRawBuffer();
        const uint32_t n = GetRawLength();
        if (n < 2 || (raw[0] & 0xF0) != 0x90 || raw[n - 1] != 0xFF)
            return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
        ClearTraceText();
        ClearResponseValues();
        TraceText() << L"<ViscaRsp=";
        for (uint32_t i = 1; i + 1 < n; ++i) {
            AppendResponseUInt(raw[i]);
            TraceText() << (i > 1 ? L" " : L"") << std::hex << std::uppercase << std::setw(2)
                        << std::setfill(L'0') << raw[i];
        }
        TraceText() << L'>';
        return NLX_STATUS_OK;
    }
};

// The camera block's sequences that the CAN sequences run: each sends one
// request through the device's protocol, which wraps it for the block, and
// keeps its values. The model get reads its code from two answer bytes and
// a version text from any bytes after them.
class ViscaStandInSequence : public NLX_MessageSequence {
  public:
    ViscaStandInSequence(int32_t wrappedId, bool twoByteCode)
        : m_wrappedId(wrappedId), m_twoByteCode(twoByteCode) {}

    NLX_Status RunStep() override {
        if (NextStep() == 1) {
            NLX_Message* child = nullptr;
            NLX_Status status = NLX_CreateDeviceMessage(GetDevice(), m_wrappedId, child);
            if (status == NLX_STATUS_OK)
                status = child->AppendRequestArgsFrom(this);
            if (status != NLX_STATUS_OK) {
                if (child)
                    child->Release();
                return HandleStepResult({nullptr, true, status});
            }
            return HandleStepResult({child, false, NLX_STATUS_OK});
        }
        const NLX_Message* child = GetFirstChild();
        NLX_Status status = child ? child->GetStatus() : NLX_STATUS_TIME_OUT;
        if (status == NLX_STATUS_OK) {
            ClearResponseValues();
            if (m_twoByteCode) {
                int32_t high = 0;
                int32_t low = 0;
                child->GetResponseInt(0, high);
                child->GetResponseInt(1, low);
                AppendResponseUInt(static_cast<uint32_t>(high << 8 | low));
                // The bytes after the code are the block's version text.
                std::wstring version;
                for (size_t i = 2; i < child->GetResponseValueCount(); ++i) {
                    int32_t c = 0;
                    child->GetResponseInt(i, c);
                    version.push_back(static_cast<wchar_t>(c));
                }
                if (!version.empty())
                    AppendResponseString(version);
            } else {
                for (size_t i = 0; i < child->GetResponseValueCount(); ++i) {
                    NLX_Variant value;
                    child->GetResponseValue(i, value);
                    AppendResponseValue(value);
                }
            }
        }
        return HandleStepResult({nullptr, true, status});
    }

  private:
    int32_t m_wrappedId;
    bool m_twoByteCode;
};

// The block's requests that the stand-in sequences send.
inline constexpr int32_t kViscaInquiryId = 0x6F03;
inline constexpr int32_t kViscaCameraId = 0x6F04;
inline constexpr int32_t kViscaPositionsId = 0x6F05;
inline constexpr int32_t kViscaRebootId = 0x6F06;

// The model get (16), the position list set (112), one camera sequence
// (211, the day/night mode get) and the board's mode set (0x6F0B, which
// reboots it into its boot loader); 200 for the others.
inline NLX_Status CreateViscaStandInSequence(int32_t messageId, NLX_Message*& out) {
    out = nullptr;
    if (messageId == 16)
        out = new (std::nothrow) ViscaStandInSequence(kViscaInquiryId, true);
    else if (messageId == 112)
        out = new (std::nothrow) ViscaStandInSequence(kViscaPositionsId, false);
    else if (messageId == 211)
        out = new (std::nothrow) ViscaStandInSequence(kViscaCameraId, false);
    else if (messageId == 0x6F0B)
        out = new (std::nothrow) ViscaStandInSequence(kViscaRebootId, false);
    else
        return NLX_STATUS_INVALID_PARAMETER;
    return out ? NLX_STATUS_OK : NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
}

inline NLX_Status CreateViscaStandIn(int32_t messageId, NLX_Message*& out) {
    out = new (std::nothrow) ViscaStandIn;
    if (!out)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    out->SetMessageId(messageId);
    return NLX_STATUS_OK;
}

// The stand-in in the message slot while it lives, whatever filled the slot
// before (which it puts back).
class ViscaStandInScope {
  public:
    explicit ViscaStandInScope(NLX_MessageCreator sequences = nullptr)
        : m_message(NLX_GetMessageCreator(NLX_CREATE_SONY_VISCA)),
          m_sequences(NLX_GetMessageCreator(NLX_CREATE_SEQUENCE_SONY_VISCA)) {
        NLX_RegisterMessageCreator(NLX_CREATE_SONY_VISCA, &CreateViscaStandIn);
        if (sequences)
            NLX_RegisterMessageCreator(NLX_CREATE_SEQUENCE_SONY_VISCA, sequences);
    }
    ~ViscaStandInScope() {
        NLX_RegisterMessageCreator(NLX_CREATE_SONY_VISCA, m_message);
        NLX_RegisterMessageCreator(NLX_CREATE_SEQUENCE_SONY_VISCA, m_sequences);
    }
    ViscaStandInScope(const ViscaStandInScope&) = delete;
    ViscaStandInScope& operator=(const ViscaStandInScope&) = delete;

  private:
    NLX_MessageCreator m_message;
    NLX_MessageCreator m_sequences;
};

}  // namespace kvx_test
