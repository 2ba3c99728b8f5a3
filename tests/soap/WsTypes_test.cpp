// The WS-Addressing, WS-Discovery, WS-BaseNotification and WS-Security types
// as elements of their own and inside whole documents.
#include <gtest/gtest.h>

#include "soap/SoapTestUtil.h"
#include "soap/WsAddressing.h"
#include "soap/WsDiscovery.h"
#include "soap/WsNotification.h"
#include "soap/WsSecurity.h"
#include "support/LogCapture.h"

namespace {

using nlx_test::Envelope;
using nlx_test::ReadDocument;
using nlx_test::ReadType;
using nlx_test::WriteDocument;
using nlx_test::WriteType;

constexpr char kWsd[] = "xmlns:d=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\"";
constexpr char kWsa[] = "xmlns:a=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\"";

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A discovery document as the discovery message sets it up.
struct DiscoveryDocument {
    DiscoveryDocument() {
        NLX_SoapEnvelope& envelope = document.GetEnvelope();
        envelope.SetBody(std::make_unique<NLX_SoapBodyWsDiscovery>());
        auto addressingExtension = std::make_unique<NLX_WsAddressingHeaderExtension>();
        auto discoveryExtension = std::make_unique<NLX_WsDiscoveryHeaderExtension>();
        addressing = addressingExtension.get();
        discovery = discoveryExtension.get();
        envelope.RegisterHeaderExtension(NLX_NAMESPACE_WSA_2004, std::move(addressingExtension));
        envelope.RegisterHeaderExtension(NLX_NAMESPACE_WSD, std::move(discoveryExtension));
    }
    NLX_SoapBodyWsDiscovery& Body() {
        return *static_cast<NLX_SoapBodyWsDiscovery*>(document.GetEnvelope().Body());
    }
    NLX_SoapDocument document;
    NLX_WsAddressingHeaderExtension* addressing;
    NLX_WsDiscoveryHeaderExtension* discovery;
};

class WsTypesTest : public nlx_test::LogTest {};

TEST_F(WsTypesTest, ProbeMatchesDocumentRoundTrips) {
    DiscoveryDocument out;
    out.addressing->action = L"http://schemas.xmlsoap.org/ws/2005/04/discovery/ProbeMatches";
    out.addressing->messageId = L"urn:uuid:1";
    out.addressing->relatesTo = L"urn:uuid:0";
    out.addressing->to = L"http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous";
    out.discovery->appSequence = std::make_unique<NLX_WsDiscAppSequenceType>();
    out.discovery->appSequence->instanceId = 7;
    out.discovery->appSequence->messageNumber = 3;
    out.discovery->appSequence->sequenceIdPresent = false;
    auto match = std::make_unique<NLX_WsDiscProbeMatchType>();
    match->endpointReference = std::make_unique<NLX_WsAddr200408EndpointReferenceType>();
    match->endpointReference->address = L"urn:uuid:dev";
    match->endpointReference->portTypePresent = false;
    match->endpointReference->serviceNamePresent = false;
    match->types = {
        NLX_XsQName(L"NetworkVideoTransmitter", L"http://www.onvif.org/ver10/network/wsdl"),
        NLX_XsQName(L"Device", NLX_NAMESPACE_ONVIF_DEVICE)};
    match->scopes = {L"onvif://www.onvif.org/type/video_encoder", L"onvif://www.onvif.org/name/X"};
    match->matchByPresent = false;
    match->xAddrs = {L"http://127.0.0.1:8080/onvif/device_service"};
    match->metadataVersion = 2;
    out.Body().probeMatches = std::make_unique<NLX_WsDiscProbeMatchesType>();
    out.Body().probeMatches->probeMatch.push_back(std::move(match));
    out.Body().selected = NLX_WSDISC_PROBE_MATCHES;
    std::string xml;
    ASSERT_EQ(WriteDocument(out.document, xml), 0);
    EXPECT_TRUE(Has(xml, " InstanceId=\"7\" MessageNumber=\"3\"")) << xml;
    EXPECT_FALSE(Has(xml, "PortType")) << xml;

    DiscoveryDocument in;
    ASSERT_EQ(ReadDocument(in.document, xml), 0) << xml;
    EXPECT_EQ(in.addressing->action, out.addressing->action);
    EXPECT_EQ(in.addressing->messageId, L"urn:uuid:1");
    EXPECT_EQ(in.addressing->relatesTo, L"urn:uuid:0");
    EXPECT_EQ(in.addressing->to, out.addressing->to);
    ASSERT_TRUE(in.discovery->appSequence);
    EXPECT_EQ(in.discovery->appSequence->instanceId, 7u);
    EXPECT_EQ(in.discovery->appSequence->messageNumber, 3u);
    EXPECT_FALSE(in.discovery->appSequence->sequenceIdPresent);
    ASSERT_EQ(in.Body().selected, NLX_WSDISC_PROBE_MATCHES);
    ASSERT_EQ(in.Body().probeMatches->probeMatch.size(), 1u);
    const NLX_WsDiscProbeMatchType& back = *in.Body().probeMatches->probeMatch[0];
    ASSERT_TRUE(back.endpointReference);
    EXPECT_EQ(back.endpointReference->address, L"urn:uuid:dev");
    ASSERT_EQ(back.types.size(), 2u);
    EXPECT_TRUE(back.types[0].Equals(L"NetworkVideoTransmitter",
                                     L"http://www.onvif.org/ver10/network/wsdl"));
    EXPECT_TRUE(back.types[1].Equals(L"Device", NLX_NAMESPACE_ONVIF_DEVICE));
    EXPECT_EQ(back.scopes, (std::deque<std::wstring>{L"onvif://www.onvif.org/type/video_encoder",
                                                     L"onvif://www.onvif.org/name/X"}));
    EXPECT_FALSE(back.matchByPresent);
    EXPECT_EQ(back.xAddrs.size(), 1u);
    EXPECT_EQ(back.metadataVersion, 2u);
}

// A ProbeMatches reply as other makers' devices write it: well-formed, with
// a processing instruction, comments between elements, white space around
// "=", ">" inside attribute values and CDATA sections for texts.
TEST_F(WsTypesTest, ProbeMatchesOfAnotherMakerRead) {
    const std::string reply =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?vendor build=\"7\"?>\n"
        "<s:Envelope xmlns:s = \"http://www.w3.org/2003/05/soap-envelope\"\n"
        "  xmlns:a=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\"\n"
        "  xmlns:d= 'http://schemas.xmlsoap.org/ws/2005/04/discovery' note=\"a>b\">\n"
        "<!-- header --><s:Header>\n"
        "<a:MessageID><![CDATA[urn:uuid:m<1>]]></a:MessageID>\n<?trace x?>\n"
        "<a:RelatesTo>urn:uuid:0</a:RelatesTo><!-- between entries -->\n"
        "<d:AppSequence InstanceId = \"7\" MessageNumber =\"3\"/>\n"
        "</s:Header>\n<s:Body><d:ProbeMatches><!-- matches --><d:ProbeMatch>\n"
        "<a:EndpointReference><a:Address>urn:uuid:dev</a:Address></a:EndpointReference>\n"
        "<d:Scopes MatchBy=\"x>y\"><![CDATA[onvif://www.onvif.org/name/A&B]]> "
        "onvif://www.onvif.org/type/ptz</d:Scopes>\n"
        "<d:XAddrs><![CDATA[http://127.0.0.1/onvif/device_service]]></d:XAddrs>\n"
        "<d:MetadataVersion>2</d:MetadataVersion>\n"
        "</d:ProbeMatch></d:ProbeMatches></s:Body></s:Envelope>\n";
    DiscoveryDocument in;
    ASSERT_EQ(ReadDocument(in.document, reply), 0);
    EXPECT_EQ(in.addressing->messageId, L"urn:uuid:m<1>");
    EXPECT_EQ(in.addressing->relatesTo, L"urn:uuid:0");
    ASSERT_TRUE(in.discovery->appSequence);
    EXPECT_EQ(in.discovery->appSequence->instanceId, 7u);
    EXPECT_EQ(in.discovery->appSequence->messageNumber, 3u);
    ASSERT_EQ(in.Body().selected, NLX_WSDISC_PROBE_MATCHES);
    ASSERT_EQ(in.Body().probeMatches->probeMatch.size(), 1u);
    const NLX_WsDiscProbeMatchType& match = *in.Body().probeMatches->probeMatch[0];
    ASSERT_TRUE(match.endpointReference);
    EXPECT_EQ(match.endpointReference->address, L"urn:uuid:dev");
    EXPECT_EQ(match.scopes, (std::deque<std::wstring>{L"onvif://www.onvif.org/name/A&B",
                                                      L"onvif://www.onvif.org/type/ptz"}));
    EXPECT_EQ(match.matchBy, L"x>y");
    EXPECT_EQ(match.xAddrs, (std::deque<std::wstring>{L"http://127.0.0.1/onvif/device_service"}));
    EXPECT_EQ(match.metadataVersion, 2u);

    // an end tag that closes another element than the one open ends the reply
    std::string crossed = reply;
    crossed.replace(crossed.find("</d:XAddrs>"), 11, "</d:Scopes>");
    DiscoveryDocument refused;
    log.ExpectErrors();
    EXPECT_EQ(ReadDocument(refused.document, crossed), NLX_STATUS_FILE_END_OF_FILE);
}

TEST_F(WsTypesTest, AnnouncementsWriteWhatWasThere) {
    NLX_WsDiscHelloType fresh;
    std::string xml;
    ASSERT_EQ(WriteType<NLX_TokenWsDiscElements>(fresh, NLX_WSDISC_HELLO, xml), 0);
    EXPECT_TRUE(Has(xml,
                    "<Types></Types><Scopes MatchBy=\"\"></Scopes><XAddrs></XAddrs>"
                    "<MetadataVersion>0</MetadataVersion>"))
        << xml;

    NLX_WsDiscHelloType hello;
    ASSERT_EQ(ReadType<NLX_TokenWsDiscElements>(
                  hello, std::string("<d:Hello ") + kWsd + "><d:Types>d:A</d:Types></d:Hello>"),
              0);
    xml.clear();
    ASSERT_EQ(WriteType<NLX_TokenWsDiscElements>(hello, NLX_WSDISC_HELLO, xml), 0);
    EXPECT_FALSE(Has(xml, "Scopes")) << xml;
    EXPECT_TRUE(Has(xml, "MetadataVersion")) << xml;

    NLX_WsDiscByeType bye;
    ASSERT_EQ(ReadType<NLX_TokenWsDiscElements>(bye, std::string("<d:Bye ") + kWsd + "/>"), 0);
    xml.clear();
    ASSERT_EQ(WriteType<NLX_TokenWsDiscElements>(bye, NLX_WSDISC_BYE, xml), 0);
    EXPECT_FALSE(Has(xml, "MetadataVersion")) << xml;
}

TEST_F(WsTypesTest, ListsAndNumbersOfAnnouncements) {
    NLX_WsDiscHelloType hello;
    std::string xml = std::string("<d:Hello ") + kWsd +
                      " xmlns:p=\"urn:p\" xmlns:q=\"urn:q\">"
                      "<d:Types>d:Old</d:Types><d:Types> p:A \t q:B </d:Types>"
                      "<d:Scopes MatchBy=\"urn:m\">urn:one\r\n\t urn:two  </d:Scopes>"
                      "<d:Scopes>urn:caf\xC3\xA9\xC2\xA0x</d:Scopes>"
                      "<d:SupportedMatchingRules>r</d:SupportedMatchingRules>"
                      "<d:MetadataVersion>0x10</d:MetadataVersion></d:Hello>";
    ASSERT_EQ(ReadType<NLX_TokenWsDiscElements>(hello, xml), 0);
    ASSERT_EQ(hello.types.size(), 2u);
    EXPECT_TRUE(hello.types[0].Equals(L"A", L"urn:p"));
    EXPECT_TRUE(hello.types[1].Equals(L"B", L"urn:q"));
    // both Scopes elements append; a character above 126 never separates
    EXPECT_EQ(hello.scopes,
              (std::deque<std::wstring>{L"urn:one", L"urn:two", L"urn:caf\u00E9\u00A0x"}));
    EXPECT_FALSE(hello.matchByPresent);  // the last Scopes had no MatchBy
    EXPECT_EQ(hello.metadataVersion, 16u);
}

TEST_F(WsTypesTest, ResolveMatchesAndAppSequence) {
    log.ExpectErrors();
    NLX_WsDiscResolveMatchesType matches;
    ASSERT_EQ(ReadType<NLX_TokenWsDiscElements>(
                  matches, std::string("<d:ResolveMatches ") + kWsd +
                               ">"
                               "<d:ResolveMatch><d:XAddrs>urn:first</d:XAddrs></d:ResolveMatch>"
                               "<d:ResolveMatch><d:XAddrs>urn:second</d:XAddrs></d:ResolveMatch>"
                               "</d:ResolveMatches>"),
              0);
    ASSERT_TRUE(matches.resolveMatch);
    EXPECT_EQ(matches.resolveMatch->xAddrs, std::deque<std::wstring>{L"urn:second"});

    NLX_WsDiscAppSequenceType sequence;
    ASSERT_EQ(ReadType<NLX_TokenWsDiscoveryHeader>(
                  sequence, std::string("<d:AppSequence ") + kWsd + " MessageNumber=\"5\"/>"),
              0);
    EXPECT_EQ(sequence.instanceId, 0u);
    EXPECT_EQ(sequence.messageNumber, 5u);
    EXPECT_FALSE(sequence.sequenceIdPresent);
    EXPECT_EQ(ReadType<NLX_TokenWsDiscoveryHeader>(
                  sequence, std::string("<d:AppSequence ") + kWsd + "><d:X/></d:AppSequence>"),
              NLX_STATUS_FILE_INVALID_FORMAT);
}

TEST_F(WsTypesTest, EndpointReference200408) {
    NLX_WsAddr200408EndpointReferenceType fresh;
    std::string xml;
    ASSERT_EQ(WriteType<NLX_TokenWsAddr200408Elements>(fresh, 0, xml), 0);
    EXPECT_TRUE(Has(xml,
                    "<Address></Address><PortType></PortType>"
                    "<ServiceName PortName=\"\"></ServiceName>"))
        << xml;

    NLX_WsAddr200408EndpointReferenceType read;
    ASSERT_EQ(ReadType<NLX_TokenWsAddr200408Elements>(
                  read, std::string("<a:EndpointReference ") + kWsa +
                            " xmlns:w=\"http://www.w3.org/2005/08/addressing\">"
                            "<w:Metadata>skipped</w:Metadata>"
                            "<a:ReferenceParameters>first</a:ReferenceParameters>"
                            "<a:ReferenceParameters>second</a:ReferenceParameters>"
                            "</a:EndpointReference>"),
              0);
    EXPECT_EQ(read.address, L"");
    ASSERT_TRUE(read.referenceParameters);
    EXPECT_EQ(read.referenceParameters->text, L"second");
    xml.clear();
    ASSERT_EQ(WriteType<NLX_TokenWsAddr200408Elements>(read, 0, xml), 0);
    EXPECT_TRUE(Has(xml, "<Address></Address>")) << xml;
    EXPECT_FALSE(Has(xml, "PortType") || Has(xml, "ServiceName") || Has(xml, "Metadata")) << xml;
    EXPECT_TRUE(Has(xml, ">second</ReferenceParameters>")) << xml;
}

// Reference parameters, metadata and expressions that were read come back
// whole, their prefixes still bound.
TEST_F(WsTypesTest, UnmodelledContentIsWrittenBackWhole) {
    NLX_WsAddr200508EndpointReferenceType reference;
    std::string in =
        "<w:SubscriptionReference xmlns:w=\"http://www.w3.org/2005/08/addressing\""
        " xmlns:v=\"urn:vendor\" xmlns:tns1=\"http://www.onvif.org/ver10/topics\">"
        "<w:Address>http://127.0.0.1/sub</w:Address>"
        "<w:ReferenceParameters><v:SubId v:kind=\"x\">42<v:Part>a&amp;b</v:Part></v:SubId>"
        "<Plain>p</Plain></w:ReferenceParameters>"
        "<w:Metadata><v:Topic>tns1:Device/Trigger</v:Topic></w:Metadata>"
        "</w:SubscriptionReference>";
    ASSERT_EQ(ReadType<NLX_TokenWsAddr200508EndpointReferenceType>(reference, in), 0);
    std::string out;
    // written as ReferenceParameters' parent element of another name
    ASSERT_EQ(WriteType<NLX_TokenWsnBaseNotificationMessageHolderType>(reference, 0, out), 0);

    NLX_XmlReader reader;
    ASSERT_EQ(reader.Open(out, NLX_XML_FORM_STANDARD), 0) << out;
    std::vector<NLX_XmlElement> nodes;
    for (NLX_XmlElement node; reader.ReadNode(node) == 0;) nodes.push_back(node);
    auto find = [&](const wchar_t* local, const wchar_t* ns) -> const NLX_XmlElement* {
        for (const auto& node : nodes) {
            if (node.Kind() != NLX_XML_NODE_END && node.NameMatches(local, ns))
                return &node;
        }
        return nullptr;
    };
    const NLX_XmlElement* subId = find(L"SubId", L"urn:vendor");
    ASSERT_NE(subId, nullptr) << out;
    EXPECT_EQ(subId->Text(), L"42");
    ASSERT_NE(subId->FindAttribute(L"kind", L"urn:vendor"), nullptr) << out;
    ASSERT_NE(find(L"Part", L"urn:vendor"), nullptr);
    EXPECT_EQ(find(L"Part", L"urn:vendor")->Text(), L"a&b");
    // an unprefixed child keeps having no namespace
    EXPECT_TRUE(Has(out, "<Plain xmlns=\"\">p</Plain>")) << out;
    const NLX_XmlElement* topic = find(L"Topic", L"urn:vendor");
    ASSERT_NE(topic, nullptr) << out;
    EXPECT_EQ(topic->TextNamespace(), L"http://www.onvif.org/ver10/topics") << out;

    NLX_WsnBaseFilterType filter;
    ASSERT_EQ(ReadType<NLX_TokenWsnBaseFilterType>(
                  filter,
                  "<n:Filter xmlns:n=\"http://docs.oasis-open.org/wsn/b-2\""
                  " xmlns:tns1=\"http://www.onvif.org/ver10/topics\">"
                  "<n:TopicExpression Dialect=\"urn:concrete\">tns1:VideoSource/MotionAlarm"
                  "</n:TopicExpression><n:MessageContent Dialect=\"urn:xpath\">"
                  "boolean(//Data[@Name='State'])</n:MessageContent></n:Filter>"),
              0);
    ASSERT_EQ(filter.topicExpression.size(), 1u);
    ASSERT_EQ(filter.messageContent.size(), 1u);
    EXPECT_EQ(filter.topicExpression[0]->dialect, L"urn:concrete");
    out.clear();
    ASSERT_EQ(WriteType<NLX_TokenWsnBaseFilterType>(filter, 0, out), 0);
    NLX_WsnBaseFilterType back;
    ASSERT_EQ(ReadType<NLX_TokenWsnBaseFilterType>(back, out), 0) << out;
    ASSERT_EQ(back.topicExpression.size(), 1u);
    EXPECT_EQ(back.topicExpression[0]->text, L"tns1:VideoSource/MotionAlarm");
    EXPECT_EQ(back.topicExpression[0]->dialect, L"urn:concrete");
    EXPECT_TRUE(Has(out, "xmlns:tns1=\"http://www.onvif.org/ver10/topics\"")) << out;
    ASSERT_EQ(back.messageContent.size(), 1u);
    EXPECT_EQ(back.messageContent[0]->text, L"boolean(//Data[@Name='State'])");
}

TEST_F(WsTypesTest, NotifyHoldersAndRefusals) {
    log.ExpectErrors();
    const std::string head = "<n:Notify xmlns:n=\"http://docs.oasis-open.org/wsn/b-2\">";
    NLX_WsnBaseNotify notify;
    ASSERT_EQ(ReadType<NLX_TokenWsnBaseNotify>(
                  notify, head + "<n:NotificationMessage><n:Topic Dialect=\"d\">t1</n:Topic>"
                                 "<n:Message><m x=\"1\"/></n:Message></n:NotificationMessage>"
                                 "<n:Other/><n:NotificationMessage><n:Topic>t2</n:Topic>"
                                 "</n:NotificationMessage></n:Notify>"),
              0);
    ASSERT_EQ(notify.notificationMessage.size(), 2u);
    EXPECT_EQ(notify.notificationMessage[0]->topic->text, L"t1");
    EXPECT_TRUE(notify.notificationMessage[0]->message->content.HasChildren());
    EXPECT_EQ(notify.notificationMessage[1]->topic->text, L"t2");

    NLX_WsnBaseNotify bad;
    EXPECT_EQ(ReadType<NLX_TokenWsnBaseNotify>(
                  bad, head + "<n:NotificationMessage><n:Odd/></n:NotificationMessage></n:Notify>"),
              NLX_STATUS_FILE_INVALID_FORMAT);
    NLX_WsnBaseFilterType filter;
    EXPECT_EQ(
        ReadType<NLX_TokenWsnBaseFilterType>(
            filter, "<n:Filter xmlns:n=\"http://docs.oasis-open.org/wsn/b-2\"><n:Odd/></n:Filter>"),
        NLX_STATUS_FILE_INVALID_FORMAT);
}

std::string SecurityRequest(const std::string& header) {
    return "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\""
           " xmlns:wsse=\"http://docs.oasis-open.org/wss/2004/01/"
           "oasis-200401-wss-wssecurity-secext-1.0.xsd\""
           " xmlns:wsu=\"http://docs.oasis-open.org/wss/2004/01/"
           "oasis-200401-wss-wssecurity-utility-1.0.xsd\">"
           "<s:Header>" +
           header +
           "</s:Header><s:Body><d:Probe "
           "xmlns:d=\"http://schemas.xmlsoap.org/ws/2005/04/discovery\"/></s:Body></s:Envelope>";
}

struct SecurityDocument {
    SecurityDocument() {
        auto extension = std::make_unique<NLX_SoapHeaderExtensionOasisSecurity>();
        security = extension.get();
        document.GetEnvelope().RegisterHeaderExtension(NLX_NAMESPACE_WSSE, std::move(extension));
        document.GetEnvelope().SetBody(std::make_unique<NLX_SoapBodyWsDiscovery>());
    }
    NLX_SoapDocument document;
    NLX_SoapHeaderExtensionOasisSecurity* security;
};

TEST_F(WsTypesTest, SecurityHeaderKeepsTheTokenAsReceived) {
    SecurityDocument doc;
    ASSERT_EQ(ReadDocument(
                  doc.document,
                  SecurityRequest(
                      "<wsse:BinarySecurityToken>AAAA</wsse:BinarySecurityToken>"
                      "<wsse:Security s:mustUnderstand=\"true\"><wsse:UsernameToken wsu:Id=\"t1\">"
                      "<wsse:Username>admin</wsse:Username>"
                      "<wsse:Password Type=\"urn:digest\">c2VjcmV0</wsse:Password>"
                      "<wsse:Nonce EncodingType=\"urn:base64\">bm9uY2U=</wsse:Nonce>"
                      "<wsse:UsernameToken/></wsse:UsernameToken></wsse:Security>")),
              0);
    ASSERT_TRUE(doc.security->tokenPresent);
    const NLX_OnvifSecurityUsernameToken& token = doc.security->token;
    EXPECT_EQ(token.username, L"admin");
    EXPECT_EQ(token.id, L"t1");
    EXPECT_TRUE(token.passwordPresent && token.password.typePresent);
    EXPECT_EQ(token.password.type, L"urn:digest");
    EXPECT_EQ(token.password.text, L"c2VjcmV0");
    EXPECT_TRUE(token.noncePresent && token.nonce.encodingTypePresent);
    EXPECT_EQ(token.nonce.encodingType, L"urn:base64");
    EXPECT_FALSE(token.createdPresent);

    SecurityDocument empty;
    ASSERT_EQ(ReadDocument(empty.document, SecurityRequest("<wsse:Security/>")), 0);
    EXPECT_FALSE(empty.security->tokenPresent);
    SecurityDocument without;
    ASSERT_EQ(ReadDocument(without.document,
                           SecurityRequest("<wsse:Security><wsu:Timestamp/></wsse:Security>")),
              0);
    EXPECT_FALSE(without.security->tokenPresent);
}

}  // namespace
