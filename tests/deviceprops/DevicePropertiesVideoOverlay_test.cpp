/*
 * Checks the video overlay group: font scale and frame height per camera type and resolution, the
 * fonts and images that text objects share, reading and writing as XML, and lookup by device
 * index. Every test fills its own group and uses the fixture's `log`, where ExpectErrors is called
 * ahead of steps that are meant to log an error. Objects are handed over by unique_ptr, so the
 * tests keep raw pointers to look at them later. The XML tests send a group from text to object
 * and back and compare the texts.
 */
#include "deviceprops/DevicePropertiesVideoOverlay.h"

#include <gtest/gtest.h>

#include <cstring>

#include "GroupTestUtil.h"
#include "support/LogCapture.h"

namespace {

class VideoOverlayGroupTest : public nlx_test::LogTest {};

TEST_F(VideoOverlayGroupTest, FontScaleAndCameraType) {
    NLX_DevicePropertiesVideoOverlay group;
    // 10000 is the whole: the fallback logged below as "1:1" has the same value, so a new group
    // starts with a square frame.
    EXPECT_EQ(group.GetFrameWidth(), 10000);
    EXPECT_EQ(group.GetFrameHeight(), 10000);
    // The scale is height over width in ten-thousandths, cut and not rounded: 10000 * 2 / 3 gives
    // 6666, 10000 * 9 / 16 gives 5625, and half of 5625 gives 2812.
    const std::vector<std::tuple<uint32_t, int32_t, int32_t, int32_t>> cases = {
        // type, resolution, scale, default point size
        {6, 0, 6666, 16},
        {9, 0, 5625, 36},
        {6, 6, 3333, 16},
        {9, 6, 2812, 36},
        {6, 4, 5625, 16}};
    for (const auto& [type, resolution, scale, points] : cases) {
        // The type is set first because resolution 0 has another shape for each type: 6666 for
        // type 6, but 5625 for type 9.
        group.SetCameraType(type);
        group.UpdateFontSizeForResolution(resolution);
        EXPECT_EQ(group.GetEffectiveFontScale(), scale) << type << " " << resolution;
        EXPECT_EQ(group.GetFrameHeight(), scale) << "the frame follows the picture's shape";
        EXPECT_EQ(group.GetDefaultFontPointSize(), points);
    }
    log.ExpectErrors();
    group.UpdateFontSizeForResolution(12);
    EXPECT_EQ(group.GetEffectiveFontScale(), 10000);
    EXPECT_EQ(group.GetFrameHeight(), 10000);
    EXPECT_TRUE(log.Contains(L"Overlay - Invalid video resolution 12; using 1:1"));
    group.SetFrameSize(10000, 7500);
    const NLX_DevicePropertiesVideoOverlay copy(group);
    EXPECT_EQ(copy.GetFrameHeight(), 7500);
    group.SetCameraType(16);
    EXPECT_TRUE(log.Contains(L"Overlay - Unknown model while setting default font size: 16"));
    // Neither the type, the font scale nor the frame size counts as a change to the group.
    EXPECT_FALSE(group.IsModified(true));
}

TEST_F(VideoOverlayGroupTest, FontsAndImagesInUse) {
    NLX_DevicePropertiesVideoOverlay group;
    auto object = std::make_unique<NLX_VideoOverlayObjectText>();
    // The group owns the object after the move, so this pointer is good only until RemoveObject.
    NLX_VideoOverlayObjectText* first = object.get();
    ASSERT_EQ(group.AddObject(std::move(object)), 0);
    ASSERT_EQ(group.GetFonts().size(), 1u) << "the default font";
    EXPECT_EQ(group.GetFonts()[0]->GetFaceName(), L"Arial");
    // With the default font at index 0, the two copies become fonts 1 and 2.
    ASSERT_EQ(group.AddFont(std::make_unique<NLX_Font>(*group.GetFonts()[0])), 0);
    ASSERT_EQ(group.AddFont(std::make_unique<NLX_Font>(*group.GetFonts()[0])), 0);

    NLX_Font* font0 = group.GetFonts()[0].get();
    log.ExpectErrors();
    // Refused while the first object still draws with font 0.
    EXPECT_EQ(group.RemoveFont(font0), NLX_STATUS_INVALID_CALL);
    // Using fonts 2 and 1 frees font 0. Its removal moves the later fonts down one place, so the
    // objects' indexes must follow: 2 becomes 1 and 1 becomes 0.
    first->SetFontIndex(2);
    auto second = std::make_unique<NLX_VideoOverlayObjectText>();
    second->SetFontIndex(1);
    NLX_VideoOverlayObjectText* secondText = second.get();
    ASSERT_EQ(group.AddObject(std::move(second)), 0);
    ASSERT_EQ(group.RemoveFont(font0), 0);
    EXPECT_EQ(font0, nullptr);
    EXPECT_EQ(first->GetFontIndex(), 1);
    EXPECT_EQ(secondText->GetFontIndex(), 0);

    auto logo = std::make_unique<NLX_Image>();
    ASSERT_EQ(logo->Create(2, 2, NLX_PF_ARGB_8888, 0, nullptr, nullptr), 0);
    ASSERT_EQ(group.SetImage(std::move(logo), L"logo"), 0);
    first->SetImage(L"logo");
    secondText->SetImage(L"logo");
    NLX_VideoOverlayObject* remove = first;
    // An image goes with the last object that shows it, so the first removal must leave "logo" in
    // place.
    ASSERT_EQ(group.RemoveObject(remove), 0);
    EXPECT_EQ(group.GetImages().count(L"logo"), 1u) << "still shown by the other";
    remove = secondText;
    ASSERT_EQ(group.RemoveObject(remove), 0);
    EXPECT_EQ(group.GetImages().count(L"logo"), 0u);
    EXPECT_EQ(group.RemoveObject(remove), NLX_STATUS_INVALID_PARAMETER);
}

TEST_F(VideoOverlayGroupTest, LegacyObjectsAndImageLists) {
    // The older form gives a corner and a size: x 10 plus width 30 becomes the x2 of 40 checked
    // below, and the colour key turns up as the object's fore colour.
    const std::string image =
        "<image><object><x>10</x><y>20</y><width>30</width><height>40</height></object>"
        "<colorkey>0x00FF00FF</colorkey><bitmap><image><width>1</width><height>1</height>"
        "<pixelformat>ARGB_8888</pixelformat><scan>01020304</scan></image></bitmap></image>";
    const std::string xml = "<overlay id=\"VideoOverlay_0\">" + image + image +
                            "<textpan><text><object><x>1</x></object><fontindex>0</fontindex>"
                            "<string>x</string></text></textpan></overlay>";
    NLX_DevicePropertiesVideoOverlay group;
    ASSERT_EQ(nlx_test::ReadGroup<NLX_TokenVideoOverlay>(group, xml), 0);
    ASSERT_EQ(group.GetObjectCount(), 3u);
    // The casts rest on the reader turning image and textpan elements into text objects, in file
    // order.
    auto* a = static_cast<NLX_VideoOverlayObjectText*>(group.GetObject(0));
    auto* b = static_cast<NLX_VideoOverlayObjectText*>(group.GetObject(1));
    auto* pan = static_cast<NLX_VideoOverlayObjectText*>(group.GetObject(2));
    EXPECT_EQ(a->GetTemplate(), L"%IMAGE#0%");
    EXPECT_EQ(b->GetTemplate(), L"%IMAGE#1%");
    EXPECT_EQ(pan->GetTemplate(), L" %PAN%");
    EXPECT_EQ(a->GetArea().x2, 40);
    EXPECT_EQ(a->GetForeColor(), NLX_Color(0x00FF00FF));
    EXPECT_EQ(group.GetImages().size(), 2u);
    EXPECT_FALSE(group.IsModified(true));

    // round trip: fonts glyph for glyph, images pixel for pixel
    NLX_Font* font = nullptr;
    ASSERT_EQ(group.GetDefaultFont(font), 0);
    const std::string written = nlx_test::WriteGroup(group);
    NLX_DevicePropertiesVideoOverlay back;
    ASSERT_EQ(nlx_test::ReadGroup<NLX_TokenVideoOverlay>(back, written), 0);
    const std::string again = nlx_test::WriteGroup(back);
    NLX_DevicePropertiesVideoOverlay third;
    ASSERT_EQ(nlx_test::ReadGroup<NLX_TokenVideoOverlay>(third, again), 0);
    // The second and third writings are compared; the first one is only read back.
    EXPECT_EQ(nlx_test::WriteGroup(third), again);
    ASSERT_EQ(back.GetFonts().size(), 1u);
    const NLX_FontGlyph* g1 = font->GetGlyph('W');
    const NLX_FontGlyph* g2 = back.GetFonts()[0]->GetGlyph('W');
    // Equal metrics come first, since the length for memcmp is taken from g1 alone and must fit
    // both bitmaps.
    ASSERT_TRUE(g1 && g2 && g1->SameMetrics(*g2));
    EXPECT_EQ(std::memcmp(g1->pixels, g2->pixels,
                          static_cast<size_t>(g1->bitmapWidth * g1->bitmapHeight)),
              0);
    EXPECT_EQ(back.GetImages().at(L"1")->GetPixel(0, 0),
              group.GetImages().at(L"1")->GetPixel(0, 0));

    NLX_DevicePropertiesVideoOverlay copy(third);
    EXPECT_EQ(nlx_test::WriteGroup(copy), again);

    const std::string bitmap =
        "<bitmap><image><width>1</width><height>1</height>"
        "<pixelformat>BGR_888</pixelformat><scan>00000000</scan></image></bitmap>";
    // Three bitmaps share a list with one name, so two of them are stored under the numbers "1"
    // and "2".
    ASSERT_EQ(nlx_test::ReadGroup<NLX_TokenVideoOverlay>(
                  group, "<overlay><imagelist><names>\"logo\"</names>" + bitmap + bitmap + bitmap +
                             "</imagelist></overlay>"),
              0);
    std::vector<std::wstring> names;
    for (const auto& entry : group.GetImages()) names.push_back(entry.first);
    EXPECT_EQ(names, (std::vector<std::wstring>{L"1", L"2", L"logo"}));

    log.ExpectErrors();
    EXPECT_EQ(
        nlx_test::ReadGroup<NLX_TokenVideoOverlay>(group, "<overlay><text><zz/></text></overlay>"),
        602);
    EXPECT_EQ(group.GetObjectCount(), 0u) << "a failed read leaves the group empty";
    EXPECT_EQ(nlx_test::ReadGroup<NLX_TokenVideoOverlay>(group, "<overlay><overlay/></overlay>"),
              602);
    NLX_DevicePropertiesVideoOverlay empty;
    EXPECT_EQ(nlx_test::WriteGroup(empty).find("imagelist"), std::string::npos);
}

TEST_F(VideoOverlayGroupTest, ObjectsByDeviceIndex) {
    NLX_DevicePropertiesVideoOverlay group;
    auto withImage = std::make_unique<NLX_VideoOverlayObjectText>();
    withImage->SetImage(L"logo");
    ASSERT_EQ(group.AddObject(std::move(withImage)), 0);
    ASSERT_EQ(group.AddObject(std::make_unique<NLX_VideoOverlayObjectText>()), 0);
    // No object has index 4 yet. The first one shows an image and is passed over; the second is
    // free and is given the index, so this lookup changes the group.
    NLX_VideoOverlayObject* found = group.GetObjectForDeviceIndex(4);
    ASSERT_EQ(found, group.GetObject(1));
    EXPECT_EQ(found->GetDeviceIndex(), 4);
    EXPECT_EQ(group.GetObjectForDeviceIndex(4), found);
    // The only object without an image now belongs to index 4, so nothing is left to hand out.
    EXPECT_EQ(group.GetObjectForDeviceIndex(5), nullptr);
}

}  // namespace
