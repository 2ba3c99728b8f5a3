// The message-id table: every message's failure ends the states its step
// marked, and the lists and pairs the walk sends fail as their rows say.

#include <gtest/gtest.h>

#include <atomic>
#include <set>

#include "camera/CameraMessages.h"
#include "camera/CameraWalkFixture.h"
#include "core/WorkerThread.h"

namespace {

using nlx_test::CameraWalkTest;
using nlx_test::ScriptedDevice;

constexpr int32_t kReading = NLX_STATUS_COM_READ_STATUS_IN_PROGRESS;
constexpr int32_t kReadError = NLX_STATUS_COM_READ_STATUS_READ_ERROR;
constexpr int32_t kWriting = NLX_STATUS_COM_WRITE_STATUS_IN_PROGRESS;
constexpr int32_t kWriteError = NLX_STATUS_COM_WRITE_STATUS_WRITE_ERROR;

TEST(CameraMessageTableTest, EveryIdHasOneRowAndEveryRowItsStates) {
    nlx_test::WalkCamera camera;
    std::set<int32_t> ids;
    for (const NLX_CameraMessageRow& row : NLX_GetAllCameraMessages()) {
        SCOPED_TRACE(row.id);
        EXPECT_TRUE(ids.insert(row.id).second) << "two rows";
        NLX_CameraMessageRow found;
        ASSERT_TRUE(NLX_FindCameraMessage(row.id, found));
        EXPECT_EQ(found.states, row.states);
        const bool stateless = row.kind == NLX_eCameraMessageKind::kCommand;
        EXPECT_EQ(NLX_CameraMessageStates(camera, row, 0).empty(), stateless);
    }
    NLX_CameraMessageRow none;
    EXPECT_FALSE(NLX_FindCameraMessage(12345, none));
}

// For each row: its states in progress as the walk leaves them, then the
// message completes with a time-out, a bad frame (301) or without a reply
// (not sent: the handler finds nothing to store). None stays in progress.
TEST_F(CameraWalkTest, EveryMessageFailureEndsTheStatesItsStepMarked) {
    log.ExpectErrors();
    Open();
    const NLX_Status failures[] = {NLX_STATUS_TIME_OUT, NLX_STATUS_COM_MESSAGE_BAD,
                                   NLX_STATUS_COM_MESSAGE_NOT_SENT};
    for (const NLX_CameraMessageRow& row : NLX_GetAllCameraMessages()) {
        for (NLX_Status failure : failures) {
            SCOPED_TRACE(testing::Message() << "message " << row.id << ", status " << failure);
            const std::vector<NLX_CameraMarkedState> states =
                NLX_CameraMessageStates(*camera, row, 1);
            for (const NLX_CameraMarkedState& marked : states)
                *marked.state = marked.write ? kWriting : kReading;
            auto* message = new nlx_test::ScriptedMessage;
            message->SetMessageId(row.id);
            message->AppendRequestArgUInt(1);
            message->SetStatus(failure);
            ASSERT_EQ(camera->AddChild(message), NLX_STATUS_OK);
            camera->OnChildComplete(message);
            for (const NLX_CameraMarkedState& marked : states)
                EXPECT_NE(marked.state->load(), marked.write ? kWriting : kReading);
            ASSERT_TRUE(WaitForIdle());
        }
    }
}

// The lists and pairs whose failure used to stay in progress, through the
// walk that marks them.
TEST_F(CameraWalkTest, ListAndPairMessagesThatTimeOutEndInTheirErrorState) {
    log.ExpectErrors();
    Open();
    ScriptedDevice& device = ScriptedDevice::Instance();
    device.failures = {{NLX_MESSID_PRESET_SAVE, NLX_STATUS_TIME_OUT},
                       {NLX_MESSID_WHITE_BALANCE_GAIN_SET, NLX_STATUS_TIME_OUT},
                       {NLX_MESSID_TOUR_SET, NLX_STATUS_TIME_OUT},
                       {NLX_MESSID_ID_LINE_TEXT_SET, NLX_STATUS_COM_MESSAGE_BAD},
                       {NLX_MESSID_WHITE_BALANCE_GAINS_GET, NLX_STATUS_TIME_OUT}};
    ASSERT_EQ(camera->SavePreset(2), NLX_STATUS_OK);
    ASSERT_TRUE(WaitForIdle());
    EXPECT_EQ(camera->GetPresets().entries[2].saveWriteState.load(), kWriteError);

    ASSERT_EQ(camera->SetWhiteBalanceGain(0, 40), NLX_STATUS_OK);
    ASSERT_TRUE(WaitForIdle());
    EXPECT_EQ(camera->GetRedGain().writeState.load(), kWriteError);

    const NLX_CameraTourEntry entries[] = {{1, 5}, {2, 5}};
    ASSERT_EQ(camera->SetTour(3, 2, entries), NLX_STATUS_OK);
    ASSERT_TRUE(WaitForIdle());
    EXPECT_EQ(camera->GetTours().entries[3].writeState.load(), kWriteError);

    camera->GetIdLines().count.value = 5;
    ASSERT_EQ(camera->SetIdLineText(1, L"north gate"), NLX_STATUS_OK);
    ASSERT_TRUE(WaitForIdle());
    EXPECT_EQ(camera->GetIdLines().entries[1].textWriteState.load(), kWriteError);

    // One read fills both gains; the pair the walk marked fails, the white
    // balance mode keeps its reading.
    const int32_t modeState = camera->GetSetting(NLX_CS_WhiteBalanceMode).readState.load();
    camera->GetRedGain().readState = NLX_STATUS_COM_READ_STATUS_NOT_READ;
    ASSERT_EQ(camera->TryServicePendingSettings(), NLX_STATUS_OK);
    ASSERT_TRUE(WaitForIdle());
    EXPECT_TRUE(Sent(NLX_MESSID_WHITE_BALANCE_GAINS_GET));
    EXPECT_EQ(camera->GetRedGain().readState.load(), kReadError);
    EXPECT_EQ(camera->GetSetting(NLX_CS_WhiteBalanceMode).readState.load(), modeState);
}

// A tour start or a zone command whose send cannot start is kept for the
// next pass.
std::atomic<int32_t> g_refusedId{-1};

NLX_Status CreateRefusing(int32_t id, NLX_Message*& out) {
    if (id == g_refusedId.load())
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    return nlx_test::CreateScriptedMessage(id, out);
}

TEST_F(CameraWalkTest, ARequestWhoseSendCannotStartIsKept) {
    log.ExpectErrors();
    Open();
    NLX_RegisterMessageCreator(NLX_CREATE_SIMULATOR, &CreateRefusing);
    NLX_CameraTour& tour = camera->GetTours().entries[2];
    NLX_CameraZone& zone = camera->GetZones().entries[4];
    for (int32_t refused : {NLX_MESSID_TOUR_START, NLX_MESSID_ZONE_DELETE}) {
        SCOPED_TRACE(refused);
        g_refusedId = refused;
        tour.startRequested = 1;
        camera->GetTours().operationsPending = 1;
        zone.deleteRequest = 1;
        camera->GetZones().operationsPending = 1;
        camera->TryServicePendingSettings();
        ASSERT_TRUE(WaitForIdle());
        EXPECT_EQ(
            (refused == NLX_MESSID_TOUR_START ? tour.startRequested : zone.deleteRequest).load(),
            1);
        // Once the device takes it, it goes out.
        g_refusedId = -1;
        ScriptedDevice::Instance().ClearSent();
        camera->TryServicePendingSettings();
        ASSERT_TRUE(nlx_test::WaitUntil([&] { return Sent(refused); }));
        ASSERT_TRUE(WaitForIdle());
        EXPECT_EQ(tour.startRequested.load(), 0);
        EXPECT_EQ(zone.deleteRequest.load(), 0);
    }
    NLX_RegisterMessageCreator(NLX_CREATE_SIMULATOR, &nlx_test::CreateScriptedMessage);
}

}  // namespace
