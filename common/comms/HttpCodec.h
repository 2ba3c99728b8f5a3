#pragma once
// The HTTP/1.0 and HTTP/1.1 framing of one message, on both sides: writing a
// request or response in pieces of at most one raw buffer, and reading one
// from the bytes of as many reads as it takes. The HTTP message of the
// transport wraps it; it holds no link of its own.
//
// As peers speak it: the head may arrive over several reads; header names and
// tokens compare without regard to case; a response without length or
// chunking is read to the close; the body (Content-Length or the chunked
// total) is capped. User information of the URL never reaches the wire, and
// Authorization values never reach a log.

#include <json/value.h>

#include <cstdint>
#include <string>
#include <vector>

#include "comms/HttpHeader.h"
#include "comms/Url.h"
#include "core/Status.h"

// Body types and JSON texts for either layer: the codec's own body and the
// streamed body of the HTTP message.
NLX_InternetMediaType NLX_HttpTextType();  // text/plain; charset=utf-8
NLX_InternetMediaType NLX_HttpJsonType();  // application/json
std::string NLX_HttpJsonText(const Json::Value& value);
// 105 for text that is not JSON.
NLX_Status NLX_HttpParseJson(const std::string& text, Json::Value& value);

class NLX_HttpCodec {
  public:
    static constexpr size_t kRawSize = 4096;
    static constexpr uint32_t kBodyLimit =
        0xC00000;  // Content-Length, a chunk and the chunked total
    static constexpr size_t kHeadLimit = 65536;
    static constexpr size_t kUrlLimit = 2048;

    NLX_HttpCodec() { Reset(); }
    void Reset();

    NLX_Status SetMethod(int32_t methodId);
    NLX_Status SetMethodByName(const std::wstring& name);
    NLX_Status SetUrl(const std::wstring& text);
    void SetStatusCode(int32_t code);
    int32_t GetStatusCode() const { return statusCode; }
    // 105 (not traced) when there is none.
    NLX_Status FindHeader(int32_t headerId, std::wstring* value) const;
    NLX_Status FindNamedHeader(const std::wstring& name, std::wstring* value) const;
    NLX_Status SetHeader(int32_t headerId, const std::wstring& value, bool replace);
    NLX_Status SetNamedHeader(const std::wstring& name, const std::wstring& value, bool replace);
    NLX_Status SetHeaderNumber(int32_t headerId, uint32_t value, bool replace);

    // The body and its type (Content-Length and, unless set, Content-Type).
    NLX_Status SetBody(std::string bytes, const NLX_InternetMediaType& type);
    bool HasBody() const { return hasBody; }
    const std::string& GetBody() const { return body; }
    // Hands the received body over; the codec keeps no copy.
    std::string TakeBody();

    // The next piece (head first, then body bytes), at most kRawSize bytes;
    // IsComplete() is false while more pieces follow.
    NLX_Status GenerateRequest(std::string& piece);
    NLX_Status GenerateResponse(std::string& piece);
    // Every piece at once, so that a body of any size is sent whole.
    NLX_Status GenerateWholeRequest(std::string& out);
    NLX_Status GenerateWholeResponse(std::string& out);

    // Controller side: the bytes of one read of the response. A failure is
    // traced, logged and returned.
    NLX_Status ParseResponse(const char* bytes, size_t count);
    // Device side: the bytes of one read of a request. Always 0: the outcome
    // is the status code the response will report.
    NLX_Status ParseRequest(const char* bytes, size_t count);
    // The peer closed the link: ends a body that is read to the close; any
    // other unfinished message fails with 105.
    NLX_Status EndOfStream();
    bool IsComplete() const { return complete; }

    // The response belongs to a HEAD request: it has no body whatever its headers say.
    void SetRequestWasHead(bool on) { requestWasHead = on; }
    // A request that arrived over TLS: a Host without port means 443.
    void SetArrivedOverTls(bool on) { overTls = on; }

    // The request line's target: the URL's path and query.
    std::wstring RequestTarget() const;

    // The head as received or generated, with the secret headers masked.
    const std::string& GetMaskedHead() const { return maskedHead; }
    const std::wstring& GetTraceText() const { return traceText; }

    int32_t version;  // 1 = HTTP/1.1, 0 = HTTP/1.0, -1 = other (parsed only)
    int32_t statusCode;
    std::wstring reasonText;
    int32_t method;
    NLX_Url url;
    std::vector<NLX_MessageHeaderHttp> headers;
    uint32_t contentLength;
    bool chunked;
    NLX_InternetMediaType mediaType;
    NLX_CookieList cookies;
    NLX_HttpHostHeader host;
    NLX_HttpAuthorizationHeader authorization;
    bool disconnectAfterCompletion;

    // Buffers above this size are released on Reset, not kept for reuse.
    static constexpr size_t kKeptCapacity = kRawSize;

  private:
    enum class BodyMode { none, length, chunked, toClose };
    enum class ChunkState { size, data, dataEnd, trailer, done };

    NLX_Status Generate(bool request, std::string& piece);
    NLX_Status WriteHead(bool request, std::string& raw);
    NLX_Status Feed(bool request, const char* bytes, size_t count);
    NLX_Status ParseHead(bool request);
    NLX_Status ParseStatusLine(const std::string& line);
    NLX_Status ParseRequestLine(const std::string& line);
    NLX_Status ParseHeaderLine(const std::string& line, bool request);
    NLX_Status ApplyHeader(NLX_MessageHeaderHttp& header, bool request, bool& keep);
    NLX_Status PrepareBody(bool request);
    NLX_Status ReadBody(const char* bytes, size_t count);
    NLX_Status ReadChunked(const char* bytes, size_t count);
    NLX_Status ParseChunkSize(const std::string& line, uint32_t& size);

    std::string body;
    bool hasBody;
    size_t sendPosition;
    bool headSent;
    bool complete;
    bool requestWasHead = false;
    bool overTls = false;
    bool headDone;
    std::string headBytes;
    std::string maskedHead;
    std::wstring traceText;
    BodyMode mode;
    ChunkState chunkState;
    std::string chunkLine;
    uint32_t chunkLeft;
    bool lengthSeen;
};
