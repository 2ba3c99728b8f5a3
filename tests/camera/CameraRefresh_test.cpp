// Refresh: what each mode reads again, the defaults of protocols that cannot
// report some ranges, and the full refresh of the open retry on a new baud
// rate.

#include <gtest/gtest.h>

#include "camera/CameraWalkFixture.h"
#include "deviceprops/DeviceProperties.h"

namespace {

using nlx_test::CameraWalkTest;
using nlx_test::ScriptedDevice;
using States = std::vector<std::pair<int32_t, NLX_Status>>;

// Checks what a camera refresh marks for reading, which states it reports and what the walk then
// sends. With CameraWalkTest the walk runs against a scripted device that records the message ids
// sent. RefreshDefaultsTest instead holds the setting semaphore, so a refresh stops after its
// marking and the stored defaults can be compared at leisure. The callback's states and the
// device's record of sent ids build up during a test, so tests that loop clear them before the
// next round.
constexpr int32_t kNotRead = NLX_STATUS_COM_READ_STATUS_NOT_READ;

// The modes run one after another on the same opened camera, so each row also shows that the mode
// before it left nothing pending.
TEST_F(CameraWalkTest, RefreshModesReadAgainWhatTheyMark) {
    struct Case {
        int32_t mode;
        int32_t first;  // the first message of the refresh
        std::vector<int32_t> read;
        std::vector<int32_t> notRead;
        States states;
    };
    // 174 camera power: device group; 217 internal temperature: sensors;
    // 71 zoom position: lens; 348 saved log options: device group.
    const Case cases[] = {
        {0, 17, {18, 71, 174, 217, 348}, {16}, {{4, 0}, {5, 0}}},
        {1, 16, {17, 18, 71, 174, 217, 348}, {}, {{4, 0}, {3, 0}, {5, 0}}},
        {2, 16, {17, 18, 71, 174, 217, 348}, {}, {{4, 0}, {5, 0}}},
        {3, 17, {217}, {16, 18, 71, 174, 348}, {{4, 0}, {5, 0}}},
        {4, 17, {}, {16, 18, 71, 174, 217, 348}, {{4, 0}, {5, 0}}},
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(camera->Refresh(c.mode), NLX_STATUS_OK);
        // State 5 is the last one in each expected list. Waiting for it and then for an idle walk
        // keeps the checks below from looking at a half-sent refresh.
        ASSERT_TRUE(nlx_test::WaitUntil([&] { return callback.Has(5); }));
        ASSERT_TRUE(WaitForIdle());
        EXPECT_EQ(Prefix(1), std::vector<int32_t>{c.first});
        for (int32_t id : c.read) EXPECT_TRUE(Sent(id)) << id;
        for (int32_t id : c.notRead) EXPECT_FALSE(Sent(id)) << id;
        // The whole list is compared in order, so a repeated or an extra state fails too. Mode 1
        // is the one row that expects state 3 between 4 and 5.
        EXPECT_EQ(callback.States(), c.states);
        EXPECT_FALSE(camera->IsRefreshPending());
        // A peak of 1 means that the walk waited for each answer before it sent the next message.
        EXPECT_EQ(ScriptedDevice::Instance().mostOutstanding.load(), 1);
        // Without this, ids sent for one mode would satisfy Sent, or break the notRead list, of
        // the next.
        ScriptedDevice::Instance().ClearSent();
        callback.Clear();
    }
}

TEST_F(CameraWalkTest, ARefreshWhileTheWalkIsBusyMarksAndReportsItsStart) {
    Open();
    // Wait(0) takes the semaphore without blocking. While the test holds it, the test plays the
    // part of the busy walk.
    ASSERT_EQ(camera->GetSettingSemaphore().Wait(0), NLX_STATUS_OK);
    EXPECT_EQ(camera->Refresh(3), NLX_STATUS_OK);
    EXPECT_EQ(callback.States(), (States{{4, 0}}));
    EXPECT_TRUE(ScriptedDevice::Instance().Sent().empty());
    // The mark is what remains of the refresh: nothing was sent, yet the reading is due for
    // whoever serves the settings next.
    EXPECT_EQ(camera->GetSetting(NLX_CS_InternalTemperature).readState.load(), kNotRead);
    // The busy walk serves the marks.
    ASSERT_EQ(camera->ServicePendingSettings(), NLX_STATUS_OK);
    ASSERT_TRUE(nlx_test::WaitUntil([&] { return callback.Has(5); }));
    EXPECT_TRUE(Sent(217));
}

// Refreshes with the walk held busy, so that nothing is sent.
class RefreshDefaultsTest : public nlx_test::LogTest {};

// Each row builds a fresh camera with known values, refreshes it with the walk held, and compares
// what the refresh stored by itself.
TEST_F(RefreshDefaultsTest, ProtocolsThatCannotReportRangesGetTheirDefaults) {
    struct Case {
        NLX_eMessageProtocol protocol;
        int32_t model;
        int32_t mode;
        int32_t opticalMax;      // -1: unchanged
        int32_t digitalMax;      // the digital maximum's value, -1: unchanged
        int32_t autoFocusState;  // -1: not checked
        int32_t propertiesRead;
        bool unknownModel;
    };
    const Case cases[] = {
        {NLX_PROTOCOL_PELCO_D, 8, 1, 3500, 100, 0, 1, false},
        {NLX_PROTOCOL_PELCO_D, 8, 3, 3500, -1, -1, 1, false},
        {NLX_PROTOCOL_COHU, 8, 2, 3500, 100, kNotRead, 1, false},
        {NLX_PROTOCOL_PELCO_P, 8, 0, 3500, 100, kNotRead, 1, false},
        {NLX_PROTOCOL_KVX_SD_INTERNAL, 1, 0, 2300, -1, -1, 1, false},
        {NLX_PROTOCOL_KVX_SD_INTERNAL, 2, 0, 3500, -1, -1, 1, false},
        {NLX_PROTOCOL_KVX_SD_INTERNAL, 11, 0, 2000, -1, -1, 1, false},
        {NLX_PROTOCOL_KVX_SD_INTERNAL, 5, 0, -1, -1, -1, 1, true},
        {NLX_PROTOCOL_KVX_CAN, 17, 0, -1, -1, -1, 1, false},
        {NLX_PROTOCOL_KVX_CAN, 5, 0, -1, -1, -1, 0, false},
        {NLX_PROTOCOL_NTCIP_IP, 5, 2, -1, -1, -1, 1, false},
        {NLX_PROTOCOL_SIMULATION, 5, 0, -1, -1, -1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "protocol " << c.protocol << " model " << c.model << " mode " << c.mode);
        nlx_test::WalkCamera camera(c.protocol);
        nlx_test::OpenStateCallback callback;
        camera.SetCallback(&callback);
        NLX_CameraParameters& p = *camera.GetCameraParameters();
        p.model = c.model;
        // Starting from false shows that modes 1 and 2 are what ask for the model again; after
        // modes 0 and 3 it must still be false.
        p.modelMustBeRead = false;
        // 1234 is a value that no row expects as a default, so finding it afterwards proves that
        // the optical maximum was left alone.
        p.zoomTeleMagnification = 1234;
        p.digitalZoomMaximumRange.Set(110, 400);
        ASSERT_EQ(camera.GetSettingSemaphore().Wait(0), NLX_STATUS_OK);
        if (c.unknownModel)
            log.ExpectErrors();
        EXPECT_EQ(camera.Refresh(c.mode), NLX_STATUS_OK);
        // State 5 cannot follow here, because the held walk does not get to finish the refresh.
        EXPECT_EQ(callback.States(), (States{{4, 0}}));
        EXPECT_EQ(p.zoomTeleMagnification.load(), c.opticalMax == -1 ? 1234 : c.opticalMax);
        if (c.digitalMax != -1) {
            EXPECT_EQ(p.digitalZoomMaximum.value.load(), c.digitalMax);
            // The default fills in the value but the reading stays due, so a value alone does not
            // tell that the device was asked.
            EXPECT_EQ(p.digitalZoomMaximum.readState.load(), kNotRead);
        }
        if (c.autoFocusState != -1) {
            EXPECT_EQ(p.autoFocus.readState.load(), c.autoFocusState);
            EXPECT_EQ(p.autoIris.readState.load(), c.autoFocusState);
        }
        // The internal camera is left out because its model 2 also ends at 3500 by another route.
        // The Pelco and Cohu rows remain.
        if (c.opticalMax == 3500 && c.protocol != NLX_PROTOCOL_KVX_SD_INTERNAL) {
            EXPECT_EQ(p.zoomRangeReadState.load(), 0);
            EXPECT_EQ(p.irCorrectionType.readState.load(), 0);
        }
        // The lower end of the range set above, 110, is queued as a write. This holds for the
        // unknown model 5 as well, whose optical maximum stays at 1234.
        if (c.protocol == NLX_PROTOCOL_KVX_SD_INTERNAL) {
            EXPECT_EQ(p.digitalZoomMaximum.pending.load(), 110);
            EXPECT_EQ(p.digitalZoomMaximum.writeState.load(),
                      NLX_STATUS_COM_WRITE_STATUS_NOT_WRITTEN);
        }
        // Compared with the flag in both directions: the message must be there for the unknown
        // model and absent in the other rows.
        EXPECT_EQ(
            log.Contains(L"Camera - Unknown model 5 while setting default internal camera ranges"),
            c.unknownModel);
        ASSERT_NE(camera.GetDeviceProperties(), nullptr);
        EXPECT_EQ(camera.GetDeviceProperties()->GetPropertiesRead(), c.propertiesRead);
        EXPECT_TRUE(camera.IsRefreshPending());
        EXPECT_TRUE(p.defaultsMustBeRead.load());
        // Mode 1 forgets the model, leaving -1, while mode 2 asks for it again but keeps the old
        // number until then.
        EXPECT_EQ(p.modelMustBeRead.load(), c.mode == 1 || c.mode == 2);
        EXPECT_EQ(p.model.load(), c.mode == 1 ? -1 : c.model);
        log.Clear();
    }
}

TEST_F(CameraWalkTest, OutOfOpenRetriesTheNextBaudRateGetsAFullRefresh) {
    log.ExpectErrors();
    camera->GetLinkParams()->AddBaudRate(9600);
    camera->GetLinkParams()->AddBaudRate(38400);
    // Model gets time out: quick retries first, then the open retries count
    // down; once they are spent, a failure that finds a next rate opens
    // again at once instead of reporting.
    ScriptedDevice& device = ScriptedDevice::Instance();
    int failuresReported = 0;
    bool refreshed = false;
    // The limit of 20 rounds ends the test if the refresh does not come; the assertion after the
    // loop then fails.
    for (int round = 0; round < 20 && !refreshed; ++round) {
        callback.Clear();
        device.holdId = 16;
        ASSERT_EQ(camera->TryServicePendingSettings(), 0);
        ASSERT_TRUE(WaitForHeld());
        auto* held = static_cast<nlx_test::ScriptedMessage*>(device.held.load());
        // Emptied before the answer is given, since the answer may let the next message be held at
        // once, and clearing afterwards could wipe that one out.
        device.held = nullptr;
        held->Answer(NLX_STATUS_TIME_OUT);
        ASSERT_TRUE(nlx_test::WaitUntil([&] { return callback.Has(0) || callback.Has(6); }));
        ASSERT_TRUE(WaitForIdle());
        // State 4 marks the start of a refresh. As the callback is cleared at the top of the
        // round, it can only stem from this round's failure.
        refreshed = callback.Has(4);
        if (!refreshed)
            ++failuresReported;
    }
    ASSERT_TRUE(refreshed);
    EXPECT_GE(failuresReported, 10);
    // These two checks look at the last round alone: it must have reported 6 and not the failure
    // state 0.
    EXPECT_FALSE(callback.Has(0));
    EXPECT_TRUE(callback.Has(6));
    // Starts at 0 so that the check below fails if no rate gets filled in.
    int32_t baud = 0;
    camera->GetLinkParams()->GetAddress().GetBaudRate(baud);
    EXPECT_NE(baud, 0);
}

}  // namespace
