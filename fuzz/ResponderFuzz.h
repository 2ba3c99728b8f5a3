#pragma once
// Requests of a protocol as the device side frames and answers them (the
// responder of comms/DeviceResponder.h on a camera): the first byte picks the
// form (bit 0: one datagram, else a stream read in pieces of 1 to 64 bytes,
// bits 2-7) and whether the camera is passed through (bit 1); the rest are
// the bytes a controller sent. The responder is not started, so its answers
// are made and never leave.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "FuzzSupport.h"
#include "camera/CameraModels.h"
#include "comms/DeviceResponder.h"
#include "comms/MessageFactory.h"
#include "core/Address.h"
#include "deviceprops/DeviceProperties.h"
#include "protocols/Protocols.h"
#include "support/WorkerDrain.h"

namespace nlx_fuzz {

// A camera at multi-drop address 1 whose serial protocol is the one served.
inline NLX_CameraQuillarbor& ResponderCamera(NLX_eMessageProtocol protocol) {
    static const std::unique_ptr<NLX_CameraQuillarbor> camera = [protocol] {
        NLX_RegisterAllProtocols();
        auto made = std::make_unique<NLX_CameraQuillarbor>(protocol);
        made->GetDeviceProperties()->SetMultiDropId(1);
        return made;
    }();
    return *camera;
}

inline int FuzzResponder(NLX_eMessageProtocol protocol, int32_t requestId, const uint8_t* data,
                         size_t size) {
    if (size < 1)
        return 0;
    const uint8_t form = data[0];
    const bool datagram = (form & 1) != 0;
    const size_t piece = 1 + (form >> 2);
    NLX_CameraQuillarbor& camera = ResponderCamera(protocol);
    camera.SetCameraPassThrough((form & 2) != 0);
    NLX_DeviceResponder responder(&camera, [protocol, requestId] {
        return NLX_ResponderRequestKind{protocol, requestId};
    });
    NLX_Address sender;
    sender.ParseQuiet(L"127.0.0.1:4000");
    const uint8_t* bytes = data + 1;
    size_t left = size - 1;
    if (datagram) {
        responder.HandleInput(bytes, static_cast<uint32_t>(left), sender, true);
    } else {
        while (left > 0) {
            const size_t n = std::min(piece, left);
            responder.HandleInput(bytes, static_cast<uint32_t>(n), sender, false);
            bytes += n;
            left -= n;
        }
        Require(responder.GetRequestCount() <= size, "no more requests than bytes");
    }
    // The camera's moves run on the worker: let them end before the next
    // input, and before the process exits under them.
    Require(nlx_test::DrainWorker(), "the worker drains");
    return 0;
}

}  // namespace nlx_fuzz
