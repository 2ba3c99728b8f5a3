#pragma once
// The camera's communication parameters: what every message reads (the
// base of the message framework: addresses, timing, the one-request lock and
// the held-off messages) and what the camera adds to it: the owned transport
// thread and its kind, the serial baud rates to try, the video stream option,
// the ONVIF service URLs and the HTTP state of the link. The camera owns one.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "comms/CameraCommParams.h"
#include "comms/Url.h"
#include "comms/User.h"
#include "core/Address.h"
#include "core/Guid.h"
#include "core/Lock.h"
#include "core/Status.h"
#include "core/Task.h"

// What the parameters and the camera need of the link's transport thread,
// which the parameters own.
class NLX_CameraTransportLink {
  public:
    virtual ~NLX_CameraTransportLink() = default;
    virtual int32_t GetTransportType() const = 0;
    // Where the device's physical messages are queued.
    virtual NLX_TransportQueue* GetQueue() = 0;
    // Starts the thread: 0 or the start failure.
    virtual NLX_Status Start() = 0;
    // Asks the thread to stop and wakes it; returns at once.
    virtual NLX_Status RequestShutdown() = 0;
    // Stops the thread (bounded wait) and closes the link; queued messages
    // are completed with 107.
    virtual NLX_Status Shutdown() = 0;
    void ShutdownAndWait() { Shutdown(); }
};

// "/onvif/device_service".
const std::wstring& NLX_GetOnvifDeviceServicePath();

class NLX_CameraLinkParams : public NLX_CameraCommParams {
  public:
    NLX_CameraLinkParams();
    NLX_CameraLinkParams(const NLX_CameraLinkParams&) = delete;
    NLX_CameraLinkParams& operator=(const NLX_CameraLinkParams&) = delete;
    virtual ~NLX_CameraLinkParams();

    // Takes the transport over (null drops it without a shutdown), its type
    // and its queue.
    void SetTransportLink(std::unique_ptr<NLX_CameraTransportLink> transport);
    NLX_CameraTransportLink* GetTransportLink() const { return m_transport.get(); }
    // Hands the transport to the caller; the parameters keep none.
    std::unique_ptr<NLX_CameraTransportLink> TakeTransportLink();
    void SetTransportType(int32_t type) { m_transportType = type; }
    int32_t GetTransportType() const { return m_transportType; }
    // Also gives the three service URLs the address's authority once the
    // device-service URL has a scheme.
    void SetAddress(const NLX_Address& address);
    void SetLocalInterfaceAddress(const NLX_Address& address) { SetLocalAddress(address); }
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

    bool GetVideoStreamOption() const { return m_videoStreamOption; }
    void SetVideoStreamOption(bool on) { m_videoStreamOption = on; }

    const NLX_Url& GetDeviceServiceUrl() const { return m_deviceService; }
    const NLX_Url& GetMediaServiceUrl() const { return m_mediaService; }
    const NLX_Url& GetPtzServiceUrl() const { return m_ptzService; }
    void SetDeviceServiceUrl(const std::wstring& text) { m_deviceService.SetText(text); }
    void SetMediaServiceUrl(const std::wstring& text) { m_mediaService.SetText(text); }
    void SetPtzServiceUrl(const std::wstring& text) { m_ptzService.SetText(text); }

    // The token of the device's first media profile, which the PTZ requests
    // carry (empty: none known).
    std::wstring GetOnvifProfileToken() const;
    void SetOnvifProfileToken(const std::wstring& token);
    // The device's account for HTTP Basic (null: none) and the context its
    // stored password is decoded under.
    void SetHttpUser(std::unique_ptr<NLX_User> user, const NLX_CredentialsContext& context);
    // The user name and plain password; 108 (untraced) without an account.
    // The caller clears the password after use.
    NLX_Status GetHttpCredentials(std::wstring& user, std::wstring& password) const;

    // Kept for the link by the device's HTTP messages.
    uint32_t& EditHttpState() { return m_httpState; }
    std::string& EditHttpStateText() { return m_httpStateText; }
    NLX_Guid& EditLinkId() { return m_linkId; }

  private:
    std::unique_ptr<NLX_CameraTransportLink> m_transport;
    int32_t m_transportType = -1;
    std::vector<int32_t> m_baudRates;
    int32_t m_nextBaudRate = 0;
    bool m_videoStreamOption = false;
    NLX_Url m_deviceService;
    NLX_Url m_mediaService;
    NLX_Url m_ptzService;
    mutable NLX_Lock m_credentialsLock;
    std::wstring m_profileToken;
    std::unique_ptr<NLX_User> m_httpUser;
    NLX_CredentialsContext m_httpPasswordKey;
    uint32_t m_httpState = 0;
    std::string m_httpStateText;
    NLX_Guid m_linkId{};
};
