// Reading a GetProfilesResponse of 32 full profiles through the SOAP
// document and the media body, and writing it back, beside libxml2's tree
// parse of the same bytes.

#include <benchmark/benchmark.h>
#include <libxml/parser.h>

#include <fstream>
#include <sstream>
#include <string>

#include "onvif-messages/OnvifSoapBody.h"
#include "soap/SoapDocument.h"
#include "xml/XmlReader.h"
#include "xml/XmlWriter.h"

namespace {

// The text without the namespace declarations that the envelope makes.
std::string WithoutDeclarations(std::string text) {
    for (size_t at; (at = text.find(" xmlns:")) != std::string::npos;) {
        const size_t end = text.find('"', text.find('"', at) + 1);
        text.erase(at, end + 1 - at);
    }
    return text;
}

// The test fixture's full profile, 32 times with tokens of their own.
const std::string& ProfilesDocument() {
    static const std::string document = [] {
        std::ifstream file(std::string(NLX_SOURCE_DIR) + "/tests/onvif-types/fixtures/profile.xml");
        std::ostringstream text;
        text << file.rdbuf();
        std::string profile = text.str();
        profile.erase(0, profile.find("?>") + 2);
        profile = WithoutDeclarations(profile);
        const std::string token = "token=\"Profile_1\"";
        const size_t at = profile.find(token);
        std::string body;
        for (int i = 0; i < 32; ++i)
            body += profile.substr(0, at) + "token=\"Profile_" + std::to_string(i) + "\"" +
                    profile.substr(at + token.size());
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<env:Envelope xmlns:env=\"http://www.w3.org/2003/05/soap-envelope\""
               " xmlns:trt=\"http://www.onvif.org/ver10/media/wsdl\""
               " xmlns:tt=\"http://www.onvif.org/ver10/schema\""
               " xmlns:wsnt=\"http://docs.oasis-open.org/wsn/b-2\""
               " xmlns:tns1=\"http://www.onvif.org/ver10/topics\""
               " xmlns:vnd=\"http://vendor.example.com/media\">\n<env:Body>\n"
               "<trt:GetProfilesResponse>" +
               body + "</trt:GetProfilesResponse>\n</env:Body>\n</env:Envelope>\n";
    }();
    return document;
}

NLX_Status ReadProfiles(NLX_SoapDocument& document) {
    document.GetEnvelope().SetBody(std::make_unique<NLX_SoapBodyOnvifMediaMsg>());
    NLX_XmlReader reader;
    NLX_Status status = reader.Open(ProfilesDocument(), NLX_XML_FORM_STANDARD);
    return status == 0 ? document.Read(reader) : status;
}

void BM_OnvifMediaProfilesRead(benchmark::State& state) {
    const std::string& data = ProfilesDocument();
    for (auto _ : state) {
        NLX_SoapDocument document;
        NLX_Status status = ReadProfiles(document);
        benchmark::DoNotOptimize(status);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_OnvifMediaProfilesRead)->Unit(benchmark::kMicrosecond);

void BM_OnvifMediaLibxml2TreeParse(benchmark::State& state) {
    const std::string& data = ProfilesDocument();
    for (auto _ : state) {
        xmlDocPtr doc = xmlReadMemory(data.data(), static_cast<int>(data.size()), "profiles.xml",
                                      nullptr, XML_PARSE_NONET);
        benchmark::DoNotOptimize(doc);
        xmlFreeDoc(doc);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_OnvifMediaLibxml2TreeParse)->Unit(benchmark::kMicrosecond);

void BM_OnvifMediaProfilesWrite(benchmark::State& state) {
    NLX_SoapDocument document;
    if (ReadProfiles(document) != 0) {
        state.SkipWithError("the profiles do not read");
        return;
    }
    size_t size = 0;
    for (auto _ : state) {
        std::string out;
        out.reserve(ProfilesDocument().size());
        NLX_XmlWriter writer;
        writer.Open(&out, NLX_XML_FORM_BARE, L"");
        NLX_Status status = document.Write(writer);
        writer.Close();
        benchmark::DoNotOptimize(status);
        size = out.size();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(BM_OnvifMediaProfilesWrite)->Unit(benchmark::kMicrosecond);

}  // namespace
