/*
 * Checks a bitmap font built from an installed system font: its glyphs, how it measures and draws
 * text, and its XML form. One font is built for the whole suite and shared by the tests, so a test
 * that changes settings works on a copy. Write and Read wrap a string in an XML writer or reader,
 * and Read hands the parse status back so that damaged text can be compared with its expected
 * code.
 */
#include "video/Font.h"

#include <gtest/gtest.h>

#include <string>

#include "support/LogCapture.h"
#include "xml/TokenTables.h"

namespace {

class FontTest : public nlx_test::LogTest {
  protected:
    static void SetUpTestSuite() {
        font = new NLX_Font;
        ASSERT_EQ(font->BuildFromSystemFont({L"Arial", -16, false, false}), 0);
    }
    static void TearDownTestSuite() { delete font; }

    static std::string Write(const NLX_Font& f) {
        std::string xml;
        NLX_XmlWriter writer;
        EXPECT_EQ(writer.Open(&xml, NLX_XML_FORM_BARE, L""), 0);
        EXPECT_EQ(f.WriteXml(writer), 0);
        EXPECT_EQ(writer.Close(), 0);
        return xml;
    }
    static NLX_Status Read(const std::string& xml, NLX_Font& f) {
        NLX_XmlReader reader;
        EXPECT_EQ(reader.Open(xml, NLX_XML_FORM_STANDARD), 0);
        NLX_TokenFont token;
        // ReadXml is given the opening element as an already read token, so the first token is
        // fetched here.
        EXPECT_EQ(token.ReadNext(reader), 0);
        return f.ReadXml(reader, token);
    }
    static NLX_Font* font;
};
NLX_Font* FontTest::font = nullptr;

TEST_F(FontTest, BuiltFromTheMatchedSystemFace) {
    const NLX_FontGlyph* space = font->GetGlyph(' ');
    ASSERT_NE(space, nullptr);
    // A space has no pixels but still moves the text on by its character width.
    EXPECT_EQ(space->bitmapWidth, 0);
    EXPECT_EQ(space->bitmapHeight, 0);
    EXPECT_GT(space->characterWidth, 0);
    const NLX_FontGlyph* h = font->GetGlyph('H');
    ASSERT_NE(h, nullptr);
    EXPECT_GT(h->bitmapWidth, 2);
    EXPECT_GE(font->GetLineHeight(), 16);
    EXPECT_EQ(font->GetGlyph(200), nullptr);
    // the border ring: the top-left pixel of a glyph is never text
    EXPECT_NE(h->pixels[0], 0);
    // In pixels, 0 is text and 2 is border; a letter must contain both.
    bool text = false, border = false;
    for (int i = 0; i < h->bitmapWidth * h->bitmapHeight; ++i) {
        text = text || h->pixels[i] == 0;
        border = border || h->pixels[i] == 2;
    }
    EXPECT_TRUE(text && border);
    EXPECT_EQ(font->Describe(), L"Arial; " + std::to_wstring(font->GetLineHeight()) + L" px");
}

TEST_F(FontTest, MeasureWithSpacingAndScale) {
    NLX_Font spaced(*font);
    spaced.SetCharSpacing(1);
    // The spacing follows each character, the last one included, and the total is rounded up to an
    // even width: 21 becomes 22, while 22 stays.
    const int32_t w =
        spaced.GetGlyph('H')->characterWidth + 1 + spaced.GetGlyph('i')->characterWidth + 1;
    const NLX_FontSize size = spaced.MeasureText("Hi", std::nullopt, std::nullopt);
    EXPECT_EQ(size.width, w + w % 2);
    EXPECT_EQ(size.height, spaced.GetLineHeight());
    // No text at all measures 0 x 0, not one line high.
    EXPECT_EQ(spaced.MeasureText(static_cast<const char*>(nullptr), std::nullopt, std::nullopt),
              (NLX_FontSize{0, 0}));
    const NLX_FontSize twice =
        font->MeasureText("Hi", NLX_FontSize{100, 100}, NLX_FontSize{200, 200});
    EXPECT_EQ(twice.height, 2 * font->GetLineHeight());
}

TEST_F(FontTest, RenderSkipsUnchangedTextAndStopsAtTheEdge) {
    NLX_Image target;
    ASSERT_EQ(target.Create(200, 40, NLX_PF_ARGB_8888, 0, nullptr, nullptr), 0);
    const NLX_Color grey = NLX_Color::FromChannels(9, 9, 9, 255);
    target.Fill(grey);
    NLX_FontRenderParams params;
    params.text = "AB";
    font->RenderText(target, params);
    const int32_t full = params.x;
    EXPECT_EQ(full, font->MeasureText("AB", std::nullopt, std::nullopt).width);
    EXPECT_NE(target.GetPixel(1, 1), grey);

    target.Fill(grey);
    // The first call moved x past the text, so it has to go back to the start.
    params.x = 0;
    // With the previous text equal to the new one no pixel is touched, yet x must still advance by
    // the full width, or whatever is drawn next would land on top of the text.
    params.previousText = "AB";
    font->RenderText(target, params);
    EXPECT_EQ(params.x, full);
    for (int x = 0; x < full; ++x) ASSERT_EQ(target.GetPixel(x, 5), grey) << "nothing redrawn";

    NLX_Image narrow;
    const int32_t a = font->GetGlyph('A')->characterWidth;
    // Room for one A and two more pixels. If A is 11 wide, the image is 13, a second A would end
    // at 22, and x stops at 11 + 1 = 12.
    ASSERT_EQ(narrow.Create(a + 2, 40, NLX_PF_ARGB_8888, 0, nullptr, nullptr), 0);
    NLX_FontRenderParams cut;
    cut.text = "AAAA";
    font->RenderText(narrow, cut);
    EXPECT_EQ(cut.x, a + a % 2) << "stops at the first character that does not fit";
}

TEST_F(FontTest, XmlKeepsGlyphsAndSheet) {
    const std::string xml = Write(*font);
    NLX_Font copy;
    ASSERT_EQ(Read(xml, copy), 0);
    for (int c = 32; c <= 126; ++c) {
        const NLX_FontGlyph* a = font->GetGlyph(c);
        const NLX_FontGlyph* b = copy.GetGlyph(c);
        ASSERT_NE(b, nullptr);
        EXPECT_TRUE(a->SameMetrics(*b)) << c;
        for (int i = 0; i < a->bitmapWidth * a->bitmapHeight; ++i)
            ASSERT_EQ(a->pixels[i], b->pixels[i]) << c;
    }
    EXPECT_EQ(copy.Describe(), font->Describe());
    // Writing the copy must give the same string, so whatever the writer puts out has to survive
    // the reading.
    EXPECT_EQ(Write(copy), xml);

    log.ExpectErrors();
    const std::string chr = "<chr v=\"65\" ox=\"0\" oy=\"0\" bw=\"2\" bh=\"2\" w=\"3\" ";
    // Four pixels at 2 bits fit in the single scan byte, and the palette has four entries of eight
    // hex digits. A 2 x 2 glyph uses up exactly this sheet.
    const std::string sheet =
        "<bitmap><image><width>4</width><height>1</height><pixelformat>Palettized_RGB_2</"
        "pixelformat>"
        "<palette>FFFFFFFF000000FF808080FF00000000</palette><scan>00</scan></image></bitmap>";
    // A chr element without h is refused, while the longer character form may leave out fields and
    // an unknown element is skipped. Code 200 is refused, in line with GetGlyph having no glyph
    // for it.
    const std::vector<std::pair<std::string, NLX_Status>> cases = {
        {"<font>" + chr + "h=\"4\"/>" + sheet + "</font>", 0},
        {"<font>" + chr + "/>" + sheet + "</font>", 602},  // no "h"
        {"<font><chr v=\"65\" ox=\"0\" oy=\"0\" bw=\"-2\" bh=\"2\" w=\"3\" h=\"4\"/></font>", 602},
        {"<font><chr v=\"65\" ox=\"0\" oy=\"0\" bw=\"3\" bh=\"2\" w=\"3\" h=\"4\"/>" + sheet +
             "</font>",
         602},  // six pixels do not fit a sheet of four
        {"<font><chr v=\"200\" ox=\"0\" oy=\"0\" bw=\"0\" bh=\"0\" w=\"3\" h=\"4\"/></font>", 602},
        {"<font><character><value>66</value><bitmapwidth>1</bitmapwidth><bitmapheight>1</"
         "bitmapheight>"
         "</character>" +
             sheet + "<unknown><x/></unknown></font>",
         0},
        {"<font><font></font></font>", 602},
        {"<font><charspacing>-4096</charspacing></font>", 0},
        {"<font><charspacing>2147483647</charspacing></font>", 602},  // would overflow a measure
        {"<font><charspacing>-2147483648</charspacing></font>", 602},
    };
    for (const auto& [text, status] : cases) {
        NLX_Font damaged;
        EXPECT_EQ(Read(text, damaged), status) << text;
    }
}

}  // namespace
