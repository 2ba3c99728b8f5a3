#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "comms/CameraCommParams.h"
#include "comms/MessageDevice.h"
#include "comms/MessagePhysical.h"
#include "core/WorkerThread.h"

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

class BenchDevice : public NLX_MessageDevice {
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
    NLX_CameraCommParams* GetCommParams() override { return &params; }
    int32_t GetCameraModel() const override { return 8; }
    int32_t GetMessageProtocol() const override { return 7; }
    bool IsFeatureSupported(int32_t) const override { return false; }
    int32_t GetAxisPosition(int32_t) const override { return 0; }
    bool IsPtzWritePending() const override { return false; }
    NLX_Status SetAxisTarget(int32_t, int32_t, int32_t, int32_t) override { return 0; }
    NLX_Status ClearAxisTarget(int32_t) override { return 0; }
    void SetPanPosition(int32_t, bool) override {}
    void SetTiltPosition(int32_t, bool) override {}
    void SetZoomPosition(int32_t, bool) override {}
    void ClampPanPosition(int32_t&) const override {}
    void ClampTiltPosition(int32_t&) const override {}
    int32_t GetZoomMagnificationMax() const override { return 100; }
    int32_t GetPanRangeMax() const override { return 36000; }
    int32_t GetTiltRangeMax() const override { return 9000; }
    bool IsCameraPassThroughOn() const override { return false; }
    int32_t GetCameraLinkProtocol() const override { return 255; }
    NLX_Status SetCameraPassThrough(bool) override { return 0; }
    uint32_t GetPresetCount() const override { return 0; }
    std::wstring GetPresetName(uint32_t) const override { return {}; }
    void SetPresetName(uint32_t, const std::wstring&) override {}
    int32_t GetCurrentPresetIndex() const override { return -1; }
    std::wstring GetZoneText(uint32_t) const override { return {}; }
    bool GetSettingValues(int32_t, std::vector<NLX_Variant>&) const override { return false; }

    NLX_CameraCommParams params;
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
