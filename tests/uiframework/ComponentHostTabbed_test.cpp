/*
 * Drives a tabbed host through the changes that alter its shape: tabs are added, picked, removed,
 * locked, pasted into, written out and read back. With one tab its host is a direct child that
 * fills the window and the tab control is hidden. From two tabs on, the hosts become children of
 * the tab control. The fixture builds the window, attaches the model and offers short helpers, and
 * the tests look at the widgets, the command results and the XML text. Commands and panels go to
 * the selected tab, so many steps depend on which tab the step before left selected.
 */
#include "quendrel/uiframework/ComponentHostTabbed.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ComponentStandIns.h"
#include "PanelTest.h"
#include "PopupItemIds.h"
#include "core/UIServices.h"
#include "platform/ui/QtColor.h"
#include "quendrel/shell/EnterTextDialog.h"
#include "support/gui/RunModal.h"
#include "video-pipeline/UiTheme.h"
#include "xml/TokenTables.h"
#include "xml/XmlReader.h"
#include "xml/XmlTestUtil.h"
#include "xml/XmlWriter.h"

namespace {

using nlx_test::StandInPanel;

class ComponentHostTabbedTest : public nlx_test::PanelTest {
  protected:
    // The window exists and has its size of 400 by 300 before the model is attached and before a
    // test adds a tab. The expected rectangles in the tests are worked out from that size.
    ComponentHostTabbedTest() {
        tabbed = std::make_unique<NLX_ComponentHostTabbed>();
        tabbed->CreatePanel(&host);
        tabbed->setGeometry(0, 0, 400, 300);
        tabbed->AttachModel(model.get(), &controller);
    }
    // Runs before the base fixture is torn down, so the model and the controller still exist while
    // the tabbed host lets go of them. Detaching comes before the delete, which leaves no attached
    // host behind.
    ~ComponentHostTabbedTest() override {
        tabbed->AttachModel(nullptr, nullptr);
        tabbed.reset();
    }

    // Position -1 appends, and the newly inserted tab becomes the selected one, so after A, B and
    // C the selection is 2. A failing ASSERT only leaves this helper, and the calling test runs
    // on.
    void Tabs(std::initializer_list<const wchar_t*> names) {
        for (const wchar_t* name : names) ASSERT_EQ(tabbed->InsertTab(name, -1), NLX_STATUS_OK);
    }
    std::wstring TabText(int index) const {
        return tabbed->TabControl()->tabText(index).toStdWString();
    }
    int Selected() const { return tabbed->TabControl()->GetCurSel(); }
    // Without an update object OnCmdMsg carries the command out. The result tells whether anybody
    // handled it, not whether it changed something.
    bool Command(int id) { return tabbed->OnCmdMsg(id, nullptr); }
    // With an update object the same route only asks for the command's state. The optional keeps
    // "disabled" apart from "nobody answered".
    std::optional<bool> Enabled(int id) {
        ui::CommandUpdate update(id);
        tabbed->OnCmdMsg(id, &update);
        return update.enabled;
    }
    // The tabbed host inside a layout document of the internal format.
    static std::string Write(NLX_ComponentHostTabbed& from) {
        // The writer fills this string through the pointer given to Open, so the text is looked at
        // only after Close. The checks are EXPECTs because ASSERT cannot be used in a function
        // that returns a value.
        std::string document;
        NLX_XmlWriter writer;
        EXPECT_EQ(writer.Open(&document, NLX_XML_FORM_INTERNAL_10, L""), NLX_STATUS_OK);
        EXPECT_EQ(from.WriteToken(writer), NLX_STATUS_OK);
        EXPECT_EQ(writer.Close(), NLX_STATUS_OK);
        EXPECT_EQ(nlx_test::RunProgram({"xmllint", "--noout", "-"}, nullptr, document), 0)
            << document;
        return document;
    }
    // Reads the document's first element into the tabbed host; its name.
    static std::wstring Read(NLX_ComponentHostTabbed& into, const std::string& document) {
        NLX_XmlReader reader;
        EXPECT_EQ(reader.Open(document, NLX_XML_FORM_NONE), NLX_STATUS_OK);
        NLX_TokenPanel start;
        EXPECT_EQ(start.ReadNext(reader), NLX_STATUS_OK);
        // Starts out as a failure, so a document that opens with any other element is reported
        // instead of passing unread. The start token has been consumed by then, and both readers
        // continue from inside the element.
        NLX_Status status = NLX_STATUS_FILE_INVALID_FORMAT;
        if (start.Id() == NLX_TokenPanelId::componenthost)
            status = into.ReadSingleHost(reader);
        else if (start.Id() == NLX_TokenPanelId::tabhost)
            status = into.ReadTabHost(reader);
        EXPECT_EQ(status, NLX_STATUS_OK);
        EXPECT_EQ(reader.Close(), NLX_STATUS_OK);
        return start.Element().Name();
    }
    static size_t Count(const std::string& text, const std::string& what) {
        size_t count = 0;
        // The search goes on one character after the last hit, so overlapping hits would count
        // too. An opening tag such as "<tabhost>" does not match its closing tag, which begins
        // with "</".
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++count;
        return count;
    }

    nlx_test::StandInRegistry standIns;
    std::unique_ptr<NLX_ComponentHostTabbed> tabbed;
};

TEST_F(ComponentHostTabbedTest, ASecondTabShowsTheTabControlAroundTheHosts) {
    Tabs({L"One"});
    NLX_ComponentHost* first = tabbed->GetHost(0);
    EXPECT_FALSE(tabbed->TabControl()->isVisibleTo(tabbed.get()));
    // With a single tab there is no tab control around the host, so it is a child of the tabbed
    // host itself and takes its whole area.
    EXPECT_EQ(first->parentWidget(), tabbed.get());
    EXPECT_EQ(first->geometry(), tabbed->rect());
    EXPECT_FALSE(first->GetUniqueId().empty());

    Tabs({L"Two"});
    ui::TabBar* tabs = tabbed->TabControl();
    EXPECT_TRUE(tabs->isVisibleTo(tabbed.get()));
    // A margin of 4 on each side: 400 - 2 * 4 = 392 wide and 300 - 2 * 4 = 292 high.
    EXPECT_EQ(tabs->geometry(), QRect(4, 4, 392, 292));
    // The existing host is moved under the tab control when the second tab arrives. It stays the
    // same object, so the pointer taken before remains usable.
    EXPECT_EQ(first->parentWidget(), tabs);
    EXPECT_EQ(tabbed->GetHost(1)->parentWidget(), tabs);
    EXPECT_EQ(tabbed->GetCurrentHost(), tabbed->GetHost(1));
    EXPECT_FALSE(first->isVisibleTo(tabs));
    EXPECT_GT(tabbed->GetHost(1)->geometry().top(), 0);  // below the tabs
    EXPECT_EQ(TabText(1), L"Two");

    // Going back to one tab undoes all of it: the tab control hides, the remaining host returns to
    // the tabbed host, is shown and fills it again.
    ASSERT_EQ(tabbed->RemoveTab(1), NLX_STATUS_OK);
    EXPECT_FALSE(tabs->isVisibleTo(tabbed.get()));
    EXPECT_EQ(first->parentWidget(), tabbed.get());
    EXPECT_TRUE(first->isVisibleTo(tabbed.get()));
    EXPECT_EQ(first->geometry(), tabbed->rect());
    log.ExpectErrors();
    // One tab is left, so index 1 is past the end. Inserting at 3 fails as well, because it would
    // leave a gap after position 1.
    EXPECT_EQ(tabbed->RemoveTab(1), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(tabbed->InsertTab(L"Far", 3), NLX_STATUS_INVALID_PARAMETER);
}

TEST_F(ComponentHostTabbedTest, RemovingATabSelectsItsNeighbour) {
    Tabs({L"A", L"B", L"C"});
    NLX_ComponentHost* b = tabbed->GetHost(1);
    ASSERT_EQ(Selected(), 2);
    ASSERT_EQ(tabbed->RemoveTab(2), NLX_STATUS_OK);  // the last: the one before it
    EXPECT_EQ(tabbed->GetCurrentHost(), b);
    // Restores three tabs after the removal above. The new C is selected, so the first tab has to
    // be selected before its removal can test the other end.
    Tabs({L"C"});
    ASSERT_EQ(tabbed->SelectTab(0), NLX_STATUS_OK);
    ASSERT_EQ(tabbed->RemoveTab(0), NLX_STATUS_OK);  // the first of three: the second
    EXPECT_EQ(tabbed->GetCurrentHost(), b);
    EXPECT_TRUE(b->isVisibleTo(tabbed.get()));
    EXPECT_EQ(TabText(0), L"B");
    // The user's pick of a tab selects its host.
    ASSERT_TRUE(nlx_test::SelectItem(*tabbed, NLX_ComponentHostTabbed::kTabControlId, 1));
    // The tabs are B and C by now, so item 1 is C and B's host has to be hidden.
    EXPECT_EQ(tabbed->GetCurrentHost(), tabbed->GetHost(1));
    EXPECT_FALSE(b->isVisibleTo(tabbed.get()));
}

TEST_F(ComponentHostTabbedTest, TabCommandsCycleAndFollowTheLock) {
    Tabs({L"Only"});
    // With one tab there is nothing to cycle through, and the command comes back unhandled.
    EXPECT_FALSE(Command(NLX_ID_NEXT_TAB));
    EXPECT_FALSE(Command(NLX_ID_PREVIOUS_TAB));
    Tabs({L"Second", L"Third"});
    ASSERT_EQ(tabbed->SelectTab(0), NLX_STATUS_OK);
    std::vector<int> seen;
    for (int step = 0; step < 3; ++step) {
        EXPECT_TRUE(Command(NLX_ID_NEXT_TAB));
        seen.push_back(Selected());
    }
    // Starting at 0, three steps forward visit 1 and 2 and wrap round to 0. One step back from 0
    // then wraps to the last tab, 2.
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0}));
    EXPECT_TRUE(Command(NLX_ID_PREVIOUS_TAB));
    EXPECT_EQ(Selected(), 2);

    for (int id : {NLX_ID_ADD_TAB, NLX_ID_REMOVE_TAB, NLX_ID_RENAME_TAB})
        EXPECT_EQ(Enabled(id), std::optional<bool>(true)) << id;
    // The lock is passed on to the hosts in the tabs, as the check of the first host shows.
    tabbed->SetLocked(true);
    for (int id : {NLX_ID_ADD_TAB, NLX_ID_REMOVE_TAB, NLX_ID_RENAME_TAB})
        EXPECT_EQ(Enabled(id), std::optional<bool>(false)) << id;
    EXPECT_TRUE(tabbed->GetHost(0)->IsLocked());
    // A locked command still counts as handled, but it removes nothing: the three tabs stay.
    EXPECT_TRUE(Command(NLX_ID_REMOVE_TAB));
    EXPECT_EQ(tabbed->GetTabCount(), 3);
}

TEST_F(ComponentHostTabbedTest, AddAndRenameTabThroughThePrompt) {
    // Builds the callback that fills in the prompt and presses OK. The text is captured by value,
    // because the callback runs after this lambda's argument may be gone. The cast to a reference
    // throws if the modal window is not a dialog.
    const auto answer = [](const QString& text) {
        return [text](QWidget& modal) {
            auto& prompt = dynamic_cast<ui::Dialog&>(modal);
            EXPECT_FALSE(prompt.windowTitle().isEmpty());
            prompt.SetControlText(NLX_EnterTextDialog::kText, text.toStdWString());
            nlx_test::ClickControl(prompt, NLX_IDOK);
        };
    };
    nlx_test::RunModal([&] { Command(NLX_ID_ADD_TAB); }, {answer("Added")});
    ASSERT_EQ(tabbed->GetTabCount(), 1);
    EXPECT_EQ(tabbed->GetHost(0)->GetName(), L"Added");
    EXPECT_EQ(TabText(0), L"Added");

    // A name of 300 characters is kept whole by the host, while the caption on the tab is cut to
    // kMostCaptionLength. Name and caption can therefore differ, and the caption is no substitute
    // for the name.
    const std::wstring longName(300, L'n');
    nlx_test::RunModal([&] { Command(NLX_ID_RENAME_TAB); },
                       {answer(QString::fromStdWString(longName))});
    EXPECT_EQ(tabbed->GetHost(0)->GetName(), longName);
    EXPECT_EQ(TabText(0).size(), NLX_ComponentHostTabbed::kMostCaptionLength);
}

TEST_F(ComponentHostTabbedTest, TheContextMenuIsTheTabMenuUntilATabIsSelected) {
    const auto offers = [](const std::vector<int>& ids, int id) {
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    };
    // No tab exists yet, so there is no host whose menu could be shown and the tab menu appears by
    // itself.
    std::vector<int> ids = nlx_test::PopupItemIds([&] { tabbed->ShowContextMenu({-1, -1}); });
    ASSERT_EQ(ids.size(), 13u);
    EXPECT_EQ(ids.front(), NLX_ID_ADD_TAB);  // the leading separator left out
    EXPECT_EQ(ids.back(), NLX_ID_COMPONENT_HELP);

    Tabs({L"One"});
    ids = nlx_test::PopupItemIds([&] { tabbed->ShowContextMenu({-1, -1}); });
    ASSERT_FALSE(ids.empty());
    EXPECT_GE(ids.front(), NLX_ID_COMPONENT_UI_0);  // the host's panel entries
    EXPECT_LE(ids.front(), NLX_ID_COMPONENT_UI_64);
    // The tab commands remain reachable from the host's own menu, so a selected tab does not hide
    // them.
    EXPECT_TRUE(offers(ids, NLX_ID_ADD_TAB));
    // The host's menu takes the tabbed host's command route.
    EXPECT_EQ(&tabbed->GetHost(0)->MenuCommands(), tabbed.get());
}

TEST_F(ComponentHostTabbedTest, PanelsGoToTheSelectedTabAndSwitchItsCaptions) {
    tabbed->SetName(L"&Main");
    // Adding a panel without tabs first makes a tab and gives it the tabbed host's name. The
    // ampersand stays as typed in both the name and the tab text.
    ASSERT_EQ(tabbed->AddComponent(L"Dialog_Log", 0, 0, 100, 100, NLX_COMPONENT_EXPANDED),
              NLX_STATUS_OK);
    ASSERT_EQ(tabbed->GetTabCount(), 1);
    EXPECT_EQ(TabText(0), L"&Main");
    EXPECT_EQ(tabbed->GetHost(0)->GetName(), L"&Main");
    NLX_ComponentHost& first = *tabbed->GetHost(0);
    // A panel alone in its host has no caption. The second one brings captions of height 21 to
    // both, and removing it takes them away again.
    EXPECT_EQ(first.GetLayoutParams().captionHeight, 0);
    ASSERT_EQ(tabbed->AddComponent(L"Dialog_Video", 0, 1, 100, 100, NLX_COMPONENT_EXPANDED),
              NLX_STATUS_OK);
    EXPECT_EQ(first.GetLayoutParams().captionHeight, 21);
    EXPECT_EQ(tabbed->GetCurrentComponentCount(), 2);
    EXPECT_EQ(tabbed->GetComponentAt(1)->GetName(), L"Dialog_Video");
    // Removed through the inner host, not through the tabbed one, and the captions still follow.
    first.RemoveComponentByName(L"Dialog_Video");
    EXPECT_EQ(first.GetLayoutParams().captionHeight, 0);

    Tabs({L"Second"});
    // Inserting "Second" selected it, so this panel lands in host 1.
    ASSERT_EQ(tabbed->AddComponent(L"Dialog_Tour", 0, 0, 100, 100, NLX_COMPONENT_EXPANDED),
              NLX_STATUS_OK);
    EXPECT_TRUE(tabbed->GetHost(1)->HasComponent(L"Dialog_Tour"));
    // The lookup covers the tabs that are not selected too: "Dialog_Log" sits in tab 0 while tab 1
    // is current. Showing it then switches to its tab.
    EXPECT_TRUE(tabbed->HasComponent(L"Dialog_Log"));
    tabbed->ShowComponent(L"Dialog_Log");
    EXPECT_EQ(Selected(), 0);

    // Commands reach the selected tab's panels only, never the exit command.
    auto* log = dynamic_cast<NLX_ComponentModelViewDialog*>(first.FindComponent(L"Dialog_Log"));
    auto* panel = dynamic_cast<StandInPanel*>(log->GetPanel());
    int exits = 0;
    // The panel does have a handler for this command. A count of 0 and an unhandled result
    // therefore mean that the command was stopped before it reached the panel.
    panel->Commands().On(57665, [&] { ++exits; });
    EXPECT_TRUE(Command(nlx_test::kStandInCommand));
    EXPECT_EQ(panel->commands, 1);
    EXPECT_FALSE(Command(57665));
    EXPECT_EQ(exits, 0);
    ASSERT_EQ(tabbed->SelectTab(1), NLX_STATUS_OK);
    EXPECT_TRUE(Command(nlx_test::kStandInCommand));
    // The command was handled again, but by the second tab's panel: the count of the panel in the
    // first tab stays at 1.
    EXPECT_EQ(panel->commands, 1);
}

TEST_F(ComponentHostTabbedTest, PastingWithoutTabsMakesAnUnnamedOne) {
    NLX_ComponentHost source;
    source.CreatePanel(&host);
    source.SetName(L"Copied");
    ASSERT_EQ(source.AddComponent(L"Dialog_Log", 0, 0, 100, 100, NLX_COMPONENT_EXPANDED),
              NLX_STATUS_OK);
    ASSERT_EQ(source.CopyLayoutToClipboard(), NLX_STATUS_OK);
    ASSERT_EQ(tabbed->PasteLayout(), NLX_STATUS_OK);
    ASSERT_EQ(tabbed->GetTabCount(), 1);
    EXPECT_EQ(TabText(0), L"");
    EXPECT_TRUE(tabbed->GetHost(0)->HasComponent(L"Dialog_Log"));
    // The name in the pasted layout goes to the tabbed host, while the new tab and its text stay
    // empty.
    EXPECT_EQ(tabbed->GetName(), L"Copied");
    source.AttachModel(nullptr, nullptr);
}

TEST_F(ComponentHostTabbedTest, OneTabIsWrittenAsThePanelsHost) {
    tabbed->SetName(L"Pane");
    ASSERT_EQ(tabbed->GenerateUniqueId(), NLX_STATUS_OK);
    ASSERT_EQ(tabbed->AddComponent(L"Dialog_Log", 0, 0, 100, 100, NLX_COMPONENT_EXPANDED),
              NLX_STATUS_OK);
    // Kept from before the writing, to show below that the tab's host still has its own id
    // afterwards. The document carries the tabbed host's id in its place.
    const std::wstring hostId = tabbed->GetHost(0)->GetUniqueId();
    const std::string document = Write(*tabbed);
    EXPECT_EQ(Count(document, "<componenthost>"), 1u);
    EXPECT_EQ(Count(document, "<tabhost>"), 0u);
    EXPECT_NE(document.find(nlx_test::Narrow(L"<uniqueid>" + tabbed->GetUniqueId())),
              std::string::npos);
    EXPECT_EQ(tabbed->GetHost(0)->GetUniqueId(), hostId);

    NLX_ComponentHostTabbed copy;
    copy.CreatePanel(&host);
    EXPECT_EQ(Read(copy, document), L"componenthost");
    EXPECT_EQ(copy.GetUniqueId(), tabbed->GetUniqueId());
    EXPECT_EQ(copy.GetName(), L"Pane");
    ASSERT_EQ(copy.GetTabCount(), 1);
    EXPECT_FALSE(copy.GetHost(0)->GetUniqueId().empty());
    // The id in the document goes to the tabbed host, so the host in the tab needs a fresh one.
    // Sharing it would give two hosts the same id.
    EXPECT_NE(copy.GetHost(0)->GetUniqueId(), tabbed->GetUniqueId());
    EXPECT_TRUE(copy.GetHost(0)->HasComponent(L"Dialog_Log"));
}

TEST_F(ComponentHostTabbedTest, NoTabsAndThreeTabsReadBack) {
    tabbed->SetName(L"Empty");
    ASSERT_EQ(tabbed->GenerateUniqueId(), NLX_STATUS_OK);
    std::string document = Write(*tabbed);
    EXPECT_EQ(Count(document, "<componenthost>"), 1u);
    // The bracket is left open so that "<components/>" would be found as well. The text does not
    // match "<componenthost>".
    EXPECT_EQ(Count(document, "<components"), 0u);
    NLX_ComponentHostTabbed empty;
    empty.CreatePanel(&host);
    EXPECT_EQ(Read(empty, document), L"componenthost");
    // No tabs and one empty tab look alike in the document, so a host written without tabs comes
    // back with one tab that holds no panels.
    ASSERT_EQ(empty.GetTabCount(), 1);
    EXPECT_TRUE(empty.GetHost(0)->Components().empty());
    EXPECT_EQ(empty.GetUniqueId(), tabbed->GetUniqueId());

    Tabs({L"A", L"B", L"C"});
    // C was inserted last and is selected, so the panel goes to the third tab, index 2.
    ASSERT_EQ(tabbed->AddComponent(L"Dialog_Tour", 0, 0, 100, 100, NLX_COMPONENT_EXPANDED),
              NLX_STATUS_OK);
    document = Write(*tabbed);
    EXPECT_EQ(Count(document, "<tabhost>"), 1u);
    EXPECT_EQ(Count(document, "<componenthost>"), 3u);
    NLX_ComponentHostTabbed three;
    three.CreatePanel(&host);
    EXPECT_EQ(Read(three, document), L"tabhost");
    ASSERT_EQ(three.GetTabCount(), 3);
    EXPECT_EQ(three.GetName(), L"Empty");
    EXPECT_EQ(three.GetUniqueId(), tabbed->GetUniqueId());
    EXPECT_EQ(three.TabControl()->tabText(2), QString("C"));
    // With several tabs each host is written as an element of its own inside the tab host, so its
    // id survives, unlike in the single-tab form.
    EXPECT_EQ(three.GetHost(2)->GetUniqueId(), tabbed->GetHost(2)->GetUniqueId());
    EXPECT_TRUE(three.GetHost(2)->HasComponent(L"Dialog_Tour"));
    EXPECT_TRUE(three.TabControl()->isVisibleTo(&three));
    // Reading ends on the first tab, although C was selected when the document was written.
    EXPECT_EQ(three.GetCurrentHost(), three.GetHost(0));
}

TEST_F(ComponentHostTabbedTest, WithoutHostsItShowsItsHint) {
    QImage picture(tabbed->size(), QImage::Format_RGB32);
    // DrawWindowBackground without DrawChildren leaves the child widgets out, so any ink comes
    // from the tabbed host's own painting.
    tabbed->render(&picture, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    const QColor background = ui::ToQColor(NLX_GetUiTheme().windowBackground);
    int ink = 0;
    // Looks only at a band of 300 by 40 pixels around the middle of the 400 by 300 window, and
    // counts the pixels that differ from the background.
    for (int y = 130; y < 170; ++y)
        for (int x = 50; x < 350; ++x) ink += picture.pixelColor(x, y) != background;
    EXPECT_GT(ink, 0);
}

}  // namespace
