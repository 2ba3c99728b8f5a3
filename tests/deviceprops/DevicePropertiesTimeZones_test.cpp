/*
 * Checks the time zone group, which holds a selected zone, a table of known zones and a switch for
 * automatic daylight saving. The tests write a group, read the text into another object and
 * compare the parts. A selected zone that carries no display name gets it from the table entry
 * with the same rules, so the table decides what a user sees. An empty group stands for UTC.
 */
#include "deviceprops/DevicePropertiesTimeZones.h"

#include <gtest/gtest.h>

#include "CompactXml.h"
#include "GroupTestUtil.h"
#include "support/LogCapture.h"

namespace {

using nlx_test::CompactXml;
using nlx_test::ReadGroup;
using nlx_test::WriteGroup;

class TimeZonesTest : public nlx_test::LogTest {};

TEST_F(TimeZonesTest, NewGroupIsUtc) {
    NLX_DevicePropertiesTimeZones zones;
    NLX_Status status = -1;
    const std::string xml = CompactXml(WriteGroup(zones, &status));
    ASSERT_EQ(status, 0);
    EXPECT_NE(xml.find("<tz disp=\"(GMT) Coordinated Universal Time\">"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<autodst>false</autodst>"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<tztable"), std::string::npos) << xml;

    NLX_DevicePropertiesTimeZones back;
    // The opposite of what the text says, so the false below must come from the read.
    back.SetAutoDst(true);
    ASSERT_EQ(ReadGroup<NLX_TokenTimeZones>(back, xml), 0);
    EXPECT_FALSE(back.GetAutoDst());
    EXPECT_FALSE(back.IsModified(false));
    EXPECT_EQ(back.GetSelectedZone().Info().displayName, L"(GMT) Coordinated Universal Time");
    EXPECT_EQ(back.GetSelectedZone().Info().bias, 0);
    // The table element is written even without entries, and reading it back gives an empty table.
    EXPECT_EQ(back.GetTable().Size(), 0u);
}

TEST_F(TimeZonesTest, SelectedZoneTakesTheMatchingTableEntry) {
    NLX_TimeZone berlin;
    // POSIX counts offsets west of Greenwich, so "CET-1" is one hour ahead of UTC, which is the
    // bias of -60 minutes expected below. Daylight time runs from the last Sunday in March to the
    // last Sunday in October, ending at 3 o'clock.
    ASSERT_EQ(berlin.FromPosix(L"CET-1CEST,M3.5.0,M10.5.0/3", 0), 0);
    berlin.SetDisplayName(L"(UTC+01:00) Europe/Berlin");
    NLX_TimeZone tokyo;
    ASSERT_EQ(tokyo.FromPosix(L"JST-9", 0), 0);
    tokyo.SetDisplayName(L"(UTC+09:00) Asia/Tokyo");
    NLX_TimeZoneTable table;
    // Tokyo goes first, so a look-up that merely took the first entry would give the wrong name.
    ASSERT_EQ(table.Append(tokyo.Info()), 0);
    ASSERT_EQ(table.Append(berlin.Info()), 0);

    NLX_DevicePropertiesTimeZones zones;
    ASSERT_EQ(zones.SetTable(table), 0);
    EXPECT_TRUE(zones.IsModified(false));
    NLX_TimeZone selected;
    ASSERT_EQ(selected.FromPosix(L"CET-1CEST,M3.5.0,M10.5.0/3", 0), 0);
    zones.SetSelectedZone(selected);  // as a device reports it: no display name
    zones.SetAutoDst(true);
    const std::string xml = WriteGroup(zones);

    NLX_DevicePropertiesTimeZones back;
    ASSERT_EQ(ReadGroup<NLX_TokenTimeZones>(back, xml), 0);
    EXPECT_EQ(back.GetTable().Size(), 2u);
    EXPECT_TRUE(back.GetAutoDst());
    EXPECT_EQ(back.GetSelectedZone().Info().displayName, L"(UTC+01:00) Europe/Berlin");
    EXPECT_EQ(back.GetSelectedZone().Info().bias, -60);

    NLX_DevicePropertiesTimeZones copy(back);
    EXPECT_EQ(copy.GetTable().Size(), 2u);
    // Equal output for copy and source covers the table, the selected zone and the switch in one
    // comparison.
    EXPECT_EQ(WriteGroup(copy), WriteGroup(back));

    log.ExpectErrors();
    // Zone text that cannot be parsed fails the read, as does an element that the group does not
    // know.
    EXPECT_NE(ReadGroup<NLX_TokenTimeZones>(back, "<timezones><tz>no zone at all</tz></timezones>"),
              0);
    EXPECT_EQ(ReadGroup<NLX_TokenTimeZones>(back, "<timezones><zone/></timezones>"),
              NLX_STATUS_FILE_INVALID_FORMAT);
}

}  // namespace
