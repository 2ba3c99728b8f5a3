#pragma once
// The token classes of the SOAP envelope and the WS-* types, their rows data
// in SoapTables.inc, and the list of every name table: the SOAP layer's own
// and those that higher layers register.

#include <span>
#include <vector>

#include "xml/Token.h"

// The token class NLX_Token + suffix, whose Table() gives its rows; and its
// definition over a row array ended by {nullptr, -1, nullptr}.
#define NLX_SOAP_TOKEN_CLASS(suffix)                         \
    class NLX_Token##suffix : public NLX_Token {             \
      public:                                                \
        const NLX_TokenEntry* GetNameTable() const override; \
        static const NLX_TokenEntry* Table();                \
    };
#define NLX_SOAP_TOKEN_CLASS_DEFINE(suffix, rows)                   \
    const NLX_TokenEntry* NLX_Token##suffix::Table() {              \
        return rows;                                                \
    }                                                               \
    const NLX_TokenEntry* NLX_Token##suffix::GetNameTable() const { \
        return Table();                                             \
    }

// A row whose name is no C++ identifier ("TLS1.1") gives its name as text;
// its id is named after the identifier (TLS1_1).
#define NLX_SOAP_ROW(name, id, ns)
#define NLX_SOAP_ROW_TEXT(name, text, id, ns)
#define NLX_SOAP_TABLE(suffix, ...) NLX_SOAP_TOKEN_CLASS(suffix)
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
#include "soap/SoapTables.inc"
#undef NLX_SOAP_TABLE
#undef NLX_SOAP_ROW_TEXT
#undef NLX_SOAP_ROW

// One name table, for checks that walk them all.
struct NLX_SoapNameTable {
    const wchar_t* className;
    const NLX_TokenEntry* table;
};
// The tables of SoapTables.inc, then the registered ones in the order they
// came.
std::vector<NLX_SoapNameTable> NLX_SoapNameTables();
// Adds a higher layer's tables to the list; a table already listed is not
// added again.
void NLX_SoapRegisterNameTables(std::span<const NLX_SoapNameTable> tables);
