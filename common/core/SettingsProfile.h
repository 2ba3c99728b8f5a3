#pragma once
// The program's settings profile: its values by section and key, kept in the
// settings store file <config home>/<registry key>/<profile name>.ini (for
// the controller: ~/.config/KVX/Quendrel 3.10.ini). Values written are kept
// in memory until Commit saves the file.

#include <cstdint>
#include <memory>
#include <string>

#include "core/Status.h"
#include "core/Timestamp.h"

class NLX_SettingsStore;
class NLX_ProgramSettings;

class NLX_SettingsProfile {
  public:
    // configHome empty: the user's ($XDG_CONFIG_HOME or ~/.config).
    NLX_SettingsProfile(std::wstring registryKey, std::wstring profileName,
                        std::string configHome = {});
    ~NLX_SettingsProfile();
    NLX_SettingsProfile(const NLX_SettingsProfile&) = delete;
    NLX_SettingsProfile& operator=(const NLX_SettingsProfile&) = delete;

    // The program's profile, which serializers use by default.
    static NLX_SettingsProfile* Current();
    static void SetCurrent(NLX_SettingsProfile* profile);

    const std::string& GetPath() const;

    // Reads the file; a missing file gives an empty profile. 600 (traced)
    // when it cannot be read; the profile is then empty and Commit refuses
    // until a later Open succeeds, so the unread file is never replaced.
    NLX_Status Open();
    // Saves the file atomically; 1000 (traced) on failure, the old file intact.
    NLX_Status Commit();

    int32_t ReadInt(const std::wstring& section, const std::wstring& key,
                    int32_t defaultValue) const;
    std::wstring ReadString(const std::wstring& section, const std::wstring& key,
                            const std::wstring& defaultValue) const;
    void WriteInt(const std::wstring& section, const std::wstring& key, int32_t value);
    void WriteString(const std::wstring& section, const std::wstring& key,
                     const std::wstring& value);
    // Removes every section and value (the whole application key); only for
    // a profile with a registry key and a profile name.
    void DeleteAll();

  private:
    std::wstring m_registryKey;
    std::wstring m_profileName;
    std::unique_ptr<NLX_SettingsStore> m_store;
    bool m_unread = false;  // the last Open failed
};

// "Quendrel 3.10": application name, blank, major and minor version.
std::wstring NLX_MakeProfileName(const std::wstring& application, int32_t major, int32_t minor);

// The build time from the compiler's __DATE__ ("May  6 2024") and __TIME__
// ("07:08:09"); unset when they do not parse.
NLX_Timestamp NLX_ParseBuildDate(const char* date, const char* time);
// The build time of the translation unit that expands it.
#define NLX_BUILD_DATE() NLX_ParseBuildDate(__DATE__, __TIME__)

// The profile set-up at start-up: when the stored "SoftwareDate" (root of
// the profile, "YYYY/MM/DD hh:mm:ss") is a valid time that differs from the
// running build's, every stored value is deleted, so settings start again
// from their defaults after a change of build. Then loads the settings and
// stores the build date. Returns the status of saving the profile. A file
// that cannot be read is left as it was: the settings get their defaults,
// nothing is written and 600 is returned.
NLX_Status NLX_SetupSettingsProfile(NLX_SettingsProfile& profile, NLX_ProgramSettings& settings,
                                    const NLX_Timestamp& buildDate);
