#pragma once
// The camera as overlay text templates read it (NLX_VideoOverlayCamera):
// names, positions, link settings and figures from the camera's stored
// state and its device configuration. The send-e-mail action composes its
// subject and message through it.

#include "video/VideoOverlayCamera.h"

class NLX_Camera;

class NLX_CameraOverlayView : public NLX_VideoOverlayCamera {
  public:
    explicit NLX_CameraOverlayView(const NLX_Camera& camera) : m_camera(camera) {}
    NLX_CameraOverlayView(const NLX_CameraOverlayView&) = delete;
    NLX_CameraOverlayView& operator=(const NLX_CameraOverlayView&) = delete;

    bool GetDeviceName(std::wstring& name) const override;
    NLX_Status GetIdLineText(int32_t line, std::wstring& text) const override;
    NLX_Status GetCurrentPresetIndex(int32_t& index) const override;
    NLX_Status GetPresetName(int32_t index, std::wstring& name) const override;
    NLX_Status GetPanPosition(int32_t& pan) const override;
    NLX_Status GetTiltPosition(int32_t& tilt) const override;
    NLX_Status GetCompassSector(int32_t count, int32_t& sector) const override;
    bool GetSerialSettings(NLX_VideoOverlaySerial& serial) const override;
    bool GetAddressText(std::wstring& address) const override;
    NLX_MacAddress GetMacAddress() const override;
    uint64_t GetUptimeMilliseconds() const override;
    bool GetVideoAddress(std::wstring& ipv4, int32_t& rtspPort) const override;
    // The camera keeps no video figures: the defaults.
    void GetVideoStatistics(NLX_VideoOverlayStatistics& statistics) const override;

  private:
    const NLX_Camera& m_camera;
};
