#pragma once
// A camera stand-in for the e-mail action: a servers group, a device GUID
// and an overlay view that gives the device name (the other overlay values
// are fixed).

#include <memory>
#include <string>

#include "FakeCameraActionTarget.h"
#include "comms/User.h"
#include "deviceprops/DevicePropertiesServers.h"
#include "video/VideoOverlayCamera.h"

namespace nlx_test {

class MailOverlayCamera : public NLX_VideoOverlayCamera {
  public:
    bool GetDeviceName(std::wstring& name) const override {
        name = deviceName;
        return true;
    }
    NLX_Status GetIdLineText(int32_t, std::wstring&) const override { return 200; }
    NLX_Status GetCurrentPresetIndex(int32_t& index) const override {
        index = -1;
        return 0;
    }
    NLX_Status GetPresetName(int32_t, std::wstring&) const override { return 200; }
    NLX_Status GetPanPosition(int32_t& pan) const override {
        pan = 4500;
        return 0;
    }
    NLX_Status GetTiltPosition(int32_t& tilt) const override {
        tilt = 0;
        return 0;
    }
    NLX_Status GetCompassSector(int32_t, int32_t& sector) const override {
        sector = 0;
        return 0;
    }
    bool GetSerialSettings(NLX_VideoOverlaySerial&) const override { return false; }
    bool GetAddressText(std::wstring&) const override { return false; }
    NLX_MacAddress GetMacAddress() const override { return NLX_MacAddress(); }
    uint64_t GetUptimeMilliseconds() const override { return 0; }
    bool GetVideoAddress(std::wstring&, int32_t&) const override { return false; }
    void GetVideoStatistics(NLX_VideoOverlayStatistics&) const override {}

    std::wstring deviceName = L"Gate Camera";
};

class MailTarget : public FakeCameraActionTarget {
  public:
    MailTarget() { guid.Generate(); }

    NLX_DevicePropertiesServers* GetServers() const override { return servers.get(); }
    const NLX_VideoOverlayCamera* GetVideoOverlayCamera() const override { return &overlay; }
    NLX_Status GetDeviceGuid(NLX_Guid& out) const override {
        out = guid;
        return 0;
    }

    // An entry of the servers group, its password protected under this
    // target's GUID as the device keeps it.
    NLX_DevicePropertiesServerConfig& AddServer(const std::wstring& id, int32_t type,
                                                const std::wstring& url, const std::wstring& user,
                                                const std::wstring& password) {
        if (!servers)
            servers = std::make_unique<NLX_DevicePropertiesServers>();
        NLX_DevicePropertiesServerConfig* entry = nullptr;
        servers->GetOrCreateItem(servers->GetCount(), entry);
        entry->SetId(id);
        entry->SetType(type);
        entry->SetUrl(NLX_Url(url));
        entry->SetUserName(user);
        std::wstring guidText;
        guid.ToString(guidText);
        NLX_CredentialsContext context;
        context.guid = guid;
        context.text = NLX_SERVER_PASSWORD_LABEL;
        for (wchar_t c : guidText) context.text.push_back(static_cast<char>(c));
        std::wstring stored;
        NLX_ProtectText(password, context, stored);
        entry->SetPasswordText(stored);
        return *entry;
    }

    std::unique_ptr<NLX_DevicePropertiesServers> servers;
    MailOverlayCamera overlay;
    NLX_Guid guid;
};

}  // namespace nlx_test
