/*
 * Reads imaging settings into two classes, NLX_OnvifImagingSettings and
 * NLX_OnvifImagingSettings20, and checks members, presence flags and the text written back.
 * Enumerated values are held as numbers, with -1 for a name that is not known, while free-text
 * modes are kept as strings and survive unchanged. WriteImaging gives both classes the same root
 * name, so their output can be compared directly. The last test covers partial input, input that
 * has to be refused, and the read variant of three classes.
 */
#include "onvif-types/OnvifImaging.h"

#include <gtest/gtest.h>

#include "onvif-types/OnvifTestUtil.h"
#include "support/LogCapture.h"

namespace {

using nlx_test::Fixture;
using nlx_test::ReadOnvif;
using nlx_test::WithComments;
using nlx_test::WriteOnvif;

// The start tag of whatever WriteImaging returns on success; the tests append the expected
// children and the end tag to it.
const std::string kOpen = "<Imaging xmlns=\"http://www.onvif.org/ver10/schema\">";

std::string Doc(const std::string& name, const std::string& attributes, const std::string& body) {
    return "<tt:" + name + " xmlns:tt=\"http://www.onvif.org/ver10/schema\"" + attributes + ">" +
           body + "</tt:" + name + ">";
}

// A failed write comes back as the word status and its number, which can equal none of the
// expected XML, so the caller's comparison fails and shows the code.
std::string WriteImaging(NLX_SoapType& settings) {
    std::string xml;
    NLX_Status status = WriteOnvif(settings, L"Imaging", xml);
    return status == 0 ? xml : "status " + std::to_string(status);
}

class OnvifImagingTest : public nlx_test::LogTest {};

TEST_F(OnvifImagingTest, SettingsOfAVideoSource) {
    for (const std::string& xml :
         {Fixture("imaging-1.xml"), WithComments(Fixture("imaging-1.xml"))}) {
        NLX_OnvifImagingSettings s;
        ASSERT_EQ(ReadOnvif(s, xml, L"Imaging"), 0) << xml;
        // The checks below go through these pointers, so the test has to stop here if one of them
        // is null.
        ASSERT_TRUE(s.BacklightCompensation && s.Exposure && s.Focus && s.WideDynamicRange &&
                    s.WhiteBalance && s.Extension);
        EXPECT_EQ(s.BacklightCompensation->Mode, 0);
        EXPECT_FLOAT_EQ(s.ColorSaturation, 45.5f);
        EXPECT_EQ(s.Exposure->Mode, 0);
        EXPECT_EQ(s.Exposure->Priority, 0);
        ASSERT_TRUE(s.Exposure->Window);
        EXPECT_FLOAT_EQ(s.Exposure->Window->bottom, 1);
        EXPECT_FLOAT_EQ(s.Exposure->Iris, -3.5f);
        EXPECT_EQ(s.Focus->AutoFocusMode, 1);
        EXPECT_FLOAT_EQ(s.Focus->NearLimit, 100);
        EXPECT_EQ(s.IrCutFilter, 2);
        EXPECT_TRUE(s.IrCutFilterPresent);
        EXPECT_EQ(s.WideDynamicRange->Mode, 1);
        EXPECT_FLOAT_EQ(s.WhiteBalance->CbGain, 96);
    }
}

TEST_F(OnvifImagingTest, NewSettingsWriteTheirFiveFlaggedChildren) {
    NLX_OnvifImagingSettings s;
    // The flags of these five children start set, so they are written even with default values.
    // Members held by pointer are null in a new object and write nothing.
    EXPECT_EQ(WriteImaging(s), kOpen +
                                   "<Brightness>0.000000</Brightness>"
                                   "<ColorSaturation>0.000000</ColorSaturation>"
                                   "<Contrast>0.000000</Contrast><IrCutFilter>?\?\?</IrCutFilter>"
                                   "<Sharpness>0.000000</Sharpness></Imaging>");
    ASSERT_EQ(ReadOnvif(s, Doc("Imaging", "", "<tt:Brightness>12.5</tt:Brightness>"), L"Imaging"),
              0);
    // The read contained Brightness alone, so the flags of the other four are cleared and only
    // that child is left.
    EXPECT_EQ(WriteImaging(s), kOpen + "<Brightness>12.500000</Brightness></Imaging>");
    NLX_OnvifImagingSettings20 s20;
    // Compared with a fresh object because s was changed by the read above. The temporary lives
    // until the end of the full expression, so the reference taken from it stays valid during the
    // call.
    EXPECT_EQ(WriteImaging(s20), WriteImaging(*std::make_unique<NLX_OnvifImagingSettings>()));
    NLX_OnvifExposure exposure;
    std::string written = WriteOnvif(exposure);
    EXPECT_NE(written.find("<Mode>?\?\?</Mode><Priority>?\?\?</Priority><MinExposureTime>"),
              std::string::npos)
        << written;
}

TEST_F(OnvifImagingTest, IrCutFilterBeginsWithOn) {
    struct Case {
        const char* text;
        int32_t value;
        const char* written;
    };
    // Matching is by exact case, so auto is unknown although AUTO is 2. An unknown name is read as
    // -1 without an error and written as question marks, so its original text is lost.
    for (const Case& c : {Case{"ON", 0, "ON"}, Case{"OFF", 1, "OFF"}, Case{"AUTO", 2, "AUTO"},
                          Case{"auto", -1, "?\?\?"}, Case{"Extended", -1, "?\?\?"}}) {
        NLX_OnvifImagingSettings20 s;
        std::string body = std::string("<tt:IrCutFilter>") + c.text + "</tt:IrCutFilter>";
        ASSERT_EQ(ReadOnvif(s, Doc("Imaging", "", body), L"Imaging"), 0);
        EXPECT_EQ(s.IrCutFilter, c.value) << c.text;
        EXPECT_EQ(WriteImaging(s),
                  kOpen + "<IrCutFilter>" + c.written + "</IrCutFilter></Imaging>");
    }
}

TEST_F(OnvifImagingTest, Settings20WithTheExtensionChain) {
    NLX_OnvifImagingSettings20 s;
    ASSERT_EQ(ReadOnvif(s, WithComments(Fixture("imaging-2.xml")), L"Imaging"), 0);
    ASSERT_TRUE(s.Focus && s.Exposure && s.WhiteBalance && s.Extension);
    // One attribute holds the whole list, separated by spaces. It is split into two entries here
    // and joined again when written.
    EXPECT_EQ(s.Focus->AFMode, (std::vector<std::wstring>{L"Auto", L"OnceAfterMove"}));
    EXPECT_TRUE(s.Focus->Extension);
    EXPECT_EQ(s.Exposure->Mode, 1);
    EXPECT_EQ(s.Exposure->Priority, 1);
    EXPECT_EQ(s.IrCutFilter, 1);
    ASSERT_TRUE(s.Extension->ImageStabilization && s.Extension->Extension);
    EXPECT_EQ(s.Extension->ImageStabilization->Mode, 2);
    // The settings reach their later parts through nested extensions, each a pointer that has to
    // be checked before the next step.
    const NLX_OnvifImagingSettingsExtension202& e202 = *s.Extension->Extension;
    ASSERT_EQ(e202.IrCutFilterAutoAdjustment.size(), 2u);
    EXPECT_EQ(e202.IrCutFilterAutoAdjustment[0]->BoundaryType, L"ToOn");
    EXPECT_EQ(e202.IrCutFilterAutoAdjustment[1]->BoundaryType, L"ToOff");
    // A duration is kept in its parts and not as a total, so a minute and a half is 1 and 30, not
    // 90 seconds.
    EXPECT_EQ(e202.IrCutFilterAutoAdjustment[1]->ResponseTime.minutes, 1);
    EXPECT_EQ(e202.IrCutFilterAutoAdjustment[1]->ResponseTime.seconds, 30);
    ASSERT_TRUE(e202.Extension && e202.Extension->ToneCompensation && e202.Extension->Defogging &&
                e202.Extension->NoiseReduction);
    EXPECT_EQ(e202.Extension->ToneCompensation->Mode, L"AUTO");
    EXPECT_EQ(e202.Extension->Defogging->Mode, L"VendorHaze") << "free text stays as it came";
    EXPECT_FLOAT_EQ(e202.Extension->NoiseReduction->Level, 20);
    std::string written = WriteImaging(s);
    EXPECT_NE(written.find("<Focus AFMode=\"Auto OnceAfterMove\">"), std::string::npos) << written;
    EXPECT_NE(written.find("<Mode>VendorHaze</Mode>"), std::string::npos);
    // The empty extension of the white balance holds no data, yet its presence is kept and written
    // back as an empty element.
    EXPECT_NE(written.find("<Extension></Extension></WhiteBalance>"), std::string::npos);
}

TEST_F(OnvifImagingTest, PartialExposureAndTheClosedParts) {
    NLX_OnvifExposure20 exposure;
    ASSERT_EQ(ReadOnvif(exposure, Doc("Exposure20", "",
                                      "<tt:Mode>MANUAL</tt:Mode>"
                                      "<tt:ExposureTime>40</tt:ExposureTime>")),
              0);
    // An absent Priority leaves -1 with its flag cleared, so the element is omitted. A new object
    // has the flag set and would write question marks instead.
    EXPECT_EQ(exposure.Priority, -1);
    EXPECT_FALSE(exposure.PriorityPresent);
    EXPECT_EQ(WriteOnvif(exposure),
              "<Exposure20 xmlns=\"http://www.onvif.org/ver10/schema\">"
              "<Mode>MANUAL</Mode><ExposureTime>40.000000</ExposureTime>"
              "</Exposure20>");
    NLX_OnvifImageStabilization stabilization;
    ASSERT_EQ(
        ReadOnvif(stabilization, Doc("ImageStabilization", "", "<tt:Mode>Extended</tt:Mode>")), 0);
    // Extended is a known value here, number 3, although the IR cut filter above does not accept
    // it.
    EXPECT_EQ(stabilization.Mode, 3);
    NLX_OnvifNoiseReduction noise;
    // An unknown child is skipped by this class and the read succeeds, so the call stands before
    // the log is told to expect errors.
    EXPECT_EQ(ReadOnvif(noise, Doc("NoiseReduction", "", "<tt:Strength>1</tt:Strength>")), 0);
    log.ExpectErrors();
    NLX_OnvifFocusConfiguration20 focus;
    // AFMode is taken as an attribute, so an element of that name is refused.
    EXPECT_EQ(ReadOnvif(focus, Doc("Focus", "", "<tt:AFMode>Auto</tt:AFMode>"), L"Focus"),
              NLX_STATUS_FILE_INVALID_FORMAT);
    NLX_OnvifIrCutFilterAutoAdjustment adjustment;
    // Any status other than 0 will do here, as the check does not depend on which error a bad
    // duration gives.
    EXPECT_NE(ReadOnvif(adjustment, Doc("IrCutFilterAutoAdjustment", "",
                                        "<tt:ResponseTime>10 seconds</tt:ResponseTime>")),
              0)
        << "a duration that does not parse fails the read";
    for (const char* type : {"Exposure", "BacklightCompensation", "WideDynamicRange"}) {
        const NLX_OnvifTypeInfo* info =
            NLX_OnvifFindClass(L"NLX_Onvif" + std::wstring(type, type + strlen(type)));
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->read, NLX_ONVIF_READ_CLOSED) << type;
    }
}

}  // namespace
