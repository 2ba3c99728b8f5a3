#include "deviceprops/DevicePropertiesBase.h"

#include "core/Format.h"

namespace {

struct PrefixRow {
    const wchar_t* element;
    NLX_DefaultIdAndNamePrefixes prefixes;
};

// The profile's prefixes are "VideoStream" and the encoder's "VideoEncoder";
// the trigger-set container and one trigger set share "TriggerSet".
constexpr PrefixRow kPrefixes[] = {
    {L"properties", {L"Properties", L"Device Properties"}},
    {L"accesscontrol", {L"AccessControl", L"Access Control"}},
    {L"timezones", {L"TimeZones", L"Time Zones"}},
    {L"users", {L"Users", L"User List"}},
    {L"ptz", {L"Ptz", L"PTZ"}},
    {L"ptzconfiguration", {L"PtzConfiguration", L"PTZ Configuration"}},
    {L"video", {L"Video", L"Video"}},
    {L"camerasource", {L"VideoSource", L"Video Source"}},
    {L"networksource", {L"VideoSource", L"Video Source"}},
    {L"quadsource", {L"VideoSource", L"Video Source"}},
    {L"display", {L"VideoDisplay", L"Display Output"}},
    {L"overlay", {L"VideoOverlay", L"Video Overlay"}},
    {L"encoder", {L"VideoEncoder", L"Video Encoder"}},
    {L"profile", {L"VideoStream", L"Video Stream"}},
    {L"behavior", {L"CameraBehavior", L"Camera Behavior"}},
    {L"actionlist", {L"CameraActionList", L"Camera Action List"}},
    {L"task", {L"CameraTask", L"Camera Task"}},
    {L"metadata", {L"Metadata", L"Metadata"}},
    {L"metadataconfiguration", {L"MetadataConfig", L"Metadata Configuration"}},
    {L"security", {L"Security", L"Security"}},
    {L"keystore", {L"KeyStore", L"Key Store"}},
    {L"certificatestore", {L"CertificateStore", L"Certificate Store"}},
    {L"triggersets", {L"TriggerSet", L"Trigger Sets"}},
    {L"triggerset", {L"TriggerSet", L"Trigger Set"}},
    {L"trigger", {L"Trigger", L"Trigger"}},
    {L"analytics", {L"Analytics", L"Analytics"}},
    {L"analyticsconfiguration", {L"AnalyticsConfiguration", L"Analytics Configuration"}},
    {L"servers", {L"Servers", L"Servers"}},
    {L"server", {L"ServerConfig", L"Server Configuration"}},
    {L"passwordpolicy", {L"PasswordPolicy", L"Password Policy"}},
};

}  // namespace

NLX_DefaultIdAndNamePrefixes NLX_DefaultPrefixesForElement(std::wstring_view element) {
    for (const PrefixRow& row : kPrefixes) {
        if (element == row.element)
            return row.prefixes;
    }
    return {nullptr, nullptr};
}

void NLX_FormatDefaultId(std::wstring& text, const wchar_t* prefix, uint32_t number) {
    text = NLX_Format(L"%s_%u", prefix ? prefix : L"", number);
}

void NLX_FormatDefaultName(std::wstring& text, const wchar_t* prefix, uint32_t number) {
    text = NLX_Format(L"%s %u", prefix ? prefix : L"", number);
}

void NLX_DisplayNameOrNotFound(std::wstring& text, const std::wstring& id,
                               const NLX_DevicePropertiesBase* group) {
    if (group != nullptr) {
        group->GetDisplayName(text);
        return;
    }
    text = L"<Not Found> - ID <" + id + L">";
}

NLX_DevicePropertiesBase& NLX_DevicePropertiesBase::operator=(
    const NLX_DevicePropertiesBase& other) {
    if (&other != this) {
        m_modified = other.m_modified;
        m_cameraType = other.m_cameraType;
        m_id = other.m_id;
        m_name = other.m_name;
    }
    return *this;
}

NLX_Status NLX_DevicePropertiesBase::WriteAttributes(NLX_Token& token) {
    NLX_TokenPropertiesBase names;
    if (!m_id.empty())
        token.Element().SetAttribute(names.GetNameById(NLX_TokenPropertiesBaseId::id), m_id);
    if (!m_name.empty())
        token.Element().SetAttribute(names.GetNameById(NLX_TokenPropertiesBaseId::name), m_name);
    return NLX_STATUS_OK;
}

NLX_Status NLX_DevicePropertiesBase::ReadAttributes(const NLX_Token& token) {
    NLX_TokenPropertiesBase names;
    m_id = token.GetAttributeNs(names.GetNameById(NLX_TokenPropertiesBaseId::id), nullptr);
    m_name = token.GetAttributeNs(names.GetNameById(NLX_TokenPropertiesBaseId::name), nullptr);
    return NLX_STATUS_OK;
}

NLX_Status NLX_DevicePropertiesBase::WriteElement(NLX_Token& token, int32_t id,
                                                  NLX_XmlWriter& writer) {
    token.SetWriter(&writer);
    token.SetElement(id);
    NLX_Status status = WriteAttributes(token);
    if (status == NLX_STATUS_OK)
        status = token.WriteStartElement();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

bool NLX_DevicePropertiesBase::IsModified(bool) const {
    return m_modified;
}

bool NLX_DevicePropertiesBase::MergeModified(bool modified) {
    m_modified = m_modified || modified;
    return m_modified;
}

void NLX_DevicePropertiesBase::AssignDefaultIdAndName(uint32_t index) {
    const NLX_DefaultIdAndNamePrefixes prefixes = GetDefaultIdAndNamePrefixes();
    if (m_id.empty() && prefixes.idPrefix != nullptr) {
        NLX_FormatDefaultId(m_id, prefixes.idPrefix, index);
    }
    if (m_name.empty() && prefixes.namePrefix != nullptr) {
        NLX_FormatDefaultName(m_name, prefixes.namePrefix, index + 1);
    }
}

void NLX_DevicePropertiesBase::SetId(const std::wstring& id) {
    m_id = id;
    SetModified(true);
}

void NLX_DevicePropertiesBase::SetName(const std::wstring& name) {
    m_name = name;
    SetModified(true);
}

void NLX_DevicePropertiesBase::GetDisplayName(std::wstring& text) const {
    if (!m_name.empty()) {
        text = m_name;
        return;
    }
    const wchar_t* prefix = GetDefaultIdAndNamePrefixes().namePrefix;
    text = L"<No Name> - " + std::wstring(prefix ? prefix : L"") + L" - ID <" + m_id + L">";
}
