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
    void Reset(int32_t held) {
        std::lock_guard<std::mutex> hold(lock);
        id = held;
        waiting = false;
        open = false;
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
    auto* direct = static_cast<nlx_test::ScriptedMessage*>(device.held.exchange(nullptr));
    device.mostOutstanding = 0;

    // A setter marks two writes and its walk stops just before sending.
    CreationGate& gate = CreationGate::Instance();
    gate.Reset(173);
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

// Holds the thread that sends one message right after the send, before its
// walk returns: the message is answered and the walk goes on elsewhere.
struct SendGate {
    std::mutex lock;
    std::condition_variable changed;
    int32_t id = -1;
    bool sent = false;
    bool open = false;
    static SendGate& Instance() {
        static SendGate gate;
        return gate;
    }
    void Reset(int32_t held) {
        std::lock_guard<std::mutex> hold(lock);
        id = held;
        sent = false;
        open = false;
    }
};

class HeldSenderMessage : public nlx_test::ScriptedMessage {
  public:
    NLX_Status RunAsync(int32_t runToken) override {
        const NLX_Status status = ScriptedMessage::RunAsync(runToken);
        // The message may be answered and released from here on.
        SendGate& gate = SendGate::Instance();
        std::unique_lock<std::mutex> hold(gate.lock);
        gate.sent = true;
        gate.changed.notify_all();
        gate.changed.wait(hold, [&] { return gate.open; });
        return status;
    }
};

NLX_Status CreateHeldSenderMessage(int32_t messageId, NLX_Message*& out) {
    if (messageId == SendGate::Instance().id) {
        out = new HeldSenderMessage;
        return NLX_STATUS_OK;
    }
    return CreateGatedMessage(messageId, out);
}

// A setter's walk sends on its own thread and is still inside its pass when
// the worker answers and the walk goes on there; the setter's pass ends
// while the worker's pass builds its message. That message is the walk's:
// its answer carries the walk on to the third write.
TEST_F(CameraWalkTest, TheWalkGoesOnWhenTheSettersPassEndsDuringTheWorkersPass) {
    Open();
    SendGate& sendGate = SendGate::Instance();
    sendGate.Reset(173);
    CreationGate& creationGate = CreationGate::Instance();
    creationGate.Reset(175);
    NLX_RegisterMessageCreator(NLX_CREATE_SIMULATOR, &CreateHeldSenderMessage);
    for (NLX_eCameraSetting setting :
         {NLX_CS_CameraPower, NLX_CS_HeaterPower, NLX_CS_VideoOutput}) {
        camera->GetSetting(setting).pending = 1;
        camera->GetSetting(setting).writeState = NLX_STATUS_COM_WRITE_STATUS_NOT_WRITTEN;
    }
    std::thread setter([&] { EXPECT_EQ(camera->TryServicePendingSettings(), NLX_STATUS_OK); });
    {
        // The first write is out and its answer's pass waits to build the second.
        std::unique_lock<std::mutex> hold(creationGate.lock);
        creationGate.changed.wait(hold, [&] { return creationGate.waiting; });
    }
    {
        // The answer can reach the worker before the setter's send returns.
        std::unique_lock<std::mutex> hold(sendGate.lock);
        sendGate.changed.wait(hold, [&] { return sendGate.sent; });
        sendGate.open = true;
        sendGate.changed.notify_all();
    }
    setter.join();
    {
        std::lock_guard<std::mutex> hold(creationGate.lock);
        creationGate.open = true;
        creationGate.changed.notify_all();
    }
    EXPECT_TRUE(nlx_test::WaitUntil([&] { return Sent(177); }));
    EXPECT_TRUE(WaitForIdle());
    EXPECT_EQ(ScriptedDevice::Instance().Sent(), (std::vector<int32_t>{173, 175, 177}));
    EXPECT_EQ(camera->GetSetting(NLX_CS_VideoOutput).writeState.load(), 0);
    NLX_RegisterMessageCreator(NLX_CREATE_SIMULATOR, &nlx_test::CreateScriptedMessage);
    creationGate.Reset(-1);
    sendGate.Reset(-1);
}

}  // namespace
