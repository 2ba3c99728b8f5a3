#include "manager/core/DeviceReadStates.h"

#include <cwctype>
#include <limits>
#include <string>

#include "camera/Camera.h"
#include "core/SourceFile.h"
#include "deviceprops/DeviceProperties.h"
#include "xml/TokenTables.h"

namespace {

using Id = NLX_TokenDeviceReadStatesId::Row;
using Slot = NLX_MessageDevice::VersionSlot;

// The versions the device object keeps, with their element.
struct DeviceVersion {
    NLX_Version NLX_DeviceReadStates::*field;
    Slot slot;
    Id id;
};
constexpr DeviceVersion kDeviceVersions[] = {
    {&NLX_DeviceReadStates::softwareVersion, NLX_MessageDevice::kApplication, Id::softwareversion},
    {&NLX_DeviceReadStates::bootLoaderVersion, NLX_MessageDevice::kBootLoader,
     Id::bootloaderversion},
    {&NLX_DeviceReadStates::kernelVersion, NLX_MessageDevice::kKernel, Id::kernelversion},
    {&NLX_DeviceReadStates::videoInterfaceVersion, NLX_MessageDevice::kVideoInterface,
     Id::videointerfaceversion},
    {&NLX_DeviceReadStates::cameraInterfaceVersion, NLX_MessageDevice::kCameraInterface,
     Id::camerainterfaceversion},
    {&NLX_DeviceReadStates::mainboardVersion, NLX_MessageDevice::kMainboard, Id::mainboardversion},
};

NLX_Version NLX_DeviceReadStates::*VersionField(int32_t id) {
    for (const DeviceVersion& row : kDeviceVersions)
        if (row.id == id)
            return row.field;
    return id == Id::configwriterversion ? &NLX_DeviceReadStates::configWriterVersion : nullptr;
}

int HexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9')
        return c - L'0';
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    return -1;
}

NLX_Status ReadChild(NLX_DeviceReadStates& states, NLX_XmlReader& reader, NLX_Token& token) {
    NLX_Status status = NLX_STATUS_OK;
    const int32_t id = token.Id();
    if (NLX_Version NLX_DeviceReadStates::*field = VersionField(id)) {
        // A text that does not parse leaves the version unset.
        if (token.GetTextVersion(states.*field) != NLX_STATUS_OK)
            (states.*field).Invalidate();
    } else if (id == Id::configwritertimestamp) {
        status = token.GetTextTimestamp(states.configWriterTimestamp, NLX_TOKEN_TIME_XS);
    } else if (id == Id::lastcommtime) {
        status = token.GetTextTimestamp(states.lastCommTime, NLX_TOKEN_TIME_XS);
    } else if (id == Id::macaddress) {
        NLX_MacAddress mac;
        if (token.Text().size() == 17 && mac.Parse(token.Text()) == NLX_STATUS_OK)
            states.macAddress = mac;
    } else if (id == Id::devicemode) {
        status = token.GetTextInt(states.deviceMode);
    } else if (id == Id::uptimems) {
        status = NLX_ParseUptimeText(token.Text(), states.uptimeMs);
    } else {
        status = NLX_STATUS_FILE_INVALID_FORMAT;
    }
    if (status == NLX_STATUS_OK)
        status = token.ReadEndElement(reader);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status WriteText(NLX_Token& token, int32_t id, const std::wstring& text) {
    return token.SetElementString(id, text).WriteElement();
}

}  // namespace

NLX_Status NLX_ParseUptimeText(std::wstring_view text, uint64_t& value) {
    value = 0;
    if (text.starts_with(L"0x")) {
        for (size_t i = 2; i < text.size() && i < 18 && HexDigit(text[i]) >= 0; ++i)
            value = value << 4 | static_cast<uint64_t>(HexDigit(text[i]));
        return NLX_STATUS_OK;
    }
    size_t i = 0;
    while (i < text.size() && std::iswspace(text[i])) ++i;
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        const uint64_t digit = static_cast<uint64_t>(text[i] - L'0');
        if (value > (kMax - digit) / 10) {
            value = 0;
            return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        }
        value = value * 10 + digit;
    }
    return NLX_STATUS_OK;
}

void NLX_DeviceReadStates::Reset() {
    for (NLX_Version* version :
         {&softwareVersion, &bootLoaderVersion, &kernelVersion, &videoInterfaceVersion,
          &cameraInterfaceVersion, &mainboardVersion, &configWriterVersion})
        version->Invalidate();
    configWriterTimestamp.Invalidate();
    macAddress = NLX_MacAddress();
    deviceMode = -1;
    uptimeMs = 0;
    lastCommTime.Invalidate();
}

NLX_Status NLX_DeviceReadStates::Read(NLX_XmlReader& reader, const NLX_Token& start) {
    Reset();
    NLX_TokenDeviceReadStates token;
    const NLX_Status status = NLX_ReadChildElements(
        reader, start, token, [&] { return ReadChild(*this, reader, token); });
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_DeviceReadStates::Write(NLX_XmlWriter& writer) const {
    NLX_TokenDeviceReadStates token;
    token.SetWriter(&writer);
    NLX_Status status = token.SetElement(Id::readstates).WriteStartElement();
    for (int32_t id = Id::softwareversion; status == NLX_STATUS_OK && id <= Id::lastcommtime;
         ++id) {
        if (NLX_Version NLX_DeviceReadStates::*field = VersionField(id)) {
            const NLX_Version& version = this->*field;
            // A mainboard version is not known by its date alone.
            const bool known =
                version.IsValid() || (id != Id::mainboardversion && version.IsDateValid());
            if (known)
                status = token.SetElementVersion(id, version).WriteElement();
        } else if (id == Id::configwritertimestamp || id == Id::lastcommtime) {
            const NLX_Timestamp& time =
                id == Id::lastcommtime ? lastCommTime : configWriterTimestamp;
            if (time.IsValid())
                status = token.SetElementTimestamp(id, time, NLX_TOKEN_TIME_XS).WriteElement();
        } else if (id == Id::macaddress) {
            if (macAddress.IsSet()) {
                std::wstring text = macAddress.ToString();
                for (wchar_t& c : text) c = static_cast<wchar_t>(std::towlower(c));
                status = WriteText(token, id, text);
            }
        } else if (id == Id::devicemode) {
            if (deviceMode != -1)
                status = token.SetElementInt(id, deviceMode).WriteElement();
        } else if (id == Id::uptimems && uptimeMs != 0) {
            status = WriteText(token, id, std::to_wstring(uptimeMs));
        }
    }
    if (status == NLX_STATUS_OK)
        status = token.SetElement(Id::readstates).WriteEndElement();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

void NLX_DeviceReadStates::CaptureFrom(const NLX_Camera& device) {
    for (const DeviceVersion& row : kDeviceVersions) this->*row.field = device.GetVersion(row.slot);
    if (NLX_DeviceProperties* properties = device.GetDeviceProperties()) {
        NLX_ConfigurationHold hold(properties);
        configWriterVersion = properties->GetConfigWriterVersion();
        configWriterTimestamp = properties->GetConfigWriterTimestamp();
    } else {
        configWriterVersion.Invalidate();
        configWriterTimestamp.Invalidate();
    }
    macAddress = device.GetMacAddress();
    deviceMode = device.GetDeviceMode();
    uptimeMs = static_cast<uint64_t>(device.GetUptimeMs());
    lastCommTime = device.GetLastCommTime();
}

void NLX_DeviceReadStates::ApplyTo(NLX_Camera& device) const {
    for (const DeviceVersion& row : kDeviceVersions) {
        const NLX_Version& version = this->*row.field;
        if (device.GetVersion(row.slot) != version)
            device.SetDeviceVersion(row.slot, version, true);
    }
    if (NLX_DeviceProperties* properties = device.GetDeviceProperties()) {
        NLX_ConfigurationHold hold(properties);
        properties->SetConfigWriter(configWriterVersion, configWriterTimestamp);
    }
    device.SetMacAddress(macAddress);
    device.SetDeviceMode(deviceMode);
    device.SetUptimeMs(static_cast<int64_t>(uptimeMs));
    NLX_UpdateLastCommTime(lastCommTime, device);
}

bool NLX_UpdateLastCommTime(const NLX_Timestamp& time, NLX_Camera& device) {
    if (device.GetLastCommTime() == time)
        return false;
    device.SetLastCommTime(time);
    return true;
}
