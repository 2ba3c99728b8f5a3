// Requests of the maker's protocol through real transports against the
// scripted device: over loopback UDP and TCP, and over a socat
// pseudo-terminal pair.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "comms/MessageIds.h"
#include "comms/TransportEthernet.h"
#include "comms/TransportSerial.h"
#include "comms/peer/PeerProcess.h"
#include "kvxprotocol/KvxIds.h"
#include "kvxprotocol/KvxTestSupport.h"
#include "kvxprotocol/MessageSequenceKvxBuffer.h"
#include "kvxprotocol/peer/ScriptedKvxDevice.h"
#include "support/LogCapture.h"
#include "support/WorkerDrain.h"

namespace {

using kvx_test::KvxFault;
using kvx_test::KvxLink;
using kvx_test::KvxValue;

// Runs each test once per link kind. A test calls Start first, since the transport and the peer
// are null until then, and then sends requests one at a time through Exchange.
class KvxLinkTest : public nlx_test::LogTest, public testing::WithParamInterface<KvxLink> {
  protected:
    // Stops the transport and drains the worker before either end is freed, so no thread still
    // uses them. The null check covers a Start that gave up early, and also lets a test call this
    // between cases.
    void TearDown() override {
        if (transport)
            transport->Shutdown();
        nlx_test::DrainWorker();
        transport.reset();
        peer.reset();
        if (m_serialFd != -1)
            close(m_serialFd);
    }
    // Starts the scripted device and a transport to it; false to skip.
    bool Start(KvxLink link) {
        NLX_Address address;
        if (link == KvxLink::kSerial) {
            // A missing program is recorded as a failure before false is returned, so the caller's
            // skip does not hide it; an unwritable /dev returns false alone and the test is only
            // skipped.
            if (!nlx_test::HasProgram("socat")) {
                ADD_FAILURE() << "socat is missing: scripts/setup installs it";
                return false;
            }
            if (access("/dev", W_OK) != 0)
                return false;
            // The process id keeps test processes running at the same time from taking each
            // other's names. The name ending in d is the device's end, the one ending in t the
            // transport's.
            const std::string ours = "ttyNLXk" + std::to_string(getpid()) + "d";
            m_name = "ttyNLXk" + std::to_string(getpid()) + "t";
            nlx_test::RemoveLeftoverDeviceName(ours);
            nlx_test::RemoveLeftoverDeviceName(m_name);
            EXPECT_TRUE(m_socat.Start({"socat", "PTY,raw,echo=0,link=/dev/" + ours,
                                       "PTY,raw,echo=0,link=/dev/" + m_name}));
            // The links appear some time after socat starts, and the open below needs them at
            // once.
            EXPECT_TRUE(m_socat.WaitUntilReady([&] {
                return access(("/dev/" + ours).c_str(), F_OK) == 0 &&
                       access(("/dev/" + m_name).c_str(), F_OK) == 0;
            }));
            m_serialFd = open(("/dev/" + ours).c_str(), O_RDWR | O_NOCTTY);
            // Raw mode turns off echo, line editing and newline translation, any of which would
            // change or hold back the bytes of a binary frame.
            termios raw = {};
            tcgetattr(m_serialFd, &raw);
            cfmakeraw(&raw);
            tcsetattr(m_serialFd, TCSANOW, &raw);
            peer = std::make_unique<kvx_test::ScriptedKvxDevice>(link, m_serialFd);
            // Cleared so that TearDown does not close the number a second time, when it may
            // already belong to another file.
            m_serialFd = -1;  // the device closes it
            address.Parse(std::wstring(m_name.begin(), m_name.end()).c_str());
            address.SetBaudRate(115200);
            address.SetByteSize(8);
            address.SetParity(0);
            address.SetStopBits(1);
            address.SetTransport(NLX_TRANSPORT_SERIAL);
            transport = std::make_unique<NLX_TransportSerial>();
        } else {
            // The peer comes first because the address below is built from the port it listens on.
            peer = std::make_unique<kvx_test::ScriptedKvxDevice>(link);
            address.Parse((L"127.0.0.1:" + std::to_wstring(peer->port)).c_str());
            if (link == KvxLink::kTcp) {
                address.SetTransport(NLX_TRANSPORT_TCP);
                transport = std::make_unique<NLX_TransportEthernetTcp>();
            } else {
                address.SetTransport(NLX_TRANSPORT_UDP);
                transport = std::make_unique<NLX_TransportEthernet>();
            }
        }
        // The params get a plain pointer; the fixture keeps ownership of the transport.
        device.params.SetAddress(address);
        device.params.SetTransport(transport.get());
        // Each Start sets the long timeouts again, so a test that wants short ones must set them
        // after Start.
        device.params.SetResponseTimeouts(5000, 5000);
        EXPECT_EQ(transport->Start(), NLX_STATUS_OK);
        EXPECT_EQ(transport->WaitUntilStarted(5000), NLX_STATUS_OK);
        return true;
    }
    // Builds a request from its id, with the arguments appended in the order given, and hands it
    // to the other Exchange. The cast relies on the id making a physical message.
    nlx_test::Completion Exchange(int32_t messageId, std::vector<NLX_Variant> args,
                                  int32_t retries = 1) {
        NLX_Message* created = nullptr;
        EXPECT_EQ(NLX_CreateDeviceMessage(&device, messageId, created), NLX_STATUS_OK);
        auto* request = static_cast<NLX_MessagePhysical*>(created);
        for (const NLX_Variant& a : args) request->AppendRequestArg(a);
        request->SetRetryLimit(retries);
        return Exchange(request);
    }
    nlx_test::Completion Exchange(NLX_MessagePhysical* request) {
        // Counted before the request is queued, because a quick answer may complete it before the
        // wait begins.
        const size_t before = device.CompletionCount();
        device.AddChild(request);
        EXPECT_EQ(transport->QueueMessage(request), NLX_STATUS_OK);
        EXPECT_TRUE(nlx_test::WaitUntil([&] { return device.CompletionCount() > before; }, 30000));
        auto all = device.Completions();
        // The newest completion is this request's only because no other is in flight. If none ever
        // came, an empty one is returned after the failed wait is recorded.
        return all.empty() ? nlx_test::Completion{} : all.back();
    }

    kvx_test::KvxDevice device;
    std::unique_ptr<kvx_test::ScriptedKvxDevice> peer;
    std::unique_ptr<NLX_Transport> transport;
    nlx_test::PeerProcess m_socat;
    std::string m_name;
    // Is -1 except between the opening of the pseudo-terminal and its handover to the device.
    int m_serialFd = -1;
};

TEST_P(KvxLinkTest, GetsAndSetsRoundTrip) {
    if (!Start(GetParam()))
        GTEST_SKIP() << "/dev is not writable for the pseudo-terminals' names";
    // Stored straight in the device, so the list read below also returns a value that no request
    // has set.
    peer->Store(NLX_KMGID_TILT, KvxValue::Int(-1200));
    nlx_test::Completion done = Exchange(NLX_MESSID_PAN_36, {NLX_Variant(27000u)});
    EXPECT_EQ(done.status, NLX_STATUS_OK);
    EXPECT_EQ(peer->Stored(NLX_KMGID_PAN), KvxValue::Int(27000));
    done = Exchange(NLX_MESSID_PAN_POSITION_GET, {});
    EXPECT_EQ(done.status, NLX_STATUS_OK);
    EXPECT_EQ(done.values, std::vector<int32_t>{27000});
    // Several ids, one the device lacks (null), a text Set and its index.
    done = Exchange(NLX_MESSID_KVX_PROPERTY_LIST_GET,
                    {NLX_Variant(uint32_t{NLX_KMGID_PAN}), NLX_Variant(uint32_t{NLX_KMGID_TILT}),
                     NLX_Variant(uint32_t{NLX_KMGID_ZOOM})});
    EXPECT_EQ(done.status, NLX_STATUS_OK);
    // The values keep the order of the ids asked for, and the id that the device lacks shows as
    // -1.
    EXPECT_EQ(done.values, (std::vector<int32_t>{27000, -1200, -1}));
    done = Exchange(NLX_MESSID_PRESET_NAME_SET, {NLX_Variant(3u), kvx_test::Text(L"Gate \u00e9")});
    EXPECT_EQ(done.status, NLX_STATUS_OK);
    // The index sits above the low 16 bits of the id, so preset 3 adds 196608. The e with an acute
    // accent, U+00E9, travels as the two UTF-8 bytes C3 A9.
    EXPECT_EQ(peer->Stored(NLX_KMGID_PRESET_INDEX_NAME + 3 * 65536),
              KvxValue::Text("Gate \xC3\xA9"));
    // One request for each of the four exchanges: nothing was sent twice, and the list of three
    // ids went out as one request.
    EXPECT_EQ(peer->Requests().size(), 4u);
}

TEST_P(KvxLinkTest, TheLogOfAPasswordReadHoldsNoPassword) {
    if (!Start(GetParam()))
        GTEST_SKIP() << "/dev is not writable for the pseudo-terminals' names";
    peer->Store(NLX_KMGID_USER_PASSWORD_INDEXED + 65536, KvxValue::Text("Zq7secret"));
    const nlx_test::Completion done = Exchange(NLX_MESSID_USER_PASSWORD_GET, {NLX_Variant(1u)});
    EXPECT_EQ(done.status, NLX_STATUS_OK);
    EXPECT_TRUE(log.Contains(L"<NLX_KMGID_USER_PASSWORD_INDEXED[1]==*****>"));
    // Replies after bytes that are no frame, and cut ones, which are dumped
    // again as bytes are dropped and thrown away.
    log.ExpectErrors();
    // A cut reply never becomes whole, so its exchange lasts until the timeout. The results of
    // both exchanges are ignored, as only the log matters here.
    device.params.SetResponseTimeouts(300, 300);
    for (KvxFault fault : {KvxFault::kGarbageBeforeFrame, KvxFault::kCutReply}) {
        peer->SetFault(fault);
        Exchange(NLX_MESSID_USER_PASSWORD_GET, {NLX_Variant(1u)});
    }
    EXPECT_TRUE(log.Contains(L"Throwing away buffer of "));
    // A dump may begin at any byte as bytes are dropped, so the nine bytes of the password are
    // looked for as all seven runs of three, from 5A 71 37 to 72 65 74, besides two pieces as
    // plain text.
    for (const wchar_t* shown : {L"Zq7", L"secret", L"5A 71 37", L"71 37 73", L"37 73 65",
                                 L"73 65 63", L"65 63 72", L"63 72 65", L"72 65 74"})
        EXPECT_FALSE(log.Contains(shown)) << nlx_test::Narrow(shown);
}

INSTANTIATE_TEST_SUITE_P(Links, KvxLinkTest,
                         testing::Values(KvxLink::kUdp, KvxLink::kTcp, KvxLink::kSerial),
                         [](const testing::TestParamInfo<KvxLink>& info) {
                             return std::string(info.param == KvxLink::kUdp   ? "Udp"
                                                : info.param == KvxLink::kTcp ? "Tcp"
                                                                              : "Serial");
                         });

// A class of its own lets these tests be instantiated for the stream links only, where a reply can
// arrive in pieces.
class KvxStreamLinkTest : public KvxLinkTest {};

TEST_P(KvxStreamLinkTest, AnOpenAnswerCutBeforeItsStatusWaitsForTheStatus) {
    if (!Start(GetParam()))
        GTEST_SKIP() << "/dev is not writable for the pseudo-terminals' names";
    // The device refuses the open; its status comes 20 ms after the rest.
    peer->ScriptOpenStatus(1001, true);
    peer->SetFault(KvxFault::kSplitReply);
    // Holds back the last three bytes, which puts the cut just before the status.
    peer->SetSplitTail(3);
    NLX_Message* created = nullptr;
    ASSERT_EQ(NLX_CreateDeviceMessage(&device, NLX_MESSID_KVX_RAW, created), NLX_STATUS_OK);
    auto* open = static_cast<NLX_MessageKvx*>(created);
    open->SetAddressOverride(device.params.GetAddress());
    ASSERT_EQ(NLX_KvxFileRequest::OpenWrite(*open, NLX_KMFTID_CONSOLE_COMMAND, 100), NLX_STATUS_OK);
    const nlx_test::Completion done = Exchange(open);
    EXPECT_EQ(done.status, NLX_STATUS_OK);
    // The exchange itself succeeds; the refusal is the last value, 1001. A parser that took the
    // first piece for the whole answer would miss it. The 100 is the size given to OpenWrite.
    EXPECT_EQ(done.values, (std::vector<int32_t>{1, 4096, 100, 1001}));
}

INSTANTIATE_TEST_SUITE_P(Links, KvxStreamLinkTest, testing::Values(KvxLink::kTcp, KvxLink::kSerial),
                         [](const testing::TestParamInfo<KvxLink>& info) {
                             return std::string(info.param == KvxLink::kTcp ? "Tcp" : "Serial");
                         });

// One row of the fault table: status is how the request must complete, and logged is a text the
// log must then hold, or null when none is checked.
struct FaultCase {
    const char* name;
    KvxLink link;
    KvxFault fault;
    NLX_Status status;
    const wchar_t* logged;
};

// Its tests use TEST_F and choose their links themselves, so they must not call GetParam, which
// has no value here.
class KvxFaultTest : public KvxLinkTest {};

TEST_F(KvxFaultTest, TheTransportSeesEachFault) {
    const FaultCase cases[] = {
        {"split", KvxLink::kTcp, KvxFault::kSplitReply, NLX_STATUS_OK, nullptr},
        {"garbage", KvxLink::kTcp, KvxFault::kGarbageBeforeFrame, NLX_STATUS_OK, nullptr},
        {"garbage", KvxLink::kUdp, KvxFault::kGarbageBeforeFrame, NLX_STATUS_OK, nullptr},
        {"second send", KvxLink::kUdp, KvxFault::kReplyToNthSend, NLX_STATUS_OK, nullptr},
        {"wrong sequence", KvxLink::kUdp, KvxFault::kWrongSequence, NLX_STATUS_TIME_OUT,
         L"Discarding message of SEQ# "},
        {"other port", KvxLink::kUdp, KvxFault::kReplyFromOtherPort, NLX_STATUS_TIME_OUT,
         L"the request went to 127.0.0.1:"},
        {"foreign MAC", KvxLink::kUdp, KvxFault::kForeignMac, NLX_STATUS_COM_MESSAGE_FILTERED,
         L"MAC 'filter' flag is set; rejecting request.  Mine(00-00-00-00-00-00) != "
         L"Message(02-00-00-00-00-63)"},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Ends the previous case's device and transport; before the first case there is nothing to
        // end. The log is cleared too, so a text logged by an earlier case cannot satisfy this
        // one.
        TearDown();
        log.Clear();
        ASSERT_TRUE(Start(c.link));
        peer->Store(NLX_KMGID_PAN, KvxValue::Int(4500));
        peer->SetFault(c.fault, 2);
        // These cases have to sit out a timeout or log errors. The second send belongs here
        // although it ends well, because its first send goes unanswered: with 2 given to SetFault,
        // the retry gets the reply, so that case alone is allowed 3 retries.
        if (c.status != NLX_STATUS_OK || c.fault == KvxFault::kReplyToNthSend) {
            device.params.SetResponseTimeouts(200, 200);
            log.ExpectErrors();
        }
        const nlx_test::Completion done =
            Exchange(NLX_MESSID_PAN_POSITION_GET, {}, c.fault == KvxFault::kReplyToNthSend ? 3 : 1);
        EXPECT_EQ(done.status, c.status);
        if (c.status == NLX_STATUS_OK) {
            EXPECT_EQ(done.values, std::vector<int32_t>{4500});
        }
        if (c.logged) {
            EXPECT_TRUE(log.Contains(c.logged)) << nlx_test::Narrow(c.logged);
        }
        // Ends the allowance made by ExpectErrors, so that it does not carry over to the next
        // case.
        log.Strict();
    }
}

TEST_F(KvxFaultTest, AWrongSequenceNumberIsLoggedWithBothNumbers) {
    ASSERT_TRUE(Start(KvxLink::kUdp));
    peer->SetFault(KvxFault::kWrongSequence);
    device.params.SetResponseTimeouts(200, 200);
    log.ExpectErrors();
    // Read before the exchange, which uses the number up.
    const uint32_t sent = NLX_MessageKvx::PeekNextSequenceNumber();
    Exchange(NLX_MESSID_PAN_POSITION_GET, {});
    // The device answers with the number after the one sent, and numbers run from 48 to 207: 60 is
    // answered with 61, but 207 wraps round to 48.
    const uint32_t answered = sent == 207 ? 48 : sent + 1;
    EXPECT_TRUE(log.Contains(L"Discarding message of SEQ# " + std::to_wstring(answered) +
                             L" while waiting for SEQ # " + std::to_wstring(sent)));
}

}  // namespace
