#pragma once
// The typed fields of the maker's protocol: a property id, a type code and
// the value, written into and read from a physical message's raw buffer.
// Every number is the cursor's varint; integers go out in the narrowest of
// four widths. Each write and read adds its piece to the trace text when
// there is one (a null trace builds none); the values of secret properties
// trace as "*****".

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "comms/MessagePhysical.h"
#include "core/Variant.h"

enum NLX_eKvxFieldType : uint32_t {
    NLX_KVX_FIELD_NULL = 0,
    NLX_KVX_FIELD_INT8 = 1,
    NLX_KVX_FIELD_INT16 = 2,
    NLX_KVX_FIELD_INT24 = 3,
    NLX_KVX_FIELD_INT32 = 4,
    NLX_KVX_FIELD_TEXT = 16,
    NLX_KVX_FIELD_BYTES = 17,
    NLX_KVX_FIELD_STATUS = 18,
    NLX_KVX_FIELD_FIRST_UNKNOWN = 19,  // and above: a counted value that is skipped
};

// The packed id of an item: the property in the low 16 bits, the item index
// in the upper 16. 0 (200 traced) for property 0 or an index of 65536 or more.
uint32_t NLX_KvxMakeId(uint32_t low, uint32_t high);
inline uint32_t NLX_KvxIdLow(uint32_t id) {
    return id & 0xFFFF;
}
inline int32_t NLX_KvxIdHigh(uint32_t id) {
    return static_cast<int32_t>(id) >> 16;
}

// Bytes 32 to 126 as themselves, every other byte as "<XX>".
std::wostream& NLX_KvxWritePrintable(std::wostream& out, const std::string& bytes);

// The narrowest integer type that holds the value (1 to 4).
uint32_t NLX_KvxIntFieldType(int32_t value);
// The bytes of a varint of the value.
uint32_t NLX_KvxVarintSize(uint32_t value);
// The bytes a field takes in a frame: its id, type code and value (an
// integer, a text in UTF-8 or bytes, each as the writes code it).
uint32_t NLX_KvxIntFieldSize(uint32_t id, int32_t value);
uint32_t NLX_KvxCountedFieldSize(uint32_t id, size_t bytes);

class NLX_MessageKvxFormat : public NLX_MessagePhysicalFormat {
  public:
    NLX_MessageKvxFormat(std::wostream* trace, uint8_t* data, uint32_t capacity, uint32_t& used,
                         uint32_t& position)
        : NLX_MessagePhysicalFormat(data, capacity, used, position), m_trace(trace) {}
    // Over the buffer of a message's cursor (NLX_MessagePhysical::Cursor).
    // With the message, texts are decoded from its bytes where they stand,
    // into its spare texts.
    NLX_MessageKvxFormat(std::wostream* trace, const NLX_MessagePhysicalFormat& cursor,
                         NLX_MessagePhysical* message = nullptr)
        : NLX_MessagePhysicalFormat(cursor), m_trace(trace), m_message(message) {}

    // 0, or the first failure (traced); nothing is traced for a field that
    // failed.
    NLX_Status WriteIntField(uint32_t id, int32_t value);
    NLX_Status WriteStringField(uint32_t id, const std::wstring& text);
    NLX_Status WriteBytesField(uint32_t id, const std::string& bytes);
    // The type code and value at the read position (the caller read the id).
    // A type of 19 or above is skipped and leaves the variant as it was; a
    // secret value traces as the mask.
    NLX_Status ReadFieldValue(NLX_Variant& value, bool secret = false);

  private:
    NLX_Status ReadSigned(uint32_t width, int32_t& value);
    NLX_Status ReadCounted(std::string& bytes);
    // A counted value in place when the message is at hand, else copied
    // into 'copy'.
    NLX_Status ReadCountedView(std::string& copy, std::string_view& view);
    void TraceFieldStart(uint32_t id);

    std::wostream* m_trace;
    NLX_MessagePhysical* m_message = nullptr;
};
