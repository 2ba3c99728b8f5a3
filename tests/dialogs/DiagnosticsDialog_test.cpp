/*
 * Checks a diagnostics panel against a camera without a link, whose setting records and diagnostic
 * entries are filled in by hand. The panel turns the states and values of the run and status
 * settings into an overall message and a lamp state, and the entries into list rows, which it can
 * also copy as text. Most cases open a camera, prepare its records and then make the panel, which
 * reads them while it is built. Later changes reach it through a direct update call or a setting
 * event.
 */
#include "quendrel/dialogs/panels/DiagnosticsDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <string>
#include <vector>

#include "camera/Camera.h"
#include "camera/CameraGlobalOption.h"
#include "camera/CameraSettings.h"
#include "core/Diagnostic.h"
#include "core/Format.h"
#include "core/UIServices.h"
#include "platform/ui/LedWindow.h"
#include "platform/ui/ReportList.h"
#include "quendrel/dialogs/RegisterQuendrelDialogs.h"
#include "quendrel/uiframework/ComponentFactoryMap.h"
#include "quendrel/uiframework/ModelViewComboBox.h"
#include "uiframework/PanelTest.h"
#include "video-pipeline/ProgramResources.h"

namespace {

using D = NLX_DiagnosticsDialog;

// The developer option, restored afterwards.
class DeveloperOption {
  public:
    // The old state is read in the initialiser, before the body changes it. The destructor puts it
    // back even when a failed ASSERT leaves the test early.
    explicit DeveloperOption(bool on) : m_was(NLX_IsGlobalOptionSet(8)) {
        NLX_SetGlobalOption(8, on);
    }
    ~DeveloperOption() { NLX_SetGlobalOption(8, m_was); }

  private:
    bool m_was;
};

class DiagnosticsTest : public nlx_test::PanelTest {
  protected:
    DiagnosticsTest() { NLX_RegisterQuendrelDialogs(); }
    // A camera of the protocol, not connected, current.
    nlx_test::ShellCamera* Open(NLX_eMessageProtocol protocol) {
        // The model takes ownership, so the raw pointer is kept beforehand and is valid until the
        // device is closed.
        auto made = std::make_unique<nlx_test::ShellCamera>(nullptr, protocol);
        camera = made.get();
        EXPECT_EQ(model->AddDevice(std::move(made)), NLX_STATUS_OK);
        camera->SetAllReadStates(0);
        EXPECT_EQ(model->SetCurrentDevice(camera), NLX_STATUS_OK);
        return camera;
    }
    D* Make() {
        panel = MakePanel<D>();
        panel->resize(500, 300);
        nlx_test::Pump();
        return panel;
    }
    // A finished run with the device's status value.
    void Finished(int32_t value) {
        // Zero in these states means done without error. The three records are set on each call,
        // so a case can call this again to clear an error code it put in earlier.
        camera->GetSetting(NLX_CS_DiagnosticsRun).writeState = 0;
        camera->GetSetting(NLX_CS_DiagnosticsRunState).readState = 0;
        NLX_CameraSettingRecord& status = camera->GetSetting(NLX_CS_DiagnosticsStatus);
        status.readState = 0;
        status.value = value;
    }
    void AddEntry(int32_t index, const wchar_t* name, int32_t number, int32_t sub,
                  NLX_Status result, const wchar_t* text) {
        NLX_DiagnosticState* state = nullptr;
        ASSERT_EQ(camera->GetDiagnosticState(state, index), NLX_STATUS_OK);
        // The entry lies inside the camera, so its fields are changed under the camera's lock, as
        // a group.
        NLX_LockObject hold(camera->GetLock());
        state->name = name;
        state->number = number;
        state->subNumber = sub;
        state->result = result;
        state->text = text;
    }
    std::wstring Message() { return panel->GetControlText(D::kMessage); }
    ui::ReportList& Results() { return *panel->Control<ui::ReportList>(D::kResults); }
    std::vector<std::wstring> Row(int row) {
        return {Results().GetItemText(row, 0), Results().GetItemText(row, 1),
                Results().GetItemText(row, 2)};
    }
    int32_t LedState() { return panel->Control<NLX_LedWindow>(D::kLed)->GetState(); }
    int32_t RunWriteState() { return camera->GetSetting(NLX_CS_DiagnosticsRun).writeState.load(); }

    nlx_test::ShellCamera* camera = nullptr;
    D* panel = nullptr;
};

TEST_F(DiagnosticsTest, IsADeveloperPanelWithTheVerboseModeSelected) {
    const NLX_ComponentFactoryEntry* entry = NLX_FindComponentEntry(L"Dialog_Diagnostics");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->titleStringId, 719);
    EXPECT_EQ(entry->developerOnly, 1);
    Make();
    auto* mode = panel->Control<NLX_ComboBoxEnum>(D::kMode);
    ASSERT_EQ(mode->count(), 2);
    EXPECT_EQ(mode->itemText(0), QStringLiteral("Quick Check"));
    // The quick check is entry 0, so the value 1 shows that the other, fuller mode is the default.
    EXPECT_EQ(mode->GetSelectedValue(), 1);
    EXPECT_TRUE(panel->GetControl(D::kDefault)->isHidden());
    const QWidget* led = panel->GetControl(D::kLed);
    EXPECT_EQ(led->width(), led->height());
    // Without a device: cleared and disabled.
    EXPECT_FALSE(panel->IsControlEnabled(D::kMode));
    EXPECT_EQ(Message(), L"");
    // Without a device the run ends with a message instead of reaching for a camera.
    panel->RunDiagnostics();
    EXPECT_EQ(Message(), L"<Camera Not Connected>");
}

TEST_F(DiagnosticsTest, TheButtonsHaveTheirBitmaps) {
    for (int32_t id : {705, 707, 708}) {
        const uint8_t* bytes = nullptr;
        size_t count = 0;
        EXPECT_TRUE(NLX_FindResourceBitmap(id, bytes, count)) << id;
        EXPECT_GT(count, 0u) << id;
    }
}

TEST_F(DiagnosticsTest, TheCirclesAreGreyGreenAndRedOnMagenta) {
    const QRgb colors[] = {qRgb(128, 128, 128), qRgb(0, 255, 0), qRgb(255, 0, 0)};
    for (int image = 0; image < 3; ++image) {
        const QImage circle = D::MakeCircleImage(image);
        EXPECT_EQ(circle.size(), QSize(16, 16));
        EXPECT_EQ(circle.pixel(8, 8), colors[image]) << image;
        // The points bound the circle: on the middle row it covers x from 3 to the centre at 8 but
        // no longer reaches 14, and the corner lies outside.
        EXPECT_EQ(circle.pixel(3, 8), colors[image]) << image;
        EXPECT_EQ(circle.pixel(1, 1), qRgb(255, 0, 255)) << image;
        EXPECT_EQ(circle.pixel(14, 8), qRgb(255, 0, 255)) << image;
    }
}

TEST_F(DiagnosticsTest, AnotherProtocolOrNoDeveloperOptionRefusesAndSendsNothing) {
    // Each case has one thing wrong: the first has the option on with the wrong protocol, the
    // second the right protocol with the option off. So each refusal is tested alone.
    const struct {
        NLX_eMessageProtocol protocol;
        bool option;
        const wchar_t* text;
    } cases[] = {
        {NLX_PROTOCOL_PELCO_D, true, L"<Diagnostics Not Supported By Protocol>"},
        {NLX_PROTOCOL_KVX, false, L"<Diagnostics Not Enabled Via Developer Options>"},
    };
    for (const auto& c : cases) {
        DeveloperOption option(c.option);
        Open(c.protocol);
        Make();
        // An unchanged write state after the run and the reload shows that no command was started.
        const int32_t before = RunWriteState();
        panel->RunDiagnostics();
        EXPECT_EQ(Message(), c.text);
        panel->ReloadDiagnostics();
        EXPECT_EQ(Message(), c.text);
        EXPECT_EQ(RunWriteState(), before);
        // The loop makes a panel per case, so it is removed by hand: taken from the fixture's
        // keeping, detached from the model and deleted, and then its camera is closed.
        Forget(panel);
        panel->AttachModel(nullptr, nullptr);
        delete panel;
        EXPECT_EQ(model->CloseDevice(camera), NLX_STATUS_OK);
    }
}

TEST_F(DiagnosticsTest, EnterInTheModeListStartsARunInTheChosenMode) {
    DeveloperOption option(true);
    Open(NLX_PROTOCOL_KVX);
    log.ExpectErrors();  // the camera has no link
    Make();
    auto* mode = panel->Control<NLX_ComboBoxEnum>(D::kMode);
    mode->setCurrentIndex(0);
    mode->setFocus();
    // A value that neither mode has, so the 0 found afterwards must come from the run. It is the
    // quick check's value, while the default mode would have left 1.
    camera->GetSetting(NLX_CS_DiagnosticsRun).pending = -5;
    QTest::keyClick(mode, Qt::Key_Return);
    EXPECT_EQ(camera->GetSetting(NLX_CS_DiagnosticsRun).pending.load(), 0);
}

TEST_F(DiagnosticsTest, TheOverallStateFollowsTheWriteTheRunAndTheStatus) {
    Open(NLX_PROTOCOL_KVX);
    Make();
    // The status value decides once the run is finished: 2 is success, 0 means not executed, and
    // another value such as 7 is a failure shown with its number.
    Finished(2);
    panel->UpdateOverallState(camera);
    EXPECT_EQ(Message(), L"Diagnostics completed successfully");
    EXPECT_EQ(LedState(), NLX_LedWindow::kGreen);
    Finished(7);
    panel->UpdateOverallState(camera);
    EXPECT_EQ(Message(), L"Diagnostics failed: 7; Check log for details ...");
    EXPECT_EQ(LedState(), NLX_LedWindow::kRed);
    Finished(0);
    panel->UpdateOverallState(camera);
    EXPECT_EQ(Message(), L"<Diagnostics Not Executed>");
    EXPECT_EQ(panel->GetOverallState(), D::kNotExecuted);
    EXPECT_EQ(LedState(), NLX_LedWindow::kSteady);

    Finished(2);
    // The status still says success, but a failed write comes first, since the command never
    // reached the device and the status cannot belong to this run.
    camera->GetSetting(NLX_CS_DiagnosticsRun).writeState = 105;
    panel->UpdateOverallState(camera);
    EXPECT_EQ(Message(), NLX_Format(L"Failed to send diagnostics command to device: %d (%s)", 105,
                                    NLX_StatusName(105)));
    EXPECT_EQ(panel->GetOverallState(), D::kFailed);
    Finished(2);
    camera->GetSetting(NLX_CS_DiagnosticsStatus).readState = 102;
    panel->UpdateOverallState(camera);
    EXPECT_EQ(Message(), NLX_Format(L"Failed to read diagnostics status from device: %d (%s)", 102,
                                    NLX_StatusName(102)));
    EXPECT_EQ(LedState(), NLX_LedWindow::kSteady);
}

TEST_F(DiagnosticsTest, RowsShowNumberStatusAndMessageByTheOverallState) {
    Open(NLX_PROTOCOL_KVX);
    // The numbers cover the row formats. Number 12 gives "12) " before the name, and 4 with sub
    // number 1 gives "4.1 " before the message. The fan has number 0, so both its name and its
    // message stay bare despite sub number 2.
    AddEntry(0, L"Tilt Motor", 12, 0, 0, L"");
    AddEntry(1, L"Heater", 4, 1, 1003, L"Low");
    AddEntry(2, L"Fan", 0, 2, 105, L"Stopped");
    Finished(7);
    Make();
    ASSERT_EQ(Results().GetItemCount(), 3);
    EXPECT_EQ(Row(0), (std::vector<std::wstring>{L"12) Tilt Motor", L"Success", L""}));
    EXPECT_EQ(Row(1), (std::vector<std::wstring>{
                          L"4) Heater", NLX_Format(L"Failure (1003) (%s)", NLX_StatusName(1003)),
                          L"4.1 Low"}));
    EXPECT_EQ(Row(2)[0], L"Fan");
    EXPECT_EQ(Row(2)[2], L"Stopped");
    EXPECT_EQ(panel->GetRowImage(0), D::kGreen);
    EXPECT_EQ(panel->GetRowImage(1), D::kRed);
    EXPECT_EQ(Results().topLevelItem(1)->toolTip(2), QStringLiteral("4.1 Low"));

    // With the status unreadable the single results no longer count: the name stays, the status
    // cell says so, the message is emptied and the circle turns grey.
    camera->GetSetting(NLX_CS_DiagnosticsStatus).readState = 102;
    NLX_ModelCameraSettingEvent changed(model.get(), camera, 92);
    panel->OnCameraSettingEvent(changed);
    EXPECT_EQ(Row(1), (std::vector<std::wstring>{L"4) Heater", L"<Failed to read status>", L""}));
    EXPECT_EQ(panel->GetRowImage(1), D::kGrey);
}

TEST_F(DiagnosticsTest, TheColumnsTakeAThirdThenOneToThree) {
    Make();
    ui::ReportList& list = Results();
    // Adds the difference between the list and its viewport, so that the viewport itself is 500
    // wide whatever the style's frame takes.
    list.resize(500 + list.width() - list.viewport()->width(), list.height());
    nlx_test::Pump();
    ASSERT_EQ(list.viewport()->width(), 500);
    panel->FitColumns();
    // A third of 500 is 166. The remaining 334 make four parts of 83, one for the second column
    // and three, 249, for the last. Rounding down leaves 2 pixels over.
    EXPECT_EQ(list.columnWidth(0), 166);
    EXPECT_EQ(list.columnWidth(1), 83);
    EXPECT_EQ(list.columnWidth(2), 249);
}

TEST_F(DiagnosticsTest, CopyingPutsTheHeaderTheOverallLineAndTheRowsOnTheClipboard) {
    Open(NLX_PROTOCOL_KVX);
    AddEntry(0, L"Tilt Motor", 12, 0, 0, L"");
    AddEntry(1, L"Heater", 4, 1, 1003, L"Low");
    Finished(2);
    Make();
    // Header and row cells each end in a tab, the last one too, so an empty message still gives
    // its tab. The overall line has no tab at its end.
    const std::wstring expected =
        L"Name\tStatus\tMessage\t\r\n"
        L"Overall Diagnostics\tDiagnostics completed successfully\r\n"
        L"12) Tilt Motor\tSuccess\t\t\r\n"
        L"4) Heater\t" +
        NLX_Format(L"Failure (1003) (%s)", NLX_StatusName(1003)) + L"\t4.1 Low\t\r\n";
    EXPECT_EQ(panel->GetResultsText(), expected);

    // Without a clipboard nothing is copied.
    log.ExpectErrors();
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    // The services are put back before the check, so that the copy below and later tests have them
    // again.
    NLX_UIServices* services = NLX_GetUIServices();
    NLX_SetUIServices(nullptr);
    panel->CopyResultsToClipboard();
    NLX_SetUIServices(services);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("kept"));

    panel->CopyResultsToClipboard();
    EXPECT_EQ(QApplication::clipboard()->text().toStdWString(), expected);

    // An empty list: the header and the overall line only.
    Results().DeleteAllItems();
    EXPECT_EQ(panel->GetResultsText(),
              L"Name\tStatus\tMessage\t\r\nOverall Diagnostics\tDiagnostics completed "
              L"successfully\r\n");
}

}  // namespace
