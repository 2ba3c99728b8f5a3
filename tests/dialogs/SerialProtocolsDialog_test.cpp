/*
 * Checks how the serial protocol dialog adapts to the camera model and how its values travel in
 * both directions. Most tests fill the fixture's values and call Open, which builds a camera of
 * the given model and a dialog on it, copies the values in and shows the dialog; after OK the
 * results are read from the dialog's own values. One test instead runs the complete modal function
 * against a device and looks at the device's properties and recorded events. Model 10 stands for
 * the encoder and model 9 for the other models.
 */
#include <QLineEdit>
#include <memory>
#include <string>
#include <vector>

#include "EditorTest.h"
#include "camera/CameraGlobalOption.h"
#include "camera/CameraPropertyRecorder.h"
#include "core/UIServices.h"
#include "platform/ui/QtString.h"
#include "quendrel/dialogs/setup/ConfigureSerialProtocolsDialog.h"
#include "quendrel/panels/EditorHelp.h"
#include "support/gui/RunModal.h"

namespace {

using Serial = NLX_ConfigureSerialProtocolsDialog;

class SerialProtocolsTest : public nlx_test::EditorTest {
  protected:
    // Developer mode is a global option, so it is switched off after each test, even one that
    // failed halfway, before the base class cleans up.
    void TearDown() override {
        NLX_SetGlobalOption(NLX_GLOBAL_OPTION_DEVELOPER_MODE, false);
        nlx_test::EditorTest::TearDown();
    }
    // Replaces the fixture's camera, so a reference from an earlier call is no longer valid after
    // the next one.
    NLX_Camera& Device(int32_t model) {
        camera = std::make_unique<NLX_CameraQuillarbor>(static_cast<NLX_eMessageProtocol>(0));
        camera->SetCameraModel(model, true);
        return *camera;
    }
    // The values must be in the dialog before it opens, because its controls are checked against
    // them right afterwards. Tests can call this repeatedly; each call starts with a new camera
    // and a new dialog.
    void Open(int32_t model) {
        dialog = std::make_unique<Serial>(&Device(model));
        dialog->values = values;
        // The qualified name is needed because the Open above hides the one of the base class.
        nlx_test::EditorTest::Open(*dialog);
    }
    // Clears the field first so that only the new text remains. A failed ASSERT leaves just this
    // helper, not the test that called it.
    void Type(const std::wstring& text) {
        dialog->Control<QLineEdit>(Serial::kAddress)->clear();
        ASSERT_TRUE(nlx_test::TypeInto(*dialog, Serial::kAddress, ui::ToQString(text)));
    }
    std::vector<std::wstring> Items(int id) {
        std::vector<std::wstring> items;
        NLX_ComboBoxEnum* list = List(*dialog, id);
        for (int i = 0; i < list->GetCount(); ++i) items.push_back(list->GetItemText(i));
        return items;
    }
    // Returns the three-state value rather than a bool, since the box can also be indeterminate.
    int Terminators() { return dialog->Control<ui::CheckBox>(Serial::kTerminators)->GetCheck(); }

    NLX_SerialProtocols values;
    std::unique_ptr<NLX_Camera> camera;
    // Declared after the camera, so at the end of a test the dialog is destroyed before the device
    // it points to.
    std::unique_ptr<Serial> dialog;
};

TEST_F(SerialProtocolsTest, TheEncoderModelHasItsOwnProtocolsAndAChoiceOfMode) {
    // Protocol 11 is Pelco P, which the encoder's list lacks, and mode 2 is RS-485 2-Wire, which
    // it does offer.
    values = {.protocol = 11, .baudRate = 9600, .mode = 2};
    Open(10);
    const std::vector<std::wstring> encoder = {
        L"Pelco D", L"NTCIP (HDLC Wrapped)", L"Cohu", L"Javelin", L"Bosch", L"Diamond",
        L"FAST",    L"Pass-Through (Raw)"};
    EXPECT_EQ(Items(Serial::kProtocol), encoder);
    EXPECT_EQ(dialog->GetControlText(Serial::kAddressLabel), L"Encoder &Address:");
    EXPECT_TRUE(dialog->IsControlEnabled(Serial::kMode));
    EXPECT_EQ(Selected(*dialog, Serial::kMode), L"RS-485 2-Wire");
    // Pelco P is not offered here: nothing is selected and OK waits for a choice.
    EXPECT_EQ(List(*dialog, Serial::kProtocol)->GetCurSel(), -1);
    EXPECT_FALSE(dialog->IsControlEnabled(NLX_IDOK));
    // Any offered protocol completes the selection; with the other values valid, OK becomes
    // available at once.
    Choose(*dialog, Serial::kProtocol, L"Cohu");
    EXPECT_TRUE(dialog->IsControlEnabled(NLX_IDOK));
    EXPECT_EQ(Items(Serial::kBaud).size(), 16u);
}

// The stored mode 0 is not kept on these models. The disabled list shows RS-485 4-Wire, and OK
// writes its value 1 back, while protocol and baud rate return unchanged.
TEST_F(SerialProtocolsTest, OtherModelsFixTheModeAtRs485FourWire) {
    values = {.protocol = 11, .baudRate = 115200, .mode = 0};
    Open(9);
    EXPECT_EQ(Items(Serial::kProtocol).size(), 10u);
    EXPECT_EQ(Items(Serial::kProtocol).front(), L"None");
    EXPECT_EQ(Selected(*dialog, Serial::kProtocol), L"Pelco P");
    EXPECT_EQ(Selected(*dialog, Serial::kBaud), L"115.2 Kbps");
    EXPECT_EQ(dialog->GetControlText(Serial::kAddressLabel), L"Camera &Address:");
    EXPECT_FALSE(dialog->IsControlEnabled(Serial::kMode));
    EXPECT_FALSE(dialog->IsControlEnabled(Serial::kModeLabel));
    EXPECT_EQ(Selected(*dialog, Serial::kMode), L"RS-485 4-Wire");
    ASSERT_TRUE(nlx_test::ClickControl(*dialog, NLX_IDOK));
    EXPECT_EQ(dialog->values.mode, 1);
    EXPECT_EQ(dialog->values.baudRate, 115200u);
    EXPECT_EQ(dialog->values.protocol, 11);
}

// One box stands for two flags. It is checked or unchecked when both agree and indeterminate when
// they differ; pressing OK in the indeterminate state must not level them out.
TEST_F(SerialProtocolsTest, TheTerminatorBoxIsIndeterminateForOneTerminator) {
    const struct {
        bool rx, tx;
        int shown;
    } cases[] = {{true, true, ui::kChecked},
                 {false, false, ui::kUnchecked},
                 {true, false, ui::kIndeterminate},
                 {false, true, ui::kIndeterminate}};
    for (const auto& c : cases) {
        // Names the failing case; gtest prints the flags as words, so the first mixed case reads
        // "truefalse".
        SCOPED_TRACE(testing::Message() << c.rx << c.tx);
        values = {.protocol = 3, .rxTerm = c.rx, .txTerm = c.tx};
        Open(9);
        EXPECT_EQ(Terminators(), c.shown);
        ASSERT_TRUE(nlx_test::ClickControl(*dialog, NLX_IDOK));
        // Left as shown, both keep their values.
        EXPECT_EQ(dialog->values.rxTerm, c.rx);
        EXPECT_EQ(dialog->values.txTerm, c.tx);
    }
    // Starts from the mixed state again and then decides it. An unchecked box applies to both
    // flags, so the receive flag goes from true to false as well.
    values = {.protocol = 3, .rxTerm = true, .txTerm = false};
    Open(9);
    dialog->Control<ui::CheckBox>(Serial::kTerminators)->SetCheck(ui::kUnchecked);
    ASSERT_TRUE(nlx_test::ClickControl(*dialog, NLX_IDOK));
    EXPECT_FALSE(dialog->values.rxTerm);
    EXPECT_FALSE(dialog->values.txTerm);
}

TEST_F(SerialProtocolsTest, ExpectResponseOnlyForPassThroughOutsideTheEncoder) {
    values = {.protocol = 3, .expectResponse = true};
    Open(9);
    EXPECT_FALSE(dialog->IsControlEnabled(Serial::kExpectResponse));
    // The box is disabled for Pelco D but still shows the stored tick, so disabling it does not
    // discard the value.
    EXPECT_TRUE(Ticked(*dialog, Serial::kExpectResponse));
    Choose(*dialog, Serial::kProtocol, L"Pass-Through (Raw)");
    EXPECT_TRUE(dialog->IsControlEnabled(Serial::kExpectResponse));
    Choose(*dialog, Serial::kProtocol, L"None");
    EXPECT_FALSE(dialog->IsControlEnabled(Serial::kExpectResponse));

    // The same protocol, 13 for Pass-Through, leaves the box disabled on the encoder: the model
    // counts as well as the protocol.
    values = {.protocol = 13};
    Open(10);
    EXPECT_EQ(Selected(*dialog, Serial::kProtocol), L"Pass-Through (Raw)");
    EXPECT_FALSE(dialog->IsControlEnabled(Serial::kExpectResponse));
}

// Accepted addresses run from 1 to 16383. The loop tries the values just outside both ends, and
// the upper limit itself is stored at the end.
TEST_F(SerialProtocolsTest, AnAddressOutOfRangeKeepsOkDisabledThroughAProtocolChange) {
    values = {.protocol = 3, .cameraAddress = 0};
    Open(9);
    // The stored 0 is shown clamped.
    EXPECT_EQ(dialog->GetControlText(Serial::kAddress), L"1");
    EXPECT_TRUE(dialog->IsControlEnabled(NLX_IDOK));
    for (const std::wstring& text : {std::wstring(L"0"), std::wstring(L"16384")}) {
        SCOPED_TRACE(ui::ToQString(text).toStdString());
        Type(text);
        EXPECT_FALSE(dialog->IsControlEnabled(NLX_IDOK));
        // A protocol change decides anew whether OK is available. It must take the address into
        // account too, or choosing a valid protocol would release OK with the bad address still in
        // place.
        Choose(*dialog, Serial::kProtocol, L"Cohu");
        EXPECT_FALSE(dialog->IsControlEnabled(NLX_IDOK));
    }
    Type(L"16383");
    EXPECT_TRUE(dialog->IsControlEnabled(NLX_IDOK));
    ASSERT_TRUE(nlx_test::ClickControl(*dialog, NLX_IDOK));
    EXPECT_EQ(dialog->values.cameraAddress, 16383u);
}

TEST_F(SerialProtocolsTest, TheTestLinkShowsOnlyInDeveloperMode) {
    Open(9);
    // isHidden tells whether the widget itself was hidden. isVisible would also be false whenever
    // a parent is not shown.
    EXPECT_TRUE(dialog->GetControl(Serial::kTestLink)->isHidden());
    NLX_SetGlobalOption(NLX_GLOBAL_OPTION_DEVELOPER_MODE, true);
    // The dialog is opened afresh so that it meets the option already switched on.
    Open(9);
    EXPECT_FALSE(dialog->GetControl(Serial::kTestLink)->isHidden());
    EXPECT_TRUE(dialog->IsControlEnabled(Serial::kTestLink));
    // Without a device it stays hidden even so.
    Serial bare(nullptr);
    nlx_test::EditorTest::Open(bare);
    EXPECT_TRUE(bare.GetControl(Serial::kTestLink)->isHidden());
}

TEST_F(SerialProtocolsTest, OkSetsProtocolAndBaudThroughTheDeviceThenTheRest) {
    NLX_Camera& device = Device(9);
    nlx_test::PropertyRecorder recorder;
    device.SetCallback(&recorder);
    NLX_DeviceProperties& properties = *device.GetDeviceProperties();
    // These calls go straight to the properties although the recorder is already attached. The
    // empty event list after Cancel shows that neither they nor the cancelled dialog reach the
    // callback.
    properties.SetSerialProtocol(static_cast<NLX_eMessageProtocol>(3));
    properties.SetSerialBaudRate(9600);
    properties.SetSerialMode(0);
    properties.SetSerialRxTerm(true);
    properties.SetSerialTxTerm(false);
    properties.SetSerialExpectResponse(false);
    properties.SetMultiDropId(7);

    int cancelled = 0;
    // The first function blocks in the modal dialog while the second one works on its window. That
    // step has to end with a button that closes the dialog, here Cancel, so that the call can
    // return.
    nlx_test::RunModal([&] { cancelled = NLX_RunSerialProtocolsDialog(device); },
                       {[&](QWidget& window) {
                           auto& modal = static_cast<ui::Window&>(window);
                           EXPECT_EQ(Selected(modal, Serial::kProtocol), L"Pelco D");
                           EXPECT_EQ(modal.GetControlText(Serial::kAddress), L"7");
                           nlx_test::ClickControl(modal, NLX_IDCANCEL);
                       }});
    EXPECT_EQ(cancelled, NLX_IDCANCEL);
    EXPECT_TRUE(recorder.events.empty());

    int accepted = 0;
    nlx_test::RunModal([&] { accepted = NLX_RunSerialProtocolsDialog(device); },
                       {[&](QWidget& window) {
                           auto& modal = static_cast<ui::Window&>(window);
                           // The protocol has to be chosen first, because the expect-response box
                           // clicked below is enabled only for Pass-Through on this model.
                           Choose(modal, Serial::kProtocol, L"Pass-Through (Raw)");
                           Choose(modal, Serial::kBaud, L"19.2 Kbps");
                           nlx_test::ClickControl(modal, Serial::kExpectResponse);
                           // The field still holds the 7 from the device, so it is emptied before
                           // 42 is typed.
                           modal.Control<QLineEdit>(Serial::kAddress)->clear();
                           nlx_test::TypeInto(modal, Serial::kAddress, "42");
                           nlx_test::ClickControl(modal, NLX_IDOK);
                       }});
    // The recorder is local to this test while the camera belongs to the fixture and lives longer,
    // so the callback is detached here.
    device.SetCallback(nullptr);
    EXPECT_EQ(accepted, NLX_IDOK);
    // Five values change (protocol, baud rate, mode, expected response and address), yet only two
    // codes are recorded, in this order. The rest are stored without an event.
    EXPECT_EQ(recorder.Codes(), (std::vector<int32_t>{8, 9}));
    EXPECT_EQ(static_cast<int32_t>(properties.GetSerialProtocol()), 13);
    EXPECT_EQ(properties.GetSerialBaudRate(), 19200u);
    EXPECT_EQ(properties.GetSerialMode(), 1);
    // The terminators were mixed and their box was not touched, so both flags come back as they
    // were.
    EXPECT_TRUE(properties.GetSerialRxTerm());
    EXPECT_FALSE(properties.GetSerialTxTerm());
    EXPECT_TRUE(properties.GetSerialExpectResponse());
    EXPECT_EQ(properties.GetMultiDropId(), 42u);
}

TEST_F(SerialProtocolsTest, F1OpensItsHelpPage) {
    std::vector<std::wstring> pages;
    NLX_HelpTopicHandler previous =
        NLX_SetHelpTopicHandler([&pages](std::wstring_view page) { pages.emplace_back(page); });
    Open(9);
    EXPECT_EQ(dialog->windowTitle().toStdWString(), L"Configure Serial Protocols");
    QTest::keyClick(dialog.get(), Qt::Key_F1);
    NLX_SetHelpTopicHandler(previous);
    EXPECT_EQ(pages, std::vector<std::wstring>{L"dialog_serialprotocols.htm"});
}

}  // namespace
