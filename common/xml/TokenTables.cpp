/*
 * Defines each token class's GetNameTable by expanding the rows of TokenTables.inc into a static
 * array that ends with the {nullptr, -1, nullptr} row.
 */
#include "xml/TokenTables.h"

#define NLX_TOKEN_ROW(name, id) {L"" #name, id, nullptr},
#define NLX_TOKEN_TABLE(suffix, ...)                                                \
    const NLX_TokenEntry* NLX_Token##suffix::GetNameTable() const {                 \
        static const NLX_TokenEntry kTable[] = {__VA_ARGS__{nullptr, -1, nullptr}}; \
        return kTable;                                                              \
    }
#include "xml/TokenTables.inc"
#undef NLX_TOKEN_TABLE
#undef NLX_TOKEN_ROW
