/*
 * Checks that replacing a file swaps in the new content with the requested mode, and that a
 * failure returns an errno value and keeps what was there. Both tests work in a fresh temporary
 * folder and count its entries, so a temporary file left beside the target would show.
 */
#include "platform/system/FileReplace.h"

#include <errno.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "support/TempFolder.h"

namespace {

std::string Contents(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

size_t FilesIn(const std::filesystem::path& folder) {
    return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

TEST(FileReplace, ReplacesWithTheModeAndLeavesNothingBeside) {
    nlx_test::TempFolder folder;
    // The umask is process-wide: it is fixed here so that the expected 0644 does not depend on the
    // environment, and put back after the loop.
    const mode_t previous = umask(022);
    struct Case {
        NLX_FileMode mode;
        mode_t expected;
    };
    for (const Case& c : {Case{NLX_FILE_MODE_PRIVATE, 0600}, Case{NLX_FILE_MODE_SHARED, 0644}}) {
        // The mode is printed in decimal, giving file384 and file420, hence the two entries
        // counted at the end.
        const std::string path = folder / ("file" + std::to_string(c.expected));
        // The old text is longer than "new", so leftover bytes would show; its mode 0640 matches
        // neither case, so a kept mode would show too.
        std::ofstream(path) << "an older and longer text";
        ::chmod(path.c_str(), 0640);
        bool created = false;
        EXPECT_EQ(NLX_ReplaceFile(path, "new", c.mode, &created), 0);
        EXPECT_TRUE(created);
        EXPECT_EQ(Contents(path), "new");
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, c.expected);
    }
    umask(previous);
    EXPECT_EQ(FilesIn(folder.Path()), 2u);
}

TEST(FileReplace, FailuresKeepTheOldFile) {
    nlx_test::TempFolder folder;
    // Starts as true so that the failing call has to clear it.
    bool created = true;
    EXPECT_EQ(NLX_ReplaceFile(folder / "no/such/file", "x", NLX_FILE_MODE_PRIVATE, &created),
              ENOENT);
    EXPECT_FALSE(created);

    // A folder where the file should be: the rename fails after the write.
    std::filesystem::create_directory(folder / "taken");
    std::ofstream(folder / "taken/inside") << "kept";
    EXPECT_NE(NLX_ReplaceFile(folder / "taken", "x", NLX_FILE_MODE_PRIVATE, &created), 0);
    EXPECT_TRUE(created);
    EXPECT_EQ(Contents(folder / "taken/inside"), "kept");
    // The one entry is the folder "taken" itself.
    EXPECT_EQ(FilesIn(folder.Path()), 1u) << "the temporary file is removed";

    EXPECT_EQ(NLX_ReplaceFile("", "x", NLX_FILE_MODE_PRIVATE), EINVAL);
}

}  // namespace
