#pragma once
// The interface every WS-* and ONVIF type reads and writes itself through,
// and a captured element content that such types keep to write back whole.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/SourceFile.h"
#include "core/Status.h"
#include "xml/Token.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

class NLX_SoapType {
  public:
    virtual ~NLX_SoapType() = default;
    // Called after the parent token has read this type's start tag; reads up
    // to and including the element's end tag.
    virtual NLX_Status Read(NLX_XmlReader& reader, NLX_Token& parent) = 0;
    // Called with the parent token's current element set to this type's
    // element; writes the whole element.
    virtual NLX_Status Write(NLX_XmlWriter& writer, NLX_Token& parent) = 0;
};

// A fresh object replaces the one held and reads the element.
template <class T>
NLX_Status NLX_SoapReadReplacing(std::unique_ptr<T>& slot, NLX_XmlReader& reader,
                                 NLX_Token& token) {
    slot = std::make_unique<T>();
    NLX_Status status = slot->Read(reader, token);
    return status == 0 ? 0 : NLX_FAIL(status);
}

// A fresh object is appended and reads the element.
template <class T>
NLX_Status NLX_SoapReadAppending(std::vector<std::unique_ptr<T>>& items, NLX_XmlReader& reader,
                                 NLX_Token& token) {
    items.push_back(std::make_unique<T>());
    NLX_Status status = items.back()->Read(reader, token);
    return status == 0 ? 0 : NLX_FAIL(status);
}

// Writes the object as element 'id' of the token, if there is one.
template <class T>
NLX_Status NLX_SoapWriteIfPresent(T* item, NLX_XmlWriter& writer, NLX_Token& token, int32_t id) {
    if (item == nullptr)
        return 0;
    token.SetElement(id);
    NLX_Status status = item->Write(writer, token);
    return status == 0 ? 0 : NLX_FAIL(status);
}

// The text and child elements of one element as read, kept apart from the
// reader: names stay as written and every namespace prefix the content uses
// is declared again when it is written, so QName texts (topic expressions)
// and foreign child elements (reference parameters) come out as they came in.
class NLX_SoapXmlContent {
  public:
    // The parent token holds the element's start tag.
    NLX_Status Read(NLX_XmlReader& reader, const NLX_Token& parent);
    // Writes the parent token's current element with the content.
    NLX_Status Write(NLX_XmlWriter& writer, NLX_Token& parent) const;
    void Clear();

    const std::wstring& Text() const { return m_text; }
    bool HasChildren() const { return !m_nodes.empty(); }

  private:
    bool UsesPrefix(const std::wstring& prefix) const;

    std::wstring m_text;
    std::wstring m_defaultNamespace;
    std::vector<std::pair<std::wstring, std::wstring>> m_bindings;  // prefix, URI
    std::vector<NLX_XmlElement> m_nodes;
};

// An element of the types whose content is not modelled: the own text is
// kept, and the whole content is written back as it was read.
class NLX_SoapPlaceholderType : public NLX_SoapType {
  public:
    NLX_Status Read(NLX_XmlReader& reader, NLX_Token& parent) override;
    NLX_Status Write(NLX_XmlWriter& writer, NLX_Token& parent) override;

    std::wstring text;
    NLX_SoapXmlContent content;
};
