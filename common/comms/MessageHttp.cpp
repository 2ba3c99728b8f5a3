#include "comms/MessageHttp.h"

#include <json/value.h>

#include "comms/HttpHeader.h"
#include "comms/HttpNames.h"
#include "comms/User.h"
#include "core/HexText.h"
#include "core/Log.h"
#include "core/SourceFile.h"

namespace {

NLX_Status Traced(NLX_Status status) {
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

// Frames of these types are logged in hexadecimal.
bool IsBinaryType(int32_t typeId) {
    return typeId == NLX_HTTP_MEDIA_OCTET_STREAM ||
           (typeId >= NLX_HTTP_MEDIA_IMAGE_PNG && typeId <= NLX_HTTP_MEDIA_IMAGE_BMP);
}

// The bytes a buffer holds for reading, without moving its read position.
NLX_Status PeekAll(NLX_Buffer& buffer, std::string& out) {
    out.clear();
    uint32_t position = 0;
    uint32_t available = 0;
    NLX_Status status = buffer.GetReadPosition(position);
    if (status == NLX_STATUS_OK)
        status = buffer.GetReadAvailable(available);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    out.resize(available);
    uint32_t count = available;
    status = available ? buffer.Read(out.data(), count) : NLX_STATUS_OK;
    NLX_Status back = buffer.SeekRead(NLX_SEEK_BEGIN, static_cast<int32_t>(position));
    if (status != NLX_STATUS_OK || count != available)
        return NLX_FAIL(status != NLX_STATUS_OK ? status : NLX_STATUS_OPERATION_FAILED);
    return Traced(back);
}

}  // namespace

NLX_ObjectPool<NLX_MessageHttp>& NLX_MessageHttpPool() {
    static NLX_ObjectPool<NLX_MessageHttp> pool(L"MsgHttp");
    return pool;
}

NLX_Status NLX_CreateMessageHttp(int32_t messageId, NLX_Message*& out) {
    out = nullptr;
    NLX_MessageHttp* message = nullptr;
    NLX_Status status = NLX_MessageHttpPool().Acquire(message);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    message->SetMessageId(messageId);
    out = message;
    return NLX_STATUS_OK;
}

NLX_MessageHttp::NLX_MessageHttp() {
    ResetFields();
}

void NLX_MessageHttp::ResetFields() {
    SetTraceAsText(true);
    // A request that timed out may still have been carried out (a slow POST):
    // one send, unless a subclass knows its request is safe to repeat.
    SetRetryLimit(1);
    m_http.Reset();
    m_http.SetRequestWasHead(false);
    m_http.SetArrivedOverTls(false);
    m_body.reset();
    m_bodyStart = 0;
    m_linkKind = -1;
    m_complete = true;
    m_headTraced = false;
    m_pieceAttempt = -1;
    m_sentMask.Reset();
    m_readMask.Reset();
    m_digest.reset();
}

NLX_Status NLX_MessageHttp::ResetForReuse() {
    NLX_Status status = NLX_MessagePhysical::ResetForReuse();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    ResetFields();
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageHttp::ReturnToPool() {
    ReleaseAllChildren();
    return NLX_MessageHttpPool().Return(this);
}

NLX_Status NLX_MessageHttp::CalculateMinBytesToReadForNextMessage(uint8_t*, uint32_t& count,
                                                                  uint32_t& missing,
                                                                  uint32_t& frameLength) {
    // the shortest request line ("GET / \n" and a version) is longer than this
    missing = count < 8 ? 8 - count : 0;
    frameLength = count < 8 ? 8 : 0;
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageHttp::CalculateMinBytesToReadForResponse(const uint8_t*, uint32_t&,
                                                               uint32_t& missing,
                                                               uint32_t& frameLength) {
    missing = 0;
    frameLength = 0;
    return NLX_STATUS_NOT_IMPLEMENTED;
}

NLX_Status NLX_MessageHttp::GenerateRawSendBuffer() {
    ClearRawBuffer();
    switch (GetMessageId()) {
        case NLX_MSG_HTTP_REQUEST:
            return Traced(GenerateRequest());
        case NLX_MSG_HTTP_RESPONSE:
            return Traced(GenerateResponse());
        default:
            return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
    }
}

NLX_Status NLX_MessageHttp::GenerateRequest() {
    if (StartsAgain()) {
        NLX_Status status = GenerateHead(true);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    return Traced(AppendBodyPiece());
}

NLX_Status NLX_MessageHttp::GenerateResponse() {
    if (StartsAgain()) {
        NLX_Status status = GenerateHead(false);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    return Traced(AppendBodyPiece());
}

bool NLX_MessageHttp::StartsAgain() const {
    // A send attempt that ended after some pieces is sent again whole.
    return m_complete || GetAttempts() != m_pieceAttempt;
}

NLX_Status NLX_MessageHttp::GenerateHead(bool request) {
    m_pieceAttempt = GetAttempts();
    // a new send, and a new answer to read
    m_sentMask.Reset();
    m_readMask.Reset();
    // A message sent again starts its body again from the beginning.
    if (m_body) {
        NLX_Status status = m_body->SeekRead(NLX_SEEK_BEGIN, static_cast<int32_t>(m_bodyStart));
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    std::string head;
    NLX_Status status = request ? m_http.GenerateRequest(head) : m_http.GenerateResponse(head);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    TraceText() << m_http.GetTraceText();
    return Traced(AppendRawBytes(head.data(), static_cast<uint32_t>(head.size())));
}

NLX_Status NLX_MessageHttp::AppendBodyPiece() {
    m_complete = true;
    if (!m_body)
        return NLX_STATUS_OK;
    if (IsBinaryType(m_http.mediaType.typeId))
        SetTraceAsText(false);
    uint32_t available = 0;
    NLX_Status status = m_body->GetReadAvailable(available);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    while (available > 0 && GetRawLength() < NLX_RAW_BUFFER_SIZE) {
        uint32_t count = std::min(available, NLX_RAW_BUFFER_SIZE - GetRawLength());
        const uint32_t wanted = count;
        status = AppendRawFromBuffer(m_body.get(), count);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        if (count != wanted)  // the buffer gave less than it said it held
            return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
        available -= count;
    }
    m_complete = available == 0;
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageHttp::Parse(bool request) {
    if (m_complete) {
        ClearTraceText();
        m_headTraced = false;
        m_body.reset();
        m_bodyStart = 0;
    }
    const uint32_t position = std::min(GetReadPosition(), GetRawLength());
    const char* bytes = reinterpret_cast<const char*>(GetRawBuffer()) + position;
    const size_t count = GetRawLength() - position;
    NLX_Status status =
        request ? m_http.ParseRequest(bytes, count) : m_http.ParseResponse(bytes, count);
    SetReadPosition(GetRawLength());
    if (!m_headTraced && !m_http.GetTraceText().empty()) {
        TraceText() << m_http.GetTraceText();
        m_headTraced = true;
    }
    m_complete = m_http.IsComplete();
    if (m_complete)
        m_readMask.Reset();  // what is read next is another message
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return m_complete ? Traced(TakeReceivedBody()) : NLX_STATUS_OK;
}

NLX_Status NLX_MessageHttp::TakeReceivedBody() {
    if (!m_http.HasBody())
        return NLX_STATUS_OK;
    // the body moves into the buffer; the codec keeps nothing of it
    const std::string bytes = m_http.TakeBody();
    auto buffer = std::make_unique<NLX_BufferRam>();
    uint32_t count = static_cast<uint32_t>(bytes.size());
    NLX_Status status = count ? buffer->Write(bytes.data(), count) : NLX_STATUS_OK;
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if (count != bytes.size())
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    m_body = std::move(buffer);
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageHttp::ParseRawReadBufferForAResponse() {
    return Traced(Parse(false));
}

NLX_Status NLX_MessageHttp::ValidateRawReadBuffer() {
    SetReadPosition(0);
    if (m_complete)
        ClearRequestArgs();
    m_http.SetArrivedOverTls(m_linkKind == NLX_HTTP_LINK_TCP_TLS);
    NLX_Status status = Parse(true);
    if (status != NLX_STATUS_OK && m_http.statusCode == 200) {  // the body could not be stored
        NLX_LOG(NLX_LOG_ERROR, L"HTTP Error parsing request");
        m_http.statusCode = 400;
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageHttp::EndOfStream() {
    NLX_Status status = m_http.EndOfStream();
    m_complete = true;
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return Traced(TakeReceivedBody());
}

void NLX_MessageHttp::AppendTrafficDump(const uint8_t* bytes, uint32_t count, bool asText,
                                        bool sent, std::wstring& text) const {
    std::string masked;
    std::string_view body;
    (sent ? m_sentMask : m_readMask)
        .Mask(std::string_view(reinterpret_cast<const char*>(bytes), count), masked, &body);
    if (!body.empty())
        MaskBodyPiece(body, sent, masked);
    NLX_AppendHexDump(reinterpret_cast<const uint8_t*>(masked.data()),
                      static_cast<uint32_t>(masked.size()), text, asText);
}

NLX_Status NLX_MessageHttp::GetChallengeAccount(std::wstring&, std::wstring&) const {
    return NLX_STATUS_NOT_FOUND;
}

bool NLX_MessageHttp::HasDigestChallenge() const {
    if (m_http.statusCode != 401)
        return false;
    for (const NLX_MessageHeaderHttp& header : m_http.headers) {
        NLX_HttpChallenge challenge;
        if (header.id == NLX_HTTP_HEADER_WWW_AUTHENTICATE &&
            challenge.Parse(header.value) == NLX_STATUS_OK &&
            NLX_HttpEqualNoCase(challenge.scheme, L"Digest"))
            return true;
    }
    return false;
}

bool NLX_MessageHttp::AnswerChallenge() {
    auto* response = dynamic_cast<NLX_MessageHttp*>(GetFirstChild());
    if (m_digest || !response || response->GetStatusCode() != 401)
        return false;
    std::wstring user;
    std::wstring password;
    if (GetChallengeAccount(user, password) != NLX_STATUS_OK)
        return false;
    auto digest = std::make_unique<NLX_HttpDigestClient>();
    digest->SetCredentials(user, password, false);
    NLX_SecureClearString(password);
    // The first Digest challenge the client can answer.
    bool answered = false;
    for (const NLX_MessageHeaderHttp& header : response->Http().headers) {
        NLX_HttpChallenge challenge;
        if (header.id == NLX_HTTP_HEADER_WWW_AUTHENTICATE &&
            challenge.Parse(header.value) == NLX_STATUS_OK &&
            NLX_HttpEqualNoCase(challenge.scheme, L"Digest") &&
            digest->SetChallenge(challenge) == NLX_STATUS_OK) {
            answered = true;
            break;
        }
    }
    if (!answered)
        return false;
    NLX_LOG(NLX_LOG_EVENT, L"Http - Answering the Digest challenge of %s",
            m_http.url.GetHostAndPort().c_str());
    m_digest = std::move(digest);
    RemoveChild(response);
    response->Release();
    SetRetryLimit(GetAttempts() + 1);
    return true;
}

NLX_Status NLX_MessageHttp::ApplyDigestAuthorization(bool& applied) {
    applied = false;
    if (!m_digest)
        return NLX_STATUS_OK;
    const std::wstring method = NLX_HttpMethodName(m_http.method);
    std::wstring value;
    NLX_Status status = m_digest->BuildAuthorization(method, m_http.RequestTarget(), value);
    if (status == NLX_STATUS_OK)
        status = m_http.SetHeader(NLX_HTTP_HEADER_AUTHORIZATION, value, true);
    NLX_SecureClearString(value);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    applied = true;
    return NLX_STATUS_OK;
}

void NLX_MessageHttp::MaskBodyPiece(std::string_view piece, bool, std::string& out) const {
    out.append(piece);
}

NLX_Status NLX_MessageHttp::ProtocolHook(std::wstring& userAgent) const {
    return m_http.FindHeader(NLX_HTTP_HEADER_USER_AGENT, &userAgent);
}

void NLX_MessageHttp::InheritHttp(const NLX_MessageHttp& other) {
    InheritPhysical(other);
    m_http.version = other.m_http.version;
    m_http.SetStatusCode(other.m_http.statusCode);
}

NLX_Status NLX_MessageHttp::SetMethod(int32_t methodId) {
    return Traced(m_http.SetMethod(methodId));
}

NLX_Status NLX_MessageHttp::SetMethodByName(const std::wstring& name) {
    return Traced(m_http.SetMethodByName(name));
}

NLX_Status NLX_MessageHttp::SetUrl(const std::wstring& text) {
    return Traced(m_http.SetUrl(text));
}

NLX_Status NLX_MessageHttp::SetDisconnectAfterCompletion(bool on) {
    m_http.disconnectAfterCompletion = on;
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageHttp::FindHeader(int32_t headerId, std::wstring* value) const {
    return m_http.FindHeader(headerId, value);
}

NLX_Status NLX_MessageHttp::SetHeader(int32_t headerId, const std::wstring& value, bool replace) {
    return Traced(m_http.SetHeader(headerId, value, replace));
}

NLX_Status NLX_MessageHttp::SetNamedHeader(const std::wstring& name, const std::wstring& value,
                                           bool replace) {
    return Traced(m_http.SetNamedHeader(name, value, replace));
}

NLX_Status NLX_MessageHttp::SetHeaderNumber(int32_t headerId, uint32_t value, bool replace) {
    return Traced(m_http.SetHeaderNumber(headerId, value, replace));
}

NLX_Status NLX_MessageHttp::SetBody(std::unique_ptr<NLX_Buffer> buffer,
                                    const NLX_InternetMediaType& type) {
    if (!buffer)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    uint32_t start = 0;
    uint32_t available = 0;
    NLX_Status status = buffer->GetReadPosition(start);
    if (status == NLX_STATUS_OK)
        status = buffer->GetReadAvailable(available);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // The codec frames the head (Content-Type, Host, ...); the body itself
    // streams from the buffer one raw buffer at a time.
    status = m_http.SetBody(std::string(), type);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    m_http.SetHeaderNumber(NLX_HTTP_HEADER_CONTENT_LENGTH, available, true);
    m_body = std::move(buffer);
    m_bodyStart = start;
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageHttp::SetBodyText(const std::string& text,
                                        const NLX_InternetMediaType* type) {
    if (text.size() > UINT32_MAX)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    auto buffer = std::make_unique<NLX_BufferRam>();
    uint32_t count = static_cast<uint32_t>(text.size());
    NLX_Status status = count ? buffer->Write(text.data(), count) : NLX_STATUS_OK;
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if (count != text.size())
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    return Traced(SetBody(std::move(buffer), type ? *type : NLX_HttpTextType()));
}

NLX_Status NLX_MessageHttp::SetBodyJson(const Json::Value& value,
                                        const NLX_InternetMediaType* type) {
    const NLX_InternetMediaType json = type ? *type : NLX_HttpJsonType();
    return Traced(SetBodyText(NLX_HttpJsonText(value), &json));
}

NLX_Status NLX_MessageHttp::ReadBodyJson(Json::Value& value, NLX_InternetMediaType* type) const {
    if (value.isArray() || value.isObject() || value.isString())
        value = Json::Value();
    if (type)
        type->Clear();
    if (!m_body)
        return NLX_STATUS_OK;
    std::string text;
    NLX_Status status = PeekAll(*m_body, text);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if ((status = NLX_HttpParseJson(text, value)) != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if (type)
        *type = m_http.mediaType;
    return NLX_STATUS_OK;
}

void NLX_MessageHttp::SetRequestLinkKind(int32_t kind) {
    m_linkKind = kind;
}
