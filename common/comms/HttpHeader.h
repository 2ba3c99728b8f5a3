#pragma once
// The small value types HTTP messages are made of: one header, the parsed Host
// and Authorization headers of a received request, and the name/value lists
// behind media types, cookies and query strings.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Status.h"

class NLX_MessageHeaderHttp {
  public:
    NLX_MessageHeaderHttp() = default;
    NLX_MessageHeaderHttp(int32_t headerId, std::wstring headerValue)
        : id(headerId), value(std::move(headerValue)) {}
    // A custom header: the name is not looked up in the header table.
    NLX_MessageHeaderHttp(std::wstring headerName, std::wstring headerValue)
        : name(std::move(headerName)), value(std::move(headerValue)) {}
    NLX_MessageHeaderHttp(const NLX_MessageHeaderHttp&) = default;
    NLX_MessageHeaderHttp& operator=(const NLX_MessageHeaderHttp&) = default;
    virtual ~NLX_MessageHeaderHttp() = default;

    NLX_Status SetName(const std::wstring& text);
    NLX_Status SetId(int32_t headerId);

    int32_t id = -1;    // header table id; -1 = custom header known by its name
    std::wstring name;  // custom headers only
    std::wstring value;
};

struct NLX_NameValuePair {
    std::wstring name;
    std::wstring value;
};

// An ordered list of name/value pairs with configurable separators. Quotes are
// not interpreted: a pair separator inside a quoted value ends the pair.
class NLX_NameValueListParser {
  public:
    NLX_NameValueListParser(wchar_t pairSeparator, wchar_t valueSeparator, bool trimLeadingSpace,
                            wchar_t builtSpace);

    virtual void Clear();
    virtual NLX_Status Parse(const std::wstring& text);
    virtual NLX_Status Build(std::wstring& text);

    using Pairs = std::vector<NLX_NameValuePair>;
    Pairs::const_iterator Find(std::wstring_view name) const;
    Pairs::const_iterator End() const { return pairs.end(); }
    // A null name gives NLX_STATUS_INVALID_PARAMETER (traced).
    NLX_Status SetValue(const wchar_t* name, const wchar_t* value);
    NLX_Status Remove(const wchar_t* name);
    NLX_Status Append(const wchar_t* name, const wchar_t* value);

    wchar_t pairSeparator;
    wchar_t builtSpace;  // written after each pair separator; 0 = none
    wchar_t valueSeparator;
    bool trimLeadingSpace;
    Pairs pairs;

  protected:
    ~NLX_NameValueListParser() = default;  // instances are members or locals
    NLX_NameValueListParser(const NLX_NameValueListParser&) = default;
    NLX_NameValueListParser& operator=(const NLX_NameValueListParser&) = default;
};

// "&" between pairs, "=" between name and value; values are taken and written
// as they are (escaping is the caller's business).
class NLX_QueryString : public NLX_NameValueListParser {
  public:
    NLX_QueryString() : NLX_NameValueListParser(L'&', L'=', false, 0) {}
    NLX_QueryString(const NLX_QueryString&) = default;
    NLX_QueryString& operator=(const NLX_QueryString&) = default;
    virtual ~NLX_QueryString() = default;
};

class NLX_CookieList : public NLX_NameValueListParser {
  public:
    NLX_CookieList() : NLX_NameValueListParser(L';', L'=', true, L' ') {}
    NLX_CookieList(const NLX_CookieList&) = default;
    NLX_CookieList& operator=(const NLX_CookieList&) = default;
};

// A media type with its parameters. Types match the table without regard to
// case (RFC 7231); a type the table does not know keeps its own text.
class NLX_InternetMediaType : public NLX_NameValueListParser {
  public:
    NLX_InternetMediaType() : NLX_NameValueListParser(L';', L'=', true, L' ') {}
    NLX_InternetMediaType(const NLX_InternetMediaType&) = default;
    NLX_InternetMediaType& operator=(const NLX_InternetMediaType&) = default;

    void Clear() override;
    NLX_Status Parse(const std::wstring& text) override;
    NLX_Status Build(std::wstring& text) override;
    void SetType(int32_t mediaTypeId);

    int32_t typeId = -1;
    std::wstring typeText;
};

class NLX_HttpHostHeader : public NLX_MessageHeaderHttp {
  public:
    NLX_Status Parse(const std::wstring& text, uint32_t defaultPort);
    void Reset();

    std::wstring hostName;
    uint32_t port = 80;
};

// What a client sent: the Digest parameters, or for Basic the user name in
// `username` and the password in `response`. Nothing here proves anything by
// itself; the answering side checks it against its users.
class NLX_HttpAuthorizationHeader : public NLX_MessageHeaderHttp {
  public:
    NLX_Status Parse(const std::wstring& text);
    void Reset();

    std::wstring scheme, username, realm, nonce, uri, cnonce, nc, qop, response;
};

// Auth parameters of an Authorization or WWW-Authenticate value after the
// scheme: name=token or name="quoted string" (backslash escapes), separated by
// commas. Quote-aware, so a comma inside a quoted value stays in the value.
// Names are kept as they were written; an unmatched quote is a plain character.
NLX_Status NLX_ParseHttpAuthParams(std::wstring_view text, std::vector<NLX_NameValuePair>& params);

// The headers whose values are secrets (Authorization, Proxy-Authorization,
// Cookie).
bool NLX_IsHttpSecretHeader(int32_t headerId, std::wstring_view name);

// Masks the values of the secret headers in the bytes of one HTTP message as
// they pass, in pieces of any size: a header name or value cut between two
// pieces, and a value folded onto continuation lines, stay masked. A value
// becomes " *****"; line ends stay. The body, after the empty line, passes
// unchanged, or is handed back in 'body' when one is given. Reset before the
// next message.
class NLX_HttpSecretMasker {
  public:
    void Reset() { *this = NLX_HttpSecretMasker(); }
    // Appends the masked piece to out.
    void Mask(std::string_view piece, std::string& out, std::string_view* body = nullptr);

  private:
    enum class State { lineStart, name, value, secretValue, body };
    static constexpr size_t kNameLimit = 64;  // longer names are not secret ones

    void EndName(std::string& out);

    State m_state = State::lineStart;
    std::string m_name;
    bool m_secret = false;   // the header being read (and its continuations)
    bool m_sawLine = false;  // the start line has begun
};

// A copy of an HTTP head with the values of the secret headers replaced by
// "*****", for every trace and log of the raw text.
std::string NLX_MaskHttpSecrets(std::string_view head);
