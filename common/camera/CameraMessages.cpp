// The message-id table: one row per message the camera sends that is not a
// plain scalar setting (or whose reply is special), the states each row's
// message marks and the handler of each special reply.

#include "camera/CameraMessages.h"

#include <algorithm>

#include "camera/Camera.h"
#include "camera/CameraParameters.h"

namespace {

using Kind = NLX_eCameraMessageKind;
using States = NLX_eCameraMessageStates;
using Axis = NLX_CameraParameters::Axis;

constexpr Kind R = Kind::kRead;
constexpr Kind W = Kind::kWrite;
constexpr Kind C = Kind::kCommand;
using Cam = NLX_Camera;

// A setting whose reply is special: its kind, states and code are the
// setting's (CameraSettings.inc), filled in at lookup.
constexpr NLX_CameraMessageRow Special(int32_t id, NLX_eCameraSetting setting,
                                       NLX_CameraReplyHandler reply) {
    return {id, C, States::kSetting, static_cast<int16_t>(setting), -1, reply};
}

}  // namespace

// A friend of the camera: the rows name its private reply handlers.
struct NLX_CameraMessageTable {
    // clang-format off
    static constexpr NLX_CameraMessageRow kRows[] = {
    {NLX_MESSID_MODEL_GET, C, States::kNone, 0, -1, &Cam::ReplyModel},
    {NLX_MESSID_DEFAULTS_GET, C, States::kNone, 0, -1, &Cam::ReplyDefaults},
    {NLX_MESSID_PROPERTIES_GET, C, States::kNone, 0, -1, &Cam::ReplyProperties},
    {NLX_MESSID_PAN_36, C, States::kNone, Axis::kPan, -1, &Cam::ReplyAxisMove},
    {NLX_MESSID_PAN_POSITION_GET, R, States::kAxis, Axis::kPan, NLX_CAMERA_CODE_PAN},
    {NLX_MESSID_PAN_38, C, States::kNone, Axis::kPan, -1, &Cam::ReplyAxisMove},
    {NLX_MESSID_PAN_RANGE_GET, R, States::kRange, NLX_CAMERA_RANGE_PAN, NLX_CAMERA_CODE_PAN},
    {NLX_MESSID_PAN_TILT_POSITION_GET, C, States::kNone, 0, -1, &Cam::ReplyPanTiltPosition},
    {NLX_MESSID_TILT_RANGE_GET, R, States::kRange, NLX_CAMERA_RANGE_TILT, NLX_CAMERA_CODE_TILT},
    {NLX_MESSID_TILT_48, C, States::kNone, Axis::kTilt, -1, &Cam::ReplyAxisMove},
    {NLX_MESSID_TILT_POSITION_GET, R, States::kAxis, Axis::kTilt, NLX_CAMERA_CODE_TILT},
    {NLX_MESSID_TILT_50, C, States::kNone, Axis::kTilt, -1, &Cam::ReplyAxisMove},
    {NLX_MESSID_ZOOM_RANGE_GET, R, States::kRange, NLX_CAMERA_RANGE_ZOOM, NLX_CAMERA_CODE_ZOOM},
    {NLX_MESSID_ZOOM_66, C, States::kNone, Axis::kZoom, -1, &Cam::ReplyAxisMove},
    {NLX_MESSID_ZOOM_67, C, States::kNone, Axis::kZoom, -1, &Cam::ReplyAxisMove},
    {NLX_MESSID_ZOOM_68, C, States::kNone, 0, -1},
    {NLX_MESSID_ZOOM_69, C, States::kNone, 0, -1},
    {NLX_MESSID_ZOOM_70, C, States::kNone, Axis::kZoom, -1, &Cam::ReplyAxisMove},
    {NLX_MESSID_ZOOM_POSITION_GET, R, States::kAxis, Axis::kZoom, NLX_CAMERA_CODE_ZOOM},
    {NLX_MESSID_DIGITAL_ZOOM_MAXIMUM_SET, W, States::kParameter, NLX_CAMERA_PARAMETER_DIGITAL_ZOOM_MAXIMUM, NLX_CAMERA_CODE_DIGITAL_ZOOM_MAXIMUM, &Cam::ReplyDigitalZoomMaximum},
    {NLX_MESSID_DIGITAL_ZOOM_MAXIMUM_GET, R, States::kParameter, NLX_CAMERA_PARAMETER_DIGITAL_ZOOM_MAXIMUM, NLX_CAMERA_CODE_DIGITAL_ZOOM_MAXIMUM, &Cam::ReplyDigitalZoomMaximum},
    {NLX_MESSID_IRIS_80, C, States::kNone, 0, -1},
    {NLX_MESSID_IRIS_81, C, States::kNone, 0, -1},
    {NLX_MESSID_IRIS_82, C, States::kNone, 0, -1},
    {NLX_MESSID_AUTO_IRIS_SET, W, States::kParameter, NLX_CAMERA_PARAMETER_AUTO_IRIS, NLX_CAMERA_CODE_AUTO_IRIS, &Cam::ReplyAutoIrisSet},
    {NLX_MESSID_AUTO_IRIS_GET, R, States::kParameter, NLX_CAMERA_PARAMETER_AUTO_IRIS, NLX_CAMERA_CODE_AUTO_IRIS},
    {NLX_MESSID_FOCUS_96, C, States::kNone, 0, -1},
    {NLX_MESSID_FOCUS_97, C, States::kNone, 0, -1},
    {NLX_MESSID_FOCUS_98, C, States::kNone, 0, -1},
    {NLX_MESSID_AUTO_FOCUS_SET, W, States::kParameter, NLX_CAMERA_PARAMETER_AUTO_FOCUS, NLX_CAMERA_CODE_AUTO_FOCUS, &Cam::ReplyAutoFocusSet},
    {NLX_MESSID_AUTO_FOCUS_GET, R, States::kParameter, NLX_CAMERA_PARAMETER_AUTO_FOCUS, NLX_CAMERA_CODE_AUTO_FOCUS},
    {NLX_MESSID_POSITION_LIST_SET, W, States::kPositionList, 0, -1, &Cam::ReplyPositionList},
    {NLX_MESSID_POSITION_WAIT_COMPLETE, C, States::kNone, 0, -1, &Cam::ReplyPositionWaitComplete},
    {NLX_MESSID_PRESET_SAVE, W, States::kPresetSave, 0, NLX_CAMERA_CODE_PRESETS, &Cam::ReplyPreset},
    {NLX_MESSID_PRESET_GOTO, W, States::kPresetGoto, 0, NLX_CAMERA_CODE_CURRENT_PRESET, &Cam::ReplyPreset},
    {NLX_MESSID_PRESET_NAME_SET, W, States::kPresetName, 0, NLX_CAMERA_CODE_PRESETS, &Cam::ReplyPreset},
    {NLX_MESSID_PRESET_NAME_GET, R, States::kPresetName, 0, NLX_CAMERA_CODE_PRESETS, &Cam::ReplyPreset},
    Special(NLX_MESSID_CURRENT_PRESET_GET, NLX_CS_CurrentPreset, &Cam::ReplyCurrentPreset),
    {NLX_MESSID_TOUR_SET, W, States::kTour, 0, NLX_CAMERA_CODE_TOURS, &Cam::ReplyTourSet},
    {NLX_MESSID_TOUR_GET, R, States::kTour, 0, NLX_CAMERA_CODE_TOURS, &Cam::ReplyTour},
    {NLX_MESSID_TOUR_START, C, States::kNone, 0, -1, &Cam::ReplyTourCommand},
    {NLX_MESSID_TOUR_STOP, C, States::kNone, 0, -1, &Cam::ReplyTourCommand},
    {NLX_MESSID_ZONE_DELETE, C, States::kNone, 0, -1},
    {NLX_MESSID_ZONE_LEFT_LIMIT_SET, C, States::kNone, 0, -1},
    {NLX_MESSID_ZONE_RIGHT_LIMIT_SET, C, States::kNone, 0, -1},
    {NLX_MESSID_PRIVACY_ZONE_ENABLE_SET, C, States::kNone, 0, -1},
    {NLX_MESSID_SECTOR_ENABLE_SET, C, States::kNone, 0, -1},
    {NLX_MESSID_ZONE_NAME_SET, W, States::kZoneName, 0, NLX_CAMERA_CODE_ZONE_NAMES, &Cam::ReplyZoneName},
    {NLX_MESSID_ZONE_NAME_GET, R, States::kZoneName, 0, NLX_CAMERA_CODE_ZONE_NAMES, &Cam::ReplyZoneName},
    {NLX_MESSID_IR_CORRECTION_TYPE_SET, W, States::kParameter, NLX_CAMERA_PARAMETER_IR_CORRECTION_TYPE, NLX_CAMERA_CODE_IR_CORRECTION_TYPE},
    {NLX_MESSID_IR_CORRECTION_TYPE_GET, R, States::kParameter, NLX_CAMERA_PARAMETER_IR_CORRECTION_TYPE, NLX_CAMERA_CODE_IR_CORRECTION_TYPE},
    {NLX_MESSID_BUFFER_WRITE, C, States::kNone, 0, -1, &Cam::ReplyBuffer},
    {NLX_MESSID_BUFFER_READ, C, States::kNone, 0, -1, &Cam::ReplyBuffer},
    {NLX_MESSID_BRIGHTNESS_SET, C, States::kNone, 0, -1, &Cam::ReplyBrightness},
    {NLX_MESSID_BRIGHTNESS_GET, R, States::kAxis, Axis::kBrightness, NLX_CAMERA_CODE_BRIGHTNESS, &Cam::ReplyBrightness},
    Special(NLX_MESSID_WHITE_BALANCE_MODE_SET, NLX_CS_WhiteBalanceMode, &Cam::ReplyWhiteBalanceModeSet),
    Special(NLX_MESSID_NORTH_SET, NLX_CS_NorthCommand, &Cam::ReplyNorthSet),
    {NLX_MESSID_ID_LINE_COUNT_GET, R, States::kIdLineCount, 0, NLX_CAMERA_CODE_ID_LINES, &Cam::ReplyIdLineCount},
    {NLX_MESSID_ID_LINE_TEXT_SET, W, States::kIdLineText, 0, NLX_CAMERA_CODE_ID_LINES, &Cam::ReplyIdLine},
    {NLX_MESSID_ID_LINE_TEXT_GET, R, States::kIdLineText, 0, NLX_CAMERA_CODE_ID_LINES, &Cam::ReplyIdLine},
    {NLX_MESSID_ID_LINE_ENABLE_SET, W, States::kIdLineEnabled, 0, NLX_CAMERA_CODE_ID_LINES, &Cam::ReplyIdLine},
    {NLX_MESSID_ID_LINE_ENABLE_GET, R, States::kIdLineEnabled, 0, NLX_CAMERA_CODE_ID_LINES, &Cam::ReplyIdLine},
    {NLX_MESSID_ID_LINE_BLINK_SET, W, States::kIdLineBlink, 0, NLX_CAMERA_CODE_ID_LINES, &Cam::ReplyIdLine},
    {NLX_MESSID_ID_LINE_BLINK_GET, R, States::kIdLineBlink, 0, NLX_CAMERA_CODE_ID_LINES, &Cam::ReplyIdLine},
    {NLX_MESSID_ID_LINE_BLINK_CAPABLE_GET, R, States::kIdLineBlinkCapable, 0, NLX_CAMERA_CODE_ID_LINES, &Cam::ReplyIdLine},
    Special(NLX_MESSID_ID_LINES_AT_TOP_SET, NLX_CS_IdLinesAtTop, &Cam::ReplyIdLinesFlagSet),
    Special(NLX_MESSID_ID_LINES_AT_TOP_GET, NLX_CS_IdLinesAtTop, &Cam::ReplyIdLinesFlagGet),
    Special(NLX_MESSID_MAXIMUM_AGC_SET, NLX_CS_MaximumAgc, &Cam::ReplyExposureWrite),
    Special(NLX_MESSID_SHUTTER_SPEED_SET, NLX_CS_ShutterSpeed, &Cam::ReplyExposureWrite),
    Special(NLX_MESSID_DAY_NIGHT_MODE_SET, NLX_CS_DayNightMode, &Cam::ReplyExposureWrite),
    Special(NLX_MESSID_PRESSURE_LIMITS_SET, NLX_CS_PressureLimits, &Cam::ReplyLimitsSet),
    Special(NLX_MESSID_TEMPERATURE_LIMITS_SET, NLX_CS_TemperatureLimits, &Cam::ReplyLimitsSet),
    Special(NLX_MESSID_SERIAL_PROTOCOL_SET, NLX_CS_SerialProtocol, &Cam::ReplyFreshStart),
    Special(NLX_MESSID_DEVICE_TIME_GET, NLX_CS_DeviceTime, &Cam::ReplyDeviceTime),
    {NLX_MESSID_DEVICE_TIME_SET, C, States::kNone, 0, -1, &Cam::ReplyDeviceTimeSet},
    Special(NLX_MESSID_UPTIME_GET, NLX_CS_Uptime, &Cam::ReplyUptime),
    {NLX_MESSID_RESET, C, States::kNone, 0, -1, &Cam::ReplyFreshStart},
    {NLX_MESSID_SERIAL_NUMBER_GET, R, States::kSerialNumber, 0, -1, &Cam::ReplySerialNumber},
    {NLX_MESSID_SERIAL_NUMBER_SET, W, States::kSerialNumber, 0, -1},
    {NLX_MESSID_REFRESH, C, States::kNone, 0, -1},
    Special(NLX_MESSID_OSD_MENU_COMMAND, NLX_CS_OsdMenuCommand, &Cam::ReplyOsdMenu),
    Special(NLX_MESSID_OSD_MENU_CHARACTER, NLX_CS_OsdMenuCharacter, &Cam::ReplyOsdMenu),
    {NLX_MESSID_RED_GAIN_RANGE_GET, R, States::kRange, NLX_CAMERA_RANGE_RED_GAIN, NLX_CAMERA_CODE_WHITE_BALANCE_GAINS},
    {NLX_MESSID_BLUE_GAIN_RANGE_GET, R, States::kRange, NLX_CAMERA_RANGE_BLUE_GAIN, NLX_CAMERA_CODE_WHITE_BALANCE_GAINS},
    {NLX_MESSID_WHITE_BALANCE_GAINS_GET, R, States::kGains, 0, NLX_CAMERA_CODE_WHITE_BALANCE_GAINS, &Cam::ReplyWhiteBalanceGains},
    {NLX_MESSID_WHITE_BALANCE_GAIN_SET, W, States::kGains, 0, NLX_CAMERA_CODE_WHITE_BALANCE_GAINS, &Cam::ReplyWhiteBalanceGainSet},
    Special(NLX_MESSID_EXPOSURE_MODE_SET, NLX_CS_ExposureMode, &Cam::ReplyExposureWrite),
    {NLX_MESSID_BRIGHTNESS_RANGE_GET, R, States::kRange, NLX_CAMERA_RANGE_BRIGHTNESS, NLX_CAMERA_CODE_BRIGHTNESS},
    {NLX_MESSID_IRIS_POSITION_GET, R, States::kAxis, Axis::kIris, NLX_CAMERA_CODE_IRIS, &Cam::ReplyAxisPosition},
    {NLX_MESSID_GAIN_POSITION_GET, R, States::kAxis, Axis::kGain, NLX_CAMERA_CODE_GAIN, &Cam::ReplyAxisPosition},
    Special(NLX_MESSID_ID_LINES_GROUPED_SET, NLX_CS_IdLinesGrouped, &Cam::ReplyIdLinesFlagSet),
    Special(NLX_MESSID_ID_LINES_GROUPED_GET, NLX_CS_IdLinesGrouped, &Cam::ReplyIdLinesFlagGet),
    Special(NLX_MESSID_DEFOG_MODE_SET, NLX_CS_DefogMode, &Cam::ReplyExposureWrite),
    Special(NLX_MESSID_DEFOG_AUTO_SET, NLX_CS_DefogAuto, &Cam::ReplyExposureWrite),
    Special(NLX_MESSID_HIGH_SENSITIVITY_SET, NLX_CS_HighSensitivity, &Cam::ReplyExposureWrite),
    Special(NLX_MESSID_WIDE_DYNAMIC_RANGE_SET, NLX_CS_WideDynamicRange, &Cam::ReplyExposureWrite),
    Special(NLX_MESSID_SLOW_SHUTTER_SET, NLX_CS_SlowShutter, &Cam::ReplyExposureWrite),
    Special(NLX_MESSID_CAMERA_SETTINGS_RESET, NLX_CS_CameraSettingsReset, &Cam::ReplyFreshStart),
    {NLX_MESSID_ZOOM_SPEED_SET, W, States::kZoomSpeed, 0, NLX_CAMERA_CODE_ZOOM_SPEED},
    {NLX_MESSID_CAMERA_PRESET_COUNT_GET, R, States::kCameraPresetCount, 0, NLX_CAMERA_CODE_CAMERA_PRESETS, &Cam::ReplyCameraPresetCount},
    {NLX_MESSID_CAMERA_PRESET_SAVE, W, States::kCameraPresetSave, 0, NLX_CAMERA_CODE_CAMERA_PRESETS, &Cam::ReplyCameraPreset},
    {NLX_MESSID_CAMERA_PRESET_RECALL, W, States::kCameraPresetRecall, 0, NLX_CAMERA_CODE_CAMERA_PRESETS, &Cam::ReplyCameraPreset},
    {NLX_MESSID_CAMERA_PRESET_RESET, W, States::kCameraPresetReset, 0, NLX_CAMERA_CODE_CAMERA_PRESETS, &Cam::ReplyCameraPreset},
    Special(NLX_MESSID_OVERLAY_COMMAND, NLX_CS_OverlayCommand, &Cam::ReplyOverlayCommand),
    Special(NLX_MESSID_MULTI_DROP_ID_SET, NLX_CS_MultiDropId, &Cam::ReplyMultiDropIdSet),
    {NLX_MESSID_EXPOSURE_COMPENSATION_GET, R, States::kAxis, Axis::kExposureCompensation, NLX_CAMERA_CODE_EXPOSURE_COMPENSATION},
    Special(NLX_MESSID_EXPOSURE_COMPENSATION_MODE_SET, NLX_CS_ExposureCompensationMode, &Cam::ReplyExposureCompensationModeSet),
    {NLX_MESSID_CONTRAST_GET, R, States::kAxis, Axis::kContrast, NLX_CAMERA_CODE_CONTRAST},
    Special(NLX_MESSID_CONTRAST_COMMAND, NLX_CS_ContrastCommand, &Cam::ReplyContrastCommand),
    {NLX_MESSID_IDLE_SETTINGS_GET, C, States::kNone, 0, -1, &Cam::ReplyIdleSettings},
    {NLX_MESSID_IDLE_STATUS_GET, C, States::kNone, 0, -1, &Cam::ReplyIdleStatus},
    {NLX_MESSID_VIDEO_EDIT, C, States::kNone, 0, -1},
    {NLX_MESSID_VIDEO_SOURCES_APPLY, C, States::kNone, 0, -1},
    {NLX_MESSID_VIDEO_OUTPUTS_APPLY, C, States::kNone, 0, -1},
    Special(NLX_MESSID_VIDEO_INTERFACE_VERSION_GET, NLX_CS_VideoInterfaceVersion, &Cam::ReplyInterfaceVersion),
    Special(NLX_MESSID_CAMERA_INTERFACE_VERSION_GET, NLX_CS_CameraInterfaceVersion, &Cam::ReplyInterfaceVersion),
    Special(NLX_MESSID_INTERNAL_CAMERA_VERSION_GET, NLX_CS_InternalCameraVersion, &Cam::ReplyInterfaceVersion),
    Special(NLX_MESSID_DIAGNOSTICS_RUN, NLX_CS_DiagnosticsRun, &Cam::ReplyDiagnosticsRun),
    Special(NLX_MESSID_DIAGNOSTICS_RUN_STATE_GET, NLX_CS_DiagnosticsRunState, &Cam::ReplyDiagnosticsRunState),
    {NLX_MESSID_DIAGNOSTICS_LIST_GET, R, States::kDiagnosticsList, 0, NLX_CAMERA_CODE_DIAGNOSTICS_STATUS, &Cam::ReplyDiagnosticsList},
    {NLX_MESSID_MOTOR_POWER_TOGGLE, C, States::kNone, 0, -1},
    {NLX_MESSID_SENSOR_LOG_FLAG_SET, C, States::kNone, 0, -1, &Cam::ReplySensorLogFlagSet},
    {NLX_MESSID_ANALYTICS_DEFAULTS_GET, R, States::kAnalytics, NLX_CAMERA_ANALYTICS_DEFAULTS, NLX_CAMERA_CODE_ANALYTICS_READY, &Cam::ReplyIgnored},
    {NLX_MESSID_ANALYTICS_MODEL_GET, R, States::kAnalytics, NLX_CAMERA_ANALYTICS_MODEL, NLX_CAMERA_CODE_ANALYTICS_MODEL, &Cam::ReplyAnalytics},
    {NLX_MESSID_ANALYTICS_PRESET_SAVE, W, States::kAnalytics, NLX_CAMERA_ANALYTICS_PRESET_SAVE, -1, &Cam::ReplyAnalytics},
    {NLX_MESSID_ANALYTICS_PRESET_SET, W, States::kAnalytics, NLX_CAMERA_ANALYTICS_PRESET, -1, &Cam::ReplyAnalytics},
    {NLX_MESSID_ANALYTICS_POSITION_LEFT, W, States::kAnalytics, NLX_CAMERA_ANALYTICS_POSITION_LEFT, -1, &Cam::ReplyAnalytics},
    {NLX_MESSID_ANALYTICS_STREAM_URL_GET, R, States::kAnalytics, NLX_CAMERA_ANALYTICS_STREAM_URL, NLX_CAMERA_CODE_ANALYTICS_STREAM_URL, &Cam::ReplyAnalytics},
    {NLX_MESSID_ANALYTICS_STREAM_URL_SET, W, States::kAnalytics, NLX_CAMERA_ANALYTICS_STREAM_URL, NLX_CAMERA_CODE_ANALYTICS_STREAM_URL, &Cam::ReplyAnalytics},
    {NLX_MESSID_ANALYTICS_EVENTS_URL_GET, R, States::kAnalytics, NLX_CAMERA_ANALYTICS_EVENTS_URL, NLX_CAMERA_CODE_ANALYTICS_EVENTS_URL, &Cam::ReplyAnalytics},
    {NLX_MESSID_ANALYTICS_EVENTS_URL_SET, W, States::kAnalytics, NLX_CAMERA_ANALYTICS_EVENTS_URL, NLX_CAMERA_CODE_ANALYTICS_EVENTS_URL, &Cam::ReplyAnalytics},
    {NLX_MESSID_ANALYTICS_READY_GET, R, States::kAnalytics, NLX_CAMERA_ANALYTICS_READY, NLX_CAMERA_CODE_ANALYTICS_READY, &Cam::ReplyAnalytics},
    {NLX_MESSID_KVX_PROPERTY_LIST_GET, C, States::kNone, 0, -1, &Cam::ReplyPropertyList},
    {NLX_MESSID_KVX_PROPERTIES_SET, C, States::kNone, 0, -1},
    {NLX_MESSID_FILE_INSTALL, C, States::kNone, 0, -1, &Cam::ReplyFileInstall},
    {NLX_MESSID_MULTI_FILE_INSTALL, C, States::kNone, 0, -1, &Cam::ReplyFileInstall},
    {NLX_MESSID_CONSOLE_COMMAND, C, States::kNone, 0, -1},
    {NLX_MESSID_CAN_FILE_INSTALL, C, States::kNone, 0, -1, &Cam::ReplyFileInstall},
    {NLX_MESSID_CAN_2207, C, States::kNone, 0, -1, &Cam::ReplyFileInstall},
    {NLX_MESSID_CAN_FILE_INSTALL_MULTI, C, States::kNone, 0, -1, &Cam::ReplyFileInstall},
    {NLX_MESSID_VIDEO_INTERFACE_INSTALL, C, States::kNone, 0, -1, &Cam::ReplyFileInstall},
    {NLX_MESSID_PELCO_CAMERA_DATA_GET, C, States::kNone, 0, -1, &Cam::ReplyCameraData},
    {NLX_MESSID_COHU_LATCH_STATUS_GET, C, States::kNone, 0, -1, &Cam::ReplyStatusWord},
    {NLX_MESSID_COHU_DSP_STATUS_GET, C, States::kNone, 0, -1, &Cam::ReplyStatusWord},
    {NLX_MESSID_COHU_CAMERA_DATA_GET, C, States::kNone, 0, -1, &Cam::ReplyCameraData},
    {NLX_MESSID_COHU_INTERFACE_STATUS_GET, C, States::kNone, 0, -1, &Cam::ReplyStatusReadings},
    {NLX_MESSID_ANALOG_SERIAL_INSTALL, C, States::kNone, 0, -1, &Cam::ReplyAnalogSerialInstall},
    {NLX_MESSID_PASS_THROUGH, C, States::kNone, 0, -1},
    };
    // clang-format on
};

namespace {

constexpr const auto& kMessages = NLX_CameraMessageTable::kRows;

constexpr bool InIdOrder() {
    for (size_t i = 1; i < std::size(kMessages); ++i)
        if (kMessages[i - 1].id >= kMessages[i].id)
            return false;
    return true;
}
static_assert(InIdOrder(), "the message table is kept in id order");

NLX_CameraMessageRow SettingRow(const NLX_CameraSettingInfo& info, bool read,
                                NLX_CameraReplyHandler reply = nullptr) {
    return {read ? info.readId : info.writeId,
            read ? Kind::kRead : Kind::kWrite,
            States::kSetting,
            static_cast<int16_t>(info.setting),
            info.code,
            reply,
            &info};
}

// An explicit row as the lookup gives it: a setting's row gets the setting.
NLX_CameraMessageRow Completed(const NLX_CameraMessageRow& row) {
    if (row.states != States::kSetting)
        return row;
    const NLX_CameraSettingInfo* info = NLX_GetCameraSettingInfo(row.which);
    return info != nullptr ? SettingRow(*info, info->readId == row.id, row.reply) : row;
}

}  // namespace

bool NLX_FindCameraMessage(int32_t messageId, NLX_CameraMessageRow& row) {
    const auto* end = std::end(kMessages);
    const auto* found =
        std::lower_bound(std::begin(kMessages), end, messageId,
                         [](const NLX_CameraMessageRow& r, int32_t id) { return r.id < id; });
    if (found != end && found->id == messageId) {
        row = Completed(*found);
        return true;
    }
    const NLX_CameraSettingInfo* info = NLX_FindCameraSettingByMessage(messageId);
    if (info == nullptr)
        return false;
    row = SettingRow(*info, info->readId == messageId);
    return true;
}

std::vector<NLX_CameraMessageRow> NLX_GetAllCameraMessages() {
    std::vector<NLX_CameraMessageRow> rows;
    for (const NLX_CameraMessageRow& row : kMessages) rows.push_back(Completed(row));
    auto explicitRow = [](int32_t id) {
        return std::any_of(std::begin(kMessages), std::end(kMessages),
                           [id](const NLX_CameraMessageRow& r) { return r.id == id; });
    };
    for (const NLX_CameraSettingInfo& info : NLX_GetCameraSettingTable()) {
        if (info.IsReadable() && !explicitRow(info.readId))
            rows.push_back(SettingRow(info, true));
        if (info.IsWritable() && !explicitRow(info.writeId))
            rows.push_back(SettingRow(info, false));
    }
    return rows;
}

std::vector<NLX_CameraMarkedState> NLX_CameraMessageStates(NLX_Camera& camera,
                                                           const NLX_CameraMessageRow& row,
                                                           uint32_t index) {
    std::vector<NLX_CameraMarkedState> out;
    const bool write = row.kind == Kind::kWrite;
    auto add = [&](NLX_AtomicI32& state, bool isWrite) { out.push_back({&state, isWrite}); };
    auto record = [&](NLX_CameraSettingRecord& r) {
        add(write ? r.writeState : r.readState, write);
    };
    auto entry = [&](uint32_t count) { return index < count; };
    NLX_CameraParameters* p = camera.GetCameraParameters();
    switch (row.states) {
        case States::kNone:
            break;
        case States::kSetting:
            record(camera.GetSetting(row.setting->setting));
            break;
        case States::kParameter:
            if (p == nullptr)
                break;
            switch (row.which) {
                case NLX_CAMERA_PARAMETER_AUTO_FOCUS:
                    record(p->autoFocus);
                    break;
                case NLX_CAMERA_PARAMETER_AUTO_IRIS:
                    record(p->autoIris);
                    break;
                case NLX_CAMERA_PARAMETER_IR_CORRECTION_TYPE:
                    record(p->irCorrectionType);
                    break;
                default:
                    record(p->digitalZoomMaximum);
                    break;
            }
            break;
        case States::kAxis:
            if (p != nullptr)
                add(p->GetAxis(row.which).readState, false);
            break;
        case States::kRange:
            if (p == nullptr)
                break;
            switch (row.which) {
                case NLX_CAMERA_RANGE_PAN:
                    add(p->panRange.readState, false);
                    break;
                case NLX_CAMERA_RANGE_TILT:
                    add(p->tiltRange.readState, false);
                    break;
                case NLX_CAMERA_RANGE_RED_GAIN:
                    add(p->redGainRange.readState, false);
                    break;
                case NLX_CAMERA_RANGE_BLUE_GAIN:
                    add(p->blueGainRange.readState, false);
                    break;
                case NLX_CAMERA_RANGE_BRIGHTNESS:
                    add(p->brightnessRange.readState, false);
                    break;
                default:
                    add(p->zoomRangeReadState, false);
                    break;
            }
            break;
        case States::kZoomSpeed:
            if (p != nullptr)
                add(p->GetAxis(Axis::kZoom).extra, true);
            break;
        case States::kPositionList:
            if (p != nullptr)
                for (int32_t axis = 0; axis < NLX_CameraParameters::kAxisCount; ++axis)
                    add(p->GetAxis(axis).writeState, true);
            break;
        case States::kSerialNumber:
            add(write ? camera.GetSerialNumber().writeState : camera.GetSerialNumber().readState,
                write);
            break;
        case States::kCameraPresetCount:
            add(camera.GetSettingsPresets().countReadState, false);
            break;
        case States::kGains:
            for (auto* pair : {&camera.GetRedGain(), &camera.GetBlueGain()})
                add(write ? pair->writeState : pair->readState, write);
            break;
        case States::kPresetSave:
        case States::kPresetGoto:
        case States::kPresetName: {
            if (!entry(NLX_CAMERA_PRESET_COUNT))
                break;
            NLX_CameraPreset& preset = camera.GetPresets().entries[index];
            if (row.states == States::kPresetSave)
                add(preset.saveWriteState, true);
            if (row.states == States::kPresetGoto)
                add(preset.gotoWriteState, true);
            // A save carries the name when one was pending.
            if (row.states != States::kPresetGoto)
                add(write ? preset.nameWriteState : preset.nameReadState, write);
            break;
        }
        case States::kTour:
            if (entry(NLX_CAMERA_TOUR_COUNT)) {
                NLX_CameraTour& tour = camera.GetTours().entries[index];
                add(write ? tour.writeState : tour.readState, write);
            }
            break;
        case States::kZoneName:
            if (entry(NLX_CAMERA_ZONE_COUNT)) {
                NLX_CameraZone& zone = camera.GetZones().entries[index];
                add(write ? zone.nameWriteState : zone.nameReadState, write);
            }
            break;
        case States::kIdLineCount:
            add(camera.GetIdLines().count.readState, false);
            break;
        case States::kIdLineText:
        case States::kIdLineEnabled:
        case States::kIdLineBlink:
        case States::kIdLineBlinkCapable: {
            if (!entry(NLX_CAMERA_ID_LINE_COUNT))
                break;
            NLX_CameraIdLine& line = camera.GetIdLines().entries[index];
            if (row.states == States::kIdLineText)
                add(write ? line.textWriteState : line.textReadState, write);
            else if (row.states == States::kIdLineEnabled)
                add(write ? line.enabledWriteState : line.enabledReadState, write);
            else if (row.states == States::kIdLineBlink)
                add(write ? line.blinkWriteState : line.blinkReadState, write);
            else
                add(line.blinkCapableReadState, false);
            break;
        }
        case States::kCameraPresetSave:
        case States::kCameraPresetRecall:
        case States::kCameraPresetReset: {
            if (!entry(NLX_CAMERA_SETTINGS_PRESET_COUNT))
                break;
            NLX_CameraSettingsPreset& preset = camera.GetSettingsPresets().entries[index];
            add(row.states == States::kCameraPresetSave     ? preset.saveWriteState
                : row.states == States::kCameraPresetRecall ? preset.recallWriteState
                                                            : preset.resetWriteState,
                true);
            break;
        }
        case States::kAnalytics: {
            NLX_CameraAnalyticsUnit& unit = camera.GetAnalyticsUnit();
            switch (row.which) {
                case NLX_CAMERA_ANALYTICS_DEFAULTS:
                    add(unit.defaultsReadState, false);
                    break;
                case NLX_CAMERA_ANALYTICS_MODEL:
                    add(unit.modelReadState, false);
                    break;
                case NLX_CAMERA_ANALYTICS_READY:
                    add(unit.readyReadState, false);
                    break;
                case NLX_CAMERA_ANALYTICS_STREAM_URL:
                    add(write ? unit.streamUrl.writeState : unit.streamUrl.readState, write);
                    break;
                case NLX_CAMERA_ANALYTICS_EVENTS_URL:
                    add(write ? unit.eventsUrl.writeState : unit.eventsUrl.readState, write);
                    break;
                case NLX_CAMERA_ANALYTICS_PRESET_SAVE:
                    add(unit.presetSave.writeState, true);
                    break;
                case NLX_CAMERA_ANALYTICS_PRESET:
                    add(unit.preset.writeState, true);
                    break;
                default:
                    add(unit.positionLeftWriteState, true);
                    break;
            }
            break;
        }
        case States::kDiagnosticsList:
            add(camera.GetDiagnosticsListReadState(), false);
            break;
    }
    return out;
}

void NLX_ForEachCameraReadState(NLX_Camera& camera, int32_t messageId,
                                const std::function<void(NLX_AtomicI32&)>& act) {
    NLX_CameraMessageRow row;
    if (!NLX_FindCameraMessage(messageId, row))
        return;
    for (const NLX_CameraMarkedState& marked : NLX_CameraMessageStates(camera, row, 0))
        if (marked.state && !marked.write)
            act(*marked.state);
}

void NLX_MarkCameraMessageRead(NLX_Camera& camera, int32_t messageId) {
    NLX_ForEachCameraReadState(camera, messageId,
                               [](NLX_AtomicI32& state) { state = NLX_STATUS_OK; });
}

void NLX_StoreCameraMessageRead(NLX_Camera& camera, int32_t messageId, int32_t value) {
    NLX_CameraMessageRow row;
    if (NLX_FindCameraMessage(messageId, row) && row.setting)
        camera.GetSetting(row.setting->setting).value = value;
    NLX_MarkCameraMessageRead(camera, messageId);
}
