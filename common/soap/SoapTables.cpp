/*
 * Expands SoapTables.inc into constant row arrays and token class definitions, then again into a
 * list of name tables. The list is built on first use and guarded by one mutex. Registration
 * appends to it, while readers get a copy they can walk without the lock.
 */
#include "soap/SoapTables.h"

#include <mutex>
#include <set>

#include "xml/Namespace.h"

#define NLX_SOAP_ROW(name, id, ns) {L"" #name, id, NLX_NAMESPACE_##ns},
#define NLX_SOAP_ROW_TEXT(name, text, id, ns) {text, id, NLX_NAMESPACE_##ns},
// Each row macro ends in a comma, so the ending row follows __VA_ARGS__ without one.
#define NLX_SOAP_TABLE(suffix, ...)                                             \
    namespace nlx_soap_rows {                                                   \
    constexpr NLX_TokenEntry k##suffix[] = {__VA_ARGS__{nullptr, -1, nullptr}}; \
    }                                                                           \
    NLX_SOAP_TOKEN_CLASS_DEFINE(suffix, nlx_soap_rows::k##suffix)
#include "soap/SoapTables.inc"
#undef NLX_SOAP_TABLE
#undef NLX_SOAP_ROW_TEXT
#undef NLX_SOAP_ROW

namespace {

// The tables of SoapTables.inc first.
struct NameTables {
    NameTables() {
#define NLX_SOAP_ROW(name, id, ns)
#define NLX_SOAP_ROW_TEXT(name, text, id, ns)
#define NLX_SOAP_TABLE(suffix, ...) {L"NLX_Token" #suffix, NLX_Token##suffix::Table()},
        tables = {
#include "soap/SoapTables.inc"
        };
#undef NLX_SOAP_TABLE
#undef NLX_SOAP_ROW_TEXT
#undef NLX_SOAP_ROW
        for (const NLX_SoapNameTable& t : tables) listed.insert(t.table);
    }

    std::mutex lock;
    std::vector<NLX_SoapNameTable> tables;
    // Keyed by the address of the rows, so equal class names over different arrays both stay.
    std::set<const NLX_TokenEntry*> listed;
};

NameTables& TheNameTables() {
    static NameTables list;
    return list;
}

}  // namespace

std::vector<NLX_SoapNameTable> NLX_SoapNameTables() {
    NameTables& list = TheNameTables();
    std::lock_guard<std::mutex> hold(list.lock);
    return list.tables;
}

// Only the className pointer is stored, so its string must outlive the list.
void NLX_SoapRegisterNameTables(std::span<const NLX_SoapNameTable> tables) {
    NameTables& list = TheNameTables();
    std::lock_guard<std::mutex> hold(list.lock);
    for (const NLX_SoapNameTable& t : tables) {
        if (list.listed.insert(t.table).second)
            list.tables.push_back(t);
    }
}
