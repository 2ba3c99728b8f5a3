/*
 * Converts object identifiers between dotted text and their encoded bytes, seven bits of an arc to
 * a byte, and compares them in the encoded form. Parsing collects the arcs as numbers first and
 * then writes them one by one; printing walks the bytes back with a position that each decode
 * moves on. Both directions treat the first two arcs as one combined number. Comparison, prefix
 * tests and assignment all rest on the same byte array and length.
 */
#include "core/ObjectIdentifier.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/SourceFile.h"

NLX_Status NLX_ObjectIdentifier::FromDottedText(const char* text) {
    if (text == nullptr)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    return FromDottedText(std::string(text));
}

NLX_Status NLX_ObjectIdentifier::FromDottedText(const std::string& text) {
    std::vector<uint32_t> arcs;
    uint64_t arc = 0;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            arc = arc * 10 + static_cast<uint64_t>(c - '0');
            // Checked after each digit, so the 64-bit value cannot overflow however long the
            // number is.
            if (arc > UINT32_MAX)
                return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
        } else if (c == '.') {
            if (arcs.size() + 1 >= NLX_OID_MAX_ARCS)
                return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
            arcs.push_back(static_cast<uint32_t>(arc));
            arc = 0;
        } else {
            return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
        }
    }
    // The last arc has no dot after it. Empty text and empty arcs count as 0, so "1..3" reads as
    // 1.0.3.
    arcs.push_back(static_cast<uint32_t>(arc));
    // The encoding needs two arcs to combine, so "1" becomes 1.0.
    if (arcs.size() == 1)
        arcs.push_back(0);

    // Failures above leave the old identifier untouched; from here on it is lost.
    Clear();
    if (arcs[0] > 2 || (arcs[0] < 2 && arcs[1] >= 40) || (arcs[0] == 2 && arcs[1] >= 1000))
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    // 1.3 becomes 43, and 2.999 becomes 1079, stored as 0x88 0x37.
    NLX_Status status = AppendArc(arcs[0] * 40 + arcs[1]);
    for (size_t i = 2; i < arcs.size(); ++i) {
        // Ends up as the length without the last arc. An append fails only when the array is full,
        // so later ones fail too and the last status is enough.
        prefixLength = length;
        status = AppendArc(arcs[i]);
    }
    lastArc = arcs.back();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

NLX_Status NLX_ObjectIdentifier::ToDottedText(std::string& text) const {
    text.clear();
    uint32_t position = 0, value = 0;
    NLX_Status status = DecodeArc(position, value);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // A quotient above 2 still belongs to root 2: 1079 / 40 is 26, which gives 2 and 1079 - 80 =
    // 999.
    uint32_t first = value / 40 < 3 ? value / 40 : 2;
    text = std::to_string(first) + "." + std::to_string(value - first * 40);
    while (position < length) {
        status = DecodeArc(position, value);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        text += "." + std::to_string(value);
    }
    return NLX_STATUS_OK;
}

// Takes the bytes without decoding them, so malformed ones show up only when read. The source must
// not lie in this object's own array, which is zeroed before the copy.
NLX_Status NLX_ObjectIdentifier::SetEncoded(const uint8_t* bytes, uint32_t count) {
    if (count > NLX_OID_MAX_ENCODED) {
        Clear();
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    }
    if (count > 0 && bytes == nullptr) {
        Clear();
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    }
    std::memset(encoded, 0, sizeof(encoded));
    if (count > 0)
        std::memcpy(encoded, bytes, count);
    length = count;
    return NLX_STATUS_OK;
}

NLX_Status NLX_ObjectIdentifier::GetEncoded(const uint8_t*& bytes, uint32_t& count) const {
    bytes = encoded;
    count = length;
    return NLX_STATUS_OK;
}

// Writes the highest group first, with the top bit set on all but the last byte: 300 becomes 0x82
// 0x2C. Leading zero groups are skipped, but the group at shift 0 is kept, so 0 takes one byte.
NLX_Status NLX_ObjectIdentifier::AppendArc(uint32_t value) {
    bool started = false;
    for (int shift = 28; shift >= 0; shift -= 7) {
        uint8_t group = static_cast<uint8_t>(value >> shift & 0x7F);
        if (!started && group == 0 && shift > 0)
            continue;
        started = true;
        if (length >= NLX_OID_MAX_ENCODED)
            return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
        encoded[length++] = static_cast<uint8_t>(group | (shift > 0 ? 0x80 : 0));
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_ObjectIdentifier::DecodeArc(uint32_t& position, uint32_t& value) const {
    value = 0;
    const uint32_t first = position;
    while (position < length) {
        uint8_t b = encoded[position++];
        // an arc wider than 32 bits is refused, not cut to its low bits, and
        // so is one padded with a leading 0x80 (BER arcs are minimal, and
        // the padded one would never equal the same identifier)
        if (value > UINT32_MAX >> 7 || (position - 1 == first && b == 0x80))
            return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
        value = value << 7 | (b & 0x7F);
        if ((b & 0x80) == 0)
            return NLX_STATUS_OK;
    }
    // The bytes ran out before one with a clear top bit, or there were none at all.
    return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
}

bool NLX_ObjectIdentifier::IsPrefixOf(const NLX_ObjectIdentifier& other) const {
    return length <= other.length && std::memcmp(encoded, other.encoded, length) == 0;
}

NLX_Status NLX_ObjectIdentifier::GetArcAfterPrefix(const NLX_ObjectIdentifier& other,
                                                   uint32_t& value) const {
    value = 0;
    if (!IsPrefixOf(other))
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    // An identical identifier succeeds with 0, the same result as a following arc of 0.
    if (other.length == length)
        return NLX_STATUS_OK;
    uint32_t position = length;
    NLX_Status status = other.DecodeArc(position, value);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // Exactly one arc may follow the prefix.
    if (position != other.length) {
        value = 0;
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    }
    return NLX_STATUS_OK;
}

bool NLX_ObjectIdentifier::operator<(const NLX_ObjectIdentifier& other) const {
    uint32_t shorter = std::min(length, other.length);
    for (uint32_t i = 0; i < shorter; ++i) {
        if (encoded[i] != other.encoded[i])
            return encoded[i] < other.encoded[i];
    }
    return false;
}

bool NLX_ObjectIdentifier::operator==(const NLX_ObjectIdentifier& other) const {
    return length == other.length && std::memcmp(encoded, other.encoded, length) == 0;
}

// Goes through text so that the prefix length and last arc are worked out again, which SetEncoded
// does not do.
NLX_Status NLX_ObjectIdentifier::Assign(const NLX_ObjectIdentifier& other) {
    if (this == &other)
        return NLX_STATUS_OK;
    if (other.length == 0) {
        Clear();
        return NLX_STATUS_OK;
    }
    std::string text;
    NLX_Status status = other.ToDottedText(text);
    if (status == NLX_STATUS_OK)
        status = FromDottedText(text);
    // The caller gets the failure status even though the bytes were taken over.
    if (status != NLX_STATUS_OK) {
        // Received octets that do not decode are still copied whole.
        *this = other;
        return NLX_FAIL(status);
    }
    return NLX_STATUS_OK;
}

std::ostream& operator<<(std::ostream& out, const NLX_ObjectIdentifier& oid) {
    std::string text;
    // The status is dropped: malformed bytes print the arcs decoded before the failure.
    oid.ToDottedText(text);
    return out << text;
}
