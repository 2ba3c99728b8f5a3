#include "protocols-cohu-pelco-ntcip/ntcip/Mib1205.h"

#include "core/Log.h"
#include "core/SourceFile.h"

#define NLX_MIB_ROW(oid, id, name, defaultValue, type, maximum, access, rows) \
    {"1.3.6.1.4.1.1206.4.2." oid, id, name, defaultValue, type, maximum, access, rows},
const NLX_MibObjectDefinition NLX_Mib1205Table[] = {
#include "protocols-cohu-pelco-ntcip/ntcip/Mib1205.inc"
};
#undef NLX_MIB_ROW
const size_t NLX_Mib1205TableSize = sizeof NLX_Mib1205Table / sizeof NLX_Mib1205Table[0];

namespace {

NLX_Status AddTable() {
    NLX_LOG(NLX_LOG_DEV, L"Loading NTCIP 1205 MIB");
    return NLX_AddMibObjects(NLX_Mib1205Table, NLX_Mib1205TableSize);
}

}  // namespace

NLX_Status NLX_LoadMib1205() {
    bool loaded = false;
    NLX_Status status = NLX_LoadMibOnce(&AddTable, loaded);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if (loaded)
        NLX_LOG(NLX_LOG_DEV, L"NTCIP 1205 MIB already loaded");
    return NLX_STATUS_OK;
}
