#pragma once
// Waits until the worker has run every task posted before the call. The
// worker runs its queue in order, so a marker task that has run means the
// tasks before it have returned; an empty queue alone does not, since the
// last task may still be running.

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "core/Task.h"
#include "core/WorkerThread.h"

namespace nlx_test {

inline bool DrainWorker(int timeoutMs = 10000) {
    struct Marker : NLX_Task {
        explicit Marker(std::shared_ptr<std::atomic<bool>> flag) : ran(std::move(flag)) {}
        NLX_Status Run() override {
            ran->store(true);
            return NLX_STATUS_OK;
        }
        std::shared_ptr<std::atomic<bool>> ran;
    };
    auto ran = std::make_shared<std::atomic<bool>>(false);
    if (NLX_WorkerThread::PostTask(new Marker(ran)) != NLX_STATUS_OK)
        return false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!ran->load()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The worker's thread, as a task it runs sees it (a default id when the
// worker does not run the task).
inline std::thread::id WorkerThreadId() {
    struct Reader : NLX_Task {
        NLX_Status Run() override {
            id->set_value(std::this_thread::get_id());
            return NLX_STATUS_OK;
        }
        std::shared_ptr<std::promise<std::thread::id>> id =
            std::make_shared<std::promise<std::thread::id>>();
    };
    auto* reader = new Reader;
    std::future<std::thread::id> id = reader->id->get_future();
    if (NLX_WorkerThread::PostTask(reader) != NLX_STATUS_OK ||
        id.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
        return {};
    return id.get();
}

}  // namespace nlx_test
