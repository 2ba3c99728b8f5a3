/*
 * Tests the main frame from its tables to its command handlers. FrameTest loads a menu,
 * accelerator keys and a route of three recorders, which write to one shared log; menu clicks and
 * keys then show who was asked and in which order. Opening a menu has two steps, filling and then
 * updating, and the update decides what is enabled, checked or renamed. Further tests cover
 * prompts and indicators in the status bar, file commands reaching a document on the route, and
 * files dropped on the frame.
 */
#include "platform/ui/Frame.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDockWidget>
#include <QDropEvent>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPixmap>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <string>
#include <vector>

#include "core/UIServices.h"
#include "core/UserTexts.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Document.h"
#include "support/gui/GuiTest.h"

namespace {

constexpr int kConnect = 32800;
constexpr int kDisconnect = 32801;
constexpr int kFilled = 32900;
constexpr int kUnhandled = 32810;
constexpr int kChecked = 32811;
constexpr int kSystem = 0xF010;
constexpr int kNextPane = 32820;
constexpr int kPreset5 = 32825;

// A flat list that describes a tree: kPopup opens a menu and kEnd closes it. The part of a text
// after the tab is shown as the shortcut; the keys that really work come from kKeys.
const ui::MenuTemplate kMenu[] = {
    {ui::MenuTemplate::kPopup, 0, L"&Device"},
    {ui::MenuTemplate::kItem, kConnect, L"&Connect\tCtrl+O"},
    {ui::MenuTemplate::kItem, kDisconnect, L"&Disconnect"},
    {ui::MenuTemplate::kSeparator, 0, nullptr},
    {ui::MenuTemplate::kItem, kUnhandled, L"&Unhandled"},
    {ui::MenuTemplate::kItem, kChecked, L"C&hecked"},
    {ui::MenuTemplate::kItem, kSystem, L"&Restore"},
    {ui::MenuTemplate::kEnd, 0, nullptr},
    {ui::MenuTemplate::kPopup, 0, L"&View"},
    {ui::MenuTemplate::kItem, kNextPane, L"&Next Pane\tF6"},
    {ui::MenuTemplate::kEnd, 0, nullptr},
};

// Ctrl+Alt+5 belongs to a command without a menu item, so accelerators cannot depend on the menu.
const ui::AcceleratorTemplate kKeys[] = {
    {L"Ctrl+O", kConnect},
    {L"F6", kNextPane},
    {L"Ctrl+Alt+5", kPreset5},
};

constexpr NLX_StringResource kStrings[] = {
    {kConnect, L"Connect to the device\nConnect"},
};

// Records the commands that reach it; handles those it is given.
class Recorder : public ui::CommandTarget {
  public:
    Recorder(std::vector<std::string>& log, std::string name, std::vector<int> handles)
        : m_log(log), m_name(std::move(name)), m_handles(std::move(handles)) {}
    // Without an update object the call is a real command; with one it just asks for the item's
    // state. Leaving the queries out of the log keeps idle and menu updates from disturbing the
    // expected lists.
    bool OnCmdMsg(int id, ui::CommandUpdate* update) override {
        bool handles = std::find(m_handles.begin(), m_handles.end(), id) != m_handles.end();
        if (update == nullptr)
            m_log.push_back(m_name + ":" + std::to_string(id));
        return handles;
    }

  private:
    // A reference to the fixture's list, shared by the three recorders so that the order across
    // them can be seen.
    std::vector<std::string>& m_log;
    std::string m_name;
    std::vector<int> m_handles;
};

class TestFrame : public ui::Frame {
  public:
    int fills = 0;
    void OnInitMenuPopup(QMenu& menu) override {
        // The title is compared with its mnemonic mark, so a changed menu text in kMenu must be
        // changed here too.
        if (menu.title() != QStringLiteral("&Device"))
            return;
        ++fills;
        for (int i = 0; i < 3; ++i)
            ui::InsertMenuItem(menu, -1, kFilled + i, L"Filled " + std::to_wstring(i));
    }
};

class FrameTest : public testing::Test {
  protected:
    void SetUp() override {
        NLX_RegisterStringTable(kStrings);
        frame.LoadMenu(kMenu);
        frame.SetAccelerators(kKeys);
        // second and third both handle kConnect, which shows whether routing stops at the first
        // taker. The frame's own handlers come after the route.
        frame.SetCommandRoute({&first, &second, &third});
        frame.Commands().On(kDisconnect, [this] { log.push_back("frame:disconnect"); });
        frame.Commands().On(kNextPane, [this] { log.push_back("frame:next"); });
        frame.Commands().On(kPreset5, [this] { log.push_back("frame:preset5"); });
        // One of the three filled items gets a handler, so the update pass must enable this one
        // and disable kFilled.
        frame.Commands().On(kFilled + 1, [] {});
        frame.Commands().OnUpdate(kChecked, [](ui::CommandUpdate& update) {
            update.SetCheck(1);
            update.SetText(L"Now &checked");
        });
        pane = new QDockWidget(QStringLiteral("Pane"), &frame);
        paneEdit = new QLineEdit(pane);
        pane->setWidget(paneEdit);
        frame.addDockWidget(Qt::LeftDockWidgetArea, pane);
        frame.resize(800, 600);
        frame.show();
        QApplication::setActiveWindow(&frame);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    }
    void TearDown() override { NLX_RegisterStringTable({}); }
    QMenu* DeviceMenu() { return frame.menuBar()->actions().at(0)->menu(); }

    std::vector<std::string> log;
    // The recorders need the log, so they follow it. They stand before the frame, which has their
    // addresses in its route and is therefore destroyed first.
    Recorder first{log, "first", {}};
    Recorder second{log, "second", {kConnect}};
    Recorder third{log, "third", {kConnect}};
    TestFrame frame;
    QDockWidget* pane = nullptr;
    QLineEdit* paneEdit = nullptr;
};

TEST_F(FrameTest, MenuItemsCarryMnemonicAndShortcutTextAndRouteInOrder) {
    ASSERT_EQ(frame.menuBar()->actions().size(), 2);
    EXPECT_EQ(frame.menuBar()->actions().at(0)->text(), QStringLiteral("&Device"));
    QAction* connect = ui::FindMenuItem(*frame.menuBar(), kConnect);
    ASSERT_NE(connect, nullptr);
    EXPECT_EQ(ui::MenuItemText(*connect), QStringLiteral("&Connect"));
    EXPECT_EQ(ui::MenuItemShortcutText(*connect), QStringLiteral("Ctrl+O"));
    // first declines, second takes the command, and third must not hear of it.
    connect->trigger();
    EXPECT_EQ(log, (std::vector<std::string>{"first:" + std::to_string(kConnect),
                                             "second:" + std::to_string(kConnect)}));
}

TEST_F(FrameTest, AnOpeningMenuIsFilledThenUpdated) {
    QMenu* device = DeviceMenu();
    device->popup(QPoint(10, 10));
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return device->isVisible(); }));
    EXPECT_EQ(frame.fills, 1);
    QAction* unhandled = ui::FindMenuItem(*device, kUnhandled);
    EXPECT_FALSE(unhandled->isEnabled());
    // kSystem has no handler here either, yet unlike kUnhandled it is expected to stay enabled.
    EXPECT_TRUE(ui::FindMenuItem(*device, kSystem)->isEnabled());
    EXPECT_TRUE(ui::FindMenuItem(*device, kDisconnect)->isEnabled());
    QAction* checked = ui::FindMenuItem(*device, kChecked);
    EXPECT_TRUE(checked->isChecked());
    EXPECT_EQ(ui::MenuItemText(*checked), QStringLiteral("Now &checked"));
    // The filled items take part in the update pass.
    EXPECT_FALSE(ui::FindMenuItem(*device, kFilled)->isEnabled());
    EXPECT_TRUE(ui::FindMenuItem(*device, kFilled + 1)->isEnabled());
    device->hide();
    // Both calls start at the menu bar although the item sits in the Device menu, so the search
    // has to go down into submenus.
    EXPECT_TRUE(ui::RemoveMenuItem(*frame.menuBar(), kFilled));
    EXPECT_EQ(ui::FindMenuItem(*frame.menuBar(), kFilled), nullptr);
}

TEST_F(FrameTest, PromptsFollowThePointerAndTheIdlePromptComesBack) {
    EXPECT_EQ(frame.PromptPane()->text(), QStringLiteral("Press F1 for help"));
    QMenu* device = DeviceMenu();
    device->popup(QPoint(10, 10));
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return device->isVisible(); }));
    // The item under the pointer (offscreen menus take no synthetic moves).
    device->setActiveAction(ui::FindMenuItem(*device, kDisconnect));
    // kDisconnect has no entry in kStrings. The prompt must then be empty and not keep the idle
    // text.
    EXPECT_EQ(frame.PromptPane()->text(), QString());
    device->setActiveAction(ui::FindMenuItem(*device, kConnect));
    ASSERT_TRUE(nlx_test::PumpUntil(
        [&] { return frame.PromptPane()->text() == QStringLiteral("Connect to the device"); }));
    device->hide();
    EXPECT_EQ(frame.PromptPane()->text(), QStringLiteral("Press F1 for help"));
}

TEST_F(FrameTest, AcceleratorsWorkFromDockedPanesButNotUnderAModalDialog) {
    // The focus goes to an edit in the docked pane, so the keys start outside the frame's central
    // area.
    paneEdit->setFocus();
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return paneEdit->hasFocus(); }));
    QTest::keyClick(paneEdit, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(log, (std::vector<std::string>{"first:" + std::to_string(kConnect),
                                             "second:" + std::to_string(kConnect)}));
    EXPECT_TRUE(paneEdit->text().isEmpty());
    log.clear();
    QTest::keyClick(paneEdit, Qt::Key_F6);
    QTest::keyClick(paneEdit, Qt::Key_5, Qt::ControlModifier | Qt::AltModifier);
    // No recorder takes these two commands, so all three are asked before the frame's own handler
    // runs.
    EXPECT_EQ(log, (std::vector<std::string>{
                       "first:" + std::to_string(kNextPane), "second:" + std::to_string(kNextPane),
                       "third:" + std::to_string(kNextPane), "frame:next",
                       "first:" + std::to_string(kPreset5), "second:" + std::to_string(kPreset5),
                       "third:" + std::to_string(kPreset5), "frame:preset5"}));

    log.clear();
    const ui::ControlTemplate controls[] = {{1001, ui::ControlKind::Edit, L"", 0, 0, 0}};
    ui::Dialog dialog({L"Modal", controls}, &frame);
    // Runs inside DoModal. The frame would turn the same key into kConnect, but while the dialog
    // is modal nothing may reach the log. EndDialog is needed or DoModal would not return.
    QTimer::singleShot(0, [&] {
        nlx_test::PumpUntil([&] { return dialog.isVisible(); });
        QTest::keyClick(dialog.GetControl(1001), Qt::Key_O, Qt::ControlModifier);
        dialog.EndDialog(NLX_IDCANCEL);
    });
    dialog.DoModal();
    EXPECT_TRUE(log.empty());
}

TEST_F(FrameTest, IndicatorsKeepTheirWidth) {
    // The width of 60 is fixed when the pane is made, and the longer text set next must not
    // stretch it.
    QLabel* pane = frame.AddIndicator(59137, 60, L"CAP");
    frame.SetIndicatorText(59137, L"A much longer indicator text");
    nlx_test::Pump();
    EXPECT_EQ(pane->width(), 60);
    EXPECT_EQ(pane->text(), QStringLiteral("A much longer indicator text"));

    // The icon stands before the text, which stays.
    QPixmap red(16, 16);
    red.fill(Qt::red);
    frame.SetIndicatorIcon(59137, QIcon(red));
    frame.SetIndicatorText(59137, L"ON");
    // The icon is a child label of its own, which is how the pane can keep its text beside it.
    const auto* icon = pane->findChild<QLabel*>(QStringLiteral("icon"));
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->pixmap().isNull());
    EXPECT_EQ(pane->text(), QStringLiteral("ON"));
    // The indent must be at least the icon's 16 pixels, or the text would run under it.
    EXPECT_GE(pane->indent(), 16);
}

TEST_F(FrameTest, AMenuOpensByItsMnemonic) {
    // The letter is matched without regard to case: v finds the V of View. A letter that no menu
    // has gives false.
    EXPECT_TRUE(frame.OpenMenuByMnemonic(QLatin1Char('v')));
    EXPECT_EQ(frame.menuBar()->activeAction(), frame.menuBar()->actions().at(1));
    EXPECT_FALSE(frame.OpenMenuByMnemonic(QLatin1Char('z')));
}

}  // namespace

namespace {

// HoldsData returning true is what makes this document answer the file commands; the plain
// Document at the end of the test declines them.
class DataDocument : public ui::Document {
  public:
    std::vector<std::wstring> saved;

  protected:
    bool HoldsData() const override { return true; }
    std::wstring DefaultExtension() const override { return L"xml"; }
    // Notes the path as the framework passes it, after the extension has been added, and then lets
    // the base class do its work.
    bool OnSaveDocument(const std::wstring& path) override {
        saved.push_back(path);
        return ui::Document::OnSaveDocument(path);
    }
};

TEST(Document, FileCommandsReachADocumentThatHoldsData) {
    // The answers are used in order: the first for Save, the second for Open.
    nlx_test::ScriptedFileDialogs dialogs;
    dialogs.Choose(L"/data/layout");
    dialogs.Choose(L"/data/other.xml");
    DataDocument document;
    ui::Frame frame;
    frame.SetCommandRoute({&document});
    document.SetModifiedFlag();
    // The document has no path yet, so Save asks for one. The answer has no extension and gets xml
    // from DefaultExtension. Saving also clears the modified flag.
    EXPECT_TRUE(frame.Command(ui::kFileSave));
    EXPECT_EQ(document.GetPathName(), L"/data/layout.xml");
    EXPECT_FALSE(document.IsModified());
    EXPECT_TRUE(frame.Command(ui::kFileSave));  // no dialog with a name
    EXPECT_TRUE(frame.Command(ui::kFileOpen));
    EXPECT_EQ(document.GetPathName(), L"/data/other.xml");
    EXPECT_EQ(document.saved,
              (std::vector<std::wstring>{L"/data/layout.xml", L"/data/layout.xml"}));
    // Three commands but two dialogs, because the second Save uses the path it already has.
    EXPECT_EQ(dialogs.Shown().size(), 2u);
    EXPECT_TRUE(dialogs.Shown()[0].save);

    // A document without data leaves the commands to others.
    ui::Document controller;
    // False tells the route that the command was not taken, so the next target can be asked.
    EXPECT_FALSE(controller.OnCmdMsg(ui::kFileNew, nullptr));
}

// Dropped files of the frame's extension reach the handler; others, and
// any drop without a handler, are not taken.
TEST(FrameDrop, FilesOfTheExtensionReachTheHandler) {
    // The using lines make the protected event handlers public, so the test can call them directly
    // without a real drag.
    struct DropFrame : ui::Frame {
        using ui::Frame::dragEnterEvent;
        using ui::Frame::dropEvent;
    } frame;
    // One local file that matches, one with another extension, and one with the right extension
    // that is not a local file.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a grid.kvxdisplay")),
                  QUrl::fromLocalFile(QStringLiteral("/tmp/notes.txt")),
                  QUrl(QStringLiteral("https://example.invalid/b.kvxdisplay"))});
    const auto drop = [&] {
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Both events start out ignored, so an accepted one was accepted by the frame. Entering
        // and dropping must agree, or the pointer would promise something the drop does not keep.
        enter.ignore();
        frame.dragEnterEvent(&enter);
        QDropEvent event(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        event.ignore();
        frame.dropEvent(&event);
        EXPECT_EQ(enter.isAccepted(), event.isAccepted());
        return event.isAccepted();
    };
    EXPECT_FALSE(frame.acceptDrops());
    std::vector<std::wstring> opened;
    // Setting a handler is also what turns on acceptDrops, which is false before.
    frame.SetFileDropHandler(L".kvxdisplay",
                             [&](const std::wstring& path) { opened.push_back(path); });
    EXPECT_TRUE(frame.acceptDrops());
    // One matching file is enough for the drop to be taken; the other two are left out and do not
    // spoil it.
    EXPECT_TRUE(drop());
    EXPECT_EQ(opened, std::vector<std::wstring>{L"/tmp/a grid.kvxdisplay"});
    // With no matching file left, the whole drop is refused and the handler is not called.
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/notes.txt"))});
    opened.clear();
    EXPECT_FALSE(drop());
    EXPECT_TRUE(opened.empty());
}

}  // namespace
