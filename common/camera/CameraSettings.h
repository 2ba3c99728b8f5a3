#pragma once
// The camera's mirror of the device's settings: one record per setting with
// its read state and write state, the table that names every scalar
// setting's messages, callback code and feature flag, and the fixed tables
// (presets, camera-settings presets, ID lines, tours, zones).
//
// Every word of a record is atomic: the user-interface thread reads values
// and states while the transport and delay-queue threads store them. Texts
// are guarded by the camera lock.

#include <array>
#include <atomic>
#include <cstdint>
#include <span>
#include <string>

#include "camera/CameraCallback.h"
#include "comms/MessageIds.h"
#include "core/Status.h"

// A read state asks for a read: not read yet, or a delayed re-read is due.
inline bool NLX_NeedsRead(int32_t state) {
    return state == NLX_STATUS_COM_READ_STATUS_NOT_READ ||
           state == NLX_STATUS_COM_READ_STATUS_DELAYED;
}
inline bool NLX_IsWritePending(int32_t state) {
    return state == NLX_STATUS_COM_WRITE_STATUS_NOT_WRITTEN ||
           state == NLX_STATUS_COM_WRITE_STATUS_IN_PROGRESS;
}
inline bool NLX_IsWriteIdle(int32_t state) {
    return !NLX_IsWritePending(state);
}
// A panel shows a value only when its read state is none of these.
inline bool NLX_HasNoValueYet(int32_t state) {
    return state == NLX_STATUS_COM_READ_STATUS_NOT_READ ||
           state == NLX_STATUS_COM_READ_STATUS_IN_PROGRESS ||
           state == NLX_STATUS_COM_READ_STATUS_DELAYED;
}

using NLX_AtomicI32 = std::atomic<int32_t>;

// {write state, pending value, read state, value}; two-value settings keep
// their second value and its pending value in the last pair.
struct NLX_CameraSettingRecord {
    NLX_AtomicI32 writeState{0};
    NLX_AtomicI32 pending{0};
    NLX_AtomicI32 readState{0};
    NLX_AtomicI32 value{0};
    NLX_AtomicI32 pending2{0};
    NLX_AtomicI32 value2{0};
};

enum NLX_eCameraSetting : int32_t {
#define NLX_CAMERA_SETTING(name, read, write, code, feature, value, pending) NLX_CS_##name,
#include "camera/CameraSettings.inc"
#undef NLX_CAMERA_SETTING
    NLX_CS_COUNT
};

struct NLX_CameraSettingInfo {
    NLX_eCameraSetting setting;
    const wchar_t* name;
    int32_t readId;   // -1: the device cannot report it
    int32_t writeId;  // -1: read only
    int32_t code;     // callback setting code, -1 none
    int32_t feature;  // readable-feature flag, -1 none
    int32_t resetValue;
    int32_t resetPending;

    bool IsReadable() const { return readId >= 0; }
    bool IsWritable() const { return writeId >= 0; }
};

std::span<const NLX_CameraSettingInfo> NLX_GetCameraSettingTable();
// Null outside the table.
const NLX_CameraSettingInfo* NLX_GetCameraSettingInfo(int32_t setting);
// The row whose read or write message is the id; null when none.
const NLX_CameraSettingInfo* NLX_FindCameraSettingByMessage(int32_t messageId);

// A text setting {write state, read state, text, pending text}.
struct NLX_CameraTextSetting {
    NLX_AtomicI32 writeState{0};
    NLX_AtomicI32 readState{0};
    std::wstring text;  // camera lock
    std::wstring pending;
};

// ---- fixed tables

inline constexpr int32_t NLX_CAMERA_PRESET_COUNT = 64;
inline constexpr int32_t NLX_CAMERA_SETTINGS_PRESET_COUNT = 64;
inline constexpr int32_t NLX_CAMERA_ID_LINE_COUNT = 16;
inline constexpr int32_t NLX_CAMERA_ID_LINE_DEFAULT_COUNT = 5;
inline constexpr int32_t NLX_CAMERA_TOUR_COUNT = 8;
inline constexpr int32_t NLX_CAMERA_TOUR_ENTRY_COUNT = 32;
inline constexpr int32_t NLX_CAMERA_ZONE_COUNT = 24;
inline constexpr int32_t NLX_CAMERA_FIRST_SECTOR = 0;
inline constexpr int32_t NLX_CAMERA_LAST_SECTOR = 15;
inline constexpr int32_t NLX_CAMERA_FIRST_PRIVACY_ZONE = 16;
inline constexpr int32_t NLX_CAMERA_LAST_PRIVACY_ZONE = 23;

struct NLX_CameraPreset {
    NLX_AtomicI32 saveWriteState{0};
    NLX_AtomicI32 gotoWriteState{0};
    NLX_AtomicI32 nameWriteState{0};
    NLX_AtomicI32 nameReadState{0};
    std::wstring pendingName;  // camera lock
    std::wstring name;
};

struct NLX_CameraPresetTable {
    std::array<NLX_CameraPreset, NLX_CAMERA_PRESET_COUNT> entries;
    NLX_AtomicI32 count{NLX_CAMERA_PRESET_COUNT};  // the model's count
    NLX_AtomicI32 lastGoneTo{0};
    NLX_AtomicI32 lastSaved{0};
    NLX_AtomicI32 groupWriteState{0};
    NLX_AtomicI32 namesReadState{0};
};

struct NLX_CameraSettingsPreset {
    NLX_AtomicI32 saveWriteState{0};
    NLX_AtomicI32 recallWriteState{0};
    NLX_AtomicI32 resetWriteState{0};
    std::wstring name;  // camera lock
};

struct NLX_CameraSettingsPresetTable {
    std::array<NLX_CameraSettingsPreset, NLX_CAMERA_SETTINGS_PRESET_COUNT> entries;
    NLX_AtomicI32 count{0};  // message 277
    NLX_AtomicI32 countReadState{0};
    NLX_AtomicI32 groupWriteState{0};
    NLX_AtomicI32 groupReadState{0};
};

struct NLX_CameraIdLine {
    NLX_AtomicI32 textWriteState{0};
    NLX_AtomicI32 textReadState{0};
    std::wstring text;  // camera lock
    std::wstring pendingText;
    NLX_AtomicI32 enabled{0};
    NLX_AtomicI32 enabledReadState{0};
    NLX_AtomicI32 enabledWriteState{0};
    NLX_AtomicI32 blinkCapable{0};
    NLX_AtomicI32 blinkCapableReadState{0};
    NLX_AtomicI32 blink{0};
    NLX_AtomicI32 blinkReadState{0};
    NLX_AtomicI32 blinkWriteState{0};
};

struct NLX_CameraIdLineTable {
    std::array<NLX_CameraIdLine, NLX_CAMERA_ID_LINE_COUNT> entries;
    NLX_AtomicI32 groupReadState{0};
    NLX_AtomicI32 groupWriteState{0};
    NLX_CameraSettingRecord count;  // message 190
    // The longest text a line takes; 0 while the device has not said.
    NLX_AtomicI32 maximumCharacters{0};
};

struct NLX_CameraTourEntry {
    int32_t preset = -1;  // -1 = empty
    int32_t dwell = 0;
};

// Tour contents are guarded by the camera lock; the states are atomic.
struct NLX_CameraTour {
    NLX_AtomicI32 writeState{0};
    NLX_AtomicI32 readState{0};
    NLX_AtomicI32 startRequested{0};
    NLX_AtomicI32 stopRequested{0};
    NLX_AtomicI32 running{0};
    int32_t entryCount = 0;
    std::array<NLX_CameraTourEntry, NLX_CAMERA_TOUR_ENTRY_COUNT> entries;

    void Clear();
};

struct NLX_CameraTourTable {
    std::array<NLX_CameraTour, NLX_CAMERA_TOUR_COUNT> entries;
    NLX_AtomicI32 count{NLX_CAMERA_TOUR_COUNT};
    NLX_AtomicI32 maximumEntries{NLX_CAMERA_TOUR_ENTRY_COUNT};
    NLX_AtomicI32 editIndex{-1};  // -1 = none
    NLX_CameraTour edit;
    NLX_AtomicI32 operationsPending{0};  // asks the walk to visit the tours
};

struct NLX_CameraZone {
    NLX_AtomicI32 deleteRequest{0};      // command 160
    NLX_AtomicI32 leftLimitRequest{0};   // 161
    NLX_AtomicI32 rightLimitRequest{0};  // 162
    NLX_AtomicI32 privacyEnable{1};      // sent with 163
    NLX_AtomicI32 privacyEnableRequest{0};
    NLX_AtomicI32 nameWriteState{0};
    NLX_AtomicI32 nameReadState{0};
    std::wstring pendingName;  // camera lock
    std::wstring name;
    NLX_AtomicI32 sectorEnable{0};  // sent with 164
    NLX_AtomicI32 sectorEnableRequest{0};
};

struct NLX_CameraZoneTable {
    std::array<NLX_CameraZone, NLX_CAMERA_ZONE_COUNT> entries;
    NLX_AtomicI32 firstSector{NLX_CAMERA_FIRST_SECTOR};
    NLX_AtomicI32 lastSector{NLX_CAMERA_LAST_SECTOR};
    NLX_AtomicI32 firstPrivacyZone{NLX_CAMERA_FIRST_PRIVACY_ZONE};
    NLX_AtomicI32 lastPrivacyZone{NLX_CAMERA_LAST_PRIVACY_ZONE};
    NLX_AtomicI32 namesReadState{0};
    NLX_AtomicI32 operationsPending{0};  // asks the walk to visit the zones
};
