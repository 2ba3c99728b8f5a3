#include "protocols-other/MessageOnvif.h"

#include <cmath>

#include "camera/Camera.h"
#include "camera/CameraCommParams.h"
#include "camera/CameraHelpers.h"
#include "comms/HttpAuth.h"
#include "comms/HttpNames.h"
#include "comms/MessageIds.h"
#include "comms/User.h"
#include "core/HexText.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "protocols-other/MessagePools.h"
#include "soap/WsSecurity.h"
#include "xml/Namespace.h"

namespace {

// The index of "MOVING" in the move-status table.
constexpr int32_t kMoveStatusMoving = 1;

NLX_Status Traced(NLX_Status status) {
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

bool IsPositionRead(int32_t id) {
    return id == NLX_MESSID_PAN_POSITION_GET || id == NLX_MESSID_TILT_POSITION_GET ||
           id == NLX_MESSID_ZOOM_POSITION_GET;
}

bool IsPtzRequest(int32_t id) {
    return IsPositionRead(id) || id == NLX_MESSID_PRESET_SAVE || id == NLX_MESSID_PRESET_GOTO;
}

bool IsServiceId(int32_t id) {
    return id >= NLX_MSG_ONVIF_DEVICE && id <= NLX_MSG_ONVIF_NOTIFICATION;
}

// The bytes a buffer holds for reading; its read position is kept.
NLX_Status PeekAll(NLX_Buffer& buffer, std::string& out) {
    uint32_t position = 0;
    uint32_t available = 0;
    NLX_Status status = buffer.GetReadPosition(position);
    if (status == NLX_STATUS_OK)
        status = buffer.GetReadAvailable(available);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    out.resize(available);
    uint32_t count = available;
    status = available ? buffer.ReadAt(out.data(), count, position) : NLX_STATUS_OK;
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if (count != available)
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    return NLX_STATUS_OK;
}

std::unique_ptr<NLX_SoapBody> NewBody(int32_t kind) {
    switch (kind) {
        case NLX_ONVIF_BODY_KIND_DEVICE:
            return std::make_unique<NLX_SoapBodyOnvifDeviceMsg>();
        case NLX_ONVIF_BODY_KIND_MEDIA:
            return std::make_unique<NLX_SoapBodyOnvifMediaMsg>();
        case NLX_ONVIF_BODY_KIND_PTZ:
            return std::make_unique<NLX_SoapBodyOnvifPTZMsg>();
        default:
            return std::make_unique<NLX_SoapBodyNotificationConsumerBinding>();
    }
}

NLX_InternetMediaType SoapMediaType() {
    NLX_InternetMediaType type;
    type.SetType(NLX_HTTP_MEDIA_SOAP_XML);
    type.SetValue(NLX_HttpMediaTypeParameterName(0).c_str(), L"utf-8");
    return type;
}

}  // namespace

NLX_ObjectPool<NLX_MessageOnvif>& NLX_MessageOnvifPool() {
    static NLX_ObjectPool<NLX_MessageOnvif> pool(NLX_POOL_ONVIF);
    return pool;
}
[[maybe_unused]] static auto& s_pool = NLX_MessageOnvifPool();

NLX_Status NLX_CreateMessageOnvif(int32_t messageId, NLX_Message*& out) {
    NLX_Status status = NLX_CreatePooledMessage(NLX_MessageOnvifPool(), messageId, out);
    if (status != NLX_STATUS_OK || !IsServiceId(messageId))
        return status;
    status = static_cast<NLX_MessageOnvif*>(out)->SetBodyKind(messageId - NLX_MSG_ONVIF_DEVICE +
                                                              NLX_ONVIF_BODY_KIND_DEVICE);
    if (status != NLX_STATUS_OK) {
        out->Release();
        out = nullptr;
        return NLX_FAIL(status);
    }
    return NLX_STATUS_OK;
}

NLX_MessageOnvif::NLX_MessageOnvif() {
    ResetDocument();
}

void NLX_MessageOnvif::ResetDocument() {
    m_document.Clear();
    m_kind = NLX_ONVIF_BODY_KIND_NONE;
    m_sentBodyDumped = false;
    m_readBodyMask.Reset();
    m_document.GetEnvelope().RegisterHeaderExtension(
        NLX_NAMESPACE_WSSE, std::make_unique<NLX_SoapHeaderExtensionOasisSecurity>());
}

NLX_Status NLX_MessageOnvif::ResetForReuse() {
    const NLX_Status status = NLX_MessageHttp::ResetForReuse();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    ResetDocument();
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageOnvif::ReturnToPool() {
    return NLX_ReturnPooledMessage(NLX_MessageOnvifPool(), this);
}

NLX_Status NLX_MessageOnvif::SetBodyKind(int32_t kind) {
    if (kind < NLX_ONVIF_BODY_KIND_DEVICE || kind > NLX_ONVIF_BODY_KIND_NOTIFICATION)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    std::unique_ptr<NLX_SoapBody> body = NewBody(kind);
    if (!body)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    const NLX_Status status = m_document.GetEnvelope().SetBody(std::move(body));
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    m_kind = kind;
    return NLX_STATUS_OK;
}

NLX_SoapBody* NLX_MessageOnvif::InstalledBody() const {
    return m_document.GetEnvelope().Body();
}

NLX_SoapBodyOnvifDeviceMsg* NLX_MessageOnvif::GetDeviceBody() const {
    return m_kind == NLX_ONVIF_BODY_KIND_DEVICE
               ? static_cast<NLX_SoapBodyOnvifDeviceMsg*>(InstalledBody())
               : nullptr;
}

NLX_SoapBodyOnvifMediaMsg* NLX_MessageOnvif::GetMediaBody() const {
    return m_kind == NLX_ONVIF_BODY_KIND_MEDIA
               ? static_cast<NLX_SoapBodyOnvifMediaMsg*>(InstalledBody())
               : nullptr;
}

NLX_SoapBodyOnvifPTZMsg* NLX_MessageOnvif::GetPtzBody() const {
    return m_kind == NLX_ONVIF_BODY_KIND_PTZ
               ? static_cast<NLX_SoapBodyOnvifPTZMsg*>(InstalledBody())
               : nullptr;
}

template <class Body>
NLX_Status NLX_MessageOnvif::ResponseBody(Body* (NLX_MessageOnvif::*typed)() const,
                                          Body*& body) const {
    body = nullptr;
    const NLX_Status status = GetStatus();
    if (status != NLX_STATUS_OK)
        return status;
    if (const auto* child = dynamic_cast<const NLX_MessageOnvif*>(GetFirstChild()))
        return child->ResponseBody(typed, body);
    body = (this->*typed)();
    return body ? NLX_STATUS_OK : NLX_FAIL(NLX_STATUS_INVALID_CALL);
}

NLX_Status NLX_MessageOnvif::GetDeviceResponseBody(NLX_SoapBodyOnvifDeviceMsg*& body) const {
    return ResponseBody(&NLX_MessageOnvif::GetDeviceBody, body);
}

NLX_Status NLX_MessageOnvif::GetMediaResponseBody(NLX_SoapBodyOnvifMediaMsg*& body) const {
    return ResponseBody(&NLX_MessageOnvif::GetMediaBody, body);
}

NLX_Status NLX_MessageOnvif::GetPtzResponseBody(NLX_SoapBodyOnvifPTZMsg*& body) const {
    return ResponseBody(&NLX_MessageOnvif::GetPtzBody, body);
}

NLX_Status NLX_MessageOnvif::GenerateSoapBody() {
    const int32_t id = GetMessageId();
    if (IsPositionRead(id)) {
        NLX_Status status = SetBodyKind(NLX_ONVIF_BODY_KIND_PTZ);
        if (status == NLX_STATUS_OK)
            status = GetPtzBody()->CreateGetStatus();
        return Traced(status);
    }
    if (id == NLX_MESSID_PRESET_SAVE || id == NLX_MESSID_PRESET_GOTO)
        return Traced(GeneratePresetRequest(id == NLX_MESSID_PRESET_SAVE));
    ClearRawBuffer();
    NLX_LOG(NLX_LOG_ERROR,
            L"NLX_MessageOnvif::GenerateSoapBody does not recognize NLX_MESSID_0x%04X  %d", id, id);
    return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
}

NLX_Status NLX_MessageOnvif::GeneratePresetRequest(bool save) {
    uint32_t index = 0;
    NLX_Status status = GetRequestArgUInt(0, index);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if ((status = SetBodyKind(NLX_ONVIF_BODY_KIND_PTZ)) != NLX_STATUS_OK)
        return NLX_FAIL(status);
    NLX_SoapBodyOnvifPTZMsg& body = *GetPtzBody();
    const std::wstring token = L"Preset_" + std::to_wstring(index);
    if (!save) {
        if ((status = body.CreateGotoPreset()) != NLX_STATUS_OK)
            return NLX_FAIL(status);
        body.GotoPreset()->PresetToken = token;
        body.GotoPreset()->PresetNamePresent = false;
        return NLX_STATUS_OK;
    }
    if ((status = body.CreateSetPreset()) != NLX_STATUS_OK)
        return NLX_FAIL(status);
    body.SetPreset()->PresetToken = token;
    if (const auto* camera = dynamic_cast<const NLX_Camera*>(GetDevice()))
        body.SetPreset()->PresetName = camera->GetPresetName(index);
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageOnvif::GenerateRawSendBuffer() {
    // The rest of a body longer than one raw buffer.
    if (!IsResponse()) {
        ClearRawBuffer();
        return Traced(GenerateRequest());
    }
    NLX_Status status = NLX_STATUS_OK;
    if (!m_document.GetEnvelope().Body() && (status = GenerateSoapBody()) != NLX_STATUS_OK)
        return NLX_FAIL(status);
    ApplyProfileToken();
    if ((status = WriteDocument()) != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if ((status = ApplyServiceUrl()) != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if ((status = ApplyAuthorization()) != NLX_STATUS_OK)
        return NLX_FAIL(status);
    m_sentBodyDumped = false;
    m_readBodyMask.Reset();
    if ((status = SetMethod(NLX_HTTP_POST)) != NLX_STATUS_OK)
        return NLX_FAIL(status);
    ClearRawBuffer();
    return Traced(GenerateRequest());
}

NLX_Status NLX_MessageOnvif::WriteDocument() {
    std::string xml;
    NLX_XmlWriter writer;
    writer.SetOptions(NLX_XML_WRITER_COMPACT);
    NLX_Status status = writer.Open(&xml, NLX_XML_FORM_BARE, L"");
    if (status == NLX_STATUS_OK)
        status = m_document.Write(writer);
    if (status == NLX_STATUS_OK)
        status = writer.Close();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    const NLX_InternetMediaType type =
        GetMediaType().typeId >= 0 ? GetMediaType() : SoapMediaType();
    return Traced(SetBodyText(xml, &type));
}

NLX_Status NLX_MessageOnvif::ApplyServiceUrl() {
    if (!GetUrl().GetText().empty())
        return NLX_STATUS_OK;
    const auto* camera = dynamic_cast<const NLX_Camera*>(GetDevice());
    const NLX_CameraLinkParams* link = camera ? camera->GetLinkParams() : nullptr;
    if (!link)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    const NLX_Url* url = nullptr;
    const wchar_t* service = L"notification";
    switch (m_kind) {
        case NLX_ONVIF_BODY_KIND_DEVICE:
            url = &link->GetDeviceServiceUrl();
            service = L"device";
            break;
        case NLX_ONVIF_BODY_KIND_MEDIA:
            url = &link->GetMediaServiceUrl();
            service = L"media";
            break;
        case NLX_ONVIF_BODY_KIND_PTZ:
            url = &link->GetPtzServiceUrl();
            service = L"PTZ";
            break;
        default:
            break;
    }
    // An empty address would go out as a request line without a target.
    if (!url || url->GetText().empty()) {
        NLX_LOG(NLX_LOG_ERROR, L"Onvif - No address for the %s service; the request is not sent",
                service);
        return NLX_FAIL(NLX_STATUS_INTERNAL_ERROR);
    }
    return Traced(SetUrl(url->GetText()));
}

// The PTZ requests carry the device's media profile once the defaults get
// found one; a token the request has of its own stays.
void NLX_MessageOnvif::ApplyProfileToken() {
    NLX_SoapBodyOnvifPTZMsg* body = GetPtzBody();
    const auto* camera = dynamic_cast<const NLX_Camera*>(GetDevice());
    const NLX_CameraLinkParams* link = camera ? camera->GetLinkParams() : nullptr;
    if (!body || !link || body->Selected() == NLX_ONVIF_BODY_NONE)
        return;
    const std::wstring token = link->GetOnvifProfileToken();
    if (token.empty())
        return;
    auto fill = [&](auto* request) {
        if (request && body->Slot(body->Selected()) == request && request->ProfileToken.empty())
            request->ProfileToken = token;
    };
    fill(body->GetStatus());
    fill(body->SetPreset());
    fill(body->GotoPreset());
    fill(body->ContinuousMove());
    fill(body->AbsoluteMove());
}

const NLX_CameraLinkParams* NLX_MessageOnvif::LinkParams() const {
    const auto* camera = dynamic_cast<const NLX_Camera*>(GetDevice());
    return camera ? camera->GetLinkParams() : nullptr;
}

NLX_Status NLX_MessageOnvif::GetChallengeAccount(std::wstring& user, std::wstring& password) const {
    const NLX_CameraLinkParams* link = LinkParams();
    return link ? link->GetHttpCredentials(user, password) : NLX_STATUS_NOT_FOUND;
}

// HTTP Basic with the device's account, when it has one, until the device
// asked for Digest. The credentials are never logged; Basic over plain HTTP
// travels readable, which is logged.
NLX_Status NLX_MessageOnvif::ApplyAuthorization() {
    bool digest = false;
    NLX_Status status = ApplyDigestAuthorization(digest);
    if (status != NLX_STATUS_OK || digest)
        return Traced(status);
    std::wstring user;
    std::wstring password;
    status = GetChallengeAccount(user, password);
    if (status == NLX_STATUS_NOT_FOUND)
        return NLX_STATUS_OK;
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    std::wstring value;
    status = NLX_BuildHttpBasicAuthorization(user, password, value);
    NLX_SecureClearString(password);
    if (status == NLX_STATUS_OK)
        status = SetHeader(NLX_HTTP_HEADER_AUTHORIZATION, value, true);
    NLX_SecureClearString(value);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if (GetUrl().GetComponent(NLX_URL_SCHEME) != NLX_UrlSchemeName(NLX_URL_SCHEME_HTTPS))
        NLX_LOG(NLX_LOG_EVENT,
                L"Onvif - Warning: HTTP Basic credentials are sent without encryption to %s",
                GetUrl().GetHostAndPort().c_str());
    return NLX_STATUS_OK;
}

bool NLX_MessageOnvif::WriteMasked(std::string& xml) const {
    NLX_XmlWriter writer;
    writer.SetOptions(NLX_XML_WRITER_COMPACT);
    NLX_OnvifMaskSecrets mask;
    return writer.Open(&xml, NLX_XML_FORM_BARE, L"") == NLX_STATUS_OK &&
           m_document.Write(writer) == NLX_STATUS_OK && writer.Close() == NLX_STATUS_OK;
}

void NLX_MessageOnvif::MaskBodyPiece(std::string_view piece, bool sent, std::string& out) const {
    if (m_kind == NLX_ONVIF_BODY_KIND_NONE) {
        NLX_MessageHttp::MaskBodyPiece(piece, sent, out);
        return;
    }
    if (!sent) {
        m_readBodyMask.Mask(piece, out);
        return;
    }
    // The whole body with the first piece; later pieces were shown with it.
    std::string xml;
    if (!m_sentBodyDumped && WriteMasked(xml))
        out += xml;
    m_sentBodyDumped = true;
}

NLX_Status NLX_MessageOnvif::ParseRawReadBufferForAResponse() {
    const NLX_Status status = NLX_MessageHttp::ParseRawReadBufferForAResponse();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if (!IsResponse())
        return NLX_STATUS_OK;
    // The HTTP framing held: what the body lacks is this reply's status, not
    // a framing error the transport would resynchronise on.
    SetStatus(ReplyStatus());
    return NLX_STATUS_OK;
}

// A refused account gives 252; another HTTP error gives the SOAP fault its
// body carries (2000), else 302, never success.
NLX_Status NLX_MessageOnvif::ReplyStatus() {
    const int32_t code = GetStatusCode();
    if (code >= 200 && code <= 299)
        return GetBody() ? ReadResponse() : NLX_STATUS_OK;
    // A Digest challenge is answered by the request (once); only what comes
    // after is a failure.
    if (HasDigestChallenge()) {
        NLX_LOG(NLX_LOG_EVENT, L"Onvif - The device asks for HTTP Digest");
        return NLX_STATUS_AUTHORIZATION_FAILED;
    }
    NLX_LOG(NLX_LOG_ERROR, L"Onvif - The device answered HTTP %d %s", code,
            GetReasonText().c_str());
    if (code == 401)
        return NLX_FAIL(NLX_STATUS_AUTHORIZATION_FAILED);
    const NLX_Status status = GetBody() ? ReadResponse() : NLX_STATUS_OK;
    return status != NLX_STATUS_OK ? status : NLX_FAIL(NLX_STATUS_COM_CAMERA_RETURNED_ERROR);
}

NLX_Status NLX_MessageOnvif::ReadResponse() {
    const int32_t id = GetMessageId();
    NLX_Status status = NLX_STATUS_OK;
    if (IsPtzRequest(id)) {
        // the reply goes into a fresh PTZ body whatever was sent
        if ((status = SetBodyKind(NLX_ONVIF_BODY_KIND_PTZ)) != NLX_STATUS_OK)
            return NLX_FAIL(status);
    } else if (!IsServiceId(id)) {
        ClearRawBuffer();
        NLX_LOG(NLX_LOG_ERROR,
                L"NLX_MessageOnvif::ParseRawReadBufferForAResponse does not recognize "
                L"NLX_MESSID_0x%04X  %d",
                id, id);
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    }
    std::string bytes;
    if ((status = PeekAll(*GetBody(), bytes)) != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if ((status = ReadDocument(bytes)) != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return Traced(StoreResponseValues());
}

NLX_Status NLX_MessageOnvif::ReadDocument(const std::string& bytes) {
    NLX_XmlReader reader;
    NLX_Status status = reader.Open(bytes, NLX_XML_FORM_STANDARD);
    if (status == NLX_STATUS_OK)
        status = m_document.Read(reader);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // Nothing but comments may follow the envelope.
    NLX_XmlElement node;
    while ((status = reader.ReadNode(node)) == NLX_STATUS_OK)
        if (node.Kind() != NLX_XML_NODE_COMMENT)
            return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    return status == NLX_STATUS_FILE_END_OF_FILE ? NLX_STATUS_OK : NLX_FAIL(status);
}

NLX_Status NLX_MessageOnvif::ValidateRawReadBuffer() {
    SetReadPosition(0);
    const std::string bytes(reinterpret_cast<const char*>(GetRawBuffer()), GetRawLength());
    return Traced(ReadDocument(bytes));
}

NLX_Status NLX_MessageOnvif::StoreResponseValues() {
    const int32_t id = GetMessageId();
    if (IsPositionRead(id))
        return Traced(StorePosition());
    if (id == NLX_MESSID_PRESET_SAVE || id == NLX_MESSID_PRESET_GOTO || IsServiceId(id))
        return NLX_STATUS_OK;
    NLX_LOG(NLX_LOG_ERROR, L"Onvif - Unhandled message 0x%08X", static_cast<uint32_t>(id));
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageOnvif::StorePosition() {
    const NLX_SoapBodyOnvifPTZMsg* body = GetPtzBody();
    const auto* camera = dynamic_cast<const NLX_Camera*>(GetDevice());
    if (!body || !camera)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    const NLX_OnvifPTZMsgGetStatusResponse* response = body->GetStatusResponse();
    const NLX_OnvifPTZStatus* ptz = response ? response->PTZStatus.get() : nullptr;
    const NLX_OnvifPTZVector* position = ptz ? ptz->Position.get() : nullptr;
    if (!position || !position->PanTilt || !position->Zoom)
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    const NLX_OnvifPTZMoveStatus* move = ptz->MoveStatus.get();
    const bool panTiltMoving = move && move->PanTiltPresent && move->PanTilt == kMoveStatusMoving;
    const bool zoomMoving = move && move->ZoomPresent && move->Zoom == kMoveStatusMoving;
    // The device's space: pan and tilt in [-1, 1], zoom in [0, 1].
    float x = position->Zoom->x;
    float low = 0.0f;
    int32_t outMin = NLX_Camera::GetZoomMagnificationMin();
    int32_t outMax = camera->GetZoomMagnificationMax();
    bool moving = zoomMoving;
    if (GetMessageId() != NLX_MESSID_ZOOM_POSITION_GET) {
        const bool pan = GetMessageId() == NLX_MESSID_PAN_POSITION_GET;
        x = pan ? position->PanTilt->x : position->PanTilt->y;
        low = -1.0f;
        outMin = pan ? camera->GetPanRangeMin() : camera->GetTiltRangeMin();
        outMax = pan ? camera->GetPanRangeMax() : camera->GetTiltRangeMax();
        moving = panTiltMoving;
    }
    if (!std::isfinite(x) || x < low || x > 1.0f) {
        NLX_LOG(NLX_LOG_ERROR, L"Onvif - The device reported a position outside its space");
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    }
    const int32_t value = NLX_MapFloatToRange(x, low, 1.0f, outMin, outMax);
    NLX_Status status = AppendResponseUInt(static_cast<uint32_t>(value));
    if (status == NLX_STATUS_OK && moving)
        status = SetResponseValueStatus(0, NLX_STATUS_COM_READ_STATUS_NOT_READ);
    return Traced(status);
}
