/*
 * Turns HTTP messages into bytes and bytes into messages, for requests and responses, on one
 * reusable object. Sending goes through Generate, which has WriteHead build the head and then
 * hands out pieces of at most kRawSize bytes until complete is set. Receiving goes through Feed,
 * which collects bytes up to the blank line, has ParseHead fill the fields, lets PrepareBody
 * choose how the body is delimited, and passes the remaining bytes to ReadBody. When complete is
 * set, the next Feed resets the object, so a caller must take its results before that. A response
 * body that runs until the connection closes is finished only by EndOfStream.
 */
#include "comms/HttpCodec.h"

#include <json/reader.h>
#include <json/writer.h>

#include <cctype>
#include <memory>
#include <sstream>

#include "comms/HttpNames.h"
#include "core/Format.h"
#include "core/Log.h"
#include "core/SourceFile.h"

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t';
}

// One byte per character; a character above 255 ends the write with 105.
NLX_Status AppendLatin1(std::string& raw, const std::wstring& text) {
    for (wchar_t c : text) {
        // wchar_t is signed on some platforms, hence the test below zero. Characters before the
        // bad one have already been appended, so callers must discard the text on failure.
        if (c < 0 || c > 255)
            return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
        raw += static_cast<char>(c);
    }
    return NLX_STATUS_OK;
}

std::wstring FromLatin1(std::string_view bytes) {
    std::wstring text;
    text.reserve(bytes.size());
    // The step through unsigned char keeps byte 0xE9 as character 0xE9; a signed char would be
    // extended to a negative value.
    for (char b : bytes) text += static_cast<wchar_t>(static_cast<unsigned char>(b));
    return text;
}

// The result points into the caller's bytes, so these must outlive it.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsSpace(s.back())) s.remove_suffix(1);
    return s;
}

// Refuses control bytes, DEL and the separators, but lets bytes from 0x80 up pass. The colon is a
// separator, which is what ends a header name in ParseHeaderLine.
bool IsTokenChar(unsigned char c) {
    return c > 0x1F && c != 0x7F &&
           std::string_view("()<>@,;:\\\"/[]?={} \t").find(static_cast<char>(c)) ==
               std::string_view::npos;
}

// Whether a comma-separated list of tokens holds the token.
bool ListHas(const std::wstring& list, std::wstring_view token) {
    // Compares whole items, so "close" is found in "keep-alive, close" but not in "closed".
    size_t pos = 0;
    while (pos <= list.size()) {
        size_t end = list.find(L',', pos);
        if (end == std::wstring::npos)
            end = list.size();
        std::wstring_view item(list.data() + pos, end - pos);
        while (!item.empty() && (item.front() == L' ' || item.front() == L'\t'))
            item.remove_prefix(1);
        while (!item.empty() && (item.back() == L' ' || item.back() == L'\t'))
            item.remove_suffix(1);
        if (NLX_HttpEqualNoCase(item, token))
            return true;
        pos = end + 1;
    }
    return false;
}

// Leading decimal digits; false when there are none or the value passes the limit.
bool ReadNumber(std::string_view text, uint64_t limit, uint64_t& value) {
    value = 0;
    size_t i = 0;
    // Testing the limit after each digit keeps the value from wrapping, however long the text.
    // Reading stops at the first other character, so "12ab" gives 12 and true; a caller that wants
    // digits only must check that itself.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + static_cast<uint64_t>(text[i] - '0');
        if (value > limit)
            return false;
    }
    return i > 0;
}

bool ValidInGroup(int32_t id, bool request) {
    // The id divided by 256 is its group: 1 and 4 are allowed both ways, 2 only in requests, 3
    // only in responses. Id 513 gives group 2, so it is valid in a request and not in a response.
    int32_t group = id / 256;
    return group == 1 || group == 4 || group == (request ? 2 : 3);
}

// A pooled codec keeps a buffer for the next message only when it is small.
void ClearKeepingSmall(std::string& text) {
    // clear() would keep the large allocation; swapping with a temporary string releases it.
    if (text.capacity() > NLX_HttpCodec::kKeptCapacity)
        std::string().swap(text);
    else
        text.clear();
}

}  // namespace

// Returns to an empty HTTP/1.1 message with status 200. Setting complete makes the next Feed start
// a new message. overTls and requestWasHead are not touched, so they carry over to the next
// message unless the caller changes them.
void NLX_HttpCodec::Reset() {
    version = 1;
    statusCode = 200;
    reasonText.clear();
    method = -1;
    url.Clear();
    headers.clear();
    contentLength = 0;
    chunked = false;
    mediaType.Clear();
    cookies.Clear();
    host.Reset();
    authorization.Reset();
    disconnectAfterCompletion = false;
    ClearKeepingSmall(body);
    hasBody = false;
    sendPosition = 0;
    headSent = false;
    complete = true;
    headDone = false;
    ClearKeepingSmall(headBytes);
    ClearKeepingSmall(maskedHead);
    traceText.clear();
    mode = BodyMode::none;
    chunkState = ChunkState::size;
    chunkLine.clear();
    chunkLeft = 0;
    lengthSeen = false;
}

// The id is stored even when it is refused, so a failed call leaves method at -1 and not at its
// former value.
NLX_Status NLX_HttpCodec::SetMethod(int32_t methodId) {
    method = methodId;
    return methodId == -1 ? NLX_FAIL(NLX_STATUS_INVALID_PARAMETER) : NLX_STATUS_OK;
}

NLX_Status NLX_HttpCodec::SetMethodByName(const std::wstring& name) {
    method = NLX_HttpMethodFromName(name);
    return method == -1 ? NLX_FAIL(NLX_STATUS_INVALID_PARAMETER) : NLX_STATUS_OK;
}

NLX_Status NLX_HttpCodec::SetUrl(const std::wstring& text) {
    // A URL that is too long leaves the former one in place.
    if (text.size() > kUrlLimit)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    url.SetText(text);
    return NLX_STATUS_OK;
}

void NLX_HttpCodec::SetStatusCode(int32_t code) {
    statusCode = code;
    // This overwrites the reason text, so a reason of one's own has to be set after the code, as
    // ParseStatusLine does.
    reasonText = NLX_HttpStatusText(code);
}

// Gives the first header with the id. value may be null to ask only whether it is there, and is
// left as it was when nothing is found.
NLX_Status NLX_HttpCodec::FindHeader(int32_t headerId, std::wstring* value) const {
    for (const NLX_MessageHeaderHttp& h : headers) {
        if (h.id == headerId) {
            if (value)
                *value = h.value;
            return NLX_STATUS_OK;
        }
    }
    return NLX_STATUS_OPERATION_FAILED;
}

NLX_Status NLX_HttpCodec::FindNamedHeader(const std::wstring& name, std::wstring* value) const {
    for (const NLX_MessageHeaderHttp& h : headers) {
        // Only headers outside the table carry a name; a known one is stored by id and has to be
        // looked up with FindHeader.
        if (h.id == -1 && NLX_HttpEqualNoCase(h.name, name)) {
            if (value)
                *value = h.value;
            return NLX_STATUS_OK;
        }
    }
    return NLX_STATUS_OPERATION_FAILED;
}

NLX_Status NLX_HttpCodec::SetHeader(int32_t headerId, const std::wstring& value, bool replace) {
    // Only the first match is replaced. Without a match, or with replace off, a header is added,
    // so the same id can occur more than once.
    if (replace) {
        for (NLX_MessageHeaderHttp& h : headers) {
            if (h.id == headerId) {
                h.value = value;
                return NLX_STATUS_OK;
            }
        }
    }
    headers.emplace_back(headerId, value);
    return NLX_STATUS_OK;
}

NLX_Status NLX_HttpCodec::SetNamedHeader(const std::wstring& name, const std::wstring& value,
                                         bool replace) {
    if (replace) {
        for (NLX_MessageHeaderHttp& h : headers) {
            if (h.id == -1 && h.name == name) {
                h.value = value;
                return NLX_STATUS_OK;
            }
        }
    }
    headers.emplace_back(name, value);
    return NLX_STATUS_OK;
}

NLX_Status NLX_HttpCodec::SetHeaderNumber(int32_t headerId, uint32_t value, bool replace) {
    return SetHeader(headerId, NLX_Format(L"%u", value), replace);
}

NLX_Status NLX_HttpCodec::SetBody(std::string bytes, const NLX_InternetMediaType& type) {
    // The size goes into Content-Length as a 32-bit number, so a larger body would announce a
    // wrong length.
    if (bytes.size() > 0xFFFFFFFFu)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    body = std::move(bytes);
    // Set for empty bytes too: WriteHead then leaves a 200 response as it is and does not turn it
    // into 204.
    hasBody = true;
    sendPosition = 0;
    mediaType = type;
    SetHeaderNumber(NLX_HTTP_HEADER_CONTENT_LENGTH, static_cast<uint32_t>(body.size()), true);
    // A Content-Type that is already among the headers wins over the type given here.
    if (FindHeader(NLX_HTTP_HEADER_CONTENT_TYPE, nullptr) != NLX_STATUS_OK) {
        std::wstring text;
        NLX_Status status = mediaType.Build(text);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        SetHeader(NLX_HTTP_HEADER_CONTENT_TYPE, text, false);
    }
    return NLX_STATUS_OK;
}

std::string NLX_HttpCodec::TakeBody() {
    std::string taken;
    // The swap hands the bytes over without copying and leaves body empty; hasBody and the headers
    // stay as they were.
    taken.swap(body);
    return taken;
}

NLX_InternetMediaType NLX_HttpTextType() {
    NLX_InternetMediaType type;
    type.SetType(NLX_HTTP_MEDIA_TEXT_PLAIN);
    type.Append(L"charset", L"utf-8");
    return type;
}

NLX_InternetMediaType NLX_HttpJsonType() {
    NLX_InternetMediaType type;
    type.SetType(NLX_HTTP_MEDIA_JSON);
    return type;
}

std::string NLX_HttpJsonText(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    return Json::writeString(builder, value);
}

NLX_Status NLX_HttpParseJson(const std::string& text, Json::Value& value) {
    Json::CharReaderBuilder builder;
    // newCharReader passes ownership to the caller, so the unique_ptr deletes the reader on every
    // return.
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    if (!reader)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    std::string errors;
    if (!reader->parse(text.data(), text.data() + text.size(), &value, &errors))
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    return NLX_STATUS_OK;
}

std::wstring NLX_HttpCodec::RequestTarget() const {
    // origin form: the path and query only; the authority goes to Host, and
    // user information goes nowhere
    if (url.GetComponent(NLX_URL_AUTHORITY).empty() && url.GetComponent(NLX_URL_SCHEME).empty())
        return url.GetText();
    std::wstring target = url.GetComponent(NLX_URL_PATH);
    if (target.empty())
        target = L"/";
    if (!url.GetComponent(NLX_URL_QUERY).empty())
        target += L"?" + url.GetComponent(NLX_URL_QUERY);
    return target;
}

// Appends start line, headers and blank line to raw. It also changes the object: missing headers
// are added and the status may change, and both remain after the call.
NLX_Status NLX_HttpCodec::WriteHead(bool request, std::string& raw) {
    // The parsers leave -1 after an unsupported version, and there is no version text to write for
    // that.
    if (version != 0 && version != 1)
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    const wchar_t* versionText = version == 0 ? L"HTTP/1.0" : L"HTTP/1.1";
    NLX_Status status = NLX_STATUS_OK;
    if (request) {
        const std::wstring target = RequestTarget();
        std::wstring methodName = NLX_HttpMethodName(method);
        if (methodName.empty())
            return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
        if ((status = AppendLatin1(raw, methodName + L" " + target + L" " + versionText)) !=
            NLX_STATUS_OK) {
            return NLX_FAIL(status);
        }
        traceText = L"<Http><" + methodName + L" " + target + L" " + versionText + L">";
        // HTTP/1.1 demands a Host header, so one is made from the URL unless the caller has set
        // it; HTTP/1.0 does without.
        if (version == 1 && FindHeader(NLX_HTTP_HEADER_HOST, nullptr) != NLX_STATUS_OK) {
            SetHeader(NLX_HTTP_HEADER_HOST, url.GetHostAndPort(), true);
        }
    } else {
        if (!hasBody) {
            if (statusCode == 200) {
                if (FindHeader(NLX_HTTP_HEADER_CONTENT_TYPE, nullptr) != NLX_STATUS_OK) {
                    SetHeader(NLX_HTTP_HEADER_CONTENT_TYPE,
                              NLX_HttpMediaTypeName(NLX_HTTP_MEDIA_TEXT_PLAIN), false);
                }
                SetHeaderNumber(NLX_HTTP_HEADER_CONTENT_LENGTH, 0, true);
                // A 200 with no body goes out as 204. This must happen before the status line is
                // formatted below, since it changes both the code and the reason text.
                SetStatusCode(204);
            } else {
                SetHeaderNumber(NLX_HTTP_HEADER_CONTENT_LENGTH, 0, true);
            }
        }
        std::wstring line = NLX_Format(L"%s %d %s", versionText, statusCode, reasonText);
        if ((status = AppendLatin1(raw, line)) != NLX_STATUS_OK)
            return NLX_FAIL(status);
        traceText = L"<Http><" + line + L">";
    }
    raw += "\r\n";
    // Copied while raw holds just the start line; from here both texts grow side by side, and the
    // values of secret headers reach only raw.
    std::string masked = raw;
    for (const NLX_MessageHeaderHttp& h : headers) {
        std::wstring name = h.id == -1 ? h.name : NLX_HttpHeaderName(h.id);
        std::string line;
        if ((status = AppendLatin1(line, name + L": " + h.value)) != NLX_STATUS_OK)
            return NLX_FAIL(status);
        raw += line + "\r\n";
        masked += NLX_IsHttpSecretHeader(h.id, h.name) ? NLX_Format("%S: *****\r\n", name)
                                                       : line + "\r\n";
    }
    raw += "\r\n";
    masked += "\r\n";
    // The whole head has to fit into the first piece. Generate subtracts its size from kRawSize,
    // which would wrap if the head were longer.
    if (raw.size() > kRawSize)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    maskedHead = std::move(masked);
    return NLX_STATUS_OK;
}

// Each call gives one piece. With a head of 200 bytes and a body of kRawSize bytes, the first
// piece holds the head and kRawSize - 200 bytes of the body, and the second holds the last 200 and
// sets complete.
NLX_Status NLX_HttpCodec::Generate(bool request, std::string& piece) {
    piece.clear();
    if (!headSent) {
        NLX_Status status = WriteHead(request, piece);
        if (status != NLX_STATUS_OK) {
            // No half-written head is handed out. headSent is still false, so another call starts
            // with the head again.
            piece.clear();
            return NLX_FAIL(status);
        }
        headSent = true;
        sendPosition = 0;
    }
    size_t room = kRawSize - piece.size();
    size_t count = std::min(room, body.size() - sendPosition);
    piece.append(body, sendPosition, count);
    sendPosition += count;
    complete = sendPosition >= body.size();
    if (complete)
        headSent = false;  // a later call writes the message again
    return NLX_STATUS_OK;
}

NLX_Status NLX_HttpCodec::GenerateRequest(std::string& piece) {
    NLX_Status status = Generate(true, piece);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_HttpCodec::GenerateResponse(std::string& piece) {
    NLX_Status status = Generate(false, piece);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_HttpCodec::GenerateWholeRequest(std::string& out) {
    out.clear();
    std::string piece;
    // The test comes last because complete may still be true from an earlier message. Generate can
    // fail only while writing the head, so out is empty on failure.
    do {
        NLX_Status status = Generate(true, piece);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        out += piece;
    } while (!complete);
    return NLX_STATUS_OK;
}

NLX_Status NLX_HttpCodec::GenerateWholeResponse(std::string& out) {
    out.clear();
    std::string piece;
    do {
        NLX_Status status = Generate(false, piece);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        out += piece;
    } while (!complete);
    return NLX_STATUS_OK;
}

NLX_Status NLX_HttpCodec::ParseStatusLine(const std::string& line) {
    size_t sp = line.find(' ');
    // Without a space sp is npos and substr takes the whole line, so testing sp after this is in
    // order.
    std::string versionText = line.substr(0, sp);
    traceText = L"<Http><";
    if (sp == std::string::npos || versionText.size() > 32)
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    if (versionText == "HTTP/1.1" || versionText == "HTTP/1.0") {
        version = versionText == "HTTP/1.1" ? 1 : 0;
        traceText += FromLatin1(versionText);
    } else {
        version = -1;
        NLX_LOG(NLX_LOG_INFO, L"HTTP Unsupported version -- %S", FromLatin1(versionText));
        SetStatusCode(505);
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    size_t codeStart = line.find_first_not_of(" \t", sp);
    if (codeStart == std::string::npos)
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    size_t codeEnd = line.find(' ', codeStart);
    std::string codeText = line.substr(
        codeStart, codeEnd == std::string::npos ? std::string::npos : codeEnd - codeStart);
    // At most eight characters, so the largest code, 99999999, fits the int32_t it is cast to
    // below.
    if (codeText.size() > 8)
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    uint64_t code = 0;
    ReadNumber(codeText, 99999999, code);
    traceText += L" " + FromLatin1(codeText);
    SetStatusCode(static_cast<int32_t>(code));
    if (NLX_HttpStatusText(statusCode).empty()) {
        // An unlisted code is treated as the first of its class: 299 / 100 * 100 gives 200. An
        // unlisted 799 gives 700, which is outside 100 to 500 and refused.
        int32_t codeClass = statusCode / 100 * 100;
        NLX_LOG(NLX_LOG_DEV, L"HTTP Unknown status code %d; converting to status code class %d",
                statusCode, codeClass);
        if (codeClass < 100 || codeClass > 500) {
            NLX_LOG(NLX_LOG_DEV, L"HTTP Invalid status code class %d", codeClass);
            return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
        }
        SetStatusCode(codeClass);
    }
    std::string reason = codeEnd == std::string::npos ? std::string() : line.substr(codeEnd + 1);
    if (reason.size() > 128)
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    // Has to follow the SetStatusCode calls, which put the table's text here. The server's reason
    // replaces it, even when it is empty.
    reasonText = FromLatin1(reason);
    traceText += L" " + reasonText + L">";
    return NLX_STATUS_OK;
}

// On failure the status code for the reply is set here: 501 for the method, 414 for the target,
// 505 for the version. Other failures leave it at 200, which ParseRequest turns into 400.
NLX_Status NLX_HttpCodec::ParseRequestLine(const std::string& line) {
    size_t sp = line.find(' ');
    std::string methodText = line.substr(0, sp);
    if (sp == std::string::npos || methodText.size() > 32)
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    traceText = L"<Http><" + FromLatin1(methodText);
    if (SetMethodByName(FromLatin1(methodText)) != NLX_STATUS_OK) {
        SetStatusCode(501);
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    }
    size_t uriStart = line.find_first_not_of(" \t", sp);
    size_t uriEnd = uriStart == std::string::npos ? std::string::npos : line.find(' ', uriStart);
    // The target must be followed by a space, so a line such as "GET /" without a version is
    // refused.
    if (uriEnd == std::string::npos)
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    std::string uri = line.substr(uriStart, uriEnd - uriStart);
    bool clean = uri.size() <= kUrlLimit;
    // Allows only the bytes 1 to 127. The unsigned comparison is needed where char is unsigned;
    // where it is signed, higher bytes already fail the first test.
    for (char c : uri) clean = clean && c > 0 && static_cast<unsigned char>(c) < 0x80;
    if (!clean) {
        SetStatusCode(414);
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    SetUrl(FromLatin1(uri));
    traceText += L" " + FromLatin1(uri);
    std::string versionText(Trim(std::string_view(line).substr(uriEnd)));
    traceText += L" " + FromLatin1(versionText) + L">";
    if (versionText == "HTTP/1.1") {
        version = 1;
    } else if (versionText == "HTTP/1.0") {
        version = 0;
        // HTTP/1.0 closes after each message unless a Connection header with Keep-Alive takes this
        // back in ApplyHeader.
        disconnectAfterCompletion = true;
    } else {
        version = -1;
        NLX_LOG(NLX_LOG_INFO, L"HTTP Unsupported version -- %S", FromLatin1(versionText));
        SetStatusCode(505);
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_HttpCodec::ParseHeaderLine(const std::string& line, bool request) {
    size_t i = 0;
    while (i < line.size() && IsTokenChar(static_cast<unsigned char>(line[i]))) ++i;
    std::string nameText = line.substr(0, i);
    std::string_view rest = Trim(std::string_view(line).substr(i));
    // Decided before the syntax check, because a malformed line is written to the log and must not
    // show credentials there.
    bool secret = NLX_HttpEqualNoCase(nameText, "Authorization") ||
                  NLX_HttpEqualNoCase(nameText, "Proxy-Authorization");
    if (nameText.empty() || nameText.size() > 64 || rest.empty() || rest.front() != ':') {
        NLX_LOG(NLX_LOG_DEV, L"HTTP Invalid Header  %S : %S", FromLatin1(nameText),
                secret ? std::wstring(L"*****") : FromLatin1(rest));
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    NLX_MessageHeaderHttp header;
    header.value = FromLatin1(Trim(rest.substr(1)));
    header.id = NLX_HttpTableIdNoCase(NLX_GetHttpHeaderTable(), FromLatin1(nameText));
    // The name is kept only when the table has no id for it; FindNamedHeader relies on this.
    if (header.id == -1)
        header.name = FromLatin1(nameText);
    bool keep = true;
    NLX_Status status = ApplyHeader(header, request, keep);
    // A header whose value was refused is still stored, along with the error status; one that
    // belongs to the other direction is dropped without an error.
    if (keep)
        headers.push_back(std::move(header));
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

// Acts on headers that steer the rest of the parse. It reads version and method, so the start line
// must have been parsed before.
NLX_Status NLX_HttpCodec::ApplyHeader(NLX_MessageHeaderHttp& header, bool request, bool& keep) {
    if (header.id == -1)
        return NLX_STATUS_OK;
    if (!ValidInGroup(header.id, request)) {
        keep = false;
        if (request) {
            NLX_LOG(NLX_LOG_DEV, L"HTTP Ignoring invalid request header %S",
                    NLX_HttpHeaderName(header.id));
        } else {
            NLX_LOG(NLX_LOG_DEV, L"HTTP Ignoring invalid response header %S",
                    NLX_HttpHeaderName(header.id));
        }
        return NLX_STATUS_OK;
    }
    const std::wstring& value = header.value;
    switch (header.id) {
        case NLX_HTTP_HEADER_CONNECTION:
            // Each version listens only for the word that changes its default: 1.0 closes unless
            // told to keep alive, 1.1 stays open unless told to close.
            if (version == 0 && ListHas(value, L"Keep-Alive"))
                disconnectAfterCompletion = false;
            if (version == 1 && ListHas(value, L"close"))
                disconnectAfterCompletion = true;
            return NLX_STATUS_OK;
        case NLX_HTTP_HEADER_TRANSFER_ENCODING:
            if (ListHas(value, L"chunked"))
                chunked = true;
            return NLX_STATUS_OK;
        case NLX_HTTP_HEADER_CONTENT_LENGTH: {
            std::string digits(value.begin(), value.end());
            uint64_t length = 0;
            // ReadNumber stops at the first other character, so the second test is what refuses a
            // value like "10, 10". A number above 999999999999 also counts as invalid and gives
            // 400, not 413.
            bool number = ReadNumber(digits, 999999999999, length) &&
                          digits.find_first_not_of("0123456789") == std::string::npos;
            if (number && length > kBodyLimit) {
                if (request) {
                    SetStatusCode(413);
                    // The announced body will not be read, and on a kept connection its bytes
                    // would be taken for the next request.
                    disconnectAfterCompletion = true;
                }
                return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
            }
            // two different lengths make the message's end ambiguous
            if (!number || (lengthSeen && length != contentLength)) {
                if (request)
                    SetStatusCode(400);
                return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
            }
            lengthSeen = true;
            contentLength = static_cast<uint32_t>(length);
            // A length other than zero is accepted only with POST and PUT. The next test also lets
            // GET through, so GET with length 0 passes, while other methods may not send the
            // header at all.
            if (request && length != 0 && method != NLX_HTTP_POST && method != NLX_HTTP_PUT) {
                SetStatusCode(400);
                return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
            }
            if (request && method != NLX_HTTP_GET && method != NLX_HTTP_POST &&
                method != NLX_HTTP_PUT) {
                SetStatusCode(400);
                return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
            }
            return NLX_STATUS_OK;
        }
        case NLX_HTTP_HEADER_CONTENT_TYPE:
            mediaType.Parse(value);
            // A type that comes out as -1 is refused in a request but tolerated in a response.
            if (request && mediaType.typeId == -1) {
                SetStatusCode(400);
                return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
            }
            return NLX_STATUS_OK;
        default:
            break;
    }
    if (!request)
        return NLX_STATUS_OK;
    NLX_Status status = NLX_STATUS_OK;
    if (header.id == NLX_HTTP_HEADER_COOKIE)
        status = cookies.Parse(value);
    if (header.id == NLX_HTTP_HEADER_AUTHORIZATION)
        status = authorization.Parse(value);
    // The port passed depends on overTls, so that has to be set before the head arrives.
    if (header.id == NLX_HTTP_HEADER_HOST)
        status = host.Parse(value, overTls ? 443 : 80);
    if (status != NLX_STATUS_OK) {
        SetStatusCode(400);
        return NLX_FAIL(status);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_HttpCodec::ParseHead(bool request) {
    // the head is complete here: split it into lines (CR LF or a lone LF)
    std::vector<std::string> lines;
    size_t pos = headBytes.find_first_not_of("\r\n");
    while (pos < headBytes.size()) {
        // A line end is always found, because Feed cuts headBytes right behind the blank line.
        size_t end = headBytes.find('\n', pos);
        std::string line = headBytes.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        pos = end + 1;
        if (line.empty())
            break;
        // "X-A: one" followed by "  two" becomes "X-A: one two". Directly after the start line
        // there is no header to continue, so the line is kept on its own and ParseHeaderLine
        // refuses it for its empty name.
        if (IsSpace(line.front()) && lines.size() > 1) {
            lines.back() +=
                " " + std::string(Trim(line));  // a folded line continues the previous header
        } else {
            lines.push_back(std::move(line));
        }
    }
    // Made before parsing, so the masked text is there for a message that fails as well.
    maskedHead = NLX_MaskHttpSecrets(headBytes);
    if (lines.empty())
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    NLX_Status status = request ? ParseRequestLine(lines[0]) : ParseStatusLine(lines[0]);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    for (size_t i = 1; i < lines.size(); ++i) {
        status = ParseHeaderLine(lines[i], request);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_HttpCodec::PrepareBody(bool request) {
    body.clear();
    hasBody = false;
    if (chunked) {
        mode = BodyMode::chunked;
        // Chunked framing takes precedence over a length, and ReadChunked uses contentLength as
        // the running total of the chunk sizes, which must start at 0.
        contentLength = 0;
    } else if (contentLength > 0) {
        mode = BodyMode::length;
    } else if (!request && !lengthSeen && !requestWasHead && statusCode >= 200 &&
               statusCode != 204 && statusCode != 304) {
        // A response without a length or chunks has no other mark for its end. "Content-Length: 0"
        // sets lengthSeen and so does not lead here.
        mode = BodyMode::toClose;
    } else {
        mode = BodyMode::none;
    }
    if (request && version == 1 && host.id == -1) {
        SetStatusCode(400);
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    // The answer to HEAD may carry the length or coding of a body that is never sent; waiting for
    // it would hang.
    if (requestWasHead)
        mode = BodyMode::none;
    hasBody = mode != BodyMode::none;
    return NLX_STATUS_OK;
}

NLX_Status NLX_HttpCodec::ParseChunkSize(const std::string& line, uint32_t& size) {
    size_t i = 0;
    uint64_t value = 0;
    while (i < line.size() && std::isxdigit(static_cast<unsigned char>(line[i]))) {
        char c = line[i++];
        // Setting bit 0x20 turns capitals into small letters, so both cases work: "1F" gives 1 *
        // 16 + 15 = 31. The limit test inside the loop keeps long numbers from wrapping.
        value = value * 16 + static_cast<uint64_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
        if (value > kBodyLimit) {
            SetStatusCode(413);
            return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
        }
    }
    std::string_view rest = Trim(std::string_view(line).substr(i));
    // At least one digit is needed. What follows a semicolon is a chunk extension and is ignored,
    // so "1f;a=b" is also 31.
    if (i == 0 || (!rest.empty() && rest.front() != ';')) {
        SetStatusCode(400);
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    size = static_cast<uint32_t>(value);
    return NLX_STATUS_OK;
}

// Input may break off at any byte; chunkState, chunkLine and chunkLeft carry the position to the
// next call. For a chunk "3", "abc" and a closing "0", the states run size, data, dataEnd, size,
// trailer, done, the last step needing one more empty line.
NLX_Status NLX_HttpCodec::ReadChunked(const char* bytes, size_t count) {
    size_t i = 0;
    while (i < count && chunkState != ChunkState::done) {
        if (chunkState == ChunkState::data) {
            size_t n = std::min<size_t>(chunkLeft, count - i);
            body.append(bytes + i, n);
            i += n;
            chunkLeft -= static_cast<uint32_t>(n);
            if (chunkLeft == 0)
                chunkState = ChunkState::dataEnd;
            continue;
        }
        char c = bytes[i++];
        if (c != '\n') {
            // Limits what is collected when a peer never sends the line end.
            if (chunkLine.size() >= 1024)
                return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
            chunkLine += c;
            continue;
        }
        std::string line = chunkLine;
        chunkLine.clear();
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (chunkState == ChunkState::dataEnd) {
            // A chunk's data must be followed directly by a line end; anything else means the size
            // did not match the data.
            if (!line.empty())
                return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
            chunkState = ChunkState::size;
        } else if (chunkState == ChunkState::trailer) {
            if (!line.empty())
                return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);  // trailers are not supported
            chunkState = ChunkState::done;
        } else {
            uint32_t size = 0;
            NLX_Status status = ParseChunkSize(line, size);
            if (status != NLX_STATUS_OK)
                return NLX_FAIL(status);
            // contentLength never passes kBodyLimit, so the subtraction cannot wrap, and the total
            // is checked before any of the chunk is stored.
            if (size > kBodyLimit - contentLength) {
                SetStatusCode(413);
                return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
            }
            contentLength += size;
            chunkLeft = size;
            chunkState = size == 0 ? ChunkState::trailer : ChunkState::data;
        }
    }
    complete = chunkState == ChunkState::done;
    return NLX_STATUS_OK;
}

NLX_Status NLX_HttpCodec::ReadBody(const char* bytes, size_t count) {
    switch (mode) {
        case BodyMode::none:
            complete = true;
            return NLX_STATUS_OK;
        case BodyMode::length: {
            // Takes no more than is still missing; bytes beyond the announced length are dropped.
            size_t n = std::min(count, contentLength - body.size());
            body.append(bytes, n);
            // With the tunnelled RTSP type the first bytes are enough, and the announced length is
            // not waited for.
            complete = body.size() == contentLength ||
                       (mediaType.typeId == NLX_HTTP_MEDIA_RTSP_TUNNELLED && !body.empty());
            return NLX_STATUS_OK;
        }
        case BodyMode::toClose:
            if (count > kBodyLimit - body.size())
                return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
            body.append(bytes, count);
            // Only the close of the connection ends this body, and EndOfStream reports that.
            complete = false;
            return NLX_STATUS_OK;
        case BodyMode::chunked: {
            NLX_Status status = ReadChunked(bytes, count);
            return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
        }
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_HttpCodec::Feed(bool request, const char* bytes, size_t count) {
    if (complete) {
        Reset();  // a new message on the same object
        complete = false;
    }
    if (!headDone) {
        size_t before = headBytes.size();
        headBytes.append(bytes, count);
        // the blank line that ends the head, CR LF or a lone LF; leading line ends are skipped
        size_t start = headBytes.find_first_not_of("\r\n");
        size_t end = std::string::npos, endLength = 0;
        if (start != std::string::npos) {
            // The search goes back three bytes, because LF CR LF may be split between two calls.
            // With 100 bytes held before, it starts at 97 and not at the beginning again.
            for (size_t i = std::max(start, before > 3 ? before - 3 : 0); i < headBytes.size();
                 ++i) {
                if (headBytes[i] != '\n')
                    continue;
                if (i + 1 < headBytes.size() && headBytes[i + 1] == '\n') {
                    end = i, endLength = 2;
                    break;
                }
                if (i + 2 < headBytes.size() && headBytes[i + 1] == '\r' &&
                    headBytes[i + 2] == '\n') {
                    // In "GET / HTTP/1.1", "Host: a" and a blank line, all with CR LF, the LF at
                    // 24 begins the match, so the head is 24 + 3 = 27 bytes long.
                    end = i, endLength = 3;
                    break;
                }
            }
        }
        if (end == std::string::npos) {
            if (headBytes.size() > kHeadLimit) {
                if (request)
                    SetStatusCode(400);
                return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
            }
            return NLX_STATUS_OK;  // the rest of the head is still to come
        }
        // Copied before the resize, which would otherwise cut off the start of the body.
        std::string rest = headBytes.substr(end + endLength);
        headBytes.resize(end + endLength);
        // Set before parsing, so that ParseRequest can tell a bad head from one whose end never
        // came.
        headDone = true;
        NLX_Status status = ParseHead(request);
        if (status == NLX_STATUS_OK)
            status = PrepareBody(request);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        // Called even when rest is empty, since ReadBody is what sets complete for a message
        // without a body.
        status = ReadBody(rest.data(), rest.size());
        return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
    }
    NLX_Status status = ReadBody(bytes, count);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_HttpCodec::ParseResponse(const char* bytes, size_t count) {
    NLX_Status status = Feed(false, bytes, count);
    if (status != NLX_STATUS_OK) {
        NLX_LOG(NLX_LOG_ERROR, L"HTTP Error parsing response");
        // Ends the failed message, so the next bytes start a new one.
        complete = true;
        return NLX_FAIL(status);
    }
    return NLX_STATUS_OK;
}

// Returns OK for a bad request too: the caller sees complete together with the status code to
// answer with. A code the parser has already chosen, such as 501, is kept.
NLX_Status NLX_HttpCodec::ParseRequest(const char* bytes, size_t count) {
    NLX_Status status = Feed(true, bytes, count);
    if (status != NLX_STATUS_OK) {
        NLX_TRACE(status);
        if (statusCode == 200) {
            NLX_LOG(NLX_LOG_ERROR, L"HTTP Error parsing request");
            statusCode = 400;
        }
        complete = true;
        // If the head never ended, there is no telling where the next request starts, so the
        // connection cannot be used further.
        disconnectAfterCompletion = disconnectAfterCompletion || !headDone;
    }
    return NLX_STATUS_OK;
}

// To be called when the peer closes. Between messages this is no error, and it completes a body
// that runs to the close. Anything else was cut short and fails, but complete is set all the same,
// so the object can take a new message.
NLX_Status NLX_HttpCodec::EndOfStream() {
    if (complete)
        return NLX_STATUS_OK;
    if (headDone && mode == BodyMode::toClose) {
        complete = true;
        return NLX_STATUS_OK;
    }
    complete = true;
    return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
}
