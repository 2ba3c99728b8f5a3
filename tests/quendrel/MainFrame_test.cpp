/*
 * Puts a real main frame on the screen and checks how it answers model events, commands, help
 * requests and attempts to close it. The fixture builds the frame for each test, and the tests
 * then call the handlers of the frame's model view directly, with no real connection behind them.
 * The results show in the connection pane, the title, the menus, the panels, the message boxes,
 * the log and the model's records. Some handlers post part of their work, so the event loop is
 * pumped before such results are read.
 */
#include "quendrel/MainFrame.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>
#include <QTest>
#include <QWheelEvent>
#include <string>
#include <vector>

#include "camera/CameraGlobalOption.h"
#include "core/SettingsQuendrel.h"
#include "core/UIServices.h"
#include "deviceprops/DeviceProperties.h"
#include "platform/ui/DockModel.h"
#include "platform/ui/Window.h"
#include "quendrel/FrameIcons.h"
#include "quendrel/Resources.h"
#include "quendrel/uiframework/BasePane.h"
#include "quendrel/uiframework/BaseToolBar.h"
#include "quendrel/uiframework/ControlBarNames.h"
#include "quendrel/uiframework/LayoutManager.h"
#include "quendrel/uiframework/PanelManager.h"
#include "quendrel/uiframework/QuendrelView.h"
#include "quendrel/uiframework/RefreshBar.h"
#include "uiframework/ComponentStandIns.h"
#include "uiframework/PanelTest.h"

namespace {

// The state numbers an open event carries. With the failed state the status decides the outcome:
// 107 leaves the pane as it is, while 203 shows a connection with errors.
constexpr int32_t kOpenFailed = 0;
constexpr int32_t kOpenReading = 2;
constexpr int32_t kOpenFinished = 6;

// A widget that takes the wheel and counts it.
class WheelTaker : public QWidget {
  public:
    using QWidget::QWidget;
    // A second delivery of the same event to this widget would show here as 2.
    int wheels = 0;

  protected:
    // Accepting ends the event's way up: Qt hands an ignored wheel event on to the parent widget.
    void wheelEvent(QWheelEvent* event) override {
        ++wheels;
        event->accept();
    }
};

// Each test begins with a started, active frame in the arrangement without a device. Tests that
// need a device call OpenCamera and then deliver the events by hand.
class MainFrameTest : public nlx_test::PanelTest {
  protected:
    // The steps depend on their order: the global settings pointer is set before the frame exists,
    // the layout manager is used only after Create, and its folder is in place before StartUp. The
    // wait for activation matters to the focus test, since a widget has the keyboard focus only in
    // the active window. The checks are EXPECT ones because the ASSERT macros cannot be used in a
    // constructor.
    MainFrameTest() {
        NLX_SettingsQuendrel::SetInstance(&settings);
        settings.showDefaultUISelector.value = 0;
        frame = std::make_unique<CMainFrame>(settings, application);
        EXPECT_EQ(frame->Create(model.get(), &controller), NLX_STATUS_OK);
        frame->GetLayoutManager()->SetInstalledFolder(installed.Path().wstring());
        frame->StartUp();
        frame->resize(1000, 700);
        frame->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    }
    // The frame goes first, while the settings, the command map and the model still exist.
    // Developer mode is a global option and would otherwise carry over into the next test, even
    // when a test stopped halfway. The settings pointer is cleared before the object it points to
    // is destroyed with the members. A test may already have reset the frame; resetting an empty
    // pointer does nothing.
    ~MainFrameTest() override {
        frame.reset();
        NLX_SetGlobalOption(NLX_GLOBAL_OPTION_DEVELOPER_MODE, false);
        NLX_SettingsQuendrel::SetInstance(nullptr);
    }

    // An open event as the model delivers it, then the posted state.
    void Open(NLX_Camera* device, int32_t state, NLX_Status status = NLX_STATUS_OK) {
        NLX_ModelCameraOpenEvent event(model.get(), device, state, status);
        frame->GetModelView().OnCameraOpenEvent(event);
        // Runs what the handler posted, so that callers can check the pane and the panels right
        // after the call.
        nlx_test::Pump();
    }
    // Change the option or the model first, then call this: the event names only the setting, and
    // the frame looks up the new state itself.
    void Setting(int32_t setting) {
        NLX_ModelSettingEvent event(model.get(), setting);
        frame->GetModelView().OnSettingEvent(event);
        nlx_test::Pump();
    }
    // Does not pump, unlike the two helpers above: the tests expect the box, the released
    // reservation and the transfer record as soon as the handler returns.
    void FileState(NLX_Camera* device, NLX_Status status, int32_t state) {
        NLX_ModelCameraFileStateEvent event(model.get(), device, status, state, 0, 0);
        frame->GetModelView().OnCameraFileStateEvent(event);
    }
    QString PaneText() const { return frame->Indicator(CMainFrame::kConnectionPaneId)->text(); }
    // Usable only while the frame is open: after a successful close GetLayoutManager returns null,
    // and this would dereference it.
    NLX_PanelManager& Panels() { return *frame->GetLayoutManager()->GetPanelManager(); }
    std::vector<std::wstring> Boxes() const {
        std::vector<std::wstring> texts;
        for (const auto& box : boxes.Shown()) texts.push_back(box.text);
        return texts;
    }
    // Expected texts come from the string resources, so a test checks which message was chosen and
    // not how it is worded.
    static std::wstring Text(int id) {
        std::wstring text;
        NLX_LoadStringResource(id, text);
        return text;
    }

    // This and the next three members are declared before the frame, so they exist when it is
    // built and outlive it: members are destroyed in reverse order.
    nlx_test::StandInRegistry standIns;
    nlx_test::TempFolder installed;
    NLX_SettingsQuendrel settings{nullptr};
    ui::CommandMap application;
    std::unique_ptr<CMainFrame> frame;
};

TEST_F(MainFrameTest, TheBarsLieInOneRowAtTheTopAndTheDockStateKnowsTheirNames) {
    // Positions mean something only after the pending layout work has run.
    nlx_test::Pump();
    ui::ToolBar* standard = frame->GetStandardBar();
    ui::ToolBar* tourPreset = frame->GetTourPresetBar();
    ui::ToolBar* refresh = frame->GetRefreshBar();
    // The bars first, then the panels docked at the top.
    const std::vector<int>& top = frame->SiteOrder()[ui::kDockSiteTop];
    // Guards the range below, which reads three elements from the front. More may follow, because
    // docked panels share the top site.
    ASSERT_GE(top.size(), 3u);
    EXPECT_EQ(std::vector<int>(top.begin(), top.begin() + 3),
              (std::vector<int>{CMainFrame::kStandardBarId, CMainFrame::kTourPresetBarId,
                                CMainFrame::kRefreshBarId}));
    // One row means three things together: the same area, no break before a bar, and the same y as
    // the first bar.
    for (ui::ToolBar* bar : {standard, tourPreset, refresh}) {
        EXPECT_EQ(frame->toolBarArea(bar), Qt::TopToolBarArea);
        EXPECT_FALSE(frame->toolBarBreak(bar));
        EXPECT_TRUE(bar->isVisible());
        EXPECT_EQ(bar->y(), standard->y());
    }
    EXPECT_LT(standard->x(), tourPreset->x());
    EXPECT_LE(tourPreset->x(), refresh->x());
    EXPECT_EQ(standard->windowTitle(), QStringLiteral("Standard"));
    EXPECT_EQ(tourPreset->windowTitle(), QStringLiteral("Tour/Preset"));
    EXPECT_EQ(refresh->windowTitle(), QStringLiteral("Refresh Options"));
    EXPECT_EQ(standard->GetButtonCount(), 8);  // with the three separators
    EXPECT_NE(standard->Button(quendrel::kIdSendConfiguration), nullptr);
    EXPECT_FALSE(standard->Button(quendrel::kIdAppAbout)->icon().isNull());

    const NLX_ControlBarNames& names = *frame->GetLayoutManager()->GetBarNames();
    const std::vector<std::pair<const wchar_t*, uint32_t>> expected = {
        {L"StandardToolBar", CMainFrame::kStandardBarId},
        {L"TourPresetToolBar", CMainFrame::kTourPresetBarId},
        {L"RefreshToolBar", CMainFrame::kRefreshBarId},
        {L"StatusBar", ui::kStatusBarId},
        {L"DockSiteLeft", ui::kDockSiteLeft},
        {L"DockSiteTop", ui::kDockSiteTop},
        {L"DockSiteRight", ui::kDockSiteRight},
        {L"DockSiteBottom", ui::kDockSiteBottom}};
    // The variable found starts anew for each name, so a result left from the previous lookup
    // cannot pass for this one.
    for (const auto& [name, id] : expected) {
        uint32_t found = 0;
        EXPECT_EQ(names.LookupId(name, found), NLX_STATUS_OK);
        EXPECT_EQ(found, id);
    }
    // The arrangement without a device.
    ASSERT_EQ(Panels().GetCount(), 2u);
    // Other tests also build on the count of two checked above: they fetch panels 0 and 1 without
    // opening a device.
    EXPECT_EQ(Panels().GetAt(0)->Host().GetUniqueId().empty(), false);
    EXPECT_EQ(PaneText(), QStringLiteral("Not Connected"));
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("KVX Quendrel"));
}

TEST_F(MainFrameTest, TheTitleNamesTheDeviceItsAddressAndBroadcast) {
    // This camera stands outside the model and is handed to UpdateTitle directly, so the title can
    // be checked without an open event or a selected device.
    nlx_test::ShellCamera device(nullptr, static_cast<NLX_eMessageProtocol>(0));
    device.SetFeature(NLX_FEATURE_DEVICE_PROPERTIES, true);
    NLX_Address address;
    ASSERT_EQ(address.Parse(L"10.1.2.3"), NLX_STATUS_OK);
    address.SetTransport(NLX_TRANSPORT_UDP);
    address.SetBroadcast(true);
    device.GetCommParams()->SetAddress(address);
    ASSERT_NE(device.GetDeviceProperties(), nullptr);
    {
        NLX_DeviceProperties& properties = *device.GetDeviceProperties();
        // The name is changed under the lock of the properties. The inner block ends the lock
        // before UpdateTitle reads the name.
        NLX_LockObject hold(properties.GetLock());
        properties.SetDeviceName(L"Mast North");
    }
    frame->UpdateTitle(&device);
    EXPECT_EQ(frame->windowTitle().toStdWString(),
              L"KVX Quendrel -- Mast North (10.1.2.3 KVX/UDP Broadcast)");
    {
        NLX_DeviceProperties& properties = *device.GetDeviceProperties();
        NLX_LockObject hold(properties.GetLock());
        properties.SetDeviceName(L"");
    }
    address.SetBroadcast(false);
    device.GetCommParams()->SetAddress(address);
    frame->UpdateTitle(&device);
    EXPECT_EQ(frame->windowTitle().toStdWString(),
              L"KVX Quendrel -- Unnamed Device (10.1.2.3 KVX/UDP)");
}

TEST_F(MainFrameTest, OpenEventsDriveTheConnectionPaneAndTheLayouts) {
    nlx_test::ShellCamera* device = OpenCamera();
    const QLabel* pane = frame->Indicator(CMainFrame::kConnectionPaneId);
    // An aborted open leaves the pane as it was.
    Open(device, kOpenFailed, 107);
    EXPECT_EQ(frame->GetConnectionState(), CMainFrame::kNotConnected);
    EXPECT_EQ(PaneText(), QStringLiteral("Not Connected"));

    Open(device, kOpenReading);
    EXPECT_EQ(frame->GetConnectionState(), CMainFrame::kReading);
    EXPECT_EQ(PaneText(), QStringLiteral("Reading camera state."));
    // The device's arrangement replaced the one without a device.
    ASSERT_EQ(Panels().GetCount(), 10u);
    // The text ends in none to three dots while reading. The pane must not change its width with
    // them, or the status bar would shift at each step.
    const int width = pane->width();
    // The text starts with one dot, so four steps of 500 ms give two, three, none and one again, a
    // full round. The test clock is advanced by hand; the pump then gives the timer its chance to
    // fire.
    for (const char* dots : {"..", "...", "", "."}) {
        clock.Advance(500);
        ASSERT_TRUE(nlx_test::PumpUntil([&] {
            return PaneText() == QStringLiteral("Reading camera state") + QString::fromLatin1(dots);
        })) << PaneText().toStdString();
        EXPECT_EQ(pane->width(), width);
    }

    // Becomes null by itself when the pane is destroyed. A repeated load of the layout would again
    // give ten panels, so the count alone could not reveal it; the survival of this pane does.
    QPointer<NLX_BasePane> first = Panels().GetAt(0);
    Open(device, kOpenFailed, 203);
    EXPECT_EQ(PaneText(), QStringLiteral("Connected (with errors)"));
    // Reading is over, and a timer left running could write the dotted text over the result.
    EXPECT_FALSE(ui::HasTimer(frame.get(), CMainFrame::kReadingTimer));
    // State 4 after 3: no second load.
    Open(device, kOpenFinished);
    EXPECT_EQ(frame->GetConnectionState(), CMainFrame::kConnected);
    EXPECT_EQ(PaneText(), QStringLiteral("Connected"));
    EXPECT_FALSE(first.isNull());
    EXPECT_EQ(Panels().GetCount(), 10u);

    // The device goes: the arrangement without a device comes back.
    ASSERT_EQ(model->CloseDevice(device), NLX_STATUS_OK);
    // The device has already left the model. The frame must find out by itself that none is
    // selected and go back to the arrangement of two panels.
    Setting(NLX_MODEL_SETTING_SELECTION);
    EXPECT_EQ(frame->GetConnectionState(), CMainFrame::kNotConnected);
    EXPECT_EQ(PaneText(), QStringLiteral("Not Connected"));
    EXPECT_EQ(Panels().GetCount(), 2u);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("KVX Quendrel"));
}

// While connected the log records nothing new, unless the diagnostic log is on.
TEST_F(MainFrameTest, TheLogIsSuspendedWhileConnectedWithoutTheDiagnosticLog) {
    nlx_test::ShellCamera* device = OpenCamera();
    Open(device, kOpenReading);
    Open(device, kOpenFinished);
    NLX_LOG(NLX_LOG_INFO, L"Entry while connected");
    EXPECT_FALSE(log.Contains(L"Entry while connected"));

    settings.logEnableDiagnosticLog.value = 1;
    // Lifts the suspension left by the first finished event, so that the next one alone decides
    // whether the log is suspended again.
    NLX_Log::Instance()->ClearOptions(NLX_LOG_OPTION_SUSPENDED, false);
    Open(device, kOpenFinished);
    NLX_LOG(NLX_LOG_INFO, L"Entry with the diagnostic log");
    EXPECT_TRUE(log.Contains(L"Entry with the diagnostic log"));
}

TEST_F(MainFrameTest, TheDeveloperModePutsTheBurnInMenuBeforeHelp) {
    // Each popup is closed as soon as it is opened, so the menus are empty; only their titles and
    // order matter. Help stands last because the new menu is expected right before it.
    static constexpr ui::MenuTemplate kMenu[] = {
        {ui::MenuTemplate::kPopup, 0, L"&File"},   {ui::MenuTemplate::kEnd, 0, nullptr},
        {ui::MenuTemplate::kPopup, 0, L"&Edit"},   {ui::MenuTemplate::kEnd, 0, nullptr},
        {ui::MenuTemplate::kPopup, 0, L"&View"},   {ui::MenuTemplate::kEnd, 0, nullptr},
        {ui::MenuTemplate::kPopup, 0, L"&Device"}, {ui::MenuTemplate::kEnd, 0, nullptr},
        {ui::MenuTemplate::kPopup, 0, L"&Tools"},  {ui::MenuTemplate::kEnd, 0, nullptr},
        {ui::MenuTemplate::kPopup, 0, L"&Help"},   {ui::MenuTemplate::kEnd, 0, nullptr}};
    frame->LoadMenu(kMenu);
    const auto titles = [&] {
        QStringList texts;
        for (QAction* action : frame->menuBar()->actions()) texts << action->text();
        return texts;
    };
    // With the mode still off, the event must create nothing.
    Setting(NLX_MODEL_SETTING_DEVELOPER_MODE);
    EXPECT_EQ(frame->GetBurnInMenu(), nullptr);

    NLX_SetGlobalOption(NLX_GLOBAL_OPTION_DEVELOPER_MODE, true);
    Setting(NLX_MODEL_SETTING_DEVELOPER_MODE);
    // The repeated event must not insert a second menu, which would show in the list of titles
    // below.
    Setting(NLX_MODEL_SETTING_DEVELOPER_MODE);
    ASSERT_NE(frame->GetBurnInMenu(), nullptr);
    EXPECT_EQ(titles(), (QStringList{"&File", "&Edit", "&View", "&Device", "&Tools",
                                     "&Burn In Scripts", "&Help"}));
    // The size is asserted first because the entry is then taken by index. The menu holds a single
    // placeholder, recognised by its command id.
    ASSERT_EQ(frame->GetBurnInMenu()->actions().size(), 1);
    EXPECT_EQ(ui::MenuItemId(*frame->GetBurnInMenu()->actions()[0]),
              CMainFrame::kBurnInPlaceholderId);

    // Switching the mode off removes the menu again, and the getter must return null instead of
    // pointing to the removed one.
    NLX_SetGlobalOption(NLX_GLOBAL_OPTION_DEVELOPER_MODE, false);
    Setting(NLX_MODEL_SETTING_DEVELOPER_MODE);
    EXPECT_EQ(frame->GetBurnInMenu(), nullptr);
    EXPECT_EQ(titles(), (QStringList{"&File", "&Edit", "&View", "&Device", "&Tools", "&Help"}));
}

TEST_F(MainFrameTest, TransferOutcomesAreShownOnlyForTheFramesOwnReservation) {
    nlx_test::ShellCamera* device = OpenCamera();
    struct Case {
        NLX_Status status;
        int32_t state;
        // 1 leads to the download texts, 0 to those for reading, committing and uploading.
        int32_t direction;
        std::wstring box;
    };
    // Status, state and direction choose the text together. A time-out with direction 1 gives the
    // hint about the network in state 1 but the general download text in state 9, and with
    // direction 0 in state 9 it gives the reading text. Success is reported too, with one text for
    // each direction.
    const std::vector<Case> cases = {
        {1003, 9, 0, Text(quendrel::kIdsCommitRedundancyLow)},
        {1005, 9, 0,
         L"The file commit to flash memory failed:\n\n" + NLX_GetStatusText(1005) +
             L"\n\nPlease contact customer service with the error code above for information on "
             L"what steps to take next."},
        {NLX_STATUS_TIME_OUT, 1, 1,
         L"Quendrel was not able to communicate with the device. In order to download a file, "
         L"Quendrel must communicate with the device over UDP on port 53935.\n\nThis failure may "
         L"indicate that your network is not configured to allow UDP packets on the given port."},
        {NLX_STATUS_TIME_OUT, 9, 1,
         L"An error occurred while downloading the file:\n\n" +
             NLX_GetStatusText(NLX_STATUS_TIME_OUT)},
        {NLX_STATUS_TIME_OUT, 9, 0,
         L"An error occurred while reading the file:\n\n" + NLX_GetStatusText(NLX_STATUS_TIME_OUT)},
        {NLX_STATUS_OK, NLX_TRANSFER_STATE_FINISHED, 1, Text(quendrel::kIdsDownloadDone)},
        {NLX_STATUS_OK, NLX_TRANSFER_STATE_FINISHED, 0, Text(quendrel::kIdsUploadDone)},
    };
    log.ExpectErrors();  // the failures trace
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // Taken anew in each turn, so every case has to add exactly one box.
        const size_t before = boxes.Shown().size();
        // The reservation is written by reference into the frame's own value, which makes the
        // transfer the frame's. The panel's transfer below uses a local variable instead and gets
        // no box.
        ASSERT_EQ(model->ReserveDevice(device, NLX_TRANSFER_KIND_CONFIGURATION, c.direction,
                                       frame->GetReservation()),
                  NLX_STATUS_OK);
        FileState(device, c.status, c.state);
        ASSERT_EQ(boxes.Shown().size(), before + 1);
        EXPECT_EQ(boxes.Shown().back().text, c.box);
        // The frame's end of the transfer.
        EXPECT_EQ(frame->GetReservation(), 0u);
        // The frame has to give the device back after failures as well as after successes, since
        // the next turn reserves the same device again.
        EXPECT_FALSE(controller.IsDeviceReserved(device, false));
    }

    // A panel's transfer: no box, the record holds the report.
    NLX_DeviceReservation panel = 0;
    ASSERT_EQ(model->ReserveDevice(device, NLX_TRANSFER_KIND_CONFIGURATION, 0, panel),
              NLX_STATUS_OK);
    const size_t before = boxes.Shown().size();
    // The same status and state gave the commit failure box above. The frame's own reservation is
    // 0 by now, so only the controller's record may change.
    FileState(device, 1005, 9);
    EXPECT_EQ(boxes.Shown().size(), before);
    NLX_FileTransferRecord transfer;
    ASSERT_EQ(controller.GetFileTransferState(device, transfer), NLX_STATUS_OK);
    EXPECT_EQ(transfer.status, 1005);
    EXPECT_EQ(transfer.state, 9);
}

TEST_F(MainFrameTest, TrafficAndDecodedBytesAddUpInTheDevicesStatistics) {
    nlx_test::ShellCamera* device = OpenCamera();
    // Each event is sent twice with the amount 10 + kind, so the totals 20, 22, 24 and 26 belong
    // to the kinds 0 to 3. As they all differ, an amount booked under the wrong counter would
    // show. The failed write is sent as well and must not change any of the four.
    for (int32_t kind :
         {NLX_COMM_DATA_BYTES_WRITTEN, NLX_COMM_DATA_BYTES_READ, NLX_COMM_DATA_MESSAGE_WRITTEN,
          NLX_COMM_DATA_MESSAGE_PROCESSED, NLX_COMM_DATA_WRITE_FAILED}) {
        NLX_ModelCameraCommDataEvent event(model.get(), nullptr, kind, 10 + kind, NLX_STATUS_OK);
        event.camera = device;
        frame->GetModelView().OnCameraCommDataEvent(event);
        frame->GetModelView().OnCameraCommDataEvent(event);
    }
    // Both kinds carry 2000000000 twice, but only the decoded bytes may count: a total of
    // 8000000000 would mean that the connection state was added too. The expected 4000000000 lies
    // above 2147483647, the limit of a signed 32-bit integer.
    for (int32_t kind : {NLX_VIDEO_STATE_DECODED_BYTES, NLX_VIDEO_STATE_CONNECTION}) {
        NLX_ModelCameraVideoStateEvent event(model.get(), device, nullptr, kind, 2000000000);
        frame->GetModelView().OnCameraVideoStateEvent(event);
        frame->GetModelView().OnCameraVideoStateEvent(event);
    }
    const NLX_CommStatistics* statistics = model->GetCommStatistics(device);
    ASSERT_NE(statistics, nullptr);
    EXPECT_EQ(statistics->bytesSent, 20u);
    EXPECT_EQ(statistics->bytesReceived, 22u);
    EXPECT_EQ(statistics->messagesSent, 24u);
    EXPECT_EQ(statistics->messagesReceived, 26u);
    // The total is wider than one amount.
    EXPECT_EQ(statistics->decodedVideoBytes, 4000000000u);
}

TEST_F(MainFrameTest, TheSessionEndIsRefusedDuringATransfer) {
    nlx_test::ShellCamera* device = OpenCamera();
    EXPECT_TRUE(frame->QueryEndSession());
    // Held in a local variable, so this is not the frame's own reservation. It must still be
    // enough to refuse the end of the session.
    NLX_DeviceReservation panel = 0;
    ASSERT_EQ(model->ReserveDevice(device, NLX_TRANSFER_KIND_CONFIGURATION, 0, panel),
              NLX_STATUS_OK);
    EXPECT_FALSE(frame->QueryEndSession());
    EXPECT_TRUE(
        log.Contains(L"Frame - Denying PC session end operation due to in-progress file transfer"));
    // The release alone must permit the session end again; no event is delivered in between.
    ASSERT_EQ(model->ReleaseDevice(device, panel), NLX_STATUS_OK);
    EXPECT_TRUE(frame->QueryEndSession());
}

TEST_F(MainFrameTest, CloseAsksForModifiedPropertiesAndHonoursAVeto) {
    nlx_test::ShellCamera* device = OpenCamera();
    // The name set below leaves the device with modified properties, which makes the close ask its
    // question.
    device->SetFeature(NLX_FEATURE_DEVICE_PROPERTIES, true);
    {
        NLX_DeviceProperties& properties = *device->GetDeviceProperties();
        NLX_LockObject hold(properties.GetLock());
        properties.SetDeviceName(L"Changed");
    }
    // The answer has to be ready before the close, because the box appears within that call. A No
    // ends the attempt before the application query goes out: the list of events at the end has no
    // entry for it.
    boxes.Answer(NLX_IDNO);
    EXPECT_FALSE(frame->close());
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], Text(quendrel::kIdsConfirmExit));
    EXPECT_TRUE(frame->isVisible());
    EXPECT_NE(frame->GetLayoutManager(), nullptr);

    boxes.Answer(NLX_IDYES);
    // A Yes is not enough: the listeners are asked next, and their veto leaves the layout manager
    // in place just as a No does.
    sink.veto = true;
    EXPECT_FALSE(frame->close());
    EXPECT_NE(frame->GetLayoutManager(), nullptr);

    boxes.Answer(NLX_IDYES);
    sink.veto = false;
    EXPECT_TRUE(frame->close());
    // Only the accepted close tears down: the layout manager is gone and the model view has let go
    // of its model.
    EXPECT_EQ(frame->GetLayoutManager(), nullptr);
    EXPECT_EQ(frame->GetModelView().GetModel(), nullptr);
    // Reads the events anew at each call, so the check can be repeated once the frame is
    // destroyed. The value 0 is the query and 1 the closing.
    const auto kinds = [&] {
        std::vector<int32_t> seen;
        for (const nlx_test::SeenEvent& event : sink.Of("application")) seen.push_back(event.value);
        return seen;
    };
    // Two queries (one vetoed), one closing; the frame's destruction adds none.
    EXPECT_EQ(kinds(), (std::vector<int32_t>{0, 0, 1}));
    frame.reset();
    EXPECT_EQ(kinds(), (std::vector<int32_t>{0, 0, 1}));
}

TEST_F(MainFrameTest, ADestroyWithoutACloseStillTearsDown) {
    QPointer<NLX_BasePane> pane = Panels().GetAt(0);
    // Destruction sends no query, since nothing could refuse it any more. The panels must still
    // go, and the closing event is sent once.
    frame.reset();
    EXPECT_TRUE(pane.isNull());
    ASSERT_EQ(sink.Of("application").size(), 1u);
    EXPECT_EQ(sink.Of("application")[0].value, 1);
}

TEST_F(MainFrameTest, TheFocusInAPanelSurvivesDeactivation) {
    NLX_BasePane* pane = Panels().GetAt(0);
    // The focus is put on a widget inside a panel, so bringing it back takes more than focusing
    // the frame.
    auto* edit = new QLineEdit(&pane->Host());
    edit->show();
    edit->setFocus();
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return edit->hasFocus(); }));

    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    // Takes the focus away from the edit field, so the last check passes only if activating the
    // frame brings it back.
    other.setFocus();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    EXPECT_TRUE(nlx_test::PumpUntil([&] { return QApplication::focusWidget() == edit; }));
}

TEST_F(MainFrameTest, CommandsReachThePanelsAndNoDeletedOne) {
    ASSERT_EQ(Panels().GetCount(), 2u);
    // Finds the test panel among a pane's descendants by its run-time type, or returns null when
    // there is none.
    const auto standIn = [](NLX_BasePane* pane) -> nlx_test::StandInPanel* {
        for (QWidget* child : pane->findChildren<QWidget*>())
            if (auto* panel = dynamic_cast<nlx_test::StandInPanel*>(child))
                return panel;
        return nullptr;
    };
    nlx_test::StandInPanel* kept = standIn(Panels().GetAt(1));
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(frame->Command(nlx_test::kStandInCommand));
    // Either panel may take the command, but exactly one of them must, so the sum is checked.
    EXPECT_EQ(standIn(Panels().GetAt(0))->commands + kept->commands, 1);
    const int before = kept->commands;

    // With the first panel deleted, the command must reach the remaining one, whose count rises by
    // one whichever panel took the first command. A pointer kept to the deleted panel would be
    // used after its end here.
    ASSERT_EQ(frame->GetLayoutManager()->DeletePanel(Panels().GetAt(0)), NLX_STATUS_OK);
    nlx_test::Pump();
    EXPECT_TRUE(frame->Command(nlx_test::kStandInCommand));
    EXPECT_EQ(kept->commands, before + 1);
    // The application comes after the panels.
    bool reached = false;
    // No panel takes 4711, so the command falls through to the application's map.
    application.On(4711, [&] { reached = true; });
    EXPECT_TRUE(frame->Command(4711));
    EXPECT_TRUE(reached);
}

// The wheel goes up from the widget under the pointer until one takes it.
TEST_F(MainFrameTest, TheWheelWalksUpToAParentThatTakesIt) {
    NLX_BasePane* pane = Panels().GetAt(0);
    auto* taker = new WheelTaker(&pane->Host());
    auto* inner = new QWidget(taker);
    taker->show();
    inner->show();
    // The delta of 120 is one notch of an ordinary wheel.
    QWheelEvent wheel(QPointF(1, 1), QPointF(1, 1), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // The inner widget does not handle the wheel, so the taker can get this event only by way of
    // the parent chain.
    QApplication::sendEvent(inner, &wheel);
    EXPECT_EQ(taker->wheels, 1);
}

TEST_F(MainFrameTest, HelpRequestsAreLogged) {
    log.ExpectErrors();  // the unknown kind is an error entry
    // Turns on all entry types, so that no mask keeps the entries checked below out of the log.
    NLX_Log::Instance()->SetTypeMask(0xFFFFFFFF);
    frame->OnHelp({ui::HelpRequest::kMenuItem, 57664});
    frame->OnHelp({ui::HelpRequest::kControl, 1001});
    // A kind that is neither of the two above must still be logged, with its number.
    frame->OnHelp({7, 0});
    EXPECT_TRUE(log.Contains(L"Frame - Help menu ID: 57664; prompt context 0x00000000"));
    EXPECT_TRUE(log.Contains(L"Frame - Help context window ID: 1001; prompt context 0x00000000"));
    EXPECT_TRUE(log.Contains(L"Frame - Unknown help context type 7; prompt context 0x00000000"));
}

TEST_F(MainFrameTest, TheConnectionIconsAreTheirOwn) {
    for (int32_t id : {NLX_ICON_CONNECTED, NLX_ICON_READING, NLX_ICON_NOT_CONNECTED,
                       NLX_ICON_CONNECTED_WITH_ERRORS})
        EXPECT_FALSE(NLX_LoadFrameIcon(id).isNull()) << id;
    // An id without an icon gives a null icon, so the checks above cannot pass on some default
    // picture.
    EXPECT_TRUE(NLX_LoadFrameIcon(253).isNull());
    const QLabel* pane = frame->Indicator(CMainFrame::kConnectionPaneId);
    // The picture has a child label of its own because one QLabel shows either a text or a pixmap,
    // and the pane's own label holds the text.
    const auto* icon = pane->findChild<QLabel*>(QStringLiteral("icon"));
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->pixmap().isNull());
    EXPECT_FALSE(pane->text().isEmpty());
}

}  // namespace
