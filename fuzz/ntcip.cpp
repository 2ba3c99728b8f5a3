// NTCIP replies to a request of any identifier (MessageFuzz.h) on a camera
// that speaks it: the first byte picks the link (bit 0: an HDLC frame on a
// serial line, found by the frame finder, else one SNMP message over IP),
// the rest is MessageFuzz's input.

#include "MessageFuzz.h"
#include "camera/CameraModels.h"

namespace {

class NtcipIpCamera : public NLX_CameraQuillarbor {
  public:
    NtcipIpCamera() : NLX_CameraQuillarbor(NLX_PROTOCOL_NTCIP_IP) {}
    ~NtcipIpCamera() override { StopForDestruction(); }
};

class NtcipHdlcCamera : public NLX_CameraQuillarbor {
  public:
    NtcipHdlcCamera() : NLX_CameraQuillarbor(NLX_PROTOCOL_NTCIP_HDLC) {}
    ~NtcipHdlcCamera() override { StopForDestruction(); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    if (data[0] & 1) {
        auto& camera = nlx_fuzz::LinkedCamera<NtcipHdlcCamera>(L"ttyS0", 1);
        return nlx_fuzz::FuzzReply(NLX_CREATE_NTCIP_HDLC, camera, data + 1, size - 1);
    }
    auto& camera = nlx_fuzz::LinkedCamera<NtcipIpCamera>(L"127.0.0.1:161", 1);
    return nlx_fuzz::FuzzReply(NLX_CREATE_NTCIP, camera, data + 1, size - 1);
}
