#pragma once
// The base of every panel: a dialog attached to the model (every model event
// arrives as a virtual call), with a device reservation for file transfers,
// tool tips from the panel or the string table, status-bar prompts for its
// menus and tool-bar buttons in the main frame, a remembered default button,
// its design size and the panels' light background, and helpers that
// enable, move and align controls while keeping the Geometry layout in step.
// The panel's own tool bar lives here too.

#include <QSize>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/ui/Commands.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Menus.h"
#include "quendrel/shell/DeviceRecord.h"
#include "quendrel/shell/QuendrelModelAttachment.h"
#include "quendrel/uiframework/BaseToolBar.h"
#include "quendrel/uiframework/Geometry.h"

class QPainter;

namespace ui {
class Frame;
}

class NLX_ModelViewDialog;
using NLX_DialogModelView = NLX_QuendrelModelViewForwarderT<NLX_ModelViewDialog>;

// True for the device modes in which a device streams (0, 3, 4 and 5).
bool NLX_IsNormalDeviceMode(int32_t mode);

class NLX_ModelViewDialog : public ui::Dialog,
                            public Geometry::CLayoutOperations,
                            public ui::MenuOwner {
  public:
    // The longest tip text a panel gives.
    static constexpr size_t kMaxTipLength = 1023;

    explicit NLX_ModelViewDialog(const ui::DialogTemplate& dialog, QWidget* parent = nullptr);
    // A panel still attached detaches itself, so that no source keeps it.
    ~NLX_ModelViewDialog() override;

    // (null, null) detaches.
    void AttachModel(NLX_QuendrelModel* model, NLX_ModelController* controller);
    NLX_QuendrelModel* GetModel() const { return m_modelView.GetModel(); }
    NLX_ModelController* GetController() const { return m_modelView.GetController(); }
    NLX_DialogModelView& GetModelView() { return m_modelView; }
    // The handle that device operations started by the panel fill in.
    NLX_DeviceReservation& GetReservation() { return m_reservation; }
    // Takes back the open device's suspended reservation of the first kind
    // it was made for and copies the device's transfer record; the record
    // stays zero when no kind was granted (or no device is open). 201 while
    // the panel holds a reservation.
    NLX_Status ReserveDevice(std::span<const int32_t> kinds, NLX_FileTransferRecord& record);

    // The control's tip is its whole string-table entry, or the text.
    void AddToolTip(QWidget* control);
    void AddToolTipText(QWidget* control, std::wstring text);
    // A shown tip fetches its text again, while the main window is active.
    void UpdateToolTip();
    // The tip of a control or a tool-bar button: the panel's own text (cut
    // to kMaxTipLength), else the tip part of the string-table entry.
    bool GetToolTipText(int id, std::wstring& text);

    void EnableAllControls(bool enable);
    // A control that loses its enabled state with the focus passes the
    // focus on first.
    void EnableControl(QWidget* control, bool enable);
    void EnableControlById(int id, bool enable);
    void FocusControl(QWidget* control);
    // Neither changes the remembered default button.
    void SetDefaultButton(int id);
    void ClearDefaultButton(int id);
    int GetRememberedDefaultButton() const { return m_defaultButton; }

    // The controls in child order from the first id (0: the first control)
    // through the last id (or to the end) move by (dx, dy); the layout
    // follows.
    void MoveVisibleControls(int dx, int dy, int firstId, int lastId);
    void MoveControls(int dx, int dy, int firstId, int lastId);
    void PlaceControlRightOf(QWidget* control, QWidget* reference, int gap);
    void PlaceControlRightOfId(int id, int referenceId, int gap);
    void AlignLeftEdges(std::span<const int> ids, int referenceId);
    // As wide as its text in its own font.
    void FitControlToText(QWidget* control);

    // Sends the prompt of the command to the main frame's prompt pane (an id
    // without text sends nothing); returns the id last shown before.
    int ShowCommandPrompt(int id);
    // The frame the panel belongs to (the program's main frame otherwise).
    ui::Frame* GetMainFrame() const;
    // The panel's command and command-update handlers (its menus and its
    // tool bar's buttons go to them).
    ui::CommandMap& Commands() { return m_commands; }
    QSize GetDesignSize() const { return m_designSize; }
    int GetToolTipWidth() const { return m_tipWidth; }

    // Adds the attachment to the device, model-setting, learn and
    // application sources; the last addition's status.
    virtual NLX_Status OnModelAttached(NLX_QuendrelModel* model);
    // Gives back a reservation that is still the device's, then removes the
    // attachment from those sources; the last removal's status.
    virtual NLX_Status OnModelDetached(NLX_QuendrelModel* model);
    virtual NLX_Status OnCameraScriptStateEvent(NLX_ModelCameraScriptStateEvent&) { return 0; }
    virtual NLX_Status OnCameraCommDataEvent(NLX_ModelCameraCommDataEvent&) { return 0; }
    virtual NLX_Status OnLearnStatusEvent(NLX_ModelLearnStatusEvent&) { return 0; }
    virtual NLX_Status OnCameraVideoStateEvent(NLX_ModelCameraVideoStateEvent&) { return 0; }
    virtual NLX_Status OnCameraOpenEvent(NLX_ModelCameraOpenEvent&) { return 0; }
    virtual NLX_Status OnCameraFileStateEvent(NLX_ModelCameraFileStateEvent&) { return 0; }
    virtual NLX_Status OnCameraPropertyEvent(NLX_ModelCameraPropertyEvent&) { return 0; }
    virtual NLX_Status OnCameraSettingEvent(NLX_ModelCameraSettingEvent&) { return 0; }
    virtual NLX_Status OnLogEvent(NLX_ModelLogEvent&) { return 0; }
    virtual NLX_Status OnSettingEvent(NLX_ModelSettingEvent&) { return 0; }
    virtual NLX_Status OnApplicationEvent(NLX_ModelApplicationEvent&) { return 0; }
    // 105 (untraced) when the panel is hidden or has no control to focus.
    virtual NLX_Status FocusFirstControl();
    virtual void OnComponentVisible(bool) {}
    virtual void GetMinimumSize(int& width, int& height);
    virtual void GetMaximumSize(int& width, int& height);
    // The panel's own tip of a control or command; false for none.
    virtual bool GetControlToolTip(int, std::wstring&) { return false; }
    virtual bool GetCommandPrompt(int, std::wstring&) { return false; }
    // The update pass of a popup's items through the panel's handlers.
    virtual void UpdateMenuItems(QMenu& popup);
    // The host's print request: true when the panel drew itself into the
    // painter, false for the drawing of its window as it shows.
    virtual bool PrintClient(QPainter&) { return false; }

    ui::CommandTarget& MenuCommands() override { return m_commands; }
    void OnInitMenuPopup(QMenu& menu) override;
    void OnMenuSelect(int id) override;

  protected:
    bool OnInitDialog() override;
    // Enter and Escape never close a panel.
    void OnOK() override {}
    void OnCancel() override {}
    bool OnToolTipText(int id, std::wstring& text) override;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    class KeyHook;

    // Before any widget of the panel sees the event; true takes it.
    bool PreTranslateMessage(QEvent* event);
    void KeepDefaultButton();
    void RememberDefaultButton();
    void MoveRun(int dx, int dy, int firstId, int lastId, bool visibleOnly);

    NLX_DialogModelView m_modelView{this};
    NLX_DeviceReservation m_reservation = 0;
    int m_trackedId = 0;
    int m_lastPromptId = 0;
    int m_defaultButton = 0;
    QSize m_designSize;
    int m_tipWidth = 0;
    std::map<int, std::optional<std::wstring>> m_tips;  // no text: the string table's
    ui::CommandMap m_commands;
    std::unique_ptr<KeyHook> m_keyHook;
};

// The tool bar that a panel puts inside itself: its buttons update through
// the enclosing panel's handlers when the loop goes idle, take their tips
// and prompts from the panel, and it paints in the panels' background.
class NLX_ModelViewDialogToolBar : public NLX_BaseToolBar {
  public:
    NLX_ModelViewDialogToolBar(int id, const QString& title, ui::CommandTarget& target,
                               ui::Window* notify, QWidget* parent);
    ~NLX_ModelViewDialogToolBar() override;

    // The nearest panel among the tool bar's parents, or null.
    NLX_ModelViewDialog* GetPanel() const;
    // The sum of the buttons' widths and the largest height.
    QSize GetButtonsExtent() const;
    void UpdateFromPanel();

  protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    QMetaObject::Connection m_idle;
};
