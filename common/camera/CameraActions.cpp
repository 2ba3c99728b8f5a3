// The camera as the target of camera actions: the actions read the camera's
// current values and change them through the ordinary setters, so their
// changes go out through the pending-settings walk like a user's.

#include <algorithm>
#include <climits>
#include <vector>

#include "camera/Camera.h"
#include "core/Log.h"
#include "core/SourceFile.h"

namespace {

constexpr int32_t kNotRead = NLX_STATUS_COM_READ_STATUS_NOT_READ;

using ModeSetter = NLX_Status (NLX_Camera::*)(int32_t);

// Where each exposure setting lives: a setting record (with its setter) or
// an axis position, which moves only through an axis command.
struct ExposureSource {
    NLX_eCameraSetting setting;  // NLX_CS_COUNT for an axis
    int32_t axis;
    // A null setter marks an axis row: GetExposureSetting can read it, while SetExposureSetting
    // refuses it.
    ModeSetter setter;
};

constexpr int32_t kNoAxis = -1;

// FindExposureSource uses the NLX_eExposureSetting value as the row number, so the rows must stand
// in the order of that enum. Swapping two rows would make one setting read and write another's
// record.
const ExposureSource kExposureSources[] = {
    {NLX_CS_ExposureMode, kNoAxis, &NLX_Camera::SetExposureMode},
    {NLX_CS_ShutterSpeed, kNoAxis, &NLX_Camera::SetShutterSpeed},
    {NLX_CS_DayNightMode, kNoAxis, &NLX_Camera::SetDayNightMode},
    {NLX_CS_MaximumAgc, kNoAxis, &NLX_Camera::SetMaxAgc},
    {NLX_CS_COUNT, NLX_CameraParameters::kIris, nullptr},
    {NLX_CS_COUNT, NLX_CameraParameters::kGain, nullptr},
    {NLX_CS_COUNT, NLX_CameraParameters::kBrightness, nullptr},
    {NLX_CS_ExposureCompensationMode, kNoAxis, &NLX_Camera::SetExposureCompensationMode},
    {NLX_CS_COUNT, NLX_CameraParameters::kExposureCompensation, nullptr},
    {NLX_CS_BacklightCompensationMode, kNoAxis, &NLX_Camera::SetBacklightCompensationMode},
    {NLX_CS_IrCutThreshold, kNoAxis, &NLX_Camera::SetIrCutFilterThreshold},
    {NLX_CS_DefogMode, kNoAxis, &NLX_Camera::SetDefogMode},
    {NLX_CS_HighSensitivity, kNoAxis, &NLX_Camera::SetHighSensitivityMode},
    {NLX_CS_WideDynamicRange, kNoAxis, &NLX_Camera::SetWideDynamicRangeMode},
    {NLX_CS_COUNT, NLX_CameraParameters::kContrast, nullptr},
};
// Catches a row added or dropped without the enum, but not two rows in the wrong order.
static_assert(std::size(kExposureSources) == NLX_EXPOSURE_CONTRAST + 1);

const ExposureSource* FindExposureSource(NLX_eExposureSetting setting) {
    if (setting < 0 || setting > NLX_EXPOSURE_CONTRAST)
        return nullptr;
    return &kExposureSources[setting];
}

// Refuses what would turn negative as int32_t: 0x7FFFFFFF passes, while 0x80000000 returns false
// and leaves out untouched.
bool ToIndex(uint32_t index, int32_t& out) {
    if (index > static_cast<uint32_t>(INT32_MAX))
        return false;
    out = static_cast<int32_t>(index);
    return true;
}

}  // namespace

// The read state doubles as the return status, so the index is filled in even when the status says
// it has not been read.
NLX_Status NLX_Camera::GetCurrentPresetIndex(int32_t& index) {
    const NLX_CameraSettingRecord& current = m_settings[NLX_CS_CurrentPreset];
    index = current.value.load();
    return current.readState.load();
}

NLX_Status NLX_Camera::GotoPreset(uint32_t index) {
    int32_t signedIndex = 0;
    if (!ToIndex(index, signedIndex))
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    // The signed argument picks the int32_t overload; passing the unsigned index on would call
    // this method again without end.
    return GotoPreset(signedIndex);
}

// An index must be below both the table size and the current tour count. max() turns a negative
// count into 0 before the cast, since -1 as uint32_t is 4294967295 and would pass. With 3 tours,
// index 3 is traced and gives false, the same result as a tour that is not running.
bool NLX_Camera::IsTourRunning(uint32_t index) {
    if (index >= static_cast<uint32_t>(NLX_CAMERA_TOUR_COUNT) ||
        index >= static_cast<uint32_t>(std::max(m_tours.count.load(), 0))) {
        NLX_TRACE(NLX_STATUS_INVALID_PARAMETER);
        return false;
    }
    return m_tours.entries[index].running.load() != 0;
}

NLX_Status NLX_Camera::StartTour(uint32_t index) {
    int32_t signedIndex = 0;
    if (!ToIndex(index, signedIndex))
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    return StartTour(signedIndex);
}

NLX_Status NLX_Camera::StopAllTours() {
    // min() keeps the loop inside the table size; a zero or negative count stops nothing and
    // returns OK.
    const int32_t count = std::min(m_tours.count.load(), NLX_CAMERA_TOUR_COUNT);
    for (int32_t index = 0; index < count; ++index) {
        const NLX_Status status = StopTour(index);
        // The first failure ends the loop, so later tours are not asked to stop.
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::GetWhiteBalance(int32_t& mode) {
    mode = m_settings[NLX_CS_WhiteBalanceMode].value.load();
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::GetExposureSetting(NLX_eExposureSetting setting, int32_t& value) {
    value = 0;
    const ExposureSource* source = FindExposureSource(setting);
    if (source == nullptr)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    // A setting row is answered from m_settings, an axis row from its position in m_parameters;
    // both return that item's read state as the status.
    if (source->axis == kNoAxis) {
        const NLX_CameraSettingRecord& record = m_settings[source->setting];
        value = record.value.load();
        return record.readState.load();
    }
    if (!m_parameters)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    const NLX_CameraAxis& axis = m_parameters->GetAxis(source->axis);
    value = axis.position.load();
    return axis.readState.load();
}

NLX_Status NLX_Camera::SetExposureSetting(NLX_eExposureSetting setting, int32_t value) {
    const ExposureSource* source = FindExposureSource(setting);
    // Positions move only through axis commands.
    if (source == nullptr || source->setter == nullptr)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    const NLX_Status status = (this->*(source->setter))(value);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

// Copies the commands into AxisCommand entries, whose pointer type selects the other
// SetAxisCommands overload, so one call carries the whole list. A null pointer is accepted with a
// count of 0.
NLX_Status NLX_Camera::SetAxisCommands(const NLX_CameraAxisCommand* commands, size_t count) {
    if (commands == nullptr && count != 0)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    std::vector<AxisCommand> list;
    list.reserve(count);
    for (size_t i = 0; i < count; ++i)
        list.push_back(
            {commands[i].axis, commands[i].command, commands[i].speed, commands[i].position});
    const NLX_Status status = SetAxisCommands(list.data(), list.size());
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}
