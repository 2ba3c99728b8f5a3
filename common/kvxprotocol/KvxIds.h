#pragma once
// The identifiers of the maker's protocol: the property ids that Gets and
// fields name (the table in KvxIds.inc), the file type ids of the file
// operations (flash-image/FlashImage.h) and the operations-log types,
// with the names the traces show.

#include <cstdint>
#include <string>

#include "flash-image/FlashImage.h"

// clang-format off
enum NLX_KMGID : uint32_t {
#define NLX_KVX_ID(value, name, secret) name = value,
#include "kvxprotocol/KvxIds.inc"
#undef NLX_KVX_ID
};
// clang-format on

enum NLX_OLT : uint32_t {
    NLX_OLT_UNKNOWN = 0,
    NLX_OLT_DYNAMIC = 1,
    NLX_OLT_PERSISTENT = 2,
};

// The number of property ids in the table.
size_t NLX_KvxIdCount();
// The property value at an index 0 .. NLX_KvxIdCount() - 1, ascending.
uint32_t NLX_KvxIdAt(size_t index);

// The name of the low 16 bits ("KvxMessageGetID_" and the number for one
// not in the table), then "[index]" when the upper 16 bits are not 0.
std::wstring NLX_KvxGetIdName(uint32_t id);
// The name, or "<KvxMessageFileTypeID_" and the number.
std::wstring NLX_KvxFileTypeName(uint32_t fileType);
// The name, or "<KvxMessageOpLogType_" and the number.
std::wstring NLX_KvxOpLogTypeName(uint32_t type);

// True for the properties whose values are secrets (passwords, keys,
// communities): traces show them as NLX_KVX_SECRET_MASK.
bool NLX_KvxIsSecretId(uint32_t id);
inline constexpr const wchar_t* NLX_KVX_SECRET_MASK = L"*****";
