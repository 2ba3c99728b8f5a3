#include "camera/CameraOverlayView.h"

#include "camera/Camera.h"
#include "core/Format.h"
#include "deviceprops/DeviceProperties.h"

namespace {

// Runs the read under the configuration lock; false without a configuration.
template <class Read>
bool ReadProperties(const NLX_Camera& camera, Read read) {
    NLX_DeviceProperties* properties = camera.GetDeviceProperties();
    if (properties == nullptr)
        return false;
    NLX_LockObject hold(properties->GetLock());
    read(*properties);
    return true;
}

}  // namespace

bool NLX_CameraOverlayView::GetDeviceName(std::wstring& name) const {
    return ReadProperties(m_camera,
                          [&](const NLX_DeviceProperties& p) { name = p.GetDeviceName(); });
}

NLX_Status NLX_CameraOverlayView::GetIdLineText(int32_t line, std::wstring& text) const {
    return m_camera.GetIdLineText(line, text);
}

NLX_Status NLX_CameraOverlayView::GetCurrentPresetIndex(int32_t& index) const {
    index = m_camera.GetCurrentPresetIndex();
    return NLX_STATUS_OK;
}

NLX_Status NLX_CameraOverlayView::GetPresetName(int32_t index, std::wstring& name) const {
    return m_camera.GetPresetName(index, name);
}

NLX_Status NLX_CameraOverlayView::GetPanPosition(int32_t& pan) const {
    pan = m_camera.GetPanPosition();
    return NLX_STATUS_OK;
}

NLX_Status NLX_CameraOverlayView::GetTiltPosition(int32_t& tilt) const {
    tilt = m_camera.GetTiltPosition();
    return NLX_STATUS_OK;
}

NLX_Status NLX_CameraOverlayView::GetCompassSector(int32_t count, int32_t& sector) const {
    // the camera gives eight sectors on the even indexes of sixteen; the
    // result is the pan position's read state
    int32_t value = -1;
    const NLX_Status status = m_camera.GetCompassSector(count == 16 ? 1 : 0, value);
    if (value < 0)
        return NLX_STATUS_INVALID_PARAMETER;
    sector = count == 16 ? value : value / 2;
    return status;
}

bool NLX_CameraOverlayView::GetSerialSettings(NLX_VideoOverlaySerial& serial) const {
    return ReadProperties(m_camera, [&](const NLX_DeviceProperties& p) {
        serial.protocol = static_cast<int32_t>(p.GetSerialProtocol());
        serial.address = static_cast<int32_t>(p.GetMultiDropId());
        serial.baudRate = static_cast<int32_t>(p.GetSerialBaudRate());
    });
}

bool NLX_CameraOverlayView::GetAddressText(std::wstring& address) const {
    return ReadProperties(
        m_camera, [&](const NLX_DeviceProperties& p) { address = p.GetAddress().GetPortName(); });
}

NLX_MacAddress NLX_CameraOverlayView::GetMacAddress() const {
    return m_camera.GetMacAddress();
}

uint64_t NLX_CameraOverlayView::GetUptimeMilliseconds() const {
    const int64_t uptime = m_camera.GetUptimeMilliseconds();
    return uptime > 0 ? static_cast<uint64_t>(uptime) : 0;
}

bool NLX_CameraOverlayView::GetVideoAddress(std::wstring& ipv4, int32_t& rtspPort) const {
    return ReadProperties(m_camera, [&](const NLX_DeviceProperties& p) {
        const uint32_t a = p.GetAddress().GetIpv4();
        ipv4 = NLX_Format(L"%u.%u.%u.%u", a >> 24, (a >> 16) & 0xFF, (a >> 8) & 0xFF, a & 0xFF);
        rtspPort = p.GetPortRtsp().port;
    });
}

void NLX_CameraOverlayView::GetVideoStatistics(NLX_VideoOverlayStatistics&) const {}
