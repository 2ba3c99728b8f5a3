// Refresh: marks chosen groups of settings for reading again, fills in what
// the protocols that cannot report some ranges leave out, and starts the
// pending-settings walk. The walk's end (no reads left, no delayed re-read
// waiting) ends the refresh.

#include "camera/Camera.h"
#include "comms/MessageFactory.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "deviceprops/DeviceProperties.h"

namespace {

// Writing this into a read state is the mark itself: it is how the functions below ask the
// pending-settings walk to read an item again.
constexpr int32_t kNotRead = NLX_STATUS_COM_READ_STATUS_NOT_READ;

// True while no reading has come to an end. A failed read is not among these states, so it counts
// as finished and its last value is used.
bool IsNotYet(int32_t state) {
    return state == kNotRead || state == NLX_STATUS_COM_READ_STATUS_IN_PROGRESS ||
           state == NLX_STATUS_COM_READ_STATUS_DELAYED;
}

// 310 when the feature is set; otherwise the state stays as it is.
void MarkIfSupported(const NLX_Camera& camera, int32_t feature, NLX_AtomicI32& state) {
    if (camera.IsFeatureSupported(feature))
        state = kNotRead;
}

// Ties a setting to the number of the feature flag that decides whether it can be read.
struct FeatureRow {
    NLX_eCameraSetting setting;
    int32_t feature;
};

// The exposure group: rows marked only where readable, then rows that
// follow InvalidateReading.
constexpr FeatureRow kExposureIfSupported[] = {
    {NLX_CS_WhiteBalanceMode, 19}, {NLX_CS_ExposureMode, 44},    {NLX_CS_DefogMode, 45},
    {NLX_CS_DefogAuto, 46},        {NLX_CS_HighSensitivity, 47}, {NLX_CS_WideDynamicRange, 48},
    {NLX_CS_MaximumAgc, 26},       {NLX_CS_ShutterSpeed, 27},
};
// Features 64 and 85 appear again in MarkExposureGroup for the exposure compensation and contrast
// axes, so a changed number here has to be changed there too.
constexpr FeatureRow kExposureInvalidated[] = {
    {NLX_CS_SlowShutter, 30},
    {NLX_CS_ExposureCompensationMode, 64},
    {NLX_CS_BacklightCompensationMode, 65},
    {NLX_CS_ContrastCommand, 85},
    {NLX_CS_IrCutThreshold, 66},
    {NLX_CS_DayNightMode, 31},
};

// The device group: -1 marks a setting that is always read again.
constexpr FeatureRow kDeviceGroup[] = {
    {NLX_CS_DeviceMode, -1},
    {NLX_CS_CameraPower, -1},
    {NLX_CS_HeaterPower, -1},
    {NLX_CS_VideoInterfaceVersion, 80},
    {NLX_CS_CameraInterfaceVersion, 81},
    {NLX_CS_CameraPassThrough, 58},
    {NLX_CS_VideoOutputFormat, 23},
    {NLX_CS_PresetVideoMode, 74},
    {NLX_CS_DigitalSharpness, 67},
    {NLX_CS_ImageStabilization, 24},
    {NLX_CS_StabilizationDuringPanTilt, 25},
    {NLX_CS_OsdMenuState, 43},
    {NLX_CS_SerialProtocol, 15},
    {NLX_CS_BootMode, 68},
    {NLX_CS_InvertFlip, 69},
    {NLX_CS_PanTiltSpeedMode, 77},
    {NLX_CS_TiltLimitMode, 78},
    {NLX_CS_DirectionLabel, 72},
    {NLX_CS_PositionLabel, 72},
    {NLX_CS_PresetLabel, 72},
    {NLX_CS_SectorLabel, 72},
    {NLX_CS_CurrentPreset, 60},
    {NLX_CS_IdleAction, 73},
    {NLX_CS_IdleTimeout, 73},
    {NLX_CS_IdleIndex, 73},
    {NLX_CS_IdleState, 73},
    {NLX_CS_IdleTime, 73},
    {NLX_CS_SavedLogOptions, -1},
    {NLX_CS_HardwareOptions, -1},
    {NLX_CS_SensorLogEnabled, -1},
    {NLX_CS_SensorLogFlags, -1},
    {NLX_CS_SensorLogFrequencyUnits, -1},
    {NLX_CS_SensorLogFrequencyValue, -1},
};

void MarkSensorReadings(NLX_Camera& camera) {
    // The explicit reference return type makes the lambda hand out the record's own state. With a
    // deduced type it would return by value, and the assignments below could not reach the record.
    auto state = [&](NLX_eCameraSetting setting) -> NLX_AtomicI32& {
        return camera.GetSetting(setting).readState;
    };
    state(NLX_CS_InternalTemperature) = kNotRead;
    for (NLX_eCameraSetting s : {NLX_CS_BaseAmbientTemperature, NLX_CS_BaseProcessorTemperature,
                                 NLX_CS_Power, NLX_CS_SupplyVoltage})
        camera.InvalidateReading(86, state(s));
    // The camera interface tells which housing sensors there are: 3 has a
    // pressure sensor, 4 the tube sensors; unknown yet means read them.
    const NLX_CameraSettingRecord& cameraInterface =
        camera.GetSetting(NLX_CS_CameraInterfaceVersion);
    // With a known version of 3 only the pressure sensor is marked, with 4 only the tube sensors,
    // with another value neither, and with an unknown one both. The version must therefore be
    // looked at before it is itself marked for reading, or it would count as unknown here.
    const bool interfaceUnknown = IsNotYet(cameraInterface.readState.load());
    if (interfaceUnknown || cameraInterface.value.load() == 3)
        state(NLX_CS_InternalPressure) = kNotRead;
    for (NLX_eCameraSetting s : {NLX_CS_BaseAccelerometerX, NLX_CS_BaseAccelerometerY,
                                 NLX_CS_BaseAccelerometerZ, NLX_CS_BaseHumidity})
        MarkIfSupported(camera, 86, state(s));
    if (interfaceUnknown || cameraInterface.value.load() == 4) {
        for (NLX_eCameraSetting s : {NLX_CS_TubeAccelerometerX, NLX_CS_TubeAccelerometerY,
                                     NLX_CS_TubeAccelerometerZ, NLX_CS_TubeHumidity})
            state(s) = kNotRead;
    }
}

// Marks the exposure settings, the colour gains and, where camera parameters exist, the ranges and
// axes that belong to them. MarkIfSupported only ever adds a mark; rows given to InvalidateReading
// leave the decision about the feature to that method.
void MarkExposureGroup(NLX_Camera& camera) {
    for (const FeatureRow& row : kExposureIfSupported)
        MarkIfSupported(camera, row.feature, camera.GetSetting(row.setting).readState);
    for (const FeatureRow& row : kExposureInvalidated)
        camera.InvalidateReading(row.feature, camera.GetSetting(row.setting).readState);
    MarkIfSupported(camera, 20, camera.GetRedGain().readState);
    MarkIfSupported(camera, 20, camera.GetBlueGain().readState);
    if (NLX_CameraParameters* p = camera.GetCameraParameters()) {
        MarkIfSupported(camera, 20, p->redGainRange.readState);
        MarkIfSupported(camera, 20, p->blueGainRange.readState);
        MarkIfSupported(camera, 50, p->GetAxis(NLX_CameraParameters::kIris).readState);
        MarkIfSupported(camera, 51, p->GetAxis(NLX_CameraParameters::kGain).readState);
        // MarkCameraParametersForRead has already marked brightness without asking for a feature.
        // In a refresh this call comes later, so InvalidateReading has the last word on that axis.
        camera.InvalidateReading(49, p->GetAxis(NLX_CameraParameters::kBrightness).readState);
        camera.InvalidateReading(64,
                                 p->GetAxis(NLX_CameraParameters::kExposureCompensation).readState);
        camera.InvalidateReading(85, p->GetAxis(NLX_CameraParameters::kContrast).readState);
    }
}

void MarkDeviceGroup(NLX_Camera& camera) {
    for (const FeatureRow& row : kDeviceGroup) {
        NLX_AtomicI32& state = camera.GetSetting(row.setting).readState;
        if (row.feature < 0)
            state = kNotRead;
        else
            camera.InvalidateReading(row.feature, state);
    }
    // Kept out of the table because table rows with a feature go through InvalidateReading, while
    // the camera type must keep its state when feature 53 is missing.
    MarkIfSupported(camera, 53, camera.GetSetting(NLX_CS_CameraType).readState);
}

void MarkAnalyticsUnit(NLX_Camera& camera) {
    NLX_CameraAnalyticsUnit& unit = camera.GetAnalyticsUnit();
    // The list holds pointers so that the states themselves are changed, not copies of them. All
    // of them hang on the one feature 88.
    for (NLX_AtomicI32* state :
         {&unit.defaultsReadState, &unit.readyReadState, &unit.modelReadState,
          &unit.identityText1ReadState, &unit.streamUrl.readState, &unit.eventsUrl.readState})
        camera.InvalidateReading(88, *state);
}

}  // namespace

void NLX_Camera::MarkCameraParametersForRead() {
    NLX_CameraParameters* p = m_parameters.get();
    if (p == nullptr)
        return;
    // These marks ask for no feature. Where a protocol cannot report an item, ApplyRefreshDefaults
    // takes the mark back afterwards.
    p->zoomRangeReadState = kNotRead;
    for (NLX_CameraSettingRecord* record : {&p->autoFocus, &p->autoIris, &p->irCorrectionType})
        record->readState = kNotRead;
    // The exposure compensation and contrast axes are not in this list; MarkExposureGroup handles
    // them, subject to their features.
    for (int32_t axis : {NLX_CameraParameters::kZoom, NLX_CameraParameters::kPan,
                         NLX_CameraParameters::kTilt, NLX_CameraParameters::kIris,
                         NLX_CameraParameters::kGain, NLX_CameraParameters::kBrightness})
        p->GetAxis(axis).readState = kNotRead;
}

// What protocols that cannot report some ranges leave out.
void NLX_Camera::ApplyRefreshDefaults(int32_t mode) {
    NLX_CameraParameters* p = m_parameters.get();
    // Declares the device properties read without a query. After a refresh of all groups this
    // undoes the SetPropertiesRead(0) made shortly before.
    auto propertiesKnown = [&] {
        NLX_ConfigurationHold hold(m_properties.get());
        if (m_properties)
            m_properties->SetPropertiesRead(1);
    };
    switch (m_protocol) {
        case NLX_PROTOCOL_KVX_SD_INTERNAL: {
            propertiesKnown();
            if (p == nullptr)
                return;
            // Queues a write that sets the digital zoom maximum to the lowest value of its range.
            // The pending value is stored before the write state, so a walk on another thread that
            // sees NOT_WRITTEN finds the new value. This happens in every mode, a sensor refresh
            // included.
            p->digitalZoomMaximum.pending = p->digitalZoomMaximumRange.minimum.load();
            p->digitalZoomMaximum.writeState = NLX_STATUS_COM_WRITE_STATUS_NOT_WRITTEN;
            const int32_t model = p->model.load();
            // Only these three models have a fixed tele magnification here; with any other the
            // stored one stays as it is and the model is logged.
            if (model == 1)
                p->zoomTeleMagnification = 2300;
            else if (model == 2)
                p->zoomTeleMagnification = 3500;
            else if (model == 11)
                p->zoomTeleMagnification = 2000;
            else
                NLX_LOG(NLX_LOG_ERROR,
                        L"Camera - Unknown model %d while setting default internal camera ranges",
                        model);
            return;
        }
        case NLX_PROTOCOL_PELCO_D:
        case NLX_PROTOCOL_COHU:
        case NLX_PROTOCOL_PELCO_P:
            propertiesKnown();
            if (p == nullptr)
                return;
            // The zoom range counts as read although nothing was asked: the tele magnification is
            // simply set to 3500.
            p->zoomRangeReadState = NLX_STATUS_OK;
            p->zoomTeleMagnification = 3500;
            // A sensor refresh leaves the digital zoom alone. In the other modes, the analytics
            // one included, it starts from 100 and is marked for reading.
            if (mode != 3) {
                p->digitalZoomMaximum.value = 100;
                p->digitalZoomMaximum.readState = kNotRead;
            }
            // Without feature 44 the marks on auto focus and auto iris are withdrawn, so the walk
            // does not wait for answers. This holds for NLX_PROTOCOL_PELCO_D only; the other two
            // protocols of this case keep the marks.
            if (m_protocol == NLX_PROTOCOL_PELCO_D && !IsFeatureSupported(44)) {
                p->autoFocus.readState = NLX_STATUS_OK;
                p->autoIris.readState = NLX_STATUS_OK;
            }
            p->irCorrectionType.value = 0;
            p->irCorrectionType.pending = 0;
            p->irCorrectionType.readState = NLX_STATUS_OK;
            return;
        case NLX_PROTOCOL_KVX_CAN: {
            // -1 stands for missing camera parameters and matches none of the models below, so the
            // properties then stay as they are.
            const int32_t model = p != nullptr ? p->model.load() : -1;
            if (model == 17 || model == 18 || model == 19 || model == 24)
                propertiesKnown();
            return;
        }
        case NLX_PROTOCOL_NTCIP_IP:
        case NLX_PROTOCOL_NTCIP_HDLC:
            propertiesKnown();
            return;
        default:
            return;
    }
}

// Marks first, then starts one walk that does the reading. Mode 3 marks the sensors only, 4 the
// analytics unit only, and any other value all groups; 1 also forgets the model, and 2 has it read
// again but keeps the known one meanwhile. An OK result means that a walk is running or has been
// started, not that the values have arrived.
NLX_Status NLX_Camera::Refresh(int32_t mode) {
    NLX_CameraParameters* p = m_parameters.get();
    if (mode == 1) {
        // A full refresh reads the model again; a different one resets all.
        m_openStep3Announced = false;
        if (p != nullptr) {
            p->model = -1;
            p->modelMustBeRead = true;
        }
    } else if (mode == 2 && p != nullptr) {
        p->modelMustBeRead = true;
    }
    if (p != nullptr)
        p->defaultsMustBeRead = true;

    if (mode == 3) {
        MarkSensorReadings(*this);
    } else if (mode == 4) {
        MarkAnalyticsUnit(*this);
    } else {
        if (m_properties) {
            NLX_ConfigurationHold hold(m_properties.get());
            m_properties->SetPropertiesRead(0);
        }
        MarkCameraParametersForRead();
        // Has to come before MarkDeviceGroup, which hands the camera interface version to
        // InvalidateReading: the choice of housing sensors rests on the state that version has
        // now.
        MarkSensorReadings(*this);
        MarkExposureGroup(*this);
        MarkDeviceGroup(*this);
        MarkAnalyticsUnit(*this);
    }
    // Has to follow the marking. For NLX_PROTOCOL_PELCO_D, for example, it turns the marks on the
    // zoom range and the infrared correction back to OK; in the reverse order the marks would win
    // and the walk would ask for things the protocol cannot report.
    ApplyRefreshDefaults(mode);
    {
        // Set before the semaphore is tried, so that a walk already running on another thread can
        // see at its end that there is a refresh to finish.
        NLX_LockObject hold(m_lock);
        m_refreshPending = true;
    }
    // Waiting 0 ms only tries the semaphore. A time-out means that another walk holds it, and that
    // walk picks up the new marks. On success it stays taken, since nothing here releases it, and
    // ServicePendingSettings is entered with it held.
    NLX_Status status = m_settingSemaphore.Wait(0);
    if (status == NLX_STATUS_TIME_OUT) {
        NotifyOpenState(4, NLX_STATUS_OK);  // the busy walk sees the marks
        return NLX_STATUS_OK;
    }
    if (status != NLX_STATUS_OK) {
        NotifyOpenState(4, status);
        return NLX_FAIL(status);
    }
    // The start is reported before the walk runs: its end (5) may come from
    // another thread before ServicePendingSettings returns. A walk that fails
    // to start reports 5 with the failure itself.
    NotifyOpenState(4, NLX_STATUS_OK);
    status = ServicePendingSettings();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_Camera::SendRefresh(int32_t mode) {
    // The result is deliberately not looked at: the refresh message goes on to StartChild even
    // when the walk of this camera could not start. The caller therefore learns only how creating
    // and passing on the message went.
    Refresh(mode);
    NLX_Message* message = nullptr;
    const NLX_Status status =
        NLX_CreateDeviceMessage1(this, NLX_MESSID_REFRESH, static_cast<uint32_t>(mode), message);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return StartChild(message);
}
