// The display document without video peers: new and open with their hints,
// the file forms it takes and the ones it refuses, autoplay, and Configure
// Display applying the dialog's grid.

#include "display/config/MorikelDoc.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <fstream>
#include <string>

#include "core/UIServices.h"
#include "display/MorikelViewStandIn.h"
#include "display/config/ConfigureVideoDisplayDialog.h"
#include "display/config/MainWindowPlacement.h"
#include "platform/ui/Buttons.h"
#include "quendrel/uiframework/ListCtrlEdit.h"
#include "support/LogCapture.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"
#include "support/gui/GuiTest.h"
#include "support/gui/RunModal.h"
#include "video-pipeline/VideoPipeline.h"

namespace {

using Dialog = NLX_ConfigureVideoDisplayDialog;

// Gives the standard XML form, with the children left to the caller so that a test can vary or
// leave out the view.
std::string Standard(const std::string& children) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<display>" + children + "</display>\n";
}

class MorikelDocTest : public ::testing::Test {
  protected:
    // Binary mode keeps the bytes exactly as given. The temporary stream is closed at the end of
    // its statement, so the file is complete before the path is returned. The path is widened
    // character by character, which suits plain ASCII paths.
    std::wstring Write(const std::string& name, const std::string& bytes) {
        const std::string path = folder / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return std::wstring(path.begin(), path.end());
    }
    // The lookup's status is dropped, so an empty result may mean a cell without a URL or a cell
    // without an element. Where that matters, a test calls FindElement itself.
    static std::wstring Url(const CMorikelDoc& doc, int32_t column, int32_t row) {
        std::wstring url;
        bool tcp = false;
        doc.GetConfiguration().FindElement(column, row, url, tcp);
        return url;
    }

    nlx_test::LogCapture log;
    nlx_test::TempFolder folder;
    // Needs the folder above it to exist already, and is in place before the document is
    // constructed.
    nlx_test::ScopedEnv data{"XDG_DATA_HOME", folder.Path().string()};
    NLX_MainWindowPlacement placement;
    CMorikelDoc doc;
    // Declared last because it holds a reference to the document: its destructor removes it from
    // the document, which must still be alive then.
    nlx_test::MorikelViewStandIn view{doc};
};

TEST_F(MorikelDocTest, NewGivesAnEmptyTwoByTwoGridWithPlayAllDisabled) {
    // A null update runs the command, while view.Enabled passes an update object to ask only for
    // the command's state.
    ASSERT_TRUE(doc.OnCmdMsg(ui::kFileNew, nullptr));
    EXPECT_EQ(doc.GetConfiguration().columns, 2);
    EXPECT_EQ(doc.GetConfiguration().rows, 2);
    EXPECT_EQ(doc.GetConfiguration().site, L"mainwindow");
    EXPECT_TRUE(doc.GetConfiguration().elements.empty());
    ASSERT_NE(doc.GetScene(), nullptr);
    ASSERT_NE(doc.GetPipeline(), nullptr);
    // Cleared comes before applied, so a view can let go of the old scene's resources before it
    // takes up the new configuration.
    EXPECT_EQ(view.hints,
              (std::vector<int>{NLX_HINT_CONFIGURATION_CLEARED, NLX_HINT_CONFIGURATION_APPLIED}));
    // An empty grid has nothing to play or stop, but it can still be configured.
    EXPECT_FALSE(view.Enabled(NLX_ID_PLAY_ALL));
    EXPECT_FALSE(view.Enabled(NLX_ID_STOP_ALL));
    EXPECT_TRUE(view.Enabled(NLX_ID_CONFIGURE_DISPLAY));
    // a new document makes a new pipeline, of a new generation
    const uint64_t first = doc.GetPipelineGeneration();
    ASSERT_TRUE(doc.OnCmdMsg(ui::kFileNew, nullptr));
    EXPECT_GT(doc.GetPipelineGeneration(), first);
}

TEST_F(MorikelDocTest, OpensTheInternalFormsAndStandardXml) {
    log.ExpectErrors();  // the media file is not there
    NLX_ConfigDisplay config;
    config.columns = 3;
    config.rows = 1;
    config.autoplay = false;
    // Columns and rows count from 0, so column 2 is the last of the three.
    config.SetElementUrl(2, 0, L"/srv/video/a.mkv");
    std::string internal;
    ASSERT_EQ(NLX_WriteDisplayDocument(config, &placement, internal), NLX_STATUS_OK);
    // Searching backwards from position 0 can match only at the start, which makes this a test for
    // the prefix.
    ASSERT_EQ(internal.rfind("<?KVX internal XML format version 1.0?>", 0), 0u) << internal;
    std::string internal11 = internal;
    // The header was just shown to open the text, so the first match is the version in it.
    internal11.replace(internal11.find("1.0?>"), 5, "1.1?>");
    // The 11 is the length of the closing filedate tag, so the file name element lands directly
    // behind it.
    internal11.insert(internal11.find("</filedate>") + 11, "<filename>grid.kvxdisplay</filename>");
    // The same grid written by hand: three columns, one row and the URL in the last cell. All
    // three forms must therefore pass the same checks.
    const std::string standard = Standard(
        "<view site=\"mainwindow\"><matrix>3,1</matrix><element><location>2,0</location>"
        "<url>/srv/video/a.mkv</url></element></view>");
    for (const std::string& bytes : {internal, internal11, standard}) {
        SCOPED_TRACE(bytes);
        // Emptied on each pass, so the hints compared below come from this open alone.
        view.hints.clear();
        ASSERT_TRUE(doc.OnOpenDocument(Write("grid.kvxdisplay", bytes)));
        EXPECT_EQ(doc.GetConfiguration().columns, 3);
        EXPECT_EQ(Url(doc, 2, 0), L"/srv/video/a.mkv");
        EXPECT_EQ(view.hints, (std::vector<int>{NLX_HINT_CONFIGURATION_CLEARED,
                                                NLX_HINT_CONFIGURATION_APPLIED}));
        // One element with a URL is enough to enable Play All, even though its media file does not
        // exist.
        EXPECT_TRUE(view.Enabled(NLX_ID_PLAY_ALL));
        EXPECT_FALSE(doc.IsModified());
    }
    // The posted commands are not cleared between passes, so this covers all three opens. The
    // standard form has no autoplay element and counts as off.
    EXPECT_TRUE(view.posted.empty());
}

TEST_F(MorikelDocTest, ADocumentWithAnotherSiteOrWindowOrRootFailsToOpen) {
    log.ExpectErrors();
    // In order: another site, no site, a window with another id, a view as the root, and a display
    // element that is never closed.
    const std::string cases[] = {
        Standard("<view site=\"wall\"><matrix>1,1</matrix></view>"),
        Standard("<view><matrix>1,1</matrix></view>"),
        Standard("<window id=\"side\"></window><view site=\"mainwindow\"></view>"),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<view site=\"mainwindow\"></view>\n",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<display><view site=\"mainwindow\">"
        "<matrix>1,1</matrix></view>\n",
    };
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(bytes);
        const std::wstring path = Write("bad.kvxdisplay", bytes);
        EXPECT_FALSE(doc.OnOpenDocument(path));
        // Opening reports only failure, so the file is read once more directly to check the
        // reason.
        EXPECT_EQ(doc.ReadDisplayFile(path), NLX_STATUS_FILE_INVALID_FORMAT);
        EXPECT_TRUE(doc.GetPathName().empty());
        // the failed document keeps the video made for it
        EXPECT_NE(doc.GetPipeline(), nullptr);
    }
    // A file that cannot be opened has its own status, apart from one whose content is refused.
    EXPECT_EQ(doc.ReadDisplayFile(L"/nonexistent/none.kvxdisplay"), NLX_STATUS_FILE_OPEN_FAILED);
    EXPECT_TRUE(view.posted.empty());
}

TEST_F(MorikelDocTest, AutoplayPostsPlayAllToTheView) {
    const std::string autoplay =
        Standard("<view site=\"mainwindow\"><autoplay>true</autoplay><matrix>1,1</matrix></view>");
    ASSERT_TRUE(doc.OnOpenDocument(Write("auto.kvxdisplay", autoplay)));
    EXPECT_EQ(view.posted, std::vector<int>{NLX_ID_PLAY_ALL});
    const std::string manual = Standard("<view site=\"mainwindow\"><matrix>1,1</matrix></view>");
    ASSERT_TRUE(doc.OnOpenDocument(Write("manual.kvxdisplay", manual)));
    // Still the one entry from the first open, so the second document posted nothing, and its
    // missing autoplay element turned the setting off again.
    EXPECT_EQ(view.posted, std::vector<int>{NLX_ID_PLAY_ALL});
    EXPECT_FALSE(doc.GetConfiguration().autoplay);
}

// Every cell of the new grid becomes a 1 x 1 element in reading order; the
// one stream-over-TCP choice (the last cell's) goes to all.
TEST_F(MorikelDocTest, ConfigureRebuildsEveryCellInReadingOrder) {
    log.ExpectErrors();  // the media files are not there
    ASSERT_TRUE(doc.OnNewDocument());
    // A reference to the document's own configuration: the edits below go straight into it, and
    // the checks after the dialog see what the document applied.
    NLX_ConfigDisplay& config = doc.GetConfiguration();
    config.columns = 3;
    config.rows = 1;
    config.SetElementUrl(0, 0, L"/srv/a.mkv");
    // The element just added is made two cells wide, covering (1, 0). After OK it must be 1 x 1
    // again, with (1, 0) an element of its own.
    config.elements.back().size = {2, 1};
    config.SetElementUrl(2, 0, L"/srv/b.mkv");
    config.SetElementStreamTcp(2, 0, true);
    view.hints.clear();
    nlx_test::ScriptedDesktop desktop;
    // The first callable opens the dialog; the second works on its window while it is open, and
    // its click on OK lets the call return.
    nlx_test::RunModal([&] { doc.OnCmdMsg(NLX_ID_CONFIGURE_DISPLAY, nullptr); },
                       {[&](QWidget& window) {
                           auto& modal = static_cast<ui::Window&>(window);
                           EXPECT_EQ(nlx_test::ReadText(modal, Dialog::kGrid), L"3x1");
                           EXPECT_TRUE(modal.Control<ui::CheckBox>(Dialog::kStreamTcp)->GetCheck());
                           nlx_test::ClickControl(modal, NLX_IDOK);
                       }});
    ASSERT_EQ(config.elements.size(), 3u);
    // With a single row, an element's index in reading order equals its column.
    for (int32_t column = 0; column < 3; ++column) {
        EXPECT_EQ(config.elements[column].location, (NLX_Point{column, 0}));
        EXPECT_EQ(config.elements[column].size, (NLX_Point{1, 1}));
        EXPECT_TRUE(config.elements[column].streamTcp);
    }
    EXPECT_EQ(Url(doc, 0, 0), L"/srv/a.mkv");
    EXPECT_EQ(Url(doc, 1, 0), L"");
    EXPECT_EQ(Url(doc, 2, 0), L"/srv/b.mkv");
    EXPECT_EQ(view.hints,
              (std::vector<int>{NLX_HINT_CONFIGURATION_CLEARED, NLX_HINT_CONFIGURATION_APPLIED}));
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(desktop.waitDepth, 0);
    EXPECT_TRUE(view.posted.empty());
}

// A grid of more than 36 cells keeps its size; the cells past the 36th get
// no element. Cancel changes nothing.
TEST_F(MorikelDocTest, ConfigureKeepsALargeGridButOnlyItsFirstCells) {
    log.ExpectErrors();  // the media files are not there
    ASSERT_TRUE(doc.OnNewDocument());
    NLX_ConfigDisplay& config = doc.GetConfiguration();
    config.columns = 8;
    config.rows = 5;
    // A cell's index is row x columns + column. (3, 4) is 4 x 8 + 3 = 35, the 36th and last cell
    // kept; (4, 4) has index 36 and is dropped. The file names carry these indexes.
    config.SetElementUrl(3, 4, L"/srv/35.mkv");
    config.SetElementUrl(4, 4, L"/srv/36.mkv");
    nlx_test::RunModal([&] { doc.OnConfigureDisplay(); }, {[&](QWidget& window) {
                           nlx_test::ClickControl(static_cast<ui::Window&>(window), NLX_IDCANCEL);
                       }});
    // Still the two elements set by hand: a cancelled dialog neither fills the empty cells nor
    // marks the document as modified.
    EXPECT_EQ(config.elements.size(), 2u);
    EXPECT_FALSE(doc.IsModified());
    nlx_test::RunModal([&] { doc.OnConfigureDisplay(); }, {[&](QWidget& window) {
                           auto& modal = static_cast<Dialog&>(window);
                           EXPECT_EQ(modal.List()->GetItemCount(), 5);
                           // The list has one column ahead of the eight grid columns, so grid
                           // column 3 is list column 4. Column 5 stands for (4, 4) and shows no
                           // URL, although its element still has one.
                           EXPECT_EQ(modal.List()->GetColumnCount(), 9);
                           EXPECT_EQ(modal.List()->GetItemText(4, 4), L"/srv/35.mkv");
                           EXPECT_EQ(modal.List()->GetItemText(4, 5), L"");
                           nlx_test::ClickControl(modal, NLX_IDOK);
                       }});
    EXPECT_EQ(config.columns, 8);
    EXPECT_EQ(config.rows, 5);
    EXPECT_EQ(config.elements.size(), 36u);
    EXPECT_EQ(Url(doc, 3, 4), L"/srv/35.mkv");
    std::wstring url;
    bool tcp = false;
    // The cell lies inside the 8 x 5 grid but has no element any more, so the lookup refuses it.
    EXPECT_EQ(config.FindElement(4, 4, url, tcp), NLX_STATUS_INVALID_PARAMETER);
}

// The address starts after the last @, so a user part that itself contains @ and : does no harm.
// The scheme must be in lower case, a port must follow, and the host must be a numeric address,
// not a name.
TEST(CellHost, TakesTheAddressOutOfTheUrl) {
    nlx_test::LogCapture log;
    log.ExpectErrors();
    const struct {
        const wchar_t* url;
        NLX_Status status;
        const wchar_t* address;
    } cases[] = {
        {L"rtsp://10.0.0.5:8554/qzVideo", NLX_STATUS_OK, L"10.0.0.5"},
        {L"rtsp://viewer:pw@127.0.0.7:8554/red", NLX_STATUS_OK, L"127.0.0.7"},
        {L"rtsp://a@b:c@10.1.2.3:554/x", NLX_STATUS_OK, L"10.1.2.3"},
        {L"rtsp://10.0.0.5/path", NLX_STATUS_INVALID_PARAMETER, L""},
        {L"RTSP://10.0.0.5:554/x", NLX_STATUS_INVALID_PARAMETER, L""},
        {L"rtsp://camhost:8554/qzVideo", NLX_STATUS_INVALID_PARAMETER, L""},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.url);
        NLX_Address address;
        EXPECT_EQ(NLX_ExtractCellHost(entry.url, address), entry.status);
        // The address is compared only on success; the empty ones in the table are placeholders.
        if (entry.status == NLX_STATUS_OK) {
            EXPECT_EQ(address.GetText(), entry.address);
        }
    }
}

}  // namespace

namespace {

// New and Open ask first about a modified document: Cancel keeps it, No
// goes on without saving.
TEST_F(MorikelDocTest, AModifiedDocumentAsksBeforeItIsReplaced) {
    ASSERT_TRUE(doc.OnNewDocument());
    // Three columns mark the document to be kept: both a new document and the file opened below
    // have two.
    doc.GetConfiguration().columns = 3;
    // Changing the configuration directly does not mark the document, so the flag is set by hand.
    doc.SetModifiedFlag();
    nlx_test::ScriptedMessageBoxes boxes;
    // The answer is queued before the command, because the box is shown and answered inside the
    // call.
    boxes.Answer(NLX_IDCANCEL);
    // New counts as handled even when cancelled, whereas a cancelled open below returns false.
    EXPECT_TRUE(doc.OnCmdMsg(ui::kFileNew, nullptr));
    EXPECT_EQ(doc.GetConfiguration().columns, 3);
    const std::wstring path =
        Write("other.kvxdisplay", Standard("<view site=\"mainwindow\"></view>"));
    boxes.Answer(NLX_IDCANCEL);
    EXPECT_FALSE(doc.OpenDocumentFile(path));
    EXPECT_EQ(doc.GetConfiguration().columns, 3);
    ASSERT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(boxes.Shown()[0].text, L"Save changes to KVX Morikel?");
    // The mask leaves the button set and drops the other style bits.
    EXPECT_EQ(boxes.Shown()[0].style & 0xF, NLX_MB_YESNOCANCEL);
    boxes.Answer(NLX_IDNO);
    EXPECT_TRUE(doc.OpenDocumentFile(path));
    // The file has no matrix element, so the grid falls back to 2 x 2.
    EXPECT_EQ(doc.GetConfiguration().columns, 2);
    EXPECT_EQ(doc.GetPathName(), path);
    EXPECT_FALSE(doc.IsModified());
}

}  // namespace
