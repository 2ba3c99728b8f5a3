#pragma once
// Operations of several exchanges: a sequence takes the device's run lock and
// runs its steps on the worker thread, each step starting at most one child
// message and continuing when that child completes.

#include <cstdint>

#include "comms/Message.h"
#include "comms/SequencePause.h"
#include "core/Timestamp.h"

struct NLX_StepResult {
    NLX_Message* nextChild = nullptr;
    bool finished = false;
    NLX_Status status = NLX_STATUS_OK;
};

class NLX_MessageSequence : public NLX_Message {
  public:
    NLX_Status OnChildComplete(NLX_Message* child) override;
    NLX_Status Run() override;
    // Runs one or more steps and ends with exactly one HandleStepResult.
    virtual NLX_Status RunStep() = 0;

    NLX_Status HandleStepResult(NLX_StepResult result);
    void ReportProgress(NLX_Status status, bool force);
    int32_t GetStep() const { return m_step; }
    int32_t GetProgress() const { return m_progress; }

  protected:
    int32_t NextStep() { return ++m_step; }
    void SetStep(int32_t step) { m_step = step; }
    void SetProgress(int32_t percent) { m_progress = percent; }
    void SetProgressStepId(int32_t id) { m_progressStepId = id; }
    // A wait timer tagged with the wait that started it.
    bool IsTimerRunning(int32_t tag) const { return m_timerTag == tag; }
    void StartTimer(int32_t tag) {
        m_timerTag = tag;
        m_timerStart.Restart();
    }
    uint32_t TimerElapsedMs() const { return m_timerStart.ElapsedMs(); }

  private:
    void RestoreHeldOff();

    int32_t m_step = 0;
    int32_t m_timerTag = 0;
    NLX_TickTimer m_timerStart;
    int32_t m_progress = 0;
    int32_t m_progressStepId = -1;
    NLX_TickTimer m_runStart;
    NLX_TickTimer m_lastReport;
    int32_t m_lastReportedProgress = 0;
    int32_t m_lastReportedStepId = -1;
};

// Polls the device's zoom, then pan and tilt, until they settle at the
// commanded positions. Request arguments: triples (axis 0..9, wait state,
// target).
class NLX_MessageSequencePositionWaitComplete : public NLX_MessageSequence {
  public:
    NLX_Status RunStep() override;
    // Also ends a pause under way: the sequence then ends with 107.
    NLX_Status Cancel() override;

    static constexpr uint32_t kZoomLimitMs = 10000;
    static constexpr uint32_t kPanTiltLimitMs = 5000;
    // Between two reads of an axis that still moves (none after a read that
    // timed out). The worker stays free meanwhile.
    static constexpr uint32_t kPollPauseMs = 100;

  private:
    struct AxisWait {
        int32_t waitState = 0;
        bool targetValid = false;
        int32_t target = 0;
    };
    enum Step { kClear = 1, kRead, kZoomPoll, kZoomCheck, kPanTiltPoll, kPanTiltCheck, kSuccess };
    enum TimerTag { kZoomTimer = 1, kPanTiltTimer = 2 };

    // A poll sets 'done' when it produced the next child.
    NLX_Status ReadTargets();
    NLX_Status PollZoom(NLX_StepResult& result, bool& done);
    // A check that finds the axis still moving sets the pause before the
    // next poll.
    NLX_Status CheckZoom(uint32_t& pauseMs);
    NLX_Status PollPanTilt(NLX_StepResult& result, bool& done);
    NLX_Status CheckPanTilt(uint32_t& pauseMs);
    // The wait 'tag' goes on after a pause (of 'pauseMs').
    void WaitAgain(int32_t tag, NLX_Status childStatus, uint32_t& pauseMs);
    // After the pause of a wait: false when the sequence was cancelled;
    // otherwise the wait's timer is started or checked, and the poll
    // repeats unless its time limit has passed (then on to the next step).
    bool EndPause();
    NLX_Status CreatePoll(int32_t messageId, int32_t polls, uint32_t margin, NLX_Message*& out);

    AxisWait m_axisWait[10];
    int32_t m_zoomPolls = 0;
    int32_t m_lastZoom = 0;
    int32_t m_commandedZoom = 0;
    int32_t m_panTiltPolls = 0;
    int32_t m_lastPan = 0;
    int32_t m_lastTilt = 0;
    int32_t m_commandedPan = 0;
    int32_t m_commandedTilt = 0;
    int32_t m_pausedWait = 0;  // the tag of the wait in its pause
    NLX_SequencePause m_pause{*this};
};
