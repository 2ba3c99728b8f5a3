#include "deviceprops/DevicePropertiesTimeZones.h"

#include <new>

#include "core/SourceFile.h"

namespace {

enum TimeZonesElement : int32_t {
    kTimeZones = 0,
    kTable = 1,
    kZone = 2,
    kDisplay = 3,
    kAutoDst = 4
};

NLX_TimeZone UtcZone() {
    NLX_TimeZoneInfo info;
    info.bias = 0;
    info.standardBias = 0;
    info.daylightBias = 0;
    info.standardRuleType = NLX_TZ_RULE_NONE;
    info.daylightRuleType = NLX_TZ_RULE_NONE;
    info.displayName = L"(GMT) Coordinated Universal Time";
    info.standardName = L"Coordinated Universal Time";
    info.daylightName = L"Coordinated Universal Time";
    NLX_TimeZone zone;
    zone.SetInfo(info);
    return zone;
}

}  // namespace

NLX_DevicePropertiesTimeZones::NLX_DevicePropertiesTimeZones() : m_zone(UtcZone()) {}

NLX_DevicePropertiesTimeZones::NLX_DevicePropertiesTimeZones(
    const NLX_DevicePropertiesTimeZones& other)
    : NLX_DevicePropertiesBase() {
    *this = other;
}

NLX_DevicePropertiesTimeZones& NLX_DevicePropertiesTimeZones::operator=(
    const NLX_DevicePropertiesTimeZones& other) {
    NLX_DevicePropertiesBase::operator=(other);
    if (&other != this) {
        m_table = other.m_table;
        m_zone = other.m_zone;
        m_autoDst = other.m_autoDst;
    }
    return *this;
}

NLX_DevicePropertiesBase* NLX_DevicePropertiesTimeZones::Clone() const {
    return new (std::nothrow) NLX_DevicePropertiesTimeZones(*this);
}

NLX_DefaultIdAndNamePrefixes NLX_DevicePropertiesTimeZones::GetDefaultIdAndNamePrefixes() const {
    return {L"TimeZones", L"Time Zones"};
}

NLX_Status NLX_DevicePropertiesTimeZones::SetTable(const NLX_TimeZoneTable& table) {
    NLX_Status status = m_table.Assign(table);
    SetModified(true);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

void NLX_DevicePropertiesTimeZones::SetSelectedZone(const NLX_TimeZone& zone) {
    m_zone = zone;
    SetModified(true);
}

void NLX_DevicePropertiesTimeZones::SetAutoDst(bool autoDst) {
    m_autoDst = autoDst;
    SetModified(true);
}

NLX_Status NLX_DevicePropertiesTimeZones::Write(NLX_XmlWriter& writer) {
    NLX_TokenTimeZones token;
    NLX_Status status = WriteElement(token, kTimeZones, writer);
    std::wstring posix;
    if (status == NLX_STATUS_OK)
        status = m_zone.ToPosixString(posix, 0);
    if (status == NLX_STATUS_OK) {
        token.SetElementString(kZone, posix);
        token.Element().SetAttribute(token.GetNameById(kDisplay), m_zone.Info().displayName);
        status = NLX_WriteValueElement(token);
    }
    if (status == NLX_STATUS_OK)
        status = NLX_WriteValueElement(token.SetElementBool(kAutoDst, m_autoDst));
    if (status == NLX_STATUS_OK)
        status = m_table.Write(writer);
    if (status == NLX_STATUS_OK)
        status = token.WriteEndElement();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    SetModified(false);
    return NLX_STATUS_OK;
}

NLX_Status NLX_DevicePropertiesTimeZones::Read(NLX_XmlReader& reader, NLX_Token& start) {
    m_table.Clear();
    ReadAttributes(start);
    NLX_TokenTimeZones token;
    NLX_Status status = NLX_ReadValueChildren(reader, start, token, [&](NLX_Token& child) {
        NLX_Status s = NLX_STATUS_OK;
        switch (child.Id()) {
            case kTable:
                return m_table.Read(reader, child);
            case kZone: {
                bool present = false;
                const std::wstring display =
                    child.GetAttributeNs(token.GetNameById(kDisplay), nullptr, &present);
                s = m_zone.FromPosix(child.Text(), 0);
                if (s != NLX_STATUS_OK)
                    return NLX_FAIL(s);
                if (present)
                    m_zone.SetDisplayName(display);
                break;
            }
            case kAutoDst:
                m_autoDst = child.IsTextTrue();
                break;
            default:
                return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        }
        s = child.ReadEndElement(reader);
        return s == NLX_STATUS_OK ? s : NLX_FAIL(s);
    });
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // the table's entry carries the zone's full names and rules
    auto match = m_table.Find(m_zone.Info());
    if (match != m_table.End())
        m_zone.SetInfo(**match);
    SetModified(false);
    return NLX_STATUS_OK;
}
