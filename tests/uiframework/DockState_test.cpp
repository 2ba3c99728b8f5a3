/*
 * Follows a window arrangement from a live frame into an NLX_DockState, on to XML and back, and
 * through a ui::DockModel onto a frame again. DockFrame supplies the frame together with a name
 * registry, because the saved state refers to bars by name while the frame works with ids. Write
 * and Read convert between a state and a document, and DockBars and BarNamed cut a document into
 * pieces that can be compared. The DockStateChild tests depend on the screen size, so the last
 * test runs them in a child process on a screen it defines.
 */
#include "quendrel/uiframework/DockState.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ui/DockPane.h"
#include "platform/ui/Frame.h"
#include "platform/ui/ToolBar.h"
#include "quendrel/uiframework/ControlBarNames.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "support/gui/GuiTest.h"
#include "xml/TokenTables.h"
#include "xml/XmlReader.h"
#include "xml/XmlTestUtil.h"
#include "xml/XmlWriter.h"

namespace {

constexpr int kPaneId = 59456;
// The order matters: DockFrame pairs these ids with its bar names by index, and the bar at index 2
// begins the second row.
constexpr int kToolBarIds[] = {59392, 59396, 59397};

class DockStateTest : public nlx_test::LogTest {};

// An id and a name can each be registered once: the second call clashes on the id, the third on
// the name. A refused call leaves nothing behind, so "Other" cannot be looked up and the count
// stays 1.
TEST_F(DockStateTest, TakenBarIdsAndNamesAreRefused) {
    log.ExpectErrors();
    NLX_ControlBarNames names;
    ASSERT_EQ(names.Register(59392, L"StandardToolBar"), NLX_STATUS_OK);
    EXPECT_EQ(names.Register(59392, L"Other"), NLX_STATUS_INVALID_CALL);
    EXPECT_EQ(names.Register(59393, L"StandardToolBar"), NLX_STATUS_INVALID_CALL);
    uint32_t id = 0;
    EXPECT_EQ(names.LookupId(L"Other", id), NLX_STATUS_OPERATION_FAILED);
    EXPECT_EQ(names.LookupId(L"StandardToolBar", id), NLX_STATUS_OK);
    EXPECT_EQ(id, 59392u);
    EXPECT_EQ(names.GetCount(), 1u);

    EXPECT_EQ(names.Unregister(L"Missing"), NLX_STATUS_OPERATION_FAILED);
    EXPECT_EQ(names.Unregister(L"StandardToolBar"), NLX_STATUS_OK);
    EXPECT_EQ(names.LookupId(L"StandardToolBar", id), NLX_STATUS_OPERATION_FAILED);
    // Unregistering by name frees the id as well, so 59392 can now take the name that was refused
    // with it above.
    EXPECT_EQ(names.Register(59392, L"Other"), NLX_STATUS_OK);
}

// The main frame's bars: two tool bars in the top row, a row break and a
// third, the status bar, and one pane (floating unless asked).
class DockFrame {
  public:
    // With floatPane false the pane stays docked on the left, the starting point for the tests
    // that apply a state. Checks in here are EXPECT_, since the ASSERT_ macros of Google Test
    // return from the function and cannot be used in a constructor.
    explicit DockFrame(bool floatPane = true) {
        const wchar_t* barNames[] = {L"StandardToolBar", L"RefreshToolBar", L"TourPresetToolBar"};
        for (int i = 0; i < 3; ++i) {
            const int id = kToolBarIds[i];
            auto* bar = new ui::ToolBar(id, QStringLiteral("Bar"), commands, nullptr, &frame);
            bar->addAction(QStringLiteral("Action"));
            // Just the third bar passes true and so begins a new row; in the captured top site
            // this shows as "__separator__" before TourPresetToolBar.
            frame.AddBar(bar, ui::kDockSiteTop, i == 2);
            names.Register(id, barNames[i]);
        }
        // The status bar and the dock sites need names too: a captured state lists them under
        // these names, and applying it finds them by the same names.
        names.Register(ui::kStatusBarId, L"StatusBar");
        names.Register(ui::kDockSiteLeft, L"DockSiteLeft");
        names.Register(ui::kDockSiteTop, L"DockSiteTop");
        names.Register(ui::kDockSiteRight, L"DockSiteRight");
        names.Register(ui::kDockSiteBottom, L"DockSiteBottom");
        pane = new ui::DockPane(kPaneId, QStringLiteral("Panel"), &frame);
        pane->setWidget(new QWidget);
        frame.AddPane(pane, ui::kDockSiteLeft);
        names.Register(kPaneId, L"{pane}");
        frame.setCentralWidget(new QWidget);
        frame.resize(1000, 750);
        frame.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&frame));
        if (floatPane) {
            // Floating comes before the geometry, because the frame's layout decides the rectangle
            // of a docked pane. The position 300,200 is what the written floating frame has to
            // carry.
            pane->setFloating(true);
            pane->setGeometry(300, 200, 400, 300);
        }
        nlx_test::Pump();
    }
    // Declared before the frame and therefore destroyed after it, since the tool bars are
    // constructed with this map.
    ui::CommandMap commands;
    ui::Frame frame;
    ui::DockPane* pane;
    NLX_ControlBarNames names;
};

// Returns a whole document with the state inside a userinterface root. The checks are EXPECT_
// because ASSERT_ needs a function returning void; after a failure the text written so far is
// still returned.
std::string Write(const NLX_DockState& state) {
    std::string document;
    NLX_XmlWriter writer;
    EXPECT_EQ(writer.Open(&document, NLX_XML_FORM_INTERNAL_10, L""), NLX_STATUS_OK);
    NLX_TokenUI root;
    root.SetWriter(&writer);
    EXPECT_EQ(root.SetElement(NLX_TokenUIId::userinterface).WriteStartElement(), NLX_STATUS_OK);
    // The state writes its own dockstate element, so this has to stand between the start and the
    // end of the root.
    EXPECT_EQ(state.Write(writer), NLX_STATUS_OK);
    EXPECT_EQ(root.WriteEndElement(), NLX_STATUS_OK);
    EXPECT_EQ(writer.Close(), NLX_STATUS_OK);
    return document;
}

// Takes a bare dockstate element without an XML declaration. The start token is consumed here and
// state.Read carries on from there, so the two steps cannot be swapped. The first status that is
// not OK ends the chain and is returned.
NLX_Status Read(NLX_DockState& state, const std::string& element) {
    NLX_XmlReader reader;
    const std::string document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + element;
    NLX_Status status = reader.Open(document, NLX_XML_FORM_NONE);
    NLX_TokenDockState start;
    if (status == NLX_STATUS_OK)
        status = start.ReadNext(reader);
    if (status == NLX_STATUS_OK)
        status = state.Read(reader);
    return status;
}

// The "dockbar" elements of a written document, each as its text without
// white space.
std::vector<std::string> DockBars(std::string document) {
    // Blanks inside text values go as well, so a name with a space in it would come out joined.
    std::erase_if(document, [](char c) { return c == ' ' || c == '\r' || c == '\n'; });
    std::vector<std::string> bars;
    // The search text matches neither "<dockedbar>" nor a closing tag. A piece keeps its opening
    // tag but not its closing one, which is why the expected strings in the tests stop short of
    // "</dockbar>".
    for (size_t at = 0; (at = document.find("<dockbar>", at)) != std::string::npos;) {
        const size_t end = document.find("</dockbar>", at);
        bars.push_back(document.substr(at, end - at));
        // The search goes on from the closing tag. Without one, end is npos: the rest of the text
        // becomes the last piece and the next find ends the loop.
        at = end;
    }
    return bars;
}

// Compares the complete uniqueid element, so a bar that merely lists the name as a dockedbar is
// not mistaken for it. The result points into the vector and is good only while that vector lives
// unchanged; null means there is no such bar.
const std::string* BarNamed(const std::vector<std::string>& bars, const std::string& name) {
    auto found = std::find_if(bars.begin(), bars.end(), [&](const std::string& bar) {
        return bar.find("<uniqueid>" + name + "</uniqueid>") != std::string::npos;
    });
    return found == bars.end() ? nullptr : &*found;
}

TEST_F(DockStateTest, WrittenFromTheFrame) {
    DockFrame dock;
    NLX_DockState state;
    ASSERT_EQ(CaptureDockState(dock.frame, dock.names, state), NLX_STATUS_OK);
    EXPECT_EQ(state.frameSize, (ui::DockSize{1000, 750}));
    const std::string document = Write(state);
    // xmllint reads standard input here and exits with 0 for a well-formed document; the text
    // searches below would not notice a broken structure.
    EXPECT_EQ(nlx_test::RunProgram({"xmllint", "--noout", "-"}, nullptr, document), 0) << document;
    const std::vector<std::string> bars = DockBars(document);

    const std::string* top = BarNamed(bars, "DockSiteTop");
    ASSERT_NE(top, nullptr) << document;
    EXPECT_NE(
        top->find("<dockedbar>StandardToolBar</dockedbar><dockedbar>RefreshToolBar</dockedbar>"
                  "<dockedbar>__separator__</dockedbar>"
                  "<dockedbar>TourPresetToolBar</dockedbar>"),
        std::string::npos)
        << *top;
    // The floating pane: docking only, and its floating frame.
    const std::string* pane = BarNamed(bars, "{pane}");
    ASSERT_NE(pane, nullptr) << document;
    EXPECT_NE(pane->find("<docking>true</docking>"), std::string::npos) << *pane;
    EXPECT_EQ(pane->find("<floating>"), std::string::npos) << *pane;
    EXPECT_EQ(pane->find("<mruwidth>"), std::string::npos) << *pane;
    // DockFrame registers no such name; the capture itself adds this bar for the pane's floating
    // window.
    const std::string* frame = BarNamed(bars, "ControlBar_E81F");
    ASSERT_NE(frame, nullptr) << document;
    EXPECT_NE(frame->find("<floating>true</floating>"), std::string::npos) << *frame;
    EXPECT_NE(frame->find("<dockedbar>{pane}</dockedbar>"), std::string::npos) << *frame;
    EXPECT_NE(frame->find("<position>300,200</position>"), std::string::npos) << *frame;
    EXPECT_NE(BarNamed(bars, "StatusBar"), nullptr);
}

// A value equal to its default gets no element. The name and the visible flag are the exceptions:
// the plain bar still writes both, with visible at its default of true.
TEST_F(DockStateTest, WritingLeavesOutDefaultValues) {
    NLX_DockState state;
    NLX_DockBarState plain;
    plain.name = L"Plain";
    plain.position = {-1, -1};
    plain.mruFloatPosition = {NLX_DockBarState::kNoFloatPosition, -1};
    NLX_DockBarState both = plain;
    both.name = L"Both";
    // With both flags set only docking is written, so the floating flag does not survive a write;
    // the round trip test allows for that.
    both.docking = both.floating = true;
    both.mruWidth = 120;
    both.mruDockId = ui::kDockSiteRight;
    // One side other than zero is enough for the size to be written, here as "300,0".
    both.horzSize = {300, 0};
    NLX_DockBarState unknownSite = plain;
    unknownSite.name = L"Odd";
    unknownSite.floating = true;
    // No dock site has the id 12, so the writer has no name for it and puts question marks in its
    // place.
    unknownSite.mruDockId = 12;
    state.bars = {plain, both, unknownSite};
    const std::vector<std::string> bars = DockBars(Write(state));
    ASSERT_EQ(bars.size(), 3u);
    EXPECT_EQ(bars[0], "<dockbar><uniqueid>Plain</uniqueid><visible>true</visible>");
    EXPECT_EQ(bars[1],
              "<dockbar><uniqueid>Both</uniqueid><visible>true</visible><docking>true</docking>"
              "<mrudockid>DockSiteRight</mrudockid><sizehorz>300,0</sizehorz>"
              "<mruwidth>120</mruwidth>");
    EXPECT_NE(bars[2].find("<floating>true</floating>"), std::string::npos);
    EXPECT_NE(bars[2].find("<mrudockid>?\?\?</mrudockid>"), std::string::npos);
}

TEST_F(DockStateTest, ReadingStartsEachBarFromTheDefaults) {
    NLX_DockState state;
    ASSERT_EQ(Read(state,
                   "<dockstate><screensize>1920,1080</screensize><appsize>1000,750</appsize>"
                   "<dockbar><uniqueid>A</uniqueid><sizeohorz>40,50</sizeohorz>"
                   "<mrudockid>DockSiteBottom</mrudockid></dockbar>"
                   "<dockbar><mrudockid>Nowhere</mrudockid><visible>false</visible>"
                   "<dockedbar>x</dockedbar><dockedbar>__separator__</dockedbar></dockbar>"
                   "</dockstate>"),
              NLX_STATUS_OK);
    EXPECT_EQ(state.screenSize, (ui::DockSize{1920, 1080}));
    EXPECT_EQ(state.frameSize, (ui::DockSize{1000, 750}));
    ASSERT_EQ(state.bars.size(), 2u);
    NLX_DockBarState expected;
    // The reader takes "sizeohorz" for horzSize, although the writer spells the element
    // "sizehorz". The fields without an element must equal those of a fresh NLX_DockBarState.
    expected.name = L"A";
    expected.horzSize = {40, 50};
    expected.mruDockId = ui::kDockSiteBottom;
    EXPECT_EQ(state.bars[0], expected);
    EXPECT_FALSE(state.bars[1].visible);
    // An unknown site name is no error: "Nowhere" gives 0, and the rest of the bar is still read.
    EXPECT_EQ(state.bars[1].mruDockId, 0);
    EXPECT_EQ(state.bars[1].dockedBars, (std::vector<std::wstring>{L"x", L"__separator__"}));
    EXPECT_EQ(state.bars[1].mruWidth, 32767u);

    NLX_DockState other;
    log.ExpectErrors();
    // An unknown element inside a dockbar, in contrast, fails the whole read.
    EXPECT_EQ(Read(other, "<dockstate><dockbar><colour>red</colour></dockbar></dockstate>"),
              NLX_STATUS_FILE_INVALID_FORMAT);
}

TEST_F(DockStateTest, WrittenAndReadBack) {
    DockFrame dock;
    NLX_DockState state;
    ASSERT_EQ(CaptureDockState(dock.frame, dock.names, state), NLX_STATUS_OK);
    std::string document = Write(state);
    const size_t start = document.find("<dockstate>");
    // The 12 is the length of "</dockstate>". Cutting the element out drops the declaration and
    // the userinterface root, because Read adds a declaration of its own and expects dockstate
    // first.
    const size_t end = document.find("</dockstate>") + 12;
    NLX_DockState again;
    ASSERT_EQ(Read(again, document.substr(start, end - start)), NLX_STATUS_OK);
    ASSERT_EQ(again.bars.size(), state.bars.size());
    for (size_t i = 0; i < state.bars.size(); ++i) {
        // The two adjustments below go to a copy; after them a bar must match field for field what
        // was read back.
        NLX_DockBarState bar = state.bars[i];
        // Written with docking only; no float position reads as the default.
        if (bar.docking)
            bar.floating = false;
        if (bar.mruFloatPosition.y == -1)
            bar.mruFloatPosition.y = NLX_DockBarState::kNoFloatPosition;
        EXPECT_EQ(again.bars[i], bar) << i;
    }
}

TEST_F(DockStateTest, ABarOfADeletedPanelIsDropped) {
    DockFrame dock(false);
    NLX_DockState state;
    ASSERT_EQ(CaptureDockState(dock.frame, dock.names, state), NLX_STATUS_OK);
    // A second panel in the left site that no longer exists.
    for (NLX_DockBarState& bar : state.bars)
        if (bar.name == L"DockSiteLeft")
            bar.dockedBars = {L"{gone}", L"__separator__", L"{pane}", L"Stranger"};
    NLX_DockBarState gone;
    gone.name = L"{gone}";
    gone.docking = true;
    // Placed in front, so that the records after the dropped one must still find their way into
    // the model.
    state.bars.insert(state.bars.begin(), gone);

    ui::DockModel model;
    ASSERT_EQ(state.Apply(model, dock.frame, dock.names), NLX_STATUS_OK);
    EXPECT_EQ(model.bars.size(), state.bars.size() - 1);
    const ui::DockBarRecord* left = model.Find(ui::kDockSiteLeft);
    ASSERT_NE(left, nullptr);
    // The names "{gone}" and "Stranger" are not registered and vanish from the list, while the
    // separator becomes 0. Four entries thus shrink to 0 and the id of the pane.
    EXPECT_EQ(left->bars, (std::vector<int32_t>{0, kPaneId}));
    ASSERT_EQ(ApplyDockState(dock.frame, dock.names, state), NLX_STATUS_OK);
    EXPECT_EQ(dock.frame.dockWidgetArea(dock.pane), Qt::LeftDockWidgetArea);
    EXPECT_TRUE(dock.pane->isVisible());
}

// The state moves the pane from the left site to the right one, so applying it by mistake would
// show. Over the limit, Apply still returns OK but leaves the model empty.
TEST_F(DockStateTest, MoreThan128BarsChangeNothing) {
    DockFrame dock(false);
    NLX_DockState state;
    ASSERT_EQ(CaptureDockState(dock.frame, dock.names, state), NLX_STATUS_OK);
    for (NLX_DockBarState& bar : state.bars) {
        if (bar.name == L"DockSiteLeft")
            bar.dockedBars.clear();
        if (bar.name == L"DockSiteRight")
            bar.dockedBars = {L"{pane}"};
    }
    NLX_DockBarState spare;
    spare.name = L"Spare";
    // Growing the vector appends copies of the spare bar behind the captured ones. Its name is not
    // registered, yet it counts towards the limit.
    state.bars.resize(129, spare);
    ui::DockModel model;
    EXPECT_EQ(state.Apply(model, dock.frame, dock.names), NLX_STATUS_OK);
    EXPECT_TRUE(model.bars.empty());
    EXPECT_EQ(ApplyDockState(dock.frame, dock.names, state), NLX_STATUS_OK);
    EXPECT_EQ(dock.frame.dockWidgetArea(dock.pane), Qt::LeftDockWidgetArea);

    // One spare bar fewer and the same state takes effect, which shows that the count alone held
    // it back before.
    state.bars.resize(128);
    EXPECT_EQ(ApplyDockState(dock.frame, dock.names, state), NLX_STATUS_OK);
    EXPECT_EQ(dock.frame.dockWidgetArea(dock.pane), Qt::RightDockWidgetArea);
}

// Runs in a child process on one 1920 x 1080 screen.
TEST(DockStateChild, DISABLED_PaneSizesFollowTheFrameSize) {
    DockFrame dock(false);
    NLX_DockState state;
    // The state was saved for a frame twice as wide and high as the 1000 x 750 of DockFrame, which
    // gives a factor of one half.
    state.frameSize = {2000, 1500};
    NLX_DockBarState pane;
    pane.name = L"{pane}";
    pane.docking = true;
    // Too wide for the present frame, so both sides are scaled: 1800 x 300 becomes 900 x 150,
    // although the height alone would have fitted.
    pane.horzSize = {1800, 300};
    pane.vertSize = {200, 600};  // fits: kept
    state.bars = {pane};
    ui::DockModel model;
    ASSERT_EQ(state.Apply(model, dock.frame, dock.names), NLX_STATUS_OK);
    ASSERT_EQ(model.bars.size(), 1u);
    EXPECT_EQ(model.bars[0].horz, (ui::DockSize{900, 150}));
    EXPECT_EQ(model.bars[0].vert, (ui::DockSize{200, 600}));
}

// A floating pane is put together from two bars: the position comes from the floating frame that
// lists it, the size from the pane's own floatSize.
TEST(DockStateChild, DISABLED_AFloatingPaneLandsOnTheMonitor) {
    DockFrame dock(false);
    NLX_DockState state;
    NLX_DockBarState pane;
    pane.name = L"{pane}";
    pane.docking = true;
    pane.floatSize = {300, 200};
    NLX_DockBarState frame;
    frame.name = L"ControlBar_E81F";
    frame.floating = true;
    frame.dockedBars = {L"{pane}"};
    frame.position = {3000, 100};
    state.bars = {frame, pane};
    ui::DockModel model;
    ASSERT_EQ(state.Apply(model, dock.frame, dock.names), NLX_STATUS_OK);
    const ui::DockBarRecord* record = model.Find(kPaneId);
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->floating);
    // The saved left edge of 3000 lies beyond the 1920 wide screen and is pulled in to 1720, while
    // the top stays at 100. Adding 300 x 200 gives 2020 and 300, so the pane may still reach past
    // the right edge.
    EXPECT_EQ(record->floatRect, (NLX_Rect{1720, 100, 2020, 300}));
    ASSERT_EQ(ApplyDockState(dock.frame, dock.names, state), NLX_STATUS_OK);
    EXPECT_TRUE(dock.pane->isFloating());
    EXPECT_EQ(dock.pane->geometry().topLeft(), QPoint(1720, 100));
}

// The DISABLED_ prefix keeps the child tests out of an ordinary run, where the real screen would
// spoil their numbers. Qt's offscreen platform takes its screens from the file named in
// configfile.
TEST_F(DockStateTest, FittedToTheFrameAndTheMonitor) {
    nlx_test::TempFolder folder;
    const std::string config = folder / "screens.json";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the child process starts.
    std::ofstream(config)
        << R"({"screens": [{"name": "A", "x": 0, "y": 0, "width": 1920, "height": 1080}]})";
    std::string output;
    EXPECT_EQ(
        nlx_test::RunTestsInChild("DockStateChild.*", "offscreen:configfile=" + config, output), 0)
        << output;
}

}  // namespace
