#pragma once
// Timers by id on the GUI thread, on the framework clock (core/Clock.h):
// setting an id again keeps one timer with the new period; a due timer fires
// once however late the loop comes to it, and its next period counts from
// then. With NLX_TestClock installed, advancing it and running the Qt loop
// fires exactly the timers that are due.

#include <cstdint>

namespace ui {

class TimerTarget {
  public:
    // Kills the target's timers.
    virtual ~TimerTarget();
    virtual void OnTimerDue(uintptr_t id) = 0;
};

void SetTimer(TimerTarget* target, uintptr_t id, uint32_t milliseconds);
// False when the target had no timer of that id.
bool KillTimer(TimerTarget* target, uintptr_t id);
void KillTimers(TimerTarget* target);
bool HasTimer(const TimerTarget* target, uintptr_t id);

}  // namespace ui
