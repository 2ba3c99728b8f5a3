#pragma once
// What the tests of the serial protocols' message classes share: a camera
// at multi-drop address 1, messages of the class addressed to it over a
// serial line, received frames checked as the receiving side checks them,
// and frames shown as spaced hexadecimal.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "camera/CameraModels.h"
#include "core/Format.h"
#include "deviceprops/DeviceProperties.h"
#include "support/LogCapture.h"

namespace nlx_test {

using Bytes = std::vector<uint8_t>;

inline std::string Hex(const uint8_t* bytes, uint32_t n) {
    std::string text;
    for (uint32_t i = 0; i < n; ++i) text += NLX_Format("%s%02X", i ? " " : "", bytes[i]);
    return text;
}
inline std::string Hex(const Bytes& bytes) {
    return Hex(bytes.data(), static_cast<uint32_t>(bytes.size()));
}

template <class M>
class SerialMessageTest : public LogTest {
  protected:
    SerialMessageTest() { camera.GetDeviceProperties()->SetMultiDropId(1); }
    std::unique_ptr<M> Message(int32_t id, int32_t deviceAddress = 1,
                               const std::vector<uint32_t>& args = {}) {
        auto m = std::make_unique<M>();
        m->SetDevice(&camera);
        m->SetMessageId(id);
        NLX_Address address;
        address.ParseQuiet(L"ttyS0");
        address.SetDeviceAddress(deviceAddress);
        m->SetAddress(address);
        m->SetAddressOverride(address);
        for (uint32_t a : args) m->AppendRequestArgUInt(a);
        return m;
    }
    // The receiving side's check of one frame, kept in 'received'.
    NLX_Status CheckReceived(int32_t receivedId, const Bytes& frame) {
        received = Message(receivedId);
        received->SetRawBuffer(frame.data(), static_cast<uint32_t>(frame.size()));
        return received->ValidateRawReadBuffer();
    }

    NLX_CameraSony camera;
    std::unique_ptr<M> received;
};

}  // namespace nlx_test
