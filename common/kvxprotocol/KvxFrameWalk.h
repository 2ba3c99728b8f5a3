#pragma once
// A walk over one frame of the maker's protocol without reading it into a
// message: where it ends (the protocol carries no length, so a stream link
// knows a response is whole only by walking it) and where the values of its
// fields lie (so that dumps can mask secret ones). Nothing is traced.

#include <cstdint>
#include <vector>

#include "core/Status.h"

class NLX_MessagePhysicalFormat;

inline constexpr char NLX_KVX_HEADER_TEXT[] = "<KVX>";
inline constexpr uint32_t NLX_KVX_HEADER_TEXT_SIZE = 5;

#include <string>

// The value bytes of one field (after its type code and byte count). A field
// that the bytes end inside is not whole: its value runs to their end.
struct NLX_KvxFieldSpan {
    uint32_t id = 0;
    uint32_t idStart = 0;
    uint32_t valueStart = 0;
    uint32_t valueEnd = 0;
    bool whole = true;
};

// 0 with the length of the frame at the start of the bytes; 105 when the
// bytes end inside it; 301 when they are no frame (or no frame this walk can
// follow). A body the walk cannot measure (file requests, unknown types)
// runs to the end of the bytes. Fields, when given, receives the field list.
// 'statusMayFollow', when given, is set for an open answer whose bytes end
// where its optional status would begin.
NLX_Status NLX_KvxWalkFrame(const uint8_t* bytes, uint32_t count, uint32_t& length,
                            std::vector<NLX_KvxFieldSpan>* fields, bool* statusMayFollow = nullptr);

// Skips the address options at the cursor (their count, then kind, length
// and bytes of each).
NLX_Status NLX_KvxSkipAddressOptions(NLX_MessagePhysicalFormat& cursor);
// The message type of a frame at the cursor's start: past the header (and
// a length field: 'headerBytes' in all), the options and the sequence number.
NLX_Status NLX_KvxReadMessageType(NLX_MessagePhysicalFormat& cursor, uint32_t headerBytes,
                                  uint32_t& type);

// The offset of the first "<KVX>" in the bytes, or of the longest tail that
// may be its start, or count.
uint32_t NLX_KvxFindHeader(const uint8_t* bytes, uint32_t count);

// The hex dump of bytes of the maker's protocol (whole frames, cut ones or
// what is left of them after bytes were dropped) with secret values as '*'.
// 'lengthBytes' is the size of a length field after the header (the CAN
// variant's). In a frame the walk can follow, each secret value is masked;
// where the walk stops inside or after a secret field, everything from its
// id on. Bytes before a header are masked from a secret field's id on where
// one can be found, else whole when 'secretExpected' (the exchange names a
// secret property).
void NLX_KvxAppendMaskedDump(const uint8_t* bytes, uint32_t count, uint32_t lengthBytes,
                             bool secretExpected, bool asText, std::wstring& text);
// Whether a frame names a secret property (a Get of one, a Set of one).
bool NLX_KvxFrameNamesSecret(const uint8_t* bytes, uint32_t count, uint32_t lengthBytes);
