// Posting to the GUI thread: 100,000 tasks from four worker threads through
// NLX_UIThread::PostTask onto the Qt loop, beside the floor of the same
// number of QCoreApplication::postEvent calls of an empty event. The GUI
// thread runs its event loop, sleeping until woken.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <cstdlib>
#include <thread>
#include <vector>

#include "GuiLoop.h"
#include "core/Task.h"
#include "core/UIThread.h"
#include "platform/ui/QtUIServices.h"

namespace {

constexpr int kThreads = 4;
constexpr int kTotal = 100000;

// The loop of the current run; items are counted on the GUI thread.
GuiLoopUntil* g_loop = nullptr;

class CountTask : public NLX_Task {
  public:
    NLX_Status Run() override {
        g_loop->Count(1);
        return NLX_STATUS_OK;
    }
};

class CountReceiver : public QObject {
  public:
    bool event(QEvent* event) override {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        g_loop->Count(1);
        return true;
    }
};

// Runs the posters and the GUI loop until every item arrived.
template <class Post>
void PostAndDrain(Post post) {
    GuiLoopUntil loop(kTotal);
    g_loop = &loop;
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t)
        posters.emplace_back([post] {
            for (int i = 0; i < kTotal / kThreads; ++i) post();
        });
    loop.Run();
    for (std::thread& poster : posters) poster.join();
    g_loop = nullptr;
}

void BM_PostTaskFourThreads(benchmark::State& state) {
    for (auto _ : state) PostAndDrain([] { NLX_UIThread::Instance().PostTask(new CountTask); });
    state.SetItemsProcessed(state.iterations() * kTotal);
}
BENCHMARK(BM_PostTaskFourThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PostEventFloorFourThreads(benchmark::State& state) {
    CountReceiver receiver;
    for (auto _ : state)
        PostAndDrain(
            [&receiver] { QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User)); });
    state.SetItemsProcessed(state.iterations() * kTotal);
}
BENCHMARK(BM_PostEventFloorFourThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // The UI services read the theme's palette: a GUI application, headless.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    ui::QtUIServices services;
    NLX_UIThread::Instance().Initialize();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    NLX_UIThread::Instance().Shutdown();
    return 0;
}
