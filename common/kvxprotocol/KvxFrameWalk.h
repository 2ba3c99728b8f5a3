#pragma once
// A walk over one frame of the maker's protocol without reading it into a
// message: where it ends (the protocol carries no length, so a stream link
// knows a response is whole only by walking it) and where the values of its
// fields lie (so that dumps can mask secret ones). Nothing is traced.

#include <cstdint>
#include <vector>

#include "core/Status.h"

inline constexpr char NLX_KVX_HEADER_TEXT[] = "<KVX>";
inline constexpr uint32_t NLX_KVX_HEADER_TEXT_SIZE = 5;

// The value bytes of one field (after its type code and byte count).
struct NLX_KvxFieldSpan {
    uint32_t id = 0;
    uint32_t valueStart = 0;
    uint32_t valueEnd = 0;
};

// 0 with the length of the frame at the start of the bytes; 105 when the
// bytes end inside it; 301 when they are no frame (or no frame this walk can
// follow). A body the walk cannot measure (file requests, unknown types)
// runs to the end of the bytes. Fields, when given, receives the field list.
NLX_Status NLX_KvxWalkFrame(const uint8_t* bytes, uint32_t count, uint32_t& length,
                            std::vector<NLX_KvxFieldSpan>* fields);

// The offset of the first "<KVX>" in the bytes, or of the longest tail that
// may be its start, or count.
uint32_t NLX_KvxFindHeader(const uint8_t* bytes, uint32_t count);
