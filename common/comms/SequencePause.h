#pragma once
// A pause of a sequence that leaves the worker free: the device's delay
// queue times it on the framework clock and hands the sequence's next step
// (RunStep) back to the worker, which delivers every other device's
// completions meanwhile. A cancel of the sequence resumes it at once.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "core/Status.h"

class NLX_MessageSequence;
struct NLX_SequencePauseState;

class NLX_SequencePause {
  public:
    explicit NLX_SequencePause(NLX_MessageSequence& sequence) : m_sequence(sequence) {}
    // A resume still on its way finds the pause taken.
    ~NLX_SequencePause();
    NLX_SequencePause(const NLX_SequencePause&) = delete;
    NLX_SequencePause& operator=(const NLX_SequencePause&) = delete;

    // Runs the sequence's next step on the worker after 'milliseconds': 0
    // when that resume will come (after the time, or at once on a cancel).
    // Otherwise the pause did not start and the caller ends the sequence
    // with the status: 107 when it was cancelled, else the traced failure
    // (no device, or a device without a delay queue).
    NLX_Status Start(uint32_t milliseconds);
    // The sequence's own Cancel: marks it cancelled, cancels its tree
    // ('cancelTree', the base class's Cancel) and then resumes a pause under
    // way at once, the last touch of the sequence, which may end on the
    // worker from then on. The status of 'cancelTree'.
    NLX_Status Cancel(const std::function<NLX_Status()>& cancelTree);
    // The sequence or its root was cancelled.
    bool IsCancelled() const;

  private:
    NLX_MessageSequence& m_sequence;
    std::atomic<bool> m_cancelled{false};
    std::mutex m_lock;
    std::shared_ptr<NLX_SequencePauseState> m_pause;
};
