// The display view over its host thread: the picture reaches the display
// widget, clicks and keys select, the cell menu's point and command, a
// resize, the pointer hiding over the video, and a teardown that leaves no
// host thread behind.

#include "display/app/MorikelView.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QTest>

#include "GridFixture.h"
#include "core/Clock.h"
#include "display/video/VideoSceneMultiChannel.h"
#include "platform/ui/VideoHostWidget.h"
#include "support/LogCapture.h"
#include "support/gui/GuiTest.h"

namespace {

const char kKernelName[] = "Video Window Ho";

class MorikelViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        view.resize(800, 600);
        view.OnInitialUpdate();
        ASSERT_TRUE(doc.OnNewDocument());
        view.show();
        view.ShowVideo();
        ASSERT_TRUE(PictureOf(800, 600));
    }
    void TearDown() override { doc.OnCloseDocument(); }

    bool PictureOf(int width, int height) {
        return nlx_test::PumpUntil([&] {
            const QImage picture = view.GetDisplayWidget()->Picture();
            return picture.width() == width && picture.height() == height;
        });
    }
    std::pair<int32_t, int32_t> Selected() {
        int32_t column = -1, row = -1;
        doc.GetScene()->GetSelectedCell(column, row);
        return {column, row};
    }
    bool Enabled(int id) {
        ui::CommandUpdate update(id);
        view.OnCmdMsg(id, &update);
        return update.enabled.value_or(false);
    }

    nlx_test::LogCapture log;
    CMorikelDoc doc;
    CMorikelView view{doc};
};

TEST_F(MorikelViewTest, TheHostThreadsPictureFillsTheWidgetAndFollowsAResize) {
    ui::VideoHostWidget* widget = view.GetDisplayWidget();
    EXPECT_EQ(widget->geometry(), QRect(0, 0, 800, 600));
    EXPECT_EQ(nlx_test::ThreadNames().count(kKernelName), 1u);
    EXPECT_EQ(doc.GetScene()->GetDevice(), view.GetHost().GetDevice());
    EXPECT_NE(doc.GetScene()->GetDevice(), nullptr);
    // the empty cells are black
    EXPECT_EQ(widget->Picture().pixel(200, 150) & 0xFFFFFF, 0u);
    view.resize(400, 300);
    EXPECT_EQ(widget->geometry(), QRect(0, 0, 400, 300)) << "at once";
    EXPECT_TRUE(PictureOf(400, 300));
}

TEST_F(MorikelViewTest, ClicksSelectACellEscClearsItAndTheMenuFollowsTheSelection) {
    ui::VideoHostWidget* widget = view.GetDisplayWidget();
    EXPECT_FALSE(view.ContextMenuPoint(-1, -1)) << "no menu without a selection";
    EXPECT_FALSE(Enabled(NLX_ID_LAUNCH_QUENDREL));
    QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(600, 100));
    EXPECT_EQ(Selected(), std::make_pair(1, 0));
    // outside every cell the selection stays
    view.OnHostLButtonDown(-4, 900);
    EXPECT_EQ(Selected(), std::make_pair(1, 0));
    const std::optional<QPoint> at = view.ContextMenuPoint(-1, -1);
    ASSERT_TRUE(at);
    EXPECT_EQ(*at, view.mapToGlobal(QPoint(405, 5)));
    const QPoint mouse = view.mapToGlobal(QPoint(100, 500));
    EXPECT_EQ(view.ContextMenuPoint(mouse.x(), mouse.y()), mouse);
    EXPECT_EQ(Selected(), std::make_pair(1, 0)) << "the menu's click selects nothing";
    EXPECT_FALSE(Enabled(NLX_ID_LAUNCH_QUENDREL)) << "the cell has no URL";
    // a double-click on an empty cell launches nothing (no Error entry)
    QTest::mouseDClick(widget, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::keyClick(widget, Qt::Key_Escape);
    EXPECT_EQ(Selected(), std::make_pair(-1, -1));
}

TEST_F(MorikelViewTest, AKeyFilterTakesEscFirst) {
    struct Filter : NLX_MorikelKeyFilter {
        bool PreTranslateKeyDown(uint32_t key) override { return key == NLX_VK_ESCAPE; }
    } filter;
    view.SetKeyFilter(&filter);
    QTest::mouseClick(view.GetDisplayWidget(), Qt::LeftButton, {}, QPoint(100, 400));
    QTest::keyClick(view.GetDisplayWidget(), Qt::Key_Escape);
    EXPECT_EQ(Selected(), std::make_pair(0, 1));
    view.SetKeyFilter(nullptr);
}

// The pointer hides over the video after 2 s without input while the
// display widget has the focus; a move shows it again, and a modal state
// keeps it shown.
TEST_F(MorikelViewTest, ThePointerHidesOverTheFocusedVideoAfterTwoSeconds) {
    NLX_TestClock clock;
    ui::VideoHostWidget* widget = view.GetDisplayWidget();
    NLX_VideoHostView& host = view.GetHost();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    view.OnActivateView(true);
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return widget->hasFocus(); }));
    // Two moves, so that one changes the position whatever came before (a
    // move that does not is dropped).
    const auto moveTo = [&](QPoint at) {
        QCursor::setPos(widget->mapToGlobal(at) + QPoint(1, 1));
        QTest::mouseMove(widget, at);
        nlx_test::Pump();
    };
    const auto blank = [] {
        return QGuiApplication::overrideCursor() != nullptr &&
               QGuiApplication::overrideCursor()->shape() == Qt::BlankCursor;
    };
    moveTo(QPoint(300, 200));
    clock.Advance(1999);
    nlx_test::Pump();
    EXPECT_TRUE(host.IsPointerShown());
    clock.Advance(1);
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return !host.IsPointerShown() && blank(); }));
    moveTo(QPoint(340, 240));
    EXPECT_TRUE(nlx_test::PumpUntil([&] { return host.IsPointerShown() && !blank(); }));

    view.BeginModalState();
    moveTo(QPoint(300, 200));
    clock.Advance(4000);
    nlx_test::Pump();
    EXPECT_TRUE(host.IsPointerShown()) << "a dialog is open";
    view.EndModalState();
    moveTo(QPoint(310, 210));
    clock.Advance(2000);
    EXPECT_TRUE(nlx_test::PumpUntil([&] { return !host.IsPointerShown(); }));
    moveTo(QPoint(360, 260));
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return host.IsPointerShown(); }));

    // without the focus it stays
    widget->clearFocus();
    moveTo(QPoint(300, 200));
    clock.Advance(2000);
    nlx_test::Pump();
    clock.Advance(2000);
    nlx_test::Pump();
    EXPECT_TRUE(host.IsPointerShown());
}

TEST(MorikelViewTeardown, TheViewStopsItsHostThreadBeforeTheWidgetGoes) {
    nlx_test::LogCapture log;
    CMorikelDoc doc;
    {
        CMorikelView view(doc);
        view.resize(320, 240);
        view.OnInitialUpdate();
        ASSERT_TRUE(doc.OnNewDocument());
        view.show();
        view.ShowVideo();
        ASSERT_EQ(nlx_test::ThreadNames().count(kKernelName), 1u);
        // the document's close stops and detaches first
        doc.OnCloseDocument();
        EXPECT_EQ(view.GetHost().GetWindow(), nullptr);
    }
    EXPECT_EQ(nlx_test::ThreadNames().count(kKernelName), 0u);
    nlx_test::Pump();
}

}  // namespace
