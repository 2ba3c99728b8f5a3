/*
 * Checks the arithmetic and comparison rules of NLX_VideoFormatInfo, which needs no device. The
 * setters fill in a raw or compressed description, from which pitch and buffer size are then
 * derived. The two comparisons differ in whether the pitch counts.
 */
#include "video-pipeline/VideoFormatInfo.h"

#include <gtest/gtest.h>

#include "support/LogCapture.h"

namespace {

class VideoFormatInfoTest : public nlx_test::LogTest {};

TEST_F(VideoFormatInfoTest, BitsPerPixelFollowTheTable) {
    // Indexed by pixel format. Entries of -1 mark formats that the loop passes over.
    const int32_t bits[15] = {-1, 1, 8, 2, 4, 8, 24, 32, 32, 16, -1, 8, 8, 8, 16};
    for (NLX_PixelFormat f = 1; f < 15; ++f) {
        if (bits[f] > 0) {
            EXPECT_EQ(NLX_VideoFormatInfo::GetBitsPerPixel(f), bits[f]) << f;
        }
    }
    log.ExpectErrors();
    EXPECT_EQ(NLX_VideoFormatInfo::GetBitsPerPixel(NLX_PF_YUYV_422), 1);
    EXPECT_TRUE(log.Contains(L"NLX_STATUS_OPERATION_FAILED at"));
}

TEST_F(VideoFormatInfoTest, PitchAndBufferSizes) {
    NLX_VideoFormatInfo nv12;
    nv12.SetFull(1920, 1080, 1920, 1920, 1080, NLX_PF_NV12);
    // NV12 takes one and a half bytes a pixel: 1920 x 1080 x 3 / 2 = 3110400.
    EXPECT_EQ(nv12.GetBufferSize(), 3110400);

    NLX_VideoFormatInfo raw;
    raw.SetRaw(100, 50, NLX_PF_BGR_888);
    EXPECT_EQ(raw.GetPitch(), 300);     // computed from the width
    EXPECT_EQ(raw.GetBufferSize(), 0);  // the stored pitch is 0
    // A stored pitch wins, then the stride width, then the width. At 3 bytes a pixel, 100 gives
    // 300, a stride of 128 gives 384, and a stored 512 is used as it is.
    raw.strideWidth = 128;
    EXPECT_EQ(raw.GetPitch(), 384);
    raw.pitch = 512;
    EXPECT_EQ(raw.GetPitch(), 512);
    EXPECT_EQ(raw.GetBufferSize(), 512 * 50);

    NLX_VideoFormatInfo semi;
    semi.SetFull(8, 4, 8, 8, 4, NLX_PF_YUV_420_SEMI);
    EXPECT_EQ(semi.GetBufferSize(), 80);

    NLX_VideoFormatInfo compressed;
    compressed.aspectNumerator = 16;
    compressed.aspectDenominator = 9;
    compressed.SetCompressed(NLX_SAMPLE_H264, 500000);
    // For compressed data the size is the one given, not computed from dimensions.
    EXPECT_EQ(compressed.GetBufferSize(), 500000);
    EXPECT_EQ(compressed.aspectNumerator, 16);  // kept
    EXPECT_EQ(compressed.width, 0);
}

TEST_F(VideoFormatInfoTest, Comparisons) {
    NLX_VideoFormatInfo a, b;
    a.SetCompressed(NLX_SAMPLE_H265, 1000);
    b.SetCompressed(NLX_SAMPLE_H265, 1000);
    b.width = 640;  // not compared for a compressed type
    EXPECT_TRUE(a.EqualsIgnoringPitch(b));
    EXPECT_TRUE(a.Equals(b));
    b.bufferSize = 1001;
    EXPECT_FALSE(a.EqualsIgnoringPitch(b));

    NLX_VideoFormatInfo c, d;
    c.SetFull(320, 240, 320, 320, 240, NLX_PF_NV12);
    // Same picture, but rows 384 bytes apart instead of 320, so only Equals tells them apart.
    d.SetFull(320, 240, 384, 384, 240, NLX_PF_NV12);
    EXPECT_TRUE(c.EqualsIgnoringPitch(d));
    EXPECT_FALSE(c.Equals(d));
    d.SetFull(320, 240, 320, 320, 240, NLX_PF_YUV_420_PLANAR);
    EXPECT_FALSE(c.EqualsIgnoringPitch(d));

    NLX_VideoFormatInfo cleared;
    cleared.Clear();
    EXPECT_EQ(cleared.sampleType, NLX_SAMPLE_NONE);
    EXPECT_FALSE(cleared.Equals(c));
}

}  // namespace
