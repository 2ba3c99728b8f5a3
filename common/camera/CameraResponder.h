#pragma once
// What a camera needs of the objects it stops before it goes: the responders
// that answer other controllers on its behalf and the device-script run.

#include "core/Status.h"

class NLX_CameraResponder {
  public:
    virtual ~NLX_CameraResponder() = default;
    virtual NLX_Status RequestStop() = 0;
    // Bounded by the responder; 203 when it did not stop in its time.
    virtual NLX_Status WaitUntilStopped() = 0;
};

// The running device script of a camera (at most one).
class NLX_CameraScriptRun {
  public:
    virtual ~NLX_CameraScriptRun() = default;
    virtual void RequestStop() = 0;
    // 0 once the script has finished (and no thread reaches it any more),
    // 203 when the time passed first.
    virtual NLX_Status WaitUntilFinished(int milliseconds) = 0;
};
