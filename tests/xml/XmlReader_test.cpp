/*
 * Feeds short documents to the reader and checks the nodes, texts, namespaces and status numbers
 * that come back. Open looks at the declaration, and for the internal forms also reads the header
 * elements; after that ReadNode hands out one node at a time until it returns 603 at the end or an
 * error. Start tags carry the text and attributes, and end tags and comments are nodes of their
 * own. Most tests collect the nodes through ReadAll, so a status of 603 there means that reading
 * reached the end of the document.
 */
#include "xml/XmlReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/LogCapture.h"
#include "xml/XmlTestUtil.h"

namespace {

using nlx_test::ReadAllNodes;

class XmlReaderTest : public nlx_test::LogTest {
  protected:
    // Opens standard XML without declaration and reads every node.
    NLX_Status ReadAll(const std::string& data, std::vector<NLX_XmlElement>& nodes) {
        // A new reader for each call, so that no scopes, limits or position carry over from the
        // call before. As a member it stays alive while the test looks at the nodes.
        reader = std::make_unique<NLX_XmlReader>();
        NLX_Status status = reader->Open(data, NLX_XML_FORM_STANDARD);
        if (status != 0)
            return status;
        // A status from Open is returned before this point, so nodes then stays as the caller
        // passed it.
        return ReadAllNodes(*reader, nodes);
    }
    std::unique_ptr<NLX_XmlReader> reader;
};

TEST_F(XmlReaderTest, OpensByDeclaration) {
    struct Case {
        std::string data;
        NLX_XmlDocumentForm defaultForm;
        NLX_Status status;
        NLX_XmlDocumentForm form;
    };
    const std::string header =
        "<kvx><softwareversion>3.10.0.r</softwareversion>"
        "<filedate>2026/08/24 10:11:12</filedate>";
    // The forms are 1 and 2 for the internal versions 1.0 and 1.1, and 3 for standard XML. A
    // document without a declaration is taken only if the default form is 3, and an XML
    // declaration without an encoding is treated the same way. The internal forms need the kvx
    // root and a file date with a time. Several documents that open are never closed, because Open
    // reads no further than the header.
    const std::vector<Case> cases = {
        {"  \xEF\xBB\xBF<?KVX internal XML format version 1.1?><kvx><softwareversion>v"
         "</softwareversion><filedate>2026/08/24 10:11:12</filedate><filename>f.xml</filename>",
         0, 0, 2},
        {"\xEF\xBB\xBF <?KVX internal XML format version 1.1?>" + header, 0, 602, 0},
        {"<?KVX internal XML format version 1.0?>" + header, 0, 0, 1},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>", 0, 0, 3},
        {"<?xml version='1.0' encoding='UTF-8'?><a/>", 0, 0, 3},
        {"<a/>", 3, 0, 3},
        {"<a/>", 0, 602, 0},
        {"<?xml version=\"1.0\"?><a/>", 3, 0, 3},
        {"<?xml version=\"1.0\"?><a/>", 0, 602, 0},
        {"<?KVX internal XML format version 1.0?><kvx><softwareversion>v</softwareversion>"
         "<filedate>2026/08/24</filedate>",
         0, 602, 1},
        {"<?KVX internal XML format version 1.0?><root/>", 0, 602, 1},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE a [<!ENTITY e SYSTEM "
         "\"file:///etc/passwd\">]><a>&e;</a>",
         0, 602, 3},
    };
    for (const Case& c : cases) {
        if (c.status != 0)
            log.ExpectErrors();
        NLX_XmlReader r;
        EXPECT_EQ(r.Open(c.data, c.defaultForm), c.status) << c.data;
        // The form is compared only where Open succeeds.
        if (c.status == 0) {
            EXPECT_EQ(r.Form(), c.form) << c.data;
        }
    }
}

TEST_F(XmlReaderTest, InternalHeaderValues) {
    std::string data =
        "<?KVX internal XML format version 1.1?>\r\n<kvx>\r\n"
        "   <softwareversion>3.10.0.r 2026/08/24 00:00:00</softwareversion>\r\n"
        "   <filedate>2026/08/24 10:11:12</filedate>\r\n   <filename>cam.xml</filename>\r\n"
        "   <a>1</a>\r\n</kvx>\r\nrest";
    NLX_XmlReader r;
    ASSERT_EQ(r.Open(data, 0), 0);
    // The text keeps its 28 characters and is filled up with blanks to 36.
    EXPECT_EQ(r.VersionText(), L"3.10.0.r 2026/08/24 00:00:00        ");
    EXPECT_EQ(r.FileDate().year, 2026);
    EXPECT_EQ(r.FileDate().second, 12);
    EXPECT_EQ(r.FileName(), L"cam.xml");
    NLX_XmlElement e;
    // Open has already consumed the header elements, so the first node handed out is a.
    ASSERT_EQ(r.ReadNode(e), 0);
    EXPECT_EQ(e.Name(), L"a");
    ASSERT_EQ(r.ReadNode(e), 0);
    // Close takes the end tag of kvx, which leaves Position just behind it.
    ASSERT_EQ(r.Close(), 0);
    // the rest of the data is the caller's
    EXPECT_EQ(data.substr(r.Position()), "\r\nrest");
}

TEST_F(XmlReaderTest, TextAttributesAndKinds) {
    std::vector<NLX_XmlElement> nodes;
    EXPECT_EQ(ReadAll("<a>  x &amp; y  </a><b c='d' e=\"&lt;&gt;&quot;&apos;\"/><f /><g></g>"
                      "<!-- note - -- -->",
                      nodes),
              603);
    ASSERT_EQ(nodes.size(), 7u);
    // Text loses the white space at its ends before it is compared, and references are decoded.
    EXPECT_EQ(nodes[0].Text(), L"x & y");
    EXPECT_EQ(nodes[0].Kind(), NLX_XML_NODE_START);
    EXPECT_EQ(nodes[1].Kind(), NLX_XML_NODE_END);
    EXPECT_EQ(nodes[2].Kind(), NLX_XML_NODE_EMPTY);
    ASSERT_EQ(nodes[2].Attributes().size(), 2u);
    EXPECT_EQ(*nodes[2].AttributeValue(L"c"), L"d");
    EXPECT_EQ(*nodes[2].AttributeValue(L"e"), L"<>\"'");
    EXPECT_EQ(nodes[3].Kind(), NLX_XML_NODE_EMPTY);
    EXPECT_EQ(nodes[3].Name(), L"f");
    // A start tag followed directly by its end tag gives two nodes, unlike the short form f above,
    // which gives a single empty node.
    EXPECT_EQ(nodes[4].Kind(), NLX_XML_NODE_START);
    EXPECT_EQ(nodes[4].Text(), L"");
    EXPECT_EQ(nodes[5].Kind(), NLX_XML_NODE_END);
    EXPECT_EQ(nodes[6].Kind(), NLX_XML_NODE_COMMENT);
    // Comment text keeps its blanks, and double hyphens inside it are accepted.
    EXPECT_EQ(nodes[6].Text(), L" note - -- ");
}

TEST_F(XmlReaderTest, CharacterReferencesAndUtf8) {
    std::vector<NLX_XmlElement> nodes;
    ASSERT_EQ(ReadAll("<a>Z\xC3\xBCrich &#160;&#xA0;&nbsp; &#233;&#x1F600;&bogus;</a>", nodes),
              603);
    std::wstring expected = L"Z\u00FCrich ";
    // The three spellings of the no-break space each become the character 0x11, while an entity
    // with an unknown name stays in the text as it was written.
    expected += L"\x11\x11\x11 \u00E9";
    // The cast puts the code point into a single wchar_t, which needs a wchar_t wider than 16
    // bits.
    expected += static_cast<wchar_t>(0x1F600);
    expected += L"&bogus;";
    EXPECT_EQ(nodes[0].Text(), expected);
}

TEST_F(XmlReaderTest, SyntaxErrors) {
    struct Case {
        std::string data;
        NLX_Status status;
    };
    // 105 comes from a broken UTF-8 sequence and from a comment that never ends, and 201 from an
    // end tag with nothing open. Text after a child element is refused, as are character 0 and a
    // number above 0x10FFFF. The name amx is an error although bogus in the test above is kept as
    // text.
    const std::vector<Case> cases = {
        {"<a>x &amx; y</a>", 602}, {"<a xmlns:=\"urn:x\"/>", 602},
        {"<a>x<b/>y</a>", 602},    {"<a>\xC3</a>", 105},
        {"<a><!-- open", 105},     {"<a 1b=\"c\"/>", 602},
        {"<a>&#0;</a>", 602},      {"<a>&#x110000;</a>", 602},
        {"<a>&#12</a>", 602},      {"</>", 602},
        {"<a/></a>", 201},         {"<a><![CDATA[x</a>", 602},
        {"<a/><?pi x", 602},       {"<a b \"c\"/>", 602},
        {"<a b= />", 602},         {"<a b=\"c/>", 602},
    };
    log.ExpectErrors();
    for (const Case& c : cases) {
        std::vector<NLX_XmlElement> nodes;
        EXPECT_EQ(ReadAll(c.data, nodes), c.status) << c.data;
    }
    EXPECT_TRUE(log.Contains(L"XML empty namespace prefix for namespace 'urn:x'"));
}

// Well-formed XML as other makers' devices write it: CDATA sections as text,
// white space around "=", ">" in attribute values, comments and processing
// instructions between elements.
TEST_F(XmlReaderTest, ReadsWhatOtherWritersProduce) {
    std::vector<NLX_XmlElement> nodes;
    ASSERT_EQ(ReadAll("<?xml-stylesheet href=\"s.xsl\"?>\r\n<a b = \"x>y\" c\t=\n'1'>"
                      "<![CDATA[<not & a tag>]]> and <![CDATA[]]>more</a>\n<?pi x?><!-- c -->"
                      "<d><e/><?pi?></d><f><![CDATA[ edge ]]></f>",
                      nodes),
              603);
    // Processing instructions give no node. The eight are a and its end, the comment, d, e, the
    // end of d, and f with its end.
    ASSERT_EQ(nodes.size(), 8u);
    // Text inside a CDATA section is taken as it stands and joined with the text around it; the
    // empty section adds nothing.
    EXPECT_EQ(nodes[0].Text(), L"<not & a tag> and more");
    ASSERT_EQ(nodes[0].Attributes().size(), 2u);
    EXPECT_EQ(*nodes[0].AttributeValue(L"b"), L"x>y");
    EXPECT_EQ(*nodes[0].AttributeValue(L"c"), L"1");
    EXPECT_EQ(nodes[1].Kind(), NLX_XML_NODE_END);
    EXPECT_EQ(nodes[2].Kind(), NLX_XML_NODE_COMMENT);
    EXPECT_EQ(nodes[3].Name(), L"d");
    EXPECT_EQ(nodes[4].Kind(), NLX_XML_NODE_EMPTY);
    EXPECT_EQ(nodes[5].Kind(), NLX_XML_NODE_END);
    // Blanks inside a CDATA section are kept, while those at the ends of ordinary text are cut.
    EXPECT_EQ(nodes[6].Text(), L" edge ");
}

// An end tag that closes another element than the last one opened ends the
// document there: it is not handed out, and nothing after it is read.
TEST_F(XmlReaderTest, CrossedEndTagEndsTheDocument) {
    struct Case {
        std::string data;
        size_t nodes;
    };
    // In the third row the blank in the end tag of a is accepted, so a, b, the end of a, and c
    // come out before the mismatch. The last row shows that the prefix counts as part of the name.
    const Case cases[] = {
        {"<a></b>", 1},
        {"<a><b></a></b>", 2},
        {"<a><b/></a ><c></a>", 4},
        {"<p:a xmlns:p=\"urn:x\"></a>", 1},
    };
    log.ExpectErrors();
    for (const Case& c : cases) {
        std::vector<NLX_XmlElement> nodes;
        // The status is the same as at a regular end, so only the number of nodes shows where
        // reading stopped.
        EXPECT_EQ(ReadAll(c.data, nodes), 603) << c.data;
        EXPECT_EQ(nodes.size(), c.nodes) << c.data;
    }
}

// XML has no NUL character: one in a name, a value or a text, raw or as a
// reference, makes the document invalid instead of a name or text that is
// cut short where it is used or written again.
TEST_F(XmlReaderTest, ANulCharacterIsRefusedWhereverItStands) {
    using namespace std::string_literals;
    // The s suffix keeps the whole literal; built from a plain literal, the string would end at
    // its first NUL.
    const std::string cases[] = {
        "<dns\0\0hostname></dnshostname>"s, "<a b=\"x\0y\"></a>"s, "<a>b/\x14\0\0</a>"s,
        "<a><![CDATA[x\0y]]></a>"s,         "<a>x&#0;y</a>"s,      "<a>x&#x0;y</a>"s,
    };
    log.ExpectErrors();
    for (const std::string& data : cases) {
        std::vector<NLX_XmlElement> nodes;
        EXPECT_EQ(ReadAll(data, nodes), NLX_STATUS_FILE_INVALID_FORMAT) << nodes.size();
    }
}

TEST_F(XmlReaderTest, ARepeatedAttributeIsRefused) {
    log.ExpectErrors();
    // xfil and fil are different names, so eM is the repeated one in the first document.
    for (const char* data : {"<Q xfil=\"A\" eM=\"\" fil=\"A\" eM=\"\"/>", "<a b='1' b='1'></a>"}) {
        std::vector<NLX_XmlElement> nodes;
        EXPECT_EQ(ReadAll(data, nodes), NLX_STATUS_FILE_INVALID_FORMAT) << data;
    }
    EXPECT_TRUE(log.Contains(L"XML attribute 'eM' repeated in one start tag"));
    // The same local name under two prefixes is two attributes (the whole
    // document read: 603 at its end).
    std::vector<NLX_XmlElement> nodes;
    EXPECT_EQ(ReadAll("<a xmlns:x='u' xmlns:y='v' x:b='1' y:b='2' b='3'></a>", nodes), 603);
    ASSERT_FALSE(nodes.empty());
    // The two namespace declarations count as attributes too, next to x:b, y:b and b.
    EXPECT_EQ(nodes[0].Attributes().size(), 5u);
}

TEST_F(XmlReaderTest, DepthAndSizeAreBounded) {
    log.ExpectErrors();
    std::string deep;
    for (int i = 0; i < 300; ++i) deep += "<a>";
    std::vector<NLX_XmlElement> nodes;
    EXPECT_EQ(ReadAll(deep, nodes), 602);
    // The limit counts open elements: that many start tags are handed out, and the next one fails.
    EXPECT_EQ(nodes.size(), NLX_XML_MAX_DEPTH);

    NLX_XmlReader r;
    // The second limit is in bytes. The document has 24, and Open still succeeds because the size
    // is checked while reading.
    r.SetLimits(4, 16);
    ASSERT_EQ(r.Open("<a><b>0123456789</b></a>", NLX_XML_FORM_STANDARD), 0);
    nodes.clear();
    EXPECT_EQ(ReadAllNodes(r, nodes), 602);
    EXPECT_TRUE(log.Contains(L"XML document larger than 16 bytes"));
}

TEST_F(XmlReaderTest, NamespaceScopes) {
    std::vector<NLX_XmlElement> nodes;
    ASSERT_EQ(ReadAll("<r xmlns=\"urn:A\" xmlns:p=\"urn:P\"><c xmlns=\"urn:B\"><p:x/></c><d/>"
                      "<e xmlns=\"\"/><p:f xmlns:p=\"urn:Q\"/><p:g/><h q:a=\"1\" a=\"2\"/></r>",
                      nodes),
              603);
    EXPECT_EQ(nodes[0].Namespace(), L"urn:A");
    EXPECT_EQ(nodes[1].Namespace(), L"urn:B");
    EXPECT_EQ(nodes[2].Namespace(), L"urn:P");
    EXPECT_EQ(nodes[4].Namespace(), L"urn:A");  // d
    EXPECT_EQ(nodes[5].Namespace(), L"urn:A");  // empty default does not override
    // The inner declaration of p holds for this element only; p:g after it is back in urn:P.
    EXPECT_EQ(nodes[6].Namespace(), L"urn:Q");
    EXPECT_EQ(nodes[7].Namespace(), L"urn:P");
    EXPECT_TRUE(nodes[7].NameMatches(L"g", L"urn:P"));
    // The last node is the end tag of r, which resolves to the same name and namespace as its
    // start tag.
    EXPECT_TRUE(nodes[0].SameName(nodes.back()));
    // an unprefixed attribute matches no namespace and its element's
    EXPECT_EQ(*nodes[8].FindAttribute(L"a", L"urn:A"), L"2");
    EXPECT_EQ(*nodes[8].FindAttribute(L"a", nullptr), L"1");  // undeclared prefix q: none
}

TEST_F(XmlReaderTest, PeekGivesTheSameNodeOnce) {
    NLX_XmlReader r;
    ASSERT_EQ(r.Open("<r><p:a xmlns:p=\"urn:P\"><p:b/></p:a></r>", NLX_XML_FORM_STANDARD), 0);
    NLX_XmlElement e, peeked;
    ASSERT_EQ(r.ReadNode(e), 0);
    ASSERT_EQ(r.PeekNode(peeked), 0);
    ASSERT_EQ(r.ReadNode(e), 0);  // declares p once: a second declaration would be 201
    EXPECT_EQ(e.Name(), L"p:a");
    EXPECT_EQ(e.Scope(), peeked.Scope());
    EXPECT_EQ(e.Namespace(), L"urn:P");
    std::vector<NLX_XmlElement> rest;
    EXPECT_EQ(ReadAllNodes(r, rest), 603);
    // The child p:b and the end tags of p:a and r remain.
    ASSERT_EQ(rest.size(), 3u);
    EXPECT_EQ(rest[0].Namespace(), L"urn:P") << "the child is inside the scope of p:a";
}

TEST_F(XmlReaderTest, ReadSimpleElement) {
    log.ExpectErrors();
    NLX_XmlReader r;
    ASSERT_EQ(r.Open("<a>1</a><b>2</c>", NLX_XML_FORM_STANDARD), 0);
    std::wstring text;
    EXPECT_EQ(r.ReadSimpleElement(L"a", text), 0);
    EXPECT_EQ(text, L"1");
    // The end tag c does not close b. Here that is an error and not a quiet end of the document,
    // and the text is emptied although the 2 came before the wrong tag.
    EXPECT_EQ(r.ReadSimpleElement(L"b", text), 602);
    EXPECT_EQ(text, L"");
}

}  // namespace
