#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <mutex>

#include "HttpPeer.h"
#include "comms/HttpAuth.h"
#include "comms/HttpCodec.h"
#include "comms/HttpNames.h"
#include "comms/Url.h"
#include "core/StringConvert.h"
#include "support/LogCapture.h"
#include "support/PeerTools.h"
#include "support/TestSourceDir.h"

namespace {

using nlx_peer::Process;
const char* kPython = "/usr/bin/python3";

// Sends the request whole and reads the response to its end or the close.
NLX_Status Exchange(int port, NLX_HttpCodec& request, NLX_HttpCodec& response) {
    int s = nlx_peer::Connect(port);
    if (s < 0)
        return NLX_STATUS_SOCKET_OPEN_FAILED;
    std::string wire;
    NLX_Status status = request.GenerateWholeRequest(wire);
    if (status == NLX_STATUS_OK && !nlx_peer::SendAll(s, wire))
        status = NLX_STATUS_SOCKET_ERROR;
    response.SetRequestWasHead(request.method == NLX_HTTP_HEAD);
    char buffer[1500];  // small reads, so heads and bodies arrive in pieces
    bool started = false;
    while (status == NLX_STATUS_OK && (!started || !response.IsComplete())) {
        ssize_t n = recv(s, buffer, sizeof buffer, 0);
        if (n <= 0) {
            status = started ? response.EndOfStream() : NLX_STATUS_SOCKET_CLOSED;
            break;
        }
        started = true;
        status = response.ParseResponse(buffer, static_cast<size_t>(n));
    }
    close(s);
    return status;
}

NLX_HttpCodec Get(const std::wstring& url) {
    NLX_HttpCodec request;
    request.SetMethod(NLX_HTTP_GET);
    request.SetUrl(url);
    return request;
}

std::wstring Wide(const std::string& s) {
    std::wstring out;
    NLX_DecodeUtf8(s, out, NLX_UTF8_REPLACE);
    return out;
}

class HttpPeerTest : public nlx_test::LogTest {
  protected:
    void SetUp() override {
        char name[] = "/tmp/nlx-http-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
    }
    void TearDown() override { nlx_peer::Run({"/bin/rm", "-rf", dir}); }
    void Write(const std::string& relative, const std::string& text) {
        std::ofstream(dir + "/" + relative) << text;
    }
    std::string dir;
};

TEST_F(HttpPeerTest, GetFromPythonHttpServer) {
    NLX_REQUIRE_PROGRAM(kPython, "python3");
    Write("index.txt", std::string(7000, 'a') + "end");
    int port = nlx_peer::FreePort();
    Process server({kPython, "-m", "http.server", "--bind", "127.0.0.1", std::to_string(port)},
                   dir);
    ASSERT_TRUE(nlx_peer::WaitForPort(port));
    NLX_HttpCodec request =
        Get(L"http://user:pw@127.0.0.1:" + std::to_wstring(port) + L"/index.txt");
    NLX_HttpCodec response;
    ASSERT_EQ(Exchange(port, request, response), NLX_STATUS_OK);
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_EQ(response.GetBody(), std::string(7000, 'a') + "end");
    EXPECT_EQ(response.mediaType.typeId, NLX_HTTP_MEDIA_TEXT_PLAIN);

    NLX_HttpCodec missing = Get(L"/nothing");
    ASSERT_EQ(Exchange(port, missing, response), NLX_STATUS_OK);
    EXPECT_EQ(response.statusCode, 404);
}

TEST_F(HttpPeerTest, JsonPostChunkedAndReadToClose) {
    NLX_REQUIRE_PROGRAM(kPython, "python3");
    int port = nlx_peer::FreePort();
    Process server(
        {kPython, std::string(NLX_TEST_SOURCE_DIR) + "/peer/http_peer.py", std::to_string(port)});
    ASSERT_TRUE(nlx_peer::WaitForPort(port));
    std::wstring base = L"http://127.0.0.1:" + std::to_wstring(port);

    NLX_HttpCodec post;
    post.SetMethod(NLX_HTTP_POST);
    post.SetUrl(base + L"/api");
    Json::Value value;
    value["camera"] = "gate \xC3\xA9";
    value["big"] = std::string(9000, 'b');
    ASSERT_EQ(post.SetBody(NLX_HttpJsonText(value), NLX_HttpJsonType()), NLX_STATUS_OK);
    NLX_HttpCodec response;
    ASSERT_EQ(Exchange(port, post, response), NLX_STATUS_OK);
    ASSERT_EQ(response.statusCode, 200);
    Json::Value reply;
    ASSERT_EQ(NLX_HttpParseJson(response.GetBody(), reply), NLX_STATUS_OK);
    EXPECT_EQ(reply["got"], value);
    EXPECT_EQ(reply["type"].asString(), "application/json");

    NLX_HttpCodec chunked = Get(base + L"/chunked");
    ASSERT_EQ(Exchange(port, chunked, response), NLX_STATUS_OK);
    EXPECT_TRUE(response.chunked);
    EXPECT_EQ(response.GetBody(), "hello chunked " + std::string(5000, 'x') + " world");

    NLX_HttpCodec toClose = Get(base + L"/close");
    ASSERT_EQ(Exchange(port, toClose, response), NLX_STATUS_OK);
    EXPECT_EQ(response.GetBody(), "until the close");
}

// Our answering side, asked by curl: challenges first, then records what came.
class AnsweringServer {
  public:
    explicit AnsweringServer(bool digest) : m_digest(digest) {
        m_socket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_socket, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(m_socket, 4);
        socklen_t n = sizeof a;
        getsockname(m_socket, reinterpret_cast<sockaddr*>(&a), &n);
        port = ntohs(a.sin_port);
        m_thread = std::thread([this] { Serve(); });
    }
    ~AnsweringServer() {
        shutdown(m_socket, SHUT_RDWR);
        close(m_socket);
        m_thread.join();
    }

    int port = 0;
    std::mutex lock;
    std::vector<NLX_HttpAuthorizationHeader> received;
    std::vector<std::string> bodies;

  private:
    void Serve() {
        while (true) {
            int c = accept(m_socket, nullptr, nullptr);
            if (c < 0)
                return;
            timeval tv{5, 0};
            setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
            Connection(c);
            close(c);
        }
    }
    void Connection(int c) {
        NLX_HttpCodec request;
        char buffer[700];
        while (true) {
            ssize_t n = recv(c, buffer, sizeof buffer, 0);
            if (n <= 0)
                return;
            request.ParseRequest(buffer, static_cast<size_t>(n));
            if (!request.IsComplete())
                continue;
            NLX_HttpCodec response;
            if (request.statusCode != 200) {
                response.SetStatusCode(request.statusCode);
            } else if (request.authorization.scheme.empty()) {
                response.SetStatusCode(401);
                response.SetHeader(
                    NLX_HTTP_HEADER_WWW_AUTHENTICATE,
                    m_digest
                        ? L"Digest realm=\"test\", nonce=\"n0nce,1\", qop=\"auth\", algorithm=MD5"
                        : L"Basic realm=\"test\"",
                    false);
                response.SetBody("denied", NLX_HttpTextType());
            } else {
                std::lock_guard<std::mutex> guard(lock);
                received.push_back(request.authorization);
                bodies.push_back(request.GetBody());
                response.SetBody("ok", NLX_HttpTextType());
            }
            std::string wire;
            response.GenerateWholeResponse(wire);
            if (!nlx_peer::SendAll(c, wire) || request.disconnectAfterCompletion)
                return;
        }
    }

    bool m_digest;
    int m_socket;
    std::thread m_thread;
};

const char* kCurl = "/usr/bin/curl";

TEST_F(HttpPeerTest, CurlBasicParsesOnTheAnsweringSide) {
    NLX_REQUIRE_PROGRAM(kCurl, "curl");
    AnsweringServer server(false);
    std::string url = "http://127.0.0.1:" + std::to_string(server.port) + "/x";
    std::string code =
        nlx_peer::Run({kCurl, "-s", "-o", "/dev/null", "-w", "%{http_code}", "--basic", "-u",
                       "admin:se:cr,et", "--data-binary", "a=1", url});
    EXPECT_EQ(code, "200");
    std::lock_guard<std::mutex> guard(server.lock);
    ASSERT_EQ(server.received.size(), 1u);
    EXPECT_EQ(server.received[0].scheme, L"Basic");
    EXPECT_EQ(server.received[0].username, L"admin");
    EXPECT_EQ(server.received[0].response, L"se:cr,et");
    EXPECT_EQ(server.bodies[0], "a=1");
}

TEST_F(HttpPeerTest, CurlDigestParsesOnTheAnsweringSide) {
    NLX_REQUIRE_PROGRAM(kCurl, "curl");
    AnsweringServer server(true);
    std::string url = "http://127.0.0.1:" + std::to_string(server.port) + "/dir/a,b?q=1";
    std::string code = nlx_peer::Run({kCurl, "-s", "-o", "/dev/null", "-w", "%{http_code}",
                                      "--digest", "-u", "admin:secret", url});
    EXPECT_EQ(code, "200");
    std::lock_guard<std::mutex> guard(server.lock);
    ASSERT_EQ(server.received.size(), 1u);
    const NLX_HttpAuthorizationHeader& a = server.received[0];
    EXPECT_EQ(a.username, L"admin");
    EXPECT_EQ(a.realm, L"test");
    EXPECT_EQ(a.nonce, L"n0nce,1");
    EXPECT_EQ(a.uri, L"/dir/a,b?q=1");
    EXPECT_EQ(a.qop, L"auth");
    std::string ha1, expected;
    ASSERT_EQ(NLX_HttpDigestHash(L"MD5", "admin:test:secret", ha1), NLX_STATUS_OK);
    ASSERT_EQ(NLX_HttpDigestResponse(L"MD5", ha1, a.nonce, a.nc, a.cnonce, a.qop, L"GET", a.uri,
                                     expected),
              NLX_STATUS_OK);
    EXPECT_EQ(Wide(expected), a.response);
}

TEST_F(HttpPeerTest, LighttpdAcceptsOurBasicAndDigest) {
    const char* lighttpd = "/usr/sbin/lighttpd";
    NLX_REQUIRE_PROGRAM(lighttpd, "lighttpd");
    int port = nlx_peer::FreePort();
    nlx_peer::Run(
        {"/bin/mkdir", "-p", dir + "/www/basic", dir + "/www/digest", dir + "/www/digest256"});
    for (const char* area : {"basic", "digest", "digest256"})
        Write(std::string("www/") + area + "/index.txt", area);
    Write("users", "admin:secret\n");
    Write("lighttpd.conf",
          "server.document-root = \"" + dir +
              "/www\"\nserver.bind = \"127.0.0.1\"\n"
              "server.port = " +
              std::to_string(port) + "\nserver.errorlog = \"" + dir +
              "/error.log\"\n"
              "server.modules = (\"mod_auth\", \"mod_authn_file\")\n"
              "mimetype.assign = (\".txt\" => \"text/plain\")\n"
              "auth.backend = \"plain\"\nauth.backend.plain.userfile = \"" +
              dir +
              "/users\"\n"
              "auth.require = (\"/basic/\" => (\"method\" => \"basic\", \"realm\" => \"test\", "
              "\"require\" => \"valid-user\"),\n"
              " \"/digest/\" => (\"method\" => \"digest\", \"realm\" => \"test\", \"require\" => "
              "\"valid-user\"),\n"
              " \"/digest256/\" => (\"method\" => \"digest\", \"algorithm\" => \"SHA-256\", "
              "\"realm\" => \"test\", \"require\" => \"valid-user\"))\n");
    Process server({lighttpd, "-D", "-f", dir + "/lighttpd.conf"});
    ASSERT_TRUE(nlx_peer::WaitForPort(port));
    std::wstring base = L"http://127.0.0.1:" + std::to_wstring(port);

    std::wstring basic;
    ASSERT_EQ(NLX_BuildHttpBasicAuthorization(L"admin", L"secret", basic), NLX_STATUS_OK);
    NLX_HttpCodec request = Get(base + L"/basic/index.txt");
    request.SetHeader(NLX_HTTP_HEADER_AUTHORIZATION, basic, false);
    NLX_HttpCodec response;
    ASSERT_EQ(Exchange(port, request, response), NLX_STATUS_OK);
    EXPECT_EQ(response.statusCode, 200);
    EXPECT_EQ(response.GetBody(), "basic");

    for (const wchar_t* area : {L"/digest/index.txt", L"/digest256/index.txt"}) {
        for (const wchar_t* password : {L"secret", L"wrong"}) {
            NLX_HttpCodec first = Get(base + area);
            ASSERT_EQ(Exchange(port, first, response), NLX_STATUS_OK);
            ASSERT_EQ(response.statusCode, 401);
            std::wstring challengeText;
            ASSERT_EQ(response.FindHeader(NLX_HTTP_HEADER_WWW_AUTHENTICATE, &challengeText),
                      NLX_STATUS_OK);
            NLX_HttpChallenge challenge;
            ASSERT_EQ(challenge.Parse(challengeText), NLX_STATUS_OK);
            NLX_HttpDigestClient client;
            client.SetCredentials(L"admin", password, false);
            ASSERT_EQ(client.SetChallenge(challenge), NLX_STATUS_OK);
            std::wstring value;
            ASSERT_EQ(client.BuildAuthorization(L"GET", area, value), NLX_STATUS_OK);
            NLX_HttpCodec second = Get(base + area);
            second.SetHeader(NLX_HTTP_HEADER_AUTHORIZATION, value, false);
            ASSERT_EQ(Exchange(port, second, response), NLX_STATUS_OK);
            EXPECT_EQ(response.statusCode, std::wstring(password) == L"secret" ? 200 : 401) << area;
        }
    }
}

TEST_F(HttpPeerTest, EscapingClassesMatchPythonUrllib) {
    NLX_REQUIRE_PROGRAM(kPython, "python3");
    std::string script =
        "from urllib.parse import quote, quote_plus\n"
        "s = ''.join(chr(i) for i in range(1, 128)) + '\\u00e9\\u20ac\\U0001F600'\n"
        "print(quote_plus(s, safe=\"!$&'()*,/:;=?@\"))\n"
        "print(quote(s, safe=\"!$&'()*+,/:;=?@\"))\n"
        "print(quote(s, safe=\"!*'()$&+,;=\"))\n"
        "print(quote_plus(s, safe=\"!*'()\"))\n";
    std::string out = nlx_peer::Run({kPython, "-c", script});
    std::wstring text;
    for (wchar_t c = 1; c < 128; ++c) text += c;
    text += L"\u00e9\u20ac\U0001F600";
    size_t pos = 0;
    for (NLX_UrlEscapeClass c : {NLX_URL_ESCAPE_FORM, NLX_URL_ESCAPE_PATH, NLX_URL_ESCAPE_USERINFO,
                                 NLX_URL_ESCAPE_QUERY}) {
        size_t end = out.find('\n', pos);
        ASSERT_NE(end, std::string::npos);
        std::wstring ours = text;
        ASSERT_EQ(NLX_UrlEscape(ours, c), NLX_STATUS_OK);
        EXPECT_EQ(ours, Wide(out.substr(pos, end - pos))) << "class " << c;
        ASSERT_EQ(NLX_UrlUnescape(ours, c), NLX_STATUS_OK);
        EXPECT_EQ(ours, text);
        pos = end + 1;
    }
}

}  // namespace
