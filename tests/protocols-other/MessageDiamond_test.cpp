// The Diamond frames with their parity, as built and as found and checked on
// the receiving side.

#include "protocols-other/MessageDiamond.h"

#include <gtest/gtest.h>

#include "protocols-other/SerialMessageTest.h"

namespace {

using nlx_test::Bytes;
using nlx_test::Hex;

class DiamondTest : public nlx_test::SerialMessageTest<NLX_MessageDiamond> {
  protected:
    std::unique_ptr<NLX_MessageDiamond> Message(int32_t id, std::vector<uint32_t> args = {}) {
        return SerialMessageTest::Message(id, 1, args);
    }
    NLX_Status Received(const Bytes& frame) {
        return CheckReceived(NLX_MSG_DIAMOND_RECEIVED, frame);
    }
};

TEST_F(DiamondTest, EverySingleFlippedBitFailsTheParity) {
    const Bytes zero(6, 0);
    EXPECT_EQ(NLX_DiamondParity(zero.data()), 0);
    const Bytes frame = {0xB0, 0x00, 0x50, 0x03, 0x00, 0x20};
    ASSERT_EQ(NLX_DiamondParity(frame.data()), frame[5] & 0xE0);
    for (uint32_t p = 0; p < 45; ++p) {
        Bytes flipped = frame;
        flipped[p / 8] ^= static_cast<uint8_t>(1u << (p % 8));
        EXPECT_NE(NLX_DiamondParity(flipped.data()), flipped[5] & 0xE0) << "bit " << p;
    }
}

TEST_F(DiamondTest, CommandsAsTheTableSaysThem) {
    camera.GetIdLines().count.value.store(2);
    const struct {
        int32_t id;
        std::vector<uint32_t> args;
        const char* bytes;
        const wchar_t* trace;
    } cases[] = {
        {129, {2}, "B0 00 50 03 00 20", L"<GotoPreset=3>"},
        {83, {1}, "00 00 80 80 80 46", L"<AutoIris=On>"},
        {99, {0}, "00 00 80 80 80 E0", L"<AutoFocus=Off><NotSupported>"},
        {99, {1}, "00 00 80 80 80 38", L"<AutoFocus=On>"},
        {245, {1}, "B0 00 4A 1C 00 E0", L"<OnScreenMenu=Right>"},
        {193, {1, 0}, "B0 00 52 00 00 C0", L"<IdLine><Id0=Off>"},
        {NLX_MSG_DIAMOND_RAW_EXTENDED, {0x50, 0x13, 3, 0, 0}, "B3 00 50 03 00 40", L""},
    };
    for (const auto& c : cases) {
        auto m = Message(c.id, c.args);
        EXPECT_EQ(m->GenerateRawSendBuffer(), NLX_STATUS_OK) << c.bytes;
        const uint8_t* raw = m->GetRawBuffer();
        EXPECT_EQ(Hex(raw, m->GetRawLength()), c.bytes);
        EXPECT_EQ(NLX_DiamondParity(raw), raw[5] & 0xE0) << c.bytes;
        EXPECT_EQ(m->GetTraceText(), std::wstring(L"<Diamond>") + c.trace) << c.bytes;
    }
}

TEST_F(DiamondTest, RejectedArgumentsBuildNoFrame) {
    log.ExpectErrors();
    camera.GetIdLines().count.value.store(2);
    const struct {
        int32_t id;
        std::vector<uint32_t> args;
        NLX_Status status;
        const wchar_t* line;
    } cases[] = {
        {177,
         {0},
         NLX_STATUS_INVALID_PARAMETER,
         L"Diamond - Unsupported state 0 for VideoOutputSet"},
        {185,
         {0},
         NLX_STATUS_INVALID_PARAMETER,
         L"Diamond - Unsupported state 0 for PanTiltDisplaySet"},
        {185,
         {5},
         NLX_STATUS_INVALID_PARAMETER,
         L"Diamond - Unsupported state 5 for PanTiltDisplaySet"},
        {193, {2, 1}, NLX_STATUS_INVALID_PARAMETER, L"Diamond - Unsupported ID line 2"},
        {244,
         {4},
         NLX_STATUS_COM_MESSAGE_BAD,
         L"Diamond - Sector left/right edit menu cannot be activated via command"},
        {244,
         {5},
         NLX_STATUS_COM_MESSAGE_BAD,
         L"Diamond - Preset position edit menu cannot be activated via command"},
        {245, {6}, NLX_STATUS_COM_MESSAGE_BAD, L"Diamond - Unknown menu command 6"},
        {300, {}, NLX_STATUS_NOT_IMPLEMENTED, L"Diamond Message 300 (0x12C) not recognized"},
    };
    for (const auto& c : cases) {
        log.Clear();
        auto m = Message(c.id, c.args);
        EXPECT_EQ(m->GenerateRawSendBuffer(), c.status) << c.id;
        EXPECT_TRUE(log.Contains(c.line)) << c.id;
        const uint32_t length = m->GetRawLength();
        EXPECT_TRUE(length == 0 || length == 2) << c.id;  // no frame: at most the header
    }
}

TEST_F(DiamondTest, TheFinderSearchesOnPastAParityMismatch) {
    // A bad-parity candidate, then a good frame one byte later.
    Bytes bytes = {0x00, 0xB0, 0x00, 0x50, 0x03, 0x00, 0x20};
    uint32_t count = static_cast<uint32_t>(bytes.size()), missing = 0, length = 0;
    auto m = Message(NLX_MSG_DIAMOND_RECEIVED);
    ASSERT_EQ(m->CalculateMinBytesToReadForNextMessage(bytes.data(), count, missing, length),
              NLX_STATUS_OK);
    EXPECT_TRUE(log.Contains(L"Diamond - Parity mismatch; keep searching"));
    EXPECT_EQ(count, 6u);
    EXPECT_EQ(missing, 0u);
    EXPECT_EQ(length, 6u);
    EXPECT_EQ(bytes[0], 0xB0);

    // A frame that has not arrived whole waits for the rest, of either kind.
    for (Bytes part : {Bytes{0x42, 0xB0, 0x00, 0x50}, Bytes{0x42, 0x81, 0x00, 0x00}}) {
        count = static_cast<uint32_t>(part.size());
        ASSERT_EQ(m->CalculateMinBytesToReadForNextMessage(part.data(), count, missing, length),
                  NLX_STATUS_OK);
        EXPECT_EQ(count, 3u) << Hex(part);
        EXPECT_EQ(missing, 3u) << Hex(part);
    }
}

TEST_F(DiamondTest, ReceivedFramesAreCheckedAndFilteredByAddress) {
    log.ExpectErrors();
    EXPECT_EQ(Received({0xB0, 0x00, 0x50, 0x03, 0x00, 0x20}), NLX_STATUS_OK);
    EXPECT_EQ(received->GetAddress().GetDeviceAddress(), 1);
    EXPECT_EQ(Received({0xB0, 0x00, 0x50, 0x03, 0x01, 0x20}), NLX_STATUS_COM_MESSAGE_FILTERED);
    EXPECT_EQ(Received({0x40, 0x00, 0x50, 0x03, 0x00, 0x20}), NLX_STATUS_COM_MESSAGE_FILTERED);
    EXPECT_EQ(Received({0xB0, 0x00, 0x50, 0x03, 0x20}), NLX_STATUS_COM_MESSAGE_BAD);
    // The third kind has no parity and its address in b3.
    EXPECT_EQ(Received({0x81, 0x12, 0x34, 0x81, 0x00, 0x00}), NLX_STATUS_OK);

    camera.GetDeviceProperties()->SetMultiDropId(2);
    EXPECT_EQ(Received({0xB0, 0x00, 0x50, 0x03, 0x00, 0x20}), NLX_STATUS_COM_MESSAGE_FILTERED);
    EXPECT_TRUE(
        log.Contains(L"Diamond - Ignoring non-broadcast message to camera 1; we are camera 2"));
}

}  // namespace
