/*
 * Runs the whole application from start to exit and checks the traces it leaves. Most tests start
 * it inside the test process with chosen arguments, act on its main window and stop it again; the
 * others start a child process and judge it by its exit code, its log or the files it writes. Runs
 * and tests share a data folder with the settings file and the log. A test may prepare the
 * settings before a start, and it reads them back only after the run has ended, because they are
 * stored at exit.
 */
#include "quendrel/QuendrelApp.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QWidget>

#include <QTest>
#include "AppTest.h"

#include "camera/Camera.h"
#include "comms/MessageFactory.h"
#include "core/SettingsQuendrel.h"
#include "core/UIServices.h"
#include "quendrel/Resources.h"
#include "quendrel/panels/EditVideoSourceRtpDialog.h"
#include "quendrel/shell/DeveloperTests.h"
#include "quendrel/shell/QuendrelModel.h"
#include "quendrel/uiframework/LayoutManager.h"
#include "quendrel/uiframework/PanelManager.h"
#include "support/PeerTools.h"
#include "support/gui/RunModal.h"

namespace {

using nlx_test::AppTest;
using nlx_test::ReadFile;

// The simulated device has no name of its own, and the word in brackets stands where a network
// device has its address.
constexpr wchar_t kSimulatedTitle[] = L"KVX Quendrel -- Unnamed Device (Simulation)";

// Qt's list of top-level widgets includes hidden ones, so existence alone does not count as shown.
bool AnyWindowShown() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->isVisible())
            return true;
    return false;
}

TEST_F(AppTest, TheFirstStartRunsOnTheSimulatedDevice) {
    ASSERT_TRUE(Start({L"--simulated"}));
    CMainFrame* frame = app->GetMainWindow();
    ASSERT_NE(frame, nullptr);
    // The conditions are tried in this order because the device may not exist yet when polling
    // begins; the null check has to come before the calls on it.
    ASSERT_TRUE(nlx_test::PumpUntil(
        [&] {
            NLX_Camera* device = app->GetModel()->GetCamera();
            // Connected as a found device: its whole state is read.
            return device != nullptr && device->GetProtocol() == NLX_PROTOCOL_SIMULATION &&
                   device->IsReadingFinished() && frame->isVisible() &&
                   frame->windowTitle().toStdWString() == kSimulatedTitle;
        },
        5000))
        << frame->windowTitle().toStdString();
    EXPECT_EQ(app->GetModel()->GetDeviceCount(), 1u);
    // The first start offers the choice of user interface; the device's
    // arrangement follows its reading.
    EXPECT_EQ(selectorsOffered, 1);
    // The pane is waited for separately, since its text may follow the end of the reading a little
    // later.
    ASSERT_TRUE(nlx_test::PumpUntil([&] {
        return frame->Indicator(CMainFrame::kConnectionPaneId)->text() ==
               QStringLiteral("Connected");
    }));
    // The arrangement without a device has two panels, so more than two means that the device's
    // own arrangement was loaded.
    EXPECT_GT(frame->GetLayoutManager()->GetPanelManager()->GetCount(), 2u);
    EXPECT_EQ(CloseAndStop(), 0);
    // The close kept the device's layout and the placement.
    EXPECT_TRUE(std::filesystem::exists(data / "KVX/Layout/Default.xml"));
    EXPECT_NE(ReadFile(SettingsPath()).find("MainWndLeft="), std::string::npos);

    const std::string log = ReadFile(data / "KVX/_KVXQuendrelLog1.txt");
    const size_t startup = log.find("Event        AppBaseUI.cpp");
    const size_t running = log.find("Running KVX Quendrel version 3.10");
    ASSERT_NE(startup, std::string::npos) << log;
    EXPECT_NE(log.find("Program startup at", startup), std::string::npos);
    ASSERT_NE(running, std::string::npos) << log;
    EXPECT_LT(startup, running);
    // The last "Info" up to the running message must be the first one after the startup entry. The
    // two searches meet at one position only if no other information entry lies between them.
    EXPECT_EQ(log.rfind("Info", running), log.find("Info", startup));
    EXPECT_EQ(log.find(" Error "), std::string::npos) << log;
    EXPECT_NE(log.find("Model - Adding recent device: 'zidudo:///?prot=sim'"), std::string::npos)
        << log;
}

TEST_F(AppTest, AStartWithoutADeviceNamesTheApplicationAndSavesItsSettings) {
    ASSERT_TRUE(Start());
    EXPECT_EQ(app->GetModel()->GetCamera(), nullptr);
    EXPECT_EQ(app->GetMainWindow()->windowTitle(), QStringLiteral("KVX Quendrel"));
    EXPECT_EQ(app->GetHelpTopicFolder(), L"quendrel_unit_tests");
    EXPECT_EQ(app->GetApplicationId(), L"KVX.Quillarbor.Quendrel.3.10.0.r");
    // The model's runner is the developer tests': test 0 cleans up (0), where
    // no runner gives 105.
    EXPECT_EQ(NLX_RunDeveloperTest(nullptr, 0, nullptr), NLX_STATUS_OK);
    EXPECT_EQ(CloseAndStop(), 0);
    // Read after the stop, when the exit has stored the settings.
    const std::string settings = ReadFile(SettingsPath());
    EXPECT_NE(settings.find("SoftwareDate="), std::string::npos);
    EXPECT_NE(settings.find("MainWndLeft="), std::string::npos) << settings;
    EXPECT_NE(settings.find("LogFlags="), std::string::npos);
}

// A register run that cannot write the activation file ends with 1: a data
// folder where a file stands.
TEST_F(AppTest, ARegisterRunThatCannotWriteFails) {
    const std::string blocked = data / "file";
    // The temporary stream closes at the end of the statement, so the file exists before the
    // start. No folder can be created below a regular file, which makes the write fail even for a
    // user with full rights.
    std::ofstream(blocked) << "x";
    nlx_test::ScopedEnvironment home("XDG_DATA_HOME", blocked);
    // Start returns false because a register run ends without entering normal operation. It does
    // so after success too, so only the exit code from Stop tells the two apart.
    EXPECT_FALSE(Start({L"--register"}));
    ExpectErrors();
    EXPECT_TRUE(Logged(L"Automation - Cannot write"));
    EXPECT_EQ(Stop(), 1);
}

// The register and unregister runs show no window and store nothing.
TEST_F(AppTest, RegisterRunsLeaveTheSettingsAsTheyWere) {
    for (const wchar_t* command : {L"--register", L"--unregister"}) {
        SCOPED_TRACE(std::string(command, command + wcslen(command)));
        // The second half of each turn writes a settings file, which must be gone before the next
        // turn checks that none is created.
        std::filesystem::remove(SettingsPath());
        EXPECT_FALSE(Start({command}));
        EXPECT_EQ(app->GetMainWindow(), nullptr);
        EXPECT_FALSE(AnyWindowShown());
        EXPECT_EQ(Stop(), 0);
        EXPECT_FALSE(std::filesystem::exists(SettingsPath()));

        const std::string stored = "SoftwareDate=2001/02/03 04:05:06\n[Settings]\nLogFlags=5\n";
        WriteSettings(stored);
        // The register command wins over the request for a simulated device: no camera may be
        // opened.
        EXPECT_FALSE(Start({command, L"--simulated"}));
        EXPECT_EQ(app->GetModel()->GetCamera(), nullptr);
        EXPECT_EQ(Stop(), 0);
        // Compares the whole text, so even a refreshed date or a reordered entry would be noticed.
        EXPECT_EQ(ReadFile(SettingsPath()), stored);
    }
}

TEST_F(AppTest, AnotherBuildsProfileStartsOnTheDefaultLogMask) {
    // The date does not match the running build, so the stored mask 5 and the time-of-day option
    // must be ignored in favour of the defaults.
    WriteSettings("SoftwareDate=2001/02/03 04:05:06\n[Settings]\nLogFlags=5\nLogShowTimeOfDay=1\n");
    ASSERT_TRUE(Start());
    EXPECT_EQ(app->GetLog()->GetTypeMask(), NLX_DefaultLogFlags);
    EXPECT_EQ(app->GetLog()->GetOptions() & NLX_LOG_OPTION_SHOW_TIME_OF_DAY, 0u);
    EXPECT_EQ(CloseAndStop(), 0);
    // The exit replaces the foreign date, so the next start of the same build accepts the profile.
    EXPECT_EQ(StoredSoftwareDate().find("2001"), std::string::npos);
}

TEST_F(AppTest, TheLogSettingsComeFromTheProfileAndGoBackAtExit) {
    // The first run serves only to obtain the date line of this build. Put at the head of a
    // handwritten profile, it makes the next start accept the values.
    ASSERT_TRUE(Start());
    EXPECT_EQ(CloseAndStop(), 0);
    const std::string build = StoredSoftwareDate();
    ASSERT_FALSE(build.empty());
    WriteSettings(build + "\n[Settings]\nLogFlags=5\nLogShowTimeOfDay=1\nLogShowFileLine=0\n");

    ASSERT_TRUE(Start());
    NLX_Log& log = *app->GetLog();
    EXPECT_EQ(log.GetTypeMask(), 5u);
    EXPECT_EQ(log.GetOptions() & NLX_LOG_OPTION_SHOW_TIME_OF_DAY, NLX_LOG_OPTION_SHOW_TIME_OF_DAY);
    EXPECT_EQ(log.GetOptions() & NLX_LOG_OPTION_SHOW_FILE_LINE, 0u);
    // As the log panel changes them.
    log.SetTypeMask(7);
    // All three values move away from the file: the mask from 5 to 7, the time of day from 1 to 0
    // and the file line from 0 to 1. A file that was not rewritten would fail each check below.
    log.ClearOptions(NLX_LOG_OPTION_SHOW_TIME_OF_DAY, false);
    log.SetOptions(NLX_LOG_OPTION_SHOW_FILE_LINE, false);
    EXPECT_EQ(CloseAndStop(), 0);
    const std::string settings = ReadFile(SettingsPath());
    // The line end belongs to the search text; without it a value such as 70 would match as well.
    EXPECT_NE(settings.find("LogFlags=7\n"), std::string::npos) << settings;
    EXPECT_NE(settings.find("LogShowTimeOfDay=0\n"), std::string::npos);
    EXPECT_NE(settings.find("LogShowFileLine=1\n"), std::string::npos);
}

TEST_F(AppTest, TheLogFolderCommandHandsTheDataFolderToTheDesktop) {
    ASSERT_TRUE(Start());
    // Records what would be opened or started, so the test can check the requests without a real
    // desktop.
    nlx_test::ScriptedDesktop desktop;
    EXPECT_TRUE(app->GetMainWindow()->Command(quendrel::kIdOpenLogFolder));
    ASSERT_EQ(desktop.opened.size(), 1u);
    EXPECT_EQ(desktop.opened[0], (data.Path() / "KVX/").wstring());
    EXPECT_TRUE(desktop.started.empty());
    EXPECT_EQ(CloseAndStop(), 0);
}

TEST_F(AppTest, TheNetworkConnectionsCommandStartsTheConnectionEditorWhenThereIsOne) {
    ASSERT_TRUE(Start());
    nlx_test::ScriptedDesktop desktop;
    nlx_test::TempFolder bin;
    {
        // The search path holds only the empty folder, so an editor installed on the machine
        // cannot be found. The old path returns at the end of the block.
        nlx_test::ScopedEnvironment path("PATH", bin.Path().string());
        EXPECT_TRUE(app->GetMainWindow()->Command(quendrel::kIdOpenNetworkConnections));
        EXPECT_TRUE(desktop.started.empty());
        EXPECT_TRUE(Logged(L"No network connection editor (nm-connection-editor) is installed"));

        const std::string editor = bin / "nm-connection-editor";
        std::ofstream(editor) << "#!/bin/sh\n";
        ASSERT_EQ(chmod(editor.c_str(), 0755), 0);
        // The same command now finds the executable file, so the search must be made at each call
        // and an earlier failure must not be remembered.
        EXPECT_TRUE(app->GetMainWindow()->Command(quendrel::kIdOpenNetworkConnections));
        ASSERT_EQ(desktop.started.size(), 1u);
        EXPECT_EQ(desktop.started[0],
                  std::vector<std::wstring>{std::filesystem::path(editor).wstring()});
    }
    EXPECT_TRUE(desktop.opened.empty());
    EXPECT_EQ(CloseAndStop(), 0);
}

// The program as scripts/run starts it: the simulated device is connected
// and read within 5 s.
TEST_F(AppTest, TheProgramStartsOnItsSimulatedDevice) {
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QString::fromUtf8(nlx_test::QuendrelExecutable()), {QStringLiteral("--simulated")});
    const std::string logFile = data / "KVX/_KVXQuendrelLog1.txt";
    // The child can be watched only through its log file. The result is kept and judged after the
    // child has ended, so a failure leaves no program running.
    const bool read = nlx_test::PumpUntil(
        [&] {
            return ReadFile(logFile).find("Finished reading camera state") != std::string::npos;
        },
        5000);
    // This only asks the program to end, so the wait gives it time to do so before the log is read
    // again.
    child.terminate();
    child.waitForFinished(30000);
    const std::string log = ReadFile(logFile);
    EXPECT_TRUE(read) << log << child.readAll().toStdString();
    EXPECT_NE(log.find("Model - Adding recent device: 'zidudo:///?prot=sim'"), std::string::npos)
        << log;
}

// The program itself: a register and an unregister run end at once, with
// exit code 0 and no settings file.
TEST_F(AppTest, TheProgramsRegisterRunsEndWithoutSettings) {
    for (const char* command : {"--register", "--unregister"}) {
        QProcess child;
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QString::fromUtf8(nlx_test::QuendrelExecutable()),
                    {QString::fromUtf8(command)});
        ASSERT_TRUE(child.waitForFinished(60000)) << command;
        // The exit code means nothing after a crash, so the kind of exit is checked first.
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
        EXPECT_FALSE(std::filesystem::exists(SettingsPath())) << command;
    }
}

// An editor's F1 reaches the application's help, which looks for the page
// beside the program (the tree ships none).
TEST_F(AppTest, AnEditorsHelpKeyOpensItsPageThroughTheApplication) {
    ASSERT_TRUE(Start());
    nlx_test::ScriptedDesktop desktop;
    NLX_EditVideoSourceRtpDialog editor;
    // The dialog blocks until it is closed, so the steps run from within its modal loop: first the
    // help key, then Cancel, which lets RunModal return.
    nlx_test::RunModal(editor, {[](QWidget& modal) {
                           QTest::keyClick(&modal, Qt::Key_F1);
                           nlx_test::ClickControl(dynamic_cast<ui::Dialog&>(modal), NLX_IDCANCEL);
                       }});
    EXPECT_TRUE(Logged(L"Help - Launch file path: '"));
    EXPECT_TRUE(Logged(L"/help/quendrel_unit_tests/dialog_editvideosourcertp.htm"));
    EXPECT_TRUE(Logged(L"Help - Failed to launch file path '"));
    // The page does not exist, so the failure is only logged and nothing may be handed to the
    // desktop.
    EXPECT_TRUE(desktop.opened.empty());
    app->ExitInstance();
    app.reset();
}

// Run under an X server by the test below: the frame connected to the
// simulated device, pictured into the file the environment names.
TEST_F(AppTest, DISABLED_PicturesTheConnectedFrame) {
    // The variable is set by the parent test; without it there is nowhere to write, and the test
    // stops here.
    const char* picture = std::getenv("NLX_TEST_FRAME_PICTURE");
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(Start({L"--simulated"}));
    CMainFrame* frame = app->GetMainWindow();
    ASSERT_TRUE(nlx_test::PumpUntil(
        [&] {
            return frame->isVisible() && frame->Indicator(CMainFrame::kConnectionPaneId)->text() ==
                                             QStringLiteral("Connected");
        },
        20000));
    frame->resize(1100, 750);
    // Under an X server a resize takes effect later, so the picture has to wait for the new width.
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return frame->width() == 1100; }));
    nlx_test::Pump();
    EXPECT_FALSE(nlx_test::Grab(frame, picture).isNull());
    EXPECT_EQ(CloseAndStop(), 0);
}

// One picture of the frame for a person to look at, beside the program in
// the build tree; nothing compares its pixels.
TEST_F(AppTest, UnderAnXServerTheConnectedFrameIsPictured) {
    NLX_REQUIRE_PROGRAM("xvfb-run", "xvfb");
    NLX_REQUIRE_PROGRAM("xauth", "xauth");
    const std::string picture =
        (std::filesystem::path(nlx_test::QuendrelExecutable()).parent_path() /
         "quendrel_main_window.png")
            .string();
    // An old picture would satisfy the last check even if this run wrote none.
    std::filesystem::remove(picture);
    QProcess child;
    // A process environment set on the child replaces the inherited one, so it starts as a copy of
    // the system's and gains two entries.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("NLX_TEST_FRAME_PICTURE"), QString::fromStdString(picture));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The option -a picks a free server number, so parallel runs do not collide. The program
    // started is this test binary itself, limited to the one picture test, which needs the last
    // flag because its name marks it as disabled.
    child.start(QStringLiteral("xvfb-run"),
                {QStringLiteral("-a"), QStringLiteral("-s"),
                 QStringLiteral("-screen 0 1280x1024x24"), QCoreApplication::applicationFilePath(),
                 QStringLiteral("--gtest_filter=AppTest.DISABLED_PicturesTheConnectedFrame"),
                 QStringLiteral("--gtest_also_run_disabled_tests")});
    // The limit leaves room for starting the server and for the 20 s the inner test may wait.
    ASSERT_TRUE(child.waitForFinished(120000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAll().toStdString();
    EXPECT_TRUE(std::filesystem::exists(picture));
}

}  // namespace
