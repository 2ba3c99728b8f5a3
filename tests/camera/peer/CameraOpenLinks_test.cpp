// A camera opens against the loopback simulator over each link kind.

#include <gtest/gtest.h>

#include "camera/CameraWalkTestSupport.h"
#include "camera/peer/SimulatorLink.h"
#include "comms/peer/PeerProcess.h"
#include "core/WorkerThread.h"
#include "protocols/Protocols.h"
#include "support/LogCapture.h"

namespace {

// Runs one opening per link kind. The camera is a fixture member so that TearDown can still shut
// it down when an ASSERT leaves the test body early.
class CameraOpenLinksTest : public nlx_test::LogTest,
                            public testing::WithParamInterface<nlx_test::PeerLink> {
  protected:
    // A test that ran to its end has already reset the camera, so the branch is for aborted ones.
    // A semaphore count of 1 means that no request holds it. The result of the wait is ignored, so
    // the shutdown follows even after a timeout.
    void TearDown() override {
        if (camera) {
            nlx_test::WaitUntil([&] { return camera->GetSettingSemaphore().GetCount() == 1; });
            camera->Shutdown();
            camera.reset();
        }
        // Stands outside the branch because the test replaces the simulator's message creator
        // before it makes a camera.
        NLX_RegisterAllProtocols();
    }
    nlx_test::OpenStateCallback callback;
    std::unique_ptr<nlx_test::LinkedCamera> camera;
};

TEST_P(CameraOpenLinksTest, TheOpeningRunsToItsEnd) {
    const bool tcp = GetParam() == nlx_test::PeerLink::kTcp;
    nlx_test::SimulatorPeer peer(GetParam());
    NLX_RegisterMessageCreator(NLX_CREATE_SIMULATOR, &nlx_test::CreateLinkSimMessage);
    camera = std::make_unique<nlx_test::LinkedCamera>();
    camera->GetCameraParameters()->model = 8;
    nlx_test::MarkCompoundListsRead(*camera);
    camera->SetCallback(&callback);
    NLX_Address address;
    address.Parse((L"127.0.0.1:" + std::to_wstring(peer.port)).c_str());
    address.SetTransport(tcp ? NLX_TRANSPORT_TCP : NLX_TRANSPORT_UDP);
    ASSERT_EQ(camera->Connect(address), NLX_STATUS_OK);

    ASSERT_EQ(camera->TryServicePendingSettings(), 0);
    ASSERT_TRUE(nlx_test::WaitUntil([&] { return callback.Has(6); }, 20000));
    // The exact list also proves that state 6 came once and that each state carried status 0.
    EXPECT_EQ(callback.States(),
              (std::vector<std::pair<int32_t, NLX_Status>>{{2, 0}, {3, 0}, {6, 0}}));
    const std::vector<int32_t> received = peer.Received();
    ASSERT_GE(received.size(), 20u);
    EXPECT_EQ(received.front(), 16);
    EXPECT_EQ(peer.Replies(), static_cast<int>(received.size()));
    if (tcp) {
        EXPECT_EQ(peer.Connections(), 1);
    }
    // The peer is local to this body and the camera is not, so the camera is shut down here while
    // its peer still exists.
    camera->Shutdown();
    camera.reset();
}

INSTANTIATE_TEST_SUITE_P(Links, CameraOpenLinksTest,
                         testing::Values(nlx_test::PeerLink::kUdp, nlx_test::PeerLink::kTcp),
                         [](const testing::TestParamInfo<nlx_test::PeerLink>& info) {
                             return info.param == nlx_test::PeerLink::kTcp ? "Tcp" : "Udp";
                         });

}  // namespace
