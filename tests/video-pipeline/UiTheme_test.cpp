/*
 * Checks rules that turn one value into others: theme colours into the interface's palette, menu
 * commands into a colour target and a standard colour, and an output row's type and codec into its
 * field states. The tables hold the values on both sides of a range's end, so a shifted bound
 * shows up.
 */
#include "video-pipeline/UiTheme.h"

#include <gtest/gtest.h>

#include "support/UIServicesStandIn.h"
#include "video-pipeline/VideoOutputRow.h"

namespace {

TEST(UiThemeTest, FrameCaptionAndTextComeFromTheTheme) {
    nlx_test::UIServicesStandIn services;
    // The colour holds alpha, blue, green and red from the top byte down, so 0xD7 is the blue
    // part. The theme drops the alpha byte.
    services.SetThemeColor(NLX_SYSCOLOR_HIGHLIGHT, 0xFFD77800);  // red 0, green 120, blue 215
    services.SetThemeColor(NLX_SYSCOLOR_WINDOWTEXT, 0xFF102030);
    const NLX_UiTheme theme = NLX_UiTheme::FromServices(&services);
    EXPECT_EQ(theme.frame, 0xD77800u);
    // The caption is the frame colour moved a quarter of the way to the window background of 248:
    // 0 + 248 / 4 = 62, 120 + 128 / 4 = 152, and 215 + 33 / 4 = 223 after cutting.
    EXPECT_EQ(theme.caption, 0xDF983Eu);  // red 62, green 152, blue 223
    EXPECT_EQ(theme.text, 0x102030u);
    EXPECT_EQ(theme.windowBackground, 0xF8F8F8u);
    EXPECT_EQ(theme.lightBlue, 0xFFE6E6u);
    EXPECT_EQ(theme.marker, 0x0000FFu);
}

// A run of 17 commands maps to the standard colours 1 to 17, for example 32846 to 1 and 32846 + 16
// = 32862 to 17. Other commands have a target but no fixed colour, so the colour is empty. A
// target of -1 marks a command outside the menus, such as 32845 and 33223 just beyond the ends.
TEST(UiThemeTest, ColorCommandsMapToTargetsAndStandardColours) {
    struct Case {
        uint32_t command;
        int32_t target;
        int standardIndex;  // 0: no colour
    };
    const Case cases[] = {
        {32846, 0, 1},  {32847, 0, 2},  {32862, 0, 17}, {32863, 0, 0}, {32866, 0, 0},
        {618, 0, 0},    {32907, 0, 0},  {32910, 0, 0},  {32884, 1, 1}, {32900, 1, 17},
        {32904, 1, 0},  {617, 1, 0},    {32906, 1, 0},  {32960, 1, 0}, {33200, 2, 1},
        {33216, 2, 17}, {33221, 2, 0},  {33222, 2, 0},  {619, 2, 0},   {12345, -1, 0},
        {32845, -1, 0}, {32905, -1, 0}, {33223, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        EXPECT_EQ(NLX_GetOverlayMenuColorTarget(c.command), c.target);
        std::optional<NLX_Color> color = NLX_GetOverlayMenuColor(c.command);
        ASSERT_EQ(color.has_value(), c.standardIndex != 0);
        if (color) {
            EXPECT_EQ(*color, NLX_Color::FromStandardIndex(c.standardIndex));
        }
    }
}

constexpr int32_t U = 99;  // a state the rule must keep

// Fills every state with the marker first, so a field that the rule leaves alone can be told from
// one it sets.
NLX_VideoOutputRow RowOf(int32_t type, int32_t codec) {
    NLX_VideoOutputRow row;
    row.outputType = type;
    row.codec = codec;
    for (int32_t& state : row.fieldStates) state = U;
    return row;
}

TEST(VideoOutputRowTest, StatesFollowTypeAndCodec) {
    struct Case {
        int32_t type;
        int32_t codec;
        int32_t result;
        int32_t states[NLX_VIDEO_OUTPUT_ROW_FIELDS];
    };
    // Type 1 sets the first three fields for every codec here, and the rest only for codecs 1 to
    // 4. Types 0 and 3 change nothing and differ only in their result.
    const Case cases[] = {
        {2, 7, 2, {3, 2, -1, 2, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
        {1, 1, 2, {3, 2, 2, 2, 2, 2, 2, 2, -1, -1, 2, 0, -1}},
        {1, 2, 2, {3, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 0, 2}},
        {1, 3, 2, {3, 2, 2, 2, 2, -1, -1, -1, 2, -1, 2, 0, -1}},
        {1, 4, 2, {3, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 0, U}},
        {1, 0, 2, {3, 2, 2, U, U, U, U, U, U, U, U, U, U}},
        {1, -3, 2, {3, 2, 2, U, U, U, U, U, U, U, U, U, U}},
        {1, 5, 2, {3, 2, 2, U, U, U, U, U, U, U, U, U, U}},
        {0, 2, -2, {U, U, U, U, U, U, U, U, U, U, U, U, U}},
        {3, 2, 1, {U, U, U, U, U, U, U, U, U, U, U, U, U}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " codec " << c.codec);
        NLX_VideoOutputRow row = RowOf(c.type, c.codec);
        EXPECT_EQ(NLX_VideoOutputRowSetFieldStates(row), c.result);
        for (int32_t i = 0; i < NLX_VIDEO_OUTPUT_ROW_FIELDS; ++i)
            EXPECT_EQ(row.fieldStates[i], c.states[i]) << "field " << i;
    }
}

// Codec 4 does not write field 12, so the state depends on what came before: 2 after codec 2, and
// -1 after codec 1.
TEST(VideoOutputRowTest, CodecFourKeepsFieldTwelveFromTheCodecBefore) {
    NLX_VideoOutputRow row = RowOf(1, 2);
    NLX_VideoOutputRowSetFieldStates(row);
    row.codec = 4;
    NLX_VideoOutputRowSetFieldStates(row);
    EXPECT_EQ(row.fieldStates[12], 2);

    row.codec = 1;
    NLX_VideoOutputRowSetFieldStates(row);
    row.codec = 4;
    NLX_VideoOutputRowSetFieldStates(row);
    EXPECT_EQ(row.fieldStates[12], -1);
}

}  // namespace
