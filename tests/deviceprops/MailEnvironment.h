#pragma once
// The e-mail action's surroundings for a test: the user's private folder
// under a folder of the test and the program's settings installed, for the
// life of the object.

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "core/SettingsQuendrel.h"

namespace nlx_test {

class MailEnvironment {
  public:
    explicit MailEnvironment(const std::string& folder) : settings(nullptr) {
        if (const char* old = ::getenv("XDG_RUNTIME_DIR"))
            m_old = old;
        ::setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
        mailFolder = folder + "/KVX/";
        NLX_SettingsQuendrel::SetInstance(&settings);
    }
    ~MailEnvironment() {
        if (m_old)
            ::setenv("XDG_RUNTIME_DIR", m_old->c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
    }
    MailEnvironment(const MailEnvironment&) = delete;
    MailEnvironment& operator=(const MailEnvironment&) = delete;

    bool Exists(const char* name) const { return ::access((mailFolder + name).c_str(), F_OK) == 0; }
    // The names in the private folder, sorted.
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(mailFolder, error))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    NLX_SettingsQuendrel settings;
    std::string mailFolder;  // ends with "/"

  private:
    std::optional<std::string> m_old;
};

}  // namespace nlx_test
