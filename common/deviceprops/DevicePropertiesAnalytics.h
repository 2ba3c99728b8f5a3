#pragma once
// The analytics group ("analytics"): whether analytics run, which video
// profile's stream they analyse, and the list of analytics configurations,
// each only an id and a name.

#include <string>

#include "deviceprops/DevicePropertiesConfigList.h"

class NLX_DevicePropertiesAnalyticsConfig : public NLX_DevicePropertiesBase {
  public:
    NLX_DevicePropertiesBase* Clone() const override;
    // The element carries no children.
    NLX_Status Read(NLX_XmlReader& reader, NLX_Token& start) override;
    NLX_Status Write(NLX_XmlWriter& writer) override;
    NLX_DefaultIdAndNamePrefixes GetDefaultIdAndNamePrefixes() const override;
};

class NLX_DevicePropertiesAnalytics
    : public NLX_DevicePropertiesConfigListT<NLX_DevicePropertiesAnalyticsConfig,
                                             NLX_TokenAnalytics> {
  public:
    NLX_DevicePropertiesBase* Clone() const override;
    NLX_Status Read(NLX_XmlReader& reader, NLX_Token& start) override;
    NLX_Status Write(NLX_XmlWriter& writer) override;
    NLX_DefaultIdAndNamePrefixes GetDefaultIdAndNamePrefixes() const override;

    void SetEnabled(bool enabled);
    void SetSourceProfileId(const std::wstring& id);
    bool GetEnabled() const { return m_enabled; }
    const std::wstring& GetSourceProfileId() const { return m_sourceProfileId; }

  private:
    bool m_enabled = true;
    std::wstring m_sourceProfileId;
};
