#pragma once
// A name table with its id enumerators by row name, for the tests that hold
// each table's id enumeration against the table.

#include <cstdint>
#include <vector>

#include "xml/Token.h"

namespace nlx_test {

struct NamedId {
    const wchar_t* name;
    int32_t id;
};

struct TableIds {
    const wchar_t* className;
    const NLX_TokenEntry* table;
    std::vector<NamedId> ids;
};

}  // namespace nlx_test
