/*
 * Sends HTTP requests built by NLX_MessageHttp to a Python server and has the same class parse the
 * replies. Request() sets up a message, and Exchange::Run() writes its pieces to a socket, then
 * feeds the bytes received to a response until that is complete, fails or the stream ends. The
 * response is made only after the whole request was sent, so its body and status are read after a
 * run that returned OK. The requests go to one server process, each with its own Exchange and
 * connection.
 */
#include "comms/MessageHttp.h"

#include <gtest/gtest.h>

#include "HttpPeer.h"
#include "comms/HttpNames.h"
#include "comms/MessageFactory.h"
#include "support/FakeDevice.h"
#include "support/LogCapture.h"
#include "support/PeerTools.h"
#include "support/TestSourceDir.h"

namespace {

using nlx_peer::Process;
const char* kPython = "/usr/bin/python3";

// Plays the transport's part on a plain socket: every piece the request
// generates is written, and every read goes into the raw buffer of a response
// made by the factory until it answers IsResponse().
struct Exchange {
    NLX_Status Run(int port, NLX_MessageHttp& request) {
        int s = nlx_peer::Connect(port);
        if (s < 0)
            return NLX_STATUS_SOCKET_OPEN_FAILED;
        NLX_Status status = NLX_STATUS_OK;
        do {
            // One call makes one piece; IsResponse() turning true on the request means that
            // nothing is left to send. A failed call leaves the loop without sending.
            status = request.GenerateRawSendBuffer();
            const std::string piece(reinterpret_cast<const char*>(request.GetRawBuffer()),
                                    request.GetRawLength());
            if (status == NLX_STATUS_OK && !nlx_peer::SendAll(s, piece))
                status = NLX_STATUS_SOCKET_ERROR;
            ++pieces;
        } while (status == NLX_STATUS_OK && !request.IsResponse());
        NLX_Message* made = nullptr;
        if (status == NLX_STATUS_OK)
            status = NLX_CreateMessage(&device, NLX_PROTOCOL_ANALYTICS_HTTP, request.GetMessageId(),
                                       made);
        response.reset(dynamic_cast<NLX_MessageHttp*>(made));
        uint8_t bytes[1500];  // small reads, so heads and bodies arrive in pieces
        while (status == NLX_STATUS_OK) {
            ssize_t n = recv(s, bytes, sizeof bytes, 0);
            if (n <= 0) {
                // The end of the stream is not an error by itself: it is what completes the /close
                // reply, so the response decides the status.
                status = response->EndOfStream();
                break;
            }
            response->SetRawBuffer(bytes, static_cast<uint32_t>(n));
            status = response->ParseRawReadBufferForAResponse();
            if (status == NLX_STATUS_OK && response->IsResponse())
                break;
        }
        close(s);
        return status;
    }
    std::string Body() const {
        std::string out;
        if (NLX_Buffer* body = response->GetBody()) {
            uint8_t byte = 0;
            while (body->ReadByte(byte) == NLX_STATUS_OK) out += static_cast<char>(byte);
        }
        return out;
    }

    struct Releaser {
        void operator()(NLX_Message* m) const { m->Release(); }
    };
    nlx_test::FakeDevice device;
    std::unique_ptr<NLX_MessageHttp, Releaser> response;
    int pieces = 0;
};

std::unique_ptr<NLX_MessageHttp> Request(int32_t method, const std::wstring& url) {
    auto m = std::make_unique<NLX_MessageHttp>();
    m->SetMessageId(NLX_MSG_HTTP_REQUEST);
    m->SetMethod(method);
    m->SetUrl(url);
    return m;
}

using MessageHttpPeerTest = nlx_test::LogTest;

TEST_F(MessageHttpPeerTest, JsonPostChunkedAndReadToCloseAsMessages) {
    NLX_REQUIRE_PROGRAM(kPython, "python3");
    int port = nlx_peer::FreePort();
    Process server(
        {kPython, std::string(NLX_TEST_SOURCE_DIR) + "/peer/http_peer.py", std::to_string(port)});
    ASSERT_TRUE(nlx_peer::WaitForPort(port));
    const std::wstring base = L"http://127.0.0.1:" + std::to_wstring(port);

    auto post = Request(NLX_HTTP_POST, base + L"/api");
    Json::Value value;
    value["camera"] = "gate \xC3\xA9";
    // Together with the request's head this body must take three pieces, checked below through
    // json.pieces, so the sending loop runs more than once.
    value["big"] = std::string(9000, 'b');
    ASSERT_EQ(post->SetBodyJson(value, nullptr), NLX_STATUS_OK);
    Exchange json;
    ASSERT_EQ(json.Run(port, *post), NLX_STATUS_OK);
    EXPECT_EQ(json.pieces, 3);
    ASSERT_EQ(json.response->GetStatusCode(), 200);
    Json::Value reply;
    ASSERT_EQ(json.response->ReadBodyJson(reply, nullptr), NLX_STATUS_OK);
    EXPECT_EQ(reply["got"], value);
    EXPECT_EQ(reply["type"].asString(), "application/json");

    Exchange chunked;
    ASSERT_EQ(chunked.Run(port, *Request(NLX_HTTP_GET, base + L"/chunked")), NLX_STATUS_OK);
    // 14 + 5000 + 6 = 5020 bytes, so at least four reads of 1500. Chunk sizes and their line ends
    // must not show up in the body.
    EXPECT_EQ(chunked.Body(), "hello chunked " + std::string(5000, 'x') + " world");

    Exchange toClose;
    ASSERT_EQ(toClose.Run(port, *Request(NLX_HTTP_GET, base + L"/close")), NLX_STATUS_OK);
    EXPECT_EQ(toClose.Body(), "until the close");
    // A body without a stated length is ended by the close, so the connection can't be used again.
    EXPECT_TRUE(toClose.response->DisconnectAfterCompletion());

    Exchange missing;
    // A 404 is still a complete exchange, so Run() returns OK and the code is read from the
    // response.
    ASSERT_EQ(missing.Run(port, *Request(NLX_HTTP_GET, base + L"/nothing")), NLX_STATUS_OK);
    EXPECT_EQ(missing.response->GetStatusCode(), 404);
}

}  // namespace
