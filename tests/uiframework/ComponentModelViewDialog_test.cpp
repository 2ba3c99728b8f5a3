#include "quendrel/uiframework/ComponentModelViewDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "ComponentStandIns.h"
#include "PanelTest.h"
#include "platform/ui/Window.h"

namespace {

using nlx_test::StandInPanel;

class ComponentTest : public nlx_test::PanelTest {
  protected:
    // A Qt child widget counts as visible only while its ancestors are, so the window is shown
    // before any test asks a panel about its visibility.
    ComponentTest() {
        window.resize(400, 300);
        window.show();
    }

    // The values differ from one another so that a mix-up would show: control id 3, column 1, row
    // 2, width 50 percent, height 100 percent.
    NLX_ComponentDescriptor Descriptor(const std::wstring& name, int32_t titleId) {
        return {&window, 3, name, titleId, 1, 2, 50, 100};
    }
    // Gives null for an unregistered name, so callers assert on the result before using it. A
    // failed create is reported with EXPECT because ASSERT cannot be used in a function that
    // returns a value.
    std::unique_ptr<NLX_Component> Make(const std::wstring& name) {
        const NLX_ComponentFactoryEntry* entry = NLX_FindComponentEntry(name);
        std::unique_ptr<NLX_Component> component;
        if (entry == nullptr)
            return component;
        EXPECT_EQ(entry->create(Descriptor(name, entry->titleStringId), component), NLX_STATUS_OK);
        return component;
    }
    // The first cast takes for granted that the component wraps a dialog. The second gives null
    // when there is no panel or it is of another type.
    static StandInPanel* PanelOf(NLX_Component& component) {
        return dynamic_cast<StandInPanel*>(
            static_cast<NLX_ComponentModelViewDialog&>(component).GetPanel());
    }

    // Declared before window, so it is destroyed after it: the registry is put back once the
    // window has gone.
    nlx_test::StandInRegistry standIns;
    ui::Window window{&host};
};

TEST_F(ComponentTest, RegistryIsInKeyOrderAndKeepsTheFirstEntry) {
    std::vector<std::wstring> keys;
    for (const auto& [key, entry] : NLX_GetComponentFactoryMap()) keys.push_back(key);
    // Fatal on failure, because the fixed indexes up to 16 below would otherwise read past the
    // end.
    ASSERT_GE(keys.size(), 17u);
    EXPECT_EQ(keys.front(), L"Dialog_Advanced");
    EXPECT_EQ(keys[1], L"Dialog_BurnInPresets");
    // Registered first but eighth by name, which shows that the order is that of the keys.
    EXPECT_EQ(keys[7], L"Dialog_Log");
    EXPECT_EQ(keys[16], L"Dialog_VideoSources");

    // A second entry under a taken name is ignored: title 129, the flag 0 and the factory of the
    // first one must survive. The local log below hides the fixture's member of that name.
    NLX_RegisterComponent({L"Dialog_Log", 999, 1, nullptr});
    const NLX_ComponentFactoryEntry* log = NLX_FindComponentEntry(L"Dialog_Log");
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log->titleStringId, 129);
    EXPECT_EQ(log->developerOnly, 0);
    EXPECT_NE(log->create, nullptr);
    // Exact names only.
    EXPECT_EQ(NLX_FindComponentEntry(L"dialog_log"), nullptr);
    EXPECT_EQ(NLX_FindComponentEntry(L"Dialog_Diagnostics")->developerOnly, 1);
}

TEST_F(ComponentTest, CreateMakesAHiddenChildOfTheHost) {
    auto component = Make(L"Dialog_Log");
    ASSERT_TRUE(component);
    StandInPanel* panel = PanelOf(*component);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(component->GetName(), L"Dialog_Log");
    EXPECT_EQ(component->GetCaption(), L"Device Log");
    EXPECT_EQ(panel->windowTitle(), QString("Device Log"));
    EXPECT_EQ(panel->parentWidget(), &window);
    EXPECT_EQ(window.GetControl(3), panel);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(component->GetColumn(), 1);
    EXPECT_EQ(component->GetRow(), 2);
    EXPECT_EQ(component->GetWidthPercent(), 50);
    EXPECT_EQ(component->GetHeightPercent(), 100);
    EXPECT_EQ(component->GetState(), NLX_COMPONENT_CONTRACTED);

    component->Show(true);
    EXPECT_TRUE(panel->isVisible());
    // The panel starts this at -1, so 1 proves that it was told about becoming visible, and not
    // just shown.
    EXPECT_EQ(panel->lastVisible, 1);
    component->Move(5, 6, 200, 100);
    EXPECT_EQ(panel->geometry(), QRect(5, 6, 200, 100));
    EXPECT_EQ(component->GetCurrentSize(), QSize(200, 100));
    EXPECT_EQ(component->GetMaximumSize(10, 10), QSize(INT_MAX, INT_MAX));
    EXPECT_EQ(component->SetState(NLX_COMPONENT_EXPANDED), NLX_COMPONENT_EXPANDED);
    EXPECT_TRUE(panel->isVisible());
}

TEST_F(ComponentTest, MissingTitleGivesAnEmptyCaption) {
    std::unique_ptr<NLX_Component> component;
    // Calls the factory template directly, as this name is not registered. A title id without a
    // string is no error: creation succeeds and the caption is left empty.
    ASSERT_EQ(NLX_CreateComponentOf<StandInPanel>(Descriptor(L"Dialog_Untitled", 99999), component),
              NLX_STATUS_OK);
    EXPECT_TRUE(component->GetCaption().empty());
}

TEST_F(ComponentTest, SecondCreateFailsAndKeepsThePanel) {
    auto component = Make(L"Dialog_Video");
    ASSERT_TRUE(component);
    StandInPanel* first = PanelOf(*component);
    log.ExpectErrors();
    // The refused call must change nothing, neither the panel nor the name, although the
    // descriptor carries a different one.
    EXPECT_EQ(component->Create(Descriptor(L"Dialog_Other", 129)), NLX_STATUS_INVALID_CALL);
    EXPECT_EQ(PanelOf(*component), first);
    EXPECT_EQ(component->GetName(), L"Dialog_Video");
}

TEST_F(ComponentTest, CommandsReachThePanelUntilItIsDestroyed) {
    auto component = Make(L"Dialog_Status");
    ASSERT_TRUE(component);
    StandInPanel* panel = PanelOf(*component);
    EXPECT_TRUE(component->OnCmdMsg(nlx_test::kStandInCommand, nullptr));
    EXPECT_EQ(panel->commands, 1);
    component->AttachModel(model.get(), nullptr);
    EXPECT_EQ(panel->GetModel(), model.get());

    EXPECT_EQ(component->Destroy(), NLX_STATUS_OK);
    EXPECT_EQ(window.GetControl(3), nullptr);
    // With the panel gone a command is reported as not handled, attaching a model does nothing
    // harmful, and the size is 0 by 0. The panel pointer must not be used from here on.
    EXPECT_FALSE(component->OnCmdMsg(nlx_test::kStandInCommand, nullptr));
    component->AttachModel(model.get(), nullptr);
    EXPECT_EQ(component->GetCurrentSize(), QSize(0, 0));
    EXPECT_FALSE(component->HasFocus());
}

TEST_F(ComponentTest, FocusAndWindowsOfThePanel) {
    auto component = Make(L"Dialog_Tour");
    ASSERT_TRUE(component);
    StandInPanel* panel = PanelOf(*component);
    component->Show(true);
    QApplication::setActiveWindow(&host);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    // Takes the focus first, so that HasFocus is seen to be false before it turns true. Focus
    // needs an active window and arrives through events, hence the waiting.
    QPushButton outside(&host);
    outside.show();
    outside.setFocus();
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return QApplication::focusWidget() == &outside; }));
    EXPECT_FALSE(component->HasFocus());
    EXPECT_EQ(component->FocusFirstControl(), NLX_STATUS_OK);
    EXPECT_TRUE(nlx_test::PumpUntil([&] { return component->HasFocus(); }));

    std::unique_ptr<NLX_ComponentWindowIterator> iterator;
    ASSERT_EQ(component->CreateWindowIterator(iterator), NLX_STATUS_OK);
    QWidget* at = nullptr;
    // The walk begins at the panel itself, steps down to its one button, and ends there because
    // the button has no children.
    ASSERT_EQ(iterator->First(at), NLX_STATUS_OK);
    EXPECT_EQ(at, panel);
    ASSERT_EQ(iterator->Child(at), NLX_STATUS_OK);
    EXPECT_EQ(at, panel->GetControl(nlx_test::kStandInButton));
    EXPECT_EQ(iterator->Child(at), NLX_STATUS_NO_MORE_ITEMS);
}

TEST_F(ComponentTest, HostWindowGoingFirstLeavesTheComponentSafe) {
    auto component = Make(L"Dialog_Lens");
    ASSERT_TRUE(component);
    {
        ui::Window doomed(&host);
        NLX_ComponentDescriptor descriptor = Descriptor(L"Dialog_Lens", 139);
        descriptor.parent = &doomed;
        // Replaces the component made above with one whose parent is the inner window. That window
        // is destroyed at the end of the block and takes the panel with it, while the component
        // lives on.
        component = std::make_unique<NLX_ComponentModelViewDialogT<StandInPanel>>();
        ASSERT_EQ(component->Create(descriptor), NLX_STATUS_OK);
    }
    EXPECT_EQ(component->GetCurrentSize(), QSize(0, 0));
    EXPECT_FALSE(component->OnCmdMsg(nlx_test::kStandInCommand, nullptr));
}

}  // namespace
