// The opening walk and the response handling against a scripted device.

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "camera/CameraWalkFixture.h"
#include "comms/peer/PeerProcess.h"
#include "core/WorkerThread.h"
#include "support/LogCapture.h"

namespace {

using nlx_test::CameraWalkTest;
using nlx_test::ScriptedDevice;

TEST_F(CameraWalkTest, OpensIdentificationFirstThenTheReadTableOneMessageAtATime) {
    ASSERT_EQ(camera->TryServicePendingSettings(), 0);
    ASSERT_TRUE(nlx_test::WaitUntil([&] { return callback.Has(6); }));
    EXPECT_EQ(Prefix(16), (std::vector<int32_t>{16, 17, 18, 230, 39, 42, 64, 247, 248, 253, 262,
                                                339, 340, 341, 100, 84}));
    EXPECT_EQ(ScriptedDevice::Instance().mostOutstanding.load(), 1);
    // Red and blue gains come in one read.
    const std::vector<int32_t> sent = ScriptedDevice::Instance().Sent();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), 249), 1);
    EXPECT_EQ(sent.back(), 332);
    EXPECT_EQ(callback.States(),
              (std::vector<std::pair<int32_t, NLX_Status>>{{2, 0}, {3, 0}, {6, 0}}));
    EXPECT_EQ(camera->GetSetting(NLX_CS_CameraPower).readState.load(), 0);
    EXPECT_EQ(camera->GetCameraParameters()->panRange.readState.load(), 0);
    EXPECT_EQ(camera->GetCameraParameters()->model.load(), 6);
    EXPECT_FALSE(camera->GetCameraParameters()->modelMustBeRead.load());
    ASSERT_TRUE(WaitForIdle());

    // Nothing left: another pass sends nothing and reports nothing again.
    const size_t count = sent.size();
    EXPECT_EQ(camera->TryServicePendingSettings(), 0);
    ASSERT_TRUE(WaitForIdle());
    EXPECT_EQ(ScriptedDevice::Instance().Sent().size(), count);
    EXPECT_EQ(callback.States().size(), 3u);
}

TEST_F(CameraWalkTest, AWriteMadeDuringTheOpeningGoesOutBeforeTheNextRead) {
    ScriptedDevice::Instance().holdId = 262;
    ASSERT_EQ(camera->TryServicePendingSettings(), 0);
    ASSERT_TRUE(WaitForHeld());
    NLX_CameraSettingRecord& power = camera->GetSetting(NLX_CS_CameraPower);
    power.pending = 1;
    power.writeState = NLX_STATUS_COM_WRITE_STATUS_NOT_WRITTEN;
    // The busy walk picks the mark up; the second pass sends nothing.
    EXPECT_EQ(camera->TryServicePendingSettings(), 0);
    EXPECT_EQ(ScriptedDevice::Instance().Sent().back(), 262);
    NLX_Message* held = ScriptedDevice::Instance().held;
    ScriptedDevice::Instance().held = nullptr;
    static_cast<nlx_test::ScriptedMessage*>(held)->Answer(NLX_STATUS_OK);
    ASSERT_TRUE(nlx_test::WaitUntil([&] { return callback.Has(6); }));
    EXPECT_EQ(IndexOf(173), IndexOf(262) + 1);
    EXPECT_EQ(IndexOf(339), IndexOf(173) + 1);
    EXPECT_EQ(power.writeState.load(), 0);
    EXPECT_EQ(ScriptedDevice::Instance().mostOutstanding.load(), 1);
}

TEST_F(CameraWalkTest, FailedReadsEndAtTheirErrorStateAndTheOpeningGoesOn) {
    log.ExpectErrors();
    // A time-out, a device error and a bad frame, each on its own reading.
    ScriptedDevice::Instance().failures = {{262, NLX_STATUS_TIME_OUT},
                                           {339, NLX_STATUS_COM_CAMERA_RETURNED_ERROR},
                                           {340, NLX_STATUS_COM_MESSAGE_BAD},
                                           {173, NLX_STATUS_TIME_OUT}};
    NLX_CameraSettingRecord& power = camera->GetSetting(NLX_CS_CameraPower);
    power.pending = 1;
    power.writeState = NLX_STATUS_COM_WRITE_STATUS_NOT_WRITTEN;
    ASSERT_EQ(camera->TryServicePendingSettings(), 0);
    ASSERT_TRUE(nlx_test::WaitUntil([&] { return callback.Has(6); }));
    ASSERT_TRUE(WaitForIdle());
    EXPECT_EQ(camera->GetSetting(NLX_CS_CameraType).readState.load(),
              NLX_STATUS_COM_READ_STATUS_READ_ERROR);
    EXPECT_EQ(camera->GetSetting(NLX_CS_VideoInterfaceVersion).readState.load(),
              NLX_STATUS_COM_READ_STATUS_READ_ERROR);
    EXPECT_EQ(camera->GetSetting(NLX_CS_CameraInterfaceVersion).readState.load(),
              NLX_STATUS_COM_READ_STATUS_READ_ERROR);
    EXPECT_EQ(power.writeState.load(), NLX_STATUS_COM_WRITE_STATUS_WRITE_ERROR);
    EXPECT_EQ(camera->GetSetting(NLX_CS_InternalCameraVersion).readState.load(), 0);
    EXPECT_EQ(camera->GetConsecutiveTimeouts(), 0);
    EXPECT_TRUE(log.Contains(L"Camera - Ignoring bad comm message"));
    EXPECT_EQ(ScriptedDevice::Instance().mostOutstanding.load(), 1);
}

TEST_F(CameraWalkTest, AModelGetThatTimesOutFailsTheOpenAndFreesTheWalk) {
    log.ExpectErrors();
    ScriptedDevice::Instance().failures = {{16, NLX_STATUS_TIME_OUT}};
    ASSERT_EQ(camera->TryServicePendingSettings(), 0);
    ASSERT_TRUE(nlx_test::WaitUntil([&] { return callback.Has(0); }));
    ASSERT_TRUE(WaitForIdle());
    EXPECT_EQ(callback.States(),
              (std::vector<std::pair<int32_t, NLX_Status>>{{0, NLX_STATUS_TIME_OUT}}));
    EXPECT_EQ(ScriptedDevice::Instance().Sent(), std::vector<int32_t>{16});
    EXPECT_TRUE(log.Contains(L"Open camera failed.    Check the camera connection and try again."));
    EXPECT_TRUE(log.Contains(L"Cam - Timeout on initial ModelGet; quick retry 5"));
    EXPECT_EQ(camera->GetConsecutiveTimeouts(), 1);

    // The next try opens.
    ScriptedDevice::Instance().failures.clear();
    ASSERT_EQ(camera->TryServicePendingSettings(), 0);
    ASSERT_TRUE(nlx_test::WaitUntil([&] { return callback.Has(6); }));
}

TEST_F(CameraWalkTest, AWriteOfTheOnScreenMenuGoesOutBeforeTheModelGet) {
    NLX_CameraSettingRecord& menu = camera->GetSetting(NLX_CS_OsdMenuState);
    menu.pending = 0;
    menu.writeState = NLX_STATUS_COM_WRITE_STATUS_NOT_WRITTEN;
    NLX_CameraSettingRecord& power = camera->GetSetting(NLX_CS_CameraPower);
    power.writeState = NLX_STATUS_COM_WRITE_STATUS_NOT_WRITTEN;
    ASSERT_EQ(camera->TryServicePendingSettings(), 0);
    ASSERT_TRUE(nlx_test::WaitUntil([&] { return callback.Has(6); }));
    EXPECT_EQ(Prefix(2), (std::vector<int32_t>{244, 16}));
    EXPECT_EQ(IndexOf(173), IndexOf(253) + 1);
}

// Holds the creation of one message until the test opens the gate: a
// setter's walk that has taken the semaphore and not yet sent.
struct CreationGate {
    std::mutex lock;
    std::condition_variable changed;
    int32_t id = -1;
    bool waiting = false;
    bool open = false;
    static CreationGate& Instance() {
        static CreationGate gate;
        return gate;
    }
};

NLX_Status CreateGatedMessage(int32_t messageId, NLX_Message*& out) {
    CreationGate& gate = CreationGate::Instance();
    std::unique_lock<std::mutex> hold(gate.lock);
    if (messageId == gate.id) {
        gate.waiting = true;
        gate.changed.notify_all();
        gate.changed.wait(hold, [&] { return gate.open; });
    }
    return nlx_test::CreateScriptedMessage(messageId, out);
}

TEST_F(CameraWalkTest, ADirectSendThatCompletesWhileASetterStartsTheWalkStartsNoSecondOne) {
    Open();
    ScriptedDevice& device = ScriptedDevice::Instance();
    device.holdId = 287;
    ASSERT_EQ(camera->SendMultiDropId(3), NLX_STATUS_OK);
    ASSERT_TRUE(WaitForHeld());
    auto* direct = static_cast<nlx_test::ScriptedMessage*>(std::exchange(device.held, nullptr));
    device.mostOutstanding = 0;

    // A setter marks two writes and its walk stops just before sending.
    CreationGate& gate = CreationGate::Instance();
    gate.id = 173;
    NLX_RegisterMessageCreator(NLX_CREATE_SIMULATOR, &CreateGatedMessage);
    camera->GetSetting(NLX_CS_CameraPower).pending = 1;
    camera->GetSetting(NLX_CS_CameraPower).writeState = NLX_STATUS_COM_WRITE_STATUS_NOT_WRITTEN;
    camera->GetSetting(NLX_CS_HeaterPower).pending = 1;
    camera->GetSetting(NLX_CS_HeaterPower).writeState = NLX_STATUS_COM_WRITE_STATUS_NOT_WRITTEN;
    device.holdId = 175;
    std::thread setter([&] { EXPECT_EQ(camera->TryServicePendingSettings(), NLX_STATUS_OK); });
    {
        std::unique_lock<std::mutex> hold(gate.lock);
        gate.changed.wait(hold, [&] { return gate.waiting; });
    }
    // The direct send's answer comes now: the walk is the setter's to run.
    direct->Answer(NLX_STATUS_OK);
    {
        std::lock_guard<std::mutex> hold(gate.lock);
        gate.open = true;
        gate.changed.notify_all();
    }
    setter.join();
    ASSERT_TRUE(nlx_test::WaitUntil([&] { return Sent(173) && Sent(175); }));
    EXPECT_EQ(device.mostOutstanding.load(), 1);
    EXPECT_EQ(device.Sent(), (std::vector<int32_t>{287, 173, 175}));
    NLX_RegisterMessageCreator(NLX_CREATE_SIMULATOR, &nlx_test::CreateScriptedMessage);
}

}  // namespace
