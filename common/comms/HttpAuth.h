#pragma once
// Client side of HTTP authentication: the Authorization value for Basic, and
// for Digest (RFC 7616: MD5 or SHA-256, "-sess", qop "auth" or none) from the
// server's challenge.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/Status.h"

// "Basic " and the Base64 of the UTF-8 "user:password".
NLX_Status NLX_BuildHttpBasicAuthorization(const std::wstring& user, const std::wstring& password,
                                           std::wstring& value);

// A WWW-Authenticate challenge (one scheme per value).
struct NLX_HttpChallenge {
    NLX_Status Parse(const std::wstring& text);

    std::wstring scheme;  // as written; compared without regard to case
    std::wstring realm, nonce, opaque, algorithm, qop, charset;
    bool stale = false;
};

// Lower-case hexadecimal digest of the bytes under "MD5" or "SHA-256" (either
// without regard to case, a "-sess" suffix ignored); 200 for another name.
NLX_Status NLX_HttpDigestHash(std::wstring_view algorithm, std::string_view bytes,
                              std::string& hex);

// The request-digest of RFC 7616 from HA1; with an empty qop the RFC 2069 form.
NLX_Status NLX_HttpDigestResponse(std::wstring_view algorithm, const std::string& ha1,
                                  const std::wstring& nonce, const std::wstring& nc,
                                  const std::wstring& cnonce, const std::wstring& qop,
                                  const std::wstring& method, const std::wstring& uri,
                                  std::string& response);

// Answers the challenges of one server: counts nonces, makes client nonces.
// The password may be given as HA1 already (32 or 64 hex digits of
// user:realm:password), for stored credentials.
class NLX_HttpDigestClient {
  public:
    NLX_HttpDigestClient() = default;
    // Wipes the password.
    ~NLX_HttpDigestClient();
    NLX_HttpDigestClient(const NLX_HttpDigestClient&) = default;
    NLX_HttpDigestClient& operator=(const NLX_HttpDigestClient&) = default;
    void SetCredentials(const std::wstring& user, const std::wstring& password, bool passwordIsHa1);
    // 200 for a challenge that is not Digest, 202 for an algorithm or qop we
    // cannot answer.
    NLX_Status SetChallenge(const NLX_HttpChallenge& challenge);
    bool HasChallenge() const { return !m_challenge.nonce.empty(); }
    // The Authorization value for one request.
    NLX_Status BuildAuthorization(const std::wstring& method, const std::wstring& uri,
                                  std::wstring& value);
    // Fixed client nonce, for tests that compare with a known answer.
    void SetClientNonceForTest(const std::wstring& cnonce) { m_fixedCnonce = cnonce; }

  private:
    std::wstring m_user;
    std::string m_password;  // UTF-8, or HA1 when m_passwordIsHa1
    bool m_passwordIsHa1 = false;
    NLX_HttpChallenge m_challenge;
    bool m_useQop = false;
    uint32_t m_nonceCount = 0;
    std::wstring m_fixedCnonce;
};
