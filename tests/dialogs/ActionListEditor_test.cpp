/*
 * Drives the camera action list editor through its real controls and checks both the rows it shows
 * and the action list behind them. The fixture opens the editor over a camera, queues a choice for
 * the add menu, and presses buttons inside RunModal, whose steps answer the dialogs in the order
 * they open. A step for a nested dialog therefore follows the step of the dialog that opens it.
 * Preset and tour numbers are stored from 0 but shown and typed from 1, so the tests check both
 * forms.
 */
#include <QLineEdit>
#include <QListWidget>
#include <memory>
#include <string>
#include <vector>

#include "EditorTest.h"
#include "camera/Camera.h"
#include "camera/CameraParameters.h"
#include "comms/User.h"
#include "core/SettingsProfile.h"
#include "core/SettingsQuendrel.h"
#include "deviceprops/CameraActionSendEmail.h"
#include "deviceprops/CameraActionVideoProcessor.h"
#include "quendrel/dialogs/tasks/EditActionListDialog.h"
#include "quendrel/dialogs/tasks/EditVideoProcessorParamsDialog.h"
#include "quendrel/dialogs/tasks/EditVideoProcessorSourceDialog.h"
#include "quendrel/shell/EnterTextDialog.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "support/gui/RunModal.h"

namespace {

using ActionList = NLX_EditActionListDialog;
using Prompt = NLX_EnterTextDialog;

// The cast is unchecked, so the widget passed in must really be a ui::Window.
ui::Window& AsWindow(QWidget& dialog) {
    return static_cast<ui::Window&>(dialog);
}

std::wstring Title(QWidget& dialog) {
    return dialog.windowTitle().toStdWString();
}

// Types the number into the prompt and presses OK.
nlx_test::ModalSteps EnterNumber(const QString& number) {
    // The number is captured by value because the step runs later, after this function has
    // returned.
    return [number](QWidget& dialog) {
        ui::Window& window = AsWindow(dialog);
        // The prompt opens with a number already in it, so it is emptied to leave just the typed
        // digits.
        window.Control<QLineEdit>(Prompt::kText)->clear();
        nlx_test::TypeInto(window, Prompt::kText, number);
        nlx_test::ClickControl(window, NLX_IDOK);
    };
}

// Whether the prompt's OK takes the number.
bool Accepts(ui::Window& prompt, int32_t number) {
    // Reads whether OK is enabled without pressing it, so one open prompt can be tried with
    // several numbers. The last number tried stays in the field.
    prompt.Control<QLineEdit>(Prompt::kText)->clear();
    nlx_test::TypeInto(prompt, Prompt::kText, QString::number(number));
    return prompt.IsControlEnabled(NLX_IDOK);
}

// Serves as a whole step, or is called at once as Cancel()(dialog) to close a dialog after other
// checks.
nlx_test::ModalSteps Cancel() {
    return [](QWidget& dialog) { nlx_test::ClickControl(AsWindow(dialog), NLX_IDCANCEL); };
}

class ActionListEditorTest : public nlx_test::EditorTest {
  protected:
    // The editor is given its camera and actions before it opens. It receives a plain pointer, so
    // the fixture keeps the camera alive.
    void OpenList(const NLX_CameraActionList& actions, int32_t model = 25) {
        camera = Camera(model);
        editor.SetActionList(camera.get(), L"Camera Action List 1", actions);
        Open(editor);
    }
    QListWidget& List() { return *editor.Control<QListWidget>(ActionList::kList); }
    std::vector<std::wstring> Texts() {
        std::vector<std::wstring> texts;
        for (int i = 0; i < List().count(); ++i)
            texts.push_back(List().item(i)->text().toStdWString());
        return texts;
    }
    void Select(int row) { nlx_test::SelectItem(editor, ActionList::kList, row); }
    // Picks the Add Action menu's item (0-based) and answers the dialogs it
    // opens.
    void AddThroughMenu(int item, std::vector<nlx_test::ModalSteps> steps = {}) {
        // The choice is queued before the click because the menu pops up while the click is being
        // handled.
        ChooseFromNextPopup(item);
        nlx_test::RunModal([&] { nlx_test::ClickControl(editor, ActionList::kAdd); },
                           std::move(steps));
    }
    // Acts on the current row, so select the wanted one first.
    void Edit(std::vector<nlx_test::ModalSteps> steps) {
        nlx_test::RunModal([&] { nlx_test::ClickControl(editor, ActionList::kEdit); },
                           std::move(steps));
    }
    bool CanEdit() { return editor.IsControlEnabled(ActionList::kEdit); }
    bool CanDelete() { return editor.IsControlEnabled(ActionList::kDelete); }

    // Takes stored indexes, one below the shown numbers: 4 appears as "Go to preset 5". Append
    // takes over each action, and a refused one fails the test here rather than in a later
    // comparison.
    static NLX_CameraActionList Presets(std::vector<uint32_t> indexes) {
        NLX_CameraActionList list;
        for (uint32_t index : indexes) {
            auto action = std::make_unique<NLX_CameraActionGotoPreset>();
            action->SetSetting(index);
            EXPECT_EQ(list.Append(std::move(action)), NLX_STATUS_OK);
        }
        return list;
    }

    // Members are destroyed in reverse order: the editor goes before the camera it points to, and
    // the log goes last.
    nlx_test::LogCapture log;
    std::unique_ptr<NLX_Camera> camera;
    NLX_EditActionListWnd editor;
};

TEST_F(ActionListEditorTest, EditAndDeleteFollowTheSelectedActionsKind) {
    OpenList({});
    EXPECT_EQ(nlx_test::ReadText(editor, ActionList::kName), L"Camera Action List 1");
    EXPECT_FALSE(CanEdit());
    EXPECT_FALSE(CanDelete());
    // Item 2 stops all tours. It has nothing to ask, so no steps are passed, and for the same
    // reason Edit stays disabled on its row.
    AddThroughMenu(2);
    EXPECT_EQ(offered, (std::vector<std::wstring>{
                           L"Go To &Preset...", L"Start &Tour...", L"Stop All T&ours",
                           L"Set &White Balance...", L"Set &Exposure...",
                           L"Set &Video Processor Parameters...", L"&Initialize PTZ Positioning"}));
    EXPECT_EQ(Texts(), (std::vector<std::wstring>{L"Stop all tours"}));
    // A newly added action becomes the current row, so the button states below refer to it.
    EXPECT_EQ(List().currentRow(), 0);
    EXPECT_FALSE(CanEdit());
    EXPECT_TRUE(CanDelete());
    AddThroughMenu(6);
    EXPECT_EQ(List().currentRow(), 1);
    EXPECT_TRUE(CanEdit());
    // Going back to the first row must disable Edit again, which shows the state follows the
    // selection and not just the last addition.
    Select(0);
    EXPECT_FALSE(CanEdit());
    // The items are small-icon high.
    EXPECT_EQ(List().item(1)->sizeHint().height(),
              QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize));

    ASSERT_TRUE(nlx_test::ClickControl(editor, NLX_IDOK));
    EXPECT_EQ(editor.GetActionList().GetCount(), 2u);
    EXPECT_EQ(editor.GetActionList().GetActions()[1]->GetType(), NLX_CAMERA_ACTION_INITIALIZE_PTZ);
}

// The prompt allows at least 1 to 64, or up to the camera's preset count.
TEST_F(ActionListEditorTest, PresetNumbersReachTheCamerasPresetCount) {
    // The limit is the larger of 64 and the preset count. With 80 presets, 80 passes and 81 is
    // refused; with 20, 64 passes and 65 is refused.
    const struct {
        int32_t presets;
        int32_t highest;
    } cases[] = {{80, 80}, {20, 64}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.presets);
        NLX_EditActionListWnd list;
        auto device = Camera(25);
        device->GetPresets().count = c.presets;
        list.SetActionList(device.get(), L"A", {});
        // Both flags start at the opposite of the expected result, so the checks fail if the step
        // never runs.
        bool highestAccepted = false;
        bool aboveAccepted = true;
        std::wstring caption, prompt;
        ChooseFromNextPopup(0);
        nlx_test::RunModal(
            [&] {
                Open(list);
                nlx_test::ClickControl(list, ActionList::kAdd);
            },
            {[&](QWidget& dialog) {
                ui::Window& window = AsWindow(dialog);
                caption = Title(dialog);
                prompt = nlx_test::ReadText(window, Prompt::kPrompt);
                EXPECT_EQ(nlx_test::ReadText(window, Prompt::kText), L"1");
                highestAccepted = Accepts(window, c.highest);
                aboveAccepted = Accepts(window, c.highest + 1);
                // Accepts left the refused number in the field; this step clears it before typing
                // 3 and pressing OK.
                EnterNumber(QStringLiteral("3"))(dialog);
            }});
        EXPECT_EQ(caption, L"Edit preset action");
        EXPECT_EQ(prompt, L"Enter a preset number between 1 and 64:");
        EXPECT_TRUE(highestAccepted);
        EXPECT_FALSE(aboveAccepted);
        // Stops the test here if nothing was added, since the next lines index the first action.
        ASSERT_EQ(list.GetActionList().GetCount(), 1u);
        const auto& added =
            static_cast<const NLX_CameraActionGotoPreset&>(*list.GetActionList().GetActions()[0]);
        // The typed 3 is stored as 2, while the row still reads 3.
        EXPECT_EQ(added.GetSetting(), 2u);
        EXPECT_EQ(list.Control<QListWidget>(ActionList::kList)->item(0)->text(),
                  QStringLiteral("Go to preset 3"));
    }
}

TEST_F(ActionListEditorTest, AnEditedItemKeepsItsPlaceAndACancelledOneItsText) {
    OpenList(Presets({0, 4, 9}));
    // Opening a filled list selects its first row.
    EXPECT_EQ(List().currentRow(), 0);
    Select(1);
    // The prompt starts from the action's own number: stored 4, shown as 5.
    Edit({[](QWidget& dialog) {
        EXPECT_EQ(nlx_test::ReadText(AsWindow(dialog), Prompt::kText), L"5");
        Cancel()(dialog);
    }});
    EXPECT_EQ(Texts(), (std::vector<std::wstring>{L"Go to preset 1", L"Go to preset 5",
                                                  L"Go to preset 10"}));
    // The edit replaces the action at row 1 in place: 7 is stored as 6, its neighbours stay and
    // the selection does not move.
    Edit({EnterNumber(QStringLiteral("7"))});
    EXPECT_EQ(Texts(), (std::vector<std::wstring>{L"Go to preset 1", L"Go to preset 7",
                                                  L"Go to preset 10"}));
    EXPECT_EQ(List().currentRow(), 1);
    const auto& edited =
        static_cast<const NLX_CameraActionGotoPreset&>(*editor.GetActionList().GetActions()[1]);
    EXPECT_EQ(edited.GetSetting(), 6u);
    // A double click edits too: a tour action asks within 1 to 8.
    AddThroughMenu(1, {[](QWidget& dialog) {
                       // The valid 8 is tried last, so the prompt is cancelled while OK is
                       // enabled. Still nothing may be added, as the count of 3 below checks.
                       EXPECT_FALSE(Accepts(AsWindow(dialog), 9));
                       EXPECT_TRUE(Accepts(AsWindow(dialog), 8));
                       Cancel()(dialog);
                   }});
    EXPECT_EQ(List().count(), 3);
    AddThroughMenu(1, {EnterNumber(QStringLiteral("8"))});
    ASSERT_EQ(List().count(), 4);
    nlx_test::RunModal(
        [&] {
            // The row is scrolled into view before its rectangle is taken, because the rectangle
            // is in viewport coordinates. The mouse events go to the viewport for the same reason,
            // with a plain click ahead of the double click as in real use.
            QListWidgetItem* item = List().item(3);
            List().scrollToItem(item);
            const QPoint point = List().visualItemRect(item).center();
            QTest::mouseClick(List().viewport(), Qt::LeftButton, {}, point);
            QTest::mouseDClick(List().viewport(), Qt::LeftButton, {}, point);
        },
        {[](QWidget& dialog) {
            EXPECT_EQ(Title(dialog), L"Edit tour action");
            EXPECT_EQ(nlx_test::ReadText(AsWindow(dialog), Prompt::kText), L"8");
            Cancel()(dialog);
        }});
    EXPECT_EQ(Texts().back(), L"Start tour 8");
}

// White balance and exposure actions start from the camera's current values;
// the exposure action sets only the mode until more is ticked.
TEST_F(ActionListEditorTest, NewBalanceAndExposureActionsStartFromTheCamera) {
    OpenList({});
    // The values are set after the list has opened, so the new actions must read the camera when
    // they are added, not when the editor is filled.
    camera->GetRedGain().readValue = 120;
    camera->GetBlueGain().readValue = 80;
    NLX_CameraParameters& parameters = *camera->GetCameraParameters();
    parameters.GetAxis(NLX_CameraParameters::kBrightness).position = 40;
    parameters.GetAxis(NLX_CameraParameters::kContrast).position = 9;
    std::vector<std::wstring> titles;
    // Accepts each dialog untouched, so what is stored is exactly what the dialog started from.
    const nlx_test::ModalSteps accept = [&](QWidget& dialog) {
        titles.push_back(Title(dialog));
        nlx_test::ClickControl(AsWindow(dialog), NLX_IDOK);
    };
    AddThroughMenu(3, {accept});
    AddThroughMenu(4, {accept});
    EXPECT_EQ(titles, (std::vector<std::wstring>{L"Edit White Balance Action",
                                                 L"Edit Exposure Control Action"}));
    ASSERT_EQ(editor.GetActionList().GetCount(), 2u);
    const auto& balance = static_cast<const NLX_CameraActionSetWhiteBalance&>(
        *editor.GetActionList().GetActions()[0]);
    EXPECT_EQ(balance.GetSetting().redGain, 120);
    EXPECT_EQ(balance.GetSetting().blueGain, 80);
    const auto& exposure =
        static_cast<const NLX_CameraActionSetExposure&>(*editor.GetActionList().GetActions()[1]);
    // Brightness and contrast are carried along from the camera, yet their flags stay off: the
    // flags hold the mode bit alone.
    EXPECT_EQ(exposure.GetSetting().flags, NLX_EXP_FLAG_MODE);
    EXPECT_EQ(exposure.GetSetting().brightness, 40);
    EXPECT_EQ(exposure.GetSetting().contrast, 9);
    EXPECT_EQ(List().currentRow(), 1);
}

// With rows 0 and 1, deleting row 1 moves the selection to row 0, so Delete can be pressed again.
// Deleting that one leaves no selection, and both buttons go off.
TEST_F(ActionListEditorTest, DeletingTheLastSelectsTheNewLast) {
    OpenList(Presets({0, 1}));
    Select(1);
    ASSERT_TRUE(nlx_test::ClickControl(editor, ActionList::kDelete));
    EXPECT_EQ(Texts(), (std::vector<std::wstring>{L"Go to preset 1"}));
    EXPECT_EQ(List().currentRow(), 0);
    EXPECT_TRUE(CanDelete());
    ASSERT_TRUE(nlx_test::ClickControl(editor, ActionList::kDelete));
    EXPECT_EQ(List().count(), 0);
    EXPECT_EQ(editor.GetActionList().GetCount(), 0u);
    EXPECT_FALSE(CanEdit());
    EXPECT_FALSE(CanDelete());
}

TEST_F(ActionListEditorTest, AnActionWithoutAnEditorIsReportedAndKept) {
    NLX_CameraActionList actions;
    // The add menu does not offer this kind, so the action is built directly and handed to the
    // editor.
    ASSERT_EQ(actions.Append(std::make_unique<NLX_CameraActionSendEmail>()), NLX_STATUS_OK);
    OpenList(actions);
    ASSERT_TRUE(CanEdit());
    // Called ahead of the press below, which logs an error.
    log.ExpectErrors();
    // No steps are given because no dialog opens: Edit is enabled for this action, but pressing it
    // just logs the unsupported type.
    Edit({});
    EXPECT_TRUE(log.Contains(L"Unsupported action type 8"));
    EXPECT_EQ(editor.GetActionList().GetCount(), 1u);
    EXPECT_EQ(List().count(), 1);
}

// The password typed into the source editor is kept only protected with
// the device GUID, and shown again when the action is edited.
TEST_F(ActionListEditorTest, AVideoProcessorPasswordIsKeptProtected) {
    using Params = NLX_EditVideoProcessorParamsDialog;
    using Source = NLX_EditVideoProcessorSourceDialog;
    OpenList({});
    // The click on kEditSource opens the source editor, which the next step answers; OK here is
    // pressed once that editor has closed.
    auto params = [](QWidget& dialog) {
        ui::Window& window = AsWindow(dialog);
        nlx_test::ClickControl(window, Params::kSetSource);
        Choose(window, Params::kSource, L"Network Feed");
        nlx_test::ClickControl(window, Params::kEditSource);
        nlx_test::ClickControl(window, NLX_IDOK);
    };
    auto source = [](QWidget& dialog) {
        ui::Window& window = AsWindow(dialog);
        nlx_test::ClickControl(window, Source::kSetPassword);
        window.Control<QLineEdit>(Source::kPassword)->clear();
        nlx_test::TypeInto(window, Source::kPassword, QStringLiteral("vpPass9"));
        nlx_test::ClickControl(window, NLX_IDOK);
    };
    AddThroughMenu(5, {params, source});
    ASSERT_EQ(editor.GetActionList().GetCount(), 1u);
    auto& action = static_cast<NLX_CameraActionSetVideoProcessorParams&>(
        *editor.GetActionList().GetActions()[0]);
    // A copy, so that it can be compared with the action's parameters after the second edit.
    const NLX_VideoProcessorChangeSetParams stored = action.GetParams();
    EXPECT_EQ(stored.sourceTargetId, L"N1");
    // Two checks are needed: an empty password would also differ from the typed one.
    EXPECT_FALSE(stored.source.password.empty());
    EXPECT_NE(stored.source.password, L"vpPass9");
    // The new action's stream follows its encoder, whose profile is P1.
    EXPECT_EQ(stored.encoderTargetId, L"S1");
    EXPECT_EQ(stored.streamTargetId, L"S1");
    // Decoding needs the GUID of the same camera the editor was opened with.
    NLX_CredentialsContext context;
    ASSERT_EQ(camera->GetDeviceGuid(context.guid), NLX_STATUS_OK);
    std::wstring clear;
    ASSERT_EQ(action.DecodeRtspPassword(clear, context), NLX_STATUS_OK);
    EXPECT_EQ(clear, L"vpPass9");
    // Wipes the decoded password as soon as it has been compared.
    NLX_SecureClearString(clear);

    std::wstring shown;
    // Both dialogs are cancelled, so this round may show the password but must leave the stored
    // form as it was.
    Edit({[](QWidget& dialog) {
              nlx_test::ClickControl(AsWindow(dialog), Params::kEditSource);
              Cancel()(dialog);
          },
          [&](QWidget& dialog) {
              shown = nlx_test::ReadText(AsWindow(dialog), Source::kPassword);
              Cancel()(dialog);
          }});
    EXPECT_EQ(shown, L"vpPass9");
    // The reference taken before this edit is used again, which relies on a cancelled edit leaving
    // the action object in place.
    EXPECT_EQ(action.GetParams().source.password, stored.source.password);
    // The clear password must not appear in any captured log entry either.
    for (const auto& entry : log.Entries())
        EXPECT_EQ(entry.text.find(L"vpPass9"), std::wstring::npos) << nlx_test::Narrow(entry.text);
}

TEST_F(ActionListEditorTest, TheDialogReopensWhereItWasLeft) {
    nlx_test::TempFolder config;
    const QRect placed(150, 120, 560, 340);
    {
        // The inner scope stands for a first run: its profile, settings and editor are gone before
        // the second run starts, so the position can come back only through the folder.
        NLX_SettingsProfile profile(L"KVX", L"Quendrel", config.Path());
        NLX_SettingsQuendrel settings(&profile);
        NLX_SettingsQuendrel::SetInstance(&settings);
        NLX_EditActionListWnd first;
        // The editor is opened here without a camera.
        first.SetActionList(nullptr, L"A", Presets({0}));
        nlx_test::RunModal(first, {[&](QWidget& dialog) {
                               dialog.setGeometry(placed);
                               Cancel()(dialog);
                           }});
        // Saved after the dialog has closed, so that the geometry it left is written.
        EXPECT_EQ(settings.Save(), NLX_STATUS_OK);
        // The instance points to a local object, so it is reset before that object goes out of
        // scope.
        NLX_SettingsQuendrel::SetInstance(nullptr);
    }
    NLX_SettingsProfile profile(L"KVX", L"Quendrel", config.Path());
    // The profile is opened before the settings load from it. Both assertions come before
    // SetInstance, so a failure here returns without leaving a pointer to a dead local.
    ASSERT_EQ(profile.Open(), NLX_STATUS_OK);
    NLX_SettingsQuendrel settings(&profile);
    ASSERT_EQ(settings.Load(), NLX_STATUS_OK);
    NLX_SettingsQuendrel::SetInstance(&settings);
    NLX_EditActionListWnd second;
    second.SetActionList(nullptr, L"A", Presets({0}));
    QRect shown;
    nlx_test::RunModal(second, {[&](QWidget& dialog) {
                           shown = dialog.geometry();
                           Cancel()(dialog);
                       }});
    NLX_SettingsQuendrel::SetInstance(nullptr);
    EXPECT_EQ(shown, placed);
}

}  // namespace
