#pragma once
// A device script running against one camera on the worker thread, and the
// task that continues it after the script asked to wait.
//
// The camera owns the run (NLX_Camera::StartScript) and deletes it through
// its finished-runs list; nothing else deletes it. Whatever may still reach
// the run holds it: the worker from the post until its Release returns, a
// resume from its creation until it has run or been dropped (a cancelled or
// refused resume is dropped). WaitUntilFinished gives 0 only once the run
// is over and no holder is left, so the camera may delete it at once.
//
// States reach the camera's owner through NLX_Camera::NotifyScriptState:
// 2 on start (reported by StartScript) and on every resume, 1 on a yield,
// 0 when the run is over (reported by the camera).

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "camera/CameraResponder.h"
#include "core/Status.h"
#include "core/Task.h"
#include "script/DeviceScript.h"
#include "script/DeviceScriptContextCameraScript.h"
#include "script/DeviceScriptError.h"

class NLX_Camera;

class NLX_TaskCameraScriptRun : public NLX_Task, public NLX_CameraScriptRun {
  public:
    // The run owns the context; the script and the camera outlive it.
    NLX_TaskCameraScriptRun(NLX_DeviceScript& script,
                            std::unique_ptr<NLX_DeviceScriptContextCameraScript> context,
                            NLX_Camera& camera);
    ~NLX_TaskCameraScriptRun() override;

    // Makes a run, hands it to the camera (201 while the camera has one)
    // and posts it to the worker.
    static NLX_Status Start(NLX_Camera& camera, NLX_DeviceScript& script,
                            std::unique_ptr<NLX_DeviceScriptContextCameraScript> context);

    // On the worker: initializes the context, compiles and checks the
    // script's file into the run's own program, then runs it until it ends
    // or yields. Always 0.
    NLX_Status Run() override;
    // The worker is done with the run (after Run, or dropping it unrun).
    void Release() override;
    // Run threw: the run is over with the status.
    void Abandon(NLX_Status status) override;

    // One slice; after a wait request (and no stop) the resume is queued
    // on the camera's delay queue, else the run is over.
    NLX_Status RunUntilYield();
    // Called by the camera under its lock: a pending resume is removed (the
    // run is then over at once), and a running slice ends at its next
    // statement.
    void RequestStop() override;
    NLX_Status WaitUntilFinished(int milliseconds) override;
    NLX_DeviceScript* GetScript() const override { return &m_script; }

    NLX_DeviceScriptContextCameraScript& GetContext() { return *m_context; }

  private:
    friend class NLX_TaskCameraScriptYieldResume;

    NLX_Status Finish(NLX_Status status);
    NLX_Status QueueResume();
    void Resume();
    // A holder lets go; the first to find the run over reports its end to
    // the camera before it lets go.
    void Leave();
    void Hold();
    std::wstring GetDeviceName() const;

    NLX_DeviceScript& m_script;  // names the run to the camera and its owner
    std::unique_ptr<NLX_DeviceScriptContextCameraScript> m_context;
    NLX_Camera& m_camera;
    NLX_DeviceScriptErrorHandlerLog m_handler;
    // The run's own compile of the script's file: another run of the same
    // script compiles its own, so a resume index always meets its program.
    NLX_DeviceScript m_program;
    bool m_ran = false;  // worker thread only
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_holders = 1;  // the worker's post
    bool m_reported = false;
};

// Continues a run after its wait, on the worker (the delay queue hands it
// over through an NLX_TaskWorkerThreadForwarder).
class NLX_TaskCameraScriptYieldResume : public NLX_Task {
  public:
    // 'wait' is the run's event wait, if it waits on one.
    NLX_TaskCameraScriptYieldResume(NLX_TaskCameraScriptRun* run,
                                    std::shared_ptr<NLX_DeviceScriptEventWait> wait);
    // Dropped without running: no resume will come, so the run is over.
    ~NLX_TaskCameraScriptYieldResume() override;
    NLX_Status Run() override;
    // The resumed slice threw: the run is over (the destructor lets go).
    void Abandon(NLX_Status status) override;

  private:
    NLX_TaskCameraScriptRun* m_run;
    std::shared_ptr<NLX_DeviceScriptEventWait> m_wait;  // its event lives while queued
};
