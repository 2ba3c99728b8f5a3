// The peer programs' stop: a program that hangs on SIGTERM must not hang the
// test that stops it.

#include "comms/peer/PeerProcess.h"

#include <gtest/gtest.h>

#include <chrono>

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
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!std::filesystem::exists(ready) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(std::filesystem::exists(ready));

    peer.Stop(std::chrono::milliseconds(100));
    EXPECT_FALSE(peer.IsRunning());
    EXPECT_EQ(peer.GetPid(), -1);
}

}  // namespace
