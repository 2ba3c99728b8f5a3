/*
 * Drives the status panel against a simulated camera and checks what a user would see: texts,
 * colours, visible rows, lamps, tips and the outcome of clicks. A test usually opens a camera,
 * writes settings straight into it and then makes the panel, which fills itself from those values.
 * Later changes are written the same way and then announced by an event or by UpdateStatus.
 * Messages to the device are replaced by ones that time out at once, lamp and tip timing runs on a
 * test clock, and message boxes and launches are recorded for the test to inspect. The fixture's
 * helpers use its camera and panel pointers unchecked, so Open and Make must come before them.
 */
#include "quendrel/panels/StatusDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QToolTip>
#include <filesystem>
#include <fstream>
#include <memory>

#include "camera/CameraParameters.h"
#include "comms/Message.h"
#include "core/UIServices.h"
#include "core/WorkerThread.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesTimeZones.h"
#include "platform/ui/LedWindow.h"
#include "platform/ui/Statics.h"
#include "quendrel/panels/RegisterQuendrelPanels.h"
#include "quendrel/uiframework/ModelViewControls.h"
#include "support/CreatorStandIn.h"
#include "support/ScopedEnv.h"
#include "support/TempFolder.h"
#include "uiframework/PanelTest.h"
#include "xml/TimeZone.h"

namespace {

using S = NLX_StatusDialog;

// A simulation camera with a block camera's parameters, whose model the
// test chooses.
class ModelCamera : public nlx_test::ShellCamera {
  public:
    // The parameters must be installed first, because the model number is written into the object
    // that GetCameraParameters returns.
    explicit ModelCamera(int32_t model) {
        SetCameraParameters(std::make_unique<NLX_CameraParametersSony>());
        GetCameraParameters()->model = model;
    }
};

// Every message the device would send times out at once.
class SilentMessage : public NLX_Message {
  public:
    // The status is set before the parent is notified, so a parent that looks at it during the
    // notification already finds the time-out. Nothing waits here: the message is over when Run
    // returns.
    NLX_Status Run() override {
        SetStatus(NLX_STATUS_TIME_OUT);
        return NotifyParent();
    }
    // Ignores the requested message id, so each request gets the same silent message. Nothing here
    // keeps the pointer, so the receiver of out becomes responsible for it.
    static NLX_Status Create(int32_t, NLX_Message*& out) {
        out = new SilentMessage;
        return NLX_STATUS_OK;
    }
};

// Counts how often the transmit lamp's tip is asked for.
class CountingStatus : public NLX_StatusDialog {
  public:
    // Passes the request on after counting it, so the tip's text and the return value stay those
    // of the real panel.
    bool GetControlToolTip(int id, std::wstring& text) override {
        if (id == kTxLamp)
            ++txTips;
        return NLX_StatusDialog::GetControlToolTip(id, text);
    }
    int txTips = 0;
};

class StatusDialogTest : public nlx_test::PanelTest {
  protected:
    // The panel classes are registered here, before a test can call Make. Errors in the log are
    // announced as expected, since messages in this fixture end in time-outs.
    StatusDialogTest() {
        NLX_RegisterQuendrelPanels();
        log.ExpectErrors();
    }
    ~StatusDialogTest() override {
        if (camera != nullptr)
            nlx_test::PumpUntil([&] {
                return camera->GetSettingSemaphore().GetCount() == 1 &&
                       camera->GetChildCount() == 0 &&
                       NLX_WorkerThread::Instance()->GetQueuedCount() == 0;
            });
    }

    // The raw pointer is taken before the unique_ptr is moved into the model, which owns the
    // camera from then on. Features are switched on before the camera becomes the current device,
    // so a panel that already exists meets it with its final feature set. Works before or after
    // Make.
    ModelCamera* Open(std::initializer_list<int32_t> features, int32_t cameraModel = 9) {
        auto made = std::make_unique<ModelCamera>(cameraModel);
        camera = made.get();
        EXPECT_EQ(model->AddDevice(std::move(made)), NLX_STATUS_OK);
        for (int32_t feature : features) camera->SetFeature(feature, true);
        camera->SetAllReadStates(0);
        EXPECT_EQ(model->SetCurrentDevice(camera), NLX_STATUS_OK);
        return camera;
    }
    // The device on the network at 10.0.0.1 with its web and RTSP servers.
    void OnNetwork(int32_t webMode, int32_t webPort, const std::wstring& streamUrl) {
        // Needs Open first. The ASSERT macros return from this helper only, so the calling test
        // carries on after a failure here.
        NLX_Address address;
        ASSERT_EQ(address.ParseQuiet(L"10.0.0.1"), NLX_STATUS_OK);
        camera->GetLinkParams()->SetAddress(address);
        NLX_DeviceProperties* properties = camera->GetDeviceProperties();
        ASSERT_NE(properties, nullptr);
        {
            // The ports and the transport mode are changed under one hold of the lock, which the
            // inner block releases before the model is asked for the device's record.
            NLX_LockObject hold(properties->GetLock());
            properties->SetPortWeb(webPort, true);
            properties->SetPortRtsp(554, true);
            properties->SetTransportWeb(webMode);
        }
        NLX_DeviceRecord* record = nullptr;
        ASSERT_EQ(model->GetDeviceRecord(camera, record), NLX_STATUS_OK);
        // Written straight into the model's record and announced by no event, so the caller must
        // make the panel or call UpdateStatus afterwards for the title to follow.
        record->videoUrl = streamUrl;
    }
    // Stores the panel as the base type for the helpers below and returns the exact type, so that
    // a test can reach what a subclass adds, such as the tip counter. The fixed size gives the
    // layout checks a known starting point.
    template <class T = S>
    T* Make() {
        T* made = MakePanel<T>();
        made->resize(400, 600);
        panel = made;
        return made;
    }
    // Announces a changed camera setting by its code. The event carries no value: the panel reads
    // the camera again, so write the new value before calling this.
    void Fire(int32_t code) {
        NLX_ModelCameraSettingEvent event(model.get(), camera, code);
        model->GetDeviceEventSource().Fire(event, nullptr);
    }
    // Reports one piece of traffic of the given kind, with no particular device named in the
    // event.
    void Comm(int32_t kind) {
        NLX_ModelCameraCommDataEvent event(model.get(), nullptr, kind, 1, 0);
        model->GetCommDataEventSource().Fire(event, nullptr);
    }
    // Moves the clock first and pumps afterwards, so timers that have just become due get to run.
    // Tests that must not let events run call clock.Advance directly.
    void Advance(uint64_t milliseconds) {
        clock.Advance(milliseconds);
        nlx_test::Pump();
    }
    std::wstring Text(int id) { return nlx_test::ReadText(*panel, id); }
    NLX_LedWindow& Lamp(int id) { return *panel->Control<NLX_LedWindow>(id); }
    uint32_t Colour(int id) { return panel->Control<NLX_ColorStatic>(id)->GetTextColor(); }
    // Imitates a click on the title. The number is the zero-based position of the link in the
    // title's text, the same numbering that GetWebLink and GetStreamLink use.
    void ClickLink(int link) {
        ui::LinkNotify record;
        record.link = link;
        panel->Notify(S::kTitle, ui::code::kClick, record);
    }
    // A "vlc" program on the test's PATH.
    std::string VlcStandIn() {
        // The stream is a temporary and closes at the end of its statement, so the file is
        // complete before its mode changes. Execute permission makes it count as a program; its
        // contents do not matter, as the tests only look at the recorded launch. The returned
        // folder is meant to become PATH.
        const std::filesystem::path vlc = bin.Path() / "vlc";
        std::ofstream(vlc) << "#!/bin/sh\n";
        std::filesystem::permissions(vlc, std::filesystem::perms::owner_all);
        return bin.Path().string();
    }

    // Replaces the creator for simulator messages for as long as the fixture lives, which includes
    // the wait in the destructor.
    nlx_test::CreatorStandIn creators{{NLX_CREATE_SIMULATOR}, &SilentMessage::Create};
    nlx_test::TempFolder bin;
    // Not owned; the model holds the camera. Null until Open, which the destructor and the web
    // link test rely on.
    ModelCamera* camera = nullptr;
    S* panel = nullptr;
};

TEST_F(StatusDialogTest, WithoutADeviceTheTitleSaysSoAndTheValuesAreDisabled) {
    Make();
    EXPECT_EQ(panel->GetTitleText(), L"No Device Connected");
    for (int id : {S::kModel, S::kSerial, S::kTime, S::kMode, S::kPan, S::kTemperature}) {
        EXPECT_EQ(Text(id), L"") << id;
        EXPECT_FALSE(panel->IsControlEnabled(id)) << id;
    }
    // The pressure row is never shown; the temperature row takes its place.
    EXPECT_FALSE(panel->IsControlVisible(S::kPressure));
    EXPECT_EQ(panel->ControlRect(S::kTemperatureLabel).top(),
              panel->ControlRect(S::kPressureLabel).top());
}

// Raw values are hundredths: -512 is -5.12 °C, and -5.12 * 9 / 5 + 32 = 22.784 shows as 22.78 °F.
// In the same way 900 is 9.00 W, 4512 is 45.12 % and -1234 is -12.34 degrees.
TEST_F(StatusDialogTest, TheValuesReadAsTheDeviceReportsThem) {
    Open({6, 7, 0, 86, 89, 18, 22});
    camera->GetSetting(NLX_CS_InternalTemperature).value = -512;
    // For the heater, 2 reads as off and 1, set further down, as on.
    camera->GetSetting(NLX_CS_HeaterPower).value = 2;
    camera->GetSetting(NLX_CS_Power).value = 900;
    // With no voltage there is nothing to divide the power by, and the current must read 0.00.
    camera->GetSetting(NLX_CS_SupplyVoltage).value = 0;
    camera->GetSetting(NLX_CS_BaseHumidity).value = 4512;
    // A value outside the known power states, to reach the fallback text and its log entry.
    camera->GetSetting(NLX_CS_CameraPower).value = 7;
    camera->GetSetting(NLX_CS_VideoOutput).value = 3;
    camera->SetPanPosition(-1234, false);
    Make();
    EXPECT_EQ(Text(S::kTemperature), L"-5.12 \u00B0C (22.78 \u00B0F) (Heater Off)");
    EXPECT_EQ(Text(S::kDissipation), L"9.00 W; 0.00 V @ 0.00 A");
    EXPECT_EQ(Text(S::kHumidity), L"45.12 %RH");
    EXPECT_EQ(Text(S::kPan), L"-12.34\u00B0");
    EXPECT_EQ(Text(S::kTilt), L"0.00\u00B0");
    EXPECT_EQ(Text(S::kOutput), L"Live/Freeze Toggle");
    EXPECT_EQ(Text(S::kPower), L"Unknown");
    EXPECT_TRUE(log.Contains(L"StatusDlg - Unknown camera power state 7"));
    EXPECT_EQ(Text(S::kSerial), L"Not available");
    EXPECT_EQ(Text(S::kExposure), L"Not available");
    EXPECT_EQ(Text(S::kStatus), L"Idle");
    // A voltage divides the power into a current.
    camera->GetSetting(NLX_CS_SupplyVoltage).value = 2400;
    camera->GetSetting(NLX_CS_HeaterPower).value = 1;
    // The panel exists by now and has shown the old values; the event makes it read the camera
    // again.
    Fire(26);
    // 9.00 W / 24.00 V = 0.375 A, rounded to 0.38.
    EXPECT_EQ(Text(S::kDissipation), L"9.00 W; 24.00 V @ 0.38 A");
    EXPECT_EQ(Text(S::kTemperature), L"-5.12 \u00B0C (22.78 \u00B0F) (Heater On)");
    EXPECT_TRUE(panel->IsControlVisible(S::kHumidity));
    EXPECT_TRUE(panel->IsControlVisible(S::kDissipation));
}

// The panel is made before the camera is opened, so the full layout can be measured first. The
// distance from the humidity label to the communication label covers both rows that go. With
// labels at 100 and 140, for instance, the pitch is 40, the communication row ends at 100 and the
// design height shrinks by 40.
TEST_F(StatusDialogTest, WithoutBaseSensorsTheHumidityAndPowerRowsGoAndTheRestMovesUp) {
    Make();
    const int modelTop = panel->ControlRect(S::kModel).top();
    const int pitch =
        panel->ControlRect(S::kCommLabel).top() - panel->ControlRect(S::kHumidityLabel).top();
    const int height = panel->GetDesignHeight();
    // With a pitch of zero the position check below would pass even if nothing had moved.
    ASSERT_GT(pitch, 0);
    Open({});
    EXPECT_FALSE(panel->IsControlVisible(S::kHumidityLabel));
    EXPECT_FALSE(panel->IsControlVisible(S::kHumidity));
    EXPECT_FALSE(panel->IsControlVisible(S::kDissipation));
    EXPECT_EQ(panel->ControlRect(S::kCommLabel).top(), panel->ControlRect(S::kHumidityLabel).top());
    // The title may have grown meanwhile.
    const int titleGrowth = panel->ControlRect(S::kModel).top() - modelTop;
    EXPECT_EQ(panel->GetDesignHeight(), height + titleGrowth - pitch);
    // The change is made once.
    Fire(26);
    // A second refresh that removed the rows again would pull the communication row above the
    // humidity label.
    EXPECT_EQ(panel->ControlRect(S::kCommLabel).top(), panel->ControlRect(S::kHumidityLabel).top());
}

// Only the power row goes here, so the communication row moves up by one row, to the power label's
// place, and not by two. The reading is in hundredths as well: 3301 is 33.01 %.
TEST_F(StatusDialogTest, ATubeHumiditySensorKeepsTheHumidityRow) {
    Open({81});
    camera->GetSetting(NLX_CS_CameraInterfaceVersion).value = 4;
    camera->GetSetting(NLX_CS_TubeHumidity).value = 3301;
    Make();
    EXPECT_TRUE(panel->IsControlVisible(S::kHumidity));
    EXPECT_EQ(Text(S::kHumidity), L"33.01 %RH");
    EXPECT_FALSE(panel->IsControlVisible(S::kDissipation));
    EXPECT_EQ(panel->ControlRect(S::kCommLabel).top(),
              panel->ControlRect(S::kDissipationLabel).top());
}

TEST_F(StatusDialogTest, TheWebLinkFollowsTheServersModeAndPort) {
    // The folder is empty, so no player is found and the stream link carries no mention of one.
    nlx_test::ScopedEnv path("PATH", bin.Path().string());
    struct Case {
        int32_t mode;
        int32_t port;
        const wchar_t* url;
    };
    // Mode 5 gives https and mode 0 gives http. The port is left out when it is the scheme's own,
    // 443 or 80, and written otherwise. The last case stays in force after the loop, which is why
    // port 8080 turns up again below.
    for (const Case& c :
         {Case{5, 8443, L"https://10.0.0.1:8443/"}, Case{5, 443, L"https://10.0.0.1/"},
          Case{0, 80, L"http://10.0.0.1/"}, Case{0, 8080, L"http://10.0.0.1:8080/"}}) {
        // One camera and one panel serve all the cases. The panel is made after the first network
        // setup, and UpdateStatus brings in each later one.
        if (camera == nullptr)
            Open({9});
        OnNetwork(c.mode, c.port, L"rtsp://10.0.0.1/stream");
        if (panel == nullptr)
            Make();
        panel->UpdateStatus(camera);
        EXPECT_EQ(panel->GetWebUrl(), c.url);
        EXPECT_EQ(panel->GetWebLink(), 0);
        EXPECT_EQ(panel->GetStreamLink(), 1);
        EXPECT_NE(panel->GetTitleText().find(L"10.0.0.1 "), std::wstring::npos);
        EXPECT_TRUE(panel->GetTitleText().ends_with(L") <a>View Web</a> / <a>View RTSP</a>"))
            << panel->GetTitleText();
        ClickLink(0);
        // Calling back() on an empty list is undefined, so the test must stop here if nothing was
        // opened.
        ASSERT_FALSE(desktop.opened.empty());
        EXPECT_EQ(desktop.opened.back(), c.url);
    }
    // Marks in the device's name make no link of ours.
    camera->GetPropertySetters().SetDeviceName(L"<a>Gate</a>");
    panel->UpdateStatus(camera);
    // The marks in the name already take position 0, so the web and stream links move from 0 and 1
    // to 1 and 2.
    EXPECT_EQ(panel->GetWebLink(), 1);
    EXPECT_EQ(panel->GetStreamLink(), 2);
    // Emptied so that a click on position 0, the name, can be seen to open nothing.
    desktop.opened.clear();
    ClickLink(0);
    EXPECT_TRUE(desktop.opened.empty());
    ClickLink(1);
    ASSERT_EQ(desktop.opened.size(), 1u);
    EXPECT_EQ(desktop.opened[0], L"http://10.0.0.1:8080/");
    // Without feature 9 the title has no links.
    camera->GetPropertySetters().SetDeviceName(L"Gate");
    camera->SetFeature(9, false);
    panel->UpdateStatus(camera);
    EXPECT_EQ(panel->GetTitleText().find(L"<a>"), std::wstring::npos);
    // -1 stands for a link that the title does not have.
    EXPECT_EQ(panel->GetWebLink(), -1);
    EXPECT_EQ(panel->GetStreamLink(), -1);
}

TEST_F(StatusDialogTest, TheTitleNamesTheDevice) {
    Open({}, 8);
    camera->SetModelDescription(L"text");
    NLX_Address address;
    ASSERT_EQ(address.ParseQuiet(L"10.0.0.2"), NLX_STATUS_OK);
    address.SetBroadcast(true);
    camera->GetLinkParams()->SetAddress(address);
    Make();
    const std::wstring& title = panel->GetTitleText();
    // rfind with start 0 can only match at the very beginning, so a result of 0 means that the
    // title has this prefix. The text between prefix and suffix is left unchecked.
    EXPECT_EQ(title.rfind(L"Unnamed Device 'text' (10.0.0.2 ", 0), 0u) << title;
    EXPECT_TRUE(title.ends_with(L" Broadcast)")) << title;
    // A name in the configuration is the name.
    camera->GetPropertySetters().SetDeviceName(L"Gate 4");
    // The new name reaches the title while events are pumped. The condition is checked again
    // afterwards so that a failure prints the title.
    nlx_test::PumpUntil([&] { return panel->GetTitleText().starts_with(L"Gate 4 ("); });
    EXPECT_TRUE(panel->GetTitleText().starts_with(L"Gate 4 (")) << panel->GetTitleText();
}

TEST_F(StatusDialogTest, TheTimeIsRedWhenTheClocksDifferByADayAndTheModeInTheSafeModes) {
    Open({});
    NLX_Timestamp time = NLX_ClockUtcNow();
    // 23 hours behind is within the allowed day, with an hour to spare for the time the test
    // itself takes.
    time.AddHours(-23);
    camera->SetDeviceTimeRead(time);
    camera->GetSetting(NLX_CS_DeviceMode).value = 4;
    Make();
    std::wstring text;
    // Formatted by the same function and format constant, so the check does not depend on how a
    // date is written.
    time.ToString(text, NLX_FORMAT_DATE_TIME);
    // The device's zone names the time; without a zone it is UTC.
    EXPECT_EQ(Text(S::kTime), text + L" Coordinated Universal Time");
    {
        NLX_DeviceProperties* properties = camera->GetDeviceProperties();
        NLX_LockObject hold(properties->GetLock());
        // A default-constructed zone stands for no zone. The lock ends with this block, before
        // Fire runs the panel's handlers.
        properties->GetTimeZones()->SetSelectedZone(NLX_TimeZone());
    }
    Fire(27);
    EXPECT_EQ(Text(S::kTime), text + L" UTC");
    EXPECT_NE(Colour(S::kTime), S::kRed);
    EXPECT_EQ(Text(S::kMode), L"Safe Mode 2 (Default Config)");
    EXPECT_EQ(Colour(S::kMode), S::kRed);
    EXPECT_EQ(Colour(S::kModeLabel), S::kRed);

    // Now 25 hours behind in all, which is over the limit. The mode returns to 0 in the same step,
    // so one refresh must turn the time red and take the red off the mode.
    time.AddHours(-2);
    camera->SetDeviceTimeRead(time);
    camera->GetSetting(NLX_CS_DeviceMode).value = 0;
    Fire(27);
    EXPECT_EQ(Colour(S::kTime), S::kRed);
    EXPECT_EQ(Colour(S::kTimeLabel), S::kRed);
    EXPECT_NE(Colour(S::kMode), S::kRed);
    // No time read: nothing to compare.
    camera->SetDeviceTimeRead(NLX_Timestamp{});
    Fire(27);
    EXPECT_EQ(Text(S::kTime), L"Not available");
    EXPECT_NE(Colour(S::kTime), S::kRed);
}

TEST_F(StatusDialogTest, AConfigurationReadShowsItsProgressAndDisablesTheLinks) {
    Open({17});
    Make();
    EXPECT_TRUE(panel->IsControlVisible(S::kSyncTime));
    EXPECT_TRUE(panel->IsControlEnabled(S::kReboot));
    NLX_DeviceReservation handle = 0;
    // The reservation's kind supplies the words before the colon in the status, and the transfer
    // set next supplies the state, 3, and the 40 percent.
    ASSERT_EQ(model->ReserveDevice(camera, NLX_TRANSFER_KIND_CONFIGURATION, 0, handle),
              NLX_STATUS_OK);
    ASSERT_EQ(model->SetFileTransfer(camera, 0, 3, 0, 40), NLX_STATUS_OK);
    // One event object serves both firings. It only says that the transfer setting changed, so the
    // panel has to look up the current state in the model.
    NLX_ModelSettingEvent event(model.get(), NLX_MODEL_SETTING_FILE_TRANSFER);
    model->GetSettingEventSource().Fire(event, nullptr);
    EXPECT_EQ(Text(S::kStatus), L"Reading device configuration: " + NLX_FileStateText(3) + L" 40%");
    EXPECT_FALSE(panel->IsControlEnabled(S::kSyncTime));
    EXPECT_FALSE(panel->IsControlEnabled(S::kReboot));
    // Releasing the device is not enough for the panel to notice; the event that follows makes it
    // look again.
    model->ReleaseDevice(camera, handle);
    model->GetSettingEventSource().Fire(event, nullptr);
    EXPECT_EQ(Text(S::kStatus), L"Idle");
    EXPECT_TRUE(panel->IsControlEnabled(S::kReboot));
}

// Normal traffic lights a lamp green for 100 ms and a failure lights it red for 1000 ms. Each
// limit is tested from both sides: still lit after 99 or 999 ms, steady one millisecond later.
TEST_F(StatusDialogTest, TheLampsFollowTheTrafficOnTheTestClock) {
    Open({});
    Make();
    for (int id : {S::kTxLamp, S::kRxLamp, S::kVideoLamp})
        EXPECT_EQ(Lamp(id).GetState(), NLX_LedWindow::kSteady) << id;
    const QRect tx = panel->ControlRect(S::kTxLamp);
    EXPECT_EQ(tx.width(), tx.height());

    Comm(NLX_COMM_DATA_BYTES_WRITTEN);
    EXPECT_EQ(Lamp(S::kTxLamp).GetState(), NLX_LedWindow::kGreen);
    Advance(99);
    EXPECT_EQ(Lamp(S::kTxLamp).GetState(), NLX_LedWindow::kGreen);
    Advance(1);
    EXPECT_EQ(Lamp(S::kTxLamp).GetState(), NLX_LedWindow::kSteady);

    Comm(NLX_COMM_DATA_READ_FAILED);
    EXPECT_EQ(Lamp(S::kRxLamp).GetState(), NLX_LedWindow::kRed);
    Advance(999);
    EXPECT_EQ(Lamp(S::kRxLamp).GetState(), NLX_LedWindow::kRed);
    Advance(1);
    EXPECT_EQ(Lamp(S::kRxLamp).GetState(), NLX_LedWindow::kSteady);
    // A write cuts a failure's red short.
    Comm(NLX_COMM_DATA_READ_FAILED);
    Advance(10);
    Comm(NLX_COMM_DATA_BYTES_WRITTEN);
    // Only 60 ms have passed since the failure, far less than its 1000, so it is the write that
    // ended the red.
    Advance(50);
    EXPECT_EQ(Lamp(S::kRxLamp).GetState(), NLX_LedWindow::kSteady);
    Comm(NLX_COMM_DATA_WRITE_FAILED);
    EXPECT_EQ(Lamp(S::kTxLamp).GetState(), NLX_LedWindow::kRed);

    // Unlike Comm, this event names the camera.
    auto video = [&](int32_t kind, int32_t value) {
        NLX_ModelCameraVideoStateEvent event(model.get(), camera, nullptr, kind, value);
        model->GetVideoStateEventSource().Fire(event, nullptr);
    };
    video(NLX_VIDEO_STATE_ERROR, 0);
    EXPECT_EQ(Lamp(S::kVideoLamp).GetState(), NLX_LedWindow::kRed);
    // Five times the length of a traffic failure: the video lamp's red has no time limit and waits
    // for the next video event. Connection value 1 turns it green, 2 steady.
    Advance(5000);
    EXPECT_EQ(Lamp(S::kVideoLamp).GetState(), NLX_LedWindow::kRed);
    video(NLX_VIDEO_STATE_CONNECTION, 1);
    EXPECT_EQ(Lamp(S::kVideoLamp).GetState(), NLX_LedWindow::kGreen);
    video(NLX_VIDEO_STATE_CONNECTION, 2);
    EXPECT_EQ(Lamp(S::kVideoLamp).GetState(), NLX_LedWindow::kSteady);
    // Detached, every lamp is grey again.
    Comm(NLX_COMM_DATA_BYTES_READ);
    // The clock has not moved since the traffic just reported, so detaching itself must reset the
    // lamps, not a timer.
    panel->AttachModel(nullptr, nullptr);
    for (int id : {S::kTxLamp, S::kRxLamp, S::kVideoLamp})
        EXPECT_EQ(Lamp(id).GetState(), NLX_LedWindow::kSteady) << id;
}

// A refresh shows up as one more request for the transmit lamp's tip, which the counting subclass
// records. The clock is moved without pumping, so only the traffic events can cause a refresh.
TEST_F(StatusDialogTest, ABurstOfTrafficRefreshesAShownTipAtMostEvery100Ms) {
    Open({});
    auto* counting = Make<CountingStatus>();
    QApplication::setActiveWindow(&host);
    QWidget* lamp = panel->GetControl(S::kTxLamp);
    // The help event is sent by hand, so the tip appears without a pointer resting on the lamp.
    QHelpEvent ask(QEvent::ToolTip, QPoint(1, 1), lamp->mapToGlobal(QPoint(1, 1)));
    QApplication::sendEvent(lamp, &ask);
    ASSERT_TRUE(QToolTip::isVisible());
    EXPECT_TRUE(QToolTip::text().contains(QStringLiteral("Tx: 0 Bytes, 0 Msgs")));
    // Puts the tip's first showing more than 100 ms in the past, so that the burst may refresh it
    // once.
    clock.Advance(200);
    const int shown = counting->txTips;
    // The clock stands still throughout the burst, so only the first of the thousand events is
    // outside the limit.
    for (int i = 0; i < 1000; ++i) Comm(NLX_COMM_DATA_BYTES_WRITTEN);
    EXPECT_EQ(counting->txTips, shown + 1);
    // Exactly 100 ms after the last refresh is still too early; one more millisecond lets the next
    // event through.
    clock.Advance(100);
    Comm(NLX_COMM_DATA_MESSAGE_WRITTEN);
    EXPECT_EQ(counting->txTips, shown + 1);
    clock.Advance(1);
    Comm(NLX_COMM_DATA_MESSAGE_WRITTEN);
    EXPECT_EQ(counting->txTips, shown + 2);
    EXPECT_TRUE(QToolTip::isVisible());
    // Qt's tool tip belongs to the whole process and would otherwise stay up for the tests that
    // follow.
    QToolTip::hideText();
}

TEST_F(StatusDialogTest, WithAPlayerTheStreamLinkStartsItWithTheUrlAsItsOneArgument) {
    // VlcStandIn creates the program before PATH is set, and both happen before the panel is made.
    nlx_test::ScopedEnv path("PATH", VlcStandIn());
    Open({9});
    OnNetwork(0, 80, L"rtsp://op:pw@10.0.0.1/stream");
    Make();
    EXPECT_NE(panel->GetTitleText().find(L"<a>View RTSP (VLC)</a>"), std::wstring::npos);
    ClickLink(panel->GetStreamLink());
    ASSERT_EQ(desktop.started.size(), 1u);
    const std::wstring player = (bin.Path() / "vlc").wstring();
    // The record has the program first and its arguments after it. Exactly two entries mean that
    // the URL was passed whole, including its login part, and as a single argument.
    EXPECT_EQ(desktop.started[0],
              (std::vector<std::wstring>{player, L"rtsp://op:pw@10.0.0.1/stream"}));
    EXPECT_TRUE(desktop.opened.empty());
    // The tip shows no credentials.
    auto* title = panel->Control<ui::LinkText>(S::kTitle);
    // The title's tip depends on the link last hovered, so the signal has to come before the tip
    // is asked for.
    Q_EMIT title->linkHovered(QString::number(panel->GetStreamLink()));
    std::wstring tip;
    ASSERT_TRUE(panel->GetControlToolTip(S::kTitle, tip));
    EXPECT_EQ(tip,
              L"Launch the Quillarbor RTSP stream (rtsp://10.0.0.1/stream) in VLC media player");
    Q_EMIT title->linkHovered(QString::number(panel->GetWebLink()));
    ASSERT_TRUE(panel->GetControlToolTip(S::kTitle, tip));
    EXPECT_EQ(tip,
              L"Launch the Quillarbor web page (http://10.0.0.1/) in the default internet browser");

    // Device text never reaches the player as options.
    for (const wchar_t* url : {L"rtsp://10.0.0.1/a --play-and-exit", L"-rtsp://10.0.0.1/a",
                               L"file:///etc/passwd", L"rtsp://10.0.0.1/a\n"}) {
        // The variants are an option after a space, a leading dash, a file URL and a trailing line
        // break. None may add to the one launch recorded above.
        OnNetwork(0, 80, url);
        panel->UpdateStatus(camera);
        ClickLink(panel->GetStreamLink());
        EXPECT_EQ(desktop.started.size(), 1u) << url;
    }
    EXPECT_TRUE(
        log.Contains(L"StatusPage - Failed to launch url 'rtsp://10.0.0.1/a --play-and-exit'"));
}

// The folder on PATH stays empty because VlcStandIn is not called. The desktop receives the full
// URL, while the tip leaves out the login part.
TEST_F(StatusDialogTest, WithoutAPlayerTheStreamUrlGoesToTheDesktop) {
    nlx_test::ScopedEnv path("PATH", bin.Path().string());
    Open({9});
    OnNetwork(0, 80, L"rtsp://op:pw@10.0.0.1/stream");
    Make();
    EXPECT_NE(panel->GetTitleText().find(L"<a>View RTSP</a>"), std::wstring::npos);
    EXPECT_EQ(panel->GetTitleText().find(L"VLC"), std::wstring::npos);
    ClickLink(panel->GetStreamLink());
    EXPECT_TRUE(desktop.started.empty());
    ASSERT_EQ(desktop.opened.size(), 1u);
    EXPECT_EQ(desktop.opened[0], L"rtsp://op:pw@10.0.0.1/stream");
    auto* title = panel->Control<ui::LinkText>(S::kTitle);
    Q_EMIT title->linkHovered(QString::number(panel->GetStreamLink()));
    std::wstring tip;
    ASSERT_TRUE(panel->GetControlToolTip(S::kTitle, tip));
    EXPECT_EQ(
        tip,
        L"Launch the Quillarbor RTSP stream (rtsp://10.0.0.1/stream) in the default media player");
}

TEST(StatusStreamUrl, OnlyPlainStreamUrlsArePlayable) {
    EXPECT_TRUE(NLX_IsPlayableStreamUrl(L"rtsp://10.0.0.1/a"));
    EXPECT_TRUE(NLX_IsPlayableStreamUrl(L"https://host/live?x=1"));
    // Refused are an empty text, a space, a tab or other control character, a leading dash and
    // schemes outside the stream ones. The \x7f must stay last in its literal: a hex escape takes
    // in all hex digits that follow it.
    for (const wchar_t* url : {L"", L"rtsp://a b", L"ftp://host/a", L"--rtsp://a",
                               L"rtsp://host/\t", L"vlc://quit", L"http://host/\x7f"})
        EXPECT_FALSE(NLX_IsPlayableStreamUrl(url)) << url;
}

TEST_F(StatusDialogTest, RebootAsksFirst) {
    Open({});
    Make();
    // The answer is set before the click, because the box is answered while Notify runs. Shown
    // keeps earlier boxes, hence 2 after the second click.
    boxes.Answer(NLX_IDNO);
    panel->Notify(S::kReboot, ui::code::kClick);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, L"Are you sure you want to reboot the device?");
    EXPECT_FALSE(camera->IsRebooting());
    boxes.Answer(NLX_IDYES);
    panel->Notify(S::kReboot, ui::code::kClick);
    EXPECT_EQ(boxes.Shown().size(), 2u);
    EXPECT_TRUE(camera->IsRebooting());
}

TEST_F(StatusDialogTest, TheTipsShowTheDetails) {
    Open({86});
    camera->GetSetting(NLX_CS_InternalTemperature).value = 2000;
    camera->GetSetting(NLX_CS_BaseAmbientTemperature).value = 1000;
    camera->GetSetting(NLX_CS_BaseProcessorTemperature).value = 4000;
    camera->GetSetting(NLX_CS_BaseHumidity).value = 1234;
    camera->GetSetting(NLX_CS_DeviceMode).value = 2;
    // 90061000 ms is one day (86400000) plus 1 hour, 1 minute and 1 second. The check below reads
    // only as far as the day.
    camera->SetUptimeMs(90061000);
    Make();
    std::wstring tip;
    ASSERT_TRUE(panel->GetControlToolTip(S::kTemperature, tip));
    EXPECT_EQ(tip,
              L"Camera Tube Ambient: 20.00 \u00B0C (68.00 \u00B0F)\n"
              L"Camera Base Ambient: 10.00 \u00B0C (50.00 \u00B0F)\n"
              L"Camera Base CPU: 40.00 \u00B0C (104.00 \u00B0F)");
    ASSERT_TRUE(panel->GetControlToolTip(S::kHumidityLabel, tip));
    EXPECT_EQ(tip, L"Camera Base: 12.34 %RH");
    ASSERT_TRUE(panel->GetControlToolTip(S::kMode, tip));
    EXPECT_EQ(tip, L"Diagnostics");
    ASSERT_TRUE(panel->GetControlToolTip(S::kTime, tip));
    EXPECT_EQ(tip.rfind(L"Last Boot Time: Not available\nUptime: 1 Day", 0), 0u) << tip;
    // Changed after the panel was made and without an event: the tip is put together from the
    // model's figures when it is asked for.
    NLX_CommStatistics* statistics = model->GetCommStatistics(camera);
    ASSERT_NE(statistics, nullptr);
    statistics->messagesSent = 3;
    statistics->messagesReceived = 2;
    ASSERT_TRUE(panel->GetControlToolTip(S::kRxLamp, tip));
    EXPECT_EQ(tip.find(L"Tx: "), 0u);
    // The line breaks are part of the check: the tip has \r\n before Rx and a bare \n before Vid.
    EXPECT_NE(tip.find(L", 3 Msgs\r\nRx: "), std::wstring::npos) << tip;
    EXPECT_NE(tip.find(L", 2 Msgs\nVid: "), std::wstring::npos) << tip;
    // The model's version tip lists every part it has.
    ASSERT_TRUE(panel->GetControlToolTip(S::kVersion, tip));
    EXPECT_EQ(tip.rfind(L"Application:  Not available\r\nBootloader:  Not available\r\n", 0), 0u);
    EXPECT_NE(tip.find(L"\r\nMainboard:  Not available"), std::wstring::npos);
    EXPECT_EQ(tip.find(L"Internal Camera"), std::wstring::npos);
}

}  // namespace
