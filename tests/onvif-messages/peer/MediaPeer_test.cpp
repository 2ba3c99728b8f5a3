// The media documents checked by outside readers: xmllint takes every
// request and every response written back, Python's ElementTree finds each
// request's elements by namespace URI and local name, and compares each
// response fixture with what reading and writing it gave.
#include <gtest/gtest.h>

#include <functional>

#include "onvif-messages/MediaTestUtil.h"
#include "support/LogCapture.h"
#include "support/PeerTools.h"
#include "support/TestSourceDir.h"
#include "xml/XmlTestUtil.h"

namespace {

constexpr char kPython[] = "/usr/bin/python3";

// Prints every element of the Body as a "{namespace}local" path, one a line.
constexpr char kWalk[] = R"(
import sys
import xml.etree.ElementTree as ET
body = ET.fromstring(sys.stdin.read()).find('{http://www.w3.org/2003/05/soap-envelope}Body')
def walk(e, path):
    path = path + '/' + e.tag
    print(path)
    for c in e:
        walk(c, path)
for e in body:
    walk(e, '')
)";

// Reads the fixture (argument 1) and our document (standard input) and prints
// every difference between the fixture's root and the Body's element:
// namespace URIs, local names, attributes and texts (numbers compared as
// numbers). Items of one name keep their order. Vendor elements and the
// content of placeholders (written empty) may be missing from our output,
// as may a boolean attribute "false", which reads as absent.
constexpr char kCompare[] = R"(
import sys
import xml.etree.ElementTree as ET
ONVIF = '{http://www.onvif.org/'
def same(a, b, name=''):
    if a == b:
        return True
    if name == 'Type' and ':' in a and ':' in b:
        # a QName comes back with the writer's own prefix
        return a.split(':')[1] == b.split(':')[1]
    try:
        return abs(float(a) - float(b)) < 1e-6
    except ValueError:
        return ' '.join(a.split()) == ' '.join(b.split())
def compare(fx, out, path, problems):
    if fx.tag != out.tag:
        problems.append('%s: %s written as %s' % (path, fx.tag, out.tag))
        return
    for name, value in fx.attrib.items():
        if name not in out.attrib:
            if value != 'false':
                problems.append('%s: attribute %s lost' % (path, name))
        elif not same(value, out.attrib[name], name):
            problems.append('%s: %s="%s" written "%s"' % (path, name, value, out.attrib[name]))
    for name in out.attrib:
        if name not in fx.attrib:
            problems.append('%s: attribute %s added' % (path, name))
    if not same((fx.text or '').strip(), (out.text or '').strip()) and len(out):
        problems.append('%s: text "%s" written "%s"' % (path, fx.text, out.text))
    written = list(out)
    placeholder = not written
    for child in fx:
        match = next((w for w in written if w.tag == child.tag), None)
        if match is not None:
            written.remove(match)
            compare(child, match, path + '/' + child.tag.split('}')[1], problems)
        elif not placeholder and child.tag.startswith(ONVIF):
            problems.append('%s: %s lost' % (path, child.tag))
    for child in written:
        problems.append('%s: %s added' % (path, child.tag))
body = ET.fromstring(sys.stdin.read()).find('{http://www.w3.org/2003/05/soap-envelope}Body')
problems = []
compare(ET.parse(sys.argv[1]).getroot(), body[0], '', problems)
print('\n'.join(problems))
)";

class MediaPeerTest : public nlx_test::LogTest {};

TEST_F(MediaPeerTest, MediaRequestsAreFoundByDevices) {
    NLX_REQUIRE_PROGRAM("xmllint", "libxml2-utils");
    NLX_REQUIRE_PROGRAM(kPython, "python3");
    // Message elements and their direct children are in the media namespace, while what lies
    // inside StreamSetup is in the schema namespace. The two prefixes keep that difference visible
    // in the expected paths.
    const std::string M = "/{http://www.onvif.org/ver10/media/wsdl}";
    const std::string T = "/{http://www.onvif.org/ver10/schema}";
    struct Case {
        std::function<void(NLX_SoapBodyOnvifMediaMsg&)> build;
        std::vector<std::string> paths;
    };
    const Case cases[] = {
        {[](NLX_SoapBodyOnvifMediaMsg& b) { b.CreateGetProfiles(); }, {M + "GetProfiles"}},
        {[](NLX_SoapBodyOnvifMediaMsg& b) {
             b.CreateGetStreamUri();
             // The token is set first but its path is expected last: the order of elements comes
             // from the message type, not from the order of these assignments.
             b.GetStreamUri()->ProfileToken = L"Profile_1";
             // A new request has no StreamSetup object, and StreamSetup in turn has no Transport.
             // Each has to be created before its members are set, the outer one first.
             NLX_NewPointee(b.GetStreamUri()->StreamSetup);
             b.GetStreamUri()->StreamSetup->Stream = 0;
             NLX_NewPointee(b.GetStreamUri()->StreamSetup->Transport);
             // The walk prints names and no text, so this case proves that Stream and Protocol are
             // written in the right place, not which words their numbers turn into.
             b.GetStreamUri()->StreamSetup->Transport->Protocol = 2;
         },
         {M + "GetStreamUri", M + "GetStreamUri" + M + "StreamSetup",
          M + "GetStreamUri" + M + "StreamSetup" + T + "Stream",
          M + "GetStreamUri" + M + "StreamSetup" + T + "Transport",
          M + "GetStreamUri" + M + "StreamSetup" + T + "Transport" + T + "Protocol",
          M + "GetStreamUri" + M + "ProfileToken"}},
        {[](NLX_SoapBodyOnvifMediaMsg& b) { b.CreateGetVideoEncoderConfigurations(); },
         {M + "GetVideoEncoderConfigurations"}},
        {[](NLX_SoapBodyOnvifMediaMsg& b) {
             b.CreateGetVideoEncoderConfigurationOptions();
             // Clearing the flag keeps ConfigurationToken out of the request. ProfileToken is left
             // untouched and is still written, though empty, which is why its path is expected.
             // The remaining cases rely on the same rule for their tokens.
             b.GetVideoEncoderConfigurationOptions()->ConfigurationTokenPresent = false;
         },
         {M + "GetVideoEncoderConfigurationOptions",
          M + "GetVideoEncoderConfigurationOptions" + M + "ProfileToken"}},
        {[](NLX_SoapBodyOnvifMediaMsg& b) { b.CreateGetVideoSourceModes(); },
         {M + "GetVideoSourceModes", M + "GetVideoSourceModes" + M + "VideoSourceToken"}},
        {[](NLX_SoapBodyOnvifMediaMsg& b) { b.CreateGetOSDs(); },
         {M + "GetOSDs", M + "GetOSDs" + M + "ConfigurationToken"}},
        {[](NLX_SoapBodyOnvifMediaMsg& b) { b.CreateGetOSD(); },
         {M + "GetOSD", M + "GetOSD" + M + "OSDToken"}},
    };
    // Each case gets its own body and document, so no slot or selection carries over from the case
    // before.
    for (const Case& c : cases) {
        auto body = std::make_unique<NLX_SoapBodyOnvifMediaMsg>();
        c.build(*body);
        NLX_SoapDocument document;
        document.GetEnvelope().SetBody(std::move(body));
        std::string xml;
        // Without a written document the outside programs would have nothing to judge, so a
        // failure ends the test here.
        ASSERT_EQ(nlx_test::WriteDocument(document, xml), 0);
        std::string output;
        EXPECT_EQ(nlx_test::RunProgram({"xmllint", "--noout", "-"}, &output, xml), 0) << xml;
        ASSERT_EQ(nlx_test::RunProgram({kPython, "-c", kWalk}, &output, xml), 0) << xml;
        // Every path ends in a newline because Python's print adds one after each line, the last
        // included.
        std::string expected;
        for (const std::string& path : c.paths) expected += path + "\n";
        EXPECT_EQ(output, expected) << xml;
    }
}

TEST_F(MediaPeerTest, MediaResponsesRoundTripForElementTree) {
    NLX_REQUIRE_PROGRAM("xmllint", "libxml2-utils");
    NLX_REQUIRE_PROGRAM(kPython, "python3");
    for (const char* file :
         {"get-profiles-response.xml", "get-stream-uri-response.xml",
          "get-video-encoder-configurations-response.xml",
          "get-video-encoder-configuration-options-response.xml",
          "get-video-source-modes-response.xml", "get-osds-response.xml", "get-osd-response.xml"}) {
        // Names the fixture in each failure message, as the checks below are the same lines for
        // every file.
        SCOPED_TRACE(file);
        NLX_SoapDocument document;
        NLX_SoapBodyOnvifMediaMsg* body = nullptr;
        // The reply is read into typed objects and the same document is written again below. The
        // output therefore holds just what those objects kept, and anything lost on reading is
        // missing from it.
        ASSERT_EQ(nlx_test::ReadBody(document, nlx_test::MediaReply(file), body), 0);
        std::string xml;
        ASSERT_EQ(nlx_test::WriteDocument(document, xml), 0);
        std::string output;
        // The rewritten response has to be well-formed for another parser before the comparison of
        // its content means anything.
        EXPECT_EQ(nlx_test::RunProgram({"xmllint", "--noout", "-"}, &output, xml), 0) << xml;
        // The script opens the fixture from disk by itself, so it compares with the stored text
        // and not with anything this library has parsed. The fixture's root is matched with the
        // first element of the Body.
        const std::string path = std::string(NLX_TEST_SOURCE_DIR) + "/fixtures/" + file;
        // The script reports differences as text and still exits with 0, so this status tells only
        // that it ran to its end. Each fixture child is paired with the first unused written child
        // of the same tag. Items of one name must therefore keep their order, while differently
        // named siblings may change places. Attribute values compare as numbers where both parse
        // as such: "0.50" written as "0.5" passes.
        ASSERT_EQ(nlx_test::RunProgram({kPython, "-c", kCompare, path}, &output, xml), 0) << xml;
        // With no differences the joined list is empty and print adds its newline, so a single
        // newline means equal. One difference would put its line, such as "/Name: attribute x
        // lost", before that newline.
        EXPECT_EQ(output, "\n") << xml;
    }
}

}  // namespace
