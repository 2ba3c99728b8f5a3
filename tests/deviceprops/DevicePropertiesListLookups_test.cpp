// The index look-ups of the configuration lists: get or create, id at.

#include <gtest/gtest.h>

#include "deviceprops/DevicePropertiesMetadata.h"
#include "deviceprops/DevicePropertiesPtz.h"
#include "support/LogCapture.h"

namespace {

using ListLookupsTest = nlx_test::LogTest;

// An index past the end is not kept as a position: asking for 5 in an empty list appends one item,
// which lands at index 0. Asking for 0 then returns that same object, and asking for 1, which
// equals the count, appends the second.
TEST_F(ListLookupsTest, GetOrCreateAppendsForAnyIndexPastTheEnd) {
    NLX_DevicePropertiesPtz list;
    NLX_DevicePropertiesPtzConfig* first = nullptr;
    ASSERT_EQ(list.GetOrCreateItem(5, first), NLX_STATUS_OK);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(list.GetCount(), 1u);
    NLX_DevicePropertiesPtzConfig* again = nullptr;
    ASSERT_EQ(list.GetOrCreateItem(0, again), NLX_STATUS_OK);
    EXPECT_EQ(again, first);
    NLX_DevicePropertiesPtzConfig* second = nullptr;
    ASSERT_EQ(list.GetOrCreateItem(1, second), NLX_STATUS_OK);
    EXPECT_NE(second, first);
    // Each new item has its own default id.
    EXPECT_FALSE(list.GetIdAt(0).empty());
    EXPECT_NE(list.GetIdAt(0), list.GetIdAt(1));
    EXPECT_EQ(list.GetIdAt(1), second->GetId());
    // Looking up an id never creates an item; past the end it gives an empty string.
    EXPECT_EQ(list.GetIdAt(2), L"");
}

// Asking for index 0 of an empty list creates the item here too, and the id found by index is the
// item's own.
TEST_F(ListLookupsTest, MetadataListHasTheSameRule) {
    NLX_DevicePropertiesMetadata list;
    NLX_DevicePropertiesMetadataConfig* item = nullptr;
    ASSERT_EQ(list.GetOrCreateItem(0, item), NLX_STATUS_OK);
    EXPECT_EQ(list.GetIdAt(0), item->GetId());
}

}  // namespace
