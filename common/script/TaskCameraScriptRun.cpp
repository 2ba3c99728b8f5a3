#include "script/TaskCameraScriptRun.h"

#include <new>
#include <utility>

#include "camera/Camera.h"
#include "core/Lock.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/WorkerThread.h"
#include "script/DeviceScript.h"

NLX_TaskCameraScriptRun::NLX_TaskCameraScriptRun(
    NLX_DeviceScript& script, std::unique_ptr<NLX_DeviceScriptContextCameraScript> context,
    NLX_Camera& camera)
    : m_script(script), m_context(std::move(context)), m_camera(camera) {
    m_program.SetSourceName(script.GetSourceName());
    m_program.SetErrorHandler(&m_handler);
}

NLX_TaskCameraScriptRun::~NLX_TaskCameraScriptRun() = default;

NLX_Status NLX_TaskCameraScriptRun::Start(
    NLX_Camera& camera, NLX_DeviceScript& script,
    std::unique_ptr<NLX_DeviceScriptContextCameraScript> context) {
    if (!context)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    auto run = std::make_unique<NLX_TaskCameraScriptRun>(script, std::move(context), camera);
    NLX_TaskCameraScriptRun* posted = run.get();
    NLX_Status status = camera.StartScript(&script, std::move(run));
    if (status != NLX_STATUS_OK)
        return NLX_TRACED(status);
    // From here the camera owns the run; a refused post releases it unrun,
    // which ends it.
    status = NLX_WorkerThread::PostTask(posted);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

std::wstring NLX_TaskCameraScriptRun::GetDeviceName() const {
    NLX_CameraCommParams* params = m_camera.GetCommParams();
    return params != nullptr ? params->GetAddress().GetPortName() : std::wstring();
}

NLX_Status NLX_TaskCameraScriptRun::Finish(NLX_Status status) {
    m_context->SetFinished();
    return NLX_TRACED(status);
}

NLX_Status NLX_TaskCameraScriptRun::Run() {
    m_ran = true;
    NLX_LOG(NLX_LOG_DEV, L"Device '%S' - Running script '%S'", GetDeviceName(),
            m_program.GetSourceName());
    m_context->SetRunning();
    NLX_Status status = m_context->Initialize(m_camera);
    if (status == NLX_STATUS_OK)
        status = m_program.CompileFile(m_program.GetSourceName());
    if (status == NLX_STATUS_OK)
        status = m_program.Check(*m_context);
    if (status != NLX_STATUS_OK) {
        Finish(status);
        return NLX_STATUS_OK;
    }
    NLX_TRACED(RunUntilYield());
    return NLX_STATUS_OK;
}

NLX_Status NLX_TaskCameraScriptRun::RunUntilYield() {
    const NLX_Status status = m_program.Execute(*m_context);
    if (status != NLX_STATUS_OK)
        return Finish(status);
    // A wait while a stop is asked for ends the run.
    if (!m_context->IsWaitRequested() || m_context->IsStopRequested()) {
        m_context->SetFinished();
        return NLX_STATUS_OK;
    }
    if (m_context->GetEventWait())
        NLX_LOG(NLX_LOG_DEV, L"Device '%S' - Yielding script '%S' until it is answered",
                GetDeviceName(), m_program.GetSourceName());
    else
        NLX_LOG(NLX_LOG_DEV, L"Device '%S' - Yielding script '%S' for %u ms", GetDeviceName(),
                m_program.GetSourceName(), m_context->GetWaitMilliseconds());
    m_camera.NotifyScriptState(&m_script, 1);
    return QueueResume();
}

// The resume runs after the wait, or as soon as the wait's event is
// signalled; it keeps the wait, and with it the event, while it is queued.
NLX_Status NLX_TaskCameraScriptRun::QueueResume() {
    const std::shared_ptr<NLX_DeviceScriptEventWait> wait = m_context->GetEventWait();
    auto* resume = new (std::nothrow) NLX_TaskCameraScriptYieldResume(this, wait);
    if (resume == nullptr)
        return Finish(NLX_FAIL(NLX_STATUS_MALLOC_FAILED));
    // The forwarder owns the resume from here, and the queue the forwarder.
    auto* forwarder = new (std::nothrow) NLX_TaskWorkerThreadForwarder(resume);
    if (forwarder == nullptr) {
        delete resume;
        return Finish(NLX_FAIL(NLX_STATUS_MALLOC_FAILED));
    }
    const auto key = reinterpret_cast<uintptr_t>(this);
    const int event = wait ? wait->GetEventHandle() : -1;
    const NLX_Status status =
        m_camera.QueueDelayedTask(forwarder, event, key, m_context->GetWaitMilliseconds());
    if (status != NLX_STATUS_OK)
        return Finish(status);
    // A stop between the check in RunUntilYield and the queueing found no
    // resume to remove: the run drops it itself (which ends the run).
    if (m_context->IsStopRequested())
        m_camera.CancelDelayedTask(key);
    return NLX_STATUS_OK;
}

void NLX_TaskCameraScriptRun::Resume() {
    // No answer yet: the run waits on.
    const std::shared_ptr<NLX_DeviceScriptEventWait>& wait = m_context->GetEventWait();
    if (wait && !wait->IsAnswered() && !m_context->IsStopRequested()) {
        NLX_TRACED(QueueResume());
        return;
    }
    NLX_LOG(NLX_LOG_DEV, L"Device '%S' - Resuming script '%S'", GetDeviceName(),
            m_program.GetSourceName());
    m_camera.NotifyScriptState(&m_script, 2);
    NLX_TRACED(RunUntilYield());
}

void NLX_TaskCameraScriptRun::Release() {
    // Dropped unrun (a refused post, a worker shutting down): nothing will
    // run it.
    if (!m_ran)
        m_context->SetFinished();
    Leave();
}

void NLX_TaskCameraScriptRun::Abandon(NLX_Status status) {
    Finish(status);
}

void NLX_TaskCameraScriptRun::RequestStop() {
    NLX_LOG(NLX_LOG_DEV, L"Device '%S' - Stopping script '%S'", GetDeviceName(),
            m_program.GetSourceName());
    // Set before the resume is looked for: a run about to queue its resume
    // sees the stop after queueing and removes the resume itself.
    m_context->GetStopCondition().Set();
    // Succeeds only while the script yields; the dropped resume ends the run.
    if (m_camera.CancelDelayedTask(reinterpret_cast<uintptr_t>(this)) == NLX_STATUS_OK)
        m_context->SetFinished();
}

NLX_Status NLX_TaskCameraScriptRun::WaitUntilFinished(int milliseconds) {
    // No holder is left only once the run is over (a holder that lets go of
    // a run that is not over has made a resume that holds it).
    if (!NLX_WaitFor(m_mutex, m_changed, milliseconds, [this] { return m_holders == 0; }))
        return NLX_STATUS_TIME_OUT;
    return NLX_STATUS_OK;
}

void NLX_TaskCameraScriptRun::Hold() {
    std::lock_guard<std::mutex> hold(m_mutex);
    ++m_holders;
}

void NLX_TaskCameraScriptRun::Leave() {
    bool report = false;
    {
        std::lock_guard<std::mutex> hold(m_mutex);
        if (!m_reported && m_context->GetDoneCondition().IsSet())
            report = m_reported = true;
    }
    if (report)
        m_camera.OnScriptRunFinished(this);
    // The camera may delete the run as soon as the count is 0.
    std::lock_guard<std::mutex> hold(m_mutex);
    --m_holders;
    m_changed.notify_all();
}

// ---- the resume

NLX_TaskCameraScriptYieldResume::NLX_TaskCameraScriptYieldResume(
    NLX_TaskCameraScriptRun* run, std::shared_ptr<NLX_DeviceScriptEventWait> wait)
    : m_run(run), m_wait(std::move(wait)) {
    if (m_run != nullptr)
        m_run->Hold();
}

NLX_TaskCameraScriptYieldResume::~NLX_TaskCameraScriptYieldResume() {
    if (m_run == nullptr)
        return;
    m_run->m_context->SetFinished();
    m_run->Leave();
}

NLX_Status NLX_TaskCameraScriptYieldResume::Run() {
    if (m_run == nullptr)
        return NLX_STATUS_OK;
    m_run->Resume();
    std::exchange(m_run, nullptr)->Leave();
    return NLX_STATUS_OK;
}

void NLX_TaskCameraScriptYieldResume::Abandon(NLX_Status status) {
    if (m_run != nullptr)
        m_run->Finish(status);
}
