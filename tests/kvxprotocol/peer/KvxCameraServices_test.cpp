// A camera of the maker's line, opened against the scripted device over
// loopback UDP on the test clock, through its own operations: the pan read
// of the opening, a preset name and the white-balance gains written, the
// console command, the diagnostics list and the reset.

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "camera/CameraModels.h"
#include "camera/CameraTestSupport.h"
#include "core/Clock.h"
#include "core/Diagnostic.h"
#include "kvxprotocol/KvxIds.h"
#include "kvxprotocol/peer/KvxSequenceTest.h"
#include "support/ClockPump.h"
#include "support/LogCapture.h"
#include "support/PeerTools.h"
#include "support/WorkerDrain.h"

namespace {

using kvx_test::KvxRequest;
using kvx_test::KvxValue;

class OpenSignal : public nlx_test::RecordingCameraCallback {
  public:
    void OnOpenState(NLX_Camera*, int32_t state, NLX_Status) override {
        if (state == 6)
            m_opened = true;
    }
    bool Opened() const { return m_opened; }

  private:
    std::atomic<bool> m_opened{false};
};

class KvxCameraServicesTest : public nlx_test::LogTest {
  protected:
    void SetUp() override {
        log.ExpectErrors();  // the device answers null for what it was not given
        peer.Store(NLX_KMGID_MODEL, KvxValue::Int(28));
        peer.Store(NLX_KMGID_MAIN_SOFTWARE_VERSION, KvxValue::Text("3.7.3.r 2025/10/20 00:00:00"));
        peer.Store(NLX_KMGID_DEVICE_NAME_0, KvxValue::Text("cam-services"));
        peer.Store(NLX_KMGID_IP_ADDRESS, KvxValue::Text("192.168.1.21"));
        peer.Store(NLX_KMGID_IP_GATEWAY, KvxValue::Text("192.168.1.1"));
        peer.Store(NLX_KMGID_IP_NET_MASK, KvxValue::Text("255.255.255.0"));
        peer.Store(NLX_KMGID_MODE, KvxValue::Int(3));
        peer.Store(NLX_KMGID_UNIQUE_BOOT_ID, KvxValue::Int(700));
        peer.Store(NLX_KMGID_PAN, KvxValue::Int(12345));
        // Pauses and polls wait on the test clock: it moves on while
        // something waits and the device has answered the last request.
        m_pump.Start(clock, 100, [this] {
            const std::vector<KvxRequest> requests = peer.Requests();
            return nlx_test::ClockPump::Waited() && !requests.empty() && requests.back().answered;
        });
        camera.SetCallback(&signal);
        ASSERT_EQ(camera.Connect(kvx_test::Udp(L"127.0.0.1:" + std::to_wstring(peer.port))),
                  NLX_STATUS_OK);
        camera.TryServicePendingSettings();
        ASSERT_TRUE(nlx_test::WaitUntil([&] { return signal.Opened(); }, 60000));
    }
    void TearDown() override {
        camera.SetCallback(nullptr);
        camera.Shutdown();
        m_pump.Stop();
        nlx_test::DrainWorker();
    }
    // The Sets of one property id (any index), in order.
    std::vector<KvxRequest> SetsOf(uint32_t id) {
        std::vector<KvxRequest> out;
        for (const KvxRequest& r : peer.Requests())
            if (r.type == 2 && !r.ids.empty() && (r.ids[0] & 0xFFFF) == id)
                out.push_back(r);
        return out;
    }

    NLX_TestClock clock;
    kvx_test::ScriptedKvxDevice peer{kvx_test::KvxLink::kUdp};
    OpenSignal signal;
    NLX_CameraQuillarborII camera{NLX_PROTOCOL_KVX};

  private:
    nlx_test::ClockPump m_pump;
};

TEST_F(KvxCameraServicesTest, ThePanIsReadAndAPresetNameAndTheGainsAreWritten) {
    EXPECT_EQ(camera.GetPanPosition(), 12345);

    ASSERT_EQ(camera.WritePresetName(1, L"North gate"), NLX_STATUS_OK);
    ASSERT_TRUE(nlx_test::WaitUntil([&] { return !SetsOf(NLX_KMGID_PRESET_INDEX_NAME).empty(); }));
    const KvxRequest name = SetsOf(NLX_KMGID_PRESET_INDEX_NAME).front();
    EXPECT_EQ(name.ids[0], NLX_KvxMakeId(NLX_KMGID_PRESET_INDEX_NAME, 1));
    EXPECT_EQ(name.values[0], KvxValue::Text("North gate"));

    // Red, then blue: each its own Set, the type above the gain.
    ASSERT_EQ(camera.SetWhiteBalanceGain(1, 300), NLX_STATUS_OK);
    ASSERT_EQ(camera.SetWhiteBalanceGain(3, 200), NLX_STATUS_OK);
    ASSERT_TRUE(
        nlx_test::WaitUntil([&] { return SetsOf(NLX_KMGID_WHITE_BALANCE_GAIN).size() == 2; }));
    const std::vector<KvxRequest> gains = SetsOf(NLX_KMGID_WHITE_BALANCE_GAIN);
    EXPECT_EQ(gains[0].values[0], KvxValue::Int(1 << 16 | 300));
    EXPECT_EQ(gains[1].values[0], KvxValue::Int(3 << 16 | 200));
}

TEST_F(KvxCameraServicesTest, TheConsoleTheDiagnosticsAndTheResetRunThroughTheCamera) {
    // A "READ" writes nothing and logs the device's output.
    peer.SetConsoleOutput("uptime 5 days\n");
    ASSERT_EQ(camera.SendConsoleCommand(L"READ"), NLX_STATUS_OK);
    ASSERT_TRUE(nlx_test::WaitUntil(
        [&] { return log.Contains(L"Boot loader command step 6. --- Success"); }));
    EXPECT_TRUE(peer.FileRequests(1).empty());
    EXPECT_TRUE(log.Contains(L"\nuptime 5 days\n\n"));

    peer.AddDiagnostic(0, "Pan motor", 1, 0, "", 0);
    peer.AddDiagnostic(1, "Tilt motor", 2, 1005, "Stalled", 7);
    ASSERT_EQ(camera.RefreshDiagnostics(), NLX_STATUS_OK);
    std::vector<std::unique_ptr<NLX_DiagnosticState>> list;
    ASSERT_TRUE(nlx_test::WaitUntil([&] {
        list.clear();
        return camera.CopyDiagnosticsList(list) == NLX_STATUS_OK && list.size() == 2;
    }));
    EXPECT_EQ(list[1]->name, L"Tilt motor");
    EXPECT_EQ(list[1]->text, L"Stalled");

    ASSERT_EQ(camera.SendReset(L"test", false), NLX_STATUS_OK);
    ASSERT_TRUE(
        nlx_test::WaitUntil([&] { return log.Contains(L"RunReset step 7. --- Success."); }));
    EXPECT_EQ(peer.Reboots(), 1);
}

}  // namespace
