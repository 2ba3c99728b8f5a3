// The read side of the settings: last known values with their read states,
// the lens readers, the interface-version stores and the keyed delay-queue
// helpers. Accessors read single words without the lock, so a value and its
// state may come from two moments.

#include <algorithm>
#include <cmath>
#include <limits>

#include "camera/Camera.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "deviceprops/ThreadDelayQueue.h"

namespace {

// One change code serves all three version slots, so a listener cannot tell from the code which of
// them changed.
constexpr int32_t kCodeVersions = 60;

// The value is handed out whatever the state says, so a caller that gets anything but OK still
// holds the last known word and must decide whether to show it.
int32_t Read(const NLX_CameraSettingRecord& record, int32_t& value) {
    value = record.value.load();
    return record.readState.load();
}

// For getters whose callers want the last known value without judging it. The read state is
// dropped here; shutter speed and day/night mode offer it through separate ReadState getters.
int32_t ReadAlwaysOk(const NLX_CameraSettingRecord& record, int32_t& value) {
    value = record.value.load();
    return NLX_STATUS_OK;
}

}  // namespace

int32_t NLX_Camera::GetIdLinesGroupedWithDirection(uint8_t& value) const {
    value = static_cast<uint8_t>(m_settings[NLX_CS_IdLinesGrouped].value.load());
    return NLX_STATUS_OK;
}

int32_t NLX_Camera::GetImageStabilization(int32_t& value) const {
    return Read(m_settings[NLX_CS_ImageStabilization], value);
}

int32_t NLX_Camera::GetEisDuringPanTilt(uint8_t& value) const {
    int32_t word = 0;
    // The record holds 32 bits and cannot be read straight into the caller's byte, hence the
    // detour through a local word. Only the low 8 bits reach the caller.
    const int32_t state = Read(m_settings[NLX_CS_StabilizationDuringPanTilt], word);
    value = static_cast<uint8_t>(word);
    return state;
}

int32_t NLX_Camera::GetMaxAgc(int32_t& value) const {
    return Read(m_settings[NLX_CS_MaximumAgc], value);
}

int32_t NLX_Camera::GetShutterSpeed(int32_t& value) const {
    return ReadAlwaysOk(m_settings[NLX_CS_ShutterSpeed], value);
}

int32_t NLX_Camera::GetShutterSpeedReadState() const {
    return m_settings[NLX_CS_ShutterSpeed].readState.load();
}

int32_t NLX_Camera::GetSlowShutterMode(int32_t& value) const {
    return Read(m_settings[NLX_CS_SlowShutter], value);
}

int32_t NLX_Camera::GetDayShutterSpeed(int32_t& value) const {
    return ReadAlwaysOk(m_settings[NLX_CS_DayShutter], value);
}

int32_t NLX_Camera::GetNightShutterSpeed(int32_t& value) const {
    return ReadAlwaysOk(m_settings[NLX_CS_NightShutter], value);
}

int32_t NLX_Camera::GetDayNightMode(int32_t& value) const {
    return ReadAlwaysOk(m_settings[NLX_CS_DayNightMode], value);
}

int32_t NLX_Camera::GetDayNightModeReadState() const {
    return m_settings[NLX_CS_DayNightMode].readState.load();
}

int32_t NLX_Camera::GetIrCutFilterThreshold(int32_t& value) const {
    return Read(m_settings[NLX_CS_IrCutThreshold], value);
}

int32_t NLX_Camera::GetLowLightSensitivity(int32_t& value) const {
    return ReadAlwaysOk(m_settings[NLX_CS_LowLightSensitivity], value);
}

int32_t NLX_Camera::GetExposureCompensationMode(int32_t& value) const {
    return Read(m_settings[NLX_CS_ExposureCompensationMode], value);
}

int32_t NLX_Camera::GetBacklightCompensationMode(int32_t& value) const {
    return Read(m_settings[NLX_CS_BacklightCompensationMode], value);
}

int32_t NLX_Camera::GetOnScreenMenuState(int32_t& value) const {
    return Read(m_settings[NLX_CS_OsdMenuState], value);
}

// Reports the write side of the record: the command last asked for and how its sending stands, not
// anything the device has reported back.
int32_t NLX_Camera::GetPendingMenuCommand(int32_t& value) const {
    const NLX_CameraSettingRecord& record = m_settings[NLX_CS_OsdMenuCommand];
    value = record.pending.load();
    return record.writeState.load();
}

int32_t NLX_Camera::GetCameraOverlayOffsetX(int32_t& value) const {
    return Read(m_settings[NLX_CS_OverlayOffsetX], value);
}

int32_t NLX_Camera::GetCameraOverlayOffsetY(int32_t& value) const {
    return Read(m_settings[NLX_CS_OverlayOffsetY], value);
}

int32_t NLX_Camera::GetCameraOverlayReticle(int32_t& value) const {
    // Until the read-back the panel shows what it asked for.
    const NLX_CameraSettingRecord& record = m_settings[NLX_CS_OverlayReticle];
    // The state is loaded once, so the test and the returned code agree even if a read finishes in
    // between. On the pending path the result is a write state, so callers must be ready for codes
    // of both kinds.
    const int32_t state = record.readState.load();
    if (NLX_HasNoValueYet(state)) {
        value = record.pending.load();
        return record.writeState.load();
    }
    value = record.value.load();
    return state;
}

int32_t NLX_Camera::GetMaintenanceMode(int32_t& value) const {
    return Read(m_settings[NLX_CS_MaintenanceMode], value);
}

int32_t NLX_Camera::GetPendingMaintenanceMode(int32_t& value) const {
    const NLX_CameraSettingRecord& record = m_settings[NLX_CS_MaintenanceMode];
    value = record.pending.load();
    return record.writeState.load();
}

int32_t NLX_Camera::GetDiagnosticsStatus(int32_t& value) const {
    const int32_t state = Read(m_settings[NLX_CS_DiagnosticsRunState], value);
    // A failed run command is what the panel must see.
    const int32_t run = m_settings[NLX_CS_DiagnosticsRun].writeState.load();
    // A run command that NLX_IsWriteIdle does not count as idle is passed over, and the read state
    // is returned. When the failure is returned instead, value has already been filled with the
    // last known run state.
    if (run != NLX_STATUS_OK && NLX_IsWriteIdle(run))
        return run;
    return state;
}

// Reads the NLX_CS_DiagnosticsStatus record, while GetDiagnosticsStatus reads
// NLX_CS_DiagnosticsRunState. Keep the two apart when changing either.
int32_t NLX_Camera::GetDiagnosticsResult(int32_t& value) const {
    return Read(m_settings[NLX_CS_DiagnosticsStatus], value);
}

// Served from the saved log options record, which the device group of a refresh marks for reading
// again regardless of features.
int32_t NLX_Camera::GetTestCommandBitsA(int32_t& value) const {
    return Read(m_settings[NLX_CS_SavedLogOptions], value);
}

// ---- camera parameters

int32_t NLX_Camera::GetZoomDigitalMax(int32_t& percent) const {
    percent = m_parameters ? m_parameters->digitalZoomMaximum.value.load() : 100;
    return NLX_STATUS_OK;
}

int32_t NLX_Camera::GetZoomDigitalMaxRange(int32_t& lowest, int32_t& highest) const {
    // Without camera parameters the range falls back to 100 .. 1200 and the result is still OK, so
    // the status does not tell a caller that these are stand-by limits.
    lowest = m_parameters ? m_parameters->digitalZoomMaximumRange.minimum.load() : 100;
    highest = m_parameters ? m_parameters->digitalZoomMaximumRange.maximum.load() : 1200;
    return NLX_STATUS_OK;
}

int32_t NLX_Camera::GetMaxAgcRange(int32_t& minimum, int32_t& maximum) const {
    // Without camera parameters both ends are 0 and the status is still OK. A caller that scales
    // by the width of the range has to handle a width of zero.
    minimum = m_parameters ? m_parameters->maximumAgcRange.minimum.load() : 0;
    maximum = m_parameters ? m_parameters->maximumAgcRange.maximum.load() : 0;
    return NLX_STATUS_OK;
}

int32_t NLX_Camera::GetGainRangeMin() const {
    return m_parameters ? m_parameters->gainRange.minimum.load() : 0;
}

int32_t NLX_Camera::GetGainRangeMax() const {
    return m_parameters ? m_parameters->gainRange.maximum.load() : 0;
}

namespace {

// Unlike the range and speed getters, which fall back to defaults, the axis getters report missing
// camera parameters as an error and set the value to 0.
int32_t ReadAxis(const NLX_CameraParameters* parameters, int32_t axis, int32_t& value) {
    if (!parameters) {
        value = 0;
        return NLX_STATUS_UNEXPECTED_NULL_POINTER;
    }
    value = parameters->GetAxis(axis).position.load();
    return parameters->GetAxis(axis).readState.load();
}

}  // namespace

int32_t NLX_Camera::GetGain(int32_t& value) const {
    return ReadAxis(m_parameters.get(), NLX_CameraParameters::kGain, value);
}

int32_t NLX_Camera::GetExposureCompensation(int32_t& value) const {
    return ReadAxis(m_parameters.get(), NLX_CameraParameters::kExposureCompensation, value);
}

int32_t NLX_Camera::GetContrast(int32_t& value) const {
    return ReadAxis(m_parameters.get(), NLX_CameraParameters::kContrast, value);
}

int32_t NLX_Camera::GetBrightnessReadState() const {
    // ReadAxis needs somewhere to put the position; it is discarded because only the state is
    // wanted.
    int32_t value = 0;
    return ReadAxis(m_parameters.get(), NLX_CameraParameters::kBrightness, value);
}

// ---- zoom

int32_t NLX_Camera::GetZoomMagnification() const {
    return GetAxisPosition(NLX_CameraParameters::kZoom);
}

int32_t NLX_Camera::GetZoomOpticalMax() const {
    return m_parameters ? m_parameters->zoomTeleMagnification.load() : 100;
}

int32_t NLX_Camera::GetZoomSpeedDefault() const {
    // The fallback 0xFFFF is the top of the internal speed scale, so without camera parameters
    // MapZoomSpeedDefault returns the caller's high end, or 0xFFFF itself for the range 0 ..
    // 0xFFFF.
    return m_parameters ? m_parameters->GetAxis(NLX_CameraParameters::kZoom).defaultSpeed.load()
                        : 0xFFFF;
}

int32_t NLX_Camera::GetFocusSpeedDefault() const {
    return m_parameters ? m_parameters->GetAxis(NLX_CameraParameters::kFocus).defaultSpeed.load()
                        : 0xFFFF;
}

int32_t NLX_Camera::GetIrisSpeed() const {
    return m_parameters ? m_parameters->GetAxis(NLX_CameraParameters::kIris).defaultSpeed.load()
                        : 0xFFFF;
}

void NLX_Camera::SetZoomSpeedDefault(int32_t speed, int32_t low, int32_t high) {
    if (!m_parameters)
        return;
    // Converts from the caller's range low .. high to the internal scale. The lower clamp is 1,
    // not 0, so a speed at or below the bottom of the range is never stored as a zero default
    // speed.
    const int32_t scaled = std::clamp(NLX_MapRange(speed, low, high, 0, 0xFFFF), 1, 0xFFFF);
    m_parameters->GetAxis(NLX_CameraParameters::kZoom).defaultSpeed = scaled;
}

// The way back from SetZoomSpeedDefault: the internal speed is mapped onto the caller's range and
// rounded to the nearest step. For 0 .. 100, a speed of 32768 gives (3276800 + 32767) / 65535 =
// 50, and the smallest stored speed, 1, comes back as 0.
int32_t NLX_Camera::MapZoomSpeedDefault(int32_t low, int32_t high) const {
    const int32_t speed = GetZoomSpeedDefault();
    // The caller's range is the internal scale itself, so the speed is returned untouched, without
    // the limits applied below.
    if (low == 0 && high == 0xFFFF)
        return speed;
    if (speed <= 0)
        return low;
    if (speed >= 0xFFFF)
        return high;
    // 64-bit so that wide ranges cannot overflow; the result fits 32 bits.
    const int64_t scaled = (static_cast<int64_t>(high) - low) * speed + 0x7FFF;
    return static_cast<int32_t>(low + scaled / 0xFFFF);
}

// ---- interface versions

void NLX_Camera::StoreVersion(VersionSlot slot, const NLX_Version& version, bool notify) {
    {
        // Comparing and storing under one lock means that two threads bringing the same new
        // version cannot both take it for a change. An equal version returns here, with no feature
        // update and no notice. The block ends before the calls below, so this lock is not held
        // while they run.
        NLX_LockObject hold(m_lock);
        if (m_versions[slot] == version)
            return;
        m_versions[slot] = version;
    }
    // The features are updated before the notice goes out, so that a listener reacting to the new
    // version does not work with the feature set of the old one.
    UpdateFeatures(notify);
    if (notify)
        NotifySettingChanged(kCodeVersions);
}

void NLX_Camera::SetVideoInterfaceVersion(const NLX_Version& version, bool notify) {
    StoreVersion(kVideoInterface, version, notify);
}

void NLX_Camera::SetCameraInterfaceVersion(const NLX_Version& version, bool notify) {
    StoreVersion(kCameraInterface, version, notify);
}

void NLX_Camera::SetInternalCameraVersion(const NLX_Version& version, bool notify) {
    StoreVersion(kInternalCamera, version, notify);
}

// ---- keyed delayed tasks

NLX_Status NLX_Camera::RescheduleDelayedTask(uintptr_t key, uint32_t delayMs) {
    NLX_LockObject hold(m_lock);
    // A stopping queue takes no new times, while CancelDelayedTask still removes tasks from it.
    // Both fold every failure into NLX_STATUS_NO_MORE_ITEMS, so a caller cannot tell a missing
    // queue from an unknown key.
    if (!m_delayQueue || m_delayQueueStopping.load())
        return NLX_STATUS_NO_MORE_ITEMS;
    return m_delayQueue->Reschedule(key, delayMs) == NLX_STATUS_OK ? NLX_STATUS_OK
                                                                   : NLX_STATUS_NO_MORE_ITEMS;
}

NLX_Status NLX_Camera::CancelDelayedTask(uintptr_t key) {
    NLX_LockObject hold(m_lock);
    if (!m_delayQueue)
        return NLX_STATUS_NO_MORE_ITEMS;
    return m_delayQueue->RemoveTaskByKey(key) == NLX_STATUS_OK ? NLX_STATUS_OK
                                                               : NLX_STATUS_NO_MORE_ITEMS;
}

// Maps value from the span from .. to onto a .. b, cutting the fraction towards zero: 2.5 in 0 ..
// 10 onto 0 .. 99 is 24.75 and gives 24. Nothing is clamped, so a value outside the span gives a
// result outside a .. b.
int32_t NLX_InterpolateInt(float value, float from, float to, int32_t a, int32_t b) {
    // A span no wider than the float epsilon would divide by zero or by next to nothing; such a
    // span yields a.
    if (std::fabs(to - from) > std::numeric_limits<float>::epsilon()) {
        const double t = (static_cast<double>(value) - from) / (static_cast<double>(to) - from);
        return static_cast<int32_t>(std::trunc(t * (static_cast<double>(b) - a) + a));
    }
    return a;
}
