#pragma once
// XML namespaces: the published URIs the SOAP and ONVIF classes use, the
// stack of namespace scopes that follows the open elements of a document,
// the prefix handler of the writer and the XML Schema QName value.

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/Status.h"

// Name-table rows point to these; namespaces are compared by text.
inline constexpr wchar_t NLX_NAMESPACE_SOAP12[] = L"http://www.w3.org/2003/05/soap-envelope";
inline constexpr wchar_t NLX_NAMESPACE_XMLMIME[] = L"http://www.w3.org/2005/05/xmlmime";
inline constexpr wchar_t NLX_NAMESPACE_XOP[] = L"http://www.w3.org/2004/08/xop/include";
inline constexpr wchar_t NLX_NAMESPACE_XSD[] = L"http://www.w3.org/2001/XMLSchema";
inline constexpr wchar_t NLX_NAMESPACE_DSIG[] = L"http://www.w3.org/2000/09/xmldsig#";
inline constexpr wchar_t NLX_NAMESPACE_XML[] = L"http://www.w3.org/XML/1998/namespace";
inline constexpr wchar_t NLX_NAMESPACE_WSA[] = L"http://www.w3.org/2005/08/addressing";
inline constexpr wchar_t NLX_NAMESPACE_WSA_2004[] =
    L"http://schemas.xmlsoap.org/ws/2004/08/addressing";
inline constexpr wchar_t NLX_NAMESPACE_WSD[] = L"http://schemas.xmlsoap.org/ws/2005/04/discovery";
inline constexpr wchar_t NLX_NAMESPACE_WSN_BASE[] = L"http://docs.oasis-open.org/wsn/b-2";
inline constexpr wchar_t NLX_NAMESPACE_WSN_BASE_WSDL[] = L"http://docs.oasis-open.org/wsn/bw-2";
inline constexpr wchar_t NLX_NAMESPACE_WSN_TOPICS[] = L"http://docs.oasis-open.org/wsn/t-1";
inline constexpr wchar_t NLX_NAMESPACE_WSRF_BF[] = L"http://docs.oasis-open.org/wsrf/bf-2";
inline constexpr wchar_t NLX_NAMESPACE_WSRF_RESOURCE[] = L"http://docs.oasis-open.org/wsrf/r-2";
inline constexpr wchar_t NLX_NAMESPACE_WSRF_RESOURCE_WSDL[] =
    L"http://docs.oasis-open.org/wsrf/rw-2";
inline constexpr wchar_t NLX_NAMESPACE_WSSE[] =
    L"http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd";
inline constexpr wchar_t NLX_NAMESPACE_WSU[] =
    L"http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd";
inline constexpr wchar_t NLX_NAMESPACE_ONVIF_SCHEMA[] = L"http://www.onvif.org/ver10/schema";
inline constexpr wchar_t NLX_NAMESPACE_ONVIF_DEVICE[] = L"http://www.onvif.org/ver10/device/wsdl";
inline constexpr wchar_t NLX_NAMESPACE_ONVIF_DEVICEIO[] =
    L"http://www.onvif.org/ver10/deviceIO/wsdl";
inline constexpr wchar_t NLX_NAMESPACE_ONVIF_MEDIA[] = L"http://www.onvif.org/ver10/media/wsdl";
inline constexpr wchar_t NLX_NAMESPACE_ONVIF_MEDIA2[] = L"http://www.onvif.org/ver20/media/wsdl";
inline constexpr wchar_t NLX_NAMESPACE_ONVIF_PTZ[] = L"http://www.onvif.org/ver10/ptz/wsdl";
inline constexpr wchar_t NLX_NAMESPACE_ONVIF_PTZ2[] = L"http://www.onvif.org/ver20/ptz/wsdl";
inline constexpr wchar_t NLX_NAMESPACE_ONVIF_EVENTS[] = L"http://www.onvif.org/ver10/events/wsdl";
inline constexpr wchar_t NLX_NAMESPACE_ONVIF_IMAGING2[] =
    L"http://www.onvif.org/ver20/imaging/wsdl";
inline constexpr wchar_t NLX_NAMESPACE_ONVIF_ERROR[] = L"http://www.onvif.org/ver10/error";

// One scope record: what one element declared, and the record outside it.
class NLX_XmlNamespaceScope {
  public:
    explicit NLX_XmlNamespaceScope(const NLX_XmlNamespaceScope* parent) : m_parent(parent) {}

    // 0, or 104 (not traced) with the URI untouched when no record from this
    // one outwards declares the prefix.
    NLX_Status LookupPrefix(const std::wstring& prefix, std::wstring& uri) const;
    // The nearest non-empty default namespace from this record outwards.
    void DefaultNamespace(std::wstring& uri) const;
    // 201 when this record declares the prefix already.
    NLX_Status AddPrefix(const std::wstring& prefix, const std::wstring& uri);

    const NLX_XmlNamespaceScope* Parent() const { return m_parent; }
    const std::wstring& OwnDefault() const { return m_default; }
    void SetOwnDefault(const std::wstring& uri) { m_default = uri; }
    const std::vector<std::pair<std::wstring, std::wstring>>& Declarations() const {
        return m_declarations;
    }

  private:
    const NLX_XmlNamespaceScope* m_parent;
    std::wstring m_default;
    std::vector<std::pair<std::wstring, std::wstring>> m_declarations;  // prefix, URI
};

// A missing scope has no default namespace.
void NLX_DefaultNamespaceOf(const NLX_XmlNamespaceScope* scope, std::wstring& uri);

// The levels of the elements being read or written. Records are made only
// for levels that declare something and live as long as this object, so an
// element handed out keeps a valid scope for the whole document.
class NLX_XmlNamespaceScopes {
  public:
    NLX_Status Init();
    NLX_Status PushLevel();
    NLX_Status PopLevel();
    const NLX_XmlNamespaceScope* CurrentScope() const { return m_current; }
    const NLX_XmlNamespaceScope* LevelScope() const;
    NLX_Status DeclarePrefix(const std::wstring& prefix, const std::wstring& uri);
    NLX_Status DeclareDefault(const std::wstring& uri);
    // 104 (not traced) when no scope in force declares the URI.
    NLX_Status FindPrefix(const std::wstring& uri, std::wstring& prefix) const;

    size_t Depth() const { return m_levels.size(); }

  private:
    struct Level {
        NLX_XmlNamespaceScope* own;
        const NLX_XmlNamespaceScope* previous;
    };
    NLX_XmlNamespaceScope* LevelRecord();

    std::vector<std::unique_ptr<NLX_XmlNamespaceScope>> m_records;
    std::vector<Level> m_levels;
    const NLX_XmlNamespaceScope* m_current = nullptr;
};

// Makes up prefixes for the writer: one per URI, stable for one document.
class NLX_XmlPrefixHandler {
  public:
    NLX_XmlPrefixHandler();
    virtual ~NLX_XmlPrefixHandler() = default;
    virtual NLX_Status GetPrefix(const std::wstring& uri, std::wstring& prefix);

  private:
    std::map<std::wstring, std::wstring> m_prefixes;  // URI to prefix
};

// An XML Schema QName value.
class NLX_XsQName {
  public:
    NLX_XsQName() = default;
    NLX_XsQName(const std::wstring& text, const std::wstring& ns) : m_namespace(ns) {
        SetFromText(text);
    }
    virtual ~NLX_XsQName() = default;

    // The local name is the part after the first ":", or the whole text.
    void SetFromText(const std::wstring& text);
    std::wstring ToText(const std::wstring& prefix) const;
    // Null counts as empty.
    bool Equals(const wchar_t* localName, const wchar_t* ns) const;
    void Clear() {
        m_localName.clear();
        m_namespace.clear();
    }

    const std::wstring& LocalName() const { return m_localName; }
    const std::wstring& Namespace() const { return m_namespace; }
    void SetLocalName(const std::wstring& name) { m_localName = name; }
    void SetNamespace(const std::wstring& ns) { m_namespace = ns; }

  private:
    std::wstring m_localName;
    std::wstring m_namespace;
};
