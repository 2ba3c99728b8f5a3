#pragma once
// Everything about the link to one device that its messages and transport
// need and that is not part of the device's configuration: addresses, the
// transport, the camera model, the serial baud rates to try, link timing,
// whether the device answers, the one-request lock through which a message
// sequence owns the link, the messages held off meanwhile, and the ONVIF
// service URLs. The camera owns one.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "comms/Url.h"
#include "core/Address.h"
#include "core/Guid.h"
#include "core/Lock.h"
#include "core/Status.h"
#include "core/Task.h"

class NLX_Message;

// What the parameters need of the link's transport thread, which they own.
class NLX_CameraTransportLink {
  public:
    virtual ~NLX_CameraTransportLink() = default;
    virtual int32_t GetTransportType() const = 0;
    // Stops the thread and waits for it.
    virtual void ShutdownAndWait() = 0;
};

// "/onvif/device_service".
const std::wstring& NLX_GetOnvifDeviceServicePath();

class NLX_CameraCommParams {
  public:
    NLX_CameraCommParams();
    NLX_CameraCommParams(const NLX_CameraCommParams&) = delete;
    NLX_CameraCommParams& operator=(const NLX_CameraCommParams&) = delete;
    virtual ~NLX_CameraCommParams();

    // Takes the transport over (null drops it without a shutdown) and its type.
    void SetTransport(std::unique_ptr<NLX_CameraTransportLink> transport);
    NLX_CameraTransportLink* GetTransport() const { return m_transport.get(); }
    void SetTransportType(int32_t type) { m_transportType = type; }
    int32_t GetTransportType() const { return m_transportType; }
    int32_t GetCameraModel() const { return m_cameraModel; }
    void SetCameraModel(int32_t model) { m_cameraModel = model; }

    const NLX_Address& GetAddress() const { return m_address; }
    NLX_Address& GetAddress() { return m_address; }
    // Also gives the three service URLs the address's authority once the
    // device-service URL has a scheme.
    void SetAddress(const NLX_Address& address);
    void SetLocalInterfaceAddress(const NLX_Address& address) { m_localAddress = address; }
    NLX_Address& GetLocalAddress() { return m_localAddress; }
    NLX_Status SetParity(int32_t value);
    NLX_Status SetByteSize(int32_t value);
    NLX_Status SetStopBits(int32_t value);

    void ClearBaudRates() { m_baudRates.clear(); }
    void AddBaudRate(int32_t rate) { m_baudRates.push_back(rate); }
    // The next rate into the address; at the end of the list rate 0, back to
    // the first and 104.
    NLX_Status NextBaudRate();
    // A rate, or -1 to start again at the first rate of the list.
    NLX_Status SetBaudRate(int32_t rate);
    int32_t GetNextBaudRateIndex() const { return m_nextBaudRate; }

    // Takes the request lock without waiting; false and id 0 while another
    // sequence owns the link. Ids are never 0.
    bool BeginRequest(int32_t& requestId);
    bool IsCurrentRequest(int32_t requestId);
    // 200 (the lock stays taken) for an id that is not the outstanding one.
    NLX_Status EndRequest(int32_t requestId);
    int32_t GetCurrentToken() const { return m_outstanding.load(); }
    // For tests of the wrap and for handing the counter between links.
    void SetRequestCounter(int32_t value) { m_requestCounter = value; }
    NLX_CollectionSafeWaitable<NLX_Message>& GetHeldOffList() { return m_heldOff; }

    uint32_t GetSendInterval() const { return m_sendInterval; }
    void SetSendInterval(uint32_t ms) { m_sendInterval = ms; }
    uint32_t GetResponseTimeout1() const { return m_timeoutA; }
    uint32_t GetResponseTimeout2() const { return m_timeoutB; }
    void SetResponseTimeouts(uint32_t a, uint32_t b) {
        m_timeoutA = a;
        m_timeoutB = b;
    }
    bool AreResponsesEnabled() const { return m_responsesEnabled; }
    void SetResponsesEnabled(bool on) { m_responsesEnabled = on; }
    bool GetVideoStreamOption() const { return m_videoStreamOption; }
    void SetVideoStreamOption(bool on) { m_videoStreamOption = on; }

    const NLX_Url& GetDeviceServiceUrl() const { return m_deviceService; }
    const NLX_Url& GetMediaServiceUrl() const { return m_mediaService; }
    const NLX_Url& GetPtzServiceUrl() const { return m_ptzService; }
    void SetDeviceServiceUrl(const std::wstring& text) { m_deviceService.SetText(text); }
    void SetMediaServiceUrl(const std::wstring& text) { m_mediaService.SetText(text); }
    void SetPtzServiceUrl(const std::wstring& text) { m_ptzService.SetText(text); }

    // Kept for the link by the device's HTTP messages.
    uint32_t& EditHttpState() { return m_httpState; }
    std::string& EditHttpStateText() { return m_httpStateText; }
    NLX_Guid& EditLinkId() { return m_linkId; }

  private:
    std::unique_ptr<NLX_CameraTransportLink> m_transport;
    int32_t m_transportType = -1;
    int32_t m_cameraModel = -1;
    std::vector<int32_t> m_baudRates;
    int32_t m_nextBaudRate = 0;
    NLX_Address m_address;
    NLX_Address m_localAddress;
    NLX_Semaphore m_requestLock{1, 1};
    std::atomic<int32_t> m_outstanding{0};
    int32_t m_requestCounter = 0;  // changed only by the lock's holder
    NLX_CollectionSafeWaitable<NLX_Message> m_heldOff;
    uint32_t m_sendInterval = 0;
    uint32_t m_timeoutA = 0;
    uint32_t m_timeoutB = 0;
    bool m_responsesEnabled = true;
    bool m_videoStreamOption = false;
    NLX_Url m_deviceService;
    NLX_Url m_mediaService;
    NLX_Url m_ptzService;
    uint32_t m_httpState = 0;
    std::string m_httpStateText;
    NLX_Guid m_linkId{};
};
