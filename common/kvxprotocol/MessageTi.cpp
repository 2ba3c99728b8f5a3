#include "kvxprotocol/MessageTi.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "camera/Camera.h"
#include "comms/MessageFactory.h"
#include "core/FilePath.h"
#include "core/Log.h"
#include "core/SettingsQuendrel.h"
#include "core/SourceFile.h"
#include "kvxprotocol/ExpectedText.h"

namespace {

const char kBootMe[] = " BOOTME";  // with its NUL, 8 bytes
const char kAck[] = "    ACK";
const char kBegin[] = "  BEGIN";
const char kDone[] = "   DONE";
const wchar_t kUblFileName[] = L"sft_DM36x_nand.bin";

std::string WithNul(const char* text) {
    return std::string(text, std::strlen(text) + 1);
}

std::string HexDigits(uint32_t value, int width) {
    char text[16];
    std::snprintf(text, sizeof(text), "%0*x", width, value);
    return text;
}

}  // namespace

std::string NLX_TiUblText(const uint8_t* bytes, uint32_t count) {
    std::string text;
    uint32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const uint32_t group = uint32_t{bytes[i]} | uint32_t{bytes[i + 1]} << 8 |
                               uint32_t{bytes[i + 2]} << 16 | uint32_t{bytes[i + 3]} << 24;
        text += HexDigits(group, 8);
    }
    for (uint32_t j = count; j > i; --j) text += HexDigits(bytes[j - 1], 2);
    return text;
}

std::wstring NLX_TiUblImagePath() {
    if (const NLX_SettingsQuendrel* settings = NLX_SettingsQuendrel::Instance())
        if (!settings->ublImage.value.empty())
            return settings->ublImage.value;
    NLX_FilePath path;
    path.SetToFile(0, kUblFileName);
    return path;
}

// ---------------------------------------------------------------- message

NLX_Status NLX_MessageTi::Create(int32_t messageId, NLX_Message*& out) {
    auto* message = new (std::nothrow) NLX_MessageTi;
    out = message;
    if (!message)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    message->SetMessageId(messageId);
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageTi::GenerateRawSendBuffer() {
    ClearRawBuffer();
    if (GetMessageId() != NLX_MESSID_TI_SEND_EXPECT) {
        NLX_LOG(NLX_LOG_ERROR,
                L"NLX_MessageTi::GenerateRawSendBuffer does not recognize NLX_MESSID_0x%04X  %d",
                GetMessageId(), GetMessageId());
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    }
    std::string text, expected;
    NLX_Status status = GetRequestBytes(0, text);
    if (status == NLX_STATUS_OK)
        status = GetRequestBytes(1, expected);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // Nothing to wait for: the exchange ends once the text is written.
    if (expected.empty())
        SetResponsesExpected(0);
    return text.empty() ? NLX_STATUS_OK
                        : AppendRawBytes(text.data(), static_cast<uint32_t>(text.size()));
}

NLX_Status NLX_MessageTi::CalculateMinBytesToReadForResponse(const uint8_t* bytes, uint32_t& count,
                                                             uint32_t& missing,
                                                             uint32_t& frameLength) {
    missing = 0;
    frameLength = 0;
    if (GetMessageId() != NLX_MESSID_TI_SEND_EXPECT)
        return NLX_STATUS_NOT_IMPLEMENTED;
    std::string expected;
    GetRequestBytes(1, expected);
    const uint32_t e = static_cast<uint32_t>(expected.size());
    const uint32_t d = count;
    const uint32_t found = NLX_FindExpectedText(bytes, count, expected);
    if (found > 0) {
        // Logged from a copy; the transport drops them when the count is lower.
        std::vector<uint8_t> dropped(bytes, bytes + found);
        uint32_t n = found;
        DiscardReadBytes(true, dropped.data(), n, found);
    }
    count = d - found;
    missing = e > count ? e - count : 0;
    frameLength = e;
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageTi::ParseRawReadBufferForAResponse() {
    return GetMessageId() == NLX_MESSID_TI_SEND_EXPECT ? NLX_STATUS_OK
                                                       : NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
}

// ---------------------------------------------------------------- sequence

NLX_Status NLX_CreateMessageSequenceTiSerialBoot(int32_t, NLX_Message*& out) {
    out = new (std::nothrow) NLX_MessageSequenceTiSerialBoot;
    return out ? NLX_STATUS_OK : NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
}

NLX_Status NLX_MessageSequenceTiSerialBoot::RunStep() {
    const NLX_Camera* camera = dynamic_cast<const NLX_Camera*>(GetDevice());
    if (!GetCommParams() || !camera || !camera->GetCameraParameters())
        return HandleStepResult({nullptr, true, NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER)});
    return RunLoggedSteps(L"TISB Serial Boot step",
                          [this](int32_t step, StepOutcome& out) { return Perform(step, out); });
}

NLX_Status NLX_MessageSequenceTiSerialBoot::Open() {
    const std::wstring path = NLX_TiUblImagePath();
    NLX_LOG(NLX_LOG_DEV, L"Opening UBL %S", path);
    NLX_Status status = m_file.Open(path, NLX_FILE_ACCESS_READ, NLX_FILE_OPEN_EXISTING);
    if (status == NLX_STATUS_OK)
        status = m_file.GetReadAvailable(m_fileSize);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // The length field has four digits: a larger UBL would be misread.
    if (m_fileSize > kLargestUbl) {
        NLX_LOG(NLX_LOG_ERROR, L"TISB - UBL of %u bytes does not fit the length field", m_fileSize);
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    }
    try {
        m_image.resize(m_fileSize);
    } catch (const std::bad_alloc&) {
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    }
    uint32_t n = m_fileSize;
    if (n > 0 && (status = m_file.Read(m_image.data(), n)) != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if (n != m_fileSize)
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    m_crc.SetValue(0xFFFFFFFFu);
    return m_image.empty() ? NLX_STATUS_OK : m_crc.Update(m_image.data(), m_image.size());
}

NLX_Status NLX_MessageSequenceTiSerialBoot::Exchange(const std::string& text,
                                                     const std::string& expected,
                                                     const std::wstring& label, StepOutcome& out,
                                                     int32_t retryLimit) {
    NLX_Message*& child = out.result.nextChild;
    NLX_Status status = NLX_CreateDeviceMessage(GetDevice(), NLX_MESSID_TI_SEND_EXPECT, child);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    child->AppendRequestArgBytes(text);
    child->AppendRequestArgBytes(expected);
    if (retryLimit > 0)
        child->SetRetryLimit(retryLimit);
    child->SetTraceAsText(true);
    child->TraceText() << label;
    return out.Send(NLX_STATUS_OK);
}

NLX_Status NLX_MessageSequenceTiSerialBoot::SendData(StepOutcome& out) {
    const uint32_t remaining = m_fileSize - m_position;
    const uint32_t percent = m_fileSize ? (m_fileSize - remaining) * 100 / m_fileSize : 100;
    const uint32_t n = std::min(kDataPerMessage, remaining);
    const std::string text = NLX_TiUblText(m_image.data() + m_position, n);
    m_position += n;
    return Exchange(text, "", L"<Load UBL " + std::to_wstring(percent) + L" percent done>", out);
}

NLX_Status NLX_MessageSequenceTiSerialBoot::Perform(int32_t step, StepOutcome& out) {
    switch (step) {
        case 1:
            return Open();
        case 2:
            return Exchange("", "FLUSH BUFFER", L"Flushing receive Buffer of any BOOTMEs", out, 1);
        case 3:
            return NLX_STATUS_OK;  // whatever came is gone
        case 4:
            return Exchange("", WithNul(kBootMe), L"Wait for < BOOTME>", out);
        case 6:
            return Exchange(WithNul(kAck), "", L"ACK", out);
        case 8:
            return Exchange(HexDigits(m_crc.value, 8), "", L"CRC32 of UBL", out);
        case 10:
            return Exchange(HexDigits(m_fileSize, 4), "", L"UBL Length", out);
        case 12:
            return Exchange("0100", "", L"<Start Address>", out);
        case 14:
            return Exchange("0000", WithNul(kBegin), L"< Wait for BEGIN>", out);
        case 16:
            m_tableIndex = 0;
            return NLX_STATUS_OK;
        case 17:
            return Exchange(HexDigits(m_crc.GetTableEntry(m_tableIndex), 8), "",
                            L"<Crc32Table " + std::to_wstring(m_tableIndex * 100 / kTableLength) +
                                L" percent done>",
                            out);
        case 18:
            if (ChildStatus() != NLX_STATUS_OK)
                return ChildStatus();
            if (++m_tableIndex < kTableLength)
                GoTo(17);
            return NLX_STATUS_OK;
        case 19:
            return Exchange("0000", WithNul(kDone), L"< Wait for DONE", out);
        case 21:
            m_position = 0;
            return NLX_STATUS_OK;
        case 22:
            return SendData(out);
        case 23:
            if (ChildStatus() != NLX_STATUS_OK)
                return ChildStatus();
            if (m_position < m_fileSize)
                GoTo(22);
            return NLX_STATUS_OK;
        case 24:
            return Exchange("", WithNul(kDone), L"< Wait for DONE", out);
        case 26:
            return Exchange("", "???", L"<What's Next?>", out);
        case 5:
        case 7:
        case 9:
        case 11:
        case 13:
        case 15:
        case 20:
        case 25:
        case 27:
            return ChildStatus();
        case 28:
            NLX_LOG(NLX_LOG_MSG_SEQ, L"TISB Serial Boot step %d. --- Success", step);
            return out.Finish();
        default:
            return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
    }
}
