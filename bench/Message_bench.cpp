#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "comms/MessagePhysical.h"
#include "core/WorkerThread.h"
#include "support/FakeDevice.h"

namespace {

// A physical message answered at once by the transport; pooled or not.
template <bool Pooled>
class BenchMessage : public NLX_MessagePhysical {
  public:
    NLX_Status CalculateMinBytesToReadForResponse(const uint8_t*, uint32_t&, uint32_t& missing,
                                                  uint32_t& length) override {
        missing = length = 0;
        return NLX_STATUS_OK;
    }
    NLX_Status ReturnToPool() override {
        if (!Pooled)
            return NLX_STATUS_NOT_IMPLEMENTED;
        ReleaseAllChildren();
        return Pool().Return(this);
    }
    static NLX_ObjectPool<BenchMessage>& Pool() {
        static NLX_ObjectPool<BenchMessage> pool(L"MsgBench");
        return pool;
    }
    static BenchMessage* Make() {
        BenchMessage* m = nullptr;
        if (Pooled)
            Pool().Acquire(m);
        else
            m = new BenchMessage;
        return m;
    }
};

class Answering : public NLX_TransportQueue {
  public:
    NLX_Status QueueMessage(NLX_MessagePhysical* m) override {
        m->SetResponseUInt(1);
        return m->PostCompletion();
    }
};

// Counts completions instead of recording them (millions of iterations).
class BenchDevice : public nlx_test::FakeDevice {
  public:
    NLX_Status OnChildComplete(NLX_Message* child) override {
        RemoveChild(child);
        child->Release();
        std::lock_guard<std::mutex> guard(lock);
        ++done;
        cv.notify_all();
        return NLX_STATUS_OK;
    }
    void WaitFor(long n) {
        std::unique_lock<std::mutex> guard(lock);
        cv.wait(guard, [&] { return done >= n; });
    }

    std::mutex lock;
    std::condition_variable cv;
    long done = 0;
};

// Create, run on the worker, complete through the notify task, release.
template <bool Pooled>
void BM_MessageRoundTrip(benchmark::State& state) {
    Answering transport;
    BenchDevice device;
    device.params.SetTransport(&transport);
    long n = 0;
    for (auto _ : state) {
        auto* m = BenchMessage<Pooled>::Make();
        m->Initialize(&device, 37);
        device.AddChild(m);
        m->RunAsync(0);
        device.WaitFor(++n);
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_MessageRoundTrip<false>)->Name("MessageRoundTrip/unpooled");
BENCHMARK(BM_MessageRoundTrip<true>)->Name("MessageRoundTrip/pooled");

}  // namespace
