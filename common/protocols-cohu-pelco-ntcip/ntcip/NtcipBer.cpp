#include "protocols-cohu-pelco-ntcip/ntcip/NtcipBer.h"

#include <cstring>

#include "core/Log.h"
#include "core/SourceFile.h"

namespace {

bool IsKnownTag(uint8_t tag) {
    switch (tag) {
        case NLX_BER_INTEGER:
        case NLX_BER_OCTET_STRING:
        case NLX_BER_NULL:
        case NLX_BER_OBJECT_IDENTIFIER:
        case NLX_BER_SEQUENCE:
        case NLX_BER_COUNTER:
        case NLX_BER_GET_REQUEST:
        case NLX_BER_GET_NEXT_REQUEST:
        case NLX_BER_GET_RESPONSE:
        case NLX_BER_SET_REQUEST:
            return true;
        default:
            return false;
    }
}

// The fewest big-endian two's-complement bytes of the value (1 to 4).
uint32_t EncodeInteger(int32_t value, uint8_t bytes[4]) {
    uint32_t count = 4;
    while (count > 1) {
        const int32_t shift = static_cast<int32_t>(count - 1) * 8 - 1;
        const int32_t top = value >> shift;  // the bits the shorter form drops, and its sign bit
        if (top != 0 && top != -1)
            break;
        --count;
    }
    const uint32_t pattern = static_cast<uint32_t>(value);
    for (uint32_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(pattern >> (8 * (count - 1 - i)));
    return count;
}

}  // namespace

int32_t NLX_BerDecodeInteger(const uint8_t* contents, uint32_t length) {
    if (length == 0)
        return 0;
    uint32_t value = (contents[0] & 0x80) ? 0xFFFFFFFFu : 0u;
    for (uint32_t i = 0; i < length; ++i) value = value << 8 | contents[i];
    return static_cast<int32_t>(value);
}

uint32_t NLX_BerEncodeHeader(uint8_t tag, uint32_t length, uint8_t header[6]) {
    header[0] = tag;
    if (length < 0x80) {
        header[1] = static_cast<uint8_t>(length);
        return 2;
    }
    uint32_t count = 1;
    while (count < 4 && (length >> (8 * count)) != 0) ++count;
    header[1] = static_cast<uint8_t>(0x80 | count);
    for (uint32_t i = 0; i < count; ++i)
        header[2 + i] = static_cast<uint8_t>(length >> (8 * (count - 1 - i)));
    return 2 + count;
}

// ---------------------------------------------------------------- reading

NLX_Status NLX_BerReader::ReadHeader(uint8_t& tag, uint32_t& length) {
    tag = 0;
    length = 0;
    if (m_end - m_position < 2)
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    const uint8_t found = m_bytes[m_position];
    if (!IsKnownTag(found))
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    const uint8_t first = m_bytes[m_position + 1];
    size_t at = m_position + 2;
    uint32_t value = first;
    if (first & 0x80) {
        const uint32_t count = first & 0x7F;
        if (count > 4) {
            NLX_LOG(NLX_LOG_ERROR, L"NTCIP - Message length greater than 32-bits is not supported");
            return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
        }
        if (m_end - at < count)
            return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
        value = 0;
        for (uint32_t i = 0; i < count; ++i) value = value << 8 | m_bytes[at++];
    }
    // The contents must lie inside this element, whatever the length says.
    if (value > m_end - at)
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    m_position = at;
    tag = found;
    length = value;
    return NLX_STATUS_OK;
}

NLX_Status NLX_BerReader::ReadContents(uint8_t tag, const uint8_t*& contents, uint32_t& length) {
    uint8_t found = 0;
    NLX_Status status = ReadHeader(found, length);
    if (status != NLX_STATUS_OK)
        return status;
    if (found != tag)
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    contents = m_bytes + m_position;
    m_position += length;
    return NLX_STATUS_OK;
}

NLX_Status NLX_BerReader::Enter(uint8_t tag, NLX_BerReader& inner) {
    const uint8_t* contents = nullptr;
    uint32_t length = 0;
    NLX_Status status = ReadContents(tag, contents, length);
    if (status != NLX_STATUS_OK)
        return status;
    inner = NLX_BerReader(contents, length);
    return NLX_STATUS_OK;
}

NLX_Status NLX_BerReader::EnterAny(uint8_t& tag, NLX_BerReader& inner) {
    uint32_t length = 0;
    NLX_Status status = ReadHeader(tag, length);
    if (status != NLX_STATUS_OK)
        return status;
    inner = NLX_BerReader(m_bytes + m_position, length);
    m_position += length;
    return NLX_STATUS_OK;
}

NLX_Status NLX_BerReader::ReadInteger(int32_t& value) {
    const uint8_t* contents = nullptr;
    uint32_t length = 0;
    NLX_Status status = ReadContents(NLX_BER_INTEGER, contents, length);
    value = status == NLX_STATUS_OK ? NLX_BerDecodeInteger(contents, length) : 0;
    return status;
}

NLX_Status NLX_BerReader::ReadOctetString(std::string& octets) {
    const uint8_t* contents = nullptr;
    uint32_t length = 0;
    NLX_Status status = ReadContents(NLX_BER_OCTET_STRING, contents, length);
    if (status == NLX_STATUS_OK)
        octets.assign(reinterpret_cast<const char*>(contents), length);
    return status;
}

NLX_Status NLX_BerReader::ReadObjectIdentifier(NLX_ObjectIdentifier& oid) {
    const uint8_t* contents = nullptr;
    uint32_t length = 0;
    NLX_Status status = ReadContents(NLX_BER_OBJECT_IDENTIFIER, contents, length);
    if (status != NLX_STATUS_OK)
        return status;
    if (length > NLX_OID_MAX_ENCODED)
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    oid.Clear();
    status = oid.SetEncoded(contents, length);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
}

NLX_Status NLX_BerReader::ReadValue(NLX_Variant& value) {
    const size_t start = m_position;
    uint8_t tag = 0;
    uint32_t length = 0;
    NLX_Status status = ReadHeader(tag, length);
    if (status != NLX_STATUS_OK)
        return status;
    const uint8_t* contents = m_bytes + m_position;
    switch (tag) {
        case NLX_BER_INTEGER:
            value.SetInt32(NLX_BerDecodeInteger(contents, length));
            break;
        case NLX_BER_COUNTER:
            value.SetUInt32(static_cast<uint32_t>(NLX_BerDecodeInteger(contents, length)));
            break;
        case NLX_BER_OCTET_STRING:
            value.SetOctetString(std::string(reinterpret_cast<const char*>(contents), length));
            break;
        case NLX_BER_NULL:
            value.SetNull();
            break;
        case NLX_BER_OBJECT_IDENTIFIER: {
            m_position = start;
            NLX_ObjectIdentifier oid;
            status = ReadObjectIdentifier(oid);
            if (status == NLX_STATUS_OK)
                value.SetObjectIdentifier(oid);
            return status;
        }
        default:
            return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    }
    m_position += length;
    return NLX_STATUS_OK;
}

// ---------------------------------------------------------------- writing

NLX_Status NLX_BerWriter::Insert(uint32_t at, const uint8_t* bytes, uint32_t count) {
    if (at > m_length || count > m_capacity - m_length)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    std::memmove(m_buffer + at + count, m_buffer + at, m_length - at);
    std::memcpy(m_buffer + at, bytes, count);
    m_length += count;
    return NLX_STATUS_OK;
}

NLX_Status NLX_BerWriter::End(uint32_t start, uint8_t tag) {
    if (start > m_length)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    uint8_t header[6];
    const uint32_t size = NLX_BerEncodeHeader(tag, m_length - start, header);
    return Insert(start, header, size);
}

NLX_Status NLX_BerWriter::WritePrimitive(uint8_t tag, const uint8_t* contents, uint32_t length) {
    uint8_t header[6];
    const uint32_t size = NLX_BerEncodeHeader(tag, length, header);
    if (length > m_capacity || size + length > m_capacity - m_length)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    std::memcpy(m_buffer + m_length, header, size);
    if (length > 0)
        std::memcpy(m_buffer + m_length + size, contents, length);
    m_length += size + length;
    return NLX_STATUS_OK;
}

NLX_Status NLX_BerWriter::WriteInteger(int32_t value) {
    uint8_t bytes[4];
    const uint32_t count = EncodeInteger(value, bytes);
    return WritePrimitive(NLX_BER_INTEGER, bytes, count);
}

NLX_Status NLX_BerWriter::WriteOctetString(const std::string& octets) {
    if (octets.size() > m_capacity)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    return WritePrimitive(NLX_BER_OCTET_STRING, reinterpret_cast<const uint8_t*>(octets.data()),
                          static_cast<uint32_t>(octets.size()));
}

NLX_Status NLX_BerWriter::WriteNull() {
    return WritePrimitive(NLX_BER_NULL, nullptr, 0);
}

NLX_Status NLX_BerWriter::WriteObjectIdentifier(const NLX_ObjectIdentifier& oid) {
    return WritePrimitive(NLX_BER_OBJECT_IDENTIFIER, oid.encoded, oid.length);
}

NLX_Status NLX_BerWriter::WriteValue(const NLX_Variant& value) {
    switch (value.GetType()) {
        case NLX_VARIANT_INT32:
        case NLX_VARIANT_UINT32: {
            uint32_t pattern = 0;
            NLX_Status status = value.GetInteger(pattern);
            if (status != NLX_STATUS_OK)
                return NLX_FAIL(status);
            return WriteInteger(static_cast<int32_t>(pattern));
        }
        case NLX_VARIANT_OCTET_STRING: {
            std::string octets;
            NLX_Status status = value.GetOctetString(octets);
            if (status != NLX_STATUS_OK)
                return NLX_FAIL(status);
            return WriteOctetString(octets);
        }
        case NLX_VARIANT_NULL:
            return WriteNull();
        case NLX_VARIANT_OBJECT_IDENTIFIER: {
            NLX_ObjectIdentifier oid;
            NLX_Status status = value.GetObjectIdentifier(oid);
            if (status != NLX_STATUS_OK)
                return NLX_FAIL(status);
            return WriteObjectIdentifier(oid);
        }
        default:
            return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
    }
}
