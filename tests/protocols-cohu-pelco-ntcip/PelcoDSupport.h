#pragma once
// Pelco D messages on a device of the tests: built through the factory on a
// link whose unit has address 1, with frames written and read as byte lists.

#include <string>
#include <vector>

#include "camera/CameraModels.h"
#include "comms/MessageFactory.h"
#include "protocols-cohu-pelco-ntcip/pelco/MessagePelcoD.h"
#include "support/FakeDevice.h"

namespace nlx_test {

using Bytes = std::vector<uint8_t>;

inline NLX_Address UnitAddress(int32_t unit = 1) {
    NLX_Address address;
    address.Parse(L"127.0.0.1:55001");
    address.SetDeviceAddress(unit);
    return address;
}

// A message device whose zoom maximum the test sets.
class PelcoDevice : public FakeDevice {
  public:
    explicit PelcoDevice(int32_t protocol = NLX_PROTOCOL_PELCO_D) : FakeDevice(protocol) {
        params.SetAddress(UnitAddress());
    }
    int32_t GetZoomMagnificationMax() const override { return zoomMax; }
    int32_t zoomMax = 3000;
};

// A Pelco D camera without a link.
class PelcoCamera : public NLX_CameraQuillarbor {
  public:
    explicit PelcoCamera(NLX_eMessageProtocol protocol = NLX_PROTOCOL_PELCO_D)
        : NLX_CameraQuillarbor(protocol) {
        GetLinkParams()->SetAddress(UnitAddress());
    }
    ~PelcoCamera() override { StopForDestruction(); }
};

// A message of the device's protocol with its arguments (made as the
// factory makes it, whatever the device's features), its link address taken
// as the transport would.
inline NLX_MessagePelcoD* MakePelco(NLX_MessageDevice& device, int32_t id,
                                    const std::vector<uint32_t>& args = {}) {
    NLX_Message* message = nullptr;
    if (NLX_MessagePelcoD::Create(id, message) != NLX_STATUS_OK)
        return nullptr;
    message->SetDevice(&device);
    message->SetMessageId(id);
    message->SetProtocol(device.GetMessageProtocol());
    for (uint32_t a : args) message->AppendRequestArgUInt(a);
    message->CaptureCommSnapshot();
    return dynamic_cast<NLX_MessagePelcoD*>(message);
}

inline Bytes Frame(const NLX_MessagePhysical& message) {
    return Bytes(message.GetRawBuffer(), message.GetRawBuffer() + message.GetRawLength());
}

// The Pelco D checksum of bytes 1..n-1 appended (the reply kinds without a
// request seed).
inline Bytes WithSum(Bytes frame, uint32_t seed = 0) {
    uint32_t sum = seed;
    for (size_t i = 1; i < frame.size(); ++i) sum += frame[i];
    frame.push_back(static_cast<uint8_t>(sum));
    return frame;
}

// A reply of the request's identifier holding the frame, parsed.
inline NLX_Status ParseReply(NLX_MessagePelcoD& reply, const Bytes& frame) {
    reply.SetRawBuffer(frame.data(), static_cast<uint32_t>(frame.size()));
    return reply.ParseRawReadBufferForAResponse();
}

inline std::vector<uint32_t> Values(const NLX_Message& message) {
    std::vector<uint32_t> values;
    for (size_t i = 0; i < message.GetResponseValueCount(); ++i) {
        int32_t v = 0;
        message.GetResponseInt(i, v);
        values.push_back(static_cast<uint32_t>(v));
    }
    return values;
}

}  // namespace nlx_test
