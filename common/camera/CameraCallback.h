/*
 * Defines the interface through which a camera tells its owner about changes, and the numbers it
 * passes along. Setting callbacks carry a code that says what changed but not the new value, so
 * the owner reads that from the camera it is handed. Open progress and script state arrive as
 * numbers of their own, and the video requests carry a change set for the owner to apply. Since
 * the calls run on the thread that caused the change, an implementation must expect them from
 * different threads.
 */
#pragma once
// How a camera reports to its owner. The camera calls these on the thread
// that caused the change; the owner posts them to its user-interface thread.

#include <cstdint>

#include "core/Status.h"

// Forward declarations are enough because the callbacks take these types by pointer or reference;
// an implementation that looks inside them includes their headers itself.
class NLX_Camera;
class NLX_DevicePropertiesBase;
class NLX_DeviceScript;
class NLX_VideoProcessorChangeSetParams;

// Open states of OnOpenState.
enum NLX_eCameraOpenState : int32_t {
    // The value 1 is not assigned, so code must not treat these states as a gapless sequence or
    // use them as a count.
    NLX_CAMERA_OPEN_FAILED = 0,
    // OnOpenState passes the state as a plain int32_t with a separate status, so a receiver has to
    // look at both.
    NLX_CAMERA_OPEN_READING = 2,
    NLX_CAMERA_OPEN_BASIC_STATE_READ = 3,
    NLX_CAMERA_OPEN_REFRESH_STARTED = 4,
    NLX_CAMERA_OPEN_WALK_STOPPED = 5,
    NLX_CAMERA_OPEN_STATE_READ = 6,
};

// The codes of OnSettingPending and OnSettingChanged: what changed. One
// code may cover a group (the ID lines, the presets, the versions).
// clang-format off
enum NLX_eCameraCode : int32_t {
    // The numbers are written out and run from 0 to 105 without 2, which makes 105 codes. An entry
    // can be moved without changing its number, and a new one needs an unused value.
    NLX_CAMERA_CODE_MODEL = 0,
    NLX_CAMERA_CODE_ZOOM = 1,
    NLX_CAMERA_CODE_DIGITAL_ZOOM_MAXIMUM = 3,
    NLX_CAMERA_CODE_ZOOM_SPEED = 4,
    NLX_CAMERA_CODE_AUTO_FOCUS = 5,
    NLX_CAMERA_CODE_BRIGHTNESS = 6,
    NLX_CAMERA_CODE_AUTO_IRIS = 7,
    NLX_CAMERA_CODE_IR_CORRECTION_TYPE = 8,
    NLX_CAMERA_CODE_PAN = 9,
    NLX_CAMERA_CODE_TILT = 10,
    NLX_CAMERA_CODE_CAMERA_POWER = 11,
    NLX_CAMERA_CODE_HEATER_POWER = 12,
    NLX_CAMERA_CODE_VIDEO_OUTPUT = 13,
    NLX_CAMERA_CODE_VIDEO_OUTPUT_FORMAT = 14,
    NLX_CAMERA_CODE_WHITE_BALANCE_MODE = 15,
    // Mode and gains have separate codes, so a change of one does not announce the other.
    NLX_CAMERA_CODE_WHITE_BALANCE_GAINS = 16,
    NLX_CAMERA_CODE_IMAGE_STABILIZATION = 17,
    NLX_CAMERA_CODE_MAXIMUM_AGC = 18,
    NLX_CAMERA_CODE_SHUTTER_SPEED = 19,
    NLX_CAMERA_CODE_SLOW_SHUTTER = 20,
    NLX_CAMERA_CODE_DAY_SHUTTER = 21,
    NLX_CAMERA_CODE_NIGHT_SHUTTER = 22,
    NLX_CAMERA_CODE_TOURS = 23,
    NLX_CAMERA_CODE_PRESETS = 24,
    NLX_CAMERA_CODE_CURRENT_PRESET = 25,
    NLX_CAMERA_CODE_PRESSURE = 26,
    NLX_CAMERA_CODE_TEMPERATURE = 27,
    NLX_CAMERA_CODE_BASE_AMBIENT_TEMPERATURE = 28,
    NLX_CAMERA_CODE_BASE_PROCESSOR_TEMPERATURE = 29,
    NLX_CAMERA_CODE_SUPPLY_VOLTAGE = 30,
    NLX_CAMERA_CODE_POWER = 31,
    NLX_CAMERA_CODE_TRANSPORT = 32,
    NLX_CAMERA_CODE_MULTI_DROP_ID = 33,
    NLX_CAMERA_CODE_DEVICE_TIME = 34,
    NLX_CAMERA_CODE_UPTIME = 35,
    NLX_CAMERA_CODE_DEVICE_MODE = 36,
    NLX_CAMERA_CODE_WIPER = 37,
    NLX_CAMERA_CODE_OSD_MENU_STATE = 38,
    NLX_CAMERA_CODE_EXPOSURE_MODE = 39,
    NLX_CAMERA_CODE_DEFOG = 40,
    NLX_CAMERA_CODE_HIGH_SENSITIVITY = 41,
    NLX_CAMERA_CODE_WIDE_DYNAMIC_RANGE = 42,
    NLX_CAMERA_CODE_DAY_NIGHT_MODE = 43,
    NLX_CAMERA_CODE_IRIS = 44,
    NLX_CAMERA_CODE_GAIN = 45,
    NLX_CAMERA_CODE_MAINTENANCE_MODE = 46,
    // Names no single line: a receiver that gets this code has to look at the ID lines as a whole.
    NLX_CAMERA_CODE_ID_LINES = 47,
    NLX_CAMERA_CODE_STABILIZATION_DURING_PAN_TILT = 48,
    NLX_CAMERA_CODE_CAMERA_TYPE = 49,
    NLX_CAMERA_CODE_CAMERA_PASS_THROUGH = 50,
    NLX_CAMERA_CODE_CAMERA_PRESETS = 51,
    NLX_CAMERA_CODE_OVERLAY_OFFSET = 52,
    NLX_CAMERA_CODE_OVERLAY_RETICLE = 53,
    NLX_CAMERA_CODE_ZONE_NAMES = 54,
    NLX_CAMERA_CODE_EXPOSURE_COMPENSATION = 55,
    NLX_CAMERA_CODE_EXPOSURE_COMPENSATION_MODE = 56,
    NLX_CAMERA_CODE_BACKLIGHT_COMPENSATION_MODE = 57,
    NLX_CAMERA_CODE_IR_CUT_THRESHOLD = 58,
    NLX_CAMERA_CODE_DIGITAL_SHARPNESS = 59,
    NLX_CAMERA_CODE_VERSIONS = 60,
    // Each accelerometer, gyroscope and magnetometer axis has a code of its own, from 61 to 72, so
    // a view can refresh one reading alone.
    NLX_CAMERA_CODE_BASE_ACCELEROMETER_X = 61,
    NLX_CAMERA_CODE_BASE_ACCELEROMETER_Y = 62,
    NLX_CAMERA_CODE_BASE_ACCELEROMETER_Z = 63,
    NLX_CAMERA_CODE_TUBE_ACCELEROMETER_X = 64,
    NLX_CAMERA_CODE_TUBE_ACCELEROMETER_Y = 65,
    NLX_CAMERA_CODE_TUBE_ACCELEROMETER_Z = 66,
    NLX_CAMERA_CODE_GYROSCOPE_X = 67,
    NLX_CAMERA_CODE_GYROSCOPE_Y = 68,
    NLX_CAMERA_CODE_GYROSCOPE_Z = 69,
    NLX_CAMERA_CODE_MAGNETOMETER_X = 70,
    NLX_CAMERA_CODE_MAGNETOMETER_Y = 71,
    NLX_CAMERA_CODE_MAGNETOMETER_Z = 72,
    NLX_CAMERA_CODE_BASE_HUMIDITY = 73,
    NLX_CAMERA_CODE_TUBE_HUMIDITY = 74,
    NLX_CAMERA_CODE_BOOT_MODE = 75,
    NLX_CAMERA_CODE_INVERT_FLIP = 76,
    NLX_CAMERA_CODE_DIRECTION_LABEL = 77,
    NLX_CAMERA_CODE_POSITION_LABEL = 78,
    NLX_CAMERA_CODE_PRESET_LABEL = 79,
    NLX_CAMERA_CODE_SECTOR_LABEL = 80,
    // The idle settings are split over five codes, 81 to 85, so a display of the whole idle
    // function has to react to each of them.
    NLX_CAMERA_CODE_IDLE_ACTION = 81,
    NLX_CAMERA_CODE_IDLE_TIMEOUT = 82,
    NLX_CAMERA_CODE_IDLE_INDEX = 83,
    NLX_CAMERA_CODE_IDLE_STATE = 84,
    NLX_CAMERA_CODE_IDLE_TIME = 85,
    NLX_CAMERA_CODE_PRESET_VIDEO_MODE = 86,
    NLX_CAMERA_CODE_PAN_TILT_SPEED_MODE = 87,
    NLX_CAMERA_CODE_TILT_LIMIT_MODE = 88,
    // This version and the next have their own codes beside the group code 60, so handling 60
    // alone does not cover them.
    NLX_CAMERA_CODE_VIDEO_INTERFACE_VERSION = 89,
    NLX_CAMERA_CODE_CAMERA_INTERFACE_VERSION = 90,
    NLX_CAMERA_CODE_CONTRAST = 91,
    NLX_CAMERA_CODE_DIAGNOSTICS_RUN_STATE = 92,
    NLX_CAMERA_CODE_DIAGNOSTICS_STATUS = 93,
    NLX_CAMERA_CODE_SAVED_LOG_OPTIONS = 94,
    NLX_CAMERA_CODE_HARDWARE_OPTIONS = 95,
    NLX_CAMERA_CODE_FEATURES = 96,
    NLX_CAMERA_CODE_SENSOR_LOG_ENABLED = 97,
    NLX_CAMERA_CODE_SENSOR_LOG_FLAGS = 98,
    NLX_CAMERA_CODE_SENSOR_LOG_FREQUENCY_UNITS = 99,
    NLX_CAMERA_CODE_SENSOR_LOG_FREQUENCY_VALUE = 100,
    NLX_CAMERA_CODE_ANALYTICS_READY = 101,
    NLX_CAMERA_CODE_ANALYTICS_MODEL = 102,
    NLX_CAMERA_CODE_ANALYTICS_IDENTITY = 103,
    NLX_CAMERA_CODE_ANALYTICS_STREAM_URL = 104,
    NLX_CAMERA_CODE_ANALYTICS_EVENTS_URL = 105,
};
// clang-format on

class NLX_CameraCallback {
  public:
    // Virtual, so that deleting an implementation through a pointer to this class runs its own
    // destructor.
    virtual ~NLX_CameraCallback() {}
    // The code is a value of NLX_eCameraCode, passed as int32_t. A pending report and a changed
    // report use the same codes, so one mapping can serve both.
    virtual void OnSettingPending(NLX_Camera* camera, int32_t code) = 0;
    virtual void OnSettingChanged(NLX_Camera* camera, int32_t code) = 0;
    virtual void OnOpenState(NLX_Camera* camera, int32_t state, NLX_Status status) = 0;
    // The object comes as a pointer to the base class, and the code belongs to that object rather
    // than to the NLX_eCameraCode list above.
    virtual void OnPropertyChanged(NLX_Camera* camera, NLX_DevicePropertiesBase* object,
                                   int32_t code) = 0;
    // A set-video-processor action asks the owner to apply its change set
    // to a profile, source or output; the set lives only for the call (a
    // source's copy carries the password in clear).
    virtual void OnVideoPropertiesRequest(NLX_Camera* camera, NLX_DevicePropertiesBase* profile,
                                          const NLX_VideoProcessorChangeSetParams& changes) = 0;
    // The change set is a const reference, so an owner that posts the work to another thread must
    // copy what it needs before returning.
    virtual void OnVideoSourceRequest(NLX_Camera* camera, NLX_DevicePropertiesBase* source,
                                      const NLX_VideoProcessorChangeSetParams& changes) = 0;
    virtual void OnVideoOutputRequest(NLX_Camera* camera, NLX_DevicePropertiesBase* output,
                                      const NLX_VideoProcessorChangeSetParams& changes) = 0;
    // Has an empty body, as does the next one, so an implementation may leave them out; the pure
    // virtual callbacks must all be provided.
    virtual void OnReserved1(NLX_Camera*) {}
    virtual void OnReserved2(NLX_Camera*) {}
    // 2 running, 1 yielding, 0 ended.
    virtual void OnScriptState(NLX_Camera* camera, NLX_DeviceScript* script, int32_t state) = 0;
};
