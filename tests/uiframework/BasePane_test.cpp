#include "quendrel/uiframework/BasePane.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <memory>
#include <string>

#include "ComponentStandIns.h"
#include "PanelTest.h"
#include "PopupItemIds.h"
#include "platform/ui/Window.h"
#include "xml/TokenTables.h"
#include "xml/XmlReader.h"
#include "xml/XmlTestUtil.h"
#include "xml/XmlWriter.h"

namespace {

using nlx_test::StandInPanel;

// The pane's parent: counts the relayout requests that reach it.
class Frame : public ui::Window {
  public:
    using ui::Window::Window;
    int relayoutRequests = 0;

  protected:
    intptr_t OnAppMessage(uint32_t message, intptr_t, intptr_t) override {
        if (message == NLX_WM_COMPONENT_RELAYOUT)
            ++relayoutRequests;
        // The answer is 0 for the relayout request too, so a sender that gets another value got it
        // from a window below the frame.
        return 0;
    }
};

class BasePaneTest : public nlx_test::PanelTest {
  protected:
    BasePaneTest() {
        frame.resize(600, 400);
        frame.show();
        pane = std::make_unique<NLX_BasePane>(1, QStringLiteral("Pane"), &frame);
        pane->setGeometry(0, 0, 400, 300);
        pane->show();
        pane->AttachModel(model.get(), &controller);
    }
    // The pane is a child of the frame but owned by the pointer. It has to go before the frame,
    // which would otherwise delete its child and leave the pointer to delete it again.
    ~BasePaneTest() override { pane.reset(); }

    void Add(const std::wstring& name, int column, int row) {
        ASSERT_EQ(pane->Host().AddComponent(name, column, row, 100, 100, NLX_COMPONENT_EXPANDED),
                  NLX_STATUS_OK);
    }
    StandInPanel* PanelOf(const std::wstring& name) {
        auto* component = dynamic_cast<NLX_ComponentModelViewDialog*>(
            pane->Host().GetCurrentHost()->FindComponent(name));
        return component ? dynamic_cast<StandInPanel*>(component->GetPanel()) : nullptr;
    }
    // Each step runs only while the status is OK, so the first failure is what the caller gets.
    // The start tag is consumed here and must be a panel; ReadLayout then continues from inside
    // the element.
    NLX_Status Read(const std::string& document) {
        NLX_XmlReader reader;
        NLX_Status status = reader.Open(document, NLX_XML_FORM_NONE);
        NLX_TokenPanel start;
        if (status == NLX_STATUS_OK)
            status = start.ReadNext(reader);
        if (status == NLX_STATUS_OK && start.Id() != NLX_TokenPanelId::panel)
            status = NLX_STATUS_FILE_INVALID_FORMAT;
        if (status == NLX_STATUS_OK)
            status = pane->ReadLayout(reader);
        if (status == NLX_STATUS_OK)
            status = reader.Close();
        return status;
    }

    // Declared ahead of the pane, so it exists before any panel is made and outlives them all.
    nlx_test::StandInRegistry standIns;
    Frame frame{&host};
    std::unique_ptr<NLX_BasePane> pane;
};

TEST_F(BasePaneTest, FitsItselfToALonePanel) {
    Add(L"Dialog_Log", 0, 0);
    NLX_Component& log = *pane->Host().GetCurrentHost()->Components().front();
    ASSERT_EQ(log.Move(0, 0, 300, 200), NLX_STATUS_OK);
    pane->FitToSinglePanel();
    // The panel's 300 x 200 grows by 38 each way, and the docked and floating sizes all take the
    // result.
    EXPECT_EQ(pane->HorzSize(), QSize(338, 238));
    EXPECT_EQ(pane->VertSize(), QSize(338, 238));
    EXPECT_EQ(pane->FloatSize(), QSize(338, 238));

    // A size that fitting would never give. It stays 10 x 10 after the next call, which shows that
    // with two panels nothing is fitted.
    pane->SetHorzSize({10, 10});
    Add(L"Dialog_Video", 0, 1);
    pane->FitToSinglePanel();
    EXPECT_EQ(pane->HorzSize(), QSize(10, 10));
    EXPECT_EQ(pane->FloatSize(), QSize(338, 238));
}

TEST_F(BasePaneTest, LayoutElementWritesAndReadsBack) {
    pane->SetName(L"&Tools");
    // The name keeps its ampersand as a mnemonic mark, and the title drops it. A doubled one
    // stands for a real ampersand, so the name \"Read && kept\" further down is titled \"Read &
    // kept\".
    EXPECT_EQ(pane->windowTitle(), QString("Tools"));
    Add(L"Dialog_Log", 0, 0);
    std::string document;
    NLX_XmlWriter writer;
    ASSERT_EQ(writer.Open(&document, NLX_XML_FORM_INTERNAL_10, L""), NLX_STATUS_OK);
    ASSERT_EQ(pane->WriteLayout(writer), NLX_STATUS_OK);
    ASSERT_EQ(writer.Close(), NLX_STATUS_OK);
    // An outside parser checks that the written document is well formed; it takes the text on its
    // standard input.
    EXPECT_EQ(nlx_test::RunProgram({"xmllint", "--noout", "-"}, nullptr, document), 0) << document;

    const std::string plain =
        "<?xml version=\"1.0\" "
        "encoding=\"UTF-8\"?><panel><other><x/></other><componenthost><name>Read "
        "&amp;&amp; kept</name><components><component><id>Dialog_Tour</id><column>0</"
        "column><row>0</row></component></components></componenthost></panel>";
    // The unknown element ahead of the component host is passed over, and the panel read replaces
    // the one added before instead of joining it.
    ASSERT_EQ(Read(plain), NLX_STATUS_OK);
    ASSERT_EQ(pane->Host().GetTabCount(), 1);
    EXPECT_TRUE(pane->Host().HasComponent(L"Dialog_Tour"));
    EXPECT_FALSE(pane->Host().HasComponent(L"Dialog_Log"));
    EXPECT_EQ(pane->GetName(), L"Read && kept");
    EXPECT_EQ(pane->windowTitle(), QString("Read & kept"));

    // An empty element: one tab without panels.
    ASSERT_EQ(Read("<?xml version=\"1.0\" encoding=\"UTF-8\"?><panel><componenthost/></panel>"),
              NLX_STATUS_OK);
    ASSERT_EQ(pane->Host().GetTabCount(), 1);
    EXPECT_TRUE(pane->Host().GetHost(0)->Components().empty());

    log.ExpectErrors();
    EXPECT_EQ(Read("<?xml version=\"1.0\" "
                   "encoding=\"UTF-8\"?><panel><other><panel></panel></other></panel>"),
              NLX_STATUS_FILE_INVALID_FORMAT);
    // Found by the pane, not by the reader.
    EXPECT_TRUE(log.Contains(L"at BasePane.cpp("));
    EXPECT_FALSE(log.Contains(L"at XmlReader.cpp("));
}

TEST_F(BasePaneTest, RelayoutGoesUpOnceAndCommandsSkipExit) {
    Add(L"Dialog_Log", 0, 0);
    NLX_ComponentHost& componentHost = *pane->Host().GetCurrentHost();
    componentHost.ShowComponents(true);
    pane->Host().RecalcLayout();
    StandInPanel* panel = PanelOf(L"Dialog_Log");
    const QRect placed = panel->geometry();
    // Moved away from its recorded place, so that its return there proves a layout pass has run.
    panel->setGeometry(0, 0, 10, 10);
    EXPECT_EQ(panel->SendAppMessage(NLX_WM_COMPONENT_RELAYOUT), 0);  // a panel answers nothing
    EXPECT_EQ(componentHost.SendAppMessage(NLX_WM_COMPONENT_RELAYOUT), 1);
    // One request in all, after two sends: the panel's own message did not climb to the frame, and
    // the component host's did so once.
    EXPECT_EQ(frame.relayoutRequests, 1);
    EXPECT_EQ(panel->geometry(), placed);

    int exits = 0;
    panel->Commands().On(57665, [&] { ++exits; });
    EXPECT_FALSE(pane->OnCmdMsg(57665, nullptr));
    EXPECT_EQ(exits, 0);
    EXPECT_TRUE(pane->OnCmdMsg(nlx_test::kStandInCommand, nullptr));
    EXPECT_EQ(panel->commands, 1);

    // The pane's context menu is its tabbed host's, and its commands take
    // the pane's route.
    EXPECT_EQ(&componentHost.MenuCommands(), pane.get());
    const std::vector<int> ids = nlx_test::PopupItemIds([&] {
        // A keyboard request, sent directly to the pane, so the menu opens inside this call while
        // the helper collects its ids.
        QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(5, 5),
                                  pane->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(pane.get(), &request);
    });
    ASSERT_FALSE(ids.empty());
    EXPECT_GE(ids.front(), NLX_ID_COMPONENT_UI_0);

    // Hidden and shown, the pane tells the current tab's panels.
    pane->hide();
    EXPECT_EQ(panel->lastVisible, 0);
    pane->show();
    EXPECT_EQ(panel->lastVisible, 1);
}

}  // namespace
