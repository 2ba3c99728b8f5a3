#include <gtest/gtest.h>

#include "comms/HttpCodec.h"
#include "comms/HttpNames.h"
#include "support/LogCapture.h"

namespace {

using HttpCodecTest = nlx_test::LogTest;

NLX_Status Feed(NLX_HttpCodec& codec, const std::string& bytes) {
    return codec.ParseResponse(bytes.data(), bytes.size());
}

TEST_F(HttpCodecTest, WritesRequestsWithoutUserInfo) {
    NLX_HttpCodec codec;
    codec.SetMethod(NLX_HTTP_GET);
    codec.SetUrl(L"http://admin:secret@cam:8080/x?a=1");
    codec.SetHeader(NLX_HTTP_HEADER_AUTHORIZATION, L"Basic YWRtaW46c2VjcmV0", false);
    std::string out;
    ASSERT_EQ(codec.GenerateWholeRequest(out), NLX_STATUS_OK);
    EXPECT_EQ(
        out,
        "GET /x?a=1 HTTP/1.1\r\nAuthorization: Basic YWRtaW46c2VjcmV0\r\nHost: cam:8080\r\n\r\n");
    EXPECT_EQ(codec.GetMaskedHead().find("YWRt"), std::string::npos);
    EXPECT_EQ(codec.GetTraceText(), L"<Http><GET /x?a=1 HTTP/1.1>");

    NLX_HttpCodec at;  // a password holding "@" stays out of the head
    at.SetMethod(NLX_HTTP_GET);
    at.SetUrl(L"http://admin:p@ss@cam.local/x");
    ASSERT_EQ(at.GenerateWholeRequest(out), NLX_STATUS_OK);
    EXPECT_EQ(out, "GET /x HTTP/1.1\r\nHost: cam.local\r\n\r\n");
    EXPECT_EQ(at.GetMaskedHead().find("ss@"), std::string::npos);
    EXPECT_EQ(at.GetTraceText(), L"<Http><GET /x HTTP/1.1>");

    NLX_HttpCodec old;
    old.SetMethod(NLX_HTTP_GET);
    old.SetUrl(L"/y");
    old.version = 0;
    ASSERT_EQ(old.GenerateWholeRequest(out), NLX_STATUS_OK);
    EXPECT_EQ(out, "GET /y HTTP/1.0\r\n\r\n");
}

TEST_F(HttpCodecTest, LargeBodiesGoOutInPiecesAndWhole) {
    NLX_HttpCodec codec;
    codec.SetMethod(NLX_HTTP_POST);
    codec.SetUrl(L"/upload");
    codec.SetBody(std::string(10000, 'x'), NLX_HttpTextType());
    std::string piece, all;
    int pieces = 0;
    do {
        ASSERT_EQ(codec.GenerateRequest(piece), NLX_STATUS_OK);
        EXPECT_LE(piece.size(), NLX_HttpCodec::kRawSize);
        all += piece;
        ++pieces;
    } while (!codec.IsComplete());
    EXPECT_EQ(pieces, 3);
    EXPECT_NE(all.find("Content-Length: 10000\r\nContent-Type: text/plain; charset=utf-8\r\n"),
              std::string::npos);
    std::string whole;
    ASSERT_EQ(codec.GenerateWholeRequest(whole), NLX_STATUS_OK);
    EXPECT_EQ(whole, all);
}

TEST_F(HttpCodecTest, ResponsesWithoutBodyBecomeNoContent) {
    NLX_HttpCodec codec;
    codec.SetHeader(NLX_HTTP_HEADER_CONTENT_LENGTH, L"9", false);
    std::string out;
    ASSERT_EQ(codec.GenerateWholeResponse(out), NLX_STATUS_OK);
    EXPECT_EQ(out,
              "HTTP/1.1 204 No Content\r\nContent-Length: 0\r\nContent-Type: text/plain\r\n\r\n");
}

TEST_F(HttpCodecTest, StatusLines) {
    NLX_HttpCodec codec;
    ASSERT_EQ(Feed(codec, "HTTP/1.1 299 Odd\r\nContent-Length: 0\r\n\r\n"), NLX_STATUS_OK);
    EXPECT_EQ(codec.statusCode, 200);
    EXPECT_EQ(codec.reasonText, L"Odd");
    EXPECT_EQ(log.EntriesOfType(NLX_LOG_DEV).size(), 1u);
    ASSERT_EQ(Feed(codec, "HTTP/1.0 404 \r\nContent-Length: 0\r\n\r\n"), NLX_STATUS_OK);
    EXPECT_EQ(codec.reasonText, L"");
    EXPECT_TRUE(codec.IsComplete());

    log.ExpectErrors();
    EXPECT_EQ(Feed(codec, "HTTP/1.1 600 Far\r\n\r\n"), NLX_STATUS_COM_MESSAGE_BAD);
    EXPECT_EQ(Feed(codec, "HTTP/2.0 200 OK\r\n\r\n"), NLX_STATUS_OPERATION_FAILED);
    EXPECT_EQ(codec.statusCode, 505);
}

TEST_F(HttpCodecTest, HeadAndBodyArriveOverSeveralReads) {
    std::string response =
        "HTTP/1.1 200 OK\r\ncontent-type: Application/Json\r\nCONTENT-LENGTH: 10\r\nconnection: "
        "Close\r\n\r\n0123456789";
    for (size_t split = 1; split < response.size(); ++split) {
        NLX_HttpCodec codec;
        ASSERT_EQ(Feed(codec, response.substr(0, split)), NLX_STATUS_OK);
        EXPECT_FALSE(codec.IsComplete()) << split;
        ASSERT_EQ(Feed(codec, response.substr(split)), NLX_STATUS_OK);
        ASSERT_TRUE(codec.IsComplete()) << split;
        EXPECT_EQ(codec.GetBody(), "0123456789");
        EXPECT_EQ(codec.mediaType.typeId, NLX_HTTP_MEDIA_JSON);
        EXPECT_TRUE(codec.disconnectAfterCompletion);
    }
}

TEST_F(HttpCodecTest, ChunkedBodiesInAnySplit) {
    std::string response =
        "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5;ext=1\r\nhello\r\n6\r\n "
        "world\r\n0\r\n\r\n";
    for (size_t split = 1; split < response.size(); ++split) {
        NLX_HttpCodec codec;
        ASSERT_EQ(Feed(codec, response.substr(0, split)), NLX_STATUS_OK);
        EXPECT_FALSE(codec.IsComplete()) << split;
        ASSERT_EQ(Feed(codec, response.substr(split)), NLX_STATUS_OK);
        ASSERT_TRUE(codec.IsComplete()) << split;
        EXPECT_EQ(codec.GetBody(), "hello world");
    }
}

TEST_F(HttpCodecTest, ChunkedTotalIsCapped) {
    NLX_HttpCodec codec;
    ASSERT_EQ(Feed(codec, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nc00000\r\n"),
              NLX_STATUS_OK);
    log.ExpectErrors();
    NLX_HttpCodec big;
    EXPECT_EQ(Feed(big, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nc00001\r\n"),
              NLX_STATUS_OPERATION_FAILED);
    EXPECT_EQ(big.statusCode, 413);
    // many chunks that each pass the limit check but add up beyond it
    NLX_HttpCodec sum;
    std::string chunk = "800000\r\n" + std::string(0x800000, 'a') + "\r\n";
    std::string head = "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n";
    ASSERT_EQ(Feed(sum, head + chunk), NLX_STATUS_OK);
    EXPECT_EQ(Feed(sum, "800000\r\n"), NLX_STATUS_OPERATION_FAILED);
    EXPECT_EQ(sum.statusCode, 413);
}

TEST_F(HttpCodecTest, ResponseWithoutLengthIsReadToTheClose) {
    NLX_HttpCodec codec;
    ASSERT_EQ(Feed(codec, "HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nfirst "),
              NLX_STATUS_OK);
    EXPECT_FALSE(codec.IsComplete());
    ASSERT_EQ(Feed(codec, "second"), NLX_STATUS_OK);
    ASSERT_EQ(codec.EndOfStream(), NLX_STATUS_OK);
    EXPECT_TRUE(codec.IsComplete());
    EXPECT_EQ(codec.GetBody(), "first second");

    NLX_HttpCodec none;
    ASSERT_EQ(Feed(none, "HTTP/1.1 204 No Content\r\n\r\n"), NLX_STATUS_OK);
    EXPECT_TRUE(none.IsComplete());
    NLX_HttpCodec head;
    head.SetRequestWasHead(true);
    ASSERT_EQ(Feed(head, "HTTP/1.1 200 OK\r\nContent-Length: 99\r\n\r\n"), NLX_STATUS_OK);
    EXPECT_TRUE(head.IsComplete());
}

TEST_F(HttpCodecTest, RequestsOnTheAnsweringSide) {
    struct Case {
        const char* request;
        int32_t status;
        bool disconnect;
    } cases[] = {
        {"GET / HTTP/1.1\r\nHost: cam\r\nContent-Length: 0\r\n\r\n", 200, false},
        {"GET / HTTP/1.1\r\nHost: cam\r\nContent-Length: 5\r\n\r\n", 400, false},
        {"DELETE / HTTP/1.1\r\nHost: cam\r\nContent-Length: 0\r\n\r\n", 400, false},
        {"GET / HTTP/1.1\r\n\r\n", 400, false},
        {"GET / HTTP/1.0\r\n\r\n", 200, true},
        {"GET / HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", 200, false},
        {"POST / HTTP/1.1\r\nHost: cam\r\nContent-Length: 12582913\r\n\r\n", 413, true},
        {"POST / HTTP/1.1\r\nHost: cam\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\n", 400,
         false},
        {"BREW / HTTP/1.1\r\nHost: cam\r\n\r\n", 501, false},
    };
    log.ExpectErrors();
    for (const Case& c : cases) {
        NLX_HttpCodec codec;
        std::string bytes = c.request;
        EXPECT_EQ(codec.ParseRequest(bytes.data(), bytes.size()), NLX_STATUS_OK);
        EXPECT_TRUE(codec.IsComplete()) << c.request;
        EXPECT_EQ(codec.statusCode, c.status) << c.request;
        EXPECT_EQ(codec.disconnectAfterCompletion, c.disconnect) << c.request;
    }
    NLX_HttpCodec longUrl;
    std::string bytes = "GET /" + std::string(2048, 'a') + " HTTP/1.1\r\nHost: cam\r\n\r\n";
    longUrl.ParseRequest(bytes.data(), bytes.size());
    EXPECT_EQ(longUrl.statusCode, 414);
}

TEST_F(HttpCodecTest, JsonBodiesRoundTrip) {
    NLX_HttpCodec request;
    request.SetMethod(NLX_HTTP_POST);
    request.SetUrl(L"/api");
    Json::Value value;
    value["name"] = "cam \xC3\xA9";
    value["list"].append(1);
    ASSERT_EQ(request.SetBody(NLX_HttpJsonText(value), NLX_HttpJsonType()), NLX_STATUS_OK);
    std::string wire;
    ASSERT_EQ(request.GenerateWholeRequest(wire), NLX_STATUS_OK);
    NLX_HttpCodec received;
    ASSERT_EQ(received.ParseRequest(wire.data(), wire.size()), NLX_STATUS_OK);
    ASSERT_TRUE(received.IsComplete());
    EXPECT_EQ(received.statusCode, 200);
    Json::Value back;
    ASSERT_EQ(NLX_HttpParseJson(received.GetBody(), back), NLX_STATUS_OK);
    EXPECT_EQ(back, value);
    EXPECT_EQ(received.mediaType.typeId, NLX_HTTP_MEDIA_JSON);
    EXPECT_EQ(received.host.hostName, L"");

    log.ExpectErrors();
    NLX_HttpCodec bad;
    ASSERT_EQ(Feed(bad, "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n{\"a\":"), NLX_STATUS_OK);
    EXPECT_EQ(NLX_HttpParseJson(bad.GetBody(), back), NLX_STATUS_OPERATION_FAILED);
}

}  // namespace
