#pragma once
// Status codes: every operation of the framework returns one; 0 is success.

#include <cstdint>

using NLX_Status = int32_t;

#define NLX_STATUS_CODE(value, name) inline constexpr NLX_Status name = value;
#include "core/StatusCodes.inc"
#undef NLX_STATUS_CODE

// The constant name of a code ("NLX_STATUS_TIME_OUT"); a code without a name
// gives "NLX_STATUS_" and its last four decimal digits, in a buffer owned by
// the calling thread that stays valid until the thread names another one.
const wchar_t* NLX_StatusName(NLX_Status status);

// True when the code has a name of its own.
bool NLX_StatusIsKnown(NLX_Status status);

// Number of named codes.
int NLX_StatusCount();

// The named code at an index 0 .. NLX_StatusCount() - 1, in ascending order.
NLX_Status NLX_StatusAt(int index);
