// The factory tests' preset position and tilt files.

#include "devtest/PresetPositionFile.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "support/TempFolder.h"

namespace {

// Feeds text to the preset and tilt file parsers and checks which lines fill entries, which become
// faults, and that small files survive a write and a read. A bad line never stops the parsing; it
// is recorded and the next line is taken.
TEST(PresetPositionFileTest, LinesFillTheirEntriesAndFaultsAreKeptInOrder) {
    // The three numbers are good, but the trailing blanks make the line too long, so it counts as
    // a fault and entry 3 stays empty.
    const std::string longLine = "3: 1 2 3" + std::string(1100, ' ') + "\n";
    const NLX_PresetFileContent content = NLX_ParsePresetFile(
        "2: 4500 -300 200\n99: 1 2 3\nxyz\n\n 5 :1 2 3\n0:+7 -8   9\r\n63: 1 2\n" + longLine +
        "64: 0 0 0");
    EXPECT_TRUE(content.positions[2].valid);
    EXPECT_EQ(content.positions[2].pan, 4500);
    EXPECT_EQ(content.positions[2].tilt, -300);
    EXPECT_EQ(content.positions[2].zoom, 200);
    EXPECT_TRUE(content.positions[0].valid);
    EXPECT_EQ(content.positions[0].pan, 7);
    EXPECT_EQ(content.positions[0].zoom, 9);
    // Entry 5 has a blank before its index, and entry 63 lacks its third number.
    for (uint32_t i : {3u, 5u, 63u}) EXPECT_FALSE(content.positions[i].valid) << i;
    // 99, "xyz", "5 :", "63: 1 2", the long line, 64.
    ASSERT_EQ(content.faults.size(), 6u);
    EXPECT_TRUE(content.faults[0].badIndex);
    EXPECT_EQ(content.faults[0].index, 99u);
    for (size_t i = 1; i < 5; ++i) EXPECT_FALSE(content.faults[i].badIndex) << i;
    EXPECT_TRUE(content.faults[5].badIndex);
    EXPECT_EQ(content.faults[5].index, 64u);
}

TEST(PresetPositionFileTest, NumbersDoNotFollowTheLocale) {
    const char* saved = std::setlocale(LC_NUMERIC, nullptr);
    // Copied at once, because a later setlocale call may overwrite the returned text.
    const std::string previous = saved != nullptr ? saved : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    const NLX_PresetFileContent content = NLX_ParsePresetFile("1: 1000 2000 3000\n");
    std::setlocale(LC_NUMERIC, previous.c_str());
    EXPECT_EQ(content.positions[1].pan, 1000);
}

TEST(PresetPositionFileTest, TheTiltFileTakesItsFirstNumberLine) {
    int32_t tilt = 0;
    uint32_t invalid = 0;
    EXPECT_TRUE(NLX_ParseTiltFile("angle\n-450\n12\n", tilt, invalid));
    EXPECT_EQ(tilt, -450);
    // "angle" is counted as invalid, -450 is taken, and 12 is not reached.
    EXPECT_EQ(invalid, 1u);
    EXPECT_FALSE(NLX_ParseTiltFile("none\nhere", tilt, invalid));
    // The count starts anew with each call: two bad lines give 2, not 3.
    EXPECT_EQ(invalid, 2u);
}

TEST(PresetPositionFileTest, FilesWriteAndReadBack) {
    nlx_test::TempFolder folder;
    const std::string path = folder / "presets.txt";
    const std::wstring wide(path.begin(), path.end());
    ASSERT_EQ(NLX_WriteSmallTextFile(wide, "0: 1 2 3\n"), NLX_STATUS_OK);
    std::string bytes;
    ASSERT_EQ(NLX_ReadSmallTextFile(wide, bytes), NLX_STATUS_OK);
    EXPECT_EQ(bytes, "0: 1 2 3\n");
    // The buffer still holds the earlier text, so this shows both that writing truncates the file
    // and that reading replaces the buffer.
    ASSERT_EQ(NLX_WriteSmallTextFile(wide, ""), NLX_STATUS_OK);
    ASSERT_EQ(NLX_ReadSmallTextFile(wide, bytes), NLX_STATUS_OK);
    EXPECT_TRUE(bytes.empty());
    EXPECT_NE(NLX_ReadSmallTextFile(wide + L".missing", bytes), NLX_STATUS_OK);
}

}  // namespace
