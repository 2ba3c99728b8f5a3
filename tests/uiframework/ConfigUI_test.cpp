/*
 * Tests loading and saving the user interface layout as an XML file. The fixture builds a live
 * frame with a view, and a panel manager working on that frame; tests then either load small
 * documents and look at the resulting state, or build a layout, save it and read it back. The main
 * view takes part only while it is attached, so attaching it comes before any load or save that
 * involves its section. The dock state is held by the configuration and is filled from the frame
 * by a separate capture.
 */
#include "quendrel/uiframework/ConfigUI.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollArea>
#include <QTest>
#include <fstream>
#include <sstream>
#include <string>

#include "ComponentStandIns.h"
#include "PanelTest.h"
#include "platform/ui/Frame.h"
#include "quendrel/uiframework/BasePane.h"
#include "quendrel/uiframework/ControlBarNames.h"
#include "quendrel/uiframework/DockState.h"
#include "quendrel/uiframework/PanelManager.h"
#include "quendrel/uiframework/QuendrelView.h"
#include "support/TempFolder.h"
#include "xml/XmlTestUtil.h"

namespace {

// A view whose part of the layout cannot be written.
class FailingView : public CQuendrelView {
  public:
    NLX_Status WriteLayout(NLX_XmlWriter&) override { return NLX_STATUS_OPERATION_FAILED; }
};

// Binary mode keeps line ends as they are, so two results can be compared byte for byte. A file
// that cannot be opened gives an empty string.
std::string Contents(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// Widens byte by byte, which is right for ASCII paths only.
std::wstring Wide(const std::string& text) {
    return std::wstring(text.begin(), text.end());
}

class ConfigUITest : public nlx_test::PanelTest {
  protected:
    // Builds from the outside in: the view is created on the frame and placed in it before it
    // receives the model. The frame must be active before the tests move the focus. EXPECT is used
    // because ASSERT does not work in a constructor.
    ConfigUITest() {
        view = new Geometry::CGeometryDynCreateWnd<CQuendrelView>();  // the frame's
        EXPECT_TRUE(view->Create(&frame));
        frame.SetView(view->ScrollArea());
        view->OnInitialUpdate(model.get(), &controller);
        frame.resize(900, 600);
        frame.show();
        frame.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&frame));
        EXPECT_EQ(config.GetPanelManager().Init(&frame, NLX_PANEL_FIRST_ID, NLX_PANEL_LAST_ID),
                  NLX_STATUS_OK);
        config.GetPanelManager().AttachModel(model.get(), &controller);
    }
    NLX_Status LoadText(const std::string& text) {
        // The temporary stream is closed at the end of this statement, so the text is on disk
        // before Load opens the file.
        std::ofstream(file) << text;
        return config.Load(Wide(file));
    }
    std::string Save() {
        EXPECT_EQ(config.Save(Wide(file)), NLX_STATUS_OK);
        const std::string written = Contents(file);
        // The lone dash makes xmllint read the text from standard input. It checks that the XML is
        // well formed, not that the elements are the right ones.
        EXPECT_EQ(nlx_test::RunProgram({"xmllint", "--noout", "-"}, nullptr, written), 0)
            << written;
        return written;
    }

    nlx_test::StandInRegistry standIns;
    // Must stay above file, which is initialised from it; members are built in the order they are
    // declared.
    nlx_test::TempFolder folder;
    const std::string file = folder / "layout.kvxui";
    ui::Frame frame;
    CQuendrelView* view;
    NLX_ConfigUI config;  // before the frame goes, its panes go
};

TEST_F(ConfigUITest, OnlyTheRootEmptiesTheDockState) {
    const std::string documents[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><userinterface></userinterface>",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><userinterface/>",
        "<?KVX internal XML format version 1.0?>\r\n<kvx>\r\n<softwareversion>3.10.0.r "
        "2026/08/24 00:00:00        </softwareversion>\r\n<filedate>2026/01/01 "
        "00:00:00</filedate>\r\n<userinterface>\r\n</userinterface>\r\n</kvx>\r\n",
    };
    for (const std::string& document : documents) {
        // Two entries are put in first, so that an empty list afterwards proves the load cleared
        // it and did not merely find it empty. The three documents differ in form alone: an empty
        // element, a self-closing one, and one wrapped in the kvx envelope.
        config.GetDockState().bars.resize(2);
        EXPECT_EQ(LoadText(document), NLX_STATUS_OK) << document;
        EXPECT_TRUE(config.GetDockState().bars.empty()) << document;
    }
    log.ExpectErrors();
    // The other way round: a wrong root element is refused before the dock state is touched, so
    // both entries survive.
    config.GetDockState().bars.resize(2);
    EXPECT_EQ(LoadText("<?xml version=\"1.0\" encoding=\"UTF-8\"?><display></display>"),
              NLX_STATUS_FILE_INVALID_FORMAT);
    EXPECT_EQ(config.GetDockState().bars.size(), 2u);
    EXPECT_EQ(config.Load(Wide(folder / "missing.kvxui")), NLX_STATUS_FILE_OPEN_FAILED);
}

TEST_F(ConfigUITest, AHalfDefaultPanelIsReadButNotWritten) {
    // The host attribute is left out, and an unknown element stands in front, which the reader has
    // to skip.
    ASSERT_EQ(LoadText("<?xml version=\"1.0\" encoding=\"UTF-8\"?><userinterface><other/>"
                       "<defaultpanel component=\"Dialog_Log\"/></userinterface>"),
              NLX_STATUS_OK);
    EXPECT_EQ(config.GetDefaultPanelComponent(), L"Dialog_Log");
    EXPECT_EQ(config.GetDefaultPanelHost(), L"");
    // A default panel counts only with both host and component, so the component that was read is
    // kept in memory but left out of the saved file.
    EXPECT_FALSE(config.HasDefaultPanel());
    const std::string written = Save();
    EXPECT_EQ(written.find("defaultpanel"), std::string::npos) << written;
    // No view is attached here, so its section is missing, while the panel manager and the dock
    // state write theirs even with nothing to tell.
    EXPECT_EQ(written.find("mainview"), std::string::npos) << written;
    EXPECT_NE(written.find("<panelmanager>"), std::string::npos) << written;
    EXPECT_NE(written.find("<dockstate>"), std::string::npos) << written;

    log.ExpectErrors();
    // A mainview section without an attached view is an error, unlike the unknown element above. A
    // second root nested in the first is refused as bad format.
    EXPECT_EQ(LoadText("<?xml version=\"1.0\" encoding=\"UTF-8\"?><userinterface><mainview/>"
                       "</userinterface>"),
              NLX_STATUS_INTERNAL_ERROR);
    EXPECT_EQ(LoadText("<?xml version=\"1.0\" encoding=\"UTF-8\"?><userinterface>"
                       "<userinterface/></userinterface>"),
              NLX_STATUS_FILE_INVALID_FORMAT);
}

TEST_F(ConfigUITest, AttachingAndDetachingTheView) {
    EXPECT_EQ(config.AttachView(view), NLX_STATUS_OK);
    log.ExpectErrors();
    FailingView other;
    // The error reports that a view was already attached, yet the new one takes its place.
    // Detaching works alike: naming the wrong view gives an error but still leaves none attached,
    // so no pointer to the local view remains.
    EXPECT_EQ(config.AttachView(&other), NLX_STATUS_INVALID_CALL);
    EXPECT_EQ(config.GetView(), &other);
    EXPECT_EQ(config.DetachView(view), NLX_STATUS_INVALID_CALL);
    EXPECT_EQ(config.GetView(), nullptr);
    EXPECT_EQ(config.AttachView(view), NLX_STATUS_OK);
    EXPECT_EQ(config.DetachView(view), NLX_STATUS_OK);
}

TEST_F(ConfigUITest, SavedAndLoadedBack) {
    ASSERT_EQ(config.AttachView(view), NLX_STATUS_OK);
    NLX_BasePane* pane = nullptr;
    ASSERT_EQ(config.GetPanelManager().CreatePanel(pane, ui::kDockSiteLeft, true), NLX_STATUS_OK);
    pane->SetName(L"Tools");  // the first tab takes it
    ASSERT_EQ(pane->Host().AddComponent(L"Dialog_Log", 0, 0, 100, 100, NLX_COMPONENT_EXPANDED),
              NLX_STATUS_OK);
    ASSERT_EQ(view->Host().AddComponent(L"Dialog_Tour", 0, 0, 100, 100, NLX_COMPONENT_EXPANDED),
              NLX_STATUS_OK);
    view->ShowHostLayout();
    nlx_test::Pump();
    auto* logPanel = dynamic_cast<NLX_ComponentModelViewDialog*>(
        pane->Host().GetCurrentHost()->FindComponent(L"Dialog_Log"));
    ASSERT_NE(logPanel, nullptr);
    // The default panel is taken from where the focus is, so the focus has to reach the pane
    // before it is remembered.
    logPanel->GetPanel()->GetControl(nlx_test::kStandInButton)->setFocus();
    ASSERT_TRUE(
        nlx_test::PumpUntil([&] { return pane->isAncestorOf(QApplication::focusWidget()); }));
    ASSERT_EQ(config.RememberDefaultPanel(), NLX_STATUS_OK);
    EXPECT_EQ(config.GetDefaultPanelHost(), pane->Host().GetUniqueId());
    EXPECT_EQ(config.GetDefaultPanelComponent(), L"Dialog_Log");
    // Moving the focus to the view makes the second call overwrite the first result; the view and
    // Dialog_Tour are therefore what the file must bring back.
    view->Host().FocusCurrentHost();
    ASSERT_EQ(config.RememberDefaultPanel(), NLX_STATUS_OK);
    EXPECT_EQ(config.GetDefaultPanelHost(), CQuendrelView::kHostUniqueId);
    EXPECT_EQ(config.GetDefaultPanelComponent(), L"Dialog_Tour");
    NLX_ControlBarNames names;
    // Links the pane's numeric id to its unique host id before the capture, which is given these
    // names along with the frame.
    ASSERT_EQ(names.Register(static_cast<uint32_t>(pane->Id()), pane->Host().GetUniqueId()),
              NLX_STATUS_OK);
    ASSERT_EQ(CaptureDockState(frame, names, config.GetDockState()), NLX_STATUS_OK);
    const std::string written = Save();
    EXPECT_NE(written.find("<mainview>"), std::string::npos) << written;

    // The view's part fails: the file stays as it was.
    log.ExpectErrors();
    FailingView failing;
    // Detached first, since attaching over another view returns an error. The failing view is a
    // local object and is detached again before the real one returns.
    config.DetachView(view);
    config.AttachView(&failing);
    EXPECT_NE(config.Save(Wide(file)), NLX_STATUS_OK);
    EXPECT_EQ(Contents(file), written);
    config.DetachView(&failing);
    config.AttachView(view);

    // Emptied so that finding Dialog_Tour later can only be the work of the load.
    view->ClearHost();
    ASSERT_EQ(config.Load(Wide(file)), NLX_STATUS_OK);
    // The pane made above still existed when the load began, so a count of 1 shows that loading
    // replaces the panes and does not add to them. The pane is fetched afresh; the old pointer is
    // not used again.
    ASSERT_EQ(config.GetPanelManager().GetCount(), 1u);
    NLX_BasePane* read = config.GetPanelManager().GetAt(0);
    EXPECT_EQ(read->GetName(), L"Tools");
    EXPECT_TRUE(read->Host().HasComponent(L"Dialog_Log"));
    EXPECT_TRUE(view->Host().HasComponent(L"Dialog_Tour"));
    EXPECT_EQ(config.GetDefaultPanelHost(), CQuendrelView::kHostUniqueId);
    EXPECT_EQ(config.GetDefaultPanelComponent(), L"Dialog_Tour");
    EXPECT_FALSE(config.GetDockState().bars.empty());
}

}  // namespace
