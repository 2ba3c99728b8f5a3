#pragma once
// The connection panel's protocol list carries choice numbers of its own,
// not message protocol numbers; this maps the one to the other.

#include <cstdint>

// The choice whose item fits the message protocol; -1 for a protocol the
// list has no value for. Several protocols share a choice (the maker's
// protocol over UDP, HDLC and CAN all give 1, "KVX").
int32_t NLX_ProtocolToConnectionChoice(uint32_t protocol);
