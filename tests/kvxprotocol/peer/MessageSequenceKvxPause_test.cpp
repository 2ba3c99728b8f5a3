// The pauses of the sequences against the scripted device over loopback
// UDP, with the test clock standing still: a pause keeps the worker free
// for the other cameras, a cancel of one sequence ends its pause at once,
// and a reset whose device never answers again ends within its window.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "camera/CameraModels.h"
#include "comms/MessageIds.h"
#include "core/Buffer.h"
#include "kvxprotocol/KvxIds.h"
#include "kvxprotocol/MessageSequenceKvxDevice.h"
#include "kvxprotocol/peer/KvxInstallImages.h"
#include "kvxprotocol/peer/KvxSequenceTest.h"
#include "support/ClockPump.h"

namespace kvx_test {

// A second camera on a link of its own, answered by a device of its own.
struct OtherCamera {
    OtherCamera() {
        device.Store(NLX_KMGID_MODEL, KvxValue::Int(41));
        camera.GetCommParams()->SetAddress(Udp(L"127.0.0.1:" + std::to_wstring(device.port)));
        camera.GetCommParams()->SetTransport(&link);
        camera.GetCommParams()->SetResponseTimeouts(5000, 5000);
        started = link.Start() == NLX_STATUS_OK && link.WaitUntilStarted(5000) == NLX_STATUS_OK;
    }
    ~OtherCamera() {
        link.Shutdown();
        nlx_test::DrainWorker();
    }
    ScriptedKvxDevice device{KvxLink::kUdp};
    NLX_TransportEthernet link;
    NLX_CameraLearn camera{NLX_PROTOCOL_KVX};
    RecordingHost host;
    bool started = false;
};

class PauseTest : public SequenceTest {
  protected:
    void SetUp() override {
        SequenceTest::SetUp();
        StoreRunningApplication();
        peer->Store(NLX_KMGID_MODEL, KvxValue::Int(28));
    }
};

TEST_F(PauseTest, ACancelledResetEndsInItsPauseAndTheMessageBehindItRuns) {
    log.ExpectErrors();
    const uint64_t before = clock.MonotonicMicroseconds();
    NLX_Message* reset = Start(NLX_MESSID_RESET);
    ASSERT_NE(reset, nullptr);
    // The boot ID read and the reset Set, then the pause before the first poll.
    ASSERT_TRUE(nlx_test::WaitUntil([&] { return log.Contains(L"RunReset step 5"); }, 60000));
    ModelGet();  // held behind the reset
    reset->Cancel();
    ASSERT_TRUE(WaitForEnd(NLX_MESSID_RESET));
    EXPECT_EQ(Ended(NLX_MESSID_RESET), NLX_STATUS_ABORT);
    ASSERT_TRUE(WaitForEnd(NLX_MESSID_KVX_PROPERTY_LIST_GET));
    EXPECT_EQ(Ended(NLX_MESSID_KVX_PROPERTY_LIST_GET), NLX_STATUS_OK);
    EXPECT_EQ(clock.MonotonicMicroseconds(), before);  // no pause was waited out
    EXPECT_EQ(Kinds(), "GSG");
}

TEST_F(PauseTest, ACancelledInstallEndsInItsCommitPause) {
    camera.SetDeviceVersion(NLX_MessageDevice::kBootLoader,
                            MakeVersion(2, 0, 0, L"2012/01/01 00:00:00"), false);
    camera.SetDeviceVersion(NLX_MessageDevice::kApplication,
                            MakeVersion(2, 8, 0, L"2015/01/01 00:00:00"), false);
    peer->ScriptCommit({40});  // the commit never ends
    const std::string image = Image(NLX_KMFTID_RAM_DISK, "QzApp", std::string(300, 'c'),
                                    MakeVersion(2, 9, 0, L"2020/01/02 03:04:05"));
    auto buffer = std::make_unique<NLX_BufferRam>();
    uint32_t count = static_cast<uint32_t>(image.size());
    buffer->Write(image.data(), count);
    NLX_Message* install = nullptr;
    ASSERT_EQ(NLX_CreateDeviceMessage(&camera, NLX_MESSID_FILE_INSTALL, install), NLX_STATUS_OK);
    install->AppendRequestArgUInt(NLX_KMFTID_RAM_DISK);
    install->AppendRequestArgObject(buffer.release());
    install->AppendRequestArgUInt(0);
    host.AddChild(install);
    const uint64_t before = clock.MonotonicMicroseconds();
    ASSERT_EQ(install->RunAsync(0), NLX_STATUS_OK);
    ASSERT_TRUE(
        nlx_test::WaitUntil([&] { return log.Contains(L"Write file to Camera step 13"); }, 60000));
    ModelGet();
    log.ExpectErrors();
    install->Cancel();
    ASSERT_TRUE(WaitForEnd(NLX_MESSID_FILE_INSTALL));
    EXPECT_EQ(Ended(NLX_MESSID_FILE_INSTALL), NLX_STATUS_ABORT);
    ASSERT_TRUE(WaitForEnd(NLX_MESSID_KVX_PROPERTY_LIST_GET));
    EXPECT_EQ(Ended(NLX_MESSID_KVX_PROPERTY_LIST_GET), NLX_STATUS_OK);
    EXPECT_EQ(clock.MonotonicMicroseconds(), before);
}

TEST_F(PauseTest, AnotherCamerasReplyCompletesWhileAModeSetPauses) {
    // The first camera's device keeps its boot ID: the mode set pauses
    // after its first poll, and the clock stands still.
    peer->ScriptReboot(0, true, false);
    OtherCamera other;
    ASSERT_TRUE(other.started);

    NLX_Message* modeSet = Start(NLX_MESSID_KVX_MODE_SET, {NLX_Variant(3u), NLX_Variant(1u)});
    ASSERT_NE(modeSet, nullptr);
    ASSERT_TRUE(nlx_test::WaitUntil([&] { return log.Contains(L"Kvx Mode Set step 303"); }, 60000));
    ModelGet(&other.camera, &other.host);
    EXPECT_TRUE(nlx_test::WaitUntil([&] { return other.host.CompletionCount() > 0; }, 60000));
    EXPECT_FALSE(Ended(NLX_MESSID_KVX_MODE_SET).has_value());  // still in its pause
    log.ExpectErrors();
    modeSet->Cancel();
    EXPECT_TRUE(WaitForEnd(NLX_MESSID_KVX_MODE_SET));
    EXPECT_EQ(Ended(NLX_MESSID_KVX_MODE_SET), NLX_STATUS_ABORT);
}

// A camera of the maker's line: the position wait needs its axis records.
class PositionWaitPauseTest : public SequenceTestOn<NLX_CameraQuillarborII> {};

// The zoom stays short of its target: the wait pauses between its reads on
// the camera's delay queue, with the clock standing still.
TEST_F(PositionWaitPauseTest, AnotherCamerasReplyCompletesWhileTheWaitPauses) {
    peer->Store(NLX_KMGID_ZOOM, KvxValue::Int(500));
    OtherCamera other;
    ASSERT_TRUE(other.started);
    const uint64_t before = clock.MonotonicMicroseconds();
    NLX_Message* wait =
        Start(NLX_MESSID_POSITION_WAIT_COMPLETE,
              {NLX_Variant(uint32_t{NLX_AXIS_ZOOM}),
               NLX_Variant(uint32_t{NLX_STATUS_COM_READ_STATUS_NOT_READ}), NLX_Variant(1000u)});
    ASSERT_NE(wait, nullptr);
    ASSERT_TRUE(nlx_test::WaitUntil(
        [&] { return log.Contains(L"Cohu - Checking for zoom complete: 5.00 -> 10.00"); }, 60000));
    ModelGet(&other.camera, &other.host);
    EXPECT_TRUE(nlx_test::WaitUntil([&] { return other.host.CompletionCount() > 0; }, 60000));
    EXPECT_EQ(other.host.Completions()[0].status, NLX_STATUS_OK);
    EXPECT_FALSE(Ended(NLX_MESSID_POSITION_WAIT_COMPLETE).has_value());  // still in its pause
    wait->Cancel();
    ASSERT_TRUE(WaitForEnd(NLX_MESSID_POSITION_WAIT_COMPLETE));
    EXPECT_EQ(Ended(NLX_MESSID_POSITION_WAIT_COMPLETE), NLX_STATUS_ABORT);
    EXPECT_EQ(clock.MonotonicMicroseconds(), before);  // the pause was not waited out
    EXPECT_EQ(Kinds(), "G");
}

// The device answers the boot ID read and the reset, then never again.
TEST_F(PauseTest, AResetWhoseDeviceNeverComesBackEndsWithinItsWindow) {
    peer->ScriptReboot(0xFFFFFFFFu, false, false);
    // The clock moves while the device is silent or has answered (the
    // pauses follow the reset's Set too).
    nlx_test::ClockPump pump(clock, 100, [this] {
        const std::vector<KvxRequest> requests = peer->Requests();
        return nlx_test::ClockPump::Waited() && !requests.empty();
    });
    log.ExpectErrors();
    const uint64_t start = clock.MonotonicMicroseconds();
    Start(NLX_MESSID_RESET);
    ASSERT_TRUE(nlx_test::WaitUntil([&] { return log.Contains(L"RunReset step 6"); }, 60000));
    ModelGet();  // waits behind the reset
    ASSERT_TRUE(WaitForEnd(NLX_MESSID_RESET));
    EXPECT_EQ(Ended(NLX_MESSID_RESET), NLX_STATUS_TIME_OUT);
    EXPECT_LE((clock.MonotonicMicroseconds() - start) / 1000,
              uint64_t{NLX_MessageSequenceKvxReset::kSilenceWindowMs} + 40000);
    EXPECT_TRUE(log.Contains(L"RunReset - No answer from the device at '127.0.0.1:" +
                             std::to_wstring(peer->port) + L"'"));
    // The Get behind it runs (and finds the device silent).
    EXPECT_TRUE(WaitForEnd(NLX_MESSID_KVX_PROPERTY_LIST_GET));
}

}  // namespace kvx_test
