/*
 * Checks the video overlay objects: how text templates expand, when an object needs drawing, how
 * it blinks, blends and draws, and how it is stored as XML. The fixture owns a fake camera and a
 * parameter block that points to it; a test changes these, calls Update, and reads back the
 * composed text or flags. SetText stores a template, and the keywords take their values in Update,
 * so reading the text comes after both. The XML helpers write an object to a string and read one
 * back through the token type of its root element.
 */
#include "video/VideoOverlayObject.h"

#include <gtest/gtest.h>

#include <string>

#include "support/LogCapture.h"
#include "xml/TokenTables.h"

namespace {

// Stands in for the device behind the keywords. Values a test needs to vary are public fields; the
// others are fixed answers. The getters report success except GetVideoAddress, whose result
// follows configured.
class FakeCamera : public NLX_VideoOverlayCamera {
  public:
    bool GetDeviceName(std::wstring& n) const override {
        n = name;
        return true;
    }
    NLX_Status GetIdLineText(int32_t, std::wstring& t) const override {
        // The trailing blanks are deliberate input: the composed text is expected to be "Line"
        // directly followed by the next character. The preset name below ends in a blank for the
        // same check.
        t = L"Line  ";
        return 0;
    }
    NLX_Status GetCurrentPresetIndex(int32_t& i) const override {
        i = preset;
        return 0;
    }
    NLX_Status GetPresetName(int32_t, std::wstring& n) const override {
        n = L"Gate view ";
        return 0;
    }
    NLX_Status GetPanPosition(int32_t& p) const override {
        p = pan;
        return 0;
    }
    NLX_Status GetTiltPosition(int32_t& t) const override {
        t = tilt;
        return 0;
    }
    NLX_Status GetCompassSector(int32_t count, int32_t& s) const override {
        // The sector is an index counted from north, and its meaning depends on the count asked
        // for: 1 of 16 is NNE, and 3 of 8 is SE. Different answers show that each keyword asks
        // with its own count.
        s = count == 16 ? 1 : 3;
        return 0;
    }
    bool GetSerialSettings(NLX_VideoOverlaySerial& s) const override {
        s = serial;
        return true;
    }
    bool GetAddressText(std::wstring& a) const override {
        a = L"10.1.2.3";
        return true;
    }
    NLX_MacAddress GetMacAddress() const override {
        const uint8_t bytes[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0xFE};
        return NLX_MacAddress(bytes);
    }
    // One day, one hour, one minute, one second and one millisecond.
    uint64_t GetUptimeMilliseconds() const override { return 90061001; }
    bool GetVideoAddress(std::wstring& a, int32_t& port) const override {
        a = L"10.1.2.3";
        port = rtspPort;
        // The address and port are filled in even when the result is false. With true, port 554 is
        // left out of the composed URL; with false, the expected URL carries 8554 although
        // rtspPort still holds 554.
        return configured;
    }
    // Rates are in hundredths, so 2997 composes as 29.97.
    void GetVideoStatistics(NLX_VideoOverlayStatistics& s) const override { s.captureRate = 2997; }

    std::wstring name = L"Gate";
    // Positions are in hundredths of a degree: 4500 composes as 45.00 and -150 as -1.50.
    int32_t pan = 4500;
    int32_t tilt = -150;
    int32_t preset = 2;
    int32_t rtspPort = 554;
    bool configured = true;
    // These values compose as "Pelco-D 2400 7", so a third value of 0 still yields a baud rate in
    // the text.
    NLX_VideoOverlaySerial serial{3, 7, 0};
};

class OverlayTest : public nlx_test::LogTest {
  protected:
    // Uses a new object for each call, so the result depends on the template and the current
    // parameters, not on an earlier composition.
    std::wstring Compose(const std::wstring& text) {
        NLX_VideoOverlayObjectText object;
        object.SetText(text);
        object.Update(parameters);
        return object.GetText();
    }
    FakeCamera camera;
    NLX_VideoOverlayParameters parameters;
    void SetUp() override {
        // The parameters keep a pointer, so a later change to a camera field is seen by the next
        // Update without setting it again.
        parameters.camera = &camera;
        // A Saturday, shortly after midnight: single-digit fields show the zero padding, and hour
        // 0 must appear as 12 AM on the twelve-hour clock.
        parameters.time.SetDateTime(2026, 3, 7, 0, 5, 9);
    }
};

TEST_F(OverlayTest, TemplatesCompose) {
    // Unknown or unclosed fields stay in the text as typed, while known ones are replaced. With no
    // events in the parameters, the event class is empty and the speed is 0.00. An image field
    // loses its name and remains as %IMAGE%, since composing produces text and not a picture.
    const std::vector<std::pair<std::wstring, std::wstring>> cases = {
        {L"Cam %NAME% / %PAN%", L"Cam Gate / 45.00"},
        {L"%FOO%BAR", L"%FOO%BAR"},
        {L"%2PAN%", L"45.00"},
        {L"100%", L"100%"},
        {L"a%%b", L"a%%b"},     // the second sign opens a field that never ends
        {L"%TILT%", L"-1.50"},  // below the horizon
        {L"%TIME12% %H12%:%MN% %AMPM%", L"12:05:09 AM 12:05 AM"},
        {L"%YY% %YYYY% %MM%/%DD% %MMM% %DDD%", L"26 2026 03/07 Mar Sat"},
        {L"%DATE% %TIME%", L"2026/03/07 00:05:09"},
        {L"%COMPASS1% %COMPASS1_8%", L"NNE SE"},
        {L"%IDLINE1%|%PRESET%", L"Line|Gate view"},
        {L"%SERIALPROTOCOL% %BAUD% %SERIALADDRESS%", L"Pelco-D 2400 7"},
        {L"%MACADDRESS% %IPADDRESS%", L"00-1A-2B-3C-4D-FE 10.1.2.3"},
        {L"%VIDEOURL%", L"rtsp://10.1.2.3/qzVideo"},
        {L"%CAPTURE_FPS% %DEBUG_FPS%", L"29.97 Statistics"},
        {L"[%EVENT_OBJECT_CLASS%] %EVENT_OBJECT_SPEED%", L"[] 0.00"},
        {L"%IMAGE#logo%", L"%IMAGE%"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(Compose(text), expected) << text;

    parameters.time.SetDateTime(2026, 3, 7, 13, 0, 0);
    // The case of the keyword decides the case of the suffix: lower-case time12 gives pm, where
    // TIME12 above gives AM.
    EXPECT_EQ(Compose(L"%time12%"), L"01:00:00 pm");
    // The value -5 matters most: its whole part is 0 and has no sign of its own, so the minus must
    // be written separately to get -0.05.
    for (const auto& [tilt, expected] : std::vector<std::pair<int32_t, std::wstring>>{
             {-9000, L"-90.00"}, {-5, L"-0.05"}, {0, L"0.00"}, {9000, L"90.00"}}) {
        camera.tilt = tilt;
        EXPECT_EQ(Compose(L"%TILT%"), expected) << tilt;
    }
    // Puts the camera into its "nothing to report" state. Name and preset then get placeholder
    // texts, a protocol of -1 gives "Serial Disabled", and baud and address turn empty although
    // 9600 and 7 are still set.
    camera.name.clear();
    camera.preset = -1;
    camera.serial = {-1, 7, 9600};
    camera.configured = false;
    EXPECT_EQ(Compose(L"%NAME%|%PRESET%|%SERIALPROTOCOL%|%BAUD%|%SERIALADDRESS%|%VIDEOURL%"),
              L"<Unnamed Device>|<Not at Preset>|Serial Disabled|||rtsp://10.1.2.3:8554/qzVideo");

    // The event itself gets no name here; "Lane 1" in the result comes from the object's entry.
    // The class "veh" is expected as "Vehicle" even with a type attribute of "tram".
    NLX_ViaEventData event;
    NLX_ViaEventObject car;
    car.objectClass = L"veh";
    car.attributes.push_back({L"type", L"tram"});
    car.speed = 12.345;
    // The entry's number is in thousandths: 12345 composes as 12.35, while the speed 12.345 is
    // expected as 12.34, so the last digits differ.
    car.entries.push_back({L"Lane 1", 12345});
    event.objects.push_back(car);
    parameters.events.push_back(event);
    EXPECT_EQ(
        Compose(L"%EVENT_NAME% %EVENT_OBJECT_CLASS% %EVENT_OBJECT_SPEED% %EVENT_OBJECT_OCCUPANCY%"),
        L"Lane 1 Vehicle 12.34 12.35");
}

TEST_F(OverlayTest, UpdatesReportChangesOnly) {
    NLX_VideoOverlayObjectText object;
    object.SetText(L"%PAN%");
    object.Update(parameters);
    // Clears the flag by hand so that the next check shows whether Update raises it. The second
    // Update composes the same 45.00 and must leave it clear.
    object.SetNeedsRender(false);
    object.Update(parameters);
    EXPECT_FALSE(object.NeedsRender());
    camera.pan = 100;
    object.Update(parameters);
    EXPECT_TRUE(object.NeedsRender());
    EXPECT_EQ(object.GetText(), L"1.00");

    // Both setters replace the template rather than add to it. The single form puts a blank before
    // the keyword; the list form puts blanks between keywords and none in front.
    EXPECT_EQ(object.SetKeyword(5), 0);
    EXPECT_EQ(object.GetTemplate(), L" %PAN%");
    EXPECT_EQ(object.SetKeywords({5, 6}), 0);
    EXPECT_EQ(object.GetTemplate(), L"%PAN% %TILT%");
    log.ExpectErrors();
    // An unknown keyword number does not keep the previous template: the call fails and leaves it
    // empty.
    EXPECT_EQ(object.SetKeyword(99), NLX_STATUS_INTERNAL_ERROR);
    EXPECT_EQ(object.GetTemplate(), L"");
}

TEST_F(OverlayTest, BlinkingAndNativeResolution) {
    NLX_VideoOverlayObjectText object;
    // Shown for 100 ms, hidden for 0. At tick 1100 the 100 ms since tick 1000 have passed and the
    // object hides; a second update at the same tick has waited 0 ms, which is already enough to
    // show it again.
    object.SetBlinkIntervals(100, 0);
    parameters.tickCount = 1000;
    object.Update(parameters);
    EXPECT_TRUE(object.IsVisible());
    parameters.tickCount = 1100;
    object.Update(parameters);
    EXPECT_FALSE(object.IsVisible());
    parameters.tickCount = 1100;
    object.Update(parameters);
    EXPECT_TRUE(object.IsVisible()) << "a hide interval of 0 flips on every update";

    log.ExpectErrors();
    object.SetNativeResolution(0, 480);
    EXPECT_TRUE(log.Contains(L"Overlay - Invalid native resolution 0 x 480"));
    // The refused size changes nothing, so this is the resolution a new object starts with.
    EXPECT_EQ(object.GetNativeResolution(), (NLX_FontSize{720, 480}));
    object.SetNativeResolutionForFormat(4);
    // The aspect is scaled to a width of 10000: a 16:9 picture gives 10000 x 9 / 16 = 5625.
    EXPECT_EQ(object.GetNativeAspect(), (NLX_FontSize{10000, 5625}));
}

// The three steps build on one object, so their order matters. A fully transparent border turns
// opaque into colour keyed, and an alpha multiplier of 128 then takes precedence over the colour
// key.
TEST_F(OverlayTest, BlendModes) {
    NLX_VideoOverlayObjectText object;
    EXPECT_EQ(object.BuildRendering(), NLX_OVERLAY_BLEND_OPAQUE);
    object.SetBorderColor(NLX_Color(0x00000000));
    EXPECT_EQ(object.BuildRendering(), NLX_OVERLAY_BLEND_COLOR_KEYED);
    object.SetAlphaMultiplier(128);
    EXPECT_EQ(object.BuildRendering(), NLX_OVERLAY_BLEND_ALPHA);
}

// The string is returned after Close, so the text is complete when a caller compares it.
std::string WriteObject(NLX_VideoOverlayObject& object) {
    std::string xml;
    NLX_XmlWriter writer;
    EXPECT_EQ(writer.Open(&xml, NLX_XML_FORM_BARE, L""), 0);
    EXPECT_EQ(object.WriteToken(writer), 0);
    EXPECT_EQ(writer.Close(), 0);
    return xml;
}

// Token must match the root element, as it supplies the element table. ReadNext consumes the
// opening tag before the object reads its content. The object's status is returned unchecked so
// that tests can also expect failures.
template <class Token>
NLX_Status ReadObject(const std::string& xml, NLX_VideoOverlayObject& object) {
    NLX_XmlReader reader;
    EXPECT_EQ(reader.Open(xml, NLX_XML_FORM_STANDARD), 0);
    Token token;
    EXPECT_EQ(token.ReadNext(reader), 0);
    return object.ReadToken(reader, token);
}

TEST_F(OverlayTest, ObjectXml) {
    // An x and width of 0xFFFFFFFF mark full width, which reads back as a right edge of 10000. The
    // bottom edge is y plus height, 100 + 500 = 600, and a display timeout of 0 becomes a show
    // interval of -1.
    const std::string fullWidth =
        "<text><object><x>0xFFFFFFFF</x><y>100</y><width>0xFFFFFFFF</width><height>500</height>"
        "<displaytimeout>0</displaytimeout><nativeresolution>1280,720</nativeresolution>"
        "<autosizealign>center</autosizealign></object><fontindex>1</fontindex>"
        "<forecolor>0xFF0000FF</forecolor><string>Cam %NAME%</string>"
        "<bitmap><image><width>1</width><height>1</height><pixelformat>BGR_888</pixelformat>"
        "<scan>00000000</scan></image></bitmap></text>";
    NLX_VideoOverlayObjectText object;
    ASSERT_EQ(ReadObject<NLX_TokenVideoOverlayObjectText>(fullWidth, object), 0);
    EXPECT_TRUE(object.IsFullWidth());
    EXPECT_EQ(object.GetArea().x2, 10000);
    EXPECT_EQ(object.GetArea().y2, 600);
    EXPECT_EQ(object.GetShowInterval(), -1);
    EXPECT_EQ(object.GetFontIndex(), 1);
    EXPECT_EQ(object.GetForeColor(), NLX_Color(0xFF0000FF));
    // Reading does not count as a modification, yet the object still has to be drawn.
    EXPECT_FALSE(object.IsModified(true));
    EXPECT_TRUE(object.NeedsRender());
    object.SetArea(5, 10, 20, 30);
    EXPECT_TRUE(object.IsFullWidth()) << "only the vertical extent changes";

    const std::string xml = WriteObject(object);
    EXPECT_NE(xml.find("<x>0xFFFFFFFF</x>"), std::string::npos);
    EXPECT_NE(xml.find("<width>0xFFFFFFFF</width>"), std::string::npos);
    // An interval or index of -1 is written as its unsigned 32-bit value.
    EXPECT_NE(xml.find("<showintervalms>4294967295</showintervalms>"), std::string::npos);
    EXPECT_NE(xml.find("<publicindex>4294967295</publicindex>"), std::string::npos);
    NLX_VideoOverlayObjectText back;
    ASSERT_EQ(ReadObject<NLX_TokenVideoOverlayObjectText>(xml, back), 0);
    // Writing the reread object must give the same text, which covers the fields that have no
    // check of their own here.
    EXPECT_EQ(WriteObject(back), xml);

    object.SetLinePos({3, 4});
    object.SetLinePosEnabled(true);
    auto clone = object.Clone();
    // The cast relies on Clone keeping the concrete type, as it returns a pointer to the base.
    auto* text = static_cast<NLX_VideoOverlayObjectText*>(clone.get());
    EXPECT_EQ(text->GetLinePos(), (NLX_Point{3, 4}));
    EXPECT_EQ(text->GetFlags(), NLX_OVERLAY_FLAG_LINE_POS);
    EXPECT_EQ(text->GetTemplate(), L"Cam %NAME%");

    log.ExpectErrors();
    NLX_VideoOverlayObjectText damaged;
    // Status 602 is expected both for an unknown element inside object and for input that ends
    // before its elements are closed.
    EXPECT_EQ(ReadObject<NLX_TokenVideoOverlayObjectText>("<text><object><z>1</z></object></text>",
                                                          damaged),
              602);
    EXPECT_EQ(ReadObject<NLX_TokenVideoOverlayObjectText>("<text><object><x>1</x>", damaged), 602);
}

TEST_F(OverlayTest, TextDrawsWithItsFontOrImage) {
    NLX_FontList fonts;
    fonts.push_back(std::make_unique<NLX_Font>());
    ASSERT_EQ(fonts[0]->BuildFromSystemFont({L"Arial", -14, true, false}), 0);
    NLX_ImageMap images;
    auto logo = std::make_unique<NLX_Bitmap>();
    ASSERT_EQ(logo->Create(4, 4, NLX_PF_ARGB_8888, 0, nullptr, nullptr), 0);
    logo->Fill(NLX_Color(0xFF00FF00));
    images[L"logo"] = std::move(logo);

    // Declared after the fonts and images because it is given their addresses; destruction in
    // reverse order then removes the object first.
    NLX_VideoOverlayObjectText object;
    EXPECT_EQ(object.GetNaturalSize(std::nullopt), (NLX_FontSize{32, 32})) << "empty template";
    object.SetFontList(&fonts);
    object.SetImageList(&images);
    object.SetText(L"Cam %NAME%");
    object.Update(parameters);
    const NLX_FontSize natural = object.GetNaturalSize(std::nullopt);
    // The natural width of text is a multiple of 8, whereas the width reported by RenderLocked
    // below is the exact measured width of the composed text.
    EXPECT_EQ(natural.width % 8, 0);
    EXPECT_EQ(natural.height, fonts[0]->GetLineHeight());

    NLX_Image target;
    ASSERT_EQ(target.Create(natural.width, natural.height, NLX_PF_ARGB_8888, 0, nullptr, nullptr),
              0);
    int32_t width = 0;
    ASSERT_EQ(object.RenderLocked(target, std::nullopt, &width, true), 0);
    EXPECT_EQ(width, fonts[0]->MeasureText("Cam Gate", std::nullopt, std::nullopt).width);

    // From here the image takes the place of the text. Its natural size is the bitmap's own 4 x 4,
    // with no rounding to 8, and pixel (1, 1) lies inside it.
    object.SetImage(L"logo");
    EXPECT_EQ(object.GetImageName(), L"logo");
    EXPECT_EQ(object.GetNaturalSize(std::nullopt), (NLX_FontSize{4, 4}));
    ASSERT_EQ(object.RenderLocked(target, std::nullopt, &width, false), 0);
    EXPECT_EQ(target.GetPixel(1, 1).GetRgb(), 0x00FF00u);

    NLX_Image none;
    log.ExpectErrors();
    // A target that was never created has no pixels to draw into, so the call is refused with a
    // status.
    EXPECT_EQ(object.RenderLocked(none, std::nullopt, &width, false), NLX_STATUS_INVALID_CALL);
}

TEST_F(OverlayTest, LegacyObjectsRead) {
    NLX_VideoOverlayObjectTextPan pan;
    ASSERT_EQ(
        ReadObject<NLX_TokenVideoOverlayObjectTextPan>(
            "<textpan><text><object><x>1</x><y>2</y><width>3</width><height>4</height></object>"
            "<string>x</string></text></textpan>",
            pan),
        0);
    // The stored string "x" plays no part after Update: this type composes the pan position by
    // itself.
    pan.Update(parameters);
    EXPECT_EQ(pan.GetText(), L"45.00");

    NLX_VideoOverlayObjectImage image;
    ASSERT_EQ(
        ReadObject<NLX_TokenVideoOverlayObjectImage>(
            "<image><object><x>1</x></object><colorkey>0x00FF00FF</colorkey>"
            "<bitmap><image><width>2</width><height>1</height><pixelformat>BGR_888</pixelformat>"
            "<scan>FF00FF000000</scan></image></bitmap></image>",
            image),
        0);
    ASSERT_NE(image.GetBitmap(), nullptr);
    // The two pixels are magenta and black. Applying the key turns the 24-bit bitmap into one with
    // alpha, where the matching pixel gets 0 and the other 255.
    image.SetColorKey(NLX_Color(0x00FF00FF));
    EXPECT_EQ(image.GetBitmap()->GetPixelFormat(), NLX_PF_ARGB_8888);
    EXPECT_EQ(image.GetBitmap()->GetPixel(0, 0).GetAlpha(), 0u);
    EXPECT_EQ(image.GetBitmap()->GetPixel(1, 0).GetAlpha(), 255u);
    EXPECT_EQ(image.BuildRendering(), NLX_OVERLAY_BLEND_COLOR_KEYED);
    auto clone = image.Clone();
    EXPECT_NE(static_cast<NLX_VideoOverlayObjectImage*>(clone.get())->GetBitmap(), nullptr);
}

}  // namespace
