// Values a device-side answerer reports from the camera and keeps for it:
// the pending camera power, the last menu command, the true-north offset, the
// iris limit, the washer fluid values, the alarm labels and the overlay
// visibility.

#include "camera/Camera.h"
#include "camera/CameraParameters.h"
#include "camera/CameraSettings.h"
#include "core/SourceFile.h"

NLX_Status NLX_Camera::GetCameraPowerPending(int32_t& value) const {
    const NLX_CameraSettingRecord& record = m_settings[NLX_CS_CameraPower];
    if (!NLX_IsWritePending(record.writeState.load()))
        return NLX_STATUS_NOT_FOUND;
    value = record.pending.load();
    return NLX_STATUS_OK;
}

int32_t NLX_Camera::GetLastMenuCommand() const {
    return m_settings[NLX_CS_OsdMenuCommand].pending.load();
}

NLX_Status NLX_Camera::SetTrueNorthOffset(int32_t offset) {
    if ((offset < 0 || offset > 35999) && offset != 65535)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    m_trueNorthOffset = offset;
    return NLX_STATUS_OK;
}

int32_t NLX_Camera::GetIrisLimit() const {
    return m_parameters ? m_parameters->irisRange.maximum.load() : 0;
}

void NLX_Camera::GetWasherFluidThresholds(int32_t& low, int32_t& high) const {
    NLX_LockObject hold(m_lock);
    low = m_washerFluidLow.load();
    high = m_washerFluidHigh.load();
}

NLX_Status NLX_Camera::SetWasherFluidThresholds(int32_t low, int32_t high) {
    if (low < 0 || low > 255 || high < 0 || high > 255)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    NLX_LockObject hold(m_lock);
    m_washerFluidLow = low;
    m_washerFluidHigh = high;
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::GetAlarmLabel(int32_t alarm, uint8_t& label) const {
    if (alarm < 0 || alarm >= kAlarmLabelCount)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    label = m_alarmLabels[static_cast<size_t>(alarm)].load();
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::SetAlarmLabel(int32_t alarm, uint8_t label) {
    if (alarm < 0 || alarm >= kAlarmLabelCount)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    m_alarmLabels[static_cast<size_t>(alarm)] = label;
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::GetOverlayVisible(int32_t deviceIndex, bool& visible) const {
    uint8_t enabled = 0;
    NLX_Status status = GetOverlayTextEnabled(deviceIndex, enabled);
    visible = enabled != 0;
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_Camera::SetOverlayVisible(int32_t deviceIndex, const NLX_OverlayTextStyle* style,
                                         bool visible, bool notify) {
    NLX_Status status = SetOverlayTextEnabled(deviceIndex, style, visible ? 1 : 0, notify);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}
