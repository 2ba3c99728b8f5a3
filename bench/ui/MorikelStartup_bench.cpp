// The display program's start-up: from making the document and the main
// frame to the first picture the host thread presents for an empty 2 x 2
// grid. The floor beside it is a bare QMainWindow's show to its first paint;
// a main window with a menu bar, a tool bar and a status bar of the same
// size shows what Qt's bars alone cost.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>
#include <QToolBar>
#include <memory>

#include "FirstPaint.h"
#include "display/app/MainFrame.h"
#include "display/config/MorikelDoc.h"
#include "display/config/SettingsMorikel.h"
#include "platform/ui/VideoHostWidget.h"

namespace {

void BM_MorikelStartupToFirstPicture(benchmark::State& state) {
    NLX_SettingsMorikel settings(nullptr);
    ui::CommandMap app;
    for (auto _ : state) {
        auto document = std::make_unique<CMorikelDoc>();
        auto frame = std::make_unique<CMainFrame>(settings, *document, app);
        document->OnNewDocument();
        frame->resize(800, 600);
        frame->ShowInitialWindow();
        ui::VideoHostWidget* widget = frame->GetMorikelView()->GetDisplayWidget();
        PumpUntil([&] { return !widget->Picture().isNull(); });
        state.PauseTiming();
        document->OnCloseDocument();
        frame.reset();
        document.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MorikelStartupToFirstPicture)->Unit(benchmark::kMillisecond)->UseRealTime();

// From making the window to its first paint; its end is not timed.
template <typename Make>
void TimeFirstPaint(benchmark::State& state, Make make) {
    for (auto _ : state) {
        std::unique_ptr<PaintedWindow> window = make();
        window->resize(800, 600);
        window->show();
        PumpUntil([&] { return window->painted; });
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}

void BM_BareMainWindowShowToFirstPaint(benchmark::State& state) {
    TimeFirstPaint(state, [] { return std::make_unique<PaintedWindow>(); });
}
BENCHMARK(BM_BareMainWindowShowToFirstPaint)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MainWindowWithBarsShowToFirstPaint(benchmark::State& state) {
    TimeFirstPaint(state, [] {
        auto window = std::make_unique<PaintedWindow>();
        for (const char* title : {"&File", "&View", "&Display", "&Help"}) {
            QMenu* menu = window->menuBar()->addMenu(QString::fromLatin1(title));
            for (int i = 0; i < 4; ++i) menu->addAction(QStringLiteral("Item"));
        }
        QToolBar* bar = window->addToolBar(QStringLiteral("Standard"));
        for (int i = 0; i < 4; ++i) bar->addAction(QStringLiteral("Button"));
        window->statusBar()->showMessage(QStringLiteral("Ready"));
        window->setCentralWidget(new QWidget);
        return window;
    });
}
BENCHMARK(BM_MainWindowWithBarsShowToFirstPaint)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
