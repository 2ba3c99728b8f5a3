#include "quendrel/dialogs/tasks/ConfigureTasksDialog.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <algorithm>
#include <new>
#include <vector>

#include "camera/Camera.h"
#include "core/Clock.h"
#include "core/SettingsQuendrel.h"
#include "core/UIServices.h"
#include "core/UserTexts.h"
#include "deviceprops/CameraActionVideoProcessor.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesVideo.h"
#include "platform/ui/Notify.h"
#include "quendrel/dialogs/tasks/EditActionListDialog.h"
#include "quendrel/dialogs/tasks/EditIdleConditionDialog.h"
#include "quendrel/dialogs/tasks/EditTriggersDialog.h"
#include "quendrel/panels/EditorHelp.h"
#include "quendrel/shell/WindowPlacement.h"
#include "quendrel/uiframework/ModelViewControls.h"

namespace {

using Tasks = NLX_ConfigureTasksDialog;
using ui::ControlKind;

constexpr int kInitialColumnWidth = 100;
constexpr int32_t kColumnTexts[] = {642, 634, 729, 635};
constexpr int kTriggersColumn = 1;
constexpr int kConditionColumn = 2;
constexpr int kActionsColumn = 3;

constexpr ui::ControlTemplate kControls[] = {
    {-1, ControlKind::StaticText, L"Scheduled &Tasks:", 0, 0, 0},
    {Tasks::kList, ControlKind::ReportList, nullptr, 0, 0, 1},
    {Tasks::kNameLabel, ControlKind::StaticText, L"Task &Name:", 0, 0, 2},
    {Tasks::kName, ControlKind::Edit, L"", 0, 0, 2},
    {Tasks::kAdd, ControlKind::PushButton, L"&Add Task...", 0, 0, 3},
    {Tasks::kTriggers, ControlKind::PushButton, L"T&riggers...", 0, 0, 3},
    {Tasks::kConditions, ControlKind::PushButton, L"C&onditions...", 0, 0, 3},
    {Tasks::kActions, ControlKind::PushButton, L"A&ctions...", 0, 0, 3},
    {Tasks::kDelete, ControlKind::PushButton, L"&Delete", 0, 0, 3},
    {NLX_IDOK, ControlKind::PushButton, L"OK", ui::style::kDefault, 0, 4},
    {NLX_IDCANCEL, ControlKind::PushButton, L"Cancel", 0, 0, 4},
};

constexpr ui::DialogTemplate kTemplate{L"Configure Scheduled Tasks", kControls, 400, 200};

constexpr struct {
    int id;
    const char* expression;
} kConstraints[] = {
    {Tasks::kList, "CX+CY"},  {Tasks::kNameLabel, "CX[.1]+Y"}, {Tasks::kName, "X[.1]+CX[.9]+Y"},
    {Tasks::kAdd, "X+Y"},     {Tasks::kTriggers, "X+Y"},       {Tasks::kConditions, "X+Y"},
    {Tasks::kActions, "X+Y"}, {Tasks::kDelete, "X+Y"},         {NLX_IDOK, "X+Y"},
    {NLX_IDCANCEL, "X+Y"},
};

// The controls that need a selected row.
constexpr int kRowControls[] = {Tasks::kNameLabel,  Tasks::kName,    Tasks::kTriggers,
                                Tasks::kConditions, Tasks::kActions, Tasks::kDelete};

std::wstring Text(int32_t id) {
    std::wstring text;
    NLX_LoadStringResource(id, text);
    return text;
}

// "<prefix> <number>".
std::wstring DefaultName(const NLX_DevicePropertiesBase& group, uint32_t number) {
    std::wstring name;
    NLX_FormatDefaultName(name, group.GetDefaultIdAndNamePrefixes().namePrefix, number);
    return name;
}

// A new task's schedule: daily from the current local hour for one hour,
// without repeats or dates.
NLX_TaskScheduleInfo DefaultSchedule() {
    NLX_TaskScheduleInfo schedule;
    schedule.SetDaily();
    NLX_Timestamp start = NLX_ClockLocalNow();
    start.minute = 0;
    start.second = 0;
    start.millisecond = 0;
    NLX_Timestamp end = start;
    end.hour = (start.hour + 1) % 24;
    schedule.SetStartTime(start);
    schedule.SetEndTime(end);
    schedule.SetRepeatUnits(NLX_TIMESPAN_NONE);
    schedule.SetRepeatValue(60);
    return schedule;
}

NLX_TaskIdleConditionInfo DefaultCondition() {
    NLX_TaskIdleConditionInfo condition;
    condition.SetStopIf(false);
    condition.SetStartIf(false);
    condition.SetStopState(NLX_IDLE_STATE_NOT_IDLE);
    condition.SetDelayUnits(NLX_TIMESPAN_SECONDS);
    condition.SetDelayValue(60);
    return condition;
}

// Gives the item the id and name the group's add would give it after the
// items before it: the lowest index whose default id none of them holds.
template <class T, class Items>
void AssignNextDefault(T& item, const Items& before) {
    const wchar_t* prefix = item.GetDefaultIdAndNamePrefixes().idPrefix;
    std::wstring id;
    for (uint32_t index = 0;; ++index) {
        NLX_FormatDefaultId(id, prefix, index);
        const bool used = std::any_of(before.begin(), before.end(),
                                      [&](const auto& other) { return other->GetId() == id; });
        if (!used) {
            item.AssignDefaultIdAndName(index);
            return;
        }
    }
}

// A video processor action that sets its profile's source and names no
// profile gets the profile of its encoder stream.
void CompleteProfiles(const NLX_CameraActionList& actions, NLX_DevicePropertiesVideo& video) {
    for (const auto& action : actions) {
        if (action->GetType() != NLX_CAMERA_ACTION_SET_VIDEO_PROCESSOR)
            continue;
        auto& change = static_cast<NLX_CameraActionSetVideoProcessorParams&>(*action);
        NLX_VideoProcessorChangeSetParams params = change.GetParams();
        if (!params.profile.Has(NLX_VPP_PROFILE_SOURCE_ID) || !params.profileTargetId.empty())
            continue;
        NLX_DevicePropertiesVideoStreaming* stream = video.FindStream(params.encoderTargetId);
        NLX_DevicePropertiesVideoProfile* profile = nullptr;
        const std::wstring id = stream ? video.GetProfileForStream(*stream, profile) : L"";
        if (id.empty())
            continue;
        params.profileTargetId = id;
        change.SetParams(params);
    }
}

}  // namespace

void NLX_stTaskRow::SetTriggerSet(const NLX_Camera*, const NLX_DevicePropertiesTriggerSet& set) {
    triggerSet = set;
    triggersText.clear();
    triggerSet.Describe(triggersText);
}

void NLX_stTaskRow::SetIdleCondition(const NLX_TaskIdleConditionInfo& condition) {
    idleCondition = condition;
    conditionText.clear();
    idleCondition.Describe(conditionText);
}

void NLX_stTaskRow::SetActionList(const NLX_Camera* camera, const std::wstring& name,
                                  const NLX_CameraActionList& list) {
    actionListName = name;
    actionList = list;
    DescribeActions(camera);
}

void NLX_stTaskRow::DescribeActions(const NLX_Camera* camera) {
    actionsText.clear();
    actionList.Describe(actionsText, camera);
}

void NLX_TaskListCtrl::contextMenuEvent(QContextMenuEvent* event) {
    auto* dialog = dynamic_cast<NLX_ConfigureTasksDialog*>(Owner());
    if (dialog == nullptr)
        return ui::ReportList::contextMenuEvent(event);
    // From the keyboard the menu opens just inside the list's corner.
    const QPoint point = event->reason() == QContextMenuEvent::Keyboard ? mapToGlobal(QPoint(5, 5))
                                                                        : event->globalPos();
    event->accept();
    dialog->TrackTaskMenu(point);
}

NLX_ConfigureTasksDialog::NLX_ConfigureTasksDialog(QWidget* parent)
    : ui::Dialog(kTemplate, parent) {
    m_commands.On(kEditTriggers, [this] { EditTriggers(SelectedIndex()); });
    m_commands.On(kEditConditions, [this] { EditConditions(SelectedIndex()); });
    m_commands.On(kEditActions, [this] { EditActions(SelectedIndex()); });
    m_commands.On(kRunActions, [this] { RunActions(SelectedIndex()); });
    m_commands.On(kDeleteTask, [this] { DeleteTask(); });
    m_commands.On(kToggleEnabled, [this] { ToggleEnabled(SelectedIndex()); });
    for (int id : {kEditTriggers, kEditConditions, kEditActions, kRunActions, kDeleteTask})
        m_commands.OnUpdate(
            id, [this](ui::CommandUpdate& update) { update.Enable(SelectedIndex() >= 0); });
    m_commands.OnUpdate(kToggleEnabled, [this](ui::CommandUpdate& update) {
        const int index = SelectedIndex();
        update.SetCheck(index >= 0 && m_rows[index].enabled ? 1 : 0);
    });
}

void NLX_ConfigureTasksDialog::LoadTasks(const NLX_DevicePropertiesBehavior& group) {
    m_rows.clear();
    {
        NLX_ConfigurationHold hold(m_camera ? m_camera->GetDeviceProperties() : nullptr);
        NLX_LockObject holdGroup(group.GetLock());
        for (const auto& task : group.GetTasks()) {
            NLX_stTaskRow row;
            row.enabled = task->GetEnabled();
            row.taskId = task->GetId();
            row.taskName = task->GetName();
            row.actionListId = task->GetActionListId();
            row.SetIdleCondition(task->GetIdleCondition());
            if (const auto* set = group.FindTriggerSetById(task->GetTriggerSetId())) {
                NLX_LockObject holdSet(set->GetLock());
                row.SetTriggerSet(m_camera, *set);
            } else {
                row.SetTriggerSet(m_camera, NLX_DevicePropertiesTriggerSet());
            }
            if (const auto* list = group.FindActionListById(task->GetActionListId())) {
                row.actionListName = list->GetName();
                row.actionList = list->GetActions();
            }
            m_rows.push_back(std::move(row));
        }
    }
    // The actions' descriptions may ask the camera for names: outside the
    // lock.
    for (NLX_stTaskRow& row : m_rows) row.DescribeActions(m_camera);
}

std::unique_ptr<NLX_DevicePropertiesCameraActionList> NLX_ConfigureTasksDialog::NewActionList() {
    return std::unique_ptr<NLX_DevicePropertiesCameraActionList>(
        new (std::nothrow) NLX_DevicePropertiesCameraActionList);
}

std::unique_ptr<NLX_DevicePropertiesTriggerSet> NLX_ConfigureTasksDialog::NewTriggerSet() {
    return std::unique_ptr<NLX_DevicePropertiesTriggerSet>(new (std::nothrow)
                                                               NLX_DevicePropertiesTriggerSet);
}

std::unique_ptr<NLX_DevicePropertiesCameraTask> NLX_ConfigureTasksDialog::NewTask() {
    return std::unique_ptr<NLX_DevicePropertiesCameraTask>(new (std::nothrow)
                                                               NLX_DevicePropertiesCameraTask);
}

NLX_Status NLX_ConfigureTasksDialog::StoreTasks(NLX_DevicePropertiesBehavior& group) {
    std::vector<std::unique_ptr<NLX_DevicePropertiesCameraActionList>> lists;
    std::vector<std::unique_ptr<NLX_DevicePropertiesTriggerSet>> sets;
    std::vector<std::unique_ptr<NLX_DevicePropertiesCameraTask>> tasks;
    // Everything is built before the group changes.
    for (const NLX_stTaskRow& row : m_rows) {
        auto list = NewActionList();
        auto set = list ? NewTriggerSet() : nullptr;
        auto task = set ? NewTask() : nullptr;
        if (!task)
            return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
        list->SetId(row.actionListId);
        list->SetName(row.actionListName);
        NLX_Status status = list->SetActions(row.actionList);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        AssignNextDefault(*list, lists);

        set->SetName(row.triggerSet.GetName());
        {
            NLX_LockObject hold(set->GetLock());
            status = set->CopyItems(row.triggerSet.GetItems());
        }
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        set->SetModified(true);
        AssignNextDefault(*set, sets);

        task->SetEnabled(row.enabled);
        task->SetId(row.taskId);
        task->SetName(row.taskName);
        task->SetTriggerSetId(set->GetId());
        task->SetIdleCondition(row.idleCondition);
        task->SetActionListId(list->GetId());
        AssignNextDefault(*task, tasks);

        lists.push_back(std::move(list));
        sets.push_back(std::move(set));
        tasks.push_back(std::move(task));
    }

    NLX_DeviceProperties* properties = m_camera ? m_camera->GetDeviceProperties() : nullptr;
    NLX_ConfigurationHold hold(properties);
    if (NLX_DevicePropertiesVideo* video = properties ? properties->GetVideo() : nullptr) {
        for (const auto& list : lists) CompleteProfiles(list->GetActions(), *video);
    }
    // One step under the group's lock; an add refuses only a null item.
    NLX_LockObject holdGroup(group.GetLock());
    group.RemoveAll();
    for (size_t i = 0; i < tasks.size(); ++i) {
        NLX_Status status = group.AddActionList(std::move(lists[i]));
        if (status == NLX_STATUS_OK)
            status = group.AddTriggerSet(std::move(sets[i]));
        if (status == NLX_STATUS_OK)
            status = group.AddTask(std::move(tasks[i]));
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    group.SetModified(true);
    return NLX_STATUS_OK;
}

NLX_TaskListCtrl* NLX_ConfigureTasksDialog::List() const {
    return Control<NLX_TaskListCtrl>(kList);
}

bool NLX_ConfigureTasksDialog::OnInitDialog() {
    for (const auto& bound : kConstraints) {
        Geometry::CConstraint constraint;
        constraint.ParseConstraint(bound.expression);
        AddConstraint(bound.id, constraint, this);
    }
    auto* list = NLX_AttachControl<NLX_TaskListCtrl>(*this, kList);
    if (list != nullptr) {
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
        for (int column = 0; column < 4; ++column)
            list->InsertColumn(column, Text(kColumnTexts[column]), kInitialColumnWidth);
        list->SetCellPainter(
            [this](QPainter& painter, const QRect& rect, int item, int column, bool selected) {
                return PaintCell(painter, rect, item, column, selected);
            });
        for (size_t i = 0; i < m_rows.size(); ++i) InsertItem(static_cast<int>(i));
        if (!m_rows.empty()) {
            list->setCurrentItem(list->topLevelItem(0));
            SelectItem(0);
        }
    }
    FitColumns();
    UpdateControls();
    RestoreWindowRect();
    return ui::Dialog::OnInitDialog();
}

void NLX_ConfigureTasksDialog::SetCell(int index, int column, const std::wstring& text) {
    NLX_TaskListCtrl* list = List();
    if (list == nullptr)
        return;
    list->SetItemText(index, column, text);
    if (QTreeWidgetItem* row = list->topLevelItem(index))
        row->setToolTip(column, QString::fromStdWString(text));
}

void NLX_ConfigureTasksDialog::InsertItem(int index) {
    NLX_TaskListCtrl* list = List();
    if (list == nullptr || index < 0 || static_cast<size_t>(index) >= m_rows.size())
        return;
    const NLX_stTaskRow& row = m_rows[index];
    // A task without a name shows its display name until one is typed.
    std::wstring name = row.taskName;
    if (name.empty()) {
        NLX_DevicePropertiesCameraTask task;
        task.SetId(row.taskId);
        task.GetDisplayName(name);
    }
    m_updating = true;
    const int item = list->InsertItem(index, name);
    SetCell(item, 0, name);
    SetCell(item, kTriggersColumn, row.triggersText);
    SetCell(item, kConditionColumn, row.conditionText);
    SetCell(item, kActionsColumn, row.actionsText);
    m_updating = false;
}

int NLX_ConfigureTasksDialog::SelectedIndex() const {
    NLX_TaskListCtrl* list = List();
    const int index = list ? list->GetNextSelected() : -1;
    return index >= 0 && static_cast<size_t>(index) < m_rows.size() ? index : -1;
}

void NLX_ConfigureTasksDialog::SelectItem(int index) {
    NLX_TaskListCtrl* list = List();
    if (list == nullptr || index < 0 || index >= list->GetItemCount())
        return;
    list->SelectItem(index);
    UpdateControls();
}

void NLX_ConfigureTasksDialog::UpdateControls() {
    const int index = SelectedIndex();
    const bool selected = index >= 0;
    for (int id : kRowControls) {
        if (!selected && FocusedControl() == id)
            FocusControl(NextControl(id));
        EnableControl(id, selected);
    }
    if (selected) {
        m_updating = true;
        SetControlText(kName, m_rows[index].taskName);
        m_updating = false;
    }
}

void NLX_ConfigureTasksDialog::OnNameChange() {
    const int index = SelectedIndex();
    if (m_updating || index < 0)
        return;
    m_rows[index].taskName = GetControlText(kName);
    m_updating = true;
    SetCell(index, 0, m_rows[index].taskName);
    m_updating = false;
}

void NLX_ConfigureTasksDialog::FitColumns() {
    NLX_TaskListCtrl* list = List();
    if (list == nullptr)
        return;
    // The viewport has no size before the first show; the frame has.
    const int width = list->contentsRect().width();
    list->setUpdatesEnabled(false);
    int used = 0;
    for (int column : {0, kConditionColumn, kTriggersColumn}) {
        list->resizeColumnToContents(column);
        int fitted = std::min(list->columnWidth(column), width / 4);
        if (list->GetItemCount() == 0)
            fitted = std::max(fitted, width / 5);
        list->setColumnWidth(column, fitted);
        used += fitted;
    }
    list->setColumnWidth(kActionsColumn, width - used);
    list->setUpdatesEnabled(true);
}

void NLX_ConfigureTasksDialog::resizeEvent(QResizeEvent* event) {
    ui::Dialog::resizeEvent(event);
    FitColumns();
}

// A disabled task's cells are grey and italic.
bool NLX_ConfigureTasksDialog::PaintCell(QPainter& painter, const QRect& rect, int item, int column,
                                         bool selected) {
    NLX_TaskListCtrl* list = List();
    if (list == nullptr || item < 0 || static_cast<size_t>(item) >= m_rows.size() ||
        m_rows[item].enabled)
        return false;
    const QPalette& colours = list->palette();
    if (selected)
        painter.fillRect(rect, colours.brush(QPalette::Highlight));
    QFont italic = list->font();
    italic.setItalic(true);
    painter.setFont(italic);
    painter.setPen(colours.color(QPalette::Disabled, QPalette::Text));
    const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
    const QRect inside = rect.adjusted(margin, 0, -margin, 0);
    const QString text = QString::fromStdWString(list->GetItemText(item, column));
    painter.drawText(inside, Qt::AlignLeft | Qt::AlignVCenter,
                     painter.fontMetrics().elidedText(text, Qt::ElideRight, inside.width()));
    return true;
}

bool NLX_ConfigureTasksDialog::OnCommand(int id, int code) {
    switch (id) {
        case kAdd:
            AddTask();
            return true;
        case kTriggers:
            EditTriggers(SelectedIndex());
            return true;
        case kConditions:
            EditConditions(SelectedIndex());
            return true;
        case kActions:
            EditActions(SelectedIndex());
            return true;
        case kDelete:
            DeleteTask();
            return true;
        case kName:
            if (code == ui::code::kEditChange)
                OnNameChange();
            return true;
        default:
            if (m_commands.OnCmdMsg(id, nullptr))
                return true;
            return ui::Dialog::OnCommand(id, code);
    }
}

intptr_t NLX_ConfigureTasksDialog::OnNotify(int id, int code, ui::NotifyRecord& record) {
    if (id == kList && code == ui::code::kListItemChanged) {
        if (!m_updating)
            UpdateControls();
        return 0;
    }
    if (id == kList && code == ui::code::kDoubleClick) {
        const auto& click = static_cast<const ui::ListNotify&>(record);
        if (click.subItem == kTriggersColumn)
            EditTriggers(click.item);
        else if (click.subItem == kConditionColumn)
            EditConditions(click.item);
        else if (click.subItem == kActionsColumn)
            EditActions(click.item);
        return 0;
    }
    return ui::Dialog::OnNotify(id, code, record);
}

void NLX_ConfigureTasksDialog::TrackTaskMenu(const QPoint& screenPoint) {
    QMenu menus;
    ui::BuildMenu(menus, NLX_TasksMenu(), *this);
    const QList<QAction*> popups = menus.actions();
    if (popups.size() < 2 || popups[1]->menu() == nullptr)
        return;
    ui::TrackPopupMenu(*popups[1]->menu(), screenPoint, *this);
}

void NLX_ConfigureTasksDialog::EditTriggers(int index) {
    if (index < 0 || static_cast<size_t>(index) >= m_rows.size())
        return;
    NLX_EditTriggersWnd editor(this);
    editor.SetTriggerSet(m_camera, m_rows[index].triggerSet);
    if (editor.DoModal() != NLX_IDOK)
        return;
    m_rows[index].SetTriggerSet(m_camera, editor.GetTriggerSet());
    SetCell(index, kTriggersColumn, m_rows[index].triggersText);
}

void NLX_ConfigureTasksDialog::EditConditions(int index) {
    if (index < 0 || static_cast<size_t>(index) >= m_rows.size())
        return;
    NLX_EditIdleConditionDialog editor(this);
    editor.SetCondition(m_rows[index].idleCondition);
    if (editor.DoModal() != NLX_IDOK)
        return;
    NLX_TaskIdleConditionInfo condition;
    editor.GetCondition(condition);
    m_rows[index].SetIdleCondition(condition);
    SetCell(index, kConditionColumn, m_rows[index].conditionText);
}

void NLX_ConfigureTasksDialog::EditActions(int index) {
    if (index < 0 || static_cast<size_t>(index) >= m_rows.size())
        return;
    NLX_EditActionListWnd editor(this);
    editor.SetActionList(m_camera, m_rows[index].actionListName, m_rows[index].actionList);
    if (editor.DoModal() != NLX_IDOK)
        return;
    m_rows[index].SetActionList(m_camera, editor.GetName(), editor.GetActionList());
    SetCell(index, kActionsColumn, m_rows[index].actionsText);
}

void NLX_ConfigureTasksDialog::RunActions(int index) {
    if (index < 0 || static_cast<size_t>(index) >= m_rows.size() || m_camera == nullptr)
        return;
    NLX_CameraActionParameters parameters;
    parameters.camera = m_camera;
    parameters.time = NLX_ClockLocalNow();
    m_rows[index].actionList.Execute(parameters);
}

void NLX_ConfigureTasksDialog::ToggleEnabled(int index) {
    if (index < 0 || static_cast<size_t>(index) >= m_rows.size())
        return;
    m_rows[index].enabled = !m_rows[index].enabled;
    if (NLX_TaskListCtrl* list = List())
        list->viewport()->update();
}

void NLX_ConfigureTasksDialog::AddTask() {
    const uint32_t n = static_cast<uint32_t>(m_rows.size());
    std::unique_ptr<NLX_TaskTriggerSchedule> schedule(new (std::nothrow) NLX_TaskTriggerSchedule);
    if (!schedule) {
        NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
        return;
    }
    schedule->EditSchedule() = DefaultSchedule();
    NLX_DevicePropertiesTrigger start;
    start.SetTrigger(schedule.release());

    NLX_DevicePropertiesTriggerSet set;
    set.AssignDefaultIdAndName(n);
    NLX_EditTriggersWnd triggers(this);
    triggers.SetTriggerSet(m_camera, set);
    triggers.SetTemplateTrigger(start);
    if (triggers.DoModal() != NLX_IDOK)
        return;

    NLX_stTaskRow row;
    row.taskName = DefaultName(NLX_DevicePropertiesCameraTask(), n + 1);
    const std::wstring listName = DefaultName(NLX_DevicePropertiesCameraActionList(), n + 1);
    NLX_EditActionListWnd actions(this);
    actions.SetActionList(m_camera, listName, row.actionList);
    if (actions.DoModal() != NLX_IDOK)
        return;
    row.SetTriggerSet(m_camera, triggers.GetTriggerSet());
    row.SetIdleCondition(DefaultCondition());
    row.SetActionList(m_camera, actions.GetName(), actions.GetActionList());
    m_rows.push_back(std::move(row));

    const int item = static_cast<int>(m_rows.size()) - 1;
    InsertItem(item);
    if (NLX_TaskListCtrl* list = List()) {
        m_updating = true;
        list->SelectItem(list->GetNextSelected(), false);
        list->setCurrentItem(list->topLevelItem(item));
        list->SelectItem(item);
        m_updating = false;
    }
    UpdateControls();
}

void NLX_ConfigureTasksDialog::DeleteTask() {
    NLX_TaskListCtrl* list = List();
    const int index = SelectedIndex();
    if (list == nullptr || index < 0)
        return;
    m_updating = true;
    list->DeleteItem(index);
    m_rows.erase(m_rows.begin() + index);
    m_updating = false;
    SelectItem(std::min(index, list->GetItemCount() - 1));
    UpdateControls();
}

bool NLX_ConfigureTasksDialog::OnHelp(const ui::HelpRequest&) {
    return NLX_ShowEditorHelp(L"dialog_tasks.htm");
}

void NLX_ConfigureTasksDialog::RestoreWindowRect() {
    NLX_SettingsQuendrel* settings = NLX_SettingsQuendrel::Instance();
    if (settings != nullptr && !IsPanel())
        NLX_RestoreDialogRect(*this, settings->tasksDlgRect.value);
}

void NLX_ConfigureTasksDialog::SaveWindowRect() {
    NLX_SettingsQuendrel* settings = NLX_SettingsQuendrel::Instance();
    if (settings != nullptr && !IsPanel())
        settings->tasksDlgRect.value = NLX_GetDialogRect(*this);
}

void NLX_ConfigureTasksDialog::showEvent(QShowEvent* event) {
    m_shown = true;
    ui::Dialog::showEvent(event);
}

void NLX_ConfigureTasksDialog::hideEvent(QHideEvent* event) {
    if (m_shown && !event->spontaneous())
        SaveWindowRect();
    ui::Dialog::hideEvent(event);
}
