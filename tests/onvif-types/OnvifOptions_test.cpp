/*
 * Checks the types that tell which video encoder and video source settings a device offers. A
 * stored answer covers the encoder options with their extension, and made-up documents cover the
 * source options and the edge cases. The central points are what happens when the same object is
 * read twice, how lists of enumerations treat unknown names, and how the extended codec options
 * differ from the basic ones.
 */
#include "onvif-types/OnvifOptions.h"

#include <gtest/gtest.h>

#include "onvif-types/OnvifTestUtil.h"
#include "support/LogCapture.h"

namespace {

using nlx_test::Fixture;
using nlx_test::ReadOnvif;
using nlx_test::WithComments;
using nlx_test::WriteOnvif;

const std::string kNs = " xmlns=\"http://www.onvif.org/ver10/schema\"";

// Attributes go in front of the body here, and a non-empty string must begin with a space.
std::string Doc(const std::string& name, const std::string& attributes, const std::string& body) {
    return "<tt:" + name + " xmlns:tt=\"http://www.onvif.org/ver10/schema\"" + attributes + ">" +
           body + "</tt:" + name + ">";
}

class OnvifOptionsTest : public nlx_test::LogTest {};

TEST_F(OnvifOptionsTest, EncoderOptionsWithTheExtension) {
    NLX_OnvifVideoEncoderConfigurationOptions o;
    // The frame rate attribute is flagged in a new object, while the codec children are null
    // pointers and are left out.
    EXPECT_EQ(WriteOnvif(o), "<VideoEncoderConfigurationOptions" + kNs +
                                 " GuaranteedFrameRateSupported=\"false\">"
                                 "</VideoEncoderConfigurationOptions>");
    ASSERT_EQ(ReadOnvif(o, WithComments(Fixture("video-encoder-options.xml")), L"Options",
                        NLX_NAMESPACE_ONVIF_MEDIA),
              0);
    // The answer does not have the attribute, so reading has cleared the flag that was set at the
    // start.
    EXPECT_FALSE(o.GuaranteedFrameRateSupportedPresent);
    ASSERT_TRUE(o.QualityRange && o.JPEG && o.MPEG4 && o.H264 && o.Extension);
    EXPECT_EQ(o.JPEG->ResolutionsAvailable.size(), 2u);
    // Profiles are stored as numbers in document order; 0 is the one written as SP below.
    EXPECT_EQ(o.MPEG4->Mpeg4ProfilesSupported, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(o.H264->H264ProfilesSupported, (std::vector<int32_t>{0, 1, 3}));
    ASSERT_TRUE(o.Extension->JPEG && o.Extension->MPEG4 && o.Extension->H264);
    EXPECT_EQ(o.Extension->MPEG4->BitrateRange->Max, 8192);
    EXPECT_EQ(o.Extension->H264->GovLengthRange->Max, 300) << "a base member of Options2";
    EXPECT_TRUE(o.Extension->Extension);
    std::string written = WriteOnvif(o);
    // The bit rate range belongs to the extended MPEG4 type alone, so this text can stem only from
    // the extension. It also shows that the derived type writes its inherited members before its
    // own.
    EXPECT_NE(written.find("<Mpeg4ProfilesSupported>SP</Mpeg4ProfilesSupported><BitrateRange>"),
              std::string::npos)
        << written;
    // reading again appends the resolutions
    ASSERT_EQ(
        ReadOnvif(o, Fixture("video-encoder-options.xml"), L"Options", NLX_NAMESPACE_ONVIF_MEDIA),
        0);
    EXPECT_EQ(o.JPEG->ResolutionsAvailable.size(), 2u) << "a new JPEG object replaced the first";
    NLX_OnvifH264Options h264;
    const std::string resolutions =
        "<tt:ResolutionsAvailable><tt:Width>1</tt:Width><tt:Height>2</tt:Height>"
        "</tt:ResolutionsAvailable><tt:H264ProfilesSupported>Ultra</tt:H264ProfilesSupported>";
    // Unlike the JPEG child above, this object itself is read twice and nothing replaces it. One
    // resolution per read adds up to two, and the unknown profile Ultra adds a -1 each time.
    ASSERT_EQ(ReadOnvif(h264, Doc("H264Options", "", resolutions)), 0);
    ASSERT_EQ(ReadOnvif(h264, Doc("H264Options", "", resolutions)), 0);
    EXPECT_EQ(h264.ResolutionsAvailable.size(), 2u);
    EXPECT_EQ(h264.H264ProfilesSupported, (std::vector<int32_t>{-1, -1}));
    log.ExpectErrors();
    NLX_OnvifMpeg4Options mpeg4;
    // The basic type refuses the very element that its extended counterpart accepts.
    EXPECT_EQ(ReadOnvif(mpeg4, Doc("Mpeg4Options", "", "<tt:BitrateRange/>")),
              NLX_STATUS_FILE_INVALID_FORMAT);
}

TEST_F(OnvifOptionsTest, SourceOptions) {
    NLX_OnvifVideoSourceConfigurationOptions o;
    EXPECT_EQ(WriteOnvif(o),
              "<VideoSourceConfigurationOptions" + kNs +
                  " MaximumNumberOfProfiles=\"0\"></VideoSourceConfigurationOptions>");
    // The tokens are given as b, a so that sorting would be noticed. SPIN is no known mode, and
    // the extension inside Rotate holds an unknown element that must be skipped.
    ASSERT_EQ(ReadOnvif(o, Doc("VideoSourceConfigurationOptions", " MaximumNumberOfProfiles=\"4\"",
                               "<tt:VideoSourceTokensAvailable>b</tt:VideoSourceTokensAvailable>"
                               "<tt:VideoSourceTokensAvailable>a</tt:VideoSourceTokensAvailable>"
                               "<tt:Extension><tt:Rotate Reboot=\"true\"><tt:Mode>OFF</tt:Mode>"
                               "<tt:Mode>SPIN</tt:Mode><tt:DegreeList><tt:Items>90</tt:Items>"
                               "</tt:DegreeList><tt:Extension><tt:x/></tt:Extension></tt:Rotate>"
                               "<tt:Extension><tt:SceneOrientationMode>AUTO"
                               "</tt:SceneOrientationMode></tt:Extension></tt:Extension>")),
              0);
    EXPECT_EQ(o.MaximumNumberOfProfiles, 4);
    EXPECT_EQ(o.VideoSourceTokensAvailable, (std::vector<std::wstring>{L"b", L"a"}));
    // Two different extensions are in play: the one inside Rotate, and the one below the options'
    // own extension, which carries the scene orientation.
    ASSERT_TRUE(o.Extension && o.Extension->Rotate && o.Extension->Extension);
    EXPECT_TRUE(o.Extension->Rotate->Reboot);
    // The unknown mode keeps its place in the list as -1 and is therefore written as question
    // marks behind OFF.
    EXPECT_EQ(o.Extension->Rotate->Mode, (std::vector<int32_t>{0, -1}));
    EXPECT_EQ(o.Extension->Extension->SceneOrientationMode, (std::vector<int32_t>{1}));
    std::string written = WriteOnvif(o);
    EXPECT_NE(written.find("<Rotate Reboot=\"true\"><Mode>OFF</Mode><Mode>?\?\?</Mode>"),
              std::string::npos)
        << written;
}

}  // namespace
