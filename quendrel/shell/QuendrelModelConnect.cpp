// The model's hand-over of a found device (its transport's traffic to the
// comm-data events, its entry in the recent-device list, then open and
// current with its whole state being read) and its list of links.

#include <algorithm>
#include <memory>

#include "camera/Camera.h"
#include "camera/CameraTypes.h"
#include "comms/MessageFactory.h"
#include "comms/Transport.h"
#include "comms/UrlDevice.h"
#include "core/Log.h"
#include "core/SettingsQuendrel.h"
#include "core/SourceFile.h"
#include "core/StringConvert.h"
#include "deviceprops/DeviceProperties.h"
#include "quendrel/shell/QuendrelModel.h"

namespace {

// How long the transport's thread has to pause.
constexpr int kTransportPauseWaitMs = 10000;

// What an entry of the recent-device list says about its device.
struct RecentEntry {
    int32_t protocol = -1;
    std::wstring linkName;
    NLX_Address address;
    std::wstring mac;
};

bool ParseEntry(const std::wstring& text, RecentEntry& entry) {
    NLX_UrlDevice url;
    url.SetText(text);
    uint32_t tms = 0;
    std::wstring description;
    return url.Decode(&entry.protocol, &entry.linkName, &entry.address, &tms, &description,
                      &entry.mac) == NLX_STATUS_OK;
}

// The same serial address on the same link; the same network address on
// the same link with the same protocol; or the same MAC with the same port
// or protocol.
bool IsSameDevice(const RecentEntry& entry, const RecentEntry& device) {
    const bool sameAddress = entry.address == device.address;
    const bool sameLink = entry.linkName == device.linkName;
    if (entry.address.GetType() == NLX_ADDRESS_SERIAL && sameAddress && sameLink)
        return true;
    if (entry.address.GetType() == NLX_ADDRESS_IPV4 && sameAddress && sameLink &&
        entry.protocol == device.protocol)
        return true;
    return !entry.mac.empty() && entry.mac == device.mac &&
           (entry.address.GetPort() == device.address.GetPort() ||
            entry.protocol == device.protocol);
}

std::wstring MacText(const NLX_Camera& device) {
    const NLX_MacAddress mac = device.GetMacAddress();
    std::string text;
    if (!mac.IsSet() || mac.ToText(text) != NLX_STATUS_OK)
        return {};
    return std::wstring(text.begin(), text.end());
}

std::wstring DeviceName(const NLX_Camera& device) {
    const NLX_DeviceProperties* properties = device.GetDeviceProperties();
    if (properties == nullptr || !device.IsFeatureSupported(NLX_FEATURE_DEVICE_PROPERTIES))
        return {};
    NLX_LockObject hold(properties->GetLock());
    return properties->GetDeviceName();
}

// The address as the list keeps it: a port only for a network device off
// its protocol's default port (or of a protocol without one).
NLX_Address StoredAddress(const NLX_Camera& device) {
    NLX_Address address = device.GetLinkParams()->GetAddress();
    const bool keepPort =
        address.GetType() == NLX_ADDRESS_IPV4 &&
        static_cast<uint32_t>(address.GetPort()) !=
            NLX_FindDefaultPort(static_cast<NLX_eMessageProtocol>(device.GetProtocol()));
    if (!keepPort)
        address.SetPort(0);
    return address;
}

}  // namespace

NLX_Status NLX_QuendrelModel::CompleteConnection(std::unique_ptr<NLX_Camera> device) {
    if (!device || device->GetLinkParams() == nullptr)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    HookTransport(*device);
    AddRecentDevice(*device);
    // Its overlay as the controller last left it; a backup without one does
    // not stop the connection.
    if (device->IsFeatureSupported(NLX_FEATURE_DEVICE_PROPERTIES))
        m_localStorage.LoadBackup(*device, false);
    NLX_Camera* camera = device.get();
    NLX_Status status = AddDevice(std::move(device));
    if (status != NLX_STATUS_OK)
        return status;
    SetCurrentDevice(camera);
    status = camera->Refresh(0);
    m_learnInProgress = false;
    return status;
}

void NLX_QuendrelModel::HookTransport(NLX_Camera& device) {
    auto* transport = dynamic_cast<NLX_Transport*>(device.GetLinkParams()->GetTransport());
    // The simulation protocol without a link answers in the program.
    if (transport == nullptr && device.GetProtocol() == NLX_PROTOCOL_SIMULATION)
        return;
    if (transport == nullptr) {
        NLX_LOG(NLX_LOG_ERROR, L"Learn - No transport for camera");
        return;
    }
    // Paused, the transport does not walk its callback list while it grows.
    transport->RequestPause(true);
    if (transport->WaitUntilPaused(kTransportPauseWaitMs) != NLX_STATUS_OK)
        NLX_LOG(NLX_LOG_ERROR,
                L"Learn - Failed to pause transport; no Tx/Rx status will be available");
    else
        transport->AddCallback(&m_transportCallback);
    transport->RequestPause(false);
}

void NLX_QuendrelModel::AddRecentDevice(const NLX_Camera& device) {
    RecentEntry added;
    added.protocol = device.GetProtocol();
    added.linkName = m_learnOption.GetLinkName();
    added.address = StoredAddress(device);
    added.mac = MacText(device);
    NLX_UrlDevice url;
    if (url.Compose(added.protocol, added.linkName, &added.address,
                    m_learnOption.GetResponseTimeoutOverride(), DeviceName(device), added.mac,
                    NLX_URL_ESCAPE_NONE) != NLX_STATUS_OK)
        return;
    NLX_LOG(NLX_LOG_INFO, L"Model - Adding recent device: '%S'", url.GetText());
    NLX_SettingsQuendrel* settings = NLX_SettingsQuendrel::Instance();
    if (settings == nullptr)
        return;
    std::vector<std::wstring>& list = settings->recentDevice.value;
    for (auto it = list.begin(); it != list.end(); ++it) {
        RecentEntry entry;
        if (ParseEntry(*it, entry) && IsSameDevice(entry, added)) {
            list.erase(it);
            break;
        }
    }
    settings->AddRecentDevice(url.GetText());
    settings->Save();
}

// ---- links

NLX_Status NLX_QuendrelModel::RescanLinks() {
    m_links.clear();
    NLX_NetworkInterfaceList adapters;
    adapters.Load();
    NLX_CommLink any;
    any.SetAnyAdapter();
    m_links.push_back(any);
    for (const NLX_NetworkInterface& adapter : adapters) {
        NLX_CommLink link;
        link.SetAdapter(adapter);
        m_links.push_back(link);
    }
    for (const std::wstring& port : NLX_EnumerateSerialPorts(m_ttyClassFolder)) {
        NLX_CommLink link;
        link.SetSerial(port);
        m_links.push_back(link);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_QuendrelModel::AddLink(const NLX_CommLink& link) {
    const bool listed = std::any_of(m_links.begin(), m_links.end(), [&](const NLX_CommLink& have) {
        return have.GetName() == link.GetName();
    });
    if (listed)
        return NLX_STATUS_OK;
    if (link.IsAnyAdapter())
        m_links.insert(m_links.begin(), link);
    else
        m_links.push_back(link);
    return NLX_STATUS_OK;
}
