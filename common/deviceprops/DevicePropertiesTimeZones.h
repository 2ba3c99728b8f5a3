#pragma once
// The device's time-zone setting ("timezones"): the zone it runs in, whether
// it follows daylight-saving time by itself, and the table of zones it
// offers.

#include "deviceprops/DevicePropertiesBase.h"
#include "xml/TimeZone.h"

class NLX_DevicePropertiesTimeZones : public NLX_DevicePropertiesBase {
  public:
    // Coordinated Universal Time, no automatic DST, an empty table.
    NLX_DevicePropertiesTimeZones();
    NLX_DevicePropertiesTimeZones(const NLX_DevicePropertiesTimeZones& other);
    NLX_DevicePropertiesTimeZones& operator=(const NLX_DevicePropertiesTimeZones& other);

    NLX_DevicePropertiesBase* Clone() const override;
    // A selected zone that matches a table entry becomes a copy of it.
    NLX_Status Read(NLX_XmlReader& reader, NLX_Token& start) override;
    NLX_Status Write(NLX_XmlWriter& writer) override;
    NLX_DefaultIdAndNamePrefixes GetDefaultIdAndNamePrefixes() const override;

    NLX_Status SetTable(const NLX_TimeZoneTable& table);
    void SetSelectedZone(const NLX_TimeZone& zone);
    void SetAutoDst(bool autoDst);

    const NLX_TimeZoneTable& GetTable() const { return m_table; }
    const NLX_TimeZone& GetSelectedZone() const { return m_zone; }
    bool GetAutoDst() const { return m_autoDst; }

  private:
    NLX_TimeZoneTable m_table;
    NLX_TimeZone m_zone;
    bool m_autoDst = false;
};
