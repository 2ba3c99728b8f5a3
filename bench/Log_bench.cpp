#include <benchmark/benchmark.h>

#include "core/Log.h"
#include "core/SourceFile.h"

namespace {

// A receiver that drops everything, as the model's queue does its own work.
struct NullCallback : NLX_LogCallback {
    void OnLogEntry(NLX_LogEntry&) override {}
    void OnLogOptionsChanged() override {}
    void OnLogCleared() override {}
};

struct ProgramLike {
    ProgramLike() {
        log.SetOptions(NLX_LOG_OPTION_MEMORY_LIST, false);
        log.SetCallback(&callback);
        NLX_Log::SetInstance(&log);
    }
    ~ProgramLike() { NLX_Log::SetInstance(nullptr); }
    NLX_Log log;
    NullCallback callback;
};

void BM_TraceError(benchmark::State& state) {
    ProgramLike program;
    for (auto _ : state) NLX_TRACE(NLX_STATUS_TIME_OUT);
}
BENCHMARK(BM_TraceError);

void BM_FormattedLogEntry(benchmark::State& state) {
    ProgramLike program;
    const std::wstring name = L"Camera 1";
    for (auto _ : state)
        NLX_LOG(NLX_LOG_EVENT, L"Opened %S at %s:%u (%d of %d)", name, "10.0.0.7", 5000u, 3, 8);
}
BENCHMARK(BM_FormattedLogEntry);

void BM_StatusName(benchmark::State& state) {
    NLX_Status code = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(NLX_StatusName(code));
        code = code == 1020 ? 0 : 1020;
    }
}
BENCHMARK(BM_StatusName);

}  // namespace
