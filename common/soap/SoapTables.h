#pragma once
// The token classes of the SOAP envelope, the WS-* types and the ONVIF
// services. Their rows are data, in SoapTables.inc and OnvifTables.inc.

#include <vector>

#include "xml/Token.h"

// A row whose name is no C++ identifier ("TLS1.1") gives its name as text;
// its id is named after the identifier (TLS1_1).
#define NLX_SOAP_ROW(name, id, ns)
#define NLX_SOAP_ROW_TEXT(name, text, id, ns)
#define NLX_SOAP_TABLE(suffix, ...)                          \
    class NLX_Token##suffix : public NLX_Token {             \
      public:                                                \
        const NLX_TokenEntry* GetNameTable() const override; \
        static const NLX_TokenEntry* Table();                \
    };
#include "soap/OnvifTables.inc"
#include "soap/SoapTables.inc"
#undef NLX_SOAP_TABLE
#undef NLX_SOAP_ROW_TEXT
#undef NLX_SOAP_ROW

// The ids of each table by row name, NLX_TokenSoapEnvelopeId::Body and so
// on; code names ids only through these.
#define NLX_SOAP_ROW(name, id, ns) name = id,
#define NLX_SOAP_ROW_TEXT(name, text, id, ns) name = id,
#define NLX_SOAP_TABLE(suffix, ...)         \
    namespace NLX_Token##suffix##Id {       \
        enum Row : int32_t { __VA_ARGS__ }; \
    }
#include "soap/OnvifTables.inc"
#include "soap/SoapTables.inc"
#undef NLX_SOAP_TABLE
#undef NLX_SOAP_ROW_TEXT
#undef NLX_SOAP_ROW

// Every table of the two files, for checks that walk them all.
struct NLX_SoapNameTable {
    const wchar_t* className;
    const NLX_TokenEntry* table;
};
const std::vector<NLX_SoapNameTable>& NLX_SoapNameTables();
