// The device-side responder framing Hitachi requests from a loopback
// controller: stray bytes go, every whole frame is handed on.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "camera/CameraModels.h"
#include "comms/DeviceResponder.h"
#include "comms/MessageIds.h"
#include "comms/peer/PeerProcess.h"
#include "protocols-other/MessageHitachi454R.h"
#include "support/LogCapture.h"

namespace {

void SendDatagram(const std::string& bytes, int port) {
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to = {};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(static_cast<uint16_t>(port));
    sendto(s, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof(to));
    close(s);
}

TEST(HitachiResponderTest, WholeFramesReachTheRequestAfterStrayBytes) {
    nlx_test::LogCapture log;
    log.ExpectErrors();  // the message class answers no request
    NLX_CameraHitachi454R block;
    NLX_DeviceResponder responder(&block, [] {
        return NLX_ResponderRequestKind{2, NLX_MSG_HITACHI_READ8};
    });
    NLX_ResponderLink link;
    link.address.Parse(L"127.0.0.1:0");
    ASSERT_EQ(responder.Start(link), NLX_STATUS_OK);
    SendDatagram("zz:RE1ED00:X:wF8B00405", responder.GetLocalAddress().GetPort());
    EXPECT_TRUE(nlx_test::WaitUntil([&] { return responder.GetRequestCount() == 2; }, 30000));
    EXPECT_EQ(responder.Stop(), NLX_STATUS_OK);
    EXPECT_EQ(responder.GetRequestCount(), 2u);
}

}  // namespace
