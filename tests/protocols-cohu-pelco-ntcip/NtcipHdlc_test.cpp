// NTCIP over HDLC: station addresses in both formats, stuffing, the frame
// check, the frame finder and what unwrapping refuses.

#include "protocols-cohu-pelco-ntcip/ntcip/MessageNtcipHdlc.h"

#include <gtest/gtest.h>

#include <vector>

#include "camera/CameraModels.h"
#include "comms/MessageFactory.h"
#include "deviceprops/DeviceProperties.h"
#include "protocols-cohu-pelco-ntcip/ntcip/Crc16Hdlc.h"
#include "protocols-cohu-pelco-ntcip/ntcip/Mib1205.h"
#include "support/LogCapture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A camera that speaks NTCIP over HDLC, stopped in its own destructor before the base class parts
// are taken down.
class HdlcCamera : public NLX_CameraQuillarbor {
  public:
    HdlcCamera() : NLX_CameraQuillarbor(NLX_PROTOCOL_NTCIP_HDLC) {}
    ~HdlcCamera() override { StopForDestruction(); }
};

// An independent framer: flag, address bytes, 0x13, 0xC1, the SNMP bytes
// and the check (low byte first), stuffed, flag.
Bytes Frame(const Bytes& address, const Bytes& snmp, bool swapCheck = false) {
    // The check covers address, control bytes and SNMP bytes as they are before stuffing, without
    // the flags.
    Bytes body = address;
    body.push_back(0x13);
    body.push_back(0xC1);
    body.insert(body.end(), snmp.begin(), snmp.end());
    uint16_t crc = 0xFFFF;
    for (uint8_t b : body) {
        crc ^= b;
        // The CRC-16 of HDLC, lowest bit first: it starts at 0xFFFF, uses the reversed polynomial
        // 0x8408 and is inverted at the end.
        for (int i = 0; i < 8; ++i) crc = (crc & 1) ? (crc >> 1) ^ 0x8408 : crc >> 1;
    }
    crc = static_cast<uint16_t>(~crc);
    // swapCheck sends the high byte first, which gives a frame that is wrong in its check alone.
    body.push_back(static_cast<uint8_t>(swapCheck ? crc >> 8 : crc));
    body.push_back(static_cast<uint8_t>(swapCheck ? crc : crc >> 8));
    Bytes frame = {0x7E};
    for (uint8_t b : body) {
        // Stuffing comes after the check is appended, since a check byte can itself be 0x7E or
        // 0x7D.
        if (b == 0x7E || b == 0x7D) {
            frame.push_back(0x7D);
            // Both special values have bit 0x20 set, so clearing it is the usual exclusive-or:
            // 0x7E becomes 0x5E and 0x7D becomes 0x5D.
            frame.push_back(static_cast<uint8_t>(b & ~0x20));
        } else {
            frame.push_back(b);
        }
    }
    frame.push_back(0x7E);
    return frame;
}

// A GetResponse of rangeZoomLimit = 30 with request-id 7, community "tarvok".
const Bytes kSnmp = {0x30, 0x2C, 0x02, 0x01, 0x00, 0x04, 0x06, 't',  'a',  'r',  'v',  'o',
                     'k',  0xA2, 0x1F, 0x02, 0x01, 0x07, 0x02, 0x01, 0x00, 0x02, 0x01, 0x00,
                     0x30, 0x14, 0x30, 0x12, 0x06, 0x0D, 0x2B, 0x06, 0x01, 0x04, 0x01, 0x89,
                     0x36, 0x04, 0x02, 0x07, 0x01, 0x08, 0x00, 0x02, 0x01, 0x1E};

// Builds and parses HDLC messages against one camera. Frames to be parsed come from the framer
// above rather than from the message class, so a mistake shared by wrapping and unwrapping would
// not cancel out.
class NtcipHdlcTest : public nlx_test::LogTest {
  protected:
    void SetUp() override { ASSERT_EQ(NLX_LoadMib1205(), NLX_STATUS_OK); }
    void TearDown() override {
        for (NLX_MessageNtcipHdlc* m : m_made) m->Release();
        NLX_UnloadMib();
    }
    NLX_MessageNtcipHdlc& Make(int32_t id) {
        NLX_Message* message = nullptr;
        EXPECT_EQ(NLX_MessageNtcipHdlc::Create(id, message), NLX_STATUS_OK);
        message->SetDevice(&camera);
        message->SetMessageId(id);
        auto* hdlc = dynamic_cast<NLX_MessageNtcipHdlc*>(message);
        m_made.push_back(hdlc);
        return *hdlc;
    }
    // The hold lasts until the function returns, so the station number is changed while the
    // configuration is held.
    void SetOwnStation(int32_t station) {
        NLX_ConfigurationHold hold(camera.GetDeviceProperties());
        camera.GetDeviceProperties()->SetMultiDropId(station);
    }
    // The status is handed back unchecked, because most of the frames given to it are meant to
    // fail.
    static NLX_Status Parse(NLX_MessageNtcipHdlc& m, const Bytes& frame) {
        m.SetRawBuffer(frame.data(), static_cast<uint32_t>(frame.size()));
        return m.ParseRawReadBufferForAResponse();
    }

    HdlcCamera camera;

  private:
    std::vector<NLX_MessageNtcipHdlc*> m_made;
};

TEST_F(NtcipHdlcTest, StationAddressesInBothFormats) {
    const struct {
        // Six bits fit into one address byte; two bytes hold 6 + 7 = 13 bits, so 8191 is the
        // largest station.
        uint32_t station;
        int32_t format;
        Bytes bytes;
    } cases[] = {
        {5, 0, {0x15}},         {31, 0, {0x7D}},        {63, 1, {0xFD}},
        {100, 0, {0x90, 0x03}}, {100, 1, {0x02, 0x91}}, {8191, 0, {0xFC, 0xFF}},
    };
    for (const auto& c : cases) {
        uint8_t bytes[2] = {};
        // The lowest bit marks the last address byte. Station 5 is 5 * 4 + 1 = 0x15. Station 100
        // splits into 1 * 64 + 36: format 0 sends the low part first, 36 * 4 = 0x90 and then 1 * 2
        // + 1 = 0x03, while format 1 sends the high part first, 0x02 and then 0x91.
        const uint32_t n = NLX_MessageNtcipHdlc::EncodeAddress(c.station, c.format, bytes);
        EXPECT_EQ(Bytes(bytes, bytes + n), c.bytes) << c.station << " format " << c.format;
    }
}

TEST_F(NtcipHdlcTest, ARequestIsFramedStuffedAndChecked) {
    NLX_MessageNtcipHdlc& request = Make(NLX_MESSID_ZOOM_RANGE_GET);
    NLX_Address address;
    ASSERT_EQ(address.Parse(L"127.0.0.1:55001"), NLX_STATUS_OK);
    address.SetDeviceAddress(31);  // 0x7D, stuffed
    request.SetAddressOverride(address);
    ASSERT_EQ(request.GenerateRawSendBuffer(), NLX_STATUS_OK);
    const Bytes sent(request.GetRawBuffer(), request.GetRawBuffer() + request.GetRawLength());
    ASSERT_GE(sent.size(), 4u);
    // After the opening flag, 7D 5D is the single address byte 0x7D of station 31 in its stuffed
    // form.
    EXPECT_EQ(Bytes(sent.begin(), sent.begin() + 5), (Bytes{0x7E, 0x7D, 0x5D, 0x13, 0xC1}));
    // Our framer agrees byte for byte with the SNMP bytes inside.
    Bytes inner = sent;
    uint32_t count = static_cast<uint32_t>(inner.size());
    // Works in place and lowers count to the bytes that remain; the vector keeps its old size, so
    // count is what limits the copy below.
    ASSERT_EQ(NLX_MessageNtcipHdlc::Unstuff(inner.data(), count), NLX_STATUS_OK);
    // The flags are gone by now. Three bytes at the front are the address, 0x13 and 0xC1, and two
    // at the end are the check.
    const Bytes snmp(inner.begin() + 3, inner.begin() + count - 2);
    EXPECT_EQ(sent, Frame({0x7D}, snmp));
}

TEST_F(NtcipHdlcTest, UnwrappingTakesTheAddressAndRefusesBadFrames) {
    log.ExpectErrors();
    // The own station decides how a two-byte address is read, so it is set before the first frame.
    SetOwnStation(100);
    {
        NLX_MessageNtcipHdlc& m = Make(NLX_MESSID_ZOOM_RANGE_GET);
        ASSERT_EQ(Parse(m, Frame({0x15}, kSnmp)), NLX_STATUS_OK);
        // The sender's station 5 is taken over although the own station is 100.
        EXPECT_EQ(m.GetAddress().GetDeviceAddress(), 5);
        EXPECT_EQ(m.GetSequenceNumber(), 7u);
    }
    {
        // Format 1 is taken when it reads as this station's address.
        NLX_MessageNtcipHdlc& m = Make(NLX_MESSID_ZOOM_RANGE_GET);
        ASSERT_EQ(Parse(m, Frame({0x02, 0x91}, kSnmp)), NLX_STATUS_OK);
        // In format 1 these bytes are 1 * 64 + 36 = 100, the own station. Read in format 0 they
        // would be 72 * 64 = 4608.
        EXPECT_EQ(m.GetAddress().GetDeviceAddress(), 100);
        EXPECT_EQ(m.GetAddressingFormat(), 1);
    }
    Bytes flagInside = Frame({0x15}, kSnmp);
    flagInside[10] = 0x7E;
    Bytes strayEscape = Frame({0x15}, kSnmp);
    // Byte 10 is followed by the letter t, which is not a stuffed flag or escape. The check is
    // left as it was in both altered frames.
    strayEscape[10] = 0x7D;
    const struct {
        const char* what;
        Bytes frame;
    } cases[] = {
        {"the check bytes swapped", Frame({0x15}, kSnmp, true)},
        {"a flag inside the frame", flagInside},
        {"an escape before an ordinary byte", strayEscape},
        {"three address bytes", Frame({0x14, 0x14, 0x15}, kSnmp)},
        {"too short", {0x7E, 0x15, 0x7E}},
    };
    for (const auto& c : cases) {
        NLX_MessageNtcipHdlc& m = Make(NLX_MESSID_ZOOM_RANGE_GET);
        EXPECT_EQ(Parse(m, c.frame), NLX_STATUS_COM_MESSAGE_BAD) << c.what;
    }
    EXPECT_TRUE(log.Contains(L"Calculated CRC"));
    // The first two of the three address bytes have their lowest bit clear, so the address has not
    // ended after two.
    EXPECT_TRUE(log.Contains(L"Ignoring address with more than two data bytes: 14 14"));
}

TEST_F(NtcipHdlcTest, TheFinderStartsAtTheLastLeadingFlag) {
    log.ExpectErrors();
    NLX_MessageNtcipHdlc& m = Make(NLX_MESSID_NTCIP_HDLC_RECEIVED);
    Bytes input = {0x00, 0x7E, 0x7E, 0x15, 0x13, 0xC1, 0x30, 0x7E, 0x99};
    uint32_t count = static_cast<uint32_t>(input.size());
    // A value the finder would not return here, so an output left untouched shows.
    uint32_t missing = 9;
    uint32_t length = 0;
    ASSERT_EQ(m.CalculateMinBytesToReadForNextMessage(input.data(), count, missing, length),
              NLX_STATUS_OK);
    // The noise byte and the first of the two flags are removed from the front of the buffer,
    // leaving 7 of 9 bytes.
    EXPECT_EQ(count, 7u);
    EXPECT_EQ(Bytes(input.begin(), input.begin() + 2), (Bytes{0x7E, 0x15}));
    EXPECT_EQ(missing, 0u);
    // The frame runs from flag to flag; the 0x99 behind it stays in the buffer but is not counted.
    // Its contents are not judged here, as this frame has no valid check.
    EXPECT_EQ(length, 6u);
    // No closing flag yet: one more byte.
    const Bytes partial = {0x7E, 0x15, 0x13};
    count = 3;
    ASSERT_EQ(m.CalculateMinBytesToReadForResponse(partial.data(), count, missing, length),
              NLX_STATUS_OK);
    // An unfinished frame must stay in the buffer whole, or its start would be lost when the rest
    // arrives.
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(missing, 1u);
    // No flag at all: everything goes.
    Bytes noise = {0x01, 0x02};
    count = 2;
    ASSERT_EQ(m.CalculateMinBytesToReadForNextMessage(noise.data(), count, missing, length),
              NLX_STATUS_OK);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(missing, 1u);
}

TEST_F(NtcipHdlcTest, TheDumpMasksTheCommunity) {
    NLX_MessageNtcipHdlc& m = Make(NLX_MESSID_ZOOM_RANGE_GET);
    const Bytes frame = Frame({0x15}, kSnmp);
    std::wstring dump;
    // The message has not parsed this frame, so the community must be found in the bytes passed
    // in.
    m.AppendTrafficDump(frame.data(), static_cast<uint32_t>(frame.size()), true, false, dump);
    EXPECT_EQ(dump.find(L"tarvok"), std::wstring::npos) << nlx_test::Narrow(dump);
    EXPECT_NE(dump.find(L"******"), std::wstring::npos) << nlx_test::Narrow(dump);
}

}  // namespace
