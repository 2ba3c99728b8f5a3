// A camera opens against the simulator over loopback UDP through the real
// transport: identification first, then the read table, one request at a
// time, and the end of the reading reported once.

#include <gtest/gtest.h>

#include <algorithm>

#include "camera/CameraWalkTestSupport.h"
#include "camera/peer/SimulatorLink.h"
#include "comms/peer/PeerProcess.h"
#include "core/WorkerThread.h"
#include "support/LogCapture.h"

namespace {

// The peer is declared first: its port is needed in SetUp, and it is destroyed after the callback
// and the camera. Each test starts connected but with nothing requested yet;
// TryServicePendingSettings starts the reading.
class CameraOpenTest : public nlx_test::LogTest {
  protected:
    void SetUp() override {
        NLX_RegisterMessageCreator(NLX_CREATE_SIMULATOR, &nlx_test::CreateLinkSimMessage);
        camera = std::make_unique<nlx_test::LinkedCamera>();
        // The model the simulator reports: its reply resets nothing.
        camera->GetCameraParameters()->model = 8;
        nlx_test::MarkCompoundListsRead(*camera);
        camera->SetCallback(&callback);
        // Counting is tied to this camera before it connects, so mostOutstanding covers the
        // opening from its first request.
        nlx_test::LinkCounters::Instance().Reset(camera.get());
        NLX_Address address;
        address.Parse((L"127.0.0.1:" + std::to_wstring(peer.port)).c_str());
        address.SetTransport(NLX_TRANSPORT_UDP);
        ASSERT_EQ(camera->Connect(address), NLX_STATUS_OK);
    }
    void TearDown() override {
        // SetUp creates the camera before its first ASSERT, so the pointer is set here even if the
        // connection failed. The counters let go of the camera only after it is destroyed, and the
        // creator is removed last.
        nlx_test::WaitUntil([&] { return camera->GetSettingSemaphore().GetCount() == 1; });
        camera->Shutdown();
        camera.reset();
        nlx_test::LinkCounters::Instance().Reset(nullptr);
        NLX_RegisterMessageCreator(NLX_CREATE_SIMULATOR, nullptr);
    }

    nlx_test::SimulatorPeer peer;
    nlx_test::OpenStateCallback callback;
    std::unique_ptr<nlx_test::LinkedCamera> camera;
};

// The full opening: the lists are read too.
TEST_F(CameraOpenTest, ReadsIdentificationThenTheReadTableOneRequestAtATime) {
    // SetUp marked the lists as read to keep openings short; undoing that makes this opening
    // request the preset names, tours and ID line texts as well.
    nlx_test::MarkCompoundListsUnread(*camera);
    ASSERT_EQ(camera->TryServicePendingSettings(), 0);
    ASSERT_TRUE(nlx_test::WaitUntil([&] { return callback.Has(6); }, 20000));
    // State 6 can be reported while the semaphore is still held, so the snapshot below waits until
    // it is free again.
    ASSERT_TRUE(nlx_test::WaitUntil([&] { return camera->GetSettingSemaphore().GetCount() == 1; }));

    const std::vector<int32_t> received = peer.Received();
    ASSERT_GE(received.size(), 20u);
    EXPECT_EQ(
        std::vector<int32_t>(received.begin(), received.begin() + 14),
        (std::vector<int32_t>{16, 17, 18, 230, 39, 42, 64, 247, 248, 253, 262, 339, 340, 341}));
    // The read table's later rows, in its order.
    auto at = [&](int32_t id) {
        // An id that never arrived yields received.size(), a position behind all others. In the
        // loop below, a missing row therefore fails the comparison with its successor; a missing
        // 332, which has no successor, fails the check of the last request instead.
        return std::find(received.begin(), received.end(), id) - received.begin();
    };
    const int32_t later[] = {100, 84, 37, 174, 249, 217, 224, 231, 132, 190, 166, 226, 332};
    for (size_t i = 1; i < std::size(later); ++i)
        EXPECT_LT(at(later[i - 1]), at(later[i])) << later[i - 1] << " before " << later[i];
    EXPECT_EQ(received.back(), 332);
    // The peak over the whole opening: a second request sent before the first was finished would
    // raise it to 2.
    EXPECT_EQ(nlx_test::LinkCounters::Instance().mostOutstanding.load(), 1u);
    EXPECT_EQ(callback.States(),
              (std::vector<std::pair<int32_t, NLX_Status>>{{2, 0}, {3, 0}, {6, 0}}));

    // What the simulator answered is stored.
    EXPECT_EQ(camera->GetSetting(NLX_CS_CameraType).value.load(), 255);
    EXPECT_EQ(camera->GetSetting(NLX_CS_CameraType).readState.load(), 0);
    std::wstring zone;
    ASSERT_EQ(camera->GetZoneName(23, zone), NLX_STATUS_OK);
    EXPECT_EQ(camera->GetZones().entries[23].nameReadState.load(), 0);
    for (int32_t id :
         {NLX_MESSID_PRESET_NAME_GET, NLX_MESSID_TOUR_GET, NLX_MESSID_ID_LINE_TEXT_GET})
        EXPECT_NE(at(id), static_cast<ptrdiff_t>(received.size())) << id;
    EXPECT_EQ(camera->GetPresets().entries[5].nameReadState.load(), 0);
    EXPECT_EQ(camera->GetTours().entries[2].readState.load(), 0);
    EXPECT_EQ(camera->GetIdLines().entries[1].textReadState.load(), 0);
}

// The lists stay marked as read here, since only the sensor refresh after the opening matters.
TEST_F(CameraOpenTest, ARefreshOfTheSensorsReReadsThemOverTheLink) {
    ASSERT_EQ(camera->TryServicePendingSettings(), 0);
    ASSERT_TRUE(nlx_test::WaitUntil([&] { return callback.Has(6); }, 20000));
    ASSERT_TRUE(nlx_test::WaitUntil([&] { return camera->GetSettingSemaphore().GetCount() == 1; }));
    // The opening itself requests 16 and reads row 217. Without clearing, the check for 217 would
    // prove nothing and the check that 16 is absent would fail.
    peer.ClearReceived();

    EXPECT_EQ(camera->Refresh(3), NLX_STATUS_OK);
    // The opening reports states 2, 3 and 6, so a 5 can only come from the refresh.
    ASSERT_TRUE(nlx_test::WaitUntil([&] { return callback.Has(5); }, 20000));
    const std::vector<int32_t> received = peer.Received();
    EXPECT_NE(std::find(received.begin(), received.end(), 217), received.end());
    EXPECT_EQ(std::find(received.begin(), received.end(), 16), received.end());
    // The counters were not reset after the opening, so the limit of one request at a time is
    // checked across both.
    EXPECT_EQ(nlx_test::LinkCounters::Instance().mostOutstanding.load(), 1u);
}

}  // namespace
