/*
 * Checks how a token turns element names into ids and typed values into text, and back again,
 * mostly against a small local table. A name table is an array of rows ended by a null name with
 * id -1. To write, a test sets the element and its attributes on a token and calls WriteElement;
 * to read, it calls ReadNext with a reader and then asks the token for its id, text or attributes.
 * Status numbers belong to the expected results, and 603 means that the data is at its end. The
 * TokenTables tests compare the program's own tables with their id enumerators.
 */
#include "xml/Token.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/LogCapture.h"
#include "xml/TokenTableIds.h"
#include "xml/TokenTables.h"

namespace {

// alpha and beta share id 1, so both names read as 1, while writing id 1 gives alpha, the first
// row with it. item matches only in its own namespace unless the token has been given one.
const NLX_TokenEntry kTestTable[] = {
    {L"obj", 0, nullptr}, {L"alpha", 1, nullptr}, {L"beta", 1, nullptr},
    {L"x", 2, nullptr},   {L"item", 3, L"urn:N"}, {nullptr, -1, nullptr},
};

class TestToken : public NLX_Token {
  public:
    const NLX_TokenEntry* GetNameTable() const override { return kTestTable; }
};

// These rows have a namespace, so a value written from this table becomes a qualified name with a
// declared prefix, such as ns0:Green.
const NLX_TokenEntry kColors[] = {
    {L"Red", 1, L"urn:C"}, {L"Green", 2, L"urn:C"}, {nullptr, -1, nullptr}};

class TokenTest : public nlx_test::LogTest {
  protected:
    // Reads the nodes of a bare standard document into ids.
    std::vector<int32_t> Ids(const std::string& data, const wchar_t* tokenNamespace = nullptr) {
        NLX_XmlReader r;
        EXPECT_EQ(r.Open(data, NLX_XML_FORM_STANDARD), 0);
        TestToken t;
        t.SetNamespace(tokenNamespace);
        // The loop stops at the first nonzero status and does not pass it on, so a read error
        // shows here only as a shorter list.
        std::vector<int32_t> ids;
        while (t.ReadNext(r) == 0) ids.push_back(t.Id());
        return ids;
    }
    // Gives body a token already tied to a bare writer and returns the text once the writer is
    // closed. Both are locals of this method, so body must not keep a reference to either.
    std::string Write(const std::function<void(NLX_XmlWriter&, TestToken&)>& body) {
        NLX_XmlWriter w;
        std::string out;
        EXPECT_EQ(w.Open(&out, NLX_XML_FORM_BARE, L""), 0);
        TestToken t;
        t.SetWriter(&w);
        body(w, t);
        EXPECT_EQ(w.Close(), 0);
        return out;
    }
};

// End tags get ids too, so obj appears twice. The plain item gives -1 because its row asks for
// urn:N, p:item gives 3, and the comment gives -1, the same value as an unknown name.
TEST_F(TokenTest, NameMatching) {
    EXPECT_EQ(Ids("<obj><alpha/><beta/><item/><p:item xmlns:p=\"urn:N\"/><!--c--></obj>"),
              (std::vector<int32_t>{0, 1, 1, -1, 3, -1, 0}));
    // the token's namespace replaces every row's own
    EXPECT_EQ(Ids("<obj xmlns=\"urn:T\"><item/></obj>", L"urn:T"), (std::vector<int32_t>{0, 3, 0}));
    std::string out = Write([](NLX_XmlWriter&, TestToken& t) { t.SetElement(1).WriteElement(); });
    EXPECT_EQ(out, "<alpha></alpha>\r\n");
}

TEST_F(TokenTest, TypedTexts) {
    std::string out = Write([](NLX_XmlWriter&, TestToken& t) {
        t.SetElementUInt(2, 255, NLX_TOKEN_UINT_HEX).WriteElement();
        t.SetElementInt(2, -7).WriteElement();
        t.SetElementFloat(2, 0.5f).WriteElement();
        t.SetElementBool(2, false).WriteElement();
        t.SetElementRect(2, NLX_Rect{1, -2, 3, 4}).WriteElement();
        t.SetElementPoint(2, NLX_Point{10, 20}).WriteElement();
        const uint8_t bytes[] = {0x0A, 0xFF};
        t.SetElementHex(2, bytes, 2).WriteElement();
        t.SetElementEnum(2, 9, kColors).WriteElement();
        t.SetElementEnum(2, 2, kColors).WriteElement();
    });
    // The hex form is padded to eight digits and the float gets six decimals. Value 9 has no row
    // in kColors and still writes an element, with question marks after the prefix. The literal
    // escapes them because two question marks followed by a less-than sign form a trigraph.
    EXPECT_EQ(out,
              "<x>0x000000FF</x>\r\n<x>-7</x>\r\n<x>0.500000</x>\r\n"
              "<x>false</x>\r\n<x>1,-2,3,4</x>\r\n<x>10,20</x>\r\n<x>0AFF</x>\r\n"
              "<x xmlns:ns0=\"urn:C\">ns0:?\?\?</x>\r\n"
              "<x xmlns:ns0=\"urn:C\">ns0:Green</x>\r\n");
}

// 3e38 has 39 digits before the point, and six decimals would bring the text to 46 characters, so
// what remains is the first 31 digits without a point.
TEST_F(TokenTest, FloatTextIsCutTo31Characters) {
    TestToken t;
    t.SetElementFloat(2, 3e38f);
    EXPECT_EQ(t.Text().size(), 31u);
    EXPECT_EQ(t.Text().substr(0, 6), L"300000");
}

TEST_F(TokenTest, ReadingNumbers) {
    struct Case {
        std::wstring text;
        NLX_Status status;
        int32_t value;
    };
    // Text that does not start with a number reads as 0, and anything after the number is ignored,
    // both with status 0. Hex digits fill the 32-bit pattern, so 0xFFFFFFFF is -1, while nine
    // digits are too many. 2147483648 is one above INT32_MAX and gives 602.
    const std::vector<Case> cases = {
        {L"010", 0, 10},  // decimal: a leading zero is not octal
        {L"abc", 0, 0},
        {L"0x000000FF", 0, 255},
        {L"0xFFFFFFFF", 0, -1},
        {L" -2147483648", 0, INT32_MIN},
        {L"2147483648", 602, 0},
        {L"0x123456789", 602, 0},
        {L"99999999999999999999999", 602, 0},
        {L"12abc", 0, 12},
    };
    log.ExpectErrors();
    TestToken t;
    for (const Case& c : cases) {
        t.SetElementString(2, c.text);
        // Starting from 99 shows that value is set on failure as well: the rows with 602 expect 0.
        int32_t value = 99;
        EXPECT_EQ(t.GetTextInt(value), c.status) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    uint32_t u = 1;
    t.SetElementString(2, L"-1");
    EXPECT_EQ(t.GetTextUInt(u), 0);
    EXPECT_EQ(u, 0u) << "a negative text is no unsigned number";
    // 4294967296 is 2 to the power of 32, one more than a uint32_t can hold.
    t.SetElementString(2, L"4294967296");
    EXPECT_EQ(t.GetTextUInt(u), 602);

    NLX_Point p;
    t.SetElementString(2, L"10,20");
    EXPECT_EQ(t.GetTextPoint(p), 0);
    EXPECT_EQ(p, (NLX_Point{10, 20}));
    // A point needs both numbers, so one alone gives 201.
    t.SetElementString(2, L"10");
    EXPECT_EQ(t.GetTextPoint(p), 201);
    NLX_Rect r;
    t.SetElementString(2, L"1,-2,3,4");
    EXPECT_EQ(t.GetTextRect(r), 0);
    EXPECT_EQ(r, (NLX_Rect{1, -2, 3, 4}));

    uint8_t bytes[8] = {};
    size_t count = 0;
    // Digits are taken in pairs and in either letter case. Five digits make two bytes, and the odd
    // last one is dropped without an error.
    t.SetElementString(2, L"0aFF1");
    EXPECT_EQ(t.GetTextHex(bytes, 8, &count), 0);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(bytes[0], 0x0A);
    EXPECT_EQ(bytes[1], 0xFF);
    // Unlike the number readers above, which stop quietly at a foreign character, the hex reader
    // reports it.
    t.SetElementString(2, L"0g");
    EXPECT_EQ(t.GetTextHex(bytes, 8), 201);

    std::vector<uint32_t> items;
    // An item that is not a number keeps its place in the list by repeating the value before it,
    // so three items still give three values.
    t.SetElementString(2, L"5 x 7");
    EXPECT_EQ(t.GetTextUIntList(items, NLX_TOKEN_LIST_BLANKS), 0);
    EXPECT_EQ(items, (std::vector<uint32_t>{5, 5, 7}));
    t.SetElementString(2, L"0.25");
    EXPECT_FLOAT_EQ(t.GetTextFloat(), 0.25f);
}

TEST_F(TokenTest, Lists) {
    std::vector<std::wstring> items = {L"a\"b", L"c\\d"};
    // Quoted items are joined by a comma and a blank. Quotes and backslashes inside an item get a
    // backslash in front, which lets ParseList tell them from the quote that ends the item.
    std::wstring text = NLX_Token::FormatList(items, NLX_TOKEN_LIST_QUOTED);
    EXPECT_EQ(text, L"\"a\\\"b\", \"c\\\\d\"");
    std::vector<std::wstring> back;
    NLX_Token::ParseList(text, NLX_TOKEN_LIST_QUOTED, back);
    EXPECT_EQ(back, items);
    // A pair of quotes is one empty item, not an empty list.
    NLX_Token::ParseList(L"\"\"", NLX_TOKEN_LIST_QUOTED, back);
    EXPECT_EQ(back, (std::vector<std::wstring>{L""}));
    // Blanks at the ends and runs of blanks between items make no empty items.
    NLX_Token::ParseList(L" a  b ", NLX_TOKEN_LIST_BLANKS, back);
    EXPECT_EQ(back, (std::vector<std::wstring>{L"a", L"b"}));
    // A list kind of 2 gives an empty text.
    EXPECT_EQ(NLX_Token::FormatList(items, 2), L"");
}

TEST_F(TokenTest, Attributes) {
    NLX_XmlReader r;
    ASSERT_EQ(r.Open("<obj xmlns=\"urn:A\" xmlns:q=\"urn:Q\" b=\"false\" n=\"0x10\" q:v=\"7\" "
                     "l=\"1 x 3\" qn=\"q:Name\" u=\"minutes\"/>",
                     NLX_XML_FORM_STANDARD),
              0);
    TestToken t;
    ASSERT_EQ(t.ReadNext(r), 0);
    bool present = false;
    // The result alone cannot tell a false attribute from a missing one; present can.
    EXPECT_FALSE(t.GetAttributeBool(L"b", nullptr, &present));
    EXPECT_TRUE(present);
    EXPECT_FALSE(t.GetAttributeBool(L"missing", nullptr, &present));
    EXPECT_FALSE(present);
    // A missing attribute is no error. The status is 0 and value is overwritten with 0, so a
    // default stored in it before the call is lost.
    int32_t value = 42;
    EXPECT_EQ(t.GetAttributeInt(L"missing", nullptr, value), 0);
    EXPECT_EQ(value, 0);
    // n has no prefix, yet it is also found under urn:A, the namespace of its element.
    EXPECT_EQ(t.GetAttributeInt(L"n", L"urn:A", value), 0);
    EXPECT_EQ(value, 16);
    EXPECT_EQ(t.GetAttributeInt(L"v", L"urn:Q", value), 0);
    EXPECT_EQ(value, 7);
    // The name as written in the document, prefix included, finds the attribute as well.
    EXPECT_EQ(t.GetAttribute(L"q:v"), L"7");
    std::vector<int32_t> ints;
    // The same rule as for element text: x repeats the 1 before it.
    EXPECT_EQ(t.GetAttributeIntList(L"l", nullptr, NLX_TOKEN_LIST_BLANKS, ints), 0);
    EXPECT_EQ(ints, (std::vector<int32_t>{1, 1, 3}));
    // The prefix inside the value is resolved through the declarations in scope, so q gives urn:Q.
    NLX_XsQName qname = t.GetAttributeQName(L"qn", nullptr);
    EXPECT_TRUE(qname.Equals(L"Name", L"urn:Q"));
    EXPECT_TRUE(t.GetAttributeQName(L"u", nullptr).Equals(L"minutes", L"urn:A"))
        << "no prefix: the default namespace";
    EXPECT_TRUE(t.GetAttributeQName(L"missing", nullptr).Equals(L"", L""));
    int32_t units = 0;
    bool found = false;
    EXPECT_EQ(t.GetAttributeEnum(L"u", nullptr, units, NLX_TimespanUnitNames, &found), 0);
    EXPECT_EQ(units, NLX_TIMESPAN_MINUTES);
    EXPECT_TRUE(found);
    // The text false is no unit name. The status stays 0 and units becomes -1, so a caller has to
    // look at found or at the value.
    EXPECT_EQ(t.GetAttributeEnum(L"b", nullptr, units, NLX_TimespanUnitNames, &found), 0);
    EXPECT_EQ(units, -1);
    EXPECT_FALSE(found);
}

// A failed AddAttribute makes the next WriteElement return the same status and write nothing. That
// WriteElement also clears the status, so attributes added afterwards succeed, and the element
// chosen at the start is still the one written.
TEST_F(TokenTest, StatusLatchStopsTheElement) {
    log.ExpectErrors();
    TestToken t;
    t.SetElement(1);
    EXPECT_EQ(t.AddAttribute(L"a", L"urn:N", L"1"), 102);  // no writer for the prefix
    NLX_XmlWriter w;
    std::string out;
    ASSERT_EQ(w.Open(&out, NLX_XML_FORM_BARE, L""), 0);
    t.SetWriter(&w);
    EXPECT_EQ(t.WriteElement(), 102);
    EXPECT_EQ(out, "");
    // With a writer set, the namespace gets the prefix ns0, which is declared on the element
    // itself.
    EXPECT_EQ(t.AddAttribute(L"a", L"urn:N", L"1"), 0);
    EXPECT_EQ(t.AddNewAttribute(L"b", nullptr, L"2"), 0);
    // AddNewAttribute refuses a name that is already there, and this status does not stop the
    // WriteElement below. SetPlainAttribute replaces the value instead, so b ends up as 4.
    EXPECT_EQ(t.AddNewAttribute(L"b", nullptr, L"3"), 200);
    EXPECT_EQ(t.SetPlainAttribute(L"b", L"4"), 0);
    EXPECT_EQ(t.WriteElement(), 0);
    EXPECT_EQ(out, "<alpha xmlns:ns0=\"urn:N\" ns0:a=\"1\" b=\"4\"></alpha>\r\n");
    // 77 has no row in kTestTable, so the name falls back to question marks and the id is logged.
    EXPECT_STREQ(t.GetNameById(77), L"???");
    EXPECT_TRUE(log.Contains(L"Token - Invalid token identifier specified: 77"));
}

TEST_F(TokenTest, SkipElementCountsNestingAndSkipsComments) {
    NLX_XmlReader r;
    ASSERT_EQ(r.Open("<r><x><x>1</x><x/><y/></x><!--c--><alpha/></r>", NLX_XML_FORM_STANDARD), 0);
    TestToken t;
    ASSERT_EQ(t.ReadNext(r), 0);  // r
    ASSERT_EQ(t.ReadNext(r), 0);  // x
    // The skip runs to the end tag that belongs to the x just read. The inner x elements have the
    // same name, so nesting must be counted: the one with text 1 adds a level and removes it
    // again, and the empty one changes nothing.
    ASSERT_EQ(t.SkipElement(r), 0);
    ASSERT_EQ(t.ReadNext(r), 0);  // comment
    EXPECT_EQ(t.Id(), -1);
    // A comment has no content and no end tag, so nothing more is taken from the reader.
    ASSERT_EQ(t.SkipElement(r), 0);
    ASSERT_EQ(t.ReadNext(r), 0);
    EXPECT_EQ(t.Id(), 1) << "alpha follows the skipped element and comment";
}

TEST_F(TokenTest, ReadEndTagAndTimeValues) {
    log.ExpectErrors();
    NLX_XmlReader r;
    ASSERT_EQ(r.Open("<x>2026/08/24 10:11:12</x><x>P1DT2H</x><alpha>1</alpha><beta/>",
                     NLX_XML_FORM_STANDARD),
              0);
    TestToken t;
    ASSERT_EQ(t.ReadNext(r), 0);
    NLX_Timestamp ts;
    EXPECT_EQ(t.GetTextTimestamp(ts, NLX_TOKEN_TIME_DATE_TIME), 0);
    EXPECT_EQ(ts.hour, 10);
    // 9 is no time form. Neither this failure nor the one on the duration text below may change
    // ts, because the end of the test writes the value read first.
    EXPECT_EQ(t.GetTextTimestamp(ts, 9), 200);
    EXPECT_EQ(t.ReadEndTag(r), 0);
    ASSERT_EQ(t.ReadNext(r), 0);
    NLX_Duration d;
    EXPECT_EQ(t.GetTextDuration(d, 0), 0);
    EXPECT_EQ(d.days, 1);
    EXPECT_EQ(t.GetTextTimestamp(ts, NLX_TOKEN_TIME_DATE_TIME), 201);
    EXPECT_EQ(t.ReadEndElement(r), 0);
    ASSERT_EQ(t.ReadNext(r), 0);  // alpha
    EXPECT_EQ(t.ReadEndTag(r), 0);
    ASSERT_EQ(t.ReadNext(r), 0);  // beta, empty: same id, no end tag to read
    // After an empty element ReadEndElement takes nothing from the reader, so the next read meets
    // the end of the data.
    EXPECT_EQ(t.ReadEndElement(r), 0);
    EXPECT_EQ(t.ReadNext(r), 603);

    std::string out = Write([&](NLX_XmlWriter&, TestToken& w) {
        // The moment was read with slashes and a blank and goes out in the XML Schema form, with T
        // and Z.
        w.SetElementTimestamp(2, ts, NLX_TOKEN_TIME_XS).WriteElement();
        w.SetElementDuration(2, d, 0).WriteElement();
    });
    EXPECT_EQ(out, "<x>2026-08-24T10:11:12Z</x>\r\n<x>P1DT2H</x>\r\n");
}

TEST_F(TokenTest, XopIncludeRoundTrip) {
    const NLX_TokenEntry table[] = {{L"Include", 0, NLX_NAMESPACE_XOP}, {nullptr, -1, nullptr}};
    // A local struct cannot use the function's own array, so the table is passed in through a
    // member. Set it before the token is used, since GetNameTable returns it.
    struct IncludeToken : NLX_Token {
        const NLX_TokenEntry* table;
        const NLX_TokenEntry* GetNameTable() const override { return table; }
    };
    IncludeToken parent;
    parent.table = table;
    NLX_XmlBinaryInclude include;
    include.href = L"cid:part1";
    include.text = L"not written";
    NLX_XmlWriter w;
    std::string out;
    ASSERT_EQ(w.Open(&out, NLX_XML_FORM_BARE, L""), 0);
    parent.SetElement(0);
    ASSERT_EQ(include.Write(w, parent), 0);
    // With href set, the text member does not reach the output. The row's namespace is declared as
    // the default one, so the element needs no prefix and the reading token finds the row again.
    EXPECT_EQ(out,
              "<Include xmlns=\"http://www.w3.org/2004/08/xop/include\" href=\"cid:part1\">"
              "</Include>\r\n");

    NLX_XmlReader r;
    ASSERT_EQ(r.Open(out, NLX_XML_FORM_STANDARD), 0);
    IncludeToken reading;
    reading.table = table;
    ASSERT_EQ(reading.ReadNext(r), 0);
    NLX_XmlBinaryInclude back;
    ASSERT_EQ(back.Read(r, reading), 0);
    EXPECT_EQ(back.href, L"cid:part1");
}

// Walks each table up to its null name and compares the rows passed with the listed count. The
// closing row must have id -1, and the rows before it carry no namespace.
TEST(TokenTables, RowCounts) {
    struct Count {
        const wchar_t* name;
        const NLX_TokenEntry* table;
        size_t rows;
    };
    const Count counts[] = {
#include "TokenTableCounts.inc"
    };
    // The same number stands in the next test, so adding a table means changing both.
    EXPECT_EQ(std::size(counts), 95u);
    for (const Count& c : counts) {
        size_t rows = 0;
        while (c.table[rows].name != nullptr) {
            EXPECT_EQ(c.table[rows].ns, nullptr) << c.name;
            ++rows;
        }
        EXPECT_EQ(c.table[rows].id, -1) << c.name;
        EXPECT_EQ(rows, c.rows) << c.name;
    }
}

// Every table's id enumeration against the table: each enumerator has the
// id of the row it is named after, and every row has its enumerator.
TEST(TokenTables, EachIdEnumeratorNamesItsRow) {
    using nlx_test::NamedId;
    using nlx_test::TableIds;
// The # operator makes a narrow literal of the name, and joining it to the empty wide literal
// makes the result wide. ids is the alias declared inside the lambda below, so the same row text
// picks the enumerator of its own table.
#define NLX_TOKEN_ROW(name, id) {L"" #name, ids::name},
// The lambda gives each table a block of its own in which the alias ids can be declared, and it is
// called at once to yield the list. GetNameTable runs on a temporary token, so the array it
// returns must outlive that token.
#define NLX_TOKEN_TABLE(suffix, ...)                                \
    {L"NLX_Token" #suffix, NLX_Token##suffix().GetNameTable(), [] { \
         namespace ids = NLX_Token##suffix##Id;                     \
         return std::vector<NamedId>{__VA_ARGS__};                  \
     }()},
    const TableIds tables[] = {
#include "xml/TokenTables.inc"
    };
#undef NLX_TOKEN_TABLE
#undef NLX_TOKEN_ROW
    EXPECT_EQ(std::size(tables), 95u);
    for (const TableIds& t : tables) {
        size_t rows = 0;
        while (t.table[rows].name != nullptr) ++rows;
        EXPECT_EQ(t.ids.size(), rows) << t.className;
        for (const NamedId& named : t.ids) {
            // The search ends at the null name if nothing matches, so the assertion has to come
            // before the ids are compared. Building a wstring makes the search compare characters;
            // two plain pointers would compare addresses.
            const NLX_TokenEntry* row = t.table;
            while (row->name != nullptr && std::wstring(row->name) != named.name) ++row;
            ASSERT_NE(row->name, nullptr) << t.className << " " << named.name;
            EXPECT_EQ(row->id, named.id) << t.className << " " << named.name;
        }
    }
    // ids that are not row positions, and an id two rows share
    EXPECT_EQ(NLX_TokenConfigId::quillarbor, 8);
    EXPECT_EQ(NLX_TokenCommunicationsId::transportpassthrough, 58);
}

// transportrtsp and transportpassthrough both read as 58, but asking for the name of 58 gives only
// transportpassthrough.
TEST(TokenTables, SharedIdsReadBothAndWriteTheFirst) {
    NLX_TokenCommunications communications;
    EXPECT_STREQ(communications.GetNameById(58), L"transportpassthrough");
    NLX_TokenDockBarState dockBar;
    EXPECT_STREQ(dockBar.GetNameById(12), L"sizehorz");
    NLX_XmlReader r;
    ASSERT_EQ(
        r.Open("<transportrtsp/><transportpassthrough/><snmprocommunity/>", NLX_XML_FORM_STANDARD),
        0);
    std::vector<int32_t> ids;
    while (communications.ReadNext(r) == 0) ids.push_back(communications.Id());
    EXPECT_EQ(ids, (std::vector<int32_t>{58, 58, 41}));
    NLX_TokenConfig config;
    EXPECT_STREQ(config.GetNameById(8), L"quillarbor");
    NLX_TokenUser user;
    NLX_TokenUserPassword password;
    // The same name has id 2 in one table and 0 in the other, so an id has a meaning only together
    // with its table.
    EXPECT_EQ(user.FindEntryById(2)->name, std::wstring(L"password"));
    EXPECT_EQ(password.FindEntryById(0)->name, std::wstring(L"password"));
}

}  // namespace

TEST_F(TokenTest, XmlSchemaBooleansAndEnumerationAttributes) {
    NLX_XmlReader r;
    ASSERT_EQ(r.Open("<obj t=\"true\" o=\"1\" f=\"false\" z=\"0\" u=\"TRUE\" s=\" 1 \" e=\"Green\" "
                     "g=\"Blue\"><x> 1 </x><x>0</x><x>yes</x><x>true</x></obj>",
                     NLX_XML_FORM_STANDARD),
              0);
    TestToken t;
    ASSERT_EQ(t.ReadNext(r), 0);
    struct Case {
        const wchar_t* name;
        bool value;
    };
    // Only true and 1 count as true, with blanks around them allowed; TRUE does not. present
    // starts as the opposite of what is expected, so a call that left it untouched would fail.
    for (const Case& c : {Case{L"t", true}, Case{L"o", true}, Case{L"f", false}, Case{L"z", false},
                          Case{L"u", false}, Case{L"s", true}, Case{L"missing", false}}) {
        bool present = !c.value;
        EXPECT_EQ(t.GetAttributeXsBool(c.name, nullptr, &present), c.value) << c.name;
        EXPECT_EQ(present, c.value) << c.name << ": false counts as absent";
    }
    // the configuration files' reader still takes only "true"
    EXPECT_FALSE(t.GetAttributeBool(L"o", nullptr));
    int32_t value = 0;
    bool found = false;
    const NLX_TokenEntry plain[] = {
        {L"Red", 0, nullptr}, {L"Green", 1, nullptr}, {nullptr, -1, nullptr}};
    EXPECT_EQ(t.GetAttributeEnum(L"e", nullptr, value, plain, &found), 0);
    EXPECT_EQ(value, 1);
    EXPECT_TRUE(found);
    EXPECT_EQ(t.GetAttributeEnum(L"g", nullptr, value, plain, &found), 0);
    EXPECT_EQ(value, -1);
    EXPECT_FALSE(found);
    std::vector<bool> texts;
    // The loop ends at the end tag of obj, whose id is 0. Each x has to be closed inside the loop,
    // or its end tag, which also has id 2, would add another entry.
    while (t.ReadNext(r) == 0 && t.Id() == 2) {
        texts.push_back(t.IsTextXsTrue());
        ASSERT_EQ(t.ReadEndElement(r), 0);
    }
    EXPECT_EQ(texts, (std::vector<bool>{true, false, false, true}));

    std::string out = Write([&](NLX_XmlWriter&, TestToken& w) {
        w.SetElement(1);
        EXPECT_EQ(w.AddAttributeEnum(L"a", nullptr, 1, plain), 0);
        // 7 has no row, yet the call succeeds and question marks are written. These rows have no
        // namespace, so no prefix is declared.
        EXPECT_EQ(w.AddAttributeEnum(L"b", nullptr, 7, plain), 0);
        w.WriteElement();
    });
    EXPECT_EQ(out, "<alpha a=\"Green\" b=\"???\"></alpha>\r\n");
}

TEST_F(TokenTest, EndTagMayFollowComments) {
    NLX_XmlReader r;
    ASSERT_EQ(
        r.Open("<x>1<!--a--><!--b--></x><alpha>2<!--c--><beta/></alpha>", NLX_XML_FORM_STANDARD),
        0);
    TestToken t;
    ASSERT_EQ(t.ReadNext(r), 0);
    // Both comments are passed over to reach the end tag. In alpha the node after the comment is
    // beta, which gives 602.
    EXPECT_EQ(t.ReadEndElement(r), 0);
    ASSERT_EQ(t.ReadNext(r), 0);
    log.ExpectErrors();
    EXPECT_EQ(t.ReadEndElement(r), 602) << "an element is no end tag, comments or not";
}

TEST_F(TokenTest, VersionsReadBackInTheFormTheirLengthGives) {
    log.ExpectErrors();
    NLX_Version dated;
    dated.major = 3;
    dated.minor = 10;
    dated.build = 0;
    dated.suffix = NLX_VERSION_SUFFIX_RELEASE_PACKED;
    // The text shows these as 2026/08/24 09:30:00; the 1 after the day does not appear in it.
    dated.date = NLX_Timestamp{2026, 8, 24, 1, 9, 30, 0, 0};
    NLX_Version plain = dated;
    // A version whose date is invalid is written without one, as 3.10.0.r.
    plain.date.Invalidate();
    // At 16 characters this is twice as long as plain, and it must still read back as a version
    // without a date.
    NLX_Version wide = plain;
    wide.major = 100;
    wide.minor = 100;
    wide.build = 100;
    wide.suffix = NLX_VERSION_SUFFIX_BETA;
    const std::string out = Write([&](NLX_XmlWriter&, TestToken& t) {
        for (const NLX_Version* v : {&dated, &plain, &wide})
            t.SetElementVersion(2, *v).WriteElement();
    });
    EXPECT_EQ(out,
              "<x>3.10.0.r 2026/08/24 09:30:00</x>\r\n<x>3.10.0.r</x>\r\n"
              "<x>100.100.100.beta</x>\r\n");

    // After the three written versions come an empty text, one of 41 characters, where a dated
    // version such as the first takes 28, and one without numbers.
    const std::string in =
        out + "<x></x><x>1.2.3.r 2026/08/24 09:30:00 and then more</x><x>a.b</x>";
    NLX_XmlReader r;
    ASSERT_EQ(r.Open(in, NLX_XML_FORM_STANDARD), 0);
    TestToken t;
    for (const NLX_Version* expected : {&dated, &plain, &wide}) {
        ASSERT_EQ(t.ReadNext(r), 0);
        NLX_Version read;
        EXPECT_EQ(t.GetTextVersion(read), 0);
        EXPECT_EQ(read, *expected);
        EXPECT_EQ(t.ReadEndTag(r), 0);
    }
    // The empty text and the overlong one are both refused.
    for (NLX_Status status : {NLX_STATUS_INVALID_CALL, NLX_STATUS_INVALID_CALL}) {
        ASSERT_EQ(t.ReadNext(r), 0);
        NLX_Version read;
        EXPECT_EQ(t.GetTextVersion(read), status);
        EXPECT_EQ(t.ReadEndTag(r), 0);
    }
    ASSERT_EQ(t.ReadNext(r), 0);
    // a.b has a dot but no numbers, which must leave the version invalid.
    NLX_Version read;
    t.GetTextVersion(read);
    EXPECT_FALSE(read.IsValid());
}
