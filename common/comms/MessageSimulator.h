#pragma once
// Answers without a device link: the unsupported-message sequence answers a
// request from what the device object knows, and the simulator message (the
// simulation protocol) answers from a simulated device kept in the program.

#include <cstdint>

#include "comms/MessageSequence.h"
#include "core/Task.h"

class NLX_MessageSequenceUnsupported : public NLX_MessageSequence {
  public:
    NLX_Status RunStep() override;
};

class NLX_MessageSimulator : public NLX_Message {
  public:
    // Answers on the worker thread through a response task.
    NLX_Status Run() override;
};

class NLX_MessageSimulatorResponseTask : public NLX_Task {
  public:
    explicit NLX_MessageSimulatorResponseTask(NLX_MessageSimulator* request) : m_request(request) {}
    NLX_Status Run() override;

  private:
    NLX_MessageSimulator* m_request;
};

NLX_Status NLX_CreateMessageSequenceUnsupported(int32_t messageId, NLX_Message*& out);
NLX_Status NLX_CreateMessageSimulator(int32_t messageId, NLX_Message*& out);

// The name of a message identifier ("PanGet"); null for one without a name.
const wchar_t* NLX_MessageIdName(int32_t messageId);

// The simulated device that every simulator message answers from (worker
// thread only). Reset puts it back to its starting state.
struct NLX_SimulatedDeviceState {
    struct Settings {
        bool autoFocusEnabled = true;
        bool irisEnabled = true;
        int32_t irType = 0;
        int32_t readState1 = 310;
        int32_t readState2 = 310;
    };
    int32_t pan = 0;
    int32_t tilt = 0;
    Settings settings;
    Settings preset;
    int32_t model = 0;
    void Reset() { *this = NLX_SimulatedDeviceState(); }
};
NLX_SimulatedDeviceState& NLX_GetSimulatedDeviceState();
