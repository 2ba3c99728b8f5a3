// The controller's start-up on its simulated device, offscreen: from the
// start of a process that runs it as the program's main does to the first
// paint of its main frame (the choice of user interface that a first start
// offers is cancelled at once). The floor beside it is a process that shows
// a bare QMainWindow until its first paint. Each child reports the paint on
// its output and ends there.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QMainWindow>
#include <QProcess>
#include <QTimer>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "DataFolder.h"
#include "FirstPaint.h"
#include "core/UIServices.h"
#include "quendrel/MainFrame.h"
#include "quendrel/QuendrelApp.h"
#include "quendrel/uiframework/SelectUIDialog.h"

namespace {

constexpr char kFloorChild[] = "--child-bare-window";
constexpr char kQuendrelChild[] = "--child-quendrel";

// Set once the main frame, or a widget in it, paints.
class FramePaint : public QObject {
  public:
    bool painted = false;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType() &&
            dynamic_cast<CMainFrame*>(static_cast<QWidget*>(watched)->window()) != nullptr)
            painted = true;
        return false;
    }
};

// The child ends at the paint: its stop is not part of the figure.
[[noreturn]] void ReportPaint() {
    std::fputs("painted\n", stdout);
    std::fflush(stdout);
    _exit(0);
}

int RunFloorChild(int argc, char** argv) {
    QApplication application(argc, argv);
    PaintedWindow window;
    window.show();
    PumpUntil([&] { return window.painted; });
    ReportPaint();
}

int RunQuendrelChild(int argc, char** argv) {
    QApplication application(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    FramePaint watch;
    application.installEventFilter(&watch);
    QTimer chooser;
    QObject::connect(&chooser, &QTimer::timeout, [] {
        if (auto* dialog = dynamic_cast<NLX_SelectUIDialog*>(QApplication::activeModalWidget()))
            dialog->EndDialog(NLX_IDCANCEL);
    });
    chooser.start(1);
    CQuendrelApp app;
    if (!app.InitInstance({L"--simulated"}))
        return 1;
    PumpUntil([&] { return watch.painted; });
    ReportPaint();
}

// From the child's start to its report of the paint.
void TimeChild(benchmark::State& state, const char* role) {
    BenchDataFolder data;
    BenchDataFolder config("XDG_CONFIG_HOME");
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/nlx-bench-bus", 1);
    for (auto _ : state) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(role)});
        while (!child.canReadLine() && child.state() != QProcess::NotRunning)
            child.waitForReadyRead(10000);
        const bool painted = child.readLine().startsWith("painted");
        state.PauseTiming();
        child.waitForFinished(30000);
        state.ResumeTiming();
        if (!painted) {
            state.SkipWithError("the child did not paint");
            break;
        }
    }
}

void BM_QuendrelSimulatedStartToFirstPaint(benchmark::State& state) {
    TimeChild(state, kQuendrelChild);
}
BENCHMARK(BM_QuendrelSimulatedStartToFirstPaint)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);

void BM_BareMainWindowStartToFirstPaint(benchmark::State& state) {
    TimeChild(state, kFloorChild);
}
BENCHMARK(BM_BareMainWindowStartToFirstPaint)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(10);

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (argc > 1 && std::strcmp(argv[1], kFloorChild) == 0)
        return RunFloorChild(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], kQuendrelChild) == 0)
        return RunQuendrelChild(argc, argv);
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
