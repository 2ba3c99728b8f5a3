/*
 * Builds whole SNMP messages as byte vectors, from the inside out. Name and Int supply the encoded
 * parts, Binding pairs a name with its value, and Message puts the bindings into a list, the list
 * into a PDU and the PDU into the outer sequence. Tlv adds tag and length at each level, so
 * contents must be complete before they are wrapped. The camera class is separate from this and
 * stops itself when destroyed.
 */
#pragma once
// SNMP messages of the NTCIP tests, encoded independently of the codec
// (short and 0x81 lengths only), and an NTCIP camera without a link.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "camera/CameraModels.h"
#include "comms/MessageFactory.h"
#include "core/ObjectIdentifier.h"

namespace nlx_test::ntcip {

using Bytes = std::vector<uint8_t>;

inline Bytes Tlv(uint8_t tag, const Bytes& contents) {
    Bytes out = {tag};
    if (contents.size() >= 128)
        out.push_back(0x81);
    // One byte holds the length, so contents may have at most 255 bytes: 200 bytes give the tag,
    // 0x81 and 0xC8.
    out.push_back(static_cast<uint8_t>(contents.size()));
    out.insert(out.end(), contents.begin(), contents.end());
    return out;
}

inline Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

inline Bytes Text(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// 1.3.6.1.4.1.1206.4.2.<tail>.<index>, encoded.
inline Bytes Name(const std::string& tail, uint32_t index) {
    NLX_ObjectIdentifier oid;
    EXPECT_EQ(oid.FromDottedText("1.3.6.1.4.1.1206.4.2." + tail + "." + std::to_string(index)),
              NLX_STATUS_OK);
    return Bytes(oid.encoded, oid.encoded + oid.length);
}

inline Bytes Binding(const std::string& tail, uint32_t index, const Bytes& value) {
    return Tlv(0x30, Cat({Tlv(0x06, Name(tail, index)), value}));
}

inline Bytes Int(int32_t v) {
    if (v >= -128 && v <= 127)
        return Tlv(0x02, {static_cast<uint8_t>(v)});
    // Two bytes, high one first, carry -32768 to 32767: 300 becomes 0x01 0x2C.
    return Tlv(0x02, {static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)});
}

inline Bytes Message(const std::string& community, uint8_t pdu, int32_t requestId,
                     std::initializer_list<Bytes> bindings, int32_t errorStatus = 0,
                     int32_t errorIndex = 0) {
    Bytes list;
    for (const Bytes& b : bindings) list.insert(list.end(), b.begin(), b.end());
    return Tlv(
        0x30,
        Cat({Int(0), Tlv(0x04, Text(community)),
             Tlv(pdu, Cat({Int(requestId), Int(errorStatus), Int(errorIndex), Tlv(0x30, list)}))}));
}

inline const Bytes kNull = {0x05, 0x00};

class NtcipCamera : public NLX_CameraQuillarbor {
  public:
    NtcipCamera() : NLX_CameraQuillarbor(NLX_PROTOCOL_NTCIP_IP) {}
    ~NtcipCamera() override { StopForDestruction(); }
};

}  // namespace nlx_test::ntcip
