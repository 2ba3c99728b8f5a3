// The camera as the message framework sees it: the values and positions
// that messages read, and the answers given on the device's behalf.

#include "camera/Camera.h"
#include "core/SourceFile.h"

#include <algorithm>

int32_t NLX_Camera::GetCameraModel() const {
    if (m_parameters)
        return m_parameters->model.load();
    return m_commParams ? m_commParams->GetCameraModel() : -1;
}

int32_t NLX_Camera::GetAxisPosition(int32_t axis) const {
    if (!m_parameters || axis < 0 || axis >= NLX_CameraParameters::kAxisCount)
        return 0;
    return m_parameters->GetAxis(axis).position.load();
}

bool NLX_Camera::IsPtzWritePending() const {
    if (!m_parameters)
        return false;
    for (int32_t axis :
         {NLX_CameraParameters::kPan, NLX_CameraParameters::kTilt, NLX_CameraParameters::kZoom}) {
        if (NLX_IsWritePending(m_parameters->GetAxis(axis).writeState.load()))
            return true;
    }
    return false;
}

NLX_Status NLX_Camera::SetAxisTarget(int32_t axis, int32_t position, int32_t target, int32_t code) {
    if (axis < 0 || axis >= NLX_CameraParameters::kAxisCount)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    if (!m_parameters)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    NLX_CameraAxis& record = m_parameters->GetAxis(axis);
    record.position = position;
    record.readState = 0;
    record.waitTarget = target;
    record.waitForPosition = 1;
    if (code >= 0)
        NotifySettingChanged(code);
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::ClearAxisTarget(int32_t axis) {
    if (axis < 0 || axis >= NLX_CameraParameters::kAxisCount)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    if (!m_parameters)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    m_parameters->GetAxis(axis).waitForPosition = 0;
    return NLX_STATUS_OK;
}

void NLX_Camera::SetPanPosition(int32_t position, bool notify) {
    if (!m_parameters)
        return;
    m_parameters->GetAxis(NLX_CameraParameters::kPan).position = position;
    m_parameters->GetAxis(NLX_CameraParameters::kPan).readState = 0;
    if (notify)
        NotifySettingChanged(9);
}

void NLX_Camera::SetTiltPosition(int32_t position, bool notify) {
    if (!m_parameters)
        return;
    m_parameters->GetAxis(NLX_CameraParameters::kTilt).position = position;
    m_parameters->GetAxis(NLX_CameraParameters::kTilt).readState = 0;
    if (notify)
        NotifySettingChanged(10);
}

void NLX_Camera::SetZoomPosition(int32_t position, bool notify) {
    if (!m_parameters)
        return;
    m_parameters->GetAxis(NLX_CameraParameters::kZoom).position = position;
    m_parameters->GetAxis(NLX_CameraParameters::kZoom).readState = 0;
    if (notify)
        NotifySettingChanged(NLX_CAMERA_CODE_ZOOM);
}

namespace {

constexpr int32_t kFullTurn = 36000;

// An axis that turns round without end wraps onto one turn; 36000 (a full
// turn) is 0, so that no device is sent a position outside its range.
void ClampToRange(const NLX_CameraRange& range, int32_t& position) {
    const int32_t low = range.minimum.load();
    const int32_t high = range.maximum.load();
    if (static_cast<int64_t>(high) - low == kFullTurn - 1) {
        if (position >= kFullTurn) {
            position %= kFullTurn;
        } else if (position < 0) {
            const int32_t rest = static_cast<int32_t>(-static_cast<int64_t>(position) % kFullTurn);
            position = rest == 0 ? 0 : kFullTurn - rest;
        }
        return;
    }
    position = std::clamp(position, std::min(low, high), std::max(low, high));
}

}  // namespace

void NLX_Camera::ClampPanPosition(int32_t& position) const {
    if (m_parameters)
        ClampToRange(m_parameters->panRange, position);
}

void NLX_Camera::ClampTiltPosition(int32_t& position) const {
    if (m_parameters)
        ClampToRange(m_parameters->tiltRange, position);
}

int32_t NLX_Camera::GetPanRangeMax() const {
    return m_parameters ? m_parameters->panRange.maximum.load() : 35999;
}

int32_t NLX_Camera::GetTiltRangeMax() const {
    return m_parameters ? m_parameters->tiltRange.maximum.load() : 35999;
}

bool NLX_Camera::IsCameraPassThroughOn() const {
    return m_settings[NLX_CS_CameraPassThrough].value.load() != 0;
}

NLX_Status NLX_Camera::SetCameraPassThrough(bool on) {
    m_settings[NLX_CS_CameraPassThrough].value = on ? 1 : 0;
    m_settings[NLX_CS_CameraPassThrough].readState = 0;
    return NLX_STATUS_OK;
}

uint32_t NLX_Camera::GetPresetCount() const {
    return static_cast<uint32_t>(m_presets.count.load());
}

std::wstring NLX_Camera::GetPresetName(uint32_t index) const {
    std::wstring name;
    if (index < static_cast<uint32_t>(NLX_CAMERA_PRESET_COUNT)) {
        NLX_LockObject hold(m_lock);
        name = m_presets.entries[index].name;
    }
    return name;
}

void NLX_Camera::SetPresetName(uint32_t index, const std::wstring& name) {
    if (index >= static_cast<uint32_t>(NLX_CAMERA_PRESET_COUNT))
        return;
    NLX_LockObject hold(m_lock);
    m_presets.entries[index].name = name;
    m_presets.entries[index].nameReadState = 0;
}

int32_t NLX_Camera::GetCurrentPresetIndex() const {
    return m_settings[NLX_CS_CurrentPreset].value.load();
}

std::wstring NLX_Camera::GetZoneText(uint32_t zone) const {
    std::wstring name;
    if (zone < static_cast<uint32_t>(NLX_CAMERA_ZONE_COUNT)) {
        NLX_LockObject hold(m_lock);
        name = m_zones.entries[zone].name;
    }
    return name;
}

bool NLX_Camera::GetSettingValues(int32_t messageId, std::vector<NLX_Variant>& values) const {
    const NLX_CameraSettingInfo* info = NLX_FindCameraSettingByMessage(messageId);
    if (info == nullptr || info->readId != messageId)
        return false;
    const NLX_CameraSettingRecord& record = m_settings[info->setting];
    values.clear();
    if (messageId == NLX_MESSID_WHITE_BALANCE_GAINS_GET) {
        // Both gains in one reply, as the camera reads them.
        values.emplace_back(static_cast<uint32_t>(m_redGain.readValue.load()));
        values.emplace_back(static_cast<uint32_t>(m_blueGain.readValue.load()));
        return true;
    }
    values.emplace_back(static_cast<uint32_t>(record.value.load()));
    if (messageId >= NLX_MESSID_VIDEO_INTERFACE_VERSION_GET &&
        messageId <= NLX_MESSID_INTERNAL_CAMERA_VERSION_GET) {
        AppendInterfaceValues(messageId, values);
        return true;
    }
    // Limits are pairs: the second value answers with the first.
    if (messageId == NLX_MESSID_PRESSURE_LIMITS_GET ||
        messageId == NLX_MESSID_TEMPERATURE_LIMITS_GET)
        values.emplace_back(static_cast<uint32_t>(record.value2.load()));
    return true;
}

// The rest of an interface reply, as the camera reads it: the video
// interface's two words and packed version, the camera interface's part
// number, the internal camera's word and its major and minor number.
void NLX_Camera::AppendInterfaceValues(int32_t messageId, std::vector<NLX_Variant>& values) const {
    if (messageId == NLX_MESSID_CAMERA_INTERFACE_VERSION_GET) {
        NLX_Variant part;
        part.SetUnicodeString(GetCameraInterfacePartNumber());
        values.push_back(part);
        return;
    }
    if (messageId == NLX_MESSID_INTERNAL_CAMERA_VERSION_GET) {
        const NLX_Version version = GetVersion(kInternalCamera);
        values.emplace_back(static_cast<uint32_t>(GetInterfaceWord(2)));
        values.emplace_back(
            static_cast<uint32_t>((version.major & 0xFF) << 8 | (version.minor & 0xFF)));
        return;
    }
    uint8_t bytes[4] = {0, 0, 0, 0};
    const NLX_Version version = GetVersion(kVideoInterface);
    if (version.IsValid())
        version.ToPacked2(bytes, sizeof bytes, NLX_FORMAT_PACKED2);
    values.emplace_back(static_cast<uint32_t>(GetInterfaceWord(0)));
    values.emplace_back(static_cast<uint32_t>(GetInterfaceWord(1)));
    values.emplace_back(
        static_cast<uint32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 | bytes[3] << 24));
}

NLX_Status NLX_Camera::ReadProperties() {
    const NLX_Status status = StartMessage(NLX_MESSID_PROPERTIES_GET, {}, nullptr);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}
