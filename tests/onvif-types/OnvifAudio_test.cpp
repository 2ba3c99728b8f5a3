/*
 * Reads audio configurations, outputs and options from short XML texts, then checks their members
 * and the exact text written back. Input made by Doc uses the tt prefix, while written text uses a
 * default namespace, so the comparisons also show that prefixes are not carried over. Where one
 * object is read into several times, later checks depend on the flags and values the last read
 * left behind. The one read that should be refused comes after log.ExpectErrors.
 */
#include "onvif-types/OnvifAudio.h"

#include <gtest/gtest.h>

#include "onvif-types/OnvifTestUtil.h"
#include "support/LogCapture.h"

namespace {

using nlx_test::ReadOnvif;
using nlx_test::WriteOnvif;

// Begins with a space so that it can directly follow an element name or another attribute.
const std::string kNs = " xmlns=\"http://www.onvif.org/ver10/schema\"";

// The attributes are appended right after the namespace declaration, so a non-empty argument has
// to start with its own space. The name is used for both tags, which keeps them matched.
std::string Doc(const std::string& name, const std::string& attributes, const std::string& body) {
    return "<tt:" + name + " xmlns:tt=\"http://www.onvif.org/ver10/schema\"" + attributes + ">" +
           body + "</tt:" + name + ">";
}

class OnvifAudioTest : public nlx_test::LogTest {};

TEST_F(OnvifAudioTest, EncoderConfigurationAndItsOptions) {
    NLX_OnvifAudioEncoderConfiguration c;
    // An encoding that was never set is written as three question marks. The backslashes keep two
    // question marks and the following < from forming a trigraph, which older C++ would replace
    // with a brace.
    EXPECT_EQ(WriteOnvif(c), "<AudioEncoderConfiguration" + kNs +
                                 " token=\"\"><Name></Name><UseCount>0</UseCount>"
                                 "<Encoding>?\?\?</Encoding><Bitrate>0</Bitrate>"
                                 "<SampleRate>0</SampleRate><SessionTimeout>PT0S</SessionTimeout>"
                                 "</AudioEncoderConfiguration>");
    // An unknown name does not fail the read: PCMU gives -1 with status 0. Because the same object
    // was just read as AAC, this also shows that the earlier 2 is not kept.
    for (const auto& [text, value] : {std::pair{"AAC", 2}, std::pair{"PCMU", -1}}) {
        ASSERT_EQ(ReadOnvif(c, Doc("AudioEncoderConfiguration", " token=\"A\"",
                                   std::string("<tt:Encoding>") + text + "</tt:Encoding>")),
                  0);
        EXPECT_EQ(c.Encoding, value) << text;
    }
    NLX_OnvifAudioEncoderConfigurationOptions options;
    ASSERT_EQ(
        ReadOnvif(options, Doc("AudioEncoderConfigurationOptions", "",
                               "<tt:Options><tt:Encoding>G711</tt:Encoding><tt:BitrateList>"
                               "<tt:Items>64</tt:Items></tt:BitrateList><tt:Vendor><tt:Items/>"
                               "</tt:Vendor></tt:Options><tt:Options><tt:Encoding>AAC"
                               "</tt:Encoding><tt:SampleRateList><tt:Items>16</tt:Items>"
                               "<tt:Items>48</tt:Items></tt:SampleRateList></tt:Options>")),
        0);
    // Each Options element adds an entry, in document order. The Vendor element in the first is
    // skipped together with the Items inside it, so BitrateList holds 64 alone.
    ASSERT_EQ(options.Options.size(), 2u);
    EXPECT_EQ(options.Options[0]->BitrateList->Items, (std::vector<int32_t>{64}));
    EXPECT_EQ(options.Options[1]->Encoding, 2);
    EXPECT_EQ(options.Options[1]->SampleRateList->Items, (std::vector<int32_t>{16, 48}));
}

TEST_F(OnvifAudioTest, OutputsAndTheirConfiguration) {
    NLX_OnvifAudioOutput output;
    ASSERT_EQ(ReadOnvif(output, "<AudioOutput token=\"AO\"" + kNs + "/>"), 0);
    EXPECT_EQ(output.token, L"AO");
    // The second read replaces the token AO with B. An element without content is written with
    // separate start and end tags, even though the first input used the short form.
    ASSERT_EQ(ReadOnvif(output, Doc("AudioOutput", " token=\"B\"", "")), 0);
    EXPECT_EQ(WriteOnvif(output), "<AudioOutput" + kNs + " token=\"B\"></AudioOutput>");
    NLX_OnvifAudioOutputConfiguration c;
    EXPECT_EQ(WriteOnvif(c), "<AudioOutputConfiguration" + kNs +
                                 " token=\"\"><Name></Name><UseCount>0</UseCount><OutputToken>"
                                 "</OutputToken><SendPrimacy></SendPrimacy><OutputLevel>0"
                                 "</OutputLevel></AudioOutputConfiguration>");
    // The new object wrote an empty SendPrimacy. This read does not contain one, which clears its
    // flag, so the next write leaves the element out.
    ASSERT_EQ(
        ReadOnvif(c, Doc("AudioOutputConfiguration", "", "<tt:OutputLevel>7</tt:OutputLevel>")), 0);
    EXPECT_EQ(WriteOnvif(c).find("SendPrimacy"), std::string::npos);
    NLX_OnvifAudioOutputConfigurationOptions options;
    ASSERT_EQ(ReadOnvif(options, Doc("AudioOutputConfigurationOptions", "",
                                     "<tt:OutputTokensAvailable>b</tt:OutputTokensAvailable>"
                                     "<tt:SendPrimacyOptions>x</tt:SendPrimacyOptions>"
                                     "<tt:OutputTokensAvailable>a</tt:OutputTokensAvailable>")),
              0);
    // Values are collected in document order, not sorted, even with another element between them.
    // Writing groups them by member: b and a first, then x.
    EXPECT_EQ(options.OutputTokensAvailable, (std::vector<std::wstring>{L"b", L"a"}));
    EXPECT_EQ(WriteOnvif(options), "<AudioOutputConfigurationOptions" + kNs +
                                       "><OutputTokensAvailable>b</OutputTokensAvailable>"
                                       "<OutputTokensAvailable>a</OutputTokensAvailable>"
                                       "<SendPrimacyOptions>x</SendPrimacyOptions>"
                                       "</AudioOutputConfigurationOptions>");
    log.ExpectErrors();
    // The token is an attribute of this type, so an element of the same name is refused.
    EXPECT_EQ(ReadOnvif(output, Doc("AudioOutput", "", "<tt:token>x</tt:token>")),
              NLX_STATUS_FILE_INVALID_FORMAT);
}

TEST_F(OnvifAudioTest, DecoderOptionsReplaceTheirObjects) {
    NLX_OnvifAudioDecoderConfigurationOptions options;
    ASSERT_EQ(ReadOnvif(options, Doc("AudioDecoderConfigurationOptions", "",
                                     "<tt:G711DecOptions><tt:Bitrate><tt:Items>64</tt:Items>"
                                     "</tt:Bitrate></tt:G711DecOptions><tt:G711DecOptions>"
                                     "<tt:SampleRateRange><tt:Items>8</tt:Items><tt:Items>16"
                                     "</tt:Items></tt:SampleRateRange></tt:G711DecOptions>")),
              0);
    ASSERT_TRUE(options.G711DecOptions);
    EXPECT_FALSE(options.G711DecOptions->Bitrate) << "the second element replaced the first";
    // Both values stand in the second element and are kept together, while the 64 belonged to the
    // object that was dropped.
    EXPECT_EQ(options.G711DecOptions->SampleRateRange->Items, (std::vector<int32_t>{8, 16}));
    EXPECT_EQ(WriteOnvif(options),
              "<AudioDecoderConfigurationOptions" + kNs +
                  "><G711DecOptions><SampleRateRange><Items>8</Items><Items>16</Items>"
                  "</SampleRateRange></G711DecOptions></AudioDecoderConfigurationOptions>");
}

}  // namespace
