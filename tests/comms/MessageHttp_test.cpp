/*
 * Drives HTTP messages without a network: helpers take the bytes a message would send and hand it
 * the bytes a transport would have read. A message made with the request identifier sends a
 * request and parses the response; one made with the response identifier parses a request and
 * sends the answer. The tests cover heads, bodies split over several buffers or reads, limits and
 * error statuses, and the traces. The last one takes messages through the factory and its pool.
 * IsResponse tells the helpers when sending or reading is finished.
 */
#include "comms/MessageHttp.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "comms/HttpNames.h"
#include "comms/MessageFactory.h"
#include "support/FakeDevice.h"
#include "support/LogCapture.h"

namespace {

using MessageHttpTest = nlx_test::LogTest;

// The identifier decides which side the message plays, so it is set before anything else.
std::unique_ptr<NLX_MessageHttp> Make(int32_t id) {
    auto m = std::make_unique<NLX_MessageHttp>();
    m->SetMessageId(id);
    return m;
}

// Built with the explicit length, since a body may contain zero bytes.
std::string Raw(const NLX_MessageHttp& m) {
    return std::string(reinterpret_cast<const char*>(m.GetRawBuffer()), m.GetRawLength());
}

// Every piece the message produces, as the transport would write them.
std::vector<std::string> Pieces(NLX_MessageHttp& m) {
    std::vector<std::string> pieces;
    // At least one piece is produced even without a body. IsResponse becomes true with the last
    // piece; the limit of 100 keeps a message that never gets there from looping forever.
    do {
        EXPECT_EQ(m.GenerateRawSendBuffer(), NLX_STATUS_OK);
        pieces.push_back(Raw(m));
    } while (!m.IsResponse() && pieces.size() < 100);
    return pieces;
}

std::string Joined(const std::vector<std::string>& pieces) {
    std::string all;
    for (const std::string& p : pieces) all += p;
    return all;
}

// One read of the transport: the raw buffer holds the new bytes from 0.
NLX_Status Read(NLX_MessageHttp& m, const std::string& bytes, bool request = false) {
    EXPECT_EQ(m.SetRawBuffer(bytes.data(), static_cast<uint32_t>(bytes.size())), NLX_STATUS_OK);
    // A received request and a received response have separate entry points, and the flag picks
    // the one the transport would call.
    return request ? m.ValidateRawReadBuffer() : m.ParseRawReadBufferForAResponse();
}

// Returns the whole body as text, or a marker that tells a missing body from an empty one.
std::string BodyOf(const NLX_MessageHttp& m) {
    NLX_Buffer* body = m.GetBody();
    if (!body)
        return "<none>";
    std::string out(1 << 16, '\0');
    // The count goes in as the space available and comes back as the bytes read. Bodies above
    // 65536 bytes would be cut off.
    uint32_t count = static_cast<uint32_t>(out.size());
    body->Read(out.data(), count);
    out.resize(count);
    // Rewound so that the check does not use up the body for later reads.
    body->RewindRead();
    return out;
}

// The absolute URL is split: path and query go on the request line, host and port into the Host
// header, and the user name and password appear in neither.
TEST_F(MessageHttpTest, RequestHeadWithHostOnlyForHttp11) {
    auto m = Make(NLX_MSG_HTTP_REQUEST);
    m->SetMethod(NLX_HTTP_GET);
    m->SetUrl(L"http://user:pw@cam.local:8080/a?b=1");
    EXPECT_EQ(Joined(Pieces(*m)), "GET /a?b=1 HTTP/1.1\r\nHost: cam.local:8080\r\n\r\n");
    EXPECT_EQ(m->GetTraceText(), L"<Http><GET /a?b=1 HTTP/1.1>");
    EXPECT_TRUE(m->IsTraceAsText());

    auto old = Make(NLX_MSG_HTTP_REQUEST);
    old->SetMethod(NLX_HTTP_GET);
    old->SetUrl(L"http://cam.local:8080/a");
    // The argument is the minor version: 0 gives HTTP/1.0, which goes out without a Host header,
    // and 2 is refused when the head is generated.
    old->SetVersion(0);
    EXPECT_EQ(Joined(Pieces(*old)), "GET /a HTTP/1.0\r\n\r\n");

    log.ExpectErrors();
    old->SetVersion(2);
    EXPECT_EQ(old->GenerateRawSendBuffer(), NLX_STATUS_COM_MESSAGE_BAD);
}

// With no body and no status set, the answer turns into 204. The wrong length of 7 is corrected to
// 0, and headers set by the caller keep their place ahead of the added ones.
TEST_F(MessageHttpTest, ResponseWithoutBodyBecomesNoContent) {
    auto m = Make(NLX_MSG_HTTP_RESPONSE);
    m->SetHeader(NLX_HTTP_HEADER_CONTENT_LENGTH, L"7", false);
    EXPECT_EQ(Joined(Pieces(*m)),
              "HTTP/1.1 204 No Content\r\nContent-Length: 0\r\nContent-Type: text/plain\r\n\r\n");

    auto typed = Make(NLX_MSG_HTTP_RESPONSE);
    typed->SetHeader(NLX_HTTP_HEADER_CONTENT_TYPE, L"text/xml", false);
    EXPECT_EQ(Joined(Pieces(*typed)),
              "HTTP/1.1 204 No Content\r\nContent-Type: text/xml\r\nContent-Length: 0\r\n\r\n");

    // A status set by the caller is kept, and then no Content-Type is added for the missing body.
    auto failed = Make(NLX_MSG_HTTP_RESPONSE);
    failed->SetStatusCode(404);
    EXPECT_EQ(Joined(Pieces(*failed)), "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
}

TEST_F(MessageHttpTest, LargeBodyGoesOutOneRawBufferAtATimeAndAgainWhenResent) {
    auto m = Make(NLX_MSG_HTTP_REQUEST);
    m->SetMethod(NLX_HTTP_POST);
    m->SetUrl(L"/upload");
    std::string body;
    for (int i = 0; i < 10000; ++i) body += static_cast<char>('a' + i % 26);
    ASSERT_EQ(m->SetBodyText(body, nullptr), NLX_STATUS_OK);

    m->SetRetryLimit(3);  // as a subclass whose request is idempotent may
    std::vector<std::string> first = Pieces(*m);
    // The head below has 97 bytes, so 10097 bytes fill two raw buffers and part or all of a third.
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0].size(), NLX_RAW_BUFFER_SIZE);
    EXPECT_EQ(first[1].size(), NLX_RAW_BUFFER_SIZE);
    // The URL is a bare path without a host, so the Host header is sent with an empty value.
    const std::string head =
        "POST /upload HTTP/1.1\r\nContent-Length: 10000\r\n"
        "Content-Type: text/plain; charset=utf-8\r\nHost: \r\n\r\n";
    EXPECT_EQ(Joined(first), head + body);

    // a resend (after a time-out) carries the whole body again
    EXPECT_EQ(Joined(Pieces(*m)), head + body);

    // so does a new send attempt after a write failed between two pieces
    m->CountAttempt();
    // Stops after the first of three pieces, as if the next write had failed.
    ASSERT_EQ(m->GenerateRawSendBuffer(), NLX_STATUS_OK);
    ASSERT_FALSE(m->IsResponse());
    // Counting a new attempt has to restart at the head; otherwise the peer would get the second
    // piece as the start of a request.
    m->CountAttempt();
    EXPECT_EQ(Joined(Pieces(*m)), head + body);
}

// An image type switches the trace to hex, and ResetForReuse must undo that together with the
// body, or the next user of the message would inherit both.
TEST_F(MessageHttpTest, BinaryBodiesAreTracedInHex) {
    auto m = Make(NLX_MSG_HTTP_RESPONSE);
    NLX_InternetMediaType png;
    png.SetType(NLX_HTTP_MEDIA_IMAGE_PNG);
    auto buffer = std::make_unique<NLX_BufferRam>();
    uint32_t n = 4;
    // The hex escape ends before P, which is no hex digit, so the literal is four bytes long. The
    // count is a variable because Write takes it by reference.
    buffer->Write("\x89PNG", n);
    ASSERT_EQ(m->SetBody(std::move(buffer), png), NLX_STATUS_OK);
    // With a body the unset status goes out as 200 and an empty reason, which leaves a space at
    // the end of the line.
    EXPECT_EQ(Joined(Pieces(*m)),
              "HTTP/1.1 200 \r\nContent-Length: 4\r\nContent-Type: image/png\r\n\r\n\x89PNG");
    EXPECT_FALSE(m->IsTraceAsText());
    ASSERT_EQ(m->ResetForReuse(), NLX_STATUS_OK);
    EXPECT_TRUE(m->IsTraceAsText());
    EXPECT_EQ(m->GetBody(), nullptr);
}

// Ten bytes arrive as 4, 4 and 2, and the message is complete when the announced length is
// reached, not before.
TEST_F(MessageHttpTest, ResponseBodyOverSeveralReads) {
    auto m = Make(NLX_MSG_HTTP_REQUEST);
    EXPECT_EQ(Read(*m, "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n0123"), NLX_STATUS_OK);
    EXPECT_FALSE(m->IsResponse());
    EXPECT_EQ(Read(*m, "4567"), NLX_STATUS_OK);
    EXPECT_FALSE(m->IsResponse());
    EXPECT_EQ(Read(*m, "89"), NLX_STATUS_OK);
    EXPECT_TRUE(m->IsResponse());
    EXPECT_EQ(BodyOf(*m), "0123456789");
    // The finished body has moved to the message, so the parser must not keep a second copy.
    EXPECT_TRUE(m->Http().GetBody().empty());  // one store of the body
    EXPECT_EQ(m->GetTraceText(), L"<Http><HTTP/1.1 200 OK>");

    // the head itself may be split too
    auto split = Make(NLX_MSG_HTTP_REQUEST);
    // The cut lies inside the status line. Since the next read overwrites the raw buffer, the
    // parser has to keep the unfinished part itself.
    EXPECT_EQ(Read(*split, "HTTP/1.1 404 Not Fo"), NLX_STATUS_OK);
    EXPECT_FALSE(split->IsResponse());
    EXPECT_EQ(Read(*split, "und\r\nContent-Length: 0\r\n\r\n"), NLX_STATUS_OK);
    EXPECT_TRUE(split->IsResponse());
    EXPECT_EQ(split->GetStatusCode(), 404);
    // A length of 0 gives no body object at all, not an empty one.
    EXPECT_EQ(split->GetBody(), nullptr);
}

TEST_F(MessageHttpTest, TrafficDumpsMaskAHeadSplitAcrossReads) {
    auto m = Make(NLX_MSG_HTTP_RESPONSE);
    std::wstring dumps;
    // The cuts fall inside a header name and inside its value, and the last header continues on a
    // folded line. Masking each read on its own would miss all three.
    for (std::string read : {"GET / HTTP/1.1\r\nHost: cam\r\nAuthori", "zation: Basic YWRt",
                             "aW46c2VjcmV0\r\nProxy-Authorization: Basic\r\n c2Vj\r\n\r\n"}) {
        // The dump comes before the parsing of the same bytes, so it has to carry its own
        // knowledge of the open header from one read to the next.
        m->AppendTrafficDump(reinterpret_cast<const uint8_t*>(read.data()),
                             static_cast<uint32_t>(read.size()), true, false, dumps);
        EXPECT_EQ(Read(*m, read, true), NLX_STATUS_OK);
    }
    EXPECT_TRUE(m->IsResponse());
    for (const wchar_t* secret : {L"YWRt", L"aW46", L"c2Vj"})
        EXPECT_EQ(dumps.find(secret), std::wstring::npos) << dumps;
    // The second read starts in the middle of the name, and what precedes the value stays
    // readable.
    EXPECT_NE(dumps.find(L"zation: *****"), std::wstring::npos) << dumps;
}

TEST_F(MessageHttpTest, ChunkedBodyInEverySplit) {
    const std::string head = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    const std::string rest = "5\r\nhello\r\n0\r\n\r\n";
    // The body text has 15 bytes, which makes 16 splits. Cut 0 sends the head alone first, and the
    // last cut delivers everything in one read, so there is no second one.
    for (size_t cut = 0; cut <= rest.size(); ++cut) {
        auto m = Make(NLX_MSG_HTTP_REQUEST);
        ASSERT_EQ(Read(*m, head + rest.substr(0, cut)), NLX_STATUS_OK) << cut;
        if (cut < rest.size()) {
            EXPECT_FALSE(m->IsResponse()) << cut;
            ASSERT_EQ(Read(*m, rest.substr(cut)), NLX_STATUS_OK) << cut;
        }
        EXPECT_TRUE(m->IsResponse()) << cut;
        EXPECT_EQ(BodyOf(*m), "hello") << cut;
    }
}

TEST_F(MessageHttpTest, BadResponsesFail) {
    log.ExpectErrors();
    // A wrong version gives 505, and 600 is kept as received. Chunk size c00001 is 12582913, one
    // more than 12 * 1024 * 1024, and gives 413; the same size as Content-Length fails too but
    // leaves the 200 in place.
    const struct {
        const char* bytes;
        NLX_Status status;
        int32_t code;
    } cases[] = {
        {"HTTP/2.0 200 OK\r\n\r\n", NLX_STATUS_OPERATION_FAILED, 505},
        {"HTTP/1.1 600 Odd\r\n\r\n", NLX_STATUS_COM_MESSAGE_BAD, 600},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nc00001\r\n",
         NLX_STATUS_OPERATION_FAILED, 413},
        {"HTTP/1.1 200 OK\r\nContent-Length: 12582913\r\n\r\n", NLX_STATUS_OPERATION_FAILED, 200},
    };
    for (const auto& c : cases) {
        auto m = Make(NLX_MSG_HTTP_REQUEST);
        EXPECT_EQ(Read(*m, c.bytes), c.status) << c.bytes;
        EXPECT_EQ(m->GetStatusCode(), c.code) << c.bytes;
        // A failed response counts as finished, so the transport has no reason to read on.
        EXPECT_TRUE(m->IsResponse()) << c.bytes;
    }
    EXPECT_TRUE(log.Contains(L"HTTP Error parsing response"));
}

// Without a length the body of an HTTP/1.0 response ends when the connection closes, so just
// EndOfStream can complete it.
TEST_F(MessageHttpTest, ReadToCloseEndsAtEndOfStream) {
    auto m = Make(NLX_MSG_HTTP_REQUEST);
    EXPECT_EQ(Read(*m, "HTTP/1.0 200 OK\r\n\r\nsome"), NLX_STATUS_OK);
    EXPECT_FALSE(m->IsResponse());
    EXPECT_EQ(Read(*m, " text"), NLX_STATUS_OK);
    EXPECT_EQ(m->EndOfStream(), NLX_STATUS_OK);
    EXPECT_TRUE(m->IsResponse());
    EXPECT_EQ(BodyOf(*m), "some text");

    log.ExpectErrors();
    auto cut = Make(NLX_MSG_HTTP_REQUEST);
    EXPECT_EQ(Read(*cut, "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nsome"), NLX_STATUS_OK);
    // Four of nine announced bytes arrived, so the same call is an error here and the partial body
    // is not handed out.
    EXPECT_EQ(cut->EndOfStream(), NLX_STATUS_OPERATION_FAILED);
    EXPECT_EQ(cut->GetBody(), nullptr);
}

// HTTP/1.1 keeps the connection open unless told otherwise, so a missing header means no
// disconnect.
TEST_F(MessageHttpTest, ConnectionHeaderOfResponse) {
    auto m = Make(NLX_MSG_HTTP_REQUEST);
    ASSERT_EQ(Read(*m, "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 0\r\n\r\n"),
              NLX_STATUS_OK);
    EXPECT_TRUE(m->DisconnectAfterCompletion());
    auto keep = Make(NLX_MSG_HTTP_REQUEST);
    ASSERT_EQ(Read(*keep, "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"), NLX_STATUS_OK);
    EXPECT_FALSE(keep->DisconnectAfterCompletion());
}

TEST_F(MessageHttpTest, ReceivedRequestsAnswerWithAStatus) {
    log.ExpectErrors();
    // A faulty request is not a failure of reading: the status stays OK, and the code says what to
    // answer. GET with a body, DELETE, and HTTP/1.1 without Host give 400. HTTP/1.0 disconnects
    // unless it asks for Keep-Alive, and an oversized body gives 413 and disconnects.
    const struct {
        const char* bytes;
        int32_t code;
        bool disconnect;
    } cases[] = {
        {"GET /x HTTP/1.1\r\nHost: cam\r\nContent-Length: 0\r\n\r\n", 200, false},
        {"GET /x HTTP/1.1\r\nHost: cam\r\nContent-Length: 5\r\n\r\nabcde", 400, false},
        {"DELETE /x HTTP/1.1\r\nHost: cam\r\nContent-Length: 0\r\n\r\n", 400, false},
        {"GET /x HTTP/1.1\r\n\r\n", 400, false},
        {"GET /x HTTP/1.0\r\n\r\n", 200, true},
        {"GET /x HTTP/1.0\r\nConnection: Keep-Alive\r\n\r\n", 200, false},
        {"GET /x HTTP/3\r\nHost: cam\r\n\r\n", 505, false},
        {"POST /x HTTP/1.1\r\nHost: cam\r\nContent-Length: 12582913\r\n\r\n", 413, true},
    };
    for (const auto& c : cases) {
        auto m = Make(NLX_MSG_HTTP_RESPONSE);
        EXPECT_EQ(Read(*m, c.bytes, true), NLX_STATUS_OK) << c.bytes;
        EXPECT_EQ(m->GetStatusCode(), c.code) << c.bytes;
        EXPECT_EQ(m->DisconnectAfterCompletion(), c.disconnect) << c.bytes;
        EXPECT_TRUE(m->IsResponse()) << c.bytes;
    }
    auto longUrl = Make(NLX_MSG_HTTP_RESPONSE);
    // With the slash the path has 2049 characters, the length that SetUrl refuses in
    // OperationsAndTheirResults.
    Read(*longUrl, "GET /" + std::string(2048, 'a') + " HTTP/1.1\r\nHost: cam\r\n\r\n", true);
    EXPECT_EQ(longUrl->GetStatusCode(), 414);
}

TEST_F(MessageHttpTest, ReceivedRequestFieldsAndBody) {
    auto m = Make(NLX_MSG_HTTP_RESPONSE);
    // Set before reading, because the Host header names no port and the TLS link is what makes it
    // 443.
    m->SetRequestLinkKind(NLX_HTTP_LINK_TCP_TLS);
    const std::string request =
        "POST /api HTTP/1.1\r\nHost: cam\r\nUser-Agent: curl/7.88\r\nCookie: a=1; b=2\r\n"
        "Authorization: Basic dTpw\r\nContent-Type: application/json\r\n"
        "Content-Length: 8\r\n\r\n{\"k\":";
    ASSERT_EQ(Read(*m, request, true), NLX_STATUS_OK);
    EXPECT_FALSE(m->IsResponse());
    // The first read carried five body bytes and this one brings three, which completes the
    // announced 8.
    ASSERT_EQ(Read(*m, "42}", true), NLX_STATUS_OK);
    ASSERT_TRUE(m->IsResponse());
    EXPECT_EQ(m->GetStatusCode(), 200);
    EXPECT_EQ(m->GetMethod(), NLX_HTTP_POST);
    EXPECT_EQ(m->GetUrl().GetText(), L"/api");
    EXPECT_EQ(m->GetHost().hostName, L"cam");
    EXPECT_EQ(m->GetHost().port, 443u);
    EXPECT_EQ(m->GetAuthorization().scheme, L"Basic");
    EXPECT_EQ(m->GetCookies().pairs.size(), 2u);
    std::wstring agent;
    EXPECT_EQ(m->ProtocolHook(agent), NLX_STATUS_OK);
    EXPECT_EQ(agent, L"curl/7.88");
    Json::Value value;
    NLX_InternetMediaType type;
    ASSERT_EQ(m->ReadBodyJson(value, &type), NLX_STATUS_OK);
    EXPECT_EQ(value["k"].asInt(), 42);
    EXPECT_EQ(type.typeId, NLX_HTTP_MEDIA_JSON);
    // the trace shows the request line and nothing of the credentials
    EXPECT_EQ(m->GetTraceText(), L"<Http><POST /api HTTP/1.1>");
}

// Sends a request from one message to another and the answer back, piece by piece, so that what
// one side writes is checked against what the other side reads, including UTF-8 text.
TEST_F(MessageHttpTest, JsonRoundTripBetweenBothSides) {
    auto request = Make(NLX_MSG_HTTP_REQUEST);
    request->SetMethod(NLX_HTTP_POST);
    request->SetUrl(L"http://cam:80/cfg");
    Json::Value sent;
    sent["name"] = "zone \xc3\xa9";
    sent["list"].append(1);
    ASSERT_EQ(request->SetBodyJson(sent, nullptr), NLX_STATUS_OK);

    auto device = Make(NLX_MSG_HTTP_RESPONSE);
    for (const std::string& piece : Pieces(*request))
        ASSERT_EQ(Read(*device, piece, true), NLX_STATUS_OK);
    ASSERT_TRUE(device->IsResponse());
    ASSERT_EQ(device->GetStatusCode(), 200);
    Json::Value got;
    ASSERT_EQ(device->ReadBodyJson(got, nullptr), NLX_STATUS_OK);
    EXPECT_EQ(got, sent);

    auto answer = Make(NLX_MSG_HTTP_RESPONSE);
    // The answer is a separate message that takes over from the received request before its own
    // body is set.
    answer->InheritHttp(*device);
    got["ok"] = true;
    ASSERT_EQ(answer->SetBodyJson(got, nullptr), NLX_STATUS_OK);
    auto response = Make(NLX_MSG_HTTP_REQUEST);
    for (const std::string& piece : Pieces(*answer))
        ASSERT_EQ(Read(*response, piece), NLX_STATUS_OK);
    ASSERT_TRUE(response->IsResponse());
    EXPECT_EQ(response->GetStatusCode(), 200);
    Json::Value back;
    ASSERT_EQ(response->ReadBodyJson(back, nullptr), NLX_STATUS_OK);
    EXPECT_TRUE(back["ok"].asBool());
    // reading does not use the body up
    ASSERT_EQ(response->ReadBodyJson(back, nullptr), NLX_STATUS_OK);
    EXPECT_EQ(back["name"].asString(), "zone \xc3\xa9");
}

TEST_F(MessageHttpTest, OperationsAndTheirResults) {
    log.ExpectErrors();
    auto m = Make(NLX_MSG_HTTP_REQUEST);
    EXPECT_EQ(m->SetMethod(-1), NLX_STATUS_INVALID_PARAMETER);
    // Method names are case-sensitive, and a refused name leaves the method at -1, which means
    // unset.
    EXPECT_EQ(m->SetMethodByName(L"get"), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(m->GetMethod(), -1);
    EXPECT_EQ(m->SetMethodByName(L"PUT"), NLX_STATUS_OK);
    EXPECT_EQ(m->GetMethod(), NLX_HTTP_PUT);
    EXPECT_EQ(m->SetUrl(std::wstring(2049, L'a')), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(m->SetUrl(L"/ok"), NLX_STATUS_OK);
    EXPECT_EQ(m->GetUrl().GetText(), L"/ok");

    // Headers set by identifier and by name are replaced within their own kind: close becomes
    // keep-alive, x becomes y, and both Connection lines are sent. The search by identifier finds
    // keep-alive.
    m->SetHeader(NLX_HTTP_HEADER_CONNECTION, L"close", false);
    m->SetNamedHeader(L"Connection", L"x", true);
    m->SetNamedHeader(L"Connection", L"y", true);
    m->SetHeader(NLX_HTTP_HEADER_CONNECTION, L"keep-alive", true);
    std::wstring value;
    EXPECT_EQ(m->FindHeader(NLX_HTTP_HEADER_CONNECTION, &value), NLX_STATUS_OK);
    EXPECT_EQ(value, L"keep-alive");
    EXPECT_EQ(m->FindHeader(NLX_HTTP_HEADER_USER_AGENT, nullptr), NLX_STATUS_OPERATION_FAILED);
    // The hook returns the User-Agent, as in ReceivedRequestFieldsAndBody, and so fails when there
    // is none.
    EXPECT_EQ(m->ProtocolHook(value), NLX_STATUS_OPERATION_FAILED);
    m->SetHeader(NLX_HTTP_HEADER_HOST, L"h", false);
    EXPECT_EQ(Joined(Pieces(*m)),
              "PUT /ok HTTP/1.1\r\nConnection: keep-alive\r\nConnection: y\r\nHost: h\r\n\r\n");

    m->SetStatusCode(-1);
    EXPECT_EQ(m->GetReasonText(), L"");
    m->SetStatusCode(401);
    EXPECT_EQ(m->GetReasonText(), L"Unathorized");  // as the status table has it

    // The outputs start at 9 so that a call that sets nothing is noticed. With 3 bytes received, 5
    // of 8 are missing; with 8 received, both results are 0.
    uint32_t missing = 9, length = 9, received = 3;
    EXPECT_EQ(m->CalculateMinBytesToReadForNextMessage(nullptr, received, missing, length),
              NLX_STATUS_OK);
    EXPECT_EQ(missing, 5u);
    EXPECT_EQ(length, 8u);
    received = 8;
    EXPECT_EQ(m->CalculateMinBytesToReadForNextMessage(nullptr, received, missing, length),
              NLX_STATUS_OK);
    EXPECT_EQ(missing, 0u);
    EXPECT_EQ(length, 0u);
    uint32_t count = 3;
    EXPECT_EQ(m->CalculateMinBytesToReadForResponse(nullptr, count, missing, length),
              NLX_STATUS_NOT_IMPLEMENTED);

    // An identifier that is neither the request nor the response has nothing to generate, and the
    // raw length must stay 0.
    auto other = Make(0x9003);
    EXPECT_EQ(other->GenerateRawSendBuffer(), NLX_STATUS_NOT_IMPLEMENTED);
    EXPECT_EQ(other->GetRawLength(), 0u);
}

TEST_F(MessageHttpTest, FactoryTakesMessagesFromThePool) {
    nlx_test::FakeDevice device(NLX_PROTOCOL_COHU);
    NLX_Message* made = nullptr;
    ASSERT_EQ(NLX_CreateMessage(&device, NLX_PROTOCOL_COHU, NLX_MSG_HTTP_REQUEST, made),
              NLX_STATUS_OK);
    auto* http = dynamic_cast<NLX_MessageHttp*>(made);
    ASSERT_NE(http, nullptr);
    EXPECT_EQ(http->GetMessageId(), NLX_MSG_HTTP_REQUEST);
    EXPECT_EQ(http->GetRetryLimit(), 1);  // a request that may not be idempotent goes once
    // Changed from the default of 1 so that the check after reuse can tell whether it was reset.
    http->SetRetryLimit(3);               // one that is may ask for more
    http->SetMethod(NLX_HTTP_GET);
    http->SetBodyText("x", nullptr);
    // a large answer given up half way (its sender timed out)
    ASSERT_EQ(Read(*http, "HTTP/1.1 200 OK\r\nContent-Length: 400000\r\n\r\n"), NLX_STATUS_OK);
    // 50 reads of 4000 bytes bring 200000 of 400000, so the message is released with a large
    // unfinished body still in the parser.
    for (int i = 0; i < 50; ++i) ASSERT_EQ(Read(*http, std::string(4000, 'b')), NLX_STATUS_OK);
    ASSERT_FALSE(http->IsResponse());
    ASSERT_GE(http->Http().GetBody().size(), 200000u);
    // The pool is shared with other tests, so the counters are compared as differences and not as
    // absolute values.
    const NLX_ObjectPoolCounters before = NLX_MessageHttpPool().GetCounters();
    made->Release();
    const NLX_ObjectPoolCounters after = NLX_MessageHttpPool().GetCounters();
    EXPECT_EQ(after.returned, before.returned + 1);

    NLX_Message* again = nullptr;
    ASSERT_EQ(NLX_CreateMessage(&device, NLX_PROTOCOL_ONVIF, NLX_MSG_HTTP_RESPONSE, again),
              NLX_STATUS_OK);
    auto* reused = dynamic_cast<NLX_MessageHttp*>(again);
    // The same address proves that the object came from the pool and was not newly allocated. The
    // checks that follow look for leftovers of its first use: method, body, retry limit, buffer
    // and headers.
    ASSERT_EQ(reused, http);
    EXPECT_EQ(NLX_MessageHttpPool().GetCounters().taken, after.taken + 1);
    EXPECT_EQ(reused->GetMessageId(), NLX_MSG_HTTP_RESPONSE);
    EXPECT_EQ(reused->GetMethod(), -1);
    EXPECT_EQ(reused->GetBody(), nullptr);
    EXPECT_EQ(reused->GetRetryLimit(), 1);
    // an idle pooled message holds no large buffer
    EXPECT_LE(reused->Http().GetBody().capacity(), NLX_HttpCodec::kKeptCapacity);
    EXPECT_EQ(reused->FindHeader(NLX_HTTP_HEADER_CONTENT_LENGTH, nullptr),
              NLX_STATUS_OPERATION_FAILED);
    again->Release();
}

}  // namespace
