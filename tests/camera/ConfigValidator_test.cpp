/*
 * Checks which errors and warnings NLX_ConfigValidator reports for a camera's settings. Most tests
 * are tables of Case rows: Run builds a fresh camera for each row with SoundCamera, lets the row's
 * setup change some settings, validates in the given mode and compares both issue lists exactly,
 * order included. Because the starting camera has no issues of its own, a row lists just what its
 * setup causes. The last tests call the validator directly, for the version exemption, the message
 * texts and the choice of mode.
 */
#include "camera/ConfigValidator.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "camera/ConfigTestCamera.h"
#include "deviceprops/DevicePropertiesAnalytics.h"
#include "deviceprops/DevicePropertiesVideo.h"
#include "support/LogCapture.h"

// Issues in failure messages.
inline void PrintTo(const NLX_ConfigIssue& issue, std::ostream* out) {
    *out << "{" << issue.kind << "," << issue.code << "}";
}

namespace {

using nlx_test::ConfigTestCamera;
using Setup = std::function<void(NLX_Camera&, NLX_DeviceProperties&, NLX_DevicePropertiesVideo&)>;

// Codes are numbered separately for each kind. In the tables E(1) is a missing netmask, W(1) is
// DHCP without an address and A(1) is a broadcast address: three different issues with one number.
NLX_ConfigIssue E(int32_t code) {
    return {NLX_CONFIG_ISSUE_ERROR, code};
}
NLX_ConfigIssue W(int32_t code) {
    return {NLX_CONFIG_ISSUE_WARNING, code};
}
NLX_ConfigIssue A(int32_t code) {
    return {NLX_CONFIG_ISSUE_ADDRESS, code};
}

NLX_Address Ip(const wchar_t* text) {
    NLX_Address address;
    address.Parse(text);
    return address;
}

// Builds a version dated at midnight of the given day. The boot loader cases turn on the date and
// the application cases on the numbers, so both can be set. The date is reset first, so that
// nothing of a default version's date is left in it.
NLX_Version Version(int32_t major, int32_t minor, int32_t year, int32_t month, int32_t day) {
    NLX_Version version;
    version.major = major;
    version.minor = minor;
    version.date = NLX_Timestamp{};
    version.date.SetDateTime(year, month, day, 0, 0, 0);
    return version;
}

// A camera whose software is this program's and whose static address is
// sound, so that each case shows only its own issues.
std::unique_ptr<ConfigTestCamera> SoundCamera(int32_t model) {
    auto camera = std::make_unique<ConfigTestCamera>(model);
    // Both versions are set because the validator looks at each of them: an old boot loader and
    // old application software are reported independently of one another.
    camera->SetDeviceVersion(NLX_Camera::kBootLoader, NLX_Version(), false);
    camera->SetDeviceVersion(NLX_Camera::kApplication, NLX_Version(), false);
    NLX_DeviceProperties& p = *camera->GetDeviceProperties();
    p.SetAddress(Ip(L"192.168.1.10"));
    p.SetNetmask(Ip(L"255.255.255.0"));
    p.SetGateway(Ip(L"192.168.1.1"));
    return camera;
}

struct Case {
    const char* name;
    int32_t model;
    // May be null, in which case the camera is validated just as SoundCamera left it.
    Setup setup;
    // The order counts, since the lists are compared element by element. Address issues belong
    // here as well: the validator returns them among its errors.
    std::vector<NLX_ConfigIssue> errors;
    std::vector<NLX_ConfigIssue> warnings;
    bool logs = false;  // the case provokes logged failures
};

class ConfigValidatorTest : public nlx_test::LogTest {
  protected:
    void Run(const std::vector<Case>& cases, int32_t mode) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Comes before the setup, because a setup call may itself log a failure, not just the
            // validation.
            if (c.logs)
                log.ExpectErrors();
            auto camera = SoundCamera(c.model);
            NLX_DeviceProperties& p = *camera->GetDeviceProperties();
            // The video group is passed on its own for convenience. It belongs to the same
            // properties, so a setup can change both and the validator sees both.
            if (c.setup)
                c.setup(*camera, p, *p.GetVideo());
            NLX_ConfigValidator validator;
            validator.Validate(*camera, mode);
            EXPECT_EQ(validator.GetErrors(), c.errors);
            EXPECT_EQ(validator.GetWarnings(), c.warnings);
            // The two flags must agree with the lists, so an issue stored without its flag, or the
            // other way round, is caught in each row.
            EXPECT_EQ(validator.HasErrors(), !c.errors.empty());
            EXPECT_EQ(validator.HasWarnings(), !c.warnings.empty());
            // Ends the tolerance of a row with logs set, so that an error logged in the next row
            // fails the test again.
            log.Strict();
        }
    }
};

// Gives the second default stream (MJPEG) the camera source, so that its
// profile counts, and adds a third H.264 stream with a profile of its own.
void ThreeStreams(NLX_DevicePropertiesVideo& video, int32_t r0, int32_t r1, int32_t r2) {
    // Without a source the profile of this stream would be left out, and its resolution would not
    // count towards the limits.
    video.GetProfile(1)->SetSourceId(L"VideoSource_0");
    NLX_DevicePropertiesVideoStreaming* third = nullptr;
    // AddStream hands the new stream back through third. The stream still needs a profile, which
    // the next line adds, before its resolution can count.
    ASSERT_EQ(video.AddStream(NLX_VIDEO_CODEC_H264, third), 0);
    ASSERT_NE(video.AddProfileForStream(*third, true), nullptr);
    video.GetStream(0)->SetResolution(r0);
    video.GetStream(1)->SetResolution(r1);
    third->SetResolution(r2);
}

// A 4K stream at half rate, within the pixel budget of the larger models.
void FourK(NLX_DevicePropertiesVideo& video) {
    // With the frame rate halved, the resolution is the one thing model 28 can object to, with
    // error 6. At full rate the same model adds warning 0 for the pixel rate.
    video.GetStream(0)->SetResolution(9);
    video.GetStream(0)->SetFrameRate(NLX_FrameRate(15, 30));
}

// Error 6 is a resolution above the model's maximum, 5 an unknown one, 3 too many different
// resolutions and 4 too many different HD ones; warning 0 is the pixel rate. On model 9, which
// allows two resolutions, ids 0, 1 and 3 give error 3. Ids 4, 5 and 4 are just two different ones
// and stay within that limit, but both are HD, which gives error 4. Model 25 accepts three.
TEST_F(ConfigValidatorTest, VideoAgainstTheModelLimits) {
    Run(
        {
            {"defaults of model 6", 6, nullptr, {}, {}},
            {"defaults of model 9", 9, nullptr, {}, {}},
            {"defaults of model 31", 31, nullptr, {}, {}},
            {"720p on model 6",
             6,
             [](auto&, auto&, auto& v) { v.GetStream(0)->SetResolution(5); },
             {E(6), E(4)},
             {}},
            {"720p on model 9",
             9,
             [](auto&, auto&, auto& v) { v.GetStream(0)->SetResolution(5); },
             {},
             {}},
            {"4K on model 28", 28, [](auto&, auto&, auto& v) { FourK(v); }, {E(6)}, {}},
            {"4K on model 25", 25, [](auto&, auto&, auto& v) { FourK(v); }, {}, {}},
            {"4K at full rate on model 28",
             28,
             [](auto&, auto&, auto& v) { v.GetStream(0)->SetResolution(9); },
             {E(6)},
             {W(0)}},
            {"unknown resolution",
             28,
             [](auto&, auto&, auto& v) { v.GetStream(0)->SetResolution(10); },
             {E(5)},
             {},
             true},
            {"three resolutions on model 9",
             9,
             [](auto&, auto&, auto& v) { ThreeStreams(v, 0, 1, 3); },
             {E(3)},
             {}},
            {"three resolutions on model 25",
             25,
             [](auto&, auto&, auto& v) { ThreeStreams(v, 0, 1, 3); },
             {},
             {}},
            {"two HD resolutions on model 9",
             9,
             [](auto&, auto&, auto& v) { ThreeStreams(v, 4, 5, 4); },
             {E(4)},
             {W(0)}},
            // Equal ids count once; three full-rate SD streams pass model 6's pixel rate.
            {"equal resolutions",
             6,
             [](auto&, auto&, auto& v) { ThreeStreams(v, 0, 0, 0); },
             {},
             {W(0)}},
            {"profile naming no source",
             6,
             [](auto&, auto&, auto& v) {
                 // No source has this id, so the profile and its stream are left out. The
                 // resolution set next would otherwise give errors 6 and 4 on model 6, as the 720p
                 // row shows.
                 v.GetProfile(0)->SetSourceId(L"VideoSource_9");
                 v.GetStream(0)->SetResolution(5);
             },
             {},
             {}},
            {"multicast destination for unicast",
             9,
             [](auto&, auto&, auto& v) { v.GetStream(0)->SetDestination(Ip(L"239.1.2.3")); },
             {E(10)},
             {}},
            {"unicast destination for multicast",
             9,
             [](auto&, auto&, auto& v) {
                 v.GetStream(0)->SetTransmitMode(1);
                 v.GetStream(0)->SetDestination(Ip(L"10.1.2.3"));
             },
             {E(11)},
             {}},
            {"multicast destination",
             9,
             [](auto&, auto&, auto& v) {
                 // The mode and the address agree here, so neither error 10 nor 11 appears.
                 v.GetStream(0)->SetTransmitMode(1);
                 v.GetStream(0)->SetDestination(Ip(L"239.1.2.3"));
             },
             {},
             {}},
        },
        NLX_CONFIG_VALIDATE_VIDEO);
}

// Every profile fed by the camera takes a network source instead.
void FeedFromNetwork(NLX_DevicePropertiesVideo& video) {
    // The source must exist first, because the profiles refer to it by its id.
    NLX_DevicePropertiesVideoSource* source = nullptr;
    ASSERT_EQ(video.AddSource(NLX_VIDEO_SOURCE_NETWORK, source), 0);
    // Moves just the profiles that name the camera source. A profile without that source stays as
    // it is and does not become connected by this.
    for (const auto& profile : video.GetProfiles()) {
        if (profile->GetSourceId() == L"VideoSource_0")
            profile->SetSourceId(source->GetId());
    }
}

void EnableAnalytics(NLX_DeviceProperties& p, bool on) {
    // Reset comes first, so that there is an analytics group for the next line to switch. The row
    // without a group skips this helper.
    ASSERT_EQ(p.ResetAnalytics(), 0);
    p.GetAnalytics()->SetEnabled(on);
}

// On model 31, enabled analytics needs an encoder fed by the camera (error 18) and RTSP switched
// on (error 19). With analytics off or without a group, a network-fed encoder is just a warning,
// 20. Model 28 with the same settings reports nothing, so the rule depends on the model.
TEST_F(ConfigValidatorTest, AnalyticsOfModel31) {
    Run(
        {
            {"enabled", 31, [](auto&, auto& p, auto&) { EnableAnalytics(p, true); }, {}, {}},
            {"enabled, no camera-fed encoder",
             31,
             [](auto&, auto& p, auto& v) {
                 // Enabled analytics turns the network feed into an error. The same feed with
                 // analytics disabled, two rows further down, gives a warning.
                 EnableAnalytics(p, true);
                 FeedFromNetwork(v);
             },
             {E(18)},
             {}},
            {"enabled, RTSP off",
             31,
             [](auto&, auto& p, auto&) {
                 EnableAnalytics(p, true);
                 // The false is what matters: it switches RTSP off, whatever the port number.
                 p.SetPortRtsp(8554, false);
             },
             {E(19)},
             {}},
            {"disabled, network-fed encoder",
             31,
             [](auto&, auto& p, auto& v) {
                 EnableAnalytics(p, false);
                 FeedFromNetwork(v);
             },
             {},
             {W(20)}},
            {"no group, network-fed encoder",
             31,
             [](auto&, auto&, auto& v) { FeedFromNetwork(v); },
             {},
             {W(20)}},
            {"other model",
             28,
             [](auto&, auto& p, auto& v) {
                 EnableAnalytics(p, true);
                 FeedFromNetwork(v);
             },
             {},
             {}},
        },
        NLX_CONFIG_VALIDATE_VIDEO);
}

// The upload takes its pictures from the MJPEG encoder, so the profile of that stream is looked up
// and either connected to the camera source or disconnected. The lookup needs an MJPEG stream,
// which is one of the two default streams.
void Upload(NLX_DevicePropertiesVideo& video, const wchar_t* url, bool mjpegConnected) {
    video.SetSnapshotUploadEnabled(true);
    video.SetSnapshotUploadUrl(url);
    NLX_DevicePropertiesVideoProfile* profile = nullptr;
    video.FindProfileOfStream(*video.FindStreamByCodec(NLX_VIDEO_CODEC_MJPEG), profile);
    ASSERT_NE(profile, nullptr);
    profile->SetSourceId(mjpegConnected ? L"VideoSource_0" : L"");
}

// The address carries the settings of the upload: host, file, frequency and an optional start and
// end. Lacking the first three gives errors 13, 14 and 15 together, not just the first of them.
// While the upload is disabled, the address is not checked.
TEST_F(ConfigValidatorTest, SnapshotUpload) {
    Run(
        {
            {"disabled", 28, [](auto&, auto&, auto& v) { v.SetSnapshotUploadUrl(L""); }, {}, {}},
            {"sound",
             28,
             [](auto&, auto&, auto& v) {
                 // PT5M is an ISO 8601 duration of five minutes. Host, file, frequency and encoder
                 // are all there, so nothing is reported.
                 Upload(v, L"ftp://ftp.example/snap.jpg?freq=PT5M", true);
             },
             {},
             {}},
            {"no host, no file, no frequency",
             28,
             [](auto&, auto&, auto& v) { Upload(v, L"ftp:///", true); },
             {E(13), E(14), E(15)},
             {}},
            {"empty address",
             28,
             [](auto&, auto&, auto& v) { Upload(v, L"", true); },
             {E(13), E(14), E(15)},
             {}},
            {"equal start and end",
             28,
             [](auto&, auto&, auto& v) {
                 // Start and end are both 08:00:00Z, which leaves no time between them, so error
                 // 16 follows although the rest of the address is complete.
                 Upload(
                     v,
                     L"ftp://ftp.example/snap.jpg?freq=PT5M&tod=true&start=08:00:00Z&end=08:00:00Z",
                     true);
             },
             {E(16)},
             {}},
            {"MJPEG encoder not connected",
             28,
             [](auto&, auto&, auto& v) {
                 // The address itself is complete, so error 17 can come only from the disconnected
                 // encoder.
                 Upload(v, L"ftp://ftp.example/snap.jpg?freq=PT1H", false);
             },
             {E(17)},
             {}},
        },
        NLX_CONFIG_VALIDATE_VIDEO);
}

TEST_F(ConfigValidatorTest, NetworkSettings) {
    Run(
        {
            {"sound", 9, nullptr, {}, {}},
            {"MTU 261", 9, [](auto&, auto& p, auto&) { p.SetEthernetMtu(261); }, {E(12)}, {}},
            {"MTU 262", 9, [](auto&, auto& p, auto&) { p.SetEthernetMtu(262); }, {}, {}},
            {"MTU 1500", 9, [](auto&, auto& p, auto&) { p.SetEthernetMtu(1500); }, {}, {}},
            {"MTU 1501", 9, [](auto&, auto& p, auto&) { p.SetEthernetMtu(1501); }, {E(12)}, {}},
            {"DHCP without address",
             9,
             [](auto&, auto& p, auto&) {
                 // Under DHCP a missing address is no error. The row gives warning 1, where the
                 // next one, without DHCP, gives error 0.
                 p.SetIpConfigMode(NLX_IPCONFIG_DHCP);
                 p.SetAddress(NLX_Address());
             },
             {},
             {W(1)}},
            {"no address",
             9,
             [](auto&, auto& p, auto&) { p.SetAddress(NLX_Address()); },
             {E(0)},
             {}},
            {"no mask", 9, [](auto&, auto& p, auto&) { p.SetNetmask(NLX_Address()); }, {E(1)}, {}},
            {"no gateway",
             9,
             [](auto&, auto& p, auto&) { p.SetGateway(NLX_Address()); },
             {E(2)},
             {}},
            {"address of the gateway",
             9,
             [](auto&, auto& p, auto&) { p.SetAddress(Ip(L"192.168.1.1")); },
             {A(4)},
             {}},
            {"broadcast address",
             9,
             [](auto&, auto& p, auto&) { p.SetAddress(Ip(L"192.168.1.255")); },
             {A(1)},
             {}},
            {"gateway elsewhere",
             9,
             [](auto&, auto& p, auto&) { p.SetGateway(Ip(L"10.0.0.1")); },
             {A(6)},
             {}},
            // The video is checked first, then the network.
            {"video and MTU",
             6,
             [](auto&, auto& p, auto& v) {
                 v.GetStream(0)->SetResolution(5);
                 p.SetEthernetMtu(100);
             },
             {E(6), E(4), E(12)},
             {}},
        },
        NLX_CONFIG_VALIDATE_ALL);
}

// The boot loader is judged by its date: version 3.0 of 2011/09/26 is too old and the same version
// one day later passes. Old application software gives the same error 8, and a boot loader newer
// than this program gives error 9.
TEST_F(ConfigValidatorTest, SoftwareVersions) {
    Run(
        {
            {"boot loader of 2011/09/26",
             9,
             [](auto& c, auto&, auto&) {
                 c.SetDeviceVersion(NLX_Camera::kBootLoader, Version(3, 0, 2011, 9, 26), false);
             },
             {E(8)},
             {}},
            {"boot loader of 2011/09/27",
             9,
             [](auto& c, auto&, auto&) {
                 c.SetDeviceVersion(NLX_Camera::kBootLoader, Version(3, 0, 2011, 9, 27), false);
             },
             {},
             {}},
            {"boot loader unknown",
             9,
             [](auto& c, auto&, auto&) {
                 // An invalidated version means that the device's boot loader is unknown. For
                 // model 9 that counts as too old; models 25 and 30 are treated differently, as
                 // the next test shows.
                 NLX_Version none;
                 none.Invalidate();
                 c.SetDeviceVersion(NLX_Camera::kBootLoader, none, false);
             },
             {E(8)},
             {}},
            {"older device software",
             9,
             [](auto& c, auto&, auto&) {
                 c.SetDeviceVersion(NLX_Camera::kApplication, Version(3, 9, 2026, 1, 1), false);
             },
             {E(8)},
             {}},
            {"older device software in mode 1",
             9,
             [](auto& c, auto&, auto&) {
                 c.SetDeviceVersion(NLX_Camera::kApplication, Version(3, 9, 2026, 1, 1), false);
                 // In device mode 1 the same old application software as in the row before is
                 // accepted.
                 c.GetSetting(NLX_CS_DeviceMode).value.store(1);
             },
             {},
             {}},
            {"newer boot loader",
             9,
             [](auto& c, auto&, auto&) {
                 c.SetDeviceVersion(NLX_Camera::kBootLoader, Version(3, 11, 2026, 9, 1), false);
             },
             {E(9)},
             {}},
        },
        NLX_CONFIG_VALIDATE_ALL);
}

// For these two models an invalid boot loader version is no error as long as the application
// software, left current by SoundCamera, is new enough. The validator logs that it let the case
// through, so logged errors have to be expected.
TEST_F(ConfigValidatorTest, TranscoderWithoutBootLoaderDateUsesItsSoftware) {
    log.ExpectErrors();
    for (int32_t model : {25, 30}) {
        auto camera = SoundCamera(model);
        NLX_Version none;
        none.Invalidate();
        camera->SetDeviceVersion(NLX_Camera::kBootLoader, none, false);
        NLX_ConfigValidator validator;
        validator.Validate(*camera, NLX_CONFIG_VALIDATE_ALL);
        EXPECT_FALSE(validator.HasErrors()) << model;
    }
    // Looked up once after the loop, so it shows that the message was logged for at least one of
    // the two models.
    EXPECT_TRUE(
        log.Contains(L"CfgValid - Temporarily allowing Trevo configuration download with invalid "
                     L"boot loader version"));
}

TEST_F(ConfigValidatorTest, IssuesAsText) {
    auto camera = SoundCamera(6);
    NLX_DeviceProperties& p = *camera->GetDeviceProperties();
    p.GetVideo()->GetStream(0)->SetResolution(5);
    // The gateway now equals the device address 192.168.1.10. This adds an address issue behind
    // the two video errors that resolution 5 causes on model 6.
    p.SetGateway(Ip(L"192.168.1.10"));
    p.SetIpConfigMode(NLX_IPCONFIG_MANUAL);
    NLX_ConfigValidator validator;
    validator.Validate(*camera, NLX_CONFIG_VALIDATE_ALL);
    EXPECT_TRUE(validator.HasErrorCode(6));
    EXPECT_TRUE(validator.HasErrorCode(4));
    EXPECT_FALSE(validator.HasErrorCode(12));
    // The prefix goes before each issue and a line feed after it, in the order the issues were
    // found. Numbers in the text follow the model: model 6 is allowed one HD resolution.
    EXPECT_EQ(validator.FormatErrors(L" - "),
              L" - The video output resolution specified is invalid for this hardware model.  The "
              L"maximum supported "
              L"resolution is 720x480.\n"
              L" - The maximum number of unique HD video output resolutions is 1.\n"
              L" - The IP Address is assigned to the address used by the Gateway.  Change either "
              L"the IP Address or "
              L"the Gateway.\n");
    // A null prefix is accepted, and with no warnings the text is empty, without a line feed.
    EXPECT_EQ(validator.FormatWarnings(nullptr), L"");

    // The text comes from the kind and code alone, without a validator or a camera. The extra
    // parentheses are needed because the preprocessor would otherwise split the macro argument at
    // the comma inside the braces.
    EXPECT_EQ((NLX_ConfigIssue{NLX_CONFIG_ISSUE_ERROR, 12}.GetText()),
              L"The MTU value is invalid.  Valid values are between 262 and 1500, inclusive.");
    EXPECT_EQ((NLX_ConfigIssue{NLX_CONFIG_ISSUE_WARNING, 1}.GetText()),
              L"If there is no DHCP server on your network, the device will boot using a default "
              L"IP address of "
              L"192.168.1.251/24.  If your network configuration is not compatible with this "
              L"address and you do not "
              L"have a DHCP server, you will not be able to communicate with the device.");
    // This text names the limits of both product families, not those of one camera, and unlike the
    // others here it ends in a line feed of its own.
    EXPECT_EQ((NLX_ConfigIssue{NLX_CONFIG_ISSUE_ERROR, 3}.GetText()),
              L"The maximum number of unique video output resolutions has been exceeded.\nFor "
              L"Quillarbor, the "
              L"maximum number of resolutions is 2.\nFor RT418, the maximum number of resolutions "
              L"is 9.\n");
    // A code without a text falls back to its kind and number, so an unknown warning can still be
    // shown.
    EXPECT_EQ((NLX_ConfigIssue{NLX_CONFIG_ISSUE_WARNING, 7}.GetText()),
              L"Unknown configuration warning: 7");
}

TEST_F(ConfigValidatorTest, VideoModeNeedsAVideoGroupAndUnknownModeChecksAll) {
    auto camera = SoundCamera(6);
    // An MTU of 10 is below the minimum of 262. It serves as a marker: error 12 appears exactly
    // when the network settings were checked.
    camera->GetDeviceProperties()->SetEthernetMtu(10);
    NLX_ConfigValidator video;
    video.Validate(*camera, NLX_CONFIG_VALIDATE_VIDEO);
    // Video mode leaves the network settings alone, so the bad MTU goes unreported.
    EXPECT_FALSE(video.HasErrors());

    log.ExpectErrors();
    NLX_ConfigValidator unknown;
    // 7 is not a known mode. The validator logs that and checks everything, so an unexpected value
    // leads to more checks, not fewer.
    unknown.Validate(*camera, 7);
    EXPECT_EQ(unknown.GetErrors(), std::vector<NLX_ConfigIssue>{E(12)});
    EXPECT_TRUE(log.Contains(L"CfgValid - Unknown validation mode; validating all properties"));
}

}  // namespace
