#pragma once
// The sequences of the maker's protocol: operations of several exchanges,
// each step sending one child message (a Get, a Set or a file operation)
// and acting on its answer. The factory maps a message identifier to its
// sequence class.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "comms/MessageSequence.h"
#include "comms/SequencePause.h"
#include "core/Address.h"

// The stages of a file transfer that its progress reports carry.
enum NLX_eKvxFileStage : int32_t {
    NLX_KVX_STAGE_TESTING_UDP = 1,
    NLX_KVX_STAGE_STARTING = 2,
    NLX_KVX_STAGE_OPENING = 3,
    NLX_KVX_STAGE_READING = 4,
    NLX_KVX_STAGE_WRITING = 5,
    NLX_KVX_STAGE_ERASING = 6,
    NLX_KVX_STAGE_COMMITTING = 7,
    NLX_KVX_STAGE_REBOOTING = 8,
    NLX_KVX_STAGE_CLOSING = 9,
    NLX_KVX_STAGE_COMPLETE = 10,
};

// A message callback that hands each report to a plain function.
class NLX_MessageCallbackPfn : public NLX_MessageCallback {
  public:
    using Function = void (*)(void* context, NLX_Status status, int32_t step,
                              uint32_t elapsedMilliseconds, int32_t percent);
    explicit NLX_MessageCallbackPfn(Function function = nullptr) : m_function(function) {}
    void SetFunction(Function function) { m_function = function; }
    void OnMessageProgress(void* context, NLX_Status status, int32_t step,
                           uint32_t elapsedMilliseconds, int32_t percent) override {
        if (m_function)
            m_function(context, status, step, elapsedMilliseconds, percent);
    }

  private:
    Function m_function;
};

class NLX_DevicePropertiesVideoOutput;
class NLX_DevicePropertiesVideoProfile;

class NLX_MessageSequenceKvx : public NLX_MessageSequence {
  public:
    // Also ends a pause under way: the sequence then ends with 107 on the
    // worker, without waiting for the pause.
    NLX_Status Cancel() override;

  protected:
    // What a step did: go on with the next step, or end the call (with a
    // child to start, or finished).
    struct StepOutcome {
        bool stop = false;
        NLX_StepResult result;
        // Ends the call with the child (when 'created' is 0).
        NLX_Status Send(NLX_Status created) {
            stop = created == NLX_STATUS_OK;
            return created;
        }
        NLX_Status Finish() {
            stop = true;
            result.finished = true;
            return NLX_STATUS_OK;
        }
    };
    using StepFunction = std::function<NLX_Status(int32_t step, StepOutcome& out)>;
    // Runs steps from the next one until one ends the call; each step is
    // logged (message-sequence trace) with the text and its number. A
    // failure releases the step's child and ends the run with it.
    NLX_Status RunLoggedSteps(const wchar_t* stepText, const StepFunction& perform);
    void GoTo(int32_t step) { SetStep(step - 1); }

    // A child Get of the ids (8195) or a Set of (id, value) pairs (8196) for
    // the sequence's device; 0 or the factory's status.
    NLX_Status CreateGet(std::initializer_list<uint32_t> ids, NLX_Message*& out);
    NLX_Status CreateGet(const std::vector<uint32_t>& ids, NLX_Message*& out);
    // The Get of the read back after an install: the main, boot loader,
    // kernel and maker's software versions, then the configuration's.
    NLX_Status CreateVersionsGet(NLX_Message*& out);
    NLX_Status CreateSet(std::initializer_list<std::pair<uint32_t, int32_t>> fields,
                         NLX_Message*& out);
    // The finished child's status (203 when there is none).
    NLX_Status ChildStatus() const;
    // A pause of the retry window of a wait point: the window is timed from
    // the first time the point is reached, and another point restarts it.
    // The pause is asked for (see Pause); 'inWindow' is false when the
    // window has passed by its end.
    NLX_Status PauseInWindow(int32_t waitPoint, uint32_t windowMs, uint32_t pauseMs,
                             bool& inWindow);
    // Asks for a pause after the step under way: when it returns 0 without
    // a child, the call of the steps ends and the next step runs after the
    // time on the framework clock, on the worker, which stays free
    // meanwhile; when it fails, the sequence ends with that status after the
    // pause. A cancel of the sequence or of its root ends it with 107.
    void Pause(uint32_t milliseconds);
    // This sequence or its root was cancelled.
    bool IsCancelled() const;
    // A child's progress mapped onto this sequence's: kept and reported only
    // below 100, since the steps after the child still follow and 100 % is
    // the report of the sequence's own end.
    void TakeChildProgress(int32_t progress, NLX_Status status);

  private:
    NLX_Status StartPause();

    bool m_pauseAsked = false;
    NLX_Status m_endAfterPause = NLX_STATUS_OK;
    uint32_t m_pauseMs = 0;
    NLX_SequencePause m_pause{*this};
};

// Creates the sequence class of a message identifier: 200 (traced) for an
// identifier without a class, 202 for one whose class is still to come.
NLX_Status NLX_CreateMessageSequenceKvx(int32_t messageId, NLX_Message*& out);

// The index of a fixed-slot id: id - first within [first, last], else
// id - secondFirst within [secondFirst, secondLast], else 104 (not traced).
NLX_Status NLX_KvxSlotIdToIndex(uint32_t id, uint32_t first, uint32_t last, uint32_t secondFirst,
                                uint32_t secondLast, uint32_t& index);

// The address object of a request argument (null on failure).
NLX_Status NLX_KvxGetRequestArgAddress(const NLX_Message& message, size_t index, NLX_Address*& out);
// Clears an object argument whose object the caller took over.
void NLX_KvxClearRequestArgObject(NLX_Message& message, size_t index);
// Takes over the object of an argument (null when there is none) and
// clears the argument, so that the object has one owner on every path.
template <class T>
std::unique_ptr<T> NLX_KvxTakeRequestArgObject(NLX_Message& message, size_t index) {
    void* object = nullptr;
    if (index >= message.GetRequestArgCount() ||
        message.GetRequestArgObject(index, object) != NLX_STATUS_OK || !object)
        return nullptr;
    NLX_KvxClearRequestArgObject(message, index);
    return std::unique_ptr<T>(static_cast<T*>(object));
}
// Takes over the address object of a request argument: copies it, clears
// the argument and deletes the object.
NLX_Status NLX_KvxTakeRequestArgAddress(NLX_Message& message, size_t index, NLX_Address& out);

// The video output or profile of a fixed-slot id (the slot as
// NLX_KvxSlotIdToIndex gives it) in the video group of the message's
// device; 104 with null when the id is outside both ranges or the slot is
// not below the list's length. List items are not stable: call it under the
// configuration lock and use the item before the lock is left.
NLX_Status NLX_KvxGetVideoOutputBySlotId(const NLX_Message& message, uint32_t id, uint32_t first,
                                         uint32_t last, uint32_t secondFirst, uint32_t secondLast,
                                         NLX_DevicePropertiesVideoOutput*& out);
NLX_Status NLX_KvxGetVideoProfileBySlotId(const NLX_Message& message, uint32_t id, uint32_t first,
                                          uint32_t last, uint32_t secondFirst, uint32_t secondLast,
                                          NLX_DevicePropertiesVideoProfile*& out);
