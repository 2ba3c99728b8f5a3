// The display program's start-up: from making the document and the main
// frame to the first picture the host thread presents for an empty 2 x 2
// grid. The floor beside it is a bare QMainWindow's show to its first paint.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEvent>
#include <QMainWindow>
#include <QPainter>
#include <memory>

#include "display/app/MainFrame.h"
#include "display/config/MorikelDoc.h"
#include "display/config/SettingsMorikel.h"
#include "platform/ui/VideoHostWidget.h"

namespace {

template <typename Condition>
void PumpUntil(Condition condition) {
    while (!condition()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
}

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

class PaintedWindow : public QMainWindow {
  public:
    bool painted = false;

  protected:
    void paintEvent(QPaintEvent* event) override {
        QMainWindow::paintEvent(event);
        painted = true;
    }
};

void BM_BareMainWindowShowToFirstPaint(benchmark::State& state) {
    for (auto _ : state) {
        auto window = std::make_unique<PaintedWindow>();
        window->resize(800, 600);
        window->show();
        PumpUntil([&] { return window->painted; });
        state.PauseTiming();
        window.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BareMainWindowShowToFirstPaint)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
