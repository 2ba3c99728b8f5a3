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

// A readiness wait ends with the program's readiness, or at once with false
// when the program ends before it is ready, never after the whole bound.
TEST(PeerProcessTest, AReadinessWaitEndsWhenTheProgramIsReadyOrHasEnded) {
    NLX_REQUIRE_PROGRAM("python3", "python3");
    nlx_test::ScratchFolder folder;
    const std::string ready = folder.File("ready");
    nlx_test::PeerProcess peer;
    ASSERT_TRUE(peer.Start(
        {"python3", "-c",
         "import time\ntime.sleep(0.2)\nopen('" + ready + "', 'w').close()\ntime.sleep(600)\n"}));
    EXPECT_TRUE(peer.WaitUntilReady([&] { return std::filesystem::exists(ready); }));
    peer.Stop();

    nlx_test::PeerProcess failing;
    ASSERT_TRUE(failing.Start({"python3", "-c", "raise SystemExit(3)"}));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(failing.WaitUntilBound(true, nlx_test::FreeLoopbackPort(SOCK_STREAM)));
    EXPECT_LT(std::chrono::steady_clock::now() - start,
              std::chrono::milliseconds(nlx_test::kPeerReadyMs));
}

}  // namespace
