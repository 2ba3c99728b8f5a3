// The manager's main frame over the real model in multi-device mode: the
// Scripts submenu refilled from the script folder at each opening, closing
// with the model's application sinks and the stored placement, the Device
// Log pane with Ctrl+E, the prompts, the routing between the list and the
// log pane, and the tool bar's buttons dialog.

#include "manager/MainFrame.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTreeView>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/SettingsProfile.h"
#include "core/SettingsQuendrel.h"
#include "core/UIServices.h"
#include "manager/Resources.h"
#include "manager/VostraneDoc.h"
#include "manager/VostraneStrings.h"
#include "manager/VostraneView.h"
#include "manager/core/CameraSimulator.h"
#include "platform/ui/Lists.h"
#include "platform/ui/ToolBar.h"
#include "protocols/Protocols.h"
#include "quendrel/shell/ModelController.h"
#include "quendrel/shell/ModelEvent.h"
#include "quendrel/uiframework/LogDialog.h"
#include "shell/ModelTestSupport.h"
#include "support/gui/GuiTest.h"
#include "support/gui/RunModal.h"

namespace {

using namespace vostrane;

// Refuses the close request when told to; records the kinds it saw.
class CloseSink : public NLX_QuendrelModelAttachment {
  public:
    NLX_Status OnApplicationEvent(NLX_ModelApplicationEvent& event) override {
        kinds.push_back(event.kind);
        if (event.kind == NLX_APPLICATION_MAY_CLOSE)
            event.veto = veto;
        return NLX_STATUS_OK;
    }
    bool veto = false;
    std::vector<int32_t> kinds;
};

class MainFrameTest : public nlx_test::ModelTest {
  protected:
    MainFrameTest() : profile(L"KVX", L"Vostrane", config.Path()), settings(&profile) {
        NLX_RegisterAllProtocols();
        NLX_RegisterStringTable(NLX_VostraneProgramStringTable());
        log.SetOptions(NLX_LOG_OPTION_MEMORY_LIST, false);
        model->SetMultiDevice(1);
        controller.SetModel(model.get());
        document = std::make_unique<CVostraneDoc>(*model, controller);
        frame = std::make_unique<CMainFrame>(settings, *model, controller, *document, app);
        frame->resize(1000, 600);
    }
    ~MainFrameTest() override {
        frame.reset();
        document.reset();
        NLX_RegisterStringTable({});
    }
    std::filesystem::path ScriptFolder() {
        const std::filesystem::path folder = data.Path() / "KVX" / "BurnInScripts";
        std::filesystem::create_directories(folder);
        return folder;
    }
    void AddScript(const std::string& name) { std::ofstream(ScriptFolder() / name) << "wait 1\n"; }
    QMenu& ScriptsMenu() {
        QAction* stop = ui::FindMenuItem(*frame->menuBar(), kIdStopScripts);
        EXPECT_NE(stop, nullptr);
        return *qobject_cast<QMenu*>(stop->parent());
    }
    // The submenu as it shows when opened: its items after Stop Scripts and
    // the separator, with their enabled states.
    std::vector<std::pair<std::wstring, bool>> OpenScriptsMenu() {
        QMenu& menu = ScriptsMenu();
        Q_EMIT menu.aboutToShow();
        std::vector<std::pair<std::wstring, bool>> items;
        const QList<QAction*> actions = menu.actions();
        for (qsizetype i = 2; i < actions.size(); ++i)
            items.emplace_back(actions[i]->text().toStdWString(), actions[i]->isEnabled());
        Q_EMIT menu.aboutToHide();
        return items;
    }
    NLX_Camera* AddDevice() {
        auto device = std::make_unique<NLX_CameraSimulator>();
        NLX_Camera* raw = device.get();
        EXPECT_EQ(model->AddDevice(std::move(device)), NLX_STATUS_OK);
        frame->GetVostraneView()->OnUpdate();
        return raw;
    }
    std::wstring LogText() {
        return frame->GetLogPane()->GetLogDialog()->GetView()->toPlainText().toStdWString();
    }
    void DrainLog() {
        clock.Advance(NLX_LogDialog::kDrainDelay);
        nlx_test::Pump();
    }

    nlx_test::TempFolder config;
    NLX_SettingsProfile profile;
    NLX_SettingsQuendrel settings;
    nlx_test::ScriptedMessageBoxes boxes{NLX_IDOK};
    ui::CommandMap app;
    NLX_ModelController controller;
    std::unique_ptr<CVostraneDoc> document;
    std::unique_ptr<CMainFrame> frame;
};

// The model's re-reading stops the devices' scripts, and a device without
// one traces that it has none.
TEST_F(MainFrameTest, TheScriptsSubmenuListsTheScriptFilesEachTimeItOpens) {
    log.ExpectErrors();
    ScriptFolder();
    using Items = std::vector<std::pair<std::wstring, bool>>;
    EXPECT_EQ(OpenScriptsMenu(), (Items{{L"No Scripts Available", false}}));
    AddDevice();
    EXPECT_EQ(OpenScriptsMenu(), (Items{{L"No Scripts Available", false}}));

    AddScript("burn-in.txt");
    AddScript("readme.md");
    EXPECT_EQ(OpenScriptsMenu(), (Items{{L"burn-in", true}}));
    EXPECT_FALSE(log.Contains(L"No more scripts"));
    // a script added while the program runs shows at the next opening
    AddScript("cycle.v2.txt");
    EXPECT_EQ(OpenScriptsMenu(), (Items{{L"burn-in", true}, {L"cycle.v2", true}}));
    EXPECT_EQ(ui::MenuItemId(*ScriptsMenu().actions()[3]), kIdFirstScript + 1);
}

TEST_F(MainFrameTest, TheScriptsSubmenuStopsAtSixtyThreeScripts) {
    log.ExpectErrors();
    AddDevice();
    for (int count : {63, 64}) {
        for (int i = 0; i < count; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "s%02d.txt", i);
            AddScript(name);
        }
        const size_t before = log.Count(L"No more scripts can be populated on the scripts menu");
        const auto items = OpenScriptsMenu();
        ASSERT_EQ(items.size(), 63u) << count;
        EXPECT_EQ(items.front().first, L"s00");
        EXPECT_EQ(items.back().first, L"s62");
        EXPECT_EQ(ui::MenuItemId(*ScriptsMenu().actions().back()), kIdLastScript - 1);
        // the limit is checked after each insertion: 63 files already log it
        EXPECT_EQ(log.Count(L"No more scripts can be populated on the scripts menu"), before + 1);
    }
}

TEST_F(MainFrameTest, ASinkThatVetoesKeepsTheWindowOpen) {
    CloseSink sink;
    sink.veto = true;
    model->GetApplicationEventSource().AddSink(&sink);
    frame->show();
    EXPECT_FALSE(frame->close());
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(sink.kinds, (std::vector<int32_t>{NLX_APPLICATION_MAY_CLOSE}));
    EXPECT_EQ(frame->GetLogPane()->GetLogDialog()->GetModel(), model.get());
    EXPECT_EQ(settings.mainWnd.value, (NLX_Rect{-1, -1, -1, -1}));

    sink.veto = false;
    frame->setGeometry(40, 50, 900, 500);
    const QRect normal = frame->geometry();
    EXPECT_TRUE(frame->close());
    EXPECT_EQ(sink.kinds, (std::vector<int32_t>{0, 0, 1}));
    EXPECT_EQ(frame->GetLogPane()->GetLogDialog()->GetModel(), nullptr);
    model->GetApplicationEventSource().RemoveSink(&sink);

    // written and read back from the file
    ASSERT_EQ(settings.Save(), NLX_STATUS_OK);
    NLX_SettingsProfile stored(L"KVX", L"Vostrane", config.Path());
    ASSERT_EQ(stored.Open(), NLX_STATUS_OK);
    NLX_SettingsQuendrel read(&stored);
    ASSERT_EQ(read.Load(), NLX_STATUS_OK);
    EXPECT_EQ(read.mainWnd.value.left, normal.left());
    EXPECT_EQ(read.mainWnd.value.top, normal.top());
    EXPECT_EQ(read.mainWnd.value.right - read.mainWnd.value.left, normal.width());
    EXPECT_EQ(read.mainWnd.value.bottom - read.mainWnd.value.top, normal.height());
    EXPECT_EQ(read.mainWndMax.value, 0);
}

TEST_F(MainFrameTest, TheDeviceLogDocksAtTheBottomAndCtrlEEmptiesIt) {
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    CLogPane* pane = frame->GetLogPane();
    EXPECT_EQ(frame->dockWidgetArea(pane), Qt::BottomDockWidgetArea);
    EXPECT_GE(pane->height(), 100);
    EXPECT_EQ(pane->windowTitle(), QStringLiteral("Device Log"));
    EXPECT_EQ(pane->GetLogDialog()->GetToolBar(), nullptr);
    EXPECT_EQ(frame->GetToolBar()->windowTitle(), QStringLiteral("Standard"));

    NLX_LOG(NLX_LOG_INFO, L"Entry while running");
    DrainLog();
    EXPECT_NE(LogText().find(L"Entry while running"), std::wstring::npos);

    frame->GetVostraneView()->GetList()->setFocus();
    QTest::keyClick(frame->GetVostraneView()->GetList(), Qt::Key_E, Qt::ControlModifier);
    nlx_test::Pump();
    EXPECT_EQ(log.GetEntryCount(), 0u);
    EXPECT_EQ(LogText(), L"");
}

// The program shows the frame at its small default size and places it after.
TEST_F(MainFrameTest, TheDeviceLogTakesItsHeightWhenTheFrameIsPlacedAfterItsFirstShow) {
    CLogPane* pane = frame->GetLogPane();
    const int height = pane->HorzSize().height();
    frame->resize(220, 110);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    nlx_test::Pump();
    ASSERT_LT(pane->height(), height);
    frame->setGeometry(20, 40, 1000, 600);
    EXPECT_TRUE(nlx_test::PumpUntil([&] { return pane->height() == height; }))
        << pane->height() << " of " << height;
    // once given, the height is the user's to change
    frame->resizeDocks({pane}, {120}, Qt::Vertical);
    frame->resize(1000, 650);
    nlx_test::Pump();
    EXPECT_EQ(pane->height(), 120);
}

TEST_F(MainFrameTest, CommandsGoFirstToTheWindowWithTheFocus) {
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    AddDevice();
    AddDevice();
    NLX_LOG(NLX_LOG_INFO, L"Some text");
    DrainLog();
    QTreeView* list = frame->GetVostraneView()->GetList();
    NLX_LogEdit* logView = frame->GetLogPane()->GetLogDialog()->GetView();

    // Select All in the list selects the devices, in the log pane the text
    list->setFocus();
    EXPECT_TRUE(frame->Command(kIdSelectAll));
    EXPECT_EQ(model->GetSelection().size(), 2u);
    EXPECT_FALSE(logView->textCursor().hasSelection());
    model->SetSelection({});
    frame->GetVostraneView()->OnUpdate();
    logView->setFocus();
    EXPECT_TRUE(frame->Command(kIdSelectAll));
    EXPECT_TRUE(logView->textCursor().hasSelection());
    EXPECT_TRUE(model->GetSelection().empty());
    // a command only the other one takes still reaches it
    EXPECT_TRUE(frame->Command(kIdDeselectAll));
    ui::CommandUpdate refresh(kIdRefreshDevices);
    EXPECT_TRUE(frame->OnCmdMsg(kIdRefreshDevices, &refresh));
    EXPECT_TRUE(refresh.enabled.value_or(false));
    // F6 moves between the two
    QTest::keyClick(logView, Qt::Key_F6);
    EXPECT_TRUE(list->hasFocus());
}

TEST_F(MainFrameTest, PromptsComeFromTheManagersTable) {
    frame->OnMenuSelect(kIdRefreshDevices);
    EXPECT_EQ(frame->PromptPane()->text(),
              QStringLiteral("Refresh the information from the selected device(s)"));
    // every script item has the one prompt
    frame->OnMenuSelect(kIdFirstScript + 40);
    EXPECT_EQ(frame->PromptPane()->text(), QStringLiteral("Run this script"));
    // the framework's text under the same id is not the manager's
    frame->OnMenuSelect(kIdAddDevice);
    EXPECT_EQ(frame->PromptPane()->text(),
              QStringLiteral("Find devices at the addresses entered and add them to the list"));
    EXPECT_EQ(frame->GetToolBar()->Button(kIdAddDevice)->toolTip(), QStringLiteral("Add Device"));
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("KVX Vostrane"));
}

TEST_F(MainFrameTest, TheButtonsDialogShowsAndHidesToolBarButtons) {
    ui::ToolBar& bar = *frame->GetToolBar();
    ASSERT_TRUE(bar.Button(kIdPaste)->isVisible());
    nlx_test::RunModal([&] { frame->Command(kIdCustomizeToolBars); }, {[](QWidget& modal) {
                           auto& dialog = dynamic_cast<ui::Dialog&>(modal);
                           auto* list =
                               dialog.Control<ui::CheckListBox>(NLX_ToolBarButtonsDialog::kButtons);
                           ASSERT_EQ(list->count(), 6);
                           EXPECT_EQ(list->item(3)->text(), QStringLiteral("Paste"));
                           for (int i = 0; i < list->count(); ++i) EXPECT_EQ(list->GetCheck(i), 1);
                           list->SetCheck(3, 0);
                           nlx_test::ClickControl(dialog, NLX_IDOK);
                       }});
    EXPECT_FALSE(bar.Button(kIdPaste)->isVisible());
    EXPECT_TRUE(bar.Button(kIdAddDevice)->isVisible());
}

}  // namespace
