// The network responders of a device side whose serial protocol is Pelco D
// (the encoder's default), in a process whose NTCIP object table is not
// loaded yet: each answers the protocol of its own service. net-snmp's
// snmpget on the NTCIP UDP port, and a Cohu request on the Cohu TCP port.

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "protocols-cohu-pelco-ntcip/cohu/MessageCohu.h"
#include "protocols-cohu-pelco-ntcip/ntcip/Mib.h"
#include "protocols-cohu-pelco-ntcip/peer/SnmpClient.h"
#include "support/DeviceSide.h"
#include "support/LogCapture.h"
#include "support/LoopbackSocket.h"
#include "support/WorkerDrain.h"

namespace {

using nlx_test::kNtcipBase;

class NetworkRespondersTest : public nlx_test::LogTest {
  protected:
    void SetUp() override {
        NLX_REQUIRE_PROGRAM("/usr/bin/snmpget", "snmp");
        // As in a fresh process: nothing has loaded the table.
        ASSERT_EQ(NLX_UnloadMib(), NLX_STATUS_OK);
        ntcipPort = Start(NLX_PROTOCOL_NTCIP_IP, NLX_TRANSPORT_UDP);
        cohuPort = Start(NLX_PROTOCOL_COHU, NLX_TRANSPORT_TCP);
    }
    void TearDown() override {
        device.ReleaseWalk();
        device.Shutdown();
        nlx_test::DrainWorker();
    }
    int Start(int32_t protocol, int32_t transport) {
        NLX_ResponderLink link;
        link.transport = transport;
        link.address.Parse(L"127.0.0.1:0");
        NLX_CameraDeviceResponder* started = nullptr;
        EXPECT_EQ(device.StartResponder(protocol, link, &started), NLX_STATUS_OK);
        return started ? started->GetResponder().GetLocalAddress().GetPort() : 0;
    }

    nlx_test::ScratchFolder dir;
    nlx_test::DeviceSideCamera device{NLX_PROTOCOL_PELCO_D, 1};
    int ntcipPort = 0;
    int cohuPort = 0;
};

TEST_F(NetworkRespondersTest, NtcipOnUdpAnswersKnownAndUnknownObjects) {
    std::string out;
    EXPECT_EQ(nlx_test::SnmpClient(dir, ntcipPort, "snmpget", "tarvok",
                                   {kNtcipBase + "6.1.3.1.4.1"}, out),
              0)
        << out;
    EXPECT_NE(out.find("STRING: \"Quillarbor QZ720P-H.264\""), std::string::npos) << out;
    // An object the table does not hold: noSuchName, naming it as sent.
    log.ExpectErrors();
    EXPECT_NE(nlx_test::SnmpClient(dir, ntcipPort, "snmpget", "tarvok",
                                   {kNtcipBase + "6.1.2.0", kNtcipBase + "7.12.1.0"}, out),
              0);
    EXPECT_NE(out.find("noSuchName"), std::string::npos) << out;
    EXPECT_NE(out.find(kNtcipBase + "7.12.1.0"), std::string::npos) << out;
    EXPECT_TRUE(log.Contains(L"SNMP message bad. OID 2 not found"));
}

TEST_F(NetworkRespondersTest, CohuOnTcpAnswersItsRequest) {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(s, 0);
    sockaddr_in at = {};
    at.sin_family = AF_INET;
    at.sin_port = htons(static_cast<uint16_t>(cohuPort));
    inet_pton(AF_INET, "127.0.0.1", &at.sin_addr);
    ASSERT_EQ(connect(s, reinterpret_cast<sockaddr*>(&at), sizeof(at)), 0);
    // "A?" to unit 1: its address as three digits.
    std::vector<uint8_t> frame = {NLX_COHU_FRAME, 0x01, 'A', '?'};
    frame.push_back(NLX_CohuChecksum(frame.data() + 1, 3));
    ASSERT_EQ(write(s, frame.data(), frame.size()), static_cast<ssize_t>(frame.size()));
    const std::vector<uint8_t> expected = {0x06, 0xF8, 0x01, 'A', '0', '0', '1', 0x81};
    std::vector<uint8_t> answer;
    pollfd wait = {s, POLLIN, 0};
    while (answer.size() < expected.size() && poll(&wait, 1, 10000) == 1) {
        uint8_t bytes[16];
        const ssize_t got = read(s, bytes, sizeof bytes);
        if (got <= 0)
            break;
        answer.insert(answer.end(), bytes, bytes + got);
    }
    close(s);
    EXPECT_EQ(answer, expected);
}

}  // namespace
