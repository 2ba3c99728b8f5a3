/*
 * Gives the camera preset values and read states for three device families, writing them straight
 * into its records. Each of the three methods needs the camera parameters and fails before
 * changing anything when there are none. The Sony method picks its ranges by the model in those
 * parameters; the CAN method uses the model to decide which camera settings count as read, and
 * picks its ranges by the stored camera type. Model and type must therefore be in place before the
 * call. Zone and ID-line entries are written under m_lock.
 */
#include "camera/Camera.h"
#include "camera/CameraParameters.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "deviceprops/DeviceProperties.h"

namespace {

// Changes the state alone and leaves the limits as they stand, so a caller can mark a range before
// or after its limits are set.
void MarkRangeRead(NLX_CameraRange& range) {
    range.readState = NLX_STATUS_OK;
}

// The ranges of the camera block behind a CAN bridge by its type (255: not
// known yet, so nothing changes).
void ApplyKvxCanCameraType(NLX_CameraParameters& p, int32_t type) {
    switch (type) {
        case 9:
        case 16:
        case 17:
        case 18:
        case 19:
            // These types share one lens: positions run from 0 to 0x4000 (16384), and the tele
            // magnification is 30 times the wide one, 3000 / 100. ApplySonyDefaults writes the
            // same numbers for its known models, so a change here probably belongs there too.
            p.zoomWidePosition = 0;
            p.zoomTelePosition = 0x4000;
            p.zoomWideMagnification = 100;
            p.zoomTeleMagnification = 3000;
            p.irisRange.Set(0, 17);
            p.gainRange.Set(1, 15);
            p.brightnessRange.Set(0, 31);
            p.exposureCompensationRange.Set(0, 14);
            p.maximumAgcRange.Set(4, 15);
            p.redGainRange.Set(0, 255);
            p.blueGainRange.Set(0, 255);
            return;
        case 255:
            return;
        default:
            NLX_LOG(NLX_LOG_ERROR, L"KvxCan - Unknown camera type %d", type);
            // Equal magnifications give a ratio of 1, so an unknown type claims no optical zoom.
            // Its other limits stay as they were.
            p.zoomWideMagnification = 100;
            p.zoomTeleMagnification = 100;
            return;
    }
}

}  // namespace

// Common defaults come first and apply to whatever model is set; the model is looked at last, to
// add ranges and a camera type. An unknown model is logged but still returns OK.
NLX_Status NLX_Camera::ApplySonyDefaults() {
    NLX_CameraParameters* p = GetCameraParameters();
    if (!p)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    if (NLX_DeviceProperties* properties = GetDeviceProperties())
        properties->SetPropertiesRead(1);
    m_settings[NLX_CS_DeviceMode].value = 0;
    m_settings[NLX_CS_DeviceMode].readState = NLX_STATUS_OK;
    p->GetAxis(NLX_CameraParameters::kPan).readState = NLX_STATUS_OK;
    p->GetAxis(NLX_CameraParameters::kTilt).readState = NLX_STATUS_OK;
    {
        NLX_LockObject hold(m_lock);
        // No sectors or privacy zones: each range ends before it starts.
        m_zones.lastSector = m_zones.firstSector.load() - 1;
        // With a first zone of 1 the last becomes 0, so last - first + 1 is 0.
        m_zones.lastPrivacyZone = m_zones.firstPrivacyZone.load() - 1;
        // The names are strings, which cannot be changed atomically like the integer fields, so
        // this clearing has to stay inside the m_lock scope.
        for (NLX_CameraZone& zone : m_zones.entries) {
            zone.name.clear();
            zone.pendingName.clear();
            zone.nameReadState = NLX_STATUS_OK;
        }
        // The count is 11, but the loop below clears the whole table, so entries past the count
        // hold no old text either.
        m_idLines.count.value = 11;
        m_idLines.count.readState = NLX_STATUS_OK;
        for (NLX_CameraIdLine& line : m_idLines.entries) {
            line.text.clear();
            line.pendingText.clear();
            line.enabled = 0;
            line.blink = 0;
            line.blinkCapable = 0;
            line.textReadState = NLX_STATUS_OK;
            line.enabledReadState = NLX_STATUS_OK;
            line.blinkReadState = NLX_STATUS_OK;
            line.blinkCapableReadState = NLX_STATUS_OK;
        }
    }
    // Marks the ranges read for every model. Where no row of kBlocks matches, they keep the limits
    // they already had.
    for (NLX_CameraRange* range :
         {&p->panRange, &p->tiltRange, &p->redGainRange, &p->blueGainRange, &p->brightnessRange,
          &p->irisRange, &p->gainRange, &p->maximumAgcRange, &p->exposureCompensationRange,
          &p->digitalZoomMaximumRange})
        MarkRangeRead(*range);
    p->zoomRangeReadState = NLX_STATUS_OK;
    p->otherRangeReadState = NLX_STATUS_OK;
    m_settings[NLX_CS_SerialProtocol].value = 19;
    m_settings[NLX_CS_CameraPassThrough].value = 0;
    m_settings[NLX_CS_DiagnosticsRunState].value = 0;
    m_settings[NLX_CS_DiagnosticsStatus].value = 0;
    // These three go back to not read, unlike the settings above that are declared read without
    // asking the device.
    m_settings[NLX_CS_CameraPower].readState = NLX_STATUS_COM_READ_STATUS_NOT_READ;
    p->autoFocus.readState = NLX_STATUS_COM_READ_STATUS_NOT_READ;
    p->autoIris.readState = NLX_STATUS_COM_READ_STATUS_NOT_READ;
    // Passes the read state of each table entry with one of these features to
    // ClearStateIfUnsupported. A feature that has no entry in the table is simply skipped.
    for (const NLX_CameraSettingInfo& info : NLX_GetCameraSettingTable())
        for (int32_t feature : {80, 81, 82, 89, 47})
            if (info.feature == feature)
                ClearStateIfUnsupported(feature, m_settings[info.setting].readState);

    struct SonyBlock {
        int32_t model;
        int32_t cameraType;
    };
    // Maps the model to a camera type; the ranges are the same for each row. Model 27 passes the
    // rows for 20 and 26, matches the third, stores type 17 as read and returns before the
    // unknown-model check.
    static const SonyBlock kBlocks[] = {{20, 9}, {26, 16}, {27, 17}, {29, 18}, {32, 19}};
    const int32_t model = p->model.load();
    for (const SonyBlock& block : kBlocks) {
        if (block.model != model)
            continue;
        p->zoomWidePosition = 0;
        p->zoomTelePosition = 0x4000;
        p->zoomWideMagnification = 100;
        p->zoomTeleMagnification = 3000;
        p->irisRange.SetRead(0, 17);
        p->gainRange.SetRead(1, 15);
        p->brightnessRange.SetRead(0, 31);
        p->exposureCompensationRange.SetRead(0, 14);
        p->maximumAgcRange.SetRead(4, 15);
        p->redGainRange.SetRead(0, 255);
        p->blueGainRange.SetRead(0, 255);
        m_settings[NLX_CS_CameraType].value = block.cameraType;
        m_settings[NLX_CS_CameraType].readState = NLX_STATUS_OK;
        return NLX_STATUS_OK;
    }
    // Models 24 and -1 are expected to have no row, so they end here without a log entry and keep
    // their camera type.
    if (model != 24 && model != -1)
        NLX_LOG(NLX_LOG_ERROR, L"SonyVisca - Unknown camera model %d", model);
    return NLX_STATUS_OK;
}

// Declares most of the camera's state as read with fixed values. Ranges given as 0 to 0, or 100 to
// 100 for the digital zoom, leave a single possible value.
NLX_Status NLX_Camera::ApplyHitachi454RDefaults() {
    NLX_CameraParameters* p = GetCameraParameters();
    if (!p)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    p->panRange.SetRead(0, 0);
    p->tiltRange.SetRead(0, 0);
    p->redGainRange.SetRead(2, 514);
    p->blueGainRange.SetRead(2, 514);
    p->brightnessRange.SetRead(-10, 10);
    p->digitalZoomMaximum.value = 100;
    p->digitalZoomMaximum.readState = NLX_STATUS_OK;
    p->digitalZoomMaximumRange.SetRead(100, 100);
    // Takes the minimum the AGC range holds at this moment. This method does not set that range,
    // so its limits must be in place before the call.
    m_settings[NLX_CS_MaximumAgc].value = p->maximumAgcRange.minimum.load();
    m_settings[NLX_CS_MaximumAgc].readState = NLX_STATUS_OK;
    // Stored as -1, not 0, which is why this setting is kept out of the list below.
    m_settings[NLX_CS_ImageStabilization].value = -1;
    m_settings[NLX_CS_ImageStabilization].readState = NLX_STATUS_OK;
    for (NLX_eCameraSetting setting :
         {NLX_CS_CameraPower, NLX_CS_VideoOutput, NLX_CS_WhiteBalanceMode, NLX_CS_ExposureMode,
          NLX_CS_ExposureCompensationMode, NLX_CS_BacklightCompensationMode, NLX_CS_DefogMode,
          NLX_CS_WideDynamicRange, NLX_CS_CameraPassThrough, NLX_CS_DiagnosticsRunState,
          NLX_CS_DiagnosticsStatus}) {
        m_settings[setting].value = 0;
        m_settings[setting].readState = NLX_STATUS_OK;
    }
    {
        NLX_LockObject hold(m_lock);
        // Preset names, tour entries and ID-line texts are changed in one m_lock scope, so code
        // that takes the same lock sees them either before or after the whole reset.
        for (NLX_CameraPreset& preset : m_presets.entries) {
            preset.name.clear();
            preset.pendingName.clear();
            preset.nameReadState = NLX_STATUS_OK;
        }
        m_presets.namesReadState = NLX_STATUS_OK;
        for (NLX_CameraTour& tour : m_tours.entries) {
            tour.entryCount = 0;
            // Overwrites the entries as well as zeroing the count, so no step of an earlier tour
            // stays behind in the array.
            tour.entries.fill(NLX_CameraTourEntry{});
            tour.readState = NLX_STATUS_OK;
        }
        m_idLines.count.value = 0;
        m_idLines.count.readState = NLX_STATUS_OK;
        for (NLX_CameraIdLine& line : m_idLines.entries) {
            line.text.clear();
            line.textReadState = NLX_STATUS_OK;
            line.enabledReadState = NLX_STATUS_OK;
        }
    }
    // Each family stores its own protocol number: 5 here, 19 in ApplySonyDefaults and 18 in
    // SetKvxCanDefaults.
    m_settings[NLX_CS_SerialProtocol].value = 5;
    // The block's lens has no iris or gain range of its own.
    p->irisRange.Set(0, 0);
    p->gainRange.Set(0, 0);
    MarkRangeRead(p->irisRange);
    MarkRangeRead(p->gainRange);
    // An iris or gain axis the device lacks is declared read; a supported one keeps its state, so
    // its position can still be waiting for a read.
    if (!IsFeatureSupported(50))
        p->GetAxis(NLX_CameraParameters::kIris).readState = NLX_STATUS_OK;
    if (!IsFeatureSupported(51))
        p->GetAxis(NLX_CameraParameters::kGain).readState = NLX_STATUS_OK;
    for (const NLX_CameraSettingInfo& info : NLX_GetCameraSettingTable())
        for (int32_t feature : {47, 53, 61, 62, 66, 68, 69, 73, 74, 77, 78, 80, 81, 82, 89})
            if (info.feature == feature)
                ClearStateIfUnsupported(feature, m_settings[info.setting].readState);
    return NLX_STATUS_OK;
}

// Works from the model, read once at the start, and from the stored camera type. Settings are
// reached through message ids, so adding one to a markRead list has an effect only if the setting
// table knows that message.
NLX_Status NLX_Camera::SetKvxCanDefaults() {
    NLX_CameraParameters* p = GetCameraParameters();
    if (!p)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    // The settings are named by the messages that read them; a message
    // without a record of the camera's has nothing to mark.
    auto markRead = [this](std::initializer_list<int32_t> messageIds) {
        for (int32_t id : messageIds)
            if (const NLX_CameraSettingInfo* info = NLX_FindCameraSettingByMessage(id))
                m_settings[info->setting].readState = NLX_STATUS_OK;
    };
    auto markUnsupported = [this](int32_t messageId, int32_t feature) {
        if (const NLX_CameraSettingInfo* info = NLX_FindCameraSettingByMessage(messageId))
            ClearStateIfUnsupported(feature, m_settings[info->setting].readState);
    };
    const int32_t model = p->model.load();
    // For these two models the camera-block settings, power, auto focus and auto iris are declared
    // read further down; for other models power, focus and iris are set to not read.
    const bool noBlockCamera = model == 17 || model == 24;
    {
        // The inner scope ends the configuration hold before m_lock is taken below, so the two are
        // not held together here.
        NLX_ConfigurationHold hold(m_properties.get());
        if (m_properties)
            m_properties->SetPropertiesRead(1);
    }
    m_settings[NLX_CS_DeviceMode].value = 0;
    m_settings[NLX_CS_DeviceMode].readState = NLX_STATUS_OK;
    markRead({NLX_MESSID_DEVICE_TIME_GET});
    // Model 24 starts at axis 0 and marks every axis read. Model 17 starts at kZoom, so the axes
    // before it, if any, keep their state.
    if (model == 17 || model == 24)
        for (int32_t axis = model == 17 ? NLX_CameraParameters::kZoom : 0;
             axis < NLX_CameraParameters::kAxisCount; ++axis)
            p->GetAxis(axis).readState = NLX_STATUS_OK;
    {
        NLX_LockObject hold(m_lock);
        // First and last are both 0, which leaves one zone in each range, number 0. The loop
        // therefore starts at 1 and leaves the states of entry 0 alone.
        m_zones.firstSector = 0;
        m_zones.lastSector = 0;
        m_zones.firstPrivacyZone = 0;
        m_zones.lastPrivacyZone = 0;
        for (int32_t i = 1; i < NLX_CAMERA_ZONE_COUNT; ++i) {
            m_zones.entries[i].nameReadState = 0;
            m_zones.entries[i].nameWriteState = 0;
        }
        m_idLines.count.value = 0;
        m_idLines.count.readState = NLX_STATUS_OK;
        for (NLX_CameraIdLine& line : m_idLines.entries) {
            line.enabled = 0;
            // Walks the states by address so that one loop zeroes them together; a new state field
            // of the line has to be added to this list to be reset.
            for (NLX_AtomicI32* state :
                 {&line.textWriteState, &line.textReadState, &line.enabledReadState,
                  &line.enabledWriteState, &line.blinkCapableReadState, &line.blinkReadState,
                  &line.blinkWriteState})
                *state = 0;
        }
    }
    p->panRange.SetRead(0, 35999);
    p->tiltRange.SetRead(0, 35999);
    if (noBlockCamera) {
        markRead({NLX_MESSID_CAMERA_TYPE_GET, NLX_MESSID_EXPOSURE_MODE_GET,
                  NLX_MESSID_SHUTTER_SPEED_GET, NLX_MESSID_SLOW_SHUTTER_GET,
                  NLX_MESSID_DAY_NIGHT_MODE_GET, NLX_MESSID_WHITE_BALANCE_MODE_GET,
                  NLX_MESSID_WHITE_BALANCE_GAINS_GET, NLX_MESSID_DEFOG_MODE_GET,
                  NLX_MESSID_DEFOG_AUTO_GET, NLX_MESSID_MAXIMUM_AGC_GET,
                  NLX_MESSID_WIDE_DYNAMIC_RANGE_GET});
        p->digitalZoomMaximum.readState = NLX_STATUS_OK;
    }
    markUnsupported(NLX_MESSID_HIGH_SENSITIVITY_GET, 47);
    markRead({NLX_MESSID_OVERLAY_OFFSET_X_GET, NLX_MESSID_OVERLAY_OFFSET_Y_GET,
              NLX_MESSID_OVERLAY_RETICLE_GET, NLX_MESSID_MAINTENANCE_MODE_GET,
              NLX_MESSID_OSD_MENU_STATE_GET});
    p->zoomRangeReadState = NLX_STATUS_OK;
    for (NLX_CameraRange* range :
         {&p->irisRange, &p->gainRange, &p->brightnessRange, &p->exposureCompensationRange,
          &p->maximumAgcRange, &p->redGainRange, &p->blueGainRange})
        MarkRangeRead(*range);
    // The ranges were marked read just above whatever the type is; this call chooses their limits.
    // Type 16 gives an iris range of 0 to 17, for example, while 255 leaves the limits untouched.
    ApplyKvxCanCameraType(*p, m_settings[NLX_CS_CameraType].value.load());
    markUnsupported(NLX_MESSID_VIDEO_INTERFACE_VERSION_GET, 80);
    markUnsupported(NLX_MESSID_CAMERA_INTERFACE_VERSION_GET, 81);
    markUnsupported(NLX_MESSID_INTERNAL_CAMERA_VERSION_GET, 82);
    // A count of 0 with the names marked read presents an empty preset list as a finished read.
    m_presets.count = 0;
    m_presets.namesReadState = NLX_STATUS_OK;  // messages 130 and 131
    markRead({NLX_MESSID_CAMERA_PASS_THROUGH_GET, NLX_MESSID_CURRENT_PRESET_GET});
    // One state serves power, auto focus and auto iris: OK for models 17 and 24, not read for the
    // others.
    const int32_t powerState = noBlockCamera ? NLX_STATUS_OK : NLX_STATUS_COM_READ_STATUS_NOT_READ;
    m_settings[NLX_CS_CameraPower].readState = powerState;
    p->autoFocus.readState = powerState;
    p->autoIris.readState = powerState;
    markUnsupported(NLX_MESSID_HEATER_POWER_GET, 89);
    p->irCorrectionType.readState = NLX_STATUS_OK;
    m_settingsPresets.countReadState = NLX_STATUS_OK;  // message 277
    // The sensor-log settings are looked up by their set messages and the others mostly by get
    // messages; an id without a record is passed over by markRead.
    markRead({NLX_MESSID_SERIAL_PROTOCOL_GET, NLX_MESSID_DIAGNOSTICS_RUN,
              NLX_MESSID_DIAGNOSTICS_RUN_STATE_GET, NLX_MESSID_DIAGNOSTICS_STATUS_GET,
              NLX_MESSID_HARDWARE_OPTIONS_GET, NLX_MESSID_SAVED_LOG_OPTIONS_GET,
              NLX_MESSID_SENSOR_LOG_ENABLED_SET, NLX_MESSID_SENSOR_LOG_FLAGS_SET,
              NLX_MESSID_SENSOR_LOG_FLAG_SET, NLX_MESSID_SENSOR_LOG_FREQUENCY_UNITS_SET,
              NLX_MESSID_SENSOR_LOG_FREQUENCY_VALUE_SET});
    for (NLX_CameraTour& tour : m_tours.entries) tour.readState = NLX_STATUS_OK;
    m_settings[NLX_CS_SerialProtocol].value = 18;  // the maker's protocol over CAN
    return NLX_STATUS_OK;
}
