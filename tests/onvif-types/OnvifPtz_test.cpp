/*
 * Checks the PTZ types in both directions: fixtures and small documents from Doc are read into
 * objects, and objects are written and compared as exact text. Much of it turns on the presence
 * flags. They are set in a fresh object, a read sets them again from what the document holds, and
 * the writer leaves out a member whose flag is clear. The rest covers enumerations held as
 * indexes, times kept in UTC, and which types skip an unknown child and which reject it. Several
 * tests reuse one object for a second read, so a read must also clear old values.
 */
#include "onvif-types/OnvifPtz.h"

#include <gtest/gtest.h>

#include "onvif-types/OnvifTestUtil.h"
#include "support/LogCapture.h"

namespace {

using nlx_test::Fixture;
using nlx_test::ReadOnvif;
using nlx_test::WithComments;
using nlx_test::WriteOnvif;

// Binds only the tt prefix, so an element without a prefix inside such a document is in no
// namespace.
const std::string kTT = " xmlns:tt=\"http://www.onvif.org/ver10/schema\"";

// Body and attributes go in unescaped; attributes need a leading space, as in the token attribute
// passed for PTZConfiguration below.
std::string Doc(const std::string& name, const std::string& attributes, const std::string& body) {
    return "<tt:" + name + kTT + attributes + ">" + body + "</tt:" + name + ">";
}

// The base class supplies log, on which a test calls ExpectErrors before a read or write that is
// meant to fail.
class OnvifPtzTest : public nlx_test::LogTest {};

TEST_F(OnvifPtzTest, NodeFixtureReadsIntoItsMembers) {
    // The second round reads the same fixture after WithComments has changed its text, and has to
    // arrive at the same values.
    for (const std::string& xml :
         {Fixture("ptz-node.xml"), WithComments(Fixture("ptz-node.xml"))}) {
        NLX_OnvifPTZNode node;
        ASSERT_EQ(ReadOnvif(node, xml), 0) << xml;
        EXPECT_EQ(node.token, L"PTZNODE_1");
        EXPECT_TRUE(node.FixedHomePosition && node.FixedHomePositionPresent);
        EXPECT_FALSE(node.GeoMove || node.GeoMovePresent) << "false reads as absent";
        EXPECT_EQ(node.Name, L"Dome PTZ");
        EXPECT_EQ(node.MaximumNumberOfPresets, 255);
        EXPECT_TRUE(node.HomeSupported);
        // The commands are plain strings to the reader: the tt prefix is part of the value and is
        // not resolved.
        EXPECT_EQ(node.AuxiliaryCommands,
                  (std::vector<std::wstring>{L"tt:Wiper|On", L"tt:Wiper|Off"}));
        ASSERT_TRUE(node.SupportedPTZSpaces);
        const NLX_OnvifPTZSpaces& spaces = *node.SupportedPTZSpaces;
        // Ends the round if the count is wrong, because the next lines index the second entry.
        ASSERT_EQ(spaces.AbsolutePanTiltPositionSpace.size(), 2u);
        EXPECT_EQ(spaces.AbsolutePanTiltPositionSpace[1]->URI,
                  L"http://www.onvif.org/ver10/tptz/PanTiltSpaces/SphericalPositionSpaceDegrees");
        EXPECT_FLOAT_EQ(spaces.AbsolutePanTiltPositionSpace[1]->XRange->Min, -180);
        EXPECT_FLOAT_EQ(spaces.AbsolutePanTiltPositionSpace[1]->YRange->Max, 0.5f);
        ASSERT_EQ(spaces.AbsoluteZoomPositionSpace.size(), 1u);  // in a default namespace
        EXPECT_FLOAT_EQ(spaces.AbsoluteZoomPositionSpace[0]->XRange->Max, 1);
        EXPECT_EQ(spaces.PanTiltSpeedSpace.size(), 1u);
        EXPECT_EQ(spaces.ZoomSpeedSpace.size(), 1u);
        ASSERT_TRUE(node.Extension && node.Extension->SupportedPresetTour);
        EXPECT_EQ(node.Extension->SupportedPresetTour->MaximumNumberOfPresetTours, 8);
        // The operations are stored as indexes into the list of value names, in document order.
        EXPECT_EQ(node.Extension->SupportedPresetTour->PTZPresetTourOperation,
                  (std::vector<int32_t>{0, 1, 2}));
    }
}

TEST_F(OnvifPtzTest, SpacesAreWrittenListByList) {
    NLX_OnvifPTZSpaces spaces;
    const std::string body =
        "<tt:PanTiltSpeedSpace><tt:URI>s</tt:URI></tt:PanTiltSpeedSpace>"
        "<tt:AbsolutePanTiltPositionSpace><tt:URI>a</tt:URI></tt:AbsolutePanTiltPositionSpace>"
        "<tt:AbsolutePanTiltPositionSpace><tt:URI>b</tt:URI></tt:AbsolutePanTiltPositionSpace>";
    ASSERT_EQ(ReadOnvif(spaces, Doc("PTZSpaces", "", body)), 0);
    // The output follows the type's member order, not the input's: s, a, b goes in and a, b, s
    // comes out. Within one list the document order is kept, so a still precedes b.
    EXPECT_EQ(WriteOnvif(spaces),
              "<PTZSpaces xmlns=\"http://www.onvif.org/ver10/schema\">"
              "<AbsolutePanTiltPositionSpace><URI>a</URI></AbsolutePanTiltPositionSpace>"
              "<AbsolutePanTiltPositionSpace><URI>b</URI></AbsolutePanTiltPositionSpace>"
              "<PanTiltSpeedSpace><URI>s</URI></PanTiltSpeedSpace></PTZSpaces>");
}

TEST_F(OnvifPtzTest, FreshNodeAndConfigurationWriteTheirFlaggedMembers) {
    NLX_OnvifPTZNode node;
    // All three attributes are written although nothing was assigned, since their flags start set.
    // Null pointers and empty lists, such as SupportedPTZSpaces and AuxiliaryCommands, leave no
    // element at all.
    EXPECT_EQ(WriteOnvif(node),
              "<PTZNode xmlns=\"http://www.onvif.org/ver10/schema\" token=\"\" "
              "FixedHomePosition=\"false\" GeoMove=\"false\"><Name></Name>"
              "<MaximumNumberOfPresets>0</MaximumNumberOfPresets>"
              "<HomeSupported>false</HomeSupported></PTZNode>");
    NLX_OnvifPTZConfiguration configuration;
    const std::string fresh = WriteOnvif(configuration);
    // The spelling Pant in the first default space is the schema's own element name. Devices use
    // it on the wire, so it must not be corrected here or in the type.
    EXPECT_EQ(
        fresh,
        "<PTZConfiguration xmlns=\"http://www.onvif.org/ver10/schema\" token=\"\" "
        "MoveRamp=\"0\" PresetRamp=\"0\" PresetTourRamp=\"0\"><Name></Name><UseCount>0</UseCount>"
        "<NodeToken></NodeToken><DefaultAbsolutePantTiltPositionSpace>"
        "</DefaultAbsolutePantTiltPositionSpace><DefaultAbsoluteZoomPositionSpace>"
        "</DefaultAbsoluteZoomPositionSpace><DefaultRelativePanTiltTranslationSpace>"
        "</DefaultRelativePanTiltTranslationSpace><DefaultRelativeZoomTranslationSpace>"
        "</DefaultRelativeZoomTranslationSpace><DefaultContinuousPanTiltVelocitySpace>"
        "</DefaultContinuousPanTiltVelocitySpace><DefaultContinuousZoomVelocitySpace>"
        "</DefaultContinuousZoomVelocitySpace><DefaultPTZTimeout>PT0S</DefaultPTZTimeout>"
        "</PTZConfiguration>");
    // read without those members, none of them is written again
    ASSERT_EQ(ReadOnvif(configuration, Doc("PTZConfiguration", " token=\"c\"",
                                           "<tt:Name>n</tt:Name><tt:NodeToken>x</tt:NodeToken>")),
              0);
    // The object still had its flags set from construction, so this shows that the read clears
    // them. UseCount was not in the document either, yet it is written as 0 because it does not
    // depend on a flag.
    EXPECT_EQ(WriteOnvif(configuration),
              "<PTZConfiguration xmlns=\"http://www.onvif.org/ver10/schema\" token=\"c\">"
              "<Name>n</Name><UseCount>0</UseCount><NodeToken>x</NodeToken></PTZConfiguration>");
}

TEST_F(OnvifPtzTest, ConfigurationFixtureReadsIntoItsMembers) {
    for (const std::string& xml :
         {Fixture("ptz-configuration.xml"), WithComments(Fixture("ptz-configuration.xml"))}) {
        NLX_OnvifPTZConfiguration c;
        ASSERT_EQ(ReadOnvif(c, xml), 0) << xml;
        EXPECT_EQ(c.token, L"PTZCFG_0");
        EXPECT_EQ(c.MoveRamp, 2);
        EXPECT_TRUE(c.PresetTourRampPresent);
        EXPECT_EQ(c.Name, L"PTZ Configuration");
        EXPECT_EQ(c.UseCount, 2);
        EXPECT_EQ(c.NodeToken, L"PTZNODE_1");
        EXPECT_EQ(c.DefaultAbsolutePantTiltPositionSpace,
                  L"http://www.onvif.org/ver10/tptz/PanTiltSpaces/PositionGenericSpace");
        // The pointers are checked first because the following lines dereference them; a null one
        // ends the test instead of crashing it.
        ASSERT_TRUE(c.DefaultPTZSpeed && c.DefaultPTZSpeed->PanTilt && c.DefaultPTZSpeed->Zoom);
        EXPECT_FLOAT_EQ(c.DefaultPTZSpeed->PanTilt->y, 0.25f);
        EXPECT_TRUE(c.DefaultPTZSpeed->PanTilt->spacePresent);
        // The flag is kept per vector: PanTilt has a space attribute in the fixture and Zoom has
        // none.
        EXPECT_FALSE(c.DefaultPTZSpeed->Zoom->spacePresent);
        EXPECT_EQ(c.DefaultPTZTimeout.seconds, 5);
        ASSERT_TRUE(c.PanTiltLimits && c.PanTiltLimits->Range);
        EXPECT_FLOAT_EQ(c.PanTiltLimits->Range->YRange->Max, 0);
        ASSERT_TRUE(c.Extension && c.Extension->PTControlDirection);
        // Mode 0 is OFF for EFlip, and 2 is AUTO for Reverse; the two types have different value
        // lists, so equal numbers need not mean equal names.
        EXPECT_EQ(c.Extension->PTControlDirection->EFlip->Mode, 0);
        EXPECT_EQ(c.Extension->PTControlDirection->Reverse->Mode, 2);
    }
}

TEST_F(OnvifPtzTest, OptionsFixtureAndRamps) {
    NLX_OnvifPTZConfigurationOptions options;
    ASSERT_EQ(ReadOnvif(options, WithComments(Fixture("ptz-configuration-options.xml"))), 0);
    // One attribute holds the whole list, separated by spaces, and is split into integers.
    EXPECT_EQ(options.PTZRamps, (std::vector<int32_t>{1, 2, 3}));
    ASSERT_TRUE(options.Spaces && options.PTZTimeout && options.PTControlDirection);
    EXPECT_EQ(options.Spaces->PanTiltSpeedSpace.size(), 1u);
    ASSERT_TRUE(options.Spaces->Extension);
    EXPECT_EQ(options.PTZTimeout->Max.minutes, 1);
    EXPECT_EQ(options.PTControlDirection->EFlip->Mode, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(options.PTControlDirection->Reverse->Mode, (std::vector<int32_t>{0, 1, 2}));
    std::string written = WriteOnvif(options);
    // The list is joined with single spaces again. The closing bracket in the search text shows
    // that PTZRamps is the last attribute.
    EXPECT_NE(written.find(" PTZRamps=\"1 2 3\">"), std::string::npos);
    // the list is emptied by every read, also when the attribute is absent
    ASSERT_EQ(
        ReadOnvif(options, Doc("PTZConfigurationOptions", "", "<tt:PTZRamps>4</tt:PTZRamps>")), 0)
        << "a PTZRamps element is a child the open options skip";
    EXPECT_TRUE(options.PTZRamps.empty());
    EXPECT_FALSE(options.PTZRampsPresent);
    log.ExpectErrors();
    NLX_OnvifPTZConfiguration configuration;
    // MoveRamp exists only as an attribute of this type. As an element it is an unknown child, and
    // PTZConfiguration rejects those, whereas the options type above skips them.
    EXPECT_EQ(ReadOnvif(configuration, Doc("PTZConfiguration", "", "<tt:MoveRamp>1</tt:MoveRamp>")),
              NLX_STATUS_FILE_INVALID_FORMAT);
}

TEST_F(OnvifPtzTest, ControlDirectionModes) {
    // One row gives the type to read, the text of its Mode element, the index expected in memory
    // and the text expected when it is written again.
    struct Case {
        const char* type;
        const char* text;
        int32_t mode;
        const char* written;
    };
    // Extended comes last in both lists, so its index is 2 after OFF and ON in EFlip, but 3 in
    // Reverse, which has AUTO in between. An unknown name gives -1 and does not fail the read.
    // Matching is case-sensitive, so off is as unknown as AUTO is for EFlip. The unknown text
    // itself is lost: -1 is written as three question marks.
    const Case cases[] = {
        {"EFlip", "AUTO", -1, "?\?\?"}, {"EFlip", "Extended", 2, "Extended"},
        {"Reverse", "AUTO", 2, "AUTO"}, {"Reverse", "Extended", 3, "Extended"},
        {"EFlip", "off", -1, "?\?\?"},
    };
    for (const Case& c : cases) {
        // The nested Mode inside Other must not be taken for the type's own. Skipping Other has to
        // skip its whole content, or the value 1 would overwrite the mode just read.
        std::string xml = Doc(c.type, "",
                              std::string("<tt:Mode>") + c.text +
                                  "</tt:Mode><tt:Other><tt:Mode>1</tt:Mode></tt:Other>");
        std::string expected = std::string("<") + c.type +
                               " xmlns=\"http://www.onvif.org/ver10/schema\"><Mode>" + c.written +
                               "</Mode></" + c.type + ">";
        if (std::string(c.type) == "EFlip") {
            NLX_OnvifEFlip flip;
            ASSERT_EQ(ReadOnvif(flip, xml), 0) << xml;
            EXPECT_EQ(flip.Mode, c.mode) << c.text;
            EXPECT_EQ(WriteOnvif(flip), expected);
        } else {
            NLX_OnvifReverse reverse;
            ASSERT_EQ(ReadOnvif(reverse, xml), 0) << xml;
            EXPECT_EQ(reverse.Mode, c.mode) << c.text;
            EXPECT_EQ(WriteOnvif(reverse), expected);
        }
    }
    NLX_OnvifEFlipOptions options;
    ASSERT_EQ(ReadOnvif(options, Doc("EFlipOptions", "",
                                     "<tt:Mode>OFF</tt:Mode><tt:Mode>ON</tt:Mode>"
                                     "<tt:Mode>OFF</tt:Mode>")),
              0);
    // Repeated values are kept: OFF, ON, OFF becomes 0, 1, 0, so the list is not treated as a set.
    EXPECT_EQ(options.Mode, (std::vector<int32_t>{0, 1, 0}));
    EXPECT_EQ(WriteOnvif(options),
              "<EFlipOptions xmlns=\"http://www.onvif.org/ver10/schema\"><Mode>OFF</Mode>"
              "<Mode>ON</Mode><Mode>OFF</Mode></EFlipOptions>");
    NLX_OnvifPTZPresetTourSupported tours;
    ASSERT_EQ(ReadOnvif(tours, Doc("PTZPresetTourSupported", "",
                                   "<tt:PTZPresetTourOperation>Jump</tt:PTZPresetTourOperation>")),
              0);
    // An unknown name still takes up an entry, as -1, so the list keeps its length and positions.
    EXPECT_EQ(tours.PTZPresetTourOperation, (std::vector<int32_t>{-1}));
    // The backslashes are needed: two question marks followed by an opening angle bracket form a
    // trigraph, which some compiler modes replace with a brace.
    EXPECT_NE(WriteOnvif(tours).find(">?\?\?<"), std::string::npos);
    log.ExpectErrors();
    NLX_OnvifPTControlDirection direction;
    // Mode belongs to the EFlip and Reverse children. Directly below PTControlDirection it is an
    // unknown child, and this type does not skip those.
    EXPECT_EQ(ReadOnvif(direction, Doc("PTControlDirection", "", "<tt:Mode>ON</tt:Mode>")),
              NLX_STATUS_FILE_INVALID_FORMAT);
}

TEST_F(OnvifPtzTest, StatusTimes) {
    NLX_OnvifPTZStatus status;
    ASSERT_EQ(ReadOnvif(status, WithComments(Fixture("ptz-status.xml"))), 0);
    ASSERT_TRUE(status.Position && status.Position->PanTilt && status.Position->Zoom);
    EXPECT_FLOAT_EQ(status.Position->PanTilt->x, -0.25f);
    EXPECT_FLOAT_EQ(status.Position->Zoom->x, 0.125f);
    ASSERT_TRUE(status.MoveStatus);
    EXPECT_EQ(status.MoveStatus->PanTilt, 0);
    // 1 stands for MOVING, as MoveStatusKeepsWhatWasRead shows with the name spelled out.
    EXPECT_EQ(status.MoveStatus->Zoom, 1);
    // A bare ampersand is not allowed in XML text, so this also checks that the value arrives
    // unescaped.
    EXPECT_EQ(status.Error, L"Motor & gear fault");
    EXPECT_EQ(status.UtcTime.millisecond, 250);

    NLX_OnvifPTZStatus fresh;
    // Without this an empty Error element would come before the time, as in the unset case below.
    fresh.ErrorPresent = false;
    fresh.UtcTime.SetDateTime(2000, 1, 2, 3, 4, 5);
    fresh.UtcTime.millisecond = 0;
    const std::string open = "<PTZStatus xmlns=\"http://www.onvif.org/ver10/schema\">";
    EXPECT_EQ(WriteOnvif(fresh), open + "<UtcTime>2000-01-02T03:04:05Z</UtcTime></PTZStatus>");
    // The fraction is written only when it is not zero: 0 gives 05Z and 250 gives 05.250Z.
    fresh.UtcTime.millisecond = 250;
    EXPECT_EQ(WriteOnvif(fresh), open + "<UtcTime>2000-01-02T03:04:05.250Z</UtcTime></PTZStatus>");
    // a time with an offset is held and written in UTC
    ASSERT_EQ(ReadOnvif(fresh,
                        Doc("PTZStatus", "", "<tt:UtcTime>2026-01-01T00:30:00+02:00</tt:UtcTime>")),
              0);
    // 00:30 at offset +02:00 is two hours earlier in UTC, 22:30, which falls on the previous day
    // and here in the previous year. The 250 milliseconds left from before are gone, so the read
    // replaces the whole time.
    EXPECT_EQ(WriteOnvif(fresh), open + "<UtcTime>2025-12-31T22:30:00Z</UtcTime></PTZStatus>");

    // an unset time fails after the members before it, without end tag
    log.ExpectErrors();
    NLX_OnvifPTZStatus unset;
    unset.MoveStatus = std::make_unique<NLX_OnvifPTZMoveStatus>();
    std::string xml;
    // This form returns the status and fills a string. After a failure the string holds the
    // unfinished text, so a caller has to look at the status before using it.
    EXPECT_EQ(WriteOnvif(unset, L"PTZStatus", xml), NLX_STATUS_INVALID_CALL);
    // The new MoveStatus has both flags set but no valid modes, hence the question marks.
    EXPECT_EQ(xml, open +
                       "<MoveStatus><PanTilt>?\?\?</PanTilt><Zoom>?\?\?</Zoom></MoveStatus>"
                       "<Error></Error>");
}

TEST_F(OnvifPtzTest, MoveStatusKeepsWhatWasRead) {
    NLX_OnvifPTZMoveStatus moving;
    ASSERT_EQ(ReadOnvif(moving, Doc("PTZMoveStatus", "", "<tt:PanTilt>MOVING</tt:PanTilt>")), 0);
    EXPECT_EQ(moving.PanTilt, 1);
    EXPECT_TRUE(moving.PanTiltPresent);
    EXPECT_FALSE(moving.ZoomPresent);
    // Zoom was not in the document, so its flag is clear and no Zoom element with question marks
    // is written.
    EXPECT_EQ(WriteOnvif(moving),
              "<PTZMoveStatus xmlns=\"http://www.onvif.org/ver10/schema\">"
              "<PanTilt>MOVING</PanTilt></PTZMoveStatus>");
}

// What the ONVIF device protocol builds for a continuous and an absolute move.
TEST_F(OnvifPtzTest, MovesWithoutSpaceWriteNoSpace) {
    NLX_OnvifPTZSpeed velocity;
    ASSERT_EQ(NLX_NewPointee(velocity.PanTilt), 0);
    velocity.PanTilt->x = -0.5f;
    velocity.PanTilt->y = 1;
    // Has to be cleared by hand, because a new vector starts with the flag set and would write an
    // empty space attribute, as Zoom does below.
    velocity.PanTilt->spacePresent = false;
    // Floats are written with six decimals, so -0.5 becomes -0.500000 and 1 becomes 1.000000.
    EXPECT_EQ(WriteOnvif(velocity),
              "<PTZSpeed xmlns=\"http://www.onvif.org/ver10/schema\">"
              "<PanTilt x=\"-0.500000\" y=\"1.000000\"></PanTilt></PTZSpeed>");
    NLX_OnvifPTZVector position;
    ASSERT_EQ(NLX_NewPointee(position.Zoom), 0);
    position.Zoom->x = 0.25f;
    EXPECT_EQ(WriteOnvif(position),
              "<PTZVector xmlns=\"http://www.onvif.org/ver10/schema\">"
              "<Zoom x=\"0.250000\" space=\"\"></Zoom></PTZVector>");
    position.Zoom->spacePresent = false;
    EXPECT_EQ(WriteOnvif(position),
              "<PTZVector xmlns=\"http://www.onvif.org/ver10/schema\">"
              "<Zoom x=\"0.250000\"></Zoom></PTZVector>");
}

}  // namespace
