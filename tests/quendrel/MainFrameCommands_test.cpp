/*
 * Drives a CMainFrame through command ids, menus and key strokes, and checks the results in
 * settings, logs, boxes, file dialogs and panels. The fixture joins the frame to the model and
 * controller of its base class, a settings object of its own and a recorder that can take commands
 * ahead of the frame's handlers. Where a box or file dialog needs a certain answer, the test
 * queues it before issuing the command. Dynamic menus are read after the same filling and update
 * steps that run when they open.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "camera/CameraGlobalOption.h"
#include "camera/CameraModels.h"
#include "camera/CameraParameters.h"
#include "camera/ConfigValidator.h"
#include "comms/MessageFactory.h"
#include "comms/UrlDevice.h"
#include "core/Log.h"
#include "core/SettingsQuendrel.h"
#include "core/UIServices.h"
#include "core/UserTexts.h"
#include "deviceprops/DeviceProperties.h"
#include "platform/ui/FileDialogs.h"
#include "platform/ui/Window.h"
#include "protocols-other/LearnOptions.h"
#include "quendrel/MainFrame.h"
#include "quendrel/Resources.h"
#include "quendrel/dialogs/DeveloperDialog.h"
#include "quendrel/shell/EnterTextDialog.h"
#include "quendrel/shell/ModelController.h"
#include "quendrel/shell/ProtocolToConnectionChoice.h"
#include "quendrel/shell/QuendrelModel.h"
#include "quendrel/uiframework/BasePane.h"
#include "quendrel/uiframework/DockState.h"
#include "quendrel/uiframework/LayoutManager.h"
#include "quendrel/uiframework/PanelManager.h"
#include "support/LoopbackSocket.h"
#include "support/WorkerDrain.h"
#include "support/gui/RunModal.h"
#include "uiframework/ComponentStandIns.h"
#include "uiframework/PanelTest.h"

namespace {

using namespace quendrel;

// The model number given to the simulated camera. The refresh test relies on it differing from -1,
// which a full refresh leaves behind.
constexpr int32_t kBlockModel = 9;

// Takes every command while recording, else none: the frame's own
// handlers then answer.
class CommandRecorder : public ui::CommandTarget {
  public:
    bool OnCmdMsg(int id, ui::CommandUpdate* update) override {
        if (!recording)
            return false;
        // Update queries are taken but not recorded, so ids holds executed commands alone and one
        // key press can be compared with exactly one id.
        if (update == nullptr)
            ids.push_back(id);
        return true;
    }
    bool recording = false;
    std::vector<int> ids;
};

class MainFrameCommandsTest : public nlx_test::PanelTest {
  protected:
    MainFrameCommandsTest() {
        // Made the global instance before the frame exists, so code that asks for the instance and
        // code that uses the frame's reference see the same object.
        NLX_SettingsQuendrel::SetInstance(&settings);
        settings.showDefaultUISelector.value = 0;
        frame = std::make_unique<CMainFrame>(settings, application);
        EXPECT_EQ(frame->Create(model.get(), &controller), NLX_STATUS_OK);
        // Must come before StartUp(), so that the start looks for installed layouts in the test's
        // own folder and not in one of the machine.
        frame->GetLayoutManager()->SetInstalledFolder(installed.Path().wstring());
        frame->StartUp();
        frame->resize(1000, 700);
        frame->activateWindow();
        // activateWindow() only asks the window system. The wait makes sure that the frame is
        // active before a test sends keys to it.
        EXPECT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    }
    ~MainFrameCommandsTest() override {
        // Gives back what OpenSony took, while the camera is still alive in the model.
        if (sony != nullptr)
            sony->GetSettingSemaphore().Release(1);
        // Members are destroyed only after this body. Without the explicit reset the frame would
        // still exist when the settings instance is cleared below.
        frame.reset();
        // The option is global to the process, so the developer mode that the burn-in test turns
        // on would otherwise carry over into later tests.
        NLX_SetGlobalOption(NLX_GLOBAL_OPTION_DEVELOPER_MODE, false);
        NLX_SettingsQuendrel::SetInstance(nullptr);
    }

    // A block camera on the simulation protocol, its walk held.
    NLX_Camera* OpenSony() {
        auto made = std::make_unique<NLX_CameraSony>();
        // The model takes ownership below. This plain pointer stays for the tests and for the
        // destructor.
        sony = made.get();
        EXPECT_EQ(sony->SetProtocol(NLX_PROTOCOL_SIMULATION), NLX_STATUS_OK);
        sony->GetCameraParameters()->model = kBlockModel;
        EXPECT_EQ(model->AddDevice(std::move(made)), NLX_STATUS_OK);
        // Wait(0) takes the semaphore without blocking and must find it free. It is taken before
        // the camera becomes current, so the walk is held from the start of the selection.
        EXPECT_EQ(sony->GetSettingSemaphore().Wait(0), NLX_STATUS_OK);
        sony->SetAllReadStates(0);
        EXPECT_EQ(model->SetCurrentDevice(sony), NLX_STATUS_OK);
        return sony;
    }
    ui::CommandUpdate Update(int id) {
        ui::CommandUpdate update(id);
        frame->OnCmdMsg(id, &update);
        return update;
    }
    // A command whose enabled state no handler has set counts as disabled.
    bool Enabled(int id) { return Update(id).enabled.value_or(false); }
    NLX_PanelManager& Panels() { return *frame->GetLayoutManager()->GetPanelManager(); }
    QMenu* Popup(const QString& title) {
        // Compares the raw text, so the caller passes the title with its mnemonic, as in
        // "&Device".
        for (QAction* action : frame->menuBar()->actions())
            if (action->menu() != nullptr && action->text() == title)
                return action->menu();
        return nullptr;
    }
    QMenu* LayoutPopup() {
        // The Layout menu is not among the top menus of the bar, so it is found through an item
        // that it owns: the parent of the action is the menu.
        QAction* create = ui::FindMenuItem(*frame->menuBar(), kIdCreatePanel);
        return create != nullptr ? qobject_cast<QMenu*>(create->parent()) : nullptr;
    }
    // The popup as it opens: filled, then the update pass.
    std::vector<std::pair<int, QString>> Open(QMenu& menu) {
        frame->OnInitMenuPopup(menu);
        std::vector<std::pair<int, QString>> items;
        for (QAction* action : menu.actions()) {
            const int id = ui::MenuItemId(*action);
            // Items with id 0, such as separators, have no command state to ask for. They still go
            // into the list, so positions and counts match the visible menu.
            if (id != 0)
                ui::UpdateAction(*action, id, *frame);
            items.push_back(
                {id, action->isSeparator() ? QStringLiteral("-") : ui::MenuItemText(*action)});
        }
        return items;
    }
    // Collects the boxes shown since the test began, not just those of the last command. That is
    // why the expected counts grow within a test.
    std::vector<std::wstring> Boxes() const {
        std::vector<std::wstring> texts;
        for (const auto& box : boxes.Shown()) texts.push_back(box.text);
        return texts;
    }
    // Expected texts come from the string resources, so a reworded message does not break the
    // tests that use them.
    static std::wstring Text(int id) {
        std::wstring text;
        NLX_LoadStringResource(id, text);
        return text;
    }
    static std::wstring RecentEntry(int32_t protocol, const std::wstring& link,
                                    const std::wstring& where, int32_t device,
                                    const std::wstring& name, int32_t transport) {
        NLX_Address address;
        EXPECT_EQ(address.Parse(where.c_str()), NLX_STATUS_OK);
        // Set after Parse(), so the transport that the caller asks for is the one that stands.
        address.SetTransport(transport);
        if (device >= 0) {
            EXPECT_EQ(address.SetDeviceAddress(device), NLX_STATUS_OK);
        }
        NLX_UrlDevice url;
        EXPECT_EQ(url.Compose(protocol, link, &address, 0, name, L"", NLX_URL_ESCAPE_NONE),
                  NLX_STATUS_OK);
        return url.GetText();
    }

    nlx_test::StandInRegistry standIns;
    nlx_test::TempFolder installed;
    // The settings and the recorder are handed to the frame, so both must stay declared before it:
    // members are destroyed in reverse order.
    NLX_SettingsQuendrel settings{nullptr};
    CommandRecorder application;
    std::unique_ptr<CMainFrame> frame;
    // Not owned, as the camera belongs to the model. It is null until OpenSony runs, which tells
    // the destructor whether there is a semaphore to release.
    NLX_CameraSony* sony = nullptr;
};

TEST_F(MainFrameCommandsTest, TheMenuBarHoldsTheMenusItemsInOrder) {
    // A 0 stands for an entry without a command id, such as a separator. The ids are compared as
    // whole lists, so an added, missing or moved item fails the test.
    const std::vector<std::pair<QString, std::vector<int>>> expected = {
        {"&File", {57665}},
        {"&Device",
         {32773, 0,     32771, 32772, 0,     33323, 32966, 32965, 0, 33453, 33454, 33746,
          33747, 33522, 33523, 33744, 33745, 0,     33294, 33184, 0, 32824, 0,     33482}},
        {"&Log",
         {32781, 32797, 32798, 0, 32814, 0, 33188, 0, 33362, 32813, 32812, 32800, 32801, 32802,
          32810, 32818, 32827, 32828, 33154}},
        {"&Presets", {32805, 32806}},
        {"&View", {59392, 33187, 33528, 59393, 0, 32968, 0, 0, 0, 32807, 0, 33456}},
        {"&Help", {33298, 57666, 33345, 0, 33344, 0, 33457, 33458, 0, 57664}}};
    const QList<QAction*> top = frame->menuBar()->actions();
    // An ASSERT, because the loop below indexes top by the expected size.
    ASSERT_EQ(top.size(), static_cast<qsizetype>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(top[i]->text(), expected[i].first);
        std::vector<int> ids;
        for (QAction* action : top[i]->menu()->actions()) ids.push_back(ui::MenuItemId(*action));
        EXPECT_EQ(ids, expected[i].second) << expected[i].first.toStdString();
    }
    std::vector<int> layout;
    for (QAction* action : LayoutPopup()->actions()) layout.push_back(ui::MenuItemId(*action));
    EXPECT_EQ(layout, (std::vector<int>{33059, 0, 32993, 0, 33141, 33151, 0, 33168, 33175, 33176, 0,
                                        33150}));
    EXPECT_EQ(LayoutPopup()->title(), QStringLiteral("La&yout"));

    // The texts are compared raw, with the mnemonic and the shortcut after the tab. The recent
    // devices item still has its placeholder here, because no popup has been opened to fill it.
    const std::vector<std::pair<int, QString>> texts = {
        {32771, "&Connect\tCtrl+O"},
        {32772, "&Disconnect\tCtrl+D"},
        {33747, "Save Video Streams Te&mplate..."},
        {33482, "__DNT__RECENT_DEVICES\tCtrl+Alt+1"},
        {32781, "&Clear\tCtrl+E"},
        {32814, "&View\tCtrl+L"},
        {32828, "Show &Parsed Messages"},
        {33187, "T&our/Preset Bar"},
        {32807, "&Refresh\tF5"},
        {33150, "Reset User Interface"},
        {33456, "&Hardware Accelerated Video Decoding"},
        {57664, "&About KVX Quendrel..."}};
    for (const auto& [id, text] : texts) {
        QAction* item = ui::FindMenuItem(*frame->menuBar(), id);
        ASSERT_NE(item, nullptr) << id;
        EXPECT_EQ(item->text(), text);
    }
}

TEST_F(MainFrameCommandsTest, EveryAcceleratorReachesItsIdAlsoFromAFloatingPane) {
    NLX_BasePane* floating = nullptr;
    ASSERT_EQ(frame->GetLayoutManager()->CreatePanel(floating, NLX_DOCKBAR_FLOAT, true),
              NLX_STATUS_OK);
    // A floating pane is a window of its own. Keys typed into an edit field there must still
    // arrive as commands of the frame.
    auto* edit = new QLineEdit(floating);
    floating->setWidget(edit);
    nlx_test::Pump();
    ASSERT_TRUE(floating->isFloating());
    // F5 and Ctrl+F5 share the id 32807. The handler tells them apart by the Ctrl key, which the
    // next test checks.
    const std::vector<std::pair<QKeyCombination, int>> keys = {
        {Qt::CTRL | Qt::Key_O, 32771},           {Qt::CTRL | Qt::Key_D, 32772},
        {Qt::CTRL | Qt::ALT | Qt::Key_1, 33482}, {Qt::CTRL | Qt::ALT | Qt::Key_5, 33486},
        {Qt::CTRL | Qt::ALT | Qt::Key_9, 33490}, {Qt::CTRL | Qt::ALT | Qt::Key_0, 33491},
        {Qt::CTRL | Qt::ALT | Qt::Key_M, 731},   {Qt::CTRL | Qt::ALT | Qt::Key_D, 32825},
        {Qt::CTRL | Qt::Key_E, 32781},           {Qt::CTRL | Qt::Key_Tab, 33169},
        {QKeyCombination(Qt::Key_F6), 33368},    {Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab, 33170},
        {Qt::SHIFT | Qt::Key_F6, 33369},         {Qt::CTRL | Qt::ALT | Qt::Key_Right, 29},
        {Qt::CTRL | Qt::ALT | Qt::Key_Left, 28}, {Qt::CTRL | Qt::Key_P, 33348},
        {Qt::CTRL | Qt::Key_L, 32814},           {QKeyCombination(Qt::Key_F5), 32807},
        {Qt::CTRL | Qt::Key_F5, 32807}};
    // The recorder takes each command, so the frame's own handlers, which might open a dialog, do
    // not run.
    application.recording = true;
    for (QWidget* target : {static_cast<QWidget*>(edit), static_cast<QWidget*>(frame.get())}) {
        for (const auto& [key, id] : keys) {
            application.ids.clear();
            QTest::keyClick(target, key.key(), key.keyboardModifiers());
            // Exactly one entry is expected: the key was neither swallowed by the edit field nor
            // delivered twice.
            EXPECT_EQ(application.ids, std::vector<int>{id}) << id;
        }
    }
}

TEST_F(MainFrameCommandsTest, CtrlLShowsTheLogAtTheBottomAndF5RefreshesByTheCtrlKey) {
    QTest::keyClick(frame.get(), Qt::Key_L, Qt::ControlModifier);
    nlx_test::Pump();
    NLX_BasePane* logPane = nullptr;
    // The pane is recognised by the component it hosts, since the test has no pointer to what the
    // command created.
    for (size_t i = 0; i < Panels().GetCount(); ++i)
        if (Panels().GetAt(i)->Host().HasComponent(L"Dialog_Log"))
            logPane = Panels().GetAt(i);
    ASSERT_NE(logPane, nullptr);
    EXPECT_TRUE(logPane->isVisible());
    EXPECT_EQ(frame->dockWidgetArea(logPane), Qt::BottomDockWidgetArea);

    log.ExpectErrors();  // the simulation sends no refresh message
    // The held camera is needed here: a running walk could change the model or its flag between
    // the key press and the checks.
    NLX_Camera* device = OpenSony();
    NLX_CameraParameters& parameters = *device->GetCameraParameters();
    // Cleared first, so that the true expected below can only come from the refresh.
    parameters.modelMustBeRead = false;
    QTest::keyClick(frame.get(), Qt::Key_F5);
    EXPECT_EQ(parameters.model, kBlockModel);  // a partial refresh keeps the model
    EXPECT_TRUE(parameters.modelMustBeRead);
    QTest::keyClick(frame.get(), Qt::Key_F5, Qt::ControlModifier);
    EXPECT_EQ(parameters.model, -1);  // a full one reads it again
}

TEST_F(MainFrameCommandsTest, TheLogSwitchesToggleTheirGroupsAndStoreTheSettings) {
    // This local hides the fixture's log capture of the same name. Below, log is the program log
    // itself.
    NLX_Log& log = *NLX_Log::Instance();
    // The command toggles, so its result depends on the earlier state. With all four types off,
    // one call must turn the whole group on.
    for (int32_t type : {13, 16, 10, 11}) log.SetTypeEnabled(type, false, false);
    frame->Command(kIdLogShowParsed);
    for (int32_t type : {13, 16, 10, 11}) EXPECT_TRUE(log.IsTypeEnabled(type)) << type;
    // The setting holds the complete type mask, not only the toggled group. The cast brings the
    // signed setting to the unsigned type of the mask.
    EXPECT_EQ(static_cast<uint32_t>(settings.logFlags.value), log.GetTypeMask());
    EXPECT_EQ(Update(kIdLogShowParsed).check, 1);
    frame->Command(kIdLogShowHex);
    // The hex group was not set to a known state, so the test does not expect on or off, only that
    // the check mark and all types of the group agree.
    EXPECT_EQ(log.IsTypeEnabled(14), Update(kIdLogShowHex).check == 1);
    for (int32_t type : {15, 9, 12}) EXPECT_EQ(log.IsTypeEnabled(type), log.IsTypeEnabled(14));
    EXPECT_EQ(static_cast<uint32_t>(settings.logFlags.value), log.GetTypeMask());

    // Switched off beforehand so that the toggle must end in the on state. The file and line
    // option below is handled the same way.
    log.ClearOptions(NLX_LOG_OPTION_SHOW_TIME_OF_DAY, false);
    frame->Command(kIdLogShowTimeOfDay);
    EXPECT_NE(log.GetOptions() & NLX_LOG_OPTION_SHOW_TIME_OF_DAY, 0u);
    EXPECT_EQ(settings.logShowTimeOfDay.value, 1);
    EXPECT_EQ(Update(kIdLogShowTimeOfDay).check, 1);
    log.ClearOptions(NLX_LOG_OPTION_SHOW_FILE_LINE, false);
    frame->Command(kIdLogShowFileLine);
    EXPECT_NE(log.GetOptions() & NLX_LOG_OPTION_SHOW_FILE_LINE, 0u);
    EXPECT_EQ(settings.logShowFileLine.value, 1);
}

TEST_F(MainFrameCommandsTest, TheDiagnosticLogEndsTheSuspensionAtOnceOnlyWithADevice) {
    NLX_Log& log = *NLX_Log::Instance();
    settings.logEnableDiagnosticLog.value = 0;
    // Starts suspended, so that an end of the suspension can only be the work of the command.
    log.SetOptions(NLX_LOG_OPTION_SUSPENDED, false);
    frame->Command(kIdLogDiagnostic);  // no device: the setting alone
    EXPECT_EQ(settings.logEnableDiagnosticLog.value, 1);
    EXPECT_NE(log.GetOptions() & NLX_LOG_OPTION_SUSPENDED, 0u);
    // Toggles the setting back to off, which makes the first command with a device an enabling one
    // again.
    frame->Command(kIdLogDiagnostic);
    EXPECT_EQ(Update(kIdLogDiagnostic).check, 0);

    OpenCamera();
    frame->Command(kIdLogDiagnostic);
    EXPECT_EQ(settings.logEnableDiagnosticLog.value, 1);
    EXPECT_EQ(log.GetOptions() & NLX_LOG_OPTION_SUSPENDED, 0u);
    EXPECT_EQ(Update(kIdLogDiagnostic).check, 1);
    // Turning the diagnostic log off with a device present suspends the log again.
    frame->Command(kIdLogDiagnostic);
    EXPECT_NE(log.GetOptions() & NLX_LOG_OPTION_SUSPENDED, 0u);
}

TEST_F(MainFrameCommandsTest, AnyReservationDisablesTheTransfers) {
    const std::vector<int> transfers = {kIdReadConfiguration, kIdSendConfiguration,
                                        kIdEraseConfiguration, kIdEraseApplication, kIdEraseKernel};
    for (int id : transfers) EXPECT_FALSE(Enabled(id)) << id;  // no device
    NLX_Camera* device = OpenCamera({NLX_FEATURE_DEVICE_PROPERTIES});
    // The commands must be enabled first, otherwise the disabled state after the reservation would
    // prove nothing.
    for (int id : transfers) EXPECT_TRUE(Enabled(id)) << id;
    NLX_DeviceRecord* record = nullptr;
    ASSERT_EQ(model->GetDeviceRecord(device, record), NLX_STATUS_OK);
    // The reservation is made directly on the record and not through a transfer, which shows that
    // one held for another purpose blocks the transfers as well.
    NLX_DeviceReservation panel = 0;
    ASSERT_EQ(record->Reserve(3, 1, 77, panel), NLX_STATUS_OK);  // a panel's
    for (int id : transfers) EXPECT_FALSE(Enabled(id)) << id;
}

TEST_F(MainFrameCommandsTest, SendConfigurationListsErrorsOrAsksAboutSoftwareOrWarnings) {
    log.ExpectErrors();
    NLX_Camera* device = OpenCamera({NLX_FEATURE_DEVICE_PROPERTIES});
    NLX_Version old;  // the program's, built before the boot loader's threshold
    old.date.SetDateTime(2011, 9, 26, 0, 0, 0);
    device->SetDeviceVersion(NLX_Camera::kBootLoader, old, false);
    NLX_DeviceProperties& properties = *device->GetDeviceProperties();
    // Old software and no address: both listed, no question.
    frame->Command(kIdSendConfiguration);
    ASSERT_EQ(Boxes().size(), 1u);
    const std::wstring list = Boxes()[0];
    // A find() result of 0 means that the text begins with this sentence. The single issues follow
    // as lines of the form " - text".
    EXPECT_EQ(list.find(L"There are one or more items that must be fixed"), 0u);
    EXPECT_NE(list.find(L" - " + NLX_EnumText(NLX_CONFIG_ISSUE_ERROR, 8) + L"\n"),
              std::wstring::npos);
    EXPECT_NE(list.find(L" - " + NLX_EnumText(NLX_CONFIG_ISSUE_ERROR, 0) + L"\n"),
              std::wstring::npos);
    // The box has only an OK button: errors stop the sending, and there is nothing to decide.
    EXPECT_EQ(boxes.Shown()[0].style & NLX_MB_TYPEMASK, NLX_MB_OK);

    // Old software alone: the update question; No stops.
    properties.SetIpConfigMode(NLX_IPCONFIG_DHCP);
    boxes.Answer(NLX_IDNO);
    frame->Command(kIdSendConfiguration);
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[1], Text(kIdsSendUpdateSoftware));
    // The second button, No, is the default, so pressing Enter without reading does not go on with
    // the sending.
    EXPECT_EQ(boxes.Shown()[1].style & NLX_MB_DEFMASK, NLX_MB_DEFBUTTON2);

    // Warnings alone: asked with their list; No stops.
    device->SetDeviceVersion(NLX_Camera::kBootLoader, NLX_Version(), false);
    // With both versions back to an empty NLX_Version the software no longer counts as old, which
    // leaves only the warnings to ask about.
    device->SetDeviceVersion(NLX_Camera::kApplication, NLX_Version(), false);
    boxes.Answer(NLX_IDNO);
    frame->Command(kIdSendConfiguration);
    ASSERT_EQ(Boxes().size(), 3u);
    EXPECT_EQ(Boxes()[2].find(L"There are one or more warnings"), 0u);
    EXPECT_NE(Boxes()[2].find(L" - " + NLX_EnumText(NLX_CONFIG_ISSUE_WARNING, 1) + L"\n"),
              std::wstring::npos);
    // None of the three stopped attempts may leave the device reserved, as a reservation would
    // disable the transfer commands.
    EXPECT_FALSE(controller.IsDeviceReserved(device, false));
}

TEST_F(MainFrameCommandsTest, EraseKernelAsksAndShowsAFailingStartInItsBox) {
    log.ExpectErrors();  // the fixture camera has no maker's file service
    NLX_Camera* device = OpenCamera({NLX_FEATURE_DEVICE_PROPERTIES});
    boxes.Answer(NLX_IDNO);
    frame->Command(kIdEraseKernel);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find(L"erase the kernel software"), std::wstring::npos);
    EXPECT_EQ(boxes.Shown()[0].style & NLX_MB_ICONMASK, NLX_MB_ICONWARNING);
    // No entry from that source file means that the erasure was not even begun after the No.
    EXPECT_FALSE(log.Contains(L"CameraFiles.cpp"));

    boxes.Answer(NLX_IDYES);
    frame->Command(kIdEraseKernel);
    // Three boxes in total: the question refused before, the question now accepted, and the
    // message about the failed start.
    ASSERT_EQ(Boxes().size(), 3u);
    EXPECT_EQ(Boxes()[2].find(Text(kIdsSendFailed)), 0u);
    // A start that fails must not keep its reservation either.
    EXPECT_FALSE(controller.IsDeviceReserved(device, false));
}

TEST_F(MainFrameCommandsTest, RecentDeviceItemsNameAddressProtocolAndDevice) {
    // Index 0 gives "&1" and Ctrl+Alt+1. The & in the name is doubled, because a menu would
    // otherwise take it as a mnemonic and not show it.
    const std::wstring serial = RecentEntry(NLX_PROTOCOL_PELCO_D, L"ttyNLX1", L"ttyNLX1", 5,
                                            L"Mast & Pole", NLX_TRANSPORT_SERIAL);
    EXPECT_EQ(NLX_RecentDeviceItemText(0, serial),
              L"&1 - ttyNLX1/5 - Pelco D/Serial - Mast && Pole\tCtrl+Alt+1");
    const std::wstring unnamed = RecentEntry(0, L"", L"10.1.2.3", -1, L"", NLX_TRANSPORT_UDP);
    const std::wstring line =
        L"10.1.2.3 - " + NLX_MessageProtocolText(0) + L"/" + L"UDP - <Unnamed Device>";
    EXPECT_EQ(NLX_RecentDeviceItemText(8, unnamed), L"&9 - " + line + L"\tCtrl+Alt+9");
    // Index 8 still has the mnemonic &9 and a shortcut, while index 10 shows a plain 11 with
    // neither.
    EXPECT_EQ(NLX_RecentDeviceItemText(10, unnamed), L"11 - " + line);

    QMenu* device = Popup("&Device");
    ASSERT_NE(device, nullptr);
    settings.recentDevice.value.clear();
    auto items = Open(*device);
    // With an empty list the menu keeps one disabled item in the place of the first recent device.
    EXPECT_EQ(items.back(), (std::pair<int, QString>{kIdFirstRecentDevice, "No recent devices"}));
    EXPECT_FALSE(device->actions().back()->isEnabled());

    settings.recentDevice.value.assign(22, unnamed);
    items = Open(*device);
    // The menu has 24 entries before filling, one of them the placeholder, so 23 stay fixed. Of
    // the 22 stored devices only 20 get an item, which makes 43.
    EXPECT_EQ(items.size(), 23u + 20u);
    EXPECT_EQ(items.back().first, kIdLastRecentDevice);
    EXPECT_TRUE(device->actions().back()->isEnabled());
}

TEST_F(MainFrameCommandsTest, AMalformedRecentDeviceShowsOneBoxAndLogs) {
    log.ExpectErrors();
    settings.recentDevice.value = {L"not a device"};
    frame->Command(kIdFirstRecentDevice);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].find(Text(kIdsRecentConnectFailed)), 0u);
    EXPECT_TRUE(log.Contains(L"Begin connect to recent device 'not a device'"));
    // The index is the distance from the first id. The list has one entry, so index 3 is out of
    // range and must end in a box and a log entry.
    frame->Command(kIdFirstRecentDevice + 3);
    EXPECT_EQ(Boxes().size(), 2u);
    EXPECT_TRUE(log.Contains(L"Invalid recent device index 3"));
}

TEST_F(MainFrameCommandsTest, AConnectToARecentDeviceStoresItAsTheConnectionDefaults) {
    int port = 0;
    // A bound socket that does not answer keeps the attempt waiting. On a closed port the system
    // could report the refusal at once, and the learn might end before the checks.
    const int silent = nlx_test::BindLoopback(SOCK_DGRAM, port);
    ASSERT_GE(silent, 0);
    NLX_Address address;
    ASSERT_EQ(address.Parse((L"127.0.0.1:" + std::to_wstring(port)).c_str()), NLX_STATUS_OK);
    address.SetTransport(NLX_TRANSPORT_UDP);
    NLX_UrlDevice url;
    ASSERT_EQ(url.Compose(NLX_PROTOCOL_KVX, NLX_COMM_LINK_ANY_ADAPTER, &address, 300, L"Mast", L"",
                          NLX_URL_ESCAPE_NONE),
              NLX_STATUS_OK);
    settings.recentDevice.value = {url.GetText()};
    // A value unlike the expected choice, so the check below notices if nothing was stored.
    settings.defaultProtocolBase.value = -5;
    EXPECT_TRUE(Enabled(kIdFirstRecentDevice));
    // Only one device is stored, so the second id has no entry behind it.
    EXPECT_FALSE(Enabled(kIdFirstRecentDevice + 1));

    frame->Command(kIdFirstRecentDevice);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_TRUE(log.Contains(L"Begin connect to recent device 'zidudo://"));
    // How far the attempt has come depends on timing, so either stage is accepted.
    EXPECT_TRUE(model->IsLearnInProgress() || model->IsConnectPending());
    EXPECT_FALSE(Enabled(kIdFirstRecentDevice));  // while the learn runs
    EXPECT_EQ(settings.defaultCommLink.value, NLX_COMM_LINK_ANY_ADAPTER);
    EXPECT_EQ(settings.defaultAddress.value, address.GetPortName());
    EXPECT_EQ(settings.defaultProtocolBase.value, NLX_ProtocolToConnectionChoice(NLX_PROTOCOL_KVX));
    EXPECT_EQ(settings.defaultTimeout.value, 300);
    // The learn is stopped before its peer socket is closed and before the fixture is torn down.
    if (model->IsLearnRunning())
        model->StopLearn();
    close(silent);
}

TEST_F(MainFrameCommandsTest, APanelPastTheLimitIsRefusedWithOneBox) {
    OpenCamera();
    nlx_test::Pump();
    // Counts from the panels already there, so the loop adds just as many as fit. The ASSERT after
    // it pins the capacity to 32.
    while (static_cast<int32_t>(Panels().GetCount()) < Panels().GetCapacity()) {
        NLX_BasePane* pane = nullptr;
        ASSERT_EQ(frame->GetLayoutManager()->CreatePanel(pane, NLX_DOCKBAR_FLOAT, false),
                  NLX_STATUS_OK);
    }
    ASSERT_EQ(Panels().GetCount(), 32u);
    for (int id : {kIdCreatePanel, kIdPastePanel}) {
        // The limit is checked before the name prompt: the command returns here without anyone
        // closing a modal dialog.
        frame->Command(id);
        EXPECT_EQ(Panels().GetCount(), 32u);
    }
    EXPECT_EQ(Boxes(), (std::vector<std::wstring>{Text(kIdsPanelLimit), Text(kIdsPanelLimit)}));
}

TEST_F(MainFrameCommandsTest, PastePanelWithoutALayoutChangesNothing) {
    log.ExpectErrors();
    OpenCamera();
    nlx_test::Pump();
    const size_t before = Panels().GetCount();
    // The clipboard is shared by the process, so the test sets its own text instead of relying on
    // what is there.
    QGuiApplication::clipboard()->setText(QStringLiteral("no layout at all"));
    frame->Command(kIdPastePanel);
    EXPECT_EQ(Panels().GetCount(), before);
    // Unusable clipboard text leads to log errors at most, not to a box.
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(MainFrameCommandsTest, CreatePanelNamesTheNewFloatingPanel) {
    OpenCamera();
    nlx_test::Pump();
    const size_t before = Panels().GetCount();
    // Command() does not return while the prompt is open, so the typing and the OK click are
    // passed as a step for RunModal to carry out on the dialog.
    nlx_test::RunModal([&] { frame->Command(kIdCreatePanel); }, {[](QWidget& modal) {
                           auto& prompt = dynamic_cast<ui::Window&>(modal);
                           nlx_test::TypeInto(prompt, NLX_EnterTextDialog::kText, "Spare");
                           nlx_test::ClickControl(prompt, NLX_IDOK);
                       }});
    ASSERT_EQ(Panels().GetCount(), before + 1);
    // A new panel is added at the end, so the old count is its index.
    NLX_BasePane* made = Panels().GetAt(before);
    EXPECT_EQ(made->GetName(), L"Spare");
    EXPECT_TRUE(made->isVisible());
    EXPECT_TRUE(made->isFloating());
}

TEST_F(MainFrameCommandsTest, TheLayoutPopupWithoutLayoutsHasNoEmptySeparatorPair) {
    OpenCamera();
    nlx_test::Pump();
    QMenu* layout = LayoutPopup();
    ASSERT_NE(layout, nullptr);
    // The list may be empty because it was not read yet or because there are no layouts. The comma
    // expression refreshes it before asking a second time.
    ASSERT_TRUE(frame->GetLayoutManager()->GetLayouts().empty() ||
                (frame->GetLayoutManager()->RefreshLayouts(),
                 frame->GetLayoutManager()->GetLayouts().empty()));
    const auto items = Open(*layout);
    // Starts at 1, since each item is compared with the one before it. Two separators in a row
    // would show where the empty layout list should have been.
    for (size_t i = 1; i < items.size(); ++i)
        EXPECT_FALSE(items[i].second == "-" && items[i - 1].second == "-") << i;
    EXPECT_EQ(items[1].second, QStringLiteral("-"));
    EXPECT_EQ(items[2].first, kIdCreatePanel);
}

TEST_F(MainFrameCommandsTest, ImportAndExportOfferTheLayoutFilter) {
    OpenCamera();
    // One empty choice for each of the two dialogs. The test looks at the requests only, and no
    // file is named to read or write.
    files.Choose(L"");
    files.Choose(L"");
    frame->Command(kIdImportLayout);
    frame->Command(kIdExportLayout);
    ASSERT_EQ(files.Shown().size(), 2u);
    const ui::FileDialogRequest& import = files.Shown()[0];
    EXPECT_FALSE(import.save);
    EXPECT_EQ(ui::ToQtFilters(import.filter),
              (QStringList{"Quendrel Layout (*.xml)", "All Files (*)"}));
    const ui::FileDialogRequest& exported = files.Shown()[1];
    EXPECT_TRUE(exported.save);
    EXPECT_TRUE(exported.overwritePrompt);
    // Only the start of the suggested name is fixed, so the rest may vary.
    EXPECT_EQ(exported.fileName.find(L"ExportedQuendrelUI"), 0u);
    EXPECT_EQ(exported.defaultExtension, L"xml");
}

TEST_F(MainFrameCommandsTest, TheBurnInPopupListsTheScriptsAndRunsTheChosenOne) {
    log.ExpectErrors();  // no scripts' folder at first
    OpenCamera();
    NLX_SetGlobalOption(NLX_GLOBAL_OPTION_DEVELOPER_MODE, true);
    // The option is set first, so that whoever reacts to the event already reads the new mode. The
    // burn-in menu is fetched only after the pump.
    controller.FireDeveloperModeChanged();
    nlx_test::Pump();
    QMenu* scripts = frame->GetBurnInMenu();
    ASSERT_NE(scripts, nullptr);
    EXPECT_EQ(Open(*scripts),
              (std::vector<std::pair<int, QString>>{{kIdFirstScript, "No Scripts Available"}}));
    EXPECT_FALSE(scripts->actions().front()->isEnabled());

    const std::filesystem::path folder =
        std::filesystem::path(data.Path()) / "KVX" / "BurnInScripts";
    std::filesystem::create_directories(folder);
    // The temporary stream closes at the end of this statement, so the script is completely
    // written before the menu is opened again.
    std::ofstream(folder / "Soak.txt") << "log('soak ran')";
    // Opening the popup reads the folder anew, and the item shows the file name without its
    // extension.
    EXPECT_EQ(Open(*scripts), (std::vector<std::pair<int, QString>>{{kIdFirstScript, "Soak"}}));
    EXPECT_TRUE(scripts->actions().front()->isEnabled());
    scripts->actions().front()->trigger();
    // The script does not finish within trigger(), so events are pumped until its log entry
    // appears.
    EXPECT_TRUE(nlx_test::PumpUntil([&] { return log.Contains(L"soak ran"); }));
    // The script must have ended and the worker must be empty before the fixture takes the camera
    // and the folder away.
    model->GetCamera()->StopScript(10000);
    nlx_test::DrainWorker();
}

TEST_F(MainFrameCommandsTest, TheDeveloperCommandOpensTheDeveloperDialogOverTheFrame) {
    OpenCamera();
    bool shown = false;
    nlx_test::RunModal([&] { frame->Command(kIdDeveloperDialog); }, {[&](QWidget& modal) {
                           auto* dialog = dynamic_cast<NLX_DeveloperDialog*>(&modal);
                           // A failing ASSERT leaves only this lambda, not the test. The shown
                           // flag is what tells the test body that the step got past it.
                           ASSERT_NE(dialog, nullptr);
                           shown = true;
                           EXPECT_EQ(dialog->GetMainFrame(), frame.get());
                           EXPECT_EQ(dialog->GetModel(), model.get());
                           // Cancelling ends the dialog. Without it Command() would not return.
                           nlx_test::ClickControl(*dialog, NLX_IDCANCEL);
                       }});
    EXPECT_TRUE(shown);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
