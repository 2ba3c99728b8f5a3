#pragma once
// The device side of the peer tests: a camera of the simulation protocol that
// answers a controller through its responder, and the serial address of a
// pseudo-terminal pair.

#include <unistd.h>

#include <memory>
#include <string>

#include "camera/CameraModels.h"
#include "camera/CameraParameters.h"
#include "comms/MessageFactory.h"
#include "comms/peer/PeerProcess.h"
#include "deviceprops/DeviceProperties.h"
#include "support/PeerTools.h"

namespace nlx_test {

// Its walk is held (the test keeps the walk's semaphore), so every change the
// device side asks for stays marked in the object for the test to read.
class DeviceSideCamera : public NLX_CameraLearn {
  public:
    DeviceSideCamera(NLX_eMessageProtocol serialProtocol, int32_t address)
        : NLX_CameraLearn(NLX_PROTOCOL_SIMULATION) {
        SetCameraParameters(std::make_unique<NLX_CameraParametersSony>());
        GetCameraParameters()->model = 6;
        GetCameraParameters()->zoomTeleMagnification = 3000;
        GetDeviceProperties()->SetMultiDropId(address);
        GetDeviceProperties()->SetSerialProtocol(serialProtocol);
        m_walkHeld = GetSettingSemaphore().Wait(0) == NLX_STATUS_OK;
    }
    ~DeviceSideCamera() override {
        ReleaseWalk();
        StopForDestruction();
    }
    void ReleaseWalk() {
        StopResponders();
        if (m_walkHeld)
            GetSettingSemaphore().Release(1);
        m_walkHeld = false;
    }
    NLX_CameraAxis& Axis(int32_t axis) { return GetAxisStates()[axis]; }

  private:
    bool m_walkHeld = false;
};

// A pseudo-terminal under /dev at 9600 baud, 8N1.
inline NLX_Address SerialAddress(const std::string& tty) {
    NLX_Address address;
    address.Parse(std::wstring(tty.begin(), tty.end()).c_str());
    address.SetBaudRate(9600);
    address.SetByteSize(8);
    address.SetParity(0);
    address.SetStopBits(1);
    address.SetTransport(NLX_TRANSPORT_SERIAL);
    return address;
}

// socat between /dev/'a' and /dev/'b' (an earlier run's leftovers removed
// first); false when the pair did not come up.
inline bool StartPtyPair(PeerProcess& socat, const std::string& a, const std::string& b) {
    RemoveLeftoverDeviceName(a);
    RemoveLeftoverDeviceName(b);
    return socat.Start(
               {"socat", "PTY,raw,echo=0,link=/dev/" + a, "PTY,raw,echo=0,link=/dev/" + b}) &&
           socat.WaitUntilReady([&] {
               return access(("/dev/" + a).c_str(), F_OK) == 0 &&
                      access(("/dev/" + b).c_str(), F_OK) == 0;
           });
}

}  // namespace nlx_test
