#pragma once
// The controller's main window: the status bar with the connection pane, the
// standard, tour/preset and refresh bars, the layout manager that places the
// panels around the main view, and the model's events turned into the
// title, the connection state and the switch between the layouts without and
// with a device. It reports the transfers it started, refuses to end the
// session during a transfer, keeps the keyboard focus across activation and
// routes commands and the mouse wheel to the panels.

#include <QPointer>
#include <memory>
#include <string>

#include "core/Status.h"
#include "platform/ui/Frame.h"
#include "platform/ui/Timers.h"
#include "quendrel/shell/DeviceRecord.h"
#include "quendrel/shell/QuendrelModelAttachment.h"

class CQuendrelView;
class NLX_BaseToolBar;
class NLX_Address;
class NLX_Camera;
class NLX_LayoutManager;
class NLX_ModelController;
class NLX_TourPresetCommands;
class NLX_RefreshBar;
class NLX_SettingsQuendrel;
class NLX_SettingInt32;
class QMenu;

namespace ui {
struct HelpRequest;
}

// "<title> -- <name> (<port> <protocol>/<transport>[ Broadcast])" for a
// device, "<title> -- <name> (<protocol>)" for a device without an address,
// the application title without a device.
std::wstring NLX_MainFrameTitle(NLX_Camera* device);

// The recent-device item's text for the entry at the index (from 0): "&1 - "
// up to "&9 - " with the accelerator text, from the tenth the plain number.
std::wstring NLX_RecentDeviceItemText(size_t index, const std::wstring& entry);

class CMainFrame : public ui::Frame, public ui::TimerTarget {
  public:
    static constexpr int kStandardBarId = 0xE800;
    static constexpr int kTourPresetBarId = 0xE802;
    static constexpr int kRefreshBarId = 0xE803;
    static constexpr int kFirstPanelId = 0xE840;
    static constexpr int kLastPanelId = 0xE860;
    static constexpr int kMainViewId = 0xE900;
    static constexpr int kConnectionPaneId = 331;
    static constexpr int kBurnInPlaceholderId = 33532;
    static constexpr uintptr_t kReadingTimer = 1;

    enum ConnectionState : int32_t {
        kNotConnected = 1,
        kReading = 2,
        kConnectedWithErrors = 3,
        kConnected = 4,
    };

    // The settings keep the placement; the application takes the commands
    // the frame and its panels do not handle.
    CMainFrame(NLX_SettingsQuendrel& settings, ui::CommandTarget& application);
    ~CMainFrame() override;

    // The layout manager, the main view, the bars and the status bar, all
    // attached to the model; 0, else the failure (the frame is then unusable).
    NLX_Status Create(NLX_QuendrelModel* model, NLX_ModelController* controller);
    // Restores the stored placement, which shows the frame, then the layout
    // without a device and, while the setting asks for it, the choice of
    // user interface.
    void StartUp();
    // The three bars in one row at the top, the standard bar first.
    void DockToolBars();
    void UpdateTitle(NLX_Camera* device);
    void UpdateConnectionPane(int32_t state);

    int32_t GetConnectionState() const { return m_connectionState; }
    int32_t GetReadingDots() const { return m_dots; }
    NLX_LayoutManager* GetLayoutManager() const { return m_layout.get(); }
    CQuendrelView* GetView() const { return m_view; }
    ui::ToolBar* GetStandardBar() const { return m_standardBar; }
    NLX_BaseToolBar* GetTourPresetBar() const { return m_tourPresetBar; }
    NLX_RefreshBar* GetRefreshBar() const { return m_refreshBar; }
    QMenu* GetBurnInMenu() const { return m_burnInMenu; }
    NLX_QuendrelModelAttachment& GetModelView() { return m_attachment; }
    // The reservation of the transfer the frame started; the transfer's
    // outcome is shown to the user only for it.
    NLX_DeviceReservation& GetReservation() { return m_reservation; }

    // The panels first, in their order, then the frame's own route.
    bool OnCmdMsg(int id, ui::CommandUpdate* update) override;
    // The dynamic parts of the View, Layout, Device and scripts popups.
    void OnInitMenuPopup(QMenu& menu) override;
    // Logs the request and opens the help contents.
    bool OnHelp(const ui::HelpRequest& request);
    // False (the end refused) while the open device has a transfer running.
    bool QueryEndSession();

    // The attachment's events.
    void OnModelAttached(NLX_QuendrelModel* model);
    void OnModelDetached(NLX_QuendrelModel* model);
    NLX_Status OnCameraVideoStateEvent(NLX_ModelCameraVideoStateEvent& event);
    NLX_Status OnCameraCommDataEvent(NLX_ModelCameraCommDataEvent& event);
    NLX_Status OnCameraFileStateEvent(NLX_ModelCameraFileStateEvent& event);
    NLX_Status OnCameraPropertyEvent(NLX_ModelCameraPropertyEvent& event);
    NLX_Status OnCameraSettingEvent(NLX_ModelCameraSettingEvent& event);
    NLX_Status OnCameraOpenEvent(NLX_ModelCameraOpenEvent& event);
    NLX_Status OnSettingEvent(NLX_ModelSettingEvent& event);

  protected:
    bool GetMessageString(int id, std::wstring& text) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    NLX_Status CreateBars();
    // The stand-in of the tour/preset bar: an empty bar under its name.
    NLX_Status CreateTourPresetBar();
    void RegisterBarNames();
    void OnTimerDue(uintptr_t id) override;
    // Posted to the frame's own queue; handled after the event's delivery.
    void PostConnectionState(int32_t state);
    void OnConnectionState(int32_t state);
    void ApplyLogSuspension(int32_t state);
    void UpdateBurnInMenu();
    void ReportTransfer(NLX_ModelCameraFileStateEvent& event);
    void OnActivation(bool active);
    // The focus's window, or one above it, that is shown and not empty.
    static QWidget* FocusableFrom(QWidget* widget);
    bool RouteWheel(QWidget* target, QEvent* event);
    bool RoutePanels(int id, ui::CommandUpdate* update);
    bool TransferRunning();
    // Everything the frame made for the user interface goes; once.
    void TearDown();
    NLX_Camera* OpenDevice() const;

    // The menu, the accelerators and the frame's command table.
    void LoadCommands();
    void AddDeviceCommands();
    void AddFileCommands();
    void AddLogCommands();
    void AddViewCommands();
    void AddPanelCommands();
    void AddLayoutCommands();
    void AddRangeCommands();
    void AddHelpCommands();
    // Runs the handler only with an open device; enabled only with one.
    void OnDevice(int id, void (CMainFrame::*handler)(NLX_Camera&));
    void OnLogType(int id, int32_t type);
    void OnLogOption(int id, uint32_t option, NLX_SettingInt32& setting);
    void OnBarToggle(int id, QWidget* bar);
    void OpenComponent(const wchar_t* component, int32_t titleId, int32_t dockBar, int32_t errorId);
    bool CanTransfer();
    void OnDisconnect(NLX_Camera& device);
    void OnNewConfiguration(NLX_Camera& device);
    void OnReadConfiguration(NLX_Camera& device);
    void OnSendConfiguration(NLX_Camera& device);
    void OnEraseFiles(int id);
    void OnRefresh(NLX_Camera& device);
    void OnDiagnosticLog();
    void OnHardwareDecoding();
    void OnRecentDevice(int index);
    NLX_Status ConnectRecentDevice(const std::wstring& entry);
    void StoreConnectionDefaults(int32_t protocol, const std::wstring& link,
                                 const NLX_Address& address, uint32_t timeout);
    void OnPanelToggle(int index);
    void OnCreatePanel();
    void OnPastePanel();
    void OnRenamePanel();
    bool PanelLimitReached();
    void OnSelectLayout(int index);
    void OnCreateLayout();
    void OnImportLayout(bool import);
    void OnResetUserInterface();
    // Opens the developer dialog for the open device.
    void OnDeveloperDialog();
    void FillViewMenu(QMenu& menu);
    void FillLayoutMenu(QMenu& menu);
    void FillDeviceMenu(QMenu& menu);
    void FillScriptsMenu(QMenu& menu);

    NLX_SettingsQuendrel& m_settings;
    ui::ToolBar* m_standardBar = nullptr;
    NLX_BaseToolBar* m_tourPresetBar = nullptr;
    std::unique_ptr<NLX_TourPresetCommands> m_tourPresetCommands;
    NLX_RefreshBar* m_refreshBar = nullptr;
    QMenu* m_burnInMenu = nullptr;
    std::unique_ptr<NLX_LayoutManager> m_layout;
    CQuendrelView* m_view = nullptr;
    NLX_QuendrelModelViewForwarderT<CMainFrame> m_attachment{this};
    QPointer<QWidget> m_lastFocus;
    bool m_wheelRouting = false;
    bool m_commandRouting = false;
    int32_t m_dots = 0;
    NLX_DeviceReservation m_reservation = 0;
    int32_t m_connectionState = kNotConnected;
};
