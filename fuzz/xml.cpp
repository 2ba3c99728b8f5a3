// The XML reader over every document form: the first byte picks the form the
// reader assumes, the rest is the document. A standard document read whole
// is written back and read again: the same elements, attributes and texts.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "xml/XmlReader.h"
#include "xml/XmlText.h"
#include "xml/XmlWriter.h"

namespace {

struct Node {
    NLX_XmlNodeKind kind;
    std::wstring name;
    std::wstring text;
    std::vector<NLX_XmlAttribute> attributes;
};

std::wstring Trimmed(const std::wstring& text) {
    const auto blank = [](wchar_t c) {
        return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n';
    };
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && blank(text[begin])) ++begin;
    while (end > begin && blank(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

// Every node up to the end or the first failure; an empty element counts as
// its start and end, comments are left out.
NLX_Status ReadAll(std::string_view data, NLX_XmlDocumentForm form, std::vector<Node>& nodes) {
    NLX_XmlReader reader;
    NLX_Status status = reader.Open(data, form);
    nlx_fuzz::CheckStatus(status, "Open");
    if (status != NLX_STATUS_OK)
        return status;
    for (;;) {
        NLX_XmlElement element;
        status = reader.ReadNode(element);
        nlx_fuzz::CheckStatus(status, "ReadNode");
        if (status != NLX_STATUS_OK)
            break;
        if (element.Kind() == NLX_XML_NODE_COMMENT)
            continue;
        const bool empty = element.Kind() == NLX_XML_NODE_EMPTY;
        nodes.push_back({empty ? NLX_XML_NODE_START : element.Kind(), element.Name(),
                         Trimmed(element.Text()), element.Attributes()});
        if (empty)
            nodes.push_back({NLX_XML_NODE_END, element.Name(), L"", {}});
    }
    if (status != NLX_STATUS_FILE_END_OF_FILE)
        return status;
    status = reader.Close();
    nlx_fuzz::CheckStatus(status, "Close");
    return status;
}

// The writer puts U+FFFD for a character XML cannot carry (a control, a
// lone surrogate): what is read back has it there. The reader's no-break
// space code is written as its reference and read back as itself.
std::wstring AsWritten(const std::wstring& text) {
    std::wstring out = text;
    for (size_t i = 0; i < out.size(); ++i) {
        const uint32_t c = static_cast<uint32_t>(out[i]);
        const bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < out.size() &&
                          static_cast<uint32_t>(out[i + 1]) >= 0xDC00 &&
                          static_cast<uint32_t>(out[i + 1]) <= 0xDFFF;
        if (pair)
            ++i;
        else if (!NLX_XmlIsChar(c) && c != static_cast<uint32_t>(NLX_XML_NO_BREAK_SPACE))
            out[i] = static_cast<wchar_t>(0xFFFD);
    }
    return out;
}

std::vector<Node> AsWritten(const std::vector<Node>& nodes) {
    std::vector<Node> out = nodes;
    for (Node& node : out) {
        node.name = AsWritten(node.name);
        node.text = Trimmed(AsWritten(node.text));
        for (NLX_XmlAttribute& attribute : node.attributes) {
            attribute.name = AsWritten(attribute.name);
            attribute.value = AsWritten(attribute.value);
        }
    }
    return out;
}

bool Same(const std::vector<Node>& a, const std::vector<Node>& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].kind != b[i].kind || a[i].name != b[i].name || a[i].text != b[i].text ||
            a[i].attributes.size() != b[i].attributes.size())
            return false;
        for (size_t k = 0; k < a[i].attributes.size(); ++k)
            if (a[i].attributes[k].name != b[i].attributes[k].name ||
                a[i].attributes[k].value != b[i].attributes[k].value)
                return false;
    }
    return true;
}

// For the report of a finding: the nodes, one a line, with every character
// outside printable ASCII as its code.
std::string Shown(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char code[16];
            std::snprintf(code, sizeof code, "\\u{%X}", static_cast<unsigned>(c));
            out += code;
        }
    }
    return out;
}

void Print(const char* title, const std::vector<Node>& nodes) {
    std::fprintf(stderr, "%s\n", title);
    for (const Node& node : nodes) {
        std::fprintf(stderr, "  %d <%s> text \"%s\"", node.kind, Shown(node.name).c_str(),
                     Shown(node.text).c_str());
        for (const NLX_XmlAttribute& attribute : node.attributes)
            std::fprintf(stderr, " %s=\"%s\"", Shown(attribute.name).c_str(),
                         Shown(attribute.value).c_str());
        std::fprintf(stderr, "\n");
    }
}

// A crossed end tag ends a document early (by design): only a document whose
// elements all closed is written back.
bool Balanced(const std::vector<Node>& nodes) {
    int depth = 0;
    for (const Node& node : nodes) depth += node.kind == NLX_XML_NODE_END ? -1 : 1;
    return depth == 0;
}

// The reader takes references and any byte in a name ("<&gt;/>"); the writer
// writes names as they stand. Names of XML name characters are written back.
bool PlainName(const std::wstring& name) {
    if (name.empty())
        return false;
    for (wchar_t c : name) {
        const bool plain = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') ||
                           (c >= L'0' && c <= L'9') || c == L'_' || c == L'-' || c == L'.' ||
                           c == L':' || c >= 0x80;
        if (!plain)
            return false;
    }
    return true;
}

bool PlainNames(const std::vector<Node>& nodes) {
    for (const Node& node : nodes) {
        if (!PlainName(node.name))
            return false;
        for (const NLX_XmlAttribute& attribute : node.attributes)
            if (!PlainName(attribute.name))
                return false;
    }
    return true;
}

void CheckRoundTrip(const std::vector<Node>& nodes) {
    if (nodes.empty() || !Balanced(nodes) || !PlainNames(nodes))
        return;
    std::string written;
    NLX_XmlWriter writer;
    writer.SetOptions(NLX_XML_WRITER_COMPACT | NLX_XML_WRITER_NO_NAMESPACES);
    if (writer.Open(&written, NLX_XML_FORM_STANDARD, L"") != NLX_STATUS_OK)
        return;
    for (const Node& node : nodes) {
        if (node.kind == NLX_XML_NODE_END) {
            nlx_fuzz::Require(writer.WriteEndElement() == NLX_STATUS_OK, "end tag written");
            continue;
        }
        NLX_XmlElement element;
        element.Set(node.name, node.text);
        element.SetKind(NLX_XML_NODE_START);
        for (const NLX_XmlAttribute& attribute : node.attributes)
            element.SetAttribute(attribute.name, attribute.value);
        nlx_fuzz::Require(writer.WriteStartElement(element) == NLX_STATUS_OK, "start tag written");
    }
    nlx_fuzz::Require(writer.Close() == NLX_STATUS_OK, "document closed");
    std::vector<Node> again;
    nlx_fuzz::Require(ReadAll(written, NLX_XML_FORM_STANDARD, again) == NLX_STATUS_OK,
                      "what was written reads again");
    const std::vector<Node> expected = AsWritten(nodes);
    if (!Same(expected, again)) {
        Print("read:", expected);
        Print("written and read again:", again);
        std::fprintf(stderr, "written: %s\n", written.c_str());
    }
    nlx_fuzz::Require(Same(expected, again), "what was written reads again the same");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const NLX_XmlDocumentForm form = static_cast<NLX_XmlDocumentForm>(data[0] % 4);
    const std::string document(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<Node> nodes;
    const NLX_Status status = ReadAll(document, form, nodes);
    if (status == NLX_STATUS_OK && form == NLX_XML_FORM_STANDARD)
        CheckRoundTrip(nodes);
    return 0;
}
