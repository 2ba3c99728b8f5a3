#include <QApplication>
#include <QContextMenuEvent>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

#include "EditorTest.h"
#include "core/Clock.h"
#include "core/SettingsProfile.h"
#include "core/SettingsQuendrel.h"
#include "core/UIServices.h"
#include "platform/ui/Menus.h"
#include "quendrel/dialogs/tasks/EditIdleConditionDialog.h"
#include "quendrel/dialogs/tasks/EditTriggersDialog.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "support/gui/RunModal.h"

namespace {

using Triggers = NLX_EditTriggersDialog;

// A set whose entries hold triggers of the kinds, with default ids
// Trigger_0, Trigger_1, ...
NLX_DevicePropertiesTriggerSet MakeSet(std::vector<int32_t> kinds) {
    NLX_DevicePropertiesTriggerSet set;
    set.SetName(L"Set A");
    for (int32_t kind : kinds) EXPECT_EQ(set.AddTrigger(kind, nullptr), NLX_STATUS_OK);
    return set;
}

std::wstring Title(QWidget& modal) {
    return modal.windowTitle().toStdWString();
}

class TriggerSetEditorTest : public nlx_test::EditorTest {
  protected:
    void OpenSet(const NLX_DevicePropertiesTriggerSet& set) {
        editor.SetTriggerSet(nullptr, set);
        Open(editor);
    }
    static ui::ReportList& ListOf(ui::Window& window) {
        return *window.Control<ui::ReportList>(Triggers::kList);
    }
    ui::ReportList& List() { return ListOf(editor); }
    std::vector<std::wstring> Names() {
        std::vector<std::wstring> names;
        for (int i = 0; i < List().GetItemCount(); ++i) names.push_back(List().GetItemText(i, 0));
        return names;
    }
    // Adds a trigger through Add Trigger's menu item and its editor's OK.
    static void AddThroughMenu(TriggerSetEditorTest& test, ui::Window& window, int item) {
        test.ChooseFromNextPopup(item);
        nlx_test::RunModal([&] { nlx_test::ClickControl(window, Triggers::kAdd); },
                           {[](QWidget& modal) {
                               nlx_test::ClickControl(static_cast<ui::Window&>(modal), NLX_IDOK);
                           }});
    }

    NLX_TestClock clock{1767225600000 + 9 * 3600000LL + 1234567};
    nlx_test::LogCapture log;
    NLX_EditTriggersWnd editor;
};

TEST_F(TriggerSetEditorTest, ADetectorTriggerIsListedAndDeletedButNotEdited) {
    OpenSet(MakeSet({NLX_TRIGGER_DETECTOR}));
    EXPECT_EQ(ListOf(editor).GetColumnCount(), 2);
    EXPECT_EQ(nlx_test::ReadText(editor, Triggers::kName), L"Set A");
    ASSERT_EQ(Names(), (std::vector<std::wstring>{L"Trigger 1"}));
    EXPECT_EQ(List().GetItemText(0, 1),
              L"When an analytics event happens: <No Event Matching Criteria Selected>");
    EXPECT_TRUE(List().IsSelected(0));
    EXPECT_TRUE(editor.IsControlEnabled(Triggers::kEdit));
    // No editor opens: RunModal fails a dialog it has no steps for.
    nlx_test::RunModal([&] { nlx_test::ClickControl(editor, Triggers::kEdit); }, {});
    ASSERT_TRUE(nlx_test::ClickControl(editor, Triggers::kDelete));
    EXPECT_EQ(List().GetItemCount(), 0);
    EXPECT_EQ(editor.GetTriggerSet().GetCount(), 0u);
    EXPECT_FALSE(editor.IsControlEnabled(Triggers::kEdit));
    EXPECT_FALSE(editor.IsControlEnabled(Triggers::kDelete));
}

TEST_F(TriggerSetEditorTest, ANewTriggerTakesTheFreedDefaultId) {
    OpenSet(MakeSet({NLX_TRIGGER_PRESET, NLX_TRIGGER_IDLE_STATE, NLX_TRIGGER_PRESET}));
    const std::wstring freed = editor.GetTriggerSet().GetIdAt(1);
    List().SelectItem(0, false);
    List().setCurrentItem(List().topLevelItem(1));
    ASSERT_TRUE(nlx_test::ClickControl(editor, Triggers::kDelete));
    EXPECT_EQ(Names().size(), 2u);
    AddThroughMenu(*this, editor, 2);
    EXPECT_EQ(offered, (std::vector<std::wstring>{L"&Schedule...", L"&Idle/Non-Idle State...",
                                                  L"&Preset..."}));
    const NLX_DevicePropertiesTriggerSet& set = editor.GetTriggerSet();
    ASSERT_EQ(set.GetCount(), 3u);
    EXPECT_EQ(set.GetIdAt(2), freed);
    EXPECT_EQ(set.GetItem(2)->GetTrigger()->GetType(), NLX_TRIGGER_PRESET);
    // The preset editor starts at preset 1 with two seconds.
    EXPECT_EQ(List().GetItemText(2, 1), L"2 seconds after going to preset 1");
    EXPECT_TRUE(List().IsSelected(2));
}

TEST_F(TriggerSetEditorTest, AnEditedTriggerShowsItsNewDescription) {
    OpenSet(MakeSet({NLX_TRIGGER_IDLE_STATE}));
    log.ExpectErrors();  // the new trigger's delay count 0 is refused again
    nlx_test::RunModal([&] { nlx_test::ClickControl(editor, Triggers::kEdit); },
                       {[](QWidget& modal) {
                           auto& window = static_cast<ui::Window&>(modal);
                           EXPECT_EQ(Title(modal), L"Edit Idle Trigger");
                           nlx_test::SelectItem(window, NLX_EditIdleTriggerDialog::kState, 1);
                           nlx_test::ClickControl(window, NLX_IDOK);
                       }});
    EXPECT_EQ(List().GetItemText(0, 1), L"After becoming non-idle");
    EXPECT_EQ(List().topLevelItem(0)->toolTip(1), QStringLiteral("After becoming non-idle"));
}

TEST_F(TriggerSetEditorTest, DeletingTheLastItemSelectsTheNewLast) {
    OpenSet(MakeSet({NLX_TRIGGER_PRESET, NLX_TRIGGER_PRESET, NLX_TRIGGER_PRESET}));
    List().setCurrentItem(List().topLevelItem(2));
    // The first deletion through the list's context menu, from the keyboard.
    ChooseFromNextPopup(1);
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(0, 0),
                              List().mapToGlobal(QPoint(0, 0)));
    QApplication::sendEvent(&List(), &menuKey);
    EXPECT_EQ(offered, (std::vector<std::wstring>{L"&Edit Trigger...", L"&Delete"}));
    EXPECT_EQ(Names(), (std::vector<std::wstring>{L"Trigger 1", L"Trigger 2"}));
    EXPECT_TRUE(List().IsSelected(1));
    EXPECT_TRUE(editor.IsControlEnabled(Triggers::kDelete));
    ASSERT_TRUE(nlx_test::ClickControl(editor, Triggers::kDelete));
    ASSERT_TRUE(nlx_test::ClickControl(editor, Triggers::kDelete));
    EXPECT_EQ(List().GetItemCount(), 0);
    EXPECT_FALSE(editor.IsControlEnabled(Triggers::kDelete));
    log.ExpectErrors();  // Edit Trigger without an entry traces 201
    editor.MenuCommands().OnCmdMsg(Triggers::kEditTrigger, nullptr);
    editor.MenuCommands().OnCmdMsg(Triggers::kDeleteTrigger, nullptr);
    EXPECT_EQ(editor.GetTriggerSet().GetCount(), 0u);
}

// The name column takes at most a quarter of the list, and a fifth at least
// while the list is empty; the description has the rest.
TEST_F(TriggerSetEditorTest, TheColumnsShareTheListsWidth) {
    NLX_DevicePropertiesTriggerSet set = MakeSet({NLX_TRIGGER_PRESET});
    set.GetItem(0)->SetName(std::wstring(120, L'N'));
    OpenSet(set);
    editor.resize(700, 400);
    const int width = List().contentsRect().width();
    EXPECT_EQ(List().columnWidth(0), width / 4);
    EXPECT_EQ(List().columnWidth(0) + List().columnWidth(1), width);
    ASSERT_TRUE(nlx_test::ClickControl(editor, Triggers::kDelete));
    editor.resize(720, 400);
    const int wider = List().contentsRect().width();
    EXPECT_GE(List().columnWidth(0), wider / 5);
    EXPECT_LE(List().columnWidth(0), wider / 4);
    EXPECT_EQ(List().columnWidth(0) + List().columnWidth(1), wider);
}

TEST_F(TriggerSetEditorTest, OkWithNothingLeftGivesAnEmptySet) {
    OpenSet(MakeSet({NLX_TRIGGER_SCHEDULE}));
    ASSERT_TRUE(nlx_test::ClickControl(editor, Triggers::kDelete));
    editor.Control<QLineEdit>(Triggers::kName)->clear();
    ASSERT_TRUE(nlx_test::ClickControl(editor, NLX_IDOK));
    NLX_DevicePropertiesTriggerSet set = editor.GetTriggerSet();
    EXPECT_EQ(set.GetName(), L"");
    EXPECT_EQ(set.GetCount(), 0u);
    std::wstring text;
    set.Describe(text);
    EXPECT_EQ(text, L"<no triggers>");
}

// The schedule editor opens at once; cancelled, it leaves the set empty and
// the dialog open, and a preset trigger then ends the dialog with OK.
TEST_F(TriggerSetEditorTest, AddFirstTriggerModeEndsWithTheFirstTrigger) {
    log.ExpectErrors();  // a new schedule has no recurrence yet
    NLX_EditTriggersWnd modal;
    modal.SetTriggerSet(nullptr, MakeSet({}));
    modal.SetTemplateTrigger(NLX_DevicePropertiesTrigger());
    bool scheduleCancelled = false;
    bool emptyAfterwards = false;
    std::wstring startShown;
    // The dialogs are told apart by their captions, whatever order the
    // watcher sees them in.
    const nlx_test::ModalSteps answer = [&](QWidget& dialog) {
        auto& window = static_cast<ui::Window&>(dialog);
        if (Title(dialog) == L"Edit Schedule") {
            startShown = window.Control<QDateTimeEdit>(1008)->text().toStdWString();
            scheduleCancelled = true;
            nlx_test::ClickControl(window, NLX_IDCANCEL);
        } else if (Title(dialog) == L"Edit Task Trigger Set") {
            ASSERT_TRUE(nlx_test::PumpUntil([&] { return scheduleCancelled; }));
            ASSERT_TRUE(
                nlx_test::PumpUntil([&] { return QApplication::activeModalWidget() == &dialog; }));
            emptyAfterwards = dialog.isVisible() && ListOf(window).GetItemCount() == 0;
            ChooseFromNextPopup(2);
            nlx_test::ClickControl(window, Triggers::kAdd);
        } else if (Title(dialog) == L"Edit Preset Trigger") {
            nlx_test::ClickControl(window, NLX_IDOK);
        }
    };
    EXPECT_EQ(nlx_test::RunModal(modal, {answer, answer, answer}), NLX_IDOK);
    EXPECT_TRUE(emptyAfterwards);
    // A new schedule starts at the full hour.
    EXPECT_EQ(startShown, L"09:00:00");
    const NLX_DevicePropertiesTriggerSet& set = modal.GetTriggerSet();
    ASSERT_EQ(set.GetCount(), 1u);
    EXPECT_EQ(set.GetItem(0)->GetTrigger()->GetType(), NLX_TRIGGER_PRESET);
}

TEST_F(TriggerSetEditorTest, TheDialogReopensWhereItWasLeft) {
    nlx_test::TempFolder config;
    const QRect placed(140, 110, 620, 380);
    {
        NLX_SettingsProfile profile(L"KVX", L"Quendrel", config.Path());
        NLX_SettingsQuendrel settings(&profile);
        NLX_SettingsQuendrel::SetInstance(&settings);
        NLX_EditTriggersWnd first;
        first.SetTriggerSet(nullptr, MakeSet({NLX_TRIGGER_PRESET}));
        nlx_test::RunModal(first, {[&](QWidget& dialog) {
                               dialog.setGeometry(placed);
                               nlx_test::ClickControl(static_cast<ui::Window&>(dialog),
                                                      NLX_IDCANCEL);
                           }});
        EXPECT_EQ(settings.Save(), NLX_STATUS_OK);
        NLX_SettingsQuendrel::SetInstance(nullptr);
    }
    NLX_SettingsProfile profile(L"KVX", L"Quendrel", config.Path());
    ASSERT_EQ(profile.Open(), NLX_STATUS_OK);
    NLX_SettingsQuendrel settings(&profile);
    ASSERT_EQ(settings.Load(), NLX_STATUS_OK);
    NLX_SettingsQuendrel::SetInstance(&settings);
    NLX_EditTriggersWnd second;
    second.SetTriggerSet(nullptr, MakeSet({NLX_TRIGGER_PRESET}));
    QRect shown;
    int firstColumn = 0;
    nlx_test::RunModal(second, {[&](QWidget& dialog) {
                           shown = dialog.geometry();
                           firstColumn = ListOf(static_cast<ui::Window&>(dialog)).columnWidth(0);
                           nlx_test::ClickControl(static_cast<ui::Window&>(dialog), NLX_IDCANCEL);
                       }});
    NLX_SettingsQuendrel::SetInstance(nullptr);
    EXPECT_EQ(shown, placed);
    EXPECT_GT(firstColumn, 0);
}

}  // namespace
