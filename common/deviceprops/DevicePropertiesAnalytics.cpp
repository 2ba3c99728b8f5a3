#include "deviceprops/DevicePropertiesAnalytics.h"

#include "core/SourceFile.h"

namespace {

enum AnalyticsElement : int32_t { kAnalytics = 0, kEnabled = 1, kSourceProfileId = 2, kConfig = 3 };

}  // namespace

NLX_DevicePropertiesBase* NLX_DevicePropertiesAnalyticsConfig::Clone() const {
    return new (std::nothrow) NLX_DevicePropertiesAnalyticsConfig(*this);
}

NLX_DefaultIdAndNamePrefixes NLX_DevicePropertiesAnalyticsConfig::GetDefaultIdAndNamePrefixes()
    const {
    return {L"AnalyticsConfiguration", L"Analytics Configuration"};
}

NLX_Status NLX_DevicePropertiesAnalyticsConfig::Read(NLX_XmlReader& reader, NLX_Token& start) {
    ReadAttributes(start);
    NLX_TokenAnalyticsConfiguration token;
    NLX_Status status = NLX_ReadValueChildren(
        reader, start, token, [](NLX_Token&) { return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT); });
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    SetModified(false);
    return NLX_STATUS_OK;
}

NLX_Status NLX_DevicePropertiesAnalyticsConfig::Write(NLX_XmlWriter& writer) {
    NLX_TokenAnalyticsConfiguration token;
    NLX_Status status =
        WriteElement(token, NLX_TokenAnalyticsConfigurationId::analyticsconfiguration, writer);
    if (status == NLX_STATUS_OK)
        status = token.WriteEndElement();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    SetModified(false);
    return NLX_STATUS_OK;
}

NLX_DevicePropertiesBase* NLX_DevicePropertiesAnalytics::Clone() const {
    return new (std::nothrow) NLX_DevicePropertiesAnalytics(*this);
}

NLX_DefaultIdAndNamePrefixes NLX_DevicePropertiesAnalytics::GetDefaultIdAndNamePrefixes() const {
    return {L"Analytics", L"Analytics"};
}

void NLX_DevicePropertiesAnalytics::SetEnabled(bool enabled) {
    m_enabled = enabled;
    SetModified(true);
}

void NLX_DevicePropertiesAnalytics::SetSourceProfileId(const std::wstring& id) {
    m_sourceProfileId = id;
    SetModified(true);
}

NLX_Status NLX_DevicePropertiesAnalytics::Read(NLX_XmlReader& reader, NLX_Token& start) {
    // the own fields keep their values unless read
    NLX_Status status = ReadConfigList(reader, start, kConfig, [&](NLX_Token& child) {
        if (child.Id() == kEnabled)
            m_enabled = child.IsTextTrue();
        else if (child.Id() == kSourceProfileId)
            m_sourceProfileId = child.Text();
        else
            return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        NLX_Status s = child.ReadEndElement(reader);
        return s == NLX_STATUS_OK ? s : NLX_FAIL(s);
    });
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status NLX_DevicePropertiesAnalytics::Write(NLX_XmlWriter& writer) {
    NLX_Status status = WriteConfigList(writer, [&](NLX_Token& token) {
        NLX_Status s = NLX_WriteValueElement(token.SetElementBool(kEnabled, m_enabled));
        if (s == NLX_STATUS_OK && !m_sourceProfileId.empty())
            s = NLX_WriteValueElement(token.SetElementString(kSourceProfileId, m_sourceProfileId));
        return s;
    });
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}
