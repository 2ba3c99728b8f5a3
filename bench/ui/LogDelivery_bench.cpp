// The model's log delivery: 100,000 entries logged by four worker threads
// reach one sink on the Qt loop, batched while a delivery task waits, and
// go to the paged text log. Its floor is the posting benchmark beside it
// (BM_PostTaskFourThreads: 100,000 NLX_UIThread::PostTask calls of empty
// tasks), whose GUI thread runs its event loop the same way, sleeping until
// woken. "EntriesPerDelivery" is the average batch.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "DataFolder.h"
#include "GuiLoop.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "quendrel/shell/QuendrelModel.h"
#include "quendrel/shell/QuendrelModelAttachment.h"

namespace {

constexpr int kThreads = 4;
constexpr int kTotal = 100000;

class CountingSink : public NLX_QuendrelModelAttachment {
  public:
    NLX_Status OnLogEvent(NLX_ModelLogEvent& event) override {
        if (event.kind == NLX_LOG_EVENT_NEW_ENTRIES && event.queue) {
            const auto count = static_cast<int64_t>(event.queue->GetEntries().size());
            entries += count;
            ++deliveries;
            if (loop != nullptr)
                loop->Count(count);
        }
        return NLX_STATUS_OK;
    }
    int64_t entries = 0;
    int64_t deliveries = 0;
    GuiLoopUntil* loop = nullptr;
};

// A log, a data folder of its own (in memory where the system has one) and
// the model whose text log is written there.
class LogDeliveryScene {
  public:
    LogDeliveryScene() {
        NLX_Log::SetInstance(&m_log);
        m_model = std::make_unique<NLX_QuendrelModel>(L"KVX Quendrel", L"_KVXQuendrelLog");
        m_model->GetLogEventSource().AddSink(&sink);
    }
    ~LogDeliveryScene() {
        m_model->GetLogEventSource().RemoveSink(&sink);
        m_model.reset();
        NLX_Log::SetInstance(nullptr);
    }

    CountingSink sink;

  private:
    BenchDataFolder m_folder;
    NLX_Log m_log;
    std::unique_ptr<NLX_QuendrelModel> m_model;
};

void BM_LogDeliveryFourThreads(benchmark::State& state) {
    LogDeliveryScene scene;
    for (auto _ : state) {
        GuiLoopUntil loop(kTotal);
        scene.sink.loop = &loop;
        std::vector<std::thread> loggers;
        for (int t = 0; t < kThreads; ++t)
            loggers.emplace_back([t] {
                for (int i = 0; i < kTotal / kThreads; ++i)
                    NLX_LOG(NLX_LOG_INFO, L"Worker %d entry %d", t, i);
            });
        loop.Run();
        for (std::thread& logger : loggers) logger.join();
        scene.sink.loop = nullptr;
    }
    state.SetItemsProcessed(state.iterations() * kTotal);
    state.counters["EntriesPerDelivery"] =
        scene.sink.deliveries == 0
            ? 0.0
            : static_cast<double>(scene.sink.entries) / static_cast<double>(scene.sink.deliveries);
}
BENCHMARK(BM_LogDeliveryFourThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
