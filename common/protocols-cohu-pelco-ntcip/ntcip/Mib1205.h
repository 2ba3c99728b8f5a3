#pragma once
// The NTCIP 1205 camera objects and the two NTCIP 1201 global objects the
// system uses, as one constant table, and its loader into the object list.

#include <cstddef>

#include "protocols-cohu-pelco-ntcip/ntcip/Mib.h"

extern const NLX_MibObjectDefinition NLX_Mib1205Table[];
extern const size_t NLX_Mib1205TableSize;

// Loads the table into the object list once per process (NLX_UnloadMib
// empties it); 0, or the failure with the list empty.
NLX_Status NLX_LoadMib1205();
