// The device requests the device protocol sends, checked by outside
// readers: xmllint takes each document, and Python's ElementTree finds the
// operation by namespace URI and local name, as a device would.
#include <gtest/gtest.h>

#include <functional>

#include "onvif-messages/OnvifMessageTestUtil.h"
#include "support/LogCapture.h"
#include "support/PeerTools.h"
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

class DevicePeerTest : public nlx_test::LogTest {};

TEST_F(DevicePeerTest, TheDeviceProtocolsRequestsAreFoundByDevices) {
    NLX_REQUIRE_PROGRAM("xmllint", "libxml2-utils");
    NLX_REQUIRE_PROGRAM(kPython, "python3");
    // One step of a path as kWalk prints it, so D + "GetCapabilities" + D + "Category" stands for
    // a Category inside GetCapabilities.
    const std::string D = "/{http://www.onvif.org/ver10/device/wsdl}";
    struct Case {
        std::function<void(NLX_SoapBodyOnvifDeviceMsg&)> build;
        std::vector<std::string> paths;
    };
    const Case cases[] = {
        {[](NLX_SoapBodyOnvifDeviceMsg& b) {
             b.CreateGetCapabilities();
             // One value pushed gives one Category element, hence exactly one Category path below.
             b.GetCapabilities()->Category.push_back(0);
         },
         {D + "GetCapabilities", D + "GetCapabilities" + D + "Category"}},
        {[](NLX_SoapBodyOnvifDeviceMsg& b) { b.CreateGetDeviceInformation(); },
         {D + "GetDeviceInformation"}},
        {[](NLX_SoapBodyOnvifDeviceMsg& b) { b.CreateGetSystemDateAndTime(); },
         {D + "GetSystemDateAndTime"}},
        {[](NLX_SoapBodyOnvifDeviceMsg& b) { b.CreateGetNetworkInterfaces(); },
         {D + "GetNetworkInterfaces"}},
    };
    for (const Case& c : cases) {
        auto body = std::make_unique<NLX_SoapBodyOnvifDeviceMsg>();
        // The request is built before the move, while this function still owns the body.
        c.build(*body);
        NLX_SoapDocument document;
        document.GetEnvelope().SetBody(std::move(body));
        std::string xml;
        ASSERT_EQ(nlx_test::WriteDocument(document, xml), 0);
        std::string output;
        // With --noout the exit status is the verdict. A failure here does not end the test, so
        // the element paths are still compared.
        EXPECT_EQ(nlx_test::RunProgram({"xmllint", "--noout", "-"}, &output, xml), 0) << xml;
        // The script travels as an argument, which leaves standard input free for the document.
        ASSERT_EQ(nlx_test::RunProgram({kPython, "-c", kWalk}, &output, xml), 0) << xml;
        std::string expected;
        for (const std::string& path : c.paths) expected += path + "\n";
        // The whole output is compared, so an extra, missing or reordered element fails. The walk
        // prints a parent before its children, and the expected paths must be listed in that
        // order.
        EXPECT_EQ(output, expected) << xml;
    }
}

}  // namespace
