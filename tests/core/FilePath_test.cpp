#include "core/FilePath.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "support/LogCapture.h"

namespace {

using FilePathTest = nlx_test::LogTest;

TEST_F(FilePathTest, AppendingKeepsOneSeparatorInThePathsStyle) {
    struct Case {
        const wchar_t* path;
        int op;  // 0 ensure separator, 1 append file name, 2 append folder
        const wchar_t* name;
        const wchar_t* result;
    };
    const Case cases[] = {
        {L"C:\\x", 0, L"", L"C:\\x\\"},
        {L"a/b", 0, L"", L"a/b/"},
        {L"a\\b/c", 0, L"", L"a\\b/c/"},
        {L"/home/u/", 0, L"", L"/home/u/"},
        // With no separator to follow, this platform's own.
        {L"", 0, L"", L"/"},
        {L"dir", 0, L"", L"dir/"},
        {L"C:\\dir", 1, L"\\name.txt", L"C:\\dir\\name.txt"},
        {L"/data/", 1, L"/name.txt", L"/data/name.txt"},
        {L"/data", 1, L"", L"/data/"},
        {L"C:\\dir\\", 2, L"sub", L"C:\\dir\\sub\\"},
        {L"/data", 2, L"a/b", L"/data/a/b/"},
        {L"/data", 2, L"/sub", L"/data/sub/"},
    };
    for (const Case& c : cases) {
        NLX_FilePath path(c.path);
        if (c.op == 0)
            path.EnsureTrailingSeparator();
        if (c.op == 1)
            path.AppendFileName(c.name);
        if (c.op == 2)
            path.AppendFolder(c.name);
        EXPECT_EQ(path, c.result) << c.op << " " << testing::PrintToString(std::wstring(c.path));
    }
    NLX_FilePath none(static_cast<const wchar_t*>(nullptr));
    EXPECT_TRUE(none.empty());
}

TEST_F(FilePathTest, Splitting) {
    struct Case {
        const wchar_t* path;
        const wchar_t* name;
        const wchar_t* folder;
        const wchar_t* extension;
        const wchar_t* withoutExtension;
        const wchar_t* withoutName;
    };
    const Case cases[] = {
        {L"C:\\a/b\\c.txt", L"b\\c.txt", L"C:\\a", L"txt", L"C:\\a/b\\c", L"C:\\a/b\\"},
        {L"C:\\a.b\\file", L"file", L"C:\\a.b", L"b\\file", L"C:\\a", L"C:\\a.b\\"},
        {L"/home/u/.msmtprc", L".msmtprc", L"/home/u", L"msmtprc", L"/home/u/", L"/home/u/"},
        {L"plain", L"", L"", L"", L"plain", L"plain"},
        {L"/dir/", L"", L"/dir", L"", L"/dir/", L"/dir/"},
    };
    for (const Case& c : cases) {
        NLX_FilePath path(c.path);
        std::wstring out = L"junk";
        path.GetFileName(out);
        EXPECT_EQ(out, c.name);
        path.GetFolder(out);
        EXPECT_EQ(out, c.folder);
        path.GetExtension(out);
        EXPECT_EQ(out, c.extension);
        NLX_FilePath cut(path);
        cut.RemoveExtension();
        EXPECT_EQ(cut, c.withoutExtension);
        cut = path;
        cut.RemoveFileName();
        EXPECT_EQ(cut, c.withoutName);
    }
    EXPECT_TRUE(NLX_FilePath(L"/a").EndsWithoutSeparator());
    EXPECT_FALSE(NLX_FilePath(L"/a\\").EndsWithoutSeparator());
    EXPECT_FALSE(NLX_FilePath(L"").EndsWithoutSeparator());
}

TEST_F(FilePathTest, Normalize) {
    struct Case {
        const wchar_t* in;
        const wchar_t* out;
    };
    const Case cases[] = {
        {L"C:\\a\\b\\..\\c\\.\\d", L"C:\\a\\c\\d"},
        {L"\\\\server\\share\\..\\..\\x", L"\\\\server\\x"},
        {L"a//b", L"a/b"},
        {L"../x", L"x"},
        {L"/a/b/../../../c/", L"/c/"},
        {L"C:\\x\\..\\..", L"C:\\"},
        // Names that merely begin with dots are names.
        {L"/home/u/.config/../.local/..old/./f", L"/home/u/.local/..old/f"},
        {L"./.", L""},
        {L"", L""},
    };
    for (const Case& c : cases) {
        NLX_FilePath path(c.in);
        EXPECT_EQ(path.Normalize(), NLX_STATUS_OK);
        EXPECT_EQ(path, c.out);
    }
}

class FilePathFolderTest : public nlx_test::LogTest {
  protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "nlx-path-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        Keep("XDG_DATA_HOME");
        Keep("HOME");
        Keep("TMPDIR");
        Keep("XDG_RUNTIME_DIR");
        Keep("XDG_CACHE_HOME");
    }
    void TearDown() override {
        for (auto& [name, value] : m_saved) {
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
        std::filesystem::remove_all(m_folder);
    }
    void Keep(const char* name) {
        const char* value = std::getenv(name);
        m_saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    std::wstring Wide(const std::filesystem::path& path) const { return path.wstring(); }

    std::filesystem::path m_folder;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

TEST_F(FilePathFolderTest, WhereEachFolderKindLives) {
    ::setenv("XDG_DATA_HOME", (m_folder / "data").c_str(), 1);
    ::setenv("TMPDIR", (m_folder / "tmp").c_str(), 1);
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
    struct Case {
        int32_t kind;
        std::wstring folder;
    };
    const Case cases[] = {
        {0, Wide(exe.parent_path()) + L"/"}, {1, Wide(m_folder / "data/KVX/")},
        {2, Wide(m_folder / "data/KVX/")},   {3, Wide(m_folder / "tmp/")},
        {4, Wide(exe.parent_path()) + L"/"}, {5, Wide(m_folder / "data/KVX/")},
    };
    for (const Case& c : cases) {
        NLX_FilePath path(L"old");
        EXPECT_EQ(path.SetToFolder(c.kind), NLX_STATUS_OK);
        EXPECT_EQ(path, c.folder) << c.kind;
    }
    NLX_FilePath path(L"old");
    EXPECT_EQ(path.SetToFolder(8), NLX_STATUS_OK);
    EXPECT_EQ(path, L"old");

    // Without XDG_DATA_HOME (or with a relative one) the folder is in the home folder.
    ::setenv("XDG_DATA_HOME", "relative/data", 1);
    ::setenv("HOME", (m_folder / "home").c_str(), 1);
    ::unsetenv("TMPDIR");
    EXPECT_EQ(path.SetToFile(1, L"/factory.txt"), NLX_STATUS_OK);
    EXPECT_EQ(path, Wide(m_folder / "home/.local/share/KVX/factory.txt"));
    EXPECT_EQ(path.SetToSubfolder(1, L"Devices"), NLX_STATUS_OK);
    EXPECT_EQ(path, Wide(m_folder / "home/.local/share/KVX/Devices/"));
    EXPECT_EQ(path.SetToFile(3, L"CameraActionEmail.txt"), NLX_STATUS_OK);
    EXPECT_EQ(path, L"/tmp/CameraActionEmail.txt");
}

// The e-mail files hold a password: their folder is the user's alone,
// made on first use, in the session's runtime folder or else the cache.
TEST_F(FilePathFolderTest, MailFolderIsPrivateAndMadeOnUse) {
    const mode_t previous = ::umask(022);
    ::setenv("XDG_RUNTIME_DIR", (m_folder / "run").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (m_folder / "cache").c_str(), 1);
    ::setenv("HOME", (m_folder / "home").c_str(), 1);
    NLX_FilePath path;
    EXPECT_EQ(path.SetToFile(NLX_FOLDER_MAIL_PRIVATE, L".msmtprc"), NLX_STATUS_OK);
    EXPECT_EQ(path, Wide(m_folder / "run/KVX/.msmtprc"));
    struct stat info {};
    ASSERT_EQ(::stat((m_folder / "run/KVX").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);

    ::setenv("XDG_RUNTIME_DIR", "relative", 1);
    EXPECT_EQ(path.SetToFolder(NLX_FOLDER_MAIL_PRIVATE), NLX_STATUS_OK);
    EXPECT_EQ(path, Wide(m_folder / "cache/KVX/"));
    ::unsetenv("XDG_RUNTIME_DIR");
    ::unsetenv("XDG_CACHE_HOME");
    EXPECT_EQ(path.SetToFolder(NLX_FOLDER_MAIL_PRIVATE), NLX_STATUS_OK);
    EXPECT_EQ(path, Wide(m_folder / "home/.cache/KVX/"));
    ASSERT_EQ(::stat((m_folder / "home/.cache/KVX").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);

    // A file where the folder should be is refused.
    std::ofstream(m_folder / "file") << "x";
    ::setenv("XDG_RUNTIME_DIR", (m_folder / "file").c_str(), 1);
    log.ExpectErrors();
    path = L"old";
    EXPECT_EQ(path.SetToFolder(NLX_FOLDER_MAIL_PRIVATE), NLX_STATUS_OPERATION_FAILED);
    EXPECT_EQ(path, L"old");
    ::umask(previous);
}

TEST_F(FilePathFolderTest, ExternalStorageIsNotThere) {
    EXPECT_FALSE(NLX_HasStoragePaths());
    NLX_FilePath path(L"old");
    log.ExpectErrors();
    EXPECT_EQ(path.SetToFolder(6), NLX_STATUS_INVALID_CALL);
    EXPECT_TRUE(log.Contains(L"FilePath - Request for external storage path that doesn't exist"));
    EXPECT_EQ(path.SetToFile(6, L"tmp"), NLX_STATUS_INVALID_CALL);
    EXPECT_EQ(path, L"old");
}

TEST_F(FilePathFolderTest, CreateFoldersStopsBeforeTheLastName) {
    NLX_FilePath path(Wide(m_folder / "x/y/"));
    EXPECT_EQ(path.CreateFolders(), NLX_STATUS_OK);
    EXPECT_TRUE(std::filesystem::is_directory(m_folder / "x/y"));
    EXPECT_EQ(path.CreateFolders(), NLX_STATUS_OK);
    path = Wide(m_folder / "p/q");
    EXPECT_EQ(path.CreateFolders(), NLX_STATUS_OK);
    EXPECT_TRUE(std::filesystem::is_directory(m_folder / "p"));
    EXPECT_FALSE(std::filesystem::exists(m_folder / "p/q"));
    EXPECT_TRUE(NLX_FilePath(Wide(m_folder / "p")).Exists());
    EXPECT_FALSE(path.Exists());

    // A file in the way.
    std::filesystem::path file = m_folder / "file";
    std::fclose(std::fopen(file.c_str(), "w"));
    log.ExpectErrors();
    EXPECT_EQ(NLX_FilePath(Wide(file / "sub/")).CreateFolders(), NLX_STATUS_OPERATION_FAILED);
}

TEST_F(FilePathFolderTest, FreeSpace) {
    EXPECT_GT(NLX_FilePath(Wide(m_folder / "not-yet-there.txt")).GetFreeSpace(), 0u);
    log.ExpectErrors();
    EXPECT_EQ(NLX_FilePath(L"").GetFreeSpace(), 0u);
    EXPECT_EQ(NLX_FilePath(Wide(m_folder / "none/x")).GetFreeSpace(), 0u);
    EXPECT_TRUE(log.Contains(
        L"FilePath - Error determining storage free space: No such file or directory"));
}

}  // namespace
