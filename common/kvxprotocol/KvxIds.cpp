#include "kvxprotocol/KvxIds.h"

#include <algorithm>
#include <bitset>
#include <iterator>
#include <vector>

namespace {

struct IdRow {
    uint32_t value;
    const wchar_t* name;
    bool secret;
};

#define NLX_WIDE(text) L## #text
// clang-format off
const IdRow kIds[] = {
#define NLX_KVX_ID(value, name, secret) {value, NLX_WIDE(name), secret != 0},
#include "kvxprotocol/KvxIds.inc"
#undef NLX_KVX_ID
};
// clang-format on
#undef NLX_WIDE

const IdRow* FindId(uint32_t low) {
    const IdRow* end = std::end(kIds);
    const IdRow* row = std::lower_bound(std::begin(kIds), end, low,
                                        [](const IdRow& r, uint32_t v) { return r.value < v; });
    return row != end && row->value == low ? row : nullptr;
}

struct NamedValue {
    uint32_t value;
    const wchar_t* name;
};

const NamedValue kFileTypes[] = {
    {NLX_KMFTID_UNKNOWN, L"NLX_KMFTID_UNKNOWN"},
    {NLX_KMFTID_UBL, L"NLX_KMFTID_UBL"},
    {NLX_KMFTID_UBOOT, L"NLX_KMFTID_UBOOT"},
    {NLX_KMFTID_UIMAGE, L"NLX_KMFTID_UIMAGE"},
    {NLX_KMFTID_RAM_DISK, L"NLX_KMFTID_RAM_DISK"},
    {NLX_KMFTID_CONFIGURATION_SECURITY, L"NLX_KMFTID_CONFIGURATION_SECURITY"},
    {NLX_KMFTID_CONFIGURATION, L"NLX_KMFTID_CONFIGURATION"},
    {NLX_KMFTID_OPERATIONS_LOG, L"NLX_KMFTID_OPERATIONS_LOG"},
    {NLX_KMFTID_CHILD_APPLICATION, L"NLX_KMFTID_CHILD_APPLICATION"},
    {NLX_KMFTID_VIDEO_INTERFACE, L"NLX_KMFTID_VIDEO_INTERFACE"},
    {NLX_KMFTID_RAW_FLASH, L"NLX_KMFTID_RAW_FLASH"},
    {NLX_KMFTID_CONSOLE_COMMAND, L"NLX_KMFTID_CONSOLE_COMMAND"},
};

const NamedValue kOpLogTypes[] = {
    {NLX_OLT_UNKNOWN, L"NLX_OLT_UNKNOWN"},
    {NLX_OLT_DYNAMIC, L"NLX_OLT_DYNAMIC"},
    {NLX_OLT_PERSISTENT, L"NLX_OLT_PERSISTENT"},
};

template <size_t N>
std::wstring NameOf(const NamedValue (&table)[N], uint32_t value, const wchar_t* unknown) {
    for (const NamedValue& n : table)
        if (n.value == value)
            return n.name;
    return unknown + std::to_wstring(value);
}

}  // namespace

size_t NLX_KvxIdCount() {
    return std::size(kIds);
}

uint32_t NLX_KvxIdAt(size_t index) {
    return index < std::size(kIds) ? kIds[index].value : 0;
}

std::wstring NLX_KvxGetIdName(uint32_t id) {
    const uint32_t low = id & 0xFFFF;
    const IdRow* row = FindId(low);
    std::wstring name = row ? row->name : L"KvxMessageGetID_" + std::to_wstring(low);
    const int32_t index = static_cast<int32_t>(id) >> 16;
    if (index != 0)
        name += L"[" + std::to_wstring(index) + L"]";
    return name;
}

std::wstring NLX_KvxFileTypeName(uint32_t fileType) {
    return NameOf(kFileTypes, fileType, L"<KvxMessageFileTypeID_");
}

std::wstring NLX_KvxOpLogTypeName(uint32_t type) {
    return NameOf(kOpLogTypes, type, L"<KvxMessageOpLogType_");
}

bool NLX_KvxIsSecretId(uint32_t id) {
    // Asked for every field of every frame: one bit per property.
    static const std::bitset<65536> kSecret = [] {
        std::bitset<65536> out;
        for (const IdRow& row : kIds)
            if (row.secret)
                out.set(row.value & 0xFFFF);
        return out;
    }();
    return kSecret.test(id & 0xFFFF);
}
