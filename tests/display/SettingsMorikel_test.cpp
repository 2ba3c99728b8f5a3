/*
 * Checks the display program's settings and its text log through real files in a temporary folder.
 * The settings test saves the defaults, looks at the file as text, then loads it through a second
 * profile into a second settings object. The log test starts the log with no flags and then with
 * some, and looks for the page that results.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/Log.h"
#include "core/SettingsProfile.h"
#include "display/config/MorikelLogCallback.h"
#include "display/config/SettingsMorikel.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"

namespace {

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(SettingsMorikel, SaveWritesTheEightKeysWithTheirDefaults) {
    nlx_test::TempFolder folder;
    NLX_SettingsProfile profile(L"KVX", L"Morikel", folder.Path().string());
    NLX_SettingsMorikel settings(&profile);
    ASSERT_EQ(settings.Save(), NLX_STATUS_OK);

    // Comparing whole vectors pins the order of GetSettings as well as the names.
    std::vector<std::wstring> names;
    for (NLX_Setting* setting : settings.GetSettings()) names.push_back(setting->name);
    EXPECT_EQ(names, (std::vector<std::wstring>{
                         L"MainWnd", L"MainWndMax", L"ConfigWndRect", L"RTSPConnectTimeout",
                         L"QuendrelProtocol", L"QuendrelTransport", L"QuendrelPort", L"LogFlags"}));
    const std::string file = ReadFile(profile.GetPath());
    for (const char* line : {"RTSPConnectTimeout=5", "QuendrelProtocol=4", "QuendrelTransport=0",
                             "QuendrelPort=55000", "LogFlags=0", "MainWndMax=0"})
        EXPECT_NE(file.find(line), std::string::npos) << line << "\n" << file;
    EXPECT_NE(file.find("MainWnd"), std::string::npos);
    EXPECT_NE(file.find("ConfigWndRect"), std::string::npos);

    NLX_SettingsProfile again(L"KVX", L"Morikel", folder.Path().string());
    ASSERT_EQ(again.Open(), NLX_STATUS_OK);
    NLX_SettingsMorikel read(&again);
    // These values differ from the defaults on purpose: a fresh object already holds 55000 and -1,
    // so without them a Load that read nothing would pass.
    read.quendrelPort.value = 1;
    read.configWndRect.value = {1, 2, 3, 4};
    ASSERT_EQ(read.Load(), NLX_STATUS_OK);
    EXPECT_EQ(read.quendrelPort.value, 55000);
    EXPECT_EQ(read.configWndRect.value.left, -1);
    EXPECT_EQ(read.configWndRect.value.bottom, -1);
}

TEST(SettingsMorikel, TextLogOnlyWithFlags) {
    nlx_test::TempFolder folder;
    // The page is expected below this folder, so the variable must be set before the log is
    // started.
    nlx_test::ScopedEnv data("XDG_DATA_HOME", folder.Path().string());
    const std::filesystem::path page = folder.Path() / "KVX" / "_KVXMorikelLog1.txt";
    NLX_Log log;

    EXPECT_EQ(NLX_StartMorikelLog(log, 0), nullptr);
    log.AddEntry(L"Cell.cpp", 1, NLX_LOG_ERROR, L"first", {});
    EXPECT_FALSE(std::filesystem::exists(page));

    std::unique_ptr<NLX_MorikelLogCallback> callback = NLX_StartMorikelLog(log, 0x18);
    ASSERT_NE(callback, nullptr);
    log.AddEntry(L"Cell.cpp", 2, NLX_LOG_ERROR, L"second", {});
    log.AddEntry(L"Cell.cpp", 3, NLX_LOG_INFO, L"not recorded", {});
    // The callback is declared after the log and so is destroyed before it; the log has to let go
    // of it first.
    log.SetCallback(nullptr);

    const std::string text = ReadFile(page);
    // A backward search from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(text.rfind("KVX Morikel running since ", 0), 0u) << text;
    EXPECT_NE(text.find("second"), std::string::npos);
    EXPECT_EQ(text.find("not recorded"), std::string::npos);
}

}  // namespace
