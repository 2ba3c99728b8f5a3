// Single-value setting writes, diagnostics, maintenance settings and the
// analytics marks. None talks to the device: each records the pending value
// and the states, and the pending-settings walk sends the write and then the
// re-reads, one message at a time.

#include <algorithm>
#include <bit>

#include "camera/Camera.h"
#include "core/Log.h"
#include "core/SourceFile.h"

namespace {

// Turns a request to change a camera setting into marks on the shared records in m_settings,
// m_parameters, m_idLines and m_analytics. A setter stores the wanted value, flags the write,
// flags the readings that the change makes stale, and only then calls TryWalk, so that the walk
// finds the complete set of marks. Motor power goes out through SendDirect instead, and the
// analytics marks start no walk of their own. Texts, the diagnostics list and the script are
// changed under m_lock, while single values and states are stored without it in nearly all
// setters.
constexpr int32_t kNotRead = NLX_STATUS_COM_READ_STATUS_NOT_READ;
constexpr int32_t kInProgress = NLX_STATUS_COM_READ_STATUS_IN_PROGRESS;
constexpr int32_t kDelayed = NLX_STATUS_COM_READ_STATUS_DELAYED;
constexpr int32_t kNotWritten = NLX_STATUS_COM_WRITE_STATUS_NOT_WRITTEN;
constexpr int32_t kWriting = NLX_STATUS_COM_WRITE_STATUS_IN_PROGRESS;

// The kCode numbers are passed to NotifySettingPending or NotifySettingChanged. The feature number
// below them belongs to a different numbering, the one IsFeatureSupported takes, so the two must
// not be mixed.
constexpr int32_t kCodeVideoOutputFormat = 14;
constexpr int32_t kCodeDefog = 40;
constexpr int32_t kCodeDiagnostics = 92;
constexpr int32_t kCodeSensorLogEnabled = 97;
constexpr int32_t kCodeSensorLogFlags = 98;
constexpr int32_t kCodeSensorLogUnits = 99;
constexpr int32_t kCodeSensorLogValue = 100;
constexpr int32_t kFeatureAnalytics = 88;

}  // namespace

// ---- helpers

void NLX_Camera::MarkWrite(NLX_eCameraSetting setting, int32_t value, ReadMark mark,
                           bool alsoValue) {
    NLX_CameraSettingRecord& record = m_settings[setting];
    // The value is stored before the write state that announces it, so a walk that sees "not
    // written" picks up the new value and not the previous one.
    record.pending = value;
    // With alsoValue the current value changes at once, before the device has confirmed anything.
    // Without it the old value stays in place until something else replaces it.
    if (alsoValue)
        record.value = value;
    record.writeState = kNotWritten;
    // kReRead marks the reading stale unconditionally, while kIfReadable leaves that to
    // InvalidateReading with the setting's feature number. That second way needs an entry for the
    // setting in the info table, because the returned pointer is used directly. kNone leaves the
    // reading alone, and the caller invalidates whatever else the write affects.
    if (mark == ReadMark::kReRead)
        record.readState = kNotRead;
    else if (mark == ReadMark::kIfReadable)
        InvalidateReading(NLX_GetCameraSettingInfo(setting)->feature, record.readState);
}

NLX_Status NLX_Camera::TryWalk() {
    // A failure is passed to the caller, but the marks made before the call are not taken back
    // here.
    const NLX_Status status = TryServicePendingSettings();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

// ---- single-value writes

NLX_Status NLX_Camera::SetCameraPower(int32_t value) {
    MarkWrite(NLX_CS_CameraPower, value, ReadMark::kReRead);
    return TryWalk();
}

NLX_Status NLX_Camera::SetHeaterPower(int32_t value) {
    MarkWrite(NLX_CS_HeaterPower, value, ReadMark::kReRead);
    return TryWalk();
}

NLX_Status NLX_Camera::SetWiper(int32_t value) {
    MarkWrite(NLX_CS_Wiper, value, ReadMark::kReRead);
    return TryWalk();
}

NLX_Status NLX_Camera::SetVideoOutput(int32_t value) {
    MarkWrite(NLX_CS_VideoOutput, value, ReadMark::kReRead);
    return TryWalk();
}

NLX_Status NLX_Camera::SetPresetVideoMode(int32_t value) {
    MarkWrite(NLX_CS_PresetVideoMode, value, ReadMark::kIfReadable);
    return TryWalk();
}

NLX_Status NLX_Camera::SetVideoOutputFormat(int32_t value) {
    MarkWrite(NLX_CS_VideoOutputFormat, value, ReadMark::kReRead);
    // The notice follows the marking, so anyone who looks at the record because of it finds the
    // new pending value.
    NotifySettingPending(kCodeVideoOutputFormat);
    return TryWalk();
}

NLX_Status NLX_Camera::SetDigitalSharpness(int32_t value) {
    MarkWrite(NLX_CS_DigitalSharpness, value, ReadMark::kReRead);
    return TryWalk();
}

NLX_Status NLX_Camera::SetWhiteBalance(int32_t mode) {
    MarkWrite(NLX_CS_WhiteBalanceMode, mode, ReadMark::kReRead, true);
    // A new mode can change both gains, so their readings go stale too, but only on devices with
    // feature 20, the same condition SetWhiteBalanceGain uses.
    if (IsFeatureSupported(20)) {
        m_redGain.readState = kNotRead;
        m_blueGain.readState = kNotRead;
    }
    return TryWalk();
}

NLX_Status NLX_Camera::SetWhiteBalanceGain(int32_t type, int32_t value) {
    // The type selects the gain: 0, 1, 5 and 9 are red, 2, 3, 6 and 10 are blue, and 4 sets both
    // to the same value. Types such as 7, 8 or -1 match neither and are refused before any state
    // changes.
    const bool red = type == 0 || type == 1 || type == 5 || type == 9 || type == 4;
    const bool blue = type == 2 || type == 3 || type == 6 || type == 10 || type == 4;
    if (!red && !blue) {
        NLX_LOG(NLX_LOG_ERROR, L"Cam - Invalid white balance gain mode: %d", type);
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    }
    // Without feature 20 the write is still marked, but the read value and read state stay as they
    // are, since no re-read could renew them.
    const bool readable = IsFeatureSupported(20);
    // For example, type 5 with value 50 marks the red pair for writing, puts 50 in readValue and
    // asks for a re-read. Type 1 with value 50 marks the same write but leaves readValue alone and
    // sets the reading to "in progress".
    auto set = [&](WhiteBalanceGainPair& pair, bool waitForAnswer) {
        pair.type = type;
        pair.value = value;
        pair.writeState = kNotWritten;
        if (!readable)
            return;
        // A gain that the device computes itself is read only after the
        // write has been answered.
        if (waitForAnswer) {
            pair.readState = kInProgress;
        } else {
            pair.readValue = value;
            pair.readState = kNotRead;
        }
    };
    if (red)
        set(m_redGain, type == 0 || type == 1);
    // Type 4 reaches both calls, and neither pair waits for the answer, because waiting is limited
    // to types 0 and 1 for red and 2 and 3 for blue.
    if (blue)
        set(m_blueGain, type == 2 || type == 3);
    return TryWalk();
}

NLX_Status NLX_Camera::SetExposureMode(int32_t mode) {
    MarkWrite(NLX_CS_ExposureMode, mode, ReadMark::kNone);
    // The mode affects more than its own record, so the exposure readings are invalidated as a
    // group, before the walk that may fetch them again.
    InvalidateExposureReadings();
    return TryWalk();
}

NLX_Status NLX_Camera::SetDefogMode(int32_t mode) {
    {
        // The lock covers the mark, the notice and the invalidation, so other holders of m_lock
        // see them as one change. The block ends before TryWalk so that this lock is not held
        // during the walk.
        NLX_LockObject hold(m_lock);
        MarkWrite(NLX_CS_DefogMode, mode, ReadMark::kNone);
        NotifySettingPending(kCodeDefog);
        InvalidateExposureReadings();
    }
    return TryWalk();
}

NLX_Status NLX_Camera::SetHighSensitivityMode(int32_t mode) {
    MarkWrite(NLX_CS_HighSensitivity, mode, ReadMark::kNone);
    InvalidateExposureReadings();
    return TryWalk();
}

NLX_Status NLX_Camera::SetWideDynamicRangeMode(int32_t mode) {
    MarkWrite(NLX_CS_WideDynamicRange, mode, ReadMark::kNone, true);
    InvalidateExposureReadings();
    return TryWalk();
}

NLX_Status NLX_Camera::SendNorthCommand(int32_t command) {
    MarkWrite(NLX_CS_NorthCommand, command, ReadMark::kNone);
    // Without parameters there are no axis readings to invalidate, and the command is still marked
    // and sent on to the walk. Features 6 and 7 go with the pan and tilt readings.
    if (m_parameters) {
        InvalidateReading(6, m_parameters->GetAxis(NLX_CameraParameters::kPan).readState);
        InvalidateReading(7, m_parameters->GetAxis(NLX_CameraParameters::kTilt).readState);
    }
    return TryWalk();
}

NLX_Status NLX_Camera::SetCompassLabel(int32_t value) {
    MarkWrite(NLX_CS_DirectionLabel, value, ReadMark::kIfReadable, true);
    return TryWalk();
}

NLX_Status NLX_Camera::SetPositionLabel(int32_t value) {
    MarkWrite(NLX_CS_PositionLabel, value, ReadMark::kIfReadable, true);
    return TryWalk();
}

NLX_Status NLX_Camera::SetPresetLabel(int32_t value) {
    MarkWrite(NLX_CS_PresetLabel, value, ReadMark::kIfReadable, true);
    return TryWalk();
}

NLX_Status NLX_Camera::SetZoneSectorLabel(int32_t value) {
    MarkWrite(NLX_CS_SectorLabel, value, ReadMark::kIfReadable, true);
    return TryWalk();
}

NLX_Status NLX_Camera::SetIdLineDisplayAtTop(int32_t value) {
    MarkWrite(NLX_CS_IdLinesAtTop, value, ReadMark::kNone);
    // The ID-line setters flag the group as well as their own record or entry. A new ID-line
    // setter has to set both.
    m_idLines.groupWriteState = kNotWritten;
    return TryWalk();
}

// Only the low byte of the value survives: 1 stays 1, 256 becomes 0 and -1 becomes 255.
NLX_Status NLX_Camera::SetIdLinesGroupedWithDirection(int32_t value) {
    // One byte serves as pending value and value: the getter shows it at once.
    MarkWrite(NLX_CS_IdLinesGrouped, value & 0xFF, ReadMark::kNone, true);
    m_idLines.groupWriteState = kNotWritten;
    return TryWalk();
}

NLX_Status NLX_Camera::CheckIdLine(int32_t line) const {
    // The array size guards the index even if the reported count is larger. The reported count is
    // the narrower limit in normal use: with 3 lines, 0 to 2 pass and 3 is refused, and with a
    // count of 0 or less no line passes.
    if (line < 0 || line >= NLX_CAMERA_ID_LINE_COUNT || line >= GetIdLineCount())
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::SetIdLineText(int32_t line, const std::wstring& text) {
    if (NLX_Status status = CheckIdLine(line); status != NLX_STATUS_OK)
        return status;
    NLX_CameraIdLine& entry = m_idLines.entries[line];
    {
        // The strings cannot be replaced atomically, so both are assigned under m_lock, which
        // ApplySerialIdLines also holds when it clears them.
        NLX_LockObject hold(m_lock);
        entry.pendingText = text;
        entry.text = text;
    }
    // Flagged only after the text is complete. No read state is touched, since text already holds
    // the new wording.
    entry.textWriteState = kNotWritten;
    m_idLines.groupWriteState = kNotWritten;
    return TryWalk();
}

NLX_Status NLX_Camera::SetIdLineEnable(int32_t line, int32_t value) {
    if (NLX_Status status = CheckIdLine(line); status != NLX_STATUS_OK)
        return status;
    NLX_CameraIdLine& entry = m_idLines.entries[line];
    entry.enabled = value;
    entry.enabledWriteState = kNotWritten;
    entry.enabledReadState = kNotRead;
    m_idLines.groupWriteState = kNotWritten;
    return TryWalk();
}

NLX_Status NLX_Camera::SetIdLineBlink(int32_t line, int32_t value) {
    if (NLX_Status status = CheckIdLine(line); status != NLX_STATUS_OK)
        return status;
    NLX_CameraIdLine& entry = m_idLines.entries[line];
    entry.blink = value;
    entry.blinkWriteState = kNotWritten;
    m_idLines.groupWriteState = kNotWritten;
    return TryWalk();
}

NLX_Status NLX_Camera::SetImageStabilization(int32_t value) {
    MarkWrite(NLX_CS_ImageStabilization, value, ReadMark::kIfReadable, true);
    return TryWalk();
}

NLX_Status NLX_Camera::SetEisDuringPanTilt(int32_t value) {
    MarkWrite(NLX_CS_StabilizationDuringPanTilt, value, ReadMark::kIfReadable);
    return TryWalk();
}

NLX_Status NLX_Camera::SetZoomDigitalMax(int32_t percent) {
    // This record belongs to the parameters and not to m_settings, so MarkWrite cannot reach it
    // and its steps are done by hand. Without parameters the call fails with nothing marked.
    if (!m_parameters)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    NLX_CameraSettingRecord& record = m_parameters->digitalZoomMaximum;
    record.pending = percent;
    record.writeState = kNotWritten;
    record.readState = kNotRead;
    return TryWalk();
}

NLX_Status NLX_Camera::SetMaxAgc(int32_t value) {
    MarkWrite(NLX_CS_MaximumAgc, value, ReadMark::kNone);
    InvalidateExposureReadings();
    return TryWalk();
}

NLX_Status NLX_Camera::SetExposureCompensationMode(int32_t mode) {
    // Modes 0, 2, 3 and 4 also make the compensation axis reading stale, under feature 64. Mode 1,
    // for example, invalidates at most the mode's own reading.
    MarkWrite(NLX_CS_ExposureCompensationMode, mode, ReadMark::kIfReadable);
    if ((mode == 0 || mode == 2 || mode == 3 || mode == 4) && m_parameters)
        InvalidateReading(
            64, m_parameters->GetAxis(NLX_CameraParameters::kExposureCompensation).readState);
    return TryWalk();
}

NLX_Status NLX_Camera::SetBacklightCompensationMode(int32_t mode) {
    MarkWrite(NLX_CS_BacklightCompensationMode, mode, ReadMark::kIfReadable);
    return TryWalk();
}

NLX_Status NLX_Camera::SetShutterSpeed(int32_t value) {
    MarkWrite(NLX_CS_ShutterSpeed, value, ReadMark::kNone);
    InvalidateExposureReadings();
    return TryWalk();
}

NLX_Status NLX_Camera::SetSlowShutterMode(int32_t mode) {
    MarkWrite(NLX_CS_SlowShutter, mode, ReadMark::kNone);
    InvalidateExposureReadings();
    return TryWalk();
}

NLX_Status NLX_Camera::SetDayShutterSpeed(int32_t value) {
    // Unlike SetShutterSpeed, this leaves the exposure readings valid and marks only the write.
    MarkWrite(NLX_CS_DayShutter, value, ReadMark::kNone);
    return TryWalk();
}

NLX_Status NLX_Camera::SetNightShutterSpeed(int32_t value) {
    MarkWrite(NLX_CS_NightShutter, value, ReadMark::kNone);
    return TryWalk();
}

NLX_Status NLX_Camera::SetDayNightMode(int32_t mode) {
    MarkWrite(NLX_CS_DayNightMode, mode, ReadMark::kNone);
    InvalidateExposureReadings();
    return TryWalk();
}

NLX_Status NLX_Camera::SetIrCutFilterThreshold(int32_t value) {
    MarkWrite(NLX_CS_IrCutThreshold, value, ReadMark::kReRead);
    return TryWalk();
}

NLX_Status NLX_Camera::SendContrastCommand(int32_t command) {
    MarkWrite(NLX_CS_ContrastCommand, command, ReadMark::kNone);
    if (m_parameters)
        InvalidateReading(85, m_parameters->GetAxis(NLX_CameraParameters::kContrast).readState);
    return TryWalk();
}

NLX_Status NLX_Camera::SetLowLightSensitivity(int32_t value) {
    MarkWrite(NLX_CS_LowLightSensitivity, value, ReadMark::kNone);
    return TryWalk();
}

NLX_Status NLX_Camera::SetOnScreenMenuState(int32_t state) {
    MarkWrite(NLX_CS_OsdMenuState, state, ReadMark::kReRead);
    return TryWalk();
}

NLX_Status NLX_Camera::SendOnScreenMenuCommand(int32_t command) {
    // The command and the menu state are separate records. The command itself has no reading to
    // renew, so the state is invalidated under feature 63, and a command such as 2 leaves it
    // valid.
    MarkWrite(NLX_CS_OsdMenuCommand, command, ReadMark::kNone);
    // Opening, closing and leaving change the menu's state.
    if (command == 0 || command == 1 || command == 4 || command == 5)
        InvalidateReading(63, m_settings[NLX_CS_OsdMenuState].readState);
    return TryWalk();
}

NLX_Status NLX_Camera::SendOnScreenMenuChar(int32_t character) {
    MarkWrite(NLX_CS_OsdMenuCharacter, character, ReadMark::kNone);
    return TryWalk();
}

NLX_Status NLX_Camera::SendCameraOverlayCommand(int32_t command) {
    MarkWrite(NLX_CS_OverlayCommand, command, ReadMark::kNone);
    // A command can shift the overlay, so both offsets are read again, without asking first
    // whether the device supports them.
    m_settings[NLX_CS_OverlayOffsetX].readState = kNotRead;
    m_settings[NLX_CS_OverlayOffsetY].readState = kNotRead;
    return TryWalk();
}

NLX_Status NLX_Camera::SetCameraOverlayReticle(int32_t value) {
    MarkWrite(NLX_CS_OverlayReticle, value, ReadMark::kReRead);
    return TryWalk();
}

NLX_Status NLX_Camera::SetMaintenanceMode(int32_t value) {
    MarkWrite(NLX_CS_MaintenanceMode, value, ReadMark::kReRead);
    return TryWalk();
}

NLX_Status NLX_Camera::WriteCameraPassThrough(bool on) {
    MarkWrite(NLX_CS_CameraPassThrough, on ? 1 : 0, ReadMark::kReRead);
    return TryWalk();
}

NLX_Status NLX_Camera::RefreshCameraPassThrough() {
    // The device switched it off by itself: nothing to write, only re-read.
    NLX_CameraSettingRecord& record = m_settings[NLX_CS_CameraPassThrough];
    record.pending = 0;
    // Setting the write state to OK also drops a write that was still waiting, which could
    // otherwise switch pass-through on again.
    record.writeState = NLX_STATUS_OK;
    record.readState = kNotRead;
    // The result is ignored on purpose of the return value: the caller gets OK even if the walk
    // fails, and the reading has already been marked stale.
    TryWalk();
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::ClearCameraPassThrough() {
    // Zeroed here so that the value shows "off" at once instead of waiting for the re-read.
    m_settings[NLX_CS_CameraPassThrough].value = 0;
    return RefreshCameraPassThrough();
}

NLX_Status NLX_Camera::SetPressureLimits(int32_t first, int32_t second) {
    NLX_CameraSettingRecord& record = m_settings[NLX_CS_PressureLimits];
    // The two limits travel in one record and one write. MarkWrite carries a single value, so the
    // fields are filled directly, and the reading is left as it is.
    record.pending = first;
    record.pending2 = second;
    record.writeState = kNotWritten;
    return TryWalk();
}

NLX_Status NLX_Camera::SetZoomSpeed(int32_t value) {
    if (!m_parameters)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    NLX_CameraAxis& zoom = m_parameters->GetAxis(NLX_CameraParameters::kZoom);
    // Limits the speed to 1 through 65535: 0 and -5 become 1, and 70000 becomes 65535.
    zoom.defaultSpeed = value < 2 ? 1 : std::min(value, 65535);
    // For the zoom axis, extra serves as the write state of the speed.
    zoom.extra = kNotWritten;
    TryWalk();
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::SetZoomSpeedScaled(int32_t value, int32_t minimum, int32_t maximum) {
    const int32_t speed = ScaleZoomSpeed(value, minimum, maximum);
    // This keeps the scaled speed before SetZoomSpeed applies its limits, so it can differ from
    // the axis's defaultSpeed.
    if (m_parameters)
        m_parameters->zoomSpeed = speed;
    const NLX_Status status = SetZoomSpeed(speed);
    // SetZoomSpeed discards the walk's result, so a failure here means that the parameters are
    // missing.
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

// ---- diagnostics

NLX_Status NLX_Camera::StartDiagnostics(int32_t option) {
    {
        // The list and the option it belongs to change together under the lock, so a reader
        // holding it never sees the old list with the new option.
        NLX_LockObject hold(m_lock);
        if (!m_readingAnnounced.load()) {
            NLX_LOG(NLX_LOG_INFO, L"Diag - Skipping camera open to run diagnostics");
            m_readingAnnounced = true;
        }
        // Running the same option again keeps the previous list until new results arrive. The
        // serial defaults set the option to -1, so a first run of option 0 counts as a change.
        if (option != m_diagnosticsOption.load()) {
            m_diagnosticsList.clear();
            m_diagnosticsOption = option;
        }
    }
    NLX_CameraSettingRecord& run = m_settings[NLX_CS_DiagnosticsRun];
    run.pending = option;
    run.writeState = kNotWritten;
    m_settings[NLX_CS_DiagnosticsRunState].readState = kNotRead;
    m_settings[NLX_CS_DiagnosticsStatus].readState = kNotRead;
    // Due once the status reports the end of the run.
    m_diagnosticsListReadState = kDelayed;
    NotifySettingChanged(kCodeDiagnostics);
    return TryWalk();
}

NLX_Status NLX_Camera::RefreshDiagnostics() {
    // The list is due immediately here, whereas StartDiagnostics delays it, because no new run is
    // requested.
    m_diagnosticsListReadState = kNotRead;
    m_settings[NLX_CS_DiagnosticsRunState].readState = kNotRead;
    m_settings[NLX_CS_DiagnosticsStatus].readState = kNotRead;
    NLX_AtomicI32& runState = m_settings[NLX_CS_DiagnosticsRun].writeState;
    // Resets the outcome of an earlier run command, but only if NLX_IsWriteIdle accepts its state,
    // so a write that is still under way keeps its state.
    if (NLX_IsWriteIdle(runState.load()))
        runState = NLX_STATUS_OK;
    return TryWalk();
}

// ---- maintenance settings

NLX_Status NLX_Camera::SetBitOption(NLX_eCameraSetting setting, uint32_t mask, bool flag) {
    // An empty mask has no highest bit, and the calculation below would give -1.
    if (mask == 0)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    NLX_CameraSettingRecord& record = m_settings[setting];
    // Turns the mask into the index of its highest set bit: 0x10 has 27 leading zeros, so 31 - 27
    // gives 4. 0x14 also gives 4, as lower bits are ignored, so callers need one call per bit.
    record.pending = 31 - std::countl_zero(mask);
    // The second value says whether that bit is switched on or off, so the caller need not know
    // the other bits.
    record.pending2 = flag ? 1 : 0;
    record.writeState = kNotWritten;
    record.readState = kNotRead;
    return TryWalk();
}

NLX_Status NLX_Camera::SetSavedLogOption(uint32_t mask, bool flag) {
    return SetBitOption(NLX_CS_SavedLogOptions, mask, flag);
}

NLX_Status NLX_Camera::SetHardwareOption(uint32_t mask, bool flag) {
    return SetBitOption(NLX_CS_HardwareOptions, mask, flag);
}

NLX_Status NLX_Camera::SetSavedSensorLogEnabled(bool flag) {
    MarkWrite(NLX_CS_SensorLogEnabled, flag ? 1 : 0, ReadMark::kReRead);
    NotifySettingPending(kCodeSensorLogEnabled);
    return TryWalk();
}

NLX_Status NLX_Camera::SetSavedSensorLogFlags(int32_t value) {
    MarkWrite(NLX_CS_SensorLogFlags, value, ReadMark::kReRead);
    NotifySettingPending(kCodeSensorLogFlags);
    return TryWalk();
}

NLX_Status NLX_Camera::SetSavedSensorLogFrequencyUnits(int32_t value) {
    MarkWrite(NLX_CS_SensorLogFrequencyUnits, value, ReadMark::kReRead);
    NotifySettingPending(kCodeSensorLogUnits);
    return TryWalk();
}

NLX_Status NLX_Camera::SetSavedSensorLogFrequencyValue(int32_t value) {
    MarkWrite(NLX_CS_SensorLogFrequencyValue, value, ReadMark::kReRead);
    NotifySettingPending(kCodeSensorLogValue);
    return TryWalk();
}

// No record is marked, so a failed send leaves nothing for a later walk to pick up, and the
// returned status is the only sign of it.
NLX_Status NLX_Camera::ToggleMotorPower() {
    // A direct send: the walk's semaphore is not its to pass on.
    const NLX_Status status = SendDirect(NLX_MESSID_MOTOR_POWER_TOGGLE, {}, -1);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

// ---- analytics marks

void NLX_Camera::MarkAnalyticsPreset(int32_t, int32_t preset) {
    // A preset of -1 stands for none and is not reported. The first argument plays no part in the
    // decision.
    if (!IsFeatureSupported(kFeatureAnalytics) || m_analytics.presetReport.load() == 0 ||
        preset == -1)
        return;
    m_analytics.preset.pending = preset;
    // Clearing the position means that a following MarkAnalyticsPositionLeft(-1, -1) has nothing
    // to report and returns early.
    m_analytics.pendingPosition = -1;
    m_analytics.preset.writeState = kNotWritten;
}

void NLX_Camera::MarkAnalyticsPositionLeft(int32_t first, int32_t second) {
    if (!IsFeatureSupported(kFeatureAnalytics) || m_analytics.positionReport.load() == 0)
        return;
    // Nothing is marked only if all three values are -1. With both arguments at -1 but a pending
    // position of 12, the mark is still made.
    if (first == -1 && second == -1 && m_analytics.pendingPosition.load() == -1)
        return;
    m_analytics.positionLeftWriteState = kNotWritten;
}

// ---- script

NLX_Status NLX_Camera::StartScript(NLX_DeviceScript* script,
                                   std::unique_ptr<NLX_CameraScriptRun> run) {
    if (!run)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    // Held from the check to the callback, so two callers cannot both find m_script empty and
    // install a run. If a script is already there, the new run is destroyed on return.
    NLX_LockObject hold(m_lock);
    if (m_script)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    const NLX_Status status = SetScriptRun(std::move(run));
    if (status != NLX_STATUS_OK)
        return status;
    // The pointer is loaded once, so the null test and the call use the same callback. It runs
    // with m_lock held, so it must not wait for another thread that needs this lock.
    if (NLX_CameraCallback* callback = m_callback.load())
        callback->OnScriptState(this, script, 2);
    return NLX_STATUS_OK;
}
