#pragma once
// The trigger set of a task: its name and its schedule, idle-state and
// preset triggers, each added and edited in its own editor; analytics
// detector triggers are listed and can be deleted only. The dialog works on
// a copy of the set, which the caller takes after OK. The window that runs
// is NLX_EditTriggersWnd, the dialog with the Geometry layout.

#include <QShowEvent>
#include <memory>

#include "deviceprops/DevicePropertiesTrigger.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Menus.h"
#include "platform/ui/ReportList.h"
#include "quendrel/uiframework/Geometry.h"

class NLX_Camera;

inline constexpr int NLX_IDD_EDIT_TRIGGERS = 715;
inline constexpr int NLX_IDR_TRIGGERS_MENU = 625;

// The trigger list; its context menu is the second popup of the triggers
// menu.
class NLX_TriggerListCtrl : public ui::ReportList {
  public:
    using ui::ReportList::ReportList;

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
};

class NLX_EditTriggersDialog : public ui::Dialog,
                               public Geometry::CLayoutOperations,
                               public ui::MenuOwner {
  public:
    static constexpr int kName = 1632;
    static constexpr int kList = 1627;
    static constexpr int kAdd = 1628;
    static constexpr int kEdit = 1629;
    static constexpr int kDelete = 1630;
    // Menu commands.
    static constexpr int kAddSchedule = 33715;
    static constexpr int kAddIdleState = 33719;
    static constexpr int kAddPreset = 33721;
    static constexpr int kEditTrigger = 33716;
    static constexpr int kDeleteTrigger = 33717;
    // Private messages: WM_APP + 2 runs the schedule command.
    static constexpr uint32_t kAddFirstMessage = ui::kAppMessage + 2;

    explicit NLX_EditTriggersDialog(QWidget* parent = nullptr);

    // Works on a copy of the set; the camera (may be null) is not owned.
    void SetTriggerSet(NLX_Camera* camera, const NLX_DevicePropertiesTriggerSet& set);
    const NLX_DevicePropertiesTriggerSet& GetTriggerSet() const { return m_set; }
    // The start values of new triggers; switches the add-first-trigger mode
    // on: the schedule editor opens at once and the first trigger added ends
    // the dialog with OK.
    void SetTemplateTrigger(const NLX_DevicePropertiesTrigger& trigger);

    ui::CommandTarget& MenuCommands() override { return m_commands; }
    // Shows popup 0 (add) or 1 (edit, delete) of the triggers menu.
    void TrackTriggerMenu(int popup, const QPoint& screenPoint);

    void FitColumns();

  protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    intptr_t OnNotify(int id, int code, ui::NotifyRecord& record) override;
    intptr_t OnAppMessage(uint32_t message, intptr_t wParam, intptr_t lParam) override;
    void OnOK() override;
    bool OnHelp(const ui::HelpRequest& request) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    NLX_TriggerListCtrl* List() const;
    int SelectedIndex() const;
    void SelectItem(int index, bool focus);
    void UpdateButtons();
    void InsertItem(size_t index);
    void AddSchedule();
    void AddIdleState();
    void AddPreset();
    void AppendTrigger(std::unique_ptr<NLX_TaskTrigger> trigger);
    void EditTrigger();
    void DeleteTrigger();
    void RestoreWindowRect();
    void SaveWindowRect();

    NLX_Camera* m_camera = nullptr;
    NLX_DevicePropertiesTriggerSet m_set;
    NLX_DevicePropertiesTrigger m_template;
    bool m_addFirst = false;
    bool m_shown = false;
    ui::CommandMap m_commands;
};

using NLX_EditTriggersWnd = Geometry::CGeometryWnd<NLX_EditTriggersDialog>;
