// The main frame's menu, accelerators and command handlers.

#include <QGuiApplication>
#include <QMenu>
#include <QStatusBar>
#include <algorithm>
#include <array>

#include "camera/Camera.h"
#include "camera/CameraTypes.h"
#include "camera/ConfigValidator.h"
#include "comms/UrlDevice.h"
#include "core/Format.h"
#include "core/Log.h"
#include "core/ProgramLog.h"
#include "core/SettingsQuendrel.h"
#include "core/UIServices.h"
#include "core/UserTexts.h"
#include "deviceprops/DeviceProperties.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/DockModel.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/QtString.h"
#include "protocols-other/LearnOptions.h"
#include "quendrel/MainFrame.h"
#include "quendrel/MainMenu.h"
#include "quendrel/Resources.h"
#include "quendrel/dialogs/DeveloperDialog.h"
#include "quendrel/shell/AppBaseUI.h"
#include "quendrel/shell/EnterTextDialog.h"
#include "quendrel/shell/ModelController.h"
#include "quendrel/shell/ProtocolToConnectionChoice.h"
#include "quendrel/shell/QuendrelModel.h"
#include "quendrel/uiframework/BasePane.h"
#include "quendrel/uiframework/BaseToolBar.h"
#include "quendrel/uiframework/DockState.h"
#include "quendrel/uiframework/LayoutManager.h"
#include "quendrel/uiframework/PanelManager.h"
#include "quendrel/uiframework/QuendrelStrings.h"
#include "quendrel/uiframework/RefreshBar.h"
#include "script/DeviceScript.h"

namespace {

using namespace quendrel;

constexpr int32_t kFeatureInstall = 11;
constexpr int32_t kValidateAll = 0;
constexpr int32_t kErrorSoftwareOutOfDate = 8;
constexpr int32_t kRefreshFull = 1;
constexpr int32_t kRefreshPartial = 2;
constexpr int32_t kInstallOption = 1;
// Caps the recent devices listed in the Device popup. The handler and its enable check work from
// the length of the stored list instead, so this number limits display and not what can be
// connected.
constexpr size_t kRecentDeviceLimit = 20;
// Entries with index 0 to 8 get a one-digit mnemonic and a Ctrl+Alt shortcut text. Index 9 would
// need the two-digit number 10, so it falls outside.
constexpr size_t kRecentWithAccelerator = 9;
// Status reported when a recent-device index lies outside the stored list. It goes both to the
// trace and to the user's error message.
constexpr NLX_Status kInvalidIndex = 100;

// The configuration kinds of the open and save commands.
constexpr int32_t kKindConfiguration = 0;
constexpr int32_t kKindOverlay = 1;
constexpr int32_t kKindTasks = 2;
constexpr int32_t kKindAccessControl = 3;
constexpr int32_t kKindStreams = 4;

// Ties an open command and a save command to the kind passed to the application object. Adding a
// row is enough to get both handlers and their enable checks, because AddFileCommands registers
// whatever the table holds.
struct ConfigurationCommand {
    int open;
    int save;
    int32_t kind;
};
// The kind is stored in the row and does not follow from the row's position: the streams row is
// third but carries kind 4. Rows can therefore be reordered without changing what a command opens
// or saves.
constexpr std::array<ConfigurationCommand, 5> kConfigurationCommands{{
    {kIdOpenConfiguration, kIdSaveConfiguration, kKindConfiguration},
    {kIdOpenOverlayTemplate, kIdSaveOverlayTemplate, kKindOverlay},
    {kIdOpenStreamsTemplate, kIdSaveStreamsTemplate, kKindStreams},
    {kIdOpenTasksTemplate, kIdSaveTasksTemplate, kKindTasks},
    {kIdOpenAccessTemplate, kIdSaveAccessTemplate, kKindAccessControl},
}};

// Pairs a menu command with the log entry type it switches. The type numbers have gaps and are not
// in order, so they must not be derived from the position in the table.
struct LogTypeCommand {
    int id;
    int32_t type;
};
constexpr std::array<LogTypeCommand, 9> kLogTypeCommands{{{kIdLogShowInformation, 0},
                                                          {kIdLogShowErrors, 4},
                                                          {kIdLogShowCommands, 5},
                                                          {kIdLogShowRawCommands, 6},
                                                          {kIdLogShowWrappedCommands, 7},
                                                          {kIdLogShowSequences, 8},
                                                          {kIdLogShowHex, 14},
                                                          {kIdLogShowParsed, 13},
                                                          {kIdLogShowDeveloper, 17}}};

// What OnEraseFiles needs for one erase command: the file type passed to the controller and the
// question the user has to accept first.
struct EraseCommand {
    int id;
    int32_t fileType;
    const wchar_t* question;
};
// OnEraseFiles searches this table by command id, so an id must appear once; a second row with the
// same id would never be reached. For example, kIdEraseKernel selects file type 2 together with
// the kernel question.
constexpr std::array<EraseCommand, 3> kEraseCommands{
    {{kIdEraseApplication, 3,
      L"This will erase the application software on the device, which means it will not "
      L"support video or PTZ until the application software is re-installed.  Are you sure you "
      L"want to do this?"},
     {kIdEraseKernel, 2,
      L"This will erase the kernel software on the device, which means it will not support "
      L"video or PTZ until the kernel software is re-installed.  Are you sure you want to do "
      L"this?"},
     {kIdEraseConfiguration, 5,
      L"This will erase all the properties on the device, including its networking "
      L"parameters.  Are you sure you want to do this?"}}};

std::wstring LoadText(int id) {
    std::wstring text;
    NLX_LoadStringResource(id, text);
    return text;
}

// Without user interface services the answer is No. Code that asks before discarding or erasing
// something therefore stops when nobody can be asked.
int Ask(const std::wstring& text, uint32_t style) {
    NLX_UIServices* services = NLX_GetUIServices();
    return services != nullptr ? services->MessageBox(text, L"", style) : NLX_IDNO;
}

// The second button, No, is the default, so pressing Enter without reading does not confirm. Any
// answer other than Yes counts as a refusal. Pass 0 as the icon for a question without one.
bool AskYes(const std::wstring& text, uint32_t icon) {
    return Ask(text, NLX_MB_YESNO | icon | NLX_MB_DEFBUTTON2) == NLX_IDYES;
}

void Tell(const std::wstring& text) {
    Ask(text, NLX_MB_OK);
}

// A device without properties counts as unmodified. The properties' lock is taken before the check
// and held until the function returns, so the answer is computed while other holders of that lock
// are kept out.
bool IsModified(NLX_Camera& device) {
    const NLX_DeviceProperties* properties = device.GetDeviceProperties();
    if (properties == nullptr)
        return false;
    NLX_LockObject hold(properties->GetLock());
    return properties->IsModified(true);
}

// Removes the items with ids in [first, last] that follow the position.
void RemoveItems(QMenu& menu, int position, int first, int last) {
    // The list is a copy taken before the first removal, so the index keeps pointing at the right
    // action while the menu shrinks. The position must not be negative; callers test the result of
    // PositionOf first.
    const QList<QAction*> actions = menu.actions();
    for (int i = position; i < actions.size(); ++i) {
        const int id = ui::MenuItemId(*actions[i]);
        // Stops at the first item outside the range, so only one unbroken run is removed. A
        // separator or fixed command that follows the run stays, and so would a numbered item
        // placed after it.
        if (id < first || id > last)
            break;
        menu.removeAction(actions[i]);
        delete actions[i];
    }
}

// Returns the index of the first item with the id, or -1 when there is none. The menu fillers use
// -1 to tell that their dynamic items have not been inserted yet.
int PositionOf(QMenu& menu, int id) {
    const QList<QAction*> actions = menu.actions();
    for (int i = 0; i < actions.size(); ++i)
        if (ui::MenuItemId(*actions[i]) == id)
            return i;
    return -1;
}

// A position at or past the end gives Qt a null action to insert before, which appends the
// separator.
void InsertSeparator(QMenu& menu, int position) {
    const QList<QAction*> actions = menu.actions();
    menu.insertSeparator(position < actions.size() ? actions[position] : nullptr);
}

// Qt menus read a single ampersand as the mark of a mnemonic and a double one as a literal
// character. "Gate&Yard" becomes "Gate&&Yard" and is displayed with one ampersand.
std::wstring DoubledAmpersands(const std::wstring& text) {
    std::wstring out;
    for (const wchar_t c : text) {
        out += c;
        if (c == L'&')
            out += L'&';
    }
    return out;
}

// The directory is removed before the extension, so a dot in a folder name cannot cut the title
// short. "tools.v2/scan" gives "scan", and "scripts/Tour.Night.txt" gives "Tour.Night", because
// only the last dot counts.
std::wstring ScriptTitle(const std::wstring& source) {
    std::wstring name = source;
    if (const size_t slash = name.find_last_of(L"/\\"); slash != std::wstring::npos)
        name.erase(0, slash + 1);
    if (const size_t dot = name.rfind(L'.'); dot != std::wstring::npos)
        name.resize(dot);
    return name;
}

}  // namespace

// Builds the line from the decoded device URL and falls back to the stored entry itself when the
// check or the decoding fails, so a damaged entry still gets a visible item. The name is doubled
// only after the test for an empty name, which is replaced by a fixed text.
std::wstring NLX_RecentDeviceItemText(size_t index, const std::wstring& entry) {
    NLX_UrlDevice url;
    int32_t protocol = 0;
    std::wstring link, name;
    NLX_Address address;
    std::wstring line;
    if (url.SetTextAndCheck(entry) == NLX_STATUS_OK &&
        url.Decode(&protocol, &link, &address, nullptr, &name, nullptr) == NLX_STATUS_OK) {
        name = name.empty() ? std::wstring(L"<Unnamed Device>") : DoubledAmpersands(name);
        std::wstring where = address.GetPortName();
        // Several devices can share one serial port, so the device address is added to tell them
        // apart: port COM3 with address 2 reads "COM3/2".
        if (address.GetType() == NLX_ADDRESS_SERIAL)
            where += NLX_Format(L"/%d", address.GetDeviceAddress());
        line = NLX_Format(L"%S - %S/%S - %S", where, NLX_MessageProtocolText(protocol),
                          NLX_EthernetTransportText(address.GetTransport()), name);
    } else {
        line = DoubledAmpersands(entry);
    }
    // The index counts from 0 and the displayed number from 1. Index 0 gives "&1 - ..." with
    // Ctrl+Alt+1 after the tab, index 8 gives "&9 - ..." with Ctrl+Alt+9, and index 9 gives a
    // plain "10 - ...".
    const int number = static_cast<int>(index) + 1;
    if (index < kRecentWithAccelerator)
        return NLX_Format(L"&%d - %S\tCtrl+Alt+%d", number, line, number);
    return NLX_Format(L"%d - %S", number, line);
}

// ---- the tables

void CMainFrame::LoadCommands() {
    // The bars must exist before this runs: AddViewCommands copies the bar pointers into its
    // handlers, and a pointer that is still null then would leave that toggle without effect for
    // good.
    LoadMenu(NLX_MainMenu());
    SetAccelerators(NLX_MainAccelerators());
    AddDeviceCommands();
    AddFileCommands();
    AddLogCommands();
    AddViewCommands();
    AddPanelCommands();
    AddLayoutCommands();
    AddRangeCommands();
    AddHelpCommands();
}

// Looks the device up again on each call instead of keeping a pointer, so a command stays correct
// when devices are opened and closed. The handler gets a reference and need not test for null. The
// command does nothing without a device, even if it is triggered while disabled.
void CMainFrame::OnDevice(int id, void (CMainFrame::*handler)(NLX_Camera&)) {
    Commands().On(id, [this, handler] {
        if (NLX_Camera* device = OpenDevice())
            (this->*handler)(*device);
    });
    Commands().OnUpdate(id, [this](ui::CommandUpdate& update) { update.Enable(OpenDevice()); });
}

// True when the open device has properties to transfer and is not reserved by a running operation.
// The read, send and erase commands share this as their enable check, so they are greyed together
// while a transfer holds the device.
bool CMainFrame::CanTransfer() {
    NLX_Camera* device = OpenDevice();
    NLX_ModelController* controller = m_attachment.GetController();
    return device != nullptr && controller != nullptr &&
           device->IsFeatureSupported(NLX_FEATURE_DEVICE_PROPERTIES) &&
           !controller->IsDeviceReserved(device, false);
}

// Opens a docked window by its component name. The status goes to the error display together with
// the caller's message id, so each window reports a failure in its own words. Before the layout
// manager exists the command has no effect.
void CMainFrame::OpenComponent(const wchar_t* component, int32_t titleId, int32_t dockBar,
                               int32_t errorId) {
    if (!m_layout)
        return;
    NLX_ShowStatusErrorId(errorId, m_layout->OpenComponent(component, titleId, dockBar, false));
}

// Commands that only need an open device go through OnDevice. The others are registered by hand
// because their enable check asks for more, such as a supported feature, a device free for a
// transfer, or usable presets.
void CMainFrame::AddDeviceCommands() {
    ui::CommandMap& commands = Commands();
    commands.On(kIdConnect, [this] {
        OpenComponent(L"Dialog_Connect", kIdsConnectionTitle, ui::kDockSiteTop,
                      kIdsConnectWindowFailed);
    });
    OnDevice(kIdDisconnect, &CMainFrame::OnDisconnect);
    OnDevice(kIdNewConfiguration, &CMainFrame::OnNewConfiguration);
    OnDevice(kIdRefresh, &CMainFrame::OnRefresh);
    commands.On(kIdInstallSoftware, [this] {
        OpenComponent(L"Dialog_Install", kIdsInstallTitle, ui::kDockSiteTop,
                      kIdsInstallWindowFailed);
    });
    commands.OnUpdate(kIdInstallSoftware, [this](ui::CommandUpdate& update) {
        NLX_Camera* device = OpenDevice();
        update.Enable(device != nullptr && device->IsFeatureSupported(kFeatureInstall));
    });
    commands.On(kIdReadConfiguration, [this] {
        if (NLX_Camera* device = OpenDevice())
            OnReadConfiguration(*device);
    });
    commands.On(kIdSendConfiguration, [this] {
        if (NLX_Camera* device = OpenDevice())
            OnSendConfiguration(*device);
    });
    // Read and send get their handlers above and the erase commands get theirs from the table
    // below. This loop adds only the shared enable check, so an id added to one place needs its
    // counterpart in the other.
    for (const int id : {kIdReadConfiguration, kIdSendConfiguration, kIdEraseConfiguration,
                         kIdEraseApplication, kIdEraseKernel})
        commands.OnUpdate(id, [this](ui::CommandUpdate& update) { update.Enable(CanTransfer()); });
    for (const EraseCommand& erase : kEraseCommands)
        commands.On(erase.id, [this, id = erase.id] { OnEraseFiles(id); });
    // Shared by both power-on default commands. It asks the controller and not the device, and the
    // commands stay disabled while no controller is attached.
    const auto canUsePresets = [this](ui::CommandUpdate& update) {
        NLX_ModelController* controller = m_attachment.GetController();
        update.Enable(controller != nullptr && controller->CanUsePresets());
    };
    commands.On(kIdSavePowerOnDefault, [this] {
        if (NLX_Camera* device = OpenDevice())
            NLX_TRACED(device->SavePowerOnDefault());
    });
    commands.On(kIdRecallPowerOnDefault, [this] {
        if (NLX_Camera* device = OpenDevice())
            NLX_TRACED(device->RecallPowerOnDefault());
    });
    commands.OnUpdate(kIdSavePowerOnDefault, canUsePresets);
    commands.OnUpdate(kIdRecallPowerOnDefault, canUsePresets);
    commands.On(kIdDeveloperDialog, [this] { OnDeveloperDialog(); });
    // Goes through the window's normal close, so closeEvent runs exactly as it does when the user
    // closes the window from its title bar.
    commands.On(kIdExit, [this] { close(); });
}

void CMainFrame::AddFileCommands() {
    // Registers an open handler, a save handler and one enable check for both per table row. The
    // kind is copied into the handlers, and each one tests for the application object and an open
    // device again when it runs.
    for (const ConfigurationCommand& entry : kConfigurationCommands) {
        Commands().On(entry.open, [this, kind = entry.kind] {
            NLX_AppBaseUI* application = NLX_AppBaseUI::Instance();
            if (application != nullptr && OpenDevice() != nullptr)
                application->OpenConfigurationFile(
                    kind, false, kind == kKindConfiguration ? nullptr : &m_attachment);
        });
        Commands().On(entry.save, [this, kind = entry.kind] {
            NLX_AppBaseUI* application = NLX_AppBaseUI::Instance();
            if (application != nullptr && OpenDevice() != nullptr)
                application->SaveConfigurationFile(kind);
        });
        for (const int id : {entry.open, entry.save})
            Commands().OnUpdate(id,
                                [this](ui::CommandUpdate& update) { update.Enable(OpenDevice()); });
    }
}

// Clears the current device before closing it, so the model no longer names the device as current
// while it is being closed. The user is asked first, and a refusal leaves both untouched. Nothing
// may use the device reference after CloseDevice.
void CMainFrame::OnDisconnect(NLX_Camera& device) {
    NLX_QuendrelModel* model = m_attachment.GetModel();
    NLX_ModelController* controller = m_attachment.GetController();
    if (model == nullptr || controller == nullptr ||
        !controller->ConfirmDiscard(&device, kIdsConfirmDisconnect))
        return;
    NLX_TRACED(model->SetCurrentDevice(nullptr));
    NLX_TRACED(model->CloseDevice(&device));
}

void CMainFrame::OnNewConfiguration(NLX_Camera& device) {
    NLX_QuendrelModel* model = m_attachment.GetModel();
    if (model == nullptr)
        return;
    // The question appears only when there are changes to lose; an unmodified device gets its new
    // configuration without a prompt.
    if (IsModified(device) && !AskYes(LoadText(kIdsConfirmNewConfiguration), 0))
        return;
    NLX_TRACED(model->NewConfiguration(&device, &m_attachment));
}

// The reservation is tested before the question about discarding changes, so the user is not asked
// to give up edits for a read that cannot start. The controller gets m_reservation, by which the
// frame later recognizes the transfer as its own.
void CMainFrame::OnReadConfiguration(NLX_Camera& device) {
    NLX_ModelController* controller = m_attachment.GetController();
    if (m_attachment.GetModel() == nullptr || controller == nullptr ||
        controller->IsDeviceReserved(&device, false) ||
        !controller->ConfirmDiscard(&device, kIdsConfirmRead))
        return;
    NLX_ShowStatusErrorId(kIdsReadFailed,
                          controller->ReadConfiguration(&device, &m_attachment, m_reservation));
}

// Validates first and then takes one of three paths: errors stop the send, a lone error about
// outdated software turns it into a software installation, and warnings need the user's consent.
// Only then is the configuration sent on its own.
void CMainFrame::OnSendConfiguration(NLX_Camera& device) {
    NLX_ModelController* controller = m_attachment.GetController();
    if (controller == nullptr)
        return;
    NLX_ConfigValidator validator;
    validator.Validate(device, kValidateAll);
    // Refers to the validator's own list, so the validator has to stay alive and must not validate
    // again while the list is in use.
    const std::vector<NLX_ConfigIssue>& errors = validator.GetErrors();
    if (!errors.empty()) {
        // An update is offered only if the outdated software is the sole error. With that error
        // and one more, the size is 2 and the list is shown instead, since installing software
        // would not remove the other error.
        if (errors.size() != 1 || errors.front().code != kErrorSoftwareOutOfDate) {
            Tell(NLX_FormatStringResource(kIdsSendHasErrors, validator.FormatErrors(L" - ")));
            return;
        }
        if (!AskYes(LoadText(kIdsSendUpdateSoftware), NLX_MB_ICONQUESTION))
            return;
        // The installation carries the configuration with it, so the user's send is completed by
        // this one request and SendConfiguration must not follow. That is why the branch returns
        // after starting it.
        NLX_SoftwareInstallRequest request;
        request.UseBuiltInSoftware(false);
        request.SetOption(kInstallOption != 0);
        request.SetIncludeConfiguration(true);
        NLX_ShowStatusErrorId(kIdsSendFailed, controller->InstallSoftware(
                                                  &device, request, &m_attachment, m_reservation));
        return;
    }
    // Reached only without errors. Declining leaves the device as it is, and No is the default
    // answer.
    if (validator.HasWarnings() &&
        !AskYes(NLX_FormatStringResource(kIdsSendHasWarnings, validator.FormatWarnings(L" - ")),
                NLX_MB_ICONQUESTION))
        return;
    NLX_ShowStatusErrorId(kIdsSendFailed,
                          controller->SendConfiguration(&device, &m_attachment, m_reservation));
}

// Takes the command id, so a single handler serves all rows of the erase table. The file type and
// the question come from the same row, which keeps the user from confirming one kind of erase and
// getting another.
void CMainFrame::OnEraseFiles(int id) {
    NLX_Camera* device = OpenDevice();
    NLX_ModelController* controller = m_attachment.GetController();
    if (device == nullptr || controller == nullptr)
        return;
    const auto found = std::find_if(kEraseCommands.begin(), kEraseCommands.end(),
                                    [id](const EraseCommand& erase) { return erase.id == id; });
    // An id outside the table is a programming error and not a user error, so it is traced and
    // nothing is shown. The iterator must not be dereferenced in that case.
    if (found == kEraseCommands.end()) {
        NLX_TRACE(NLX_STATUS_INVALID_CALL);
        return;
    }
    if (!AskYes(found->question, NLX_MB_ICONWARNING))
        return;
    NLX_ShowStatusErrorId(
        kIdsSendFailed,
        controller->EraseDeviceFiles(device, found->fileType, &m_attachment, m_reservation));
}

void CMainFrame::OnRefresh(NLX_Camera& device) {
    // The keyboard is read when the command runs: with Ctrl held down the device gets a full
    // refresh, otherwise a partial one.
    const bool full = QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
    NLX_TRACED(device.SendRefresh(full ? kRefreshFull : kRefreshPartial));
}

// ---- the log

void CMainFrame::AddLogCommands() {
    // The clear and view commands act directly. The option and type commands also write their new
    // state into the settings, so the log's filter outlasts the session.
    ui::CommandMap& commands = Commands();
    commands.On(kIdLogClear, [] {
        if (NLX_Log* log = NLX_Log::Instance())
            log->ClearEntries();
    });
    commands.On(kIdLogView, [this] {
        OpenComponent(L"Dialog_Log", kIdsLogTitle, ui::kDockSiteBottom, kIdsLogWindowFailed);
    });
    commands.On(kIdLogDiagnostic, [this] { OnDiagnosticLog(); });
    commands.OnUpdate(kIdLogDiagnostic, [this](ui::CommandUpdate& update) {
        update.SetCheck(m_settings.logEnableDiagnosticLog.value != 0 ? 1 : 0);
    });
    OnLogOption(kIdLogShowTimeOfDay, NLX_LOG_OPTION_SHOW_TIME_OF_DAY, m_settings.logShowTimeOfDay);
    OnLogOption(kIdLogShowFileLine, NLX_LOG_OPTION_SHOW_FILE_LINE, m_settings.logShowFileLine);
    for (const LogTypeCommand& entry : kLogTypeCommands) OnLogType(entry.id, entry.type);
}

// The log holds the actual state. The handler toggles the type there and saves the flags the
// toggle returns, while the check mark is read back from the log. Without a log nothing is toggled
// or saved, and the item stays unchecked.
void CMainFrame::OnLogType(int id, int32_t type) {
    Commands().On(id, [this, type] {
        if (NLX_Log* log = NLX_Log::Instance()) {
            m_settings.logFlags.value = static_cast<int32_t>(NLX_ToggleLogType(*log, type));
            NLX_TRACED(m_settings.Save());
        }
    });
    Commands().OnUpdate(id, [type](ui::CommandUpdate& update) {
        const NLX_Log* log = NLX_Log::Instance();
        update.SetCheck(log != nullptr && log->IsTypeEnabled(type) ? 1 : 0);
    });
}

// The setting is captured by reference, so it must live as long as the command table; the callers
// pass members of the settings object the frame refers to. The new value is derived from the log's
// current option, and the setting only follows it.
void CMainFrame::OnLogOption(int id, uint32_t option, NLX_SettingInt32& setting) {
    Commands().On(id, [this, option, &setting] {
        NLX_Log* log = NLX_Log::Instance();
        if (log == nullptr)
            return;
        const bool on = (log->GetOptions() & option) == 0;
        if (on)
            log->SetOptions(option, true);
        else
            log->ClearOptions(option, true);
        setting.value = on ? 1 : 0;
        NLX_TRACED(m_settings.Save());
    });
    Commands().OnUpdate(id, [option](ui::CommandUpdate& update) {
        const NLX_Log* log = NLX_Log::Instance();
        update.SetCheck(log != nullptr && (log->GetOptions() & option) != 0 ? 1 : 0);
    });
}

void CMainFrame::OnDiagnosticLog() {
    // The setting is flipped even without a log or a device. The suspended option is its opposite:
    // switching the diagnostic log on clears the option, switching it off sets it. The log itself
    // is touched only while a device is open.
    const bool on = m_settings.logEnableDiagnosticLog.value == 0;
    m_settings.logEnableDiagnosticLog.value = on ? 1 : 0;
    NLX_Log* log = NLX_Log::Instance();
    if (log == nullptr || OpenDevice() == nullptr)
        return;
    if (on)
        log->ClearOptions(NLX_LOG_OPTION_SUSPENDED, false);
    else
        log->SetOptions(NLX_LOG_OPTION_SUSPENDED, false);
}

// ---- the view

void CMainFrame::OnBarToggle(int id, QWidget* bar) {
    // Both handlers keep the pointer passed at registration, so the bar has to outlive the command
    // table. A null pointer gives an unchecked item that does nothing.
    Commands().On(id, [bar] {
        if (bar != nullptr)
            bar->setVisible(!bar->isVisible());
    });
    Commands().OnUpdate(id, [bar](ui::CommandUpdate& update) {
        update.SetCheck(bar != nullptr && bar->isVisible() ? 1 : 0);
    });
}

void CMainFrame::AddViewCommands() {
    OnBarToggle(kIdViewToolBar, m_standardBar);
    OnBarToggle(kIdViewTourPresetBar, m_tourPresetBar);
    OnBarToggle(kIdViewRefreshBar, m_refreshBar);
    OnBarToggle(kIdViewStatusBar, statusBar());
    Commands().On(kIdHardwareDecoding, [this] { OnHardwareDecoding(); });
    Commands().OnUpdate(kIdHardwareDecoding, [this](ui::CommandUpdate& update) {
        update.SetCheck(m_settings.videoHwAccelDecode.value != 0 ? 1 : 0);
    });
}

// The setting changes in either case and is what the check mark shows. An open device is also told
// at once, so the switch does not have to wait for the next connection.
void CMainFrame::OnHardwareDecoding() {
    const bool on = m_settings.videoHwAccelDecode.value == 0;
    m_settings.videoHwAccelDecode.value = on ? 1 : 0;
    NLX_QuendrelModel* model = m_attachment.GetModel();
    if (NLX_Camera* device = OpenDevice(); device != nullptr && model != nullptr)
        NLX_TRACED(model->SetHardwareDecoding(device, on));
}

// ---- panels

void CMainFrame::AddPanelCommands() {
    // Creating, pasting and deleting a panel need an open device. Hiding and renaming depend only
    // on the active panel, so they remain available in a layout shown without a device.
    ui::CommandMap& commands = Commands();
    const auto deviceOpen = [this](ui::CommandUpdate& update) { update.Enable(OpenDevice()); };
    commands.On(kIdCreatePanel, [this] { OnCreatePanel(); });
    commands.OnUpdate(kIdCreatePanel, deviceOpen);
    commands.On(kIdPastePanel, [this] { OnPastePanel(); });
    commands.OnUpdate(kIdPastePanel, deviceOpen);
    commands.On(kIdRenamePanel, [this] { OnRenamePanel(); });
    commands.OnUpdate(kIdRenamePanel, [this](ui::CommandUpdate& update) {
        update.Enable(m_layout && m_layout->CanEditPanel(m_layout->GetActivePanel()));
    });
    commands.On(kIdDeletePanel, [this] {
        if (m_layout)
            NLX_TRACED(m_layout->DeleteActivePanel());
    });
    commands.OnUpdate(kIdDeletePanel, [this](ui::CommandUpdate& update) {
        update.Enable(OpenDevice() != nullptr && m_layout && m_layout->GetActivePanel());
    });
    commands.On(kIdHidePanel, [this] {
        if (m_layout)
            NLX_TRACED(m_layout->HideActivePanel());
    });
    commands.OnUpdate(kIdHidePanel, [this](ui::CommandUpdate& update) {
        update.Enable(m_layout && m_layout->GetActivePanel());
    });
    // Copying and pasting a panel layout is allowed with no active panel, or with one that can be
    // edited. Only an active panel that cannot be edited disables the two commands.
    const auto panelLayout = [this](ui::CommandUpdate& update) {
        update.Enable(m_layout && (m_layout->GetActivePanel() == nullptr ||
                                   m_layout->CanEditPanel(m_layout->GetActivePanel())));
    };
    commands.On(kIdCopyPanelLayout, [this] {
        if (m_layout)
            NLX_TRACED(m_layout->CopyPanelLayout());
    });
    commands.On(kIdPastePanelLayout, [this] {
        if (m_layout)
            NLX_TRACED(m_layout->PastePanelLayout());
    });
    commands.OnUpdate(kIdCopyPanelLayout, panelLayout);
    commands.OnUpdate(kIdPastePanelLayout, panelLayout);
    // Each direction has two ids, the menu command and its key variant, and both run the same
    // focus change. The direction is copied under its own name in the capture because C++17 does
    // not allow a structured binding to be captured directly.
    for (const auto& [forward, ids] :
         {std::pair{true, std::array{kIdNextPanel, kIdNextPanelKey}},
          std::pair{false, std::array{kIdPreviousPanel, kIdPreviousPanelKey}}})
        for (const int id : ids)
            commands.On(id, [this, forward = forward] {
                if (m_layout)
                    NLX_TRACED(m_layout->CycleFocus(forward));
            });
}

// Besides answering, this tells the user about the limit, so callers just return when it is true.
// A count equal to the capacity already is the limit: with a capacity of 10, the tenth panel can
// be made and the eleventh is refused. Without a panel manager there is no limit to report.
bool CMainFrame::PanelLimitReached() {
    NLX_PanelManager* panels = m_layout ? m_layout->GetPanelManager() : nullptr;
    if (panels == nullptr || static_cast<int32_t>(panels->GetCount()) < panels->GetCapacity())
        return false;
    Tell(LoadText(kIdsPanelLimit));
    return true;
}

void CMainFrame::OnCreatePanel() {
    if (!m_layout || PanelLimitReached())
        return;
    std::wstring name;
    // The name is asked for before the panel exists, so cancelling leaves nothing to remove.
    if (!NLX_AskText(kIdsCreatePanelTitle, kIdsCreatePanelPrompt, name))
        return;
    NLX_BasePane* pane = nullptr;
    const NLX_Status status = m_layout->CreatePanel(pane, NLX_DOCKBAR_FLOAT, true);
    if (status != NLX_STATUS_OK) {
        NLX_ShowStatusErrorId(kIdsCreatePanelFailed, status);
        return;
    }
    pane->SetName(name);
}

void CMainFrame::OnPastePanel() {
    if (!m_layout || PanelLimitReached())
        return;
    NLX_BasePane* pane = nullptr;
    // Created with false, unlike in OnCreatePanel, and shown by the last statement. The panel gets
    // its content and name first, so a paste that fails does not flash an empty panel.
    const NLX_Status status = m_layout->CreatePanel(pane, NLX_DOCKBAR_FLOAT, false);
    if (status != NLX_STATUS_OK) {
        NLX_ShowStatusErrorId(kIdsCreatePanelFailed, status);
        return;
    }
    // When the paste fails, the new panel is deleted again and the pointer must not be used
    // afterwards. The failure brings up no message of its own at this point.
    if (pane->PastePanelLayout() != NLX_STATUS_OK) {
        NLX_TRACED(m_layout->DeletePanel(pane));
        return;
    }
    // A pasted layout may bring its own name, which is kept. Otherwise the panel is called by
    // number, using the manager's count at this moment.
    if (pane->GetName().empty())
        pane->SetName(NLX_FormatStringResource(
            kIdsPanelNumber, static_cast<int32_t>(m_layout->GetPanelManager()->GetCount())));
    pane->show();
}

void CMainFrame::OnRenamePanel() {
    NLX_BasePane* pane = m_layout ? m_layout->GetActivePanel() : nullptr;
    if (pane == nullptr)
        return;
    // The dialog starts with the current name, and the panel is renamed only when the dialog is
    // confirmed.
    std::wstring name = pane->GetName();
    if (NLX_AskText(kIdsRenamePanelTitle, kIdsRenamePanelPrompt, name))
        pane->SetName(name);
}

void CMainFrame::OnPanelToggle(int index) {
    // The index is the distance of the menu id from the first panel item. A null panel means that
    // the slot is not in use, and the toggle then does nothing.
    NLX_PanelManager* panels = m_layout ? m_layout->GetPanelManager() : nullptr;
    NLX_BasePane* pane = panels != nullptr ? panels->GetAt(static_cast<size_t>(index)) : nullptr;
    if (pane != nullptr)
        pane->setVisible(!pane->isVisible());
}

// ---- layouts

void CMainFrame::AddLayoutCommands() {
    // Resetting the user interface has no enable check because it concerns the stored layouts as a
    // whole; the other layout commands require an open device.
    ui::CommandMap& commands = Commands();
    commands.On(kIdRevertLayout, [this] {
        if (m_layout)
            NLX_ShowStatusErrorId(kIdsRevertLayoutFailed, m_layout->RevertLayoutToDefault());
    });
    commands.OnUpdate(kIdRevertLayout, [this](ui::CommandUpdate& update) {
        update.Enable(OpenDevice() != nullptr && m_layout && m_layout->CanRevertLayout());
    });
    const auto deviceOpen = [this](ui::CommandUpdate& update) { update.Enable(OpenDevice()); };
    commands.On(kIdCreateLayout, [this] { OnCreateLayout(); });
    commands.OnUpdate(kIdCreateLayout, deviceOpen);
    commands.On(kIdImportLayout, [this] { OnImportLayout(true); });
    commands.OnUpdate(kIdImportLayout, deviceOpen);
    commands.On(kIdExportLayout, [this] { OnImportLayout(false); });
    commands.OnUpdate(kIdExportLayout, deviceOpen);
    commands.On(kIdResetUserInterface, [this] { OnResetUserInterface(); });
}

void CMainFrame::OnSelectLayout(int index) {
    if (!m_layout)
        return;
    ui::WaitCursor wait;
    NLX_ShowStatusErrorId(kIdsSelectLayoutFailed, m_layout->SelectLayout(index));
}

void CMainFrame::OnCreateLayout() {
    if (!m_layout)
        return;
    std::wstring name;
    if (!NLX_AskText(kIdsCreateLayoutTitle, kIdsCreateLayoutPrompt, name))
        return;
    // Uses Ask directly and not AskYes, because neither answer loses anything and No need not be
    // the default. An answer other than Yes starts the new layout without copying.
    const bool copy =
        Ask(L"Would you like to copy the existing interface layout as a starting point?",
            NLX_MB_YESNO | NLX_MB_ICONQUESTION) == NLX_IDYES;
    NLX_ShowStatusError(L"An error occurred while creating the new user interface layout",
                        NLX_TRACED(m_layout->CreateNewLayout(name, copy)));
}

// One handler for both directions, because the file dialog differs only in its save mode and in
// the suggested name. Cancelling the dialog ends the command without touching a layout.
void CMainFrame::OnImportLayout(bool import) {
    if (!m_layout)
        return;
    const std::wstring extension = NLX_LayoutManager::GetLayoutExtension();
    ui::FileDialogRequest request;
    request.save = !import;
    request.filter = NLX_FormatStringResource(kIdsLayoutFilter, extension, extension);
    // The extension is returned with its leading dot, which the dialog's default extension must
    // not have: ".abc" would become "abc". An empty extension would make substr throw.
    request.defaultExtension = extension.substr(1);
    request.overwritePrompt = true;
    if (!import)
        request.fileName = L"ExportedQuendrelUI";
    // The dialog returns the chosen path in request.fileName, the same field that held the
    // suggested name. The import and export calls below read it from there.
    if (!ui::GetFileDialogs().Run(request))
        return;
    if (import)
        NLX_ShowStatusError(L"An error occurred while importing the layout file",
                            NLX_TRACED(m_layout->ImportLayout(request.fileName)));
    else
        NLX_ShowStatusError(L"An error occurred while exporting the layout file",
                            NLX_TRACED(m_layout->ExportLayout(request.fileName)));
}

void CMainFrame::OnResetUserInterface() {
    if (!m_layout || !AskYes(LoadText(kIdsConfirmResetUi), NLX_MB_ICONWARNING))
        return;
    NLX_ShowStatusErrorId(kIdsResetUiFailed, m_layout->ResetUserInterface());
}

// ---- the numbered ranges: panels, layouts, recent devices, scripts

void CMainFrame::AddRangeCommands() {
    // Every id in a range gets its own handlers at start-up, with index = id - first id, so the
    // third id of a range has index 2. The popups are refilled later without registering anything;
    // ids without an entry behind them are disabled by their enable checks.
    ui::CommandMap& commands = Commands();
    for (int id = kIdFirstPanelItem; id <= kIdLastPanelItem; ++id) {
        const int index = id - kIdFirstPanelItem;
        commands.On(id, [this, index] { OnPanelToggle(index); });
        commands.OnUpdate(id, [this, index](ui::CommandUpdate& update) {
            NLX_PanelManager* panels = m_layout ? m_layout->GetPanelManager() : nullptr;
            NLX_BasePane* pane =
                panels != nullptr ? panels->GetAt(static_cast<size_t>(index)) : nullptr;
            update.Enable(pane != nullptr);
            update.SetCheck(pane != nullptr && pane->isVisible() ? 1 : 0);
        });
    }
    for (int id = kIdFirstLayoutItem; id <= kIdLastLayoutItem; ++id) {
        const int index = id - kIdFirstLayoutItem;
        commands.On(id, [this, index] { OnSelectLayout(index); });
        commands.OnUpdate(id, [this, index](ui::CommandUpdate& update) {
            update.Enable(OpenDevice() != nullptr && m_layout &&
                          m_layout->IsLayoutIndexValid(index));
            update.SetRadio(m_layout && m_layout->IsCurrentLayout(index));
        });
    }
    for (int id = kIdFirstRecentDevice; id <= kIdLastRecentDevice; ++id) {
        const int index = id - kIdFirstRecentDevice;
        commands.On(id, [this, index] { OnRecentDevice(index); });
        // Disabled while a connection is being set up, so a second one cannot be started from the
        // menu on top of it. The size test also greys the "No recent devices" item: it carries
        // index 0, and 0 is not below a size of 0.
        commands.OnUpdate(id, [this, index](ui::CommandUpdate& update) {
            NLX_QuendrelModel* model = m_attachment.GetModel();
            update.Enable(model != nullptr && !model->IsLearnInProgress() &&
                          !model->IsConnectPending() &&
                          static_cast<size_t>(index) < m_settings.recentDevice.value.size());
        });
    }
    for (int id = kIdFirstScript; id <= kIdLastScript; ++id) {
        const int index = id - kIdFirstScript;
        commands.On(id, [this, index] {
            NLX_ModelController* controller = m_attachment.GetController();
            if (OpenDevice() != nullptr && controller != nullptr)
                NLX_TRACED(controller->RunMenuScript(index));
        });
        // Asks the model whether the index has a script. This also disables the "No Scripts
        // Available" item, which uses index 0 when no script was loaded.
        commands.OnUpdate(id, [this, index](ui::CommandUpdate& update) {
            NLX_QuendrelModel* model = m_attachment.GetModel();
            update.Enable(OpenDevice() != nullptr && model != nullptr &&
                          model->IsBurnInScriptIndex(index));
        });
    }
}

// ---- recent devices

void CMainFrame::OnRecentDevice(int index) {
    ui::WaitCursor wait;
    const std::vector<std::wstring>& entries = m_settings.recentDevice.value;
    // The handler checks the index itself, because the list may have become shorter since the menu
    // was filled. The negative test comes first, since the conversion to size_t would turn -1 into
    // a huge number.
    if (index < 0 || static_cast<size_t>(index) >= entries.size()) {
        NLX_LOG(NLX_LOG_ERROR, L"Invalid recent device index %d", index);
        NLX_TRACE(kInvalidIndex);
        NLX_ShowStatusErrorId(kIdsRecentConnectFailed, kInvalidIndex);
        return;
    }
    // A copy and not a reference, so the text stays valid whatever happens to the stored list
    // while the question is open and the connection is made.
    const std::wstring entry = entries[static_cast<size_t>(index)];
    NLX_ModelController* controller = m_attachment.GetController();
    // Asked before anything is closed, so a refusal keeps the present connection and its unsaved
    // changes. Without an open device there is nothing to discard and the question is skipped.
    if (NLX_Camera* device = OpenDevice();
        device != nullptr && controller != nullptr &&
        !controller->ConfirmDiscard(device, kIdsConfirmDisconnect))
        return;
    // Only the log line uses the unescaped text. The entry itself must stay escaped, because
    // ConnectRecentDevice parses it as a URL.
    std::wstring decoded = entry;
    NLX_UrlUnescape(decoded, NLX_URL_ESCAPE_QUERY);
    NLX_LOG(NLX_LOG_EVENT, L"Begin connect to recent device '%s'", decoded);
    if (const NLX_Status status = ConnectRecentDevice(entry); status != NLX_STATUS_OK)
        NLX_ShowStatusErrorId(kIdsRecentConnectFailed, status);
}

// Everything that can fail because of the entry, namely the check, the decoding and the learn
// option, happens before the open device is closed. An unreadable entry therefore costs the user
// nothing.
NLX_Status CMainFrame::ConnectRecentDevice(const std::wstring& entry) {
    NLX_QuendrelModel* model = m_attachment.GetModel();
    if (model == nullptr)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    NLX_UrlDevice url;
    int32_t protocol = 0;
    std::wstring link;
    NLX_Address address;
    uint32_t timeout = 0;
    NLX_Status status = url.SetTextAndCheck(entry);
    if (status == NLX_STATUS_OK)
        status = url.Decode(&protocol, &link, &address, &timeout, nullptr, nullptr);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    NLX_LearnOption option;
    if (status = option.Set(address, protocol, link, false, true, false); status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    option.SetResponseTimeoutOverride(timeout);
    NLX_LearnOptions options;
    options.Add(option);
    // The old device goes first and the new connection is started after it. A failure to close is
    // traced but does not stop the connection.
    if (NLX_Camera* device = OpenDevice())
        NLX_TRACED(model->CloseDevice(device));
    if (status = model->Learn(options, nullptr); status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // Stored only after Learn has accepted the request, so an attempt that is rejected at once
    // does not replace the defaults.
    StoreConnectionDefaults(protocol, link, address, timeout);
    return NLX_STATUS_OK;
}

// Keeps the entry's parameters as defaults for a later connection. The serial line values are
// written for a serial address only, so connecting over the network leaves the previous serial
// defaults in place.
void CMainFrame::StoreConnectionDefaults(int32_t protocol, const std::wstring& link,
                                         const NLX_Address& address, uint32_t timeout) {
    m_settings.defaultCommLink.value = link;
    const bool serial = address.GetType() == NLX_ADDRESS_SERIAL;
    // The address field has two meanings: for a serial link it is the device address in decimal,
    // for example "2", and otherwise it is the port name.
    m_settings.defaultAddress.value =
        serial ? NLX_Format(L"%u", static_cast<uint32_t>(address.GetDeviceAddress()))
               : address.GetPortName();
    m_settings.defaultProtocolBase.value =
        NLX_ProtocolToConnectionChoice(static_cast<uint32_t>(protocol));
    if (serial) {
        // One variable serves the four queries in turn. Each setting is written only after its own
        // query succeeded, so a failed one keeps its old default and does not pick up the value of
        // the query before it.
        int32_t value = 0;
        if (address.GetBaudRate(value) == NLX_STATUS_OK)
            m_settings.defaultBaudRate.value = value;
        if (address.GetByteSize(value) == NLX_STATUS_OK)
            m_settings.defaultByteSize.value = value;
        if (address.GetParity(value) == NLX_STATUS_OK)
            m_settings.defaultParity.value = value;
        if (address.GetStopBits(value) == NLX_STATUS_OK)
            m_settings.defaultStopBits.value = value;
    }
    m_settings.defaultTimeout.value = static_cast<int32_t>(timeout);
    NLX_TRACED(m_settings.Save());
}

// ---- help

void CMainFrame::AddHelpCommands() {
    // The contents, index and search commands all open the help contents, so the three items
    // behave alike.
    for (const int id : {kIdHelpContents, kIdHelpIndex, kIdHelpSearch})
        Commands().On(id, [] {
            if (NLX_AppBaseUI* application = NLX_AppBaseUI::Instance())
                NLX_TRACED(application->ShowHelpContents());
        });
    Commands().On(kIdHelpUserGuide, [] {
        if (NLX_AppBaseUI* application = NLX_AppBaseUI::Instance())
            application->OpenHelpDocument(L"QuendrelUserGuide.pdf");
    });
}

// ---- the dynamic popups

void CMainFrame::OnInitMenuPopup(QMenu& menu) {
    // Popups are recognized by their first item, and the fixed items at the top of the View and
    // Layout menus must keep that place. The Device menu is searched as a whole instead, because
    // FillDeviceMenu puts its list at the front and so changes the first item. The scripts popup
    // can be empty before its first fill, hence the pointer test.
    const QList<QAction*> actions = menu.actions();
    const int first = actions.isEmpty() ? 0 : ui::MenuItemId(*actions.front());
    if (&menu == m_burnInMenu || first == kIdFirstScript)
        FillScriptsMenu(menu);
    else if (first == kIdViewToolBar)
        FillViewMenu(menu);
    else if (first == kIdRevertLayout)
        FillLayoutMenu(menu);
    else if (PositionOf(menu, kIdFirstRecentDevice) >= 0 || PositionOf(menu, kIdConnect) >= 0)
        FillDeviceMenu(menu);
}

// The first panels each have an item; the later ones are reached by cycling.
void CMainFrame::FillViewMenu(QMenu& menu) {
    // The first panel id marks where the list belongs. It is always put back, either for the first
    // panel or for the "No panels" item, so the next opening finds the place again. A menu without
    // the mark is left unchanged.
    const int position = PositionOf(menu, kIdFirstPanelItem);
    if (position < 0)
        return;
    RemoveItems(menu, position, kIdFirstPanelItem, kIdLastPanelItem);
    NLX_PanelManager* panels = m_layout ? m_layout->GetPanelManager() : nullptr;
    const size_t count = panels != nullptr ? panels->GetCount() : 0;
    // Both ends of the id range are usable, hence the + 1: ids 100 to 109 would allow 10 items.
    // Going further would give panels ids that belong to other commands.
    const size_t shown =
        std::min(count, static_cast<size_t>(kIdLastPanelItem - kIdFirstPanelItem + 1));
    if (shown == 0)
        ui::InsertMenuItem(menu, position, kIdFirstPanelItem, L"No panels");
    for (size_t i = 0; i < shown; ++i)
        ui::InsertMenuItem(menu, position + static_cast<int>(i),
                           kIdFirstPanelItem + static_cast<int>(i),
                           panels->GetAt(i)->windowTitle().toStdWString());
}

void CMainFrame::FillLayoutMenu(QMenu& menu) {
    if (!m_layout)
        return;
    // The list is read anew at each opening, so layout files added or removed meanwhile show up. A
    // failure is only traced, and the menu is then filled from the list as it stands.
    NLX_TRACED(m_layout->RefreshLayouts());
    const NLX_LayoutFileList& layouts = m_layout->GetLayouts();
    const size_t limit = static_cast<size_t>(kIdLastLayoutItem - kIdFirstLayoutItem + 1);
    constexpr int kListPosition = 2;
    int position = PositionOf(menu, kIdFirstLayoutItem);
    // Tells a list shown before from a first fill. When there was none and there is none now,
    // position stays -1, but the insert loop then has nothing to insert and the clean-up below is
    // skipped.
    const bool existed = position >= 0;
    if (existed) {
        RemoveItems(menu, position, kIdFirstLayoutItem, kIdLastLayoutItem);
    } else if (!layouts.empty()) {
        // The separator goes in first and the layouts are then inserted at the same position,
        // which pushes it behind them. From "Revert, separator, Create" two layouts lead to
        // "Revert, separator, A, B, separator, Create".
        InsertSeparator(menu, kListPosition);
        position = kListPosition;
    }
    for (size_t i = 0; i < layouts.size() && i < limit; ++i)
        ui::InsertMenuItem(menu, position + static_cast<int>(i),
                           kIdFirstLayoutItem + static_cast<int>(i), layouts[i].name);
    // When the last layout has gone, two separators would stand next to each other, so the one
    // before the old list is removed. The position test keeps the index from going below 0, and
    // the actions are fetched again because the menu has changed since.
    if (layouts.empty() && existed && position > 0) {
        const QList<QAction*> actions = menu.actions();
        if (actions[position - 1]->isSeparator()) {
            menu.removeAction(actions[position - 1]);
            delete actions[position - 1];
        }
    }
}

void CMainFrame::FillDeviceMenu(QMenu& menu) {
    // On the first opening there is no list yet, so a separator is put at the front and the items
    // are inserted before it. Later openings find the first recent id, which the "No recent
    // devices" item also carries, and replace the list in place.
    int position = PositionOf(menu, kIdFirstRecentDevice);
    if (position >= 0) {
        RemoveItems(menu, position, kIdFirstRecentDevice, kIdLastRecentDevice);
    } else {
        InsertSeparator(menu, 0);
        position = 0;
    }
    const std::vector<std::wstring>& entries = m_settings.recentDevice.value;
    const size_t count = std::min(entries.size(), kRecentDeviceLimit);
    if (count == 0)
        ui::InsertMenuItem(menu, position, kIdFirstRecentDevice, L"No recent devices");
    for (size_t i = 0; i < count; ++i)
        ui::InsertMenuItem(menu, position + static_cast<int>(i),
                           kIdFirstRecentDevice + static_cast<int>(i),
                           NLX_RecentDeviceItemText(i, entries[i]));
}

void CMainFrame::FillScriptsMenu(QMenu& menu) {
    // This popup holds nothing but scripts, so it is emptied completely. The loop runs over the
    // list returned by actions(), a copy, which makes it possible to remove and delete the actions
    // on the way.
    for (QAction* action : menu.actions()) {
        menu.removeAction(action);
        delete action;
    }
    NLX_QuendrelModel* model = m_attachment.GetModel();
    // Scripts are numbered from 0 without gaps, so the first index the model rejects is the count.
    // Without a model the count stays 0, and the loop that reads the scripts through the model is
    // not entered.
    int32_t count = 0;
    if (model != nullptr) {
        model->LoadBurnInScripts();
        while (model->IsBurnInScriptIndex(count)) ++count;
    }
    const int32_t limit = kIdLastScript - kIdFirstScript + 1;
    if (count == 0)
        ui::InsertMenuItem(menu, -1, kIdFirstScript, L"No Scripts Available");
    // The count can exceed the ids reserved for scripts; those past the limit get no item.
    // Position -1 appends, so the items keep the model's order and their ids match the index
    // passed to RunMenuScript.
    for (int32_t i = 0; i < count && i < limit; ++i)
        ui::InsertMenuItem(menu, -1, kIdFirstScript + i,
                           ScriptTitle(model->GetBurnInScript(i)->GetSourceName()));
}

// Supplies the descriptive text for ids whose items are made at run time. A panel item names its
// panel, with an empty name when the slot is unused; the other ranges share one text per range.
bool CMainFrame::GetMessageString(int id, std::wstring& text) {
    if (id >= kIdFirstPanelItem && id <= kIdLastPanelItem) {
        NLX_PanelManager* panels = m_layout ? m_layout->GetPanelManager() : nullptr;
        NLX_BasePane* pane = panels != nullptr
                                 ? panels->GetAt(static_cast<size_t>(id - kIdFirstPanelItem))
                                 : nullptr;
        text = NLX_FormatStringResource(
            kIdsPanelPrompt, pane != nullptr ? pane->windowTitle().toStdWString() : std::wstring());
        return true;
    }
    int prompt = 0;
    if (id >= kIdFirstLayoutItem && id <= kIdLastLayoutItem)
        prompt = kIdsLayoutPrompt;
    else if (id >= kIdFirstRecentDevice && id <= kIdLastRecentDevice)
        prompt = kIdsRecentDevicePrompt;
    else if (id >= kIdFirstComponentItem && id <= kIdLastComponentItem)
        prompt = kIdsComponentPrompt;
    else if (id >= kIdFirstScript && id <= kIdLastScript)
        prompt = kIdsScriptPrompt;
    // Zero means that the id is in none of the ranges, and the base class then looks up the text
    // of an ordinary command.
    if (prompt == 0)
        return ui::Frame::GetMessageString(id, text);
    text = LoadText(prompt);
    return true;
}

// ---- the developer dialog

// Modal over the frame, which receives the erase commands of its buttons.
void CMainFrame::OnDeveloperDialog() {
    NLX_DeveloperDialog dialog(OpenDevice(), this);
    // The model is attached just for the time the dialog runs. It is detached explicitly before
    // the dialog goes out of scope, so the destructor runs with no model attached.
    dialog.AttachModel(m_attachment.GetModel(), m_attachment.GetController());
    dialog.DoModal();
    dialog.AttachModel(nullptr, nullptr);
}
