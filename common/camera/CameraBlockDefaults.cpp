#include "camera/Camera.h"
#include "camera/CameraParameters.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "deviceprops/DeviceProperties.h"

namespace {

void MarkRangeRead(NLX_CameraRange& range) {
    range.readState = NLX_STATUS_OK;
}

void SetRangeRead(NLX_CameraRange& range, int32_t low, int32_t high) {
    range.Set(low, high);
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
        SetRangeRead(p->irisRange, 0, 17);
        SetRangeRead(p->gainRange, 1, 15);
        SetRangeRead(p->brightnessRange, 0, 31);
        SetRangeRead(p->exposureCompensationRange, 0, 14);
        SetRangeRead(p->maximumAgcRange, 4, 15);
        SetRangeRead(p->redGainRange, 0, 255);
        SetRangeRead(p->blueGainRange, 0, 255);
        m_settings[NLX_CS_CameraType].value = block.cameraType;
        m_settings[NLX_CS_CameraType].readState = NLX_STATUS_OK;
        return NLX_STATUS_OK;
    }
    if (model != 24 && model != -1)
        NLX_LOG(NLX_LOG_ERROR, L"SonyVisca - Unknown camera model %d", model);
    return NLX_STATUS_OK;
}
