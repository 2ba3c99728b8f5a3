// The manager's application object: its id, and the multi-device model with
// its controller from the first steps of start-up to the last of shut-down;
// the whole start and stop in this process: the log settings, a document
// from the command line, the simulated list refreshed through the
// simulator, and the program's string table.

#include "manager/VostraneApp.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QUrl>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "camera/Camera.h"
#include "core/Log.h"
#include "core/ProgramLog.h"
#include "core/UIServices.h"
#include "core/UIThread.h"
#include "core/UserTexts.h"
#include "core/Version.h"
#include "manager/MainFrame.h"
#include "manager/Resources.h"
#include "manager/VostraneDoc.h"
#include "manager/VostraneStrings.h"
#include "manager/VostraneView.h"
#include "manager/core/Config.h"
#include "platform/ui/Menus.h"
#include "platform/ui/RecentFileList.h"
#include "quendrel/shell/ModelController.h"
#include "quendrel/shell/QuendrelModel.h"
#include "support/LogCapture.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"
#include "support/gui/GuiTest.h"

namespace {

TEST(VostraneApp, OwnsTheMultiDeviceModelAndItsControllerForTheRun) {
    nlx_test::TempFolder data;
    nlx_test::ScopedEnv home("XDG_DATA_HOME", data.Path());
    ASSERT_EQ(NLX_UIThread::Instance().Initialize(), NLX_STATUS_OK);
    {
        CVostraneApp app;
        wchar_t version[32] = {};
        NLX_Version().Format(version, std::size(version), NLX_FORMAT_VERSION_SHORT, false);
        EXPECT_EQ(app.GetApplicationId(), std::wstring(L"KVX.Quillarbor.Vostrane.") + version);
        EXPECT_EQ(CVostraneApp::Instance(), &app);
        EXPECT_EQ(app.GetModel(), nullptr);

        ASSERT_EQ(app.CreateModel(), NLX_STATUS_OK);
        ASSERT_NE(app.GetModel(), nullptr);
        EXPECT_EQ(app.GetModel()->GetMultiDevice(), 1);
        ASSERT_NE(app.GetModelController(), nullptr);
        EXPECT_EQ(app.GetModelController()->GetModel(), app.GetModel());
        EXPECT_EQ(app.CreateModel(), NLX_STATUS_INVALID_CALL);

        app.ReleaseModel();
        EXPECT_EQ(app.GetModel(), nullptr);
        EXPECT_EQ(app.GetModelController(), nullptr);
        app.ExitInstance();
    }
    EXPECT_EQ(CVostraneApp::Instance(), nullptr);
    NLX_UIThread::Instance().Shutdown();
}

// The framework's code reads its own texts (the file dialogs' 190 and 191);
// the command prompts and the title are the manager's, and so are the
// manager's own texts under the framework's ids.
TEST(VostraneApp, TheProgramsTableHoldsTheFrameworksAndTheManagersTexts) {
    NLX_RegisterStringTable(NLX_VostraneProgramStringTable());
    std::wstring text;
    NLX_LoadStringResource(191, text);
    EXPECT_EQ(text, L".kvxcfg");
    NLX_LoadStringResource(190, text);
    EXPECT_EQ(text.rfind(L"Device Configuration (*.kvxcfg)|*.kvxcfg|", 0), 0u);
    NLX_LoadStringResource(57344, text);
    EXPECT_EQ(text, L"KVX Vostrane");
    NLX_LoadStringResource(32780, text);
    EXPECT_EQ(NLX_StringTip(text), L"Refresh Device(s)");
    NLX_LoadStringResource(156, text);
    EXPECT_EQ(text, L"Unnamed Device");
    EXPECT_EQ(NLX_VostraneString(156), L"Reading device configuration");
    const auto table = NLX_VostraneProgramStringTable();
    for (size_t i = 1; i < table.size(); ++i) EXPECT_LT(table[i - 1].id, table[i].id);
    NLX_RegisterStringTable({});
}

class VostraneRunTest : public ::testing::Test {
  protected:
    std::filesystem::path SettingsFile(const CVostraneApp& app) const {
        std::string name;
        for (wchar_t c : app.GetProfileName()) name += static_cast<char>(c);
        return config.Path() / "KVX" / (name + ".ini");
    }
    std::string ReadSettings(const CVostraneApp& app) const {
        std::ifstream in(SettingsFile(app));
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static std::vector<std::wstring> EntriesOfType(const NLX_Log& log, int32_t type) {
        std::vector<std::wstring> texts;
        for (size_t i = 0; i < log.GetEntryCount(); ++i) {
            NLX_LogEntryHolder entry(new NLX_LogEntry);
            if (log.GetEntry(static_cast<int64_t>(i), *entry.get()) == NLX_STATUS_OK &&
                entry->type == type)
                texts.push_back(entry->text);
        }
        return texts;
    }

    nlx_test::TempFolder data;
    nlx_test::TempFolder config;
    nlx_test::ScopedEnv dataHome{"XDG_DATA_HOME", data.Path().string()};
    nlx_test::ScopedEnv configHome{"XDG_CONFIG_HOME", config.Path().string()};
};

TEST_F(VostraneRunTest, TheLogSettingsAreAppliedAtStartAndStoredAtTheEnd) {
    {
        CVostraneApp app;
        ASSERT_TRUE(app.InitInstance({}));
        app.GetLog()->SetOptions(NLX_LOG_OPTION_SHOW_TIME_OF_DAY, false);
        app.GetMainWindow()->close();
        app.ExitInstance();
        const std::string stored = ReadSettings(app);
        EXPECT_NE(stored.find("LogShowTimeOfDay=1"), std::string::npos) << stored;
        EXPECT_NE(stored.find("MainWndLeft="), std::string::npos) << stored;
    }
    CVostraneApp app;
    std::string stored = ReadSettings(app);
    stored.replace(stored.find("LogShowTimeOfDay=1"), 18, "LogShowTimeOfDay=0");
    std::ofstream(SettingsFile(app)) << stored;
    app.GetLog()->SetOptions(NLX_LOG_OPTION_SHOW_TIME_OF_DAY, false);
    ASSERT_TRUE(app.InitInstance({}));
    EXPECT_EQ(app.GetLog()->GetOptions() & NLX_LOG_OPTION_SHOW_TIME_OF_DAY, 0u);
    EXPECT_EQ(app.GetMainWindow()->windowTitle(), QStringLiteral("KVX Vostrane"));
    EXPECT_TRUE(app.GetMainWindow()->isVisible());
    app.ExitInstance();
}

TEST_F(VostraneRunTest, TheFileOnTheCommandLineOpensAndADroppedOneReplacesIt) {
    const std::filesystem::path file = data.Path() / "devices.kvxcameras";
    std::ofstream(file) << CVostraneApp::SimulatedDocument();
    CVostraneApp app;
    ASSERT_TRUE(app.InitInstance({file.wstring()}));
    EXPECT_EQ(app.GetDocument()->GetPathName(), file.wstring());
    EXPECT_EQ(app.GetModel()->GetDeviceCount(), 1u);
    EXPECT_EQ(app.GetMainWindow()->GetVostraneView()->GetRowCount(), 1);
    EXPECT_EQ(app.GetMainWindow()->windowTitle(), QStringLiteral("devices - KVX Vostrane"));

    // a dropped list replaces it
    const std::filesystem::path dropped = data.Path() / "other.kvxcameras";
    {
        NLX_Config config;
        ASSERT_EQ(NLX_ReadDeviceListDocument(CVostraneApp::SimulatedDocument(), config),
                  NLX_STATUS_OK);
        std::vector<NLX_Camera*> twice{config.devices[0].get(), config.devices[0].get()};
        std::string bytes;
        ASSERT_EQ(NLX_WriteDeviceListDocument(twice, bytes), NLX_STATUS_OK);
        std::ofstream(dropped) << bytes;
    }
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(dropped.string()))});
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // past the application's drag handling, as the drop reaches the window
    ASSERT_TRUE(static_cast<QObject*>(app.GetMainWindow())->event(&drop));
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(app.GetModel()->GetDeviceCount(), 2u);
    EXPECT_EQ(app.GetMainWindow()->GetVostraneView()->GetRowCount(), 2);
    EXPECT_EQ(app.GetMainWindow()->windowTitle(), QStringLiteral("other - KVX Vostrane"));
    app.ExitInstance();

    // a file that does not read ends the start with exit code 1
    nlx_test::ScriptedMessageBoxes boxes{NLX_IDOK};
    CVostraneApp missing;
    EXPECT_FALSE(missing.InitInstance({(data.Path() / "none.kvxcameras").wstring()}));
    EXPECT_EQ(missing.ExitInstance(), 1);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, L"Failed to open document.");
}

TEST_F(VostraneRunTest, TheListsOpenedAreTheRecentFilesOfTheNextRun) {
    std::vector<std::filesystem::path> files;
    for (const char* name : {"a.kvxcameras", "b.kvxcameras"}) {
        files.push_back(data.Path() / name);
        std::ofstream(files.back()) << CVostraneApp::SimulatedDocument();
    }
    {
        CVostraneApp app;
        ASSERT_TRUE(app.InitInstance({files[0].wstring()}));
        ASSERT_TRUE(app.OpenDocumentFile(files[1].wstring()));
        ASSERT_TRUE(app.OpenDocumentFile(files[0].wstring()));
        app.ExitInstance();
    }
    CVostraneApp app;
    ASSERT_TRUE(app.InitInstance({}));
    ASSERT_NE(app.GetRecentFileList(), nullptr);
    EXPECT_EQ(app.GetRecentFileList()->GetSize(), 5u);
    EXPECT_EQ(app.GetRecentFileList()->Files(),
              (std::vector<std::wstring>{files[0].wstring(), files[1].wstring()}));
    // the File menu as it opens
    QMenu* file = app.GetMainWindow()->menuBar()->actions().at(0)->menu();
    Q_EMIT file->aboutToShow();
    QAction* first = ui::FindMenuItem(*file, ui::kFileMruFirst);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text().toStdWString(), L"&1 " + files[0].wstring());

    // a list that no longer reads leaves the menu when it is chosen
    std::filesystem::remove(files[1]);
    nlx_test::ScriptedMessageBoxes boxes{NLX_IDOK};
    EXPECT_TRUE(app.GetMainWindow()->OnCmdMsg(ui::kFileMruFirst + 1, nullptr));
    EXPECT_EQ(app.GetRecentFileList()->Files(), std::vector<std::wstring>{files[0].wstring()});
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, L"Failed to open document.");
    app.ExitInstance();
}

// What scripts/run starts: the simulated list, whose device a refresh
// reaches through the simulator.
TEST_F(VostraneRunTest, TheSimulatedDeviceIsListedAndRefreshes) {
    CVostraneApp app;
    ASSERT_TRUE(app.InitInstance({L"--simulated"}));
    CVostraneView& view = *app.GetMainWindow()->GetVostraneView();
    ASSERT_EQ(view.GetRowCount(), 1);
    ASSERT_NE(view.GetRowDevice(0), nullptr);
    EXPECT_EQ(view.GetCellText(0, NLX_VOSTRANE_COLUMN_ADDRESS).rfind(L"127.0.0.1", 0), 0u);
    EXPECT_TRUE(app.GetMainWindow()->Command(vostrane::kIdRefreshDevices));
    EXPECT_TRUE(nlx_test::PumpUntil(
        [&] { return view.GetCellText(0, NLX_VOSTRANE_COLUMN_STATUS) == L"Refresh complete"; },
        60000))
        << nlx_test::Narrow(view.GetCellText(0, NLX_VOSTRANE_COLUMN_STATUS));
    EXPECT_TRUE(EntriesOfType(*app.GetLog(), NLX_LOG_ERROR).empty())
        << nlx_test::Narrow(EntriesOfType(*app.GetLog(), NLX_LOG_ERROR).front());
    app.GetMainWindow()->close();
    app.ExitInstance();
}

}  // namespace
