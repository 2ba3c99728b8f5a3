// Documents exchanged with Python's standard library: a SOAP 1.2 request
// with a WS-Security UsernameToken built by ElementTree is read here, and a
// discovery document written here is read by ElementTree.
#include <gtest/gtest.h>

#include "soap/SoapTestUtil.h"
#include "soap/WsDiscovery.h"
#include "soap/WsSecurity.h"
#include "support/LogCapture.h"
#include "support/PeerTools.h"
#include "xml/XmlTestUtil.h"

namespace {

// SetUp probes this path and both tests run it, so the interpreter that is checked for is the one
// that is used.
constexpr char kPython[] = "/usr/bin/python3";

// Builds the request as an ONVIF client does: digest = Base64(SHA-1(nonce +
// created + password)).
constexpr char kBuildRequest[] = R"(
import base64, hashlib, sys
import xml.etree.ElementTree as ET
S = 'http://www.w3.org/2003/05/soap-envelope'
SE = 'http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-secext-1.0.xsd'
U = 'http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd'
D = 'http://schemas.xmlsoap.org/ws/2005/04/discovery'
for p, u in (('s', S), ('wsse', SE), ('wsu', U), ('d', D)):
    ET.register_namespace(p, u)
user, password, nonce, created = sys.argv[1:5]
raw = nonce.encode()
digest = base64.b64encode(hashlib.sha1(raw + created.encode() + password.encode()).digest()).decode()
env = ET.Element('{%s}Envelope' % S)
sec = ET.SubElement(ET.SubElement(env, '{%s}Header' % S), '{%s}Security' % SE,
                    {'{%s}mustUnderstand' % S: 'true'})
tok = ET.SubElement(sec, '{%s}UsernameToken' % SE, {'{%s}Id' % U: 'UsernameToken-1'})
ET.SubElement(tok, '{%s}Username' % SE).text = user
ET.SubElement(tok, '{%s}Password' % SE, {'Type': SE.replace('secext', 'username-token-profile') + '#PasswordDigest'}).text = digest
ET.SubElement(tok, '{%s}Nonce' % SE, {'EncodingType': 'http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-soap-message-security-1.0#Base64Binary'}).text = base64.b64encode(raw).decode()
ET.SubElement(tok, '{%s}Created' % U).text = created
ET.SubElement(ET.SubElement(ET.SubElement(env, '{%s}Body' % S), '{%s}Probe' % D), '{%s}Types' % D)
sys.stdout.write(digest + '\n')
sys.stdout.write(ET.tostring(env, encoding='unicode'))
)";

// Prints what ElementTree finds in a discovery document read from stdin.
constexpr char kReadDiscovery[] = R"(
import sys
import xml.etree.ElementTree as ET
A = '{http://schemas.xmlsoap.org/ws/2004/08/addressing}'
D = '{http://schemas.xmlsoap.org/ws/2005/04/discovery}'
data = sys.stdin.read()
ns = dict(node for _, node in ET.iterparse(__import__('io').StringIO(data), events=['start-ns']))
root = ET.fromstring(data)
hello = root.find('{http://www.w3.org/2003/05/soap-envelope}Body/' + D + 'Hello')
print(root.find('.//' + A + 'Action').text)
print(hello.find(A + 'EndpointReference/' + A + 'Address').text)
for item in hello.find(D + 'Types').text.split():
    prefix, local = item.split(':')
    print('{%s}%s' % (ns[prefix], local))
print(hello.find(D + 'Scopes').text)
print(root.find('.//' + D + 'AppSequence').get('InstanceId'))
)";

class PythonSoapTest : public nlx_test::LogTest {
  protected:
    // Runs before each test body, so a missing interpreter is dealt with here and not reported as
    // a failed SOAP exchange.
    void SetUp() override { NLX_REQUIRE_PROGRAM(kPython, "python3"); }
};

// Python computes the digest and prints it on a line of its own ahead of the XML. The test
// compares what the reader stored with that line, so it needs no SHA-1 of its own and checks that
// the text arrives unchanged.
TEST_F(PythonSoapTest, UsernameTokenBuiltByElementTreeIsReadAsItArrived) {
    std::string output;
    // With -c, Python sets sys.argv[0] to "-c", so the four strings after the script are
    // argv[1:5]: user, password, nonce and created, in that order. Fixed values keep the encoded
    // nonce predictable below.
    ASSERT_EQ(nlx_test::RunProgram({kPython, "-c", kBuildRequest, "admin", "secret",
                                    "0123456789abcdef", "2026-01-01T00:00:00Z"},
                                   &output),
              0);
    // b64encode puts no line breaks in its result, so the first newline ends the digest and
    // everything after it is the XML document.
    size_t lineEnd = output.find('\n');
    ASSERT_NE(lineEnd, std::string::npos);
    std::string digest = output.substr(0, lineEnd);
    std::string xml = output.substr(lineEnd + 1);

    NLX_SoapDocument document;
    auto extension = std::make_unique<NLX_SoapHeaderExtensionOasisSecurity>();
    // Taken before the move, which leaves the unique_ptr empty. The pointer does not own the
    // extension and is used only while the document is alive.
    NLX_SoapHeaderExtensionOasisSecurity* security = extension.get();
    ASSERT_EQ(
        document.GetEnvelope().RegisterHeaderExtension(NLX_NAMESPACE_WSSE, std::move(extension)),
        0);
    // Set before the read, as the extension is. The cast further down relies on the envelope's
    // body being of this very type.
    document.GetEnvelope().SetBody(std::make_unique<NLX_SoapBodyWsDiscovery>());
    ASSERT_EQ(nlx_test::ReadDocument(document, xml), 0) << xml;
    ASSERT_TRUE(security->tokenPresent);
    const NLX_OnvifSecurityUsernameToken& token = security->token;
    EXPECT_EQ(token.username, L"admin");
    EXPECT_EQ(token.id, L"UsernameToken-1");
    EXPECT_TRUE(token.passwordPresent);
    // Widening char by char is enough here because Base64 text is plain ASCII.
    EXPECT_EQ(token.password.text, std::wstring(digest.begin(), digest.end()));
    EXPECT_TRUE(token.password.typePresent);
    // Only the fragment that tells a digest from a plain-text password is compared, not the
    // address in front of it.
    EXPECT_NE(token.password.type.find(L"#PasswordDigest"), std::wstring::npos);
    // The nonce is kept in its encoded form: the 16 bytes "0123456789abcdef" make five full groups
    // of three and one byte over, hence 24 characters ending in "==".
    EXPECT_EQ(token.nonce.text, L"MDEyMzQ1Njc4OWFiY2RlZg==");
    EXPECT_TRUE(token.nonce.encodingTypePresent);
    EXPECT_EQ(token.created, L"2026-01-01T00:00:00Z");
    // nothing is written back: requests carry an empty Header
    std::string written;
    static_cast<NLX_SoapBodyWsDiscovery*>(document.GetEnvelope().Body())->selected =
        NLX_WSDISC_PROBE;
    ASSERT_EQ(nlx_test::WriteDocument(document, written), 0);
    EXPECT_NE(written.find("<Header></Header>"), std::string::npos) << written;
    // The extension has just read a token with this user name, so its absence from the output
    // shows that a received token is not echoed.
    EXPECT_EQ(written.find("admin"), std::string::npos) << written;
}

// The opposite direction: the document is filled in here, written, and piped to a script that
// prints one value per line. A parser that shares no code with the writer thus judges both the XML
// syntax and the namespaces.
TEST_F(PythonSoapTest, HelloWrittenHereIsReadByElementTree) {
    NLX_SoapDocument document;
    auto addressing = std::make_unique<NLX_WsAddressingHeaderExtension>();
    addressing->action = L"http://schemas.xmlsoap.org/ws/2005/04/discovery/Hello";
    addressing->messageId = L"urn:uuid:5";
    auto discovery = std::make_unique<NLX_WsDiscoveryHeaderExtension>();
    discovery->appSequence = std::make_unique<NLX_WsDiscAppSequenceType>();
    discovery->appSequence->instanceId = 99;
    NLX_SoapEnvelope& envelope = document.GetEnvelope();
    envelope.RegisterHeaderExtension(NLX_NAMESPACE_WSA_2004, std::move(addressing));
    envelope.RegisterHeaderExtension(NLX_NAMESPACE_WSD, std::move(discovery));
    auto body = std::make_unique<NLX_SoapBodyWsDiscovery>();
    body->hello = std::make_unique<NLX_WsDiscHelloType>();
    body->hello->endpointReference = std::make_unique<NLX_WsAddr200408EndpointReferenceType>();
    body->hello->endpointReference->address = L"urn:uuid:cam";
    // Type names go out as prefix:local text, and the script resolves each prefix through the
    // declarations it collected, so the test does not depend on which prefixes the writer picks.
    // It does need each name to have a prefix, and each prefix to stand for one namespace
    // throughout the document, as the script's dict keeps only the last declaration.
    body->hello->types = {
        NLX_XsQName(L"NetworkVideoTransmitter", L"http://www.onvif.org/ver10/network/wsdl"),
        NLX_XsQName(L"Device", NLX_NAMESPACE_ONVIF_DEVICE)};
    // The ampersand has to be written as an entity: a bare one would make ET.fromstring raise an
    // error. ElementTree turns it back, so the expected output shows A&B again.
    body->hello->scopes = {L"onvif://www.onvif.org/name/A&B"};
    body->selected = NLX_WSDISC_HELLO;
    envelope.SetBody(std::move(body));
    std::string xml;
    ASSERT_EQ(nlx_test::WriteDocument(document, xml), 0);

    std::string output;
    // The XML is the script's standard input. An exception in the script, such as a parse error or
    // an element that is not found, gives a non-zero exit code, and the document is then shown.
    ASSERT_EQ(nlx_test::RunProgram({kPython, "-c", kReadDiscovery}, &output, xml), 0) << xml;
    // The namespaces are spelled out instead of taken from the constants, so a wrong constant
    // would show up here too.
    EXPECT_EQ(output,
              "http://schemas.xmlsoap.org/ws/2005/04/discovery/Hello\n"
              "urn:uuid:cam\n"
              "{http://www.onvif.org/ver10/network/wsdl}NetworkVideoTransmitter\n"
              "{http://www.onvif.org/ver10/device/wsdl}Device\n"
              "onvif://www.onvif.org/name/A&B\n"
              "99\n")
        << xml;
}

}  // namespace
