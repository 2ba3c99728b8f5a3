#pragma once
// A thread that moves the test clock on by a step whenever its condition
// holds, so that time-outs and pauses on the framework clock pass without
// real waiting while a peer answers in real time. The condition is the whole
// test of a round, asked once a round in the caller's own order: one that
// keeps state between rounds, or reads the peer before or after the waiter
// count, behaves as written. Without one the clock moves while anything
// waits on it for a time still to come.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>
#include <utility>

#include "core/Clock.h"
#include "core/Lock.h"

namespace nlx_test {

class ClockPump {
  public:
    using Condition = std::function<bool()>;

    // A wait whose deadline has passed needs no more advances, only its turn
    // to run: advancing for it would move the clock past the next wait's end.
    static bool Waited() { return NLX_ClockPendingWaiterCount() > 0; }

    ClockPump() = default;
    ClockPump(NLX_TestClock& clock, uint64_t stepMs, Condition due = Waited, int periodMs = 2) {
        Start(clock, stepMs, std::move(due), periodMs);
    }
    ~ClockPump() { Stop(); }
    ClockPump(const ClockPump&) = delete;
    ClockPump& operator=(const ClockPump&) = delete;

    // Every 'periodMs', advances 'clock' by 'stepMs' if 'due' holds. A pump
    // still running is stopped first.
    void Start(NLX_TestClock& clock, uint64_t stepMs, Condition due = Waited, int periodMs = 2) {
        Stop();
        m_running = true;
        m_thread = std::thread([this, &clock, stepMs, due = std::move(due), periodMs] {
            while (m_running) {
                if (due())
                    clock.Advance(stepMs);
                std::this_thread::sleep_for(std::chrono::milliseconds(periodMs));
            }
        });
    }
    // Returns once the thread has ended: the clock no longer moves and the
    // condition is no longer asked.
    void Stop() {
        m_running = false;
        if (m_thread.joinable())
            m_thread.join();
    }

  private:
    std::atomic<bool> m_running{false};
    std::thread m_thread;
};

}  // namespace nlx_test
