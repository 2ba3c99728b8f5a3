// The recent-file list: its order and size, its place in the settings
// profile, the File menu's entries and commands of the frame, and the files
// a document opens and saves.

#include "platform/ui/RecentFileList.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <filesystem>
#include <string>
#include <vector>

#include "core/SettingsProfile.h"
#include "platform/ui/Document.h"
#include "platform/ui/Frame.h"
#include "support/TempFolder.h"
#include "support/gui/GuiTest.h"

namespace {

using Files = std::vector<std::wstring>;

// Paths are normalised before they are compared, so /d/./x/../c counts as /d/c. After a, b and c
// the list reads c, b, a; b again gives b, c, a; the long form of c brings back c, b, a.
TEST(RecentFileList, NewestFirstADuplicateMovesUpAndTheOldestFallsOff) {
    ui::RecentFileList list(3);
    for (const wchar_t* path : {L"/d/a", L"/d/b", L"/d/c", L"/d/b", L"", L"/d/./x/../c"})
        list.Add(path);
    EXPECT_EQ(list.Files(), (Files{L"/d/c", L"/d/b", L"/d/a"}));
    // The list is full at three, so the new entry pushes out /d/a at the end.
    list.Add(L"/d/e");
    EXPECT_EQ(list.Files(), (Files{L"/d/e", L"/d/c", L"/d/b"}));
    list.Remove(1);
    // An index past the end is ignored; only /d/c at index 1 was removed.
    list.Remove(7);
    EXPECT_EQ(list.Files(), (Files{L"/d/e", L"/d/b"}));
    // a relative path is taken from the current folder
    list.Add(L"grid.kvxdisplay");
    EXPECT_EQ(list.Files().front(),
              (std::filesystem::current_path() / "grid.kvxdisplay").wstring());

    // The size is held between 1 and kMaxSize instead of being refused.
    EXPECT_EQ(ui::RecentFileList(0).GetSize(), 1u);
    EXPECT_EQ(ui::RecentFileList(40).GetSize(), ui::RecentFileList::kMaxSize);
    ui::RecentFileList ten(10);
    for (int i = 0; i < 12; ++i) ten.Add(L"/d/" + std::to_wstring(i));
    ASSERT_EQ(ten.Files().size(), 10u);
    // Twelve paths, 0 to 11, went in; 0 and 1 fell off, so 2 is the oldest left.
    EXPECT_EQ(ten.Files().back(), L"/d/2");
    EXPECT_EQ(ten.MenuText(0), L"&1 /d/11");
    // The ampersand marks the key that picks the entry. The tenth uses the 0 of its 10, since 1
    // already belongs to the first.
    EXPECT_EQ(ten.MenuText(9), L"1&0 /d/2");
    ten.Add(L"/d/R&D");
    // An ampersand in a path is doubled, or the menu would swallow it and underline the D.
    EXPECT_EQ(ten.MenuText(0), L"&1 /d/R&&D");
}

TEST(RecentFileList, KeptInTheProfileAndAShorterListReplacesALongerOne) {
    nlx_test::TempFolder home;
    {
        NLX_SettingsProfile profile(L"KVX", L"Lists 1.0", home.Path().string());
        ASSERT_EQ(profile.Open(), NLX_STATUS_OK);
        ui::RecentFileList list(4);
        for (const wchar_t* path : {L"/d/a", L"/d/b", L"/d/c"}) list.Add(path);
        list.WriteList(profile);
        // The block ends after the commit, so the profile opened below starts from what was stored
        // and not from this object's memory.
        ASSERT_EQ(profile.Commit(), NLX_STATUS_OK);
        EXPECT_EQ(profile.ReadString(L"Recent File List", L"File1", L""), L"/d/c");
    }
    NLX_SettingsProfile profile(L"KVX", L"Lists 1.0", home.Path().string());
    ASSERT_EQ(profile.Open(), NLX_STATUS_OK);
    ui::RecentFileList list(4);
    list.ReadList(profile);
    EXPECT_EQ(list.Files(), (Files{L"/d/c", L"/d/b", L"/d/a"}));
    list.Remove(0);
    // Two entries are written where three stood. The list read back must hold just b and a, with
    // nothing from the old third slot.
    list.WriteList(profile);
    ui::RecentFileList again(4);
    again.ReadList(profile);
    EXPECT_EQ(again.Files(), (Files{L"/d/b", L"/d/a"}));
    // a smaller list reads only its own slots
    ui::RecentFileList one(1);
    one.ReadList(profile);
    EXPECT_EQ(one.Files(), (Files{L"/d/b"}));
}

// The entry with kFileMruFirst marks the place where the recent files go. Its own text shows only
// while the list is empty.
const ui::MenuTemplate kMenu[] = {
    {ui::MenuTemplate::kPopup, 0, L"&File"},
    {ui::MenuTemplate::kItem, ui::kFileNew, L"&New"},
    {ui::MenuTemplate::kSeparator, 0, nullptr},
    {ui::MenuTemplate::kItem, ui::kFileMruFirst, L"Recent File"},
    {ui::MenuTemplate::kSeparator, 0, nullptr},
    {ui::MenuTemplate::kItem, 57665, L"E&xit"},
    {ui::MenuTemplate::kEnd, 0, nullptr},
};

class RecentFilesFrameTest : public ::testing::Test {
  protected:
    void SetUp() override {
        frame.LoadMenu(kMenu);
        // The handlers for New and the exit entry do nothing; the tests only look at how the
        // entries appear.
        frame.Commands().On(ui::kFileNew, [] {});
        frame.Commands().On(57665, [] {});
        // The result decides what becomes of the entry: after false the frame takes it off the
        // list, after true it stays, and the Add below has already moved it to the front.
        frame.SetRecentFileList(&list, [this](const std::wstring& path) {
            opened.push_back(path);
            if (path.ends_with(L"missing"))
                return false;
            list.Add(path);  // as the document does when it opens
            return true;
        });
    }
    // The File menu as it opens: its texts and enabled states.
    std::vector<std::pair<std::wstring, bool>> Open() {
        QMenu* file = frame.menuBar()->actions().at(0)->menu();
        // Sent by hand, so the entries are brought up to date as they are when a user opens the
        // menu, with no menu on the screen.
        Q_EMIT file->aboutToShow();
        std::vector<std::pair<std::wstring, bool>> items;
        for (QAction* action : file->actions())
            items.emplace_back(action->isSeparator() ? L"-" : action->text().toStdWString(),
                               action->isEnabled());
        return items;
    }

    // Declared before the frame, which holds a pointer to it, so that it is destroyed after the
    // frame.
    ui::RecentFileList list{10};
    ui::Frame frame;
    Files opened;
};

TEST_F(RecentFilesFrameTest, TheFileMenuShowsTheEntriesAndOneThatDoesNotOpenLeaves) {
    using Items = std::vector<std::pair<std::wstring, bool>>;
    EXPECT_EQ(Open(), (Items{{L"&New", true},
                             {L"-", true},
                             {L"Recent File", false},
                             {L"-", true},
                             {L"E&xit", true}}));
    for (const wchar_t* path : {L"/d/a", L"/d/missing", L"/d/c"}) list.Add(path);
    EXPECT_EQ(Open(), (Items{{L"&New", true},
                             {L"-", true},
                             {L"&1 /d/c", true},
                             {L"&2 /d/missing", true},
                             {L"&3 /d/a", true},
                             {L"-", true},
                             {L"E&xit", true}}));
    // The third entry is /d/a. It opens, joins the list again and so moves to the front, which
    // shifts the other two down.
    EXPECT_TRUE(frame.Command(ui::kFileMruFirst + 2));
    EXPECT_EQ(list.Files(), (Files{L"/d/a", L"/d/c", L"/d/missing"}));
    // The same id now stands for /d/missing, since ids follow positions and not files. The command
    // counts as handled even though the file did not open.
    EXPECT_TRUE(frame.Command(ui::kFileMruFirst + 2));
    EXPECT_EQ(opened, (Files{L"/d/a", L"/d/missing"}));
    EXPECT_EQ(list.Files(), (Files{L"/d/a", L"/d/c"}));
    // New, a separator, two files, another separator and the exit entry.
    EXPECT_EQ(Open().size(), 6u);
    // an id past the entries does nothing and is greyed
    ui::CommandUpdate update(ui::kFileMruFirst + 5);
    // With an update object the message only asks for the command's state and runs nothing.
    frame.OnCmdMsg(ui::kFileMruFirst + 5, &update);
    // An unset state counts as enabled here, so the frame must have greyed the id explicitly.
    EXPECT_FALSE(update.enabled.value_or(true));
    // The id is still taken as handled, but the opening function is not called, as the count of 2
    // shows.
    EXPECT_TRUE(frame.Command(ui::kFileMruFirst + 5));
    EXPECT_EQ(opened.size(), 2u);
    while (!list.Files().empty()) list.Remove(0);
    EXPECT_EQ(Open()[2], std::make_pair(std::wstring(L"Recent File"), false));
}

class FileDocument : public ui::Document {
  public:
    bool HoldsData() const override { return true; }
    // Paths ending in "bad" fail before the base class is asked, which gives the test a file that
    // cannot be opened.
    bool OnOpenDocument(const std::wstring& path) override {
        return !path.ends_with(L"bad") && ui::Document::OnOpenDocument(path);
    }
};

TEST(RecentFileListDocument, FilesOpenedAndSavedJoinTheList) {
    // The scripted answers are used in order: the first goes to Open, the second to Save As.
    nlx_test::ScriptedFileDialogs dialogs;
    dialogs.Choose(L"/d/chosen");
    dialogs.Choose(L"/d/saved");
    ui::RecentFileList list(10);
    FileDocument document;
    document.SetRecentFileList(&list);
    EXPECT_TRUE(document.OpenDocumentFile(L"/d/given"));
    EXPECT_FALSE(document.OpenDocumentFile(L"/d/bad"));
    // A null update object means the command is carried out and not just queried.
    EXPECT_TRUE(document.OnCmdMsg(ui::kFileOpen, nullptr));
    EXPECT_TRUE(document.OnCmdMsg(ui::kFileSaveAs, nullptr));
    // Newest first, and /d/bad is absent because a failed open adds nothing.
    EXPECT_EQ(list.Files(), (Files{L"/d/saved", L"/d/chosen", L"/d/given"}));
}

}  // namespace
