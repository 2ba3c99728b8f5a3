/*
 * These tests drive the XML writer into a string, compare the result byte for byte, and in many
 * cases hand it to the reader to see that the same nodes come back. Element builds the nodes and
 * the fixture's Bare wraps a test body in Open and Close. A status of 0 is success; ReadAllNodes
 * stops on any other status, so the 603 expected from it is how the reader reports the end of a
 * document, not a failure. Tests that provoke failing calls announce this to the captured log
 * first.
 */
#include "xml/XmlWriter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/Clock.h"
#include "core/Version.h"
#include "support/LogCapture.h"
#include "xml/XmlTestUtil.h"

namespace {

using nlx_test::ReadAllNodes;

// The kind stays NONE for ordinary elements, because the choice between WriteStartElement and
// WriteElement already decides whether the end tag follows at once. COMMENT and EMPTY are passed
// for nodes that are written in another shape.
NLX_XmlElement Element(const std::wstring& name, const std::wstring& text = L"",
                       NLX_XmlNodeKind kind = NLX_XML_NODE_NONE) {
    NLX_XmlElement e;
    e.Set(name, text);
    e.SetKind(kind);
    return e;
}

class XmlWriterTest : public nlx_test::LogTest {
  protected:
    // A bare document written with the given options.
    std::string Bare(uint32_t options, const std::function<void(NLX_XmlWriter&)>& body) {
        // The writer fills the string through the pointer given to Open, so the string has to live
        // until Close. The statuses of calls inside the body are not checked here; a failed write
        // shows only when the caller compares the text.
        NLX_XmlWriter w;
        w.SetOptions(options);
        std::string out;
        EXPECT_EQ(w.Open(&out, NLX_XML_FORM_BARE, L""), 0);
        body(w);
        EXPECT_EQ(w.Close(), 0);
        return out;
    }
};

TEST_F(XmlWriterTest, InternalDocumentIsByteExactAndReadsBack) {
    // Fixes the current time, so that the filedate element has a predictable value.
    NLX_TestClock clock;  // 2026-01-01 00:00:00 UTC
    // This text has 28 characters; the softwareversion element below shows it padded with 8 blanks
    // to 36, the fixed width that is also checked for the program's own version at the end.
    NLX_SetXmlSoftwareVersion(L"3.10.0.r 2026/08/24 00:00:00");
    std::string out;
    NLX_XmlWriter w;
    ASSERT_EQ(w.Open(&out, NLX_XML_FORM_NONE, L""), 0);
    ASSERT_EQ(w.WriteElement(Element(L"a", L"x & y")), 0);
    ASSERT_EQ(w.Close(), 0);
    EXPECT_EQ(out,
              "<?KVX internal XML format version 1.0?>\r\n"
              "<kvx>\r\n"
              "   <softwareversion>3.10.0.r 2026/08/24 00:00:00        </softwareversion>\r\n"
              "   <filedate>2026/01/01 00:00:00</filedate>\r\n"
              "   <a>x &amp; y</a>\r\n"
              "</kvx>\r\n");

    // Opened without a stated form, the reader has to recognize the internal 1.0 form from the
    // first line.
    NLX_XmlReader r;
    ASSERT_EQ(r.Open(out, NLX_XML_FORM_NONE), 0);
    EXPECT_EQ(r.Form(), NLX_XML_FORM_INTERNAL_10);
    EXPECT_EQ(r.VersionText(), NLX_XmlSoftwareVersion());
    EXPECT_EQ(r.FileDate().year, 2026);
    NLX_XmlElement e;
    // Open has already consumed softwareversion and filedate, so the first node delivered is the
    // document's own element.
    ASSERT_EQ(r.ReadNode(e), 0);
    EXPECT_EQ(e.Name(), L"a");
    EXPECT_EQ(e.Text(), L"x & y");
    ASSERT_EQ(r.ReadNode(e), 0);
    EXPECT_EQ(e.Kind(), NLX_XML_NODE_END);
    EXPECT_EQ(r.Close(), 0);
    // The version text outlasts the writer that used it, so it is reset here; otherwise later
    // tests in the same process would write it too.
    NLX_SetXmlSoftwareVersion(L"");
    std::wstring own;
    ASSERT_EQ(NLX_Version().ToFixedString(own, NLX_FORMAT_VERSION_DATE), 0);
    EXPECT_EQ(NLX_XmlSoftwareVersion(), own) << "the program's own version by default";
    EXPECT_EQ(own.size(), 36u);
}

TEST_F(XmlWriterTest, FirstLinesByForm) {
    struct Case {
        NLX_XmlDocumentForm form;
        std::string first;
    };
    for (const Case& c :
         std::vector<Case>{{2, "<?KVX internal XML format version 1.1?>\r\nextra\r\n<kvx>\r\n"},
                           {3, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\nextra\r\n"},
                           {4, "extra\r\n"}}) {
        std::string out;
        NLX_XmlWriter w;
        ASSERT_EQ(w.Open(&out, c.form, L"extra"), 0);
        // Compared before any Close, so Open itself must have written these lines. The extra text
        // belongs after the declaration and, in the internal form, before the kvx root.
        EXPECT_EQ(out.substr(0, c.first.size()), c.first);
    }
    log.ExpectErrors();
    std::string out;
    NLX_XmlWriter w;
    // A form number beyond those used above and a missing output string are both refused with
    // status 200.
    EXPECT_EQ(w.Open(&out, 5, L""), 200);
    EXPECT_EQ(w.Open(nullptr, 1, L""), 200);
}

TEST_F(XmlWriterTest, EscapesAndEncodes) {
    std::wstring text = L"&<>\"'\x11\u00E9";
    text += static_cast<wchar_t>(0x1F600);
    std::string out = Bare(0, [&](NLX_XmlWriter& w) {
        NLX_XmlElement e = Element(L"a", text);
        e.SetAttribute(L"v", L"\"&'");
        w.WriteElement(e);
    });
    EXPECT_EQ(out,
              "<a v=\"&quot;&amp;&apos;\">&amp;&lt;&gt;&quot;&apos;&#160;\xC3\xA9\xF0\x9F\x98\x80"
              "</a>\r\n");
}

TEST_F(XmlWriterTest, NestingIndentationAndSelfClose) {
    std::string out = Bare(0, [](NLX_XmlWriter& w) {
        w.WriteStartElement(Element(L"r"));
        w.WriteElement(Element(L"a"));
        NLX_XmlElement comment = Element(L"", L" c ", NLX_XML_NODE_COMMENT);
        w.WriteElement(comment);
        w.WriteStartElement(Element(L"b", L"t"));
        w.WriteElement(Element(L"e", L"", NLX_XML_NODE_EMPTY));
        w.WriteEndElement();
        w.WriteEndElement();
    });
    // Each level indents by three blanks. A comment gets neither indentation nor a line end, so
    // the indentation of b follows it on the same line, and the text of b stays directly behind
    // its start tag.
    EXPECT_EQ(out, "<r>\r\n   <a></a>\r\n<!-- c -->   <b>t\r\n      <e />\r\n   </b>\r\n</r>\r\n");
    // Without this option the same element is written as a start and an end tag; only the kind
    // EMPTY closes itself regardless.
    EXPECT_EQ(
        Bare(NLX_XML_WRITER_SELF_CLOSE, [](NLX_XmlWriter& w) { w.WriteElement(Element(L"a")); }),
        "<a />\r\n");
    EXPECT_EQ(Bare(NLX_XML_WRITER_COMPACT,
                   [](NLX_XmlWriter& w) {
                       w.WriteStartElement(Element(L"r"));
                       w.WriteElement(Element(L"a", L"1"));
                       w.WriteEndElement();
                   }),
              "<r><a>1</a></r>");
    log.ExpectErrors();
    NLX_XmlWriter w;
    std::string buffer;
    ASSERT_EQ(w.Open(&buffer, NLX_XML_FORM_BARE, L""), 0);
    // No element is open, so there is no name to close and the call fails with 201.
    EXPECT_EQ(w.WriteEndElement(), 201);
}

TEST_F(XmlWriterTest, NamespacesAndPrefixes) {
    std::string out = Bare(0, [](NLX_XmlWriter& w) {
        std::wstring p1, p2, p3;
        // Asked for before the root is written, so that the root can declare ns0; the attribute
        // below names that prefix literally. The same URI gives the same prefix again, and xml
        // needs no declaration.
        w.PrefixFor(L"urn:P", p1);
        w.PrefixFor(L"urn:P", p2);
        w.PrefixFor(NLX_NAMESPACE_XML, p3);
        EXPECT_EQ(p1, L"ns0");
        EXPECT_EQ(p2, L"ns0");
        EXPECT_EQ(p3, L"xml");
        NLX_XmlElement root = Element(L"r");
        root.SetAttribute(L"ns0:a", L"1");
        w.WriteStartElement(root, L"urn:A");
        w.WriteElement(Element(L"same"), L"urn:A");
        w.WriteElement(Element(L"other"), L"urn:B");
        w.WriteElement(Element(L"inherits"));
        w.WriteElement(Element(L"prefixed"), L"urn:P");
        w.WriteEndElement();
    });
    // An xmlns appears only where the default namespace changes: same repeats the root's, inherits
    // names none, and prefixed uses the ns0 already declared. The change made by other ends with
    // that element.
    EXPECT_EQ(out,
              "<r xmlns=\"urn:A\" xmlns:ns0=\"urn:P\" ns0:a=\"1\">\r\n"
              "   <same></same>\r\n"
              "   <other xmlns=\"urn:B\"></other>\r\n"
              "   <inherits></inherits>\r\n"
              "   <ns0:prefixed></ns0:prefixed>\r\n"
              "</r>\r\n");
    NLX_XmlReader r;
    ASSERT_EQ(r.Open(out, NLX_XML_FORM_STANDARD), 0);
    std::vector<NLX_XmlElement> nodes;
    ASSERT_EQ(ReadAllNodes(r, nodes), 603);
    // Node 0 opens r and each child then gives a start and an end, so indexes 2, 4, 6 and 8 are
    // end tags, which carry the namespace of their element too.
    EXPECT_EQ(nodes[2].Namespace(), L"urn:A");
    EXPECT_EQ(nodes[4].Namespace(), L"urn:B");
    EXPECT_EQ(nodes[6].Namespace(), L"urn:A");
    EXPECT_EQ(nodes[8].Namespace(), L"urn:P");
}

TEST_F(XmlWriterTest, NoBreakSpaceSurvivesRounds) {
    // Split in two because b is a hexadecimal digit: in one literal, \x11b would be read as a
    // single character.
    std::wstring text =
        L"a\x11"
        L"b";
    // Each round writes what the previous one read, so a reference escaped twice or a changed
    // character would show in the next output.
    for (int round = 0; round < 3; ++round) {
        std::string out = Bare(0, [&](NLX_XmlWriter& w) { w.WriteElement(Element(L"a", text)); });
        EXPECT_EQ(out, "<a>a&#160;b</a>\r\n");
        NLX_XmlReader r;
        ASSERT_EQ(r.Open(out, NLX_XML_FORM_STANDARD), 0);
        NLX_XmlElement e;
        ASSERT_EQ(r.ReadNode(e), 0);
        text = e.Text();
    }
    EXPECT_EQ(text,
              L"a\x11"
              L"b");
}

// Random trees go through writer and reader unchanged, texts with blanks
// at either end included; characters XML cannot carry come back as U+FFFD.
TEST_F(XmlWriterTest, RandomTreesRoundTrip) {
    // A fixed seed gives the same trees on every run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int iteration = 0; iteration < 50; ++iteration) {
        std::vector<NLX_XmlElement> expected;
        std::string out = nlx_test::RandomDocument(random, expected);
        NLX_XmlReader r;
        ASSERT_EQ(r.Open(out, NLX_XML_FORM_STANDARD), 0);
        std::vector<NLX_XmlElement> nodes;
        ASSERT_EQ(ReadAllNodes(r, nodes), 603) << out;
        size_t k = 0;
        for (const NLX_XmlElement& node : nodes) {
            // In the list an END directly follows the START of its own element, and the reader
            // returns such a pair together. An end tag met at any other place therefore closes an
            // element begun with WriteStartElement. With a, b, /b expected and a, b, /b, /a read,
            // the last one meets k = 3 and is skipped.
            if (node.Kind() == NLX_XML_NODE_END &&
                (k >= expected.size() || expected[k].Kind() != NLX_XML_NODE_END)) {
                continue;  // end tags of elements left open are not in the list
            }
            ASSERT_LT(k, expected.size());
            EXPECT_EQ(node.Name(), expected[k].Name());
            EXPECT_EQ(node.Text(), expected[k].Text()) << out;
            EXPECT_EQ(node.Kind(), expected[k].Kind());
            ASSERT_EQ(node.Attributes().size(), expected[k].Attributes().size());
            for (size_t a = 0; a < node.Attributes().size(); ++a) {
                EXPECT_EQ(node.Attributes()[a].name, expected[k].Attributes()[a].name);
                EXPECT_EQ(node.Attributes()[a].value, expected[k].Attributes()[a].value);
            }
            ++k;
        }
        // Catches nodes missing at the end, which the loop over the read nodes cannot notice.
        EXPECT_EQ(k, expected.size());
    }
}

// Blanks and other white space at the ends of a text are written as
// references, so that the reader, which removes raw white space there,
// gives the text back; what old files hold raw is still removed.
TEST_F(XmlWriterTest, EdgeWhiteSpaceIsWrittenAsReferences) {
    std::string out = Bare(0, [&](NLX_XmlWriter& w) {
        w.WriteElement(Element(L"a", L" two  words "));
        w.WriteElement(Element(L"b", L"\t\r\n"));
        w.WriteStartElement(Element(L"c", L"x "));
        w.WriteEndElement();
    });
    // Only the ends are written as references; the two blanks inside the first text stay raw. The
    // line break after the reference in c is layout, which the reader drops.
    EXPECT_EQ(out, "<a>&#32;two  words&#32;</a>\r\n<b>&#9;&#13;&#10;</b>\r\n<c>x&#32;\r\n</c>\r\n");
    struct Case {
        std::string data;
        std::wstring a, b;
    };
    // Trimming stops at a reference: in the second document the raw blanks around b's content go,
    // but both &#32; remain and give blank, x, blank. Blanks inside CDATA are kept likewise.
    const Case cases[] = {
        {out, L" two  words ", L"\t\r\n"},
        // raw white space at the ends is removed, as in files of old
        {"<a>  two  words  </a><b> &#32;x&#32; \r\n </b>", L"two  words", L" x "},
        {"<a><![CDATA[ x ]]> </a><b>\r\n</b>", L" x ", L""},
    };
    for (const Case& c : cases) {
        NLX_XmlReader r;
        ASSERT_EQ(r.Open(c.data, NLX_XML_FORM_STANDARD), 0);
        std::vector<NLX_XmlElement> nodes;
        ASSERT_EQ(ReadAllNodes(r, nodes), 603) << c.data;
        ASSERT_GE(nodes.size(), 4u);
        EXPECT_EQ(nodes[0].Text(), c.a) << c.data;
        EXPECT_EQ(nodes[2].Text(), c.b) << c.data;
    }
}

TEST_F(XmlWriterTest, CharactersXmlCannotCarryBecomeReplacements) {
    std::string out = Bare(0, [&](NLX_XmlWriter& w) {
        NLX_XmlElement e = Element(L"a", L"x\x01\x1F\uFFFE\uFFFFy\x11");
        e.SetAttribute(L"v", L"\x08\x0B");
        w.WriteElement(e);
    });
    // Each forbidden character becomes one U+FFFD (EF BF BD), four in the text and two in the
    // attribute. \x11 is a control character as well but stands for the no-break space, so it is
    // not replaced.
    EXPECT_EQ(out,
              "<a v=\"\xEF\xBF\xBD\xEF\xBF\xBD\">x\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF"
              "\xBDy&#160;</a>\r\n");
}

}  // namespace
