#pragma once
// The actions of one task's action list and the list's name. Actions of
// seven kinds are added from a menu; a preset or tour number is asked for
// with the number prompt, white balance, exposure and video processor
// settings in their own editors. The dialog works on a copy of the list,
// which the caller takes after OK. The window that runs is
// NLX_EditActionListWnd, the dialog with the Geometry layout.
//
// A video processor action keeps its RTSP password only in the protected
// form; the plain text exists only while the action's editor runs.

#include <QShowEvent>
#include <memory>
#include <span>
#include <string>

#include "deviceprops/CameraAction.h"
#include "deviceprops/VideoProcessorChangeSet.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Menus.h"
#include "quendrel/uiframework/Geometry.h"

class NLX_Camera;
class NLX_CameraActionSetVideoProcessorParams;

inline constexpr int NLX_IDD_EDIT_ACTION_LIST = 617;
inline constexpr int NLX_IDR_TASKS_MENU = 620;

// Menu 620: popup 0 adds an action (this dialog), popup 1 is the scheduled
// tasks dialog's task list menu.
std::span<const ui::MenuTemplate> NLX_TasksMenu();

class NLX_EditActionListDialog : public ui::Dialog,
                                 public Geometry::CLayoutOperations,
                                 public ui::MenuOwner {
  public:
    static constexpr int kName = 1372;
    static constexpr int kList = 1363;
    static constexpr int kAdd = 1367;
    static constexpr int kEdit = 1368;
    static constexpr int kDelete = 1369;
    // Menu commands of popup 0.
    static constexpr int kAddGotoPreset = 33372;
    static constexpr int kAddWhiteBalance = 33373;
    static constexpr int kAddStartTour = 33374;
    static constexpr int kAddExposure = 33375;
    static constexpr int kAddStopTour = 33376;
    static constexpr int kAddVideoProcessor = 33582;
    static constexpr int kAddInitializePtz = 33724;

    explicit NLX_EditActionListDialog(QWidget* parent = nullptr);

    // The camera (may be null) is not owned; the list is copied.
    void SetActionList(NLX_Camera* camera, const std::wstring& name,
                       const NLX_CameraActionList& list);
    // The name field's text at OK.
    const std::wstring& GetName() const { return m_name; }
    const NLX_CameraActionList& GetActionList() const { return m_list; }

    ui::CommandTarget& MenuCommands() override { return m_commands; }
    // Shows popup 0 of the tasks menu.
    void TrackActionMenu(const QPoint& screenPoint);

  protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    void OnOK() override;
    bool OnHelp(const ui::HelpRequest& request) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    int SelectedIndex() const;
    void UpdateButtons();
    // Index -1 appends.
    void InsertActionText(const NLX_CameraAction& action, int index, bool select);
    void AppendAction(std::unique_ptr<NLX_CameraAction> action);
    // The item's new text in its place, selected.
    void RenewItem(int index);

    bool AskPreset(uint32_t& index);
    bool AskTour(uint32_t& index);
    bool EditWhiteBalance(NLX_stWhiteBalanceParams& params);
    bool EditExposure(NLX_stExposureParams& params);
    // The editor on the record; after OK the encoder and stream agree and
    // the profile of the encoder's stream is looked up.
    bool EditVideoProcessor(NLX_VideoProcessorChangeSetParams& params);
    // The editor on a copy with the plain password; after OK the copy goes
    // into the action with the password protected again.
    bool EditVideoProcessorAction(NLX_CameraActionSetVideoProcessorParams& action);

    void AddGotoPreset();
    void AddStartTour();
    void AddWhiteBalance();
    void AddExposure();
    void AddVideoProcessor();
    template <class T>
    void AddPlain();
    void EditAction();
    void DeleteAction();
    void RestoreWindowRect();
    void SaveWindowRect();

    NLX_Camera* m_camera = nullptr;
    std::wstring m_name;
    NLX_CameraActionList m_list;
    bool m_shown = false;
    ui::CommandMap m_commands;
};

using NLX_EditActionListWnd = Geometry::CGeometryWnd<NLX_EditActionListDialog>;
