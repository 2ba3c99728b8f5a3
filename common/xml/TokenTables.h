#pragma once
// The token classes of the configuration, device, UI and layout classes.
// Their rows are kept as data in TokenTables.inc; none has a namespace.

#include "xml/Token.h"

#define NLX_TOKEN_ROW(name, id)
#define NLX_TOKEN_TABLE(suffix, ...)                         \
    class NLX_Token##suffix : public NLX_Token {             \
      public:                                                \
        const NLX_TokenEntry* GetNameTable() const override; \
    };
#include "xml/TokenTables.inc"
#undef NLX_TOKEN_TABLE
#undef NLX_TOKEN_ROW

// The ids of each table by row name, NLX_TokenConfigId::device and so on;
// code names ids only through these.
#define NLX_TOKEN_ROW(name, id) name = id,
#define NLX_TOKEN_TABLE(suffix, ...)        \
    namespace NLX_Token##suffix##Id {       \
        enum Row : int32_t { __VA_ARGS__ }; \
    }
#include "xml/TokenTables.inc"
#undef NLX_TOKEN_TABLE
#undef NLX_TOKEN_ROW
