#include "deviceprops/DeviceGuid.h"

namespace {

// The system's fixed part; the same in every program and on every device.
constexpr NLX_Guid kFixedDeviceGuid = {
    0x00000000, 0x4B56, 0x5843, {0x9E, 0x51, 0x75, 0x69, 0x6C, 0x6C, 0x61, 0x72}};

}  // namespace

NLX_Guid NLX_MakeDeviceGuid(const NLX_MacAddress& mac) {
    NLX_Guid guid = kFixedDeviceGuid;
    const uint8_t* bytes = mac.GetBytes();
    guid.data1 = uint32_t{bytes[2]} << 24 | uint32_t{bytes[3]} << 16 | uint32_t{bytes[4]} << 8 |
                 uint32_t{bytes[5]};
    return guid;
}

NLX_CredentialsContext NLX_MakeDevicePasswordContext(const std::string& realm,
                                                     const NLX_MacAddress& mac) {
    return NLX_CredentialsContext{realm, NLX_MakeDeviceGuid(mac)};
}
