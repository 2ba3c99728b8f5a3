#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <utility>

#include "core/Settings.h"
#include "core/SettingsProfile.h"
#include "core/SettingsQuendrel.h"
#include "platform/system/SettingsStore.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"

namespace {

std::wstring FromPath(const std::string& path) {
    return std::wstring(path.begin(), path.end());
}

class SettingsTest : public nlx_test::LogTest {
  protected:
    std::unique_ptr<NLX_SettingsProfile> Profile() {
        return std::make_unique<NLX_SettingsProfile>(L"KVX", L"Quendrel 3.10",
                                                     folder.Path().string());
    }
    nlx_test::TempFolder folder;
};

// A collection of test settings in section "Test".
class TestSettings : public NLX_ProgramSettings {
  public:
    explicit TestSettings(NLX_SettingsProfile* profile)
        : NLX_ProgramSettings(0), serializer(L"Test", profile) {
        SetSerializer(&serializer);
        Register(&list);
        Register(&rect);
        Register(&text);
    }
    NLX_SettingsSerializer serializer;
    NLX_SettingStringList list{L"Items", true};
    NLX_SettingRect rect{L"TasksDlgRect", {1, 2, 3, 4}};
    NLX_SettingString text{L"Text", L"fallback"};
};

TEST_F(SettingsTest, StringListsAndRectangles) {
    auto profile = Profile();
    TestSettings settings(profile.get());
    settings.list.value = {L"a", L"", L"c"};
    settings.rect.value = {10, 20, 30, 40};
    ASSERT_EQ(settings.Save(), NLX_STATUS_OK);

    EXPECT_EQ(profile->ReadInt(L"Test", L"ItemsCount", -1), 3);
    EXPECT_EQ(profile->ReadString(L"Test", L"Items0", L"-"), L"a");
    EXPECT_EQ(profile->ReadString(L"Test", L"Items1", L"-"), L"-")
        << "the empty item is not written";
    EXPECT_EQ(profile->ReadString(L"Test", L"Items2", L"-"), L"c");
    const wchar_t* rectKeys[] = {L"TasksDlgRectLeft", L"TasksDlgRectTop", L"TasksDlgRectRight",
                                 L"TasksDlgRectBottom"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(profile->ReadInt(L"Test", rectKeys[i], 0), 10 * (i + 1));

    TestSettings loaded(profile.get());
    ASSERT_EQ(loaded.Load(), NLX_STATUS_OK);
    EXPECT_EQ(loaded.list.value, (std::vector<std::wstring>{L"a", L"c"}));
    EXPECT_EQ(loaded.rect.value, (NLX_Rect{10, 20, 30, 40}));

    // Without skipEmpty the empty item is written and read back.
    loaded.list.skipEmpty = false;
    loaded.list.value = {L"a", L"", L"c"};
    ASSERT_EQ(loaded.Save(), NLX_STATUS_OK);
    loaded.list.value.clear();
    ASSERT_EQ(loaded.Load(), NLX_STATUS_OK);
    EXPECT_EQ(loaded.list.value, (std::vector<std::wstring>{L"a", L"", L"c"}));
}

// The stored count comes from a file: 2^31 - 1 must not be trusted.
TEST_F(SettingsTest, StoredCountIsCutToTheListsLimit) {
    log.ExpectErrors();
    auto profile = Profile();
    profile->WriteInt(L"Settings", L"RecentDeviceCount", 0x7FFFFFFF);
    for (int i = 0; i < 70; ++i)
        profile->WriteString(L"Settings", L"RecentDevice" + std::to_wstring(i), L"kvx://x");
    NLX_SettingsQuendrel settings(profile.get());
    ASSERT_EQ(settings.Load(), NLX_STATUS_OK);
    EXPECT_EQ(settings.recentDevice.value.size(), NLX_RECENT_DEVICE_LIMIT);
    EXPECT_TRUE(log.Contains(L"Setting 'RecentDevice' - The stored count 2147483647 is cut to 64"));
}

// A test names its own mail client, trust file and wait; the defaults are
// the system's client and certificates and one minute.
TEST_F(SettingsTest, MailClientSettingsDefaultAndLoad) {
    auto profile = Profile();
    NLX_SettingsQuendrel defaults(profile.get());
    ASSERT_EQ(defaults.Load(), NLX_STATUS_OK);
    EXPECT_EQ(defaults.mailClientPath.value, L"/usr/bin/msmtp");
    EXPECT_EQ(defaults.mailTrustFile.value, L"/etc/ssl/certs/ca-certificates.crt");
    EXPECT_EQ(defaults.mailClientTimeout.value, 60000);

    profile->WriteString(L"Settings", L"MailClientPath", L"/opt/mail");
    profile->WriteString(L"Settings", L"MailTrustFile", L"/t/ca.pem");
    profile->WriteInt(L"Settings", L"MailClientTimeout", 500);
    NLX_SettingsQuendrel settings(profile.get());
    ASSERT_EQ(settings.Load(), NLX_STATUS_OK);
    EXPECT_EQ(settings.mailClientPath.value, L"/opt/mail");
    EXPECT_EQ(settings.mailTrustFile.value, L"/t/ca.pem");
    EXPECT_EQ(settings.mailClientTimeout.value, 500);
}

TEST_F(SettingsTest, ProgramInstallsItsOwnCollection) {
    EXPECT_EQ(NLX_SettingsQuendrel::Instance(), nullptr);
    auto profile = Profile();
    {
        NLX_SettingsQuendrel settings(profile.get());
        NLX_SettingsQuendrel::SetInstance(&settings);
        EXPECT_EQ(NLX_SettingsQuendrel::Instance(), &settings);
        EXPECT_EQ(settings.GetSerializer()->GetProfile(), profile.get());
    }
    EXPECT_EQ(NLX_SettingsQuendrel::Instance(), nullptr) << "not left pointing at a dead object";
}

TEST_F(SettingsTest, EmptySectionGivesDefaults) {
    auto profile = Profile();
    TestSettings settings(profile.get());
    settings.text.value = L"changed";
    settings.mainWnd.value = {5, 5, 5, 5};
    ASSERT_EQ(settings.Load(), NLX_STATUS_OK);
    EXPECT_EQ(settings.text.value, L"fallback");
    EXPECT_EQ(settings.rect.value, (NLX_Rect{1, 2, 3, 4}));
    EXPECT_EQ(settings.mainWnd.value, (NLX_Rect{-1, -1, -1, -1}));
    EXPECT_EQ(settings.mainWndMax.value, 0);
    EXPECT_TRUE(settings.list.value.empty());
    EXPECT_EQ(settings.GetSettings().front(), &settings.mainWnd)
        << "the window settings come first";
}

TEST_F(SettingsTest, NoSerializerRefuses) {
    log.ExpectErrors();
    NLX_ProgramSettings settings(1);
    settings.mainWnd.value = {1, 1, 1, 1};
    EXPECT_EQ(settings.Load(), NLX_STATUS_INVALID_CALL);
    EXPECT_EQ(settings.Save(), NLX_STATUS_INVALID_CALL);
    EXPECT_EQ(settings.mainWnd.value, (NLX_Rect{1, 1, 1, 1}));
}

TEST_F(SettingsTest, StoredTextsAreNotNumbers) {
    auto profile = Profile();
    profile->WriteString(L"S", L"N", L"12x");
    profile->WriteString(L"S", L"Big", L"4294967296");
    profile->WriteString(L"S", L"W", L"\u00e9\u4e2d\U0001F600");
    EXPECT_EQ(profile->ReadInt(L"S", L"N", 7), 7);
    EXPECT_EQ(profile->ReadInt(L"S", L"Big", 7), 7);
    ASSERT_EQ(profile->Commit(), NLX_STATUS_OK);
    auto again = Profile();
    ASSERT_EQ(again->Open(), NLX_STATUS_OK);
    EXPECT_EQ(again->ReadString(L"S", L"W", L""), L"\u00e9\u4e2d\U0001F600");
}

TEST_F(SettingsTest, FreshProfileGivesEveryControllerDefault) {
    auto profile = Profile();
    NLX_SettingsQuendrel settings(profile.get());
    settings.logFlags.value = 0;
    ASSERT_EQ(
        NLX_SetupSettingsProfile(*profile, settings, NLX_ParseBuildDate("May  6 2024", "07:08:09")),
        NLX_STATUS_OK);
    EXPECT_EQ(settings.logFlags.value, 0x1FEFF);
    EXPECT_EQ(settings.logFlags.value, 130815);
    EXPECT_EQ(settings.mainWndMax.value, 1);
    EXPECT_EQ(settings.mainWnd.value, (NLX_Rect{-1, -1, -1, -1}));
    EXPECT_EQ(settings.defaultBaudRate.value, -1);
    EXPECT_EQ(settings.learnMessageTimeout.value, 2000);
    EXPECT_EQ(settings.lastEthernetMTU.value, 1500);
    EXPECT_EQ(settings.videoGridTitleSafeCY.value, 10);
    EXPECT_EQ(settings.burnInStationCount.value, 8);
    EXPECT_TRUE(settings.defaultCommLink.value.empty());
    EXPECT_EQ(settings.tasksDlgRect.value, (NLX_Rect{-1, -1, -1, -1}));
    // The device-side responders listen everywhere and answer every host.
    EXPECT_TRUE(settings.responderListenAddress.value.empty());
    EXPECT_TRUE(settings.responderAllowList.value.empty());
    // NTCIP's two communities.
    EXPECT_EQ(settings.ntcipCommunity.value, L"tarvok");
    EXPECT_EQ(settings.ntcipCommunityAlt.value, L"Tarvok");
    EXPECT_EQ(settings.ntcipModuleMake.value, L"Quillarbor");
    EXPECT_EQ(settings.onvifManufacturerName.value, L"KVX");
    // The developer dialog's access codes: 7 and 10 lower-case letters.
    for (const auto& [code, length] : {std::pair{settings.developerModeCode.value, size_t{7}},
                                       std::pair{settings.factoryModeCode.value, size_t{10}}}) {
        EXPECT_EQ(code.size(), length);
        EXPECT_TRUE(std::all_of(code.begin(), code.end(),
                                [](wchar_t c) { return c >= L'a' && c <= L'z'; }));
    }
    EXPECT_EQ(settings.GetSettings().size(), 100u) << "every key is registered";
    EXPECT_EQ(profile->ReadString(L"", L"SoftwareDate", L""), L"2024/05/06 07:08:09");
}

TEST_F(SettingsTest, ValuesSurviveARestartAndAChangedBuildWipesThem) {
    const NLX_Timestamp build = NLX_ParseBuildDate("Jan 31 2025", "23:59:58");
    {
        auto profile = Profile();
        NLX_SettingsQuendrel settings(profile.get());
        ASSERT_EQ(NLX_SetupSettingsProfile(*profile, settings, build), NLX_STATUS_OK);
        settings.defaultCommLink.value = L"192.168.1.20:4000";
        settings.logFlags.value = 0x3;
        settings.recentDevice.value = {L"kvx://a", L"kvx://b"};
        ASSERT_EQ(settings.Save(), NLX_STATUS_OK);
    }
    {
        auto profile = Profile();
        NLX_SettingsQuendrel settings(profile.get());
        ASSERT_EQ(NLX_SetupSettingsProfile(*profile, settings, build), NLX_STATUS_OK);
        EXPECT_EQ(settings.defaultCommLink.value, L"192.168.1.20:4000");
        EXPECT_EQ(settings.logFlags.value, 0x3);
        EXPECT_EQ(settings.recentDevice.value.size(), 2u);
    }
    {
        auto profile = Profile();
        NLX_SettingsQuendrel settings(profile.get());
        ASSERT_EQ(NLX_SetupSettingsProfile(*profile, settings,
                                           NLX_ParseBuildDate("Feb  1 2025", "00:00:00")),
                  NLX_STATUS_OK);
        EXPECT_TRUE(settings.defaultCommLink.value.empty());
        EXPECT_EQ(settings.logFlags.value, 0x1FEFF);
        EXPECT_TRUE(settings.recentDevice.value.empty());
        EXPECT_EQ(profile->ReadString(L"", L"SoftwareDate", L""), L"2025/02/01 00:00:00");
    }
}

// The file holds the NTCIP communities: only its owner may read it, also
// when it was there before with wider rights.
TEST_F(SettingsTest, TheFileHoldingTheCommunitiesIsTheOwnersAlone) {
    auto profile = Profile();
    NLX_SettingsQuendrel settings(profile.get());
    ASSERT_EQ(
        NLX_SetupSettingsProfile(*profile, settings, NLX_ParseBuildDate("Jan 31 2025", "23:59:58")),
        NLX_STATUS_OK);
    settings.ntcipCommunity.value = L"quarry7";
    ASSERT_EQ(settings.Save(), NLX_STATUS_OK);
    struct stat info {};
    ASSERT_EQ(stat(profile->GetPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(chmod(profile->GetPath().c_str(), 0644), 0);
    settings.ntcipCommunityAlt.value = L"Quarry7";
    ASSERT_EQ(settings.Save(), NLX_STATUS_OK);
    ASSERT_EQ(stat(profile->GetPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(profile->ReadString(L"Settings", L"NtcipCommunityAlt", L""), L"Quarry7");
}

TEST_F(SettingsTest, UnreadableSoftwareDateKeepsTheValues) {
    auto profile = Profile();
    profile->WriteString(L"", L"SoftwareDate", L"2024-13-01 00:00:00");
    profile->WriteString(L"Settings", L"DefaultAddress", L"kept");
    ASSERT_EQ(profile->Commit(), NLX_STATUS_OK);
    NLX_SettingsQuendrel settings(profile.get());
    ASSERT_EQ(
        NLX_SetupSettingsProfile(*profile, settings, NLX_ParseBuildDate("Jan  1 2025", "00:00:00")),
        NLX_STATUS_OK);
    EXPECT_EQ(settings.defaultAddress.value, L"kept");
}

TEST_F(SettingsTest, RecentDevicesSkipEmptyEntries) {
    auto profile = Profile();
    NLX_SettingsQuendrel settings(profile.get());
    for (int i = 0; i < 64; ++i)
        settings.recentDevice.value.push_back(i == 30 ? L"" : L"kvx://" + std::to_wstring(i));
    ASSERT_EQ(settings.Save(), NLX_STATUS_OK);
    NLX_SettingsQuendrel loaded(profile.get());
    ASSERT_EQ(loaded.Load(), NLX_STATUS_OK);
    ASSERT_EQ(loaded.recentDevice.value.size(), 63u);
    EXPECT_EQ(loaded.recentDevice.value[30], L"kvx://31");

    loaded.AddRecentDevice(L"kvx://5");
    EXPECT_EQ(loaded.recentDevice.value.front(), L"kvx://5");
    EXPECT_EQ(loaded.recentDevice.value.size(), 63u) << "the older equal entry is removed";
    loaded.AddRecentDevice(L"kvx://new1");
    loaded.AddRecentDevice(L"kvx://new2");
    EXPECT_EQ(loaded.recentDevice.value.size(), 64u);
    EXPECT_EQ(loaded.recentDevice.value.back(), L"kvx://62");
}

TEST_F(SettingsTest, SaveReportsAFailureToWrite) {
    log.ExpectErrors();
    // A file where the profile's folder should be: nothing can be saved.
    std::ofstream(folder / "KVX") << "not a folder";
    auto profile = Profile();
    NLX_SettingsQuendrel settings(profile.get());
    EXPECT_EQ(settings.Save(), NLX_STATUS_FILE_COMMIT_FAILURE);
    EXPECT_TRUE(log.Contains(L"could not be saved"));
}

// A file the store cannot read (past its size limit, or a read error, here
// EISDIR as a stand-in for EIO since the tests may run as root) is left as it
// was: the settings get their defaults, and neither the set-up nor a later
// save writes anything.
TEST_F(SettingsTest, UnreadableFileIsLeftAsItWas) {
    struct Case {
        const char* name;
        void (*make)(const std::string& path);
    };
    const Case cases[] = {
        {"too large",
         [](const std::string& path) {
             std::ofstream(path) << "[Settings]\nLogFlags=3\n";
             std::filesystem::resize_file(path, NLX_SettingsStore::kMaxFileSize + 1);
         }},
        {"read error", [](const std::string& path) { std::filesystem::create_directory(path); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.ExpectErrors();
        auto profile = Profile();
        std::filesystem::remove_all(profile->GetPath());
        std::filesystem::create_directories(folder / "KVX");
        c.make(profile->GetPath());
        const auto size = std::filesystem::is_directory(profile->GetPath())
                              ? 0
                              : std::filesystem::file_size(profile->GetPath());
        const auto written = std::filesystem::last_write_time(profile->GetPath());

        NLX_SettingsQuendrel settings(profile.get());
        settings.logFlags.value = 0;
        EXPECT_EQ(NLX_SetupSettingsProfile(*profile, settings,
                                           NLX_ParseBuildDate("May  6 2024", "07:08:09")),
                  NLX_STATUS_FILE_OPEN_FAILED);
        EXPECT_EQ(settings.logFlags.value, 0x1FEFF) << "the defaults";
        EXPECT_TRUE(log.Contains(L"The settings file '" + FromPath(profile->GetPath()) +
                                 L"' could not be read"));
        EXPECT_TRUE(log.Contains(L"The program runs on its default settings"));
        EXPECT_NE(settings.Save(), NLX_STATUS_OK);

        EXPECT_EQ(std::filesystem::last_write_time(profile->GetPath()), written);
        if (!std::filesystem::is_directory(profile->GetPath())) {
            EXPECT_EQ(std::filesystem::file_size(profile->GetPath()), size);
            std::ifstream in(profile->GetPath());
            std::string first;
            std::getline(in, first);
            EXPECT_EQ(first, "[Settings]");
        }
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "KVX"),
                                std::filesystem::directory_iterator()),
                  1)
            << "no temporary file is left";
    }
}

TEST(BuildDate, CompilerTexts) {
    NLX_Timestamp t = NLX_ParseBuildDate("May  6 2024", "07:08:09");
    EXPECT_EQ(t.year, 2024);
    EXPECT_EQ(t.month, 5);
    EXPECT_EQ(t.day, 6);
    EXPECT_EQ(t.hour, 7);
    EXPECT_EQ(t.second, 9);
    EXPECT_FALSE(NLX_ParseBuildDate("Foo  6 2024", "07:08:09").IsDateValid());
    EXPECT_FALSE(NLX_ParseBuildDate("Feb 30 2024", "07:08:09").IsDateValid());
    EXPECT_FALSE(NLX_ParseBuildDate("May  6 2024", "25:08:09").IsDateValid());
    EXPECT_TRUE(NLX_BUILD_DATE().IsDateValid());
    EXPECT_EQ(NLX_MakeProfileName(L"Quendrel", 3, 10), L"Quendrel 3.10");
}

}  // namespace
