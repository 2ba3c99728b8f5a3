// The pending-settings walk: one scan of a fixed order that sends the
// message of the first setting marked for a read (310) or a write (315).
// The response handler runs it again after every completion, so the camera
// works through its marks one exchange at a time. The orders are data: the
// identification reads, the write order and the read order below.

#include "camera/Camera.h"
#include "camera/CameraMessages.h"
#include "comms/MessageFactory.h"
#include "core/Log.h"
#include "core/SourceFile.h"

namespace {

constexpr int32_t kNotRead = NLX_STATUS_COM_READ_STATUS_NOT_READ;
constexpr int32_t kNotWritten = NLX_STATUS_COM_WRITE_STATUS_NOT_WRITTEN;
// A step that has nothing to send; the walk goes on.
constexpr NLX_Status kNothing = NLX_STATUS_NO_MORE_ITEMS;

// A negative messageId names a ListStep, any other value is a real message id. testAndSend decides
// what a failed send does: true lets the walk go on to the next row, false ends the walk with the
// failure. List steps ignore the flag.
struct OrderRow {
    int32_t messageId;
    bool testAndSend;
};

// Read after the model, defaults and properties, before the announcements.
constexpr int32_t kIdentificationReads[] = {
    NLX_MESSID_DEVICE_MODE_GET,     NLX_MESSID_PAN_RANGE_GET,      NLX_MESSID_TILT_RANGE_GET,
    NLX_MESSID_ZOOM_RANGE_GET,      NLX_MESSID_RED_GAIN_RANGE_GET, NLX_MESSID_BLUE_GAIN_RANGE_GET,
    NLX_MESSID_BRIGHTNESS_RANGE_GET};

// Steps that serve a table, a pair or a group rather than one setting;
// they stand in the orders below under these negative ids.
enum ListStep : int32_t {
    // WalkListStep maps each of these to its handler. A new step needs a case there, otherwise its
    // row falls to the default and is passed over without a word.
    kPositionList = -1,
    kPresetWrites = -2,
    kCameraPresets = -3,
    kGainWrite = -4,
    kIdLineWrites = -5,
    kPanRead = -6,
    kTiltRead = -7,
    kZoomRead = -8,
    kGainRead = -9,
    kPresetNames = -10,
    kIdLineReads = -11,
    kZoneReads = -12,
    kAnalyticsReads = -13,
    kTours = -14,
    kZoneOperations = -15,
};

// Step 5.
constexpr OrderRow kWriteOrder[] = {
    {NLX_MESSID_AUTO_FOCUS_SET, false},
    {NLX_MESSID_AUTO_IRIS_SET, false},
    {kPositionList, false},
    {NLX_MESSID_ZOOM_SPEED_SET, false},
    {NLX_MESSID_IR_CORRECTION_TYPE_SET, false},
    {kPresetWrites, false},
    {kCameraPresets, false},
    {NLX_MESSID_CAMERA_POWER_SET, true},
    {NLX_MESSID_HEATER_POWER_SET, true},
    {NLX_MESSID_WIPER_SET, true},
    {NLX_MESSID_VIDEO_OUTPUT_SET, true},
    {NLX_MESSID_PRESET_VIDEO_MODE_SET, true},
    {NLX_MESSID_VIDEO_OUTPUT_FORMAT_SET, true},
    {NLX_MESSID_DIGITAL_SHARPNESS_SET, true},
    {NLX_MESSID_WHITE_BALANCE_MODE_SET, false},
    {kGainWrite, false},
    {NLX_MESSID_EXPOSURE_MODE_SET, true},
    {NLX_MESSID_EXPOSURE_COMPENSATION_MODE_SET, true},
    {NLX_MESSID_BACKLIGHT_COMPENSATION_MODE_SET, true},
    {NLX_MESSID_CONTRAST_COMMAND, true},
    {NLX_MESSID_NORTH_SET, true},
    {NLX_MESSID_DIRECTION_LABEL_SET, false},
    {NLX_MESSID_POSITION_LABEL_SET, false},
    {NLX_MESSID_PRESET_LABEL_SET, false},
    {NLX_MESSID_SECTOR_LABEL_SET, false},
    {NLX_MESSID_DAY_NIGHT_MODE_SET, true},
    {NLX_MESSID_LOW_LIGHT_SENSITIVITY_SET, true},
    {NLX_MESSID_IR_CUT_THRESHOLD_SET, false},
    {NLX_MESSID_MAXIMUM_AGC_SET, false},
    {NLX_MESSID_SHUTTER_SPEED_SET, true},
    {NLX_MESSID_SLOW_SHUTTER_SET, true},
    {NLX_MESSID_DAY_SHUTTER_SET, true},
    {NLX_MESSID_NIGHT_SHUTTER_SET, true},
    {NLX_MESSID_IMAGE_STABILIZATION_SET, true},
    {NLX_MESSID_STABILIZATION_DURING_PAN_TILT_SET, false},
    {NLX_MESSID_OSD_MENU_STATE_SET, true},
    {NLX_MESSID_OSD_MENU_COMMAND, true},
    {NLX_MESSID_OVERLAY_COMMAND, true},
    {NLX_MESSID_OVERLAY_RETICLE_SET, true},
    {NLX_MESSID_OSD_MENU_CHARACTER, false},
    {NLX_MESSID_MAINTENANCE_MODE_SET, true},
    {NLX_MESSID_DEFOG_MODE_SET, true},
    {NLX_MESSID_DEFOG_AUTO_SET, true},
    {NLX_MESSID_HIGH_SENSITIVITY_SET, true},
    {NLX_MESSID_WIDE_DYNAMIC_RANGE_SET, true},
    {NLX_MESSID_CAMERA_PASS_THROUGH_SET, false},
    {NLX_MESSID_SERIAL_NUMBER_SET, false},
    {NLX_MESSID_DIGITAL_ZOOM_MAXIMUM_SET, false},
    {NLX_MESSID_PRESSURE_LIMITS_SET, false},
    {kIdLineWrites, false},
    {NLX_MESSID_BOOT_MODE_SET, true},
    {NLX_MESSID_INVERT_FLIP_SET, true},
    {NLX_MESSID_PAN_TILT_SPEED_MODE_SET, true},
    {NLX_MESSID_TILT_LIMIT_MODE_SET, true},
    {NLX_MESSID_IDLE_ACTION_SET, true},
    {NLX_MESSID_IDLE_TIMEOUT_SET, false},
    {NLX_MESSID_IDLE_INDEX_SET, false},
    {NLX_MESSID_SAVED_LOG_OPTIONS_SET, false},
    {NLX_MESSID_HARDWARE_OPTIONS_SET, false},
    {NLX_MESSID_SENSOR_LOG_ENABLED_SET, false},
    {NLX_MESSID_SENSOR_LOG_FREQUENCY_UNITS_SET, false},
    {NLX_MESSID_SENSOR_LOG_FREQUENCY_VALUE_SET, false},
    {NLX_MESSID_SENSOR_LOG_FLAGS_SET, false},
};

// Step 6. One read of 249 fills the red and the blue gain.
constexpr OrderRow kReadOrder[] = {
    {NLX_MESSID_CAMERA_TYPE_GET, false},
    {NLX_MESSID_VIDEO_INTERFACE_VERSION_GET, false},
    {NLX_MESSID_CAMERA_INTERFACE_VERSION_GET, false},
    {NLX_MESSID_INTERNAL_CAMERA_VERSION_GET, false},
    {NLX_MESSID_AUTO_FOCUS_GET, false},
    {NLX_MESSID_AUTO_IRIS_GET, false},
    {kPanRead, false},
    {kTiltRead, false},
    {kZoomRead, false},
    {NLX_MESSID_IRIS_POSITION_GET, false},
    {NLX_MESSID_GAIN_POSITION_GET, false},
    {NLX_MESSID_BRIGHTNESS_GET, false},
    {NLX_MESSID_EXPOSURE_COMPENSATION_GET, false},
    {NLX_MESSID_CONTRAST_GET, false},
    {NLX_MESSID_IR_CORRECTION_TYPE_GET, false},
    {NLX_MESSID_CAMERA_POWER_GET, false},
    {NLX_MESSID_HEATER_POWER_GET, false},
    {NLX_MESSID_VIDEO_OUTPUT_GET, false},
    {NLX_MESSID_PRESET_VIDEO_MODE_GET, false},
    {NLX_MESSID_VIDEO_OUTPUT_FORMAT_GET, false},
    {NLX_MESSID_DIGITAL_SHARPNESS_GET, false},
    {NLX_MESSID_WHITE_BALANCE_MODE_GET, false},
    {kGainRead, false},
    {NLX_MESSID_EXPOSURE_MODE_GET, false},
    {NLX_MESSID_DEFOG_MODE_GET, false},
    {NLX_MESSID_DEFOG_AUTO_GET, false},
    {NLX_MESSID_HIGH_SENSITIVITY_GET, false},
    {NLX_MESSID_WIDE_DYNAMIC_RANGE_GET, false},
    {NLX_MESSID_EXPOSURE_COMPENSATION_MODE_GET, false},
    {NLX_MESSID_BACKLIGHT_COMPENSATION_MODE_GET, false},
    {NLX_MESSID_MAXIMUM_AGC_GET, false},
    {NLX_MESSID_DIGITAL_ZOOM_MAXIMUM_GET, false},
    {NLX_MESSID_IMAGE_STABILIZATION_GET, false},
    {NLX_MESSID_STABILIZATION_DURING_PAN_TILT_GET, false},
    {NLX_MESSID_SHUTTER_SPEED_GET, true},
    {NLX_MESSID_SLOW_SHUTTER_GET, true},
    {NLX_MESSID_DAY_SHUTTER_GET, true},
    {NLX_MESSID_NIGHT_SHUTTER_GET, true},
    {NLX_MESSID_DAY_NIGHT_MODE_GET, false},
    {NLX_MESSID_LOW_LIGHT_SENSITIVITY_GET, false},
    {NLX_MESSID_IR_CUT_THRESHOLD_GET, false},
    {NLX_MESSID_PRESSURE_LIMITS_GET, false},
    {NLX_MESSID_INTERNAL_PRESSURE_GET, false},
    {NLX_MESSID_TEMPERATURE_LIMITS_GET, false},
    {NLX_MESSID_INTERNAL_TEMPERATURE_GET, false},
    {NLX_MESSID_BASE_AMBIENT_TEMPERATURE_GET, false},
    {NLX_MESSID_BASE_PROCESSOR_TEMPERATURE_GET, false},
    {NLX_MESSID_BASE_ACCELEROMETER_X_GET, true},
    {NLX_MESSID_BASE_ACCELEROMETER_Y_GET, true},
    {NLX_MESSID_BASE_ACCELEROMETER_Z_GET, true},
    {NLX_MESSID_TUBE_ACCELEROMETER_X_GET, true},
    {NLX_MESSID_TUBE_ACCELEROMETER_Y_GET, true},
    {NLX_MESSID_TUBE_ACCELEROMETER_Z_GET, true},
    {NLX_MESSID_GYROSCOPE_X_GET, false},
    {NLX_MESSID_GYROSCOPE_Y_GET, false},
    {NLX_MESSID_GYROSCOPE_Z_GET, false},
    {NLX_MESSID_MAGNETOMETER_X_GET, false},
    {NLX_MESSID_MAGNETOMETER_Y_GET, false},
    {NLX_MESSID_MAGNETOMETER_Z_GET, false},
    {NLX_MESSID_SUPPLY_VOLTAGE_GET, true},
    {NLX_MESSID_POWER_GET, true},
    {NLX_MESSID_BASE_HUMIDITY_GET, true},
    {NLX_MESSID_TUBE_HUMIDITY_GET, true},
    {NLX_MESSID_SERIAL_PROTOCOL_GET, false},
    {NLX_MESSID_BOOT_MODE_GET, false},
    {NLX_MESSID_INVERT_FLIP_GET, false},
    {NLX_MESSID_PAN_TILT_SPEED_MODE_GET, false},
    {NLX_MESSID_TILT_LIMIT_MODE_GET, false},
    {NLX_MESSID_IDLE_ACTION_GET, false},
    {NLX_MESSID_IDLE_TIMEOUT_GET, false},
    {NLX_MESSID_IDLE_INDEX_GET, false},
    {NLX_MESSID_WIPER_GET, false},
    {NLX_MESSID_OSD_MENU_STATE_GET, false},
    {NLX_MESSID_OVERLAY_OFFSET_X_GET, false},
    {NLX_MESSID_OVERLAY_OFFSET_Y_GET, false},
    {NLX_MESSID_OVERLAY_RETICLE_GET, false},
    {NLX_MESSID_MAINTENANCE_MODE_GET, false},
    {NLX_MESSID_CAMERA_PASS_THROUGH_GET, false},
    {NLX_MESSID_SERIAL_NUMBER_GET, false},
    {kPresetNames, false},
    {NLX_MESSID_CURRENT_PRESET_GET, false},
    {NLX_MESSID_CAMERA_PRESET_COUNT_GET, false},
    {NLX_MESSID_DIRECTION_LABEL_GET, false},
    {NLX_MESSID_POSITION_LABEL_GET, false},
    {NLX_MESSID_PRESET_LABEL_GET, false},
    {NLX_MESSID_SECTOR_LABEL_GET, false},
    {kIdLineReads, false},
    {kZoneReads, false},
    {NLX_MESSID_DEVICE_TIME_GET, false},
    {NLX_MESSID_UPTIME_GET, false},
    {NLX_MESSID_SAVED_LOG_OPTIONS_GET, false},
    {NLX_MESSID_HARDWARE_OPTIONS_GET, false},
    {NLX_MESSID_SENSOR_LOG_ENABLED_GET, false},
    {NLX_MESSID_SENSOR_LOG_FREQUENCY_UNITS_GET, false},
    {NLX_MESSID_SENSOR_LOG_FREQUENCY_VALUE_GET, false},
    {NLX_MESSID_SENSOR_LOG_FLAGS_GET, false},
    {kAnalyticsReads, false},
    {kTours, false},
    {kZoneOperations, false},
    {NLX_MESSID_IDLE_STATE_GET, false},
    {NLX_MESSID_IDLE_TIME_GET, false},
    {NLX_MESSID_TRACKING_INFORMATION_GET, false},
};

// Axes whose pending command the position list sends (not the focus).
bool HasPendingAxisCommand(NLX_CameraParameters& parameters) {
    for (int32_t index = 0; index < NLX_CameraParameters::kAxisCount; ++index) {
        const NLX_CameraAxis& axis = parameters.GetAxis(index);
        // Both conditions are needed: an axis marked as not written but with command 0 has nothing
        // to send, and does not trigger the position list.
        if (index != 5 && axis.writeState.load() == NLX_STATUS_COM_WRITE_STATUS_NOT_WRITTEN &&
            axis.command.load() != 0)
            return true;
    }
    return false;
}

// Writes whose argument is a byte (0 or 1, or the byte itself).
bool IsByteWrite(int32_t id) {
    return id == NLX_MESSID_AUTO_FOCUS_SET || id == NLX_MESSID_AUTO_IRIS_SET ||
           id == NLX_MESSID_STABILIZATION_DURING_PAN_TILT_SET ||
           id == NLX_MESSID_CAMERA_PASS_THROUGH_SET;
}

NLX_CameraSettingRecord& ParameterRecord(NLX_CameraParameters& p, int32_t which) {
    switch (which) {
        case NLX_CAMERA_PARAMETER_AUTO_FOCUS:
            return p.autoFocus;
        case NLX_CAMERA_PARAMETER_AUTO_IRIS:
            return p.autoIris;
        case NLX_CAMERA_PARAMETER_IR_CORRECTION_TYPE:
            return p.irCorrectionType;
        // Any other parameter number lands on the digital zoom maximum, so a new parameter needs
        // its own case or it would share that record.
        default:
            return p.digitalZoomMaximum;
    }
}

}  // namespace

NLX_Status NLX_Camera::StartMessage(int32_t messageId, const std::vector<uint32_t>& args,
                                    const std::wstring* text) {
    return StartProtocolMessage(-1, messageId, args, text);
}

// Sends one read if its state is marked NOT_READ. An unknown id, a missing record or any other
// state counts as nothing to do. A DELAYED state is not picked up here either; CompleteDelayedRead
// first has to turn it into NOT_READ. The state moves to in progress before the send, because a
// reply handled on another thread could otherwise store its result and then have it overwritten.
NLX_Status NLX_Camera::ReadStep(int32_t readId, StepForm form) {
    WalkTarget target;
    if (!FindReadTarget(readId, target) || target.state->load() != kNotRead)
        return kNothing;
    *target.state = NLX_STATUS_COM_READ_STATUS_IN_PROGRESS;
    std::vector<uint32_t> args;
    // This read carries an argument: the setting's pending word goes out with the request. The
    // other reads sent from here have an empty argument list.
    if (readId == NLX_MESSID_TRACKING_INFORMATION_GET)
        args.push_back(
            static_cast<uint32_t>(m_settings[NLX_CS_TrackingInformation].pending.load()));
    const NLX_Status status = StartMessage(readId, args, nullptr);
    if (status == NLX_STATUS_OK)
        return status;
    // The reading is not left in progress for ever.
    *target.state = NLX_STATUS_COM_READ_STATUS_READ_ERROR;
    // Raised after the error state is stored, so a listener that looks at the state sees the
    // error.
    NotifySettingChanged(target.code);
    // The mark is gone in both forms, since the state is now an error, and a later walk will not
    // retry this read by itself. The test form hides the failure and lets the next row run; the
    // selected form returns it, and ServicePendingSettings then ends the walk.
    return form == StepForm::kTest ? kNothing : status;
}

// Write counterpart of ReadStep. The state leaves NOT_WRITTEN before the pending value is loaded.
// A caller that stores a new value and then marks the setting again therefore leaves a mark that a
// later walk finds, instead of one that is overwritten here.
NLX_Status NLX_Camera::WriteStep(int32_t writeId, StepForm form) {
    WalkTarget target;
    if (!FindWriteTarget(writeId, target) || target.state->load() != kNotWritten)
        return kNothing;
    *target.state = NLX_STATUS_COM_WRITE_STATUS_IN_PROGRESS;
    std::vector<uint32_t> args;
    std::wstring text;
    const std::wstring* textArg = nullptr;
    if (target.kind == WalkTarget::kText) {
        // The pending text is guarded by the camera lock, so it is copied while the lock is held.
        // The send then works on the local copy with the lock already released, and the copy lives
        // until StartMessage has returned.
        NLX_LockObject hold(m_lock);
        // Text targets are taken from the serial number directly, not through the target. A second
        // text setting would need its own source here.
        text = m_serialNumber.pending;
        textArg = &text;
    } else {
        int32_t value = target.value->load();
        // Keeps only the low eight bits: a pending -1 goes out as 255, not as 0xFFFFFFFF.
        if (IsByteWrite(writeId))
            value &= 0xFF;
        args.push_back(static_cast<uint32_t>(value));
        // The second value follows the first, so for the pressure limits pending is sent first and
        // pending2 second.
        if (target.kind == WalkTarget::kPair)
            args.push_back(static_cast<uint32_t>(target.value2->load()));
    }
    const NLX_Status status = StartMessage(writeId, args, textArg);
    if (status == NLX_STATUS_OK)
        return status;
    // The change is not lost silently: the write error is reported.
    *target.state = NLX_STATUS_COM_WRITE_STATUS_WRITE_ERROR;
    NotifySettingChanged(target.code);
    return form == StepForm::kTest ? kNothing : status;
}

NLX_Status NLX_Camera::EndWalkWithFailure(NLX_Status status) {
    // The caller must hold the setting semaphore; it is given back here so that a later mark can
    // start a new walk. Settings still marked keep their marks for that walk.
    m_settingSemaphore.Release(1);
    {
        NLX_LockObject hold(m_lock);
        m_refreshPending = false;
    }
    // The block above has ended, so this function no longer holds the camera lock while the
    // listener runs.
    NotifyOpenState(5, status);
    return status;
}

// Step 3: model, defaults, properties, then the ranges. kNothing when all
// of it is known.
NLX_Status NLX_Camera::WalkIdentification() {
    // Each call sends at most one message and returns, and the next walk comes back here for the
    // following item. Later items wait for the earlier ones: no defaults are asked for while the
    // model is still to be read, and no ranges before the properties are there.
    NLX_CameraParameters* parameters = m_parameters.get();
    if (parameters != nullptr && parameters->modelMustBeRead.load()) {
        // An on-screen menu state of 0 or 1 that is marked for writing goes out ahead of the model
        // request. If it is not marked, or cannot be sent, the model is asked for at once.
        const int32_t menu = m_settings[NLX_CS_OsdMenuState].pending.load();
        if ((menu == 0 || menu == 1) &&
            WriteStep(NLX_MESSID_OSD_MENU_STATE_SET, StepForm::kTest) == NLX_STATUS_OK)
            return NLX_STATUS_OK;
        // The flag is tested here but not cleared. Until it is cleared elsewhere, walks that get
        // this far stop at this request and go no further.
        return StartMessage(NLX_MESSID_MODEL_GET, {}, nullptr);
    }
    if (parameters != nullptr && parameters->defaultsMustBeRead.load())
        return StartMessage(NLX_MESSID_DEFAULTS_GET, {}, nullptr);
    if (PropertiesNeedReading())
        return ReadProperties();
    for (int32_t id : kIdentificationReads) {
        // The test form is used, so a range that cannot be requested gets the read error state and
        // the next range is tried.
        if (ReadStep(id, StepForm::kTest) == NLX_STATUS_OK)
            return NLX_STATUS_OK;
    }
    return kNothing;
}

NLX_Status NLX_Camera::WalkWrites() {
    // The scan begins at the top on each walk and stops at the first row that sends or fails.
    // Earlier rows thus take precedence, and a fresh mark on an early row overtakes marks that
    // have waited longer further down.
    for (const OrderRow& row : kWriteOrder) {
        const NLX_Status status =
            row.messageId < 0
                ? WalkListStep(row.messageId)
                : WriteStep(row.messageId, row.testAndSend ? StepForm::kTest : StepForm::kSelected);
        if (status != kNothing)
            return status;
    }
    return kNothing;
}

NLX_Status NLX_Camera::WalkReads() {
    // Same scan as WalkWrites, over the read order. kNothing means that no row had anything to
    // send, which is different from OK, where a message has gone out.
    for (const OrderRow& row : kReadOrder) {
        const NLX_Status status =
            row.messageId < 0
                ? WalkListStep(row.messageId)
                : ReadStep(row.messageId, row.testAndSend ? StepForm::kTest : StepForm::kSelected);
        if (status != kNothing)
            return status;
    }
    return kNothing;
}

NLX_Status NLX_Camera::WalkListStep(int32_t step) {
    NLX_CameraParameters* p = m_parameters.get();
    switch (step) {
        case kPositionList:
            // One list serves the axes together, so a single pending axis is enough to send it.
            // Without parameters there are no axes to look at.
            return p != nullptr && HasPendingAxisCommand(*p) ? SendPositionList() : kNothing;
        case kPresetWrites:
            return WalkPresetWrites();
        case kCameraPresets:
            return WalkCameraPresets();
        case kGainWrite:
            return WalkWhiteBalanceGains();
        case kIdLineWrites:
            return WalkIdLineWrites();
        case kPanRead:
            return WalkPositionRead(NLX_MESSID_PAN_POSITION_GET, NLX_CameraParameters::kPan);
        case kTiltRead:
            return WalkPositionRead(NLX_MESSID_TILT_POSITION_GET, NLX_CameraParameters::kTilt);
        case kZoomRead:
            return WalkPositionRead(NLX_MESSID_ZOOM_POSITION_GET, NLX_CameraParameters::kZoom);
        // Red is looked at first. If both gains are marked, red's state carries the exchange and
        // blue's mark is left as it stands here.
        case kGainRead: {
            // Both gains come in one reply; either one asks for it.
            WhiteBalanceGainPair* pair = m_redGain.readState.load() == kNotRead    ? &m_redGain
                                         : m_blueGain.readState.load() == kNotRead ? &m_blueGain
                                                                                   : nullptr;
            if (pair == nullptr)
                return kNothing;
            pair->readState = NLX_STATUS_COM_READ_STATUS_IN_PROGRESS;
            const NLX_Status status = StartMessage(NLX_MESSID_WHITE_BALANCE_GAINS_GET, {}, nullptr);
            if (status != NLX_STATUS_OK)
                pair->readState = NLX_STATUS_COM_READ_STATUS_READ_ERROR;
            // A failure is passed on as it is and ends the walk, as in the selected form of
            // ReadStep.
            return status;
        }
        case kPresetNames:
            return WalkPresetNames();
        case kIdLineReads:
            return WalkIdLineReads();
        case kZoneReads:
            return WalkZoneReads();
        case kAnalyticsReads:
            return WalkAnalyticsReads();
        case kTours:
            return WalkTours();
        case kZoneOperations:
            return WalkZoneOperations();
        default:
            return kNothing;
    }
}

// A position that waits for its axis to arrive asks for the position wait
// first; the ordinary read follows it.
NLX_Status NLX_Camera::WalkPositionRead(int32_t readId, int32_t axis) {
    // The parameters hold the axes, so without them there is no position to ask for.
    NLX_CameraParameters* p = m_parameters.get();
    if (p == nullptr)
        return kNothing;
    const NLX_CameraAxis& record = p->GetAxis(axis);
    // The wait counts only while the position is also marked for a read. Its result is returned
    // directly, so even when the wait has nothing to send, the ordinary read is not tried in this
    // walk; it goes out once waitForPosition is 0.
    if (record.readState.load() == kNotRead && record.waitForPosition.load() != 0)
        return WalkPositionWait();
    return ReadStep(readId, StepForm::kSelected);
}

// The caller must hold the setting semaphore. OK covers two cases: a message was sent and the
// semaphore stays taken for the exchange, or nothing was left to do and it was released at the
// end. On a failure EndWalkWithFailure releases it. A new early return has to keep to this, or
// later walks would be locked out or two would run side by side.
NLX_Status NLX_Camera::ServicePendingSettings() {
    // Queued messages and diagnostics come before everything else, even before the model is known.
    NLX_Status status = WalkQueuedMessage();
    if (status == kNothing)
        status = WalkDiagnostics();
    if (status != kNothing)
        return status == NLX_STATUS_OK ? status : EndWalkWithFailure(status);
    // Nothing below runs until identification has nothing left to send, so the announcements and
    // the ordinary settings wait for the model, defaults, properties and ranges.
    status = WalkIdentification();
    if (status != kNothing)
        return status == NLX_STATUS_OK ? status : EndWalkWithFailure(status);

    // The exchange lets one caller through until the flag is cleared again. The walk then restarts
    // from the top, so that whatever the listener queued or marked during the notification is seen
    // in its proper order. The flag is already set, so the nested call passes this point.
    if (!m_readingAnnounced.exchange(true)) {
        NLX_LOG(NLX_LOG_EVENT, L"Open camera succeeded.  Reading camera state.");
        NotifyOpenState(2, NLX_STATUS_OK);
        return ServicePendingSettings();
    }
    // Works like the announcement above and can only follow it, so state 2 is reported before
    // state 3.
    if (!m_openStep3Announced.exchange(true)) {
        NotifyOpenState(3, NLX_STATUS_OK);
        return ServicePendingSettings();
    }

    // Reads are looked at only when no write has anything to send, so pending changes reach the
    // device before values are read back.
    status = WalkWrites();
    if (status == kNothing)
        status = WalkReads();
    // OK means an exchange is under way, so the function returns without releasing the semaphore.
    if (status != kNothing)
        return status == NLX_STATUS_OK ? status : EndWalkWithFailure(status);

    // Reached when neither order had anything to send. It is reported once until the flag is
    // cleared, so later walks that run dry stay quiet.
    if (!m_readingFinished.exchange(true)) {
        NLX_LOG(NLX_LOG_EVENT, L"Open camera succeeded.  Finished reading camera state.");
        NotifyOpenState(6, NLX_STATUS_OK);
    }
    {
        NLX_LockObject hold(m_lock);
        // While delayed re-reads are outstanding the refresh is not over and the flag stays set.
        // CompleteDelayedRead lowers the counter before it starts its walk, so the walk after the
        // last one finds 0 here.
        if (m_delayedReads.load() == 0)
            m_refreshPending = false;
    }
    // Released after the refresh flag is settled, so the next walk starts with this one's
    // bookkeeping complete.
    m_settingSemaphore.Release(1);
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::TryServicePendingSettings() {
    // Entry for callers that do not hold the semaphore. The wait of 0 never blocks: either the
    // semaphore is free and this call takes over the walk, or another walk has it.
    const NLX_Status status = m_settingSemaphore.Wait(0);
    if (status == NLX_STATUS_TIME_OUT)
        return NLX_STATUS_OK;  // the busy walk sees the new mark
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return ServicePendingSettings();
}

// Ends the delay of one re-read: lowers the counter, turns the state from DELAYED into NOT_READ
// and tries to start a walk. Pass counted as false when this delay was not added to the counter.
NLX_Status NLX_Camera::CompleteDelayedRead(NLX_AtomicI32* readState, bool counted) {
    // fetch_sub returns the value before the subtraction. From 1 the counter drops to 0 and all is
    // well. From 0 it drops to -1, the addition below takes it back to 0, and that 0 is what gets
    // logged.
    if (counted && m_delayedReads.fetch_sub(1) <= 0) {
        const int32_t value = m_delayedReads.fetch_add(1) + 1;
        std::wstring address;
        if (m_commParams) {
            // The address text is copied under the lock, and the log line is written after the
            // lock has been released.
            NLX_LockObject hold(m_lock);
            address = m_commParams->GetAddress().GetText();
        }
        NLX_LOG(NLX_LOG_ERROR,
                L"%S - Delayed read decrement invalid delayed read counter set to %u", address,
                static_cast<uint32_t>(value));
    }
    int32_t delayed = NLX_STATUS_COM_READ_STATUS_DELAYED;
    // The swap succeeds only from DELAYED. If another thread has changed the state in the
    // meantime, that newer state is kept and no walk is started.
    if (readState == nullptr || !readState->compare_exchange_strong(delayed, kNotRead))
        return NLX_STATUS_OK;
    // A failed walk is traced but not returned; the callers get OK on every path.
    const NLX_Status status = TryServicePendingSettings();
    if (status != NLX_STATUS_OK)
        NLX_TRACE(status);
    return NLX_STATUS_OK;
}

// ---- what each message reads or writes

bool NLX_Camera::FindReadTarget(int32_t readId, WalkTarget& target) {
    // Fills the target with pointers to the camera's own live words, so a store through
    // target.state changes the record itself. False means there is nothing to read by this route:
    // an unknown id, a message that is not a read, missing parameters, or a list with its own
    // step. Use the target only after true.
    target = WalkTarget();
    NLX_CameraMessageRow row;
    if (!NLX_FindCameraMessage(readId, row) || row.kind != NLX_eCameraMessageKind::kRead)
        return false;
    NLX_CameraParameters* p = m_parameters.get();
    target.code = row.code;
    auto record = [&](NLX_CameraSettingRecord& r, WalkTarget::Kind kind) {
        target.kind = kind;
        target.state = &r.readState;
        target.value = &r.value;
        // Set for single values too; the kind tells whether the second value has a meaning.
        target.value2 = &r.value2;
        return true;
    };
    auto range = [&](NLX_AtomicI32& state, NLX_AtomicI32& low, NLX_AtomicI32& high) {
        target.kind = WalkTarget::kRange;
        target.state = &state;
        target.value = &low;
        target.value2 = &high;
        return true;
    };
    switch (row.states) {
        case NLX_eCameraMessageStates::kSetting: {
            // Only these two reads are treated as pairs. The write side has two more, the saved
            // log options and the hardware options.
            const bool pair = readId == NLX_MESSID_PRESSURE_LIMITS_GET ||
                              readId == NLX_MESSID_TEMPERATURE_LIMITS_GET;
            return record(m_settings[row.setting->setting],
                          pair ? WalkTarget::kPair : WalkTarget::kInt);
        }
        case NLX_eCameraMessageStates::kParameter:
            // The null test comes first, so the record is not touched without parameters.
            return p != nullptr && record(ParameterRecord(*p, row.which), WalkTarget::kInt);
        case NLX_eCameraMessageStates::kAxis:
            if (p == nullptr)
                return false;
            target.state = &p->GetAxis(row.which).readState;
            target.value = &p->GetAxis(row.which).position;
            return true;
        case NLX_eCameraMessageStates::kRange:
            if (p == nullptr)
                return false;
            switch (row.which) {
                case NLX_CAMERA_RANGE_PAN:
                    return range(p->panRange.readState, p->panRange.minimum, p->panRange.maximum);
                case NLX_CAMERA_RANGE_TILT:
                    return range(p->tiltRange.readState, p->tiltRange.minimum,
                                 p->tiltRange.maximum);
                case NLX_CAMERA_RANGE_RED_GAIN:
                    return range(p->redGainRange.readState, p->redGainRange.minimum,
                                 p->redGainRange.maximum);
                case NLX_CAMERA_RANGE_BLUE_GAIN:
                    return range(p->blueGainRange.readState, p->blueGainRange.minimum,
                                 p->blueGainRange.maximum);
                case NLX_CAMERA_RANGE_BRIGHTNESS:
                    return range(p->brightnessRange.readState, p->brightnessRange.minimum,
                                 p->brightnessRange.maximum);
                // Any remaining range number is taken as the zoom range, whose limits are the wide
                // and tele magnifications. A new range needs its own case above.
                default:
                    return range(p->zoomRangeReadState, p->zoomWideMagnification,
                                 p->zoomTeleMagnification);
            }
        case NLX_eCameraMessageStates::kSerialNumber:
            target.kind = WalkTarget::kText;
            target.state = &m_serialNumber.readState;
            target.code = 28;  // a property code, raised without an object
            return true;
        case NLX_eCameraMessageStates::kCameraPresetCount:
            target.state = &m_settingsPresets.countReadState;
            target.value = &m_settingsPresets.count;
            return true;
        default:
            return false;  // a list or a pair: its own step and reply
    }
}

bool NLX_Camera::FindWriteTarget(int32_t writeId, WalkTarget& target) {
    // Mirrors FindReadTarget, with the write state and the pending values in place of the read
    // state and the values.
    target = WalkTarget();
    NLX_CameraMessageRow row;
    if (!NLX_FindCameraMessage(writeId, row) || row.kind != NLX_eCameraMessageKind::kWrite)
        return false;
    NLX_CameraParameters* p = m_parameters.get();
    target.code = row.code;
    auto record = [&](NLX_CameraSettingRecord& r, bool readable, WalkTarget::Kind kind) {
        target.kind = kind;
        target.state = &r.writeState;
        target.value = &r.pending;
        target.value2 = &r.pending2;
        // Null when the device cannot report the setting, so test it before use.
        target.readState = readable ? &r.readState : nullptr;
        return true;
    };
    switch (row.states) {
        case NLX_eCameraMessageStates::kSetting: {
            // For these four, WriteStep sends pending and pending2 as two arguments; the other
            // settings send one.
            const bool pair = writeId == NLX_MESSID_PRESSURE_LIMITS_SET ||
                              writeId == NLX_MESSID_TEMPERATURE_LIMITS_SET ||
                              writeId == NLX_MESSID_SAVED_LOG_OPTIONS_SET ||
                              writeId == NLX_MESSID_HARDWARE_OPTIONS_SET;
            return record(m_settings[row.setting->setting], row.setting->IsReadable(),
                          pair ? WalkTarget::kPair : WalkTarget::kInt);
        }
        case NLX_eCameraMessageStates::kParameter:
            return p != nullptr && record(ParameterRecord(*p, row.which), true, WalkTarget::kInt);
        case NLX_eCameraMessageStates::kZoomSpeed:
            if (p == nullptr)
                return false;
            // The zoom axis's default speed; its last word is the write state.
            target.state = &p->GetAxis(NLX_CameraParameters::kZoom).extra;
            // The speed is sent straight from the stored default; there is no separate pending
            // word for it.
            target.value = &p->GetAxis(NLX_CameraParameters::kZoom).defaultSpeed;
            return true;
        case NLX_eCameraMessageStates::kSerialNumber:
            // No value pointer is set, because WriteStep takes the text from the serial number
            // itself.
            target.kind = WalkTarget::kText;
            target.state = &m_serialNumber.writeState;
            target.readState = &m_serialNumber.readState;
            target.code = 28;
            return true;
        // What remains is written by the list steps, so WriteStep treats it as nothing to send.
        default:
            return false;
    }
}
