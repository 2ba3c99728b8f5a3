// WS-Discovery documents against wsdd, in the network namespaces of
// support/WsddLink.h.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <string>

#include "soap/SoapTestUtil.h"
#include "soap/WsDiscovery.h"
#include "support/LogCapture.h"
#include "support/PeerTools.h"
#include "support/WsddLink.h"
#include "xml/XmlTestUtil.h"

namespace {

// Ends in a slash: the tests append the last part, such as "Hello" or "ProbeMatches", to get the
// full action.
constexpr wchar_t kAction[] = L"http://schemas.xmlsoap.org/ws/2005/04/discovery/";

// The three pointers do not own anything. They reach, by their concrete types, objects that the
// document's envelope holds, so they must not be used once this struct is gone.
struct Received {
    NLX_SoapDocument document;
    NLX_WsAddressingHeaderExtension* addressing = nullptr;
    NLX_WsDiscoveryHeaderExtension* discovery = nullptr;
    NLX_SoapBodyWsDiscovery* body = nullptr;
};

// A discovery document set up as the discovery message does it.
std::unique_ptr<Received> MakeDocument() {
    auto r = std::make_unique<Received>();
    NLX_SoapEnvelope& envelope = r->document.GetEnvelope();
    auto addressing = std::make_unique<NLX_WsAddressingHeaderExtension>();
    auto discovery = std::make_unique<NLX_WsDiscoveryHeaderExtension>();
    auto body = std::make_unique<NLX_SoapBodyWsDiscovery>();
    // The pointers are taken before the moves below, which leave the unique_ptrs empty.
    r->addressing = addressing.get();
    r->discovery = discovery.get();
    r->body = body.get();
    envelope.RegisterHeaderExtension(NLX_NAMESPACE_WSA_2004, std::move(addressing));
    envelope.RegisterHeaderExtension(NLX_NAMESPACE_WSD, std::move(discovery));
    envelope.SetBody(std::move(body));
    return r;
}

class WsddTest : public nlx_test::LogTest {
  protected:
    void SetUp() override {
        NLX_REQUIRE_PROGRAM("/usr/sbin/wsdd", "wsdd");
        NLX_REQUIRE_PROGRAM("/usr/bin/python3", "python3");
        NLX_REQUIRE_PROGRAM("ip", "iproute2");
        // Lack of rights skips the test, while a link that could be made but does not connect
        // fails it, so this check has to come before Connect().
        if (!m_link.CanCreate())
            GTEST_SKIP() << "network namespaces cannot be made here (they need root)";
        ASSERT_TRUE(m_link.Connect());
    }

    // The next datagram that reads as a discovery document with the action,
    // within the time; other datagrams (repeats, other actions) are passed by.
    std::unique_ptr<Received> Await(const std::wstring& action, const std::wstring& relatesTo,
                                    std::chrono::seconds within) {
        // Fixed once for the whole wait, so datagrams that are passed by do not extend it: with 10
        // s allowed and one skipped after 3 s, the next Receive gets about 7 s.
        auto deadline = std::chrono::steady_clock::now() + within;
        for (;;) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            // The cast to milliseconds truncates, so less than 1 ms left counts as zero and ends
            // the wait.
            if (left.count() <= 0)
                return nullptr;
            std::string datagram;
            if (!m_link.Receive(datagram, left))
                return nullptr;
            // A new document for each datagram, so that nothing read from a skipped one is left in
            // the result.
            auto r = MakeDocument();
            NLX_Status status = nlx_test::ReadDocument(r->document, datagram);
            // An unreadable datagram is not passed by: it fails the test and ends the wait. EXPECT
            // is used because gtest's ASSERT macros cannot return from a function that has a
            // result.
            EXPECT_EQ(status, 0) << datagram;
            if (status != 0)
                return nullptr;
            if (r->addressing->action != action)
                continue;
            // An empty relatesTo accepts any document with the action, as needed for Hello and
            // Bye, which answer no request.
            if (!relatesTo.empty() && r->addressing->relatesTo != relatesTo)
                continue;
            return r;
        }
    }

    // A failed ASSERT in here returns only from this method. The test goes on and then also
    // reports that no ProbeMatches came.
    void SendProbe(const std::string& messageId) {
        auto probe = MakeDocument();
        probe->addressing->action = std::wstring(kAction) + L"Probe";
        probe->addressing->messageId = std::wstring(messageId.begin(), messageId.end());
        probe->addressing->to = L"urn:schemas-xmlsoap-org:ws:2005:04:discovery";
        probe->body->probe = std::make_unique<NLX_WsDiscProbeType>();
        // wsdd compares the Types text with the literal "wsdp:Device", so
        // the item goes out with that text and its prefix declared by hand
        NLX_XsQName device;
        device.SetLocalName(L"wsdp:Device");
        probe->body->probe->types = {device};
        probe->body->probe->scopesPresent = false;
        probe->body->selected = NLX_WSDISC_PROBE;
        std::string xml;
        ASSERT_EQ(nlx_test::WriteDocument(probe->document, xml), 0);
        const std::string types = "<Types>";
        // The search needs the element written without prefix or attributes. If the writer changes
        // that, the test stops here instead of sending a Probe with an undeclared prefix.
        size_t at = xml.find(types);
        ASSERT_NE(at, std::string::npos);
        // "<Types>" has 7 characters, so at + 6 is the position of its '>' and the declaration
        // lands inside the start tag.
        xml.insert(at + types.size() - 1,
                   " xmlns:wsdp=\"http://schemas.xmlsoap.org/ws/2006/02/devprof\"");
        ASSERT_TRUE(m_link.SendToGroup(xml));
    }

    // As a member of the derived class it is destroyed before the log in LogTest, so entries made
    // while the link is taken down are still captured.
    nlx_test::WsddLink m_link{"wsdd"};
};

TEST_F(WsddTest, HelloProbeMatchesAndByeFromWsddReadAsDocuments) {
    // The link is already connected by SetUp, so the Hello that wsdd sends on starting is not
    // missed.
    ASSERT_TRUE(m_link.StartWsdd());
    auto hello = Await(std::wstring(kAction) + L"Hello", L"", std::chrono::seconds(20));
    ASSERT_TRUE(hello) << "no Hello from wsdd";
    ASSERT_EQ(hello->body->selected, NLX_WSDISC_HELLO);
    ASSERT_TRUE(hello->body->hello->endpointReference);
    // The identity of this wsdd instance: the ProbeMatches, the copy read again and the Bye must
    // all carry the same address.
    const std::wstring endpoint = hello->body->hello->endpointReference->address;
    // rfind with position 0 can match only at the start, which makes it a prefix test.
    EXPECT_EQ(endpoint.rfind(L"urn:uuid:", 0), 0u) << endpoint;
    ASSERT_TRUE(hello->discovery->appSequence);
    EXPECT_NE(hello->discovery->appSequence->instanceId, 0u);

    // wsdd drops a MessageID it has seen, so each Probe gets a new one
    const std::string messageId = nlx_test::WsddLink::NewUuid();
    SendProbe(messageId);
    // The reply is matched by the Probe's own MessageID, so an answer to another Probe is passed
    // by.
    auto matches =
        Await(std::wstring(kAction) + L"ProbeMatches",
              std::wstring(messageId.begin(), messageId.end()), std::chrono::seconds(10));
    ASSERT_TRUE(matches) << "no ProbeMatches from wsdd";
    ASSERT_EQ(matches->body->selected, NLX_WSDISC_PROBE_MATCHES);
    ASSERT_EQ(matches->body->probeMatches->probeMatch.size(), 1u);
    const NLX_WsDiscProbeMatchType& match = *matches->body->probeMatches->probeMatch[0];
    ASSERT_TRUE(match.endpointReference);
    EXPECT_EQ(match.endpointReference->address, endpoint);
    bool device = false;
    for (const NLX_XsQName& type : match.types) {
        // Compared by local name and namespace, so the prefix wsdd chose does not matter.
        device = device || type.Equals(L"Device", L"http://schemas.xmlsoap.org/ws/2006/02/devprof");
    }
    EXPECT_TRUE(device) << "Types did not carry wsdp:Device with its namespace";
    ASSERT_TRUE(matches->discovery->appSequence);

    // a match read here writes back and reads again the same
    std::string again;
    ASSERT_EQ(nlx_test::WriteDocument(matches->document, again), 0);
    auto reread = MakeDocument();
    ASSERT_EQ(nlx_test::ReadDocument(reread->document, again), 0) << again;
    EXPECT_EQ(reread->body->probeMatches->probeMatch[0]->endpointReference->address, endpoint);
    EXPECT_EQ(reread->addressing->relatesTo, matches->addressing->relatesTo);

    // wsdd says Bye when it is told to terminate, so this has to be the last exchange of the test.
    m_link.SignalWsdd(SIGTERM);
    auto bye = Await(std::wstring(kAction) + L"Bye", L"", std::chrono::seconds(10));
    ASSERT_TRUE(bye) << "no Bye from wsdd";
    ASSERT_EQ(bye->body->selected, NLX_WSDISC_BYE);
    EXPECT_EQ(bye->body->bye->endpointReference->address, endpoint);
}

}  // namespace
