// The peer programs' stop: a program that hangs on SIGTERM must not hang the
// test that stops it.

#include "comms/peer/PeerProcess.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(PeerProcessTest, AProgramThatIgnoresTermIsKilledAfterTheGrace) {
    NLX_REQUIRE_PROGRAM("python3", "python3");
    nlx_test::ScratchFolder folder;
    std::string ready = folder.File("ready");
    nlx_test::PeerProcess peer;
    ASSERT_TRUE(peer.Start({"python3", "-c",
                            "import signal, time\n"
                            "signal.signal(signal.SIGTERM, signal.SIG_IGN)\n"
                            "open('" +
                                ready +
                                "', 'w').close()\n"
                                "time.sleep(600)\n"}));
    // The handler must be in place before the stop, or TERM alone would end it.
    ASSERT_TRUE(nlx_test::WaitUntil([&] { return std::filesystem::exists(ready); },
                                    nlx_test::kPeerReadyMs));

    peer.Stop(100);
    EXPECT_FALSE(peer.IsRunning());
    EXPECT_EQ(peer.GetPid(), -1);
}

}  // namespace
