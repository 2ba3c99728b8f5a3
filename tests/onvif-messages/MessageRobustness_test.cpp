// Every reply fixture of the ONVIF types and messages, damaged, through the
// device, media and PTZ bodies: truncated, nested too deep, with unknown
// elements put in and with its service in another namespace. Each read ends
// with a status code (the sanitizer build reports a crash or a leak).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "onvif-messages/OnvifMessageTestUtil.h"
#include "support/LogCapture.h"
#include "support/TestSourceDir.h"

namespace {

// Wraps each reply fixture in a SOAP envelope, damages the text and reads it through a device, a
// media and a PTZ body. Replies() collects the fixtures, ReadThroughBodies() gives one status per
// body, and ExpectStatuses() accepts whatever IsStatus() knows. Only the whole text and the text
// with moved namespaces are held to exact results; the other variants just have to end in a known
// status. The envelope declares the service prefixes up front because the carriers are added as
// plain text without declarations of their own.
std::string EnvelopeOf(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
           "<env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\""
           " xmlns:tds=\"http://www.onvif.org/ver10/device/wsdl\""
           " xmlns:trt=\"http://www.onvif.org/ver10/media/wsdl\""
           " xmlns:tptz=\"http://www.onvif.org/ver10/ptz/wsdl\""
           " xmlns:tt=\"http://www.onvif.org/ver10/schema\">\r\n <env:Body>\r\n" +
           body + "\r\n </env:Body>\r\n</env:Envelope>\r\n";
}

std::string WithoutDeclaration(std::string xml) {
    // An XML declaration may stand only at the very start of a document, so the fixture's own has
    // to go before its text is put inside the envelope.
    if (xml.compare(0, 5, "<?xml") == 0)
        xml.erase(0, xml.find("?>") + 2);
    return xml;
}

// The response that carries each type fixture's element.
const std::pair<const char*, const char*> kCarriers[] = {
    {"capabilities.xml", "tds:GetCapabilitiesResponse"},
    {"dns.xml", "tds:GetDNSResponse"},
    {"gateway.xml", "tds:GetNetworkDefaultGatewayResponse"},
    {"hostname.xml", "tds:GetHostnameResponse"},
    {"ip-filter.xml", "tds:GetIPAddressFilterResponse"},
    {"network-interface.xml", "tds:GetNetworkInterfacesResponse"},
    {"ntp.xml", "tds:GetNTPResponse"},
    {"system-date-time.xml", "tds:GetSystemDateAndTimeResponse"},
    {"user.xml", "tds:GetUsersResponse"},
    {"zero-configuration.xml", "tds:GetZeroConfigurationResponse"},
    {"osd-configuration.xml", "trt:GetOSDsResponse"},
    {"osd-options.xml", "trt:GetOSDOptionsResponse"},
    {"profile.xml", "trt:GetProfilesResponse"},
    {"video-encoder-options.xml", "trt:GetVideoEncoderConfigurationOptionsResponse"},
};

struct Reply {
    std::string name;
    std::string body;  // the Body's element
};

std::vector<Reply> Replies() {
    std::vector<Reply> replies;
    const std::filesystem::path messages = std::string(NLX_TEST_SOURCE_DIR) + "/fixtures";
    const std::filesystem::path types =
        std::string(NLX_TEST_SOURCE_DIR) + "/../onvif-types/fixtures";
    for (const auto& dir : {messages, types}) {
        std::vector<std::filesystem::path> files;
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            if (entry.path().extension() == ".xml")
                files.push_back(entry.path());
        // directory_iterator gives no fixed order; sorting keeps the order of the replies the same
        // from run to run.
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            const std::string name = file.filename().string();
            std::string body = WithoutDeclaration(
                dir == messages ? nlx_test::Fixture(name)
                                : nlx_test::Fixture("../../onvif-types/fixtures/" + name));
            // A listed type fixture becomes the content of a response: dns.xml ends up inside
            // tds:GetDNSResponse. A fixture that is not listed keeps its own root, and a bare type
            // is then expected to read in no body.
            for (const auto& [fixture, carrier] : kCarriers)
                if (name == fixture)
                    body = std::string("<") + carrier + ">" + body + "</" + carrier + ">";
            replies.push_back({name, body});
        }
    }
    return replies;
}

bool IsStatus(NLX_Status status) {
    static const std::set<NLX_Status> known = {
        0,
        NLX_STATUS_FILE_INVALID_FORMAT,
        NLX_STATUS_FILE_END_OF_FILE,
        NLX_STATUS_SOAP_INVALID_METHOD,
        NLX_STATUS_SOAP_FAULT,
        NLX_STATUS_OPERATION_FAILED,
        NLX_STATUS_INVALID_PARAMETER,
        NLX_STATUS_NOT_FOUND,
    };
    return known.count(status) == 1;
}

// The status of reading the document through each of the three bodies.
std::vector<NLX_Status> ReadThroughBodies(const std::string& xml) {
    std::vector<NLX_Status> statuses;
    auto readInto = [&](std::unique_ptr<NLX_SoapBody> body) {
        NLX_SoapDocument document;
        // The body is set before the read because its class decides which operations the document
        // can take. Each body gets a new document, so nothing carries over from the read before.
        document.GetEnvelope().SetBody(std::move(body));
        statuses.push_back(nlx_test::ReadDocument(document, xml));
    };
    readInto(std::make_unique<NLX_SoapBodyOnvifDeviceMsg>());
    readInto(std::make_unique<NLX_SoapBodyOnvifMediaMsg>());
    readInto(std::make_unique<NLX_SoapBodyOnvifPTZMsg>());
    return statuses;
}

void ExpectStatuses(const std::string& xml, const std::string& what) {
    for (NLX_Status status : ReadThroughBodies(xml))
        EXPECT_TRUE(IsStatus(status)) << what << ": " << status;
}

TEST(MessageRobustness, DamagedRepliesGiveStatusCodesInEveryBody) {
    nlx_test::LogCapture log;
    const std::vector<Reply> replies = Replies();
    // Without this floor a wrong fixture directory with few or no files would let the loop below
    // pass while testing next to nothing.
    ASSERT_GE(replies.size(), 30u);
    const std::string vendor = "<v:X xmlns:v=\"urn:v\"><v:X/>t</v:X>";
    std::string deep;
    // Start tags only, ten more than NLX_XML_MAX_DEPTH, so the limit is passed wherever they are
    // put in.
    for (size_t i = 0; i < NLX_XML_MAX_DEPTH + 10; ++i) deep += "<v:d xmlns:v=\"urn:v\">";
    for (const Reply& reply : replies) {
        SCOPED_TRACE(reply.name);
        log.ExpectErrors();
        const std::string xml = EnvelopeOf(reply.body);
        // whole, a response reads in exactly one body, a bare type in none
        const std::vector<NLX_Status> whole = ReadThroughBodies(xml);
        // The search is kept to the root's name: in "<tds:GetDNSResponse>" the first space or '>'
        // is at 19 and rfind from there finds "Response" at 11. A "Response" deeper in the body
        // lies after that point and does not count.
        const size_t root = reply.body.find_first_of(" >");
        const bool response = reply.body.rfind("Response", root) != std::string::npos;
        EXPECT_EQ(std::count(whole.begin(), whole.end(), 0), response ? 1 : 0);
        for (size_t cut = 0; cut < xml.size(); cut += 7)
            ExpectStatuses(xml.substr(0, cut), "cut " + std::to_string(cut));
        const size_t start = xml.find("<env:Body>") + 10;
        // Index of the '>' that ends the start tag of the Body's element; the 10 above is the
        // length of "<env:Body>".
        const size_t element = xml.find('>', xml.find('<', start));
        ExpectStatuses(xml.substr(0, element + 1) + deep + xml.substr(element + 1), "deep");
        // Puts the vendor element after each '>' from the root's start tag on, so it also lands
        // after end tags and, at the last position, beside the root inside the Body.
        for (size_t at = element; at != std::string::npos && at < xml.rfind("</env:Body>");
             at = xml.find('>', at + 1))
            ExpectStatuses(xml.substr(0, at + 1) + vendor + xml.substr(at + 1),
                           "vendor at " + std::to_string(at));
        // every service's elements in the namespace of the next version
        std::string moved = xml;
        for (const std::string service : {"device", "media", "ptz"}) {
            const std::string from = "ver10/" + service + "/wsdl";
            // Ends because the replacement no longer contains the text searched for. The schema
            // namespace does not match and stays as it is.
            for (size_t at; (at = moved.find(from)) != std::string::npos;)
                moved.replace(at, from.size(), "ver20/" + service + "/wsdl");
        }
        for (NLX_Status status : ReadThroughBodies(moved))
            EXPECT_EQ(status, NLX_STATUS_SOAP_INVALID_METHOD);
        // The errors provoked by this reply are dropped before the log turns strict again, so they
        // are not held against the next one.
        log.Clear();
        log.Strict();
    }
}

}  // namespace
