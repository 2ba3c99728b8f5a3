// The types against damaged and hostile replies: truncations, deep nesting
// and unknown children at every position give status codes only, and the
// written bytes do not depend on the locale.
#include <gtest/gtest.h>

#include <clocale>
#include <locale>

#include "onvif-types/OnvifTestUtil.h"
#include "support/LogCapture.h"

namespace {

using nlx_test::Fixture;
using nlx_test::ReadOnvif;
using nlx_test::WriteOnvif;

struct Sample {
    const char* file;
    const wchar_t* root;
    const NLX_OnvifTypeInfo* info;
    const wchar_t* ns = NLX_NAMESPACE_ONVIF_SCHEMA;
};

const Sample kSamples[] = {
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
    {"gateway.xml", L"NetworkGateway", &NLX_OnvifNetworkGateway::kInfo, NLX_NAMESPACE_ONVIF_DEVICE},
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

NLX_Status ReadSample(const Sample& sample, const std::string& xml) {
    std::unique_ptr<NLX_SoapType> object = sample.info->create();
    return ReadOnvif(*object, xml, sample.root, sample.ns);
}

std::string WriteSample(const Sample& sample) {
    std::unique_ptr<NLX_SoapType> object = sample.info->create();
    EXPECT_EQ(ReadOnvif(*object, Fixture(sample.file), sample.root, sample.ns), 0) << sample.file;
    std::string xml;
    EXPECT_EQ(WriteOnvif(*object, sample.root, xml, 0, sample.ns), 0) << sample.file;
    return xml;
}

bool IsStatus(NLX_Status status) {
    return status == NLX_STATUS_FILE_INVALID_FORMAT || status == NLX_STATUS_FILE_END_OF_FILE ||
           status == NLX_STATUS_OPERATION_FAILED || status == NLX_STATUS_INVALID_PARAMETER ||
           status == NLX_STATUS_INVALID_CALL || status == NLX_STATUS_NOT_FOUND ||
           status == NLX_STATUS_UNEXPECTED_NULL_POINTER;
}

// Every fixture cut at every byte, and an unknown element put in at every
// position between two tags: each read ends with a status, never a crash.
TEST(OnvifRobustness, DamagedFixturesGiveStatusCodes) {
    nlx_test::LogCapture log;
    log.ExpectErrors();
    const std::string vendor = "<v:X xmlns:v=\"urn:v\"><v:X/>t</v:X>";
    for (const Sample& sample : kSamples) {
        const std::string xml = Fixture(sample.file);
        ASSERT_FALSE(xml.empty()) << sample.file;
        for (size_t cut = 0; cut < xml.size(); ++cut) {
            NLX_Status status = ReadSample(sample, xml.substr(0, cut));
            EXPECT_TRUE(status == 0 || IsStatus(status))
                << sample.file << " cut " << cut << ": " << status;
        }
        size_t inserted = 0;
        for (size_t at = xml.find('>', xml.find("?>") + 2); at != std::string::npos;
             at = xml.find('>', at + 1)) {
            std::string damaged = xml.substr(0, at + 1) + vendor + xml.substr(at + 1);
            NLX_Status status = ReadSample(sample, damaged);
            EXPECT_TRUE(status == 0 || IsStatus(status)) << sample.file << " at " << at;
            ++inserted;
        }
        EXPECT_GT(inserted, 4u);
        log.Clear();
    }
}

TEST(OnvifRobustness, NestingPastTheReadersLimitEndsWith602) {
    nlx_test::LogCapture log;
    log.ExpectErrors();
    std::string deep;
    for (size_t i = 0; i < NLX_XML_MAX_DEPTH + 10; ++i) deep += "<v:d>";
    const std::string open = " xmlns:tt=\"http://www.onvif.org/ver10/schema\" xmlns:v=\"urn:v\">";
    // skipped whole by an open type, and by a placeholder two types down
    NLX_OnvifPTZStatus status;
    EXPECT_EQ(ReadOnvif(status, "<tt:PTZStatus" + open + deep), NLX_STATUS_FILE_INVALID_FORMAT);
    NLX_OnvifPTZConfigurationOptions options;
    EXPECT_EQ(ReadOnvif(options,
                        "<tt:PTZConfigurationOptions" + open + "<tt:Spaces><tt:Extension>" + deep),
              NLX_STATUS_FILE_INVALID_FORMAT);
    EXPECT_TRUE(log.Contains(L"nested deeper"));
}

// The same bytes under a comma-decimal locale as under the C locale.
TEST(OnvifRobustness, OutputDoesNotDependOnTheLocale) {
    std::vector<std::string> plain;
    for (const Sample& sample : kSamples) plain.push_back(WriteSample(sample));
    const char* previous = std::setlocale(LC_ALL, nullptr);
    std::string saved = previous ? previous : "C";
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
        << "the de_DE.UTF-8 locale is missing (scripts/setup generates it)";
    std::locale::global(std::locale("de_DE.UTF-8"));
    std::vector<std::string> german;
    for (const Sample& sample : kSamples) german.push_back(WriteSample(sample));
    std::locale::global(std::locale::classic());
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(german, plain);
    EXPECT_NE(plain[4].find("<ColorSaturation>45.500000</ColorSaturation>"), std::string::npos);
}

}  // namespace
