/*
 * Keeps one configuration element as a flat list of XML nodes and writes it back in the same
 * order. Read takes the start tag and the nodes up to the matching end tag. Write rebuilds the
 * start tag from the base's id and name plus the other stored attributes, then replays the nodes.
 * No tree is built: the nesting follows from the order of start and end nodes.
 */
#include "deviceprops/DevicePropertiesElementTree.h"

#include <new>

namespace {

// The attribute names that the base owns.
bool IsBaseAttribute(const std::wstring& name) {
    return name == L"id" || name == L"name";
}

}  // namespace

NLX_DevicePropertiesElementTree::NLX_DevicePropertiesElementTree(const std::wstring& element)
    : m_element(element) {
    m_start.SetName(element);
}

NLX_DevicePropertiesBase* NLX_DevicePropertiesElementTree::Clone() const {
    return new (std::nothrow) NLX_DevicePropertiesElementTree(*this);
}

NLX_DefaultIdAndNamePrefixes NLX_DevicePropertiesElementTree::GetDefaultIdAndNamePrefixes() const {
    return NLX_DefaultPrefixesForElement(m_element);
}

NLX_Status NLX_DevicePropertiesElementTree::Read(NLX_XmlReader& reader, NLX_Token& start) {
    ReadAttributes(start);
    NLX_XmlElement head = start.Element();
    std::vector<NLX_XmlElement> nodes;
    // An element that was read as empty has no inner nodes to fetch, so the list stays empty.
    if (head.Kind() == NLX_XML_NODE_START) {
        // nesting is counted, so a child of the same name does not end the tree
        for (size_t depth = 1;;) {
            NLX_XmlElement node;
            NLX_Status status = reader.ReadNode(node);
            if (status != NLX_STATUS_OK)
                return NLX_FAIL(status);
            if (node.Kind() == NLX_XML_NODE_START)
                ++depth;
            // With a single child, depth goes 1, 2, 1, 0: the child's end node is stored, while
            // the element's own end tag stops the loop and is not.
            if (node.Kind() == NLX_XML_NODE_END && --depth == 0)
                break;
            node.SetScope(nullptr);
            nodes.push_back(std::move(node));
        }
    }
    // The members are replaced only here, so a read that fails part way keeps the earlier start
    // tag and nodes, although ReadAttributes has run by then.
    head.SetScope(nullptr);
    m_start = std::move(head);
    m_nodes = std::move(nodes);
    SetModified(false);
    return NLX_STATUS_OK;
}

NLX_Status NLX_DevicePropertiesElementTree::Write(NLX_XmlWriter& writer) {
    NLX_XmlElement head;
    head.Set(m_element, m_start.Text());
    head.SetKind(NLX_XML_NODE_START);
    if (!GetId().empty())
        head.SetAttribute(L"id", GetId());
    if (!GetName().empty())
        head.SetAttribute(L"name", GetName());
    for (const NLX_XmlAttribute& attribute : m_start.Attributes()) {
        // The base's id and name may have changed since the read; copying the stored ones would
        // bring the old values back.
        if (!IsBaseAttribute(attribute.name))
            head.SetAttribute(attribute.name, attribute.value);
    }
    NLX_Status status = writer.WriteStartElement(head);
    for (size_t i = 0; status == NLX_STATUS_OK && i < m_nodes.size(); ++i) {
        const NLX_XmlElement& node = m_nodes[i];
        switch (node.Kind()) {
            case NLX_XML_NODE_START:
                // a leaf goes out whole, on one line, as the groups write theirs
                if (i + 1 < m_nodes.size() && m_nodes[i + 1].Kind() == NLX_XML_NODE_END) {
                    status = writer.WriteElement(node);
                    // The leaf's end node is already covered; replaying it would close the parent
                    // instead.
                    ++i;
                } else {
                    status = writer.WriteStartElement(node);
                }
                break;
            case NLX_XML_NODE_END:
                status = writer.WriteEndElement();
                break;
            default:  // empty elements and comments
                status = writer.WriteElement(node);
                break;
        }
    }
    if (status == NLX_STATUS_OK)
        status = writer.WriteEndElement();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    SetModified(false);
    return NLX_STATUS_OK;
}
