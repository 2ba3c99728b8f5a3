/*
 * Checks the reading and writing rules of the basic ONVIF types, using small types as samples:
 * rectangles and a vector for attributes, an address for enumerations, ranges for pointers. What
 * happens to old contents on a second read depends on the member: a missing attribute goes back to
 * 0, a list grows, a pointer gets a new object and an absent text element keeps its value. The
 * order of reads within a test therefore matters. The last test calls the pointer and vector
 * helpers directly, without any XML.
 */
#include "onvif-types/OnvifBasic.h"

#include <gtest/gtest.h>

#include "onvif-types/OnvifTestUtil.h"
#include "support/LogCapture.h"

namespace {

using nlx_test::ReadOnvif;
using nlx_test::WriteOnvif;

const std::string kNs = " xmlns=\"http://www.onvif.org/ver10/schema\"";

// A body that leaves an element open still gets the root's end tag, which a test below uses to
// build a mismatched document.
std::string Doc(const std::string& name, const std::string& attributes, const std::string& body) {
    return "<tt:" + name + " xmlns:tt=\"http://www.onvif.org/ver10/schema\"" + attributes + ">" +
           body + "</tt:" + name + ">";
}

class OnvifBasicTest : public nlx_test::LogTest {};

TEST_F(OnvifBasicTest, AttributeFlagsFollowWhatWasRead) {
    NLX_OnvifRectangle rectangle;
    // The presence flags start set, so a new rectangle writes all four attributes although nothing
    // was assigned.
    EXPECT_EQ(WriteOnvif(rectangle), "<Rectangle" + kNs +
                                         " bottom=\"0.000000\" top=\"0.000000\" right=\"0.000000\" "
                                         "left=\"0.000000\"></Rectangle>");
    // Set so that the read has something to undo: bottom is missing from the input, so its flag is
    // cleared and the 5 becomes 0.
    rectangle.bottom = 5;
    ASSERT_EQ(ReadOnvif(rectangle, Doc("Rectangle", " top=\"0.25\" left=\"1\"", "")), 0);
    EXPECT_FALSE(rectangle.bottomPresent || rectangle.rightPresent);
    EXPECT_FLOAT_EQ(rectangle.bottom, 0);
    EXPECT_EQ(WriteOnvif(rectangle),
              "<Rectangle" + kNs + " top=\"0.250000\" left=\"1.000000\"></Rectangle>");

    NLX_OnvifVector2D vector;
    EXPECT_TRUE(vector.spacePresent);
    ASSERT_EQ(ReadOnvif(vector, "<Vector2D x=\"0.5\" y=\"-1\"" + kNs + "/>"), 0);
    EXPECT_FALSE(vector.spacePresent);
    EXPECT_EQ(WriteOnvif(vector),
              "<Vector2D" + kNs + " x=\"0.500000\" y=\"-1.000000\"></Vector2D>");

    NLX_OnvifIntRectangle area;
    area.width = 9;
    // Integers may be written in hexadecimal, so 0x10 reads as 16. The 9 stored in width must not
    // survive, as the input has no such attribute.
    ASSERT_EQ(ReadOnvif(area, Doc("IntRectangle", " x=\"0x10\" y=\"-2\"", "text is ignored")), 0);
    EXPECT_EQ(area.x, 16);
    EXPECT_EQ(area.width, 0) << "a missing required attribute reads as 0";
    log.ExpectErrors();
    EXPECT_EQ(ReadOnvif(area, Doc("IntRectangle", "", "<tt:x>1</tt:x>")),
              NLX_STATUS_FILE_INVALID_FORMAT);
}

TEST_F(OnvifBasicTest, EnumerationsListsAndPointers) {
    NLX_OnvifIPAddress address;
    EXPECT_EQ(WriteOnvif(address), "<IPAddress" + kNs +
                                       "><Type>?\?\?</Type><IPv4Address></IPv4Address>"
                                       "<IPv6Address></IPv6Address></IPAddress>");
    // Names are matched with their case. Both ipv6 and empty text give -1, and the read still
    // succeeds.
    for (const auto& [text, value] :
         {std::pair{"IPv6", 1}, std::pair{"IPv4", 0}, std::pair{"ipv6", -1}, std::pair{"", -1}}) {
        ASSERT_EQ(ReadOnvif(address,
                            Doc("IPAddress", "", std::string("<tt:Type>") + text + "</tt:Type>")),
                  0);
        EXPECT_EQ(address.Type, value) << text;
        // The new object wrote an empty IPv4Address; a read without that element clears the flag.
        EXPECT_FALSE(address.IPv4AddressPresent);
    }
    NLX_OnvifIntList list;
    EXPECT_EQ(WriteOnvif(list), "<IntList" + kNs + "></IntList>");
    // The 7 is there to show that it survives the read. A caller that wants the document's items
    // alone has to empty the list first.
    list.Items = {7};
    ASSERT_EQ(
        ReadOnvif(list, Doc("IntList", "", "<tt:Items>1</tt:Items><tt:Items>0x10</tt:Items>")), 0);
    EXPECT_EQ(list.Items, (std::vector<int32_t>{7, 1, 16})) << "reading appends";

    NLX_OnvifIntRectangleRange range;
    ASSERT_EQ(ReadOnvif(range, Doc("IntRectangleRange", "",
                                   "<tt:XRange><tt:Min>1</tt:Min></tt:XRange>"
                                   "<tt:XRange><tt:Max>5</tt:Max></tt:XRange>")),
              0);
    ASSERT_TRUE(range.XRange);
    EXPECT_EQ(range.XRange->Min, 0) << "the second XRange replaced the first";
    // Merging the two elements would have given 1 to 5; a fresh object for the second gives 0 to
    // 5.
    EXPECT_EQ(range.XRange->Max, 5);
    EXPECT_EQ(WriteOnvif(range), "<IntRectangleRange" + kNs +
                                     "><XRange><Min>0</Min><Max>5</Max></XRange>"
                                     "</IntRectangleRange>");
    // A null pointer writes no element, whereas an object with default values would still write
    // one.
    NLX_DeletePointee(range.XRange);
    EXPECT_EQ(WriteOnvif(range), "<IntRectangleRange" + kNs + "></IntRectangleRange>");
}

TEST_F(OnvifBasicTest, EmptyElementsAndSimpleChildren) {
    NLX_OnvifPrefixedIPv4Address prefixed;
    prefixed.Address = L"10.0.0.1";
    ASSERT_EQ(ReadOnvif(prefixed, Doc("PrefixedIPv4Address", "", "") + ""), 0);
    EXPECT_EQ(prefixed.Address, L"10.0.0.1") << "an absent element keeps its value";
    ASSERT_EQ(ReadOnvif(prefixed, "<PrefixedIPv4Address" + kNs + "/>"), 0);
    // An element that is present but empty does overwrite the address, unlike an absent one. The
    // comment after 24 does not disturb the number.
    ASSERT_EQ(ReadOnvif(prefixed, Doc("PrefixedIPv4Address", "",
                                      "<tt:Address/><tt:PrefixLength>24<!--mask-->"
                                      "</tt:PrefixLength>")),
              0);
    EXPECT_EQ(prefixed.Address, L"");
    EXPECT_EQ(prefixed.PrefixLength, 24);
    log.ExpectErrors();
    EXPECT_EQ(
        ReadOnvif(prefixed, Doc("PrefixedIPv4Address", "", "<tt:Address>a<tt:b/></tt:Address>")),
        NLX_STATUS_FILE_INVALID_FORMAT)
        << "a simple child holds text only";
    EXPECT_EQ(ReadOnvif(prefixed, Doc("PrefixedIPv4Address", "", "<tt:Address>a")),
              NLX_STATUS_FILE_END_OF_FILE)
        << "an end tag of another element ends the document";
    // Address is closed here but the root is not, so the text runs out early and gives the same
    // status as the mismatched end tag.
    EXPECT_EQ(
        ReadOnvif(prefixed, "<tt:PrefixedIPv4Address xmlns:tt=\"" + std::string(nlx_test::kSchema) +
                                "\"><tt:Address>a</tt:Address>"),
        NLX_STATUS_FILE_END_OF_FILE);
    NLX_OnvifDeviceEntity entity;
    EXPECT_EQ(WriteOnvif(entity), "<DeviceEntity" + kNs + " token=\"\"></DeviceEntity>");
    EXPECT_EQ(ReadOnvif(entity, Doc("DeviceEntity", " token=\"t\"", "<tt:Name>x</tt:Name>")),
              NLX_STATUS_FILE_INVALID_FORMAT);
    NLX_OnvifConfigurationEntity configuration;
    EXPECT_EQ(ReadOnvif(configuration, Doc("ConfigurationEntity", "", "<tt:token>x</tt:token>")),
              NLX_STATUS_FILE_INVALID_FORMAT)
        << "an element with an attribute's name is not taken";
}

TEST_F(OnvifBasicTest, NewPointeeReplacesAndListsEmpty) {
    std::unique_ptr<NLX_OnvifFloatRange> range;
    ASSERT_EQ(NLX_NewPointee(range), 0);
    range->Max = 2;
    // Kept for its address alone. The object is destroyed by the next call, so it must not be
    // dereferenced afterwards.
    NLX_OnvifFloatRange* first = range.get();
    ASSERT_EQ(NLX_NewPointee(range), 0);
    EXPECT_NE(range.get(), first);
    EXPECT_FLOAT_EQ(range->Max, 0);
    // Three null pointers, so the helper also has to cope with entries that own nothing. It
    // empties the vector but keeps the reserved storage.
    std::vector<std::unique_ptr<NLX_OnvifIntRange>> items(3);
    items.reserve(8);
    NLX_DeleteVectorItems(items);
    EXPECT_TRUE(items.empty());
    EXPECT_GE(items.capacity(), 8u);
}

}  // namespace
