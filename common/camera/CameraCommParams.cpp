#include "camera/CameraCommParams.h"

#include "core/Log.h"
#include "core/SourceFile.h"

const std::wstring& NLX_GetOnvifDeviceServicePath() {
    static const std::wstring path = L"/onvif/device_service";
    return path;
}

NLX_CameraCommParams::NLX_CameraCommParams() {
    const std::wstring scheme = NLX_UrlSchemeName(NLX_URL_SCHEME_HTTP);
    m_deviceService.SetComponent(NLX_URL_SCHEME, scheme.empty() ? L"???" : scheme,
                                 NLX_URL_ESCAPE_NONE);
    m_deviceService.SetComponent(NLX_URL_PATH, NLX_GetOnvifDeviceServicePath(),
                                 NLX_URL_ESCAPE_NONE);
}

NLX_CameraCommParams::~NLX_CameraCommParams() {
    if (m_transport)
        m_transport->ShutdownAndWait();
}

void NLX_CameraCommParams::SetTransport(std::unique_ptr<NLX_CameraTransportLink> transport) {
    m_transport = std::move(transport);
    if (m_transport)
        m_transportType = m_transport->GetTransportType();
}

void NLX_CameraCommParams::SetAddress(const NLX_Address& address) {
    m_address = address;
    if (m_deviceService.GetComponent(NLX_URL_SCHEME).empty())
        return;
    const std::wstring authority = m_address.GetPortName();
    for (NLX_Url* url : {&m_deviceService, &m_mediaService, &m_ptzService}) {
        url->SetComponent(NLX_URL_AUTHORITY, authority, NLX_URL_ESCAPE_NONE);
    }
}

NLX_Status NLX_CameraCommParams::SetParity(int32_t value) {
    m_address.SetParity(value);
    return NLX_STATUS_OK;
}

NLX_Status NLX_CameraCommParams::SetByteSize(int32_t value) {
    m_address.SetByteSize(value);
    return NLX_STATUS_OK;
}

NLX_Status NLX_CameraCommParams::SetStopBits(int32_t value) {
    m_address.SetStopBits(value);
    return NLX_STATUS_OK;
}

NLX_Status NLX_CameraCommParams::NextBaudRate() {
    const auto count = static_cast<int32_t>(m_baudRates.size());
    NLX_LOG(NLX_LOG_INFO, L"CommParams - NextBaudRateIndex: %d  BaudRateCount: %d", m_nextBaudRate,
            count);
    if (m_nextBaudRate >= 0 && m_nextBaudRate < count) {
        m_address.SetBaudRate(m_baudRates[static_cast<size_t>(m_nextBaudRate)]);
        ++m_nextBaudRate;
        return NLX_STATUS_OK;
    }
    // the end of the list: the caller starts again at the first rate
    m_address.SetBaudRate(0);
    m_nextBaudRate = 0;
    return NLX_STATUS_NO_MORE_ITEMS;
}

NLX_Status NLX_CameraCommParams::SetBaudRate(int32_t rate) {
    if (rate != -1) {
        m_address.SetBaudRate(rate);
        return NLX_STATUS_OK;
    }
    m_nextBaudRate = 0;
    NLX_Status status = NextBaudRate();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

bool NLX_CameraCommParams::BeginRequest(int32_t& requestId) {
    requestId = 0;
    if (m_requestLock.Wait(0) != NLX_STATUS_OK)
        return false;
    if (++m_requestCounter == 0)
        m_requestCounter = 1;  // 0 means none
    m_outstanding.store(m_requestCounter);
    requestId = m_requestCounter;
    return true;
}

bool NLX_CameraCommParams::IsCurrentRequest(int32_t requestId) {
    const int32_t outstanding = m_outstanding.load();
    if (outstanding != 0)
        return requestId == outstanding;
    if (requestId == 0)
        return true;
    NLX_TRACE(NLX_STATUS_INTERNAL_ERROR);
    return false;
}

NLX_Status NLX_CameraCommParams::EndRequest(int32_t requestId) {
    if (requestId == 0 || requestId != m_outstanding.load())
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    m_outstanding.store(0);
    m_requestLock.Release(1);
    return NLX_STATUS_OK;
}
