// The WS-Discovery message against wsdd, in the network namespaces of
// support/WsddLink.h: its Probe draws wsdd's ProbeMatches, and wsdd's Hello
// and Bye read as their kinds.

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <memory>
#include <string>

#include "protocols-other/MessageWsDiscovery.h"
#include "support/LogCapture.h"
#include "support/PeerTools.h"
#include "support/WsddLink.h"

namespace {

// The stem that each awaited or sent action shares. The trailing slash belongs to it, so appending
// L"Hello" gives the complete action text that Await compares for equality.
constexpr const wchar_t* kAction = L"http://schemas.xmlsoap.org/ws/2005/04/discovery/";

// Ends ownership through Release() rather than delete, so a message is given back on each early
// return of a failed ASSERT.
struct Releaser {
    void operator()(NLX_Message* m) const { m->Release(); }
};
using Owned = std::unique_ptr<NLX_MessageWsDiscovery, Releaser>;

// The factory hands out the base type. The static_cast is unchecked and relies on the creator for
// NLX_MSG_WS_DISCOVERY making an NLX_MessageWsDiscovery.
Owned Make() {
    NLX_Message* made = nullptr;
    EXPECT_EQ(NLX_CreateMessageWsDiscovery(NLX_MSG_WS_DISCOVERY, made), NLX_STATUS_OK);
    return Owned(static_cast<NLX_MessageWsDiscovery*>(made));
}

class WsDiscoveryWsddTest : public nlx_test::LogTest {
  protected:
    void SetUp() override {
        NLX_REQUIRE_PROGRAM("/usr/sbin/wsdd", "wsdd");
        NLX_REQUIRE_PROGRAM("/usr/bin/python3", "python3");
        NLX_REQUIRE_PROGRAM("ip", "iproute2");
        // Without the rights for namespaces the test is skipped. Once they can be made, a failing
        // Connect() is a test failure.
        if (!m_link.CanCreate())
            GTEST_SKIP() << "network namespaces cannot be made here (they need root)";
        ASSERT_TRUE(m_link.Connect());
    }

    // The next datagram with the action (and the RelatesTo, when given), read
    // by the message; others are passed by.
    Owned Await(const std::wstring& action, const std::wstring& relatesTo,
                std::chrono::seconds within) {
        // One deadline covers the whole search, so datagrams passed by use up the same time: with
        // 10 s allowed and a foreign one read at 4 s, the next Receive gets about 6 s.
        const auto deadline = std::chrono::steady_clock::now() + within;
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            std::string datagram;
            if (left.count() <= 0 || !m_link.Receive(datagram, left))
                return nullptr;
            Owned m = Make();
            // Datagrams that are then passed by must read without error too. Being an EXPECT, a
            // failure is recorded with the text while the search goes on.
            EXPECT_EQ(
                NLX_ReadWsDiscoveryDatagram(*m, reinterpret_cast<const uint8_t*>(datagram.data()),
                                            static_cast<uint32_t>(datagram.size())),
                NLX_STATUS_OK)
                << datagram;
            // An empty relatesTo matches any message with the action, as needed for Hello and Bye,
            // which answer no request.
            if (m->Addressing().action == action &&
                (relatesTo.empty() || m->Addressing().relatesTo == relatesTo))
                return m;
        }
    }

    nlx_test::WsddLink m_link{"wsdm"};
};

TEST_F(WsDiscoveryWsddTest, AProbeDrawsProbeMatchesAndHelloAndByeReadAsTheirKinds) {
    ASSERT_TRUE(m_link.StartWsdd());
    Owned hello = Await(std::wstring(kAction) + L"Hello", L"", std::chrono::seconds(20));
    ASSERT_TRUE(hello) << "no Hello from wsdd";
    EXPECT_EQ(hello->Body().selected, NLX_WSDISC_HELLO);
    ASSERT_TRUE(hello->Body().hello && hello->Body().hello->endpointReference);
    // This address identifies wsdd for the rest of the test: the match and the Bye must carry the
    // same one.
    const std::wstring endpoint = hello->Body().hello->endpointReference->address;

    // wsdd drops a MessageID it has seen, and compares the Types text with
    // the literal "wsdp:Device": the prefix is declared by hand
    const std::string uuid = nlx_test::WsddLink::NewUuid();
    const std::wstring messageId(uuid.begin(), uuid.end());
    // Declared before the probe, so it is destroyed after the message that points to it. Although
    // a generator is set, the Probe must come out without an AppSequence, as checked below.
    NLX_MessageSequenceGenerator generator;
    Owned probe = Make();
    probe->SetSequenceGenerator(&generator);
    probe->Addressing().action = std::wstring(kAction) + L"Probe";
    probe->Addressing().messageId = messageId;
    probe->Addressing().to = L"urn:schemas-xmlsoap-org:ws:2005:04:discovery";
    probe->Body().probe = std::make_unique<NLX_WsDiscProbeType>();
    NLX_XsQName device;
    device.SetLocalName(L"wsdp:Device");
    probe->Body().probe->types = {device};
    probe->Body().probe->scopesPresent = false;
    probe->Body().selected = NLX_WSDISC_PROBE;
    ASSERT_EQ(probe->GenerateRawSendBuffer(), NLX_STATUS_OK);
    std::string xml(reinterpret_cast<const char*>(probe->GetRawBuffer()), probe->GetRawLength());
    EXPECT_EQ(xml.find("AppSequence"), std::string::npos);
    const size_t types = xml.find("<Types");
    ASSERT_NE(types, std::string::npos) << xml;
    // "<Types" has six characters, so types + 6 is the place right after the element name, where
    // an attribute may stand. Only this copy of the text is changed, and it is the copy that is
    // sent.
    xml.insert(types + 6, " xmlns:wsdp=\"http://schemas.xmlsoap.org/ws/2006/02/devprof\"");
    ASSERT_TRUE(m_link.SendToGroup(xml));

    // Waiting for the Probe's own MessageID in RelatesTo passes by matches that answer some other
    // Probe.
    Owned matches =
        Await(std::wstring(kAction) + L"ProbeMatches", messageId, std::chrono::seconds(10));
    ASSERT_TRUE(matches) << "no ProbeMatches from wsdd for " << xml;
    EXPECT_EQ(matches->Body().selected, NLX_WSDISC_PROBE_MATCHES);
    ASSERT_EQ(matches->Body().probeMatches->probeMatch.size(), 1u);
    EXPECT_EQ(matches->Body().probeMatches->probeMatch[0]->endpointReference->address, endpoint);

    // Ending wsdd by SIGTERM lets it say goodbye on its way out, and that Bye is what the next
    // step reads.
    m_link.SignalWsdd(SIGTERM);
    Owned bye = Await(std::wstring(kAction) + L"Bye", L"", std::chrono::seconds(10));
    ASSERT_TRUE(bye) << "no Bye from wsdd";
    EXPECT_EQ(bye->Body().selected, NLX_WSDISC_BYE);
    EXPECT_EQ(bye->Body().bye->endpointReference->address, endpoint);
}

}  // namespace
