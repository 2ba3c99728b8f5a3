#include "protocols-other/MessageAnalyticsVia.h"

#include <json/value.h>

#include <cstring>

#include "camera/Camera.h"
#include "camera/CameraCommParams.h"
#include "comms/HttpAuth.h"
#include "comms/HttpCodec.h"
#include "comms/HttpNames.h"
#include "comms/MessageIds.h"
#include "core/Format.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/StringConvert.h"
#include "protocols-other/MessagePools.h"

namespace {

constexpr const wchar_t* kStreamPath = L"/api/config/stream?stream=0";
constexpr const wchar_t* kAlarmPath = L"/api/config/alarm";
constexpr const wchar_t* kActivatePath = L"/api/config/preset/activate?stream=0";
constexpr const wchar_t* kVersionPath = L"/api/engines/via/version";
constexpr const wchar_t* kPresetPath = L"/api/config/preset?stream=0";
constexpr size_t kUrlLimit = 2048;

NLX_Status Traced(NLX_Status status) {
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

std::wstring Wide(const std::string& utf8) {
    std::wstring out;
    NLX_Utf8ToWide(utf8, out, NLX_CONVERT_REPLACE_SILENT);
    return out;
}

template <class Char>
bool IsSchemeChar(Char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '-' || c == '.';
}

template <class Char>
bool IsBlank(Char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Where the URL that starts at 'scheme' ends. A URL that opens the text
// runs to its end; one after a quote runs to the closing quote (not one
// escaped with a backslash, and followed by the end, a blank or a
// separator); any other to the first blank. User information may hold
// anything else: '\\', '"', '/', '@' ...
template <class String>
size_t UrlEnd(const String& text, size_t scheme, size_t from) {
    if (scheme == 0)
        return text.size();
    const auto quote = text[scheme - 1];
    const bool quoted = quote == '"' || quote == '\'';
    for (size_t i = from; i < text.size(); ++i) {
        const auto c = text[i];
        if (!quoted && IsBlank(c))
            return i;
        if (!quoted || c != quote)
            continue;
        size_t escapes = 0;
        while (i - escapes > from && text[i - escapes - 1] == '\\') ++escapes;
        const auto next = i + 1 < text.size() ? text[i + 1] : ' ';
        if (escapes % 2 == 0 && (IsBlank(next) || next == ',' || next == ';' || next == ':' ||
                                 next == ')' || next == ']' || next == '}' || next == '>'))
            return i;
    }
    return text.size();
}

// Every "scheme://userinfo@" has its user information replaced with the
// mask, up to the URL's last '@' (an '@' in the path masks the host too,
// which shows less but never a secret).
template <class String>
String MaskUserInfo(const String& text, const String& mask) {
    String out;
    size_t position = 0;
    for (;;) {
        size_t marker = String::npos;
        for (size_t i = position; i + 2 < text.size() && marker == String::npos; ++i)
            if (text[i] == ':' && text[i + 1] == '/' && text[i + 2] == '/')
                marker = i;
        if (marker == String::npos)
            break;
        size_t scheme = marker;
        while (scheme > position && IsSchemeChar(text[scheme - 1])) --scheme;
        const size_t start = marker + 3;
        const size_t end = UrlEnd(text, scheme, start);
        const size_t at = text.rfind('@', end - 1);
        out.append(text, position, start - position);
        position = start;
        if (scheme < marker && at != String::npos && at >= start && at < end) {
            out += mask;
            position = at;
        }
    }
    out.append(text, position, String::npos);
    return out;
}

}  // namespace

std::wstring NLX_MaskUrlUserInfo(const std::wstring& text) {
    return MaskUserInfo(text, std::wstring(L"*****"));
}

std::string NLX_MaskUrlUserInfo(const std::string& text) {
    return MaskUserInfo(text, std::string("*****"));
}

std::string NLX_JsonText(const Json::Value& value, const char* member) {
    if (!value.isObject())
        return std::string();
    const Json::Value* found = value.find(member, member + std::strlen(member));
    if (!found || !found->isConvertibleTo(Json::stringValue))
        return std::string();
    return found->asString();
}

int32_t NLX_JsonInt(const Json::Value& value, const char* member, int32_t otherwise) {
    if (!value.isObject())
        return otherwise;
    const Json::Value* found = value.find(member, member + std::strlen(member));
    return found && found->isInt() ? found->asInt() : otherwise;
}

NLX_ObjectPool<NLX_MessageAnalyticsVia>& NLX_MessageAnalyticsViaPool() {
    static NLX_ObjectPool<NLX_MessageAnalyticsVia> pool(NLX_POOL_ANALYTICS_VIA);
    return pool;
}
[[maybe_unused]] static auto& s_pool = NLX_MessageAnalyticsViaPool();

NLX_Status NLX_CreateMessageAnalyticsVia(int32_t messageId, NLX_Message*& out) {
    return NLX_CreatePooledMessage(NLX_MessageAnalyticsViaPool(), messageId, out);
}

NLX_Status NLX_MessageAnalyticsVia::ResetForReuse() {
    const NLX_Status status = NLX_MessageHttp::ResetForReuse();
    m_argument.reset();
    m_document.reset();
    return Traced(status);
}

NLX_Status NLX_MessageAnalyticsVia::ReturnToPool() {
    return NLX_ReturnPooledMessage(NLX_MessageAnalyticsViaPool(), this);
}

NLX_Status NLX_MessageAnalyticsVia::SetJsonArgument(Json::Value document) {
    auto owned = std::make_unique<Json::Value>(std::move(document));
    const NLX_Status status = AppendRequestArgObject(owned.get());
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    m_argument = std::move(owned);
    return NLX_STATUS_OK;
}

const Json::Value* NLX_MessageAnalyticsVia::JsonArgument(size_t index) const {
    void* object = nullptr;
    if (index >= GetRequestArgCount() || GetRequestArgObject(index, object) != NLX_STATUS_OK)
        return nullptr;
    // Only a document handed over through SetJsonArgument is ours to read.
    return object && object == m_argument.get() ? m_argument.get() : nullptr;
}

NLX_Status NLX_MessageAnalyticsVia::SetBasicAuthorization() {
    std::wstring user;
    std::wstring password;
    // The device's account, kept with its link as for the ONVIF message.
    const auto* camera = dynamic_cast<const NLX_Camera*>(GetDevice());
    const NLX_CameraLinkParams* link = camera ? camera->GetLinkParams() : nullptr;
    if (!link || link->GetHttpCredentials(user, password) != NLX_STATUS_OK) {
        user.clear();
        password.clear();
    }
    std::wstring value;
    NLX_Status status = NLX_BuildHttpBasicAuthorization(user, password, value);
    NLX_SecureClearString(password);
    if (status == NLX_STATUS_OK)
        status = SetHeader(NLX_HTTP_HEADER_AUTHORIZATION, value, true);
    NLX_SecureClearString(value);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // The unit takes Basic only; the link carries it in the clear.
    const std::wstring authority = GetUrl().GetComponent(NLX_URL_AUTHORITY);
    NLX_LOG(NLX_LOG_EVENT, L"Analytics - HTTP Basic credentials sent over plain HTTP to %S",
            authority);
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageAnalyticsVia::PrepareRequest(int32_t method, const std::wstring& path) {
    NLX_Status status = SetMethod(method);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    const NLX_Address* destination = GetDestinationAddress();
    if (!destination)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    // host and port; a multi-drop suffix is no part of a URL
    std::wstring host = destination->GetText();
    host = host.substr(0, host.find(L';'));
    const std::wstring url = L"http://" + host + path;
    if (url.size() > kUrlLimit)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    if ((status = SetUrl(url)) != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if ((status = SetBasicAuthorization()) != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if ((status = SetNamedHeader(L"X-Not-CSRF", L"1", true)) != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if (!DisconnectAfterCompletion() &&
        (status = SetHeader(NLX_HTTP_HEADER_CONNECTION, L"Keep-Alive", true)) != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageAnalyticsVia::GenerateRawSendBuffer() {
    ClearRawBuffer();
    // A request sent again, or the rest of a long body, goes on as it began.
    if (GetBody() && !IsResponse())
        return Traced(GenerateRequest());
    return Traced(Generate());
}

NLX_Status NLX_MessageAnalyticsVia::Generate() {
    const int32_t id = GetMessageId();
    // a caller's trace of a free request (a sequence's "<RestartVideo>")
    const std::wstring callerTrace = GetTraceText();
    NLX_Status status = GenerateBody(id);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    ClearTraceText();
    status = GenerateRequest();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // the HTTP head's trace gives way to the call's own
    ClearTraceText();
    if (id == NLX_MSG_ANALYTICS_JSON_REQUEST || id == NLX_MSG_ANALYTICS_PLAIN_REQUEST)
        TraceText() << callerTrace;
    uint32_t preset = 0;
    switch (id) {
        case NLX_MESSID_ANALYTICS_PRESET_SET:
            GetRequestArgUInt(0, preset);
            TraceText() << L"<GotoPreset><" << preset + 1 << L">";
            break;
        case NLX_MESSID_ANALYTICS_POSITION_LEFT:
            TraceText() << L"<ClearPreset>";
            break;
        case NLX_MSG_ANALYTICS_READY:
            TraceText() << L"<GetAnalyticsReady>";
            break;
        case NLX_MESSID_ANALYTICS_STREAM_URL_GET:
        case NLX_MSG_ANALYTICS_STREAM_CONFIG:
            TraceText() << L"<GetStreamUrl>";
            break;
        case NLX_MESSID_ANALYTICS_EVENTS_URL_GET:
        case NLX_MSG_ANALYTICS_EVENTS_CONFIG:
            TraceText() << L"<GetEventsUrl>";
            break;
        case NLX_MSG_ANALYTICS_VERSION:
            TraceText() << L"<GetVersion>";
            break;
        case NLX_MSG_ANALYTICS_PRESET_CONFIG:
            TraceText() << L"<GetPreset>";
            break;
        case NLX_MSG_ANALYTICS_PRESET_AREAS:
            TraceText() << L"<SetPresetAreas>";
            break;
        default:
            break;
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageAnalyticsVia::GenerateBody(int32_t id) {
    NLX_Status status = NLX_STATUS_OK;
    uint32_t number = 0;
    switch (id) {
        case NLX_MESSID_ANALYTICS_PRESET_SET:
        case NLX_MESSID_ANALYTICS_POSITION_LEFT: {
            if (id == NLX_MESSID_ANALYTICS_PRESET_SET &&
                (status = GetRequestArgUInt(0, number)) != NLX_STATUS_OK)
                return NLX_FAIL(status);
            if (id == NLX_MESSID_ANALYTICS_POSITION_LEFT)
                number = NLX_ANALYTICS_CLEAR_PRESET;
            if ((status = PrepareRequest(NLX_HTTP_POST, kActivatePath)) != NLX_STATUS_OK)
                return NLX_FAIL(status);
            Json::Value body(Json::objectValue);
            body["preset"] = Json::UInt(number);
            return Traced(SetBodyJson(body, nullptr));
        }
        case NLX_MESSID_ANALYTICS_STREAM_URL_GET:
        case NLX_MSG_ANALYTICS_READY:
        case NLX_MSG_ANALYTICS_STREAM_CONFIG:
            return Traced(PrepareRequest(NLX_HTTP_GET, kStreamPath));
        case NLX_MESSID_ANALYTICS_EVENTS_URL_GET:
        case NLX_MSG_ANALYTICS_EVENTS_CONFIG:
            return Traced(PrepareRequest(NLX_HTTP_GET, kAlarmPath));
        case NLX_MSG_ANALYTICS_VERSION:
            return Traced(PrepareRequest(NLX_HTTP_GET, kVersionPath));
        case NLX_MSG_ANALYTICS_PRESET_CONFIG:
            return Traced(PrepareRequest(NLX_HTTP_GET, kPresetPath));
        case NLX_MSG_ANALYTICS_PRESET_AREAS: {
            if ((status = GetRequestArgUInt(0, number)) != NLX_STATUS_OK)
                return NLX_FAIL(status);
            const std::wstring path =
                NLX_Format(L"/api/config/preset/%d?stream=0", static_cast<int32_t>(number));
            if ((status = PrepareRequest(NLX_HTTP_PUT, path)) != NLX_STATUS_OK)
                return NLX_FAIL(status);
            Json::Value body;
            if (const Json::Value* given = JsonArgument(1)) {
                body = *given;
            } else {
                body = Json::Value(Json::objectValue);
                body["areas"] = Json::Value(Json::objectValue);
                body["analytics"] = Json::Value(Json::objectValue);
            }
            return Traced(SetBodyJson(body, nullptr));
        }
        case NLX_MSG_ANALYTICS_JSON_REQUEST:
        case NLX_MSG_ANALYTICS_PLAIN_REQUEST: {
            uint32_t method = NLX_HTTP_GET;
            GetRequestArgUInt(0, method);
            std::wstring path;
            if ((status = GetRequestString(1, path)) != NLX_STATUS_OK)
                return NLX_FAIL(status);
            if ((status = PrepareRequest(static_cast<int32_t>(method), path)) != NLX_STATUS_OK)
                return NLX_FAIL(status);
            if (id == NLX_MSG_ANALYTICS_PLAIN_REQUEST)
                return NLX_STATUS_OK;
            const Json::Value* given = JsonArgument(2);
            return Traced(SetBodyJson(given ? *given : Json::Value(), nullptr));
        }
        default:
            NLX_LOG(NLX_LOG_ERROR,
                    L"NLX_MessageAnalyticsVia::GenerateRawSendBuffer does not recognize "
                    L"NLX_MESSID_0x%04X  %d",
                    id, id);
            return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    }
}

NLX_Status NLX_MessageAnalyticsVia::ParseRawReadBufferForAResponse() {
    // the request's own trace (a plain request's) goes on after the answer's
    const std::wstring accumulated = GetTraceText();
    NLX_Status status = NLX_MessageHttp::ParseRawReadBufferForAResponse();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if (!IsResponse())
        return NLX_STATUS_OK;
    const int32_t code = GetStatusCode();
    if (code == 401) {
        NLX_LOG(NLX_LOG_ERROR, L"Analytics - Server returned authorization failure");
        return NLX_FAIL(NLX_STATUS_AUTHORIZATION_FAILED);
    }
    if (code >= 400) {
        NLX_LOG(NLX_LOG_ERROR, L"Analytics - Server returned status %d", code);
        return NLX_FAIL(NLX_STATUS_COM_CAMERA_RETURNED_ERROR);
    }
    ClearTraceText();
    if (GetMessageId() == NLX_MSG_ANALYTICS_PLAIN_REQUEST)
        TraceText() << L"<ApiGet>" << accumulated;
    return Traced(ParseBody());
}

bool NLX_MessageAnalyticsVia::HasBodyBytes() const {
    NLX_Buffer* body = GetBody();
    uint32_t available = 0;
    return body && body->GetReadAvailable(available) == NLX_STATUS_OK && available > 0;
}

NLX_Status NLX_MessageAnalyticsVia::ReadDocument(Json::Value& document) const {
    if (!HasBodyBytes())
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    if (ReadBodyJson(document, nullptr) != NLX_STATUS_OK)
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageAnalyticsVia::AppendDocument(Json::Value document) {
    m_document = std::make_unique<Json::Value>(std::move(document));
    return Traced(AppendResponseObject(m_document.get()));
}

NLX_Status NLX_MessageAnalyticsVia::ParseBody() {
    const int32_t id = GetMessageId();
    ClearResponseValues();
    switch (id) {
        case NLX_MESSID_ANALYTICS_PRESET_SET:
            TraceText() << L"<GotoPreset>";
            return NLX_STATUS_OK;
        case NLX_MESSID_ANALYTICS_POSITION_LEFT:
            TraceText() << L"<ClearPreset>";
            return NLX_STATUS_OK;
        case NLX_MSG_ANALYTICS_PRESET_AREAS:
            TraceText() << L"<SetPresetAreas>";
            return NLX_STATUS_OK;
        case NLX_MSG_ANALYTICS_JSON_REQUEST:
            return NLX_STATUS_OK;
        case NLX_MSG_ANALYTICS_PLAIN_REQUEST:
            // an action (a restart) may answer with no body: done, nothing to read
            if (!HasBodyBytes())
                return NLX_STATUS_OK;
            break;
        default:
            break;
    }
    Json::Value document;
    NLX_Status status = ReadDocument(document);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    switch (id) {
        case NLX_MESSID_ANALYTICS_STREAM_URL_GET:
        case NLX_MSG_ANALYTICS_STREAM_CONFIG:
        case NLX_MESSID_ANALYTICS_EVENTS_URL_GET:
        case NLX_MSG_ANALYTICS_EVENTS_CONFIG: {
            const bool stream =
                id == NLX_MESSID_ANALYTICS_STREAM_URL_GET || id == NLX_MSG_ANALYTICS_STREAM_CONFIG;
            const std::wstring url =
                Wide(NLX_JsonText(document, stream ? "sourceUrl" : "endpoint"));
            TraceText() << (stream ? L"<GetStreamUrl>" : L"<GetEventsUrl>") << L"<"
                        << NLX_MaskUrlUserInfo(url) << L">";
            if ((status = AppendResponseString(url)) != NLX_STATUS_OK)
                return NLX_FAIL(status);
            if (id == NLX_MSG_ANALYTICS_STREAM_CONFIG || id == NLX_MSG_ANALYTICS_EVENTS_CONFIG)
                return Traced(AppendDocument(std::move(document)));
            return NLX_STATUS_OK;
        }
        case NLX_MSG_ANALYTICS_VERSION: {
            const std::wstring version = Wide(NLX_JsonText(document, "version"));
            const std::wstring tag = Wide(NLX_JsonText(document, "tag"));
            TraceText() << L"<GetVersion><Version = " << version << L"><Tag = " << tag << L">";
            if ((status = AppendResponseString(version)) == NLX_STATUS_OK)
                status = AppendResponseString(tag);
            return Traced(status);
        }
        case NLX_MSG_ANALYTICS_PRESET_CONFIG: {
            const int32_t active = NLX_JsonInt(document, "active", -1);
            TraceText() << L"<GetPreset>";
            if (active != -1)
                TraceText() << L"<Active=" << active + 1 << L">";
            if ((status = AppendResponseValue(NLX_Variant(active))) != NLX_STATUS_OK)
                return NLX_FAIL(status);
            return Traced(AppendDocument(std::move(document)));
        }
        case NLX_MSG_ANALYTICS_PLAIN_REQUEST:
            return Traced(AppendDocument(std::move(document)));
        case NLX_MSG_ANALYTICS_READY:
            TraceText() << L"<AnalyticsReady><true>";
            return Traced(AppendResponseUInt(1));
        default:
            return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
    }
}

void NLX_MessageAnalyticsVia::AppendTrafficDump(const uint8_t* bytes, uint32_t count, bool asText,
                                                bool sent, std::wstring& text) const {
    const std::string masked =
        NLX_MaskUrlUserInfo(std::string(reinterpret_cast<const char*>(bytes), count));
    NLX_MessageHttp::AppendTrafficDump(reinterpret_cast<const uint8_t*>(masked.data()),
                                       static_cast<uint32_t>(masked.size()), asText, sent, text);
}
