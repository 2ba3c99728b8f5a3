// Documents exchanged with other XML tools: what the writer produces passes
// xmllint, and what xmllint and Python's xml.etree write reads correctly.

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "xml/XmlTestUtil.h"
#include "xml/XmlWriter.h"

namespace {

using nlx_test::ReadAllNodes;
using nlx_test::RunProgram;

// Keeps a folder for the documents of one test, since xmllint is given them as file paths. The
// test framework builds a new fixture for each test, so names need to differ only within a test.
class OtherToolsTest : public nlx_test::LogTest {
  protected:
    std::string Save(const std::string& name, const std::string& data) {
        std::string path = folder / name;
        // Binary mode keeps the writer's \r\n as it is. The unnamed stream is closed at the end of
        // the statement, so the data is in the file before a program is started on it.
        std::ofstream(path, std::ios::binary) << data;
        return path;
    }
    nlx_test::TempFolder folder;
};

TEST_F(OtherToolsTest, WrittenFilesPassXmllint) {
    for (NLX_XmlDocumentForm form : {1, 2, 3}) {
        NLX_XmlWriter w;
        std::string out;
        ASSERT_EQ(w.Open(&out, form, L""), 0);
        NLX_XmlElement e;
        e.Set(L"r", L"");
        // Both kinds of quotes, markup characters and the internal no-break space in one value:
        // left unescaped, several of them would break the attribute or the document.
        e.SetAttribute(L"q", L"\"'<&>\x11");
        ASSERT_EQ(w.WriteStartElement(e, L"urn:R"), 0);
        e.Set(L"t", L"&<>\"'\x11\u00E9\u4E2D");
        ASSERT_EQ(w.WriteElement(e, L"urn:T"), 0);
        e.Set(L"n", L"");
        e.SetKind(NLX_XML_NODE_EMPTY);
        // Written without a namespace, so it takes the root's default and not the one its sibling
        // t declared for itself.
        ASSERT_EQ(w.WriteElement(e), 0);
        e.Set(L"", L" comment ");
        e.SetKind(NLX_XML_NODE_COMMENT);
        ASSERT_EQ(w.WriteElement(e), 0);
        ASSERT_EQ(w.WriteEndElement(), 0);
        ASSERT_EQ(w.Close(), 0);
        // the internal declaration is a processing instruction xmllint accepts
        EXPECT_EQ(RunProgram({"xmllint", "--noout", Save("w.xml", out)}), 0) << out;
    }
}

// Every random document the writer produces (control characters, U+FFFE,
// edge blanks and non-ASCII in texts and attributes) passes xmllint.
TEST_F(OtherToolsTest, RandomDocumentsPassXmllint) {
    std::mt19937 random(11);
    // All files go to a single xmllint run, so each needs its own name and must still exist when
    // the loop is done.
    std::vector<std::string> args = {"xmllint", "--noout"};
    for (int i = 0; i < 50; ++i) {
        std::vector<NLX_XmlElement> expected;
        std::string body = nlx_test::RandomDocument(random, expected);
        // A random body can hold several top-level elements and has no declaration, while a
        // well-formed document needs exactly one root; hence the wrapping r.
        args.push_back(Save("random" + std::to_string(i) + ".xml",
                            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r>" + body + "</r>"));
    }
    std::string output;
    EXPECT_EQ(RunProgram(args, &output), 0) << output;
}

TEST_F(OtherToolsTest, ReadsWhatXmllintAndPythonWrite) {
    std::string source =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- made elsewhere -->\n"
        "<r xmlns=\"urn:R\" a=\"1 &amp; 2\"><t>Z&#252;rich &#160;x</t><e/></r>\n";
    std::string formatted;
    // Reformatting adds indentation and turns the character references into UTF-8 bytes, so the
    // reader meets both in one document.
    ASSERT_EQ(RunProgram({"xmllint", "--format", Save("in.xml", source)}, &formatted), 0);
    std::string python;
    ASSERT_EQ(RunProgram({"python3", "-c",
                          "import sys, xml.etree.ElementTree as ET\n"
                          "r = ET.Element('{urn:R}r', a='1 & 2')\n"
                          "ET.SubElement(r, '{urn:R}t').text = 'Z\\u00fcrich \\u00a0x'\n"
                          "ET.SubElement(r, '{urn:R}e')\n"
                          "ET.register_namespace('', 'urn:R')\n"
                          "sys.stdout.buffer.write(ET.tostring(r, encoding='UTF-8', "
                          "xml_declaration=True))\n"},
                         &python),
              0);
    for (const std::string& data : {formatted, python}) {
        NLX_XmlReader r;
        ASSERT_EQ(r.Open(data, NLX_XML_FORM_STANDARD), 0) << data;
        std::vector<NLX_XmlElement> nodes;
        ASSERT_EQ(ReadAllNodes(r, nodes), 603) << data;
        std::vector<NLX_XmlElement> elements;
        // The comment before the root is in xmllint's output but not in Python's; without it the
        // indexes below fit both.
        for (const auto& node : nodes) {
            if (node.Kind() != NLX_XML_NODE_COMMENT)
                elements.push_back(node);
        }
        // The start of r, the start and end of t, e, and the end of r. The self-closed e is a
        // single node of kind EMPTY with no end tag after it.
        ASSERT_EQ(elements.size(), 5u) << data;
        EXPECT_TRUE(elements[0].NameMatches(L"r", L"urn:R")) << data;
        EXPECT_EQ(*elements[0].FindAttribute(L"a", nullptr), L"1 & 2");
        EXPECT_TRUE(elements[1].NameMatches(L"t", L"urn:R"));
        // a no-break space, by reference or as UTF-8, is the same text
        std::wstring text = elements[1].Text();
        for (wchar_t& c : text) {
            if (c == 0xA0)
                c = 0x11;
        }
        EXPECT_EQ(text, L"Z\u00FCrich \x11x") << data;
        EXPECT_EQ(elements[3].Kind(), NLX_XML_NODE_EMPTY);
    }
}

}  // namespace
