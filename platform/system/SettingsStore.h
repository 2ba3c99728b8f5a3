#pragma once
// The settings store: one INI-style text file per program, in place of the
// registry. "[section]" lines open a section, "key=value" lines hold values;
// keys before the first section belong to the root (section ""). Text is
// UTF-8; "\\", "\n", "\r" and, in keys, "=" are written with a backslash.
// Saving writes a temporary file in the same folder, syncs it and renames it
// over the old one, so a failure never leaves a truncated file.

#include <cstddef>
#include <map>
#include <string>

class NLX_SettingsStore {
  public:
    explicit NLX_SettingsStore(std::string path);

    // $XDG_CONFIG_HOME, or ~/.config when the variable is unset or not an
    // absolute path.
    static std::string ConfigHome();

    const std::string& GetPath() const { return m_path; }

    // Replaces the values with the file's; a missing file gives an empty
    // store. 0, or the errno of the failure (the values are then empty).
    int Load();
    // Writes every value; 0, or the errno of the failure (the old file stays).
    int Save() const;

    bool Get(const std::string& section, const std::string& key, std::string& value) const;
    void Set(const std::string& section, const std::string& key, const std::string& value);
    // Removes every section and value.
    void Clear() { m_sections.clear(); }
    bool IsEmpty() const { return m_sections.empty(); }

    // Files larger than this are refused on loading.
    static constexpr size_t kMaxFileSize = 16u << 20;

  private:
    std::string m_path;
    std::map<std::string, std::map<std::string, std::string>> m_sections;
};
