/*
 * Exercises the panel manager on a real, shown frame: creating panes up to the limit of the id
 * range, docking, cycling, activating components, and writing and reading the layout as XML. The
 * fixture calls Init with the frame and then AttachModel, and destroys the panes while the frame
 * still exists. Tests create panes through the manager and check the result both there and in the
 * frame, since the two must agree.
 */
#include "quendrel/uiframework/PanelManager.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <string>

#include "ComponentStandIns.h"
#include "PanelTest.h"
#include "platform/ui/Frame.h"
#include "quendrel/uiframework/BasePane.h"
#include "quendrel/uiframework/DockState.h"
#include "xml/TokenTables.h"
#include "xml/XmlReader.h"
#include "xml/XmlTestUtil.h"
#include "xml/XmlWriter.h"

namespace {

class PanelManagerTest : public nlx_test::PanelTest {
  protected:
    PanelManagerTest() {
        frame.setCentralWidget(new QWidget);
        frame.resize(700, 500);
        frame.show();
        frame.activateWindow();
        // Cycling works from the focus, so the frame has to be the active window before any test
        // starts.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&frame));
        EXPECT_EQ(panels.Init(&frame, NLX_PANEL_FIRST_ID, NLX_PANEL_LAST_ID), NLX_STATUS_OK);
        panels.AttachModel(model.get(), &controller);
    }
    ~PanelManagerTest() override { panels.DestroyAllPanels(); }

    NLX_BasePane* Create(int32_t dockBar = ui::kDockSiteLeft) {
        NLX_BasePane* pane = nullptr;
        EXPECT_EQ(panels.CreatePanel(pane, dockBar, true), NLX_STATUS_OK);
        return pane;
    }
    // The pointer starts as null, so null comes back when no pane is active.
    NLX_BasePane* Active() {
        NLX_BasePane* pane = nullptr;
        panels.GetActivePanel(pane);
        return pane;
    }
    std::string Write() {
        std::string document;
        NLX_XmlWriter writer;
        EXPECT_EQ(writer.Open(&document, NLX_XML_FORM_INTERNAL_10, L""), NLX_STATUS_OK);
        EXPECT_EQ(panels.Write(writer), NLX_STATUS_OK);
        EXPECT_EQ(writer.Close(), NLX_STATUS_OK);
        // The finished text goes through xmllint, so every document a test writes must also be
        // well formed for an outside parser.
        EXPECT_EQ(nlx_test::RunProgram({"xmllint", "--noout", "-"}, nullptr, document), 0)
            << document;
        return document;
    }
    NLX_Status Read(const std::string& element) {
        const std::string document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + element;
        NLX_XmlReader reader;
        NLX_Status status = reader.Open(document, NLX_XML_FORM_NONE);
        NLX_TokenPanelManager start;
        if (status == NLX_STATUS_OK)
            status = start.ReadNext(reader);
        if (status == NLX_STATUS_OK)
            status = panels.Read(reader);
        return status;
    }

    nlx_test::StandInRegistry standIns;
    // Members are destroyed in reverse order, so the manager goes before the frame it was given.
    ui::Frame frame;
    NLX_PanelManager panels;
};

TEST_F(PanelManagerTest, OnePaneForEveryIdOfTheRange) {
    EXPECT_EQ(panels.GetCapacity(), 32);
    for (int i = 0; i < 32; ++i) ASSERT_NE(Create(0), nullptr) << i;
    // Ids follow the index, so the pane at 31 has the last id of the range. One more pane is
    // refused and the output pointer stays null.
    EXPECT_EQ(panels.GetAt(31)->Id(), NLX_PANEL_FIRST_ID + 31);
    log.ExpectErrors();
    NLX_BasePane* pane = nullptr;
    EXPECT_EQ(panels.CreatePanel(pane, 0, true), NLX_STATUS_INVALID_CALL);
    EXPECT_EQ(pane, nullptr);
    EXPECT_EQ(panels.GetCount(), 32u);
    EXPECT_EQ(panels.Init(&frame, 1, 2), NLX_STATUS_INVALID_CALL);

    NLX_PanelManager empty;
    // A range whose last id is below its first is rejected, and the manager keeps a capacity of 0.
    EXPECT_EQ(empty.Init(&frame, 10, 9), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(empty.GetCapacity(), 0);
}

TEST_F(PanelManagerTest, DockedFloatingAndDeletedPanes) {
    NLX_BasePane* first = Create();
    NLX_BasePane* second = Create(NLX_DOCKBAR_FLOAT);
    NLX_BasePane* third = Create(ui::kDockSiteBottom);
    EXPECT_EQ(frame.dockWidgetArea(first), Qt::LeftDockWidgetArea);
    EXPECT_EQ(frame.dockWidgetArea(third), Qt::BottomDockWidgetArea);
    EXPECT_TRUE(second->isFloating());
    // A floating pane opens 100 pixels left of and above the frame's centre: a centre of (400,
    // 300) gives (300, 200).
    EXPECT_EQ(second->geometry().topLeft(), frame.frameGeometry().center() - QPoint(100, 100));
    EXPECT_FALSE(first->Host().GetUniqueId().empty());
    EXPECT_NE(first->Host().GetUniqueId(), third->Host().GetUniqueId());

    ASSERT_EQ(panels.DeletePanel(second), NLX_STATUS_OK);
    // Ids stay without gaps. The third pane drops from first + 2 to first + 1, and the captured
    // dock model must show the new id too.
    EXPECT_EQ(third->Id(), NLX_PANEL_FIRST_ID + 1);
    EXPECT_EQ(frame.Panes(), (std::vector<ui::DockPane*>{first, third}));
    const ui::DockModel model = ui::CaptureDockModel(frame);
    EXPECT_EQ(model.Find(ui::kDockSiteBottom)->bars,
              (std::vector<int32_t>{NLX_PANEL_FIRST_ID + 1}));
    log.ExpectErrors();
    EXPECT_EQ(panels.DeletePanel(second), NLX_STATUS_INVALID_PARAMETER);
}

TEST_F(PanelManagerTest, PanesThatGoWithTheirFrame) {
    auto other = std::make_unique<ui::Frame>();
    NLX_PanelManager manager;
    ASSERT_EQ(manager.Init(other.get(), NLX_PANEL_FIRST_ID, NLX_PANEL_LAST_ID), NLX_STATUS_OK);
    NLX_BasePane* pane = nullptr;
    ASSERT_EQ(manager.CreatePanel(pane, ui::kDockSiteLeft, true), NLX_STATUS_OK);
    ASSERT_EQ(manager.CreatePanel(pane, NLX_DOCKBAR_FLOAT, true), NLX_STATUS_OK);
    // Destroying the frame takes the docked and the floating pane with it, and the manager must
    // forget both instead of keeping dead pointers.
    other.reset();
    EXPECT_EQ(manager.GetCount(), 0u);
    EXPECT_EQ(manager.CreatePanel(pane, ui::kDockSiteLeft, false), NLX_STATUS_OK);
}

TEST_F(PanelManagerTest, CyclingAndTransientPanes) {
    NLX_BasePane* first = Create();
    NLX_BasePane* hidden = Create();
    NLX_BasePane* last = Create();
    hidden->hide();
    ASSERT_EQ(panels.SetTransient(last, true), NLX_STATUS_OK);
    EXPECT_TRUE(last->Host().IsLocked());

    log.ExpectErrors();
    ASSERT_EQ(panels.CyclePanels(false, true), NLX_STATUS_OK);  // none has the focus
    EXPECT_EQ(Active(), first);
    // The hidden pane is passed over. From the last visible pane the same call then fails and
    // leaves the active one alone, while with true as first argument cycling goes round to the
    // first.
    ASSERT_EQ(panels.CyclePanels(false, true), NLX_STATUS_OK);
    EXPECT_EQ(Active(), last);
    EXPECT_EQ(panels.CyclePanels(false, true), NLX_STATUS_OPERATION_FAILED);
    EXPECT_EQ(Active(), last);
    ASSERT_EQ(panels.CyclePanels(true, true), NLX_STATUS_OK);
    EXPECT_EQ(Active(), first);
    ASSERT_EQ(panels.CyclePanels(true, false), NLX_STATUS_OK);
    EXPECT_EQ(Active(), last);

    NLX_BasePane* pane = nullptr;
    // Starting from null is not an error: the status is OK and the pane stays null.
    EXPECT_EQ(panels.NextVisiblePanel(pane, true, true), NLX_STATUS_OK);
    EXPECT_EQ(pane, nullptr);
    // Alone among the visible panes: back at the start.
    first->hide();
    pane = last;
    EXPECT_EQ(panels.NextVisiblePanel(pane, true, true), NLX_STATUS_OK);
    EXPECT_EQ(pane, last);

    // The hidden pane is written, the transient one is not.
    const std::string document = Write();
    const size_t firstPanel = document.find("<panel>");
    // With two panes written, the second match is also the last; a third would make the positions
    // differ.
    EXPECT_EQ(document.find("<panel>", firstPanel + 1), document.rfind("<panel>")) << document;
    EXPECT_EQ(document.find(nlx_test::Narrow(last->Host().GetUniqueId())), std::string::npos);
}

TEST_F(PanelManagerTest, ActivatingAComponent) {
    log.ExpectErrors();
    // With no panes at all the status differs from the NOT_FOUND given below for an unknown
    // component, an unknown pane or a hidden one.
    EXPECT_EQ(panels.ActivateComponent(L"{x}", L"Dialog_Log"), NLX_STATUS_OPERATION_FAILED);
    NLX_BasePane* pane = Create();
    ASSERT_EQ(pane->Host().AddComponent(L"Dialog_Log", 0, 0, 100, 100, NLX_COMPONENT_EXPANDED),
              NLX_STATUS_OK);
    const std::wstring id = pane->Host().GetUniqueId();
    EXPECT_EQ(panels.ActivateComponent(id, L"Dialog_Tour"), NLX_STATUS_NOT_FOUND);
    EXPECT_EQ(panels.ActivateComponent(L"{other}", L"Dialog_Log"), NLX_STATUS_NOT_FOUND);
    EXPECT_EQ(panels.ActivateComponent(id, L"Dialog_Log"), NLX_STATUS_OK);
    pane->hide();
    EXPECT_EQ(panels.ActivateComponent(id, L"Dialog_Log"), NLX_STATUS_NOT_FOUND);
}

TEST_F(PanelManagerTest, ReadNamesUntitledPanesAndAttachesThem) {
    ASSERT_EQ(Read("<panelmanager><panel><componenthost><name>Tools</name><components>"
                   "<component><id>Dialog_Log</id><column>0</column><row>0</row></component>"
                   "</components></componenthost></panel><panel><componenthost><components/>"
                   "</componenthost></panel></panelmanager>"),
              NLX_STATUS_OK);
    ASSERT_EQ(panels.GetCount(), 2u);
    EXPECT_EQ(panels.GetAt(0)->GetName(), L"Tools");
    // An untitled pane is named after its position, 2 here. The ampersand marks the menu mnemonic
    // and is left out of the window title.
    EXPECT_EQ(panels.GetAt(1)->GetName(), L"Panel &2");
    EXPECT_EQ(panels.GetAt(1)->windowTitle(), QStringLiteral("Panel 2"));
    EXPECT_TRUE(panels.GetAt(0)->isHidden());
    EXPECT_EQ(frame.dockWidgetArea(panels.GetAt(0)), Qt::TopDockWidgetArea);
    // This local hides the fixture's log, which is why this->log is used further down.
    auto* log = dynamic_cast<NLX_ComponentModelViewDialog*>(
        panels.GetAt(0)->Host().GetCurrentHost()->FindComponent(L"Dialog_Log"));
    ASSERT_NE(log, nullptr);
    EXPECT_EQ(log->GetPanel()->GetModel(), model.get());

    this->log.ExpectErrors();
    // The unknown element comes after a valid panel, yet nothing remains: a failed read leaves
    // neither that panel nor the two from the earlier read.
    EXPECT_EQ(Read("<panelmanager><panel/><other/></panelmanager>"),
              NLX_STATUS_FILE_INVALID_FORMAT);
    EXPECT_EQ(panels.GetCount(), 0u);
    EXPECT_TRUE(frame.Panes().empty());
}

}  // namespace
