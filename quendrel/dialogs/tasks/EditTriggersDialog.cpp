#include "quendrel/dialogs/tasks/EditTriggersDialog.h"

#include <QContextMenuEvent>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <algorithm>
#include <new>
#include <string>

#include "core/Clock.h"
#include "core/SettingsQuendrel.h"
#include "core/UIServices.h"
#include "core/UserTexts.h"
#include "platform/ui/Notify.h"
#include "quendrel/dialogs/tasks/EditIdleConditionDialog.h"
#include "quendrel/dialogs/tasks/EditScheduleDialog.h"
#include "quendrel/panels/EditorHelp.h"
#include "quendrel/shell/WindowPlacement.h"
#include "quendrel/uiframework/ModelViewControls.h"

namespace {

using Editor = NLX_EditTriggersDialog;
using ui::ControlKind;
using ui::MenuTemplate;

constexpr int32_t kNameText = 642;
constexpr int32_t kDescriptionText = 15;
constexpr int kInitialColumnWidth = 100;

constexpr ui::ControlTemplate kControls[] = {
    {1371, ControlKind::StaticText, L"&Name:", 0, 0, 0},
    {Editor::kName, ControlKind::Edit, L"", 0, 0, 0},
    {-1, ControlKind::StaticText, L"&Triggers:", 0, 0, 1},
    {Editor::kList, ControlKind::ReportList, nullptr, 0, 0, 2},
    {Editor::kAdd, ControlKind::PushButton, L"&Add Trigger...", 0, 0, 3},
    {Editor::kEdit, ControlKind::PushButton, L"&Edit Trigger...", 0, 0, 3},
    {Editor::kDelete, ControlKind::PushButton, L"&Delete", 0, 0, 3},
    {NLX_IDOK, ControlKind::PushButton, L"OK", ui::style::kDefault, 0, 3},
    {NLX_IDCANCEL, ControlKind::PushButton, L"Cancel", 0, 0, 3},
};

constexpr ui::DialogTemplate kTemplate{L"Edit Task Trigger Set", kControls, 320, 160};

constexpr MenuTemplate kMenu[] = {
    {MenuTemplate::kPopup, 0, L"__DNT__ Triggers List"},
    {MenuTemplate::kItem, Editor::kAddSchedule, L"&Schedule..."},
    {MenuTemplate::kItem, Editor::kAddIdleState, L"&Idle/Non-Idle State..."},
    {MenuTemplate::kItem, Editor::kAddPreset, L"&Preset..."},
    {MenuTemplate::kEnd, 0, nullptr},
    {MenuTemplate::kPopup, 0, L"__DNT__Trigger List"},
    {MenuTemplate::kItem, Editor::kEditTrigger, L"&Edit Trigger..."},
    {MenuTemplate::kSeparator, 0, nullptr},
    {MenuTemplate::kItem, Editor::kDeleteTrigger, L"&Delete"},
    {MenuTemplate::kEnd, 0, nullptr},
};

constexpr struct {
    int id;
    const char* expression;
} kConstraints[] = {
    {Editor::kName, "CX"},  {Editor::kList, "CX+CY"}, {Editor::kAdd, "X+Y"},
    {Editor::kEdit, "X+Y"}, {Editor::kDelete, "X+Y"}, {NLX_IDOK, "X+Y"},
    {NLX_IDCANCEL, "X+Y"},
};

std::wstring Text(int32_t id) {
    std::wstring text;
    NLX_LoadStringResource(id, text);
    return text;
}

std::wstring Describe(const NLX_DevicePropertiesTrigger& entry) {
    std::wstring text;
    entry.Describe(text);
    return text;
}

NLX_stIdleTriggerParams ParamsOf(const NLX_TaskTrigger& trigger) {
    NLX_stIdleTriggerParams params;
    if (trigger.GetType() == NLX_TRIGGER_IDLE_STATE) {
        const auto& idle = static_cast<const NLX_TaskTriggerIdleState&>(trigger);
        params.value = idle.GetIdleState();
        params.delay = idle.GetStartDelay();
    } else if (trigger.GetType() == NLX_TRIGGER_PRESET) {
        const auto& preset = static_cast<const NLX_TaskTriggerPreset&>(trigger);
        params.value = preset.GetPresetIndex();
        params.delay = preset.GetStartDelay();
    }
    return params;
}

// Runs the editor on the parameters; true after OK, with them updated.
template <class T>
bool EditParams(QWidget* parent, NLX_stIdleTriggerParams& params) {
    T editor(parent);
    editor.SetParams(params);
    if (editor.DoModal() != NLX_IDOK)
        return false;
    editor.GetParams(params);
    return true;
}

bool EditSchedule(QWidget* parent, NLX_TaskScheduleInfo& schedule) {
    NLX_EditScheduleDialog editor(parent);
    editor.SetSchedule(schedule);
    if (editor.DoModal() != NLX_IDOK)
        return false;
    schedule = editor.GetSchedule();
    return true;
}

template <class T>
std::unique_ptr<T> NewTrigger() {
    return std::unique_ptr<T>(new (std::nothrow) T);
}

}  // namespace

void NLX_TriggerListCtrl::contextMenuEvent(QContextMenuEvent* event) {
    auto* dialog = dynamic_cast<NLX_EditTriggersDialog*>(Owner());
    if (dialog == nullptr)
        return ui::ReportList::contextMenuEvent(event);
    // From the keyboard the menu opens just inside the list's corner.
    const QPoint point = event->reason() == QContextMenuEvent::Keyboard ? mapToGlobal(QPoint(5, 5))
                                                                        : event->globalPos();
    event->accept();
    dialog->TrackTriggerMenu(1, point);
}

NLX_EditTriggersDialog::NLX_EditTriggersDialog(QWidget* parent) : ui::Dialog(kTemplate, parent) {
    m_commands.On(kAddSchedule, [this] { AddSchedule(); });
    m_commands.On(kAddIdleState, [this] { AddIdleState(); });
    m_commands.On(kAddPreset, [this] { AddPreset(); });
    m_commands.On(kEditTrigger, [this] { EditTrigger(); });
    m_commands.On(kDeleteTrigger, [this] { DeleteTrigger(); });
    for (int id : {kEditTrigger, kDeleteTrigger})
        m_commands.OnUpdate(
            id, [this](ui::CommandUpdate& update) { update.Enable(SelectedIndex() >= 0); });
}

void NLX_EditTriggersDialog::SetTriggerSet(NLX_Camera* camera,
                                           const NLX_DevicePropertiesTriggerSet& set) {
    m_camera = camera;
    m_set = set;
}

void NLX_EditTriggersDialog::SetTemplateTrigger(const NLX_DevicePropertiesTrigger& trigger) {
    m_template = trigger;
    m_addFirst = true;
}

NLX_TriggerListCtrl* NLX_EditTriggersDialog::List() const {
    return Control<NLX_TriggerListCtrl>(kList);
}

bool NLX_EditTriggersDialog::OnInitDialog() {
    for (const auto& bound : kConstraints) {
        Geometry::CConstraint constraint;
        constraint.ParseConstraint(bound.expression);
        AddConstraint(bound.id, constraint, this);
    }
    SetControlText(kName, m_set.GetName());
    auto* list = NLX_AttachControl<NLX_TriggerListCtrl>(*this, kList);
    if (list != nullptr) {
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
        list->InsertColumn(0, Text(kNameText), kInitialColumnWidth);
        list->InsertColumn(1, Text(kDescriptionText), kInitialColumnWidth);
        for (size_t i = 0; i < m_set.GetCount(); ++i) InsertItem(i);
        if (list->GetItemCount() > 0)
            SelectItem(0, true);
    }
    FitColumns();
    UpdateButtons();
    RestoreWindowRect();
    if (m_addFirst)
        PostAppMessage(kAddFirstMessage);
    return ui::Dialog::OnInitDialog();
}

void NLX_EditTriggersDialog::InsertItem(size_t index) {
    NLX_TriggerListCtrl* list = List();
    // Each entry is read under the set's lock.
    NLX_LockObject hold(m_set.GetLock());
    NLX_DevicePropertiesTrigger* entry = m_set.GetItem(index);
    if (list == nullptr || entry == nullptr)
        return;
    const int item = list->InsertItem(static_cast<int>(index), entry->GetName());
    const std::wstring description = Describe(*entry);
    list->SetItemText(item, 1, description);
    if (QTreeWidgetItem* row = list->topLevelItem(item))
        row->setToolTip(1, QString::fromStdWString(description));
}

void NLX_EditTriggersDialog::SelectItem(int index, bool focus) {
    NLX_TriggerListCtrl* list = List();
    if (list == nullptr || index < 0 || index >= list->GetItemCount())
        return;
    if (focus)
        list->setCurrentItem(list->topLevelItem(index));
    list->SelectItem(index);
    UpdateButtons();
}

int NLX_EditTriggersDialog::SelectedIndex() const {
    NLX_TriggerListCtrl* list = List();
    return list ? list->GetNextSelected() : -1;
}

void NLX_EditTriggersDialog::FitColumns() {
    NLX_TriggerListCtrl* list = List();
    if (list == nullptr)
        return;
    // The viewport has no size before the first show; the frame has.
    const int width = list->contentsRect().width();
    list->setUpdatesEnabled(false);
    list->resizeColumnToContents(0);
    int first = std::min(list->columnWidth(0), width / 4);
    if (list->GetItemCount() == 0)
        first = std::max(first, width / 5);
    list->setColumnWidth(0, first);
    list->setColumnWidth(1, width - first);
    list->setUpdatesEnabled(true);
}

void NLX_EditTriggersDialog::resizeEvent(QResizeEvent* event) {
    ui::Dialog::resizeEvent(event);
    FitColumns();
}

void NLX_EditTriggersDialog::UpdateButtons() {
    const bool selected = SelectedIndex() >= 0;
    for (int id : {kEdit, kDelete}) {
        if (!selected && FocusedControl() == id)
            FocusControl(NextControl(id));
        EnableControl(id, selected);
    }
}

bool NLX_EditTriggersDialog::OnCommand(int id, int code) {
    switch (id) {
        case kAdd: {
            auto* button = Control<QPushButton>(kAdd);
            if (button != nullptr)
                TrackTriggerMenu(0, button->mapToGlobal(button->rect().bottomLeft()));
            return true;
        }
        case kEdit:
            EditTrigger();
            return true;
        case kDelete:
            DeleteTrigger();
            return true;
        default:
            if (m_commands.OnCmdMsg(id, nullptr))
                return true;
            return ui::Dialog::OnCommand(id, code);
    }
}

intptr_t NLX_EditTriggersDialog::OnNotify(int id, int code, ui::NotifyRecord& record) {
    if (id == kList && code == ui::code::kListItemChanged) {
        UpdateButtons();
        return 0;
    }
    if (id == kList && code == ui::code::kDoubleClick) {
        const auto& click = static_cast<const ui::ListNotify&>(record);
        if (click.item >= 0 && (click.subItem == 0 || click.subItem == 1))
            EditTrigger();
        return 0;
    }
    return ui::Dialog::OnNotify(id, code, record);
}

intptr_t NLX_EditTriggersDialog::OnAppMessage(uint32_t message, intptr_t wParam, intptr_t lParam) {
    if (message == kAddFirstMessage) {
        AddSchedule();
        return 0;
    }
    return ui::Dialog::OnAppMessage(message, wParam, lParam);
}

void NLX_EditTriggersDialog::TrackTriggerMenu(int popup, const QPoint& screenPoint) {
    QMenu menus;
    ui::BuildMenu(menus, kMenu, *this);
    const QList<QAction*> popups = menus.actions();
    if (popup < 0 || popup >= popups.size() || popups[popup]->menu() == nullptr)
        return;
    ui::TrackPopupMenu(*popups[popup]->menu(), screenPoint, *this);
}

void NLX_EditTriggersDialog::AddSchedule() {
    NLX_TaskScheduleInfo schedule;
    const NLX_TaskTrigger* start = m_template.GetTrigger();
    if (start != nullptr && start->GetType() == NLX_TRIGGER_SCHEDULE) {
        schedule = static_cast<const NLX_TaskTriggerSchedule*>(start)->GetSchedule();
    } else {
        NLX_Timestamp now = NLX_ClockLocalNow();
        now.minute = 0;
        now.second = 0;
        now.millisecond = 0;
        schedule.SetStartTime(now);
    }
    if (!EditSchedule(this, schedule))
        return;
    auto trigger = NewTrigger<NLX_TaskTriggerSchedule>();
    if (!trigger) {
        NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
        return;
    }
    trigger->EditSchedule() = schedule;
    AppendTrigger(std::move(trigger));
}

void NLX_EditTriggersDialog::AddIdleState() {
    NLX_stIdleTriggerParams params{NLX_IDLE_STATE_IDLE, {}};
    params.delay.Set(NLX_TIMESPAN_SECONDS, 1);
    const NLX_TaskTrigger* start = m_template.GetTrigger();
    if (start != nullptr && start->GetType() == NLX_TRIGGER_IDLE_STATE)
        params = ParamsOf(*start);
    if (!EditParams<NLX_EditIdleTriggerDialog>(this, params))
        return;
    auto trigger = NewTrigger<NLX_TaskTriggerIdleState>();
    if (!trigger) {
        NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
        return;
    }
    trigger->Set(0, params);
    AppendTrigger(std::move(trigger));
}

void NLX_EditTriggersDialog::AddPreset() {
    NLX_stIdleTriggerParams params{0, {}};
    params.delay.Set(NLX_TIMESPAN_SECONDS, 2);
    if (!EditParams<NLX_EditPresetTriggerDialog>(this, params))
        return;
    auto trigger = NewTrigger<NLX_TaskTriggerPreset>();
    if (!trigger) {
        NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
        return;
    }
    trigger->Set(0, params);
    AppendTrigger(std::move(trigger));
}

void NLX_EditTriggersDialog::AppendTrigger(std::unique_ptr<NLX_TaskTrigger> trigger) {
    std::unique_ptr<NLX_DevicePropertiesTrigger> entry(new (std::nothrow)
                                                           NLX_DevicePropertiesTrigger);
    if (!entry) {
        NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
        return;
    }
    entry->AssignDefaultIdAndName(m_set.NextFreeIndex());
    entry->SetTrigger(trigger.release());
    m_set.AddItem(std::move(entry));
    m_set.SetModified(true);
    InsertItem(m_set.GetCount() - 1);
    SelectItem(static_cast<int>(m_set.GetCount()) - 1, true);
    if (m_addFirst)
        EndDialog(NLX_IDOK);
}

void NLX_EditTriggersDialog::EditTrigger() {
    const int index = SelectedIndex();
    NLX_DevicePropertiesTrigger* entry = index >= 0 ? m_set.GetItem(index) : nullptr;
    NLX_TaskTrigger* trigger = entry ? entry->GetTrigger() : nullptr;
    if (trigger == nullptr) {
        NLX_FAIL(NLX_STATUS_INVALID_CALL);
        return;
    }
    bool edited = false;
    if (trigger->GetType() == NLX_TRIGGER_SCHEDULE) {
        auto* schedule = static_cast<NLX_TaskTriggerSchedule*>(trigger);
        NLX_TaskScheduleInfo copy = schedule->GetSchedule();
        edited = EditSchedule(this, copy);
        if (edited)
            schedule->EditSchedule() = copy;
    } else if (trigger->GetType() == NLX_TRIGGER_IDLE_STATE ||
               trigger->GetType() == NLX_TRIGGER_PRESET) {
        NLX_stIdleTriggerParams params = ParamsOf(*trigger);
        edited = trigger->GetType() == NLX_TRIGGER_IDLE_STATE
                     ? EditParams<NLX_EditIdleTriggerDialog>(this, params)
                     : EditParams<NLX_EditPresetTriggerDialog>(this, params);
        if (edited)
            static_cast<NLX_TaskCameraTrigger*>(trigger)->SetCondition(params);
    }
    NLX_TriggerListCtrl* list = List();
    if (!edited || list == nullptr)
        return;
    const std::wstring description = Describe(*entry);
    list->SetItemText(index, 1, description);
    if (QTreeWidgetItem* row = list->topLevelItem(index))
        row->setToolTip(1, QString::fromStdWString(description));
}

void NLX_EditTriggersDialog::DeleteTrigger() {
    NLX_TriggerListCtrl* list = List();
    const int index = SelectedIndex();
    if (list == nullptr || index < 0 || static_cast<size_t>(index) >= m_set.GetCount())
        return;
    list->DeleteItem(index);
    m_set.RemoveAt(static_cast<size_t>(index));
    SelectItem(std::min(index, list->GetItemCount() - 1), false);
    UpdateButtons();
}

void NLX_EditTriggersDialog::OnOK() {
    m_set.SetName(GetControlText(kName));
    EndDialog(NLX_IDOK);
}

bool NLX_EditTriggersDialog::OnHelp(const ui::HelpRequest&) {
    return NLX_ShowEditorHelp(L"dialog_triggerset.htm");
}

void NLX_EditTriggersDialog::RestoreWindowRect() {
    NLX_SettingsQuendrel* settings = NLX_SettingsQuendrel::Instance();
    if (settings != nullptr && !IsPanel())
        NLX_RestoreDialogRect(*this, settings->triggerEditRect.value);
}

void NLX_EditTriggersDialog::SaveWindowRect() {
    NLX_SettingsQuendrel* settings = NLX_SettingsQuendrel::Instance();
    if (settings != nullptr && !IsPanel())
        settings->triggerEditRect.value = NLX_GetDialogRect(*this);
}

void NLX_EditTriggersDialog::showEvent(QShowEvent* event) {
    m_shown = true;
    ui::Dialog::showEvent(event);
}

void NLX_EditTriggersDialog::hideEvent(QHideEvent* event) {
    if (m_shown && !event->spontaneous())
        SaveWindowRect();
    ui::Dialog::hideEvent(event);
}
