/*
 * Checks the on-screen display types: a configured text overlay, the options a device offers for
 * overlays, and the colour and position parts they share. Two stored answers are read plain and
 * after WithComments, and the remaining tests use small documents. Together they show which
 * members a new object writes, which of them reading clears again, and how attribute lists,
 * element lists and unknown names come out. Failures are limited to a colour with content; the
 * contents of an extension are skipped.
 */
#include "onvif-types/OnvifOsd.h"

#include <gtest/gtest.h>

#include "onvif-types/OnvifTestUtil.h"
#include "support/LogCapture.h"

namespace {

using nlx_test::Fixture;
using nlx_test::ReadOnvif;
using nlx_test::WithComments;
using nlx_test::WriteOnvif;

const std::string kNs = " xmlns=\"http://www.onvif.org/ver10/schema\"";
// Namespace of the root elements in the stored media answers, in contrast to the schema namespace
// used by Doc.
const wchar_t* const kMedia = NLX_NAMESPACE_ONVIF_MEDIA;

// The attributes are placed directly behind the namespace declaration, so they need a leading
// space; pass an empty string for none.
std::string Doc(const std::string& name, const std::string& attributes, const std::string& body) {
    return "<tt:" + name + " xmlns:tt=\"http://www.onvif.org/ver10/schema\"" + attributes + ">" +
           body + "</tt:" + name + ">";
}

class OnvifOsdTest : public nlx_test::LogTest {};

TEST_F(OnvifOsdTest, ConfigurationReadsEveryMember) {
    // The braced list owns both strings and lives as long as the loop, so the reference stays
    // valid in the body. The text is printed on failure to tell the two variants apart.
    for (const std::string& xml :
         {Fixture("osd-configuration.xml"), WithComments(Fixture("osd-configuration.xml"))}) {
        NLX_OnvifOSDConfiguration osd;
        ASSERT_EQ(ReadOnvif(osd, xml, L"OSDs", kMedia), 0) << xml;
        EXPECT_EQ(osd.token, L"OSD_1");
        EXPECT_EQ(osd.VideoSourceConfigurationToken, L"VideoSourceConfig_1");
        // Type 0 is the name Text, as ListsAndChoices shows.
        EXPECT_EQ(osd.Type, 0);
        ASSERT_TRUE(osd.Position && osd.Position->Pos && osd.TextString && osd.Extension);
        // Positions are single precision, so they are compared with gtest's small tolerance
        // instead of exactly.
        EXPECT_FLOAT_EQ(osd.Position->Pos->x, -0.95f);
        const NLX_OnvifOSDTextConfiguration& text = *osd.TextString;
        EXPECT_TRUE(text.IsPersistentText && text.IsPersistentTextPresent);
        EXPECT_EQ(text.FontSize, 32);
        // The overlay is plain text, and the formats for date and time have to be marked absent,
        // not merely empty.
        EXPECT_FALSE(text.DateFormatPresent || text.TimeFormatPresent);
        EXPECT_EQ(text.PlainText, L"Gate <North> & \"Yard\" 'B'\u00a0cam");
        ASSERT_TRUE(text.FontColor && text.FontColor->Color && text.BackgroundColor);
        EXPECT_FLOAT_EQ(text.FontColor->Color->X, 235.0f);
        // Colorspace is optional for each colour: the font names one, the background does not.
        EXPECT_TRUE(text.FontColor->Color->ColorspacePresent);
        EXPECT_FALSE(text.BackgroundColor->Color->ColorspacePresent);
        EXPECT_EQ(text.BackgroundColor->Transparent, 2);
    }
}

TEST_F(OnvifOsdTest, OptionsReadEveryList) {
    for (const std::string& xml :
         {Fixture("osd-options.xml"), WithComments(Fixture("osd-options.xml"))}) {
        NLX_OnvifOSDConfigurationOptions options;
        // The root is called OSDOptions, while the type is OSDConfigurationOptions, so the name
        // cannot be taken from the type.
        ASSERT_EQ(ReadOnvif(options, xml, L"OSDOptions", kMedia), 0) << xml;
        ASSERT_TRUE(options.MaximumNumberOfOSDs && options.TextOption && options.ImageOption);
        EXPECT_EQ(options.MaximumNumberOfOSDs->Total, 8);
        EXPECT_EQ(options.MaximumNumberOfOSDs->PlainText, 4);
        EXPECT_EQ(options.Type, (std::vector<int32_t>{0, 1}));
        EXPECT_EQ(options.PositionOption.size(), 3u);
        const NLX_OnvifOSDTextOptions& text = *options.TextOption;
        // The text types are a list of their own, apart from the overlay types checked above.
        EXPECT_EQ(text.Type.size(), 4u);
        EXPECT_EQ(text.FontSizeRange->Max, 64);
        EXPECT_EQ(text.DateFormat, (std::vector<std::wstring>{L"MM/dd/yyyy", L"yyyy-MM-dd"}));
        EXPECT_EQ(text.FontColor->Color->ColorList.size(), 2u);
        EXPECT_EQ(text.FontColor->Transparent->Max, 2);
        ASSERT_EQ(text.BackgroundColor->Color->ColorspaceRange.size(), 1u);
        EXPECT_FLOAT_EQ(text.BackgroundColor->Color->ColorspaceRange[0]->Y->Max, 240.0f);
        // The formats come from a single attribute that is split at white space, whereas ImagePath
        // below is a list in its own right.
        EXPECT_EQ(options.ImageOption->FormatsSupported,
                  (std::vector<std::wstring>{L"png", L"bmp"}));
        EXPECT_EQ(options.ImageOption->MaxWidth, 320);
        EXPECT_EQ(options.ImageOption->ImagePath, std::vector<std::wstring>{L"/osd/logo.png"});
    }
}

TEST_F(OnvifOsdTest, NewObjectsAndWhatReadingClears) {
    NLX_OnvifOSDConfiguration osd;
    // The token and the source token are written even when empty, and the type has no name before
    // it is set.
    EXPECT_EQ(WriteOnvif(osd), "<OSDConfiguration" + kNs +
                                   " token=\"\"><VideoSourceConfigurationToken>"
                                   "</VideoSourceConfigurationToken><Type>?\?\?</Type>"
                                   "</OSDConfiguration>");
    NLX_OnvifOSDTextConfiguration text;
    // Here Type is held as text, so a new object writes it empty and not as question marks.
    EXPECT_EQ(WriteOnvif(text), "<OSDTextConfiguration" + kNs +
                                    " IsPersistentText=\"false\"><Type></Type><DateFormat>"
                                    "</DateFormat><TimeFormat></TimeFormat><FontSize>0</FontSize>"
                                    "<PlainText></PlainText></OSDTextConfiguration>");
    // Reading a document with just a Type clears the flags of the persistence attribute, both
    // formats, the font size and the text, which leaves a single child in the output.
    ASSERT_EQ(ReadOnvif(text, Doc("OSDTextConfiguration", "", "<tt:Type>Date</tt:Type>")), 0);
    EXPECT_EQ(WriteOnvif(text),
              "<OSDTextConfiguration" + kNs + "><Type>Date</Type></OSDTextConfiguration>");
    NLX_OnvifMaximumNumberOfOSDs maximum;
    EXPECT_EQ(WriteOnvif(maximum), "<MaximumNumberOfOSDs" + kNs +
                                       " Total=\"0\" Image=\"0\" PlainText=\"0\" Date=\"0\" "
                                       "Time=\"0\" DateAndTime=\"0\"></MaximumNumberOfOSDs>");
    // Written out by hand to have a root that closes itself, with no separate end tag as Doc would
    // produce.
    ASSERT_EQ(ReadOnvif(maximum,
                        "<tt:MaximumNumberOfOSDs xmlns:tt=\"http://www.onvif.org/ver10/"
                        "schema\" Total=\"3\"/>"),
              0);
    // Of the six counters flagged in a new object, the five that the document did not name are
    // gone.
    EXPECT_EQ(WriteOnvif(maximum),
              "<MaximumNumberOfOSDs" + kNs + " Total=\"3\"></MaximumNumberOfOSDs>");
    NLX_OnvifColor color;
    ASSERT_EQ(ReadOnvif(color, Doc("Color", " Y=\"1.5\" Z=\"2\"", "")), 0);
    // The coordinates have no presence flag: X was not given and is still written as zero. Numbers
    // get six decimals, so 1.5 becomes 1.500000.
    EXPECT_EQ(WriteOnvif(color),
              "<Color" + kNs + " X=\"0.000000\" Y=\"1.500000\" Z=\"2.000000\"></Color>");
    NLX_OnvifOSDColor osdColor;
    ASSERT_EQ(ReadOnvif(osdColor, Doc("OSDColor", "", "")), 0);
    // Transparent is missing from the document, so the attribute is not written.
    EXPECT_EQ(WriteOnvif(osdColor), "<OSDColor" + kNs + "></OSDColor>");
}

TEST_F(OnvifOsdTest, ListsAndChoices) {
    NLX_OnvifColorOptions colors;
    const std::string range =
        "<tt:ColorspaceRange><tt:Colorspace>c</tt:Colorspace>"
        "</tt:ColorspaceRange>";
    // The single colour stands between two ranges, which shows that mixed order is accepted.
    // Writing groups the members again, with the colour list first.
    ASSERT_EQ(ReadOnvif(colors, Doc("ColorOptions", "",
                                    range + "<tt:ColorList X=\"1\" Y=\"2\" Z=\"3\"/>" + range)),
              0);
    EXPECT_EQ(colors.ColorList.size(), 1u);
    EXPECT_EQ(colors.ColorspaceRange.size(), 2u);
    std::string xml = WriteOnvif(colors);
    EXPECT_LT(xml.find("<ColorList"), xml.find("<ColorspaceRange>"));

    NLX_OnvifOSDConfigurationOptions options;
    ASSERT_EQ(ReadOnvif(options, Doc("OSDConfigurationOptions", "",
                                     "<tt:Type>Text</tt:Type><tt:Type>Image</tt:Type>"
                                     "<tt:Type>Marquee</tt:Type>")),
              0);
    // An unknown name does not shorten the list; Marquee becomes -1 in third place and is written
    // as question marks.
    EXPECT_EQ(options.Type, (std::vector<int32_t>{0, 1, -1}));
    EXPECT_EQ(WriteOnvif(options), "<OSDConfigurationOptions" + kNs +
                                       "><Type>Text</Type><Type>Image</Type><Type>?\?\?</Type>"
                                       "</OSDConfigurationOptions>");

    NLX_OnvifOSDImgOptions image;
    // Leading, trailing and tab separators must not produce empty entries. The writer joins the
    // two names with one space.
    ASSERT_EQ(ReadOnvif(image, Doc("OSDImgOptions", " FormatsSupported=\" png\tjpg \"", "")), 0);
    EXPECT_EQ(WriteOnvif(image),
              "<OSDImgOptions" + kNs + " FormatsSupported=\"png jpg\"></OSDImgOptions>");
    // The same object is read again without the attribute, and the formats from the first read
    // must be gone, because an attribute list is replaced and not extended.
    ASSERT_EQ(ReadOnvif(image, Doc("OSDImgOptions", " MaxSize=\"9\"", "")), 0);
    EXPECT_EQ(WriteOnvif(image), "<OSDImgOptions" + kNs + " MaxSize=\"9\"></OSDImgOptions>");
}

TEST_F(OnvifOsdTest, ColorTakesNoContentAndExtensionsAreSkipped) {
    nlx_test::LogCapture log;
    log.ExpectErrors();
    NLX_OnvifColor color;
    // The child is named like the X attribute, but a colour takes its values from attributes alone
    // and refuses any element inside.
    EXPECT_EQ(ReadOnvif(color, Doc("Color", " X=\"1\"", "<tt:X/>")),
              NLX_STATUS_FILE_INVALID_FORMAT);
    NLX_OnvifOSDPosConfiguration position;
    ASSERT_EQ(ReadOnvif(position, Doc("OSDPosConfiguration", "",
                                      "<tt:Type>UpperLeft</tt:Type><tt:Extension><tt:A><tt:B/>"
                                      "</tt:A></tt:Extension>")),
              0);
    // The extension itself is remembered and written, but its nested content was skipped and comes
    // out empty.
    EXPECT_EQ(WriteOnvif(position), "<OSDPosConfiguration" + kNs +
                                        "><Type>UpperLeft</Type><Extension></Extension>"
                                        "</OSDPosConfiguration>");
}

}  // namespace
