#pragma once
// Program settings: named, typed values kept between runs in the program's
// settings profile, loaded and saved by a collection in registration order.

#include <cstdint>
#include <string>
#include <vector>

#include "core/Status.h"

class NLX_SettingsProfile;

// Reads and writes the values of one section of a profile. Reads of a
// missing value give the default.
class NLX_SettingsSerializer {
  public:
    // The profile current at construction serves the serializer.
    explicit NLX_SettingsSerializer(std::wstring section);
    NLX_SettingsSerializer(std::wstring section, NLX_SettingsProfile* profile);

    const std::wstring& GetSection() const { return m_section; }
    NLX_SettingsProfile* GetProfile() const { return m_profile; }

    NLX_Status WriteInt(const std::wstring& key, int32_t value);
    NLX_Status WriteString(const std::wstring& key, const std::wstring& value);
    NLX_Status ReadInt(const std::wstring& key, int32_t& value, int32_t defaultValue);
    NLX_Status ReadString(const std::wstring& key, std::wstring& value,
                          const std::wstring& defaultValue);
    // Makes what was written durable (the profile's file is saved).
    NLX_Status Flush();

  private:
    std::wstring m_section;
    NLX_SettingsProfile* m_profile;
};

class NLX_Setting {
  public:
    explicit NLX_Setting(std::wstring name) : name(std::move(name)) {}
    virtual ~NLX_Setting() = default;
    NLX_Setting(const NLX_Setting&) = delete;
    NLX_Setting& operator=(const NLX_Setting&) = delete;

    virtual NLX_Status Write(NLX_SettingsSerializer& serializer) = 0;
    virtual NLX_Status Read(NLX_SettingsSerializer& serializer) = 0;

    std::wstring name;
};

template <class T>
class NLX_SettingT : public NLX_Setting {
  public:
    NLX_SettingT(std::wstring name, T defaultValue)
        : NLX_Setting(std::move(name)), value(defaultValue), defaultValue(defaultValue) {}

    T value;
    T defaultValue;
};

class NLX_SettingInt32 : public NLX_SettingT<int32_t> {
  public:
    NLX_SettingInt32(std::wstring name, int32_t defaultValue)
        : NLX_SettingT(std::move(name), defaultValue) {}
    NLX_Status Write(NLX_SettingsSerializer& serializer) override;
    NLX_Status Read(NLX_SettingsSerializer& serializer) override;
};

class NLX_SettingString : public NLX_SettingT<std::wstring> {
  public:
    explicit NLX_SettingString(std::wstring name, std::wstring defaultValue = std::wstring())
        : NLX_SettingT(std::move(name), std::move(defaultValue)) {}
    NLX_Status Write(NLX_SettingsSerializer& serializer) override;
    NLX_Status Read(NLX_SettingsSerializer& serializer) override;
};

struct NLX_Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool operator==(const NLX_Rect&) const = default;
};

// Stored as name + "Left", "Top", "Right" and "Bottom".
class NLX_SettingRect : public NLX_SettingT<NLX_Rect> {
  public:
    NLX_SettingRect(std::wstring name, NLX_Rect defaultValue)
        : NLX_SettingT(std::move(name), defaultValue) {}
    NLX_Status Write(NLX_SettingsSerializer& serializer) override;
    NLX_Status Read(NLX_SettingsSerializer& serializer) override;
};

// Stored as name + "Count" and one value per item, name + index. With
// skipEmpty, empty items are neither written nor kept when read (an empty
// item still uses up its index). A stored count above the list's limit is
// cut to it (an Error entry says so): the count comes from a file.
class NLX_SettingStringList : public NLX_SettingT<std::vector<std::wstring>> {
  public:
    static constexpr size_t kDefaultLimit = 1024;

    NLX_SettingStringList(std::wstring name, bool skipEmpty, size_t limit = kDefaultLimit)
        : NLX_SettingT(std::move(name), {}), skipEmpty(skipEmpty), limit(limit) {}
    NLX_Status Write(NLX_SettingsSerializer& serializer) override;
    NLX_Status Read(NLX_SettingsSerializer& serializer) override;

    bool skipEmpty;
    size_t limit;  // items read at most
};

// A program's settings. The collection registers the main window's
// rectangle and maximised flag; a subclass registers its own after them.
class NLX_ProgramSettings {
  public:
    explicit NLX_ProgramSettings(int32_t maximisedDefault);
    virtual ~NLX_ProgramSettings() = default;
    NLX_ProgramSettings(const NLX_ProgramSettings&) = delete;
    NLX_ProgramSettings& operator=(const NLX_ProgramSettings&) = delete;

    // Read or write every registered setting in order; the first failure
    // stops and is returned. 201 without a serializer. Save also makes the
    // values durable and reports when the profile cannot be saved.
    virtual NLX_Status Load();
    virtual NLX_Status Save();

    void SetSerializer(NLX_SettingsSerializer* serializer) { m_serializer = serializer; }
    NLX_SettingsSerializer* GetSerializer() const { return m_serializer; }
    void Register(NLX_Setting* setting) { m_settings.push_back(setting); }
    const std::vector<NLX_Setting*>& GetSettings() const { return m_settings; }

    NLX_SettingRect mainWnd{L"MainWnd", {-1, -1, -1, -1}};
    NLX_SettingInt32 mainWndMax;

  private:
    NLX_SettingsSerializer* m_serializer = nullptr;  // owned by the subclass
    std::vector<NLX_Setting*> m_settings;            // members, not owned
};
