/*
 * Builds the values a client sends in Authorization: Basic straight from user and password, Digest
 * from a server's challenge. For Digest the header text goes through NLX_HttpChallenge::Parse, the
 * result goes to SetChallenge, and BuildAuthorization then runs once per request, deriving HA1 and
 * passing it to NLX_HttpDigestResponse. Credentials may be set before or after the challenge,
 * because nothing is hashed with them until BuildAuthorization. The client object carries the
 * nonce count from one request to the next, so requests that answer the same nonce belong on the
 * same object.
 */
#include "comms/HttpAuth.h"

#include <mbedtls/base64.h>
#include <mbedtls/md.h>

#include <random>

#include "comms/HttpHeader.h"
#include "comms/HttpNames.h"
#include "comms/User.h"
#include "core/Format.h"
#include "core/SourceFile.h"
#include "core/StringConvert.h"

namespace {

std::string Narrow(const std::wstring& text) {
    std::string out;
    NLX_EncodeUtf8(text, out, NLX_UTF8_REPLACE);
    return out;
}
// Copies byte by byte, which is right only for ASCII; the callers pass hex digits and Base64.
std::wstring Widen(const std::string& ascii) {
    return std::wstring(ascii.begin(), ascii.end());
}

// The strict size test keeps the subtraction from wrapping on short names, and a bare "-sess" with
// nothing before it does not count.
bool IsSession(std::wstring_view algorithm) {
    return algorithm.size() > 5 &&
           NLX_HttpEqualNoCase(algorithm.substr(algorithm.size() - 5), L"-sess");
}

// Whether a comma-separated qop list offers "auth".
bool OffersAuth(const std::wstring& qop) {
    size_t pos = 0;
    // Whole items are compared, so "auth-int" alone does not match. For "auth-int, auth" the first
    // item ends at 8, pos becomes 9, and the second item is trimmed to "auth". The last item sets
    // pos past the size, which ends the loop.
    while (pos <= qop.size()) {
        size_t end = qop.find(L',', pos);
        if (end == std::wstring::npos)
            end = qop.size();
        std::wstring_view item(qop.data() + pos, end - pos);
        while (!item.empty() && item.front() == L' ') item.remove_prefix(1);
        while (!item.empty() && item.back() == L' ') item.remove_suffix(1);
        if (NLX_HttpEqualNoCase(item, L"auth"))
            return true;
        pos = end + 1;
    }
    return false;
}

// Escapes quotes and backslashes with a backslash, so that a quote inside a name cannot end the
// quoted string early.
std::wstring Quoted(const std::wstring& text) {
    std::wstring out = L"\"";
    for (wchar_t c : text) {
        if (c == L'"' || c == L'\\')
            out += L'\\';
        out += c;
    }
    return out + L"\"";
}

}  // namespace

NLX_Status NLX_BuildHttpBasicAuthorization(const std::wstring& user, const std::wstring& password,
                                           std::wstring& value) {
    value.clear();
    // The receiver splits the decoded text at the first colon, so a colon in the user name would
    // move part of it into the password. A colon in the password does no harm.
    if (user.find(L':') != std::wstring::npos)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    std::string plain = Narrow(user) + ":" + Narrow(password);
    // Four characters for each started group of three bytes, plus one for the zero that mbedtls
    // writes at the end. "a:b" is 3 bytes and needs 4 + 1 = 5; length comes back as 4, and the
    // resize below drops the zero.
    std::string encoded((plain.size() + 2) / 3 * 4 + 1, '\0');
    size_t length = 0;
    if (mbedtls_base64_encode(reinterpret_cast<unsigned char*>(encoded.data()), encoded.size(),
                              &length, reinterpret_cast<const unsigned char*>(plain.data()),
                              plain.size()) != 0) {
        return NLX_FAIL(NLX_STATUS_INTERNAL_ERROR);
    }
    encoded.resize(length);
    value = L"Basic " + Widen(encoded);
    return NLX_STATUS_OK;
}

// Starts from a blank challenge, so nothing of an earlier parse remains. A scheme with no
// parameters succeeds and leaves the other fields empty.
NLX_Status NLX_HttpChallenge::Parse(const std::wstring& text) {
    *this = NLX_HttpChallenge{};
    size_t start = text.find_first_not_of(L" \t");
    if (start == std::wstring::npos)
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    size_t space = text.find_first_of(L" \t", start);
    scheme = text.substr(start, space == std::wstring::npos ? std::wstring::npos : space - start);
    if (space == std::wstring::npos)
        return NLX_STATUS_OK;
    std::vector<NLX_NameValuePair> params;
    NLX_Status status = NLX_ParseHttpAuthParams(std::wstring_view(text).substr(space), params);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    for (const NLX_NameValuePair& p : params) {
        std::wstring* field = NLX_HttpEqualNoCase(p.name, L"realm")       ? &realm
                              : NLX_HttpEqualNoCase(p.name, L"nonce")     ? &nonce
                              : NLX_HttpEqualNoCase(p.name, L"opaque")    ? &opaque
                              : NLX_HttpEqualNoCase(p.name, L"algorithm") ? &algorithm
                              : NLX_HttpEqualNoCase(p.name, L"qop")       ? &qop
                              : NLX_HttpEqualNoCase(p.name, L"charset")   ? &charset
                                                                          : nullptr;
        // Of a repeated parameter the first non-empty value stays, while stale follows the last
        // one.
        if (field && field->empty())
            *field = p.value;
        if (NLX_HttpEqualNoCase(p.name, L"stale"))
            stale = NLX_HttpEqualNoCase(p.value, L"true");
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_HttpDigestHash(std::wstring_view algorithm, std::string_view bytes,
                              std::string& hex) {
    hex.clear();
    std::wstring_view base =
        IsSession(algorithm) ? algorithm.substr(0, algorithm.size() - 5) : algorithm;
    // A challenge without an algorithm means MD5. An unknown name becomes MBEDTLS_MD_NONE, for
    // which mbedtls has no info, and so ends in the failure below.
    mbedtls_md_type_t type = base.empty() || NLX_HttpEqualNoCase(base, L"MD5") ? MBEDTLS_MD_MD5
                             : NLX_HttpEqualNoCase(base, L"SHA-256")           ? MBEDTLS_MD_SHA256
                                                                               : MBEDTLS_MD_NONE;
    const mbedtls_md_info_t* info = mbedtls_md_info_from_type(type);
    if (!info)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    // Large enough for both digests: MD5 fills 16 bytes and SHA-256 fills 32, giving 32 or 64 hex
    // digits.
    unsigned char digest[64];
    if (mbedtls_md(info, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                   digest) != 0) {
        return NLX_FAIL(NLX_STATUS_INTERNAL_ERROR);
    }
    static const char kHex[] = "0123456789abcdef";
    for (unsigned i = 0; i < mbedtls_md_get_size(info); ++i) {
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 15];
    }
    return NLX_STATUS_OK;
}

// For "-sess", HA1 is first hashed again with both nonces; then method and uri give HA2, and HA1,
// the nonces and HA2 give the response. The server repeats this from the header it receives, so
// nc, cnonce, qop and uri must be the same strings that are sent there.
NLX_Status NLX_HttpDigestResponse(std::wstring_view algorithm, const std::string& ha1,
                                  const std::wstring& nonce, const std::wstring& nc,
                                  const std::wstring& cnonce, const std::wstring& qop,
                                  const std::wstring& method, const std::wstring& uri,
                                  std::string& response) {
    NLX_SecretBytes sessionHa1{ha1};
    NLX_Status status = NLX_STATUS_OK;
    if (IsSession(algorithm)) {
        const NLX_SecretBytes input{ha1 + ":" + Narrow(nonce) + ":" + Narrow(cnonce)};
        status = NLX_HttpDigestHash(algorithm, input.bytes, sessionHa1.bytes);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    std::string ha2;
    status = NLX_HttpDigestHash(algorithm, Narrow(method) + ":" + Narrow(uri), ha2);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    NLX_SecretBytes text{sessionHa1.bytes + ":" + Narrow(nonce) + ":"};
    if (!qop.empty())
        text.bytes += Narrow(nc) + ":" + Narrow(cnonce) + ":" + Narrow(qop) + ":";
    text.bytes += ha2;
    status = NLX_HttpDigestHash(algorithm, text.bytes, response);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_HttpDigestClient::~NLX_HttpDigestClient() {
    NLX_SecureClearString(m_password);
}

void NLX_HttpDigestClient::SetCredentials(const std::wstring& user, const std::wstring& password,
                                          bool passwordIsHa1) {
    m_user = user;
    // The old password is wiped before the assignment, which could otherwise leave its bytes
    // behind in released memory.
    NLX_SecureClearString(m_password);
    m_password = Narrow(password);
    m_passwordIsHa1 = passwordIsHa1;
}

// Every check comes before the first change to a member, so a refused challenge leaves the former
// one and its count in use.
NLX_Status NLX_HttpDigestClient::SetChallenge(const NLX_HttpChallenge& challenge) {
    if (!NLX_HttpEqualNoCase(challenge.scheme, L"Digest") || challenge.nonce.empty()) {
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    }
    // Hashing an empty text serves only to learn whether the algorithm is known; the digest itself
    // is not used.
    std::string probe;
    if (NLX_HttpDigestHash(challenge.algorithm, "", probe) != NLX_STATUS_OK)
        return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
    // qop "auth-int" alone would need the body's digest; not offered by the peers we talk to
    if (!challenge.qop.empty() && !OffersAuth(challenge.qop))
        return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
    // The count belongs to a nonce. The same nonce sent again goes on counting, while a new one
    // restarts at 0, so that its first request carries 00000001.
    if (challenge.nonce != m_challenge.nonce)
        m_nonceCount = 0;
    m_challenge = challenge;
    m_useQop = !challenge.qop.empty();
    return NLX_STATUS_OK;
}

NLX_Status NLX_HttpDigestClient::BuildAuthorization(const std::wstring& method,
                                                    const std::wstring& uri, std::wstring& value) {
    value.clear();
    if (!HasChallenge())
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    // A stored HA1 is used as it is. It already contains a realm and an algorithm, so it answers
    // only challenges that name the same ones.
    NLX_SecretBytes ha1{m_password};
    NLX_Status status = NLX_STATUS_OK;
    if (!m_passwordIsHa1) {
        const NLX_SecretBytes joined{Narrow(m_user) + ":" + Narrow(m_challenge.realm) + ":" +
                                     m_password};
        status = NLX_HttpDigestHash(m_challenge.algorithm, joined.bytes, ha1.bytes);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    std::wstring nc, cnonce, qop;
    if (m_useQop) {
        qop = L"auth";
        // Counted up before use and written as eight hex digits, so the tenth request on a nonce
        // sends 0000000a.
        nc = NLX_Format(L"%08x", ++m_nonceCount);
        cnonce = m_fixedCnonce;
        if (cnonce.empty()) {
            std::random_device random;
            cnonce = NLX_Format(L"%08x%08x", random(), random());
        }
    } else if (IsSession(m_challenge.algorithm)) {
        return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);  // -sess needs a client nonce, so a qop
    }
    std::string response;
    status = NLX_HttpDigestResponse(m_challenge.algorithm, ha1.bytes, m_challenge.nonce, nc, cnonce,
                                    qop, method, uri, response);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    value = L"Digest username=" + Quoted(m_user) + L", realm=" + Quoted(m_challenge.realm) +
            L", nonce=" + Quoted(m_challenge.nonce) + L", uri=" + Quoted(uri);
    // The algorithm goes back as the server wrote it, without quotes, and is left out when the
    // challenge had none.
    if (!m_challenge.algorithm.empty())
        value += L", algorithm=" + m_challenge.algorithm;
    value += L", response=" + Quoted(Widen(response));
    if (!m_challenge.opaque.empty())
        value += L", opaque=" + Quoted(m_challenge.opaque);
    if (m_useQop)
        value += L", qop=" + qop + L", nc=" + nc + L", cnonce=" + Quoted(cnonce);
    return NLX_STATUS_OK;
}
