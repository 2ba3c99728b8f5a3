#pragma once
// Checks of name tables, for the SOAP layer's list and the tables of the
// layers that register with it.

#include <gtest/gtest.h>

#include <set>
#include <span>
#include <string>
#include <vector>

#include "soap/SoapTables.h"
#include "support/LogCapture.h"
#include "xml/TokenTableIds.h"
#include "xml/XmlReader.h"

namespace nlx_test {

inline size_t TableRows(const NLX_TokenEntry* table) {
    size_t n = 0;
    while (table[n].name != nullptr) ++n;
    return n;
}

// No class twice; in each table ids run from 0, names are unique, every row
// has a namespace and the end mark closes it.
inline void ExpectWellFormedTables(const std::vector<NLX_SoapNameTable>& tables) {
    std::set<std::wstring> classes;
    for (const NLX_SoapNameTable& t : tables) {
        SCOPED_TRACE(Narrow(t.className));
        EXPECT_TRUE(classes.insert(t.className).second);
        std::set<std::wstring> names;
        const size_t n = TableRows(t.table);
        for (size_t i = 0; i < n; ++i) {
            EXPECT_EQ(t.table[i].id, static_cast<int32_t>(i));
            EXPECT_TRUE(names.insert(t.table[i].name).second) << Narrow(t.table[i].name);
            EXPECT_NE(t.table[i].ns, nullptr);
        }
        EXPECT_EQ(t.table[n].id, -1);
        EXPECT_EQ(t.table[n].ns, nullptr);
    }
}

// Enumerator k names row k, and every row has its enumerator.
inline void ExpectIdsNameTheirRows(std::span<const TableIds> tables) {
    for (const TableIds& t : tables) {
        SCOPED_TRACE(Narrow(t.className));
        EXPECT_EQ(t.ids.size(), TableRows(t.table));
        for (const NamedId& named : t.ids) {
            ASSERT_GE(named.id, 0) << Narrow(named.name);
            ASSERT_LT(static_cast<size_t>(named.id), TableRows(t.table));
            EXPECT_STREQ(t.table[named.id].name, named.name);
        }
    }
}

// The id a table gives the root element of the text; -2 when it cannot be
// read.
template <class TokenClass>
int32_t IdOfRoot(const std::string& xml) {
    NLX_XmlReader reader;
    if (reader.Open(xml, NLX_XML_FORM_STANDARD) != 0)
        return -2;
    TokenClass token;
    if (token.ReadNext(reader) != 0)
        return -2;
    return token.Id();
}

}  // namespace nlx_test
