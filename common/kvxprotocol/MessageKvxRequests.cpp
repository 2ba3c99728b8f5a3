// The requests of NLX_MessageKvx: each message identifier becomes one
// GetRequest of property ids or one SetRequest of typed fields. Most are rows
// of the two tables below; the rest have builders of their own.

#include <initializer_list>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "camera/CameraHelpers.h"
#include "camera/CameraParameters.h"
#include "comms/AxisCommandList.h"
#include "comms/MessageDevice.h"
#include "comms/MessageIds.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "kvxprotocol/KvxIds.h"
#include "kvxprotocol/MessageKvx.h"

namespace {

NLX_Status Traced(NLX_Status status) {
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

// What a table row sends, and from which arguments.
enum Form : uint8_t {
    kGet,            // Get the ids
    kSet,            // Set id i = argument i
    kGetIndexed,     // Get id[argument 0]
    kSetIndexedOne,  // Set id[argument 0] = 1
    kSetIndexed,     // Set id[argument 0] = argument 1
    kTextIndexed,    // text field id[argument 0] = text argument 1
    kText,           // text field id = text argument 0
    kSetZero,        // Set id = 0
};

struct Row {
    int32_t messageId;
    Form form;
    std::initializer_list<uint32_t> ids;
};

// The identifiers that read or write one property.
// clang-format off
const Row kPlain[] = {
    {NLX_MESSID_MODEL_GET, kGet, {NLX_KMGID_MODEL}},
    {NLX_MESSID_PAN_36, kSet, {NLX_KMGID_PAN}},
    {NLX_MESSID_PAN_POSITION_GET, kGet, {NLX_KMGID_PAN}},
    {NLX_MESSID_TILT_48, kSet, {NLX_KMGID_TILT}},
    {NLX_MESSID_TILT_POSITION_GET, kGet, {NLX_KMGID_TILT}},
    {NLX_MESSID_ZOOM_66, kSet, {NLX_KMGID_ZOOM}},
    {NLX_MESSID_ZOOM_POSITION_GET, kGet, {NLX_KMGID_ZOOM}},
    {NLX_MESSID_DIGITAL_ZOOM_MAXIMUM_SET, kSet, {NLX_KMGID_ZOOM_DIGITAL_MAX}},
    {NLX_MESSID_DIGITAL_ZOOM_MAXIMUM_GET, kGet, {NLX_KMGID_ZOOM_DIGITAL_MAX}},
    {NLX_MESSID_AUTO_IRIS_SET, kSet, {NLX_KMGID_IRIS_AUTO_ENABLED}},
    {NLX_MESSID_AUTO_IRIS_GET, kGet, {NLX_KMGID_IRIS_AUTO_ENABLED}},
    {NLX_MESSID_AUTO_FOCUS_SET, kSet, {NLX_KMGID_FOCUS_AUTO_ENABLED}},
    {NLX_MESSID_AUTO_FOCUS_GET, kGet, {NLX_KMGID_FOCUS_AUTO_ENABLED}},
    {NLX_MESSID_CURRENT_PRESET_GET, kGet, {NLX_KMGID_PRESET_INDEX_CURRENT}},
    {NLX_MESSID_IR_CORRECTION_TYPE_GET, kGet, {NLX_KMGID_IR_TYPE}},
    {NLX_MESSID_BRIGHTNESS_SET, kSet, {NLX_KMGID_BRIGHTNESS}},
    {NLX_MESSID_BRIGHTNESS_GET, kGet, {NLX_KMGID_BRIGHTNESS}},
    {NLX_MESSID_CAMERA_POWER_SET, kSet, {NLX_KMGID_CAMERA_POWER}},
    {NLX_MESSID_CAMERA_POWER_GET, kGet, {NLX_KMGID_CAMERA_POWER}},
    {NLX_MESSID_HEATER_POWER_SET, kSet, {NLX_KMGID_HEATER_POWER}},
    {NLX_MESSID_HEATER_POWER_GET, kGet, {NLX_KMGID_HEATER_POWER}},
    {NLX_MESSID_VIDEO_OUTPUT_SET, kSet, {NLX_KMGID_VIDEO_OUTPUT}},
    {NLX_MESSID_VIDEO_OUTPUT_GET, kGet, {NLX_KMGID_VIDEO_OUTPUT}},
    {NLX_MESSID_WHITE_BALANCE_MODE_GET, kGet, {NLX_KMGID_WHITE_BALANCE}},
    {NLX_MESSID_NORTH_SET, kSet, {NLX_KMGID_NORTH_COMMAND}},
    {NLX_MESSID_DIRECTION_LABEL_GET, kGet, {NLX_KMGID_DIRECTION_DISPLAY}},
    {NLX_MESSID_DIRECTION_LABEL_SET, kSet, {NLX_KMGID_DIRECTION_DISPLAY}},
    {NLX_MESSID_POSITION_LABEL_GET, kGet, {NLX_KMGID_AZIMUTH_ELEVATION_DISPLAY}},
    {NLX_MESSID_POSITION_LABEL_SET, kSet, {NLX_KMGID_AZIMUTH_ELEVATION_DISPLAY}},
    {NLX_MESSID_PRESET_LABEL_GET, kGet, {NLX_KMGID_PRESET_DISPLAY}},
    {NLX_MESSID_PRESET_LABEL_SET, kSet, {NLX_KMGID_PRESET_DISPLAY}},
    {NLX_MESSID_SECTOR_LABEL_GET, kGet, {NLX_KMGID_SECTOR_DISPLAY}},
    {NLX_MESSID_SECTOR_LABEL_SET, kSet, {NLX_KMGID_SECTOR_DISPLAY}},
    {NLX_MESSID_ID_LINES_AT_TOP_SET, kSet, {NLX_KMGID_ID_LINE_DISPLAY_AT_TOP}},
    {NLX_MESSID_IMAGE_STABILIZATION_SET, kSet, {NLX_KMGID_IMAGE_STABILIZATION}},
    {NLX_MESSID_IMAGE_STABILIZATION_GET, kGet, {NLX_KMGID_IMAGE_STABILIZATION}},
    {NLX_MESSID_MAXIMUM_AGC_SET, kSet, {NLX_KMGID_MAX_AGC}},
    {NLX_MESSID_MAXIMUM_AGC_GET, kGet, {NLX_KMGID_MAX_AGC}},
    {NLX_MESSID_SHUTTER_SPEED_SET, kSet, {NLX_KMGID_SHUTTER_SPEED}},
    {NLX_MESSID_SHUTTER_SPEED_GET, kGet, {NLX_KMGID_SHUTTER_SPEED}},
    {NLX_MESSID_DAY_SHUTTER_SET, kSet, {NLX_KMGID_DAY_SHUTTER_SPEED}},
    {NLX_MESSID_DAY_SHUTTER_GET, kGet, {NLX_KMGID_DAY_SHUTTER_SPEED}},
    {NLX_MESSID_NIGHT_SHUTTER_SET, kSet, {NLX_KMGID_NIGHT_SHUTTER_SPEED}},
    {NLX_MESSID_NIGHT_SHUTTER_GET, kGet, {NLX_KMGID_NIGHT_SHUTTER_SPEED}},
    {NLX_MESSID_DAY_NIGHT_MODE_SET, kSet, {NLX_KMGID_DAY_NIGHT_MODE}},
    {NLX_MESSID_DAY_NIGHT_MODE_GET, kGet, {NLX_KMGID_DAY_NIGHT_MODE}},
    {NLX_MESSID_LOW_LIGHT_SENSITIVITY_SET, kSet, {NLX_KMGID_LOW_LIGHT_SENSITIVITY}},
    {NLX_MESSID_LOW_LIGHT_SENSITIVITY_GET, kGet, {NLX_KMGID_LOW_LIGHT_SENSITIVITY}},
    {NLX_MESSID_INTERNAL_PRESSURE_GET, kGet, {NLX_KMGID_INTERNAL_PRESSURE}},
    {NLX_MESSID_INTERNAL_TEMPERATURE_GET, kGet, {NLX_KMGID_INTERNAL_TEMPERATURE}},
    {NLX_MESSID_BASE_AMBIENT_TEMPERATURE_GET, kGet, {NLX_KMGID_BASE_TEMPERATURE}},
    {NLX_MESSID_BASE_PROCESSOR_TEMPERATURE_GET, kGet, {NLX_KMGID_BASE_CPU_THERM_TEMPERATURE}},
    {NLX_MESSID_SUPPLY_VOLTAGE_GET, kGet, {NLX_KMGID_INPUT_VOLTAGE}},
    {NLX_MESSID_POWER_GET, kGet, {NLX_KMGID_POWER_DISSIPATION}},
    {NLX_MESSID_DEVICE_TIME_GET, kGet, {NLX_KMGID_TIME_UTC}},
    {NLX_MESSID_UPTIME_GET, kGet, {NLX_KMGID_UPTIME_MS}},
    {NLX_MESSID_DEVICE_MODE_GET, kGet, {NLX_KMGID_MODE}},
    {NLX_MESSID_SERIAL_NUMBER_GET, kGet, {NLX_KMGID_SERIAL_NUMBER}},
    {NLX_MESSID_WIPER_SET, kSet, {NLX_KMGID_WIPER}},
    {NLX_MESSID_WIPER_GET, kGet, {NLX_KMGID_WIPER}},
    {NLX_MESSID_USER_COUNT_GET, kGet, {NLX_KMGID_USER_COUNT}},
    {NLX_MESSID_VIDEO_OUTPUT_FORMAT_GET, kGet, {NLX_KMGID_VIDEO_OUTPUT_FORMAT}},
    {NLX_MESSID_VIDEO_OUTPUT_FORMAT_SET, kSet, {NLX_KMGID_VIDEO_OUTPUT_FORMAT}},
    {NLX_MESSID_OSD_MENU_STATE_GET, kGet, {NLX_KMGID_ON_SCREEN_MENU_STATE}},
    {NLX_MESSID_OSD_MENU_STATE_SET, kSet, {NLX_KMGID_ON_SCREEN_MENU_STATE}},
    {NLX_MESSID_WHITE_BALANCE_GAINS_GET, kGet, {NLX_KMGID_WHITE_BALANCE_GAIN}},
    {NLX_MESSID_EXPOSURE_MODE_GET, kGet, {NLX_KMGID_EXPOSURE_MODE}},
    {NLX_MESSID_EXPOSURE_MODE_SET, kSet, {NLX_KMGID_EXPOSURE_MODE}},
    {NLX_MESSID_IRIS_POSITION_GET, kGet, {NLX_KMGID_IRIS}},
    {NLX_MESSID_GAIN_POSITION_GET, kGet, {NLX_KMGID_GAIN}},
    {NLX_MESSID_MAINTENANCE_MODE_GET, kGet, {NLX_KMGID_MAINTENANCE_MODE}},
    {NLX_MESSID_MAINTENANCE_MODE_SET, kSet, {NLX_KMGID_MAINTENANCE_MODE}},
    {NLX_MESSID_ID_LINES_GROUPED_SET, kSet, {NLX_KMGID_ID_LINE_GROUPED_WITH_DIRECTION}},
    {NLX_MESSID_STABILIZATION_DURING_PAN_TILT_GET, kGet, {NLX_KMGID_EIS_DURING_PAN_TILT}},
    {NLX_MESSID_STABILIZATION_DURING_PAN_TILT_SET, kSet, {NLX_KMGID_EIS_DURING_PAN_TILT}},
    {NLX_MESSID_CAMERA_TYPE_GET, kGet, {NLX_KMGID_BLOCK_CAMERA_TYPE}},
    {NLX_MESSID_DEFOG_MODE_GET, kGet, {NLX_KMGID_DEFOG_MODE}},
    {NLX_MESSID_DEFOG_MODE_SET, kSet, {NLX_KMGID_DEFOG_MODE}},
    {NLX_MESSID_DEFOG_AUTO_GET, kGet, {NLX_KMGID_DEFOG_AUTO}},
    {NLX_MESSID_DEFOG_AUTO_SET, kSet, {NLX_KMGID_DEFOG_AUTO}},
    {NLX_MESSID_HIGH_SENSITIVITY_GET, kGet, {NLX_KMGID_HIGH_SENSITIVITY_MODE}},
    {NLX_MESSID_HIGH_SENSITIVITY_SET, kSet, {NLX_KMGID_HIGH_SENSITIVITY_MODE}},
    {NLX_MESSID_WIDE_DYNAMIC_RANGE_GET, kGet, {NLX_KMGID_WIDE_DYNAMIC_RANGE_MODE}},
    {NLX_MESSID_WIDE_DYNAMIC_RANGE_SET, kSet, {NLX_KMGID_WIDE_DYNAMIC_RANGE_MODE}},
    {NLX_MESSID_SLOW_SHUTTER_GET, kGet, {NLX_KMGID_SLOW_SHUTTER_MODE}},
    {NLX_MESSID_SLOW_SHUTTER_SET, kSet, {NLX_KMGID_SLOW_SHUTTER_MODE}},
    {NLX_MESSID_CAMERA_SETTINGS_RESET, kSet, {NLX_KMGID_CAMERA_SETTINGS_RESET}},
    {NLX_MESSID_CAMERA_PASS_THROUGH_GET, kGet, {NLX_KMGID_CAMERA_PASS_THROUGH}},
    {NLX_MESSID_CAMERA_PASS_THROUGH_SET, kSet, {NLX_KMGID_CAMERA_PASS_THROUGH}},
    {NLX_MESSID_CAMERA_PRESET_COUNT_GET, kGet, {NLX_KMGID_CAMERA_PRESET_COUNT}},
    {NLX_MESSID_OVERLAY_COMMAND, kSet, {NLX_KMGID_CAMERA_OVERLAY_COMMAND}},
    {NLX_MESSID_OVERLAY_OFFSET_X_GET, kGet, {NLX_KMGID_CAMERA_OVERLAY_OFFSET_X}},
    {NLX_MESSID_OVERLAY_OFFSET_Y_GET, kGet, {NLX_KMGID_CAMERA_OVERLAY_OFFSET_Y}},
    {NLX_MESSID_OVERLAY_RETICLE_GET, kGet, {NLX_KMGID_CAMERA_OVERLAY_RETICLE}},
    {NLX_MESSID_OVERLAY_RETICLE_SET, kSet, {NLX_KMGID_CAMERA_OVERLAY_RETICLE}},
    {NLX_MESSID_EXPOSURE_COMPENSATION_GET, kGet, {NLX_KMGID_EXPOSURE_COMPENSATION}},
    {NLX_MESSID_EXPOSURE_COMPENSATION_MODE_GET, kGet, {NLX_KMGID_EXPOSURE_COMPENSATION_MODE}},
    {NLX_MESSID_BACKLIGHT_COMPENSATION_MODE_GET, kGet, {NLX_KMGID_BACKLIGHT_COMPENSATION_MODE}},
    {NLX_MESSID_IR_CUT_THRESHOLD_GET, kGet, {NLX_KMGID_IR_CUT_FILTER_THRESHOLD}},
    {NLX_MESSID_IR_CUT_THRESHOLD_SET, kSet, {NLX_KMGID_IR_CUT_FILTER_THRESHOLD}},
    {NLX_MESSID_CONTRAST_SET, kSet, {NLX_KMGID_CONTRAST_POSITION}},
    {NLX_MESSID_CONTRAST_GET, kGet, {NLX_KMGID_CONTRAST_POSITION}},
    {NLX_MESSID_DIGITAL_SHARPNESS_GET, kGet, {NLX_KMGID_DIGITAL_SHARPNESS}},
    {NLX_MESSID_DIGITAL_SHARPNESS_SET, kSet, {NLX_KMGID_DIGITAL_SHARPNESS}},
    {NLX_MESSID_BASE_ACCELEROMETER_X_GET, kGet, {NLX_KMGID_BASE_ACCELEROMETER_X}},
    {NLX_MESSID_BASE_ACCELEROMETER_Y_GET, kGet, {NLX_KMGID_BASE_ACCELEROMETER_Y}},
    {NLX_MESSID_BASE_ACCELEROMETER_Z_GET, kGet, {NLX_KMGID_BASE_ACCELEROMETER_Z}},
    {NLX_MESSID_TUBE_ACCELEROMETER_X_GET, kGet, {NLX_KMGID_TUBE_ACCELEROMETER_X}},
    {NLX_MESSID_TUBE_ACCELEROMETER_Y_GET, kGet, {NLX_KMGID_TUBE_ACCELEROMETER_Y}},
    {NLX_MESSID_TUBE_ACCELEROMETER_Z_GET, kGet, {NLX_KMGID_TUBE_ACCELEROMETER_Z}},
    {NLX_MESSID_GYROSCOPE_X_GET, kGet, {NLX_KMGID_GYROSCOPE_X}},
    {NLX_MESSID_GYROSCOPE_Y_GET, kGet, {NLX_KMGID_GYROSCOPE_Y}},
    {NLX_MESSID_GYROSCOPE_Z_GET, kGet, {NLX_KMGID_GYROSCOPE_Z}},
    {NLX_MESSID_MAGNETOMETER_X_GET, kGet, {NLX_KMGID_MAGNETOMETER_X}},
    {NLX_MESSID_MAGNETOMETER_Y_GET, kGet, {NLX_KMGID_MAGNETOMETER_Y}},
    {NLX_MESSID_MAGNETOMETER_Z_GET, kGet, {NLX_KMGID_MAGNETOMETER_Z}},
    {NLX_MESSID_BASE_HUMIDITY_GET, kGet, {NLX_KMGID_BASE_HUMIDITY}},
    {NLX_MESSID_TUBE_HUMIDITY_GET, kGet, {NLX_KMGID_TUBE_HUMIDITY}},
    {NLX_MESSID_BOOT_MODE_GET, kGet, {NLX_KMGID_BOOT_MODE_OPTION}},
    {NLX_MESSID_BOOT_MODE_SET, kSet, {NLX_KMGID_BOOT_MODE_OPTION}},
    {NLX_MESSID_INVERT_FLIP_GET, kGet, {NLX_KMGID_INVERT_FLIP}},
    {NLX_MESSID_INVERT_FLIP_SET, kSet, {NLX_KMGID_INVERT_FLIP}},
    {NLX_MESSID_IDLE_ACTION_GET, kGet, {NLX_KMGID_CAMERA_IDLE_ACTION}},
    {NLX_MESSID_IDLE_ACTION_SET, kSet, {NLX_KMGID_CAMERA_IDLE_ACTION}},
    {NLX_MESSID_IDLE_TIMEOUT_GET, kGet, {NLX_KMGID_CAMERA_IDLE_TIMEOUT}},
    {NLX_MESSID_IDLE_TIMEOUT_SET, kSet, {NLX_KMGID_CAMERA_IDLE_TIMEOUT}},
    {NLX_MESSID_IDLE_INDEX_GET, kGet, {NLX_KMGID_CAMERA_IDLE_INDEX}},
    {NLX_MESSID_IDLE_INDEX_SET, kSet, {NLX_KMGID_CAMERA_IDLE_INDEX}},
    {NLX_MESSID_IDLE_STATE_GET, kGet, {NLX_KMGID_CAMERA_IDLE_STATE}},
    {NLX_MESSID_IDLE_TIME_GET, kGet, {NLX_KMGID_CAMERA_IDLE_TIME}},
    {NLX_MESSID_PAN_TILT_SPEED_MODE_GET, kGet, {NLX_KMGID_PAN_TILT_SPEED_MODE}},
    {NLX_MESSID_PAN_TILT_SPEED_MODE_SET, kSet, {NLX_KMGID_PAN_TILT_SPEED_MODE}},
    {NLX_MESSID_TILT_LIMIT_MODE_GET, kGet, {NLX_KMGID_TILT_LIMIT_MODE}},
    {NLX_MESSID_TILT_LIMIT_MODE_SET, kSet, {NLX_KMGID_TILT_LIMIT_MODE}},
    {NLX_MESSID_PRESET_VIDEO_MODE_GET, kGet, {NLX_KMGID_PRESET_VIDEO_MODE}},
    {NLX_MESSID_PRESET_VIDEO_MODE_SET, kSet, {NLX_KMGID_PRESET_VIDEO_MODE}},
    {NLX_MESSID_DIAGNOSTICS_RUN, kSet, {NLX_KMGID_DIAGNOSTICS_RUN}},
    {NLX_MESSID_DIAGNOSTICS_RUN_STATE_GET, kGet, {NLX_KMGID_DIAGNOSTICS_RUN}},
    {NLX_MESSID_DIAGNOSTICS_STATUS_GET, kGet, {NLX_KMGID_DIAGNOSTICS_STATUS_OVERALL}},
    {NLX_MESSID_SAVED_LOG_OPTIONS_GET, kGet, {NLX_KMGID_SAVED_LOG_OPTIONS}},
    {NLX_MESSID_HARDWARE_OPTIONS_GET, kGet, {NLX_KMGID_HARDWARE_OPTIONS}},
    {NLX_MESSID_SENSOR_LOG_ENABLED_GET, kGet, {NLX_KMGID_SAVED_SENSORLOG_ENABLED}},
    {NLX_MESSID_SENSOR_LOG_ENABLED_SET, kSet, {NLX_KMGID_SAVED_SENSORLOG_ENABLED}},
    {NLX_MESSID_SENSOR_LOG_FLAGS_GET, kGet, {NLX_KMGID_SAVED_SENSORLOG_FLAGS}},
    {NLX_MESSID_SENSOR_LOG_FLAGS_SET, kSet, {NLX_KMGID_SAVED_SENSORLOG_FLAGS}},
    {NLX_MESSID_SENSOR_LOG_FREQUENCY_UNITS_GET, kGet, {NLX_KMGID_SAVED_SENSORLOG_FREQUENCYUNITS}},
    {NLX_MESSID_SENSOR_LOG_FREQUENCY_UNITS_SET, kSet, {NLX_KMGID_SAVED_SENSORLOG_FREQUENCYUNITS}},
    {NLX_MESSID_SENSOR_LOG_FREQUENCY_VALUE_GET, kGet, {NLX_KMGID_SAVED_SENSORLOG_FREQUENCYVALUE}},
    {NLX_MESSID_SENSOR_LOG_FREQUENCY_VALUE_SET, kSet, {NLX_KMGID_SAVED_SENSORLOG_FREQUENCYVALUE}},
};
// clang-format on

// The other identifiers served by a row.
// clang-format off
const Row kOther[] = {
    {NLX_MESSID_PAN_RANGE_GET, kGet, {NLX_KMGID_PAN_RANGE_MIN, NLX_KMGID_PAN_RANGE_MAX}},
    {NLX_MESSID_TILT_RANGE_GET, kGet, {NLX_KMGID_TILT_RANGE_MIN, NLX_KMGID_TILT_RANGE_MAX}},
    {NLX_MESSID_ZOOM_RANGE_GET, kGet, {NLX_KMGID_ZOOM_RANGE_MIN, NLX_KMGID_ZOOM_RANGE_MAX}},
    {NLX_MESSID_BRIGHTNESS_RANGE_GET, kGet, {NLX_KMGID_BRIGHTNESS_RANGE_MIN, NLX_KMGID_BRIGHTNESS_RANGE_MAX}},
    {NLX_MESSID_PRESSURE_LIMITS_GET, kGet, {NLX_KMGID_INTERNAL_PRESSURE_THRESHOLD_MIN, NLX_KMGID_INTERNAL_PRESSURE_THRESHOLD_MAX}},
    {NLX_MESSID_TEMPERATURE_LIMITS_GET, kGet, {NLX_KMGID_INTERNAL_TEMPERATURE_THRESHOLD_MIN, NLX_KMGID_INTERNAL_TEMPERATURE_THRESHOLD_MAX}},
    {NLX_MESSID_RED_GAIN_RANGE_GET, kGet, {NLX_KMGID_WHITE_BALANCE_GAIN_RANGE_RED_MIN, NLX_KMGID_WHITE_BALANCE_GAIN_RANGE_RED_MAX}},
    {NLX_MESSID_BLUE_GAIN_RANGE_GET, kGet, {NLX_KMGID_WHITE_BALANCE_GAIN_RANGE_BLUE_MIN, NLX_KMGID_WHITE_BALANCE_GAIN_RANGE_BLUE_MAX}},
    {NLX_MESSID_CAMERA_INTERFACE_VERSION_GET, kGet, {NLX_KMGID_CAMERA_INTERFACE_TYPE, NLX_KMGID_CAMERA_INTERFACE_SOFTWARE_VERSION}},
    {NLX_MESSID_INTERNAL_CAMERA_VERSION_GET, kGet, {NLX_KMGID_BLOCK_CAMERA_VENDOR, NLX_KMGID_BLOCK_CAMERA_MODEL, NLX_KMGID_BLOCK_CAMERA_SOFTWARE_VERSION}},
    {NLX_MESSID_ID_LINE_COUNT_GET, kGet, {NLX_KMGID_ID_LINE_COUNT}},
    {NLX_MESSID_ID_LINES_AT_TOP_GET, kGet, {NLX_KMGID_ID_LINE_DISPLAY_AT_TOP}},
    {NLX_MESSID_ID_LINES_GROUPED_GET, kGet, {NLX_KMGID_ID_LINE_GROUPED_WITH_DIRECTION}},
    {NLX_MESSID_KVX_MODE_ID_GET, kGet, {NLX_KMGID_MODE_UBOOT}},
    {NLX_MESSID_PRESSURE_LIMITS_SET, kSet, {NLX_KMGID_INTERNAL_PRESSURE_THRESHOLD_MIN, NLX_KMGID_INTERNAL_PRESSURE_THRESHOLD_MAX}},
    {NLX_MESSID_TEMPERATURE_LIMITS_SET, kSet, {NLX_KMGID_INTERNAL_TEMPERATURE_THRESHOLD_MIN, NLX_KMGID_INTERNAL_TEMPERATURE_THRESHOLD_MAX}},
    {NLX_MESSID_PRESET_GOTO, kSetIndexedOne, {NLX_KMGID_PRESET_INDEX_GOTO}},
    {NLX_MESSID_TOUR_START, kSetIndexedOne, {NLX_KMGID_TOUR_INDEX_START}},
    {NLX_MESSID_TOUR_STOP, kSetIndexedOne, {NLX_KMGID_TOUR_INDEX_STOP}},
    {NLX_MESSID_ZONE_DELETE, kSetIndexedOne, {NLX_KMGID_ZONE_SECTOR_INDEX_DELETE}},
    {NLX_MESSID_ZONE_LEFT_LIMIT_SET, kSetIndexedOne, {NLX_KMGID_ZONE_SECTOR_INDEX_LEFT_LIMIT}},
    {NLX_MESSID_ZONE_RIGHT_LIMIT_SET, kSetIndexedOne, {NLX_KMGID_ZONE_SECTOR_INDEX_RIGHT_LIMIT}},
    {NLX_MESSID_CAMERA_PRESET_SAVE, kSetIndexedOne, {NLX_KMGID_CAMERA_PRESET_INDEX_SAVE}},
    {NLX_MESSID_CAMERA_PRESET_RECALL, kSetIndexedOne, {NLX_KMGID_CAMERA_PRESET_INDEX_LOAD}},
    {NLX_MESSID_CAMERA_PRESET_RESET, kSetIndexedOne, {NLX_KMGID_CAMERA_PRESET_INDEX_RESET}},
    {NLX_MESSID_PRESET_NAME_GET, kGetIndexed, {NLX_KMGID_PRESET_INDEX_NAME}},
    {NLX_MESSID_TOUR_GET, kGetIndexed, {NLX_KMGID_TOUR_INDEX_DATA}},
    {NLX_MESSID_ZONE_NAME_GET, kGetIndexed, {NLX_KMGID_ZONE_SECTOR_INDEX_TEXT}},
    {NLX_MESSID_ID_LINE_TEXT_GET, kGetIndexed, {NLX_KMGID_ID_LINE_INDEX_TEXT}},
    {NLX_MESSID_ID_LINE_ENABLE_GET, kGetIndexed, {NLX_KMGID_ID_LINE_INDEX_ENABLED}},
    {NLX_MESSID_ID_LINE_BLINK_GET, kGetIndexed, {NLX_KMGID_ID_LINE_INDEX_BLINK}},
    {NLX_MESSID_ID_LINE_BLINK_CAPABLE_GET, kGetIndexed, {NLX_KMGID_ID_LINE_INDEX_BLINK_CAPABLE}},
    {NLX_MESSID_USER_NAME_GET, kGetIndexed, {NLX_KMGID_USER_NAME_INDEXED}},
    {NLX_MESSID_USER_PASSWORD_GET, kGetIndexed, {NLX_KMGID_USER_PASSWORD_INDEXED}},
    {NLX_MESSID_USER_ACCESS_LEVEL_GET, kGetIndexed, {NLX_KMGID_USER_ACCESS_LEVEL_INDEXED}},
    {NLX_MESSID_USER_REALM_GET, kGetIndexed, {NLX_KMGID_USER_AUTH_REALM_INDEXED}},
    {NLX_MESSID_PRIVACY_ZONE_ENABLE_SET, kSetIndexed, {NLX_KMGID_ZONE_SECTOR_INDEX_VIDEO_ENABLED}},
    {NLX_MESSID_SECTOR_ENABLE_SET, kSetIndexed, {NLX_KMGID_ZONE_SECTOR_INDEX_TEXT_ENABLED}},
    {NLX_MESSID_ID_LINE_ENABLE_SET, kSetIndexed, {NLX_KMGID_ID_LINE_INDEX_ENABLED}},
    {NLX_MESSID_ID_LINE_BLINK_SET, kSetIndexed, {NLX_KMGID_ID_LINE_INDEX_BLINK}},
    {NLX_MESSID_SAVED_LOG_OPTIONS_SET, kSetIndexed, {NLX_KMGID_SAVED_LOG_OPTION_INDEXED_BIT_VALUE}},
    {NLX_MESSID_HARDWARE_OPTIONS_SET, kSetIndexed, {NLX_KMGID_HARDWARE_OPTION_INDEXED_BIT_VALUE}},
    {NLX_MESSID_SENSOR_LOG_FLAG_SET, kSetIndexed, {NLX_KMGID_SAVED_SENSORLOG_FLAG_INDEXED_BIT_VALUE}},
    {NLX_MESSID_PRESET_NAME_SET, kTextIndexed, {NLX_KMGID_PRESET_INDEX_NAME}},
    {NLX_MESSID_ZONE_NAME_SET, kTextIndexed, {NLX_KMGID_ZONE_SECTOR_INDEX_TEXT}},
    {NLX_MESSID_ID_LINE_TEXT_SET, kTextIndexed, {NLX_KMGID_ID_LINE_INDEX_TEXT}},
    {NLX_MESSID_DEVICE_TIME_SET, kText, {NLX_KMGID_TIME_UTC}},
    {NLX_MESSID_SERIAL_NUMBER_SET, kText, {NLX_KMGID_SERIAL_NUMBER}},
    {NLX_MESSID_MOTOR_POWER_TOGGLE, kSetZero, {NLX_KMGID_MOTOR_POWER_TOGGLE}},
};
// clang-format on

// The row of an identifier, the plain table's before the other's. Asked for
// every request, so the rows are indexed once.
const Row* FindRow(int32_t messageId) {
    static const std::unordered_map<int32_t, const Row*> kIndex = [] {
        std::unordered_map<int32_t, const Row*> index;
        for (const Row& row : kPlain) index.emplace(row.messageId, &row);
        for (const Row& row : kOther) index.emplace(row.messageId, &row);
        return index;
    }();
    const auto found = kIndex.find(messageId);
    return found == kIndex.end() ? nullptr : found->second;
}

// The on-screen menu keys of 245 and 246; other values pass unchanged.
int32_t MenuKeyId(int32_t key) {
    static const uint32_t kKeys[] = {
        NLX_KMGID_ON_SCREEN_MENU_MOVE_LEFT,  NLX_KMGID_ON_SCREEN_MENU_MOVE_RIGHT,
        NLX_KMGID_ON_SCREEN_MENU_MOVE_UP,    NLX_KMGID_ON_SCREEN_MENU_MOVE_DOWN,
        NLX_KMGID_ON_SCREEN_MENU_MOVE_ENTER, NLX_KMGID_ON_SCREEN_MENU_MOVE_ESCAPE};
    return key >= 0 && key < 6 ? static_cast<int32_t>(kKeys[key]) : key;
}

// ---------------------------------------------------------------- positions

// The ids of one axis: stop/continuous, seek speed, relative, absolute,
// nudge (0 where the axis has none).
struct AxisIds {
    uint32_t speed;
    uint32_t seekSpeed;
    uint32_t delta;
    uint32_t absolute;
    uint32_t nudge;
    bool seekOnlyWhenMoving;  // absolute: the seek speed only for a non-zero speed
    const wchar_t* name;
};

// clang-format off
const AxisIds kAxes[NLX_AXIS_COUNT] = {
    {NLX_KMGID_PAN_SPEED, NLX_KMGID_PAN_SEEK_SPEED, NLX_KMGID_PAN_DELTA, NLX_KMGID_PAN, NLX_KMGID_PAN_NUDGE, false, L"pan"},
    {NLX_KMGID_TILT_SPEED, NLX_KMGID_TILT_SEEK_SPEED, NLX_KMGID_TILT_DELTA, NLX_KMGID_TILT, NLX_KMGID_TILT_NUDGE, false, L"tilt"},
    {NLX_KMGID_ZOOM_SPEED, NLX_KMGID_ZOOM_SEEK_SPEED, NLX_KMGID_ZOOM, NLX_KMGID_ZOOM, NLX_KMGID_ZOOM_NUDGE, false, L"zoom"},
    {NLX_KMGID_FOCUS_SPEED, NLX_KMGID_FOCUS_SEEK_SPEED, NLX_KMGID_FOCUS, NLX_KMGID_FOCUS, 0, false, L"focus"},
    {NLX_KMGID_IRIS_SPEED, NLX_KMGID_IRIS_SEEK_SPEED, NLX_KMGID_IRIS, NLX_KMGID_IRIS, 0, false, L"iris"},
    {0, 0, 0, 0, 0, false, nullptr},  // axis 5 is not served
    {NLX_KMGID_GAIN_SPEED, NLX_KMGID_GAIN_SEEK_SPEED, NLX_KMGID_GAIN, NLX_KMGID_GAIN, 0, false, L"gain"},
    {NLX_KMGID_EXPOSURE_COMPENSATION_SPEED, NLX_KMGID_EXPOSURE_COMPENSATION_SEEK_SPEED, NLX_KMGID_EXPOSURE_COMPENSATION_DELTA, NLX_KMGID_EXPOSURE_COMPENSATION, NLX_KMGID_EXPOSURE_COMPENSATION_NUDGE, false, L"exposure compensation"},
    {NLX_KMGID_BRIGHTNESS_SPEED, NLX_KMGID_BRIGHTNESS_SEEK_SPEED, NLX_KMGID_BRIGHTNESS_DELTA, NLX_KMGID_BRIGHTNESS, NLX_KMGID_BRIGHTNESS_NUDGE, true, L"brightness"},
    {NLX_KMGID_CONTRAST_SPEED, NLX_KMGID_CONTRAST_SEEK_SPEED, NLX_KMGID_CONTRAST_DELTA, NLX_KMGID_CONTRAST_POSITION, NLX_KMGID_CONTRAST_NUDGE, true, L"contrast"},
};
// clang-format on

constexpr int32_t kUnservedAxis = 5;

int32_t ScaledSpeed(int32_t v) {
    return NLX_ScaleMagnitude(v, 65535, 500);
}

// The continuous zoom keeps a slow non-zero speed moving.
int32_t ZoomSpeed(int32_t v) {
    int32_t z = NLX_MapRange(v, -65535, 65535, -500, 500);
    if (v != 0 && z == 0)
        z = v > 0 ? 1 : -1;
    return z;
}

using Fields = std::vector<std::pair<uint32_t, int32_t>>;

void AddAxisFields(int32_t axis, const NLX_AxisCommandList::Entry& g, Fields& fields) {
    const AxisIds& ids = kAxes[axis];
    const int32_t v = g.speed;
    switch (g.command) {
        case NLX_AXIS_CMD_STOP:
            fields.emplace_back(ids.speed, 0);
            return;
        case NLX_AXIS_CMD_MOVE_BY:
            fields.emplace_back(ids.seekSpeed, ScaledSpeed(v));
            fields.emplace_back(ids.delta, g.value);
            return;
        case NLX_AXIS_CMD_MOVE_TO:
            if (!ids.seekOnlyWhenMoving || v != 0)
                fields.emplace_back(ids.seekSpeed, ScaledSpeed(v));
            fields.emplace_back(ids.absolute, g.value);
            return;
        case NLX_AXIS_CMD_MOVE_AT:
            fields.emplace_back(ids.speed, axis == 2 ? ZoomSpeed(v) : ScaledSpeed(v));
            return;
        case NLX_AXIS_CMD_STEP:
            if (ids.nudge != 0) {
                fields.emplace_back(ids.nudge, v >= 0 ? g.value : -g.value);
                return;
            }
            break;
        default:
            break;
    }
    NLX_LOG(NLX_LOG_ERROR, L"Kvx - Unhandled %S position command %d", std::wstring(ids.name),
            g.command);
}

}  // namespace

// ---------------------------------------------------------------- builders

NLX_Status NLX_MessageKvx::BuildGetRequestIds(std::initializer_list<uint32_t> ids) {
    std::vector<uint32_t> list(ids);
    return Traced(BuildGetRequest(static_cast<uint32_t>(list.size()), list.data()));
}

NLX_Status NLX_MessageKvx::BuildGetRequest(uint32_t count, const uint32_t* ids) {
    NLX_Status status = SetRequestArgsUInt(count, ids);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return Traced(BuildGetRequestFromArgs());
}

NLX_Status NLX_MessageKvx::BuildGetRequestFromArgs() {
    std::vector<uint32_t> ids(GetRequestArgCount());
    for (size_t i = 0; i < ids.size(); ++i) {
        NLX_Status status = GetRequestArgUInt(i, ids[i]);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    }
    return Traced(WriteGetRequest(ids));
}

NLX_Status NLX_MessageKvx::WriteGetRequest(const std::vector<uint32_t>& ids) {
    NLX_Status status = WriteHeader();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    NLX_MessagePhysicalFormat cursor = Cursor();
    status = cursor.WriteVarUint(NLX_KVX_GET_REQUEST);
    if (status == NLX_STATUS_OK)
        status = cursor.WriteVarUint(static_cast<uint32_t>(ids.size()));
    TraceText() << L"<GetRequest><" << ids.size() << L'>';
    for (size_t i = 0; i < ids.size() && status == NLX_STATUS_OK; ++i) {
        status = cursor.WriteVarUint(ids[i]);
        if (m_traceFields)
            TraceText() << L'<' << NLX_KvxGetIdName(ids[i]) << L'>';
    }
    return Traced(status);
}

NLX_Status NLX_MessageKvx::BuildSetRequestInts(
    std::initializer_list<std::pair<uint32_t, int32_t>> fields) {
    NLX_Status status = WriteSetRequestStart(static_cast<uint32_t>(fields.size()));
    for (auto it = fields.begin(); it != fields.end() && status == NLX_STATUS_OK; ++it)
        status = WriteIntField(it->first, it->second);
    return Traced(status);
}

NLX_Status NLX_MessageKvx::BuildPositionRequest() {
    NLX_AxisCommandList list;
    NLX_Status status = list.Read(*this);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if (list.Has(kUnservedAxis))
        return NLX_FAIL(NLX_STATUS_NOT_IMPLEMENTED);
    // The list holds one command per axis, so a request has at most 20
    // fields, well below the frame's limit of 100.
    Fields fields;
    for (int32_t axis = 0; axis < NLX_AXIS_COUNT; ++axis) {
        if (!list.Has(axis))
            continue;
        const NLX_AxisCommandList::Entry& entry = list.Get(axis);
        if (entry.command == NLX_AXIS_CMD_NONE) {
            NLX_LOG(NLX_LOG_ERROR, L"Kvx - Unhandled %S position command %d",
                    std::wstring(kAxes[axis].name), entry.command);
            continue;
        }
        AddAxisFields(axis, entry, fields);
    }
    status = WriteSetRequestStart(static_cast<uint32_t>(fields.size()));
    for (size_t i = 0; i < fields.size() && status == NLX_STATUS_OK; ++i)
        status = WriteIntField(fields[i].first, fields[i].second);
    return Traced(status);
}

NLX_Status NLX_MessageKvx::BuildPresetSave() {
    int32_t preset = 0;
    NLX_Status status = GetRequestArgInt(0, preset);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    const uint32_t save = NLX_KvxMakeId(NLX_KMGID_PRESET_INDEX_SAVE, static_cast<uint32_t>(preset));
    if (GetRequestArgCount() < 2)
        return Traced(BuildSetRequestInts({{save, 1}}));
    std::wstring name;
    if ((status = GetRequestString(1, name)) != NLX_STATUS_OK)
        return NLX_FAIL(status);
    status = WriteSetRequestStart(2);
    if (status == NLX_STATUS_OK)
        status = WriteIntField(save, preset);
    if (status == NLX_STATUS_OK)
        status = WriteStringField(
            NLX_KvxMakeId(NLX_KMGID_PRESET_INDEX_NAME, static_cast<uint32_t>(preset)), name);
    return Traced(status);
}

NLX_Status NLX_MessageKvx::BuildTourData() {
    int32_t tour = 0;
    NLX_Status status = GetRequestArgInt(0, tour);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    const size_t count = GetRequestArgCount();
    if ((count - 1) % 2 != 0)
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    std::string bytes;
    for (size_t i = 1; i < count; ++i) {
        int32_t v = 0;
        if ((status = GetRequestArgInt(i, v)) != NLX_STATUS_OK)
            return NLX_FAIL(status);
        bytes.push_back(static_cast<char>(v & 0xFF));
    }
    status = WriteSetRequestStart(1);
    if (status == NLX_STATUS_OK)
        status = WriteBytesField(
            NLX_KvxMakeId(NLX_KMGID_TOUR_INDEX_DATA, static_cast<uint32_t>(tour)), bytes);
    return Traced(status);
}

NLX_Status NLX_MessageKvx::BuildGenericSet() {
    const size_t pairs = GetRequestArgCount() / 2;
    NLX_Status status = WriteSetRequestStart(static_cast<uint32_t>(pairs));
    for (size_t i = 0; status == NLX_STATUS_OK && i < GetRequestArgCount(); i += 2) {
        uint32_t id = 0;
        NLX_Variant value;
        if ((status = GetRequestArgUInt(i, id)) != NLX_STATUS_OK ||
            (status = GetRequestArg(i + 1, value)) != NLX_STATUS_OK)
            return NLX_FAIL(status);
        int32_t number = 0;
        std::string bytes;
        std::wstring text;
        switch (value.GetType()) {
            case NLX_VARIANT_INT32:
            case NLX_VARIANT_UINT32:
                value.GetInteger(number);
                status = WriteIntField(id, number);
                break;
            case NLX_VARIANT_OCTET_STRING:
                value.GetOctetString(bytes);
                status = WriteBytesField(id, bytes);
                break;
            case NLX_VARIANT_STRING_UNICODE:
                value.GetUnicodeString(text);
                status = WriteStringField(id, text);
                break;
            default:
                NLX_LOG(NLX_LOG_ERROR, L"MessageKvx - Unhandled send arg type: %d",
                        value.GetType());
                return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
        }
    }
    return Traced(status);
}

// 290, 292 and 297: the header goes out before the argument is looked at.
NLX_Status NLX_MessageKvx::BuildChoiceSet(int32_t messageId) {
    int32_t choice = 0;
    NLX_Status status = GetRequestArgInt(0, choice);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if ((status = WriteSetRequestStart(1)) != NLX_STATUS_OK)
        return NLX_FAIL(status);
    uint32_t id = 0;
    int32_t value = 0;
    if (messageId == NLX_MESSID_EXPOSURE_COMPENSATION_MODE_SET) {
        static const std::pair<uint32_t, int32_t> kChoices[] = {
            {NLX_KMGID_EXPOSURE_COMPENSATION_MODE, 0},
            {NLX_KMGID_EXPOSURE_COMPENSATION_MODE, 1},
            {NLX_KMGID_EXPOSURE_COMPENSATION_NUDGE, 1},
            {NLX_KMGID_EXPOSURE_COMPENSATION_NUDGE, -1},
            {NLX_KMGID_EXPOSURE_COMPENSATION_RESET, 0}};
        if (choice < 0 || choice > 4) {
            NLX_LOG(NLX_LOG_ERROR, L"KVX - Unknown exposure compensation mode %d", choice);
            return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
        }
        std::tie(id, value) = kChoices[choice];
    } else if (messageId == NLX_MESSID_BACKLIGHT_COMPENSATION_MODE_SET) {
        if (choice < 0 || choice > 1) {
            NLX_LOG(NLX_LOG_ERROR, L"KVX - Unknown backlight compensation mode %d", choice);
            return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
        }
        id = NLX_KMGID_BACKLIGHT_COMPENSATION_MODE;
        value = choice;
    } else {
        static const std::pair<uint32_t, int32_t> kChoices[] = {{NLX_KMGID_CONTRAST_NUDGE, 1},
                                                                {NLX_KMGID_CONTRAST_NUDGE, -1},
                                                                {NLX_KMGID_CONTRAST_RESET, 0}};
        if (choice < 0 || choice > 2) {
            NLX_LOG(NLX_LOG_ERROR, L"KVX - Unknown contrast command %d", choice);
            return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
        }
        std::tie(id, value) = kChoices[choice];
    }
    return Traced(WriteIntField(id, value));
}

// ---------------------------------------------------------------- dispatch

NLX_Status NLX_MessageKvx::GenerateRawSendBuffer() {
    bool handled = false;
    NLX_Status status = GenerateFromTables(handled);
    if (!handled)
        status = GenerateSpecial(handled);
    if (handled)
        return Traced(status);
    const int32_t id = GetMessageId();
    ClearRawBuffer();
    NLX_LOG(NLX_LOG_ERROR,
            L"NLX_MessageKvx::GenerateRawSendBuffer does not recognize NLX_MESSID_0x%04X  %d", id,
            id);
    return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
}

NLX_Status NLX_MessageKvx::GenerateFromTables(bool& handled) {
    const int32_t messageId = GetMessageId();
    const Row* row = FindRow(messageId);
    handled = row != nullptr;
    if (!row)
        return NLX_STATUS_OK;
    const std::vector<uint32_t> ids(row->ids);
    int32_t index = 0;
    int32_t value = 0;
    std::wstring text;
    NLX_Status status = NLX_STATUS_OK;
    switch (row->form) {
        case kGet:
            return Traced(WriteGetRequest(ids));
        case kSet: {
            std::vector<int32_t> values(ids.size());
            for (size_t i = 0; i < ids.size(); ++i)
                if ((status = GetRequestArgInt(i, values[i])) != NLX_STATUS_OK)
                    return NLX_FAIL(status);
            status = WriteSetRequestStart(static_cast<uint32_t>(ids.size()));
            for (size_t i = 0; i < ids.size() && status == NLX_STATUS_OK; ++i)
                status = WriteIntField(ids[i], values[i]);
            return Traced(status);
        }
        case kSetZero:
            return Traced(BuildSetRequestInts({{ids[0], 0}}));
        case kText:
            if ((status = GetRequestString(0, text)) != NLX_STATUS_OK)
                return NLX_FAIL(status);
            if ((status = WriteSetRequestStart(1)) != NLX_STATUS_OK)
                return NLX_FAIL(status);
            return Traced(WriteStringField(ids[0], text));
        default:
            break;
    }
    // The indexed forms: the item index is argument 0 (the response's
    // normalisation reads it again).
    if ((status = GetRequestArgInt(0, index)) != NLX_STATUS_OK)
        return NLX_FAIL(status);
    const uint32_t packed = NLX_KvxMakeId(ids[0], static_cast<uint32_t>(index));
    switch (row->form) {
        case kGetIndexed:
            return Traced(WriteGetRequest({packed}));
        case kSetIndexedOne:
            return Traced(BuildSetRequestInts({{packed, 1}}));
        case kSetIndexed:
            if ((status = GetRequestArgInt(1, value)) != NLX_STATUS_OK)
                return NLX_FAIL(status);
            return Traced(BuildSetRequestInts({{packed, value}}));
        default:  // kTextIndexed
            if ((status = GetRequestString(1, text)) != NLX_STATUS_OK)
                return NLX_FAIL(status);
            if ((status = WriteSetRequestStart(1)) != NLX_STATUS_OK)
                return NLX_FAIL(status);
            return Traced(WriteStringField(packed, text));
    }
}

NLX_Status NLX_MessageKvx::GenerateSpecial(bool& handled) {
    handled = true;
    const int32_t messageId = GetMessageId();
    int32_t a = 0;
    int32_t b = 0;
    NLX_Status status = NLX_STATUS_OK;
    auto arg = [&](size_t i, int32_t& out) {
        status = GetRequestArgInt(i, out);
        return status == NLX_STATUS_OK;
    };
    switch (messageId) {
        case NLX_MESSID_PRESET_SAVE:
            return Traced(BuildPresetSave());
        case NLX_MESSID_TOUR_SET:
            return Traced(BuildTourData());
        case NLX_MESSID_WHITE_BALANCE_MODE_SET:
            // The mode travels in the upper 16 bits.
            if (!arg(0, a))
                return NLX_FAIL(status);
            return Traced(BuildSetRequestInts(
                {{NLX_KMGID_WHITE_BALANCE, static_cast<int32_t>(static_cast<uint32_t>(a) << 16)}}));
        case NLX_MESSID_WHITE_BALANCE_GAIN_SET:
            // Two gains in one value: argument 0 above, argument 1 below.
            if (!arg(0, a) || !arg(1, b))
                return NLX_FAIL(status);
            return Traced(
                BuildSetRequestInts({{NLX_KMGID_WHITE_BALANCE_GAIN,
                                      static_cast<int32_t>((static_cast<uint32_t>(a) << 16) +
                                                           (static_cast<uint32_t>(b) & 0xFFFF))}}));
        case NLX_MESSID_ZOOM_SPEED_SET:
            if (!arg(0, a))
                return NLX_FAIL(status);
            return Traced(BuildSetRequestInts(
                {{NLX_KMGID_ZOOM_SPEED_DEFAULT, NLX_MapRange(a, 0, 65535, 0, 500)}}));
        case NLX_MESSID_REFRESH: {
            const NLX_MessageDevice* device = GetDevice();
            if (!device || !device->IsFeatureSupported(87))
                return Traced(WriteGetRequest({NLX_KMGID_REFRESH_STATE}));
            if (!arg(0, a))
                return NLX_FAIL(status);
            return Traced(BuildSetRequestInts({{NLX_KMGID_REFRESH_STATE, a}}));
        }
        case NLX_MESSID_OSD_MENU_COMMAND:
            if (!arg(0, a))
                return NLX_FAIL(status);
            return Traced(BuildSetRequestInts({{static_cast<uint32_t>(MenuKeyId(a)), 0}}));
        case NLX_MESSID_OSD_MENU_CHARACTER:
            if (!arg(0, a))
                return NLX_FAIL(status);
            return Traced(
                BuildSetRequestInts({{NLX_KMGID_ON_SCREEN_MENU_CHARACTER, MenuKeyId(a)}}));
        case NLX_MESSID_EXPOSURE_COMPENSATION_MODE_SET:
        case NLX_MESSID_BACKLIGHT_COMPENSATION_MODE_SET:
        case NLX_MESSID_CONTRAST_COMMAND:
            return Traced(BuildChoiceSet(messageId));
        case NLX_MESSID_KVX_PROPERTY_LIST_GET:
            return Traced(BuildGetRequestFromArgs());
        case NLX_MESSID_KVX_PROPERTIES_SET:
            return Traced(BuildGenericSet());
        case NLX_MESSID_POSITION_LIST_SET:
        case NLX_MESSID_KVX_POSITIONS_SET:
            return Traced(BuildPositionRequest());
        case NLX_MESSID_KVX_RAW:
        case NLX_MESSID_KVX_CAN_RAW:
            return NLX_STATUS_OK;  // the creator built the frame
        default:
            handled = false;
            return NLX_STATUS_OK;
    }
}
