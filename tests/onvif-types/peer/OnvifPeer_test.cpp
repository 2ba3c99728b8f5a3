// What the types write, checked by outside readers: xmllint takes every
// default object, and Python's ElementTree compares each fixture with what
// reading and writing it gave.
#include <gtest/gtest.h>

#include "onvif-types/OnvifTestUtil.h"
#include "support/LogCapture.h"
#include "support/PeerTools.h"
#include "support/TestSourceDir.h"
#include "xml/XmlTestUtil.h"

namespace {

// The interpreter is named by its full path, and the same constant serves the check for the
// program and the call itself.
constexpr char kPython[] = "/usr/bin/python3";

// Reads the fixture (argument 1) and our output (standard input) and prints
// every difference: namespace URIs, local names, their order, attributes and
// texts (numbers compared as numbers). Items of one name keep their order,
// while lists of different names may come in table order. Elements of other namespaces and the
// content of placeholders (written empty) may be missing from our output,
// as may a boolean attribute "false", which reads as absent.
constexpr char kCompare[] = R"(
import sys
import xml.etree.ElementTree as ET
TT = '{http://www.onvif.org/ver10/schema}'
def same(a, b, name=''):
    if a == b:
        return True
    if name == 'Type' and ':' in a and ':' in b:
        # a QName comes back with the writer's own prefix
        return a.split(':')[1] == b.split(':')[1]
    try:
        return abs(float(a) - float(b)) < 1e-6
    except ValueError:
        return False
def compare(fx, out, path, problems):
    if fx.tag != out.tag:
        problems.append('%s: %s written as %s' % (path, fx.tag, out.tag))
        return
    for name, value in fx.attrib.items():
        if name not in out.attrib:
            if value != 'false':
                problems.append('%s: attribute %s lost' % (path, name))
        elif not same(' '.join(value.split()), out.attrib[name], name):
            problems.append('%s: %s="%s" written "%s"' % (path, name, value, out.attrib[name]))
    for name in out.attrib:
        if name not in fx.attrib:
            problems.append('%s: attribute %s added' % (path, name))
    if not same((fx.text or '').strip(), (out.text or '').strip()):
        problems.append('%s: text "%s" written "%s"' % (path, fx.text, out.text))
    # the items of one name keep their order; lists of different names are
    # written one after the other, in table order
    written = list(out)
    placeholder = not written
    for child in fx:
        match = next((w for w in written if w.tag == child.tag), None)
        if match is not None:
            written.remove(match)
            compare(child, match, path + '/' + child.tag.split('}')[1], problems)
        elif not (placeholder or not child.tag.startswith(TT)):
            problems.append('%s: %s lost' % (path, child.tag))
    for child in written:
        problems.append('%s: %s added' % (path, child.tag))
problems = []
compare(ET.parse(sys.argv[1]).getroot(), ET.fromstring(sys.stdin.read()), '', problems)
print('\n'.join(problems))
)";

// Both tests run outside programs on text the types wrote; the base class supplies the log
// capture.
class OnvifPeerTest : public nlx_test::LogTest {};

TEST_F(OnvifPeerTest, DefaultObjectsPassXmllint) {
    NLX_REQUIRE_PROGRAM("xmllint", "libxml2-utils");
    // One root around all the objects lets a single xmllint run check them together, since an XML
    // document may have only one root element. It also means that the written pieces must not
    // bring an XML declaration of their own, which is not allowed in the middle of a document.
    std::string all = "<walk>";
    size_t written = 0;
    for (const NLX_OnvifTypeInfo* info : NLX_OnvifRegistry()) {
        // The registry creates each type behind the common base class, so a type added to it is
        // covered here without a change to this test.
        std::unique_ptr<NLX_SoapType> object = info->create();
        // Type records are compared by address: each class has one static kInfo, so a match proves
        // the real class and makes the cast below valid. PTZStatus and DateTimeRange are given
        // real times before writing; the other types are written just as they were created.
        if (info == &NLX_OnvifPTZStatus::kInfo)
            static_cast<NLX_OnvifPTZStatus&>(*object).UtcTime.SetDateTime(2000, 1, 2, 3, 4, 5);
        if (info == &NLX_OnvifDateTimeRange::kInfo) {
            auto& range = static_cast<NLX_OnvifDateTimeRange&>(*object);
            range.From.SetDateTime(2000, 1, 2, 3, 4, 5);
            // One year after From, so the range runs forwards.
            range.Until.SetDateTime(2001, 1, 2, 3, 4, 5);
        }
        std::string xml;
        // A failed write ends the test at once with the name of the class, before a partial text
        // gets into the common document.
        ASSERT_EQ(nlx_test::WriteOnvif(*object, nlx_test::OnvifRootName(*info), xml, 0), 0)
            << nlx_test::Narrow(info->className);
        all += xml;
        ++written;
    }
    all += "</walk>";
    EXPECT_EQ(written, NLX_OnvifRegistry().size());
    std::string output;
    // The text goes in through standard input. No schema is passed, so an exit code of 0 means
    // well-formed XML and does not vouch for the order or the choice of elements.
    EXPECT_EQ(nlx_test::RunProgram({"xmllint", "--noout", "-"}, &output, all), 0) << all;
}

TEST_F(OnvifPeerTest, FixturesRoundTripForElementTree) {
    NLX_REQUIRE_PROGRAM(kPython, "python3");
    NLX_REQUIRE_PROGRAM("xmllint", "libxml2-utils");
    // One fixture with what is needed to read it: the name and namespace of its root and the type
    // it fills. The namespace defaults to the common schema and is given only where the root
    // belongs to the media or device service.
    struct Case {
        const char* file;
        const wchar_t* root;
        const NLX_OnvifTypeInfo* info;
        const wchar_t* ns = NLX_NAMESPACE_ONVIF_SCHEMA;
    };
    // The root name does not determine the type: both imaging fixtures have the root Imaging but
    // are read into different classes, so every row names its type record.
    const Case cases[] = {
        {"ptz-node.xml", L"PTZNode", &NLX_OnvifPTZNode::kInfo},
        {"ptz-configuration.xml", L"PTZConfiguration", &NLX_OnvifPTZConfiguration::kInfo},
        {"ptz-configuration-options.xml", L"PTZConfigurationOptions",
         &NLX_OnvifPTZConfigurationOptions::kInfo},
        {"ptz-status.xml", L"PTZStatus", &NLX_OnvifPTZStatus::kInfo},
        {"imaging-1.xml", L"Imaging", &NLX_OnvifImagingSettings::kInfo},
        {"imaging-2.xml", L"Imaging", &NLX_OnvifImagingSettings20::kInfo},
        {"video-source.xml", L"VideoSource", &NLX_OnvifVideoSource::kInfo},
        {"profile.xml", L"Profiles", &NLX_OnvifProfile::kInfo, NLX_NAMESPACE_ONVIF_MEDIA},
        {"capabilities.xml", L"Capabilities", &NLX_OnvifCapabilities::kInfo,
         NLX_NAMESPACE_ONVIF_DEVICE},
        {"video-encoder-options.xml", L"Options", &NLX_OnvifVideoEncoderConfigurationOptions::kInfo,
         NLX_NAMESPACE_ONVIF_MEDIA},
        {"dns.xml", L"DNSInformation", &NLX_OnvifDNSInformation::kInfo, NLX_NAMESPACE_ONVIF_DEVICE},
        {"ntp.xml", L"NTPInformation", &NLX_OnvifNTPInformation::kInfo, NLX_NAMESPACE_ONVIF_DEVICE},
        {"hostname.xml", L"HostnameInformation", &NLX_OnvifHostnameInformation::kInfo,
         NLX_NAMESPACE_ONVIF_DEVICE},
        {"gateway.xml", L"NetworkGateway", &NLX_OnvifNetworkGateway::kInfo,
         NLX_NAMESPACE_ONVIF_DEVICE},
        {"zero-configuration.xml", L"ZeroConfiguration", &NLX_OnvifNetworkZeroConfiguration::kInfo,
         NLX_NAMESPACE_ONVIF_DEVICE},
        {"ip-filter.xml", L"IPAddressFilter", &NLX_OnvifIPAddressFilter::kInfo,
         NLX_NAMESPACE_ONVIF_DEVICE},
        {"osd-configuration.xml", L"OSDs", &NLX_OnvifOSDConfiguration::kInfo,
         NLX_NAMESPACE_ONVIF_MEDIA},
        {"osd-options.xml", L"OSDOptions", &NLX_OnvifOSDConfigurationOptions::kInfo,
         NLX_NAMESPACE_ONVIF_MEDIA},
        {"system-date-time.xml", L"SystemDateAndTime", &NLX_OnvifSystemDateTime::kInfo,
         NLX_NAMESPACE_ONVIF_DEVICE},
        {"user.xml", L"User", &NLX_OnvifUser::kInfo, NLX_NAMESPACE_ONVIF_DEVICE},
        {"certificate.xml", L"NvtCertificate", &NLX_OnvifCertificate::kInfo,
         NLX_NAMESPACE_ONVIF_DEVICE},
        {"network-interface.xml", L"NetworkInterfaces", &NLX_OnvifNetworkInterface::kInfo,
         NLX_NAMESPACE_ONVIF_DEVICE},
    };
    // Each fixture goes the whole way: create the object, read the file into it, write it again,
    // then hand the result to both outside programs.
    for (const Case& c : cases) {
        std::unique_ptr<NLX_SoapType> object = c.info->create();
        ASSERT_EQ(nlx_test::ReadOnvif(*object, nlx_test::Fixture(c.file), c.root, c.ns), 0)
            << c.file;
        std::string xml;
        // Written under the root name and namespace it was read with, because the comparison
        // begins with the root tag and goes no deeper when that differs.
        ASSERT_EQ(nlx_test::WriteOnvif(*object, c.root, xml, 0, c.ns), 0) << c.file;
        std::string output;
        // Python opens the fixture itself from this path; our output reaches it through standard
        // input.
        std::string path = std::string(NLX_TEST_SOURCE_DIR) + "/fixtures/" + c.file;
        // The exit code only says that the script ran to its end, which already requires that both
        // texts could be parsed. Differences do not change it; they are printed. The script takes
        // 4.5 and 4.500000 as equal, and for Type it compares only the part behind the colon. A
        // missing schema child is excused only when our element was written with no children at
        // all, while anything our output adds is reported.
        ASSERT_EQ(nlx_test::RunProgram({kPython, "-c", kCompare, path}, &output, xml), 0) << xml;
        // With no differences the script prints an empty string, and print ends it with a newline.
        // A lone newline is therefore the good result, and an empty output would not be.
        EXPECT_EQ(output, "\n") << c.file << "\n" << xml;
        // texts of users and devices come out escaped
        EXPECT_EQ(nlx_test::RunProgram({"xmllint", "--noout", "-"}, &output, xml), 0) << xml;
    }
}

}  // namespace
