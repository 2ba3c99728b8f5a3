#pragma once
// Carries a copy of a model event to the user-interface thread and fires it
// there on its source, with no excepted sink.

#include <utility>

#include "core/Task.h"
#include "quendrel/shell/EventSource.h"

template <class Event>
class NLX_ModelEventTask : public NLX_Task {
  public:
    NLX_ModelEventTask(NLX_ModelEventSource& source, const Event& event)
        : m_source(source), m_event(event) {}
    NLX_Status Run() override { return m_source.Fire(m_event, nullptr); }

    Event& GetEvent() { return m_event; }

  protected:
    NLX_ModelEventSource& m_source;
    Event m_event;
};
