// The model's files in the data folder: the burn-in scripts and the
// persistent developer/factory-mode marker.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ModelTestSupport.h"
#include "camera/CameraGlobalOption.h"
#include "script/DeviceScript.h"

namespace {

class QuendrelModelFilesTest : public nlx_test::ModelTest {
  protected:
    std::filesystem::path AppData() const { return data.Path() / "KVX"; }
    std::filesystem::path Marker() const { return AppData() / "FactoryMode.txt"; }
    void Touch(const std::filesystem::path& path) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << "x";
    }
};

TEST_F(QuendrelModelFilesTest, BurnInScriptsAreTheTextFilesOfTheirFolder) {
    const std::filesystem::path folder = AppData() / "BurnInScripts";
    Touch(folder / "A.txt");
    Touch(folder / "Finish Camera.txt");
    Touch(folder / "notes.log");
    std::filesystem::create_directories(folder / "old.txt");
    ASSERT_EQ(model->LoadBurnInScripts(), NLX_STATUS_OK);
    EXPECT_TRUE(model->IsBurnInScriptIndex(1));
    EXPECT_FALSE(model->IsBurnInScriptIndex(2));
    EXPECT_EQ(model->FindBurnInScript(L"A"), 0);
    ASSERT_EQ(model->FindBurnInScript(L"Finish Camera"), 1);
    EXPECT_EQ(model->FindBurnInScript(L"finish camera"), -1);
    const std::string path = (folder / "Finish Camera.txt").string();
    EXPECT_EQ(model->GetBurnInScript(1)->GetSourceName(), std::wstring(path.begin(), path.end()));

    // Loading again replaces the list; an empty folder leaves none.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    EXPECT_EQ(model->LoadBurnInScripts(), NLX_STATUS_NO_MORE_ITEMS);
    EXPECT_FALSE(model->IsBurnInScriptIndex(0));
    std::filesystem::remove_all(folder);
    EXPECT_EQ(model->LoadBurnInScripts(), NLX_STATUS_NO_MORE_ITEMS);
}

TEST_F(QuendrelModelFilesTest, TheMarkerTurnsTheModeAndTheDeveloperOptionOn) {
    NLX_SetGlobalOption(NLX_GLOBAL_OPTION_DEVELOPER_MODE, false);
    EXPECT_EQ(model->CheckFactoryMode(), NLX_STATUS_OK);
    EXPECT_FALSE(model->IsFactoryMode());
    EXPECT_FALSE(NLX_IsGlobalOptionSet(NLX_GLOBAL_OPTION_DEVELOPER_MODE));

    Touch(Marker());
    EXPECT_EQ(model->CheckFactoryMode(), NLX_STATUS_OK);
    EXPECT_TRUE(model->IsFactoryMode());
    EXPECT_TRUE(NLX_IsGlobalOptionSet(NLX_GLOBAL_OPTION_DEVELOPER_MODE));
    EXPECT_TRUE(log.Contains(L"Persistent developer/factory mode enabled"));
    NLX_SetGlobalOption(NLX_GLOBAL_OPTION_DEVELOPER_MODE, false);
}

TEST_F(QuendrelModelFilesTest, SettingTheModeWritesAndRemovesTheMarker) {
    EXPECT_EQ(model->SetFactoryMode(true), NLX_STATUS_OK);
    EXPECT_TRUE(model->IsFactoryMode());
    EXPECT_TRUE(log.Contains(L"Persistent developer/factory mode set to enabled"));
    std::ostringstream text;
    text << std::ifstream(Marker()).rdbuf();
    EXPECT_EQ(text.str(), "kvx");
    struct stat info {};
    ASSERT_EQ(stat(Marker().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    EXPECT_EQ(model->SetFactoryMode(false), NLX_STATUS_OK);
    EXPECT_FALSE(model->IsFactoryMode());
    EXPECT_FALSE(std::filesystem::exists(Marker()));
    EXPECT_TRUE(log.Contains(L"Persistent developer/factory mode set to disabled"));
}

TEST_F(QuendrelModelFilesTest, AMarkerThatCannotBeRemovedKeepsTheModeOn) {
    Touch(Marker());
    ASSERT_EQ(model->CheckFactoryMode(), NLX_STATUS_OK);
    std::filesystem::remove(Marker());
    std::filesystem::create_directories(Marker());
    log.ExpectErrors();
    EXPECT_EQ(model->SetFactoryMode(false), NLX_STATUS_OPERATION_FAILED);
    EXPECT_TRUE(model->IsFactoryMode());
    NLX_SetGlobalOption(NLX_GLOBAL_OPTION_DEVELOPER_MODE, false);
}

}  // namespace
