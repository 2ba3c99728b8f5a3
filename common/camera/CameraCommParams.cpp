/*
 * Keeps the camera's link data consistent as parts of it change: the owned transport and the queue
 * the base class uses, the address and the service URLs built on it, the HTTP account and the
 * serial baud rate being tried. A transport set here is shut down when the parameters are
 * destroyed, unless it was taken out first. The profile token and the account are guarded by
 * m_credentialsLock.
 */
#include "camera/CameraCommParams.h"

#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/StringConvert.h"

const std::wstring& NLX_GetOnvifDeviceServicePath() {
    static const std::wstring path = L"/onvif/device_service";
    return path;
}

NLX_CameraLinkParams::NLX_CameraLinkParams() {
    const std::wstring scheme = NLX_UrlSchemeName(NLX_URL_SCHEME_HTTP);
    // The placeholder keeps the scheme from being empty, because SetAddress leaves the URLs alone
    // when it is.
    m_deviceService.SetComponent(NLX_URL_SCHEME, scheme.empty() ? L"???" : scheme,
                                 NLX_URL_ESCAPE_NONE);
    m_deviceService.SetComponent(NLX_URL_PATH, NLX_GetOnvifDeviceServicePath(),
                                 NLX_URL_ESCAPE_NONE);
}

NLX_CameraLinkParams::~NLX_CameraLinkParams() {
    // Stops the transport thread while the members of this object still exist.
    if (m_transport)
        m_transport->ShutdownAndWait();
}

void NLX_CameraLinkParams::SetTransportLink(std::unique_ptr<NLX_CameraTransportLink> transport) {
    m_transport = std::move(transport);
    SetTransport(m_transport ? m_transport->GetQueue() : nullptr);
    // Without a transport the previous type stays in place.
    if (m_transport)
        m_transportType = m_transport->GetTransportType();
}

std::unique_ptr<NLX_CameraTransportLink> NLX_CameraLinkParams::TakeTransportLink() {
    // Takes the queue from the base class first, so it keeps no pointer into a transport it no
    // longer owns.
    SetTransport(nullptr);
    return std::move(m_transport);
}

void NLX_CameraLinkParams::SetAddress(const NLX_Address& address) {
    // The base must store the address first, since GetAddress() below reads it back for the
    // authority.
    NLX_CameraCommParams::SetAddress(address);
    if (m_deviceService.GetComponent(NLX_URL_SCHEME).empty())
        return;
    const std::wstring authority = GetAddress().GetPortName();
    for (NLX_Url* url : {&m_deviceService, &m_mediaService, &m_ptzService}) {
        url->SetComponent(NLX_URL_AUTHORITY, authority, NLX_URL_ESCAPE_NONE);
    }
}

std::wstring NLX_CameraLinkParams::GetOnvifProfileToken() const {
    NLX_LockObject hold(m_credentialsLock);
    return m_profileToken;
}

void NLX_CameraLinkParams::SetOnvifProfileToken(const std::wstring& token) {
    NLX_LockObject hold(m_credentialsLock);
    m_profileToken = token;
}

void NLX_CameraLinkParams::SetHttpUser(std::unique_ptr<NLX_User> user,
                                       const NLX_CredentialsContext& context) {
    // User and key change under one lock, so GetHttpCredentials cannot pair one account with
    // another's key.
    NLX_LockObject hold(m_credentialsLock);
    m_httpUser = std::move(user);
    m_httpPasswordKey = context;
}

NLX_Status NLX_CameraLinkParams::GetHttpCredentials(std::wstring& user,
                                                    std::wstring& password) const {
    NLX_LockObject hold(m_credentialsLock);
    if (!m_httpUser)
        return NLX_STATUS_NOT_FOUND;
    std::string plain;
    const NLX_Status status =
        m_httpUser->GetPassword(NLX_PASSWORD_ONVIF_PKCS7, m_httpPasswordKey, plain);
    if (status != NLX_STATUS_OK) {
        // Wipes the buffer on failure too, in case part of the password was written.
        NLX_SecureClearString(plain);
        return status == NLX_STATUS_NOT_FOUND ? status : NLX_FAIL(status);
    }
    // The outputs are written only after decoding succeeds, so a failure leaves the caller's
    // strings unchanged.
    user = m_httpUser->GetUserNameWide();
    NLX_Utf8ToWide(plain, password, NLX_CONVERT_REPLACE_SILENT);
    NLX_SecureClearString(plain);
    return NLX_STATUS_OK;
}

NLX_Status NLX_CameraLinkParams::SetParity(int32_t value) {
    EditAddress([value](NLX_Address& a) { a.SetParity(value); });
    return NLX_STATUS_OK;
}

NLX_Status NLX_CameraLinkParams::SetByteSize(int32_t value) {
    EditAddress([value](NLX_Address& a) { a.SetByteSize(value); });
    return NLX_STATUS_OK;
}

NLX_Status NLX_CameraLinkParams::SetStopBits(int32_t value) {
    EditAddress([value](NLX_Address& a) { a.SetStopBits(value); });
    return NLX_STATUS_OK;
}

NLX_Status NLX_CameraLinkParams::NextBaudRate() {
    const auto count = static_cast<int32_t>(m_baudRates.size());
    NLX_LOG(NLX_LOG_INFO, L"CommParams - NextBaudRateIndex: %d  BaudRateCount: %d", m_nextBaudRate,
            count);
    // With rates 9600 and 19200, two calls set them in turn; the third sets 0, rewinds and returns
    // NLX_STATUS_NO_MORE_ITEMS.
    if (m_nextBaudRate >= 0 && m_nextBaudRate < count) {
        const int32_t rate = m_baudRates[static_cast<size_t>(m_nextBaudRate)];
        EditAddress([rate](NLX_Address& a) { a.SetBaudRate(rate); });
        ++m_nextBaudRate;
        return NLX_STATUS_OK;
    }
    // the end of the list: the caller starts again at the first rate
    EditAddress([](NLX_Address& a) { a.SetBaudRate(0); });
    m_nextBaudRate = 0;
    return NLX_STATUS_NO_MORE_ITEMS;
}

NLX_Status NLX_CameraLinkParams::SetBaudRate(int32_t rate) {
    // An explicit rate leaves the list position alone. With -1 and an empty list, NextBaudRate
    // finds nothing and its status is returned as a failure.
    if (rate != -1) {
        EditAddress([rate](NLX_Address& a) { a.SetBaudRate(rate); });
        return NLX_STATUS_OK;
    }
    m_nextBaudRate = 0;
    NLX_Status status = NextBaudRate();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}
