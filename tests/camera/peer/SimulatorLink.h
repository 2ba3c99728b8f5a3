#pragma once
// The loopback simulator (support/SimulatorPeer.h) answering as a camera of
// the simulation protocol, and the camera that opens over the link.

#include <memory>

#include "camera/CameraModels.h"
#include "support/SimulatorPeer.h"

namespace nlx_test {

// The device side: a camera that answers from its own settings.
class SimulatedDevice : public NLX_CameraLearn {
  public:
    SimulatedDevice() : NLX_CameraLearn(NLX_PROTOCOL_SIMULATION) {}
};

class SimulatorPeer : public LoopbackSimulator {
  public:
    explicit SimulatorPeer(PeerLink link = PeerLink::kUdp)
        : LoopbackSimulator(link, std::make_unique<SimulatedDevice>()) {}
};

// The camera that opens over the link: the simulation protocol's messages
// go through the transport.
class LinkedCamera : public NLX_CameraLearn {
  public:
    LinkedCamera() : NLX_CameraLearn(NLX_PROTOCOL_SIMULATION) {
        SetCameraParameters(std::make_unique<NLX_CameraParametersSony>());
    }
    ~LinkedCamera() override { StopForDestruction(); }
};

}  // namespace nlx_test
