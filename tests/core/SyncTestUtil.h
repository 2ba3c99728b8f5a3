#pragma once
// Helpers for tests of threads: bounded waits on conditions in real time, and
// tasks that count how often they ran and were released.

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "core/Lock.h"
#include "core/Task.h"

namespace nlx_test {

// Polls the condition until it holds or the (generous) limit passes in real
// time; true when it holds. Independent of the framework clock, so it works
// while a test clock is installed.
inline bool Eventually(const std::function<bool()>& condition,
                       std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// Waits until 'count' waits are waiting for the manual clock.
inline bool ClockWaitersReach(int count) {
    return Eventually([count] { return NLX_ClockWaiterCount() >= count; });
}

struct TaskCounters {
    std::atomic<int> ran{0};
    std::atomic<int> released{0};
};

class CountingTask : public NLX_Task {
  public:
    explicit CountingTask(TaskCounters& counters, NLX_Status result = NLX_STATUS_OK,
                          std::function<void()> work = nullptr)
        : m_counters(counters), m_result(result), m_work(std::move(work)) {}
    NLX_Status Run() override {
        if (m_work)
            m_work();
        m_counters.ran++;
        return m_result;
    }
    void Release() override {
        m_counters.released++;
        delete this;
    }

  private:
    TaskCounters& m_counters;
    NLX_Status m_result;
    std::function<void()> m_work;
};

}  // namespace nlx_test
