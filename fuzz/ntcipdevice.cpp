// NTCIP requests as the device side frames, parses and answers them (the
// responder of comms/DeviceResponder.h with the camera's protocols): the
// first byte picks the link (bit 0: HDLC frames on a serial line, read in
// pieces of 1 to 128 bytes, bits 1-7; else one SNMP message in a datagram);
// the rest are the bytes a controller sent. The responder is not started,
// so its answers are made and never leave.

#include <algorithm>
#include <memory>

#include "FuzzSupport.h"
#include "camera/CameraModels.h"
#include "comms/DeviceResponder.h"
#include "comms/MessageFactory.h"
#include "core/Address.h"
#include "protocols-cohu-pelco-ntcip/ntcip/MessageNtcip.h"
#include "protocols/Protocols.h"
#include "support/WorkerDrain.h"

namespace {

NLX_CameraQuillarbor& Camera() {
    static const std::unique_ptr<NLX_CameraQuillarbor> camera = [] {
        NLX_RegisterAllProtocols();
        return std::make_unique<NLX_CameraQuillarbor>(NLX_PROTOCOL_NTCIP_IP);
    }();
    return *camera;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const uint8_t form = data[0];
    const bool hdlc = (form & 1) != 0;
    const size_t piece = 1 + (form >> 1);
    NLX_DeviceResponder responder(&Camera(), [hdlc] {
        return hdlc ? NLX_ResponderRequestKind{NLX_PROTOCOL_NTCIP_HDLC,
                                               NLX_MESSID_NTCIP_HDLC_RECEIVED}
                    : NLX_ResponderRequestKind{NLX_PROTOCOL_NTCIP_IP, NLX_MESSID_NTCIP_RECEIVED};
    });
    NLX_Address sender;
    sender.ParseQuiet(hdlc ? L"ttyS0" : L"127.0.0.1:4000");
    const uint8_t* bytes = data + 1;
    size_t left = size - 1;
    if (!hdlc) {
        responder.HandleInput(bytes, static_cast<uint32_t>(left), sender, true);
    } else {
        while (left > 0) {
            const size_t n = std::min(piece, left);
            responder.HandleInput(bytes, static_cast<uint32_t>(n), sender, false);
            bytes += n;
            left -= n;
        }
        // Each frame needs its two flags at least.
        nlx_fuzz::Require(responder.GetRequestCount() <= size / 2, "no more requests than frames");
    }
    // Position commands reach the camera on the worker: let them end before
    // the next input, and before the process exits under them.
    nlx_fuzz::Require(nlx_test::DrainWorker(), "the worker drains");
    return 0;
}
