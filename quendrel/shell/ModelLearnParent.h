#pragma once
// The model's one running learn: the learn parent starts it, turns the
// learn's progress into learn-status events and waits for its end; the imp
// is the learn sequence's parent, entered on the learn's thread when the
// sequence completes. It posts the found devices and the end there and then
// deletes itself; the learn parent forgets it under its lock first.

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "comms/Message.h"
#include "quendrel/shell/EventSource.h"

class NLX_MessageSequenceLearn;
class NLX_ModelLearnParent;
class NLX_QuendrelModel;

// The learn sequence's callback; its context is the learn parent.
class NLX_ModelEventLearnCallback : public NLX_MessageCallback {
  public:
    void OnMessageProgress(void* context, NLX_Status status, int32_t step,
                           uint32_t elapsedMilliseconds, int32_t percent) override;
};

class NLX_ModelLearnParentImp : public NLX_MessageParent {
  public:
    NLX_ModelLearnParentImp(NLX_QuendrelModel* model, NLX_ModelEventSource& source,
                            NLX_MessageSequenceLearn* sequence, NLX_ModelLearnParent* parent)
        : m_model(model), m_source(source), m_sequence(sequence), m_parent(parent) {}

    // The sequence finished: posts its devices (status 1) and its end
    // (status 4, owning the sequence), then deletes this object.
    NLX_Status OnChildComplete(NLX_Message* child) override;
    NLX_MessageSequenceLearn* GetSequence() const { return m_sequence; }

  private:
    // Deletes the devices the result does not keep; the completion's status.
    NLX_Status SortOutDevices(NLX_Status status);
    void PostFoundDevices();

    NLX_QuendrelModel* m_model;
    NLX_ModelEventSource& m_source;
    NLX_MessageSequenceLearn* m_sequence;
    NLX_ModelLearnParent* m_parent;
};

class NLX_ModelLearnParent {
  public:
    NLX_ModelLearnParent(NLX_QuendrelModel* model, NLX_ModelEventSource& source)
        : m_model(model), m_source(source) {}
    // Cancels a learn still running and waits for its end.
    ~NLX_ModelLearnParent();
    NLX_ModelLearnParent(const NLX_ModelLearnParent&) = delete;
    NLX_ModelLearnParent& operator=(const NLX_ModelLearnParent&) = delete;

    // Takes the sequence when it starts (0); 201 while a learn runs, or the
    // failure of starting it (the sequence stays the caller's).
    NLX_Status StartLearn(NLX_MessageSequenceLearn* sequence);
    bool IsRunning() const;
    // 201 when none runs.
    NLX_Status Cancel();
    // Waits up to the time on the framework clock for the running learn to
    // end: 0, 203 (it still runs and stays known), 201 when none runs.
    NLX_Status Wait(int milliseconds);
    // A progress report of the sequence; any thread.
    void OnProgress(NLX_Status status, int32_t step, int32_t percent);

  private:
    friend class NLX_ModelLearnParentImp;
    // The imp's completion: forgets the learn and posts its end.
    void Finish(NLX_ModelLearnParentImp* imp, NLX_ModelLearnStatusEvent& finished);

    NLX_QuendrelModel* m_model;
    NLX_ModelEventSource& m_source;
    NLX_ModelLearnParentImp* m_running = nullptr;
    mutable std::mutex m_lock;
    std::condition_variable m_ended;
    NLX_ModelEventLearnCallback m_callback;
};
