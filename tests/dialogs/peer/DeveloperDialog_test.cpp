// The developer dialog offscreen, its device of the maker's protocol
// talking to the scripted device over loopback UDP: the option boxes and
// their refusals, the access codes, the internal registers, the reboots,
// the erase commands posted to the main frame and the program options.

#include "quendrel/dialogs/DeveloperDialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "camera/CameraGlobalOption.h"
#include "camera/CameraModels.h"
#include "core/SettingsQuendrel.h"
#include "core/UIServices.h"
#include "devtest/CameraDeveloperTest.h"
#include "kvxprotocol/peer/KvxSequenceTest.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Frame.h"
#include "platform/ui/QtString.h"
#include "support/LogCapture.h"
#include "support/WorkerDrain.h"
#include "support/gui/RunModal.h"
#include "uiframework/PanelTest.h"

namespace {

using D = NLX_DeveloperDialog;
using kvx_test::KvxRequest;
using Pairs = std::vector<std::pair<uint32_t, int32_t>>;

constexpr uint32_t kDeveloperOption = NLX_GLOBAL_OPTION_DEVELOPER_MODE;

// Fixture with a camera connected to the scripted device and one dialog at a time inside a frame.
// Global options, the settings instance and the dialog's own process state outlive a test, so they
// are reset both before and after it.
class DeveloperDialogTest : public nlx_test::PanelTest {
  protected:
    DeveloperDialogTest() {
        log.ExpectErrors();  // the device answers null for what it was not given
        NLX_SettingsQuendrel::SetInstance(&settings);
        settings.developerModeCode.value = L"tq-7741-open";
        NLX_DeveloperDialog::ResetProcessState();
        NLX_SetGlobalOption(1 | 2 | 4 | kDeveloperOption, false);
        // EXPECT and not ASSERT, because ASSERT returns from the function it stands in, which does
        // not compile in a constructor.
        EXPECT_EQ(camera.Connect(kvx_test::Udp(L"127.0.0.1:" + std::to_wstring(peer.port))),
                  NLX_STATUS_OK);
        frame.resize(600, 800);
        frame.show();
    }
    ~DeveloperDialogTest() override {
        // The order matters: the dialog lets go of the camera first, then the camera shuts down,
        // and the worker is drained while the camera and the peer still exist.
        Close();
        camera.Shutdown();
        nlx_test::DrainWorker();
        NLX_SetGlobalOption(1 | 2 | 4 | kDeveloperOption, false);
        NLX_DeveloperDialog::ResetProcessState();
        // The settings object is a member and is destroyed after this body, so the global pointer
        // to it has to be cleared here.
        NLX_SettingsQuendrel::SetInstance(nullptr);
    }
    // Closes the dialog left from an earlier call, so a test can open several in turn. A null
    // device is allowed and gives the dialog without a camera. The device must outlive the dialog.
    D& Open(NLX_Camera* device) {
        Close();
        dialog = std::make_unique<D>(device);
        EXPECT_TRUE(dialog->CreatePanel(&frame));
        dialog->AttachModel(model.get(), &controller);
        dialog->show();
        return *dialog;
    }
    // Detaches the model before the dialog is destroyed. It does nothing harmful when no dialog is
    // open, which the first Open of a test relies on.
    void Close() {
        if (dialog)
            dialog->AttachModel(nullptr, nullptr);
        dialog.reset();
    }
    // A missing button ends this helper only, not the test that called it. As click() on a
    // disabled Qt button has no effect, a test that expects an action also depends on the button
    // being enabled.
    void Click(int id) {
        auto* button = dialog->Control<QAbstractButton>(id);
        ASSERT_NE(button, nullptr) << id;
        button->click();
    }
    // Replaces the whole text at once. No key events are involved, so Qt reports textChanged but
    // not textEdited.
    void Type(int id, const std::wstring& text) {
        auto* edit = dialog->Control<QLineEdit>(id);
        ASSERT_NE(edit, nullptr) << id;
        edit->setText(ui::ToQString(text));
    }
    // The Sets the device received, as (property, value) pairs each.
    std::vector<Pairs> Sets() {
        std::vector<Pairs> sets;
        for (const KvxRequest& request : peer.Requests()) {
            // Requests of other types, such as reads made while connecting, are left out, so the
            // result counts writes of properties alone.
            if (request.type != 2)
                continue;
            Pairs pairs;
            // Only the low 16 bits of an id are kept, which lets the tests compare with plain
            // property numbers such as 254. The loop ends at the shorter of the two lists.
            for (size_t i = 0; i < request.ids.size() && i < request.values.size(); ++i)
                pairs.emplace_back(request.ids[i] & 0xFFFF, request.values[i].number);
            sets.push_back(pairs);
        }
        return sets;
    }
    // A box that does not exist reads as not ticked, so an expected false does not prove that the
    // box is there.
    bool Ticked(int id) {
        auto* box = dialog->Control<ui::CheckBox>(id);
        return box != nullptr && box->GetCheck() == ui::kChecked;
    }

    nlx_test::LogCapture log;
    NLX_SettingsQuendrel settings{nullptr};
    // Declared before the camera, so its port is known when the constructor connects and it is
    // still there when the camera is destroyed.
    kvx_test::ScriptedKvxDevice peer{kvx_test::KvxLink::kUdp};
    NLX_CameraQuillarborII camera{NLX_PROTOCOL_KVX};
    ui::Frame frame;
    std::unique_ptr<D> dialog;
};

TEST_F(DeveloperDialogTest, AnOptionBoxNeedsTheDeveloperCommands) {
    Open(&camera);
    // Model 28 has the power supply board's bit alone.
    ASSERT_TRUE(dialog->IsControlEnabled(D::kPsBoardRev0));
    EXPECT_FALSE(dialog->IsControlEnabled(D::kExtVSync));
    Click(D::kPsBoardRev0);
    // The refusal has three parts: one message, the tick taken back, and no write left pending in
    // the camera's setting.
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, L"This command must be enabled via the Test Command field");
    EXPECT_FALSE(Ticked(D::kPsBoardRev0));
    EXPECT_EQ(camera.GetSetting(NLX_CS_HardwareOptions).writeState.load(), 0);
    // With the developer option set, the bit is written.
    NLX_SetGlobalOption(kDeveloperOption, true);
    // The dialog is opened anew after the option is set. The message count below stays at 1, which
    // shows that this click was not refused.
    Open(&camera);
    Click(D::kPsBoardRev0);
    EXPECT_EQ(boxes.Shown().size(), 1u);
    EXPECT_TRUE(Ticked(D::kPsBoardRev0));
    const NLX_CameraSettingRecord& options = camera.GetSetting(NLX_CS_HardwareOptions);
    // The first pending value is the number of the bit and the second its new state, so 3 and 1
    // ask for bit 3 to be turned on.
    EXPECT_EQ(options.pending.load(), 3);  // bit 3, set
    EXPECT_EQ(options.pending2.load(), 1);
}

TEST_F(DeveloperDialogTest, AnAccessCodeEnablesTheCommandsAndIsNeitherSentNorLogged) {
    Open(&camera);
    EXPECT_FALSE(NLX_DeveloperDialog::AreDeveloperCommandsEnabled());
    Type(D::kTestCommand, L"tq-7741-open");
    Click(D::kSendCommand);
    EXPECT_TRUE(NLX_DeveloperDialog::AreDeveloperCommandsEnabled());
    EXPECT_TRUE(NLX_IsGlobalOptionSet(kDeveloperOption));
    // An accepted code is removed from the field.
    EXPECT_EQ(dialog->GetControlText(D::kTestCommand), L"");
    // A console command would be a write of file 111: none went out.
    QTest::qWait(200);
    for (const KvxRequest& request : peer.Requests()) EXPECT_NE(request.type, 4u);
    for (const auto& entry : log.Entries())
        EXPECT_EQ(entry.text.find(L"tq-7741-open"), std::wstring::npos);
    // They stay enabled in a later dialog.
    NLX_SetGlobalOption(kDeveloperOption, false);
    Open(&camera);
    Click(D::kRunDiagnostics);
    EXPECT_NE(dialog->GetControlText(D::kDiagnosticsStatus), L"<Diagnostics Not Enabled>");
}

TEST_F(DeveloperDialogTest, InternalsGoInOneRequestAndAreRemembered) {
    NLX_SetGlobalOption(kDeveloperOption, true);
    Open(&camera);
    // Internals are typed in hexadecimal: 1F is 1 * 16 + 15 = 31, the value expected in the
    // request below.
    Type(D::kRzb, L"1F");
    Click(D::kSendInternals);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Sets().size() == 1; }, 5000));
    // One pair is sent although there are more fields: those left empty are not part of the
    // request.
    EXPECT_EQ(Sets()[0], (Pairs{{254, 31}}));
    Open(&camera);
    EXPECT_EQ(dialog->GetControlText(D::kRzb), L"1F");
    // The field that was left empty comes back empty, not as 0.
    EXPECT_EQ(dialog->GetControlText(D::kRza), L"");
}

TEST_F(DeveloperDialogTest, AnInvalidInternalIsRefusedAndNothingSent) {
    NLX_SetGlobalOption(kDeveloperOption, true);
    Open(&camera);
    // One text for each way to fail: a bad digit after a good one, no hexadecimal digit at all,
    // nine digits where 32 bits hold eight, and a minus sign.
    for (const wchar_t* text : {L"1G", L"zz", L"123456789", L"-1"}) {
        Type(D::kRza, text);
        Click(D::kSendInternals);
    }
    // One message for each of the four texts, so a refusal does not stop the next attempt from
    // being checked.
    ASSERT_EQ(boxes.Shown().size(), 4u);
    EXPECT_EQ(boxes.Shown()[0].text, L"Invalid value for RZA");
    QTest::qWait(200);
    EXPECT_TRUE(Sets().empty());
}

TEST_F(DeveloperDialogTest, RebootIpBoardAsksThenSendsItsThreePairs) {
    Open(&camera);
    Click(D::kRebootIpBoard);  // answered No
    ASSERT_EQ(boxes.Shown().size(), 1u);
    // The second button, No, is the default, so pressing Enter by mistake does not reboot the
    // board.
    EXPECT_EQ(boxes.Shown()[0].style, NLX_MB_YESNO | NLX_MB_ICONWARNING | NLX_MB_DEFBUTTON2);
    boxes.Answer(NLX_IDYES);
    Click(D::kRebootIpBoard);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Sets().size() == 1; }, 5000));
    // All three pairs travel in one request, and the comparison fixes their order as well as their
    // values.
    EXPECT_EQ(Sets()[0], (Pairs{{2, 3}, {10, 1000}, {9, 1}}));
    // On a Cohu device it neither asks nor sends.
    NLX_CameraQuillarbor cohu(NLX_PROTOCOL_COHU);
    Open(&cohu);
    Click(D::kRebootIpBoard);
    // Still the two questions asked for the first camera, so the click on the Cohu device added
    // none.
    EXPECT_EQ(boxes.Shown().size(), 2u);
}

TEST_F(DeveloperDialogTest, TheEraseButtonsPostTheFrameCommands) {
    std::vector<int> received;
    // The handlers only note their command number, so the list shows both what arrived and in
    // which order.
    for (int command : {33185, 437, 438})
        frame.Commands().On(command, [&received, command] { received.push_back(command); });
    Open(&camera);
    Click(D::kEraseConfiguration);
    Click(D::kEraseApplication);
    Click(D::kEraseKernel);
    EXPECT_TRUE(received.empty()) << "posted, not called";
    // The wait runs the event loop, which is what delivers the posted commands.
    ASSERT_TRUE(QTest::qWaitFor([&] { return received.size() == 3; }, 5000));
    EXPECT_EQ(received, (std::vector<int>{33185, 437, 438}));
}

TEST_F(DeveloperDialogTest, TheDefaultButtonFollowsTheFocusedEditAndTheTests) {
    Open(&camera);
    struct Case {
        int edit;
        int button;
    };
    // Each row pairs a field with the button that Enter should press while that field has the
    // focus.
    for (const Case& c : {Case{D::kTests, D::kRun}, Case{D::kSerial, D::kGo},
                          Case{D::kTestCommand, D::kSendCommand}, Case{D::kRzb, D::kSendInternals},
                          Case{D::kDiagnosticsStatus, D::kRunDiagnostics}}) {
        dialog->Control<QWidget>(c.edit)->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->GetDefaultButton() == c.button; }, 2000))
            << c.edit;
        // Moving the focus to a control outside the table must bring OK back as the default, so
        // each row also starts from OK and cannot pass on the result of the row before.
        dialog->Control<QWidget>(NLX_IDCANCEL)->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialog->GetDefaultButton() == NLX_IDOK; }, 2000))
            << c.edit;
    }
    Type(D::kTests, L"11");
    Click(D::kRun);
    // While a test runs, Abort is the default button. Run has also put the typed number, 11, into
    // the settings.
    EXPECT_EQ(dialog->GetDefaultButton(), D::kAbort);
    EXPECT_EQ(settings.deviceTest.value, 11);
    // The tests are stopped before Abort is clicked, so Abort finds nothing running, and the log
    // line below says so.
    NLX_StopDeveloperTests();
    Click(D::kAbort);
    EXPECT_EQ(dialog->GetDefaultButton(), NLX_IDOK);
    EXPECT_TRUE(log.Contains(L"No Tests are running so nothing to clean up."));
}

TEST_F(DeveloperDialogTest, TheProgramOptionsAreSavedOnOkOnly) {
    // Option 2 starts set while 1 and 4 are clear, so a click that took effect in spite of Cancel
    // would show in either direction.
    NLX_SetGlobalOption(2, true);
    D cancelled(&camera);
    cancelled.AttachModel(model.get(), &controller);
    nlx_test::RunModal(
        cancelled, {[](QWidget& modal) {
            auto& d = dynamic_cast<D&>(modal);
            for (int id : {D::kNoBootArguments, D::kIrisControls, D::kVideoOutputFormat})
                d.Control<QAbstractButton>(id)->click();
            d.Control<QAbstractButton>(NLX_IDCANCEL)->click();
        }});
    // The dialog is a local object that the fixture's Close does not know, so the test detaches
    // the model itself before it is destroyed.
    cancelled.AttachModel(nullptr, nullptr);
    EXPECT_FALSE(NLX_IsGlobalOptionSet(1));
    EXPECT_TRUE(NLX_IsGlobalOptionSet(2));
    EXPECT_FALSE(NLX_IsGlobalOptionSet(4));
    D accepted(&camera);
    accepted.AttachModel(model.get(), &controller);
    nlx_test::RunModal(accepted, {[](QWidget& modal) {
                           auto& d = static_cast<ui::Window&>(modal);
                           EXPECT_EQ(d.GetControlText(D::kIrisControls), L"Enable iris controls");
                           nlx_test::ClickControl(d, D::kNoBootArguments);
                           nlx_test::ClickControl(d, D::kIrisControls);
                           nlx_test::ClickControl(d, NLX_IDOK);
                       }});
    accepted.AttachModel(nullptr, nullptr);
    // With OK the two clicks count: option 1 goes from clear to set, and option 2 from set to
    // clear.
    EXPECT_TRUE(NLX_IsGlobalOptionSet(1));
    EXPECT_FALSE(NLX_IsGlobalOptionSet(2));
}

TEST_F(DeveloperDialogTest, TheDiagnosticsStatusFollowsTheFirstMatchingRule) {
    NLX_CameraQuillarbor device(NLX_PROTOCOL_KVX);
    struct Case {
        int32_t write;
        int32_t run;
        int32_t read;
        int32_t value;
        std::wstring text;
    };
    // The columns are the write, run and read states, the status value and the expected text. The
    // rows with a nonzero state carry the value 2, which alone would read as success, so they show
    // that a state is looked at before the value. For example, 316 with value 2 is still in
    // progress.
    const Case cases[] = {
        {316, 0, 0, 2, L"<Diagnostics In Progress...>"},
        {0, 0, 311, 2, L"<Diagnostics In Progress...>"},
        {317, 0, 0, 2,
         L"Failed to send diagnostics command to device: 317 (" +
             std::wstring(NLX_StatusName(317)) + L")"},
        {0, 203, 0, 2, L"Failed to run diagnostics on the device: 203 (NLX_STATUS_TIME_OUT)"},
        {0, 0, 312, 2,
         L"Failed to read diagnostics status from device: 312 (" +
             std::wstring(NLX_StatusName(312)) + L")"},
        {0, 0, 0, -1, L"<Diagnostics Not Executed>"},
        {0, 0, 0, 2, L"Diagnostics completed successfully"},
        {0, 0, 0, 5, L"Diagnostics failed: 5; Check log for details ..."},
    };
    Open(&device);
    for (const Case& c : cases) {
        // The states are put straight into the records of a camera that is never connected, so no
        // reply can overwrite them. Each row sets all four, because the same camera serves every
        // row.
        device.GetSetting(NLX_CS_DiagnosticsRun).writeState = c.write;
        device.GetSetting(NLX_CS_DiagnosticsRunState).readState = c.run;
        device.GetSetting(NLX_CS_DiagnosticsStatus).readState = c.read;
        device.GetSetting(NLX_CS_DiagnosticsStatus).value = c.value;
        dialog->RefreshDeviceState(&device);
        EXPECT_EQ(dialog->GetControlText(D::kDiagnosticsStatus), c.text);
    }
    // Without a device the text goes back to not executed, although the last row left a failure of
    // 5 on display.
    dialog->RefreshDeviceState(nullptr);
    EXPECT_EQ(dialog->GetControlText(D::kDiagnosticsStatus), L"<Diagnostics Not Executed>");
    // Run Diagnostics: not enabled, then not supported on a Cohu device.
    Click(D::kRunDiagnostics);
    EXPECT_EQ(dialog->GetControlText(D::kDiagnosticsStatus), L"<Diagnostics Not Enabled>");
    // With the commands enabled, the refusal below can only come from the protocol.
    NLX_SetGlobalOption(kDeveloperOption, true);
    NLX_CameraQuillarbor cohu(NLX_PROTOCOL_COHU);
    Open(&cohu);
    Click(D::kRunDiagnostics);
    EXPECT_EQ(dialog->GetControlText(D::kDiagnosticsStatus),
              L"<Diagnostics Not Supported By Protocol>");
    // Both cameras are locals of this test and are destroyed before the fixture is, so the dialog
    // has to go first.
    Close();
}

TEST_F(DeveloperDialogTest, WithoutADeviceItsControlsAreDisabled) {
    Open(nullptr);
    for (int id : {D::kTests, D::kRun, D::kSerial, D::kGo, D::kRza, D::kSendInternals})
        EXPECT_FALSE(dialog->IsControlEnabled(id)) << id;
    for (int id : {D::kExtVSync, D::kPsBoardRev0}) EXPECT_FALSE(dialog->IsControlEnabled(id));
    // The command field stays usable without a device, as an access code is handled in the program
    // and not sent.
    EXPECT_TRUE(dialog->IsControlEnabled(D::kTestCommand));
    Type(D::kTestCommand, L"reboot");
    Click(D::kSendCommand);
    // The text is still there: without a device the command is not taken, whereas an accepted
    // access code empties the field.
    EXPECT_EQ(dialog->GetControlText(D::kTestCommand), L"reboot");
    Click(D::kErasePresetNames);
    EXPECT_TRUE(boxes.Shown().empty());
}

}  // namespace
