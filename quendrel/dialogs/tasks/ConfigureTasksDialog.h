#pragma once
// The scheduled tasks of the connected device. Each task of the behaviour
// group is flattened with its trigger set and action list into one working
// row; the rows are edited in the trigger set, condition and action list
// editors and written back into the group after OK. Nothing is sent to the
// device. The window that runs is NLX_ConfigureTasksWnd, the dialog with the
// Geometry layout.
//
// The caller gets (or creates) the behaviour group, calls SetCamera and
// LoadTasks, runs the dialog, and calls StoreTasks after OK.

#include <QShowEvent>
#include <deque>
#include <memory>
#include <string>

#include "deviceprops/CameraAction.h"
#include "deviceprops/DevicePropertiesBehavior.h"
#include "deviceprops/DevicePropertiesTrigger.h"
#include "deviceprops/TaskScheduleInfo.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Menus.h"
#include "platform/ui/ReportList.h"
#include "quendrel/uiframework/Geometry.h"

class NLX_Camera;

inline constexpr int NLX_IDD_CONFIGURE_TASKS = 616;

// One task with copies of its trigger set, idle condition and action list,
// and the three texts its list cells show.
struct NLX_stTaskRow {
    // Each text follows its part.
    void SetTriggerSet(const NLX_Camera* camera, const NLX_DevicePropertiesTriggerSet& set);
    void SetIdleCondition(const NLX_TaskIdleConditionInfo& condition);
    void SetActionList(const NLX_Camera* camera, const std::wstring& name,
                       const NLX_CameraActionList& list);
    // The actions' text alone; the description may ask the camera for the
    // names of video objects.
    void DescribeActions(const NLX_Camera* camera);

    bool enabled = true;
    std::wstring taskId;  // empty for a task added in the dialog
    std::wstring taskName;
    std::wstring actionListId;  // as loaded; empty for a new task
    std::wstring actionListName;
    NLX_DevicePropertiesTriggerSet triggerSet;
    std::wstring triggersText;
    NLX_TaskIdleConditionInfo idleCondition;
    std::wstring conditionText;
    NLX_CameraActionList actionList;
    std::wstring actionsText;
};

// The task list; its context menu is the second popup of the tasks menu.
class NLX_TaskListCtrl : public ui::ReportList {
  public:
    using ui::ReportList::ReportList;

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
};

class NLX_ConfigureTasksDialog : public ui::Dialog,
                                 public Geometry::CLayoutOperations,
                                 public ui::MenuOwner {
  public:
    using Rows = std::deque<NLX_stTaskRow>;

    static constexpr int kList = 1362;
    static constexpr int kNameLabel = 1387;
    static constexpr int kName = 1388;
    static constexpr int kAdd = 1373;
    static constexpr int kTriggers = 1374;
    static constexpr int kConditions = 1377;
    static constexpr int kActions = 1375;
    static constexpr int kDelete = 1376;
    // Commands of the task list menu.
    static constexpr int kEditTriggers = 33377;
    static constexpr int kRunActions = 33378;
    static constexpr int kEditActions = 33379;
    static constexpr int kDeleteTask = 33380;
    static constexpr int kToggleEnabled = 33381;
    static constexpr int kEditConditions = 33524;

    explicit NLX_ConfigureTasksDialog(QWidget* parent = nullptr);

    // Not owned; may be null.
    void SetCamera(NLX_Camera* camera) { m_camera = camera; }
    // One row per task of the group, in the group's order. The group is read
    // under the configuration lock of the camera's properties.
    void LoadTasks(const NLX_DevicePropertiesBehavior& group);
    // Replaces the group's action lists, trigger sets and tasks with the
    // rows', all built first: on a failure (traced and returned) the group
    // stays as it was. Trigger sets get fresh default ids; a video
    // processor action aimed at a stream gets the stream's profile, which
    // may be added to the video configuration.
    NLX_Status StoreTasks(NLX_DevicePropertiesBehavior& group);
    const Rows& GetRows() const { return m_rows; }

    // Each does nothing for an index outside the rows.
    void EditTriggers(int index);
    void EditConditions(int index);
    void EditActions(int index);
    void RunActions(int index);
    void ToggleEnabled(int index);
    void AddTask();
    void DeleteTask();

    ui::CommandTarget& MenuCommands() override { return m_commands; }
    // Shows popup 1 of the tasks menu.
    void TrackTaskMenu(const QPoint& screenPoint);
    void FitColumns();

  protected:
    // The behaviour objects StoreTasks builds; null when memory runs out.
    virtual std::unique_ptr<NLX_DevicePropertiesCameraActionList> NewActionList();
    virtual std::unique_ptr<NLX_DevicePropertiesTriggerSet> NewTriggerSet();
    virtual std::unique_ptr<NLX_DevicePropertiesCameraTask> NewTask();

    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    intptr_t OnNotify(int id, int code, ui::NotifyRecord& record) override;
    bool OnHelp(const ui::HelpRequest& request) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    NLX_TaskListCtrl* List() const;
    int SelectedIndex() const;
    void SelectItem(int index);
    void UpdateControls();
    void InsertItem(int index);
    void SetCell(int index, int column, const std::wstring& text);
    void OnNameChange();
    bool PaintCell(QPainter& painter, const QRect& rect, int item, int column, bool selected);
    void RestoreWindowRect();
    void SaveWindowRect();

    NLX_Camera* m_camera = nullptr;
    Rows m_rows;
    bool m_updating = false;
    bool m_shown = false;
    ui::CommandMap m_commands;
};

using NLX_ConfigureTasksWnd = Geometry::CGeometryWnd<NLX_ConfigureTasksDialog>;
