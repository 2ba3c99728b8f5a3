// The camera's device-side responders: which protocols it answers as a
// device, and the link each listens on.

#include "camera/CameraResponder.h"

#include "camera/Camera.h"
#include "camera/CameraModels.h"
#include "comms/MessageFactory.h"
#include "core/Log.h"
#include "core/SettingsQuendrel.h"
#include "core/SourceFile.h"
#include "deviceprops/DeviceProperties.h"

namespace {

// A protocol with a device side: the identifier its requests are received
// with, and the service whose port and transport a network link takes.
struct ResponderRow {
    int32_t protocol;
    int32_t requestId;
    NLX_eDeviceService service;
    NLX_eDeviceTransport transport;
};

// clang-format off
const ResponderRow kResponderRows[] = {
    {NLX_PROTOCOL_PELCO_D, 0x4001, NLX_SERVICE_PELCOD, NLX_TRANSPORT_PELCOD},
    {NLX_PROTOCOL_PELCO_P, 0x4801, NLX_SERVICE_PELCOD, NLX_TRANSPORT_PELCOD},
    {NLX_PROTOCOL_COHU, 0x5001, NLX_SERVICE_COHU, NLX_TRANSPORT_COHU},
    {NLX_PROTOCOL_NTCIP_IP, 0x3001, NLX_SERVICE_NTCIP, NLX_TRANSPORT_NTCIP},
    {NLX_PROTOCOL_NTCIP_HDLC, 0x6001, NLX_SERVICE_NTCIP, NLX_TRANSPORT_NTCIP},
    {NLX_PROTOCOL_JAVELIN, 0x6401, NLX_SERVICE_COHU, NLX_TRANSPORT_COHU},
    {NLX_PROTOCOL_PASS_THROUGH, 0x30001, NLX_SERVICE_PASSTHROUGH, NLX_TRANSPORT_PASSTHROUGH},
};
// clang-format on

const ResponderRow* FindRow(int32_t protocol) {
    for (const ResponderRow& row : kResponderRows)
        if (row.protocol == protocol)
            return &row;
    return nullptr;
}

// The program's listen address and allow list for a network link.
void ApplyPeerSettings(NLX_ResponderLink& link, bool needsAddress) {
    const NLX_SettingsQuendrel* settings = NLX_SettingsQuendrel::Instance();
    if (!settings)
        return;
    if (needsAddress && !settings->responderListenAddress.value.empty()) {
        const int32_t port = link.address.GetPort();
        if (link.address.ParseQuiet(settings->responderListenAddress.value) != NLX_STATUS_OK)
            NLX_LOG(NLX_LOG_ERROR, L"Responder - Listen address '%S' is not an address",
                    settings->responderListenAddress.value);
        link.address.SetPort(port);
    }
    if (!link.allowedHosts.empty())
        return;
    for (const std::wstring& text : settings->responderAllowList.value) {
        NLX_Address host;
        if (host.ParseQuiet(text) == NLX_STATUS_OK && host.GetType() == NLX_ADDRESS_IPV4)
            link.allowedHosts.push_back(host);
        else
            NLX_LOG(NLX_LOG_ERROR, L"Responder - Allowed controller '%S' is not an address", text);
    }
}

bool IsNtcip(const ResponderRow& row) {
    return row.protocol == NLX_PROTOCOL_NTCIP_IP || row.protocol == NLX_PROTOCOL_NTCIP_HDLC;
}

// A network link answers the protocol of its service.
NLX_DeviceResponder::RequestKind ServiceRequestKind(const ResponderRow& row) {
    return [started = &row] {
        return NLX_ResponderRequestKind{started->protocol, started->requestId};
    };
}

// A serial link answers the device's serial protocol, asked for every frame,
// so that a change of the setting takes effect with the next request.
// Pass-through forwards to the device only what arrives on the link started
// for it: that link never switches away, and no other link switches to it.
NLX_DeviceResponder::RequestKind SerialRequestKind(NLX_Camera& camera, const ResponderRow& row) {
    return [&camera, started = &row, tablePrepared = IsNtcip(row)]() mutable {
        if (started->protocol == NLX_PROTOCOL_PASS_THROUGH)
            return NLX_ResponderRequestKind{started->protocol, started->requestId};
        int32_t serial = -1;
        {
            NLX_DeviceProperties* properties = camera.GetDeviceProperties();
            NLX_ConfigurationHold hold(properties);
            if (properties)
                serial = static_cast<int32_t>(properties->GetSerialProtocol());
        }
        const ResponderRow* now = FindRow(serial);
        if (!now || now->protocol == NLX_PROTOCOL_PASS_THROUGH)
            now = started;
        // A switch to NTCIP needs the object table before its first frame.
        if (IsNtcip(*now) && !tablePrepared)
            tablePrepared = NLX_TRACED(NLX_LoadNtcipMib()) == NLX_STATUS_OK;
        return NLX_ResponderRequestKind{now->protocol, now->requestId};
    };
}

}  // namespace

NLX_Status NLX_CameraDeviceResponder::RequestStop() {
    m_responder->RequestStop();
    return NLX_STATUS_OK;
}

NLX_Status NLX_CameraDeviceResponder::WaitUntilStopped() {
    return m_responder->Stop();
}

NLX_Status NLX_Camera::StartResponder(int32_t protocol, NLX_ResponderLink link,
                                      NLX_CameraDeviceResponder** started) {
    const ResponderRow* row = FindRow(protocol);
    if (!row)
        return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
    if (link.transport != NLX_TRANSPORT_SERIAL) {
        const bool needsAddress = link.address.GetType() != NLX_ADDRESS_IPV4;
        if (needsAddress) {
            NLX_DevicePort port;
            int32_t transport = NLX_TRANSPORT_UDP;
            {
                NLX_ConfigurationHold hold(GetDeviceProperties());
                if (GetDeviceProperties()) {
                    port = GetDeviceProperties()->GetPort(row->service);
                    transport = GetDeviceProperties()->GetTransport(row->transport);
                }
            }
            link.address.ParseQuiet(L"0.0.0.0");
            link.address.SetPort(port.port);
            link.transport = transport == NLX_TRANSPORT_TCP ? NLX_TRANSPORT_TCP : NLX_TRANSPORT_UDP;
        }
        ApplyPeerSettings(link, needsAddress);
    }
    NLX_Status status = IsNtcip(*row) ? NLX_LoadNtcipMib() : NLX_STATUS_OK;
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    auto responder = std::make_unique<NLX_DeviceResponder>(
        this, link.transport == NLX_TRANSPORT_SERIAL ? SerialRequestKind(*this, *row)
                                                     : ServiceRequestKind(*row));
    status = responder->Start(link);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    auto wrapped = std::make_unique<NLX_CameraDeviceResponder>(std::move(responder));
    NLX_CameraDeviceResponder* handle = wrapped.get();
    status = AddResponder(std::move(wrapped));
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if (started)
        *started = handle;
    return NLX_STATUS_OK;
}
