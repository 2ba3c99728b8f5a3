#pragma once
// The ASN.1 BER of SNMPv1 messages: a reader that checks every element's
// length against what is left of the element around it before it reads or
// copies a byte, and a writer that builds in place in a fixed buffer, closing
// each constructed element by inserting its tag and length in front of its
// finished contents.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/ObjectIdentifier.h"
#include "core/Status.h"
#include "core/Variant.h"

inline constexpr uint8_t NLX_BER_INTEGER = 0x02;
inline constexpr uint8_t NLX_BER_OCTET_STRING = 0x04;
inline constexpr uint8_t NLX_BER_NULL = 0x05;
inline constexpr uint8_t NLX_BER_OBJECT_IDENTIFIER = 0x06;
inline constexpr uint8_t NLX_BER_SEQUENCE = 0x30;
inline constexpr uint8_t NLX_BER_COUNTER = 0x41;
inline constexpr uint8_t NLX_BER_GET_REQUEST = 0xA0;
inline constexpr uint8_t NLX_BER_GET_NEXT_REQUEST = 0xA1;
inline constexpr uint8_t NLX_BER_GET_RESPONSE = 0xA2;
inline constexpr uint8_t NLX_BER_SET_REQUEST = 0xA3;

// Reads the elements of one constructed element (or of a whole message): a
// view of the bytes, never past its end.
class NLX_BerReader {
  public:
    NLX_BerReader(const uint8_t* bytes, size_t count) : m_bytes(bytes), m_end(count) {}

    bool AtEnd() const { return m_position == m_end; }
    size_t GetPosition() const { return m_position; }
    size_t GetSize() const { return m_end; }

    // The next element's tag and length: 301 for a tag the messages do not
    // use, a length field of more than 4 bytes or a length beyond what is
    // left here. The contents follow at the position.
    NLX_Status ReadHeader(uint8_t& tag, uint32_t& length);
    // The next element, which must carry the tag (else 301); 'inner' reads
    // its contents, and the position moves past it.
    NLX_Status Enter(uint8_t tag, NLX_BerReader& inner);
    // The same for whatever tag the element carries.
    NLX_Status EnterAny(uint8_t& tag, NLX_BerReader& inner);

    // Primitive elements of the tag (301 for another tag).
    NLX_Status ReadInteger(int32_t& value);
    NLX_Status ReadOctetString(std::string& octets);
    // 301 also for an identifier longer than NLX_OID_MAX_ENCODED bytes.
    NLX_Status ReadObjectIdentifier(NLX_ObjectIdentifier& oid);
    // Any value element, typed by its tag: INTEGER signed, Counter unsigned,
    // OCTET STRING, NULL or OBJECT IDENTIFIER; 301 for any other tag.
    NLX_Status ReadValue(NLX_Variant& value);

  private:
    NLX_Status ReadContents(uint8_t tag, const uint8_t*& contents, uint32_t& length);

    const uint8_t* m_bytes;
    size_t m_end;
    size_t m_position = 0;
};

// The contents of a two's-complement INTEGER (the low 32 bits; 0 for none).
int32_t NLX_BerDecodeInteger(const uint8_t* contents, uint32_t length);

// Builds elements at the end of a buffer of fixed capacity; a constructed
// element starts with Begin and is closed by End, which inserts its tag and
// length in front of what was written since. 200 when the buffer is full.
class NLX_BerWriter {
  public:
    NLX_BerWriter(uint8_t* buffer, uint32_t capacity, uint32_t& length)
        : m_buffer(buffer), m_capacity(capacity), m_length(length) {}

    uint32_t Begin() const { return m_length; }
    NLX_Status End(uint32_t start, uint8_t tag);

    NLX_Status WriteInteger(int32_t value);
    NLX_Status WriteOctetString(const std::string& octets);
    NLX_Status WriteNull();
    NLX_Status WriteObjectIdentifier(const NLX_ObjectIdentifier& oid);
    // By the variant's type: signed and unsigned as INTEGER (an unsigned as
    // its 32-bit pattern), octet string, null, object identifier; 202 for
    // any other type.
    NLX_Status WriteValue(const NLX_Variant& value);

  private:
    NLX_Status WritePrimitive(uint8_t tag, const uint8_t* contents, uint32_t length);
    NLX_Status Insert(uint32_t at, const uint8_t* bytes, uint32_t count);

    uint8_t* m_buffer;
    uint32_t m_capacity;
    uint32_t& m_length;
};

// The tag and definite length of an element with 'length' contents bytes:
// the header's size (2 to 6).
uint32_t NLX_BerEncodeHeader(uint8_t tag, uint32_t length, uint8_t header[6]);
