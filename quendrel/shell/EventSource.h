#pragma once
// An ordered list of sinks (not owned) that an event is fired to, in attach
// order. Used on the user-interface thread only.

#include <algorithm>
#include <vector>

#include "core/SourceFile.h"
#include "core/Status.h"
#include "quendrel/shell/ModelEvent.h"

template <class Sink>
class NLX_EventSourceT {
  public:
    NLX_EventSourceT() = default;
    NLX_EventSourceT(const NLX_EventSourceT&) = delete;
    NLX_EventSourceT& operator=(const NLX_EventSourceT&) = delete;
    virtual ~NLX_EventSourceT() = default;

    // 200 for null, 201 when the sink is attached already.
    virtual NLX_Status AddSink(Sink* sink) {
        if (sink == nullptr)
            return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
        if (IsAttached(sink))
            return NLX_FAIL(NLX_STATUS_INVALID_CALL);
        m_sinks.push_back(sink);
        return NLX_STATUS_OK;
    }

    // 200 when the sink is not attached.
    virtual NLX_Status RemoveSink(Sink* sink) {
        auto it = std::find(m_sinks.begin(), m_sinks.end(), sink);
        if (it == m_sinks.end())
            return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
        m_sinks.erase(it);
        return NLX_STATUS_OK;
    }

    // Every sink but the excepted one, until one returns non-zero; that
    // status, else 0. A sink may attach or detach sinks while it handles the
    // event: the walk goes over the sinks attached when it began that are
    // still attached.
    virtual NLX_Status Fire(NLX_EventT<Sink>& event, Sink* excepted) {
        const std::vector<Sink*> sinks = m_sinks;
        for (Sink* sink : sinks) {
            if (sink == excepted || !IsAttached(sink))
                continue;
            const NLX_Status status = event.Dispatch(*sink);
            if (status != NLX_STATUS_OK)
                return status;
        }
        return NLX_STATUS_OK;
    }

    bool IsAttached(Sink* sink) const {
        return std::find(m_sinks.begin(), m_sinks.end(), sink) != m_sinks.end();
    }
    size_t GetSinkCount() const { return m_sinks.size(); }

  private:
    std::vector<Sink*> m_sinks;
};

using NLX_ModelEventSource = NLX_EventSourceT<NLX_ModelEventSink>;
