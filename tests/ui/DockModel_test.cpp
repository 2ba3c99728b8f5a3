/*
 * Checks tool bars and the saved form of a frame's dock layout against real Qt windows.
 * ToolBarTest loads a bar from a button table and an image strip, then looks at tips, icons, idle
 * updates, an embedded combo box and drop-down buttons. Clicks end in one of two places: a handler
 * in the frame's command map, or a drop-down notification kept by Listener. The last test arranges
 * one frame, captures it as a DockModel, applies that to a second frame and expects a second
 * capture to be equal.
 */
#include "platform/ui/DockModel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QTest>
#include <QToolButton>

#include "core/UserTexts.h"
#include "platform/ui/DockPane.h"
#include "platform/ui/Frame.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/Window.h"
#include "support/gui/GuiTest.h"

namespace {

constexpr int kConnect = 32800;
constexpr int kTour = 32801;
constexpr int kPresets = 32802;

// The part after the line break is the short text; the tests expect it as the tool tip and as the
// button's label.
constexpr NLX_StringResource kStrings[] = {
    {kConnect, L"Connect to the device\nConnect"},
    {kTour, L"Run the tour\nTour"},
    {kPresets, L"Presets\nPresets"},
};

// Stands as the bar's notification receiver. The record is read as a ToolDropDownNotify only after
// the code has said that it is one.
class Listener : public ui::Window {
  public:
    std::vector<std::pair<int, int>> dropDowns;  // tool bar id, button id

  protected:
    intptr_t OnNotify(int id, int code, ui::NotifyRecord& record) override {
        if (code == ui::code::kToolDropDown)
            dropDowns.push_back({id, static_cast<ui::ToolDropDownNotify&>(record).button});
        return 0;
    }
};

class ToolBarTest : public testing::Test {
  protected:
    void SetUp() override {
        NLX_RegisterStringTable(kStrings);
        // Three 20 x 20 images side by side for the three command buttons. Each is magenta with
        // one blue pixel in the middle, at x = 10, 30 and 50 of the strip.
        strip = QImage(3 * 20, 20, QImage::Format_RGB32);
        strip.fill(QColor(255, 0, 255));
        for (int i = 0; i < 3; ++i) strip.setPixelColor(i * 20 + 10, 10, QColor(0, 0, 200));
        // An empty handler is enough to keep kPresets enabled. kTour gets none and serves as the
        // button that idle updates disable.
        frame.Commands().On(kConnect, [this] { ++connects; });
        frame.Commands().On(kPresets, [] {});
        bar = new ui::ToolBar(59392, QStringLiteral("Main"), frame, &listener, &frame);
        const ui::ToolBarTemplate buttons[] = {{kConnect}, {0}, {kTour}, {kPresets}};
        bar->Load(buttons, strip);
        frame.AddBar(bar, ui::kDockSiteTop);
        frame.resize(800, 600);
        frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    }
    // The string table is shared beyond this fixture, so the test's texts are replaced by an empty
    // table at the end.
    void TearDown() override { NLX_RegisterStringTable({}); }
    // Button(id) gives an action, but a mouse click needs the widget the bar shows for it. The
    // result is null if that widget is no tool button.
    QToolButton* ButtonOf(int id) {
        return qobject_cast<QToolButton*>(bar->widgetForAction(bar->Button(id)));
    }
    int connects = 0;
    QImage strip;
    // Declared before the frame and so destroyed after it; the bar, a child of the frame, holds a
    // pointer to this object.
    Listener listener;
    ui::Frame frame;
    ui::ToolBar* bar = nullptr;
};

TEST_F(ToolBarTest, ButtonsByIdWithTipsImagesAndUpdates) {
    ASSERT_NE(bar->Button(kConnect), nullptr);
    // The separator counts too: three commands and the {0} entry make 4.
    EXPECT_EQ(bar->GetButtonCount(), 4);
    EXPECT_EQ(bar->Button(kTour)->toolTip(), QStringLiteral("Tour"));
    QImage icon = bar->Button(kConnect)->icon().pixmap(20, 20).toImage();
    EXPECT_EQ(icon.pixelColor(0, 0).alpha(), 0);  // magenta is transparent
    EXPECT_EQ(icon.pixelColor(10, 10), QColor(0, 0, 200));
    QTest::mouseClick(ButtonOf(kConnect), Qt::LeftButton);
    EXPECT_EQ(connects, 1);
    // At idle, a button without a handler is disabled.
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return !bar->Button(kTour)->isEnabled(); }));
    EXPECT_TRUE(bar->Button(kConnect)->isEnabled());

    bar->SetShowText(kPresets, true);
    EXPECT_EQ(ButtonOf(kPresets)->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
    EXPECT_EQ(ButtonOf(kPresets)->text(), QStringLiteral("Presets"));
}

// A strip 16 pixels tall holds 16 x 16 images, cut in turn.
TEST_F(ToolBarTest, TheImagesAreAsTallAsTheStrip) {
    QImage small(2 * 16, 16, QImage::Format_RGB32);
    small.fill(QColor(255, 0, 255));
    // x = 16 + 8 = 24 in the strip is x = 8 in the second image, where the check below looks for
    // the green pixel.
    small.setPixelColor(16 + 8, 8, QColor(0, 200, 0));
    const ui::ToolBarTemplate buttons[] = {{kConnect}, {kTour}};
    bar->Load(buttons, small);
    EXPECT_EQ(bar->iconSize(), QSize(16, 16));
    const QImage second = bar->Button(kTour)->icon().pixmap(16, 16).toImage();
    EXPECT_EQ(second.size(), QSize(16, 16));
    EXPECT_EQ(second.pixelColor(8, 8), QColor(0, 200, 0));
    EXPECT_EQ(second.pixelColor(0, 0).alpha(), 0);
}

TEST_F(ToolBarTest, ASeparatorHoldsAComboAndAButtonDropsDown) {
    auto* combo = new QComboBox;
    combo->addItems({QStringLiteral("one"), QStringLiteral("two")});
    // Measured in characters of the bar's font, so the width follows the font in use.
    int width = 20 * QFontMetrics(bar->font()).averageCharWidth();
    // Index 1 is the place of the {0} entry in the template, the separator between Connect and
    // Tour.
    ASSERT_TRUE(bar->SetSeparatorWidget(1, width, combo));
    nlx_test::Pump();
    EXPECT_EQ(combo->parentWidget()->width(), width);
    QTest::mouseClick(combo, Qt::LeftButton);
    combo->hidePopup();
    EXPECT_EQ(connects, 0);

    bar->SetDropDown(kPresets);
    QToolButton* presets = ButtonOf(kPresets);
    QStyleOptionToolButton option;
    option.initFrom(presets);
    // Three pixels from the right edge is the arrow part of the split button; its face would send
    // the command instead.
    QTest::mouseClick(presets, Qt::LeftButton, {},
                      QPoint(presets->width() - 3, presets->height() / 2));
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return !listener.dropDowns.empty(); }));
    EXPECT_EQ(listener.dropDowns[0], (std::pair<int, int>{59392, kPresets}));
}

TEST_F(ToolBarTest, AWholeDropDownOpensFromTheFace) {
    // With true the whole button opens the list, so a click in the middle notifies the listener
    // and connects stays 0.
    bar->SetDropDown(kConnect, true);
    QToolButton* connect = ButtonOf(kConnect);
    QPoint face(connect->width() / 2, connect->height() / 2);
    QTest::mouseClick(connect, Qt::LeftButton, {}, face);
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return !listener.dropDowns.empty(); }));
    EXPECT_EQ(listener.dropDowns[0], (std::pair<int, int>{59392, kConnect}));
    EXPECT_EQ(connects, 0);

    // Without its drop-down the button sends its command again.
    bar->ClearDropDown(kConnect);
    EXPECT_EQ(connect->menu(), nullptr);
    QTest::mouseClick(connect, Qt::LeftButton, {}, face);
    EXPECT_EQ(connects, 1);
}

// A frame with tool bars 1, 2 (top row), 3 (second row) and 4 (hidden), a
// pane docked left and one floating.
class DockFrame {
  public:
    // The last argument of AddBar starts a new row, which is true for bar 3; bar 4 follows it in
    // that row. Both panes start docked, and the test hides bar 4 and floats the second pane once
    // the window is shown.
    explicit DockFrame(ui::CommandTarget& target) {
        for (int id = 1; id <= 4; ++id) {
            auto* bar = new ui::ToolBar(59400 + id, QStringLiteral("Bar"), target, nullptr, &frame);
            bar->addAction(QStringLiteral("Action"));
            frame.AddBar(bar, ui::kDockSiteTop, id == 3);
        }
        left = new ui::DockPane(59501, QStringLiteral("Log"), &frame);
        floating = new ui::DockPane(59502, QStringLiteral("Status"), &frame);
        frame.AddPane(left, ui::kDockSiteLeft);
        frame.AddPane(floating, ui::kDockSiteRight);
        frame.setCentralWidget(new QWidget);
        frame.resize(1000, 700);
        frame.show();
    }
    ui::Frame frame;
    ui::DockPane* left;
    ui::DockPane* floating;
};

TEST(DockModel, CapturedAppliedAndCapturedAgainIsTheSame) {
    ui::CommandMap nothing;
    DockFrame first(nothing);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&first.frame));
    first.frame.ToolBars()[3]->hide();
    first.frame.resizeDocks({first.left}, {250}, Qt::Horizontal);
    first.floating->setFloating(true);
    first.floating->setGeometry(300, 200, 400, 300);
    nlx_test::Pump();
    ui::DockModel captured = ui::CaptureDockModel(first.frame);

    const ui::DockBarRecord* top = captured.Find(ui::kDockSiteTop);
    ASSERT_NE(top, nullptr);
    // A 0 separates two rows. The hidden bar 59404 keeps its place in the list.
    EXPECT_EQ(top->bars, (std::vector<int32_t>{59401, 59402, 0, 59403, 59404}));
    const ui::DockBarRecord* left = captured.Find(59501);
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->site, ui::kDockSiteLeft);
    EXPECT_EQ(left->vert.cx, 250);
    const ui::DockBarRecord* floating = captured.Find(59502);
    EXPECT_TRUE(floating->floating);
    // The model stores edges and not a size: 300 + 400 = 700 on the right, 200 + 300 = 500 at the
    // bottom.
    EXPECT_EQ(floating->floatRect, (NLX_Rect{300, 200, 700, 500}));
    EXPECT_FALSE(captured.Find(59404)->visible);
    // The kit's own fields travel along.
    captured.Find(59501)->mru = {1, 2, 3};

    DockFrame second(nothing);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&second.frame));
    ui::ApplyDockModel(second.frame, captured);
    nlx_test::Pump();
    ui::DockModel again = ui::CaptureDockModel(second.frame);
    // Going record by record names the id of a bar that differs. The comparison of the whole
    // models afterwards also catches extra records.
    for (const ui::DockBarRecord& record : captured.bars) {
        const ui::DockBarRecord* other = again.Find(record.id);
        ASSERT_NE(other, nullptr) << record.id;
        EXPECT_EQ(*other, record) << record.id;
    }
    EXPECT_EQ(again, captured);
}

}  // namespace
