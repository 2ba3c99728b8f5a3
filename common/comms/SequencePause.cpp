#include "comms/SequencePause.h"

#include <new>
#include <utility>

#include "comms/MessageDevice.h"
#include "comms/MessageSequence.h"
#include "core/SourceFile.h"
#include "core/WorkerThread.h"

// One pause, shared with the tasks that may end it: the first of them to
// take it resumes the sequence; the others, and any task of a sequence that
// went, find it taken.
struct NLX_SequencePauseState {
    std::atomic<bool> pending{true};
    NLX_MessageSequence* sequence = nullptr;
};

namespace {

// Resumes a paused sequence on the worker. Dropped unrun (a delay queue
// that stops), it goes to the worker all the same, so that the sequence
// still ends.
class ResumeTask : public NLX_Task {
  public:
    explicit ResumeTask(std::shared_ptr<NLX_SequencePauseState> state)
        : m_state(std::move(state)) {}
    NLX_Status Run() override {
        m_ran = true;
        if (m_state->pending.exchange(false))
            m_state->sequence->RunStep();
        return NLX_STATUS_OK;
    }
    void Release() override {
        if (!m_ran && !m_posted && m_state->pending.load()) {
            m_posted = true;
            NLX_WorkerThread::PostTask(this);  // a refused task comes back here
            return;
        }
        delete this;
    }

  private:
    std::shared_ptr<NLX_SequencePauseState> m_state;
    bool m_ran = false;
    bool m_posted = false;
};

}  // namespace

NLX_SequencePause::~NLX_SequencePause() {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_pause)
        m_pause->pending = false;
}

bool NLX_SequencePause::IsCancelled() const {
    return m_cancelled.load() || m_sequence.IsRootCancelled();
}

NLX_Status NLX_SequencePause::Cancel(const std::function<NLX_Status()>& cancelTree) {
    m_cancelled = true;
    const NLX_Status status = cancelTree();
    std::shared_ptr<NLX_SequencePauseState> pause;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        pause = m_pause;
    }
    if (pause && pause->pending.load()) {
        if (auto* task = new (std::nothrow) ResumeTask(pause))
            NLX_WorkerThread::PostTaskFront(task);
    }
    return status;
}

NLX_Status NLX_SequencePause::Start(uint32_t milliseconds) {
    auto state = std::make_shared<NLX_SequencePauseState>();
    state->sequence = &m_sequence;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_pause = state;
    }
    NLX_Status status = NLX_STATUS_OK;
    NLX_MessageDevice* device = m_sequence.GetDevice();
    if (IsCancelled()) {
        status = NLX_STATUS_ABORT;
    } else if (!device) {
        status = NLX_STATUS_UNEXPECTED_NULL_POINTER;
    } else {
        auto resume = std::make_unique<ResumeTask>(state);
        auto* forward = new (std::nothrow) NLX_TaskWorkerThreadForwarder(resume.get());
        if (!forward) {
            status = NLX_STATUS_MALLOC_FAILED;
        } else {
            resume.release();
            status =
                device->QueueTask(forward, reinterpret_cast<uintptr_t>(state.get()), milliseconds);
        }
    }
    // A cancel's resume may have taken the pause first: it ends the sequence.
    if (status == NLX_STATUS_OK || !state->pending.exchange(false))
        return NLX_STATUS_OK;
    return status == NLX_STATUS_ABORT ? status : NLX_FAIL(status);
}
