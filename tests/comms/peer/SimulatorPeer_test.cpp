// The loopback simulator's failure modes as a transport sees them, over UDP
// and TCP: each request is one ModelGet (answered with model 8).

#include "support/SimulatorPeer.h"

#include <gtest/gtest.h>

#include "comms/TransportEthernet.h"
#include "comms/peer/PeerProcess.h"
#include "support/LogCapture.h"
#include "support/WorkerDrain.h"

namespace {

using nlx_test::PeerFault;
using nlx_test::PeerLink;

struct Case {
    const char* name;
    PeerLink link;
    PeerFault fault;
    int32_t retries;
    NLX_Status status;
    int sends;  // requests the peer received; -1: at least the retry limit
    // Text the log must contain; when null, no text is looked for, and a row that ends with OK
    // does not expect errors either, the second-send rows aside.
    const wchar_t* logged = nullptr;
};

class SimulatorPeerTest : public nlx_test::LogTest {
  protected:
    void SetUp() override {
        // Replies on the simulation protocol must be made as link simulator messages; TearDown
        // registers the library's creators again, so later tests don't inherit this one.
        NLX_RegisterMessageCreator(NLX_CREATE_SIMULATOR, &nlx_test::CreateLinkSimMessage);
    }
    void TearDown() override {
        if (transport)
            transport->Shutdown();
        // Drained between shutdown and reset, so that work still queued can finish while the
        // transport exists.
        nlx_test::DrainWorker();
        transport.reset();
        NLX_RegisterCommsProtocols();
    }
    void Use(const nlx_test::LoopbackSimulator& peer, PeerLink link) {
        const bool tcp = link == PeerLink::kTcp;
        if (tcp)
            transport = std::make_unique<NLX_TransportEthernetTcp>();
        else
            transport = std::make_unique<NLX_TransportEthernet>();
        NLX_Address address;
        address.Parse((L"127.0.0.1:" + std::to_wstring(peer.port)).c_str());
        address.SetTransport(tcp ? NLX_TRANSPORT_TCP : NLX_TRANSPORT_UDP);
        device.params.SetAddress(address);
        device.params.SetTransport(transport.get());
        ASSERT_EQ(transport->Start(), NLX_STATUS_OK);
        ASSERT_EQ(transport->WaitUntilStarted(5000), NLX_STATUS_OK);
    }
    nlx_test::Completion ModelGet(uint32_t seq, int32_t retries) {
        // Taken before queueing, because a completion may come at once; waiting for a higher count
        // also leaves out those of earlier requests in the same test.
        const size_t before = device.CompletionCount();
        auto* request = new nlx_test::LinkSimMessage;
        request->Initialize(&device, 16);
        request->SetProtocol(NLX_PROTOCOL_SIMULATION);
        request->SetSequenceNumber(seq);
        request->SetRetryLimit(retries);
        request->SetResponsesExpected(1);
        device.AddChild(request);
        EXPECT_EQ(transport->QueueMessage(request), NLX_STATUS_OK);
        EXPECT_TRUE(nlx_test::WaitUntil([&] { return device.CompletionCount() > before; }, 20000));
        auto all = device.Completions();
        // back() on an empty list is undefined, so a request that never completed yields a default
        // Completion.
        return all.empty() ? nlx_test::Completion{} : all.back();
    }

    nlx_test::FakeDevice device{NLX_PROTOCOL_SIMULATION};
    std::unique_ptr<NLX_Transport> transport;
};

class SimulatorPeerFaultTest : public SimulatorPeerTest,
                               public testing::WithParamInterface<Case> {};

TEST_P(SimulatorPeerFaultTest, TheTransportSeesTheFault) {
    const Case& c = GetParam();
    nlx_test::LoopbackSimulator peer(c.link);
    // The 2 names the send that kReplyToNthSend answers.
    peer.SetFault(c.fault, 2);
    // A reply that should come has time on a loaded machine; a lost one
    // ends soon.
    if (c.status == NLX_STATUS_OK && c.fault != PeerFault::kReplyToNthSend)
        device.params.SetResponseTimeouts(5000, 5000);
    else
        device.params.SetResponseTimeouts(150, 150);
    Use(peer, c.link);
    // The second-send rows end with OK, yet their first send goes unanswered and times out, so
    // errors are expected there as well.
    if (c.status != NLX_STATUS_OK || c.logged || c.fault == PeerFault::kReplyToNthSend)
        log.ExpectErrors();

    // 7 is the sequence number the table's log texts wait for; the wrong-sequence reply carries 8
    // and is discarded, so the request times out.
    const nlx_test::Completion done = ModelGet(7, c.retries);
    EXPECT_EQ(done.status, c.status);
    if (c.status == NLX_STATUS_OK) {
        EXPECT_EQ(done.values, std::vector<int32_t>{8});
    }
    const size_t sends = peer.Received().size();
    if (c.sends >= 0) {
        EXPECT_EQ(sends, size_t(c.sends));
    } else {
        // The second send is answered, but a third may already be out if that reply takes over 150
        // ms, so the limit of 3 gives two or three sends.
        EXPECT_GE(sends, 2u);
    }
    if (c.logged) {
        EXPECT_TRUE(log.Contains(c.logged)) << c.logged;
    }
    // Resends after a timeout must stay on the connection already open.
    if (c.link == PeerLink::kTcp) {
        EXPECT_EQ(peer.Connections(), 1);
    }
}

constexpr NLX_Status kOk = NLX_STATUS_OK;
constexpr NLX_Status kTimeOut = NLX_STATUS_TIME_OUT;

// The retry limit counts all sends, not extra ones: limit 2 with no reply gives 2 requests at the
// peer. The other-port fault has no TCP row, since a TCP reply belongs to its connection. Each
// name becomes part of a test name, so it must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Faults, SimulatorPeerFaultTest,
    testing::Values(Case{"UdpAnswers", PeerLink::kUdp, PeerFault::kNone, 1, kOk, 1},
                    Case{"UdpNoReply", PeerLink::kUdp, PeerFault::kNoReply, 2, kTimeOut, 2},
                    Case{"UdpSecondSend", PeerLink::kUdp, PeerFault::kReplyToNthSend, 3, kOk, -1},
                    Case{"UdpWrongSequence", PeerLink::kUdp, PeerFault::kWrongSequence, 1, kTimeOut,
                         1, L"Discarding message of SEQ# 8 while waiting for SEQ # 7"},
                    Case{"UdpGarbage", PeerLink::kUdp, PeerFault::kGarbageBeforeFrame, 1, kOk, 1,
                         L"Throwing away buffer of 1 bytes"},
                    Case{"UdpOtherPort", PeerLink::kUdp, PeerFault::kReplyFromOtherPort, 1,
                         kTimeOut, 1, L"the request went to 127.0.0.1:"},
                    Case{"UdpSplit", PeerLink::kUdp, PeerFault::kSplitReply, 1, kOk, 1},
                    Case{"TcpAnswers", PeerLink::kTcp, PeerFault::kNone, 1, kOk, 1},
                    Case{"TcpNoReply", PeerLink::kTcp, PeerFault::kNoReply, 2, kTimeOut, 2},
                    Case{"TcpSecondSend", PeerLink::kTcp, PeerFault::kReplyToNthSend, 3, kOk, -1},
                    Case{"TcpWrongSequence", PeerLink::kTcp, PeerFault::kWrongSequence, 1, kTimeOut,
                         1, L"Discarding message of SEQ# 8 while waiting for SEQ # 7"},
                    Case{"TcpGarbage", PeerLink::kTcp, PeerFault::kGarbageBeforeFrame, 1, kOk, 1,
                         L"Throwing away buffer of 1 bytes"},
                    Case{"TcpSplit", PeerLink::kTcp, PeerFault::kSplitReply, 1, kOk, 1}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// Each request of a stream is answered only from its own second send: the
// count starts again with the next request.
TEST_F(SimulatorPeerTest, TheNthSendCountsPerRequest) {
    nlx_test::LoopbackSimulator peer(PeerLink::kUdp);
    peer.SetFault(PeerFault::kReplyToNthSend, 2);
    device.params.SetResponseTimeouts(150, 150);
    Use(peer, PeerLink::kUdp);
    log.ExpectErrors();
    EXPECT_EQ(ModelGet(1, 1).status, kTimeOut);
    // Both requests have a limit of 1 and so are sent once. Were the count kept across requests,
    // this one would be the second send and get a reply, making Replies() 1 and not 0.
    EXPECT_EQ(ModelGet(2, 1).status, kTimeOut);
    EXPECT_EQ(peer.Replies(), 0);
}

}  // namespace
