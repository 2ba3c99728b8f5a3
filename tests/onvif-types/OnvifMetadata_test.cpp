/*
 * Checks how metadata configuration, event filter, item list and analytics types move between
 * ONVIF schema XML and C++ members. Documents built with Doc go through ReadOnvif into an object,
 * and the tests then look at members or at the exact string WriteOnvif returns. A read gives 0 on
 * success and NLX_STATUS_FILE_INVALID_FORMAT when the content is refused. Two tests also read the
 * written text into a second object, so reader and writer must agree with each other and not just
 * with the expected literals.
 */
#include "onvif-types/OnvifMetadata.h"

#include <gtest/gtest.h>

#include "onvif-types/OnvifTestUtil.h"
#include "support/LogCapture.h"

namespace {

using nlx_test::ReadOnvif;
using nlx_test::WriteOnvif;

// Namespace attribute as the writer puts it on the root, where the schema is the default namespace
// and elements carry no prefix. The leading space lets it follow the element name directly.
const std::string kNs = " xmlns=\"http://www.onvif.org/ver10/schema\"";

// Wraps body in a root with the tt prefix bound to the schema, so schema elements in body must be
// written with tt: themselves. The attributes string is pasted straight after the namespace and
// therefore has to begin with a space. Nothing is escaped.
std::string Doc(const std::string& name, const std::string& attributes, const std::string& body) {
    return "<tt:" + name + " xmlns:tt=\"http://www.onvif.org/ver10/schema\"" + attributes + ">" +
           body + "</tt:" + name + ">";
}

// Adds nothing of its own; the inherited log member is what a test tells about errors it provokes
// on purpose.
class OnvifMetadataTest : public nlx_test::LogTest {};

TEST_F(OnvifMetadataTest, ConfigurationFlagsStartSet) {
    NLX_OnvifMetadataConfiguration c;
    // Optional members have a Present flag that is set in a new object, so CompressionType,
    // GeoLocation and Analytics are written although nobody assigned them.
    EXPECT_EQ(WriteOnvif(c), "<MetadataConfiguration" + kNs +
                                 " token=\"\" CompressionType=\"\" GeoLocation=\"false\"><Name>"
                                 "</Name><UseCount>0</UseCount><Analytics>false</Analytics>"
                                 "<SessionTimeout>PT0S</SessionTimeout></MetadataConfiguration>");
    // Reading sets the flags from the document. With just a token given, the three optional
    // members vanish from the output, while Name, UseCount and SessionTimeout are written
    // regardless.
    ASSERT_EQ(ReadOnvif(c, Doc("MetadataConfiguration", " token=\"M\"", "")), 0);
    EXPECT_EQ(WriteOnvif(c), "<MetadataConfiguration" + kNs +
                                 " token=\"M\"><Name></Name><UseCount>0</UseCount>"
                                 "<SessionTimeout>PT0S</SessionTimeout></MetadataConfiguration>");
    // The same object is read again on each round, so the false of the second round has to
    // overwrite the true left by the first.
    for (const auto& [text, value] : {std::pair{"true", true}, std::pair{"false", false}}) {
        ASSERT_EQ(ReadOnvif(c, Doc("MetadataConfiguration",
                                   std::string(" GeoLocation=\"") + text + "\"", "")),
                  0);
        EXPECT_EQ(c.GeoLocation && c.GeoLocationPresent, value) << text;
    }
    NLX_OnvifPTZStatusFilterOptions filter;
    ASSERT_EQ(ReadOnvif(filter, Doc("PTZStatusFilterOptions", "",
                                    "<tt:PanTiltStatusSupported>true</tt:PanTiltStatusSupported>"
                                    "<tt:ZoomStatusSupported>false</tt:ZoomStatusSupported>")),
              0);
    // A value that was read as false is still written; it is presence that decides, not the value.
    EXPECT_EQ(WriteOnvif(filter), "<PTZStatusFilterOptions" + kNs +
                                      "><PanTiltStatusSupported>true</PanTiltStatusSupported>"
                                      "<ZoomStatusSupported>false</ZoomStatusSupported>"
                                      "</PTZStatusFilterOptions>");
}

TEST_F(OnvifMetadataTest, EventFilterKeepsItsExpressions) {
    NLX_OnvifMetadataConfiguration c;
    // Mixes three kinds of content: a topic expression from the WS-Notification namespace, a
    // policy holding both text and a child element, and a Vendor element that has to be skipped
    // without failing the read.
    const std::string events =
        "<tt:Events><tt:Filter><wsnt:TopicExpression xmlns:wsnt=\"http://docs.oasis-open.org/"
        "wsn/b-2\" xmlns:tns1=\"http://www.onvif.org/ver10/topics\" Dialect=\"http://www.onvif."
        "org/ver10/tev/topicExpression/ConcreteSet\">tns1:VideoAnalytics//.</wsnt:"
        "TopicExpression></tt:Filter><tt:SubscriptionPolicy>any<tt:Any/></tt:SubscriptionPolicy>"
        "<tt:Vendor/></tt:Events>";
    ASSERT_EQ(ReadOnvif(c, Doc("MetadataConfiguration", "", events)), 0);
    ASSERT_TRUE(c.Events && c.Events->Filter && c.Events->SubscriptionPolicy);
    ASSERT_EQ(c.Events->Filter->topicExpression.size(), 1u);
    EXPECT_EQ(c.Events->Filter->topicExpression[0]->text, L"tns1:VideoAnalytics//.");
    EXPECT_EQ(c.Events->SubscriptionPolicy->text, L"any");
    std::string written = WriteOnvif(c);
    NLX_OnvifMetadataConfiguration again;
    // The written filter has to be readable again with the same expression text, whatever prefixes
    // the writer chose.
    ASSERT_EQ(ReadOnvif(again, written), 0) << written;
    ASSERT_TRUE(again.Events && again.Events->Filter);
    EXPECT_EQ(again.Events->Filter->topicExpression[0]->text, L"tns1:VideoAnalytics//.");
    // The policy text was kept in memory as "any", but the writer emits an empty element for it.
    EXPECT_NE(written.find("<SubscriptionPolicy></SubscriptionPolicy>"), std::string::npos);
}

TEST_F(OnvifMetadataTest, ItemListsAreWrittenInTableOrder) {
    NLX_OnvifItemList items;
    // The element item stands between the two simple items on purpose. Members are kept in one
    // list per element name, so the order a, e, b comes out as a, b, e.
    ASSERT_EQ(ReadOnvif(items, Doc("ItemList", "",
                                   "<tt:SimpleItem Name=\"a\" Value=\"1\"/><tt:ElementItem Name="
                                   "\"e\">text<tt:Polygon><tt:Point x=\"1\"/></tt:Polygon>"
                                   "</tt:ElementItem><tt:SimpleItem Name=\"b\" Value=\"2\">"
                                   "</tt:SimpleItem>")),
              0);
    ASSERT_EQ(items.SimpleItem.size(), 2u);
    EXPECT_EQ(items.SimpleItem[1]->Value, L"2");
    EXPECT_EQ(items.ElementItem[0]->text, L"text");
    // The element item keeps its text when read, yet neither that text nor the polygon inside it
    // is written.
    EXPECT_EQ(WriteOnvif(items), "<ItemList" + kNs +
                                     "><SimpleItem Name=\"a\" Value=\"1\"></SimpleItem>"
                                     "<SimpleItem Name=\"b\" Value=\"2\"></SimpleItem>"
                                     "<ElementItem Name=\"e\"></ElementItem></ItemList>");
    // Has to come before the read that is meant to fail, since that read logs an error.
    log.ExpectErrors();
    NLX_OnvifItemListSimpleItem simple;
    // A simple item refuses a child element, unlike the element item above, which skips the one it
    // gets.
    EXPECT_EQ(ReadOnvif(simple, Doc("ItemListSimpleItem", " Name=\"a\"", "<tt:x/>")),
              NLX_STATUS_FILE_INVALID_FORMAT);
}

TEST_F(OnvifMetadataTest, ConfigTypeIsAQName) {
    NLX_OnvifVideoAnalyticsConfiguration analytics;
    // The vnd prefix is declared on the same tag as Type, but after it. The value can therefore be
    // resolved only once the whole start tag is known.
    ASSERT_EQ(
        ReadOnvif(analytics,
                  Doc("VideoAnalyticsConfiguration", " token=\"VA\"",
                      "<tt:Name>va</tt:Name><tt:UseCount>1</tt:UseCount>"
                      "<tt:AnalyticsEngineConfiguration><tt:AnalyticsModule Name=\"Cell\" "
                      "Type=\"vnd:CellMotionEngine\" xmlns:vnd=\"urn:vendor:analytics\">"
                      "<tt:Parameters><tt:SimpleItem Name=\"Sensitivity\" Value=\"50\"/>"
                      "</tt:Parameters></tt:AnalyticsModule></tt:AnalyticsEngineConfiguration>"
                      "<tt:RuleEngineConfiguration/>")),
        0);
    // An empty RuleEngineConfiguration element still creates its object, which the last check of
    // this test relies on.
    ASSERT_TRUE(analytics.AnalyticsEngineConfiguration && analytics.RuleEngineConfiguration);
    const auto& modules = analytics.AnalyticsEngineConfiguration->AnalyticsModule;
    ASSERT_EQ(modules.size(), 1u);
    // Equals compares local name and namespace, so the prefix used in the document plays no part.
    EXPECT_TRUE(modules[0]->Type.Equals(L"CellMotionEngine", L"urn:vendor:analytics"));
    std::string written = WriteOnvif(analytics);
    EXPECT_EQ(written.find("vnd:"), std::string::npos) << "the writer's own prefix";
    NLX_OnvifVideoAnalyticsConfiguration again;
    ASSERT_EQ(ReadOnvif(again, written), 0) << written;
    // Since the prefix has changed, this proves that the writer also declared the new one for the
    // right namespace.
    EXPECT_TRUE(again.AnalyticsEngineConfiguration->AnalyticsModule[0]->Type.Equals(
        L"CellMotionEngine", L"urn:vendor:analytics"));
    NLX_OnvifConfig plain;
    // Here kNs is part of the input: the default namespace it declares applies to the root element
    // and to the unprefixed Type value alike.
    ASSERT_EQ(ReadOnvif(plain, "<Config Name=\"m\" Type=\"LineDetector\"" + kNs + "/>"), 0);
    EXPECT_TRUE(plain.Type.Equals(L"LineDetector", NLX_NAMESPACE_ONVIF_SCHEMA))
        << "a Type without prefix is in the default namespace";
    EXPECT_NE(written.find("<RuleEngineConfiguration></RuleEngineConfiguration>"),
              std::string::npos)
        << "no Rule element for no rules";
}

}  // namespace
