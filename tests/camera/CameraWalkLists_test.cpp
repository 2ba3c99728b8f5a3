// The walk's queue, pair, group and list steps, and the replies that do
// more than store one value, against the scripted device.

#include <gtest/gtest.h>

#include <functional>

#include "camera/CameraWalkFixture.h"
#include "comms/peer/FrameProtocol.h"
#include "support/CreatorStandIn.h"

namespace {

using nlx_test::CameraWalkTest;
using nlx_test::ScriptedDevice;

// A read state of kNotRead asks the walk for a read; kDelayed holds that read back until
// CompleteDelayedRead is called for the same state.
constexpr int32_t kNotRead = NLX_STATUS_COM_READ_STATUS_NOT_READ;
constexpr int32_t kDelayed = NLX_STATUS_COM_READ_STATUS_DELAYED;

// The progress object is registered by pointer, so it has to outlive the message's last report.
NLX_Message* MakeMessage(NLX_Camera& camera, int32_t id,
                         nlx_test::LastProgress* progress = nullptr) {
    NLX_Message* message = nullptr;
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and can't be
    // used in a function that returns one.
    EXPECT_EQ(NLX_CreateDeviceMessage(&camera, id, message), NLX_STATUS_OK);
    if (progress != nullptr)
        message->SetCallback(progress, nullptr, 0, 0, false);
    return message;
}

TEST_F(CameraWalkTest, AQueuedMessageGoesOutBeforeAnySettingAndAReplacementAbortsTheWaitingOnes) {
    // Holding the reply to 16, the first message of the walk, keeps the walk busy, so the messages
    // queued below stay in the queue.
    ScriptedDevice::Instance().holdId = 16;
    ASSERT_EQ(camera->TryServicePendingSettings(), 0);
    ASSERT_TRUE(WaitForHeld());
    nlx_test::LastProgress first, second;
    EXPECT_EQ(camera->QueueMessage(MakeMessage(*camera, 227, &first)), NLX_STATUS_OK);
    EXPECT_EQ(camera->QueueMessage(MakeMessage(*camera, 233, &second)), NLX_STATUS_OK);
    EXPECT_EQ(camera->GetQueuedMessageCount(), 2u);
    // The relay's replacement drops what still waits.
    EXPECT_EQ(camera->QueueMessage(MakeMessage(*camera, 8202), true), NLX_STATUS_OK);
    EXPECT_EQ(camera->GetQueuedMessageCount(), 1u);
    // A dropped message still reports an end, status abort at 100 percent, so whoever follows its
    // progress is not left waiting.
    EXPECT_EQ(first.status.load(), NLX_STATUS_ABORT);
    EXPECT_EQ(first.percent.load(), 100);
    EXPECT_EQ(second.status.load(), NLX_STATUS_ABORT);

    NLX_Message* held = ScriptedDevice::Instance().held;
    // Cleared before the answer, because TearDown answers whatever is still recorded as held.
    ScriptedDevice::Instance().held = nullptr;
    static_cast<nlx_test::ScriptedMessage*>(held)->Answer(NLX_STATUS_OK);
    ASSERT_TRUE(nlx_test::WaitUntil([&] { return callback.Has(6); }));
    // The queued 8202 goes out between the first and the second setting of the walk, as soon as
    // the held reply is in.
    EXPECT_EQ(Prefix(3), (std::vector<int32_t>{16, 8202, 17}));
    EXPECT_FALSE(Sent(227));
    EXPECT_EQ(camera->GetQueuedMessageCount(), 0u);
    EXPECT_EQ(ScriptedDevice::Instance().mostOutstanding.load(), 1);
}

TEST_F(CameraWalkTest, RedAndBlueGainsGoOutAsTwoPairsRedFirst) {
    Open();
    camera->SetFeature(20, true);
    ASSERT_EQ(camera->SetWhiteBalanceGain(4, 77), NLX_STATUS_OK);
    ASSERT_TRUE(WaitForIdle());
    const std::vector<int32_t> sent = ScriptedDevice::Instance().Sent();
    // One call marks both gains, so 250 goes out twice. After that each pair is back at write
    // state 0 and type -1, with nothing left to send.
    ASSERT_EQ(std::count(sent.begin(), sent.end(), 250), 2);
    EXPECT_EQ(ScriptedDevice::Instance().ArgsOf(250), (std::vector<int32_t>{4, 77}));
    for (auto* pair : {&camera->GetRedGain(), &camera->GetBlueGain()}) {
        EXPECT_EQ(pair->writeState.load(), 0);
        EXPECT_EQ(pair->type.load(), -1);
    }
    // The gains are read again after the write settles; one read of 249
    // fills both.
    ASSERT_TRUE(WaitWhileTimePasses([&] { return Sent(249); }));
    // Counting starts once the walk is idle, so that a separate second read for the other gain
    // would show up here.
    ASSERT_TRUE(WaitForIdle());
    const std::vector<int32_t> later = ScriptedDevice::Instance().Sent();
    EXPECT_EQ(std::count(later.begin(), later.end(), 249), 1);
}

TEST_F(CameraWalkTest, ADelayedDiagnosticsListWaitsForItsDelayedRead) {
    // Set before Open, so that the opening walk already finds the list delayed.
    camera->GetDiagnosticsListReadState() = kDelayed;
    Open();
    EXPECT_FALSE(Sent(347));
    // No call to service the settings follows: completing the delayed read is enough to start the
    // walk. Open emptied the sent list, so 347 has to be the single entry in it.
    EXPECT_EQ(camera->CompleteDelayedRead(&camera->GetDiagnosticsListReadState(), false),
              NLX_STATUS_OK);
    ASSERT_TRUE(WaitForIdle());
    EXPECT_EQ(ScriptedDevice::Instance().Sent(), std::vector<int32_t>{347});
    EXPECT_EQ(camera->GetDiagnosticsListReadState().load(), 0);
}

TEST_F(CameraWalkTest, DelayedPresetNamesWaitForTheirDelayedRead) {
    Open();
    NLX_CameraPresetTable& presets = camera->GetPresets();
    // Two levels decide about a name: the entry says which preset needs a read, and the state of
    // the whole table says whether names may be read now. With the table delayed, the marked entry
    // 3 has to wait.
    presets.entries[3].nameReadState = NLX_STATUS_COM_READ_STATUS_NOT_READ;
    presets.namesReadState = kDelayed;
    camera->TryServicePendingSettings();
    ASSERT_TRUE(WaitForIdle());
    EXPECT_FALSE(Sent(NLX_MESSID_PRESET_NAME_GET));
    EXPECT_EQ(camera->CompleteDelayedRead(&presets.namesReadState, false), NLX_STATUS_OK);
    ASSERT_TRUE(WaitForIdle());
    // The argument is the index of the marked entry; the other presets are not asked for.
    EXPECT_EQ(ScriptedDevice::Instance().ArgsOf(NLX_MESSID_PRESET_NAME_GET),
              std::vector<int32_t>{3});
}

TEST_F(CameraWalkTest, AWaitingAxisAsksForThePositionWaitBeforeItsRead) {
    Open();
    NLX_CameraAxis& pan = camera->GetCameraParameters()->GetAxis(NLX_CameraParameters::kPan);
    NLX_CameraAxis& zoom = camera->GetCameraParameters()->GetAxis(NLX_CameraParameters::kZoom);
    // Both axes need a read and also wait for a position, which puts the wait message 113 ahead of
    // the reads 37 and 71.
    for (NLX_CameraAxis* axis : {&pan, &zoom}) {
        axis->readState = kNotRead;
        axis->waitForPosition = 1;
    }
    pan.waitTarget = 1234;
    zoom.waitTarget = 50;
    ASSERT_EQ(camera->TryServicePendingSettings(), 0);
    // The ordinary reads follow once the wait has settled.
    ASSERT_TRUE(WaitWhileTimePasses([&] { return Sent(37) && Sent(71); }));
    ASSERT_TRUE(WaitForIdle());
    EXPECT_EQ(Prefix(1), (std::vector<int32_t>{113}));
    // One message covers both axes with three arguments each: axis, read state and target. Pan
    // gives 0, kNotRead, 1234 and zoom gives 2, kNotRead, 50.
    EXPECT_EQ(ScriptedDevice::Instance().ArgsOf(113),
              (std::vector<int32_t>{0, kNotRead, 1234, 2, kNotRead, 50}));
    // The flag and the target are cleared once the wait is over; a flag left set would ask for the
    // wait again before the next read.
    EXPECT_EQ(pan.waitForPosition.load(), 0);
    EXPECT_EQ(pan.waitTarget.load(), 0);
}

TEST_F(CameraWalkTest, ListOperationsGoOutInTheirOrderWithTheirArguments) {
    Open();
    camera->GetSettingsPresets().count = 4;
    // Marked while the walk is busy, sent in the walk's own order.
    ASSERT_EQ(camera->GetSettingSemaphore().Wait(0), NLX_STATUS_OK);
    ASSERT_EQ(camera->SetZoneName(4, L"Gate"), NLX_STATUS_OK);
    ASSERT_EQ(camera->DeleteZone(3), NLX_STATUS_OK);
    ASSERT_EQ(camera->StartTour(2), NLX_STATUS_OK);
    ASSERT_EQ(camera->SaveCameraPreset(1), NLX_STATUS_OK);
    ASSERT_EQ(camera->RecallCameraPreset(3), NLX_STATUS_OK);
    ASSERT_EQ(camera->SetIdLineDisplayAtTop(1), NLX_STATUS_OK);
    EXPECT_TRUE(ScriptedDevice::Instance().Sent().empty());
    // Called directly, since the test already holds the semaphore that the walk needs. The walk
    // gives it back at its end, which is what WaitForIdle looks for.
    ASSERT_EQ(camera->ServicePendingSettings(), NLX_STATUS_OK);
    ASSERT_TRUE(WaitForIdle());
    ScriptedDevice& device = ScriptedDevice::Instance();
    // Writes (camera presets, ID line group) before reads; tours before zones.
    for (int32_t id : {278, 279, 198, 146, 160, 165}) EXPECT_TRUE(Sent(id)) << id;
    // IndexOf gives the size of the list for an id that was not sent, so a missing later message
    // would still pass these comparisons. The loop above rules that out first.
    EXPECT_LT(IndexOf(278), IndexOf(279));
    EXPECT_LT(IndexOf(279), IndexOf(198));
    EXPECT_LT(IndexOf(198), IndexOf(146));
    EXPECT_LT(IndexOf(146), IndexOf(160));
    EXPECT_LT(IndexOf(160), IndexOf(165));
    EXPECT_EQ(device.ArgsOf(278), std::vector<int32_t>{1});
    EXPECT_EQ(device.ArgsOf(279), std::vector<int32_t>{3});
    EXPECT_EQ(device.ArgsOf(198), std::vector<int32_t>{1});
    EXPECT_EQ(device.ArgsOf(146), std::vector<int32_t>{2});
    EXPECT_EQ(device.ArgsOf(160), std::vector<int32_t>{3});
    EXPECT_EQ(device.ArgsOf(165), std::vector<int32_t>{4});
    EXPECT_EQ(device.TextOf(165), L"Gate");
    // Entry states and the pending marks of the lists must both return to 0, or a later walk would
    // find work again.
    EXPECT_EQ(camera->GetZones().entries[4].nameWriteState.load(), 0);
    EXPECT_EQ(camera->GetSettingsPresets().entries[1].saveWriteState.load(), 0);
    EXPECT_EQ(camera->GetZones().operationsPending.load(), 0);
    EXPECT_EQ(camera->GetTours().operationsPending.load(), 0);
    EXPECT_EQ(camera->GetSettingsPresets().groupWriteState.load(), 0);
}

TEST_F(CameraWalkTest, APositionListThatKeepsTimingOutIsSentTenTimesThenGivenUp) {
    log.ExpectErrors();
    Open();
    // Set after Open, so the opening is not disturbed. The failure stays in place, so each attempt
    // at 112 times out.
    ScriptedDevice::Instance().failures = {{112, NLX_STATUS_TIME_OUT}};
    ASSERT_EQ(camera->SetAxisCommand(NLX_CameraParameters::kPan, 4, 100, 0), NLX_STATUS_OK);
    // The pan read 37 follows when the walk has given up on 112, so its appearance marks the end
    // of the attempts.
    ASSERT_TRUE(nlx_test::WaitUntil([&] { return Sent(37); }));
    ASSERT_TRUE(WaitForIdle());
    const std::vector<int32_t> sent = ScriptedDevice::Instance().Sent();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), 112), 10);
    EXPECT_TRUE(log.Contains(L"SendPositionList failed - attempt 2 / 10"));
    EXPECT_TRUE(log.Contains(L"SendPositionList failed - attempt 10 / 10"));
    EXPECT_FALSE(log.Contains(L"attempt 11 / 10"));
    NLX_CameraAxis& pan = camera->GetCameraParameters()->GetAxis(NLX_CameraParameters::kPan);
    // The write state keeps the timeout as the result, while the command is cleared so that the
    // move is not sent once more.
    EXPECT_EQ(pan.writeState.load(), NLX_STATUS_TIME_OUT);
    EXPECT_EQ(pan.command.load(), 0);
    // The positions are read again, and a good reply clears the count.
    EXPECT_EQ(camera->GetConsecutiveTimeouts(), 0);
}

TEST_F(CameraWalkTest, WithoutResponsesAReplyChangesNothing) {
    Open();
    // Switched off after Open, because the opening depends on the replies being processed.
    camera->GetCommParams()->SetResponsesEnabled(false);
    NLX_CameraSettingRecord& power = camera->GetSetting(NLX_CS_CameraPower);
    const int32_t before = power.value.load();
    ASSERT_EQ(camera->SetCameraPower(1), NLX_STATUS_OK);
    ASSERT_TRUE(WaitForIdle());
    EXPECT_TRUE(Sent(173));
    EXPECT_TRUE(log.Contains(L"Camera - Not processing empty response message"));
    EXPECT_EQ(power.value.load(), before);
}

TEST_F(CameraWalkTest, ZoneNameRepliesAreMatchedByIndex) {
    Open();
    // A reply for another zone than the one asked for is a read error.
    camera->GetZones().entries[5].nameReadState = kNotRead;
    // Both marks are needed: this one brings the walk to the zone names, and the entry's own state
    // picks zone 5. Without a marked entry the step would have nothing to send.
    camera->GetZones().namesReadState = kNotRead;
    ScriptedDevice::Instance().holdId = 166;
    ASSERT_EQ(camera->TryServicePendingSettings(), 0);
    ASSERT_TRUE(WaitForHeld());
    auto* held = static_cast<nlx_test::ScriptedMessage*>(ScriptedDevice::Instance().held.load());
    ScriptedDevice::Instance().held = nullptr;
    log.ExpectErrors();
    // The reply is filled in by hand to carry index 9 where 5 was asked for. Index, text and
    // status have to be in place before NotifyParent hands the message to the camera.
    held->AppendResponseUInt(9);
    held->AppendResponseString(L"Other");
    held->SetStatus(NLX_STATUS_OK);
    // Answer is bypassed here, so the device's count of open messages is lowered by hand, and
    // before the notification, which can lead to the next message being sent.
    --ScriptedDevice::Instance().outstanding;
    held->NotifyParent();
    ASSERT_TRUE(WaitForIdle());
    EXPECT_TRUE(log.Contains(L"Send index does not match receive index: send 5 / recv 9"));
    EXPECT_TRUE(log.Contains(L"Camera - Timeout or invalid response was ignored"));
    std::wstring name;
    // The accessor answers the entry's read state beside its name.
    EXPECT_EQ(camera->GetZoneName(5, name), NLX_STATUS_COM_READ_STATUS_READ_ERROR);
    // The text "Other" from the mismatched reply is not stored under zone 5.
    EXPECT_EQ(name, L"Read Error");
    EXPECT_EQ(camera->GetZones().entries[5].nameReadState.load(),
              NLX_STATUS_COM_READ_STATUS_READ_ERROR);
}

NLX_Variant Text(const wchar_t* text) {
    NLX_Variant value;
    value.SetUnicodeString(text);
    return value;
}

TEST_F(CameraWalkTest, RepliesStoreTheirValuesAndNotifyTheirCodes) {
    // A row holds the message to send, the values the device replies with, the change code to
    // expect and a check of what was stored.
    struct Case {
        int32_t id;
        std::vector<NLX_Variant> reply;
        int32_t code;
        std::function<void(NLX_Camera&)> check;
    };
    const Case cases[] = {
        {73,
         {NLX_Variant(250)},
         3,
         [](NLX_Camera& c) {
             EXPECT_EQ(c.GetCameraParameters()->digitalZoomMaximum.value.load(), 250);
             EXPECT_EQ(c.GetCameraParameters()->digitalZoomMaximum.readState.load(), 0);
         }},
        {277,
         {NLX_Variant(7)},
         51,
         [](NLX_Camera& c) { EXPECT_EQ(c.GetSettingsPresets().count.load(), 7); }},
        {41,
         {NLX_Variant(100), NLX_Variant(200)},
         10,
         [](NLX_Camera& c) {
             EXPECT_EQ(c.GetCameraParameters()->GetAxis(NLX_CameraParameters::kPan).position.load(),
                       100);
             EXPECT_EQ(
                 c.GetCameraParameters()->GetAxis(NLX_CameraParameters::kTilt).position.load(),
                 200);
         }},
        {226,
         {Text(L"2026/12/22 01:02:03")},
         34,
         [](NLX_Camera& c) { EXPECT_EQ(c.GetSetting(NLX_CS_DeviceTime).readState.load(), 0); }},
        {249,
         {NLX_Variant(12), NLX_Variant(34)},
         16,
         [](NLX_Camera& c) {
             EXPECT_EQ(c.GetRedGain().readValue.load(), 12);
             EXPECT_EQ(c.GetBlueGain().readValue.load(), 34);
         }},
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Codes from the previous row must not count for this one.
        callback.Clear();
        ScriptedDevice::Instance().replies[c.id] = c.reply;
        ASSERT_EQ(camera->QueueMessage(MakeMessage(*camera, c.id)), NLX_STATUS_OK);
        ASSERT_TRUE(WaitForIdle());
        // At least one, as a reply may report its code more than once.
        EXPECT_GE(callback.Count(c.code), 1);
        c.check(*camera);
    }
}

TEST_F(CameraWalkTest, AnAnalyticsUnitThatIsNotReadyIsOnlyAskedWhetherItIs) {
    // The analytics replies other than the defaults come with the compound
    // replies; here only what is sent counts.
    log.ExpectErrors();
    // The fixture registers the scripted creator for simulator messages; the two analytics kinds
    // have creators of their own and need it as well.
    const nlx_test::CreatorStandIn scripted(
        {NLX_CREATE_ANALYTICS_VIA, NLX_CREATE_SEQUENCE_ANALYTICS_VIA},
        &nlx_test::CreateScriptedMessage);
    camera->GiveFeature(88);
    camera->GetSetting(NLX_CS_CameraType).value = 0;  // as the device reports: no new features
    // Started by hand instead of through Open, which would clear the list of sent messages that
    // the checks below rely on.
    ASSERT_EQ(camera->TryServicePendingSettings(), 0);
    ASSERT_TRUE(nlx_test::WaitUntil([&] { return callback.Has(6); }));
    ASSERT_TRUE(WaitForIdle());
    EXPECT_TRUE(Sent(362));
    EXPECT_TRUE(Sent(371));
    EXPECT_EQ(ScriptedDevice::Instance().ArgsOf(371), std::vector<int32_t>{1000});
    for (int32_t id : {363, 367, 369}) EXPECT_FALSE(Sent(id)) << id;
}

TEST_F(CameraWalkTest, AListStepWithNothingToSendEndsTheWalkAndTheRefresh) {
    Open();
    log.ExpectErrors();
    // Holding the semaphore keeps the refresh pending until the walk is run by hand below, with
    // the states prepared in between.
    ASSERT_EQ(camera->GetSettingSemaphore().Wait(0), NLX_STATUS_OK);
    ASSERT_EQ(camera->Refresh(4), NLX_STATUS_OK);
    camera->GetCameraParameters()->defaultsMustBeRead = false;
    // The zone list asks for a read that no zone needs.
    camera->GetZones().namesReadState = kNotRead;
    EXPECT_EQ(camera->ServicePendingSettings(), NLX_STATUS_INVALID_CALL);
    EXPECT_TRUE(log.Contains(L"Camera - Discarding empty ZoneRead message"));
    // The failed step has to free the semaphore and drop the refresh; otherwise no later walk
    // could start and the refresh would stay pending.
    EXPECT_EQ(camera->GetSettingSemaphore().GetCount(), 1);
    EXPECT_FALSE(camera->IsRefreshPending());
    // State 5 ends the refresh and carries the status that stopped it.
    EXPECT_EQ(callback.States().back(),
              (std::pair<int32_t, NLX_Status>{5, NLX_STATUS_INVALID_CALL}));
}

TEST_F(CameraWalkTest, AMessageThatWasNotSentFailsTheOpenButIsProcessedAfterIt) {
    log.ExpectErrors();
    // 16 is the first message of the opening, so its failure is reported as state 0 before
    // anything else.
    ScriptedDevice::Instance().failures = {{16, NLX_STATUS_COM_MESSAGE_NOT_SENT}};
    ASSERT_EQ(camera->TryServicePendingSettings(), 0);
    ASSERT_TRUE(nlx_test::WaitUntil([&] { return callback.Has(0); }));
    ASSERT_TRUE(WaitForIdle());
    EXPECT_EQ(callback.States().front(),
              (std::pair<int32_t, NLX_Status>{0, NLX_STATUS_COM_MESSAGE_NOT_SENT}));

    // The assignment replaces the whole table: 16 now succeeds and 174 fails. The second opening
    // still reaches state 6, so this failure doesn't stop it.
    ScriptedDevice::Instance().failures = {{174, NLX_STATUS_COM_MESSAGE_NOT_SENT}};
    Open();
    EXPECT_TRUE(log.Contains(L"Ignoring message 174 (0xAE) that was not sent."));
    // Processed: a reply without its value is a read error, not a reading.
    EXPECT_EQ(camera->GetSetting(NLX_CS_CameraPower).readState.load(),
              NLX_STATUS_COM_READ_STATUS_READ_ERROR);
}

TEST_F(CameraWalkTest, AFailedResetDuringARebootStartsAFullRefresh) {
    Open();
    camera->SetRebootInProgress(true);
    // The reset message itself times out while the reboot flag is set, and this is what starts the
    // refresh.
    ScriptedDevice::Instance().failures = {{229, NLX_STATUS_TIME_OUT}};
    ASSERT_EQ(camera->QueueMessage(MakeMessage(*camera, 229)), NLX_STATUS_OK);
    ASSERT_TRUE(nlx_test::WaitUntil([&] { return callback.Has(5); }));
    ASSERT_TRUE(WaitForIdle());
    EXPECT_TRUE(log.Contains(L"Reset mainboard returned status of NLX_STATUS_TIME_OUT"));
    // The refresh begins with state 4 and ends with the 5 awaited above. Seeing 16 again shows
    // that the walk started over from its first message.
    EXPECT_EQ(callback.States().front(), (std::pair<int32_t, NLX_Status>{4, 0}));
    EXPECT_TRUE(Sent(16));
    // The timeout of the reset must not remain in the count after the good replies of the refresh.
    EXPECT_EQ(camera->GetConsecutiveTimeouts(), 0);
}

}  // namespace
