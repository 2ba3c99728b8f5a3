#pragma once
// ASN.1 object identifiers: dotted decimal text to the content octets of the
// BER encoding and back, with the prefix tests of SNMP object names.

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

#include "core/Status.h"

inline constexpr uint32_t NLX_OID_MAX_ENCODED = 128;
inline constexpr uint32_t NLX_OID_MAX_ARCS = 128;

struct NLX_ObjectIdentifier {
    uint8_t encoded[NLX_OID_MAX_ENCODED] = {};
    uint32_t length = 0;
    // The encoded length of all arcs but the last; with lastArc derived only
    // from dotted text.
    uint32_t prefixLength = 0;
    uint32_t lastArc = 0;

    // "1.3.6.1.4.1"; the identifier is unchanged on a malformed text.
    NLX_Status FromDottedText(const std::string& text);
    NLX_Status FromDottedText(const char* text);
    // The text decoded so far is delivered on failure.
    NLX_Status ToDottedText(std::string& text) const;

    // Received content octets; prefixLength and lastArc stay as they were.
    NLX_Status SetEncoded(const uint8_t* bytes, uint32_t count);
    NLX_Status GetEncoded(const uint8_t*& bytes, uint32_t& count) const;

    NLX_Status AppendArc(uint32_t value);
    NLX_Status DecodeArc(uint32_t& position, uint32_t& value) const;

    // This encoding is the other's or a leading part of it.
    bool IsPrefixOf(const NLX_ObjectIdentifier& other) const;
    // The one arc by which the other extends this (0 when both are equal).
    NLX_Status GetArcAfterPrefix(const NLX_ObjectIdentifier& other, uint32_t& value) const;

    // Byte order over the shorter length.
    bool operator<(const NLX_ObjectIdentifier& other) const;
    // The whole encoding: identifiers that differ in their last arc differ.
    bool operator==(const NLX_ObjectIdentifier& other) const;
    bool operator!=(const NLX_ObjectIdentifier& other) const { return !(*this == other); }

    // A copy by way of the dotted text, so prefixLength and lastArc are derived.
    NLX_Status Assign(const NLX_ObjectIdentifier& other);
    void Clear() { *this = NLX_ObjectIdentifier{}; }
};

std::ostream& operator<<(std::ostream& out, const NLX_ObjectIdentifier& oid);
