#pragma once
// Helpers for the tests of the maker's protocol messages: byte strings in
// hexadecimal, messages made through the factory's creator, and a device
// with a MAC address.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "comms/MessageFactory.h"
#include "kvxprotocol/MessageKvx.h"
#include "support/FakeDevice.h"

namespace kvx_test {

// "3C 4B" to bytes.
inline std::string Bytes(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 3)
        out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

inline std::string Hex(const uint8_t* bytes, size_t count) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        if (i)
            out += ' ';
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 0xF];
    }
    return out;
}

inline std::string Hex(const NLX_MessagePhysical& m) {
    return Hex(m.GetRawBuffer(), m.GetRawLength());
}

// The 7 bytes of a header without options: "<KVX>", 0 options, the number.
inline std::string Header(uint32_t sequence) {
    const uint8_t number = static_cast<uint8_t>(sequence);
    return "3C 4B 56 58 3E 00 " + Hex(&number, 1);
}

class KvxDevice : public nlx_test::FakeDevice {
  public:
    KvxDevice() : FakeDevice(NLX_PROTOCOL_KVX) {}
    NLX_MacAddress GetMacAddress() const override { return mac; }
    NLX_MacAddress mac;
};

struct Released {
    void operator()(NLX_Message* m) const {
        if (m)
            m->Release();
    }
};
using MessagePtr = std::unique_ptr<NLX_MessageKvx, Released>;

inline MessagePtr Make(NLX_MessageDevice* device, int32_t messageId,
                       std::vector<NLX_Variant> args = {}) {
    NLX_Message* created = nullptr;
    EXPECT_EQ(NLX_CreateMessageKvx(messageId, created), NLX_STATUS_OK);
    created->SetDevice(device);
    for (const NLX_Variant& a : args) created->AppendRequestArg(a);
    return MessagePtr(static_cast<NLX_MessageKvx*>(created));
}

// A row of the factory's table: the message of the identifier under the
// protocol, which 'expect' checks for its class.
struct FactoryRow {
    int32_t protocol;
    int32_t id;
    void (*expect)(NLX_Message* made);
};

template <class T>
void IsA(NLX_Message* made) {
    EXPECT_NE(dynamic_cast<T*>(made), nullptr);
}

template <size_t N>
void ExpectFactoryRows(NLX_MessageDevice& device, const FactoryRow (&rows)[N]) {
    for (const FactoryRow& r : rows) {
        SCOPED_TRACE(testing::Message() << "protocol " << r.protocol << " id " << r.id);
        NLX_Message* out = nullptr;
        ASSERT_EQ(NLX_CreateMessage(&device, r.protocol, r.id, out), NLX_STATUS_OK);
        r.expect(out);
        out->Release();
    }
}

inline NLX_Variant Text(const std::wstring& text) {
    NLX_Variant v;
    v.SetUnicodeString(text);
    return v;
}

}  // namespace kvx_test
