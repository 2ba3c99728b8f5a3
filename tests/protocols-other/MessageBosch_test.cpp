// The Bosch frames as built and as found and checked on the receiving side.

#include "protocols-other/MessageBosch.h"

#include <gtest/gtest.h>

#include "comms/MessageFactory.h"
#include "protocols-other/SerialMessageTest.h"

namespace {

using nlx_test::Bytes;
using nlx_test::Hex;

class BoschTest : public nlx_test::SerialMessageTest<NLX_MessageBosch> {
  protected:
    NLX_Status Received(const Bytes& frame) { return CheckReceived(NLX_MSG_BOSCH_RECEIVED, frame); }
};

TEST_F(BoschTest, CommandsAreFramedWithLengthAddressAndChecksum) {
    const struct {
        int32_t id;
        int32_t address;
        std::vector<uint32_t> args;
        const char* bytes;
        const wchar_t* trace;
    } cases[] = {
        {129, 1, {0}, "86 00 00 07 05 00 12", L"<GotoPreset><1>"},
        {128, 129, {3}, "86 01 00 07 04 03 15", L"<SavePreset><4>"},
        {NLX_MSG_BOSCH_RAW, 1, {2, 10, 20}, "86 00 00 02 0A 14 26", L""},
        {NLX_MSG_BOSCH_RAW, 1, {5, 0, 120, 1}, "87 00 00 05 00 78 01 05", L""},
    };
    for (const auto& c : cases) {
        auto m = Message(c.id, c.address);
        for (uint32_t a : c.args) m->AppendRequestArgUInt(a);
        EXPECT_EQ(m->GenerateRawSendBuffer(), NLX_STATUS_OK) << c.bytes;
        EXPECT_EQ(Hex(m->GetRawBuffer(), m->GetRawLength()), c.bytes);
        EXPECT_EQ(m->GetTraceText(), std::wstring(L"<Bosch>") + c.trace) << c.bytes;
    }
}

TEST_F(BoschTest, AnUnknownCommandOrAMissingArgumentBuildsNothing) {
    log.ExpectErrors();
    auto unknown = Message(300);
    EXPECT_EQ(unknown->GenerateRawSendBuffer(), NLX_STATUS_NOT_IMPLEMENTED);
    EXPECT_EQ(unknown->GetRawLength(), 0u);
    EXPECT_TRUE(log.Contains(L"Bosch Message 300 (0x12C) not recognized"));
    auto shortRaw = Message(NLX_MSG_BOSCH_RAW);
    shortRaw->AppendRequestArgUInt(2);
    EXPECT_NE(shortRaw->GenerateRawSendBuffer(), NLX_STATUS_OK);
}

TEST_F(BoschTest, ASentCommandIsCompleteWithoutAnyByte) {
    auto m = Message(129);
    uint32_t count = 0, missing = 99, length = 99;
    EXPECT_EQ(m->CalculateMinBytesToReadForResponse(nullptr, count, missing, length),
              NLX_STATUS_OK);
    EXPECT_EQ(missing, 0u);
    EXPECT_EQ(length, 0u);
}

TEST_F(BoschTest, TheFinderDropsGarbageAndKnowsTheLongOps) {
    const struct {
        Bytes in;
        uint32_t count, missing, length;
    } cases[] = {
        {{0x11, 0x22, 0x86, 0, 0, 7, 5, 0, 0x12}, 7, 0, 7},
        {{0x86, 0, 0}, 3, 4, 7},
        {{0x86, 0, 0, 5, 0, 0x78, 1}, 7, 1, 8},
        {{0x86, 0, 0, 8, 0, 0x78, 1, 0}, 8, 0, 8},
        {{0x01, 0x02, 0x03}, 0, 7, 7},
    };
    for (const auto& c : cases) {
        Bytes bytes = c.in;
        uint32_t count = static_cast<uint32_t>(bytes.size()), missing = 0, length = 0;
        auto m = Message(NLX_MSG_BOSCH_RECEIVED);
        EXPECT_EQ(m->CalculateMinBytesToReadForNextMessage(bytes.data(), count, missing, length),
                  NLX_STATUS_OK);
        EXPECT_EQ(count, c.count) << Hex(c.in.data(), static_cast<uint32_t>(c.in.size()));
        EXPECT_EQ(missing, c.missing) << Hex(c.in.data(), static_cast<uint32_t>(c.in.size()));
        EXPECT_EQ(length, c.length) << Hex(c.in.data(), static_cast<uint32_t>(c.in.size()));
        if (c.count > 0) {
            EXPECT_EQ(bytes[0], 0x86);
        }
    }
}

TEST_F(BoschTest, ReceivedFramesAreCheckedAndFilteredByAddress) {
    log.ExpectErrors();
    camera.GetDeviceProperties()->SetMultiDropId(129);
    EXPECT_EQ(Received({0x86, 0x01, 0x00, 0x07, 0x05, 0x00, 0x13}), NLX_STATUS_OK);
    EXPECT_EQ(received->GetAddress().GetDeviceAddress(), 129);
    EXPECT_EQ(received->GetTraceText(), L"<Bosch><Len=6><Addr=129>");

    EXPECT_EQ(Received({0x86, 0x01, 0x00, 0x07, 0x05, 0x00, 0x14}), NLX_STATUS_COM_MESSAGE_BAD);
    EXPECT_EQ(Received({0x87, 0x01, 0x00, 0x07, 0x05, 0x00, 0x13}), NLX_STATUS_COM_MESSAGE_BAD);
    EXPECT_EQ(Received({0x86, 0x01, 0x00, 0x09, 0x05, 0x00, 0x15}), NLX_STATUS_COM_MESSAGE_BAD);
    EXPECT_TRUE(log.Contains(L"Bosch - Unknown message op code 0x09"));

    EXPECT_EQ(Received({0x86, 0x00, 0x00, 0x07, 0x05, 0x00, 0x12}),
              NLX_STATUS_COM_MESSAGE_FILTERED);
    EXPECT_TRUE(
        log.Contains(L"Bosch - Ignoring non-broadcast message to camera 1; we are camera 129"));
}

TEST_F(BoschTest, TheFactoryMakesPooledBoschMessages) {
    NLX_Message* m = nullptr;
    ASSERT_EQ(NLX_CreateMessage(&camera, 15, 129, m), NLX_STATUS_OK);
    EXPECT_NE(dynamic_cast<NLX_MessageBosch*>(m), nullptr);
    m->Release();
    ASSERT_EQ(NLX_CreateMessage(&camera, 3, NLX_MSG_BOSCH_RECEIVED, m), NLX_STATUS_OK);
    EXPECT_NE(dynamic_cast<NLX_MessageBosch*>(m), nullptr);
    EXPECT_EQ(m->GetTraceText(), L"<Bosch>");
    m->Release();
}

}  // namespace
