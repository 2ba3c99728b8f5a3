#include <gtest/gtest.h>

#include "comms/HttpAuth.h"
#include "comms/HttpHeader.h"
#include "comms/HttpNames.h"
#include "support/LogCapture.h"

namespace {

using HttpHeaderTest = nlx_test::LogTest;

TEST_F(HttpHeaderTest, TablesLookUpNamesAndIds) {
    EXPECT_EQ(NLX_HttpHeaderFromName(L"Content-Length"), 1028);
    EXPECT_EQ(NLX_HttpHeaderFromName(L"content-length"), -1);
    EXPECT_EQ(NLX_HttpTableIdNoCase(NLX_GetHttpHeaderTable(), L"content-length"), 1028);
    EXPECT_EQ(NLX_HttpStatusText(401), L"Unathorized");
    EXPECT_EQ(NLX_HttpStatusText(203), L"Non-Authorative Information");
    EXPECT_EQ(NLX_HttpStatusText(306), L"");
    EXPECT_EQ(NLX_HttpCharsetFromName(L"UTF-8"), 1);
    EXPECT_EQ(NLX_HttpCharsetName(1), L"utf-8");
    EXPECT_EQ(NLX_HttpConnectionName(0), L"");
    EXPECT_EQ(NLX_HttpConnectionName(2), L"close");
    EXPECT_EQ(NLX_HttpTableId(NLX_GetHttpConnectionTable(), L"nothing"), 0);
    EXPECT_EQ(NLX_HttpMethodFromName(L"DELETE"), 5);
    // every header id lies in its group's range
    int count = 0;
    for (const NLX_HttpNameEntry* e = NLX_GetHttpHeaderTable(); e->name; ++e, ++count) {
        int group = e->id / 256, n = e->id % 256;
        EXPECT_TRUE(group >= 1 && group <= 4 && n >= 1) << e->id;
    }
    EXPECT_EQ(count, 57);
}

TEST_F(HttpHeaderTest, ListsParseAndBuild) {
    NLX_QueryString query;
    query.Parse(L"a=1&b=&c&=x&a=2");
    ASSERT_EQ(query.pairs.size(), 4u);
    EXPECT_EQ(query.Find(L"a")->value, L"1");
    std::wstring text;
    query.Build(text);
    EXPECT_EQ(text, L"a=1&b&c&a=2");
    query.SetValue(L"b", L"x=y");
    query.Remove(L"a");
    query.Build(text);
    EXPECT_EQ(text, L"b=x=y&c&a=2");

    log.ExpectErrors();
    EXPECT_EQ(query.Append(nullptr, L"v"), NLX_STATUS_INVALID_PARAMETER);
}

TEST_F(HttpHeaderTest, MediaTypesMatchWithoutCaseAndKeepUnknownTypes) {
    struct Case {
        const wchar_t* text;
        int32_t id;
        const wchar_t* built;
    } cases[] = {
        {L"application/json; charset=utf-8", 7, L"application/json; charset=utf-8"},
        {L"Application/JSON;charset=utf-8", 7, L"application/json; charset=utf-8"},
        {L"text/plain", 0, L"text/plain"},
        {L"application/vnd.x+json; a=1; b", -1, L"application/vnd.x+json; a=1; b"},
    };
    for (const Case& c : cases) {
        NLX_InternetMediaType type;
        type.Parse(c.text);
        EXPECT_EQ(type.typeId, c.id) << c.text;
        std::wstring built;
        EXPECT_EQ(type.Build(built), NLX_STATUS_OK);
        EXPECT_EQ(built, c.built);
    }
    NLX_InternetMediaType copy;
    copy.Parse(L"text/xml; charset=utf-8");
    NLX_InternetMediaType other = copy;
    EXPECT_EQ(other.typeId, 4);
    EXPECT_EQ(other.Find(L"charset")->value, L"utf-8");
}

TEST_F(HttpHeaderTest, HostHeader) {
    NLX_HttpHostHeader host;
    EXPECT_EQ(host.Parse(L"cam:8080", 80), NLX_STATUS_OK);
    EXPECT_EQ(host.hostName, L"cam");
    EXPECT_EQ(host.port, 8080u);
    EXPECT_EQ(host.Parse(L"cam", 443), NLX_STATUS_OK);
    EXPECT_EQ(host.port, 443u);
    log.ExpectErrors();
    EXPECT_EQ(host.Parse(L"cam:" + std::wstring(32, L'1'), 80), NLX_STATUS_OPERATION_FAILED);
    EXPECT_EQ(host.Parse(L"cam:x", 80), NLX_STATUS_OPERATION_FAILED);
    EXPECT_EQ(host.hostName, L"cam");
}

TEST_F(HttpHeaderTest, DigestAuthorizationIsReadQuoteAware) {
    NLX_HttpAuthorizationHeader auth;
    ASSERT_EQ(
        auth.Parse(L"Digest username=\"ad\\\"min\", realm=\"a, b\", nonce=abc, uri=\"/x?a=1,2\", "
                   L"cnonce=\"c1\", nc=00000001, qop=auth, response=\"0f\", opaque=\"zz\", "
                   L"username=\"other\""),
        NLX_STATUS_OK);
    EXPECT_EQ(auth.scheme, L"Digest");
    EXPECT_EQ(auth.username, L"ad\"min");
    EXPECT_EQ(auth.realm, L"a, b");
    EXPECT_EQ(auth.nonce, L"abc");
    EXPECT_EQ(auth.uri, L"/x?a=1,2");
    EXPECT_EQ(auth.cnonce, L"c1");
    EXPECT_EQ(auth.nc, L"00000001");
    EXPECT_EQ(auth.qop, L"auth");
    EXPECT_EQ(auth.response, L"0f");

    ASSERT_EQ(auth.Parse(L"Digest nonce=\", realm=r"), NLX_STATUS_OK);
    EXPECT_EQ(auth.nonce, L"\"");
    EXPECT_EQ(auth.realm, L"r");
}

TEST_F(HttpHeaderTest, BasicAuthorizationRoundTrips) {
    std::wstring value;
    ASSERT_EQ(NLX_BuildHttpBasicAuthorization(L"admin", L"se:cr:et", value), NLX_STATUS_OK);
    EXPECT_EQ(value, L"Basic YWRtaW46c2U6Y3I6ZXQ=");
    NLX_HttpAuthorizationHeader auth;
    ASSERT_EQ(auth.Parse(value), NLX_STATUS_OK);
    EXPECT_EQ(auth.username, L"admin");
    EXPECT_EQ(auth.response, L"se:cr:et");
    ASSERT_EQ(auth.Parse(L"Basic YWRtaW4="), NLX_STATUS_OK);  // "admin", no colon
    EXPECT_EQ(auth.username, L"admin");
    EXPECT_EQ(auth.response, L"");

    log.ExpectErrors();
    EXPECT_NE(auth.Parse(L"Basic !!!"), NLX_STATUS_OK);
    EXPECT_EQ(auth.Parse(L"Basic w6k6eA=="), NLX_STATUS_OPERATION_FAILED);  // non-ASCII user
    EXPECT_EQ(auth.Parse(L"Bearer abc"), NLX_STATUS_OPERATION_FAILED);
    EXPECT_EQ(auth.Parse(L"Digest"), NLX_STATUS_OPERATION_FAILED);
}

TEST_F(HttpHeaderTest, DigestClientAnswersKnownVectors) {
    // RFC 7616 section 3.9.1 (MD5 and SHA-256, qop=auth).
    const wchar_t* challenge =
        L"Digest realm=\"http-auth@example.org\", qop=\"auth, auth-int\", algorithm=%ALG%, "
        L"nonce=\"7ypf/xlj9XXwfDPEoM4URrv/xwf94BcCAzFZH4GiTo0v\", "
        L"opaque=\"FQhe/qaU925kfnzjCev0ciny7QMkPqMAFRtzCUYo5tdS\"";
    struct Case {
        const wchar_t* algorithm;
        const wchar_t* response;
    } cases[] = {
        {L"MD5", L"8ca523f5e9506fed4657c9700eebdbec"},
        {L"SHA-256", L"753927fa0e85d155564e2e272a28d1802ca10daf4496794697cf8db5856cb6c1"},
    };
    for (const Case& c : cases) {
        std::wstring text = challenge;
        text.replace(text.find(L"%ALG%"), 5, c.algorithm);
        NLX_HttpChallenge parsed;
        ASSERT_EQ(parsed.Parse(text), NLX_STATUS_OK);
        NLX_HttpDigestClient client;
        client.SetCredentials(L"Mufasa", L"Circle of Life", false);
        client.SetClientNonceForTest(L"f2/wE4q74E6zIJEtWaHKaf5wv/H5QzzpXusqGemxURZJ");
        ASSERT_EQ(client.SetChallenge(parsed), NLX_STATUS_OK);
        std::wstring value;
        ASSERT_EQ(client.BuildAuthorization(L"GET", L"/dir/index.html", value), NLX_STATUS_OK);
        NLX_HttpAuthorizationHeader back;
        ASSERT_EQ(back.Parse(value), NLX_STATUS_OK);
        EXPECT_EQ(back.response, c.response) << c.algorithm;
        EXPECT_EQ(back.nc, L"00000001");
        EXPECT_EQ(back.qop, L"auth");
        EXPECT_EQ(back.uri, L"/dir/index.html");
    }
}

TEST_F(HttpHeaderTest, SecretsAreMaskedInHeads) {
    std::string head =
        "GET / HTTP/1.1\r\nHost: cam\r\nauthorization : Basic YWRtaW46c2VjcmV0\r\n"
        "Proxy-Authorization: Digest x\r\nX: Authorization: no\r\n\r\n";
    std::string masked = NLX_MaskHttpSecrets(head);
    EXPECT_EQ(masked.find("YWRt"), std::string::npos);
    EXPECT_EQ(masked.find("Digest x"), std::string::npos);
    EXPECT_NE(masked.find("authorization : *****\r\n"), std::string::npos);
    EXPECT_NE(masked.find("X: Authorization: no\r\n"), std::string::npos);
}

// Folded values, and a head cut at every byte into two pieces: masked the same.
TEST_F(HttpHeaderTest, SecretsStayMaskedWhenFoldedOrSplit) {
    const std::string head =
        "GET / HTTP/1.1\r\nHost: cam\r\nAuthorization: Basic\r\n YWRtaW46c2VjcmV0\r\n"
        "Proxy-Authorization: Digest username=\"admin\",\r\n\tresponse=\"6629fae4\"\r\n"
        "Cookie: session=\r\n  c0ffee42\r\nAccept: */*\r\n\r\nCookie: body text";
    const std::string whole = NLX_MaskHttpSecrets(head);
    for (const char* secret : {"YWRt", "admin", "6629", "c0ffee"})
        EXPECT_EQ(whole.find(secret), std::string::npos) << secret << " in " << whole;
    for (const char* kept :
         {"Host: cam\r\n", "Authorization: *****\r\n ", "Proxy-Authorization: *****\r\n\t",
          "Cookie: *****\r\n ", "\r\nAccept: */*\r\n\r\nCookie: body text"})
        EXPECT_NE(whole.find(kept), std::string::npos) << kept << " not in " << whole;

    for (size_t cut = 0; cut <= head.size(); ++cut) {
        NLX_HttpSecretMasker masker;
        std::string out;
        masker.Mask(std::string_view(head).substr(0, cut), out);
        masker.Mask(std::string_view(head).substr(cut), out);
        ASSERT_EQ(out, whole) << "cut at " << cut;
    }
    NLX_HttpSecretMasker bytes;
    std::string out;
    for (char c : head) bytes.Mask(std::string_view(&c, 1), out);
    EXPECT_EQ(out, whole);
}

}  // namespace
