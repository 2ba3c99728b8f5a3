#include "soap/SoapTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "soap/NameTableCheck.h"
#include "xml/Namespace.h"

namespace {

using nlx_test::TableRows;

// The SOAP layer lists its own tables and knows of no higher layer's.
TEST(SoapTables, EveryTableRunsFromZeroWithUniqueNamesAndNamespaces) {
    const std::vector<NLX_SoapNameTable> tables = NLX_SoapNameTables();
    nlx_test::ExpectWellFormedTables(tables);
    for (const NLX_SoapNameTable& t : tables)
        EXPECT_FALSE(std::wstring_view(t.className).starts_with(L"NLX_TokenOnvif"))
            << nlx_test::Narrow(t.className);
    EXPECT_EQ(TableRows(NLX_TokenWsAddr200408ReferenceParametersType::Table()), 0u);
}

// Every table's id enumeration against the table, the list starting with
// the tables of the data file in their order.
TEST(SoapTables, EachIdEnumeratorNamesItsRow) {
#define NLX_SOAP_ROW(name, id, ns) {L"" #name, ids::name},
#define NLX_SOAP_ROW_TEXT(name, text, id, ns) {text, ids::name},
#define NLX_SOAP_TABLE(suffix, ...)                          \
    {L"NLX_Token" #suffix, NLX_Token##suffix::Table(), [] {  \
         namespace ids = NLX_Token##suffix##Id;              \
         return std::vector<nlx_test::NamedId>{__VA_ARGS__}; \
     }()},
    const nlx_test::TableIds tables[] = {
#include "soap/SoapTables.inc"
    };
#undef NLX_SOAP_TABLE
#undef NLX_SOAP_ROW_TEXT
#undef NLX_SOAP_ROW
    nlx_test::ExpectIdsNameTheirRows(tables);
    const std::vector<NLX_SoapNameTable> listed = NLX_SoapNameTables();
    ASSERT_GE(listed.size(), std::size(tables));
    for (size_t i = 0; i < std::size(tables); ++i) {
        EXPECT_STREQ(listed[i].className, tables[i].className);
        EXPECT_EQ(listed[i].table, tables[i].table);
    }
    EXPECT_EQ(NLX_TokenWsAddr200408ElementsId::FaultTo, 7);
}

TEST(SoapTables, TheNotificationConsumerBodyTakesNotify) {
    nlx_test::LogCapture log;
    EXPECT_EQ(nlx_test::IdOfRoot<NLX_TokenNotificationConsumerBinding>(
                  "<Notify xmlns=\"http://docs.oasis-open.org/wsn/b-2\"/>"),
              NLX_TokenNotificationConsumerBindingId::Notify);
}

// A higher layer's tables follow the SOAP layer's, each once however often
// it registers.
TEST(SoapTables, RegisteredTablesFollowOnce) {
    static const NLX_TokenEntry kRows[] = {{L"Probe", 0, NLX_NAMESPACE_WSD},
                                           {nullptr, -1, nullptr}};
    const NLX_SoapNameTable registered[] = {{L"NLX_TokenRegisteredByTest", kRows},
                                            {L"NLX_TokenRegisteredByTestAgain", kRows}};
    const std::vector<NLX_SoapNameTable> before = NLX_SoapNameTables();
    NLX_SoapRegisterNameTables(registered);
    NLX_SoapRegisterNameTables(registered);
    const std::vector<NLX_SoapNameTable> after = NLX_SoapNameTables();
    ASSERT_EQ(after.size(), before.size() + 1);
    EXPECT_STREQ(after.back().className, L"NLX_TokenRegisteredByTest");
    EXPECT_EQ(after.back().table, kRows);
    nlx_test::ExpectWellFormedTables(after);
}

// The SOAP layer's tables at once: their number, entries and the entries of
// each namespace.
TEST(SoapTables, AllTablesTogether) {
#define NLX_SOAP_ROW(name, id, ns)
#define NLX_SOAP_ROW_TEXT(name, text, id, ns)
#define NLX_SOAP_TABLE(suffix, ...) NLX_Token##suffix::Table(),
    const NLX_TokenEntry* const tables[] = {
#include "soap/SoapTables.inc"
    };
#undef NLX_SOAP_TABLE
#undef NLX_SOAP_ROW_TEXT
#undef NLX_SOAP_ROW
    size_t empty = 0;
    size_t entries = 0;
    size_t largest = 0;
    std::map<std::wstring, size_t> perNamespace;
    for (const NLX_TokenEntry* table : tables) {
        const size_t n = TableRows(table);
        empty += n == 0;
        entries += n;
        largest = std::max(largest, n);
        for (size_t i = 0; i < n; ++i) ++perNamespace[table[i].ns];
    }
    EXPECT_EQ(std::size(tables), 43u);
    EXPECT_EQ(empty, 5u);
    EXPECT_EQ(largest, 14u);
    EXPECT_EQ(entries, 114u);
    const std::map<std::wstring, size_t> expectedNamespaces = {
        {NLX_NAMESPACE_SOAP12, 19}, {NLX_NAMESPACE_XML, 1},  {NLX_NAMESPACE_WSA_2004, 21},
        {NLX_NAMESPACE_WSA, 3},     {NLX_NAMESPACE_WSD, 39}, {NLX_NAMESPACE_WSN_BASE, 10},
        {NLX_NAMESPACE_WSSE, 17},   {NLX_NAMESPACE_WSU, 4}};
    EXPECT_EQ(perNamespace, expectedNamespaces);
}

}  // namespace
