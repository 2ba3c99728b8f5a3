/*
 * Runs the program's main window: it builds the layout manager, the main view and three tool bars,
 * and keeps the title, the connection pane and the menus in step with the open device.
 * m_attachment is the sink registered with the model's event sources. Changes of connection state
 * are queued and handled later from the event loop, while title changes, counters and transfer
 * reports are handled at once. Commands are offered to a focused bar, then to the panels and the
 * view, and last to the frame's own route. A set m_layout marks a live frame: Create fills it and
 * TearDown resets it, so much of the code tests it first.
 */
#include "quendrel/MainFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMetaObject>
#include <QScrollArea>
#include <QSessionManager>
#include <QStatusBar>
#include <QWheelEvent>
#include <algorithm>
#include <array>

#include "camera/Camera.h"
#include "camera/CameraGlobalOption.h"
#include "core/Format.h"
#include "core/Log.h"
#include "core/SettingsQuendrel.h"
#include "core/SourceFile.h"
#include "core/UIServices.h"
#include "core/UserTexts.h"
#include "deviceprops/DeviceProperties.h"
#include "platform/ui/DockModel.h"
#include "platform/ui/QtString.h"
#include "platform/ui/Window.h"
#include "quendrel/FrameIcons.h"
#include "quendrel/Resources.h"
#include "quendrel/panels/TourPresetBar.h"
#include "quendrel/shell/AppBaseUI.h"
#include "quendrel/shell/DeviceTexts.h"
#include "quendrel/shell/ModelController.h"
#include "quendrel/shell/ModelEvent.h"
#include "quendrel/shell/QuendrelModel.h"
#include "quendrel/shell/WindowPlacement.h"
#include "quendrel/uiframework/BasePane.h"
#include "quendrel/uiframework/BaseToolBar.h"
#include "quendrel/uiframework/ConfigUI.h"
#include "quendrel/uiframework/ControlBarNames.h"
#include "quendrel/uiframework/LayoutManager.h"
#include "quendrel/uiframework/MenuMnemonicForwarder.h"
#include "quendrel/uiframework/PanelManager.h"
#include "quendrel/uiframework/QuendrelView.h"
#include "quendrel/uiframework/RefreshBar.h"
#include "video-pipeline/ProgramResources.h"

namespace {

// The port a device's file download needs open.
constexpr int32_t kTransferPort = 53935;
// The transfer state of a device that could not be reached.
constexpr int32_t kTransferStateNoContact = 1;
constexpr int32_t kDirectionDownload = 1;
constexpr NLX_Status kFirstCommitFailure = 1000;
constexpr NLX_Status kLastCommitFailure = 1010;
// Lies inside the range 1000 to 1010 above, so ReportTransfer has to test for it before it tests
// the range; otherwise its own text would never be chosen.
constexpr NLX_Status kCommitRedundancyLow = 1003;
// A failed open with this status posts no connection state, so the pane does not turn to the error
// icon.
constexpr NLX_Status kOpenAborted = 107;
// The device's open states the frame follows.
constexpr int32_t kOpenFailed = 0;
constexpr int32_t kOpenReading = 2;
constexpr int32_t kOpenFinished = 6;
// Model settings of the device that the frame follows.
constexpr int32_t kSettingTourFirst = 23;
constexpr int32_t kSettingTourSecond = 24;
constexpr int32_t kSettingTourNamed = 32;
constexpr int32_t kSettingTourNamedSecond = 33;
constexpr int32_t kSettingDeviceMode = 36;
constexpr int32_t kPropertyAll = -1;
constexpr int32_t kPropertyName = 3;
// A zero-based index into the menu bar: with six or more menus the new one becomes the sixth, with
// five or fewer it is appended at the end.
constexpr int kBurnInMenuPosition = 5;
constexpr wchar_t kBurnInMenuText[] = L"&Burn In Scripts";
constexpr wchar_t kBurnInPlaceholder[] = L"__DNT__ Placeholder";
constexpr int kStatusBarMinHeight = 22;
// Milliseconds between two steps of the moving dots; the full round of 0 to 3 dots takes four
// steps, two seconds.
constexpr uint32_t kReadingPeriod = 500;
// The key-lock panes stay empty: Qt reports no lock state.
constexpr std::array<std::pair<int, const wchar_t*>, 3> kLockPanes{
    {{0xE901, L"CAP"}, {0xE902, L"NUM"}, {0xE903, L"SCRL"}}};

constexpr ui::ToolBarTemplate kStandardButtons[] = {{quendrel::kIdOpenConfiguration},
                                                    {quendrel::kIdSaveConfiguration},
                                                    {0},
                                                    {quendrel::kIdSendConfiguration},
                                                    {0},
                                                    {quendrel::kIdRefresh},
                                                    {0},
                                                    {quendrel::kIdAppAbout}};

std::wstring LoadString(int id) {
    std::wstring text;
    NLX_LoadStringResource(id, text);
    return text;
}

// The name read from the device wins. Without one the result is the "unnamed" string, followed by
// the model description in quotes when there is one: model AB adds a space and 'AB'.
std::wstring DeviceName(NLX_Camera& device) {
    std::wstring name = NLX_ReadDeviceName(device);
    if (!name.empty())
        return name;
    name = LoadString(quendrel::kIdsUnnamedDevice);
    const std::wstring model = device.GetModelDescription();
    if (!model.empty())
        name += L" '" + model + L"'";
    return name;
}

// The string with the status text in its "%s"; the plain string when the
// text is empty.
std::wstring WithStatusText(int id, NLX_Status status) {
    const std::wstring format = LoadString(id);
    const std::wstring text = NLX_GetStatusText(status);
    if (text.empty())
        return format;
    std::wstring out;
    const NLX_FormatArg argument(text);
    NLX_FormatArgsAppend(out, format, std::span<const NLX_FormatArg>(&argument, 1));
    return out;
}

// Shows nothing when no UI services are registered, so callers need not check for them.
void ShowBox(const std::wstring& text, uint32_t style) {
    if (NLX_UIServices* services = NLX_GetUIServices())
        services->MessageBox(text, L"", style);
}

// True for the area itself as well as for its descendants, and false when either pointer is null,
// so callers can pass the focus widget unchecked. QWidget::isAncestorOf climbs only within one
// window, so a separate window whose parent is the area does not count as inside.
bool IsInside(const QWidget* widget, const QWidget* area) {
    return widget != nullptr && area != nullptr && (widget == area || area->isAncestorOf(widget));
}

}  // namespace

// Builds the title in three grades: the program's title alone without a device, title, name and
// protocol for a device whose address is not set, and the full form with port and transport
// otherwise.
std::wstring NLX_MainFrameTitle(NLX_Camera* device) {
    const std::wstring title = LoadString(quendrel::kIdsAppTitle);
    if (device == nullptr)
        return title;
    NLX_Address address;
    if (NLX_CameraLinkParams* link = device->GetLinkParams())
        address = link->GetAddress();
    const std::wstring protocol = NLX_MessageProtocolText(device->GetProtocol());
    // A device without a link (the simulated one) has only its protocol to show.
    if (!address.IsSet())
        return NLX_Format(L"%S -- %S (%S)", title, DeviceName(*device), protocol);
    // The word brings its own leading space, because the format below has none before its last
    // "%S". With port P, protocol X, transport Y and the word B the bracket reads (P X/Y B), and
    // (P X/Y) without broadcast.
    const std::wstring broadcast =
        address.IsBroadcast() ? L" " + LoadString(quendrel::kIdsBroadcast) : std::wstring();
    return NLX_Format(L"%S -- %S (%S %S/%S%S)", title, DeviceName(*device), address.GetPortName(),
                      protocol, NLX_EthernetTransportText(address.GetTransport()), broadcast);
}

CMainFrame::CMainFrame(NLX_SettingsQuendrel& settings, ui::CommandTarget& application)
    : m_settings(settings) {
    // Commands that nothing in the frame takes go on to the application through this route.
    SetCommandRoute({&application});
    // The width of 0 is only a start: UpdateConnectionPane sets a fixed width each time it writes
    // the pane.
    AddIndicator(kConnectionPaneId, 0, L"ConnectionState");
    const QFontMetrics metrics(statusBar()->font());
    for (const auto& [id, text] : kLockPanes)
        AddIndicator(id, metrics.horizontalAdvance(ui::ToQString(text)) + 8);
    // Installed on the application, not on the frame, because wheel events are delivered to the
    // child widgets and the frame must see them first. The destructor has to take the filter out
    // again.
    qApp->installEventFilter(this);
    // The desktop asks through this signal whether the session may end; cancelling the request is
    // the answer while a transfer holds the device.
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, this,
                     [this](QSessionManager& manager) {
                         if (!QueryEndSession())
                             manager.cancel();
                     });
}

CMainFrame::~CMainFrame() {
    qApp->removeEventFilter(this);
    // Destroyed without a close: the sinks still hear that the program closes.
    if (m_layout)
        if (NLX_QuendrelModel* model = m_attachment.GetModel())
            model->FireApplicationEvent(false);
    // After a normal close the layout manager is already gone and this returns at once; it does
    // the work only for a frame destroyed without one.
    TearDown();
    // The forwarder is a single shared instance that would keep a dangling pointer. It is cleared
    // only if it still refers to this frame, so another frame's registration stays.
    if (NLX_MenuMnemonicForwarder::Instance().GetFrame() == this)
        NLX_MenuMnemonicForwarder::Instance().SetFrame(nullptr);
}

// ---- creation

NLX_Status CMainFrame::Create(NLX_QuendrelModel* model, NLX_ModelController* controller) {
    m_layout = std::make_unique<NLX_LayoutManager>();
    if (const NLX_Status status = m_layout->Create(this, kFirstPanelId, kLastPanelId);
        status != NLX_STATUS_OK) {
        // Resetting is enough here, as nothing has been attached to the manager yet. Later
        // failures go through TearDown, which detaches whatever was attached up to that point.
        m_layout.reset();
        return NLX_FAIL(status);
    }
    m_layout->AttachModel(model, controller);
    if (controller != nullptr)
        m_tourPresetCommands = std::make_unique<NLX_TourPresetCommands>(*controller);
    m_view = new Geometry::CGeometryDynCreateWnd<CQuendrelView>();
    if (!m_view->Create(this)) {
        delete m_view;
        // Must be null before TearDown, which would otherwise pass the deleted view to DetachView.
        m_view = nullptr;
        TearDown();
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    }
    SetView(m_view->ScrollArea());
    m_view->OnInitialUpdate(model, controller);
    m_layout->AttachView(m_view);
    NLX_MenuMnemonicForwarder::Instance().SetFrame(this);

    if (const NLX_Status status = CreateBars(); status != NLX_STATUS_OK) {
        TearDown();
        return NLX_FAIL(status);
    }
    statusBar()->setMinimumHeight(kStatusBarMinHeight);
    DockToolBars();
    LoadCommands();

    m_tourPresetBar->GetModelView().AttachModel(model, controller);
    m_refreshBar->GetModelView().AttachModel(model, controller);
    // OpenDevice reads the model from m_attachment, so the title update below has to come after
    // this call; before it, the title would show no device.
    m_attachment.AttachModel(model, controller);
    RegisterBarNames();
    UpdateConnectionPane(kNotConnected);
    UpdateTitle(OpenDevice());
    return NLX_STATUS_OK;
}

// The button strip is found and decoded first, so a missing or unreadable bitmap ends the method
// before any bar exists. A later failure leaves the earlier bars standing and is passed up to
// Create, which calls TearDown; that is why TearDown tests its bar pointers.
NLX_Status CMainFrame::CreateBars() {
    const uint8_t* bytes = nullptr;
    size_t count = 0;
    QImage strip;
    if (!NLX_FindResourceBitmap(NLX_RESOURCE_TOOLBAR_STANDARD, bytes, count) ||
        !strip.loadFromData(bytes, static_cast<int>(count)))
        return NLX_FAIL(NLX_STATUS_NOT_FOUND);
    m_standardBar = new ui::ToolBar(
        kStandardBarId, ui::ToQString(LoadString(quendrel::kIdsStandardBar)), *this, nullptr, this);
    m_standardBar->Load(kStandardButtons, strip);
    m_standardBar->setObjectName(QStringLiteral("StandardToolBar"));
    // The standard bar may dock on all four sides; the other two are held to the top and bottom.
    m_standardBar->setAllowedAreas(Qt::AllToolBarAreas);

    if (const NLX_Status status = CreateTourPresetBar(); status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    m_tourPresetBar->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);

    m_refreshBar = new NLX_RefreshBar(kRefreshBarId, *this, nullptr, this);
    if (const NLX_Status status = m_refreshBar->Create(); status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    m_refreshBar->setWindowTitle(ui::ToQString(LoadString(quendrel::kIdsRefreshBar)));
    m_refreshBar->setObjectName(QStringLiteral("RefreshToolBar"));
    m_refreshBar->setAllowedAreas(Qt::TopToolBarArea | Qt::BottomToolBarArea);
    return NLX_STATUS_OK;
}

// The tour and preset bar; its buttons' commands come back to the frame,
// which hands them to the bar's command handler.
NLX_Status CMainFrame::CreateTourPresetBar() {
    auto* bar = new NLX_TourPresetBar(kTourPresetBarId, *this, nullptr, this);
    // Stored before Create is tried, so that TearDown also reaches a bar whose creation failed.
    m_tourPresetBar = bar;
    if (const NLX_Status status = bar->Create(); status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    bar->setWindowTitle(ui::ToQString(LoadString(quendrel::kIdsTourPresetBar)));
    bar->setObjectName(QStringLiteral("TourPresetToolBar"));
    return NLX_STATUS_OK;
}

// Serves both the first docking and a later reset, and shows each bar again in either case. On a
// reset each bar in turn moves to the end of the top row, so the row ends in the order of the
// array whatever it was before. From refresh, standard, tour the steps give refresh, tour,
// standard, then refresh, standard, tour, and at last standard, tour, refresh.
void CMainFrame::DockToolBars() {
    const std::array<ui::ToolBar*, 3> bars{m_standardBar, m_tourPresetBar, m_refreshBar};
    std::vector<int>& top = SiteOrder()[ui::kDockSiteTop];
    for (ui::ToolBar* bar : bars) {
        if (bar == nullptr)
            continue;
        bar->show();
        const auto& known = ToolBars();
        if (std::find(known.begin(), known.end(), bar) == known.end()) {
            AddBar(bar, ui::kDockSiteTop);
            continue;
        }
        // Again (a reset): the bar moves to the end of the top row.
        for (auto& [site, order] : SiteOrder()) std::erase(order, bar->Id());
        // The id was erased from every site, the top one included, so the push_back below cannot
        // list it twice. The break goes too, so that the bar does not keep a row of its own.
        removeToolBarBreak(bar);
        addToolBar(Qt::TopToolBarArea, bar);
        top.push_back(bar->Id());
    }
}

void CMainFrame::RegisterBarNames() {
    NLX_ControlBarNames* names = m_layout ? m_layout->GetBarNames() : nullptr;
    if (names == nullptr)
        return;
    // The names of the three bars equal the object names they were given in CreateBars and
    // CreateTourPresetBar; change both together.
    names->Register(kStandardBarId, L"StandardToolBar");
    names->Register(kTourPresetBarId, L"TourPresetToolBar");
    names->Register(kRefreshBarId, L"RefreshToolBar");
    names->Register(ui::kStatusBarId, L"StatusBar");
    names->Register(ui::kDockSiteLeft, L"DockSiteLeft");
    names->Register(ui::kDockSiteTop, L"DockSiteTop");
    names->Register(ui::kDockSiteRight, L"DockSiteRight");
    names->Register(ui::kDockSiteBottom, L"DockSiteBottom");
}

void CMainFrame::StartUp() {
    // The placement is restored even when there is no layout manager; the steps after it need one.
    NLX_RestoreWindowPlacement(m_settings, *this);
    if (!m_layout)
        return;
    m_layout->ShowNoDeviceLayout();
    if (m_settings.showDefaultUISelector.value != 0)
        m_layout->SelectUserInterface();
}

// ---- title and connection pane

void CMainFrame::UpdateTitle(NLX_Camera* device) {
    setWindowTitle(ui::ToQString(NLX_MainFrameTitle(device)));
}

// Chooses text and icon for the state and sizes the pane to fit. An unknown state is shown as not
// connected, since the default branch keeps the icon set at the top. While reading, the text
// carries m_dots dots but the width is measured with three.
void CMainFrame::UpdateConnectionPane(int32_t state) {
    std::wstring text;
    std::wstring widest;
    int32_t icon = NLX_ICON_NOT_CONNECTED;
    switch (state) {
        case kReading:
            text = LoadString(quendrel::kIdsReadingState);
            // Measured with every dot: the pane keeps its width while they move.
            widest = text + L"...";
            // The clamp comes before the cast because a negative count turned into size_t would
            // ask for an enormous string.
            text.append(static_cast<size_t>(std::max(m_dots, 0)), L'.');
            icon = NLX_ICON_READING;
            break;
        case kConnectedWithErrors:
            text = LoadString(quendrel::kIdsConnectedWithErrors);
            icon = NLX_ICON_CONNECTED_WITH_ERRORS;
            break;
        case kConnected:
            text = LoadString(quendrel::kIdsConnected);
            icon = NLX_ICON_CONNECTED;
            break;
        default:
            text = LoadString(quendrel::kIdsNotConnected);
            break;
    }
    if (widest.empty())
        widest = text;
    QLabel* pane = Indicator(kConnectionPaneId);
    if (pane == nullptr)
        return;
    SetIndicatorIcon(kConnectionPaneId, NLX_LoadFrameIcon(icon));
    const QFontMetrics metrics(statusBar()->font());
    // The icon's 16 pixels and the pane's borders beside the text.
    constexpr int kBorders = 4;
    // A text 60 pixels wide gives a pane of 60 + 4 + 16 = 80 pixels. A fixed width is needed on
    // every change, as the texts of the states differ in length.
    pane->setFixedWidth(metrics.horizontalAdvance(ui::ToQString(widest)) + kBorders + 16);
    SetIndicatorText(kConnectionPaneId, text);
}

// ---- model events

void CMainFrame::OnModelAttached(NLX_QuendrelModel* model) {
    // The sources added here must be the same as those removed in OnModelDetached; one left out
    // there would keep a pointer to m_attachment after the detach.
    model->GetSettingEventSource().AddSink(&m_attachment);
    NLX_GetEventSource(*model).AddSink(&m_attachment);
    model->GetFileEventSource().AddSink(&m_attachment);
    model->GetCommDataEventSource().AddSink(&m_attachment);
    model->GetVideoStateEventSource().AddSink(&m_attachment);
}

void CMainFrame::OnModelDetached(NLX_QuendrelModel* model) {
    model->GetSettingEventSource().RemoveSink(&m_attachment);
    NLX_GetEventSource(*model).RemoveSink(&m_attachment);
    model->GetFileEventSource().RemoveSink(&m_attachment);
    model->GetCommDataEventSource().RemoveSink(&m_attachment);
    model->GetVideoStateEventSource().RemoveSink(&m_attachment);
}

NLX_Camera* CMainFrame::OpenDevice() const {
    NLX_QuendrelModel* model = m_attachment.GetModel();
    return model != nullptr ? model->GetCamera() : nullptr;
}

// Translates the device's open states into those of the pane. States other than the three tested
// here change nothing, and so does a failure caused by an aborted open.
NLX_Status CMainFrame::OnCameraOpenEvent(NLX_ModelCameraOpenEvent& event) {
    if (event.state == kOpenFailed && event.status != kOpenAborted)
        PostConnectionState(kConnectedWithErrors);
    else if (event.state == kOpenReading)
        PostConnectionState(kReading);
    else if (event.state == kOpenFinished)
        PostConnectionState(kConnected);
    return NLX_STATUS_OK;
}

// Defers the change until control is back in the event loop, so that the layout is not switched in
// the middle of the model's event. Calls run in the order they were posted. The frame is the
// context object, so Qt drops a call still waiting when the frame is destroyed.
void CMainFrame::PostConnectionState(int32_t state) {
    QMetaObject::invokeMethod(
        this, [this, state] { OnConnectionState(state); }, Qt::QueuedConnection);
}

// The one place where the connection state changes. It compares the new state with the previous
// one to decide on the layout, starts or stops the dots, and then updates pane and log. For
// example, going from not connected to reading shows the device layout once; going on from reading
// to connected with errors leaves the layout as it is.
void CMainFrame::OnConnectionState(int32_t state) {
    const int32_t previous = m_connectionState;
    // Stopped for every new state, so the dots end as soon as reading does; the reading branch
    // below starts the timer again.
    ui::KillTimer(this, kReadingTimer);
    if (m_layout) {
        if (state == kNotConnected) {
            // Saved before the switch below, because afterwards the current layout would be the
            // one without a device.
            m_layout->SaveCurrentLayout();
            if (previous != kNotConnected)
                m_layout->ShowNoDeviceLayout();
        }
        if ((state == kReading || state == kConnectedWithErrors) && previous == kNotConnected)
            m_layout->ShowDeviceLayout();
    }
    if (state == kReading) {
        m_dots = 1;
        ui::SetTimer(this, kReadingTimer, kReadingPeriod);
    }
    // The camera is asked for now, not taken from the event, since the open device may have
    // changed while this call was waiting.
    if (state == kConnected)
        if (NLX_QuendrelModel* model = m_attachment.GetModel())
            model->SetCurrentDevice(model->GetCamera());
    m_connectionState = state;
    UpdateConnectionPane(state);
    ApplyLogSuspension(state);
}

// While connected the log records no new entries, unless the diagnostic log
// is on.
void CMainFrame::ApplyLogSuspension(int32_t state) {
    NLX_Log* log = NLX_Log::Instance();
    // With the diagnostic log on, the options are left exactly as they are, neither suspended nor
    // resumed.
    if (log == nullptr || m_settings.logEnableDiagnosticLog.value != 0)
        return;
    if (state == kConnectedWithErrors || state == kConnected)
        log->SetOptions(NLX_LOG_OPTION_SUSPENDED, false);
    else
        log->ClearOptions(NLX_LOG_OPTION_SUSPENDED, false);
}

void CMainFrame::OnTimerDue(uintptr_t id) {
    if (id != kReadingTimer)
        return;
    // Counts 1, 2, 3, 0 and round again; OnConnectionState starts it at 1.
    m_dots = m_dots >= 3 ? 0 : m_dots + 1;
    UpdateConnectionPane(kReading);
}

// A new selection or configuration refreshes the title at once. If no device is open any more, the
// default panel is updated and the change to not connected is queued; for an open device the pane
// is driven by OnCameraOpenEvent instead.
NLX_Status CMainFrame::OnSettingEvent(NLX_ModelSettingEvent& event) {
    if (event.setting == NLX_MODEL_SETTING_SELECTION ||
        event.setting == NLX_MODEL_SETTING_CONFIGURATION) {
        NLX_Camera* device = OpenDevice();
        UpdateTitle(device);
        if (device == nullptr) {
            if (m_layout)
                m_layout->UpdateDefaultPanel();
            PostConnectionState(kNotConnected);
        }
    } else if (event.setting == NLX_MODEL_SETTING_DEVELOPER_MODE) {
        UpdateBurnInMenu();
    }
    return NLX_STATUS_OK;
}

// Brings the menu in line with the developer option and can be called at any time: a non-null
// m_burnInMenu means the menu is in the bar, so a repeated event with the same option adds no
// second menu.
void CMainFrame::UpdateBurnInMenu() {
    const bool developer = NLX_IsGlobalOptionSet(NLX_GLOBAL_OPTION_DEVELOPER_MODE);
    if (developer && m_burnInMenu == nullptr) {
        m_burnInMenu = new QMenu(ui::ToQString(kBurnInMenuText), this);
        ui::AttachMenu(*m_burnInMenu, *this);
        ui::InsertMenuItem(*m_burnInMenu, -1, kBurnInPlaceholderId, kBurnInPlaceholder);
        const QList<QAction*> top = menuBar()->actions();
        QAction* before = kBurnInMenuPosition < top.size() ? top[kBurnInMenuPosition] : nullptr;
        menuBar()->insertMenu(before, m_burnInMenu);
    } else if (!developer && m_burnInMenu != nullptr) {
        // The action leaves the menu bar before the menu that owns it is deleted, and the pointer
        // is nulled so that the menu can be created again later.
        menuBar()->removeAction(m_burnInMenu->menuAction());
        delete m_burnInMenu;
        m_burnInMenu = nullptr;
    } else {
        return;
    }
    // Reached only after a menu was added or removed. The frame is set again because its menu bar
    // has changed.
    NLX_MenuMnemonicForwarder::Instance().SetFrame(this);
}

NLX_Status CMainFrame::OnCameraPropertyEvent(NLX_ModelCameraPropertyEvent& event) {
    if (event.code == kPropertyAll || event.code == kPropertyName)
        UpdateTitle(OpenDevice());
    return NLX_STATUS_OK;
}

NLX_Status CMainFrame::OnCameraSettingEvent(NLX_ModelCameraSettingEvent& event) {
    NLX_QuendrelModel* model = m_attachment.GetModel();
    if (model == nullptr || event.camera == nullptr)
        return NLX_STATUS_OK;
    switch (event.code) {
        case kSettingTourFirst:
        case kSettingTourSecond:
        case kSettingTourNamed:
        case kSettingTourNamedSecond: {
            // All four tour settings reload the stored record from the device; if no record is
            // found this step is skipped. The two named settings also refresh the title.
            NLX_DeviceRecord* record = nullptr;
            if (model->GetDeviceRecord(event.camera, record) == NLX_STATUS_OK)
                record->InitializeFromDevice(*event.camera);
            if (event.code == kSettingTourNamed || event.code == kSettingTourNamedSecond)
                UpdateTitle(OpenDevice());
            break;
        }
        case kSettingDeviceMode:
            if (NLX_ModelController* controller = m_attachment.GetController())
                controller->OnDeviceModeChanged(event.camera, event.camera->GetDeviceMode());
            break;
        default:
            break;
    }
    return NLX_STATUS_OK;
}

// Adds the event's count to one of the device's four statistics counters. Kinds outside the range
// are dropped first, because the kind serves as an array index below.
NLX_Status CMainFrame::OnCameraCommDataEvent(NLX_ModelCameraCommDataEvent& event) {
    NLX_QuendrelModel* model = m_attachment.GetModel();
    if (model == nullptr || event.camera == nullptr || event.kind < NLX_COMM_DATA_BYTES_WRITTEN ||
        event.kind > NLX_COMM_DATA_MESSAGE_PROCESSED)
        return NLX_STATUS_OK;
    NLX_CommStatistics* statistics = model->GetCommStatistics(event.camera);
    if (statistics == nullptr)
        return NLX_STATUS_OK;
    // The kind picks the counter by position, so the order here must follow the order of the kind
    // values, which have to start at 0. The counters are 32 bits wide and wrap around to 0 when
    // they overflow.
    const std::array<uint32_t*, 4> counters{&statistics->bytesSent, &statistics->bytesReceived,
                                            &statistics->messagesSent,
                                            &statistics->messagesReceived};
    *counters[static_cast<size_t>(event.kind)] += event.count;
    return NLX_STATUS_OK;
}

NLX_Status CMainFrame::OnCameraVideoStateEvent(NLX_ModelCameraVideoStateEvent& event) {
    NLX_QuendrelModel* model = m_attachment.GetModel();
    if (model == nullptr || event.camera == nullptr || event.kind != NLX_VIDEO_STATE_DECODED_BYTES)
        return NLX_STATUS_OK;
    // Only the low 32 bits of the event's value are added.
    if (NLX_CommStatistics* statistics = model->GetCommStatistics(event.camera))
        statistics->decodedVideoBytes += static_cast<uint32_t>(event.value);
    return NLX_STATUS_OK;
}

// ---- file transfers

NLX_Status CMainFrame::OnCameraFileStateEvent(NLX_ModelCameraFileStateEvent& event) {
    NLX_ModelController* controller = m_attachment.GetController();
    if (controller == nullptr)
        return NLX_STATUS_OK;
    // A report is made only for a transfer that the frame's own reservation covers. The
    // controller's transfer state below is updated in either case, and after the report.
    if (event.camera != nullptr && controller->IsReservationValid(event.camera, m_reservation))
        ReportTransfer(event);
    controller->UpdateFileTransferState(event.camera, event.status, event.state,
                                        static_cast<int32_t>(event.progress1), event.progress2);
    return NLX_STATUS_OK;
}

// Tells the user how a transfer ended. A failure picks its text from the most special case to the
// most general: no contact by the event's state, whatever the status, then low redundancy, then
// the commit range, then upload or download. Status 1005 gives the commit text, and 1011 the
// general one.
void CMainFrame::ReportTransfer(NLX_ModelCameraFileStateEvent& event) {
    NLX_QuendrelModel* model = m_attachment.GetModel();
    NLX_DeviceRecord* record = nullptr;
    if (const NLX_Status status = model->GetDeviceRecord(event.camera, record);
        status != NLX_STATUS_OK) {
        NLX_TRACE(status);
        return;
    }
    // Kept in a local, so the success text at the end does not depend on the record after the
    // controller has dealt with the end of the transfer.
    const bool download = record->transfer.direction == kDirectionDownload;
    const bool failed = event.status != NLX_STATUS_OK;
    if (failed) {
        std::wstring text;
        if (event.state == kTransferStateNoContact) {
            const NLX_FormatArg port(kTransferPort);
            NLX_FormatArgsAppend(text, LoadString(quendrel::kIdsTransferNoUdp),
                                 std::span<const NLX_FormatArg>(&port, 1));
        } else if (event.status == kCommitRedundancyLow) {
            text = LoadString(quendrel::kIdsCommitRedundancyLow);
        } else if (event.status >= kFirstCommitFailure && event.status <= kLastCommitFailure) {
            text = WithStatusText(quendrel::kIdsCommitFailed, event.status);
        } else {
            text = WithStatusText(
                download ? quendrel::kIdsDownloadFailed : quendrel::kIdsUploadFailed, event.status);
        }
        ShowBox(text, NLX_MB_OK);
    }
    // Progress without an error ends here. A failure goes on even if the state is not finished, so
    // that the controller hears of it too.
    if (event.state != NLX_TRANSFER_STATE_FINISHED && !failed)
        return;
    // The controller is told before the success box appears, but after the box for a failure.
    m_attachment.GetController()->OnFileTransferState(event.camera, event.status, &m_attachment,
                                                      m_reservation);
    if (!failed)
        ShowBox(LoadString(download ? quendrel::kIdsDownloadDone : quendrel::kIdsUploadDone),
                NLX_MB_OK | NLX_MB_ICONINFORMATION);
}

// The open device counts as busy while the controller reports it reserved; without a device or a
// controller the answer is false.
bool CMainFrame::TransferRunning() {
    NLX_ModelController* controller = m_attachment.GetController();
    NLX_Camera* device = OpenDevice();
    return controller != nullptr && device != nullptr && controller->IsDeviceReserved(device, true);
}

// Answers the session request set up in the constructor: true lets the session end, false makes
// the handler cancel it.
bool CMainFrame::QueryEndSession() {
    if (!TransferRunning())
        return true;
    NLX_LOG(NLX_LOG_INFO,
            L"Frame - Denying PC session end operation due to in-progress file "
            L"transfer");
    return false;
}

// ---- close

void CMainFrame::closeEvent(QCloseEvent* event) {
    // Closing goes from questions to actions: first the user may refuse to discard changes, then
    // the sinks may object, and either refusal leaves the frame open with nothing torn down. Only
    // after that are layout and placement saved and the parts taken apart. The device is fetched
    // at the start because TearDown detaches the model through which it is found.
    NLX_Camera* device = OpenDevice();
    NLX_ModelController* controller = m_attachment.GetController();
    if (device != nullptr && controller != nullptr &&
        !controller->ConfirmDiscard(device, quendrel::kIdsConfirmExit)) {
        event->ignore();
        return;
    }
    if (NLX_QuendrelModel* model = m_attachment.GetModel()) {
        // Called with true this asks, and a false answer stops the close; the call with false
        // further down announces it. The destructor makes that announcement only if m_layout is
        // still set, so it is not repeated after a close.
        if (!model->FireApplicationEvent(true)) {
            event->ignore();
            return;
        }
        model->FireApplicationEvent(false);
    }
    // Has to come before TearDown, which destroys the layout manager.
    if (device != nullptr && m_layout)
        m_layout->SaveCurrentLayout();
    NLX_SaveWindowPlacement(m_settings, *this);
    TearDown();
    ui::Frame::closeEvent(event);
}

// Undoes Create in a fixed order: timers, view, models, and last the manager they were attached
// to. It can run after a partial Create, hence the null tests, and a second call does nothing
// because m_layout is already empty.
void CMainFrame::TearDown() {
    if (!m_layout)
        return;
    // Stops the reading timer, so no tick arrives for a frame that has been taken apart.
    ui::KillTimers(this);
    if (m_view != nullptr)
        m_layout->DetachView(m_view);
    m_layout->AttachModel(nullptr, nullptr);
    if (m_tourPresetBar != nullptr)
        m_tourPresetBar->GetModelView().AttachModel(nullptr, nullptr);
    if (m_refreshBar != nullptr)
        m_refreshBar->GetModelView().AttachModel(nullptr, nullptr);
    m_attachment.AttachModel(nullptr, nullptr);
    // The panes go with the layout manager; no command reaches them after.
    m_layout.reset();
}

// ---- activation, focus and the wheel

bool CMainFrame::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate: {
            // The base class goes first, so the focus restored by OnActivation is not changed
            // again by its handling.
            const bool result = ui::Frame::event(event);
            OnActivation(event->type() == QEvent::WindowActivate);
            return result;
        }
        case QEvent::LayoutRequest:
            // A hidden panel held the focus: the main view's host takes it.
            if (QWidget* focus = QApplication::focusWidget();
                focus != nullptr && IsInside(focus, this) && !focus->isVisible() && m_view)
                m_view->Host().FocusCurrentHost();
            return ui::Frame::event(event);
        case QEvent::KeyPress:
            // Qt passes a key press up to the frame only if the focus widget and its parents left
            // it, so a control can use F1 itself. The id is 0 when nothing has the focus or the
            // focus widget is not a registered control.
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
                QWidget* focus = QApplication::focusWidget();
                return OnHelp(
                    {ui::HelpRequest::kControl, focus ? ui::Window::ControlId(focus) : 0});
            }
            return ui::Frame::event(event);
        default:
            return ui::Frame::event(event);
    }
}

// Climbs from the widget to the nearest one, itself included, that is visible and has an area. The
// result is null if there is none, or if it is given null.
QWidget* CMainFrame::FocusableFrom(QWidget* widget) {
    for (QWidget* up = widget; up != nullptr; up = up->parentWidget())
        if (up->isVisible() && !up->rect().isEmpty())
            return up;
    return nullptr;
}

// Remembers the focus when the frame loses activation and gives it back when the frame is active
// again. The stored widget is checked again at that point, as it may have been hidden in the
// meantime; then its nearest visible parent gets the focus.
void CMainFrame::OnActivation(bool active) {
    if (active) {
        if (QWidget* target = FocusableFrom(m_lastFocus.data()))
            target->setFocus(Qt::ActiveWindowFocusReason);
        return;
    }
    QWidget* focus = QApplication::focusWidget();
    // With the focus nowhere or outside the frame, the widget remembered earlier is kept.
    if (!IsInside(focus, this))
        return;
    QWidget* found = FocusableFrom(focus);
    m_lastFocus = found != nullptr ? found : focus;
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    // The filter sees the events of all objects in the program, also of those that are not
    // widgets, so the type test must precede the cast. m_wheelRouting lets the events that
    // RouteWheel sends itself pass through; without it each of them would be routed again without
    // end.
    if (event->type() == QEvent::Wheel && !m_wheelRouting && watched->isWidgetType()) {
        auto* target = static_cast<QWidget*>(watched);
        if (target != this && IsInside(target, this))
            return RouteWheel(target, event);
    }
    return ui::Frame::eventFilter(watched, event);
}

// The widget under the pointer, then its parents in turn until one takes
// the wheel, stopping before the frame.
bool CMainFrame::RouteWheel(QWidget* target, QEvent* event) {
    m_wheelRouting = true;
    for (QWidget* up = target; up != nullptr && up != this; up = up->parentWidget()) {
        // Set to accepted before each try, because a widget that does not want the wheel calls
        // ignore and that mark would otherwise stay on the event for the next one.
        event->accept();
        QApplication::sendEvent(up, event);
        if (event->isAccepted())
            break;
        if (up->isWindow())
            break;
    }
    m_wheelRouting = false;
    // The event counts as used up even if no widget took it, so Qt does not deliver it a second
    // time.
    return true;
}

// ---- commands and help

bool CMainFrame::OnCmdMsg(int id, ui::CommandUpdate* update) {
    if (m_commandRouting)
        return false;
    // A bar that holds the focus and takes commands itself comes first.
    QWidget* focus = QApplication::focusWidget();
    // Both bars may still be null, in which case the cast gives null and the bar is passed over. A
    // bar without the focus inside it is not asked here.
    for (QWidget* bar :
         {static_cast<QWidget*>(m_tourPresetBar), static_cast<QWidget*>(m_refreshBar)}) {
        auto* target = dynamic_cast<ui::CommandTarget*>(bar);
        if (target != nullptr && IsInside(focus, bar) && target->OnCmdMsg(id, update))
            return true;
    }
    if (RoutePanels(id, update))
        return true;
    // Created only when Create was given a controller. It comes after the panels, so a panel that
    // handles the same id takes precedence.
    if (m_tourPresetCommands && m_tourPresetCommands->OnCmdMsg(id, update))
        return true;
    return ui::Frame::OnCmdMsg(id, update);
}

// The active panel, the view, every other panel in the manager's order,
// then the active window the frame owns.
bool CMainFrame::RoutePanels(int id, ui::CommandUpdate* update) {
    if (!m_layout)
        return false;
    // The active panel is asked first, so when several panels handle the same id, the one in use
    // gets it.
    NLX_BasePane* active = m_layout->GetActivePanel();
    if (active != nullptr && active->OnCmdMsg(id, update))
        return true;
    if (m_view != nullptr && m_view->OnCmdMsg(id, update))
        return true;
    if (NLX_PanelManager* panels = m_layout->GetPanelManager()) {
        for (size_t i = 0; i < panels->GetCount(); ++i) {
            NLX_BasePane* pane = panels->GetAt(i);
            // The active panel has already declined, so it is not asked twice.
            if (pane != active && pane->OnCmdMsg(id, update))
                return true;
        }
    }
    QWidget* popup = QApplication::activeWindow();
    auto* target = dynamic_cast<ui::CommandTarget*>(popup);
    if (popup == nullptr || popup == this || target == nullptr || !IsInside(popup, this))
        return false;
    m_commandRouting = true;
    const bool handled = target->OnCmdMsg(id, update);
    m_commandRouting = false;
    return handled;
}

// The request only decides what is logged; each kind, even an unknown one, opens the same help
// contents. The answer is true even without an application object, so F1 is never passed on.
bool CMainFrame::OnHelp(const ui::HelpRequest& request) {
    const uint32_t context = 0;
    if (request.contextType == ui::HelpRequest::kControl)
        NLX_LOG(NLX_LOG_DEV, L"Frame - Help context window ID: %d; prompt context 0x%08X",
                request.id, context);
    else if (request.contextType == ui::HelpRequest::kMenuItem)
        NLX_LOG(NLX_LOG_DEV, L"Frame - Help menu ID: %d; prompt context 0x%08X", request.id,
                context);
    else
        NLX_LOG(NLX_LOG_ERROR, L"Frame - Unknown help context type %d; prompt context 0x%08X",
                request.contextType, context);
    if (NLX_AppBaseUI* application = NLX_AppBaseUI::Instance())
        application->ShowHelpContents();
    return true;
}
