/*
 * These tests write WS-Discovery messages to SOAP XML and read datagrams back into them. Small
 * helpers build a message or a datagram, and the tests then look at the bytes, the filled
 * structures or the returned status. A sequence generator, shared between messages through a
 * pointer, supplies the instance id and the message numbers. For the Hello messages Python's XML
 * parser serves as an independent reader, so the output is not judged by the library's own code.
 */
#include "protocols-other/MessageWsDiscovery.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "comms/MessageFactory.h"
#include "comms/peer/PeerProcess.h"
#include "support/FakeDevice.h"
#include "support/LogCapture.h"
#include "support/PeerTools.h"

namespace {

constexpr const wchar_t* kAction = L"http://schemas.xmlsoap.org/ws/2005/04/discovery/";

struct Releaser {
    // The factory's messages are given up with Release and not with delete. The unique_ptr does
    // not call this for a null pointer.
    void operator()(NLX_Message* m) const { m->Release(); }
};
using Owned = std::unique_ptr<NLX_MessageWsDiscovery, Releaser>;

Owned Make() {
    NLX_Message* made = nullptr;
    EXPECT_EQ(NLX_CreateMessageWsDiscovery(NLX_MSG_WS_DISCOVERY, made), NLX_STATUS_OK);
    // The cast is unchecked and relies on this create function making exactly this class.
    return Owned(static_cast<NLX_MessageWsDiscovery*>(made));
}

Owned Hello(NLX_MessageSequenceGenerator& generator) {
    Owned m = Make();
    // Only the address is passed, so the generator has to live until the message has been
    // generated.
    m->SetSequenceGenerator(&generator);
    m->Addressing().action = std::wstring(kAction) + L"Hello";
    m->Addressing().messageId = L"urn:uuid:0f0e";
    m->Body().hello = std::make_unique<NLX_WsDiscHelloType>();
    m->Body().hello->endpointReference = std::make_unique<NLX_WsAddr200408EndpointReferenceType>();
    m->Body().hello->endpointReference->address = L"urn:uuid:5ca1ab1e";
    m->Body().hello->scopesPresent = false;
    // Filling the structure is not enough: this field names the part of the body to be written,
    // and the two have to agree.
    m->Body().selected = NLX_WSDISC_HELLO;
    return m;
}

std::string Bytes(const NLX_MessageWsDiscovery& m) {
    // The length is passed along because the buffer is raw bytes and need not end with a null.
    return std::string(reinterpret_cast<const char*>(m.GetRawBuffer()), m.GetRawLength());
}

NLX_Status Read(NLX_MessageWsDiscovery& m, const std::string& xml) {
    return NLX_ReadWsDiscoveryDatagram(m, reinterpret_cast<const uint8_t*>(xml.data()),
                                       static_cast<uint32_t>(xml.size()));
}

// A datagram as wsdd sends it, with 'header' and 'body' in place.
std::string Datagram(const std::string& header, const std::string& body) {
    // The prefixes soap, wsa, wsd and wsdp are declared here, so the fragments passed in can use
    // them. The action stays ProbeMatches whatever the body holds, which lets a test pair it with
    // a different element.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\" "
           "xmlns:wsa=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\" "
           "xmlns:wsd=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\" "
           "xmlns:wsdp=\"http://schemas.xmlsoap.org/ws/2006/02/devprof\"><soap:Header>"
           "<wsa:To>http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous</wsa:To>"
           "<wsa:Action>http://schemas.xmlsoap.org/ws/2005/04/discovery/ProbeMatches</wsa:Action>"
           "<wsa:MessageID>urn:uuid:aa</wsa:MessageID>" +
           header + "</soap:Header><soap:Body>" + body + "</soap:Body></soap:Envelope>";
}

const std::string kMatches =
    "<wsd:ProbeMatches><wsd:ProbeMatch><wsa:EndpointReference><wsa:Address>urn:uuid:be"
    "</wsa:Address></wsa:EndpointReference><wsd:Types>wsdp:Device</wsd:Types>"
    "<wsd:MetadataVersion>1</wsd:MetadataVersion></wsd:ProbeMatch></wsd:ProbeMatches>";
const std::string kRelates =
    "<wsa:RelatesTo>urn:uuid:probe-1</wsa:RelatesTo>"
    "<wsd:AppSequence InstanceId=\"1766\" SequenceId=\"urn:uuid:s\" MessageNumber=\"3\"/>";

using WsDiscoveryMessageTest = nlx_test::LogTest;

// Two Hellos of one generator: its instance id and consecutive numbers, in
// XML that Python's xml.etree takes, empty elements as " />".
TEST_F(WsDiscoveryMessageTest, HellosCarryTheGeneratorsConsecutiveNumbers) {
    NLX_REQUIRE_PROGRAM("/usr/bin/python3", "python3");
    NLX_MessageSequenceGenerator generator;
    generator.instanceId = 1766;
    // The number is raised before it is used, so a counter of 40 gives 41 and then 42.
    generator.counter = 40;
    nlx_test::ScratchFolder dir;
    std::string sequences;
    for (int i = 0; i < 2; ++i) {
        Owned hello = Hello(generator);
        ASSERT_EQ(hello->GenerateRawSendBuffer(), NLX_STATUS_OK);
        const std::string xml = Bytes(*hello);
        // With a start position of 0, rfind looks at the very beginning only, so this says that
        // the text does not open with a declaration.
        EXPECT_EQ(xml.rfind("<?xml", 0), std::string::npos) << "no declaration line";
        EXPECT_NE(xml.find(" />"), std::string::npos) << xml;
        // Action first, the AppSequence after the addressing entries
        EXPECT_LT(xml.find("Action"), xml.find("MessageID"));
        const std::string file = dir.File("hello" + std::to_string(i) + ".xml");
        // The temporary stream is closed at the end of this statement, so the whole file is on
        // disk before Python opens it.
        std::ofstream(file, std::ios::binary) << xml;
        const std::string out = dir.File("seq.txt");
        ASSERT_EQ(nlx_test::RunProgram(
                      {"/usr/bin/python3", "-c",
                       "import sys, xml.etree.ElementTree as E\n"
                       "s = E.parse(sys.argv[1]).find('.//{http://schemas.xmlsoap.org/ws/2005/04/"
                       "discovery}AppSequence')\n"
                       "print(s.get('InstanceId'), s.get('MessageNumber'), "
                       "s.get('SequenceId'))\n",
                       file},
                      out),
                  0)
            << xml;
        sequences += nlx_test::ReadWholeFile(out);
        // Removed so that the second round cannot read the output of the first.
        std::remove(out.c_str());
    }
    // Python prints None for an attribute that is absent, so this also shows that no SequenceId
    // was written.
    EXPECT_EQ(sequences, "1766 41 None\n1766 42 None\n");
}

TEST_F(WsDiscoveryMessageTest, AProbeCarriesNoAppSequenceAndToFollowsReplyTo) {
    NLX_MessageSequenceGenerator generator;
    Owned probe = Make();
    probe->SetSequenceGenerator(&generator);
    probe->Addressing().action = std::wstring(kAction) + L"Probe";
    probe->Addressing().messageId = L"urn:uuid:1";
    probe->Addressing().to = L"urn:schemas-xmlsoap-org:ws:2005:04:discovery";
    probe->Addressing().replyTo = std::make_unique<NLX_WsAddr200408EndpointReferenceType>();
    probe->Addressing().replyTo->address = L"urn:uuid:me";
    probe->Body().probe = std::make_unique<NLX_WsDiscProbeType>();
    probe->Body().selected = NLX_WSDISC_PROBE;
    ASSERT_EQ(probe->GenerateRawSendBuffer(), NLX_STATUS_OK);
    const std::string xml = Bytes(*probe);
    EXPECT_EQ(xml.find("AppSequence"), std::string::npos) << xml;
    // The colon keeps the search from matching the end of ReplyTo. Were ReplyTo missing, find
    // would give npos, the largest value, and the comparison would fail.
    EXPECT_LT(xml.find("ReplyTo"), xml.find(":To>"));
    // A generator was set, yet the probe used up no number.
    EXPECT_EQ(generator.counter.load(), 0);
}

TEST_F(WsDiscoveryMessageTest, WritingRefusesAMissingBodyAnUnknownKindAndAnOversizeDatagram) {
    log.ExpectErrors();
    NLX_MessageSequenceGenerator generator;
    Owned empty = Make();
    // A kind is selected but its structure was never created, so there is nothing to write.
    empty->Body().selected = NLX_WSDISC_RESOLVE;
    EXPECT_EQ(empty->GenerateRawSendBuffer(), NLX_STATUS_INVALID_CALL);
    Owned unknown = Make();
    unknown->Body().selected = 6;
    EXPECT_EQ(unknown->GenerateRawSendBuffer(), NLX_STATUS_NOT_IMPLEMENTED);
    Owned big = Hello(generator);
    // Each address has 22 characters before its index, and the indices add 490, so the list alone
    // takes 200 * 22 + 490 = 4890 characters.
    for (int i = 0; i < 200; ++i)
        big->Body().hello->xAddrs.push_back(L"http://192.0.2.1:5357/" + std::to_wstring(i));
    EXPECT_EQ(big->GenerateRawSendBuffer(), NLX_STATUS_INVALID_PARAMETER);
    // The refusal leaves no partial datagram behind that could be sent.
    EXPECT_EQ(big->GetRawLength(), 0u);
}

TEST_F(WsDiscoveryMessageTest, DatagramsReadIntoTheKindTheirBodyNames) {
    Owned matches = Make();
    ASSERT_EQ(Read(*matches, Datagram(kRelates, kMatches)), NLX_STATUS_OK);
    // The reader sets the kind from the element it finds in the body.
    EXPECT_EQ(matches->Body().selected, NLX_WSDISC_PROBE_MATCHES);
    EXPECT_EQ(matches->Addressing().relatesTo, L"urn:uuid:probe-1");
    ASSERT_EQ(matches->Body().probeMatches->probeMatch.size(), 1u);
    EXPECT_EQ(matches->Body().probeMatches->probeMatch[0]->endpointReference->address,
              L"urn:uuid:be");
    ASSERT_TRUE(matches->Discovery().appSequence);
    EXPECT_EQ(matches->Discovery().appSequence->messageNumber, 3u);

    log.ExpectErrors();
    Owned replyAfter = Make();
    EXPECT_EQ(
        Read(*replyAfter, Datagram(kRelates + "<wsa:ReplyAfter>5</wsa:ReplyAfter>", kMatches)),
        NLX_STATUS_FILE_INVALID_FORMAT);
    Owned other = Make();
    // The XML is sound and the element belongs to the discovery namespace, but it is not one of
    // the message kinds.
    EXPECT_EQ(Read(*other, Datagram(kRelates, "<wsd:Types>wsdp:Device</wsd:Types>")),
              NLX_STATUS_NOT_IMPLEMENTED);
    Owned broken = Make();
    EXPECT_NE(Read(*broken, "<soap:Envelope"), NLX_STATUS_OK);
}

// One message reading datagram after datagram keeps only the last; a Body
// without an element is no message.
TEST_F(WsDiscoveryMessageTest, EachDatagramIsReadAlone) {
    Owned m = Make();
    ASSERT_EQ(Read(*m, Datagram(kRelates, kMatches)), NLX_STATUS_OK);
    ASSERT_EQ(Read(*m, Datagram("", kMatches)), NLX_STATUS_OK);
    ASSERT_TRUE(m->Body().probeMatches);
    // One match and not two: the second read replaced the first result and did not append to it.
    EXPECT_EQ(m->Body().probeMatches->probeMatch.size(), 1u);
    // The second datagram has neither RelatesTo nor AppSequence, so values left from the first
    // would show up here.
    EXPECT_EQ(m->Addressing().relatesTo, L"");
    EXPECT_FALSE(m->Discovery().appSequence);

    log.ExpectErrors();
    std::string empty = Datagram("", "");
    // The 23 is the length of the empty element pair, 11 for the opening tag and 12 for the
    // closing one. Both spellings of an empty body have to be refused.
    empty.replace(empty.find("<soap:Body></soap:Body>"), 23, "<soap:Body/>");
    EXPECT_NE(Read(*m, empty), NLX_STATUS_OK);
    EXPECT_NE(Read(*m, Datagram("", "")), NLX_STATUS_OK);
    // The last good read had selected ProbeMatches, so a failed read clears the kind as well.
    EXPECT_EQ(m->Body().selected, NLX_WSDISC_NONE);
}

TEST_F(WsDiscoveryMessageTest, TheFactoryMakesItForAnyProtocol) {
    nlx_test::FakeDevice device;
    // Three different protocol numbers with one identifier: here the identifier decides the class.
    for (int32_t protocol : {12, 22, 0}) {
        NLX_Message* made = nullptr;
        ASSERT_EQ(NLX_CreateMessage(&device, protocol, NLX_MSG_WS_DISCOVERY, made), 0);
        EXPECT_NE(dynamic_cast<NLX_MessageWsDiscovery*>(made), nullptr);
        made->Release();
    }
}

}  // namespace
