// Requests as the device side frames and answers them (the responder of
// comms/DeviceResponder.h with the camera's protocols): the first byte picks
// the protocol (bit 0: Pelco D or Pelco P) and the form (bit 1: one datagram,
// else a stream read in pieces of 1 to 64 bytes, bits 2-7); the rest are the
// bytes a controller sent. The responder is not started, so its answers are
// made and never leave.

#include <algorithm>
#include <memory>

#include "FuzzSupport.h"
#include "camera/CameraModels.h"
#include "comms/DeviceResponder.h"
#include "comms/MessageFactory.h"
#include "core/Address.h"
#include "protocols/Protocols.h"
#include "support/WorkerDrain.h"

namespace {

// The received-request identifiers of the camera's responder rows.
constexpr int32_t kPelcoDRequest = 0x4001;
constexpr int32_t kPelcoPRequest = 0x4801;

NLX_CameraQuillarbor& Camera() {
    static const std::unique_ptr<NLX_CameraQuillarbor> camera = [] {
        NLX_RegisterAllProtocols();
        return std::make_unique<NLX_CameraQuillarbor>(NLX_PROTOCOL_PELCO_D);
    }();
    return *camera;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const uint8_t form = data[0];
    const bool pelcoP = (form & 1) != 0;
    const bool datagram = (form & 2) != 0;
    const size_t piece = 1 + (form >> 2);
    NLX_DeviceResponder responder(&Camera(), [pelcoP] {
        return pelcoP ? NLX_ResponderRequestKind{NLX_PROTOCOL_PELCO_P, kPelcoPRequest}
                      : NLX_ResponderRequestKind{NLX_PROTOCOL_PELCO_D, kPelcoDRequest};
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
        nlx_fuzz::Require(responder.GetRequestCount() <= size, "no more requests than bytes");
    }
    // The camera's moves run on the worker: let them end before the next
    // input, and before the process exits under them.
    nlx_fuzz::Require(nlx_test::DrainWorker(), "the worker drains");
    return 0;
}
