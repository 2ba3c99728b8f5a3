/*
 * Drives a status lamp through its colours on a clock the tests control. The fixture builds the
 * clock, then a window, then a lamp, and Advance moves the clock and pumps events so that a due
 * timer can act before the next check. The lamp tests read the state and ask whether a timer still
 * runs, since a lamp can be lit with or without one. The last tests leave time aside and look at
 * colours, painted pixels and creation from a template.
 */
#include "platform/ui/LedWindow.h"

#include <gtest/gtest.h>

#include <QApplication>

#include "core/Clock.h"
#include "platform/ui/Template.h"
#include "platform/ui/Window.h"
#include "support/gui/GuiTest.h"
#include "video/Image.h"

namespace {

class LedTest : public testing::Test {
  protected:
    void Advance(uint64_t milliseconds) {
        clock.Advance(milliseconds);
        nlx_test::Pump();
    }
    // Declared first so that it is in place before the window and lamp are made and goes only
    // after them.
    NLX_TestClock clock;
    ui::Window window;
    NLX_LedWindow* led = new NLX_LedWindow(&window, 1200, &window);
};

// A second flash starts the period again: the lamp is green at 60 + 99 = 159 ms and grey at 160.
// Had the first period stood, it would have turned grey at 100.
TEST_F(LedTest, AFlashFallsBackToGreyAfterItsTime) {
    EXPECT_EQ(led->GetState(), NLX_LedWindow::kUnused);
    led->FlashGreen(100);
    Advance(60);
    led->FlashGreen(100);
    Advance(99);
    EXPECT_EQ(led->GetState(), NLX_LedWindow::kGreen);
    Advance(1);
    EXPECT_EQ(led->GetState(), NLX_LedWindow::kSteady);
    EXPECT_FALSE(ui::HasTimer(led, NLX_LedWindow::kTimerId));
}

// A lit lamp takes the new period even when it is shorter, so the 1000 ms flash ends at 50. A grey
// lamp has nothing to end, so no timer starts.
TEST_F(LedTest, RestartTimerShortensALitLampAndLeavesAGreyOne) {
    led->FlashRed(1000);
    led->RestartTimer(50);
    Advance(49);
    EXPECT_EQ(led->GetState(), NLX_LedWindow::kRed);
    Advance(1);
    EXPECT_EQ(led->GetState(), NLX_LedWindow::kSteady);

    led->RestartTimer(50);
    EXPECT_FALSE(ui::HasTimer(led, NLX_LedWindow::kTimerId));
}

TEST_F(LedTest, SteadyAndLitStates) {
    led->SetSteady();
    EXPECT_EQ(led->GetState(), NLX_LedWindow::kSteady);
    // A lamp that is already green keeps its timer; SetSteady stops it.
    led->FlashGreen(100);
    led->SetGreen();
    EXPECT_TRUE(ui::HasTimer(led, NLX_LedWindow::kTimerId));
    // The change of colour drops the flash's timer, so 200 ms later, twice the flash's 100, the
    // lamp is still red.
    led->SetRed();
    EXPECT_FALSE(ui::HasTimer(led, NLX_LedWindow::kTimerId));
    Advance(200);
    EXPECT_EQ(led->GetState(), NLX_LedWindow::kRed);
    // RestartTimer on a lamp that SetRed lit returns it to grey in time.
    led->RestartTimer(10);
    Advance(10);
    EXPECT_EQ(led->GetState(), NLX_LedWindow::kSteady);
    // On an unused lamp it starts a timer too.
    NLX_LedWindow fresh(nullptr, 0, &window);
    fresh.RestartTimer(5);
    Advance(5);
    EXPECT_EQ(fresh.GetState(), NLX_LedWindow::kSteady);
}

TEST_F(LedTest, StateColors) {
    EXPECT_EQ(NLX_LedWindow::StateColor(0).GetRgb(), 0x404040u);
    EXPECT_EQ(NLX_LedWindow::StateColor(1), NLX_Color::FromChannels(0, 255, 0, 255));
    EXPECT_EQ(NLX_LedWindow::StateColor(2).GetRgb(), 0x808080u);
    EXPECT_EQ(NLX_LedWindow::StateColor(3), NLX_Color::FromChannels(255, 0, 0, 255));
    // A number outside the four above gives white instead of failing.
    EXPECT_EQ(NLX_LedWindow::StateColor(9).GetRgb(), 0xFFFFFFu);
}

TEST_F(LedTest, MadeSquareAtTheSameCornerAndPaintedOnTheWindowColour) {
    window.resize(100, 100);
    led->setGeometry(10, 20, 30, 20);
    // The side is the shorter one: 30 by 20 becomes 20 by 20.
    NLX_MakeWindowSquare(led);
    EXPECT_EQ(led->geometry(), QRect(10, 20, 20, 20));

    QPalette saved = QApplication::palette();
    QPalette palette = saved;
    palette.setColor(QPalette::Active, QPalette::Base, QColor(250, 240, 230));
    QApplication::setPalette(palette);
    led->SetGreen();
    QImage image = nlx_test::Grab(led);
    // The palette belongs to the whole application, so it is put back once the picture is taken,
    // or later tests would paint with it.
    QApplication::setPalette(saved);
    QPoint centre(image.width() / 2, image.height() / 2);
    EXPECT_EQ(image.pixelColor(centre), QColor(0, 255, 0));
    // The corner lies outside the round lamp and shows the palette's Base colour.
    EXPECT_EQ(image.pixelColor(0, 0), QColor(250, 240, 230));
}

TEST_F(LedTest, LampBitmapForImageLists) {
    NLX_Image bitmap;
    NLX_Color magenta = NLX_Color::FromChannels(255, 0, 255, 255);
    NLX_Color green = NLX_Color::FromChannels(0, 255, 0, 255);
    ASSERT_EQ(NLX_DrawLedBitmap(green, magenta, bitmap), NLX_STATUS_OK);
    EXPECT_EQ(bitmap.GetWidth(), 16);
    EXPECT_EQ(bitmap.GetHeight(), 16);
    EXPECT_EQ(bitmap.GetPixelFormat(), NLX_PF_ARGB_8888);
    EXPECT_EQ(bitmap.GetPixel(0, 0), magenta);
    EXPECT_EQ(bitmap.GetPixel(15, 15), magenta);
    EXPECT_EQ(bitmap.GetPixel(8, 8), green);
    // Drawn again, the old picture is replaced.
    ASSERT_EQ(NLX_DrawLedBitmap(magenta, green, bitmap), NLX_STATUS_OK);
    // The colours were swapped for the second call, so a centre left from the first would still be
    // green.
    EXPECT_EQ(bitmap.GetPixel(8, 8), magenta);
}

TEST_F(LedTest, ATemplateMakesALamp) {
    const ui::ControlTemplate controls[] = {{1300, ui::ControlKind::Led, nullptr, 0, 0, 0}};
    ui::Window panel;
    ui::BuildFromTemplate(panel, {L"", controls});
    EXPECT_NE(panel.Control<NLX_LedWindow>(1300), nullptr);
}

}  // namespace
