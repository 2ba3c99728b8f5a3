// The log panel under a burst: 10,000 entries logged by a worker thread reach
// the model's log delivery, wait in the panel's queue and go into its view on
// one tick of its timer. The panel's timer runs on the framework clock: a test
// clock is advanced by the timer's period once every entry has been
// delivered, so the figure holds the work and not the batching delay. Its
// floor, measured in the same run (BM_LogBurstFloor), is one appendPlainText
// of the same 10,000 formatted lines into a bare QPlainTextEdit holding at
// most 2,048 blocks. The argument 1 runs with a selection in the view, which
// the panel keeps (no following, redrawing suspended).

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QWidget>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "GuiLoop.h"
#include "core/Clock.h"
#include "core/Format.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "quendrel/shell/ModelController.h"
#include "quendrel/shell/QuendrelModel.h"
#include "quendrel/shell/QuendrelModelAttachment.h"
#include "quendrel/uiframework/Geometry.h"
#include "quendrel/uiframework/LogDialog.h"

namespace {

constexpr int kEntries = 10000;

class DeliveryCounter : public NLX_QuendrelModelAttachment {
  public:
    NLX_Status OnLogEvent(NLX_ModelLogEvent& event) override {
        if (event.kind == NLX_LOG_EVENT_NEW_ENTRIES && event.queue && loop != nullptr)
            loop->Count(static_cast<int64_t>(event.queue->GetEntries().size()));
        return NLX_STATUS_OK;
    }
    GuiLoopUntil* loop = nullptr;
};

// A data folder of its own (in memory where the system has one), a test
// clock, the log, the model with its controller and a shown log panel.
class LogBurstScene {
  public:
    LogBurstScene() {
        const std::filesystem::path shm("/dev/shm");
        std::string pattern =
            ((std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path()) /
             "nlx_bench_XXXXXX")
                .string();
        if (mkdtemp(pattern.data()) != nullptr)
            m_folder = pattern;
        setenv("XDG_DATA_HOME", m_folder.c_str(), 1);
        NLX_Log::SetInstance(&m_log);
        m_model = std::make_unique<NLX_QuendrelModel>(L"KVX Quendrel", L"_KVXQuendrelLog");
        m_controller.SetModel(m_model.get());
        m_model->GetLogEventSource().AddSink(&counter);
        host.resize(800, 600);
        host.show();
        panel = new Geometry::CGeometryWnd<NLX_LogDialog>();
        panel->CreatePanel(&host);
        panel->resize(780, 580);
        panel->show();
        panel->AttachModel(m_model.get(), &m_controller);
    }
    ~LogBurstScene() {
        panel->AttachModel(nullptr, nullptr);
        delete panel;
        m_model->GetLogEventSource().RemoveSink(&counter);
        m_model->Shutdown();
        m_model.reset();
        NLX_Log::SetInstance(nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    // Runs the loop until the view's last line is the entry's, then once more
    // for the redrawing it asked for, as the floor does.
    void PumpUntilShown(const QString& last) {
        for (;;) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            const QTextBlock block = panel->GetView()->document()->lastBlock();
            if (block.text().endsWith(last))
                break;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }

    NLX_TestClock clock;
    QWidget host;
    DeliveryCounter counter;
    NLX_LogDialog* panel = nullptr;

  private:
    std::filesystem::path m_folder;
    NLX_Log m_log;
    std::unique_ptr<NLX_QuendrelModel> m_model;
    NLX_ModelController m_controller;
};

void BM_LogBurstToView(benchmark::State& state) {
    const bool selection = state.range(0) != 0;
    LogBurstScene scene;
    int64_t round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scene.panel->GetView()->clear();
        if (selection) {
            scene.panel->AppendText(L"held\nheld", 2);
            scene.panel->GetView()->selectAll();
        }
        const int64_t tag = round++;
        state.ResumeTiming();
        GuiLoopUntil loop(kEntries);
        scene.counter.loop = &loop;
        std::thread logger([tag] {
            for (int i = 0; i < kEntries; ++i)
                NLX_LOG(NLX_LOG_INFO, L"Burst %I64d entry %d", tag, i);
        });
        loop.Run();
        logger.join();
        scene.counter.loop = nullptr;
        scene.clock.Advance(NLX_LogDialog::kDrainDelay);
        scene.PumpUntilShown(
            QString::fromStdWString(NLX_Format(L"Burst %I64d entry %d", tag, kEntries - 1)));
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_LogBurstToView)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LogBurstFloor(benchmark::State& state) {
    QWidget host;
    host.resize(800, 600);
    host.show();
    QPlainTextEdit edit(&host);
    edit.setReadOnly(true);
    edit.setMaximumBlockCount(NLX_LogDialog::kMaxLines);
    edit.resize(780, 580);
    edit.show();
    QString lines;
    for (int i = 0; i < kEntries; ++i) {
        if (i != 0)
            lines += QLatin1Char('\n');
        lines += QString::fromStdWString(NLX_Format(L"%s%8d %-12s %s%s", L"", 0,
                                                    NLX_LogTypeName(NLX_LOG_INFO), L"",
                                                    NLX_Format(L"Burst 0 entry %d", i)));
    }
    for (auto _ : state) {
        state.PauseTiming();
        edit.clear();
        state.ResumeTiming();
        edit.appendPlainText(lines);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_LogBurstFloor)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
