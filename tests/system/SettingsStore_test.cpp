/*
 * Checks the INI settings store against real files: values set in one store, saved, and loaded by
 * a second store must come back byte for byte. Other tests feed it files it did not write, make a
 * save fail on purpose and check where the configuration folder is. File size limits, signal
 * handlers and environment variables belong to the whole process, so the tests that change them
 * save the old value first and put it back.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/system/SettingsStore.h"
#include "support/TempFolder.h"

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(SettingsStore, MissingFileIsEmpty) {
    nlx_test::TempFolder folder;
    // A file that does not exist counts as an empty store, not as an error, as on a program's
    // first start.
    NLX_SettingsStore store(folder / "none.ini");
    EXPECT_EQ(store.Load(), 0);
    EXPECT_TRUE(store.IsEmpty());
}

TEST(SettingsStore, ValuesRoundTripThroughTheFile) {
    nlx_test::TempFolder folder;
    // The folders KVX/sub do not exist yet, so Save has to make them.
    const std::string path = folder / "KVX/sub/Program 1.2.ini";
    NLX_SettingsStore store(path);
    struct Value {
        std::string section, key, value;
    } values[] = {
        {"", "SoftwareDate", "2024/05/06 07:08:09"},
        {"Settings", "Plain", "text with = and ; inside"},
        {"Settings", "Lines", "one\ntwo\r\nthree\\"},
        {"Settings", "a=b", "key with equals"},
        {"Settings", "[NotASection", "x"},
        {"Settings", ";NotAComment", "y"},
        {"Settings", "Empty", ""},
        {"Settings", "Spaces", "  kept  "},
        {"Odd]Name", "k", "caf\xc3\xa9"},
    };
    // The values hold what the format itself uses: line breaks, a trailing backslash, "=" in a
    // key, a leading "[" or ";", outer spaces and "]" in a section name. Written without escaping,
    // they would be read back as something else.
    for (const Value& v : values) store.Set(v.section, v.key, v.value);
    ASSERT_EQ(store.Save(), 0);

    // A second store has nothing in memory, so what it returns comes from the file.
    NLX_SettingsStore again(path);
    ASSERT_EQ(again.Load(), 0);
    for (const Value& v : values) {
        std::string read;
        ASSERT_TRUE(again.Get(v.section, v.key, read)) << v.key;
        EXPECT_EQ(read, v.value) << v.key;
    }
    std::string none;
    EXPECT_FALSE(again.Get("Settings", "Missing", none));
    EXPECT_FALSE(again.Get("Other", "Plain", none));
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::others_read,
              std::filesystem::perms::none);
}

TEST(SettingsStore, ReadsHandWrittenFiles) {
    nlx_test::TempFolder folder;
    const std::string path = folder / "hand.ini";
    // Mixes CRLF and LF line ends. The line without "=" is skipped, and the header without "]"
    // ends the Settings section, so B belongs to the root.
    std::ofstream(path) << "Root=1\r\n# comment\n\n[Settings]\r\nA=2\nbroken line\n[Broken\nB=3\n";
    NLX_SettingsStore store(path);
    ASSERT_EQ(store.Load(), 0);
    std::string v;
    EXPECT_TRUE(store.Get("", "Root", v) && v == "1");
    EXPECT_TRUE(store.Get("Settings", "A", v) && v == "2");
    EXPECT_TRUE(store.Get("", "B", v) && v == "3") << "a broken header falls back to the root";
}

// A write that fails half way (the file size limit) leaves the old file as
// it was and no temporary file behind.
TEST(SettingsStore, FailedSaveKeepsTheOldFile) {
    nlx_test::TempFolder folder;
    const std::string path = folder / "p.ini";
    NLX_SettingsStore store(path);
    store.Set("S", "Key", "old");
    ASSERT_EQ(store.Save(), 0);
    const std::string before = ReadFile(path);

    // At 100000 bytes the value is far above the 4096 byte limit set below, so the write must
    // break off part way.
    store.Set("S", "Key", std::string(100000, 'n'));
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    // Lowers the soft limit alone; the hard limit stays, so the process may raise it again
    // afterwards.
    small.rlim_cur = 4096;
    // By default SIGXFSZ ends the process; ignored, it lets the write fail with EFBIG instead.
    sighandler_t previous = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    int error = store.Save();
    // Put back before the checks, so that the limit covers the save and nothing else.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);

    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(ReadFile(path), before);
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1u) << "the temporary file is removed";
}

TEST(SettingsStore, RefusesOversizedFiles) {
    nlx_test::TempFolder folder;
    const std::string path = folder / "big.ini";
    // The comma expression first creates the empty file and then yields its path; resize_file
    // extends it to one byte over the limit without the test writing that much data.
    std::filesystem::resize_file((std::ofstream(path), path), NLX_SettingsStore::kMaxFileSize + 1);
    NLX_SettingsStore store(path);
    EXPECT_EQ(store.Load(), EFBIG);
    EXPECT_TRUE(store.IsEmpty());
}

TEST(SettingsStore, ConfigHomeFollowsXdg) {
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    // Copied because a later setenv may invalidate the pointer that getenv gave.
    std::string keep = saved ? saved : "";
    setenv("XDG_CONFIG_HOME", "/tmp/xdg", 1);
    EXPECT_EQ(NLX_SettingsStore::ConfigHome(), "/tmp/xdg");
    setenv("XDG_CONFIG_HOME", "relative", 1);
    // HOME is set to its own value, or to /root when it is unset, so the fallback below has a home
    // to start from.
    setenv("HOME", std::getenv("HOME") ? std::getenv("HOME") : "/root", 1);
    EXPECT_EQ(NLX_SettingsStore::ConfigHome(), std::string(std::getenv("HOME")) + "/.config");
    if (saved) {
        setenv("XDG_CONFIG_HOME", keep.c_str(), 1);
    } else {
        unsetenv("XDG_CONFIG_HOME");
    }
}

}  // namespace
