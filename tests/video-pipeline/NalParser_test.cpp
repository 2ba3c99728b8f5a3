/*
 * Feeds short hand-made byte streams to the H.264 and H.265 parsers and steps through them with
 * Next, checking the position, start code length and type of each unit. Init sets the data and
 * starts over, so one parser can serve several streams. StartsWithKeySlice takes its own data and
 * is also asked after Next has run out.
 */
#include "video-pipeline/NalParser.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/LogCapture.h"

namespace {

class NalParserTest : public nlx_test::LogTest {};

// The H.264 type is the low five bits of the byte after the start code: 0x67 gives 7, 0x68 gives 8
// and 0x65 gives 5.
TEST_F(NalParserTest, H264UnitsAndTypes) {
    const std::vector<uint8_t> stream = {0, 0, 0, 1,    0x67, 0x42, 0xC0, 0x15,  // SPS
                                         0, 0, 1, 0x68, 0xCE, 0x3C,              // PPS
                                         0, 0, 0, 1,    0x65, 0x88, 0x84, 0x00, 0x10};
    NLX_NalParserH264 parser;
    parser.Init(stream.data(), stream.size());
    ASSERT_EQ(parser.Next(), 0);
    EXPECT_EQ(parser.GetType(), 7);
    EXPECT_TRUE(parser.IsParameterSetOrSei());
    EXPECT_FALSE(parser.IsSlice());
    EXPECT_EQ(parser.GetStartCodeLength(), 4u);
    ASSERT_EQ(parser.Next(), 0);
    EXPECT_EQ(parser.GetType(), 8);
    // The first unit takes four bytes of start code and four of data, so the second begins at
    // offset 8, with a start code of three bytes.
    EXPECT_EQ(parser.GetUnitStart(), 8u);
    EXPECT_EQ(parser.GetStartCodeLength(), 3u);
    ASSERT_EQ(parser.Next(), 0);
    EXPECT_EQ(parser.GetType(), 5);
    EXPECT_TRUE(parser.IsSlice());
    EXPECT_TRUE(parser.IsKnownType());
    EXPECT_EQ(parser.Next(), NLX_STATUS_NO_MORE_ITEMS);
    // True although two parameter sets come first: they are passed over on the way to the first
    // slice.
    EXPECT_TRUE(parser.StartsWithKeySlice(stream.data(), stream.size()));

    const std::vector<uint8_t> idr = {0, 0, 0, 1, 0x65, 0x88, 0x84};
    parser.Init(idr.data(), idr.size());
    ASSERT_EQ(parser.Next(), 0);
    EXPECT_EQ(parser.GetType(), 5);
    // 0x41 gives type 1, a slice but not a key one.
    const std::vector<uint8_t> other = {0, 0, 1, 0x41, 0x9A, 0x02, 0x03};
    EXPECT_FALSE(parser.StartsWithKeySlice(other.data(), other.size()));
}

// H.265 keeps the type in the six bits above the lowest one: 0x40 >> 1 is 32 and 0x26 >> 1 is 19.
TEST_F(NalParserTest, H265UnitsAndTypes) {
    const std::vector<uint8_t> stream = {0, 0, 1, 0x40, 0x01, 0x0C, 0x01, 0xFF,
                                         0, 0, 1, 0x26, 0x01, 0xAF, 0x06, 0x10};
    NLX_NalParserH265 parser;
    parser.Init(stream.data(), stream.size());
    ASSERT_EQ(parser.Next(), 0);
    EXPECT_EQ(parser.GetType(), 32);
    EXPECT_TRUE(parser.IsParameterSetOrSei());
    EXPECT_FALSE(parser.IsSlice());
    ASSERT_EQ(parser.Next(), 0);
    EXPECT_EQ(parser.GetType(), 19);
    EXPECT_TRUE(parser.IsSlice());
    EXPECT_TRUE(parser.IsKeySlice());
    EXPECT_TRUE(parser.StartsWithKeySlice(stream.data(), stream.size()));
}

TEST_F(NalParserTest, BytesBeforeTheFirstStartCodeBelongToNoUnit) {
    // Leading zeros (allowed before a start code) and other bytes.
    const std::vector<uint8_t> leadingZero = {0, 0, 0, 0, 1, 0x65, 0x88, 0x84};
    const std::vector<uint8_t> garbage = {0xAA, 0xBB, 0, 0, 1, 0x65, 0x88, 0x84, 0x00};
    for (const auto* stream : {&leadingZero, &garbage}) {
        NLX_NalParserH264 parser;
        parser.Init(stream->data(), stream->size());
        ASSERT_EQ(parser.Next(), 0);
        EXPECT_EQ(parser.GetType(), 5);
        // In both streams the byte 0x65 is at index 5. Only the sum is checked, so the zero before
        // the last three start code bytes may count as part of the start code or not.
        EXPECT_EQ(parser.GetUnitStart() + parser.GetStartCodeLength(), 5u);
        EXPECT_EQ(parser.Next(), NLX_STATUS_NO_MORE_ITEMS);
        EXPECT_TRUE(parser.StartsWithKeySlice(stream->data(), stream->size()));
    }
}

// Data without a start code and data too short for the scan both fail on the first Next, and the
// type stays at -1.
TEST_F(NalParserTest, NoStartCodeOrTooShort) {
    NLX_NalParserH264 parser;
    const std::vector<uint8_t> plain = {1, 2, 3, 4, 5, 6, 7, 8};
    parser.Init(plain.data(), plain.size());
    EXPECT_EQ(parser.Next(), NLX_STATUS_OPERATION_FAILED);
    EXPECT_EQ(parser.GetType(), -1);
    EXPECT_FALSE(parser.IsSlice());  // the invalid type is no slice

    const std::vector<uint8_t> shortData = {0, 0, 1, 0x65};  // the scan needs five bytes
    parser.Init(shortData.data(), shortData.size());
    EXPECT_EQ(parser.Next(), NLX_STATUS_OPERATION_FAILED);
    NLX_NalParserH265 h265;
    h265.Init(shortData.data(), shortData.size());
    EXPECT_EQ(h265.Next(), NLX_STATUS_OPERATION_FAILED);
    EXPECT_FALSE(h265.IsSlice());
    // Null data counts as an empty stream whatever length is given: it reports the end, not a
    // failure.
    parser.Init(nullptr, 10);
    EXPECT_EQ(parser.Next(), NLX_STATUS_NO_MORE_ITEMS);
}

}  // namespace
