// What the panels, device scripts and answerers show of the camera (values
// shown while their writes are pending, table names, ID lines) and the few
// configuration changes they make on the user's behalf.

#include <utility>
#include <vector>

#include "camera/Camera.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "deviceprops/DeviceGuid.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesVideo.h"

namespace {

constexpr int32_t kCodeAnalyticsIdentity = 103;
constexpr int32_t kCodeDisplaySource = 25;
constexpr int32_t kCodeProfileSource = 112;
constexpr int32_t kCodeProfileAdded = 109;
constexpr int32_t kCodeScopes = 61;
constexpr int32_t kCodeSourcePassword = 233;

int32_t Shown(const NLX_CameraSettingRecord& record, int32_t& value) {
    const int32_t writeState = record.writeState.load();
    if (NLX_IsWritePending(writeState)) {
        value = record.pending.load();
        return writeState;
    }
    value = record.value.load();
    return record.readState.load();
}

}  // namespace

int32_t NLX_Camera::GetCameraPowerShown(int32_t& value) const {
    return Shown(m_settings[NLX_CS_CameraPower], value);
}

int32_t NLX_Camera::GetImageStabilizationShown(int32_t& value) const {
    return Shown(m_settings[NLX_CS_ImageStabilization], value);
}

int32_t NLX_Camera::GetCompassLabel(int32_t& value) const {
    return Shown(m_settings[NLX_CS_DirectionLabel], value);
}

int32_t NLX_Camera::GetPositionLabel(int32_t& value) const {
    return Shown(m_settings[NLX_CS_PositionLabel], value);
}

int32_t NLX_Camera::GetPresetLabel(int32_t& value) const {
    return Shown(m_settings[NLX_CS_PresetLabel], value);
}

int32_t NLX_Camera::GetZoneSectorLabel(int32_t& value) const {
    return Shown(m_settings[NLX_CS_SectorLabel], value);
}

int32_t NLX_Camera::GetIdLineCount(int32_t& count) const {
    const uint32_t read = static_cast<uint32_t>(m_idLines.count.value.load());
    count = static_cast<int32_t>(read);
    if (read > static_cast<uint32_t>(NLX_CAMERA_ID_LINE_COUNT)) {
        NLX_LOG(NLX_LOG_ERROR, L"Camera - Invalid ID line count %u; clamping to %u", read,
                static_cast<uint32_t>(NLX_CAMERA_ID_LINE_COUNT));
        count = NLX_CAMERA_ID_LINE_COUNT;
    }
    return m_idLines.count.readState.load();
}

NLX_Status NLX_Camera::GetPresetName(int32_t index, std::wstring& name) const {
    if (index < 0 || index >= NLX_CAMERA_PRESET_COUNT || index >= m_presets.count.load())
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    NLX_LockObject hold(m_lock);
    name = m_presets.entries[index].name;
    return m_presets.entries[index].nameReadState.load();
}

NLX_Status NLX_Camera::GetCameraPresetName(int32_t index, std::wstring& name) const {
    if (index < 0 || index >= m_settingsPresets.count.load() ||
        index >= NLX_CAMERA_SETTINGS_PRESET_COUNT)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    NLX_LockObject hold(m_lock);
    name = m_settingsPresets.entries[index].name;
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::GetIdLine(IdLineRecord& line) const {
    if (line.index < 0 || line.index >= NLX_CAMERA_ID_LINE_COUNT || line.index >= GetIdLineCount())
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    const NLX_CameraIdLine& entry = m_idLines.entries[line.index];
    line.enabled = static_cast<uint8_t>(entry.enabled.load());
    line.blink = static_cast<uint8_t>(entry.blink.load());
    line.blinkCapable = static_cast<uint8_t>(entry.blinkCapable.load());
    NLX_LockObject hold(m_lock);
    line.text = entry.text;
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::GetIdLineText(int32_t index, std::wstring& text) const {
    if (index < 0 || index >= NLX_CAMERA_ID_LINE_COUNT || index >= GetIdLineCount())
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    NLX_LockObject hold(m_lock);
    text = m_idLines.entries[index].text;
    return m_idLines.entries[index].textReadState.load();
}

NLX_Status NLX_Camera::GetFactoryTestSettings(FactoryTestSettings& settings) const {
    settings.enabled = m_settings[NLX_CS_SensorLogEnabled].value.load() != 0;
    settings.value = m_settings[NLX_CS_SensorLogFlags].value.load();
    // values not read yet (or out of range) leave the span as it was
    const int32_t units = m_settings[NLX_CS_SensorLogFrequencyUnits].value.load();
    const int32_t value = m_settings[NLX_CS_SensorLogFrequencyValue].value.load();
    if (units == NLX_TIMESPAN_NONE ||
        (units >= NLX_TIMESPAN_HOURS && units <= NLX_TIMESPAN_SECONDS))
        settings.span.SetUnits(units);
    if (value > 0)
        settings.span.SetValue(static_cast<uint32_t>(value));
    return NLX_STATUS_OK;
}

int32_t NLX_Camera::GetSavedSensorLog(NLX_SavedSensorLogSettings& settings) const {
    auto current = [this](NLX_eCameraSetting setting) {
        const NLX_CameraSettingRecord& record = m_settings[setting];
        return NLX_IsWritePending(record.writeState.load()) ? record.pending.load()
                                                            : record.value.load();
    };
    settings.enabled = current(NLX_CS_SensorLogEnabled) != 0;
    settings.flags = current(NLX_CS_SensorLogFlags);
    const int32_t units = current(NLX_CS_SensorLogFrequencyUnits);
    const int32_t value = current(NLX_CS_SensorLogFrequencyValue);
    settings.interval.Clear();
    if (units >= NLX_TIMESPAN_HOURS && units <= NLX_TIMESPAN_SECONDS && value > 0)
        settings.interval.Set(units, static_cast<uint32_t>(value));
    return m_settings[NLX_CS_SensorLogEnabled].readState.load();
}

NLX_Status NLX_Camera::ClearDiagnosticsList() {
    NLX_LockObject hold(m_lock);
    m_diagnosticsList.clear();
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::ClearAnalyticsObjectList() {
    NLX_LockObject hold(m_lock);
    m_analytics.objects.clear();
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::SetAnalyticsVersion(const NLX_Version& version, const std::wstring& text1,
                                           const std::wstring& text2) {
    {
        NLX_LockObject hold(m_lock);
        m_analytics.identityVersion = version;
        m_analytics.identityText1 = text1;
        m_analytics.identityText2 = text2;
    }
    m_analytics.identityVersionReadState = NLX_STATUS_OK;
    m_analytics.identityText1ReadState = NLX_STATUS_OK;
    m_analytics.identityText2ReadState = NLX_STATUS_OK;
    NotifySettingChanged(kCodeAnalyticsIdentity);
    return NLX_STATUS_OK;
}

// ---- configuration changes

// Each change runs under the configuration lock; its reports follow after.

NLX_Status NLX_Camera::SetVideoOutputEnabled(NLX_DevicePropertiesVideoOutput& output,
                                             bool enabled) {
    NLX_DevicePropertiesVideo* video = GetVideoProperties();
    if (!video)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    std::vector<std::pair<NLX_DevicePropertiesBase*, int32_t>> reports;
    NLX_Status status = NLX_STATUS_OK;
    {
        NLX_ConfigurationHold hold(m_properties.get());
        const std::wstring sourceId =
            video->GetSourceCount() > 0 ? video->GetSourceId(0) : std::wstring();
        if (output.GetOutputType() == NLX_VIDEO_OUTPUT_DISPLAY) {
            auto& display = static_cast<NLX_DevicePropertiesVideoDisplay&>(output);
            display.SetSourceId(enabled ? sourceId : std::wstring());
            reports.emplace_back(&display, kCodeDisplaySource);
        } else {
            bool used = false;
            for (const auto& profile : video->GetProfiles()) {
                if (!profile || profile->GetEncoderId() != output.GetId())
                    continue;
                profile->SetSourceId(enabled ? sourceId : std::wstring());
                reports.emplace_back(profile.get(), kCodeProfileSource);
                used = true;
                if (enabled)
                    break;
            }
            if (enabled && !used) {
                auto& stream = static_cast<NLX_DevicePropertiesVideoStreaming&>(output);
                NLX_DevicePropertiesVideoProfile* profile =
                    video->AddProfileForStream(stream, true);
                if (profile) {
                    reports.emplace_back(video, kCodeProfileAdded);
                    reports.emplace_back(profile, kCodeProfileSource);
                } else {
                    status = NLX_STATUS_MALLOC_FAILED;
                }
            }
        }
    }
    for (const auto& [object, code] : reports) NotifyPropertyChanged(object, code);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_Camera::ApplyVideoOptionFlags(NLX_DevicePropertiesVideo& video, uint32_t flags) {
    {
        NLX_ConfigurationHold hold(m_properties.get());
        video.SetMisbTimestamps((flags & 2) != 0);
        video.SetMulticastAlwaysOn((flags & 1) != 0);
        video.SetShowBootOverlay((flags & 4) != 0);
        video.SetShowVideoLoss((flags & 8) != 0);
    }
    for (int32_t code : {120, 121, 122, 123}) NotifyPropertyChanged(&video, code);
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::AddDeviceScopes(const std::vector<std::wstring>& texts) {
    if (!m_properties)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    {
        NLX_ConfigurationHold hold(m_properties.get());
        auto& scopes = m_properties->EditScopes(true);
        for (const std::wstring& text : texts) scopes.emplace_back(NLX_SCOPE_CONFIGURABLE, text);
    }
    NotifyPropertyChanged(m_properties.get(), kCodeScopes);
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::ReplaceDeviceScopes(const std::vector<std::wstring>& texts) {
    if (!m_properties)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    {
        NLX_ConfigurationHold hold(m_properties.get());
        auto& scopes = m_properties->EditScopes(true);
        scopes.clear();
        for (const std::wstring& text : texts) scopes.emplace_back(NLX_SCOPE_CONFIGURABLE, text);
    }
    NotifyPropertyChanged(m_properties.get(), kCodeScopes);
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::SetNetworkSourcePassword(NLX_DevicePropertiesVideoSource& source,
                                                const std::wstring& password) {
    if (source.GetSourceType() != NLX_VIDEO_SOURCE_NETWORK)
        return NLX_STATUS_OK;
    NLX_CredentialsContext context;
    GetDeviceGuid(context.guid);
    NLX_Status status = NLX_STATUS_OK;
    {
        NLX_ConfigurationHold hold(m_properties.get());
        status = static_cast<NLX_DevicePropertiesVideoSourceNetwork&>(source).SetPassword(password,
                                                                                          context);
    }
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    NotifyPropertyChanged(&source, kCodeSourcePassword);
    return NLX_STATUS_OK;
}
