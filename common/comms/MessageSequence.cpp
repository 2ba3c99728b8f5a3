/*
 * Runs operations made of several exchanges as numbered steps, with at most one child message at a
 * time. Run obtains a run token from the comm params or parks the sequence on the held-off list.
 * After that RunStep and HandleStepResult alternate: a result either starts the next child, whose
 * completion calls RunStep again, or ends the sequence, restarts the parked ones and notifies the
 * parent. The position wait is such a sequence, which also leaves the worker between two polls
 * through a pause.
 */
#include "comms/MessageSequence.h"

#include <cstdlib>
#include <new>
#include <vector>

#include "comms/CameraCommParams.h"
#include "comms/MessageDevice.h"
#include "comms/MessageFactory.h"
#include "comms/MessagePhysical.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/WorkerThread.h"

// The finished child is not judged here. It stays attached until HandleStepResult releases it, so
// the next step reads its status and values through GetFirstChild and must deal with a failed
// child itself.
NLX_Status NLX_MessageSequence::OnChildComplete(NLX_Message*) {
    return RunStep();
}

NLX_Status NLX_MessageSequence::Run() {
    m_runStart.Restart();
    NLX_CameraCommParams* params = GetCommParams();
    if (!params) {
        // Completes all the same: a parent waiting for it would wait for ever.
        SetStatus(NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER));
        NotifyParent();
        return NLX_STATUS_UNEXPECTED_NULL_POINTER;
    }
    bool mayRun;
    // A sequence with an inherited token works under a request that is already open and checks
    // that it is still the current one. Otherwise it opens its own, and HandleStepResult ends only
    // a request opened this way.
    if (GetInheritedRunToken() != 0) {
        mayRun = params->IsCurrentRequest(GetInheritedRunToken());
    } else {
        int32_t token = 0;
        mayRun = params->BeginRequest(token);
        if (mayRun)
            SetRunToken(token);
    }
    if (mayRun) {
        m_step = 0;
        return RunStep();
    }
    // Parking is not completion: no status is set and no parent notified. RestoreHeldOff posts the
    // message again later, and Run then starts from the top with a new try for the token.
    params->GetHeldOffList().PushBack(this);
    NLX_LOG(
        NLX_LOG_DEV,
        L">>>>>>>>>>>>>>>>>>>>>>>>>>> 0x%08X NLX_MessageSequence::Run is being held off; %d / %d",
        reinterpret_cast<uintptr_t>(this), GetRunToken(), GetInheritedRunToken());
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequence::HandleStepResult(NLX_StepResult result) {
    // Goes before AddChild, so that the next child is again the one that GetFirstChild finds.
    // Whatever a step needs from the old child it must have read by now.
    ReleaseAllChildren();
    NLX_Status status = result.status;
    bool finish = false;
    // A cancelled root overrides whatever the step returned, success included. The next child was
    // never attached, so it is released here.
    if (IsRootCancelled()) {
        status = NLX_STATUS_ABORT;
        if (result.nextChild)
            result.nextChild->Release();
        finish = true;
    } else {
        if (result.finished || status != NLX_STATUS_OK) {
            m_progress = 100;
            result.finished = true;
        }
        ReportProgress(status, result.finished);
        if (status != NLX_STATUS_OK) {
            if (result.nextChild)
                result.nextChild->Release();
            finish = true;
        } else {
            if (NLX_Message* child = result.nextChild) {
                child->SetCommParams(GetCommParams());
                if (GetBusMessageId() != -1 && child->GetBusMessageId() == -1)
                    child->SetBusMessageId(GetBusMessageId());
                AddChild(child);
                NLX_Status started = child->RunAsync(GetRunToken());
                if (started != NLX_STATUS_OK) {  // the child would never complete
                    RemoveChild(child);
                    child->Release();
                    status = started;
                    result.finished = true;
                }
            }
            // An unfinished sequence rests here until OnChildComplete runs its next step. A result
            // that is not finished therefore needs a child, since nothing else in this method
            // brings control back.
            if (!result.finished)
                return status;
            finish = true;
        }
    }
    (void)finish;
    SetStatus(status);
    if (GetRunToken() != 0) {
        NLX_CameraCommParams* params = GetCommParams();
        if (!params)
            return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
        // The request is ended before the held-off messages are restored, so that they find it
        // free when they try again. A nested sequence leaves the request open for its root, and
        // whatever it restores may simply park again.
        if (GetInheritedRunToken() == 0)
            params->EndRequest(GetRunToken());
        RestoreHeldOff();
    }
    NLX_Status parentStatus = NotifyParent();
    return parentStatus != NLX_STATUS_OK ? parentStatus : status;
}

void NLX_MessageSequence::RestoreHeldOff() {
    NLX_CameraCommParams* params = GetCommParams();
    std::vector<NLX_Message*> held;
    NLX_Message* message = nullptr;
    while (params->GetHeldOffList().PopFront(0, message) == NLX_STATUS_OK) held.push_back(message);
    // Posted to the front in reverse, so that they run in the order they parked.
    for (auto it = held.rbegin(); it != held.rend(); ++it) {
        NLX_LOG(NLX_LOG_DEV,
                L"<<<<<<<<<<<<<<<<<<<<<<<<<<< 0x%08X NLX_MessageSequence::Run is being restored",
                reinterpret_cast<uintptr_t>(*it));
        // With A, B and C parked in that order, C is posted first and A last, which leaves A at
        // the head of the queue.
        NLX_Task* task = new (std::nothrow) NLX_TaskMessageRun(*it);
        if (!task || NLX_WorkerThread::PostTaskFront(task) != NLX_STATUS_OK)
            NLX_TRACE(NLX_STATUS_SHUTTING_DOWN);
    }
}

void NLX_MessageSequence::ReportProgress(NLX_Status status, bool force) {
    if (!HasCallback())
        return;
    // Within one step id a report needs both enough time and enough progress since the last one.
    // With an interval of 500 ms and a progress step of 5, a rise from 40 to 44 is dropped even
    // after 600 ms. A new step id or force gets through at once.
    if (!force && m_progressStepId == m_lastReportedStepId &&
        (m_lastReport.ElapsedMs() < m_reportInterval ||
         m_progress - m_lastReportedProgress < m_progressStep))
        return;
    // The marks move only when a report goes out, so small rises add up: after the dropped 44, a
    // value of 46 is measured against 40.
    m_lastReport.Restart();
    m_lastReportedStepId = m_progressStepId;
    m_lastReportedProgress = m_progress;
    m_callback->OnMessageProgress(m_callbackContext, status, m_progressStepId,
                                  m_runStart.ElapsedMs(), m_progress);
}

// ---------------------------------------------------------------- position wait

NLX_Status NLX_CreateMessageSequencePositionWaitComplete(int32_t, NLX_Message*& out) {
    out = new (std::nothrow) NLX_MessageSequencePositionWaitComplete;
    return out ? NLX_STATUS_OK : NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
}

NLX_Status NLX_MessageSequencePositionWaitComplete::Cancel() {
    // The qualified call reaches the base version; a plain Cancel() in the lambda would come back
    // to this override.
    return m_pause.Cancel([this] { return NLX_MessageSequence::Cancel(); });
}

NLX_Status NLX_MessageSequencePositionWaitComplete::RunStep() {
    for (;;) {
        // EndPause has to come before NextStep because it may move the step back. After zoom check
        // 4 it sets 2, and NextStep gives poll 3; once the time limit has passed it leaves 4, and
        // the next step is 5.
        if (m_pausedWait != 0 && !EndPause())
            return HandleStepResult({nullptr, true, NLX_STATUS_ABORT});
        const int32_t step = NextStep();
        NLX_LOG(NLX_LOG_MSG_SEQ, L"Run PositionWaitComplete step %d", step);
        NLX_Status status = NLX_STATUS_OK;
        NLX_StepResult result;
        bool done = false;
        uint32_t pauseMs = 0;
        switch (step) {
            case kClear:
                for (AxisWait& a : m_axisWait) a = AxisWait{};
                continue;
            case kRead:
                status = ReadTargets();
                break;
            case kZoomPoll:
                status = PollZoom(result, done);
                break;
            case kZoomCheck:
                status = CheckZoom(pauseMs);
                break;
            case kPanTiltPoll:
                status = PollPanTilt(result, done);
                break;
            case kPanTiltCheck:
                status = CheckPanTilt(pauseMs);
                break;
            default:
                NLX_LOG(NLX_LOG_MSG_SEQ, L"PositionWaitComplete step %d. --- Success", step);
                return HandleStepResult({nullptr, true, NLX_STATUS_OK});
        }
        if (status != NLX_STATUS_OK) {
            NLX_TRACE(status);
            return HandleStepResult({nullptr, true, status});
        }
        if (done)
            return HandleStepResult(result);
        if (pauseMs > 0) {
            // The next pass runs on the worker once the pause is over.
            status = m_pause.Start(pauseMs);
            return status == NLX_STATUS_OK ? status : HandleStepResult({nullptr, true, status});
        }
    }
}

NLX_Status NLX_MessageSequencePositionWaitComplete::ReadTargets() {
    NLX_MessageDevice* device = GetDevice();
    if (!device)
        return NLX_STATUS_UNEXPECTED_NULL_POINTER;
    for (size_t i = 0; i < GetRequestArgCount(); i += 3) {
        uint32_t axis = 0, state = 0, target = 0;
        NLX_Status status = GetRequestArgUInt(i, axis);
        if (status == NLX_STATUS_OK)
            status = GetRequestArgUInt(i + 1, state);
        if (status == NLX_STATUS_OK)
            status = GetRequestArgUInt(i + 2, target);
        if (status != NLX_STATUS_OK)
            return status;
        if (axis > 9)
            return NLX_STATUS_INVALID_PARAMETER;
        m_axisWait[axis] = {static_cast<int32_t>(state), true, static_cast<int32_t>(target)};
        device->ClearAxisTarget(static_cast<int32_t>(axis));
    }
    m_commandedZoom = m_axisWait[NLX_AXIS_ZOOM].target;
    m_commandedPan = m_axisWait[NLX_AXIS_PAN].target;
    m_commandedTilt = m_axisWait[NLX_AXIS_TILT].target;
    // The device's known position stands in for a previous read, so the very first poll can
    // already count as settled.
    m_lastZoom = device->GetAxisPosition(NLX_AXIS_ZOOM);
    m_lastPan = device->GetAxisPosition(NLX_AXIS_PAN);
    m_lastTilt = device->GetAxisPosition(NLX_AXIS_TILT);
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequencePositionWaitComplete::CreatePoll(int32_t messageId, int32_t polls,
                                                               uint32_t margin, NLX_Message*& out) {
    NLX_Status status = NLX_CreateDeviceMessage(GetDevice(), messageId, out);
    if (status != NLX_STATUS_OK)
        return status;
    out->SetRetryLimit(1);
    out->SetResponsesExpected(polls + 1);
    const NLX_CameraCommParams* params = GetCommParams();
    // Without comm params only the margin is left. With a configured timeout of 1000, the first
    // zoom poll gets 1500 and a poll that follows a timeout gets 2000.
    const uint32_t timeout = (params ? params->GetResponseTimeout2() : 0) + margin;
    if (auto* physical = dynamic_cast<NLX_MessagePhysical*>(out))
        physical->SetTimeoutOverride(timeout);
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequencePositionWaitComplete::PollZoom(NLX_StepResult& result, bool& done) {
    NLX_MessageDevice* device = GetDevice();
    if (m_axisWait[NLX_AXIS_ZOOM].waitState != NLX_STATUS_COM_READ_STATUS_NOT_READ) {
        SetStep(kPanTiltPoll - 1);
        return NLX_STATUS_OK;
    }
    // A pending PTZ write ends the whole wait, pan and tilt included, and the sequence still
    // succeeds. The device gets the unfinished target back first.
    if (device->IsPtzWritePending()) {
        device->SetAxisTarget(NLX_AXIS_ZOOM, m_lastZoom, m_commandedZoom, 1);
        NLX_LOG(NLX_LOG_MSG_SEQ,
                L"Cohu - Cancelling in-progress zoom to %d.%d wait due to ptz request",
                m_commandedZoom / 100, m_commandedZoom % 100);
        SetStep(kSuccess - 1);
        return NLX_STATUS_OK;
    }
    NLX_Status status =
        CreatePoll(71, m_zoomPolls, m_zoomPolls == 0 ? 500 : 1000, result.nextChild);
    done = status == NLX_STATUS_OK;
    return status;
}

bool NLX_MessageSequencePositionWaitComplete::EndPause() {
    const int32_t tag = m_pausedWait;
    m_pausedWait = 0;
    if (m_pause.IsCancelled())
        return false;
    const bool zoom = tag == kZoomTimer;
    // The clock starts here, after the first unsettled read and its pause, not with the first
    // poll. The limit is checked between polls, so a slow read can overrun it. Running out of time
    // is logged but is no failure.
    if (!IsTimerRunning(tag)) {
        StartTimer(tag);
    } else if (TimerElapsedMs() >= (zoom ? kZoomLimitMs : kPanTiltLimitMs)) {
        if (zoom)
            NLX_LOG(NLX_LOG_ERROR, L"Cohu - Timeout waiting for zoom to complete");
        else
            NLX_LOG(NLX_LOG_ERROR, L"Cohu - Timeout waiting for pan/tilt complete");
        return true;  // on to the next step
    }
    SetStep((zoom ? kZoomPoll : kPanTiltPoll) - 1);
    return true;
}

void NLX_MessageSequencePositionWaitComplete::WaitAgain(int32_t tag, NLX_Status childStatus,
                                                        uint32_t& pauseMs) {
    // Set even when there is no pause, as this is what sends RunStep through EndPause.
    m_pausedWait = tag;
    pauseMs = childStatus == NLX_STATUS_OK ? kPollPauseMs : 0;
}

NLX_Status NLX_MessageSequencePositionWaitComplete::CheckZoom(uint32_t& pauseMs) {
    NLX_MessageDevice* device = GetDevice();
    NLX_Message* child = GetFirstChild();
    const NLX_Status childStatus = child ? child->GetStatus() : NLX_STATUS_TIME_OUT;
    int32_t current = 0;
    if (childStatus == NLX_STATUS_TIME_OUT) {
        ++m_zoomPolls;
    } else if (childStatus != NLX_STATUS_OK) {
        return childStatus;
    } else {
        m_zoomPolls = 0;
        if (child->GetResponseValueCount() == 0)
            return NLX_STATUS_OK;  // on to pan and tilt
        child->GetResponseInt(0, current);
    }
    // A fortieth of the maximum, rounded down: 2300 allows a difference of 57.
    const int32_t tolerance = device->GetZoomMagnificationMax() / 40;
    NLX_LOG(
        NLX_LOG_MSG_SEQ,
        L"Cohu - Checking for zoom complete: %.2f -> %.2f (lastdlt %.2f cmddlt %.2f) (timeo %u)",
        current / 100.0, m_commandedZoom / 100.0, std::abs(m_lastZoom - current) / 100.0,
        std::abs(current - m_commandedZoom) / 100.0, static_cast<uint32_t>(m_zoomPolls));
    // Settling takes two equal reads in a row as well as closeness to the target. For a target of
    // 1000 and a tolerance of 57, reads of 900, 990 and 990 settle at the third; the second is
    // near enough but still moving.
    const bool settled = childStatus == NLX_STATUS_OK && current == m_lastZoom &&
                         std::abs(current - m_commandedZoom) <= tolerance;
    if (!settled) {
        // After a timeout current is still 0 and is no reading, so it must not replace the last
        // position.
        if (childStatus == NLX_STATUS_OK) {
            m_lastZoom = current;
            device->SetZoomPosition(current, true);
        }
        WaitAgain(kZoomTimer, childStatus, pauseMs);
        return NLX_STATUS_OK;
    }
    NLX_LOG(NLX_LOG_MSG_SEQ, L"Cohu - Zoom complete: Last: %u; Cur: %d; Cmd: %d; Stat: %S",
            static_cast<uint32_t>(m_lastZoom), current, m_commandedZoom,
            std::wstring(NLX_StatusName(childStatus)));
    device->SetZoomPosition(current, true);
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequencePositionWaitComplete::PollPanTilt(NLX_StepResult& result,
                                                                bool& done) {
    NLX_MessageDevice* device = GetDevice();
    if (m_axisWait[NLX_AXIS_PAN].waitState != NLX_STATUS_COM_READ_STATUS_NOT_READ &&
        m_axisWait[NLX_AXIS_TILT].waitState != NLX_STATUS_COM_READ_STATUS_NOT_READ) {
        SetStep(kSuccess - 1);
        return NLX_STATUS_OK;
    }
    if (device->IsPtzWritePending()) {
        device->SetAxisTarget(NLX_AXIS_PAN, m_lastPan, m_commandedPan, 9);
        device->SetAxisTarget(NLX_AXIS_TILT, m_lastTilt, m_commandedTilt, 10);
        NLX_LOG(NLX_LOG_MSG_SEQ,
                L"Cohu - Cancelling in-progress pan/tilt wait due to user request");
        SetStep(kSuccess - 1);
        return NLX_STATUS_OK;
    }
    NLX_Status status = CreatePoll(41, m_panTiltPolls, 100, result.nextChild);
    done = status == NLX_STATUS_OK;
    return status;
}

NLX_Status NLX_MessageSequencePositionWaitComplete::CheckPanTilt(uint32_t& pauseMs) {
    NLX_MessageDevice* device = GetDevice();
    NLX_Message* child = GetFirstChild();
    const NLX_Status childStatus = child ? child->GetStatus() : NLX_STATUS_TIME_OUT;
    int32_t pan = 0, tilt = 0;
    if (childStatus == NLX_STATUS_TIME_OUT) {
        ++m_panTiltPolls;
    } else if (childStatus != NLX_STATUS_OK) {
        return childStatus;
    } else {
        m_panTiltPolls = 0;
        child->GetResponseInt(0, pan);
        child->GetResponseInt(1, tilt);
        device->ClampPanPosition(pan);
        device->ClampTiltPosition(tilt);
    }
    NLX_LOG(NLX_LOG_MSG_SEQ,
            L"Cohu - Checking for pan/tilt complete: %.2f/%.2f -> %.2f/%.2f (timeo %u)",
            pan / 100.0, tilt / 100.0, m_commandedPan / 100.0, m_commandedTilt / 100.0,
            static_cast<uint32_t>(m_panTiltPolls));
    const bool settled = childStatus == NLX_STATUS_OK && pan == m_lastPan && tilt == m_lastTilt &&
                         std::abs(pan - m_commandedPan) <= device->GetPanRangeMax() / 40 &&
                         std::abs(tilt - m_commandedTilt) <= device->GetTiltRangeMax() / 40;
    if (!settled) {
        // Unlike zoom, a moving pan or tilt is kept only here; the device learns both positions
        // once they have settled.
        if (childStatus == NLX_STATUS_OK) {
            m_lastPan = pan;
            m_lastTilt = tilt;
        }
        WaitAgain(kPanTiltTimer, childStatus, pauseMs);
        return NLX_STATUS_OK;
    }
    NLX_LOG(NLX_LOG_MSG_SEQ, L"Cohu - Pan/Tilt complete; pan %u, tilt %u",
            static_cast<uint32_t>(pan), static_cast<uint32_t>(tilt));
    device->SetPanPosition(pan, true);
    device->SetTiltPosition(tilt, true);
    return NLX_STATUS_OK;
}
