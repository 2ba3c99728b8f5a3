#include "soap/SoapTables.h"

#include "xml/Namespace.h"

#define NLX_SOAP_ROW(name, id, ns) {L"" #name, id, NLX_NAMESPACE_##ns},
#define NLX_SOAP_ROW_TEXT(name, text, id, ns) {text, id, NLX_NAMESPACE_##ns},
#define NLX_SOAP_TABLE(suffix, ...)                                                 \
    const NLX_TokenEntry* NLX_Token##suffix::Table() {                              \
        static const NLX_TokenEntry kTable[] = {__VA_ARGS__{nullptr, -1, nullptr}}; \
        return kTable;                                                              \
    }                                                                               \
    const NLX_TokenEntry* NLX_Token##suffix::GetNameTable() const {                 \
        return Table();                                                             \
    }
#include "soap/OnvifTables.inc"
#include "soap/SoapTables.inc"
#undef NLX_SOAP_TABLE
#undef NLX_SOAP_ROW_TEXT
#undef NLX_SOAP_ROW

const std::vector<NLX_SoapNameTable>& NLX_SoapNameTables() {
#define NLX_SOAP_ROW(name, id, ns)
#define NLX_SOAP_ROW_TEXT(name, text, id, ns)
#define NLX_SOAP_TABLE(suffix, ...) {L"NLX_Token" #suffix, NLX_Token##suffix::Table()},
    static const std::vector<NLX_SoapNameTable> kTables = {
#include "soap/OnvifTables.inc"
#include "soap/SoapTables.inc"
    };
#undef NLX_SOAP_TABLE
#undef NLX_SOAP_ROW_TEXT
#undef NLX_SOAP_ROW
    return kTables;
}
