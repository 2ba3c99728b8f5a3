#pragma once
// What overlay texts read of a camera: its names, positions, link settings
// and video figures. The camera object implements it; the video subsystem
// comes before the camera in the order of building.

#include <cstdint>
#include <string>

#include "core/Address.h"
#include "core/Status.h"

// Figures of the video statistics, rates in hundredths of a frame per second.
struct NLX_VideoOverlayStatistics {
    uint32_t processorLoad = 0;  // hundredths of a percent
    uint32_t captureRate = 0;
    uint32_t dropRate = 0;
    uint32_t streamRate = 0;
    uint32_t skipRate = 0;
    uint32_t displayRate = 0;
    std::wstring caption = L"Statistics";
};

// The serial settings of the device configuration.
struct NLX_VideoOverlaySerial {
    int32_t protocol = -1;  // message protocol, -1 disabled
    int32_t address = 0;    // multi-drop address
    int32_t baudRate = 0;   // -1 or 0: the protocol's default
};

class NLX_VideoOverlayCamera {
  public:
    virtual ~NLX_VideoOverlayCamera() = default;

    // Getters that return a status leave the value alone on failure (a
    // setting not read yet); false means the camera has no device
    // configuration.
    virtual bool GetDeviceName(std::wstring& name) const = 0;
    virtual NLX_Status GetIdLineText(int32_t line, std::wstring& text) const = 0;
    // A negative index when the camera is not at a preset.
    virtual NLX_Status GetCurrentPresetIndex(int32_t& index) const = 0;
    virtual NLX_Status GetPresetName(int32_t index, std::wstring& name) const = 0;
    // Hundredths of a degree.
    virtual NLX_Status GetPanPosition(int32_t& pan) const = 0;
    virtual NLX_Status GetTiltPosition(int32_t& tilt) const = 0;
    // The sector 0 .. count - 1 of the pan, for 16 or 8 sectors.
    virtual NLX_Status GetCompassSector(int32_t count, int32_t& sector) const = 0;
    virtual bool GetSerialSettings(NLX_VideoOverlaySerial& serial) const = 0;
    virtual bool GetAddressText(std::wstring& address) const = 0;
    virtual NLX_MacAddress GetMacAddress() const = 0;
    virtual uint64_t GetUptimeMilliseconds() const = 0;
    // The IPv4 address; false without a device configuration, else the
    // configured RTSP port.
    virtual bool GetVideoAddress(std::wstring& ipv4, int32_t& rtspPort) const = 0;
    virtual void GetVideoStatistics(NLX_VideoOverlayStatistics& statistics) const = 0;
};
