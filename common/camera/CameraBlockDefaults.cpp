#include "camera/Camera.h"
#include "camera/CameraParameters.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "deviceprops/DeviceProperties.h"

namespace {

void MarkRangeRead(NLX_CameraRange& range) {
    range.readState = NLX_STATUS_OK;
}

}  // namespace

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
        m_zones.lastPrivacyZone = m_zones.firstPrivacyZone.load() - 1;
        for (NLX_CameraZone& zone : m_zones.entries) {
            zone.name.clear();
            zone.pendingName.clear();
            zone.nameReadState = NLX_STATUS_OK;
        }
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
    m_settings[NLX_CS_CameraPower].readState = NLX_STATUS_COM_READ_STATUS_NOT_READ;
    p->autoFocus.readState = NLX_STATUS_COM_READ_STATUS_NOT_READ;
    p->autoIris.readState = NLX_STATUS_COM_READ_STATUS_NOT_READ;
    for (const NLX_CameraSettingInfo& info : NLX_GetCameraSettingTable())
        for (int32_t feature : {80, 81, 82, 89, 47})
            if (info.feature == feature)
                ClearStateIfUnsupported(feature, m_settings[info.setting].readState);

    struct SonyBlock {
        int32_t model;
        int32_t cameraType;
    };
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
    if (model != 24 && model != -1)
        NLX_LOG(NLX_LOG_ERROR, L"SonyVisca - Unknown camera model %d", model);
    return NLX_STATUS_OK;
}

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
    m_settings[NLX_CS_MaximumAgc].value = p->maximumAgcRange.minimum.load();
    m_settings[NLX_CS_MaximumAgc].readState = NLX_STATUS_OK;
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
        for (NLX_CameraPreset& preset : m_presets.entries) {
            preset.name.clear();
            preset.pendingName.clear();
            preset.nameReadState = NLX_STATUS_OK;
        }
        m_presets.namesReadState = NLX_STATUS_OK;
        for (NLX_CameraTour& tour : m_tours.entries) {
            tour.entryCount = 0;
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
    m_settings[NLX_CS_SerialProtocol].value = 5;
    // The block's lens has no iris or gain range of its own.
    p->irisRange.Set(0, 0);
    p->gainRange.Set(0, 0);
    MarkRangeRead(p->irisRange);
    MarkRangeRead(p->gainRange);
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
