#include "kvxprotocol/MessageKvxFormat.h"

#include <utility>

#include "core/SourceFile.h"
#include "core/StringConvert.h"
#include "kvxprotocol/KvxIds.h"

uint32_t NLX_KvxMakeId(uint32_t low, uint32_t high) {
    if (low == 0 || high >= 65536) {
        NLX_TRACE(NLX_STATUS_INVALID_PARAMETER);
        return 0;
    }
    return low + high * 65536u;
}

std::wostream& NLX_KvxWritePrintable(std::wostream& out, const std::string& bytes) {
    static const wchar_t kDigits[] = L"0123456789ABCDEF";
    for (char c : bytes) {
        const uint8_t b = static_cast<uint8_t>(c);
        if (b >= 32 && b <= 126)
            out << static_cast<wchar_t>(b);
        else
            out << L'<' << kDigits[b >> 4] << kDigits[b & 0xF] << L'>';
    }
    return out;
}

uint32_t NLX_KvxIntFieldType(int32_t value) {
    if (value >= -128 && value <= 127)
        return NLX_KVX_FIELD_INT8;
    if (value >= -32768 && value <= 32767)
        return NLX_KVX_FIELD_INT16;
    if (value >= -8388608 && value <= 8388607)
        return NLX_KVX_FIELD_INT24;
    return NLX_KVX_FIELD_INT32;
}

void NLX_MessageKvxFormat::TraceFieldStart(uint32_t id) {
    *m_trace << L'<' << NLX_KvxGetIdName(id) << L"==";
}

uint32_t NLX_KvxVarintSize(uint32_t value) {
    if (value <= 247 || value == 0xFFFFFFFFu)
        return 1;
    return value <= 0xFF ? 2 : value <= 0xFFFF ? 3 : value <= 0xFFFFFF ? 4 : 5;
}

uint32_t NLX_KvxIntFieldSize(uint32_t id, int32_t value) {
    const uint32_t type = NLX_KvxIntFieldType(value);
    return NLX_KvxVarintSize(id) + NLX_KvxVarintSize(type) + type;
}

uint32_t NLX_KvxCountedFieldSize(uint32_t id, size_t bytes) {
    const uint32_t n = static_cast<uint32_t>(bytes);
    return NLX_KvxVarintSize(id) + 1 + NLX_KvxVarintSize(n) + n;
}

NLX_Status NLX_MessageKvxFormat::WriteIntField(uint32_t id, int32_t value) {
    const uint32_t type = NLX_KvxIntFieldType(value);
    uint8_t bytes[4];
    for (uint32_t i = 0; i < type; ++i)
        bytes[i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * (type - 1 - i)));
    NLX_Status status = WriteVarUint(id);
    if (status == NLX_STATUS_OK)
        status = WriteVarUint(type);
    if (status == NLX_STATUS_OK)
        status = WriteBytes(bytes, type);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if (!m_trace)
        return NLX_STATUS_OK;
    TraceFieldStart(id);
    if (NLX_KvxIsSecretId(id))
        *m_trace << NLX_KVX_SECRET_MASK;
    else
        *m_trace << value;
    *m_trace << L'>';
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageKvxFormat::WriteStringField(uint32_t id, const std::wstring& text) {
    std::string utf8;
    NLX_Status status = NLX_WideToUtf8(std::wstring_view(text), utf8);
    if (status == NLX_STATUS_OK)
        status = WriteVarUint(id);
    if (status == NLX_STATUS_OK)
        status = WriteVarUint(NLX_KVX_FIELD_TEXT);
    if (status == NLX_STATUS_OK)
        status = WriteVarUint(static_cast<uint32_t>(utf8.size()));
    if (status == NLX_STATUS_OK)
        status = WriteBytes(utf8.data(), static_cast<uint32_t>(utf8.size()));
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if (!m_trace)
        return NLX_STATUS_OK;
    TraceFieldStart(id);
    *m_trace << L'"' << (NLX_KvxIsSecretId(id) ? std::wstring(NLX_KVX_SECRET_MASK) : text)
             << L"\">";
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageKvxFormat::WriteBytesField(uint32_t id, const std::string& bytes) {
    NLX_Status status = WriteVarUint(id);
    if (status == NLX_STATUS_OK)
        status = WriteVarUint(NLX_KVX_FIELD_BYTES);
    if (status == NLX_STATUS_OK)
        status = WriteVarUint(static_cast<uint32_t>(bytes.size()));
    if (status == NLX_STATUS_OK)
        status = WriteBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if (!m_trace)
        return NLX_STATUS_OK;
    TraceFieldStart(id);
    if (NLX_KvxIsSecretId(id))
        *m_trace << NLX_KVX_SECRET_MASK;
    else
        NLX_KvxWritePrintable(*m_trace, bytes);
    *m_trace << L'>';
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageKvxFormat::ReadSigned(uint32_t width, int32_t& value) {
    // The first byte carries the sign; the others follow unsigned.
    uint8_t bytes[4];
    NLX_Status status = ReadBytes(bytes, width);
    if (status != NLX_STATUS_OK)
        return status;
    uint32_t v = static_cast<uint32_t>(int32_t{static_cast<int8_t>(bytes[0])});
    for (uint32_t i = 1; i < width; ++i) v = (v << 8) | bytes[i];
    value = static_cast<int32_t>(v);
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageKvxFormat::ReadCounted(std::string& bytes) {
    // ReadString checks the count against the bytes left before it copies.
    uint32_t count = 0;
    NLX_Status status = ReadVarUint(count);
    if (status == NLX_STATUS_OK)
        status = ReadString(bytes, count);
    return status;
}

NLX_Status NLX_MessageKvxFormat::ReadCountedView(std::string& copy, std::string_view& view) {
    if (!m_message) {
        NLX_Status status = ReadCounted(copy);
        view = copy;
        return status;
    }
    uint32_t count = 0;
    NLX_Status status = ReadVarUint(count);
    const uint32_t at = m_message->GetReadPosition();
    // The skip checks the count against the bytes left.
    if (status == NLX_STATUS_OK)
        status = ReadBytes(nullptr, count);
    if (status != NLX_STATUS_OK)
        return status;
    // Read through the const view: the writable one marks the whole buffer
    // for clearing.
    const uint8_t* raw = std::as_const(*m_message).GetRawBuffer();
    view = std::string_view(reinterpret_cast<const char*>(raw) + at, count);
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageKvxFormat::ReadFieldValue(NLX_Variant& value, bool secret) {
    uint32_t type = 0;
    NLX_Status status = ReadVarUint(type);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    std::wostream* trace = m_trace;
    auto traceValue = [&](auto write) {
        if (!trace)
            return;
        if (secret)
            *trace << NLX_KVX_SECRET_MASK;
        else
            write(*trace);
        *trace << L'>';
    };
    if (type == NLX_KVX_FIELD_NULL) {
        value.SetNull();
        if (trace)
            *trace << L"NULL>";
        return NLX_STATUS_OK;
    }
    if (type >= NLX_KVX_FIELD_INT8 && type <= NLX_KVX_FIELD_INT32) {
        int32_t v = 0;
        if ((status = ReadSigned(type, v)) != NLX_STATUS_OK)
            return NLX_FAIL(status);
        value.SetInt32(v);
        traceValue([&](std::wostream& out) { out << v; });
        return NLX_STATUS_OK;
    }
    std::string bytes;
    switch (type) {
        case NLX_KVX_FIELD_TEXT: {
            std::string_view utf8;
            if ((status = ReadCountedView(bytes, utf8)) != NLX_STATUS_OK)
                return NLX_FAIL(status);
            std::unique_ptr<std::wstring> text =
                m_message ? m_message->TakeSpareText() : std::make_unique<std::wstring>();
            (void)NLX_Utf8ToWide(utf8, *text, NLX_CONVERT_REPLACE_SILENT);
            traceValue([&](std::wostream& out) { out << *text; });
            value.SetUnicodeString(std::move(text));
            return NLX_STATUS_OK;
        }
        case NLX_KVX_FIELD_BYTES:
            if ((status = ReadCounted(bytes)) != NLX_STATUS_OK)
                return NLX_FAIL(status);
            traceValue([&](std::wostream& out) { NLX_KvxWritePrintable(out, bytes); });
            value.SetOctetString(bytes);
            return NLX_STATUS_OK;
        case NLX_KVX_FIELD_STATUS: {
            int32_t code = 0;
            if ((status = ReadInt32(code)) != NLX_STATUS_OK)
                return NLX_FAIL(status);
            value.SetStatus(code);
            if (trace)
                *trace << NLX_StatusName(code) << L'>';
            return NLX_STATUS_OK;
        }
        default:
            break;
    }
    if (type < NLX_KVX_FIELD_FIRST_UNKNOWN) {
        if (trace)
            *trace << L"ErrorBadTypeCode(" << type << L'>';
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    }
    if ((status = ReadCounted(bytes)) != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if (trace)
        *trace << L"UnknownType==" << type << L"><Data=";
    traceValue([&](std::wostream& out) { NLX_KvxWritePrintable(out, bytes); });
    return NLX_STATUS_OK;
}
