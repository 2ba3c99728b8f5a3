// Axis commands, presets, camera-settings presets, zones, tours and the
// motion activity record. Like the single-value writes they only mark the
// tables; the pending-settings walk sends the marks.

#include "camera/Camera.h"
#include "core/Clock.h"
#include "core/Log.h"
#include "core/SourceFile.h"

namespace {

constexpr int32_t kNotRead = NLX_STATUS_COM_READ_STATUS_NOT_READ;
constexpr int32_t kNotWritten = NLX_STATUS_COM_WRITE_STATUS_NOT_WRITTEN;
constexpr int32_t kCodeCurrentPreset = 25;
constexpr int32_t kCodeFirstMotion = 84;
constexpr int32_t kCodeMotion = 85;
constexpr int32_t kFeatureAnalytics = 88;
constexpr int32_t kMaxDwell = 60;

}  // namespace

// ---- axis commands

NLX_Status NLX_Camera::SetAxisCommands(const AxisCommand* commands, size_t count) {
    if (!m_parameters)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    if (commands == nullptr && count != 0)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    NLX_LockObject hold(m_lock);
    for (size_t i = 0; i < count; ++i) {
        const AxisCommand& command = commands[i];
        if (command.axis < 0 || command.axis >= NLX_CameraParameters::kAxisCount ||
            command.command < 0 || command.command > 5)
            return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
        NLX_CameraAxis& axis = m_parameters->GetAxis(command.axis);
        int32_t position = command.position;
        // Relative amounts add up until the write is sent.
        if (command.command == 2 && axis.writeState.load() == kNotWritten &&
            axis.command.load() == 2)
            position += axis.commandValue.load();
        axis.command = command.command;
        axis.commandSpeed = command.speed;
        axis.commandValue = position;
        if (command.command == 0)
            continue;
        axis.writeState = kNotWritten;
        const bool lensAxis = command.axis <= NLX_CameraParameters::kZoom;
        const bool lensFollowUp =
            lensAxis && ((IsFeatureSupported(5) && m_parameters->autoIris.value.load() == 0) ||
                         (IsFeatureSupported(3) && m_parameters->autoFocus.value.load() == 0));
        if (command.axis == NLX_CameraParameters::kIris ||
            command.axis == NLX_CameraParameters::kGain ||
            command.axis == NLX_CameraParameters::kBrightness || lensFollowUp) {
            InvalidateExposureReadings();
            if (lensFollowUp)
                InvalidateReading(3, m_parameters->autoFocus.readState);
        } else if (command.axis == NLX_CameraParameters::kFocus) {
            if (m_parameters->autoFocus.value.load() != 0)
                InvalidateReading(3, m_parameters->autoFocus.readState);
        } else if (command.axis == NLX_CameraParameters::kPan) {
            InvalidateReading(6, axis.readState);
        } else if (command.axis == NLX_CameraParameters::kTilt) {
            InvalidateReading(7, axis.readState);
        } else if (command.axis == NLX_CameraParameters::kZoom) {
            InvalidateReading(0, axis.readState);
        }
    }
    RecordMotionActivity();
    return TryWalk();
}

NLX_Status NLX_Camera::SetAxisCommand(int32_t axis, int32_t command, int32_t speed,
                                      int32_t position) {
    const AxisCommand one{axis, command, speed, position};
    return SetAxisCommands(&one, 1);
}

NLX_Status NLX_Camera::SetZoomFromSlider(int32_t slider) {
    return SetAxisCommand(NLX_CameraParameters::kZoom, 3, 127, LogScaleToZoom(slider, true));
}

// ---- motion activity

void NLX_Camera::RecordMotionActivity() {
    {
        NLX_LockObject hold(m_lock);
        if (m_holdActivity.load())
            return;
        m_lastMotionUs = NLX_ClockMicroseconds();
        if (m_firstMotion.load() != 0) {
            m_firstMotion = 0;
            NotifySettingChanged(kCodeFirstMotion);
        }
        NotifySettingChanged(kCodeMotion);
    }
    // An idle action that is running ends with the motion.
    if (m_settings[NLX_CS_IdleState].value.load() == 1) {
        InvalidateReading(73, m_settings[NLX_CS_IdleIndex].readState);
        InvalidateReading(73, m_settings[NLX_CS_IdleState].readState);
    }
}

NLX_Status NLX_Camera::HoldActivityRecording() {
    NLX_LockObject hold(m_lock);
    m_holdActivity = true;
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::ResumeActivityRecording() {
    NLX_LockObject hold(m_lock);
    m_holdActivity = false;
    return NLX_STATUS_OK;
}

// ---- presets

namespace {

bool PresetIndexOk(int32_t index, int32_t count) {
    return index >= 0 && index < NLX_CAMERA_PRESET_COUNT && index < count;
}

}  // namespace

void NLX_Camera::ForgetCurrentPresetForAnalytics(int32_t oldPreset) {
    if (IsFeatureSupported(kFeatureAnalytics) && m_analytics.positionReport.load() != 0 &&
        (oldPreset != -1 || m_settings[NLX_CS_CurrentPreset].value.load() != -1 ||
         m_analytics.pendingPosition.load() != -1))
        m_analytics.positionLeftWriteState = kNotWritten;
}

NLX_Status NLX_Camera::SavePresetNamed(int32_t index, const std::wstring* name) {
    if (!PresetIndexOk(index, m_presets.count.load()))
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    {
        NLX_LockObject hold(m_lock);
        NLX_CameraPreset& preset = m_presets.entries[index];
        preset.saveWriteState = kNotWritten;
        m_presets.groupWriteState = kNotWritten;
        m_presets.lastSaved = index;
        NLX_CameraSettingRecord& current = m_settings[NLX_CS_CurrentPreset];
        current.value = index;
        current.readState = NLX_STATUS_OK;
        preset.nameReadState = kNotRead;
        if (name != nullptr) {
            preset.name = *name;
            preset.pendingName = *name;
            preset.nameWriteState = kNotWritten;
        }
        // Preset 59 of these cameras stores the exposure settings.
        if (GetCameraModel() != 8 && index == 59)
            InvalidateExposureReadings();
        RecordMotionActivity();
        if (IsFeatureSupported(kFeatureAnalytics) && m_analytics.presetReport.load() != 0 &&
            current.value.load() != -1) {
            m_analytics.presetSave.pending = current.value.load();
            m_analytics.presetSave.writeState = kNotWritten;
        }
    }
    return TryWalk();
}

NLX_Status NLX_Camera::SavePreset(int32_t index) {
    return SavePresetNamed(index, nullptr);
}

NLX_Status NLX_Camera::SavePresetWithName(int32_t index, const std::wstring& name) {
    return SavePresetNamed(index, &name);
}

NLX_Status NLX_Camera::GotoPreset(int32_t index) {
    if (!PresetIndexOk(index, m_presets.count.load()))
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    {
        NLX_LockObject hold(m_lock);
        m_presets.entries[index].gotoWriteState = kNotWritten;
        m_presets.groupWriteState = kNotWritten;
        m_presets.lastGoneTo = index;
        NLX_CameraSettingRecord& current = m_settings[NLX_CS_CurrentPreset];
        const int32_t old = current.value.load();
        current.value = -1;
        current.readState = kNotRead;
        NotifySettingChanged(kCodeCurrentPreset);
        InvalidateMoveReadings();
        RecordMotionActivity();
        ForgetCurrentPresetForAnalytics(old);
    }
    return TryWalk();
}

NLX_Status NLX_Camera::WritePresetName(int32_t index, const std::wstring& name) {
    if (!PresetIndexOk(index, m_presets.count.load()))
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    {
        NLX_LockObject hold(m_lock);
        NLX_CameraPreset& preset = m_presets.entries[index];
        preset.name = name;
        preset.pendingName = name;
        preset.nameReadState = kNotRead;
        preset.nameWriteState = kNotWritten;
        m_presets.groupWriteState = kNotWritten;
    }
    return TryWalk();
}

NLX_Status NLX_Camera::RestorePresetName(int32_t index) {
    if (!PresetIndexOk(index, m_presets.count.load()))
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    {
        NLX_LockObject hold(m_lock);
        m_presets.entries[index].nameReadState = kNotRead;
        m_presets.namesReadState = kNotRead;
    }
    const NLX_Status status = TryWalk();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

// ---- camera-settings presets

namespace {

bool SettingsPresetIndexOk(int32_t index, int32_t count) {
    return index >= 0 && index < NLX_CAMERA_SETTINGS_PRESET_COUNT && index < count;
}

}  // namespace

NLX_Status NLX_Camera::SaveCameraPreset(int32_t index) {
    if (!SettingsPresetIndexOk(index, m_settingsPresets.count.load()))
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    m_settingsPresets.groupWriteState = kNotWritten;
    m_settingsPresets.entries[index].saveWriteState = kNotWritten;
    return TryWalk();
}

NLX_Status NLX_Camera::RecallCameraPreset(int32_t index) {
    if (!SettingsPresetIndexOk(index, m_settingsPresets.count.load()))
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    m_settingsPresets.groupWriteState = kNotWritten;
    m_settingsPresets.entries[index].recallWriteState = kNotWritten;
    InvalidateExposureReadings();
    return TryWalk();
}

NLX_Status NLX_Camera::ResetCameraPreset(int32_t index) {
    if (!SettingsPresetIndexOk(index, m_settingsPresets.count.load()))
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    m_settingsPresets.groupWriteState = kNotWritten;
    m_settingsPresets.entries[index].resetWriteState = kNotWritten;
    return TryWalk();
}

// ---- zones

namespace {

bool InRange(int32_t index, const NLX_AtomicI32& first, const NLX_AtomicI32& last) {
    return index >= first.load() && index <= last.load();
}

}  // namespace

#define NLX_ZONE_CHECK(condition)                                        \
    do {                                                                 \
        if (index < 0 || index >= NLX_CAMERA_ZONE_COUNT || !(condition)) \
            return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);               \
    } while (0)

NLX_Status NLX_Camera::DeleteZone(int32_t index) {
    NLX_ZONE_CHECK(InRange(index, m_zones.firstSector, m_zones.lastSector) ||
                   InRange(index, m_zones.firstPrivacyZone, m_zones.lastPrivacyZone));
    m_zones.entries[index].deleteRequest = 1;
    m_zones.operationsPending = 1;
    return TryWalk();
}

NLX_Status NLX_Camera::SetZoneLeftLimit(int32_t index) {
    NLX_ZONE_CHECK(InRange(index, m_zones.firstSector, m_zones.lastSector) ||
                   InRange(index, m_zones.firstPrivacyZone, m_zones.lastPrivacyZone));
    m_zones.entries[index].leftLimitRequest = 1;
    m_zones.operationsPending = 1;
    return TryWalk();
}

NLX_Status NLX_Camera::SetZoneRightLimit(int32_t index) {
    NLX_ZONE_CHECK(InRange(index, m_zones.firstSector, m_zones.lastSector) ||
                   InRange(index, m_zones.firstPrivacyZone, m_zones.lastPrivacyZone));
    m_zones.entries[index].rightLimitRequest = 1;
    m_zones.operationsPending = 1;
    return TryWalk();
}

NLX_Status NLX_Camera::SetPrivacyZoneEnabled(int32_t index, uint8_t enabled) {
    NLX_ZONE_CHECK(InRange(index, m_zones.firstPrivacyZone, m_zones.lastPrivacyZone));
    m_zones.entries[index].privacyEnable = enabled;
    m_zones.entries[index].privacyEnableRequest = 1;
    m_zones.operationsPending = 1;
    return TryWalk();
}

NLX_Status NLX_Camera::SetSectorEnabled(int32_t index, uint8_t enabled) {
    NLX_ZONE_CHECK(InRange(index, m_zones.firstSector, m_zones.lastSector));
    m_zones.entries[index].sectorEnable = enabled;
    m_zones.entries[index].sectorEnableRequest = 1;
    m_zones.operationsPending = 1;
    return TryWalk();
}

NLX_Status NLX_Camera::SetZoneName(int32_t index, const std::wstring& name) {
    const bool sector = InRange(index, m_zones.firstSector, m_zones.lastSector);
    const bool privacy = InRange(index, m_zones.firstPrivacyZone, m_zones.lastPrivacyZone);
    NLX_ZONE_CHECK(sector || privacy || !IsFeatureSupported(76));
    NLX_CameraZone& zone = m_zones.entries[index];
    {
        NLX_LockObject hold(m_lock);
        zone.name = name;
        zone.pendingName = name;
    }
    zone.nameWriteState = kNotWritten;
    if (IsFeatureSupported(75) && (sector || (privacy && IsFeatureSupported(76))))
        zone.nameReadState = kNotRead;
    m_zones.operationsPending = 1;
    return TryWalk();
}

#undef NLX_ZONE_CHECK

// ---- tours

namespace {

bool TourIndexOk(int32_t index, int32_t count) {
    return index >= 0 && index < NLX_CAMERA_TOUR_COUNT && index < count;
}

}  // namespace

NLX_Status NLX_Camera::StartTour(int32_t index) {
    if (!TourIndexOk(index, m_tours.count.load()))
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    {
        NLX_LockObject hold(m_lock);
        NLX_CameraTour& tour = m_tours.entries[index];
        tour.startRequested = 1;
        tour.stopRequested = 0;
        m_tours.operationsPending = 1;
        for (NLX_CameraTour& other : m_tours.entries) other.running = 0;
        tour.running = 1;
        NLX_CameraSettingRecord& current = m_settings[NLX_CS_CurrentPreset];
        const int32_t old = current.value.load();
        current.value = -1;
        current.readState = NLX_STATUS_OK;
        ForgetCurrentPresetForAnalytics(old);
        NotifySettingChanged(kCodeCurrentPreset);
        RecordMotionActivity();
    }
    return TryWalk();
}

NLX_Status NLX_Camera::StopTour(int32_t index) {
    if (!TourIndexOk(index, m_tours.count.load()))
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    {
        NLX_LockObject hold(m_lock);
        NLX_CameraTour& tour = m_tours.entries[index];
        tour.startRequested = 0;
        tour.stopRequested = 1;
        tour.running = 0;
        m_tours.operationsPending = 1;
        RecordMotionActivity();
    }
    return TryWalk();
}

NLX_Status NLX_Camera::SetTour(int32_t index, int32_t count, const NLX_CameraTourEntry* entries) {
    if (!TourIndexOk(index, m_tours.count.load()) || count < 0 ||
        count > NLX_CAMERA_TOUR_ENTRY_COUNT || count > m_tours.maximumEntries.load() ||
        (entries == nullptr && count != 0))
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    // Checked in full before anything is replaced: a refused tour keeps the
    // one the device holds.
    const int32_t presets = m_presets.count.load();
    for (int32_t i = 0; i < count; ++i) {
        if (!PresetIndexOk(entries[i].preset, presets) || entries[i].dwell > kMaxDwell)
            return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    }
    {
        NLX_LockObject hold(m_lock);
        NLX_CameraTour& tour = m_tours.entries[index];
        tour.entries.fill(NLX_CameraTourEntry{});
        for (int32_t i = 0; i < count; ++i) tour.entries[i] = entries[i];
        tour.entryCount = count;
        tour.writeState = kNotWritten;
        tour.running = 0;
        tour.readState = kNotRead;
        m_tours.operationsPending = 1;
    }
    return TryWalk();
}

NLX_Status NLX_Camera::ClearTour(int32_t index) {
    if (index < 0 || index >= NLX_CAMERA_TOUR_COUNT)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    {
        NLX_LockObject hold(m_lock);
        NLX_CameraTour& tour = m_tours.entries[index];
        tour.entries.fill(NLX_CameraTourEntry{});
        tour.entryCount = 0;
    }
    NLX_CameraTour& tour = m_tours.entries[index];
    tour.writeState = kNotWritten;
    tour.readState = kNotRead;
    tour.running = 0;
    m_tours.operationsPending = 1;
    return TryWalk();
}

NLX_Status NLX_Camera::BeginTourEdit(int32_t index) {
    if (!TourIndexOk(index, m_tours.count.load()))
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    NLX_LockObject hold(m_lock);
    m_tours.edit.Clear();
    m_tours.editIndex = index;
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::AddTourEntry(int32_t preset, int32_t dwell) {
    NLX_LockObject hold(m_lock);
    NLX_CameraTour& edit = m_tours.edit;
    if (m_tours.editIndex.load() < 0 || edit.entryCount >= NLX_CAMERA_TOUR_ENTRY_COUNT)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    // The values are checked when the edit ends, before the tour is replaced.
    edit.entries[edit.entryCount++] = NLX_CameraTourEntry{preset, dwell};
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::EndTourEdit(int32_t index) {
    int32_t count = 0;
    std::array<NLX_CameraTourEntry, NLX_CAMERA_TOUR_ENTRY_COUNT> entries;
    {
        NLX_LockObject hold(m_lock);
        const int32_t edited = m_tours.editIndex.load();
        if (edited < 0 || edited >= m_tours.count.load())
            return NLX_FAIL(NLX_STATUS_INVALID_CALL);
        if (index != edited)
            return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
        count = m_tours.edit.entryCount;
        entries = m_tours.edit.entries;
        m_tours.editIndex = -1;
        m_tours.edit.Clear();
    }
    const NLX_Status status = SetTour(index, count, entries.data());
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}
