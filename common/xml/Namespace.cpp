/*
 * Tracks which XML namespaces are in force while elements open and close, and makes up prefixes
 * for URIs. Scope records form a chain from the innermost element outwards, and lookups walk it
 * until something matches. NLX_XmlNamespaceScopes owns the records: Init makes the outermost one
 * and fails once a level or record exists, and declarations go to the level pushed last. Popping a
 * level moves the current pointer back but keeps the record.
 */
#include "xml/Namespace.h"

#include <string>

#include "core/SourceFile.h"

// The innermost declaration wins, because the search starts at this record and stops at the first
// match.
NLX_Status NLX_XmlNamespaceScope::LookupPrefix(const std::wstring& prefix,
                                               std::wstring& uri) const {
    for (const NLX_XmlNamespaceScope* scope = this; scope != nullptr; scope = scope->m_parent) {
        for (const auto& [declared, value] : scope->m_declarations) {
            if (declared == prefix) {
                uri = value;
                return 0;
            }
        }
    }
    return NLX_STATUS_NO_MORE_ITEMS;
}

void NLX_XmlNamespaceScope::DefaultNamespace(std::wstring& uri) const {
    NLX_DefaultNamespaceOf(this, uri);
}

NLX_Status NLX_XmlNamespaceScope::AddPrefix(const std::wstring& prefix, const std::wstring& uri) {
    for (const auto& declaration : m_declarations) {
        if (declaration.first == prefix)
            return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    }
    m_declarations.emplace_back(prefix, uri);
    return 0;
}

void NLX_DefaultNamespaceOf(const NLX_XmlNamespaceScope* scope, std::wstring& uri) {
    // An empty default never overrides the one in force around it.
    for (; scope != nullptr; scope = scope->Parent()) {
        if (!scope->OwnDefault().empty()) {
            uri = scope->OwnDefault();
            return;
        }
    }
    uri.clear();
}

NLX_Status NLX_XmlNamespaceScopes::Init() {
    if (!m_levels.empty() || !m_records.empty())
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    m_records.push_back(std::make_unique<NLX_XmlNamespaceScope>(nullptr));
    m_current = m_records.back().get();
    return 0;
}

NLX_Status NLX_XmlNamespaceScopes::PushLevel() {
    // The level starts without a record; m_current is saved so that PopLevel can go back to it
    // once LevelRecord has moved it.
    m_levels.push_back(Level{nullptr, m_current});
    return 0;
}

NLX_Status NLX_XmlNamespaceScopes::PopLevel() {
    if (m_levels.empty())
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    if (m_levels.back().own != nullptr)
        m_current = m_levels.back().previous;
    m_levels.pop_back();
    return 0;
}

const NLX_XmlNamespaceScope* NLX_XmlNamespaceScopes::LevelScope() const {
    return m_levels.empty() ? nullptr : m_levels.back().own;
}

// Makes the level's record on its first declaration, with the scope in force so far as its parent.
// Callers check that m_levels is not empty, as back() needs an element.
NLX_XmlNamespaceScope* NLX_XmlNamespaceScopes::LevelRecord() {
    Level& level = m_levels.back();
    if (level.own == nullptr) {
        m_records.push_back(std::make_unique<NLX_XmlNamespaceScope>(m_current));
        level.own = m_records.back().get();
        m_current = level.own;
    }
    return level.own;
}

NLX_Status NLX_XmlNamespaceScopes::DeclarePrefix(const std::wstring& prefix,
                                                 const std::wstring& uri) {
    if (m_levels.empty())
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    NLX_Status status = LevelRecord()->AddPrefix(prefix, uri);
    return status == 0 ? 0 : NLX_FAIL(status);
}

NLX_Status NLX_XmlNamespaceScopes::DeclareDefault(const std::wstring& uri) {
    if (m_levels.empty())
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    std::wstring inForce;
    NLX_DefaultNamespaceOf(m_current, inForce);
    // Already in force, perhaps from an enclosing element, so no record is needed.
    if (inForce == uri)
        return 0;
    NLX_XmlNamespaceScope* record = LevelRecord();
    // A level takes one non-empty default; a second, different one is refused.
    if (!record->OwnDefault().empty())
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    record->SetOwnDefault(uri);
    return 0;
}

NLX_Status NLX_XmlNamespaceScopes::FindPrefix(const std::wstring& uri, std::wstring& prefix) const {
    for (const NLX_XmlNamespaceScope* scope = m_current; scope != nullptr;
         scope = scope->Parent()) {
        for (const auto& [declared, value] : scope->Declarations()) {
            if (value == uri) {
                prefix = declared;
                return 0;
            }
        }
    }
    return NLX_STATUS_NO_MORE_ITEMS;
}

NLX_XmlPrefixHandler::NLX_XmlPrefixHandler() {
    // Seeded because the XML namespace standard binds the prefix xml to this URI, so it must not
    // get a made-up one.
    m_prefixes[NLX_NAMESPACE_XML] = L"xml";
}

NLX_Status NLX_XmlPrefixHandler::GetPrefix(const std::wstring& uri, std::wstring& prefix) {
    auto found = m_prefixes.find(uri);
    if (found != m_prefixes.end()) {
        prefix = found->second;
        return 0;
    }
    // Takes the lowest free number: the first unknown URI gets ns0, the next ns1, and asking again
    // for either finds the stored entry above.
    for (unsigned n = 0;; ++n) {
        std::wstring candidate = L"ns" + std::to_wstring(n);
        bool used = false;
        for (const auto& entry : m_prefixes) {
            if (entry.second == candidate) {
                used = true;
                break;
            }
        }
        if (!used) {
            m_prefixes.emplace(uri, candidate);
            prefix = std::move(candidate);
            return 0;
        }
    }
}

// tt:Name gives Name, and Name stays Name; m_namespace is not touched, so the caller has to set it
// separately.
void NLX_XsQName::SetFromText(const std::wstring& text) {
    size_t colon = text.find(L':');
    m_localName = colon == std::wstring::npos ? text : text.substr(colon + 1);
}

std::wstring NLX_XsQName::ToText(const std::wstring& prefix) const {
    return prefix + L":" + m_localName;
}

bool NLX_XsQName::Equals(const wchar_t* localName, const wchar_t* ns) const {
    return m_localName == (localName ? localName : L"") && m_namespace == (ns ? ns : L"");
}
