#include "core/Settings.h"

#include "core/Log.h"
#include "core/SettingsProfile.h"
#include "core/SourceFile.h"

NLX_SettingsSerializer::NLX_SettingsSerializer(std::wstring section)
    : NLX_SettingsSerializer(std::move(section), NLX_SettingsProfile::Current()) {}

NLX_SettingsSerializer::NLX_SettingsSerializer(std::wstring section, NLX_SettingsProfile* profile)
    : m_section(std::move(section)), m_profile(profile) {}

NLX_Status NLX_SettingsSerializer::WriteInt(const std::wstring& key, int32_t value) {
    if (m_profile)
        m_profile->WriteInt(m_section, key, value);
    return NLX_STATUS_OK;
}

NLX_Status NLX_SettingsSerializer::WriteString(const std::wstring& key, const std::wstring& value) {
    if (m_profile)
        m_profile->WriteString(m_section, key, value);
    return NLX_STATUS_OK;
}

NLX_Status NLX_SettingsSerializer::ReadInt(const std::wstring& key, int32_t& value,
                                           int32_t defaultValue) {
    value = m_profile ? m_profile->ReadInt(m_section, key, defaultValue) : defaultValue;
    return NLX_STATUS_OK;
}

NLX_Status NLX_SettingsSerializer::ReadString(const std::wstring& key, std::wstring& value,
                                              const std::wstring& defaultValue) {
    value = m_profile ? m_profile->ReadString(m_section, key, defaultValue) : defaultValue;
    return NLX_STATUS_OK;
}

NLX_Status NLX_SettingsSerializer::Flush() {
    if (m_profile == nullptr)
        return NLX_STATUS_OK;
    NLX_Status status = m_profile->Commit();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

NLX_Status NLX_SettingInt32::Write(NLX_SettingsSerializer& serializer) {
    return serializer.WriteInt(name, value);
}

NLX_Status NLX_SettingInt32::Read(NLX_SettingsSerializer& serializer) {
    return serializer.ReadInt(name, value, defaultValue);
}

NLX_Status NLX_SettingString::Write(NLX_SettingsSerializer& serializer) {
    return serializer.WriteString(name, value);
}

NLX_Status NLX_SettingString::Read(NLX_SettingsSerializer& serializer) {
    return serializer.ReadString(name, value, defaultValue);
}

namespace {

struct RectPart {
    const wchar_t* suffix;
    int32_t NLX_Rect::*field;
};
constexpr RectPart kRectParts[] = {
    {L"Left", &NLX_Rect::left},
    {L"Top", &NLX_Rect::top},
    {L"Right", &NLX_Rect::right},
    {L"Bottom", &NLX_Rect::bottom},
};

}  // namespace

NLX_Status NLX_SettingRect::Write(NLX_SettingsSerializer& serializer) {
    for (const RectPart& part : kRectParts) {
        NLX_Status status = serializer.WriteInt(name + part.suffix, value.*part.field);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_SettingRect::Read(NLX_SettingsSerializer& serializer) {
    for (const RectPart& part : kRectParts) {
        NLX_Status status =
            serializer.ReadInt(name + part.suffix, value.*part.field, defaultValue.*part.field);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_SettingStringList::Write(NLX_SettingsSerializer& serializer) {
    NLX_Status status = serializer.WriteInt(name + L"Count", static_cast<int32_t>(value.size()));
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    for (size_t i = 0; i < value.size(); ++i) {
        if (skipEmpty && value[i].empty())
            continue;
        status = serializer.WriteString(name + std::to_wstring(i), value[i]);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_SettingStringList::Read(NLX_SettingsSerializer& serializer) {
    value.clear();
    int32_t count = 0;
    NLX_Status status = serializer.ReadInt(name + L"Count", count, 0);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    if (count > 0 && static_cast<size_t>(count) > limit) {
        NLX_LOG(NLX_LOG_ERROR, L"Setting '%S' - The stored count %d is cut to %d items", name,
                count, static_cast<int32_t>(limit));
        count = static_cast<int32_t>(limit);
    }
    for (int32_t i = 0; i < count; ++i) {
        std::wstring item;
        status = serializer.ReadString(name + std::to_wstring(i), item, std::wstring());
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        if (skipEmpty && item.empty())
            continue;
        value.push_back(std::move(item));
    }
    return NLX_STATUS_OK;
}

NLX_ProgramSettings::NLX_ProgramSettings(int32_t maximisedDefault)
    : mainWndMax(L"MainWndMax", maximisedDefault) {
    Register(&mainWnd);
    Register(&mainWndMax);
}

NLX_Status NLX_ProgramSettings::Load() {
    if (m_serializer == nullptr)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    for (NLX_Setting* setting : m_settings) {
        NLX_Status status = setting->Read(*m_serializer);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_ProgramSettings::Save() {
    if (m_serializer == nullptr)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    for (NLX_Setting* setting : m_settings) {
        NLX_Status status = setting->Write(*m_serializer);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    NLX_Status status = m_serializer->Flush();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}
