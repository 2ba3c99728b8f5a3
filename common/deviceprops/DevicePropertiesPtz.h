#pragma once
// The PTZ group ("ptz"): the list of PTZ configurations with their default
// pan, tilt and zoom speeds.

#include "deviceprops/DevicePropertiesConfigList.h"

// A speed that the configuration leaves unset.
inline constexpr uint32_t NLX_PTZ_SPEED_UNSET = 0xFFFF;

class NLX_DevicePropertiesPtzConfig : public NLX_DevicePropertiesBase {
  public:
    NLX_DevicePropertiesBase* Clone() const override;
    NLX_Status Read(NLX_XmlReader& reader, NLX_Token& start) override;
    NLX_Status Write(NLX_XmlWriter& writer) override;
    NLX_DefaultIdAndNamePrefixes GetDefaultIdAndNamePrefixes() const override;

    NLX_Status SetDefaultPanSpeed(uint32_t speed);
    NLX_Status SetDefaultTiltSpeed(uint32_t speed);
    NLX_Status SetDefaultZoomSpeed(uint32_t speed);
    uint32_t GetDefaultPanSpeed() const { return m_speeds[0]; }
    uint32_t GetDefaultTiltSpeed() const { return m_speeds[1]; }
    uint32_t GetDefaultZoomSpeed() const { return m_speeds[2]; }

  private:
    uint32_t m_speeds[3] = {NLX_PTZ_SPEED_UNSET, NLX_PTZ_SPEED_UNSET, NLX_PTZ_SPEED_UNSET};
};

class NLX_DevicePropertiesPtz
    : public NLX_DevicePropertiesConfigListT<NLX_DevicePropertiesPtzConfig, NLX_TokenPtz> {
  public:
    NLX_DevicePropertiesBase* Clone() const override;
    NLX_Status Read(NLX_XmlReader& reader, NLX_Token& start) override;
    NLX_Status Write(NLX_XmlWriter& writer) override;
    NLX_DefaultIdAndNamePrefixes GetDefaultIdAndNamePrefixes() const override;
};
