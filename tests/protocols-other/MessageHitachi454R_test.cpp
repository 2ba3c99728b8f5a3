#include "protocols-other/MessageHitachi454R.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camera/CameraModels.h"
#include "comms/MessageFactory.h"
#include "support/LogCapture.h"

namespace {

class Hitachi454RTest : public nlx_test::LogTest {
  protected:
    std::string Frame(int32_t id, std::vector<uint32_t> args = {}) {
        NLX_MessageHitachi454R m;
        m.SetMessageId(id);
        for (uint32_t a : args) m.AppendRequestArgUInt(a);
        EXPECT_EQ(m.GenerateRawSendBuffer(), NLX_STATUS_OK) << id;
        return std::string(reinterpret_cast<const char*>(m.GetRawBuffer()), m.GetRawLength());
    }
    NLX_Status Parse(NLX_MessageHitachi454R& reply, const std::string& bytes, int32_t id = 4097) {
        reply.SetMessageId(id);
        reply.SetRawBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()));
        return reply.ParseRawReadBufferForAResponse();
    }
};

TEST_F(Hitachi454RTest, RequestFrames) {
    EXPECT_EQ(Frame(NLX_MSG_HITACHI_READ8, {0xE1ED, 0}), ":RE1ED00");
    EXPECT_EQ(Frame(NLX_MSG_HITACHI_WRITE16, {0xF8B0, 0x0405}), ":wF8B00405");
    EXPECT_EQ(Frame(NLX_MSG_HITACHI_WRITE8, {0x1836, 0x7F}), ":W18367F");
    EXPECT_EQ(Frame(NLX_MSG_HITACHI_READ16, {0xFCBB, 0}), ":rFCBB0000");
    EXPECT_EQ(Frame(68), ":WFCBB99");
    EXPECT_EQ(Frame(100), ":RFF0E00");
    EXPECT_EQ(Frame(229), ":WFCAC00");
    EXPECT_EQ(Frame(72, {100}), ":WFCCB00");
    EXPECT_EQ(Frame(72, {200}), ":WFCCB01");
    // 74 writes the register its trace names.
    EXPECT_EQ(Frame(74, {1}), ":WFCCB01");
    EXPECT_EQ(Frame(74, {0}), ":WFCCB00");

    log.ExpectErrors();
    NLX_MessageHitachi454R unknown;
    unknown.SetMessageId(37);
    EXPECT_EQ(unknown.GenerateRawSendBuffer(), NLX_STATUS_NOT_IMPLEMENTED);
    EXPECT_TRUE(log.Contains(L"Camera Message 37 (0x25) not recognized"));
    EXPECT_EQ(unknown.GetRawLength(), 0u);
}

TEST_F(Hitachi454RTest, RepliesGiveAddressAndValue) {
    NLX_MessageHitachi454R reply;
    ASSERT_EQ(Parse(reply, ":RE1ED41"), NLX_STATUS_OK);
    uint32_t address = 0, value = 0;
    reply.GetRequestArgUInt(0, address);
    reply.GetRequestArgUInt(1, value);
    EXPECT_EQ(address, 0xE1EDu);
    EXPECT_EQ(value, 0x41u);
    int32_t response = 0;
    reply.GetResponseInt(0, response);
    EXPECT_EQ(response, 0x41);
    EXPECT_EQ(reply.GetTraceText(), L"<READ><Addr=E1ED><Data=41>");

    NLX_MessageHitachi454R wide;
    ASSERT_EQ(Parse(wide, ":wf8b00405"), NLX_STATUS_OK);
    wide.GetResponseInt(0, response);
    EXPECT_EQ(response, 0x0405);

    NLX_MessageHitachi454R pushed;
    ASSERT_EQ(Parse(pushed, ":M12AB3C"), NLX_STATUS_OK);
    pushed.GetResponseInt(0, response);
    EXPECT_EQ(response, 0x12AB3C);

    for (const auto& [bytes, expected] : {std::pair{":RFF0E08", 0}, std::pair{":RFF0E00", 1}}) {
        NLX_MessageHitachi454R focus;
        ASSERT_EQ(Parse(focus, bytes, 100), NLX_STATUS_OK);
        focus.GetResponseInt(0, response);
        EXPECT_EQ(response, expected) << bytes;
    }

    log.ExpectErrors();
    NLX_MessageHitachi454R bad;
    EXPECT_EQ(Parse(bad, ":RE1ED41X"), NLX_STATUS_COM_MESSAGE_BAD);
    EXPECT_EQ(Parse(bad, "RE1ED41:"), NLX_STATUS_COM_MESSAGE_BAD);
    EXPECT_EQ(Parse(bad, ":RE1EG41"), NLX_STATUS_INVALID_PARAMETER);
}

TEST_F(Hitachi454RTest, TheFramerDropsStrayCharactersWithTheirPrintableForm) {
    NLX_MessageHitachi454R request;
    const std::string input = std::string("\x01z") + ":W1234FF";
    uint32_t count = static_cast<uint32_t>(input.size());
    uint32_t missing = 0, length = 0;
    EXPECT_EQ(request.CalculateMinBytesToReadForResponse(
                  reinterpret_cast<const uint8_t*>(input.data()), count, missing, length),
              NLX_STATUS_OK);
    EXPECT_EQ(count, 8u);  // the transport drops the two in front
    EXPECT_EQ(length, 8u);
    EXPECT_EQ(missing, 0u);
    EXPECT_TRUE(log.Contains(L"Throwing away 2 characters \"<01>z\""));

    const std::string noColon = "abc\r";
    count = 4;
    request.CalculateMinBytesToReadForResponse(reinterpret_cast<const uint8_t*>(noColon.data()),
                                               count, missing, length);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(missing, 8u);
    EXPECT_TRUE(log.Contains(L"Throwing away buffer of 4 characters \"abc<0D>\""));

    const std::string wide = ":r12";
    count = 4;
    request.CalculateMinBytesToReadForResponse(reinterpret_cast<const uint8_t*>(wide.data()), count,
                                               missing, length);
    EXPECT_EQ(length, 10u);
    EXPECT_EQ(missing, 6u);
}

// The device side: what the responder keeps of its input, and how much of
// it is the next request.
TEST_F(Hitachi454RTest, TheDeviceSideFinderFramesPartialWholeAndBadInput) {
    struct Case {
        std::string input;
        std::string kept;  // the input left, from the frame start on
        uint32_t frameLength;
        uint32_t missing;
    };
    const Case cases[] = {
        {"", "", 8, 8},
        {":", ":", 8, 7},
        {":RE1E", ":RE1E", 8, 3},
        {":RE1ED41", ":RE1ED41", 8, 0},
        {":W1234FF:R", ":W1234FF:R", 8, 0},  // the next frame stays in the input
        {":M12AB3C", ":M12AB3C", 8, 0},
        {":wF8B004", ":wF8B004", 10, 2},  // 16-bit forms are not cut at 8
        {":rFCBB0000", ":rFCBB0000", 10, 0},
        {"\x01z:W1234FF", ":W1234FF", 8, 0},
        {"abc\r", "", 8, 8},
        {":X:RE1ED41", ":RE1ED41", 8, 0},  // a ':' that starts no frame goes
        {"::RE1ED41", ":RE1ED41", 8, 0},
        {":Q", "", 8, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(NLX_HitachiPrintable(reinterpret_cast<const uint8_t*>(c.input.data()),
                                          static_cast<uint32_t>(c.input.size())));
        std::vector<uint8_t> buffer(c.input.begin(), c.input.end());
        buffer.resize(16);
        uint32_t count = static_cast<uint32_t>(c.input.size());
        uint32_t missing = 99, length = 99;
        NLX_MessageHitachi454R request;
        ASSERT_EQ(
            request.CalculateMinBytesToReadForNextMessage(buffer.data(), count, missing, length),
            NLX_STATUS_OK);
        EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + count), c.kept);
        EXPECT_EQ(length, c.frameLength);
        EXPECT_EQ(missing, c.missing);
    }
    EXPECT_TRUE(
        log.Contains(L"CalculateMinBytesToReadForNextMessage -- MinLen(8)  Bytes(5)  "
                     L"Exact(0)  Possible(0)"));
    EXPECT_TRUE(
        log.Contains(L"CalculateMinBytesToReadForNextMessage -- MinLen(0)  Bytes(8)  "
                     L"Exact(0)  Possible(0)"));
}

TEST(HitachiPrintableTest, LongTextIsCutAt256Characters) {
    std::vector<uint8_t> bytes(300, 0x07);
    const std::wstring text = NLX_HitachiPrintable(bytes.data(), 300);
    EXPECT_LE(text.size(), 256u);
    EXPECT_EQ(text.substr(text.size() - 3), L"...");
    EXPECT_EQ(text.substr(0, 4), L"<07>");
}

// The factory's protocol-2 rows reach the class; 72 on a DISC220 does not.
TEST(Hitachi454RFactoryTest, Protocol2IdentifiersReachTheClass) {
    nlx_test::LogCapture log;
    NLX_CameraHitachi454R block;
    for (int32_t id : {68, 72, 74, 100, 229, 4097, 4100}) {
        NLX_Message* m = nullptr;
        ASSERT_EQ(NLX_CreateMessage(&block, 2, id, m), NLX_STATUS_OK) << id;
        auto* hitachi = dynamic_cast<NLX_MessageHitachi454R*>(m);
        ASSERT_NE(hitachi, nullptr) << id;
        EXPECT_TRUE(hitachi->IsTraceAsText());
        m->Release();
    }
    NLX_CameraHitachiDisc220 disc;
    NLX_Message* m = nullptr;
    ASSERT_EQ(NLX_CreateMessage(&disc, 2, 72, m), NLX_STATUS_OK);
    EXPECT_EQ(dynamic_cast<NLX_MessageHitachi454R*>(m), nullptr);
    m->Release();
}

}  // namespace
