#include "comms/HttpHeader.h"

#include <mbedtls/base64.h>

#include "comms/HttpNames.h"
#include "core/SourceFile.h"

namespace {

bool IsAsciiSpace(wchar_t c) {
    return c == L' ' || (c >= L'\t' && c <= L'\r');
}
bool IsLeadingSpace(wchar_t c) {
    return c == L' ' || c == L'\r' || c == L'\n' || c == L'\t';
}

// 7-bit text; a byte above 127 becomes "?" and the conversion fails.
NLX_Status AsciiToWide(std::string_view bytes, std::wstring& text) {
    text.clear();
    NLX_Status status = NLX_STATUS_OK;
    for (char b : bytes) {
        auto u = static_cast<unsigned char>(b);
        if (u > 127) {
            text += L'?';
            status = NLX_STATUS_OPERATION_FAILED;
        } else {
            text += static_cast<wchar_t>(u);
        }
    }
    return status;
}

NLX_Status Base64Decode(const std::wstring& text, std::string& bytes) {
    std::string narrow;
    for (wchar_t c : text) {
        if (c > 127)
            return NLX_FAIL(NLX_STATUS_INVALID_DATA);
        narrow += static_cast<char>(c);
    }
    size_t length = 0;
    bytes.assign(narrow.size(), '\0');
    int rc =
        mbedtls_base64_decode(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), &length,
                              reinterpret_cast<const unsigned char*>(narrow.data()), narrow.size());
    if (rc != 0) {
        bytes.clear();
        return NLX_FAIL(NLX_STATUS_INVALID_DATA);
    }
    bytes.resize(length);
    return NLX_STATUS_OK;
}

std::wstring Unquote(const std::wstring& value) {
    if (value.size() > 1 && value.front() == L'"' && value.back() == L'"')
        return value.substr(1, value.size() - 2);
    return value;
}

}  // namespace

NLX_Status NLX_MessageHeaderHttp::SetName(const std::wstring& text) {
    name = text;
    id = -1;
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageHeaderHttp::SetId(int32_t headerId) {
    id = headerId;
    name.clear();
    return NLX_STATUS_OK;
}

NLX_NameValueListParser::NLX_NameValueListParser(wchar_t pairSep, wchar_t valueSep, bool trim,
                                                 wchar_t space)
    : pairSeparator(pairSep), builtSpace(space), valueSeparator(valueSep), trimLeadingSpace(trim) {}

void NLX_NameValueListParser::Clear() {
    pairs.clear();
}

NLX_Status NLX_NameValueListParser::Parse(const std::wstring& text) {
    pairs.clear();
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find(pairSeparator, pos);
        if (end == std::wstring::npos)
            end = text.size();
        std::wstring_view segment(text.data() + pos, end - pos);
        if (trimLeadingSpace) {
            while (!segment.empty() && IsLeadingSpace(segment.front())) segment.remove_prefix(1);
        }
        if (!segment.empty()) {
            size_t split = segment.find(valueSeparator);
            std::wstring name(segment.substr(0, split));
            std::wstring value = split == std::wstring_view::npos
                                     ? std::wstring()
                                     : std::wstring(segment.substr(split + 1));
            if (!name.empty())
                pairs.push_back({std::move(name), std::move(value)});
        }
        if (end == text.size())
            break;
        pos = end + 1;
        while (pos < text.size() && IsAsciiSpace(text[pos])) ++pos;
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_NameValueListParser::Build(std::wstring& text) {
    text.clear();
    for (size_t i = 0; i < pairs.size(); ++i) {
        if (i > 0) {
            text += pairSeparator;
            if (builtSpace)
                text += builtSpace;
        }
        text += pairs[i].name;
        if (!pairs[i].value.empty()) {
            text += valueSeparator;
            text += pairs[i].value;
        }
    }
    return NLX_STATUS_OK;
}

NLX_NameValueListParser::Pairs::const_iterator NLX_NameValueListParser::Find(
    std::wstring_view name) const {
    for (auto it = pairs.begin(); it != pairs.end(); ++it) {
        if (it->name == name)
            return it;
    }
    return pairs.end();
}

NLX_Status NLX_NameValueListParser::SetValue(const wchar_t* name, const wchar_t* value) {
    if (!name)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    for (NLX_NameValuePair& pair : pairs) {
        if (pair.name == name) {
            pair.value = value ? value : L"";
            return NLX_STATUS_OK;
        }
    }
    pairs.push_back({name, value ? value : L""});
    return NLX_STATUS_OK;
}

NLX_Status NLX_NameValueListParser::Remove(const wchar_t* name) {
    if (!name)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    auto it = Find(name);
    if (it != pairs.end())
        pairs.erase(it);
    return NLX_STATUS_OK;
}

NLX_Status NLX_NameValueListParser::Append(const wchar_t* name, const wchar_t* value) {
    if (!name)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    pairs.push_back({name, value ? value : L""});
    return NLX_STATUS_OK;
}

void NLX_InternetMediaType::Clear() {
    pairs.clear();
    typeId = -1;
    typeText.clear();
}

NLX_Status NLX_InternetMediaType::Parse(const std::wstring& text) {
    size_t semicolon = text.find(L';');
    if (semicolon == std::wstring::npos) {
        typeText = text;
        pairs.clear();
    } else {
        typeText = text.substr(0, semicolon);
        NLX_NameValueListParser::Parse(text.substr(semicolon));
    }
    typeId = NLX_HttpTableIdNoCase(NLX_GetHttpMediaTypeTable(), typeText);
    return NLX_STATUS_OK;
}

NLX_Status NLX_InternetMediaType::Build(std::wstring& text) {
    text = typeId >= 0 ? NLX_HttpMediaTypeName(typeId) : typeText;
    if (pairs.empty())
        return NLX_STATUS_OK;
    std::wstring list;
    NLX_Status status = NLX_NameValueListParser::Build(list);
    if (status != NLX_STATUS_OK) {
        text.clear();
        return NLX_FAIL(status);
    }
    text += L"; ";
    text += list;
    return NLX_STATUS_OK;
}

void NLX_InternetMediaType::SetType(int32_t mediaTypeId) {
    typeId = mediaTypeId;
    typeText = NLX_HttpMediaTypeName(mediaTypeId);
    pairs.clear();
}

NLX_Status NLX_HttpHostHeader::Parse(const std::wstring& text, uint32_t defaultPort) {
    value = text;
    id = NLX_HTTP_HEADER_HOST;
    name.clear();
    hostName.clear();
    port = defaultPort;
    size_t colon = text.find(L':');
    if (colon == std::wstring::npos) {
        hostName = text;
        return NLX_STATUS_OK;
    }
    hostName = text.substr(0, colon);
    std::wstring rest = text.substr(colon + 1);
    if (rest.size() > 31 || rest.empty() || rest[0] < L'0' || rest[0] > L'9')
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    uint64_t number = 0;
    for (size_t i = 0; i < rest.size() && rest[i] >= L'0' && rest[i] <= L'9'; ++i) {
        number = number * 10 + static_cast<uint64_t>(rest[i] - L'0');
        if (number > 0xFFFFFFFFu)
            return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    port = static_cast<uint32_t>(number);
    return NLX_STATUS_OK;
}

void NLX_HttpHostHeader::Reset() {
    id = -1;
    name.clear();
    value.clear();
    hostName.clear();
    port = 80;
}

NLX_Status NLX_HttpAuthorizationHeader::Parse(const std::wstring& text) {
    Reset();
    size_t space = text.find(L' ');
    if (space == std::wstring::npos)
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    scheme = text.substr(0, space);
    if (NLX_HttpEqualNoCase(scheme, L"Digest")) {
        std::vector<NLX_NameValuePair> params;
        NLX_Status status = NLX_ParseHttpAuthParams(std::wstring_view(text).substr(space), params);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        std::wstring* fields[] = {&username, &realm, &nonce, &uri, &cnonce, &nc, &qop, &response};
        bool taken[8] = {};
        for (const NLX_NameValuePair& p : params) {
            int32_t index = NLX_HttpTableIdNoCase(NLX_GetHttpDigestParameterTable(), p.name);
            if (index < 0 || taken[index])
                continue;
            taken[index] = true;
            *fields[index] = p.value;
        }
        return NLX_STATUS_OK;
    }
    if (NLX_HttpEqualNoCase(scheme, L"Basic")) {
        std::wstring encoded = text.substr(space + 1);
        while (!encoded.empty() && IsAsciiSpace(encoded.back())) encoded.pop_back();
        while (!encoded.empty() && IsAsciiSpace(encoded.front())) encoded.erase(0, 1);
        std::string decoded;
        NLX_Status status = Base64Decode(encoded, decoded);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        size_t colon = decoded.find(':');
        status = AsciiToWide(std::string_view(decoded).substr(0, colon), username);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        if (colon != std::string::npos) {
            status = AsciiToWide(std::string_view(decoded).substr(colon + 1), response);
            if (status != NLX_STATUS_OK)
                return NLX_FAIL(status);
        }
        return NLX_STATUS_OK;
    }
    return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
}

void NLX_HttpAuthorizationHeader::Reset() {
    id = -1;
    name.clear();
    value.clear();
    for (std::wstring* s :
         {&scheme, &username, &realm, &nonce, &uri, &cnonce, &nc, &qop, &response})
        s->clear();
}

NLX_Status NLX_ParseHttpAuthParams(std::wstring_view text, std::vector<NLX_NameValuePair>& params) {
    params.clear();
    size_t i = 0;
    auto skipSpace = [&] {
        while (i < text.size() && IsAsciiSpace(text[i])) ++i;
    };
    while (i < text.size()) {
        skipSpace();
        if (i < text.size() && text[i] == L',') {
            ++i;
            continue;
        }
        if (i >= text.size())
            break;
        size_t start = i;
        while (i < text.size() && text[i] != L'=' && text[i] != L',' && !IsAsciiSpace(text[i])) ++i;
        NLX_NameValuePair pair{std::wstring(text.substr(start, i - start)), {}};
        skipSpace();
        if (i < text.size() && text[i] == L'=') {
            ++i;
            skipSpace();
            bool closed = false;
            if (i < text.size() && text[i] == L'"') {
                size_t quote = i++;
                while (i < text.size()) {
                    wchar_t c = text[i++];
                    if (c == L'"') {
                        closed = true;
                        break;
                    }
                    if (c == L'\\' && i < text.size())
                        c = text[i++];
                    pair.value += c;
                }
                if (!closed) {
                    // an unmatched quote is taken as a plain character
                    i = quote;
                    pair.value.clear();
                }
            }
            if (!closed) {
                start = i;
                while (i < text.size() && text[i] != L',' && !IsAsciiSpace(text[i])) ++i;
                pair.value = Unquote(std::wstring(text.substr(start, i - start)));
            }
        }
        if (!pair.name.empty())
            params.push_back(std::move(pair));
        skipSpace();
        // anything up to the next comma is not part of a parameter
        while (i < text.size() && text[i] != L',') ++i;
    }
    return NLX_STATUS_OK;
}

bool NLX_IsHttpSecretHeader(int32_t headerId, std::wstring_view name) {
    if (headerId == NLX_HTTP_HEADER_AUTHORIZATION ||
        headerId == NLX_HTTP_HEADER_PROXY_AUTHORIZATION || headerId == NLX_HTTP_HEADER_COOKIE)
        return true;
    return headerId == -1 && (NLX_HttpEqualNoCase(name, L"Authorization") ||
                              NLX_HttpEqualNoCase(name, L"Proxy-Authorization") ||
                              NLX_HttpEqualNoCase(name, L"Cookie"));
}

namespace {
bool IsSecretName(std::string_view name) {
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
    return NLX_HttpEqualNoCase(name, "Authorization") ||
           NLX_HttpEqualNoCase(name, "Proxy-Authorization") || NLX_HttpEqualNoCase(name, "Cookie");
}
}  // namespace

void NLX_HttpSecretMasker::EndName(std::string& out) {
    m_secret = m_name.size() <= kNameLimit && IsSecretName(m_name);
    m_name.clear();
    out += ':';
    if (m_secret) {
        out += " *****";
        m_state = State::secretValue;
    } else {
        m_state = State::value;
    }
}

void NLX_HttpSecretMasker::Mask(std::string_view piece, std::string& out, std::string_view* body) {
    out.reserve(out.size() + piece.size());
    if (body)
        *body = std::string_view();
    for (size_t i = 0; i < piece.size(); ++i) {
        const char c = piece[i];
        switch (m_state) {
            case State::body:
                if (body)
                    *body = piece.substr(i);
                else
                    out.append(piece.substr(i));
                return;
            case State::lineStart:
                if (c == '\r' || c == '\n') {
                    out += c;
                    if (c == '\n' && m_sawLine)
                        m_state = State::body;  // the empty line ends the head
                    break;
                }
                if ((c == ' ' || c == '\t') && m_sawLine) {
                    out += c;  // a folded line continues the header before it
                    m_state = m_secret ? State::secretValue : State::value;
                    break;
                }
                m_sawLine = true;
                m_secret = false;
                m_state = State::name;
                [[fallthrough]];
            case State::name:
                if (c == ':') {
                    EndName(out);
                } else if (c == '\n') {
                    out += c;  // the start line, or a line without a colon
                    m_name.clear();
                    m_state = State::lineStart;
                } else {
                    if (m_name.size() <= kNameLimit)
                        m_name += c;
                    out += c;
                }
                break;
            case State::value:
            case State::secretValue:
                if (c == '\n' || c == '\r' || m_state == State::value)
                    out += c;
                if (c == '\n')
                    m_state = State::lineStart;
                break;
        }
    }
}

std::string NLX_MaskHttpSecrets(std::string_view head) {
    std::string out;
    NLX_HttpSecretMasker masker;
    masker.Mask(head, out);
    return out;
}
