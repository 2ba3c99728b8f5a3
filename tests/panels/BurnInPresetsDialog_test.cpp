/*
 * Drives the burn-in panel against a simulated camera and checks the control states, stored
 * settings, message boxes and developer tests that follow from clicks and device events. The
 * fixture puts the settings, the panel registration and a recording test runner in place first,
 * then a test calls Open and Make in the order its case needs. No file is really transferred: an
 * install is played by hand as a reservation, file events and open events fired from the model.
 * Started developer tests collect in g_started, which the fixture empties for each test, and
 * device messages are replaced by ones that time out.
 */
#include "quendrel/panels/BurnInPresetsDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "camera/CameraParameters.h"
#include "comms/Message.h"
#include "core/SettingsQuendrel.h"
#include "core/UIServices.h"
#include "core/WorkerThread.h"
#include "deviceprops/DeviceProperties.h"
#include "platform/ui/Buttons.h"
#include "quendrel/panels/RegisterQuendrelPanels.h"
#include "quendrel/shell/DeveloperTests.h"
#include "quendrel/uiframework/ComponentHost.h"
#include "quendrel/uiframework/ModelViewComboBox.h"
#include "support/CreatorStandIn.h"
#include "uiframework/PanelTest.h"

namespace {

using B = NLX_BurnInPresetsDialog;

// Every message the device would send times out at once.
class SilentMessage : public NLX_Message {
  public:
    // The status is set before the parent is notified, so whoever is told of the end already finds
    // the time-out.
    NLX_Status Run() override {
        SetStatus(NLX_STATUS_TIME_OUT);
        return NotifyParent();
    }
    // Ignores its integer argument, so whatever message is asked for becomes a SilentMessage. The
    // object is handed out as a raw pointer and is not deleted here.
    static NLX_Status Create(int32_t, NLX_Message*& out) {
        out = new SilentMessage;
        return NLX_STATUS_OK;
    }
};

// The developer tests the panel starts, in order.
struct StartedTest {
    int32_t test;
    std::vector<std::wstring> texts;
    std::vector<int32_t> numbers;
    // Tells a null parameter list from an empty one; both would leave texts and numbers empty.
    bool withParameters;
};
// Global because RecordTest is installed as a plain function pointer and has no object to write
// to.
std::vector<StartedTest> g_started;

// Sorts the parameters by kind: a value that GetInteger accepts goes to numbers, the rest to
// texts. A path followed by 3 becomes texts {path} and numbers {3}, so the order between a text
// and a number is not kept.
NLX_Status RecordTest(NLX_Camera*, int32_t test, const std::vector<NLX_Variant>* parameters) {
    StartedTest started{test, {}, {}, parameters != nullptr};
    if (parameters != nullptr)
        for (const NLX_Variant& value : *parameters) {
            int32_t number = 0;
            if (value.GetInteger(number) == NLX_STATUS_OK)
                started.numbers.push_back(number);
            else
                started.texts.push_back(value.ToUnicodeString());
        }
    g_started.push_back(started);
    return NLX_STATUS_OK;
}
NLX_Status StopNone() {
    return NLX_STATUS_OK;
}
// The fixture registers the address of this table, so it has to have static storage and outlive
// every test.
const NLX_DeveloperTestRunner kRecorder{&RecordTest, &StopNone, nullptr};

// A host that counts the panels' relayout requests.
class CountingHost : public QWidget, public NLX_RelayoutTarget {
  public:
    intptr_t OnComponentRelayout() override {
        ++requests;
        return 1;
    }
    int requests = 0;
};

// camera is a plain pointer to a device handed to the model. The panel is deleted by the
// destructor, so a test that deletes it earlier must set the pointer back to null.
class BurnInTest : public nlx_test::PanelTest {
  protected:
    // All of this happens before a panel exists, so a test can still change a value in settings
    // ahead of Make and have the panel start from it.
    BurnInTest() {
        NLX_SettingsQuendrel::SetInstance(&settings);
        NLX_RegisterQuendrelPanels();
        NLX_SetDeveloperTestRunner(&kRecorder);
        g_started.clear();
        // Messages that time out are the normal case here, so errors in the log are declared as
        // expected.
        log.ExpectErrors();
        counting.resize(400, 500);
        counting.show();
    }
    // The panel is detached and deleted first, then the camera is allowed to come to rest. The
    // settings pointer is withdrawn last, because settings is a member and is destroyed right
    // after this body.
    ~BurnInTest() override {
        if (panel != nullptr) {
            panel->AttachModel(nullptr, nullptr);
            delete panel;
        }
        if (camera != nullptr)
            nlx_test::PumpUntil([&] {
                // At rest means the setting semaphore is back at 1, the camera has no children
                // left and the worker thread has nothing queued.
                return camera->GetSettingSemaphore().GetCount() == 1 &&
                       camera->GetChildCount() == 0 &&
                       NLX_WorkerThread::Instance()->GetQueuedCount() == 0;
            });
        NLX_SetDeveloperTestRunner(nullptr);
        NLX_SettingsQuendrel::SetInstance(nullptr);
    }

    // Until this is called camera stays null, which is how a test gets a panel without a device.
    nlx_test::ShellCamera* Open(std::initializer_list<int32_t> features = {}) {
        camera = OpenCamera(features);
        return camera;
    }
    // Made in the counting host, as the component host makes it.
    B* Make(int width = 300) {
        auto* made = new Geometry::CGeometryWnd<B>();
        made->CreatePanel(&counting);
        // Only the width is imposed, the height stays as CreatePanel left it. Doing this before
        // AttachModel lets the panel attach at the width under test.
        made->resize(width, made->height());
        made->AttachModel(model.get(), &controller);
        made->show();
        panel = made;
        return made;
    }
    std::wstring Text(int id) { return nlx_test::ReadText(*panel, id); }
    void Click(int id) { panel->Command(id, ui::code::kClicked); }
    bool Command(int id, int code = ui::code::kClicked) { return panel->Command(id, code); }
    // Does not call the panel's Command, so a test that needs the click handled follows this with
    // Click.
    void SetCheck(int id, bool on) { panel->Control<ui::CheckBox>(id)->SetCheck(on ? 1 : 0); }
    // Fires the event straight at the model's listeners. In these tests an OK status with state 5
    // leaves the install running, while an OK status with state 10 ends it.
    void FileState(NLX_Status status, int32_t state) {
        NLX_ModelCameraFileStateEvent event(model.get(), camera, status, state, 0, 0);
        model->GetFileEventSource().Fire(event, nullptr);
    }
    // State 6 is the one on which the panel starts a waiting restore; state 2 starts nothing.
    void OpenState(int32_t state) {
        NLX_ModelCameraOpenEvent event(model.get(), camera, state, NLX_STATUS_OK);
        model->GetDeviceEventSource().Fire(event, nullptr);
    }
    // The panel's own install reservation, as the model controller makes it.
    void ReserveForInstall() {
        // GetReservation serves as the output argument, so the panel itself holds the new
        // reservation and takes the following file events as its own. With 3 and 1 an error is
        // worded as a download, with 5 and 0 as a read. A failed assertion leaves only this
        // helper, not the calling test.
        ASSERT_EQ(model->ReserveDevice(camera, 3, 1, panel->GetReservation()), NLX_STATUS_OK);
    }
    // Two buttons with the same top edge are in the same row.
    int Row(int id) { return panel->ControlRect(id).top(); }

    NLX_SettingsQuendrel settings{nullptr};
    nlx_test::CreatorStandIn creators{{NLX_CREATE_SIMULATOR}, &SilentMessage::Create};
    CountingHost counting;
    nlx_test::ShellCamera* camera = nullptr;
    B* panel = nullptr;
};

// The panel is made before the device, so the same controls are seen disabled, then enabled by the
// opening, then disabled again when the current device is taken away.
TEST_F(BurnInTest, WithoutADeviceEveryControlIsDisabled) {
    settings.burnInStationCount.value = 3;
    Make();
    for (int id : {B::kCount, B::kEditing, B::kPresets, B::kGoToPreset, B::kZoomTele, B::kPad,
                   B::kSerialSettings, B::kIdLines, B::kFinishCamera, B::kFirstStation + 2})
        EXPECT_FALSE(panel->IsControlEnabled(id)) << id;
    Open();
    for (int id : {B::kCount, B::kEditing, B::kPresets, B::kPad, B::kFirstStation + 2})
        EXPECT_TRUE(panel->IsControlEnabled(id)) << id;
    // Nothing acts without a device.
    model->SetCurrentDevice(nullptr);
    // Click calls Command directly and so gets past the disabled button; the handler itself has to
    // refuse.
    Click(B::kDefaultTour);
    EXPECT_FALSE(panel->IsControlEnabled(B::kFirstStation));
    EXPECT_TRUE(g_started.empty());
}

TEST_F(BurnInTest, TheStationCountIsAtMost64AndZeroLeavesNoButtons) {
    // A stored count above the limit is cut when the panel is made: 70 gives 64 stations and 64
    // buttons.
    settings.burnInStationCount.value = 70;
    Make();
    EXPECT_EQ(panel->GetStationCount(), 64u);
    EXPECT_EQ(Text(B::kCount), L"64");
    EXPECT_EQ(panel->GetStationButtonCount(), 64u);
    // Button ids count from zero and captions from one, so the id kFirstStation + 63 carries the
    // number 64.
    EXPECT_EQ(Text(B::kFirstStation + 63), L"Load 64");

    Open();
    panel->SetControlText(B::kCount, L"65");
    // The edit-change code is sent by hand because the text was set by the program and not typed.
    // The limited value, 64 and not 65, is what reaches the settings.
    Command(B::kCount, ui::code::kEditChange);
    EXPECT_EQ(panel->GetStationCount(), 64u);
    EXPECT_EQ(settings.burnInStationCount.value, 64);
    panel->SetControlText(B::kCount, L"0");
    Command(B::kCount, ui::code::kEditChange);
    EXPECT_EQ(panel->GetStationButtonCount(), 0u);
    EXPECT_EQ(settings.burnInStationCount.value, 0);
    const QRect finish = panel->ControlRect(B::kFinishCamera);
    // Half the label's height serves as the spacing unit. With a label 16 high g is 8, so a finish
    // button at y 300 and 24 high gives a design height of 340.
    const int g = panel->ControlRect(B::kCountLabel).height() / 2;
    EXPECT_EQ(panel->GetDesignHeight(), finish.y() + finish.height() + 2 * g);
    int width = 0;
    int height = 0;
    panel->GetMaximumSize(width, height);
    // The largest height is the design height itself, so there is nothing to gain by stretching
    // the panel further down.
    EXPECT_EQ(height, panel->GetDesignHeight());
}

TEST_F(BurnInTest, AWiderPanelPutsMoreButtonsInARowAndTellsTheHostOnlyOfANewHeight) {
    settings.burnInStationCount.value = 8;
    // At a width of 200 the first two buttons fit side by side but the eighth falls into a lower
    // row.
    Make(200);
    const QRect first = panel->ControlRect(B::kFirstStation);
    const QRect second = panel->ControlRect(B::kFirstStation + 1);
    EXPECT_EQ(second.top(), first.top());
    EXPECT_GT(second.left(), first.right());
    const int narrowHeight = panel->GetDesignHeight();
    // A distance between top edges, not a number of rows; zero would mean that all eight already
    // share one row and the test proves nothing.
    const int rowsNarrow = Row(B::kFirstStation + 7) - first.top();
    ASSERT_GT(rowsNarrow, 0);

    // Requests made while the panel was being set up are left out by counting from here.
    const int before = counting.requests;
    // At 1000 the eighth button moves up beside the first. The panel becomes lower, which is worth
    // exactly one request to the host.
    panel->resize(1000, panel->height());
    EXPECT_EQ(Row(B::kFirstStation + 7), first.top());
    EXPECT_LT(panel->GetDesignHeight(), narrowHeight);
    EXPECT_EQ(counting.requests, before + 1);
    // The same height again tells nothing.
    panel->resize(1001, panel->height());
    EXPECT_EQ(counting.requests, before + 1);
    EXPECT_EQ(Row(B::kFirstStation + 7), first.top());
}

TEST_F(BurnInTest, EditingRecreatesTheButtonsAsSaveButtonsUnderTheSameIds) {
    settings.burnInStationCount.value = 4;
    Open();
    Make();
    EXPECT_EQ(Text(B::kFirstStation + 2), L"Load 3");
    SetCheck(B::kEditing, true);
    // The box has to be set before the click is sent, since the panel acts on the state it finds.
    Click(B::kEditing);
    EXPECT_EQ(panel->GetStationButtonCount(), 4u);
    EXPECT_EQ(Text(B::kFirstStation), L"Save 1");
    EXPECT_EQ(Text(B::kFirstStation + 3), L"Save 4");
    EXPECT_TRUE(panel->IsControlEnabled(B::kFirstStation + 3));
    // Saving records the device's presets into the station's file.
    Click(B::kFirstStation + 2);
    ASSERT_EQ(g_started.size(), 1u);
    EXPECT_EQ(g_started[0].test, B::kTestRecordStation);
    ASSERT_EQ(g_started[0].texts.size(), 1u);
    EXPECT_TRUE(g_started[0].texts[0].ends_with(L"/KVX/Station3.txt")) << g_started[0].texts[0];
    // Recording passes the path alone; a restore also passes a number for the labels.
    EXPECT_TRUE(g_started[0].numbers.empty());
}

TEST_F(BurnInTest, AStationClickDuringAnInstallIsRefused) {
    settings.burnInStationCount.value = 4;
    Open();
    Make();
    ReserveForInstall();
    // Kept to show that the refused click neither releases the running install nor replaces its
    // reservation.
    const NLX_DeviceReservation reservation = panel->GetReservation();
    Click(B::kFirstStation + 2);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text,
              L"A station installation is already in progress.  Please wait until it is "
              L"complete and try again.");
    EXPECT_EQ(boxes.Shown()[0].style & NLX_MB_ICONMASK, NLX_MB_ICONWARNING);
    EXPECT_EQ(panel->GetReservation(), reservation);
    EXPECT_TRUE(g_started.empty());
}

TEST_F(BurnInTest, InstallErrorsNameTheTransfersDirection) {
    Open();
    Make();
    std::wstring statusText = NLX_GetStatusText(NLX_STATUS_TIME_OUT);
    ReserveForInstall();
    FileState(NLX_STATUS_TIME_OUT, 2);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text,
              L"An error occurred while downloading the file:\n\n" + statusText);
    // The end went to the controller: the reservation is gone.
    EXPECT_FALSE(controller.IsDeviceReserved(camera, false));
    EXPECT_EQ(panel->GetReservation(), 0u);

    struct Case {
        NLX_Status status;
        int32_t state;
        std::wstring text;
    };
    // The text depends on status and state together: a time-out in state 1 gets the hint about the
    // port, while the same time-out in state 2 above gives the plain status text.
    const Case cases[] = {
        {1003, 2,
         L"The file download completed successfully, however, the flash commit redundancy was "
         L"below threshold."},
        {NLX_STATUS_TIME_OUT, 1,
         L"An error occurred while downloading the file:\n\nQuendrel was not able to communicate "
         L"with the device. In order to download a file, Quendrel must communicate with the "
         L"device over UDP on port 53935."},
        {1005, 2, L"The file commit to flash memory failed:\n\n" + NLX_GetStatusText(1005)},
    };
    for (const Case& c : cases) {
        // Each error ends the transfer and releases the reservation, so every case needs a new
        // one.
        ReserveForInstall();
        FileState(c.status, c.state);
        ASSERT_FALSE(boxes.Shown().empty());
        // Searching backwards from position 0 can match only at the very start, so this compares
        // the beginning and leaves open what follows.
        EXPECT_EQ(boxes.Shown().back().text.rfind(c.text, 0), 0u) << boxes.Shown().back().text;
    }
    // Reading from the device names the reading.
    ASSERT_EQ(model->ReserveDevice(camera, 5, 0, panel->GetReservation()), NLX_STATUS_OK);
    FileState(NLX_STATUS_TIME_OUT, 2);
    EXPECT_EQ(boxes.Shown().back().text,
              L"An error occurred while reading the file:\n\n" + statusText);
    // Another owner's transfer is not the panel's to end.
    const size_t shown = boxes.Shown().size();
    // Kept outside the panel, whose own reservation is 0 by now, so the failing event belongs to
    // someone else.
    NLX_DeviceReservation other = 0;
    ASSERT_EQ(model->ReserveDevice(camera, 3, 1, other), NLX_STATUS_OK);
    FileState(NLX_STATUS_TIME_OUT, 2);
    EXPECT_EQ(boxes.Shown().size(), shown);
    // The panel left this reservation alone, so the test has to give it back.
    model->ReleaseDevice(camera, other);
}

// A restore needs three steps in this order: a station click, the OK end of the transfer in state
// 10 and then an open event with state 6. Events that come too early or with another state must
// start nothing.
TEST_F(BurnInTest, AfterAStationInstallTheDevicesStateReadRestoresTheStationsPresets) {
    settings.burnInStationCount.value = 4;
    Open();
    Make();
    Click(B::kFirstStation + 2);
    // The simulated device has no built-in software to take: the panel's
    // transfer starts here as the controller would start it.
    if (panel->GetReservation() == 0)
        ReserveForInstall();
    FileState(NLX_STATUS_OK, 5);
    OpenState(6);
    EXPECT_TRUE(g_started.empty());
    FileState(NLX_STATUS_OK, 10);
    EXPECT_EQ(panel->GetReservation(), 0u);
    OpenState(2);
    EXPECT_TRUE(g_started.empty());
    OpenState(6);
    ASSERT_EQ(g_started.size(), 1u);
    EXPECT_EQ(g_started[0].test, B::kTestRestoreStation);
    ASSERT_EQ(g_started[0].texts.size(), 1u);
    EXPECT_TRUE(g_started[0].texts[0].ends_with(L"/KVX/Station3.txt")) << g_started[0].texts[0];
    // With the kIdLines box checked the number passed along is 3.
    EXPECT_EQ(g_started[0].numbers, std::vector<int32_t>{3});
    // Taken once.
    OpenState(6);
    EXPECT_EQ(g_started.size(), 1u);

    // Without the labels the flag is 2.
    SetCheck(B::kIdLines, false);
    // The box was changed without a click of its own; the panel still takes its present state for
    // the restore.
    Click(B::kFirstStation);
    if (panel->GetReservation() == 0)
        ReserveForInstall();
    FileState(NLX_STATUS_OK, 10);
    OpenState(6);
    ASSERT_EQ(g_started.size(), 2u);
    EXPECT_TRUE(g_started[1].texts[0].ends_with(L"/KVX/Station1.txt"));
    EXPECT_EQ(g_started[1].numbers, std::vector<int32_t>{2});
}

TEST_F(BurnInTest, FinishCameraWithoutTheScriptSaysSo) {
    Open();
    Make();
    Click(B::kFinishCamera);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text,
              L"A script file named \"Finish Camera.txt\" could not be found in the BurnInScripts "
              L"folder.");
}

TEST_F(BurnInTest, SerialDisabledWithAnalogControlStoresNoProtocolAndSetsItOnTheDevice) {
    Open({12});
    {
        NLX_DeviceProperties* properties = camera->GetDeviceProperties();
        // The lock is held only within this block, so it is free again before any panel code runs.
        NLX_LockObject hold(properties->GetLock());
        // The device starts with a real protocol and rate, so the -1 and 0 read back further down
        // can only come from the selection.
        properties->SetSerialProtocol(NLX_PROTOCOL_COHU);
        properties->SetSerialBaudRate(9600);
    }
    Make();
    auto* serial = panel->Control<NLX_ComboBoxEnum>(B::kSerialSettings);
    ASSERT_EQ(serial->GetCount(), 5);
    EXPECT_EQ(serial->GetCurSel(), 0);
    EXPECT_EQ(serial->GetItemText(0), L"Use Existing Serial Settings");
    EXPECT_EQ(serial->GetItemText(1), L"Serial Disabled");
    EXPECT_EQ(serial->GetItemText(3), NLX_MessageProtocolText(NLX_PROTOCOL_PELCO_D) + L"/2400");
    SetCheck(B::kAnalogSerial, true);
    ASSERT_TRUE(nlx_test::SelectItem(*panel, B::kSerialSettings, 1));
    EXPECT_EQ(settings.burnInSerialUseExisting.value, 0);
    EXPECT_EQ(settings.burnInSerialProtocol.value, -1);
    EXPECT_EQ(settings.burnInSerialBaud.value, 0);
    EXPECT_EQ(settings.burnInEnableAnalogSerial.value, 1);
    {
        NLX_DeviceProperties* properties = camera->GetDeviceProperties();
        NLX_LockObject hold(properties->GetLock());
        EXPECT_EQ(static_cast<int32_t>(properties->GetSerialProtocol()), -1);
        EXPECT_EQ(static_cast<int32_t>(properties->GetSerialBaudRate()), 0);
    }
    // A row is taken as it stands.
    ASSERT_TRUE(nlx_test::SelectItem(*panel, B::kSerialSettings, 3));
    EXPECT_EQ(settings.burnInSerialProtocol.value, NLX_PROTOCOL_PELCO_D);
    EXPECT_EQ(settings.burnInSerialBaud.value, 2400);
    // "Use Existing" keeps the device's own.
    ASSERT_TRUE(nlx_test::SelectItem(*panel, B::kSerialSettings, 0));
    EXPECT_EQ(settings.burnInSerialUseExisting.value, 1);
}

TEST_F(BurnInTest, TheStoredSerialChoiceIsSelectedAgain) {
    // With this flag at 0 the stored protocol and rate decide: the pair set here is the last of
    // the five rows, index 4.
    settings.burnInSerialUseExisting.value = 0;
    settings.burnInSerialProtocol.value = NLX_PROTOCOL_FAST;
    settings.burnInSerialBaud.value = 9600;
    settings.burnInEnableIdLinesAzEl.value = 0;
    Make();
    EXPECT_EQ(panel->Control<NLX_ComboBoxEnum>(B::kSerialSettings)->GetCurSel(), 4);
    EXPECT_EQ(panel->Control<ui::CheckBox>(B::kIdLines)->GetCheck(), 0);
}

TEST_F(BurnInTest, TheButtonsDriveTheDevice) {
    Open();
    Make();
    Click(B::kDefaultTour);
    ASSERT_EQ(g_started.size(), 1u);
    EXPECT_EQ(g_started[0].test, B::kTestDefaultTour);
    // The default tour is started with a null parameter list, not with an empty one.
    EXPECT_FALSE(g_started[0].withParameters);
    SetCheck(B::kIdLines, true);
    Click(B::kIdLines);
    // Starts at a value that is neither 3 nor 2, so a read that delivers nothing cannot pass.
    int32_t label = 0;
    camera->GetCompassLabel(label);
    EXPECT_EQ(label, 3);
    SetCheck(B::kIdLines, false);
    Click(B::kIdLines);
    camera->GetCompassLabel(label);
    EXPECT_EQ(label, 2);
}

// A simulation camera with a block camera's lens.
class LensCamera : public nlx_test::ShellCamera {
  public:
    // The parameters are in place before the model is given the camera, and the camera owns them
    // from here on.
    LensCamera() { SetCameraParameters(std::make_unique<NLX_CameraParametersSony>()); }
};

TEST_F(BurnInTest, TheZoomButtonsMoveTheZoomWhilePressed) {
    auto made = std::make_unique<LensCamera>();
    // The plain pointer is taken before the camera is moved into the model, after which made is
    // empty.
    camera = made.get();
    ASSERT_EQ(model->AddDevice(std::move(made)), NLX_STATUS_OK);
    camera->SetAllReadStates(0);
    // The walk stays busy: the axis keeps what the panel asked for.
    const bool held = camera->GetSettingSemaphore().Wait(0) == NLX_STATUS_OK;
    ASSERT_EQ(model->SetCurrentDevice(camera), NLX_STATUS_OK);
    Make();
    NLX_CameraAxis& zoom = camera->GetCameraParameters()->GetAxis(2);
    panel->Notify(B::kZoomWide, ui::code::kPrivate1);
    EXPECT_EQ(zoom.command.load(), 4);
    // Both directions use command 4; only the sign of the speed tells wide from tele.
    EXPECT_EQ(zoom.commandSpeed.load(), -camera->GetZoomSpeedDefault());
    panel->Notify(B::kZoomTele, ui::code::kPrivate1);
    EXPECT_EQ(zoom.commandSpeed.load(), camera->GetZoomSpeedDefault());
    // kPrivate1 reports the press and kPrivate2 the release, which puts the axis back to command
    // 1.
    panel->Notify(B::kZoomTele, ui::code::kPrivate2);
    EXPECT_EQ(zoom.command.load(), 1);
    // The panel goes while the semaphore is still held. The pointer is then cleared so that the
    // destructor does not delete the panel a second time.
    panel->AttachModel(nullptr, nullptr);
    delete panel;
    panel = nullptr;
    // Given back only if it was obtained. The destructor waits for a count of 1, which could not
    // be reached with the semaphore still taken.
    if (held)
        camera->GetSettingSemaphore().Release(1);
}

TEST_F(BurnInTest, EnterOnThePresetListGoesToThePreset) {
    Open();
    Make();
    auto* list = panel->Control<ui::ComboBox>(B::kPresets);
    ASSERT_EQ(list->GetCount(), static_cast<int>(camera->GetPresetCount()));
    EXPECT_EQ(list->GetItemText(5), L"Preset 6");
    ASSERT_TRUE(nlx_test::SelectItem(*panel, B::kPresets, 5));
    // Starts at -1, which is no preset, so the 5 must come from the controller.
    int32_t selected = -1;
    controller.GetSelectedPreset(camera, selected);
    EXPECT_EQ(selected, 5);
    list->setFocus();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // The event is delivered before sendEvent returns, so the result can be read on the next line.
    QApplication::sendEvent(list, &enter);
    EXPECT_EQ(camera->GetPresets().lastGoneTo.load(), 5);
    // Cleared so that the second 5 can only come from the button.
    camera->GetPresets().lastGoneTo = 0;
    Click(B::kGoToPreset);
    EXPECT_EQ(camera->GetPresets().lastGoneTo.load(), 5);
}

}  // namespace
