// Help pages beside the executable opened through the (scripted) desktop,
// the log lines of a page that is missing, and the about box.

#include <gtest/gtest.h>

#include <QTest>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <vector>

#include "core/FilePath.h"
#include "core/UIServices.h"
#include "core/UserTexts.h"
#include "core/Version.h"
#include "platform/ui/Statics.h"
#include "quendrel/shell/AboutDlg.h"
#include "quendrel/shell/AppBaseUI.h"
#include "quendrel/shell/EnterTextDialog.h"
#include "quendrel/uiframework/QuendrelStrings.h"
#include "support/LogCapture.h"
#include "support/gui/GuiTest.h"
#include "support/gui/RunModal.h"

namespace {

// The help folder beside the test program. Tests run in parallel processes:
// each removes only the pages it made, and no folder another may be using.
class HelpPages {
  public:
    HelpPages() {
        NLX_FilePath folder;
        EXPECT_EQ(folder.SetToSubfolder(NLX_FOLDER_PROGRAM, L"help"), NLX_STATUS_OK);
        m_folder = nlx_test::Narrow(folder);
    }
    // The overload with an error code doesn't throw, so a page that is already gone can't raise an
    // exception out of the destructor.
    ~HelpPages() {
        std::error_code error;
        for (const std::filesystem::path& page : m_made) std::filesystem::remove(page, error);
    }
    // "<folder>/help/<topic>/<page>", made with some text.
    std::wstring Add(const std::wstring& topic, const std::wstring& page) {
        // An empty topic puts the page straight into the help folder: "help", "" and "a.pdf" give
        // "help/a.pdf". The guide is placed that way.
        const std::filesystem::path path = std::filesystem::path(m_folder) / topic / page;
        std::filesystem::create_directories(path.parent_path());
        // The stream is a temporary: it is closed at the end of this statement, so the page is
        // complete on disk before it can be opened.
        std::ofstream(path) << "<html></html>";
        m_made.push_back(path);
        return path.wstring();
    }
    // Builds a path as Add does but makes nothing, for pages that must be missing.
    std::wstring PathOf(const std::wstring& relative) const {
        return (std::filesystem::path(m_folder) / relative).wstring();
    }

  private:
    std::string m_folder;
    std::vector<std::filesystem::path> m_made;
};

// The desktop and the message boxes are scripted, so a test reads from them what would have been
// opened or shown. The string table is global: it is set for each test and emptied again
// afterwards.
class HelpTest : public ::testing::Test {
  protected:
    HelpTest() {
        NLX_RegisterStringTable(NLX_QuendrelStringTable());
        app.SetHelpTopicFolder(kTopic);
    }
    ~HelpTest() override { NLX_RegisterStringTable({}); }

    static constexpr const wchar_t* kTopic = L"shell_unit_tests";
    NLX_AppBaseUI app;  // before the capture, whose log it replaces
    nlx_test::LogCapture log;
    HelpPages pages;
    nlx_test::ScriptedDesktop desktop;
    nlx_test::ScriptedMessageBoxes boxes;
};

TEST_F(HelpTest, F1InTheAboutBoxOpensItsPageAndTheBoxShowsVersionAndFFmpeg) {
    const std::wstring page = pages.Add(kTopic, L"dialog_about.htm");
    CAboutDlg about;
    nlx_test::RunModal(about, {[](QWidget& modal) {
                           auto& dialog = dynamic_cast<ui::Dialog&>(modal);
                           std::wstring version;
                           NLX_Version().ToString(version);
                           EXPECT_EQ(nlx_test::ReadText(dialog, CAboutDlg::kVersion), version);
                           // rfind with position 0 can match at the very start alone, so a result
                           // of 0 means "begins with"; the rest of the text is left open.
                           EXPECT_EQ(dialog.GetControlText(CAboutDlg::kLibraries)
                                         .rfind(L"This software uses libraries from the FFmpeg "
                                                L"project",
                                                0),
                                     0u);
                           QTest::keyClick(&modal, Qt::Key_F1);
                           auto* link = dialog.Control<ui::LinkText>(CAboutDlg::kFFmpegLink);
                           // A failed ASSERT in here leaves just this lambda, so the OK click
                           // below is skipped while the test itself goes on after RunModal.
                           ASSERT_NE(link, nullptr);
                           const QPoint at = nlx_test::LinkPoint(*link, 0);
                           ASSERT_GE(at.x(), 0);
                           QTest::mouseClick(link, Qt::LeftButton, {}, at);
                           nlx_test::ClickControl(dialog, NLX_IDOK);
                       }});
    // The order follows the steps above: F1 came first, then the click on the link.
    ASSERT_EQ(desktop.opened.size(), 2u);
    EXPECT_EQ(desktop.opened[0], page);
    EXPECT_EQ(desktop.opened[1], NLX_FFMPEG_PROJECT_URL);
    EXPECT_TRUE(page.ends_with(L"/help/shell_unit_tests/dialog_about.htm"));
    // Two things were opened but one line is expected: the help page is logged with its path, the
    // web link is not.
    ASSERT_EQ(log.EntriesOfType(NLX_LOG_DEV).size(), 1u);
    EXPECT_EQ(log.EntriesOfType(NLX_LOG_DEV)[0].text, L"Help - Launch file path: '" + page + L"'");
}

TEST_F(HelpTest, AMissingPageIsLoggedWithItsPathAndShowsNoBox) {
    log.ExpectErrors();
    EXPECT_EQ(app.ShowHelpTopic(L"dialog_none.htm"), NLX_STATUS_OPERATION_FAILED);
    const std::wstring path = pages.PathOf(std::wstring(kTopic) + L"/dialog_none.htm");
    std::wstring missing;
    // The expected reason comes from the same error number, so the test doesn't depend on the
    // wording of the system's text.
    NLX_GetWindowsErrorText(ENOENT, missing);
    EXPECT_TRUE(log.Contains(L"Help - Failed to launch file path '" + path + L"': " + missing));
    EXPECT_EQ(app.ShowHelpContents(), NLX_STATUS_OPERATION_FAILED);
    // Compared up to the path; the closing quote and the reason are left open. The contents page
    // is index.htm in the topic folder.
    EXPECT_TRUE(log.Contains(L"Help - Failed to launch file path '" +
                             pages.PathOf(std::wstring(kTopic) + L"/index.htm")));
    app.OpenHelpDocument(L"QuendrelUserGuide.pdf");
    EXPECT_TRUE(log.Contains(L"Help - Failed to launch document 'QuendrelUserGuide.pdf'"));
    // A missing page must be noticed before the desktop is asked, and it is reported in the log
    // alone.
    EXPECT_TRUE(desktop.opened.empty());
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(HelpTest, APromptWithAHelpPageOpensItOnF1AndTheGuideOpensBesideTheHelp) {
    const std::wstring page = pages.Add(kTopic, L"dialog_number.htm");
    NLX_NumberRange range{1, 10, 5};
    // The prompt opens its own modal dialog, so RunModal gets a call to make instead of a dialog.
    // The prompt's result is not used, because the step cancels it.
    nlx_test::RunModal([&] { NLX_AskNumber(0, 0, range, L"dialog_number.htm"); },
                       {[](QWidget& modal) {
                           QTest::keyClick(&modal, Qt::Key_F1);
                           nlx_test::ClickControl(dynamic_cast<ui::Dialog&>(modal), NLX_IDCANCEL);
                       }});
    const std::wstring guide = pages.Add(L"", L"QuendrelUserGuide.pdf");
    app.OpenHelpDocument(L"QuendrelUserGuide.pdf");
    // The whole list is compared, so it also shows that F1 opened the page once and that
    // cancelling opened nothing.
    EXPECT_EQ(desktop.opened, (std::vector<std::wstring>{page, guide}));
}

}  // namespace
