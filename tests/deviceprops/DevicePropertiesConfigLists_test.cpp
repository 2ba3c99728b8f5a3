/*
 * Checks how the PTZ, metadata and analytics groups read themselves from XML, fill in defaults and
 * write themselves back. Each test feeds a short text through ReadGroup, looks at the items by
 * index, and compares the output of WriteGroup after CompactXml. The three groups share one list
 * behaviour: a read that brings no configuration element still leaves one default item. Reads go
 * repeatedly into the same object, so the tests also show that old items are replaced and not
 * added to. Failing reads come last in a test, after log.ExpectErrors().
 */
#include <gtest/gtest.h>

#include "CompactXml.h"
#include "GroupTestUtil.h"
#include "deviceprops/DevicePropertiesAnalytics.h"
#include "deviceprops/DevicePropertiesMetadata.h"
#include "deviceprops/DevicePropertiesPtz.h"
#include "support/LogCapture.h"

namespace {

using nlx_test::CompactXml;
using nlx_test::ReadGroup;
using nlx_test::WriteGroup;

class ConfigListsTest : public nlx_test::LogTest {};

TEST_F(ConfigListsTest, EmptyPtzListGetsOneDefaultConfiguration) {
    NLX_DevicePropertiesPtz ptz;
    // A name set before the read shows that reading replaces the group's own attributes: the text
    // has no name, and none is written back below.
    ptz.SetName(L"x");
    ASSERT_EQ(ReadGroup<NLX_TokenPtz>(ptz, "<ptz/>"), 0);
    ASSERT_EQ(ptz.GetCount(), 1u);
    const NLX_DevicePropertiesPtzConfig& config = *ptz.GetItem(0);
    // The default id counts from 0 and the default name from 1, so the item at index 0 is
    // "PtzConfiguration_0" but "PTZ Configuration 1".
    EXPECT_EQ(config.GetId(), L"PtzConfiguration_0");
    EXPECT_EQ(config.GetName(), L"PTZ Configuration 1");
    EXPECT_EQ(config.GetDefaultPanSpeed(), 0xFFFFu);
    EXPECT_EQ(config.GetDefaultZoomSpeed(), 0xFFFFu);
    // Adding the default item during a read is no edit, neither for the list nor for the item
    // itself.
    EXPECT_FALSE(ptz.IsModified(false));
    EXPECT_FALSE(config.IsModified(false));
    // A speed of 0xFFFF is left out of the written text, so the default item has attributes but no
    // child elements.
    EXPECT_EQ(CompactXml(WriteGroup(ptz)),
              "<ptz><ptzconfiguration id=\"PtzConfiguration_0\" name=\"PTZ Configuration 1\">"
              "</ptzconfiguration></ptz>");

    // The second read replaces the default item, so the count stays at 1. Numbers may be given in
    // hexadecimal: 0x10 is read as 16 and written back in decimal. The missing name is filled in
    // from the item's index, while the given id "p" is kept.
    ASSERT_EQ(
        ReadGroup<NLX_TokenPtz>(ptz,
                                "<ptz><ptzconfiguration id=\"p\"><defpanspeed>0x10</defpanspeed>"
                                "<defzoomspeed>7</defzoomspeed></ptzconfiguration></ptz>"),
        0);
    ASSERT_EQ(ptz.GetCount(), 1u);
    EXPECT_EQ(ptz.GetItem(0)->GetDefaultPanSpeed(), 16u);
    // An element the text lacks gives the default 0xFFFF, and the written text again has no tilt
    // speed.
    EXPECT_EQ(ptz.GetItem(0)->GetDefaultTiltSpeed(), 0xFFFFu);
    EXPECT_EQ(CompactXml(WriteGroup(ptz)),
              "<ptz><ptzconfiguration id=\"p\" name=\"PTZ Configuration 1\">"
              "<defpanspeed>16</defpanspeed><defzoomspeed>7</defzoomspeed>"
              "</ptzconfiguration></ptz>");
    std::wstring text;
    ptz.GetDisplayNameById(text, L"p");
    EXPECT_EQ(text, L"PTZ Configuration 1");

    // the camera type brings the first item too, and reaches every item
    NLX_DevicePropertiesPtz fresh;
    EXPECT_EQ(fresh.GetCount(), 0u);
    fresh.SetCameraType(28);
    ASSERT_EQ(fresh.GetCount(), 1u);
    EXPECT_EQ(fresh.GetItem(0)->GetCameraType(), 28u);
    EXPECT_FALSE(fresh.IsModified(false));
    // Clone returns a new object through the base type, and the caller owns it; the list items
    // come along.
    std::unique_ptr<NLX_DevicePropertiesBase> clone(fresh.Clone());
    EXPECT_EQ(static_cast<NLX_DevicePropertiesPtz&>(*clone).GetCount(), 1u);
}

TEST_F(ConfigListsTest, MetadataConfigurations) {
    NLX_DevicePropertiesMetadata metadata;
    // Setting the camera type creates the first item, without which GetItem(0) could not be
    // dereferenced on the next line.
    metadata.SetCameraType(6);
    NLX_DevicePropertiesMetadataConfig& config = *metadata.GetItem(0);
    ASSERT_EQ(config.SetTransmitMode(NLX_METADATA_MULTICAST), 0);
    NLX_Address destination;
    ASSERT_EQ(destination.Parse(L"239.1.2.3:5000"), 0);
    ASSERT_EQ(config.SetDestination(destination), 0);
    ASSERT_EQ(config.SetEventFilterExpr(L"tns1:VideoSource//."), 0);
    // Checked before the write, because writing a group clears its modified flags.
    EXPECT_TRUE(config.IsModified(false));
    const std::string xml = CompactXml(WriteGroup(metadata));
    EXPECT_EQ(xml,
              "<metadata><metadataconfiguration id=\"MetadataConfig_0\" "
              "name=\"Metadata Configuration 1\"><eventfilterexpr>tns1:VideoSource//."
              "</eventfilterexpr><transmitmode>multicast</transmitmode>"
              "<destination>239.1.2.3:5000</destination></metadataconfiguration></metadata>");

    NLX_DevicePropertiesMetadata back;
    ASSERT_EQ(ReadGroup<NLX_TokenMetadata>(back, xml), 0);
    ASSERT_EQ(back.GetCount(), 1u);
    EXPECT_EQ(back.GetItem(0)->GetTransmitMode(), NLX_METADATA_MULTICAST);
    EXPECT_EQ(back.GetItem(0)->GetDestination(), destination);
    EXPECT_EQ(back.GetItem(0)->GetEventFilterExpr(), L"tns1:VideoSource//.");
    // Writing what was read gives the same text again, so nothing is lost or added on the way, the
    // default id and name included.
    EXPECT_EQ(CompactXml(WriteGroup(back)), xml);

    // A word that is no known transmit mode does not fail the read. The mode becomes -1, and the
    // item stays in the list.
    ASSERT_EQ(ReadGroup<NLX_TokenMetadata>(
                  back,
                  "<metadata><metadataconfiguration><transmitmode>broadcast</transmitmode>"
                  "</metadataconfiguration></metadata>"),
              0);
    EXPECT_EQ(back.GetItem(0)->GetTransmitMode(), -1);
    // The mode -1 is written as three question marks. They are escaped in the literal because two
    // of them followed by "<" form a trigraph, which older C++ standards replace by "{".
    EXPECT_NE(CompactXml(WriteGroup(back)).find("<transmitmode>\?\?\?</transmitmode>"),
              std::string::npos);

    log.ExpectErrors();
    // The octet 300 is above 255, so the address cannot be parsed, and unlike an unknown mode this
    // fails the whole read. The items of the earlier read are gone as well.
    EXPECT_NE(ReadGroup<NLX_TokenMetadata>(
                  back,
                  "<metadata><metadataconfiguration><destination>300.1.1.1</destination>"
                  "</metadataconfiguration></metadata>"),
              0);
    EXPECT_EQ(back.GetCount(), 0u);  // the failed item is not added
}

TEST_F(ConfigListsTest, AnalyticsGroup) {
    NLX_DevicePropertiesAnalytics analytics;
    // Enabled is true in a new group, so the false seen after the read must come from the text.
    EXPECT_TRUE(analytics.GetEnabled());
    ASSERT_EQ(ReadGroup<NLX_TokenAnalytics>(analytics,
                                            "<analytics><enabled>false</enabled>"
                                            "</analytics>"),
              0);
    EXPECT_FALSE(analytics.GetEnabled());
    // The text holds only a group setting and no configuration, and the default item is added all
    // the same.
    ASSERT_EQ(analytics.GetCount(), 1u);
    EXPECT_EQ(analytics.GetItem(0)->GetId(), L"AnalyticsConfiguration_0");
    EXPECT_FALSE(analytics.IsModified(false));

    analytics.SetSourceProfileId(L"VideoStream_0");
    EXPECT_TRUE(analytics.IsModified(false));
    const std::string xml = CompactXml(WriteGroup(analytics));
    EXPECT_EQ(xml,
              "<analytics><enabled>false</enabled><sourceprofileid>VideoStream_0</sourceprofileid>"
              "<analyticsconfiguration id=\"AnalyticsConfiguration_0\" "
              "name=\"Analytics Configuration 1\"></analyticsconfiguration></analytics>");
    NLX_DevicePropertiesAnalytics back;
    ASSERT_EQ(ReadGroup<NLX_TokenAnalytics>(back, xml), 0);
    EXPECT_EQ(back.GetSourceProfileId(), L"VideoStream_0");
    NLX_DevicePropertiesAnalytics copy(back);
    EXPECT_EQ(CompactXml(WriteGroup(copy)), xml);

    log.ExpectErrors();
    // The enabled element belongs to the group. Inside a configuration it is unknown, and unknown
    // or misplaced elements fail the read with a format error instead of being skipped.
    EXPECT_EQ(
        ReadGroup<NLX_TokenAnalytics>(back,
                                      "<analytics><analyticsconfiguration><enabled>true</enabled>"
                                      "</analyticsconfiguration></analytics>"),
        NLX_STATUS_FILE_INVALID_FORMAT);
    EXPECT_EQ(ReadGroup<NLX_TokenAnalytics>(back, "<analytics><analytics/></analytics>"),
              NLX_STATUS_FILE_INVALID_FORMAT);
}

}  // namespace
