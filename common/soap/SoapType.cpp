/*
 * Captures an element's text, its inner nodes and the prefix bindings around it, and writes them
 * out again through a parent token. Read flattens the nested scopes into one list of bindings and
 * keeps the nodes in document order, without the element's own closing tag. Write replays that
 * list and declares on the outer element only the prefixes that UsesPrefix finds. The placeholder
 * type adds a plain copy of the text.
 */
#include "soap/SoapType.h"

#include <cwctype>

#include "core/SourceFile.h"

namespace {

// Looks for the prefix followed by a colon where no name character comes before it. With prefix
// "tt", the text "a tt:Door" matches, but "att:Door" and "tt1:Door" do not. Other text of that
// shape matches too, which costs no more than a spare declaration.
bool Mentions(const std::wstring& text, const std::wstring& prefix) {
    for (size_t at = text.find(prefix); at != std::wstring::npos; at = text.find(prefix, at + 1)) {
        bool starts = at == 0 || !(iswalnum(text[at - 1]) || text[at - 1] == L'_' ||
                                   text[at - 1] == L'-' || text[at - 1] == L'.');
        if (starts && at + prefix.size() < text.size() && text[at + prefix.size()] == L':') {
            return true;
        }
    }
    return false;
}

bool IsStart(const NLX_XmlElement& node) {
    return node.Kind() == NLX_XML_NODE_START || node.Kind() == NLX_XML_NODE_EMPTY;
}

}  // namespace

void NLX_SoapXmlContent::Clear() {
    m_text.clear();
    m_defaultNamespace.clear();
    m_bindings.clear();
    m_nodes.clear();
}

NLX_Status NLX_SoapXmlContent::Read(NLX_XmlReader& reader, const NLX_Token& parent) {
    Clear();
    const NLX_XmlElement& element = parent.Element();
    m_text = element.Text();
    // the prefixes in force at the element, nearest declaration first
    for (const NLX_XmlNamespaceScope* scope = element.Scope(); scope != nullptr;
         scope = scope->Parent()) {
        for (const auto& [prefix, uri] : scope->Declarations()) {
            bool known = false;
            for (const auto& binding : m_bindings) known = known || binding.first == prefix;
            // An outer declaration of a prefix already bound is shadowed by the inner one, so it
            // is dropped.
            if (!known)
                m_bindings.emplace_back(prefix, uri);
        }
    }
    NLX_DefaultNamespaceOf(element.Scope(), m_defaultNamespace);
    // An empty element has no end tag, so reading on would swallow the nodes after it.
    if (element.Kind() != NLX_XML_NODE_START)
        return 0;
    // Depth counts the open elements, the captured one included: a child's start tag makes it 2,
    // the child's end tag 1, and the element's own end tag 0, which ends the loop without being
    // stored.
    for (size_t depth = 1;;) {
        NLX_XmlElement node;
        NLX_Status status = reader.ReadNode(node);
        if (status != 0)
            return NLX_FAIL(status);
        if (node.Kind() == NLX_XML_NODE_START)
            ++depth;
        if (node.Kind() == NLX_XML_NODE_END && --depth == 0)
            return 0;
        node.SetScope(nullptr);  // the reader's scopes end with the document
        m_nodes.push_back(std::move(node));
    }
}

bool NLX_SoapXmlContent::UsesPrefix(const std::wstring& prefix) const {
    if (Mentions(m_text, prefix))
        return true;
    for (const NLX_XmlElement& node : m_nodes) {
        if (Mentions(node.Name(), prefix) || Mentions(node.Text(), prefix))
            return true;
        for (const NLX_XmlAttribute& attribute : node.Attributes()) {
            if (Mentions(attribute.name, prefix) || Mentions(attribute.value, prefix))
                return true;
        }
    }
    return false;
}

NLX_Status NLX_SoapXmlContent::Write(NLX_XmlWriter& writer, NLX_Token& parent) const {
    parent.SetWriter(&writer);
    parent.Element().SetText(m_text);
    for (const auto& [prefix, uri] : m_bindings) {
        // The prefix xml is bound by the XML standard itself and needs no declaration.
        if (prefix == L"xml" || !UsesPrefix(prefix))
            continue;
        NLX_Status status = parent.SetPlainAttribute((L"xmlns:" + prefix).c_str(), uri);
        if (status != 0)
            return NLX_FAIL(status);
    }
    NLX_Status status = m_nodes.empty() ? parent.WriteElement() : parent.WriteStartElement();
    if (status != 0)
        return NLX_FAIL(status);
    if (m_nodes.empty())
        return 0;
    size_t depth = 0;
    for (const NLX_XmlElement& captured : m_nodes) {
        // Works on a copy, since xmlns may be added below and the captured nodes are const here.
        NLX_XmlElement node = captured;
        // a top-level child without prefix keeps the default namespace it had
        if (depth == 0 && IsStart(node) && node.Name().find(L':') == std::wstring::npos &&
            node.AttributeValue(L"xmlns") == nullptr) {
            node.SetAttribute(L"xmlns", m_defaultNamespace);
        }
        switch (node.Kind()) {
            case NLX_XML_NODE_START:
                ++depth;
                status = writer.WriteStartElement(node);
                break;
            case NLX_XML_NODE_END:
                --depth;
                status = writer.WriteEndElement();
                break;
            default:
                status = writer.WriteElement(node);
                break;
        }
        if (status != 0)
            return NLX_FAIL(status);
    }
    status = parent.WriteEndElement();
    return status == 0 ? 0 : NLX_FAIL(status);
}

NLX_Status NLX_SoapPlaceholderType::Read(NLX_XmlReader& reader, NLX_Token& parent) {
    // Write goes by content, so a change to text alone does not reach the output.
    text = parent.Text();
    NLX_Status status = content.Read(reader, parent);
    return status == 0 ? 0 : NLX_FAIL(status);
}

NLX_Status NLX_SoapPlaceholderType::Write(NLX_XmlWriter& writer, NLX_Token& parent) {
    NLX_Status status = content.Write(writer, parent);
    return status == 0 ? 0 : NLX_FAIL(status);
}
