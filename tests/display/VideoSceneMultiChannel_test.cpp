/*
 * Tests how the multi-channel scene lays out its cells, draws them and holds their frames. A test
 * sets the grid, adds cells, delivers frames and paints, then reads back pixels or the recorded
 * fills; SetGrid comes first because cells are placed within it. Coordinates are mostly display
 * units, 800 by 600, while the fills are in back-buffer pixels at twice that scale. A final test
 * reads the bitmaps used for the busy animation and the status icon.
 */
#include "display/video/VideoSceneMultiChannel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "GridFixture.h"
#include "core/Clock.h"
#include "video-pipeline/ProgramResources.h"
#include "video/Image.h"

namespace {

// In this byte order the colour is red 0x40, green 0x80 and blue 0xFF; the Rgb helper used below
// puts red highest instead.
constexpr uint32_t kSelection = 0xFFFF8040;  // 0xAABBGGRR
constexpr uint32_t kSeparator = 0xFF404040;

class MultiChannelSceneTest : public nlx_test::GridTest {
  protected:
    // The fills inside the rectangle (back-buffer pixels).
    std::vector<nlx_test::RecordedFill> FillsWithin(const NLX_VideoRect& area) {
        // Keeps the drawing order, which the tests index into. A fill that crosses the border of
        // the area is left out, while one that touches it from inside counts.
        std::vector<nlx_test::RecordedFill> inside;
        for (const auto& fill : device.Fills())
            if (fill.rect.left >= area.left && fill.rect.top >= area.top &&
                fill.rect.right <= area.right && fill.rect.bottom <= area.bottom)
                inside.push_back(fill);
        return inside;
    }

    NLX_VideoComponent red{nullptr};
    NLX_VideoComponent blue{nullptr};
};

TEST_F(MultiChannelSceneTest, TheSelectedCellWithAPictureGetsOnlyItsInnerOutlineInPixels) {
    scene.SetGrid(2, 2);
    scene.AddCell(&red, 1, 1, 1, 1);
    scene.SetSelectedCell(1, 1);
    Deliver(red, 0xFF0000);
    // Drops what was recorded before, so that only the next paint is examined.
    device.ClearFills();
    Paint();
    // (1, 1) is {400, 300, 400, 300} units; the right and bottom edges are
    // the display's own and stay bare
    const std::vector<nlx_test::RecordedFill> fills = FillsWithin({800, 600, 1600, 1200});
    ASSERT_EQ(fills.size(), 2u);
    // The outline is 4 pixels wide: x from 800 to 804 on the left, y from 600 to 604 at the top.
    EXPECT_TRUE(nlx_test::SameRect(fills[0].rect, {800, 600, 804, 1200}));
    EXPECT_TRUE(nlx_test::SameRect(fills[1].rect, {800, 600, 1600, 604}));
    for (const auto& fill : fills) EXPECT_EQ(fill.color.GetValue(), kSelection);
    // the cells without a channel draw their separators, 1 unit each side
    const std::vector<nlx_test::RecordedFill> first = FillsWithin({0, 0, 800, 600});
    ASSERT_EQ(first.size(), 2u);
    // One unit is two pixels here, so the strip on the right edge of a cell that ends at 800
    // starts at 798.
    EXPECT_TRUE(nlx_test::SameRect(first[0].rect, {798, 0, 800, 600}));
    EXPECT_TRUE(nlx_test::SameRect(first[1].rect, {0, 598, 800, 600}));
    EXPECT_EQ(first[0].color.GetValue(), kSeparator);
}

TEST_F(MultiChannelSceneTest, EachChannelShowsAcrossItsCellAndAnEmptyCellStaysBlack) {
    scene.SetGrid(3, 1);
    scene.AddCell(&red, 0, 0, 1, 1);
    scene.AddCell(&blue, 1, 0, 1, 1);
    scene.AddCell(nullptr, 2, 0, 1, 1);
    Deliver(red, 0xFF0000);
    Deliver(blue, 0x0000FF);
    Paint();
    // Delivering the two frames presents nothing by itself; the one picture comes from Paint.
    ASSERT_EQ(window.Presented(), 1);
    // cells 267, 267 and 266 units wide
    for (int32_t x : {5, 130, 260})
        for (int32_t y : {5, 300, 594}) EXPECT_EQ(Rgb(x, y), 0xFF0000u) << x << ", " << y;
    // The cell borders lie at 267 and 534, so the second cell covers 267 to 533. The samples stay
    // at least 5 units inside each cell.
    for (int32_t x : {272, 400, 528})
        for (int32_t y : {5, 300, 594}) EXPECT_EQ(Rgb(x, y), 0x0000FFu) << x << ", " << y;
    for (int32_t x : {540, 700, 795}) EXPECT_EQ(Rgb(x, 300), 0x000000u) << x;
    EXPECT_EQ(Rgb(534, 300), 0x404040u) << "the separator inside the empty cell";
    EXPECT_EQ(Rgb(799, 300), 0x000000u) << "no strip on the display's edge";
}

TEST_F(MultiChannelSceneTest, ATextureFrameIsDrawnThroughTheProjectionInDisplayUnits) {
    // The last argument selects frames that carry a texture, which the check on GetTexture
    // confirms. They take another drawing path than the fixture's frames.
    nlx_test::SolidFrames textures(device, 64, 36, false);
    scene.SetGrid(3, 1);
    scene.AddCell(&red, 1, 0, 1, 1);
    NLX_VideoFrame* frame = textures.Make(0xFF0000);
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->GetTexture(), nullptr);
    scene.OnFrame(&red, frame);
    frame->Release();
    Paint();
    for (int32_t x : {272, 400, 528}) EXPECT_EQ(Rgb(x, 300), 0xFF0000u) << x;
    // One sample left of the middle cell and two right of it: a wrong projection would move or
    // stretch the picture onto them.
    for (int32_t x : {200, 540, 700}) EXPECT_EQ(Rgb(x, 300), 0x000000u) << x;
    scene.ResetChannels();  // the frame goes back before its allocator
}

TEST_F(MultiChannelSceneTest, AChannelInErrorWithoutAPictureShowsTheStatusIconInItsCorner) {
    scene.SetGrid(2, 2);
    scene.AddCell(&red, 1, 1, 1, 1);
    Paint();
    EXPECT_EQ(Rgb(410, 310), 0x000000u) << "a healthy channel without frames: black";
    // The scene reads the state from the channel when it paints, so no call to the scene is
    // needed.
    red.SetStatusCode(NLX_STATUS_OPERATION_FAILED);
    Paint();
    // 4 units in from (400, 300): 8 pixels of the back buffer, 16 x 16 units
    std::vector<uint32_t> icon;
    for (int32_t y = 304; y < 320; ++y)
        for (int32_t x = 404; x < 420; ++x) icon.push_back(Rgb(x, y));
    const size_t lit = std::count_if(icon.begin(), icon.end(), [](uint32_t c) { return c != 0; });
    // The icon covers 16 x 16 = 256 samples. Its corners are transparent and stay black, so the
    // test asks for a clear majority and not for all of them.
    EXPECT_GT(lit, 150u);
    EXPECT_EQ(Rgb(408, 312), 0xE8601Cu) << "the disc";
    EXPECT_EQ(Rgb(412, 310), 0xFFFFFFu) << "its mark";
    EXPECT_EQ(Rgb(403, 310), 0u) << "left of the icon";
    EXPECT_EQ(Rgb(425, 310), 0u) << "right of the icon";
    Deliver(red, 0x00FF00);
    Paint();
    EXPECT_EQ(Rgb(410, 310), 0x00FF00u) << "a picture hides the icon";
}

TEST_F(MultiChannelSceneTest, WaitingCellsAnimateOnceEveryStepAndTheFirstFrameEndsOnlyItsOwn) {
    NLX_TestClock clock;
    scene.SetGrid(2, 1);
    scene.AddCell(&red, 0, 0, 1, 1);
    scene.AddCell(&blue, 1, 0, 1, 1);
    scene.SetWaiting(true);
    std::vector<int32_t> indexes;
    // Render i happens at 40 * (i + 1) ms. The step is due at the third render after the last one,
    // so the index is (i + 1) / 3 modulo 12: 33 / 3 = 11 for i = 32, and 36 / 3 = 12 wraps to 0
    // for i = 35.
    for (int i = 0; i < 39; ++i) {
        clock.Advance(40);
        Paint();
        indexes.push_back(scene.GetAnimationIndex());
    }
    // a render more than 100 ms after the last step advances: every 120 ms
    EXPECT_EQ(indexes[0], 0);
    EXPECT_EQ(indexes[1], 0);
    EXPECT_EQ(indexes[2], 1);
    EXPECT_EQ(indexes[5], 2);
    EXPECT_EQ(indexes[32], 11);
    EXPECT_EQ(indexes[35], 0) << "after 11 comes 0";
    // the busy picture sits in the middle of each cell
    EXPECT_NE(Rgb(200, 289), 0u) << "the ring's top dot";
    // The second cell covers 400 to 799, so its middle is at 600.
    EXPECT_NE(Rgb(600, 289), 0u);
    EXPECT_EQ(Rgb(200, 250), 0u);
    Deliver(red, 0xFF0000);
    EXPECT_FALSE(scene.IsChannelWaiting(&red));
    EXPECT_TRUE(scene.IsChannelWaiting(&blue));
    const int32_t before = scene.GetAnimationIndex();
    // 200 ms is past the step but moves the index by one only; a late render does not catch up on
    // missed steps.
    clock.Advance(200);
    Paint();
    EXPECT_EQ(scene.GetAnimationIndex(), (before + 1) % 12) << "the other cell still animates";
    EXPECT_EQ(Rgb(200, 289), 0xFF0000u);
    scene.SetWaiting(false);
    clock.Advance(200);
    Paint();
    // The same value as before: with nothing waiting, time and renders no longer move the index.
    EXPECT_EQ(scene.GetAnimationIndex(), (before + 1) % 12);
    EXPECT_EQ(Rgb(600, 289), 0u) << "no busy picture once nothing waits";
}

TEST_F(MultiChannelSceneTest, RepaintsForTheAnimationWaitForAStep) {
    NLX_TestClock clock;
    scene.SetGrid(1, 1);
    scene.AddCell(&red, 0, 0, 1, 1);
    const int before = window.Invalidations();
    scene.AnimateWaitingCells();
    EXPECT_EQ(window.Invalidations(), before) << "nothing waits";
    scene.SetWaiting(true);
    // 99 ms bring no repaint; the 1 ms added below completes the 100 ms step and brings exactly
    // one.
    clock.Advance(99);
    scene.AnimateWaitingCells();
    EXPECT_EQ(window.Invalidations(), before);
    clock.Advance(1);
    scene.AnimateWaitingCells();
    EXPECT_EQ(window.Invalidations(), before + 1);
}

TEST_F(MultiChannelSceneTest, OnlyARegisteredChannelWithADeviceHoldsAFrame) {
    scene.SetGrid(2, 1);
    scene.AddCell(&red, 0, 0, 1, 1);
    NLX_VideoFrame* frame = frames.Make(0xFF0000);
    // The blue channel has no cell, so the scene takes no reference and the test's own is the only
    // one.
    scene.OnFrame(&blue, frame);
    EXPECT_EQ(frame->GetReferenceCount(), 1) << "no record for the component";
    scene.SetDevice(nullptr);
    scene.OnFrame(&red, frame);
    EXPECT_EQ(frame->GetReferenceCount(), 1) << "no device";
    // The red channel is still registered after the device was away, so the same frame is now
    // accepted: one reference for the test, one for the scene.
    scene.SetDevice(&device);
    scene.OnFrame(&red, frame);
    EXPECT_EQ(frame->GetReferenceCount(), 2);
    NLX_VideoFrame* newer = frames.Make(0x00FF00);
    scene.OnFrame(&red, newer);
    EXPECT_EQ(frame->GetReferenceCount(), 1) << "the newest replaces it";
    EXPECT_EQ(scene.GetChannelFrame(&red), newer);
    scene.ResetChannels();
    EXPECT_EQ(newer->GetReferenceCount(), 1);
    EXPECT_EQ(scene.GetCellCount(), 0u);
    // The reset dropped the channel's record along with its frame, so red is now as unknown as
    // blue was above.
    scene.OnFrame(&red, frame);
    EXPECT_EQ(frame->GetReferenceCount(), 1) << "after a reset the cells come again first";
    frame->Release();
    newer->Release();
    EXPECT_EQ(frames.Allocator().GetFramesInUse(), 0);
}

TEST_F(MultiChannelSceneTest, TheFirstCellOfAPositionWinsAndSpansReachTheLayout) {
    log.ExpectErrors();
    scene.SetGrid(3, 2);
    // Columns are 267, 267 and 266 units wide and rows 300 high, so this cell covers x from 267 to
    // 799 and the full height.
    scene.AddCell(&red, 1, 0, 2, 2);
    scene.AddCell(&blue, 1, 0, 2, 2);
    EXPECT_EQ(scene.AddCell(&blue, 5, 5, 1, 1), 0) << "a span outside the grid is not passed on";
    // Both channels have a record even though blue lost its position; a record does not depend on
    // the cell being shown.
    EXPECT_EQ(scene.GetChannelCount(), 2u);
    Deliver(blue, 0x0000FF);
    Deliver(red, 0xFF0000);
    Paint();
    EXPECT_EQ(Rgb(700, 500), 0xFF0000u) << "(1, 0) keeps the first channel and its span";
    int32_t column = 0, row = 0;
    // The point lies in column 1, row 1, but the answer is the origin of the spanning cell, (1,
    // 0).
    ASSERT_TRUE(scene.GetCellAt(450, 450, column, row));
    EXPECT_EQ(column, 1);
    EXPECT_EQ(row, 0);
    NLX_ViewportCell cell;
    // Any position under the span gives the same cell; its width is 267 + 266 = 533.
    ASSERT_EQ(scene.GetCellViewport(2, 1, cell), 0);
    EXPECT_EQ(cell.column, 1);
    EXPECT_EQ(cell.row, 0);
    EXPECT_EQ(cell.width, 533);
    // x = 800 is one past the last unit. On a miss both results are set to -1, so the values from
    // the earlier hit do not linger.
    EXPECT_FALSE(scene.GetCellAt(800, 10, column, row));
    EXPECT_EQ(column, -1);
    EXPECT_EQ(row, -1);
    // A grid without columns has no layout: hits miss, a viewport request gives 200, and the
    // earlier cells are gone.
    scene.SetGrid(0, 2);
    EXPECT_FALSE(scene.GetCellAt(10, 10, column, row));
    EXPECT_EQ(scene.GetCellViewport(0, 0, cell), 200);
    EXPECT_EQ(scene.GetCellCount(), 0u);
}

TEST_F(MultiChannelSceneTest, AResizeSetsTheProjectionAgainAtTheNextRender) {
    scene.SetGrid(1, 1);
    scene.AddCell(&red, 0, 0, 1, 1);
    Deliver(red, 0xFF0000);
    Paint();
    Paint();
    ASSERT_EQ(device.Projections().size(), 1u) << "set once until the host resizes";
    EXPECT_EQ(device.Projections()[0], (NLX_VideoSize{800, 600}));
    nlx_test::RenderTestWindow smaller{{0, 0, 400, 300}, 400, 300};
    // The new window is set before the size is reported, so the next paint goes to it at the new
    // size.
    host.SetWindow(&smaller);
    host.HandleSize(400, 300);
    host.Paint();
    ASSERT_EQ(device.Projections().size(), 2u);
    EXPECT_EQ(device.Projections()[1], (NLX_VideoSize{400, 300}));
    EXPECT_EQ(scene.GetViewport().GetAreaWidth(), 400);
    EXPECT_EQ(smaller.PixelAt(390, 290) & 0xFFFFFF, 0xFF0000u);
    // The smaller window is a local, so the host must be given the fixture's window back before
    // the local ends.
    host.SetWindow(&window);
}

TEST(ProgramResources, TheDisplayArtReadsAsBitmapsOfItsSizes) {
    // Walks the whole range of ids, including any between the busy pictures and the status icon;
    // for those the lookup must report failure.
    for (int32_t id = NLX_RESOURCE_BITMAP_BUSY_FIRST; id <= NLX_RESOURCE_BITMAP_STATUS; ++id) {
        const uint8_t* bytes = nullptr;
        size_t count = 0;
        const bool busy = id < NLX_RESOURCE_BITMAP_BUSY_FIRST + NLX_RESOURCE_BITMAP_BUSY_COUNT;
        ASSERT_EQ(NLX_FindResourceBitmap(id, bytes, count),
                  busy || id == NLX_RESOURCE_BITMAP_STATUS)
            << id;
        // An id without a bitmap leaves the pointer null, and there is nothing to read.
        if (bytes == nullptr)
            continue;
        NLX_Bitmap bitmap;
        ASSERT_EQ(bitmap.ReadBmp(bytes, count), 0) << id;
        EXPECT_EQ(bitmap.GetWidth(), busy ? 32 : 24);
        EXPECT_EQ(bitmap.GetHeight(), busy ? 32 : 24);
        EXPECT_EQ(bitmap.GetPixelFormat(), busy ? NLX_PF_PALETTIZED_RGB_8 : NLX_PF_ARGB_8888);
    }
    const uint8_t* first = nullptr;
    const uint8_t* second = nullptr;
    size_t count = 0;
    NLX_FindResourceBitmap(NLX_RESOURCE_BITMAP_BUSY_FIRST, first, count);
    NLX_FindResourceBitmap(NLX_RESOURCE_BITMAP_BUSY_FIRST + 1, second, count);
    EXPECT_NE(std::vector<uint8_t>(first, first + count),
              std::vector<uint8_t>(second, second + count))
        << "each frame turns the ring";
    NLX_Bitmap icon;
    NLX_FindResourceBitmap(NLX_RESOURCE_BITMAP_STATUS, first, count);
    ASSERT_EQ(icon.ReadBmp(first, count), 0);
    // The corner must be fully transparent and a point inside the disc opaque, so that only the
    // disc covers the cell.
    EXPECT_EQ(icon.GetPixel(0, 0).GetAlpha(), 0u);
    EXPECT_EQ(icon.GetPixel(12, 8).GetAlpha(), 255u);
}

}  // namespace
