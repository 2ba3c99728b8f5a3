/*
 * Splits URL text into scheme, authority, path, query, fragment or an opaque rest, puts it
 * together again, and escapes or checks the pieces. Parser walks the text once and notes a start
 * and an end for each component; NLX_UrlParse cuts the strings from those. NLX_Url holds the text
 * beside its parts: SetText goes from text to parts, while SetComponent, Compose and StripUserInfo
 * change parts and call Rebuild to renew the text. Escaping works on UTF-8 bytes, and unescaping
 * gathers such bytes until they form whole characters. The host name and IPv4 checks at the end
 * stand apart from the class.
 */
#include "comms/Url.h"

#include <cstring>

#include "core/Address.h"
#include "core/SourceFile.h"
#include "core/StringConvert.h"

namespace {

// The entry with the null name ends the table; code that walks it stops there.
constexpr NLX_UrlSchemeEntry kSchemes[] = {
    {L"http", 1}, {L"https", 2}, {L"ftp", 3}, {L"rtsp", 4}, {L"zidudo", 5}, {nullptr, 0},
};

// The range test comes before the cast and the search. strchr would find the terminator for 0, and
// a wide character such as U+012F would narrow to "/" (0x2F).
bool In(wchar_t c, const char* set) {
    return c > 0 && c < 128 && std::strchr(set, static_cast<char>(c)) != nullptr;
}
bool IsAlnum(wchar_t c) {
    return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9');
}
bool IsReserved(wchar_t c) {
    return In(c, ";/?:@&=+$,");
}
bool IsUnreserved(wchar_t c) {
    return IsAlnum(c) || In(c, "-_.!~*'()");
}
bool IsUric(wchar_t c) {
    return IsReserved(c) || IsUnreserved(c) || c == L'%';
}
// Characters inside a path segment. "/" and ";" are left out because AbsolutePath treats them
// itself.
bool IsPchar(wchar_t c) {
    return IsUnreserved(c) || c == L'%' || In(c, ":@&=+$,");
}
// First segment of a relative path: ";" may stand in it, but ":" may not, since that would mark a
// scheme.
bool IsRelSegment(wchar_t c) {
    return IsUnreserved(c) || c == L'%' || In(c, ";@&=+$,");
}
bool IsSchemeChar(wchar_t c) {
    return IsAlnum(c) || c == L'+' || c == L'-' || c == L'.';
}
// Gives -1 for a character that is not a hex digit, which NLX_UrlUnescape relies on to refuse a
// bad escape.
int HexValue(wchar_t c) {
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    return -1;
}

// The grammar walk over one text; each component is a start and an end.
struct Parser {
    const std::wstring& t;
    size_t pos = 0;
    long start[6] = {-1, -1, -1, -1, -1, -1};
    long end[6] = {-1, -1, -1, -1, -1, -1};

    // Gives 0 at the end of the text. The character classes reject 0, so loops built on At stop
    // there without a bounds check of their own.
    wchar_t At() const { return pos < t.size() ? t[pos] : 0; }
    void Open(int c) { start[c] = static_cast<long>(pos); }
    void Close(int c) { end[c] = static_cast<long>(pos); }

    void Run(bool (*accept)(wchar_t), int component) {
        Open(component);
        while (pos < t.size() && accept(t[pos])) ++pos;
        Close(component);
    }

    // "/" segments, each with at most one ";" parameter.
    void AbsolutePath(bool continuing) {
        if (!continuing)
            Open(NLX_URL_PATH);
        while (At() == L'/') {
            ++pos;
            while (IsPchar(At())) ++pos;
            if (At() == L';') {
                ++pos;
                while (IsPchar(At())) ++pos;
            }
        }
        Close(NLX_URL_PATH);
    }

    void Query() {
        if (At() != L'?')
            return;
        ++pos;
        Run(IsUric, NLX_URL_QUERY);
    }

    // Expects to stand on a "/". Two of them introduce an authority, which runs up to the next
    // "/", "?" or "#"; a single one begins the path.
    void Hierarchical() {
        if (t.compare(pos, 2, L"//") == 0) {
            pos += 2;
            Open(NLX_URL_AUTHORITY);
            while (pos < t.size() && t[pos] != L'/' && t[pos] != L'?' && t[pos] != L'#') ++pos;
            Close(NLX_URL_AUTHORITY);
            if (At() == L'/')
                AbsolutePath(false);
        } else {
            AbsolutePath(false);
        }
        Query();
    }

    NLX_Status Parse() {
        size_t look = t.find_first_not_of(L" \t");
        size_t mark =
            look == std::wstring::npos ? std::wstring::npos : t.find_first_of(L":#/?", look);
        // A ":" ahead of any "/", "?" or "#" ends a scheme. The check below starts at index 0, so
        // leading blanks are skipped in the search but still make the scheme fail.
        if (mark != std::wstring::npos && t[mark] == L':') {
            for (size_t i = 0; i < mark; ++i) {
                if (!IsSchemeChar(t[i]))
                    return NLX_STATUS_OPERATION_FAILED;
            }
            start[NLX_URL_SCHEME] = 0;
            end[NLX_URL_SCHEME] = static_cast<long>(mark);
            pos = mark + 1;
            if (At() == L'/') {
                Hierarchical();
            } else {
                // No slash after the scheme makes the rest opaque, with any "?" kept inside it. So
                // "localhost:80" reads as scheme "localhost" and opaque part "80".
                if (pos < t.size() && (!IsUric(t[pos]) || t[pos] == L'/'))
                    return NLX_STATUS_OPERATION_FAILED;
                Run(IsUric, NLX_URL_OPAQUE);
            }
        } else if (At() == L'/') {
            Hierarchical();
        } else {
            Open(NLX_URL_PATH);
            while (IsRelSegment(At())) ++pos;
            // A relative text needs a first segment; one that begins with "?" or "#" is refused.
            if (static_cast<long>(pos) == start[NLX_URL_PATH])
                return NLX_STATUS_OPERATION_FAILED;
            if (At() == L'/') {
                AbsolutePath(true);
            } else {
                Close(NLX_URL_PATH);
            }
            Query();
        }
        if (At() == L'#') {
            ++pos;
            Run(IsUric, NLX_URL_FRAGMENT);
        }
        return NLX_STATUS_OK;
    }
};

// Which bytes a class escapes. Class 1 also escapes "+" and class 3 "%", so
// that unescaping gives back what was escaped.
bool Escapes(NLX_UrlEscapeClass escapeClass, unsigned char b) {
    // Zero is caught by b <= 32, before strchr could match it with the terminator.
    bool unsafe = b <= 32 || b >= 127 || std::strchr("<>#%\"{}|\\^[]`", b) != nullptr;
    switch (escapeClass) {
        case NLX_URL_ESCAPE_FORM:
            return unsafe || b == '+';
        case NLX_URL_ESCAPE_USERINFO:
            // Lists what may stay rather than what must go, so ":", "@" and "/" are escaped and
            // cannot be taken for the separators of an authority.
            return !(IsAlnum(b) || In(b, "-_.!~*'()") || In(b, "!$&'()*+,;="));
        case NLX_URL_ESCAPE_QUERY:
            return unsafe || IsReserved(b);
        default:
            return unsafe;
    }
}

bool IsUtf8(const std::string& bytes) {
    std::wstring ignored;
    return NLX_DecodeUtf8(bytes, ignored, NLX_UTF8_STRICT);
}

}  // namespace

const NLX_UrlSchemeEntry* NLX_GetUrlSchemeTable() {
    return kSchemes;
}

std::wstring NLX_UrlSchemeName(int32_t id) {
    for (const NLX_UrlSchemeEntry* e = kSchemes;; ++e) {
        if (e->id == id)
            return e->name ? e->name : L"???";
        if (!e->name)
            return {};
    }
}

// Empty text is accepted and gives six empty parts. On failure the caller's parts are left as they
// were.
NLX_Status NLX_UrlParse(const std::wstring& text, std::wstring (&parts)[6]) {
    Parser p{text};
    NLX_Status status = text.empty() ? NLX_STATUS_OK : p.Parse();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    for (int c = 0; c < 6; ++c) {
        parts[c] = p.start[c] >= 0 && p.end[c] >= p.start[c]
                       ? text.substr(static_cast<size_t>(p.start[c]),
                                     static_cast<size_t>(p.end[c] - p.start[c]))
                       : std::wstring();
    }
    return NLX_STATUS_OK;
}

NLX_Url::NLX_Url(const std::wstring& text) {
    SetText(text);
}

// Parses into local strings first, so that m_parts is replaced after a successful parse alone. A
// failure is traced, not returned.
void NLX_Url::SetText(const std::wstring& text) {
    if (&text != &m_text)
        m_text = text;
    std::wstring parts[6];
    if (NLX_UrlParse(m_text, parts) != NLX_STATUS_OK) {
        NLX_TRACE(NLX_STATUS_OPERATION_FAILED);
        return;
    }
    for (int c = 0; c < 6; ++c) m_parts[c] = std::move(parts[c]);
}

// Refuses bytes above 127. The object was cleared first, so it is empty after such a failure.
NLX_Status NLX_Url::AssignAscii(const std::string& text) {
    Clear();
    std::wstring wide;
    for (char b : text) {
        if (static_cast<unsigned char>(b) > 127)
            return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
        wide += static_cast<wchar_t>(b);
    }
    SetText(wide);
    return NLX_STATUS_OK;
}

// One character outside ASCII gives an empty result, never a shortened text.
std::string NLX_Url::GetTextAscii() const {
    std::string out;
    for (wchar_t c : m_text) {
        if (c < 0 || c > 127) {
            NLX_TRACE(NLX_STATUS_OPERATION_FAILED);
            return {};
        }
        out += static_cast<char>(c);
    }
    return out;
}

void NLX_Url::Clear() {
    m_text.clear();
    for (std::wstring& part : m_parts) part.clear();
}

// Parses the stored text anew instead of using m_parts. Null outputs are skipped; on failure the
// others are emptied.
NLX_Status NLX_Url::GetParts(std::wstring* scheme, std::wstring* authority, std::wstring* path,
                             std::wstring* query, std::wstring* fragment) const {
    std::wstring parts[6];
    NLX_Status status = NLX_UrlParse(m_text, parts);
    std::wstring* outs[] = {scheme, authority, path, query, fragment};
    const int index[] = {NLX_URL_SCHEME, NLX_URL_AUTHORITY, NLX_URL_PATH, NLX_URL_QUERY,
                         NLX_URL_FRAGMENT};
    for (int i = 0; i < 5; ++i) {
        if (outs[i])
            *outs[i] = status == NLX_STATUS_OK ? parts[index[i]] : std::wstring();
    }
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

// User information may itself hold "@" (a password typed as it is): the
// host starts after the last one (RFC 3986).
std::wstring NLX_Url::GetHost() const {
    const std::wstring& a = m_parts[NLX_URL_AUTHORITY];
    size_t at = a.rfind(L'@');
    size_t begin = at == std::wstring::npos ? 0 : at + 1;
    size_t colon = a.rfind(L':');
    // A colon before the host belongs to the user information. In "user:pw@host:80" the host
    // begins at 8 and the last colon is at 12, giving "host"; without the port the last colon is
    // at 4 and the whole rest is taken.
    if (colon == std::wstring::npos || colon < begin)
        return a.substr(begin);
    return a.substr(begin, colon - begin);
}

std::wstring NLX_Url::GetHostAndPort() const {
    const std::wstring& a = m_parts[NLX_URL_AUTHORITY];
    size_t at = a.rfind(L'@');
    return at == std::wstring::npos ? a : a.substr(at + 1);
}

NLX_Status NLX_Url::SetComponent(int32_t index, const std::wstring& text,
                                 NLX_UrlEscapeClass escapeClass) {
    if (index < 0 || index > 5)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    m_parts[index] = text;
    if (escapeClass != NLX_URL_ESCAPE_NONE) {
        NLX_Status status = NLX_UrlEscape(m_parts[index], escapeClass);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    NLX_Status status = Rebuild();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

// Null pointers stand for empty parts, so nothing of the earlier URL remains.
NLX_Status NLX_Url::Compose(const std::wstring* scheme, const std::wstring* authority,
                            const std::wstring* path, const std::wstring* query,
                            const std::wstring* fragment, NLX_UrlEscapeClass escapeClass) {
    const std::wstring* ins[] = {scheme, authority, path, query, fragment};
    const int index[] = {NLX_URL_SCHEME, NLX_URL_AUTHORITY, NLX_URL_PATH, NLX_URL_QUERY,
                         NLX_URL_FRAGMENT};
    for (int i = 0; i < 5; ++i) {
        std::wstring& part = m_parts[index[i]];
        part = ins[i] ? *ins[i] : std::wstring();
        if (!part.empty() && escapeClass != NLX_URL_ESCAPE_NONE) {
            NLX_Status status = NLX_UrlEscape(part, escapeClass);
            if (status != NLX_STATUS_OK)
                return NLX_FAIL(status);
        }
    }
    // Rebuild prefers an opaque part, so a leftover one would hide the components just set.
    m_parts[NLX_URL_OPAQUE].clear();
    NLX_Status status = Rebuild();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_Url::StripUserInfo() {
    std::wstring& a = m_parts[NLX_URL_AUTHORITY];
    size_t at = a.rfind(L'@');
    // Without user information the text is left exactly as it was typed, not rebuilt.
    if (at == std::wstring::npos)
        return NLX_STATUS_OK;
    a.erase(0, at + 1);
    NLX_Status status = Rebuild();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_Url::Rebuild() {
    std::wstring t;
    if (!m_parts[NLX_URL_SCHEME].empty())
        t += m_parts[NLX_URL_SCHEME] + L":";
    if (!m_parts[NLX_URL_OPAQUE].empty()) {
        t += m_parts[NLX_URL_OPAQUE];
    } else {
        t += L"//" + m_parts[NLX_URL_AUTHORITY];
        const std::wstring& path = m_parts[NLX_URL_PATH];
        if (path.empty() || path[0] != L'/')
            t += L'/';
        t += path;
        if (!m_parts[NLX_URL_QUERY].empty())
            t += L"?" + m_parts[NLX_URL_QUERY];
        if (!m_parts[NLX_URL_FRAGMENT].empty())
            t += L"#" + m_parts[NLX_URL_FRAGMENT];
    }
    m_text = std::move(t);
    return NLX_STATUS_OK;
}

// Each UTF-8 byte is judged by itself, so U+00E9 becomes "%C3%A9". "%" is escaped as well:
// escaping twice turns a blank in a path into "%2520".
NLX_Status NLX_UrlEscape(std::wstring& text, NLX_UrlEscapeClass escapeClass) {
    if (escapeClass < 0 || escapeClass > 4)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    // Here "none" means the path class; SetComponent and Compose do not call this function for it.
    if (escapeClass == NLX_URL_ESCAPE_NONE)
        escapeClass = NLX_URL_ESCAPE_PATH;
    static const wchar_t kHex[] = L"0123456789ABCDEF";
    std::wstring out;
    std::string bytes;
    NLX_EncodeUtf8(text, bytes, NLX_UTF8_REPLACE);
    for (char c : bytes) {
        auto b = static_cast<unsigned char>(c);
        if (b == ' ' &&
            (escapeClass == NLX_URL_ESCAPE_FORM || escapeClass == NLX_URL_ESCAPE_QUERY)) {
            out += L'+';
        } else if (Escapes(escapeClass, b)) {
            out += L'%';
            out += kHex[b >> 4];
            out += kHex[b & 15];
        } else {
            out += static_cast<wchar_t>(b);
        }
    }
    text = std::move(out);
    return NLX_STATUS_OK;
}

// Turns "+" into a blank for the two classes that escape a blank that way. The text is replaced at
// the very end, so a failure leaves it untouched.
NLX_Status NLX_UrlUnescape(std::wstring& text, NLX_UrlEscapeClass escapeClass) {
    bool plus = escapeClass == NLX_URL_ESCAPE_FORM || escapeClass == NLX_URL_ESCAPE_QUERY;
    std::wstring out;
    // Escaped bytes that may be parts of one character. They are checked as strict UTF-8 together,
    // because a single byte of "%C3%A9" is not valid alone.
    std::string pending;
    auto flush = [&]() -> bool {
        if (pending.empty())
            return true;
        if (!IsUtf8(pending))
            return false;
        NLX_DecodeUtf8(pending, out, NLX_UTF8_REPLACE);
        pending.clear();
        return true;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        wchar_t c = text[i];
        if (c == L'%') {
            // An escape cut off by the end of the text counts as a bad digit: "%4" fails, while
            // "%41" gives 4 * 16 + 1 = 65, "A".
            int high = i + 1 < text.size() ? HexValue(text[i + 1]) : -1;
            int low = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
            if (high < 0 || low < 0)
                return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
            auto b = static_cast<unsigned char>(high * 16 + low);
            i += 2;
            // An escaped ASCII byte joins bytes already waiting, which keeps the order.
            if (b >= 128 || !pending.empty()) {
                pending += static_cast<char>(b);
            } else {
                out += static_cast<wchar_t>(b);
            }
            continue;
        }
        if (c < 128 && !flush())
            return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
        out += plus && c == L'+' ? L' ' : c;
    }
    if (!flush())
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    text = std::move(out);
    return NLX_STATUS_OK;
}

// Empty text passes. The limit of 255 includes a final dot, and each label between dots needs 1 to
// 63 characters and no leading hyphen.
NLX_Status NLX_CheckHostName(const std::wstring& text, bool underscoreAllowed) {
    if (text.size() > 255)
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    if (text.empty())
        return NLX_STATUS_OK;
    // Drops one final dot: "cam.lan." is checked as "cam" and "lan", while "cam.." still has an
    // empty label and fails.
    std::wstring body = text.back() == L'.' ? text.substr(0, text.size() - 1) : text;
    if (!text.empty() && text.back() == L'-')
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    size_t pos = 0;
    while (true) {
        size_t dot = body.find(L'.', pos);
        std::wstring_view label(body.data() + pos,
                                (dot == std::wstring::npos ? body.size() : dot) - pos);
        if (label.empty() || label.size() > 63 || label[0] == L'-')
            return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
        for (wchar_t c : label) {
            if (!(IsAlnum(c) || c == L'-' || (underscoreAllowed && c == L'_'))) {
                return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
            }
        }
        if (dot == std::wstring::npos)
            return NLX_STATUS_OK;
        pos = dot + 1;
    }
}

NLX_Status NLX_CheckHostName(const wchar_t* text) {
    return NLX_CheckHostName(std::wstring(text ? text : L""), true);
}

// The output address is cleared first and set after all checks have passed, so a failure leaves it
// empty.
NLX_Status NLX_CheckIpv4Text(const std::wstring& text, bool portAllowed, NLX_Address* address) {
    if (address)
        address->Clear();
    NLX_Address parsed;
    NLX_Status status = parsed.ParseQuiet(text);
    if (status != NLX_STATUS_OK)
        return status;
    if (parsed.GetType() != NLX_ADDRESS_IPV4)
        return NLX_STATUS_OPERATION_FAILED;
    // The parsed address is not asked about a port; a colon in the text is enough to refuse it.
    if (!portAllowed && text.find(L':') != std::wstring::npos)
        return NLX_STATUS_OPERATION_FAILED;
    if (address)
        *address = parsed;
    return NLX_STATUS_OK;
}

NLX_Status NLX_CheckOptionalIpv4Text(const std::wstring& text) {
    std::wstring trimmed = text;
    NLX_TrimWhitespace(trimmed);
    return trimmed.empty() ? NLX_STATUS_OK : NLX_CheckIpv4Text(trimmed, false, nullptr);
}

// Unlike NLX_CheckOptionalIpv4Text, this allows a port and turns any failure into one status
// instead of passing on the parser's.
NLX_Status NLX_CheckOptionalIpv4Endpoint(const std::wstring& text) {
    std::wstring trimmed = text;
    NLX_TrimWhitespace(trimmed);
    if (trimmed.empty())
        return NLX_STATUS_OK;
    return NLX_CheckIpv4Text(trimmed, true, nullptr) == NLX_STATUS_OK ? NLX_STATUS_OK
                                                                      : NLX_STATUS_OPERATION_FAILED;
}
