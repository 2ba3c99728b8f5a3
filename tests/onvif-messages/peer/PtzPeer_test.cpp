// The PTZ requests the device protocol sends, checked by outside readers:
// xmllint takes each document, and Python's ElementTree finds every element
// in the namespace a device looks for.
#include <gtest/gtest.h>

#include <functional>

#include "onvif-messages/OnvifMessageTestUtil.h"
#include "support/LogCapture.h"
#include "support/PeerTools.h"
#include "xml/XmlTestUtil.h"

namespace {

// The check for the program and the run itself both use this path, so the interpreter that was
// looked for is the one that runs.
constexpr char kPython[] = "/usr/bin/python3";

// Prints the body's element and every element below it as
// "{namespace}local" paths, one a line.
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

// Takes ownership of the body and returns the text of a fresh document holding it. A failed write
// is recorded without stopping, so the caller still gets a string and its own checks go on.
std::string Write(std::unique_ptr<NLX_SoapBodyOnvifPTZMsg> body) {
    NLX_SoapDocument document;
    document.GetEnvelope().SetBody(std::move(body));
    std::string xml;
    EXPECT_EQ(nlx_test::WriteDocument(document, xml), 0);
    return xml;
}

class PtzPeerTest : public nlx_test::LogTest {};

// Each case fills one request and lists the lines kWalk should print for it, parents before
// children. ElementTree names an element by namespace and local name, so the test fixes the
// namespaces and the order of the elements but not the prefixes used.
TEST_F(PtzPeerTest, TheDeviceProtocolsRequestsAreWellFormedVer10Ptz) {
    NLX_REQUIRE_PROGRAM("xmllint", "libxml2-utils");
    NLX_REQUIRE_PROGRAM(kPython, "python3");
    // The request and its own parameters are in the PTZ service namespace, while PanTilt and Zoom
    // are in the schema namespace, so a path can change namespace at its last step.
    const std::string P = "{http://www.onvif.org/ver10/ptz/wsdl}";
    const std::string T = "{http://www.onvif.org/ver10/schema}";
    struct Case {
        std::function<void(NLX_SoapBodyOnvifPTZMsg&)> build;
        std::vector<std::string> paths;
    };
    const Case cases[] = {
        {[](NLX_SoapBodyOnvifPTZMsg& b) {
             b.CreateSetPreset();
             b.SetPreset()->ProfileToken = L"prof0";
             // Holds the five characters XML has predefined entities for. A bare < or & would make
             // both readers refuse the document.
             b.SetPreset()->PresetName = L"Gate <&\"'>";
             b.SetPreset()->PresetTokenPresent = false;
         },
         {"/" + P + "SetPreset", "/" + P + "SetPreset/" + P + "ProfileToken",
          "/" + P + "SetPreset/" + P + "PresetName"}},
        {[](NLX_SoapBodyOnvifPTZMsg& b) {
             b.CreateGotoPreset();
             b.GotoPreset()->ProfileToken = L"prof0";
             // The reverse of the case above: the name is left out and the token is sent.
             b.GotoPreset()->PresetNamePresent = false;
             b.GotoPreset()->PresetToken = L"1";
         },
         {"/" + P + "GotoPreset", "/" + P + "GotoPreset/" + P + "ProfileToken",
          "/" + P + "GotoPreset/" + P + "PresetToken"}},
        {[](NLX_SoapBodyOnvifPTZMsg& b) {
             b.CreateGetStatus();
             b.GetStatus()->ProfileToken = L"prof0";
         },
         {"/" + P + "GetStatus", "/" + P + "GetStatus/" + P + "ProfileToken"}},
        {[](NLX_SoapBodyOnvifPTZMsg& b) {
             b.CreateContinuousMove();
             NLX_OnvifPTZMsgContinuousMove& move = *b.ContinuousMove();
             move.ProfileToken = L"prof0";
             move.TimeoutPresent = false;
             // Velocity has to exist before PanTilt can be made inside it.
             NLX_NewPointee(move.Velocity);
             NLX_NewPointee(move.Velocity->PanTilt);
             move.Velocity->PanTilt->x = 0.5f;
             move.Velocity->PanTilt->spacePresent = false;
         },
         {"/" + P + "ContinuousMove", "/" + P + "ContinuousMove/" + P + "ProfileToken",
          "/" + P + "ContinuousMove/" + P + "Velocity",
          "/" + P + "ContinuousMove/" + P + "Velocity/" + T + "PanTilt"}},
        {[](NLX_SoapBodyOnvifPTZMsg& b) {
             b.CreateAbsoluteMove();
             NLX_OnvifPTZMsgAbsoluteMove& move = *b.AbsoluteMove();
             move.ProfileToken = L"prof0";
             NLX_NewPointee(move.Destination);
             NLX_NewPointee(move.Destination->PanTilt);
             NLX_NewPointee(move.Destination->Zoom);
             move.Destination->PanTilt->spacePresent = false;
             move.Destination->Zoom->spacePresent = false;
         },
         {"/" + P + "AbsoluteMove", "/" + P + "AbsoluteMove/" + P + "ProfileToken",
          "/" + P + "AbsoluteMove/" + P + "Destination",
          "/" + P + "AbsoluteMove/" + P + "Destination/" + T + "PanTilt",
          "/" + P + "AbsoluteMove/" + P + "Destination/" + T + "Zoom"}},
    };
    for (const Case& c : cases) {
        auto body = std::make_unique<NLX_SoapBodyOnvifPTZMsg>();
        c.build(*body);
        const std::string xml = Write(std::move(body));
        // The walk prints element tags and no attributes, so the text itself is searched for an
        // optional space attribute that should have been left out.
        EXPECT_EQ(xml.find("space="), std::string::npos) << xml;
        std::string output;
        EXPECT_EQ(nlx_test::RunProgram({"xmllint", "--noout", "-"}, &output, xml), 0) << xml;
        ASSERT_EQ(nlx_test::RunProgram({kPython, "-c", kWalk}, &output, xml), 0) << xml;
        std::string expected;
        // The script ends every path with a newline, the last one too, so the exact comparison
        // catches missing, extra and reordered elements.
        for (const std::string& path : c.paths) expected += path + "\n";
        EXPECT_EQ(output, expected) << xml;
    }
}

// Every element class's default object, as written, is well-formed XML;
// those refused for an unset required value are left out.
TEST_F(PtzPeerTest, DefaultElementsPassXmllint) {
    NLX_REQUIRE_PROGRAM("xmllint", "libxml2-utils");
    log.ExpectErrors();
    // An XML document has one root, so the separate texts are joined beneath this one and xmllint
    // runs once for all of them.
    std::string all = "<walk>";
    size_t written = 0;
    for (const NLX_OnvifTypeInfo* info : NLX_OnvifMessageClasses()) {
        const std::wstring_view name = info->className;
        const bool ptz = name.starts_with(L"NLX_OnvifPTZMsg");
        const bool media = name.starts_with(L"NLX_OnvifMediaMsg");
        // Cuts the class prefix off to get the element name. The PTZ prefix is 15 characters long
        // and the media prefix 17, so NLX_OnvifPTZMsgContinuousMove would give ContinuousMove; all
        // other classes are cut at 18 and use the device namespace.
        const std::wstring root(name.substr(ptz ? 15 : media ? 17 : 18));
        const wchar_t* ns = ptz     ? NLX_NAMESPACE_ONVIF_PTZ
                            : media ? NLX_NAMESPACE_ONVIF_MEDIA
                                    : NLX_NAMESPACE_ONVIF_DEVICE;
        std::unique_ptr<NLX_SoapType> object = info->create();
        std::string xml;
        if (nlx_test::WriteOnvif(*object, root, xml, 0, ns) != 0)
            continue;
        all += xml;
        ++written;
    }
    all += "</walk>";
    // Skipped objects leave no trace in the joined text, so the exact count is what notices a
    // class that starts or stops being refused. The 10 has to follow such a change.
    EXPECT_EQ(written, NLX_OnvifMessageClasses().size() - 10);
    std::string output;
    EXPECT_EQ(nlx_test::RunProgram({"xmllint", "--noout", "-"}, &output, all), 0) << all;
}

}  // namespace
