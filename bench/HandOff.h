#pragma once
// A turn passed to another thread and back through a condition variable: one
// hand-off round trip, as a request crosses from its caller to a link thread
// and back. Pass runs the work on the other thread and returns when it is
// done; the work runs outside the lock.

#include <condition_variable>
#include <mutex>
#include <thread>

namespace nlx_bench {

class HandOff {
  public:
    template <typename Work>
    explicit HandOff(Work work) : m_thread([this, work] { Run(work); }) {}
    ~HandOff() {
        {
            std::lock_guard<std::mutex> held(m_lock);
            m_turn = -1;
        }
        m_turned.notify_all();
        m_thread.join();
    }
    HandOff(const HandOff&) = delete;
    HandOff& operator=(const HandOff&) = delete;

    void Pass() {
        std::unique_lock<std::mutex> held(m_lock);
        m_turn = 1;
        held.unlock();
        m_turned.notify_all();
        held.lock();
        m_turned.wait(held, [&] { return m_turn == 0; });
    }

  private:
    template <typename Work>
    void Run(Work work) {
        std::unique_lock<std::mutex> held(m_lock);
        for (;;) {
            m_turned.wait(held, [&] { return m_turn != 0; });
            if (m_turn < 0)
                return;
            held.unlock();
            work();
            held.lock();
            m_turn = 0;
            held.unlock();
            m_turned.notify_all();
            held.lock();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_turned;
    int m_turn = 0;        // 1: the other thread's, 0: back with the caller, -1: stop
    std::thread m_thread;  // last: it starts once the rest is made
};

}  // namespace nlx_bench
