#pragma once
// What a camera needs of the objects it stops before it goes: the responders
// that answer other controllers on its behalf and the device-script run.

#include <memory>
#include <mutex>
#include <vector>

#include "comms/DeviceResponder.h"
#include "core/Lock.h"
#include "core/Status.h"

class NLX_Camera;
class NLX_DeviceScript;

class NLX_CameraResponder {
  public:
    virtual ~NLX_CameraResponder() = default;
    virtual NLX_Status RequestStop() = 0;
    // Bounded by the responder; 203 when it did not stop in its time.
    virtual NLX_Status WaitUntilStopped() = 0;
};

// A device-side responder of the camera (NLX_Camera::StartResponder).
class NLX_CameraDeviceResponder : public NLX_CameraResponder {
  public:
    explicit NLX_CameraDeviceResponder(std::unique_ptr<NLX_DeviceResponder> responder)
        : m_responder(std::move(responder)) {}
    NLX_Status RequestStop() override;
    // Every wait of the responder's thread is short, so the stop is bounded.
    NLX_Status WaitUntilStopped() override;
    NLX_DeviceResponder& GetResponder() { return *m_responder; }

  private:
    std::unique_ptr<NLX_DeviceResponder> m_responder;
};

// The running device script of a camera (at most one). The run's thread
// reports the script's end through NLX_Camera::OnScriptRunFinished; the
// camera deletes the run once WaitUntilFinished reports 0.
class NLX_CameraScriptRun {
  public:
    virtual ~NLX_CameraScriptRun() = default;
    virtual void RequestStop() = 0;
    // 0 only once the run's thread has returned from OnScriptRunFinished
    // (when it reports there) and touches the run no more: the camera may
    // delete the run at once. 203 when the time passed first. Called with 0
    // from any thread, the run's own included.
    virtual NLX_Status WaitUntilFinished(int milliseconds) = 0;
    // The script it runs, for the callback's reports.
    virtual NLX_DeviceScript* GetScript() const { return nullptr; }
};

// Runs that have reported their end but may still be on their way out of
// their thread: each is deleted once no thread reaches it any more.
class NLX_CameraFinishedRuns {
  public:
    NLX_CameraFinishedRuns() = default;
    NLX_CameraFinishedRuns(const NLX_CameraFinishedRuns&) = delete;
    NLX_CameraFinishedRuns& operator=(const NLX_CameraFinishedRuns&) = delete;
    ~NLX_CameraFinishedRuns() {
        for (auto& run : m_runs) run->WaitUntilFinished(NLX_INFINITE);
    }
    void Add(std::unique_ptr<NLX_CameraScriptRun> run) {
        if (run)
            m_runs.push_back(std::move(run));
    }
    // Deletes the runs that are done, without waiting; never 'reporting',
    // whose thread is the caller.
    void Reap(const NLX_CameraScriptRun* reporting = nullptr) {
        std::erase_if(m_runs, [reporting](const std::unique_ptr<NLX_CameraScriptRun>& run) {
            return run.get() != reporting && run->WaitUntilFinished(0) == NLX_STATUS_OK;
        });
    }
    size_t GetCount() const { return m_runs.size(); }

  private:
    std::vector<std::unique_ptr<NLX_CameraScriptRun>> m_runs;
};

// The camera as the worker tasks it posted reach it (NLX_Camera::GetTaskLink):
// a task holds the link, not the camera, and the camera cuts the link when
// it goes.
class NLX_CameraTaskLink {
  public:
    explicit NLX_CameraTaskLink(NLX_Camera* camera) : m_camera(camera) {}
    NLX_CameraTaskLink(const NLX_CameraTaskLink&) = delete;
    NLX_CameraTaskLink& operator=(const NLX_CameraTaskLink&) = delete;

    // Runs 'work' with the camera, which stays until it returns; false (and
    // nothing run) once the link is cut.
    template <class Work>
    bool Run(Work&& work) {
        std::lock_guard<std::mutex> hold(m_lock);
        if (!m_camera)
            return false;
        work(*m_camera);
        return true;
    }
    // Waits for the work under way; never called from inside it.
    void Cut() {
        std::lock_guard<std::mutex> hold(m_lock);
        m_camera = nullptr;
    }

  private:
    std::mutex m_lock;
    NLX_Camera* m_camera;  // m_lock
};
