/*
 * Checks how a media profile, which gathers source, encoder, analytics, PTZ and metadata
 * configurations, is read and written. The first test reads a stored fixture and follows the
 * pointers down into the nested configurations. The second writes a fresh object, then reads a
 * small document from Doc into that same object and compares the new text, so it relies on the
 * read replacing what the object held.
 */
#include "onvif-types/OnvifProfile.h"

#include <gtest/gtest.h>

#include "onvif-types/OnvifTestUtil.h"
#include "support/LogCapture.h"

namespace {

using nlx_test::Fixture;
using nlx_test::ReadOnvif;
using nlx_test::WithComments;
using nlx_test::WriteOnvif;

// Starts with a space so that it can follow an element name directly; the writer declares the
// schema as default namespace on its root.
const std::string kNs = " xmlns=\"http://www.onvif.org/ver10/schema\"";

// Attributes are pasted in as they stand, so a non-empty value has to begin with a space.
std::string Doc(const std::string& name, const std::string& attributes, const std::string& body) {
    return "<tt:" + name + " xmlns:tt=\"http://www.onvif.org/ver10/schema\"" + attributes + ">" +
           body + "</tt:" + name + ">";
}

class OnvifProfileTest : public nlx_test::LogTest {};

TEST_F(OnvifProfileTest, FullProfileReadsEveryConfiguration) {
    for (const std::string& xml : {Fixture("profile.xml"), WithComments(Fixture("profile.xml"))}) {
        NLX_OnvifProfile p;
        // The root is Profiles in the media namespace, not the schema's Profile, so its name and
        // namespace are passed explicitly.
        ASSERT_EQ(ReadOnvif(p, xml, L"Profiles", NLX_NAMESPACE_ONVIF_MEDIA), 0) << xml;
        EXPECT_EQ(p.token, L"Profile_1");
        EXPECT_TRUE(p.fixed && p.fixedPresent);
        EXPECT_EQ(p.Name, L"MainStream");
        ASSERT_TRUE(p.VideoSourceConfiguration && p.AudioSourceConfiguration &&
                    p.VideoEncoderConfiguration && p.AudioEncoderConfiguration &&
                    p.VideoAnalyticsConfiguration && p.PTZConfiguration &&
                    p.MetadataConfiguration && p.Extension);
        // ViewMode stays raw text, prefix included, while H264Profile and Encoding below are held
        // as numbers.
        EXPECT_EQ(p.VideoSourceConfiguration->ViewMode, L"tt:Original");
        EXPECT_EQ(p.VideoSourceConfiguration->Bounds->height, 1080);
        EXPECT_EQ(p.VideoEncoderConfiguration->token, L"VideoEncoderConfig_1");
        EXPECT_TRUE(p.VideoEncoderConfiguration->GuaranteedFrameRatePresent);
        EXPECT_EQ(p.VideoEncoderConfiguration->H264->H264Profile, 1);
        EXPECT_EQ(p.VideoEncoderConfiguration->Multicast->Address->IPv4Address, L"239.255.1.1");
        EXPECT_EQ(p.AudioEncoderConfiguration->Encoding, 0);
        const auto& modules =
            p.VideoAnalyticsConfiguration->AnalyticsEngineConfiguration->AnalyticsModule;
        ASSERT_EQ(modules.size(), 1u);
        EXPECT_TRUE(modules[0]->Type.Equals(L"CellMotionEngine", NLX_NAMESPACE_ONVIF_SCHEMA));
        EXPECT_EQ(modules[0]->Parameters->ElementItem[0]->Name, L"Layout");
        EXPECT_EQ(p.VideoAnalyticsConfiguration->RuleEngineConfiguration->Rule[0]
                      ->Parameters->SimpleItem.size(),
                  2u);
        EXPECT_EQ(p.PTZConfiguration->NodeToken, L"PTZNODE_1");
        EXPECT_FALSE(p.PTZConfiguration->DefaultAbsoluteZoomPositionSpacePresent);
        EXPECT_FALSE(p.PTZConfiguration->DefaultPTZSpeed->PanTilt->spacePresent);
        const NLX_OnvifMetadataConfiguration& metadata = *p.MetadataConfiguration;
        EXPECT_EQ(metadata.CompressionType, L"None");
        EXPECT_FALSE(metadata.GeoLocationPresent);
        EXPECT_TRUE(metadata.Analytics && metadata.PTZStatus->Position);
        ASSERT_TRUE(metadata.Events && metadata.Events->Filter);
        EXPECT_EQ(metadata.Events->Filter->topicExpression[0]->text,
                  L"tns1:RuleEngine/CellMotionDetector//.");
        EXPECT_EQ(p.Extension->AudioOutputConfiguration->SendPrimacy,
                  L"www.onvif.org/ver20/HalfDuplex/Auto");
        EXPECT_EQ(p.Extension->AudioDecoderConfiguration->token, L"AudioDecoderConfig_1");
    }
}

TEST_F(OnvifProfileTest, NewAndReplacedConfigurations) {
    NLX_OnvifProfile p;
    EXPECT_EQ(WriteOnvif(p),
              "<Profile" + kNs + " token=\"\" fixed=\"false\"><Name></Name></Profile>");
    // Gives two elements to a member that holds one, and puts unknown content at two depths of
    // Extension.
    ASSERT_EQ(ReadOnvif(p, Doc("Profile", " fixed=\"false\"",
                               "<tt:VideoSourceConfiguration token=\"a\"/>"
                               "<tt:VideoSourceConfiguration token=\"b\"/>"
                               "<tt:Extension><tt:Extension><tt:Any>1</tt:Any></tt:Extension>"
                               "<tt:Vendor/></tt:Extension>")),
              0);
    EXPECT_EQ(p.VideoSourceConfiguration->token, L"b");
    // An attribute with the value false reads as absent, so the flag is cleared although the
    // document has the attribute.
    EXPECT_FALSE(p.fixedPresent);
    // Any and Vendor are dropped, but the Extension objects created around them remain and are
    // written empty. token, Name and UseCount appear although the input lacks them.
    EXPECT_EQ(WriteOnvif(p), "<Profile" + kNs +
                                 " token=\"\"><Name></Name><VideoSourceConfiguration "
                                 "token=\"b\"><Name></Name><UseCount>0</UseCount><SourceToken>"
                                 "</SourceToken></VideoSourceConfiguration><Extension><Extension>"
                                 "</Extension></Extension></Profile>");
    // members are created as the mechanism creates them
    ASSERT_EQ(NLX_NewPointee(p.PTZConfiguration), 0);
    // A new object starts with this flag set, so whoever creates one must clear it if the ramp
    // should not be written.
    EXPECT_TRUE(p.PTZConfiguration->MoveRampPresent);
}

}  // namespace
