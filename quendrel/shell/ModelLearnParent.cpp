/*
 * Runs one learn at a time and reports its course as learn-status events. StartLearn hands the
 * sequence to a new imp and runs it; progress comes back through the callback to OnProgress, and
 * the end through the imp's OnChildComplete, which posts the found devices and then calls Finish.
 * The lock guards m_running, which is null when no learn runs, and m_ended signals that it was
 * cleared.
 */
#include "quendrel/shell/ModelLearnParent.h"

#include <memory>
#include <new>

#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/UIThread.h"
#include "protocols-other/MessageSequenceLearn.h"
#include "quendrel/shell/ModelEventTask.h"

namespace {

// Learn statuses of the learn-status event.
constexpr NLX_Status kLearnStarted = 0;
constexpr NLX_Status kDeviceFound = 1;
// OnProgress puts its step numbers into the same learnStatus field, so these values and the steps
// share one number range.
constexpr NLX_Status kLearnFinished = 4;

// Between the copy and the clearing of the flags two events claim the same objects, so nothing may
// return or throw in between.
void PostEvent(NLX_ModelEventSource& source, NLX_ModelLearnStatusEvent& event) {
    auto* task = new (std::nothrow) NLX_ModelEventTask<NLX_ModelLearnStatusEvent>(source, event);
    if (task == nullptr)
        return;  // the event still owns what it carries and frees it
    // The posted copy owns it now, also when the task is released unrun.
    event.ownsDevice = false;
    event.ownsSequence = false;
    NLX_UIThread::Instance().PostTask(task);
}

}  // namespace

// The context is the parent that StartLearn passed to SetCallback.
void NLX_ModelEventLearnCallback::OnMessageProgress(void* context, NLX_Status status, int32_t step,
                                                    uint32_t, int32_t percent) {
    static_cast<NLX_ModelLearnParent*>(context)->OnProgress(status, step, percent);
}

// ---- the imp

NLX_Status NLX_ModelLearnParentImp::OnChildComplete(NLX_Message* child) {
    if (child != m_sequence || RemoveChild(child) == nullptr) {
        NLX_LOG(NLX_LOG_ERROR,
                L"The learn received a response for a message that it did not send!!!");
        return NLX_STATUS_OK;
    }
    // Must come before the posting: after a failure it leaves no devices to post.
    const NLX_Status status = SortOutDevices(m_sequence->GetStatus());
    PostFoundDevices();
    NLX_ModelLearnStatusEvent finished(m_model);
    finished.learnStatus = kLearnFinished;
    finished.sequence = m_sequence;
    finished.option = m_sequence->GetCurrentOption();
    finished.ownsSequence = true;
    // Deletes the imp on return, after Finish has cleared m_running, so Cancel and OnProgress can
    // no longer reach it.
    std::unique_ptr<NLX_ModelLearnParentImp> self(this);
    m_parent->Finish(this, finished);
    return status;
}

// With two devices found, an abort becomes OK and both are kept; an abort with none stays an
// abort; any other failure deletes both and is returned as it is.
NLX_Status NLX_ModelLearnParentImp::SortOutDevices(NLX_Status status) {
    const bool keep = status == NLX_STATUS_OK || status == NLX_STATUS_ABORT;
    if (!keep) {
        while (m_sequence->TakeFirstFoundDevice()) {
        }
        return status;
    }
    if (status == NLX_STATUS_ABORT && m_sequence->GetFoundDeviceCount() > 0)
        return NLX_STATUS_OK;
    return status;
}

void NLX_ModelLearnParentImp::PostFoundDevices() {
    while (std::unique_ptr<NLX_Camera> device = m_sequence->TakeFirstFoundDevice()) {
        NLX_ModelLearnStatusEvent found(m_model);
        found.learnStatus = kDeviceFound;
        // The event takes over the device here, so its destructor deletes it if the post fails.
        found.foundDevice = device.release();
        found.ownsDevice = true;
        found.option = m_sequence->GetCurrentOption();
        PostEvent(m_source, found);
    }
}

// ---- the learn parent

NLX_ModelLearnParent::~NLX_ModelLearnParent() {
    // With no learn running, Cancel returns INVALID_CALL and there is nothing to wait for.
    if (Cancel() == NLX_STATUS_OK) {
        // Nothing goes under the learn's thread: the end is awaited in real
        // time, whatever the clock.
        std::unique_lock<std::mutex> hold(m_lock);
        m_ended.wait(hold, [this] { return m_running == nullptr; });
    }
}

NLX_Status NLX_ModelLearnParent::StartLearn(NLX_MessageSequenceLearn* sequence) {
    if (sequence == nullptr)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    std::unique_lock<std::mutex> hold(m_lock);
    if (m_running != nullptr)
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    auto imp = std::unique_ptr<NLX_ModelLearnParentImp>(
        new (std::nothrow) NLX_ModelLearnParentImp(m_model, m_source, sequence, this));
    if (!imp)
        return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    sequence->SetCallback(&m_callback, this, 0, 0, false);
    NLX_Status status = imp->AddChild(sequence);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // Set before RunAsync, since progress or the end may arrive before that call returns.
    m_running = imp.get();
    // OnProgress and Finish take this lock too, and it is not recursive, so it must be free while
    // the learn starts.
    hold.unlock();
    NLX_ModelLearnStatusEvent started(m_model);
    started.learnStatus = kLearnStarted;
    started.sequence = sequence;
    // Posted ahead of RunAsync so that the start precedes any progress event.
    PostEvent(m_source, started);
    status = sequence->RunAsync(0);
    if (status == NLX_STATUS_OK) {
        // The imp may already be gone by now; release only drops the pointer without touching the
        // object.
        imp.release();  // it deletes itself when the learn ends
        return NLX_STATUS_OK;
    }
    imp->RemoveChild(sequence);
    sequence->SetCallback(nullptr, nullptr, 0, 0, false);
    // Held until return: the imp is declared after the lock and so is destroyed first, while
    // Cancel is still shut out.
    hold.lock();
    m_running = nullptr;
    m_ended.notify_all();
    return NLX_FAIL(status);
}

bool NLX_ModelLearnParent::IsRunning() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_running != nullptr;
}

NLX_Status NLX_ModelLearnParent::Cancel() {
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_running == nullptr)
        return NLX_STATUS_INVALID_CALL;
    // Under the lock: the imp cannot delete itself meanwhile.
    return m_running->Cancel();
}

NLX_Status NLX_ModelLearnParent::Wait(int milliseconds) {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_running == nullptr)
            return NLX_STATUS_INVALID_CALL;
    }
    // A learn that ends between the check above and this wait already meets the condition and
    // gives OK, not a time-out.
    const bool ended =
        NLX_WaitFor(m_lock, m_ended, milliseconds, [this] { return m_running == nullptr; });
    return ended ? NLX_STATUS_OK : NLX_STATUS_TIME_OUT;
}

void NLX_ModelLearnParent::OnProgress(NLX_Status, int32_t step, int32_t percent) {
    if (step != NLX_LEARN_PROGRESS_LINK_STARTED && step != NLX_LEARN_PROGRESS_LINK_ENDED)
        return;  // the final report: the end is status 4
    NLX_ModelLearnStatusEvent progress(m_model);
    {
        // Finish needs the same lock to clear m_running, so the imp stays alive while its sequence
        // and option are read.
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_running == nullptr || m_running->IsRootCancelled())
            return;
        progress.sequence = m_running->GetSequence();
        progress.option = progress.sequence->GetCurrentOption();
    }
    progress.learnStatus = step;
    progress.percent = percent;
    PostEvent(m_source, progress);
}

void NLX_ModelLearnParent::Finish(NLX_ModelLearnParentImp* imp,
                                  NLX_ModelLearnStatusEvent& finished) {
    // Both under the lock: a sink that sees the end may start again, and the
    // source outlives the post (the destructor waits for the lock).
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_running == imp)
        m_running = nullptr;
    PostEvent(m_source, finished);
    // Notified with the lock still held, so a destructor waiting on m_ended cannot go on and
    // destroy it during this call.
    m_ended.notify_all();
}
