#pragma once
// A device for the round-trip benchmarks: counts the requests that complete
// into it, and wakes the benchmark waiting for a count. It keeps none of the
// replies' values, so that the figures hold only the link's own work.

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "support/FakeDevice.h"
#include "support/WorkerDrain.h"

namespace nlx_bench {

class WaitingDevice : public nlx_test::FakeDevice {
  public:
    using FakeDevice::FakeDevice;
    // The benchmark may see its count while the worker still notifies: the
    // condition variable goes only after the worker is done.
    ~WaitingDevice() override { nlx_test::DrainWorker(); }

    NLX_Status OnChildComplete(NLX_Message* child) override {
        RemoveChild(child);
        child->Release();
        {
            std::lock_guard<std::mutex> guard(m_doneLock);
            ++m_done;
        }
        // Notified after the lock is left, so that the woken benchmark does
        // not block on it again.
        m_cv.notify_one();
        return NLX_STATUS_OK;
    }
    void WaitFor(uint64_t count) {
        std::unique_lock<std::mutex> lock(m_doneLock);
        m_cv.wait(lock, [&] { return m_done >= count; });
    }

  private:
    std::mutex m_doneLock;
    std::condition_variable m_cv;
    uint64_t m_done = 0;
};

}  // namespace nlx_bench
