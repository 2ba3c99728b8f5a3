// Puts every setting record and table entry back into its reset state.

#include "camera/Camera.h"

namespace {

std::wstring Numbered(const wchar_t* prefix, int32_t number) {
    return prefix + std::to_wstring(number);
}

void ResetRecord(NLX_CameraSettingRecord& record, int32_t readState, int32_t value,
                 int32_t pending) {
    record.writeState = 0;
    record.readState = readState;
    record.value = value;
    record.pending = pending;
    record.value2 = 0;
    record.pending2 = 0;
}

}  // namespace

void NLX_CameraAnalyticsUnit::Reset(int32_t state) {
    defaultsReadState = state;
    defaultsValue = 0;
    word = 0;
    positionReport = 0;
    optionsReadState = state;
    presetReport = 0;
    readyReadState = state;
    ready = 0;
    model = -1;
    modelReadState = state;
    identityVersion.Invalidate();
    identityVersionReadState = state;
    identityText1.clear();
    identityText1ReadState = state;
    identityText2.clear();
    identityText2ReadState = state;
    ResetRecord(preset, state, 0, -1);
    pendingPosition = -1;
    ResetRecord(presetSave, state, -1, -1);
    positionLeftWriteState = 0;
    positionLeftArguments[0] = 0;
    positionLeftArguments[1] = 0;
    for (NLX_CameraTextSetting* url : {&streamUrl, &eventsUrl}) {
        url->writeState = 0;
        url->readState = state;
        url->text.clear();
        url->pending.clear();
    }
    objects.clear();
}

void NLX_CameraAnalyticsUnit::ResetAll(int32_t state) {
    Reset(state);
    for (NLX_CameraTextSetting* url : {&streamUrl, &eventsUrl}) url->readState = 0;
}

NLX_Status NLX_Camera::ResetAllSettings(int32_t state) {
    const bool hadPreset = m_settings[NLX_CS_CurrentPreset].value.load() >= 0 ||
                           m_analytics.pendingPosition.load() >= 0;
    ResetScalarSettings(state);
    ResetParameters(state);
    ResetPresetsAndTours(state, hadPreset);
    ResetZonesAndIdLines(state);
    m_analytics.Reset(state);
    return NLX_STATUS_OK;
}

void NLX_Camera::ResetScalarSettings(int32_t state) {
    for (const NLX_CameraSettingInfo& info : NLX_GetCameraSettingTable()) {
        // A write-only command keeps no read state.
        const int32_t readState = info.IsReadable() ? state : 0;
        ResetRecord(m_settings[info.setting], readState, info.resetValue, info.resetPending);
    }
    // The diagnostics readings belong to a diagnostics run, not to the
    // device state: only starting a run marks them.
    m_settings[NLX_CS_DiagnosticsRunState].readState = 0;
    m_settings[NLX_CS_DiagnosticsStatus].readState = 0;
    // The white-balance gains wait with a gain type of -1.
    m_settings[NLX_CS_WhiteBalanceGains].pending = -1;
    for (WhiteBalanceGainPair* pair : {&m_redGain, &m_blueGain}) {
        pair->type = -1;
        pair->value = 0;
        pair->writeState = 0;
        pair->readValue = 0;
        pair->readState = state;
    }
    m_deviceMode2 = 0;
    m_northPosition = 0;
    m_uptime = 0;
    m_diagnosticsOption = -1;
    m_diagnosticsListReadState = 0;
    NLX_LockObject hold(m_lock);
    m_diagnosticsList.clear();
    m_serialNumber.writeState = 0;
    m_serialNumber.readState = state;
    m_serialNumber.text.clear();
    m_serialNumber.pending.clear();
}

void NLX_Camera::ResetParameters(int32_t state) {
    NLX_CameraParameters* parameters = m_parameters.get();
    if (parameters == nullptr)
        return;
    for (NLX_CameraSettingRecord* record :
         {&parameters->autoFocus, &parameters->autoIris, &parameters->irCorrectionType,
          &parameters->digitalZoomMaximum})
        ResetRecord(*record, state, 0, 0);
    for (int32_t i = 0; i < NLX_CameraParameters::kAxisCount; ++i) {
        NLX_CameraAxis& axis = parameters->GetAxis(i);
        axis.writeState = 0;
        axis.position = 0;
        axis.readState = state;
        axis.inPositionList = 0;
        axis.waitForPosition = 0;
        axis.waitTarget = 0;
        axis.extra = 0;
    }
}

void NLX_Camera::ResetPresetsAndTours(int32_t state, bool hadPreset) {
    ResetRecord(m_settings[NLX_CS_CurrentPreset], state, -1, -1);
    m_presets.lastGoneTo = 0;
    m_presets.lastSaved = 0;
    // The analytics unit learns that the camera left its preset.
    if (IsFeatureSupported(88) && m_analytics.positionReport.load() != 0 && hadPreset)
        m_analytics.positionLeftWriteState = NLX_STATUS_COM_WRITE_STATUS_NOT_WRITTEN;
    NotifySettingChanged(25);

    NLX_LockObject hold(m_lock);
    m_presets.namesReadState = state;
    m_presets.groupWriteState = 0;
    m_presets.count = NLX_CAMERA_PRESET_COUNT;
    for (int32_t i = 0; i < NLX_CAMERA_PRESET_COUNT; ++i) {
        NLX_CameraPreset& preset = m_presets.entries[i];
        preset.saveWriteState = 0;
        preset.gotoWriteState = 0;
        preset.nameWriteState = 0;
        preset.nameReadState = state;
        preset.name = Numbered(L"Preset ", i + 1);
        preset.pendingName = preset.name;
    }

    m_settingsPresets.count = 0;
    m_settingsPresets.countReadState = state;
    m_settingsPresets.groupWriteState = 0;
    m_settingsPresets.groupReadState = state;
    for (int32_t i = 0; i < NLX_CAMERA_SETTINGS_PRESET_COUNT; ++i) {
        NLX_CameraSettingsPreset& preset = m_settingsPresets.entries[i];
        preset.saveWriteState = 0;
        preset.recallWriteState = 0;
        preset.resetWriteState = 0;
        preset.name = Numbered(L"Cam Preset ", i + 1);
    }

    // A reset that asks for reads visits every tour.
    m_tours.operationsPending = state != 0 ? 1 : 0;
    m_tours.count = NLX_CAMERA_TOUR_COUNT;
    m_tours.maximumEntries = NLX_CAMERA_TOUR_ENTRY_COUNT;
    m_tours.editIndex = -1;
    m_tours.edit.Clear();
    for (NLX_CameraTour& tour : m_tours.entries) {
        tour.Clear();
        tour.readState = state;
    }
}

void NLX_Camera::ResetZonesAndIdLines(int32_t state) {
    NLX_LockObject hold(m_lock);
    m_zones.operationsPending = 0;
    m_zones.namesReadState = state;
    m_zones.firstSector = NLX_CAMERA_FIRST_SECTOR;
    m_zones.lastSector = NLX_CAMERA_LAST_SECTOR;
    m_zones.firstPrivacyZone = NLX_CAMERA_FIRST_PRIVACY_ZONE;
    m_zones.lastPrivacyZone = NLX_CAMERA_LAST_PRIVACY_ZONE;
    for (int32_t i = 0; i < NLX_CAMERA_ZONE_COUNT; ++i) {
        NLX_CameraZone& zone = m_zones.entries[i];
        zone.deleteRequest = 0;
        zone.leftLimitRequest = 0;
        zone.rightLimitRequest = 0;
        zone.privacyEnable = 1;
        zone.privacyEnableRequest = 0;
        zone.nameWriteState = 0;
        zone.nameReadState = state;
        zone.sectorEnable = 0;
        zone.sectorEnableRequest = 0;
        if (i >= NLX_CAMERA_FIRST_SECTOR && i <= NLX_CAMERA_LAST_SECTOR)
            zone.name = Numbered(L"Sector ", i - NLX_CAMERA_FIRST_SECTOR + 1);
        else
            zone.name = Numbered(L"Privacy Zone ", i - NLX_CAMERA_FIRST_PRIVACY_ZONE + 1);
        zone.pendingName = zone.name;
    }

    m_idLines.groupReadState = state;
    m_idLines.groupWriteState = 0;
    ResetRecord(m_idLines.count, state, NLX_CAMERA_ID_LINE_DEFAULT_COUNT, 0);
    const int32_t count = GetIdLineCount();
    for (int32_t i = 0; i < NLX_CAMERA_ID_LINE_COUNT; ++i) {
        NLX_CameraIdLine& line = m_idLines.entries[i];
        // Lines beyond the model's count have nothing to read.
        const int32_t lineState = i < count ? state : 0;
        line.textWriteState = 0;
        line.textReadState = lineState;
        line.enabled = 0;
        line.enabledReadState = lineState;
        line.enabledWriteState = 0;
        line.blinkCapable = 0;
        line.blinkCapableReadState = lineState;
        line.blink = 0;
        line.blinkReadState = lineState;
        line.blinkWriteState = 0;
    }
}
