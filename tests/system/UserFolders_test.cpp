/*
 * Checks where the user's data and configuration folders are and that folders made for the program
 * get mode 0700. The fixture points HOME and the XDG variables into a temporary folder and
 * restores them afterwards, so a test can change them freely. The second test goes through four
 * routes (the folder function, the file path class, the log file and the settings store) and
 * compares the modes of the folders they made.
 */
#include "platform/system/UserFolders.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <utility>
#include <vector>

#include "core/FilePath.h"
#include "core/LogTextFile.h"
#include "platform/system/SettingsStore.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

namespace {

// Keeps the variables the folders come from and puts them back.
class UserFoldersTest : public nlx_test::LogTest {
  protected:
    UserFoldersTest() {
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"}) {
            const char* value = std::getenv(name);
            // An unset variable is kept as nullopt, apart from one set to an empty string, so that
            // the destructor can unset it again.
            m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    ~UserFoldersTest() override {
        for (auto& [name, value] : m_saved) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
    }
    // A path that cannot be read gives 0, so a folder that was not made fails the comparison with
    // 0700. The mask 07777 keeps the set-id and sticky bits, which must be clear as well.
    static mode_t ModeOf(const std::filesystem::path& path) {
        struct stat info {};
        return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
    }

    nlx_test::TempFolder folder;

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

TEST_F(UserFoldersTest, HomesFollowTheXdgRules) {
    setenv("HOME", (folder / "home").c_str(), 1);
    setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    EXPECT_EQ(NLX_UserDataHome(), folder / "data");
    EXPECT_EQ(NLX_UserConfigHome(), folder / "config");

    // Relative values are ignored.
    setenv("XDG_DATA_HOME", "data", 1);
    // One variable is relative and the other unset; both lead to the default below HOME.
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(NLX_UserDataHome(), folder / "home/.local/share");
    EXPECT_EQ(NLX_UserConfigHome(), folder / "home/.config");
    EXPECT_EQ(NLX_SettingsStore::ConfigHome(), folder / "home/.config");

    // Without a usable HOME the password database gives the home.
    setenv("HOME", "relative", 1);
    // The expected home is read from the same database entry of the real user, as it differs
    // between machines.
    const passwd* user = getpwuid(getuid());
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(NLX_UserHome(), user->pw_dir);
    EXPECT_EQ(NLX_UserDataHome(), std::string(user->pw_dir) + "/.local/share");
}

// Every route that makes a program folder makes it for the user alone.
TEST_F(UserFoldersTest, ProgramFoldersAreTheUsersAlone) {
    // With umask 022 a folder made with the usual 0777 would get 0755. Finding 0700 therefore
    // shows that the code asks for it and does not owe it to a strict umask.
    const mode_t previous = umask(022);
    setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);

    EXPECT_EQ(NLX_MakeProgramFolders(folder / "made/a/b"), 0);
    // The path ends in a slash, and both "path" and "path/c" are missing beforehand.
    EXPECT_EQ(NLX_FilePath((folder.Path() / "path/c/").wstring()).CreateFolders(), NLX_STATUS_OK);
    NLX_LogTextFile log;
    log.SetBaseName(L"_Log");
    NLX_LogEntryHolder entry(new NLX_LogEntry());
    entry->text = L"x";
    // Writing the first entry makes data/KVX on the way to _Log1.txt, which is looked for below.
    log.WriteEntry(*entry.get());
    NLX_SettingsStore store(folder / "config/KVX/Quendrel 3.10.ini");
    store.Set("", "k", "v");
    EXPECT_EQ(store.Save(), 0);

    // Parents are listed as well as the last folders, since a parent made on the way could have
    // got a wider mode.
    for (const char* made : {"made", "made/a", "made/a/b", "path", "path/c", "data", "data/KVX",
                             "config", "config/KVX"}) {
        EXPECT_EQ(ModeOf(folder.Path() / made), 0700u) << made;
    }
    EXPECT_TRUE(std::filesystem::exists(folder.Path() / "data/KVX/_Log1.txt"));

    // A folder that exists keeps its mode; a file in the way is reported.
    std::filesystem::create_directory(folder / "open");
    // chmod ignores the umask, so the folder has exactly 0755 before the call.
    chmod((folder / "open").c_str(), 0755);
    EXPECT_EQ(NLX_MakeProgramFolders(folder / "open/inner"), 0);
    EXPECT_EQ(ModeOf(folder.Path() / "open"), 0755u);
    std::ofstream(folder / "file") << "x";
    // The file is first the last part of the path, then a parent in it; both give ENOTDIR.
    EXPECT_EQ(NLX_MakeProgramFolders(folder / "file"), ENOTDIR);
    EXPECT_EQ(NLX_MakeProgramFolders(folder / "file/below"), ENOTDIR);
    umask(previous);
}

}  // namespace
