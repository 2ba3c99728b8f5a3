// The morikel program as a child process, with a settings and a data folder
// of the test's own: the register and unregister runs, and a document that
// cannot be read.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "comms/peer/PeerProcess.h"
#include "support/PeerTools.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

const char* MorikelExecutable();

namespace {

class MorikelProgramTest : public ::testing::Test {
  protected:
    int Run(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), MorikelExecutable());
        return nlx_test::RunProgram(arguments, folder / "morikel.log");
    }
    bool Exists(const std::string& path) { return std::filesystem::exists(path); }
    size_t FilesIn(const std::string& path) {
        if (!Exists(path))
            return 0;
        size_t count = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path))
            count += entry.is_regular_file() ? 1 : 0;
        return count;
    }

    nlx_test::TempFolder folder;
    const std::string config = folder / "config";
    const std::string data = folder / "data";
    const std::string mime = data + "/mime/packages/kvx-morikel.xml";
    const std::string entry = data + "/applications/kvx-morikel.desktop";
    nlx_test::ScopedEnv configHome{"XDG_CONFIG_HOME", config};
    nlx_test::ScopedEnv dataHome{"XDG_DATA_HOME", data};
    nlx_test::ScopedEnv platform{"QT_QPA_PLATFORM", "offscreen"};
};

TEST_F(MorikelProgramTest, RegisterWritesTheTypeAndTheEntryAndUnregisterRemovesThem) {
    NLX_REQUIRE_PROGRAM("xmllint", "libxml2-utils");
    NLX_REQUIRE_PROGRAM("desktop-file-validate", "desktop-file-utils");
    NLX_REQUIRE_PROGRAM("update-mime-database", "shared-mime-info");
    ASSERT_EQ(Run({"--register"}), 0) << nlx_test::ReadWholeFile(folder / "morikel.log");
    ASSERT_TRUE(Exists(mime));
    ASSERT_TRUE(Exists(entry));
    EXPECT_EQ(FilesIn(config), 0u) << "the settings are neither loaded nor saved";
    EXPECT_EQ(nlx_test::RunProgram({"xmllint", "--noout", mime}, folder / "xmllint.log"), 0)
        << nlx_test::ReadWholeFile(folder / "xmllint.log");
    EXPECT_EQ(nlx_test::RunProgram({"desktop-file-validate", entry}, folder / "validate.log"), 0)
        << nlx_test::ReadWholeFile(folder / "validate.log");
    const std::string text = nlx_test::ReadWholeFile(entry);
    EXPECT_NE(text.find("MimeType=application/x-kvxdisplay;"), std::string::npos) << text;
    EXPECT_NE(text.find(std::string("Exec=\"") + MorikelExecutable() + "\" %f"), std::string::npos)
        << text;
    // the database maps the pattern to the type
    ASSERT_EQ(nlx_test::RunProgram({"update-mime-database", data + "/mime"}, folder / "mime.log"),
              0);
    EXPECT_NE(nlx_test::ReadWholeFile(data + "/mime/globs2")
                  .find("application/x-kvxdisplay:*.kvxdisplay"),
              std::string::npos);

    ASSERT_EQ(Run({"--unregister"}), 0) << nlx_test::ReadWholeFile(folder / "morikel.log");
    EXPECT_FALSE(Exists(mime));
    EXPECT_FALSE(Exists(entry));
    EXPECT_EQ(FilesIn(config), 0u);
}

TEST_F(MorikelProgramTest, ADocumentThatCannotBeReadEndsTheStartAndStaysAsItWas) {
    const std::string path = folder / "broken.kvxdisplay";
    const std::string bytes = "<display><view site=\"elsewhere\"></view></display>\n";
    std::ofstream(path, std::ios::binary) << bytes;
    EXPECT_NE(Run({path}), 0);
    EXPECT_EQ(nlx_test::ReadWholeFile(path), bytes);
    EXPECT_NE(Run({folder / "missing.kvxdisplay"}), 0);
}

}  // namespace
