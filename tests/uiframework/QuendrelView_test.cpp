/*
 * Drives the view inside the panel fixture: each fixture test starts with a view created on the
 * shown host widget, attached to the model and controller, and sized to 1000 by 300. Components
 * then enter the view's component host directly or through a mainview element, and the tests
 * compare geometry, grabbed pixels, written XML, command routing and the outcome of a reset. The
 * picture's placement is tested without a fixture, because it depends on two sizes only.
 */
#include "quendrel/uiframework/QuendrelView.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QScrollArea>
#include <string>

#include "ComponentStandIns.h"
#include "PanelTest.h"
#include "platform/ui/Frame.h"
#include "platform/ui/QtColor.h"
#include "quendrel/shell/QuendrelModel.h"
#include "quendrel/uiframework/MenuMnemonicForwarder.h"
#include "video-pipeline/ProgramResources.h"
#include "video-pipeline/UiTheme.h"
#include "xml/TokenTables.h"
#include "xml/XmlReader.h"
#include "xml/XmlTestUtil.h"
#include "xml/XmlWriter.h"

namespace {

using View = Geometry::CGeometryDynCreateWnd<CQuendrelView>;

class QuendrelViewTest : public nlx_test::PanelTest {
  protected:
    // Create must come before OnInitialUpdate, which attaches the view to the model's events. The
    // scroll area exists only from Create on, so Resize comes last.
    QuendrelViewTest() {
        view = new View();  // the scroll area's from Create on
        EXPECT_TRUE(view->Create(&host));
        view->OnInitialUpdate(model.get(), &controller);
        Resize(1000, 300);
    }
    // The size is set on the scroll area and the view follows it, so events are pumped before a
    // test reads the view's geometry.
    void Resize(int width, int height) {
        view->ScrollArea()->setGeometry(0, 0, width, height);
        nlx_test::Pump();
    }
    void Add(const std::wstring& name) {
        ASSERT_EQ(view->Host().AddComponent(name, 0, 0, 100, 100, NLX_COMPONENT_EXPANDED),
                  NLX_STATUS_OK);
    }
    // Reads the start tag first and then chooses the view's entry point. An empty element has no
    // content left to read, so ReadEmptyLayout takes no reader. A document that fails to open, or
    // whose start tag fails, returns its status before the view is touched.
    NLX_Status Read(const std::string& element) {
        const std::string document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + element;
        NLX_XmlReader reader;
        NLX_Status status = reader.Open(document, NLX_XML_FORM_NONE);
        NLX_TokenMainView start;
        if (status == NLX_STATUS_OK)
            status = start.ReadNext(reader);
        if (status == NLX_STATUS_OK)
            status = start.IsEmptyElement() ? view->ReadEmptyLayout() : view->ReadLayout(reader);
        return status;
    }

    nlx_test::StandInRegistry standIns;
    View* view;
};

// For a client of 1000 by 300, 90% of the height is 270, the width is 270 * 400 / 300 = 360, and
// the margins are (1000 - 360) / 2 = 320 and 15. For 300 by 1000 the width is 270 and the height
// 202.5 is cut to 202, which leaves 399 above. For 2000 by 1000, 90% of the width would need a
// height of 1350, so the height of 900 decides and the width is 1200.
TEST(QuendrelViewPicture, NinetyPercentWithItsAspectCentred) {
    const QSize picture(400, 300);
    struct Case {
        QSize client;
        QRect expected;
    } cases[] = {
        {{1000, 300}, {320, 15, 360, 270}},    // wide: the height limits
        {{300, 1000}, {15, 399, 270, 202}},    // tall: the width limits
        {{400, 300}, {20, 15, 360, 270}},      // the picture's own aspect
        {{2000, 1000}, {400, 50, 1200, 900}},  // the height, after the width's try
    };
    for (const Case& c : cases)
        EXPECT_EQ(CQuendrelView::PictureRect(c.client, picture), c.expected) << c.client.width();
}

// Counts are compared with the one found at the start, because other sinks may be on the same
// source. Attaching again must bring back exactly one.
TEST_F(QuendrelViewTest, TheViewHearsTheSettingEventsWhileAttached) {
    NLX_ModelEventSource& settings = model->GetSettingEventSource();
    const size_t attached = settings.GetSinkCount();
    view->OnInitialUpdate(nullptr, nullptr);
    EXPECT_EQ(settings.GetSinkCount(), attached - 1);
    view->OnInitialUpdate(model.get(), &controller);
    EXPECT_EQ(settings.GetSinkCount(), attached);
}

TEST_F(QuendrelViewTest, ThePictureWhileTheHostIsHidden) {
    ASSERT_EQ(view->size(), QSize(1000, 300));
    ASSERT_TRUE(view->Host().isHidden());
    // The picture covers columns 320 to 679 and rows 15 to 284, as in the wide case of the picture
    // test. Columns 319 and 320 and rows 14 and 15 therefore lie on either side of its edge.
    const QImage grab = nlx_test::Grab(view);
    const QColor background = ui::ToQColor(NLX_GetUiTheme().windowBackground);
    EXPECT_EQ(grab.pixelColor(100, 150), background);
    EXPECT_EQ(grab.pixelColor(319, 150), background);
    EXPECT_EQ(grab.pixelColor(320, 150), QColor(0x2B, 0x3A, 0x4A));  // the picture's field
    EXPECT_EQ(grab.pixelColor(500, 150), QColor(0x3A, 0x7B, 0xD5));  // the lens
    EXPECT_EQ(grab.pixelColor(500, 14), background);
    EXPECT_EQ(grab.pixelColor(500, 15), QColor(0x2B, 0x3A, 0x4A));

    // A shown host over the view, the light line of the etched edge below it.
    Add(L"Dialog_Log");
    view->ShowHost();
    nlx_test::Pump();
    EXPECT_EQ(nlx_test::Grab(view).pixelColor(100, 299), view->palette().color(QPalette::Light));
}

TEST_F(QuendrelViewTest, TheHostFillsTheViewAndIsInsetWithTabs) {
    Add(L"Dialog_Log");
    view->ShowHostLayout();
    // One row of the 300 is left below the host for the edge line. With tabs the host starts at
    // row 2 and is 296 high, so two rows stay free above and two below.
    EXPECT_EQ(view->Host().geometry(), QRect(0, 0, 1000, 299));
    ASSERT_EQ(view->Host().InsertTab(L"Second", -1), NLX_STATUS_OK);
    EXPECT_EQ(view->Host().geometry(), QRect(0, 0, 1000, 299));  // until the host tells
    // Inserting a tab does not move the host by itself. The view lays it out again when the host's
    // notification arrives, and a later resize keeps the inset: 400 - 4 = 396.
    ui::NotifyRecord record{&view->Host(), 0, -1};
    EXPECT_EQ(view->Notify(0, -1, record), 0);
    EXPECT_EQ(view->Host().geometry(), QRect(0, 2, 1000, 296));
    Resize(800, 400);
    EXPECT_EQ(view->Host().geometry(), QRect(0, 2, 800, 396));
}

// Both spellings of an element without content must clear the host, although one goes through
// ReadEmptyLayout and the other through ReadLayout.
TEST_F(QuendrelViewTest, ReadingTheMainView) {
    Add(L"Dialog_Log");
    ASSERT_EQ(Read("<mainview/>"), NLX_STATUS_OK);
    EXPECT_EQ(view->Host().GetTabCount(), 0);
    ASSERT_EQ(Read("<mainview></mainview>"), NLX_STATUS_OK);
    EXPECT_EQ(view->Host().GetTabCount(), 0);

    // An unknown element is skipped with all it contains, even a nested mainview. A mainview
    // directly inside the mainview is a format error instead, as the last check shows.
    ASSERT_EQ(Read("<mainview><extra><mainview/></extra><componenthost><components><component>"
                   "<id>Dialog_Tour</id><column>0</column><row>0</row></component></components>"
                   "</componenthost></mainview>"),
              NLX_STATUS_OK);
    ASSERT_EQ(view->Host().GetTabCount(), 1);
    EXPECT_TRUE(view->Host().HasComponent(L"Dialog_Tour"));

    std::string document;
    NLX_XmlWriter writer;
    ASSERT_EQ(writer.Open(&document, NLX_XML_FORM_INTERNAL_10, L""), NLX_STATUS_OK);
    ASSERT_EQ(view->WriteLayout(writer), NLX_STATUS_OK);
    ASSERT_EQ(writer.Close(), NLX_STATUS_OK);
    // The written text goes to xmllint on its standard input, so that program must be installed
    // where the test runs.
    EXPECT_EQ(nlx_test::RunProgram({"xmllint", "--noout", "-"}, nullptr, document), 0) << document;
    EXPECT_NE(document.find("<mainview>\r\n      <componenthost>"), std::string::npos) << document;
    EXPECT_NE(document.find(nlx_test::Narrow(CQuendrelView::kHostUniqueId)), std::string::npos)
        << document;

    log.ExpectErrors();
    EXPECT_EQ(Read("<mainview><mainview/></mainview>"), NLX_STATUS_FILE_INVALID_FORMAT);
}

TEST_F(QuendrelViewTest, CommandsGoToTheHostButNeverExit) {
    Add(L"Dialog_Log");
    view->ShowHost();
    auto* component = dynamic_cast<NLX_ComponentModelViewDialog*>(
        view->Host().GetCurrentHost()->FindComponent(L"Dialog_Log"));
    ASSERT_NE(component, nullptr);
    auto* panel = dynamic_cast<nlx_test::StandInPanel*>(component->GetPanel());
    ASSERT_NE(panel, nullptr);
    int exits = 0;
    // The handler sits on the panel itself, so a count of 0 shows that the view held the command
    // back, not merely that nobody handled it.
    panel->Commands().On(57665, [&exits] { ++exits; });
    EXPECT_TRUE(view->OnCmdMsg(nlx_test::kStandInCommand, nullptr));
    EXPECT_EQ(panel->commands, 1);
    EXPECT_FALSE(view->OnCmdMsg(57665, nullptr));
    EXPECT_EQ(exits, 0);
}

TEST_F(QuendrelViewTest, MenuMnemonicsComeFirst) {
    static const ui::MenuTemplate kMenu[] = {{ui::MenuTemplate::kPopup, 0, L"&File"},
                                             {ui::MenuTemplate::kEnd, 0, nullptr}};
    ui::Frame frame;
    frame.LoadMenu(kMenu);
    NLX_MenuMnemonicForwarder::Instance().SetFrame(&frame);
    // Qt sends ShortcutOverride ahead of the key press, and accepting it claims the key. The
    // events are ignored first, so an accepted state can only come from the view. The menu has an
    // F mnemonic and none for X.
    QKeyEvent altF(QEvent::ShortcutOverride, Qt::Key_F, Qt::AltModifier);
    altF.ignore();
    QApplication::sendEvent(view, &altF);
    EXPECT_TRUE(altF.isAccepted());
    QKeyEvent altX(QEvent::ShortcutOverride, Qt::Key_X, Qt::AltModifier);
    altX.ignore();
    QApplication::sendEvent(view, &altX);
    EXPECT_FALSE(altX.isAccepted());
    // The forwarder is a single shared instance and the frame is local, so the frame must be taken
    // out before it is destroyed.
    NLX_MenuMnemonicForwarder::Instance().SetFrame(nullptr);
}

// Without a device a reset leaves the host empty and hidden. With one it builds the default
// content, the status panel. HideHost also removes the tabs, so hiding does not keep the layout
// for later.
TEST_F(QuendrelViewTest, ResettingShowsTheStatusPanelWithADevice) {
    Add(L"Dialog_Log");
    view->ResetToDefault();
    EXPECT_TRUE(view->Host().isHidden());
    EXPECT_EQ(view->Host().GetTabCount(), 0);

    OpenCamera();
    view->ResetToDefault();
    EXPECT_FALSE(view->Host().isHidden());
    EXPECT_TRUE(view->Host().HasComponent(L"Dialog_Status"));
    EXPECT_FALSE(view->Host().HasComponent(L"Dialog_Log"));

    EXPECT_EQ(view->HideHost(), NLX_STATUS_OK);
    EXPECT_TRUE(view->Host().isHidden());
    EXPECT_EQ(view->Host().GetTabCount(), 0);
}

}  // namespace
