#pragma once
// What each message the camera sends touches: one row per message id with
// its kind, the states its walk step marks, its callback code, how its
// failure ends them and, for a reply that does more than store one value,
// its handler. The walk finds its targets here, the response handler its
// replies, and the failure marker what a lost message leaves in progress.
// The scalar settings keep their ids in CameraSettings.inc; the lookup
// answers for both, and a setting whose reply is special has a row here.

#include <cstdint>
#include <functional>
#include <vector>

#include "camera/CameraSettings.h"

#include "core/Status.h"

class NLX_Camera;
class NLX_Message;
struct NLX_CameraMessageRow;

// A special reply: a camera member run under the camera lock with the row
// of the reply's id; what it returns is the reply's status.
using NLX_CameraReplyHandler = NLX_Status (NLX_Camera::*)(const NLX_CameraMessageRow& row,
                                                          NLX_Message& message);

enum class NLX_eCameraMessageKind : uint8_t {
    kRead,     // fills a reading; a failure makes it a read error (311 -> 312)
    kWrite,    // sends a pending value; a failure makes it a write error (316 -> 317)
    kCommand,  // carries no state of its own
};

// The states a row's message marks, found from the camera and the index
// the message carries (its first request argument).
enum class NLX_eCameraMessageStates : uint8_t {
    kNone,
    kSetting,            // the scalar setting of CameraSettings.inc (which: the setting)
    kParameter,          // a camera-parameters record (which: NLX_eCameraParameterRecord)
    kAxis,               // an axis position (which: the axis)
    kRange,              // a range (which: NLX_eCameraRangeRecord)
    kZoomSpeed,          // the zoom axis's default speed
    kPositionList,       // every axis whose command list is out
    kSerialNumber,       // the serial-number text
    kCameraPresetCount,  // the count of camera-settings presets
    kGains,              // the red and the blue gain pair
    kPresetSave,         // the save and, sent with it, the name of one preset
    kPresetGoto,
    kPresetName,
    kTour,
    kZoneName,
    kIdLineCount,
    kIdLineText,
    kIdLineEnabled,
    kIdLineBlink,
    kIdLineBlinkCapable,
    kCameraPresetSave,
    kCameraPresetRecall,
    kCameraPresetReset,
    kAnalytics,        // one analytics-unit state (which: NLX_eCameraAnalyticsState)
    kDiagnosticsList,  // the diagnostics list
};

enum NLX_eCameraParameterRecord : int16_t {
    NLX_CAMERA_PARAMETER_AUTO_FOCUS,
    NLX_CAMERA_PARAMETER_AUTO_IRIS,
    NLX_CAMERA_PARAMETER_IR_CORRECTION_TYPE,
    NLX_CAMERA_PARAMETER_DIGITAL_ZOOM_MAXIMUM,
};

enum NLX_eCameraRangeRecord : int16_t {
    NLX_CAMERA_RANGE_PAN,
    NLX_CAMERA_RANGE_TILT,
    NLX_CAMERA_RANGE_RED_GAIN,
    NLX_CAMERA_RANGE_BLUE_GAIN,
    NLX_CAMERA_RANGE_BRIGHTNESS,
    NLX_CAMERA_RANGE_ZOOM,
};

enum NLX_eCameraAnalyticsState : int16_t {
    NLX_CAMERA_ANALYTICS_DEFAULTS,
    NLX_CAMERA_ANALYTICS_MODEL,
    NLX_CAMERA_ANALYTICS_READY,
    NLX_CAMERA_ANALYTICS_STREAM_URL,
    NLX_CAMERA_ANALYTICS_EVENTS_URL,
    NLX_CAMERA_ANALYTICS_PRESET_SAVE,
    NLX_CAMERA_ANALYTICS_PRESET,
    NLX_CAMERA_ANALYTICS_POSITION_LEFT,
};

struct NLX_CameraMessageRow {
    int32_t id;
    NLX_eCameraMessageKind kind;
    NLX_eCameraMessageStates states;
    int16_t which;  // the record, axis, setting or analytics state; 0 when unused
    int32_t code;   // callback code raised when a failure ends a state; -1 none
    // Null for a plain reply: a read stores its value, a write completes,
    // a command has nothing to store.
    NLX_CameraReplyHandler reply = nullptr;
    // The setting of a kSetting row.
    const NLX_CameraSettingInfo* setting = nullptr;
};

// The row of an id, the scalar settings included; false for an id the
// camera does not send.
bool NLX_FindCameraMessage(int32_t messageId, NLX_CameraMessageRow& row);
// Every row, the scalar settings' reads and writes included.
std::vector<NLX_CameraMessageRow> NLX_GetAllCameraMessages();

// One state a message marks.
struct NLX_CameraMarkedState {
    NLX_AtomicI32* state;
    bool write;  // a write state (315, 316, 317) rather than a read state
};

// The states the row's message marks for the index it carries; empty for an
// index out of its table.
std::vector<NLX_CameraMarkedState> NLX_CameraMessageStates(NLX_Camera& camera,
                                                           const NLX_CameraMessageRow& row,
                                                           uint32_t index);

// Calls 'act' on each read state (not the write states) that the message of
// this id marks for index 0; nothing for an id the camera does not send.
void NLX_ForEachCameraReadState(NLX_Camera& camera, int32_t messageId,
                                const std::function<void(NLX_AtomicI32&)>& act);
// The message's reads done.
void NLX_MarkCameraMessageRead(NLX_Camera& camera, int32_t messageId);
// A scalar setting's value with its reading done.
void NLX_StoreCameraMessageRead(NLX_Camera& camera, int32_t messageId, int32_t value);
