#pragma once
// Records the sequences the maker's factory makes while it is installed, in
// order, and stands in for those whose class the factory does not have yet
// (202) with one that finishes at once, so a read that runs them can go on.

#include <mutex>
#include <new>
#include <vector>

#include "comms/MessageFactory.h"
#include "comms/MessageSequence.h"
#include "kvxprotocol/MessageSequenceKvx.h"

namespace kvx_test {

class ChildRecorder {
  public:
    ChildRecorder() {
        s_self = this;
        m_previous = NLX_GetMessageCreator(NLX_CREATE_SEQUENCE_KVX);
        NLX_RegisterMessageCreator(NLX_CREATE_SEQUENCE_KVX, &Create);
    }
    ~ChildRecorder() {
        NLX_RegisterMessageCreator(NLX_CREATE_SEQUENCE_KVX, m_previous);
        s_self = nullptr;
    }
    ChildRecorder(const ChildRecorder&) = delete;
    ChildRecorder& operator=(const ChildRecorder&) = delete;

    std::vector<int32_t> Ids() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_ids;
    }

  private:
    class StandIn : public NLX_MessageSequence {
      protected:
        NLX_Status RunStep() override { return HandleStepResult({nullptr, true, NLX_STATUS_OK}); }
    };

    static NLX_Status Create(int32_t messageId, NLX_Message*& out) {
        {
            std::lock_guard<std::mutex> hold(s_self->m_lock);
            s_self->m_ids.push_back(messageId);
        }
        const NLX_Status status = NLX_CreateMessageSequenceKvx(messageId, out);
        if (status != NLX_STATUS_NOT_IMPLEMENTED)
            return status;
        out = new (std::nothrow) StandIn;
        return out ? NLX_STATUS_OK : NLX_STATUS_MALLOC_FAILED;
    }

    static inline ChildRecorder* s_self = nullptr;
    NLX_MessageCreator m_previous = nullptr;
    std::mutex m_lock;
    std::vector<int32_t> m_ids;
};

}  // namespace kvx_test
