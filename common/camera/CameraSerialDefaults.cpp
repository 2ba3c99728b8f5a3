#include <algorithm>
#include <iterator>

#include "camera/Camera.h"
#include "camera/CameraMessages.h"
#include "camera/CameraParameters.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "deviceprops/DeviceProperties.h"

// The serial protocols that cannot report their settings share one defaults
// routine; a row holds what differs between them.
struct NLX_Camera::SerialDefaults {
    int32_t serialProtocol;
    bool markAllRead;            // every record read first (all but FAST)
    int32_t zoomTele;            // the zoom range's tele end (x100)
    int32_t panTiltMaximum;      // the pan and tilt ranges' upper end
    bool clearHeater;            // feature 89
    bool clearBootMode;          // feature 68; otherwise boot mode -1, read
    bool clearOverlay;           // features 61 and 62
    bool clearIrCutAlways;       // feature 66 whether supported or not
    bool askPowerFocusIris;      // else auto focus and auto iris on, read
    bool clearDeviceMode;        // the device-mode readings
    int32_t idLineCount;         // -1: the ID lines stay as they are
    int32_t idLineCharacters;    // the longest ID-line text
    int32_t sectorCount;         // -1: the zones stay as they are
    bool neutralCameraReadings;  // further readings of the camera at 100
};

namespace {

// clang-format off
// {protocol, all read, zoom tele, pan/tilt max, heater, boot mode, overlay,
//  IR-cut always, ask power/AF/AI, device mode, ID lines, characters,
//  sectors, neutral readings}
const NLX_Camera::SerialDefaults kDiamond     = {16, true,  100,  0,     true,  true,  false, false, true,  false, 1,  24, -1, false};
const NLX_Camera::SerialDefaults kJavelin     = {14, true,  100,  0,     true,  true,  true,  false, true,  false, -1, 0,  -1, false};
const NLX_Camera::SerialDefaults kFast        = {17, false, 3000, 35900, true,  false, false, false, true,  true,  3,  20, 14, false};
const NLX_Camera::SerialDefaults kPassThrough = {13, true,  100,  0,     false, false, false, true,  false, true,  -1, 0,  -1, true};
// clang-format on

// Readings none of these protocols can make.
constexpr int32_t kUnreadable[] = {
    NLX_MESSID_EXPOSURE_MODE_GET,
    NLX_MESSID_DEFOG_MODE_GET,
    NLX_MESSID_DEFOG_AUTO_GET,
    NLX_MESSID_WIDE_DYNAMIC_RANGE_GET,
    NLX_MESSID_SLOW_SHUTTER_GET,
    NLX_MESSID_EXPOSURE_COMPENSATION_MODE_GET,
    NLX_MESSID_BACKLIGHT_COMPENSATION_MODE_GET,
    NLX_MESSID_CURRENT_PRESET_GET,
    NLX_MESSID_CAMERA_PASS_THROUGH_GET,
    NLX_MESSID_SHUTTER_SPEED_GET,
    NLX_MESSID_MAXIMUM_AGC_GET,
    NLX_MESSID_DAY_NIGHT_MODE_GET,
    NLX_MESSID_WHITE_BALANCE_MODE_GET,
    NLX_MESSID_WHITE_BALANCE_GAINS_GET,
    NLX_MESSID_CAMERA_TYPE_GET,
    NLX_MESSID_IR_CORRECTION_TYPE_GET,
    NLX_MESSID_ID_LINES_AT_TOP_GET,
    NLX_MESSID_ID_LINES_GROUPED_GET,
};

// Features whose readings are cleared unless the device has them.
constexpr int32_t kClearedUnlessSupported[] = {47, 66, 69, 73, 74, 77, 78, 80, 81, 82};

void ClearIdLine(NLX_CameraIdLine& line) {
    line.text.clear();
    line.pendingText.clear();
    line.enabled = 0;
    for (NLX_AtomicI32* state : {&line.textReadState, &line.textWriteState, &line.enabledReadState,
                                 &line.enabledWriteState, &line.blinkCapableReadState,
                                 &line.blinkReadState, &line.blinkWriteState})
        *state = NLX_STATUS_OK;
}

}  // namespace

NLX_Status NLX_Camera::ApplyDiamondDefaults() {
    return ApplySerialDefaults(kDiamond);
}

NLX_Status NLX_Camera::ApplyJavelinDefaults() {
    return ApplySerialDefaults(kJavelin);
}

NLX_Status NLX_Camera::ApplyFastDefaults() {
    return ApplySerialDefaults(kFast);
}

NLX_Status NLX_Camera::ApplyPassThroughDefaults() {
    return ApplySerialDefaults(kPassThrough);
}

NLX_Status NLX_Camera::ApplySerialDefaults(const SerialDefaults& row) {
    NLX_CameraParameters* p = GetCameraParameters();
    if (!p)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    if (NLX_DeviceProperties* properties = GetDeviceProperties())
        properties->SetPropertiesRead(1);
    if (row.markAllRead)
        SetAllReadStates(NLX_STATUS_OK);
    for (int32_t id : kUnreadable) NLX_MarkCameraMessageRead(*this, id);
    for (NLX_CameraRange* range :
         {&p->irisRange, &p->gainRange, &p->brightnessRange, &p->exposureCompensationRange,
          &p->maximumAgcRange, &p->redGainRange, &p->blueGainRange})
        range->readState = NLX_STATUS_OK;
    p->otherRangeReadState = NLX_STATUS_OK;
    p->irCorrectionType.readState = NLX_STATUS_OK;

    p->zoomWideMagnification = 100;
    p->zoomTeleMagnification = row.zoomTele;
    p->zoomRangeReadState = NLX_STATUS_OK;
    p->panRange.SetRead(0, row.panTiltMaximum);
    p->tiltRange.SetRead(0, row.panTiltMaximum);
    m_settings[NLX_CS_SerialProtocol].value = row.serialProtocol;
    m_settings[NLX_CS_SerialProtocol].readState = NLX_STATUS_OK;

    for (const NLX_CameraSettingInfo& info : NLX_GetCameraSettingTable()) {
        const int32_t f = info.feature;
        const bool cleared =
            std::find(std::begin(kClearedUnlessSupported), std::end(kClearedUnlessSupported), f) !=
                std::end(kClearedUnlessSupported) ||
            (f == 89 && row.clearHeater) || (f == 68 && row.clearBootMode) ||
            ((f == 61 || f == 62) && row.clearOverlay);
        if (cleared)
            ClearStateIfUnsupported(f, m_settings[info.setting].readState);
    }
    if (row.clearIrCutAlways)
        m_settings[NLX_CS_IrCutThreshold].readState = NLX_STATUS_OK;
    if (!row.clearBootMode) {
        m_settings[NLX_CS_BootMode].value = -1;
        m_settings[NLX_CS_BootMode].readState = NLX_STATUS_OK;
    }
    if (row.askPowerFocusIris) {
        m_settings[NLX_CS_CameraPower].readState = NLX_STATUS_COM_READ_STATUS_NOT_READ;
        p->autoFocus.readState = NLX_STATUS_COM_READ_STATUS_NOT_READ;
        p->autoIris.readState = NLX_STATUS_COM_READ_STATUS_NOT_READ;
    } else {
        for (NLX_CameraSettingRecord* record : {&p->autoFocus, &p->autoIris}) {
            record->value = 1;
            record->readState = NLX_STATUS_OK;
        }
    }
    if (row.clearDeviceMode) {
        m_settings[NLX_CS_DeviceMode].value = 0;
        m_settings[NLX_CS_DeviceMode].readState = NLX_STATUS_OK;
        m_deviceMode2 = 0;
    }
    if (row.neutralCameraReadings) {
        p->digitalZoomMaximum.value = 100;
        p->digitalZoomMaximum.readState = NLX_STATUS_OK;
        p->digitalZoomMaximumRange.SetRead(100, 100);
    }
    for (NLX_eCameraSetting setting : {NLX_CS_DiagnosticsRunState, NLX_CS_DiagnosticsStatus}) {
        m_settings[setting].value = 0;
        m_settings[setting].readState = NLX_STATUS_OK;
    }
    m_diagnosticsOption = -1;
    m_diagnosticsListReadState = NLX_STATUS_OK;
    ApplySerialIdLines(row);
    return NLX_STATUS_OK;
}

void NLX_Camera::ApplySerialIdLines(const SerialDefaults& row) {
    NLX_LockObject hold(m_lock);
    m_diagnosticsList.clear();
    if (row.idLineCount >= 0) {
        m_idLines.count.value = row.idLineCount;
        m_idLines.count.readState = NLX_STATUS_OK;
        m_idLines.maximumCharacters = row.idLineCharacters;
        // Lines the device can read keep their states only when the
        // protocol reads them (FAST); the others hold nothing.
        const int32_t kept = row.markAllRead ? 0 : row.idLineCount;
        for (int32_t i = kept; i < NLX_CAMERA_ID_LINE_COUNT; ++i) ClearIdLine(m_idLines.entries[i]);
        for (int32_t i = 0; i < kept; ++i) {
            NLX_CameraIdLine& line = m_idLines.entries[i];
            line.blinkCapable = 0;
            line.blinkCapableReadState = NLX_STATUS_OK;
            line.blinkReadState = NLX_STATUS_OK;
        }
    }
    if (row.sectorCount >= 0) {
        m_zones.firstSector = 0;
        m_zones.lastSector = row.sectorCount - 1;
        m_zones.firstPrivacyZone = row.sectorCount;
        m_zones.lastPrivacyZone = row.sectorCount - 1;  // none
        for (int32_t i = row.sectorCount; i < NLX_CAMERA_ZONE_COUNT; ++i) {
            m_zones.entries[i].name.clear();
            m_zones.entries[i].nameReadState = NLX_STATUS_OK;
            m_zones.entries[i].nameWriteState = NLX_STATUS_OK;
        }
    }
}
