// The rule for the configuration tree across threads: a protocol reader fills
// the tree on its link thread while a dialog edits it on the user-interface
// thread. Both hold the configuration lock (the root's) for each change, and
// the dialog keeps its pointers to the groups between changes.

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "FilledProperties.h"
#include "GroupTestUtil.h"
#include "deviceprops/DevicePropertiesBehavior.h"
#include "support/LogCapture.h"

namespace {

class TreeThreadsTest : public nlx_test::LogTest {};

TEST_F(TreeThreadsTest, ReaderFillsWhileADialogEdits) {
    NLX_DeviceProperties props;
    nlx_test::FillGroups(props);
    const std::string file = nlx_test::WriteGroup(props);

    // what a dialog holds while it is open
    NLX_DevicePropertiesPtz* ptz = props.GetPtz();
    NLX_DevicePropertiesBehavior* behavior = props.GetBehavior();
    NLX_DevicePropertiesAccessControl* access = props.GetAccessControl();

    constexpr int kRounds = 150;
    std::thread reader([&] {
        for (int i = 0; i < kRounds; ++i)
            EXPECT_EQ(nlx_test::ReadGroup<NLX_TokenProperties>(props, file), 0);
    });
    for (int i = 0; i < kRounds; ++i) {
        NLX_LockObject hold(props.GetLock());
        // list items are found again under the lock; the groups are stable
        ASSERT_NE(ptz->GetItem(0), nullptr);
        ptz->GetItem(0)->SetDefaultPanSpeed(static_cast<uint32_t>(i));
        behavior->SetPeriodicPtzInitEnabled(i % 2 == 0);
        access->SetExtAuthTimeout(static_cast<uint32_t>(i));
        EXPECT_TRUE(props.IsModified(true));
    }
    reader.join();

    EXPECT_EQ(props.GetPtz(), ptz);
    EXPECT_EQ(props.GetBehavior(), behavior);
    EXPECT_EQ(props.GetAccessControl(), access);
    EXPECT_EQ(ptz->GetCount(), 1u);
}

}  // namespace
