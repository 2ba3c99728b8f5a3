#pragma once
// A URL as text and as its six components (RFC 2396), kept in step: setting
// the text parses it, changing a component rebuilds the text. Escaping in five
// classes, and the checks of host names and IPv4 texts typed by users.

#include <cstdint>
#include <string>

#include "core/Status.h"

class NLX_Address;

struct NLX_UrlSchemeEntry {
    const wchar_t* name;  // null ends the table
    int32_t id;
};

const NLX_UrlSchemeEntry* NLX_GetUrlSchemeTable();
// The scheme's name; empty for an id that is not in the table.
std::wstring NLX_UrlSchemeName(int32_t id);

enum NLX_UrlSchemeId : int32_t {
    NLX_URL_SCHEME_HTTP = 1,
    NLX_URL_SCHEME_HTTPS = 2,
    NLX_URL_SCHEME_FTP = 3,
    NLX_URL_SCHEME_RTSP = 4,
    NLX_URL_SCHEME_DEVICE = 5,
};

using NLX_UrlEscapeClass = int32_t;
inline constexpr NLX_UrlEscapeClass NLX_URL_ESCAPE_NONE = 0;
inline constexpr NLX_UrlEscapeClass NLX_URL_ESCAPE_FORM = 1;
inline constexpr NLX_UrlEscapeClass NLX_URL_ESCAPE_PATH = 2;
inline constexpr NLX_UrlEscapeClass NLX_URL_ESCAPE_USERINFO = 3;
inline constexpr NLX_UrlEscapeClass NLX_URL_ESCAPE_QUERY = 4;

enum NLX_UrlComponent : int32_t {
    NLX_URL_SCHEME = 0,
    NLX_URL_OPAQUE = 1,
    NLX_URL_AUTHORITY = 2,
    NLX_URL_PATH = 3,
    NLX_URL_QUERY = 4,
    NLX_URL_FRAGMENT = 5,
};

class NLX_Url {
  public:
    NLX_Url() = default;
    explicit NLX_Url(const std::wstring& text);
    NLX_Url(const NLX_Url&) = default;
    NLX_Url& operator=(const NLX_Url&) = default;
    virtual ~NLX_Url() = default;

    // A parse failure is traced; the components keep their previous values.
    void SetText(const std::wstring& text);
    NLX_Status AssignAscii(const std::string& text);
    const std::wstring& GetText() const { return m_text; }
    std::string GetTextAscii() const;
    void Clear();

    NLX_Status GetParts(std::wstring* scheme, std::wstring* authority, std::wstring* path,
                        std::wstring* query, std::wstring* fragment) const;
    const std::wstring& GetComponent(int32_t index) const { return m_parts[index]; }
    // The host of the authority: after the user information, before the port.
    std::wstring GetHost() const;
    // The authority without its user information.
    std::wstring GetHostAndPort() const;
    NLX_Status SetComponent(int32_t index, const std::wstring& text,
                            NLX_UrlEscapeClass escapeClass);
    NLX_Status Compose(const std::wstring* scheme, const std::wstring* authority,
                       const std::wstring* path, const std::wstring* query,
                       const std::wstring* fragment, NLX_UrlEscapeClass escapeClass);
    NLX_Status StripUserInfo();
    bool HasUserInfo() const { return m_parts[NLX_URL_AUTHORITY].find(L'@') != std::wstring::npos; }

  protected:
    NLX_Status Rebuild();

  private:
    std::wstring m_text;
    std::wstring m_parts[6];
};

// Parses a URL text into six components; 105 on a grammar failure.
NLX_Status NLX_UrlParse(const std::wstring& text, std::wstring (&parts)[6]);

NLX_Status NLX_UrlEscape(std::wstring& text, NLX_UrlEscapeClass escapeClass);
NLX_Status NLX_UrlUnescape(std::wstring& text, NLX_UrlEscapeClass escapeClass);

NLX_Status NLX_CheckHostName(const std::wstring& text, bool underscoreAllowed);
NLX_Status NLX_CheckHostName(const wchar_t* text);
NLX_Status NLX_CheckIpv4Text(const std::wstring& text, bool portAllowed, NLX_Address* address);
NLX_Status NLX_CheckOptionalIpv4Text(const std::wstring& text);
NLX_Status NLX_CheckOptionalIpv4Endpoint(const std::wstring& text);
