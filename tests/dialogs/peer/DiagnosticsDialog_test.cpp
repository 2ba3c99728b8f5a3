// The diagnostics panel on a camera of the maker's protocol opened over
// loopback UDP against the scripted device: a run, its outcome and the
// device's entries.

#include "quendrel/dialogs/panels/DiagnosticsDialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "camera/CameraGlobalOption.h"
#include "camera/CameraModels.h"
#include "core/Format.h"
#include "kvxprotocol/KvxIds.h"
#include "kvxprotocol/peer/ScriptedKvxDevice.h"
#include "platform/ui/LedWindow.h"
#include "platform/ui/ReportList.h"
#include "protocols/Protocols.h"
#include "quendrel/dialogs/RegisterQuendrelDialogs.h"
#include "support/ClockPump.h"
#include "uiframework/PanelTest.h"

namespace {

using D = NLX_DiagnosticsDialog;
using kvx_test::KvxValue;

constexpr int kWait = 30000;

// Fixture that fills the scripted device, opens a camera on it, hands the camera to the model and
// then creates the panel. The order is fixed: the device needs its values before the camera reads
// them, and the panel is made once the model has a current device.
class DiagnosticsPeerTest : public nlx_test::PanelTest {
  protected:
    DiagnosticsPeerTest() : m_option(NLX_IsGlobalOptionSet(8)) {
        NLX_RegisterQuendrelDialogs();
        NLX_RegisterAllProtocols();
        NLX_SetGlobalOption(8, true);
        log.ExpectErrors();  // the device answers null for what it was not given
        // Stored before Connect, because the camera reads these values as it opens.
        peer.Store(NLX_KMGID_MODEL, KvxValue::Int(28));
        peer.Store(NLX_KMGID_MAIN_SOFTWARE_VERSION, KvxValue::Text("3.7.3.r 2025/10/20 00:00:00"));
        peer.Store(NLX_KMGID_DEVICE_NAME_0, KvxValue::Text("cam-diagnostics"));
        peer.Store(NLX_KMGID_IP_ADDRESS, KvxValue::Text("192.168.1.21"));
        peer.Store(NLX_KMGID_IP_GATEWAY, KvxValue::Text("192.168.1.1"));
        peer.Store(NLX_KMGID_IP_NET_MASK, KvxValue::Text("255.255.255.0"));
        peer.Store(NLX_KMGID_MODE, KvxValue::Int(3));
        peer.Store(NLX_KMGID_UNIQUE_BOOT_ID, KvxValue::Int(700));
        // An overall status of 2 is the one reported as success. A test that wants another outcome
        // stores its own value before it starts a run.
        peer.Store(NLX_KMGID_DIAGNOSTICS_STATUS_OVERALL, KvxValue::Int(2));
        // The clock moves while something waits on it and the device has
        // answered the last request.
        m_pump.Start(clock, 100, [this] {
            const std::vector<kvx_test::KvxRequest> requests = peer.Requests();
            // No request at all counts as answered, since otherwise the clock could not start.
            // While a reply is outstanding the clock stands still, so a slow machine does not
            // cause a timeout.
            return nlx_test::ClockPump::Waited() && (requests.empty() || requests.back().answered);
        });
        // Opened first, then handed to the model.
        auto made = std::make_unique<NLX_CameraQuillarborII>(NLX_PROTOCOL_KVX);
        // Ownership moves to the model below. This plain pointer stays usable until the destructor
        // closes the device, and it must not be deleted here.
        camera = made.get();
        NLX_Address address;
        address.Parse((L"127.0.0.1:" + std::to_wstring(peer.port)).c_str());
        address.SetTransport(NLX_TRANSPORT_UDP);
        EXPECT_EQ(camera->Connect(address), NLX_STATUS_OK);
        camera->TryServicePendingSettings();
        // The reads of the opening are over before the panel exists, so what the tests wait for
        // later comes from their own run.
        EXPECT_TRUE(nlx_test::PumpUntil([&] { return camera->IsReadingFinished(); }, kWait));
        EXPECT_EQ(model->AddDevice(std::move(made)), NLX_STATUS_OK);
        EXPECT_EQ(model->SetCurrentDevice(camera), NLX_STATUS_OK);
        panel = MakePanel<D>();
        panel->resize(500, 300);
        nlx_test::Pump();
    }
    ~DiagnosticsPeerTest() override {
        // The panel is detached and deleted before the device is closed, so it cannot refer to a
        // closed camera. The pump stops last, which keeps the clock moving for whatever closing
        // has to wait for.
        Forget(panel);
        panel->AttachModel(nullptr, nullptr);
        delete panel;
        model->CloseDevice(camera);
        m_pump.Stop();
        NLX_SetGlobalOption(8, m_option);
    }
    std::wstring Message() { return panel->GetControlText(D::kMessage); }
    int32_t Led() { return panel->Control<NLX_LedWindow>(D::kLed)->GetState(); }
    ui::ReportList& Results() { return *panel->Control<ui::ReportList>(D::kResults); }
    // Polls until the message matches and returns false when the time is up, so the caller decides
    // whether that ends the test.
    bool Shows(const std::wstring& text) {
        return nlx_test::PumpUntil([&] { return Message() == text; }, kWait);
    }

    kvx_test::ScriptedKvxDevice peer{kvx_test::KvxLink::kUdp};
    NLX_Camera* camera = nullptr;
    D* panel = nullptr;

  private:
    // The value option 8 had before the test, put back by the destructor.
    bool m_option;
    nlx_test::ClockPump m_pump;
};

TEST_F(DiagnosticsPeerTest, ARunIsInProgressWhileTheDeviceIsSilent) {
    // Set only now, since the opening needed replies. With the last request unanswered the clock
    // does not move either, so no timeout can turn the run into a failure.
    peer.SetFault(kvx_test::KvxFault::kNoReply);
    panel->RunDiagnostics();
    EXPECT_TRUE(Shows(L"<Diagnostics In Progress...>"));
    EXPECT_EQ(Led(), NLX_LedWindow::kSteady);
    EXPECT_EQ(panel->GetOverallState(), D::kInProgress);
}

TEST_F(DiagnosticsPeerTest, ACompletedRunShowsItsOutcomeAndTheEntries) {
    // The arguments are row, name, number, result, detail and the detail's number. The second call
    // gives "4) Heater", a failure with 1003, and "4.1 Low", made from 4, 1 and the text.
    peer.AddDiagnostic(0, "Tilt Motor", 12, 0, "", 0);
    peer.AddDiagnostic(1, "Heater", 4, 1003, "Low", 1);
    panel->RunDiagnostics();
    ASSERT_TRUE(Shows(L"Diagnostics completed successfully"));
    EXPECT_EQ(Led(), NLX_LedWindow::kGreen);
    // Waited for separately, because the entries may arrive after the overall outcome is shown.
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return Results().GetItemCount() == 2; }, kWait));
    EXPECT_EQ(Results().GetItemText(0, 0), L"12) Tilt Motor");
    EXPECT_EQ(Results().GetItemText(0, 1), L"Success");
    EXPECT_EQ(Results().GetItemText(0, 2), L"");
    EXPECT_EQ(Results().GetItemText(1, 0), L"4) Heater");
    EXPECT_EQ(Results().GetItemText(1, 1),
              NLX_Format(L"Failure (1003) (%s)", NLX_StatusName(1003)));
    EXPECT_EQ(Results().GetItemText(1, 2), L"4.1 Low");

    // The second run on the same panel shows that an earlier success is replaced: 7 is not the
    // success value, so the text carries the number and the light turns red.
    peer.Store(NLX_KMGID_DIAGNOSTICS_STATUS_OVERALL, KvxValue::Int(7));
    panel->RunDiagnostics();
    ASSERT_TRUE(Shows(L"Diagnostics failed: 7; Check log for details ..."));
    EXPECT_EQ(Led(), NLX_LedWindow::kRed);
}

}  // namespace
