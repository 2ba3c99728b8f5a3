#include "platform/ui/VideoHostWidget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyleHints>
#include <QTest>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "core/Clock.h"
#include "platform/render/RenderDevice.h"
#include "support/gui/GuiTest.h"
#include "video-pipeline/VideoDeviceD3D.h"
#include "video-pipeline/VideoHostWindow.h"

namespace {

// Records the timers and pauses the host sees.
class RecordingHost : public NLX_VideoHostWindow {
  public:
    std::vector<uint32_t> timers;
    std::vector<uint32_t> sleeps;
    std::vector<uint32_t> keys;
    int cancels = 0;

  protected:
    void OnKeyDown(NLX_WindowHandle, uint32_t key, bool, uint32_t, uint32_t) override {
        keys.push_back(key);
    }
    void OnTimer(NLX_WindowHandle window, uint32_t id) override {
        timers.push_back(id);
        NLX_VideoHostWindow::OnTimer(window, id);
    }
    void OnCancelMode(NLX_WindowHandle) override { ++cancels; }
    void SleepFor(uint32_t milliseconds) override { sleeps.push_back(milliseconds); }
};

class VideoHostWidgetTest : public testing::Test {
  protected:
    void SetUp() override {
        NLX_RenderTestHooks::Clear();
        widget.SetHost(&host);
        widget.resize(160, 90);
        other.resize(40, 40);
        other.move(400, 0);
        widget.move(0, 0);
        other.show();
        widget.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
        ASSERT_EQ(display.Initialize(), 0);
        ASSERT_EQ(display.CreateDevice(&widget, device), 0);
        device->SetRequiredBackBufferSize(160, 90);
        host.SetDevice(device.get());
    }
    void TearDown() override {
        NLX_RenderTestHooks::Clear();
        host.SetDevice(nullptr);
        display.DestroyDevice(device);
        display.Uninitialize();
        widget.SetHost(nullptr);
    }

    void Focus(QWidget& target) {
        target.activateWindow();
        target.setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&target));
        ASSERT_TRUE(nlx_test::PumpUntil([&] { return target.hasFocus(); }));
    }
    // The pointer over the widget's centre, plus an offset.
    void MoveTo(QPoint offset = QPoint()) {
        const QPoint local = QPoint(80, 45) + offset;
        const QPoint global = widget.mapToGlobal(local);
        QCursor::setPos(global);
        nlx_test::Pump();
        // Sent as is: QTest leaves out a move to where its last one went.
        QMouseEvent move(QEvent::MouseMove, QPointF(local), QPointF(global), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&widget, &move);
    }
    void Wait(uint64_t milliseconds) {
        clock.Advance(milliseconds);
        nlx_test::Pump();
    }
    void HidePointer() {
        Focus(widget);
        MoveTo();
        Wait(2000);
        ASSERT_FALSE(host.IsPointerShown());
    }

    NLX_TestClock clock;
    RecordingHost host;
    ui::VideoHostWidget widget;
    QWidget other;
    NLX_VideoDisplayD3D display;
    std::unique_ptr<NLX_VideoDevice> device;
};

bool AllPixelsAre(const QImage& image, QRgb rgb) {
    if (image.isNull())
        return false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) != (rgb & 0xFFFFFF))
                return false;
    return true;
}

TEST_F(VideoHostWidgetTest, ShowsWhatTheDevicePresentedFromAnyThread) {
    host.SetBackgroundColor(NLX_Color::FromRgb(0x0000C0));  // red 192
    widget.update();
    ASSERT_TRUE(nlx_test::PumpUntil([&] {
        return AllPixelsAre(nlx_test::Grab(&widget).convertToFormat(QImage::Format_RGB32),
                            qRgb(192, 0, 0));
    }));
    EXPECT_EQ(widget.Picture().size(), QSize(160, 90));

    // A render thread presents: the picture reaches the widget on its own
    // thread, and showing it needs no second render.
    host.SetBackgroundColor(NLX_Color::FromRgb(0x00A000));
    std::thread render([&] { host.Paint(); });
    render.join();
    ASSERT_TRUE(nlx_test::PumpUntil([&] {
        return AllPixelsAre(nlx_test::Grab(&widget).convertToFormat(QImage::Format_RGB32),
                            qRgb(0, 160, 0));
    }));
}

TEST_F(VideoHostWidgetTest, APaintWhileBeginRenderFailsDrawsNothingAndPauses) {
    host.SetBackgroundColor(NLX_Color::FromRgb(0x0000C0));
    host.Paint();
    ASSERT_TRUE(AllPixelsAre(widget.Picture(), qRgb(192, 0, 0)));
    NLX_RenderTestHooks::FailCall("BeginScene", NLX_D3DERR_INVALIDCALL);
    host.SetBackgroundColor(NLX_Color::FromRgb(0x00A000));
    host.Paint();
    EXPECT_EQ(host.sleeps, std::vector<uint32_t>{100});
    EXPECT_TRUE(AllPixelsAre(widget.Picture(), qRgb(192, 0, 0)));
    // The next paint draws again.
    host.Paint();
    EXPECT_EQ(host.sleeps.size(), 1u);
    EXPECT_TRUE(AllPixelsAre(widget.Picture(), qRgb(0, 160, 0)));
}

TEST_F(VideoHostWidgetTest, ResizingSetsTheBackBufferSize) {
    widget.resize(200, 100);
    ASSERT_TRUE(nlx_test::PumpUntil([&] {
        return device->GetRequiredBackBufferSize() == NLX_VideoSize{200, 100};
    }));
}

TEST_F(VideoHostWidgetTest, ThePointerHidesOverTheFocusedWidgetAfterTwoSeconds) {
    Focus(widget);
    MoveTo();
    Wait(1999);
    EXPECT_TRUE(host.IsPointerShown());
    Wait(1);
    EXPECT_FALSE(host.IsPointerShown());
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BlankCursor);

    // A jitter within the drag distance leaves it hidden; beyond it shows.
    const int drag = QGuiApplication::styleHints()->startDragDistance();
    MoveTo(QPoint(1, 0));
    EXPECT_FALSE(host.IsPointerShown());
    MoveTo(QPoint(0, drag));
    EXPECT_FALSE(host.IsPointerShown());
    MoveTo(QPoint(drag + 1, 0));
    EXPECT_TRUE(host.IsPointerShown());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(VideoHostWidgetTest, OverAnUnfocusedWidgetThePointerStaysAndTheCheckRepeats) {
    Focus(other);
    MoveTo();
    Wait(2000);
    EXPECT_TRUE(host.IsPointerShown());
    Wait(2000);
    EXPECT_TRUE(host.IsPointerShown());
    EXPECT_EQ(host.timers, (std::vector<uint32_t>{1, 1}));
    // The check still runs: with the focus back, the next one hides.
    Focus(widget);
    host.timers.clear();
    clock.Advance(2000);
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return !host.timers.empty(); }));
    EXPECT_FALSE(host.IsPointerShown());
}

TEST_F(VideoHostWidgetTest, InputThatShowsAHiddenPointer) {
    struct Case {
        const char* name;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"Alt+key", [this] { QTest::keyClick(&widget, Qt::Key_A, Qt::AltModifier); }},
        {"right click", [this] { QTest::mouseClick(&widget, Qt::RightButton); }},
        {"focus loss", [this] { Focus(other); }},
        {"close", [this] { widget.close(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HidePointer();
        c.act();
        nlx_test::Pump();
        EXPECT_TRUE(host.IsPointerShown());
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_TRUE(widget.isVisible());  // a close is the derived host's to do
    }
}

TEST_F(VideoHostWidgetTest, StartingTheElementTimerTwiceKeepsOneWithTheLaterPeriod) {
    int32_t id = 0;
    host.StartTimer(id, 500);
    EXPECT_EQ(id, 2);
    host.StartTimer(id, 1500);
    Wait(500);
    EXPECT_TRUE(host.timers.empty());
    Wait(1000);
    EXPECT_EQ(host.timers, std::vector<uint32_t>{2});
    // It fired once: the host stops it.
    Wait(3000);
    EXPECT_EQ(host.timers, std::vector<uint32_t>{2});
}

TEST(VideoHostWidgetKeys, TabReachesTheHostBesideOtherWidgets) {
    RecordingHost host;
    QWidget frame;
    ui::VideoHostWidget video(&frame);
    QLineEdit beside(&frame);
    video.setGeometry(0, 0, 160, 90);
    beside.move(0, 100);
    video.SetHost(&host);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    frame.activateWindow();
    video.setFocus();
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return video.hasFocus(); }));
    QTest::keyClick(&video, Qt::Key_Tab);
    QTest::keyClick(&video, Qt::Key_Backtab, Qt::ShiftModifier);
    // Tab, then Shift and Tab again.
    EXPECT_EQ(host.keys, (std::vector<uint32_t>{0x09, 0x10, 0x09}));
    EXPECT_TRUE(video.hasFocus());
}

TEST_F(VideoHostWidgetTest, ALostMouseGrabIsTheCancelMode) {
    HidePointer();
    QEvent lost(QEvent::UngrabMouse);
    QApplication::sendEvent(&widget, &lost);
    EXPECT_EQ(host.cancels, 1);
    EXPECT_TRUE(host.IsPointerShown());
}

TEST_F(VideoHostWidgetTest, AHostThatGoesLeavesThePointerShown) {
    {
        RecordingHost hiding;
        widget.SetHost(&hiding);
        Focus(widget);
        MoveTo();
        Wait(2000);
        ASSERT_FALSE(hiding.IsPointerShown());
        widget.SetHost(nullptr);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    widget.SetHost(&host);
}

}  // namespace
