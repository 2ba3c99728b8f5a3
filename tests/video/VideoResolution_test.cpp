/*
 * Checks the table that links resolution codes to frame sizes, and the pixel rate that is summed
 * over video streams. Resolutions are looked up in both directions and then serve as input for the
 * rate, which multiplies width and height by a reference frame rate and a fraction. Refused input
 * must leave the earlier values in place in both types.
 */
#include "video/VideoResolution.h"

#include <gtest/gtest.h>

#include "support/LogCapture.h"
#include "video/PixelRate.h"

namespace {

class VideoResolutionTest : public nlx_test::LogTest {};

TEST_F(VideoResolutionTest, EveryCodeHasItsSizeAndBack) {
    struct Row {
        int32_t id, width, height;
    };
    // The sizes are all different, so looking up a code by its size has one answer.
    const Row rows[] = {{0, 720, 480},   {1, 640, 480},  {2, 640, 240}, {3, 320, 240},
                        {4, 1920, 1080}, {5, 1280, 720}, {6, 704, 240}, {7, 352, 240},
                        {8, 704, 480},   {9, 3840, 2160}};
    for (const Row& row : rows) {
        NLX_VideoResolution resolution;
        ASSERT_EQ(resolution.SetFromId(row.id), 0);
        EXPECT_EQ(resolution.GetWidth(), row.width);
        EXPECT_EQ(resolution.GetHeight(), row.height);
        NLX_VideoResolution sized;
        ASSERT_EQ(sized.SetSize(row.width, row.height), 0);
        EXPECT_EQ(sized.GetId(), row.id);
    }
}

TEST_F(VideoResolutionTest, UnknownCodesAndSizes) {
    NLX_VideoResolution resolution;
    EXPECT_EQ(resolution.GetId(), -1);
    log.ExpectErrors();
    ASSERT_EQ(resolution.SetFromId(9), 0);
    // Code 9 is the last one accepted, so 10 tests the limit itself.
    EXPECT_EQ(resolution.SetFromId(10), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_TRUE(log.Contains(L"VideoRes - Unsupported video resolution 10"));
    EXPECT_EQ(resolution.GetWidth(), 3840);  // unchanged

    // An unlisted size is accepted and kept, but has the code -1.
    ASSERT_EQ(resolution.SetSize(1024, 768), 0);
    EXPECT_EQ(resolution.GetId(), -1);
    EXPECT_EQ(resolution.GetWidth(), 1024);
    // Removes the earlier message, which also contains "Unsupported" and would make the check
    // below fail.
    log.Clear();
    EXPECT_EQ(resolution.SetSize(-1, 480), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_FALSE(log.Contains(L"Unsupported"));
    EXPECT_EQ(resolution.GetWidth(), 1024);
    EXPECT_EQ(resolution.GetHeight(), 768);
}

// Ignores the status, so callers must pass a code from 0 to 9; otherwise the result stays at 0 x
// 0.
NLX_VideoResolution Resolution(int32_t id) {
    NLX_VideoResolution resolution;
    resolution.SetFromId(id);
    return resolution;
}

TEST_F(VideoResolutionTest, PixelRateSumsStreams) {
    NLX_PixelRate rate;
    ASSERT_EQ(rate.Add(Resolution(5), 1, 1), 0);
    // 1280 x 720 x 30, with the fraction 1/1 of the default reference rate.
    EXPECT_EQ(rate.GetPixelRate(), 27648000u);

    NLX_PixelRate sixty;
    ASSERT_EQ(sixty.SetReferenceRate(60), 0);
    ASSERT_EQ(sixty.Add(Resolution(5), 1, 1), 0);
    EXPECT_EQ(sixty.GetPixelRate(), 55296000u);
    // 15/30 of the reference rate 60 adds 30 frames per second.
    ASSERT_EQ(sixty.Add(Resolution(0), 15, 30), 0);
    EXPECT_EQ(sixty.GetPixelRate(), 55296000u + 720u * 480 * 30);

    // a 4K stream at 30/30 of 30 frames passes 32 bits on its own
    NLX_PixelRate large;
    // 3840 x 2160 x 30 x 30 is 7,464,960,000 before the division by 30, beyond the 32-bit limit of
    // 4,294,967,295, though the final sum would fit.
    ASSERT_EQ(large.Add(Resolution(9), 30, 30), 0);
    ASSERT_EQ(large.Add(Resolution(9), 30, 30), 0);
    EXPECT_EQ(large.GetPixelRate(), 2ull * 3840 * 2160 * 30);
}

TEST_F(VideoResolutionTest, PixelRateRefusesBadInput) {
    log.ExpectErrors();
    NLX_PixelRate rate;
    EXPECT_EQ(rate.SetReferenceRate(0), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_TRUE(log.Contains(L"PixelRate - Invalid reference frame rate 0"));
    EXPECT_EQ(rate.GetReferenceRate(), 30u);

    EXPECT_EQ(rate.Add(Resolution(5), 0, 1), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_TRUE(log.Contains(L"PixelRate - Invalid frame rate 0/1"));
    EXPECT_EQ(rate.Add(Resolution(5), 1, 0), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(rate.Add(NLX_VideoResolution(), 1, 1), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_TRUE(log.Contains(L"PixelRate - Invalid frame resolution 0 x 0"));
    // None of the refused streams may leave a partial amount in the sum.
    EXPECT_EQ(rate.GetPixelRate(), 0u);
}

}  // namespace
