// The desktop's file type: the executable's path as one Exec argument
// whatever it holds, and the two files under the data folder.

#include "platform/ui/FileTypeRegistration.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

namespace {

// The tests vary the executable alone. The description holds angle brackets and an ampersand so
// that the XML text has something to escape.
ui::FileTypeRegistration Type(const std::string& executable) {
    return {"application/x-test", "A <test> & type", "*.tst", "test-type", "Test", executable};
}

TEST(FileTypeRegistration, TheExecutableIsOneQuotedArgument) {
    // Special characters are escaped twice. Quoting puts a backslash before a double quote,
    // backtick, dollar sign or backslash, then each backslash is doubled for the file. So a quote
    // ends up behind two backslashes, and a single backslash becomes four. A space needs just the
    // surrounding quotes, and %f stays outside them.
    struct Case {
        const char* path;
        const char* exec;
    } cases[] = {
        {"/usr/bin/morikel", "Exec=\"/usr/bin/morikel\" %f\n"},
        {"/opt/my kvx/morikel", "Exec=\"/opt/my kvx/morikel\" %f\n"},
        {"/opt/a\"b`c$d\\e", "Exec=\"/opt/a\\\\\"b\\\\`c\\\\$d\\\\\\\\e\" %f\n"},
    };
    for (const Case& c : cases) {
        const std::string text = ui::DesktopEntryText(Type(c.path));
        EXPECT_NE(text.find(c.exec), std::string::npos) << c.path << "\n" << text;
    }
    EXPECT_NE(ui::MimePackageText(Type("/x")).find("<comment>A &lt;test&gt; &amp; type</comment>"),
              std::string::npos);
}

TEST(FileTypeRegistration, RegisterWritesBothFilesAndUnregisterRemovesThem) {
    nlx_test::TempFolder folder;
    // Points the data folder at the temporary one, so the user's own registrations stay untouched.
    // Declared after the folder, it is undone before the folder goes.
    nlx_test::ScopedEnv data("XDG_DATA_HOME", folder.Path().string());
    nlx_test::ScopedEnv path("PATH", "/nonexistent");  // no database updates
    const ui::FileTypeRegistration type = Type("/usr/bin/test");
    ASSERT_EQ(ui::RegisterFileType(type), 0);
    EXPECT_EQ(ui::MimePackagePath(type), folder / "mime/packages/test-type.xml");
    EXPECT_TRUE(std::filesystem::exists(ui::MimePackagePath(type)));
    EXPECT_TRUE(std::filesystem::exists(ui::DesktopEntryPath(type)));
    ASSERT_EQ(ui::UnregisterFileType(type), 0);
    EXPECT_FALSE(std::filesystem::exists(ui::MimePackagePath(type)));
    EXPECT_FALSE(std::filesystem::exists(ui::DesktopEntryPath(type)));
    EXPECT_EQ(ui::UnregisterFileType(type), 0) << "nothing left to remove";
}

}  // namespace
