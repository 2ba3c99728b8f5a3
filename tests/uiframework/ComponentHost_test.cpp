/*
 * Exercises the host that arranges panels in a grid of columns and rows. Panels come in by name or
 * by a menu command, and the list they are kept in, sorted by row and then column, also decides
 * tab order and the order after reading. The tests follow what a change sets off: captions and
 * margins, closed-up rows, relayout requests to the parent, focus, scrolling and the XML form used
 * for files and the clipboard. Geometry checks need the layout recalculated first, and focus
 * checks pump events until the focus has arrived. A derived fixture adds an application object and
 * help pages on disk for the help tests.
 */
#include "quendrel/uiframework/ComponentHost.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ComponentHostFixture.h"
#include "camera/CameraGlobalOption.h"
#include "core/FilePath.h"
#include "core/Log.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Window.h"
#include "quendrel/shell/AppBaseUI.h"
#include "xml/TokenTables.h"
#include "xml/XmlReader.h"
#include "xml/XmlTestUtil.h"
#include "xml/XmlWriter.h"

namespace {

using nlx_test::ComponentHostTest;
using nlx_test::kAdvanced;
using nlx_test::kLog;
using nlx_test::kVideoSources;
using nlx_test::StandInPanel;

TEST_F(ComponentHostTest, CaptionsAndMarginsFollowThePanelCount) {
    // DejaVu Sans 9, the test font.
    EXPECT_EQ(componentHost->GetCaptionFontSize(), 9);
    Add(L"Dialog_Log", 0, 0);
    // A reference, so the checks below see the values as they are after each later change.
    const auto& params = componentHost->GetLayoutParams();
    EXPECT_EQ(params.captionHeight, 0);
    EXPECT_EQ(params.outerMarginX, 0);
    // A lone panel sits 3 from the left edge with no outer margin. With two panels the cell has an
    // outer margin of 4 and an inner one of 6.
    EXPECT_EQ(params.innerLeft, 3);
    Add(L"Dialog_Video", 1, 0);
    EXPECT_EQ(params.captionHeight, 21);
    EXPECT_EQ(params.outerMarginX, 4);
    EXPECT_EQ(params.outerMarginY, 4);
    EXPECT_EQ(params.innerLeft, 6);
    EXPECT_EQ(params.columns, 2);
    EXPECT_EQ(params.rows, 1);
    componentHost->RemoveComponentByName(L"Dialog_Video");
    EXPECT_EQ(params.captionHeight, 0);
    EXPECT_EQ(params.outerMarginX, 0);
    // Asking for captions overrides the rule that a lone panel has none.
    componentHost->SetShowCaptions(true);
    EXPECT_EQ(params.captionHeight, 21);
    // Two additions and one removal were reported to the parent, in that order. Switching the
    // captions on sent no notification of its own.
    EXPECT_EQ(outer.notifications,
              (std::vector<int>{NLX_HOSTN_COMPONENT_ADDED, NLX_HOSTN_COMPONENT_ADDED,
                                NLX_HOSTN_COMPONENT_REMOVED}));
}

TEST_F(ComponentHostTest, FindIgnoresCaseButAddDoesNot) {
    Add(L"Dialog_Log", 0, 0);
    ASSERT_NE(componentHost->FindComponent(L"dialog_log"), nullptr);
    EXPECT_EQ(componentHost->FindComponent(L"dialog_log")->GetName(), L"Dialog_Log");
    log.ExpectErrors();
    // Adding needs the name exactly as registered. The error is "not found" and not a duplicate,
    // although a search for the same text finds the panel already there.
    Add(L"dialog_log", 0, 1);
    EXPECT_TRUE(log.Contains(L"Component not found: 'dialog_log'"));
    // A negative column is refused even though the row is valid, and the list stays as it was.
    Add(L"Dialog_Video", -1, 2);
    EXPECT_TRUE(log.Contains(L"Component invalid column or row: (-1, 2)"));
    EXPECT_EQ(Names(), std::vector<std::wstring>{L"Dialog_Log"});
}

TEST_F(ComponentHostTest, ComponentsStaySortedByRowThenColumn) {
    // Added in the reverse of the expected order. Row decides first, so (2, 0) comes before (0, 1)
    // and (1, 1) despite its higher column.
    Add(L"Dialog_Video", 1, 1);
    Add(L"Dialog_Log", 0, 1);
    Add(L"Dialog_Tour", 2, 0);
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Dialog_Tour", L"Dialog_Log", L"Dialog_Video"}));
    EXPECT_EQ(componentHost->FindComponentAt(0, 1)->GetName(), L"Dialog_Log");
    EXPECT_EQ(componentHost->CountInRow(1), 2);
    EXPECT_EQ(componentHost->CountInColumn(2), 1);
    // Tab order follows the list: the panels' buttons in focus-chain order.
    std::vector<QWidget*> panels;
    QWidget* at = componentHost.get();
    do {
        at = at->nextInFocusChain();
        if (ui::Window::ControlId(at) == nlx_test::kStandInButton)
            panels.push_back(at->parentWidget());
    } while (at != componentHost.get());
    // The chain is a ring: read it from the first panel.
    const auto first = std::find(panels.begin(), panels.end(), PanelOf(L"Dialog_Tour"));
    // The walk may meet the panels starting at any of them. For example Log, Video, Tour is turned
    // to Tour, Log, Video, which leaves the cyclic order untouched.
    std::rotate(panels.begin(), first, panels.end());
    EXPECT_EQ(panels, (std::vector<QWidget*>{PanelOf(L"Dialog_Tour"), PanelOf(L"Dialog_Log"),
                                             PanelOf(L"Dialog_Video")}));
}

TEST_F(ComponentHostTest, MenuCommandsFollowTheRegistryOrder) {
    // The command ids count up from the first one in registry order, so an id picks its panel by
    // position. Reordering the registry would change what an id means.
    EXPECT_TRUE(Choose(kAdvanced));
    EXPECT_TRUE(componentHost->HasComponent(L"Dialog_Advanced"));
    EXPECT_TRUE(Choose(kVideoSources));
    EXPECT_TRUE(componentHost->HasComponent(L"Dialog_VideoSources"));
    // Beyond the registry: not handled, and disabled.
    EXPECT_FALSE(Choose(kVideoSources + 1));
    ui::CommandUpdate beyond = Update(kVideoSources + 1);
    EXPECT_EQ(beyond.enabled, std::optional<bool>(false));

    EXPECT_EQ(Update(kLog).check, 0);
    EXPECT_EQ(Update(kAdvanced).check, 1);
    // The lock disables the entries but leaves the check marks, so the menu still tells which
    // panels are present.
    componentHost->SetLocked(true);
    EXPECT_EQ(Update(kAdvanced).enabled, std::optional<bool>(false));
    EXPECT_EQ(Update(kAdvanced).check, 1);
    EXPECT_EQ(Update(kLog).enabled, std::optional<bool>(false));
}

TEST_F(ComponentHostTest, ChoosingAnAbsentPanelAddsABottomRow) {
    Add(L"Dialog_Log", 0, 0);
    Add(L"Dialog_Video", 1, 0);
    // The new panel can be visible and take the focus only once the host shows its panels.
    componentHost->ShowComponents(true);
    ASSERT_TRUE(Choose(kAdvanced));
    NLX_Component* added = componentHost->FindComponent(L"Dialog_Advanced");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetColumn(), 0);
    // Row 0 holds both existing panels, so the next row is 1. The new panel starts at column 0
    // with full width and height, whatever the columns above look like.
    EXPECT_EQ(added->GetRow(), 1);
    EXPECT_EQ(added->GetWidthPercent(), 100);
    EXPECT_EQ(added->GetHeightPercent(), 100);
    EXPECT_EQ(added->GetState(), NLX_COMPONENT_EXPANDED);
    EXPECT_TRUE(PanelOf(L"Dialog_Advanced")->isVisible());
    // The focus may arrive only after events have been processed, hence the wait.
    EXPECT_TRUE(nlx_test::PumpUntil([&] { return added->HasFocus(); }));
}

TEST_F(ComponentHostTest, RemovingALonePanelClosesItsRowOrColumn) {
    Add(L"Dialog_Log", 0, 0);
    Add(L"Dialog_Video", 1, 0);
    Add(L"Dialog_Tour", 0, 1);
    Add(L"Dialog_Lens", 0, 2);
    // Choosing a panel that is present removes it. Row 1 is then empty, so it closes up and
    // "Dialog_Lens" moves from row 2 to row 1.
    ASSERT_TRUE(Choose(NLX_ID_COMPONENT_UI_0 + 13));  // "Dialog_Tour", alone in row 1
    EXPECT_EQ(componentHost->FindComponent(L"Dialog_Lens")->GetRow(), 1);
    EXPECT_EQ(componentHost->GetLayoutParams().rows, 2);
    // Placed in column 2 so that the removal of column 1 has something to move: the panel goes to
    // column 1, and three columns become two.
    Add(L"Dialog_Status", 2, 0);
    ASSERT_TRUE(Choose(NLX_ID_COMPONENT_UI_0 + 14));  // "Dialog_Video", alone in column 1
    EXPECT_EQ(componentHost->FindComponent(L"Dialog_Status")->GetColumn(), 1);
    EXPECT_EQ(componentHost->GetLayoutParams().columns, 2);
    // Row 0 still holds Log and Status: the rows stay.
    EXPECT_EQ(componentHost->FindComponent(L"Dialog_Log")->GetRow(), 0);
    EXPECT_EQ(componentHost->GetLayoutParams().rows, 2);
}

TEST_F(ComponentHostTest, LayoutPlacesPanelsInTheirCells) {
    Add(L"Dialog_Log", 0, 0);
    componentHost->RecalcLayoutToClient();
    ASSERT_EQ(componentHost->Cells().size(), 1u);
    // One panel has neither caption nor outer margin, so only the inner margins of 3 and 4 remain.
    EXPECT_EQ(PanelOf(L"Dialog_Log")->geometry().topLeft(), QPoint(3, 4));
    Add(L"Dialog_Video", 1, 0);
    componentHost->RecalcLayoutToClient();
    ASSERT_EQ(componentHost->Cells().size(), 2u);
    // With two panels x is the outer margin 4 plus the inner left 6. From the top it is outer
    // margin 4, caption 21 and inner top 4, which makes 29.
    EXPECT_EQ(PanelOf(L"Dialog_Log")->geometry().topLeft(), QPoint(10, 4 + 21 + 4));
}

TEST_F(ComponentHostTest, RelayoutRequestGoesUpAndIsAnswered) {
    Add(L"Dialog_Log", 0, 0);
    StandInPanel* panel = PanelOf(L"Dialog_Log");
    // A size the layout would not choose, so that it shows whether the host has laid out the panel
    // or left it alone.
    panel->setGeometry(0, 0, 10, 10);
    // A nonzero answer means that the parent takes over the layout, and the host then leaves its
    // panels as they are. With 0 the host lays them out itself. The sender gets 1 in both cases.
    outer.relayoutAnswer = 1;
    EXPECT_EQ(componentHost->SendAppMessage(NLX_WM_COMPONENT_RELAYOUT), 1);
    EXPECT_EQ(outer.relayoutRequests, 1);
    EXPECT_EQ(panel->geometry(), QRect(0, 0, 10, 10));  // the parent lays out
    outer.relayoutAnswer = 0;
    EXPECT_EQ(componentHost->SendAppMessage(NLX_WM_COMPONENT_RELAYOUT), 1);
    EXPECT_EQ(outer.relayoutRequests, 2);
    EXPECT_EQ(panel->geometry().topLeft(), QPoint(3, 4));
}

TEST_F(ComponentHostTest, CommandRoutingSkipsExitAndComesBackUnhandled) {
    Add(L"Dialog_Log", 0, 0);
    StandInPanel* panel = PanelOf(L"Dialog_Log");
    EXPECT_TRUE(Choose(nlx_test::kStandInCommand));
    EXPECT_EQ(panel->commands, 1);
    int exits = 0;
    // The panel would handle this command if it got there, so a count of 0 shows that the host
    // holds it back.
    panel->Commands().On(57665, [&] { ++exits; });
    componentHost->OnCmdMsg(57665, nullptr);
    EXPECT_EQ(exits, 0);
    // A panel that routes the command back to the host while the guard is set.
    bool cameBack = true;
    panel->Commands().On(40002, [&] { cameBack = componentHost->OnCmdMsg(kAdvanced, nullptr); });
    EXPECT_TRUE(Choose(40002));
    // While the host is passing a command to its panels it refuses one that comes back. Without
    // this guard a panel that routes its commands upwards would send them round in circles. The
    // refused command is not carried out either, so no panel is added.
    EXPECT_FALSE(cameBack);
    EXPECT_FALSE(componentHost->HasComponent(L"Dialog_Advanced"));
}

TEST_F(ComponentHostTest, NameAndUniqueId) {
    componentHost->SetName(L"&Main && more");
    EXPECT_EQ(componentHost->GetName(), L"&Main && more");
    // The title has the mnemonic marks resolved: the single ampersand goes and the doubled one
    // becomes one. GetName keeps the text as given.
    EXPECT_EQ(componentHost->windowTitle(), QString("Main & more"));
    ASSERT_EQ(componentHost->GenerateUniqueId(), NLX_STATUS_OK);
    const std::wstring first = componentHost->GetUniqueId();
    EXPECT_FALSE(first.empty());
    // A second call replaces the id and does not keep the existing one, so it must not be called
    // on a host whose id is referred to elsewhere.
    ASSERT_EQ(componentHost->GenerateUniqueId(), NLX_STATUS_OK);
    EXPECT_NE(componentHost->GetUniqueId(), first);
}

TEST_F(ComponentHostTest, WrittenHostReadsBackWhole) {
    componentHost->SetName(L"Main & more");
    ASSERT_EQ(componentHost->GenerateUniqueId(), NLX_STATUS_OK);
    Add(L"Dialog_Log", 0, 0);
    // The contracted state can be checked only with more panels around, because a panel read alone
    // is expanded.
    Add(L"Dialog_Video", 1, 0, NLX_COMPONENT_CONTRACTED);
    // Width 50 and height 75 differ from each other and from the usual 100, so swapped or dropped
    // values would show.
    ASSERT_EQ(componentHost->AddComponent(L"Dialog_Tour", 0, 1, 50, 75, NLX_COMPONENT_EXPANDED),
              NLX_STATUS_OK);
    const std::string document = Write(*componentHost);
    EXPECT_EQ(nlx_test::RunProgram({"xmllint", "--noout", "-"}, nullptr, document), 0) << document;

    NLX_ComponentHost copy;
    copy.CreatePanel(&outer);
    ASSERT_EQ(Read(copy, document), NLX_STATUS_OK);
    EXPECT_EQ(copy.GetName(), L"Main & more");
    EXPECT_EQ(copy.GetUniqueId(), componentHost->GetUniqueId());
    ASSERT_EQ(copy.Components().size(), 3u);
    // Comparing by index works because both lists are sorted by row and then column.
    for (size_t at = 0; at < 3; ++at) {
        const NLX_Component& read = *copy.Components()[at];
        const NLX_Component& written = *componentHost->Components()[at];
        EXPECT_EQ(read.GetName(), written.GetName());
        EXPECT_EQ(read.GetColumn(), written.GetColumn());
        EXPECT_EQ(read.GetRow(), written.GetRow());
        EXPECT_EQ(read.GetWidthPercent(), written.GetWidthPercent());
        EXPECT_EQ(read.GetHeightPercent(), written.GetHeightPercent());
        EXPECT_EQ(read.GetState(), written.GetState());
    }
}

TEST_F(ComponentHostTest, ReadingLeavesOutInvalidComponentsAndGoesOn) {
    log.ExpectErrors();
    // The first component has no column, which reads as -1, and is therefore refused as (-1, 2).
    // The second is complete enough to be kept, and the read as a whole still succeeds.
    const std::string document =
        Host(Component("<id>Dialog_Log</id><row>2</row>") +
             Component("<id>Dialog_Video</id><column>0</column><row>0</row>"
                       "<widthcolumns>1</widthcolumns><state>contracted</state>"));
    ASSERT_EQ(Read(*componentHost, document), NLX_STATUS_OK);
    EXPECT_TRUE(log.Contains(L"Component invalid column or row: (-1, 2)"));
    ASSERT_EQ(Names(), std::vector<std::wstring>{L"Dialog_Video"});
    const NLX_Component& video = *componentHost->Components().front();
    // The column count of 1 is not taken for a percentage: the width is 100.
    EXPECT_EQ(video.GetWidthPercent(), 100);
    // The only panel read is expanded whatever was saved.
    EXPECT_EQ(video.GetState(), NLX_COMPONENT_EXPANDED);
}

TEST_F(ComponentHostTest, NestedHostIsAnError) {
    log.ExpectErrors();
    // A wrong structure fails the whole read, unlike a component with a bad cell, which is only
    // left out.
    EXPECT_EQ(Read(*componentHost,
                   "<?xml version=\"1.0\"?><componenthost><componenthost/></componenthost>"),
              NLX_STATUS_FILE_INVALID_FORMAT);
    EXPECT_EQ(Read(*componentHost, Host("<components/>")), NLX_STATUS_FILE_INVALID_FORMAT);
}

TEST_F(ComponentHostTest, CopyAndPasteThroughTheClipboard) {
    componentHost->SetName(L"Source");
    ASSERT_EQ(componentHost->GenerateUniqueId(), NLX_STATUS_OK);
    Add(L"Dialog_Log", 0, 0);
    Add(L"Dialog_Video", 0, 1);
    ASSERT_EQ(componentHost->CopyLayoutToClipboard(), NLX_STATUS_OK);
    // The clipboard holds the layout as plain text, so its form can be checked directly.
    const std::string copied = QApplication::clipboard()->text().toStdString();
    // Searching backwards from position 0 can only match at the very start, so this tests for a
    // prefix without scanning the rest.
    EXPECT_EQ(copied.rfind("<?KVX internal XML format version 1.0?>", 0), 0u) << copied;
    EXPECT_EQ(nlx_test::RunProgram({"xmllint", "--noout", "-"}, nullptr, copied), 0) << copied;

    NLX_ComponentHost other;
    other.CreatePanel(&outer);
    other.SetName(L"Target");
    ASSERT_EQ(other.GenerateUniqueId(), NLX_STATUS_OK);
    const std::wstring otherId = other.GetUniqueId();
    // Pasting brings in the panels only. The target keeps its own name and id, so two hosts do not
    // end up with the same id after a copy.
    ASSERT_EQ(other.PasteLayoutFromClipboard(), NLX_STATUS_OK);
    EXPECT_EQ(other.GetUniqueId(), otherId);
    EXPECT_EQ(other.GetName(), L"Target");
    ASSERT_EQ(other.Components().size(), 2u);
    EXPECT_EQ(other.Components()[1]->GetName(), L"Dialog_Video");

    QApplication::clipboard()->setText("hello");
    log.ExpectErrors();
    // Text that is not a layout is refused, and the two panels already there stay: a failed paste
    // does not empty the host.
    EXPECT_EQ(other.PasteLayoutFromClipboard(), NLX_STATUS_FILE_INVALID_FORMAT);
    EXPECT_EQ(other.Components().size(), 2u);
}

// The component entries of the context menu, in order, after the update pass.
struct MenuEntry {
    int id;
    QString text;
    bool enabled;
    bool checked;
    // Lets a check compare a whole entry at once instead of field by field.
    bool operator==(const MenuEntry&) const = default;
};

TEST_F(ComponentHostTest, ContextMenuListsTheRegistryInKeyOrder) {
    // Builds a new menu on each call, so it shows the host's present state. The entries hold
    // copies, because the menu and its actions are gone when the lambda returns.
    const auto entries = [&] {
        QMenu menu;
        componentHost->BuildComponentMenu(menu);
        std::vector<MenuEntry> found;
        for (QAction* action : menu.actions()) {
            // Items outside the panel id range, such as the other commands of the menu, are passed
            // over.
            const int id = ui::MenuItemId(*action);
            if (id < NLX_ID_COMPONENT_UI_0 || id > NLX_ID_COMPONENT_UI_64)
                continue;
            // The menu is built first and the enabled and checked states are filled in afterwards
            // by asking the host, so they must be read only after this call.
            ui::UpdateAction(*action, id, *componentHost);
            found.push_back({id, action->text(), action->isEnabled(), action->isChecked()});
        }
        return found;
    };
    auto listed = entries();
    ASSERT_EQ(listed.size(), 15u);
    EXPECT_EQ(listed.front().id, kAdvanced);
    EXPECT_EQ(listed.front().text, QString("Advanced"));
    EXPECT_EQ(listed.back().id, kVideoSources);
    EXPECT_EQ(listed.back().text, QString("Video Sources"));
    // An entry that is left out does not shift the ids after it: they stay tied to the registry
    // position, so the second entry has offset 2.
    EXPECT_EQ(listed[1].id, kAdvanced + 2);  // "Dialog_BurnInPresets" left out

    Add(L"Dialog_Diagnostics", 0, 0);
    listed = entries();
    // One entry more than before: "Dialog_Diagnostics" is not offered while it is absent, but it
    // is listed once it is in the host, so that it can be removed again.
    ASSERT_EQ(listed.size(), 16u);
    EXPECT_EQ(listed[2], (MenuEntry{kAdvanced + 3, "Diagnostics", true, true}));

    // With this option on, one further entry is listed, 17 instead of 16. The option is global and
    // would reach later tests, so it is switched off right after.
    NLX_SetGlobalOption(8, true);
    EXPECT_EQ(entries().size(), 17u);
    NLX_SetGlobalOption(8, false);

    // Under the lock each entry is disabled, and the check mark remains on the one panel that is
    // present.
    componentHost->SetLocked(true);
    for (const MenuEntry& entry : entries()) {
        EXPECT_FALSE(entry.enabled) << entry.text.toStdString();
        EXPECT_EQ(entry.checked, entry.id == kAdvanced + 3) << entry.text.toStdString();
    }
}

// The application's help pages for the host's panels, in a topic folder of
// this test program's own, and the log kept as the fixture's.
class ComponentHelpTest : public ComponentHostTest {
  protected:
    // The application is a member and thus already built when this body runs, so the log instance
    // set here stays in force. The folder is created only if needed.
    ComponentHelpTest() {
        NLX_Log::SetInstance(&log);  // the application made its own
        app.SetHelpTopicFolder(kTopic);
        NLX_FilePath folder;
        EXPECT_EQ(folder.SetToSubfolder(NLX_FOLDER_PROGRAM, L"help"), NLX_STATUS_OK);
        m_folder = std::filesystem::path(nlx_test::Narrow(folder)) / kTopic;
        std::filesystem::create_directories(m_folder);
    }
    // Removes the pages this test made and leaves the folder itself. The error code form does not
    // throw on a failed removal, which would end the program if it happened in a destructor.
    ~ComponentHelpTest() override {
        std::error_code error;
        for (const std::filesystem::path& page : m_made) std::filesystem::remove(page, error);
    }
    std::wstring Page(const std::wstring& name) {
        const std::filesystem::path path = m_folder / (name + L".htm");
        // The temporary stream is closed at the end of this statement, so the page is complete on
        // disk before its path is returned.
        std::ofstream(path) << "<html></html>";
        m_made.push_back(path);
        return path.wstring();
    }
    static bool AskHelp(NLX_ComponentHost& host, int contextType, int id) {
        return Probe::Ask(host, {contextType, id});
    }
    // The middle of a cell's caption button, left by its distance from the
    // cell's right edge, in client coordinates.
    QPoint ButtonOf(const std::wstring& name, int fromRight) {
        // Cells without a panel are passed over. The button's left edge lies fromRight from the
        // cell's right edge and its middle 8 further on: 62 gives a point 54 from the edge. With a
        // caption of 21 the point is 10 below the cell's top.
        for (const NLX_ComponentCell& cell : componentHost->Cells())
            if (cell.component && cell.component->GetName() == name)
                return {cell.x + cell.width - fromRight + 8,
                        cell.y + componentHost->GetLayoutParams().captionHeight / 2};
        // Records the failure but does not stop the test, so a point is still returned.
        ADD_FAILURE() << "no cell";
        return {};
    }

    static constexpr const wchar_t* kTopic = L"uiframework_unit_tests";
    NLX_AppBaseUI app;

  private:
    // Reaches OnHelp through a derived class. A member pointer named this way belongs to the class
    // that declares the function, so it can be applied to a host that is not a Probe.
    struct Probe : NLX_ComponentHost {
        static bool Ask(NLX_ComponentHost& host, const ui::HelpRequest& request) {
            return (host.*&Probe::OnHelp)(request);
        }
    };
    std::filesystem::path m_folder;
    std::vector<std::filesystem::path> m_made;
};

TEST_F(ComponentHelpTest, HelpOpensTheFocusedPanelsPage) {
    const std::wstring logPage = Page(L"Dialog_Log");
    const std::wstring videoPage = Page(L"Dialog_Video");
    Add(L"Dialog_Log", 0, 0);
    // Two panels on the diagonal make a grid of two by two, and the cell at the lower left is used
    // below for a release over no panel.
    Add(L"Dialog_Video", 1, 1);  // (0, 1) stays empty
    componentHost->ShowComponents(true);
    componentHost->RecalcLayoutToClient();
    // Nothing focused inside the host: nothing to open.
    EXPECT_TRUE(Choose(NLX_ID_COMPONENT_HELP));
    EXPECT_TRUE(desktop.opened.empty());

    ASSERT_EQ(componentHost->FindComponent(L"Dialog_Video")->FocusFirstControl(), NLX_STATUS_OK);
    ASSERT_TRUE(nlx_test::PumpUntil(
        [&] { return componentHost->FindComponent(L"Dialog_Video")->HasFocus(); }));
    EXPECT_TRUE(Choose(NLX_ID_COMPONENT_HELP));
    EXPECT_EQ(desktop.opened, std::vector<std::wstring>{videoPage});

    // F1 in the panel: its control id (the second panel's) and its page.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F1);
    EXPECT_TRUE(log.Contains(L"Component - Help context window ID: 2"));
    EXPECT_EQ(desktop.opened, (std::vector<std::wstring>{videoPage, videoPage}));
    // Help for a menu item is only logged. The number of opened pages stays at 2.
    EXPECT_TRUE(AskHelp(*componentHost, ui::HelpRequest::kMenuItem, 33145));
    EXPECT_TRUE(log.Contains(L"Component - Help context menu ID: 33145"));
    EXPECT_EQ(desktop.opened.size(), 2u);
    log.ExpectErrors();
    // An unknown context type is logged as an error, yet the request still counts as answered.
    EXPECT_TRUE(AskHelp(*componentHost, 3, 0));
    EXPECT_TRUE(log.Contains(L"Component - Unknown help context type 3"));

    // The caption's help button opens the page of the panel it is released
    // over, whichever panel's button was pressed.
    desktop.opened.clear();
    QTest::mousePress(componentHost.get(), Qt::LeftButton, {}, ButtonOf(L"Dialog_Log", 62));
    QTest::mouseRelease(componentHost.get(), Qt::LeftButton, {}, ButtonOf(L"Dialog_Log", 62));
    EXPECT_EQ(desktop.opened, std::vector<std::wstring>{logPage});
    // Pressed on the button of "Dialog_Log" but released over the other panel, so the page that
    // opens is the other one's.
    QTest::mousePress(componentHost.get(), Qt::LeftButton, {}, ButtonOf(L"Dialog_Log", 62));
    QTest::mouseRelease(componentHost.get(), Qt::LeftButton, {},
                        PanelOf(L"Dialog_Video")->geometry().center());
    EXPECT_EQ(desktop.opened, (std::vector<std::wstring>{logPage, videoPage}));
    // Released over the empty cell.
    QTest::mousePress(componentHost.get(), Qt::LeftButton, {}, ButtonOf(L"Dialog_Log", 62));
    QTest::mouseRelease(componentHost.get(), Qt::LeftButton, {}, QPoint(20, 190));
    EXPECT_TRUE(log.Contains(L"Component - Help button did not have component"));
    // The release over the empty cell opened nothing more.
    EXPECT_EQ(desktop.opened.size(), 2u);
}

TEST_F(ComponentHostTest, AnAddedPanelIsScrolledIntoView) {
    for (const wchar_t* name : {L"Dialog_Log", L"Dialog_Video", L"Dialog_Tour", L"Dialog_Lens"})
        Add(name, 0, static_cast<int>(componentHost->Components().size()));
    componentHost->ShowComponents(true);
    componentHost->RecalcLayoutToClient();
    QScrollBar* bar = componentHost->ScrollBar(Qt::Vertical);
    // The rest has a meaning only if the panels are taller than the view. If the test window or
    // the panels change size, this says so at once.
    ASSERT_TRUE(bar->isVisibleTo(componentHost.get())) << "the content fits";
    EXPECT_EQ(componentHost->GetScrollPosition(Qt::Vertical), 0);

    // The new panel gets row 4, below all others and outside the view.
    ASSERT_TRUE(Choose(kAdvanced));
    // The last row cannot come to the top: the view ends with it.
    EXPECT_GT(componentHost->GetScrollPosition(Qt::Vertical), 0);
    // The position wanted for the new row lies beyond the scroll range and is held at its maximum.
    EXPECT_EQ(componentHost->GetScrollPosition(Qt::Vertical), bar->maximum());
    const QRect added = PanelOf(L"Dialog_Advanced")->geometry();
    EXPECT_GE(added.top(), 0);
    EXPECT_LE(added.bottom(), componentHost->ClientSize().height());
    // The first panel has been scrolled out above the view, so the panels really were moved along
    // with the scroll bar.
    EXPECT_LT(PanelOf(L"Dialog_Log")->geometry().top(), 0);

    // Shown again from the top, a panel below the view comes up to its end.
    componentHost->OnScroll(Qt::Vertical, ui::code::kSliderTop, 0);
    ASSERT_EQ(componentHost->GetScrollPosition(Qt::Vertical), 0);
    ASSERT_TRUE(componentHost->ShowComponent(L"Dialog_Lens"));
    const QRect lens = PanelOf(L"Dialog_Lens")->geometry();
    EXPECT_GT(componentHost->GetScrollPosition(Qt::Vertical), 0);
    // QRect's bottom is the last pixel inside, so 1 is added to get the edge. That edge plus the
    // inner margin meets the end of the view: the host scrolls just far enough and no further.
    EXPECT_EQ(lens.bottom() + 1 + componentHost->GetLayoutParams().innerBottom,
              componentHost->ClientSize().height());
    // One above the view brings its cell's top to the view's top.
    ASSERT_TRUE(componentHost->ShowComponent(L"Dialog_Log"));
    // The cell starts below the outer margin, so its top reaches the view's top at that offset and
    // not at 0.
    EXPECT_EQ(componentHost->GetScrollPosition(Qt::Vertical),
              componentHost->GetLayoutParams().outerMarginY);
}

TEST_F(ComponentHostTest, ARightPressFocusesThePanelsUnlessTheFocusIsInside) {
    QPushButton elsewhere(&host);
    elsewhere.show();
    // Puts the focus outside the host first. Otherwise the press could find it inside already and
    // the first half would test nothing.
    elsewhere.setFocus();
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return elsewhere.hasFocus(); }));
    Add(L"Dialog_Log", 0, 0);
    Add(L"Dialog_Video", 1, 0);
    componentHost->ShowComponents(true);
    componentHost->RecalcLayoutToClient();
    // (1, 1) is the host's outer margin, over no panel.
    QTest::mousePress(componentHost.get(), Qt::RightButton, {}, QPoint(1, 1));
    // The focus goes to the first panel in the list.
    EXPECT_TRUE(nlx_test::PumpUntil(
        [&] { return componentHost->FindComponent(L"Dialog_Log")->HasFocus(); }));
    ASSERT_EQ(componentHost->FindComponent(L"Dialog_Video")->FocusFirstControl(), NLX_STATUS_OK);
    QTest::mousePress(componentHost.get(), Qt::RightButton, {}, QPoint(1, 1));
    // Gives a focus change that may still be queued the chance to happen before the check. The
    // second press must leave the focus where it is and not pull it back to the first panel.
    nlx_test::Pump();
    EXPECT_TRUE(componentHost->FindComponent(L"Dialog_Video")->HasFocus());
}

TEST_F(ComponentHostTest, WithoutPanelsTheFocusGoesToAChildDialogsFirstTabStop) {
    // The label comes first but cannot take the focus, so the button with id 2 is the first tab
    // stop.
    static constexpr ui::ControlTemplate kControls[] = {
        {1, ui::ControlKind::StaticText, L"Label", 0, 0, 0},
        {2, ui::ControlKind::PushButton, L"Go", 0, 0, 0}};
    static const ui::DialogTemplate kTemplate{L"Child", kControls};
    ui::Dialog child(kTemplate);
    child.CreatePanel(componentHost.get());
    // The host has no panels here, so it turns to the dialog that is its child.
    componentHost->FocusComponents();
    EXPECT_TRUE(nlx_test::PumpUntil([&] { return child.FocusedControl() == 2; }));
    // A disabled first tab stop: the host's focus sink takes it.
    child.EnableControl(2, false);
    componentHost->FocusComponents();
    // 65535 is the control id of the focus sink, which keeps the focus inside the host when no
    // child can take it.
    EXPECT_TRUE(nlx_test::PumpUntil([&] { return componentHost->FocusedControl() == 65535; }));
    // A panel that can take it comes first, and the sink goes.
    Add(L"Dialog_Log", 0, 0);
    componentHost->ShowComponents(true);
    componentHost->FocusComponents();
    EXPECT_TRUE(nlx_test::PumpUntil(
        [&] { return componentHost->FindComponent(L"Dialog_Log")->HasFocus(); }));
    // The sink is hidden, not deleted: it can still be looked up by its id.
    EXPECT_FALSE(componentHost->GetControl(65535)->isVisible());
}

}  // namespace
