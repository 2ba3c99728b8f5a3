/*
 * Pins down the rules that property groups share: the modified flag, default ids and names,
 * lookups in a list, copying, and strict XML reading. TestPtzConfig serves as the item and TestPtz
 * as the list that owns such items. Items without an id or name get defaults when they are added
 * or read, and those defaults depend on what the list holds at that moment. WriteGroup changes
 * state as well as giving text, since a successful write clears the flag.
 */
#include "deviceprops/DevicePropertiesBase.h"

#include <gtest/gtest.h>

#include "GroupTestUtil.h"
#include "support/LogCapture.h"

namespace {

using nlx_test::ReadGroup;
using nlx_test::TestPtz;
using nlx_test::TestPtzConfig;
using nlx_test::WriteGroup;

class DevicePropertiesBaseTest : public nlx_test::LogTest {};

// Calls a setter only for a text that is not empty, so the other fields stay unset and the list
// can fill them with defaults.
std::unique_ptr<TestPtzConfig> Config(const std::wstring& id, const std::wstring& name = L"") {
    auto config = std::make_unique<TestPtzConfig>();
    if (!id.empty())
        config->SetId(id);
    if (!name.empty())
        config->SetName(name);
    return config;
}

TEST_F(DevicePropertiesBaseTest, ModifiedFlagRules) {
    TestPtzConfig config;
    EXPECT_FALSE(config.IsModified(true));
    EXPECT_EQ(config.GetCameraType(), 6u);
    // MergeModified combines its argument with the flag and returns the result: false merged into
    // a clear flag stays false.
    EXPECT_FALSE(config.MergeModified(false));
    config.SetName(L"a");
    EXPECT_TRUE(config.MergeModified(false));  // never clears
    EXPECT_TRUE(config.IsModified(false));
    WriteGroup(config);
    EXPECT_FALSE(config.IsModified(false));  // a successful write clears it

    // a list answers for its items only when asked recursively
    TestPtz list;
    list.AddItem(Config(L"x"));
    EXPECT_TRUE(list.IsModified(false));  // an insertion marks the list
    // Clears only the list's own flag. The item was marked when Config set its id, and it stays
    // marked.
    list.SetModified(false);
    EXPECT_TRUE(list.GetItem(0)->IsModified(false));
    EXPECT_FALSE(list.IsModified(false));
    EXPECT_TRUE(list.IsModified(true));
}

TEST_F(DevicePropertiesBaseTest, DefaultIdsNamesAndDisplayNames) {
    TestPtzConfig config;
    config.AssignDefaultIdAndName(0);
    EXPECT_EQ(config.GetId(), L"PtzConfiguration_0");
    EXPECT_EQ(config.GetName(), L"PTZ Configuration 1");
    EXPECT_FALSE(config.IsModified(false));
    config.AssignDefaultIdAndName(5);  // fills only empty fields
    EXPECT_EQ(config.GetId(), L"PtzConfiguration_0");

    TestPtz list;
    list.AddItem(Config(L"PtzConfiguration_0"));
    list.AddItem(Config(L"PtzConfiguration_2"));
    list.AddItem(Config(L"PtzConfiguration_1x"));
    // Indexes 0 and 2 are taken. The id ending in 1x does not count as index 1, because the whole
    // rest after the prefix has to be a number, so 1 is the lowest free index.
    EXPECT_EQ(list.NextFreeIndex(), 1u);
    list.AddItem(Config(L"PtzConfiguration_3"));
    list.GetItem(3)->SetName(L"");  // AddItem gave it a default name

    std::wstring text;
    // Without a name, the display text is built from the kind of item and its id.
    list.GetItem(3)->GetDisplayName(text);
    EXPECT_EQ(text, L"<No Name> - PTZ Configuration - ID <PtzConfiguration_3>");
    list.GetDisplayNameById(text, L"nope");
    EXPECT_EQ(text, L"<Not Found> - ID <nope>");
    list.GetItem(0)->SetName(L"Left");
    list.GetDisplayNameById(text, L"PtzConfiguration_0");
    EXPECT_EQ(text, L"Left");
    EXPECT_EQ(list.GetItem(4), nullptr);
    EXPECT_EQ(list.FindById(L"ptzconfiguration_0"), nullptr);  // case-sensitive

    // the profile and encoder prefixes are not the other way round
    EXPECT_STREQ(NLX_DefaultPrefixesForElement(L"profile").idPrefix, L"VideoStream");
    EXPECT_STREQ(NLX_DefaultPrefixesForElement(L"encoder").namePrefix, L"Video Encoder");
    // An unknown element gives null prefixes, so a caller has to test them before use.
    EXPECT_EQ(NLX_DefaultPrefixesForElement(L"nothing").idPrefix, nullptr);
}

TEST_F(DevicePropertiesBaseTest, ListReadGivesDefaultsAfterEachItem) {
    TestPtz list;
    ASSERT_EQ(
        ReadGroup<NLX_TokenPtz>(list,
                                "<ptz id=\"P\"><ptzconfiguration><defpanspeed>4</defpanspeed>"
                                "</ptzconfiguration><ptzconfiguration id=\"PtzConfiguration_0\"/>"
                                "<!-- note --></ptz>"),
        0);
    ASSERT_EQ(list.GetCount(), 2u);
    EXPECT_EQ(list.GetId(), L"P");
    EXPECT_EQ(list.GetName(), L"");
    // The first item gets its default id as soon as it has been read, when the second one is not
    // yet known. The second then brings the same id from the file, and the duplicate is kept.
    EXPECT_EQ(list.GetItem(0)->GetId(), L"PtzConfiguration_0");
    EXPECT_EQ(list.GetItem(0)->GetName(), L"PTZ Configuration 1");
    EXPECT_EQ(list.GetItem(0)->panSpeed, 4);
    EXPECT_EQ(list.GetItem(1)->GetId(), L"PtzConfiguration_0");
    // The number in a default name is the position plus one: index 1 gives 2, whatever the id
    // says.
    EXPECT_EQ(list.GetItem(1)->GetName(), L"PTZ Configuration 2");
    // Defaults that are filled in during a read do not mark the list or its items.
    EXPECT_FALSE(list.IsModified(true));
}

TEST_F(DevicePropertiesBaseTest, WriteAndReadBack) {
    TestPtz list;
    list.AddItem(Config(L""));
    list.AddItem(Config(L"mine", L"Mine"));
    list.GetItem(1)->panSpeed = -3;
    std::string out = WriteGroup(list);
    // The exact layout is part of the check: CRLF line ends, three spaces for each level, and the
    // defaults that AddItem gave to the first item.
    EXPECT_EQ(out,
              "<ptz>\r\n"
              "   <ptzconfiguration id=\"PtzConfiguration_0\" name=\"PTZ Configuration 1\">\r\n"
              "      <defpanspeed>0</defpanspeed>\r\n"
              "   </ptzconfiguration>\r\n"
              "   <ptzconfiguration id=\"mine\" name=\"Mine\">\r\n"
              "      <defpanspeed>-3</defpanspeed>\r\n"
              "   </ptzconfiguration>\r\n"
              "</ptz>\r\n");
    TestPtz copy;
    ASSERT_EQ(ReadGroup<NLX_TokenPtz>(copy, out), 0);
    EXPECT_EQ(WriteGroup(copy), out);

    // the copy constructor clones every item
    TestPtz cloned(list);
    // Changed after the copy was made, so a shared item would show 9 in the clone.
    list.GetItem(1)->panSpeed = 9;
    EXPECT_EQ(cloned.GetItem(1)->panSpeed, -3);
    // The list passes the type on to its items; the source list keeps 6.
    cloned.SetCameraType(10);
    EXPECT_EQ(cloned.GetItem(0)->GetCameraType(), 10u);
    EXPECT_EQ(cloned.GetItem(1)->GetCameraType(), 10u);
    EXPECT_EQ(list.GetItem(0)->GetCameraType(), 6u);
}

TEST_F(DevicePropertiesBaseTest, StrictReading) {
    log.ExpectErrors();
    struct Case {
        const char* text;
        NLX_Status status;
        size_t items;  // kept after the failure
    } cases[] = {
        {"<ptz><ptzconfiguration/><other/></ptz>", NLX_STATUS_FILE_INVALID_FORMAT, 1},
        {"<ptz><ptz></ptz></ptz>", NLX_STATUS_FILE_INVALID_FORMAT, 0},
        {"<ptz><ptzconfiguration><defpanspeed>1</defpanspeed><x/></ptzconfiguration></ptz>",
         NLX_STATUS_FILE_INVALID_FORMAT, 0},
        {"<ptz><ptzconfiguration><defpanspeed>1<a/></defpanspeed></ptzconfiguration></ptz>",
         NLX_STATUS_FILE_INVALID_FORMAT, 0},
        {"<ptz><ptzconfiguration>", NLX_STATUS_FILE_END_OF_FILE, 0},
    };
    // An item stays only if it was read to its end before the failure. In the first case one item
    // is complete when the unknown element turns up; in the others the failure comes before or
    // inside the first item.
    for (const Case& c : cases) {
        TestPtz list;
        // Setting the name marks the list. A successful read would clear that mark, so it shows
        // below that the failed one did not.
        list.SetName(L"kept");
        EXPECT_EQ(ReadGroup<NLX_TokenPtz>(list, c.text), c.status) << c.text;
        EXPECT_EQ(list.GetCount(), c.items) << c.text;
        EXPECT_TRUE(list.IsModified(false)) << c.text;  // a failed read leaves the flag
    }
}

}  // namespace
