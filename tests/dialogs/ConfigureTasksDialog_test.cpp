/*
 * Drives the task configuration dialog with simulated clicks, keys and menu choices, and checks
 * its rows, the editors it opens and what it writes back. The data goes from a fixture document
 * into the camera's behaviour group, from there through LoadTasks into rows that the dialog edits
 * on its own, and back into a group through StoreTasks. The fixture class holds the camera and a
 * shared dialog; cases that need a fresh or a refusing dialog build one on the same camera. Modal
 * editors are answered by step functions passed to RunModal, which tell windows apart by title or
 * by order. An empty list of steps stands for an action that must open nothing.
 */
#include <QContextMenuEvent>
#include <QDateTimeEdit>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPaintEngine>
#include <QPainter>
#include <memory>
#include <string>
#include <vector>

#include "EditorTest.h"
#include "camera/Camera.h"
#include "comms/User.h"
#include "core/Clock.h"
#include "core/SettingsProfile.h"
#include "core/SettingsQuendrel.h"
#include "deviceprops/CameraActionVideoProcessor.h"
#include "deviceprops/DevicePropertiesBehavior.h"
#include "quendrel/dialogs/tasks/ConfigureTasksDialog.h"
#include "quendrel/dialogs/tasks/EditActionListDialog.h"
#include "quendrel/dialogs/tasks/EditTriggersDialog.h"
#include "quendrel/dialogs/tasks/EditVideoProcessorParamsDialog.h"
#include "quendrel/dialogs/tasks/EditVideoProcessorSourceDialog.h"
#include "quendrel/shell/EnterTextDialog.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "support/gui/RunModal.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

namespace {

using Tasks = NLX_ConfigureTasksDialog;

// The cast is not checked at run time, so the widget must really be a ui::Window. The modals
// handed to the steps below are taken to be such windows.
ui::Window& AsWindow(QWidget& dialog) {
    return static_cast<ui::Window&>(dialog);
}

std::wstring Title(QWidget& dialog) {
    return dialog.windowTitle().toStdWString();
}

// Turns a group into text, so that two states can be compared as plain strings. The writer fills
// the local string through its address and is closed before the string is returned. A failed write
// is recorded, but the text is still returned, because EXPECT does not leave the function.
std::string WriteBehavior(NLX_DevicePropertiesBehavior& group) {
    NLX_XmlWriter writer;
    std::string out;
    writer.Open(&out, NLX_XML_FORM_BARE, L"");
    EXPECT_EQ(group.Write(writer), 0);
    writer.Close();
    return out;
}

// What a row holds, as text, to compare rows of two loads.
std::vector<std::wstring> Describe(const NLX_stTaskRow& row) {
    // The order matters to callers: the storing case overwrites positions 1 to 5, from the task id
    // to the trigger set name, with values taken from the group.
    return {row.enabled ? L"on" : L"off",
            row.taskId,
            row.taskName,
            row.actionListId,
            row.actionListName,
            row.triggerSet.GetName(),
            row.triggersText,
            row.conditionText,
            row.actionsText};
}

// Refuses the behaviour object allocation of the given count (1-based).
class RefusingTasksDialog : public NLX_ConfigureTasksWnd {
  public:
    explicit RefusingTasksDialog(int refused) : m_refused(refused) {}

  protected:
    // The three overrides differ only in the object they build. They share one counter, so the
    // refused number counts requests across the three kinds and not within one kind.
    std::unique_ptr<NLX_DevicePropertiesCameraActionList> NewActionList() override {
        return Allowed() ? NLX_ConfigureTasksWnd::NewActionList() : nullptr;
    }
    std::unique_ptr<NLX_DevicePropertiesTriggerSet> NewTriggerSet() override {
        return Allowed() ? NLX_ConfigureTasksWnd::NewTriggerSet() : nullptr;
    }
    std::unique_ptr<NLX_DevicePropertiesCameraTask> NewTask() override {
        return Allowed() ? NLX_ConfigureTasksWnd::NewTask() : nullptr;
    }

  private:
    // Counts first and compares afterwards. With 3 refused, the requests give 1, 2, 3, 4: the
    // first two pass, the third returns null and the fourth passes again.
    bool Allowed() { return ++m_made != m_refused; }
    int m_refused;
    int m_made = 0;
};

// A paint device that keeps the texts drawn on it, with their font and pen.
class TextRecorder : public QPaintDevice {
  public:
    struct Drawn {
        QString text;
        bool italic;
        QColor colour;
    };
    // QPaintDevice declares this const but wants a pointer the painter can change, which is why
    // the engine member is mutable.
    QPaintEngine* paintEngine() const override { return &m_engine; }
    const std::vector<Drawn>& Texts() const { return m_engine.drawn; }

  protected:
    // QPainter asks the device for these values. The 400 by 40 matches the cell rectangle used in
    // the style case, and equal logical and physical resolutions with a pixel ratio of 1 keep the
    // text unscaled.
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
            case PdmWidth:
                return 400;
            case PdmHeight:
                return 40;
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY:
                return 96;
            case PdmDepth:
                return 32;
            case PdmDevicePixelRatio:
                return 1;
            // Qt divides this value by the same scale to get the fractional pixel ratio, so the
            // scale itself means a ratio of 1. The default branch would give a ratio of 0.
            case PdmDevicePixelRatioScaled:
                return static_cast<int>(devicePixelRatioFScale());
            default:
                return 0;
        }
    }

  private:
    // Draws nothing and just collects text items. Both begin and end must return true, or the
    // painter would treat the device as unusable.
    struct Engine : QPaintEngine {
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        // Text items carry their font but not their colour, so the pen is remembered from here. It
        // is taken over only when flagged as changed; otherwise the last one still holds.
        void updateState(const QPaintEngineState& state) override {
            if (state.state() & DirtyPen)
                pen = state.pen();
        }
        // Pure virtual in QPaintEngine, so it needs a body even though pixmaps are of no interest
        // here.
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawTextItem(const QPointF&, const QTextItem& item) override {
            drawn.push_back({item.text(), item.font().italic(), pen.color()});
        }
        Type type() const override { return User; }
        QPen pen;
        std::vector<Drawn> drawn;
    };
    mutable Engine m_engine;
};

class TasksDialogTest : public nlx_test::EditorTest {
  protected:
    // The behaviour is reset before the fixture document is read, so that the group holds nothing
    // but its content. A failed ASSERT here makes gtest skip the test body, so no case runs on a
    // half loaded camera.
    void SetUp() override {
        nlx_test::EditorTest::SetUp();
        camera = Camera(25);
        NLX_DeviceProperties* properties = camera->GetDeviceProperties();
        ASSERT_EQ(properties->ResetBehavior(), NLX_STATUS_OK);
        std::ifstream in(std::string(NLX_TEST_SOURCE_DIR) + "/fixtures/tasks.kvxtasks",
                         std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        NLX_ConfigSavedDevice content(camera.get(), NLX_CONFIG_KIND_TASKS);
        ASSERT_EQ(NLX_ReadConfigDocument(text.str(), content), 0);
    }
    // Looks the group up on each call and returns the camera's own object, not a copy. What a case
    // stores through it is therefore seen by the next call.
    NLX_DevicePropertiesBehavior& Group() { return *camera->GetDeviceProperties()->GetBehavior(); }
    // Fills a dialog without showing it, which is enough for the cases that only load and store.
    // The camera is set before the rows are loaded.
    void Load(NLX_ConfigureTasksDialog& tasks) {
        tasks.SetCamera(camera.get());
        tasks.LoadTasks(Group());
    }
    void OpenTasks() {
        Load(dialog);
        Open(dialog);
    }
    // Static and given the window, so that modal steps, which receive just a widget, can reach the
    // list of a dialog other than the shared one.
    static ui::ReportList& ListOf(ui::Window& window) {
        return *window.Control<ui::ReportList>(Tasks::kList);
    }
    ui::ReportList& List() { return ListOf(dialog); }
    // Pumps the event loop after the change, so that the dialog has caught up with the new
    // selection before a case reads its controls.
    void Select(int row) {
        List().setCurrentItem(List().topLevelItem(row));
        nlx_test::Pump();
    }
    size_t ProfileCount() { return camera->GetDeviceProperties()->GetVideo()->GetProfileCount(); }
    // The selected row's commands, which must open nothing.
    void RunRowCommandsOpeningNothing() {
        // Goes through both ways to a command, the menu identifiers and the buttons, under an
        // empty list of steps. Delete and toggle are among the commands, so callers run it when
        // the list has no rows and nothing can be lost.
        nlx_test::RunModal(
            [&] {
                for (int id : {Tasks::kEditTriggers, Tasks::kEditConditions, Tasks::kEditActions,
                               Tasks::kRunActions, Tasks::kDeleteTask, Tasks::kToggleEnabled})
                    dialog.MenuCommands().OnCmdMsg(id, nullptr);
                for (int id : {Tasks::kTriggers, Tasks::kConditions, Tasks::kActions})
                    nlx_test::ClickControl(dialog, id);
            },
            {});
    }

    // 09:40 on 1 January 2026.
    NLX_TestClock clock{1767225600000 + 9 * 3600000LL + 40 * 60000LL};
    nlx_test::LogCapture log;
    // Declared before the dialog, and members are destroyed in reverse order, so the camera
    // outlives the dialog that was given its raw pointer.
    std::unique_ptr<NLX_Camera> camera;
    NLX_ConfigureTasksWnd dialog;
};

TEST_F(TasksDialogTest, EachTaskIsARowWithItsTriggersConditionAndActions) {
    OpenTasks();
    ASSERT_EQ(List().GetItemCount(), 3);
    ASSERT_EQ(List().GetColumnCount(), 4);
    const QTreeWidgetItem* header = List().headerItem();
    EXPECT_EQ(header->text(1), QStringLiteral("Schedule/Triggers"));
    EXPECT_EQ(header->text(2), QStringLiteral("Idle Conditions"));
    EXPECT_EQ(header->text(3), QStringLiteral("Action(s)"));
    EXPECT_EQ(List().GetItemText(0, 0), L"Morning Task");
    EXPECT_EQ(List().GetItemText(0, 3), L"Go to preset 5, Stop all tours");
    // Searches for the time instead of comparing the whole cell, so the wording around it may
    // change without breaking the case.
    EXPECT_NE(List().GetItemText(0, 1).find(L"06:30"), std::wstring::npos);
    EXPECT_FALSE(List().GetItemText(0, 2).empty());
    EXPECT_EQ(List().topLevelItem(0)->toolTip(3), QStringLiteral("Go to preset 5, Stop all tours"));
    // A task without a name, whose action list is missing.
    EXPECT_EQ(List().GetItemText(1, 0), L"<No Name> - Camera Task - ID <CameraTask_7>");
    const NLX_stTaskRow& nameless = dialog.GetRows()[1];
    // The row keeps the id its task refers to even though no list has it. The name and the actions
    // stay empty, and the store later creates a list under this very id.
    EXPECT_EQ(nameless.actionListId, L"CameraActionList_9");
    EXPECT_EQ(nameless.actionListName, L"");
    EXPECT_EQ(nameless.actionList.GetCount(), 0u);
    EXPECT_EQ(List().GetItemText(1, 3), L"<None>");
    // A task whose trigger set is missing.
    EXPECT_EQ(List().GetItemText(2, 1), L"<no triggers>");
    EXPECT_FALSE(dialog.GetRows()[2].enabled);

    EXPECT_TRUE(List().IsSelected(0));
    EXPECT_EQ(nlx_test::ReadText(dialog, Tasks::kName), L"Morning Task");
    for (int id :
         {Tasks::kName, Tasks::kTriggers, Tasks::kConditions, Tasks::kActions, Tasks::kDelete})
        EXPECT_TRUE(dialog.IsControlEnabled(id)) << id;
    // Typing a name renames the selected row only.
    Select(1);
    // The edit box shows the real name, which is empty, and not the placeholder text of the list
    // cell. Otherwise an edit would start from the placeholder.
    EXPECT_EQ(nlx_test::ReadText(dialog, Tasks::kName), L"");
    ASSERT_TRUE(nlx_test::TypeInto(dialog, Tasks::kName, QStringLiteral("Gate")));
    EXPECT_EQ(List().GetItemText(1, 0), L"Gate");
    EXPECT_EQ(dialog.GetRows()[1].taskName, L"Gate");
    EXPECT_EQ(dialog.GetRows()[0].taskName, L"Morning Task");
}

TEST_F(TasksDialogTest, AnEmptyGroupLeavesOnlyAddTask) {
    Group().RemoveAll();
    OpenTasks();
    dialog.resize(700, 400);
    EXPECT_EQ(List().GetItemCount(), 0);
    EXPECT_TRUE(dialog.IsControlEnabled(Tasks::kAdd));
    for (int id : {Tasks::kNameLabel, Tasks::kName, Tasks::kTriggers, Tasks::kConditions,
                   Tasks::kActions, Tasks::kDelete})
        EXPECT_FALSE(dialog.IsControlEnabled(id)) << id;
    // The first three columns each get at least a fifth of the inner width and the last takes what
    // is left. The four must add up exactly: a smaller sum would leave a gap and a larger one
    // would need scrolling.
    const int width = List().contentsRect().width();
    int used = 0;
    for (int column : {0, 1, 2}) {
        EXPECT_GE(List().columnWidth(column), width / 5) << column;
        used += List().columnWidth(column);
    }
    EXPECT_EQ(used + List().columnWidth(3), width);
    RunRowCommandsOpeningNothing();
}

// The trigger set editor opens the schedule editor at once, starting at the
// current hour, and ends with it; the action list editor follows.
TEST_F(TasksDialogTest, AddTaskTakesATriggerAndAnActionList) {
    OpenTasks();
    std::wstring startShown;
    // One function answers whichever editor comes up and branches on its title, so it can be
    // passed for each expected window. A window with another title is left alone.
    const nlx_test::ModalSteps answer = [&](QWidget& modal) {
        ui::Window& window = AsWindow(modal);
        if (Title(modal) == L"Edit Schedule") {
            startShown = window.Control<QDateTimeEdit>(1008)->text().toStdWString();
            nlx_test::ClickControl(window, NLX_IDOK);
        } else if (Title(modal) == L"Edit Action List") {
            EXPECT_EQ(nlx_test::ReadText(window, NLX_EditActionListDialog::kName),
                      L"Camera Action List 4");
            // The choice has to be set before the click, because the click on Add is what opens
            // the popup menu.
            ChooseFromNextPopup(0);
            nlx_test::ClickControl(window, NLX_EditActionListDialog::kAdd);
            nlx_test::ClickControl(window, NLX_IDOK);
        } else if (Title(modal) == L"Edit preset action") {
            // Cleared first, so that the typed 3 is the whole text and is not joined to a preset
            // number already in the box.
            window.Control<QLineEdit>(NLX_EnterTextDialog::kText)->clear();
            nlx_test::TypeInto(window, NLX_EnterTextDialog::kText, QStringLiteral("3"));
            nlx_test::ClickControl(window, NLX_IDOK);
        }
    };
    nlx_test::RunModal([&] { nlx_test::ClickControl(dialog, Tasks::kAdd); },
                       {answer, answer, answer});
    ASSERT_EQ(List().GetItemCount(), 4);
    // The clock stands at 09:40. The minutes are dropped, which gives a start of 09:00, and the
    // end checked below lies one hour later at 10:00.
    EXPECT_EQ(startShown, L"09:00:00");
    EXPECT_EQ(List().GetItemText(3, 0), L"Camera Task 4");
    EXPECT_EQ(List().GetItemText(3, 3), L"Go to preset 3");
    EXPECT_TRUE(List().IsSelected(3));
    EXPECT_FALSE(List().IsSelected(0));
    const NLX_stTaskRow& row = dialog.GetRows()[3];
    EXPECT_TRUE(row.enabled);
    // The new task has no id yet, while its trigger set already carries one that follows the three
    // existing rows.
    EXPECT_EQ(row.taskId, L"");
    EXPECT_EQ(row.actionListName, L"Camera Action List 4");
    EXPECT_EQ(row.triggerSet.GetId(), L"TriggerSet_3");
    ASSERT_EQ(row.triggerSet.GetCount(), 1u);
    const NLX_TaskTrigger* trigger = row.triggerSet.GetItem(0)->GetTrigger();
    // Asserted and not just expected, because the cast below is unchecked and would be undefined
    // for another kind of trigger.
    ASSERT_EQ(trigger->GetType(), NLX_TRIGGER_SCHEDULE);
    const NLX_TaskScheduleInfo& schedule =
        static_cast<const NLX_TaskTriggerSchedule*>(trigger)->GetSchedule();
    EXPECT_EQ(schedule.GetStartTime().hour, 9);
    EXPECT_EQ(schedule.GetStartTime().minute, 0);
    EXPECT_EQ(schedule.GetEndTime().hour, 10);
    EXPECT_EQ(schedule.GetEndTime().minute, 0);
    EXPECT_EQ(schedule.GetRecurrence().GetType(), NLX_RECURRENCE_DAILY);
    ASSERT_EQ(row.actionList.GetCount(), 1u);
    // Presets are shown from one but kept from zero, so the 3 typed into the editor is stored as 2
    // and shown in the row as preset 3 again.
    EXPECT_EQ(static_cast<const NLX_CameraActionGotoPreset&>(*row.actionList.GetActions()[0])
                  .GetSetting(),
              2u);
    // No step touches the idle condition, so these are the defaults of a new task: a delay of 60
    // seconds and no stopping.
    EXPECT_EQ(row.idleCondition.GetDelay().GetValue(), 60u);
    EXPECT_EQ(row.idleCondition.GetDelay().GetUnits(), NLX_TIMESPAN_SECONDS);
    EXPECT_FALSE(row.idleCondition.GetStopIf());
}

TEST_F(TasksDialogTest, CancellingEitherEditorAddsNothing) {
    OpenTasks();
    // The schedule cancelled leaves the trigger set editor open, empty.
    bool scheduleCancelled = false;
    // Two windows are open at once and either step may begin first. The step of the trigger set
    // editor therefore waits until the schedule was cancelled and its own window is the active
    // modal again, and only then cancels it.
    const nlx_test::ModalSteps cancelTriggers = [&](QWidget& modal) {
        if (Title(modal) == L"Edit Schedule") {
            scheduleCancelled = true;
            nlx_test::ClickControl(AsWindow(modal), NLX_IDCANCEL);
        } else if (Title(modal) == L"Edit Task Trigger Set") {
            ASSERT_TRUE(nlx_test::PumpUntil([&] { return scheduleCancelled; }));
            ASSERT_TRUE(
                nlx_test::PumpUntil([&] { return QApplication::activeModalWidget() == &modal; }));
            nlx_test::ClickControl(AsWindow(modal), NLX_IDCANCEL);
        }
    };
    nlx_test::RunModal([&] { nlx_test::ClickControl(dialog, Tasks::kAdd); },
                       {cancelTriggers, cancelTriggers});
    EXPECT_EQ(List().GetItemCount(), 3);
    // The trigger is accepted this time and the action list is cancelled, so a finished trigger
    // set must be dropped as well instead of leaving a row with no actions.
    const nlx_test::ModalSteps cancelActions = [](QWidget& modal) {
        if (Title(modal) == L"Edit Schedule")
            nlx_test::ClickControl(AsWindow(modal), NLX_IDOK);
        else if (Title(modal) == L"Edit Action List")
            nlx_test::ClickControl(AsWindow(modal), NLX_IDCANCEL);
    };
    nlx_test::RunModal([&] { nlx_test::ClickControl(dialog, Tasks::kAdd); },
                       {cancelActions, cancelActions});
    EXPECT_EQ(List().GetItemCount(), 3);
    // The visible list and the rows behind it are separate, so both are counted.
    EXPECT_EQ(dialog.GetRows().size(), 3u);
}

// A disabled task is drawn grey and italic; enabled again, as before.
TEST_F(TasksDialogTest, ToggleEnabledRedrawsTheRowInItsStyle) {
    OpenTasks();
    dialog.resize(700, 400);
    Select(1);
    // Not selected, so that the row shows its text colours.
    List().SelectItem(1, false);
    nlx_test::Pump();
    // The rectangle is in viewport coordinates, which is why the viewport is grabbed and not the
    // list with its header and frame.
    const QRect row = List().visualItemRect(List().topLevelItem(1));
    auto grab = [&] {
        nlx_test::Pump();
        return List().viewport()->grab(row).toImage();
    };
    const QImage enabled = grab();
    dialog.ToggleEnabled(1);
    EXPECT_FALSE(dialog.GetRows()[1].enabled);
    const QImage disabled = grab();
    EXPECT_NE(disabled, enabled);
    const QColor grey = List().palette().color(QPalette::Disabled, QPalette::Text);
    const QColor normal = List().palette().color(QPalette::Active, QPalette::Text);
    // Smoothed glyph edges blend with the background, so one pixel of the exact grey is enough to
    // prove the colour. The normal text colour must not occur at all, or part of the row would
    // still be drawn as enabled.
    bool greyText = false;
    bool normalText = false;
    for (int y = 0; y < disabled.height(); ++y)
        for (int x = 0; x < disabled.width(); ++x) {
            greyText = greyText || disabled.pixelColor(x, y) == grey;
            normalText = normalText || disabled.pixelColor(x, y) == normal;
        }
    EXPECT_TRUE(greyText);
    EXPECT_FALSE(normalText);
    // The cells' text is drawn italic in the grey.
    auto paintCell = [&](TextRecorder& device, int column) {
        // The painter is a local, so it ends its work on the device when the lambda returns and
        // the recorded texts are complete before they are read.
        QPainter painter(&device);
        return List().GetCellPainter()(painter, QRect(0, 0, 400, 40), 1, column, false);
    };
    for (int column : {0, 3}) {
        TextRecorder device;
        ASSERT_TRUE(paintCell(device, column)) << column;
        ASSERT_FALSE(device.Texts().empty()) << column;
        for (const TextRecorder::Drawn& drawn : device.Texts()) {
            EXPECT_TRUE(drawn.italic) << drawn.text.toStdString();
            EXPECT_EQ(drawn.colour, grey) << drawn.text.toStdString();
        }
    }
    // The context menu from the keyboard carries the check mark of the row.
    Select(1);
    // Entry 0 is the toggle, so this choice turns the disabled row on again. It is set before the
    // event, which opens the menu.
    ChooseFromNextPopup(0);
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(0, 0),
                              List().mapToGlobal(QPoint(0, 0)));
    QApplication::sendEvent(&List(), &menuKey);
    EXPECT_EQ(offered,
              (std::vector<std::wstring>{L"Toggle &Enabled", L"&Triggers...", L"&Conditions...",
                                         L"&Actions...", L"&Run Actions", L"&Delete"}));
    EXPECT_TRUE(dialog.GetRows()[1].enabled);
    // A keyboard request has no useful mouse position. The event carries the list's corner, and
    // the menu opens 5 pixels inside it.
    EXPECT_EQ(offeredAt, List().mapToGlobal(QPoint(5, 5)));
    // The first picture was taken with the row unselected, so the selection is removed again
    // before the two are compared.
    List().SelectItem(1, false);
    EXPECT_EQ(grab(), enabled);
    TextRecorder plain;
    // For an enabled row the cell painter returns false and draws no text of its own, in contrast
    // to the disabled row above.
    EXPECT_FALSE(paintCell(plain, 0));
    EXPECT_TRUE(plain.Texts().empty());
    // From the mouse it opens where the mouse is.
    Select(1);
    ChooseFromNextPopup(0);
    const QPoint clicked = List().viewport()->mapToGlobal(row.center());
    QContextMenuEvent menuMouse(QContextMenuEvent::Mouse, row.center(), clicked);
    QApplication::sendEvent(List().viewport(), &menuMouse);
    EXPECT_EQ(offeredAt, clicked);
    EXPECT_FALSE(dialog.GetRows()[1].enabled);
}

// A double click edits the part of its column; Run Actions runs the
// selected row's list on the camera.
TEST_F(TasksDialogTest, ColumnsOpenTheirEditorsAndRunActionsRunsTheRow) {
    OpenTasks();
    dialog.resize(700, 400);
    // The cell rectangle is given relative to the list, but the mouse events go to its viewport,
    // so the point is converted. Without that the header and frame would shift the click to
    // another row. The single click comes first, as it would from a user.
    auto doubleClick = [&](int item, int column) {
        const QPoint point =
            List().viewport()->mapFrom(&List(), List().GetSubItemRect(item, column).center());
        QTest::mouseClick(List().viewport(), Qt::LeftButton, {}, point);
        QTest::mouseDClick(List().viewport(), Qt::LeftButton, {}, point);
    };
    // Column 0 holds the name, which has no editor of its own, so no window may open.
    nlx_test::RunModal([&] { doubleClick(1, 0); }, {});
    std::vector<std::wstring> opened;
    std::wstring setShown;
    const nlx_test::ModalSteps record = [&](QWidget& modal) {
        opened.push_back(Title(modal));
        // The control id belongs to the trigger set editor, which opens first, so the name is read
        // from that window alone.
        if (opened.size() == 1)
            setShown = nlx_test::ReadText(AsWindow(modal), NLX_EditTriggersDialog::kName);
        nlx_test::ClickControl(AsWindow(modal), NLX_IDCANCEL);
    };
    for (int column : {1, 2, 3}) nlx_test::RunModal([&] { doubleClick(1, column); }, {record});
    EXPECT_EQ(opened, (std::vector<std::wstring>{L"Edit Task Trigger Set", L"Task Conditions",
                                                 L"Edit Action List"}));
    EXPECT_EQ(setShown, L"Presets");

    // Gives the camera a range of presets that contains the one in the list. The row says preset
    // 5, which is 4 when counted from zero, as checked below.
    camera->GetPresets().count = 16;
    Select(0);
    log.ExpectErrors();  // the camera has no link: the walk the preset starts fails
    ASSERT_TRUE(dialog.MenuCommands().OnCmdMsg(Tasks::kRunActions, nullptr));
    EXPECT_EQ(camera->GetLastGotoPreset(), 4);
}

TEST_F(TasksDialogTest, DeletingTheLastSelectsTheNewLast) {
    OpenTasks();
    // Row 2 is the last of three. Once it is gone the selection moves to row 1, the nameless task,
    // so the name box must be empty.
    Select(2);
    ASSERT_TRUE(nlx_test::ClickControl(dialog, Tasks::kDelete));
    ASSERT_EQ(List().GetItemCount(), 2);
    EXPECT_TRUE(List().IsSelected(1));
    EXPECT_EQ(nlx_test::ReadText(dialog, Tasks::kName), L"");
    // Two deletes without a selection in between: each one must leave a row selected for the next,
    // until the list is empty.
    ASSERT_TRUE(nlx_test::ClickControl(dialog, Tasks::kDelete));
    ASSERT_TRUE(nlx_test::ClickControl(dialog, Tasks::kDelete));
    EXPECT_EQ(List().GetItemCount(), 0);
    EXPECT_TRUE(dialog.GetRows().empty());
    EXPECT_FALSE(dialog.IsControlEnabled(Tasks::kDelete));
    RunRowCommandsOpeningNothing();
    EXPECT_TRUE(dialog.GetRows().empty());
}

TEST_F(TasksDialogTest, StoringGivesEachTaskItsOwnSetAndList) {
    Load(dialog);
    ASSERT_EQ(dialog.StoreTasks(Group()), NLX_STATUS_OK);
    NLX_DevicePropertiesBehavior& group = Group();
    EXPECT_TRUE(group.IsModified(false));
    ASSERT_EQ(group.GetTasks().size(), 3u);
    ASSERT_EQ(group.GetActionLists().size(), 3u);
    ASSERT_EQ(group.GetTriggerSets().GetCount(), 3u);
    // The sets are numbered from 0 in row order. The list ids do not follow the rows: the middle
    // one is the 9 that its task already referred to.
    const wchar_t* sets[] = {L"TriggerSet_0", L"TriggerSet_1", L"TriggerSet_2"};
    const wchar_t* lists[] = {L"CameraActionList_0", L"CameraActionList_9", L"CameraActionList_1"};
    // The i-th task, trigger set and action list belong together after a store, so one index
    // serves for the three containers.
    for (size_t i = 0; i < 3; ++i) {
        const NLX_DevicePropertiesCameraTask& task = *group.GetTasks()[i];
        EXPECT_EQ(group.GetTriggerSets().GetItem(i)->GetId(), sets[i]);
        EXPECT_EQ(task.GetTriggerSetId(), sets[i]);
        EXPECT_EQ(task.GetActionListId(), lists[i]);
        EXPECT_EQ(group.GetActionLists()[i]->GetId(), lists[i]);
    }
    // The missing list comes back with its old id and the next default name;
    // the nameless task takes a default name too.
    EXPECT_EQ(group.GetActionLists()[1]->GetName(), L"Camera Action List 2");
    EXPECT_EQ(group.GetTasks()[1]->GetId(), L"CameraTask_7");
    EXPECT_EQ(group.GetTasks()[1]->GetName(), L"Camera Task 2");
    // A set without a name as well.
    EXPECT_EQ(group.GetTriggerSets().GetItem(2)->GetName(), L"Trigger Set 3");
    EXPECT_FALSE(group.GetTasks()[2]->GetEnabled());

    // Written and read back, the group loads the same rows.
    NLX_DevicePropertiesBehavior copy;
    const std::string xml = WriteBehavior(group);
    NLX_XmlReader reader;
    ASSERT_EQ(reader.Open(xml, NLX_XML_FORM_STANDARD), NLX_STATUS_OK);
    // The start token is read first, because the group's Read is handed the element that the
    // reader already stands on.
    NLX_TokenBehavior start;
    ASSERT_EQ(start.ReadNext(reader), NLX_STATUS_OK);
    ASSERT_EQ(copy.Read(reader, start), NLX_STATUS_OK);
    NLX_ConfigureTasksWnd second;
    second.SetCamera(camera.get());
    second.LoadTasks(copy);
    ASSERT_EQ(second.GetRows().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        // Five fields are replaced by what the store assigned. The enabled state and the trigger,
        // condition and action texts stay as first loaded, so they must survive the round trip
        // unchanged.
        std::vector<std::wstring> stored = Describe(dialog.GetRows()[i]);
        // What the store filled in.
        stored[1] = group.GetTasks()[i]->GetId();
        stored[2] = group.GetTasks()[i]->GetName();
        stored[3] = group.GetActionLists()[i]->GetId();
        stored[4] = group.GetActionLists()[i]->GetName();
        stored[5] = group.GetTriggerSets().GetItem(i)->GetName();
        EXPECT_EQ(Describe(second.GetRows()[i]), stored) << i;
    }
}

TEST_F(TasksDialogTest, AStoreThatCannotBuildLeavesTheGroupAsItWas) {
    const std::string before = WriteBehavior(Group());
    // The third request fails after two objects were built, so the store has to give up halfway. A
    // store that changed the group while building would show in the text comparison below.
    RefusingTasksDialog refusing(3);
    Load(refusing);
    log.ExpectErrors();
    EXPECT_EQ(refusing.StoreTasks(Group()), NLX_STATUS_MALLOC_FAILED);
    EXPECT_EQ(WriteBehavior(Group()), before);
    EXPECT_EQ(Group().GetTasks().size(), 3u);
}

// A video processor action that sets its profile's source: the editors only
// look the profile up, the store makes one for the stream.
TEST_F(TasksDialogTest, AVideoProcessorActionGetsItsProfileOnlyWhenStored) {
    using Params = NLX_EditVideoProcessorParamsDialog;
    using Source = NLX_EditVideoProcessorSourceDialog;
    NLX_VideoProcessorChangeSetParams params;
    // The flags say which parts are set. The stream part is flagged but its target id is left
    // empty; after the editor was accepted it reads S2, the same as the encoder's.
    params.partFlags =
        NLX_VPP_PART_ENCODER | NLX_VPP_PART_STREAM | NLX_VPP_PART_PROFILE | NLX_VPP_PART_SOURCE;
    params.encoderTargetId = L"S2";
    params.sourceTargetId = L"N1";
    params.profile.fieldFlags = NLX_VPP_PROFILE_SOURCE_ID;
    params.profile.videoSourceId = L"N1";
    auto action = std::make_unique<NLX_CameraActionSetVideoProcessorParams>();
    action->SetParams(params);
    // The group has no list for the nameless task, so its index 1 is the list of row 2.
    ASSERT_EQ(Group().AddActionToList(1, std::move(action), false), NLX_STATUS_OK);
    const size_t profiles = ProfileCount();
    ASSERT_EQ(profiles, 1u);

    // The cancelled pass runs first on the same group, so a profile made by mere editing would
    // show in the counts of either pass.
    for (bool accept : {false, true}) {
        SCOPED_TRACE(accept);
        NLX_ConfigureTasksWnd modal;
        Load(modal);
        // The first three steps each open the next window with a click and then close their own.
        // The windows are nested, with the source editor innermost, and just the outermost answer
        // changes with the pass.
        auto tasks = [&](QWidget& window) {
            ListOf(AsWindow(window)).setCurrentItem(ListOf(AsWindow(window)).topLevelItem(2));
            nlx_test::ClickControl(AsWindow(window), Tasks::kActions);
            nlx_test::ClickControl(AsWindow(window), accept ? NLX_IDOK : NLX_IDCANCEL);
        };
        auto actions = [](QWidget& window) {
            // The added action comes after the one already in the list, hence index 1 here and in
            // the checks below.
            nlx_test::SelectItem(AsWindow(window), NLX_EditActionListDialog::kList, 1);
            nlx_test::ClickControl(AsWindow(window), NLX_EditActionListDialog::kEdit);
            nlx_test::ClickControl(AsWindow(window), NLX_IDOK);
        };
        auto editor = [](QWidget& window) {
            nlx_test::ClickControl(AsWindow(window), Params::kEditSource);
            nlx_test::ClickControl(AsWindow(window), NLX_IDOK);
        };
        auto source = [](QWidget& window) {
            ui::Window& part = AsWindow(window);
            nlx_test::ClickControl(part, Source::kSetPassword);
            part.Control<QLineEdit>(Source::kPassword)->clear();
            nlx_test::TypeInto(part, Source::kPassword, QStringLiteral("vpPass9"));
            nlx_test::ClickControl(part, NLX_IDOK);
        };
        const int result = nlx_test::RunModal(modal, {tasks, actions, editor, source});
        ASSERT_EQ(result, accept ? NLX_IDOK : NLX_IDCANCEL);
        // The inner editors were accepted in both passes, so the row holds the edited action even
        // when the task dialog itself was cancelled. The profile target is still empty, as no
        // profile exists for it yet.
        const NLX_CameraAction& edited = *modal.GetRows()[2].actionList.GetActions()[1];
        const auto& vpp = static_cast<const NLX_CameraActionSetVideoProcessorParams&>(edited);
        EXPECT_EQ(vpp.GetParams().streamTargetId, L"S2");
        EXPECT_EQ(vpp.GetParams().profileTargetId, L"");
        EXPECT_EQ(ProfileCount(), profiles);
        if (!accept)
            continue;
        ASSERT_EQ(modal.StoreTasks(Group()), NLX_STATUS_OK);
        ASSERT_EQ(ProfileCount(), profiles + 1);
        // After the store the group has one list per row, so the list that was at index 1 is now
        // at index 2.
        const auto& stored = static_cast<const NLX_CameraActionSetVideoProcessorParams&>(
            *Group().GetActionLists()[2]->GetActions().GetActions()[1]);
        const std::wstring profile = camera->GetDeviceProperties()->GetVideo()->GetProfileId(1);
        EXPECT_EQ(stored.GetParams().profileTargetId, profile);
        EXPECT_NE(stored.GetParams().source.password, L"vpPass9");
        // The password was encoded for this device, so its guid has to be in the context before it
        // can be decoded.
        NLX_CredentialsContext context;
        ASSERT_EQ(camera->GetDeviceGuid(context.guid), NLX_STATUS_OK);
        std::wstring clear;
        ASSERT_EQ(stored.DecodeRtspPassword(clear, context), NLX_STATUS_OK);
        EXPECT_EQ(clear, L"vpPass9");
        NLX_SecureClearString(clear);
    }
    for (const auto& entry : log.Entries())
        EXPECT_EQ(entry.text.find(L"vpPass9"), std::wstring::npos) << nlx_test::Narrow(entry.text);
}

TEST_F(TasksDialogTest, TheDialogReopensWhereItWasLeft) {
    nlx_test::TempFolder config;
    const QRect placed(130, 100, 640, 360);
    {
        // The inner block ends the life of the first profile and settings, so the second pair can
        // get the placement only from what was saved in the folder.
        NLX_SettingsProfile profile(L"KVX", L"Quendrel", config.Path());
        NLX_SettingsQuendrel settings(&profile);
        NLX_SettingsQuendrel::SetInstance(&settings);
        NLX_ConfigureTasksWnd first;
        Load(first);
        // The dialog is cancelled on purpose: its placement is kept no matter how it is closed.
        nlx_test::RunModal(first, {[&](QWidget& window) {
                               window.setGeometry(placed);
                               nlx_test::ClickControl(AsWindow(window), NLX_IDCANCEL);
                           }});
        EXPECT_EQ(settings.Save(), NLX_STATUS_OK);
        // The instance points to a local object, so it is taken back before that object goes out
        // of scope.
        NLX_SettingsQuendrel::SetInstance(nullptr);
    }
    NLX_SettingsProfile profile(L"KVX", L"Quendrel", config.Path());
    ASSERT_EQ(profile.Open(), NLX_STATUS_OK);
    NLX_SettingsQuendrel settings(&profile);
    ASSERT_EQ(settings.Load(), NLX_STATUS_OK);
    NLX_SettingsQuendrel::SetInstance(&settings);
    NLX_ConfigureTasksWnd second;
    Load(second);
    QRect shown;
    nlx_test::RunModal(second, {[&](QWidget& window) {
                           // Read before the click, while the window is still open at the place it
                           // was given.
                           shown = window.geometry();
                           nlx_test::ClickControl(AsWindow(window), NLX_IDCANCEL);
                       }});
    NLX_SettingsQuendrel::SetInstance(nullptr);
    EXPECT_EQ(shown, placed);
}

}  // namespace
