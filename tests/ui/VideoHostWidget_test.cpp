#include "platform/ui/VideoHostWidget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyleHints>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "core/Clock.h"
#include "platform/render/RenderDevice.h"
#include "platform/ui/Menus.h"
#include "platform/ui/QtUIServices.h"
#include "support/gui/GuiTest.h"
#include "video-pipeline/VideoDeviceD3D.h"
#include "video-pipeline/VideoHostWindow.h"
#include "video-pipeline/VideoSceneSingleChannel.h"

namespace {

// Records the timers and pauses the host sees.
class RecordingHost : public NLX_VideoHostWindow {
  public:
    std::vector<uint32_t> timers;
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
    EXPECT_TRUE(host.IsRenderPaused());
    EXPECT_TRUE(AllPixelsAre(widget.Picture(), qRgb(192, 0, 0)));
    // The paint after the pause draws again.
    Wait(100);
    EXPECT_EQ(host.timers, std::vector<uint32_t>{3});
    ASSERT_TRUE(
        nlx_test::PumpUntil([&] { return AllPixelsAre(widget.Picture(), qRgb(0, 160, 0)); }));
    EXPECT_FALSE(host.IsRenderPaused());
}

TEST_F(VideoHostWidgetTest, ALostDeviceIsTriedAgainEvery100MsWithoutStoppingTheGuiThread) {
    host.Paint();
    NLX_RenderTestHooks::LoseDeviceAtNextPresent();
    host.Paint();  // the present finds the device lost
    host.SetBackgroundColor(NLX_Color::FromRgb(0x00A000));
    widget.update();
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return host.IsRenderPaused(); }));
    for (int round = 1; round <= 5; ++round) {
        // Events still run while the device stays lost.
        bool ran = false;
        QTimer::singleShot(0, [&] { ran = true; });
        ASSERT_TRUE(nlx_test::PumpUntil([&] { return ran; }));
        Wait(99);
        EXPECT_EQ(host.timers.size(), static_cast<size_t>(round - 1));
        Wait(1);
        EXPECT_EQ(host.timers.size(), static_cast<size_t>(round));
        ASSERT_TRUE(nlx_test::PumpUntil([&] { return host.IsRenderPaused(); }));
    }
    EXPECT_FALSE(AllPixelsAre(widget.Picture(), qRgb(0, 160, 0)));
    NLX_RenderTestHooks::EndDeviceLoss();
    Wait(100);
    ASSERT_TRUE(
        nlx_test::PumpUntil([&] { return AllPixelsAre(widget.Picture(), qRgb(0, 160, 0)); }));
    EXPECT_FALSE(host.IsRenderPaused());
    EXPECT_EQ(host.timers, std::vector<uint32_t>(6, 3));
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

namespace {

class PlainScene : public NLX_VideoSceneSingleChannel {};

// A host widget with a scene, on the system clock, and a component whose
// status texts a worker shows.
class HostedScene : public testing::Test {
  protected:
    void SetUp() override {
        widget = std::make_unique<ui::VideoHostWidget>();
        widget->SetHost(&host);
        widget->resize(160, 90);
        widget->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
        ASSERT_EQ(display.Initialize(), 0);
        ASSERT_EQ(display.CreateDevice(widget.get(), device), 0);
        device->SetRequiredBackBufferSize(160, 90);
        host.SetDevice(device.get());
        host.SetScene(&scene);
        scene.AttachHost(&host.GetHost());
        scene.SetDevice(device.get());
        ASSERT_EQ(component.SetStatusScene(&scene), 0);
    }
    void TearDown() override {
        component.SetStatusScene(nullptr);
        scene.DetachHost();
        scene.ReleaseDeviceResources();
        host.SetScene(nullptr);
        host.SetDevice(nullptr);
        widget.reset();
        display.DestroyDevice(device);
        display.Uninitialize();
    }

    NLX_VideoSceneDeviceOverlayText* StatusText() {
        std::wstring name;
        scene.DescribeStatus(&component, name);
        NLX_VideoSceneDeviceOverlayText* text = nullptr;
        scene.FindOrCreateOverlayText(name, text);
        return text;
    }
    void MovePointer(int step) {
        const QPoint local(10 + step % 140, 45);
        QMouseEvent move(QEvent::MouseMove, QPointF(local), QPointF(widget->mapToGlobal(local)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget.get(), &move);
    }

    NLX_VideoHostWindow host;
    std::unique_ptr<ui::VideoHostWidget> widget;
    NLX_VideoDisplayD3D display;
    std::unique_ptr<NLX_VideoDevice> device;
    PlainScene scene;
    NLX_VideoComponent component{nullptr};
};

TEST_F(HostedScene, AStatusTextShownFromAWorkerHidesOnTime) {
    std::thread worker([&] { component.ShowStatus(L"Live video starting", false, 300); });
    worker.join();
    NLX_VideoSceneDeviceOverlayText* text = StatusText();
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->IsVisible());
    const auto shown = std::chrono::steady_clock::now();
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return !text->IsVisible(); }, 1300));
    EXPECT_GE(std::chrono::steady_clock::now() - shown, std::chrono::milliseconds(250));
}

TEST_F(HostedScene, TextsFromAWorkerWhileThePointerMoves) {
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int i = 0; i < 20000; ++i)
            component.ShowStatus(L"Live video starting", false, i % 2 == 0 ? 5000 : 0);
        done = true;
    });
    for (int step = 0; !done; ++step) {
        MovePointer(step);
        QCoreApplication::processEvents();
    }
    worker.join();
    nlx_test::Pump();
    // The last call stopped the element timer: the text stays, and only the
    // pointer timer is left.
    EXPECT_TRUE(StatusText()->IsVisible());
    auto* services = static_cast<ui::QtUIServices*>(NLX_GetUIServices());
    EXPECT_EQ(services->TimerTargetCount(), 1u);
}

// A worker that paints, asks for repaints and shows status texts, until told
// to stop: a present from another thread than the widget's (the live pipeline
// test, tests/ui/peer, has the pipeline's own threads).
class Drawing {
  public:
    Drawing(NLX_VideoHostWindow& host, NLX_VideoScene& scene, NLX_VideoComponent& component)
        : m_thread([&, this] {
              for (int i = 0; !m_stop; ++i) {
                  host.Paint();
                  scene.Invalidate();
                  component.ShowStatus(L"Live video", false, i % 2 == 0 ? 5000 : 0);
                  ++m_rounds;
              }
          }) {}
    ~Drawing() { Stop(); }
    void WaitForRounds(int rounds) {
        while (m_rounds < rounds) std::this_thread::yield();
    }
    void Stop() {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }

  private:
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_rounds{0};
    std::thread m_thread;
};

TEST_F(HostedScene, TheWidgetGoesWhileAWorkerPaintsIntoItOrAfter) {
    for (int round = 0; round < 100; ++round) {
        SCOPED_TRACE(round);
        const bool widgetFirst = round % 2 == 0;
        auto drawn = std::make_unique<ui::VideoHostWidget>();
        drawn->resize(160, 90);
        drawn->SetHost(&host);
        Drawing drawing(host, scene, component);
        drawing.WaitForRounds(3);
        QCoreApplication::processEvents();
        if (widgetFirst) {
            drawn.reset();
            drawing.WaitForRounds(6);  // later paints find no window
            drawing.Stop();
        } else {
            drawing.Stop();
            drawn.reset();
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(host.GetWindow(), nullptr);
    }
    widget->SetHost(&host);
}

TEST_F(HostedScene, APopupMenuOnTheWidgetSendsItsCommandToTheScene) {
    static const ui::MenuTemplate kMenu[] = {
        {ui::MenuTemplate::kPopup, 0, L"Overlay"},
        {ui::MenuTemplate::kItem, 40001, L"Hide status"},
        {ui::MenuTemplate::kEnd, 0, nullptr},
    };
    auto* services = static_cast<ui::QtUIServices*>(NLX_GetUIServices());
    services->SetMenu(165, kMenu);
    component.ShowStatus(L"Live video", false, 0);
    widget->Commands().On(40001, [&] { scene.ShowElementFor(StatusText(), 1); });
    // The first item, once the menu shows.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&poll] {
        QWidget* popup = QApplication::activePopupWidget();
        if (popup == nullptr)
            return;
        poll.stop();
        QTest::keyClick(popup, Qt::Key_Down);
        QTest::keyClick(popup, Qt::Key_Return);
    });
    poll.start(10);
    EXPECT_TRUE(services->TrackPopupMenu(165, 0, {10, 10}, widget.get()));
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return !StatusText()->IsVisible(); }));
}

}  // namespace
