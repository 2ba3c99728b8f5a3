// The FAST frames as built, the replies of the device side, the response
// parser and the receiving-side check.

#include "protocols-other/MessageNvdotFast.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <typeinfo>
#include <vector>

#include "camera/CameraModels.h"
#include "comms/MessageFactory.h"
#include "comms/MessageIds.h"
#include "comms/MessageSequence.h"
#include "core/Format.h"
#include "deviceprops/DeviceProperties.h"
#include "protocols-other/MessageSequenceNvdotFast.h"
#include "support/LogCapture.h"

namespace {

using Bytes = std::vector<uint8_t>;

std::string Hex(const uint8_t* bytes, size_t n) {
    std::string text;
    for (size_t i = 0; i < n; ++i) text += NLX_Format("%02X", static_cast<uint32_t>(bytes[i]));
    return text;
}

// CRC-16/XMODEM bit by bit, apart from the library's table.
uint16_t XModem(const uint8_t* bytes, size_t n) {
    uint16_t crc = 0;
    for (size_t i = 0; i < n; ++i) {
        crc ^= static_cast<uint16_t>(bytes[i] << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}

// A frame with its length and CRC filled in.
Bytes Frame(Bytes frame) {
    const size_t n = frame.size() + 2;
    frame[6] = static_cast<uint8_t>(n >> 8);
    frame[7] = static_cast<uint8_t>(n & 0xFF);
    const uint16_t crc = XModem(frame.data(), frame.size());
    frame.push_back(static_cast<uint8_t>(crc >> 8));
    frame.push_back(static_cast<uint8_t>(crc & 0xFF));
    return frame;
}

class FastTest : public nlx_test::LogTest {
  protected:
    FastTest() { camera.GetDeviceProperties()->SetMultiDropId(1); }
    std::unique_ptr<NLX_MessageNvdotFast> Message(int32_t id) {
        auto m = std::make_unique<NLX_MessageNvdotFast>();
        m->SetDevice(&camera);
        m->SetMessageId(id);
        NLX_Address address;
        address.ParseQuiet(L"ttyS0");
        address.SetDeviceAddress(1);
        m->SetAddress(address);
        m->SetAddressOverride(address);
        m->SetSequenceNumber(5);
        return m;
    }
    // Builds the message; the frame checked for its header, length and CRC,
    // and its payload (before the CRC) given back in hexadecimal.
    std::string Built(NLX_MessageNvdotFast& m) {
        EXPECT_EQ(m.GenerateRawSendBuffer(), NLX_STATUS_OK);
        const uint8_t* raw = m.GetRawBuffer();
        const uint32_t n = m.GetRawLength();
        if (n < 10)
            return "short";
        EXPECT_EQ(Hex(raw, 4), "01030001");
        EXPECT_EQ(raw[5], 5);
        EXPECT_EQ(raw[6] * 256u + raw[7], n);
        EXPECT_EQ(raw[n - 2] * 256u + raw[n - 1], XModem(raw, n - 2));
        return Hex(raw + 8, n - 10);
    }
    NLX_Status Parsed(int32_t requestId, const Bytes& frame) {
        response = Message(requestId);
        response->SetRawBuffer(frame.data(), static_cast<uint32_t>(frame.size()));
        return response->ParseRawReadBufferForAResponse();
    }
    NLX_Status Received(const Bytes& frame) {
        received = Message(NLX_MSG_FAST_RECEIVED);
        received->SetRawBuffer(frame.data(), static_cast<uint32_t>(frame.size()));
        return received->ValidateRawReadBuffer();
    }

    NLX_CameraSony camera;
    std::unique_ptr<NLX_MessageNvdotFast> response;
    std::unique_ptr<NLX_MessageNvdotFast> received;
};

TEST_F(FastTest, CommandsCarryTheirKindPayloadAndWhetherTheyAreAnswered) {
    const struct {
        int32_t id;
        std::vector<uint32_t> args;
        int kind;
        const char* payload;
        bool answered;
    } cases[] = {
        {36, {12345}, 7, "8D007B", false},
        {37, {}, 7, "0D0000", true},
        {48, {static_cast<uint32_t>(-100)}, 7, "8EB300", false},  // 35900 / 200
        {48, {36000}, 7, "8EB400", false},
        {48, {36100}, 7, "8E0000", false},
        {72, {100}, 7, "840200", false},
        {72, {200}, 7, "840200", false},
        {72, {300}, 7, "840300", false},
        {72, {1000}, 7, "840100", false},
        {83, {1}, 7, "8C0100", false},
        {129, {0}, 7, "880101", false},
        {128, {4}, 7, "880205", false},
        {166, {2}, 4, "30", true},
        {173, {2}, 7, "870200", false},
        {174, {}, 7, "070000", true},
        {193, {1, 1}, 7, "8901", false},
        {194, {1}, 7, "0900", true},
        {198, {1}, 7, "8B0003", false},
        {226, {}, 0, "0000000000000000", true},
        {NLX_MSG_FAST_MODE_REQUEST, {2, 0, 0}, 7, "020000", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " " << c.payload);
        auto m = Message(c.id);
        for (uint32_t a : c.args) m->AppendRequestArgUInt(a);
        EXPECT_EQ(Built(*m), c.payload);
        EXPECT_EQ(m->GetRawBuffer()[4], c.kind);  // no response bit in a command
        EXPECT_EQ(m->GetResponsesExpected(), c.answered ? 1 : 0);
    }
}

TEST_F(FastTest, RepliesSetTheResponseBitAndCountTheProblemCode) {
    auto ack = Message(NLX_MSG_FAST_SET_ACK);
    EXPECT_EQ(Built(*ack), "00");  // the PrbCode alone
    EXPECT_EQ(ack->GetRawBuffer()[4], 0x13);
    auto mode = Message(NLX_MSG_FAST_MODE_REPLY);
    for (uint32_t a : {2u, 1u, 0u}) mode->AppendRequestArgUInt(a);
    EXPECT_EQ(Built(*mode), "02010000");
    EXPECT_EQ(mode->GetRawBuffer()[4], 0x17);
    auto clock = Message(NLX_MSG_FAST_CLOCK_REPLY);
    clock->AppendRequestArgString(L"2024/03/05 01:02:03");
    EXPECT_EQ(Built(*clock), "2203050102030300");  // a Tuesday: day 3

    // A reply answers under the request's sequence number and device id.
    auto request = Message(NLX_MSG_FAST_RECEIVED);
    request->SetSequenceNumber(42);
    request->SetFdid(7);
    NLX_MessageNvdotFast answer;
    answer.SetMessageId(NLX_MSG_FAST_SET_ACK);
    answer.InheritFast(*request);
    ASSERT_EQ(answer.GenerateRawSendBuffer(), NLX_STATUS_OK);
    EXPECT_EQ(Hex(answer.GetRawBuffer(), 6), "01030007132A");
}

TEST_F(FastTest, TextFieldsAreTwentyAsciiCharactersACarriageReturnAndNuls) {
    uint8_t field[NLX_FAST_TEXT_FIELD];
    NLX_FastTextField(L"", field);
    EXPECT_EQ(Hex(field, sizeof field), "0D" + std::string(40, '0'));
    NLX_FastTextField(L"ABCDEFGHIJKLMNOPQRSTUVWXY", field);
    EXPECT_EQ(std::string(field, field + 21), "ABCDEFGHIJKLMNOPQRST\r");
    NLX_FastTextField(L"Nord\u00e9", field);
    EXPECT_EQ(NLX_FastReadTextField(field), L"Nord?");
    const uint8_t nuls[NLX_FAST_TEXT_FIELD] = {'A', 0, 'B', '\r', 'C'};
    EXPECT_EQ(NLX_FastReadTextField(nuls), L"AB");

    auto set = Message(165);
    set->AppendRequestArgUInt(0);
    set->AppendRequestArgString(L"North");
    const std::string payload = Built(*set);
    EXPECT_EQ(payload.substr(0, 12), "4E6F7274680D");
    EXPECT_EQ(payload.size(), (3 * 21 + 1) * 2u);
    EXPECT_EQ(payload.substr(payload.size() - 2), "10");
}

TEST_F(FastTest, RefusedArgumentsAndIdentifiers) {
    log.ExpectErrors();
    auto old = Message(227);
    old->AppendRequestArgString(L"1989/12/31 23:00:00");
    EXPECT_EQ(old->GenerateRawSendBuffer(), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_TRUE(log.Contains(
        L"NvdotFast - Invalid date/time for message; year must be greater than or equal to 1990"));
    auto bad = Message(227);
    bad->AppendRequestArgString(L"2024/13/01 00:00:00");
    EXPECT_EQ(bad->GenerateRawSendBuffer(), NLX_STATUS_INVALID_PARAMETER);
    auto sector = Message(166);
    sector->AppendRequestArgUInt(15);
    EXPECT_EQ(sector->GenerateRawSendBuffer(), NLX_STATUS_COM_MESSAGE_BAD);
    EXPECT_TRUE(log.Contains(L"NvdotFast - Cannot send sector text get for index 15"));
    auto unknown = Message(300);
    EXPECT_EQ(unknown->GenerateRawSendBuffer(), NLX_STATUS_NOT_IMPLEMENTED);
    EXPECT_EQ(unknown->GetRawLength(), 0u);
    EXPECT_TRUE(log.Contains(L"NvdotFast Message 300 (0x12C) not recognized"));

    auto good = Message(227);
    good->AppendRequestArgString(L"2024/03/05 01:02:03");
    EXPECT_EQ(Built(*good), "8022030501020303");
}

TEST_F(FastTest, SequenceNumbersRunFromOneTo255AndNeverZero) {
    std::set<uint32_t> seen;
    uint32_t last = NLX_NextFastSequenceNumber();
    for (int i = 0; i < 600; ++i) {
        const uint32_t n = NLX_NextFastSequenceNumber();
        ASSERT_GE(n, 1u);
        ASSERT_LE(n, 255u);
        EXPECT_EQ(n, last == 255 ? 1u : last + 1);
        seen.insert(n);
        last = n;
    }
    EXPECT_EQ(seen.size(), 255u);
    auto m = Message(37);
    const uint32_t kept = m->GetSequenceNumber();
    m->AssignSequenceNumber();
    EXPECT_EQ(m->GetSequenceNumber(), kept);
}

TEST_F(FastTest, TheFinderReadsLenAndDropsAnImpossibleOne) {
    log.ExpectErrors();
    auto m = Message(37);
    uint8_t bytes[16] = {1, 3, 0, 1, 0x17, 5, 0, 14};
    uint32_t count = 8;
    uint32_t missing = 0;
    uint32_t length = 0;
    ASSERT_EQ(m->CalculateMinBytesToReadForResponse(bytes, count, missing, length), NLX_STATUS_OK);
    EXPECT_EQ(length, 10u);
    EXPECT_EQ(missing, 2u);
    count = 12;
    ASSERT_EQ(m->CalculateMinBytesToReadForResponse(bytes, count, missing, length), NLX_STATUS_OK);
    EXPECT_EQ(length, 14u);
    EXPECT_EQ(missing, 2u);
    bytes[6] = 600 >> 8;
    bytes[7] = 600 & 0xFF;
    ASSERT_EQ(m->CalculateMinBytesToReadForResponse(bytes, count, missing, length), NLX_STATUS_OK);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(length, 10u);
}

TEST_F(FastTest, ResponsesAreCheckedThenReadByTheirRequest) {
    ASSERT_EQ(Parsed(37, Frame({1, 3, 0, 1, 0x17, 9, 0, 0, 0x0D, 0, 0x7B, 0})), NLX_STATUS_OK);
    int32_t value = 0;
    response->GetResponseInt(0, value);
    EXPECT_EQ(value, 12300);
    EXPECT_EQ(response->GetSequenceNumber(), 9u);
    ASSERT_EQ(Parsed(49, Frame({1, 3, 0, 1, 0x17, 9, 0, 0, 0x0E, 179, 0, 0})), NLX_STATUS_OK);
    response->GetResponseInt(0, value);
    EXPECT_EQ(value, 35900);
    ASSERT_EQ(Parsed(73, Frame({1, 3, 0, 1, 0x17, 9, 0, 0, 0x04, 1, 0, 0})), NLX_STATUS_OK);
    response->GetResponseInt(0, value);
    EXPECT_EQ(value, 1200);
    ASSERT_EQ(Parsed(226, Frame({1, 3, 0, 1, 0x10, 9, 0, 0, 34, 3, 5, 1, 2, 3, 3, 0})),
              NLX_STATUS_OK);
    std::wstring time;
    response->GetResponseString(0, time);
    EXPECT_EQ(time, L"2024/03/05 01:02:03");

    log.ExpectErrors();
    Bytes corrupt = Frame({1, 3, 0, 1, 0x17, 9, 0, 0, 0x0D, 0, 0x7B, 0});
    corrupt[10] ^= 1;
    EXPECT_EQ(Parsed(37, corrupt), NLX_STATUS_COM_MESSAGE_BAD);
    EXPECT_EQ(Parsed(37, Frame({1, 3, 0, 1, 0x07, 9, 0, 0, 0x0D, 0, 0x7B, 0})),
              NLX_STATUS_COM_MESSAGE_BAD);
    EXPECT_TRUE(log.Contains(L"NvdotFast - Not processing response with response bit cleared"));
    EXPECT_EQ(Parsed(37, Frame({1, 2, 0, 1, 0x17, 9, 0, 0, 0x0D, 0, 0x7B, 0})),
              NLX_STATUS_COM_MESSAGE_BAD);
    Bytes longer = Frame({1, 3, 0, 1, 0x17, 9, 0, 0, 0x0D, 0, 0x7B, 0});
    longer.push_back(0);
    EXPECT_EQ(Parsed(37, longer), NLX_STATUS_COM_MESSAGE_BAD);
    EXPECT_TRUE(log.Contains(L"NvdotFast - Invalid byte count in message: 14 != 15"));
}

TEST_F(FastTest, TheReceivingSideTakesItsOwnAddressOrBroadcastAndOnlyDeviceType3) {
    const struct {
        uint8_t addr;
        uint8_t type;
        NLX_Status status;
    } cases[] = {
        {1, 3, NLX_STATUS_OK},
        {0, 3, NLX_STATUS_OK},
        {2, 3, NLX_STATUS_COM_MESSAGE_FILTERED},
        {1, 2, NLX_STATUS_COM_MESSAGE_FILTERED},
        {1, 9, NLX_STATUS_COM_MESSAGE_FILTERED},
    };
    log.ExpectErrors();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.addr) << " " << int(c.type));
        EXPECT_EQ(Received(Frame({c.addr, c.type, 0, 7, 0x07, 42, 0, 0, 0x8D, 0, 1})), c.status);
    }
    EXPECT_TRUE(log.Contains(L"NvdotFast - Unknown message device type 0x09"));
    ASSERT_EQ(Received(Frame({0, 3, 0, 7, 0x07, 42, 0, 0, 0x8D, 0, 1})), NLX_STATUS_OK);
    EXPECT_EQ(received->GetSequenceNumber(), 42u);
    EXPECT_EQ(received->GetFdid(), 7u);
    EXPECT_EQ(received->GetFastKind(), 7);
    EXPECT_EQ(received->GetEffectiveAddress().GetDeviceAddress(), 0);
    Bytes corrupt = Frame({1, 3, 0, 7, 0x07, 42, 0, 0, 0x8D, 0, 1});
    corrupt.back() ^= 1;
    EXPECT_EQ(Received(corrupt), NLX_STATUS_COM_MESSAGE_BAD);
}

TEST_F(FastTest, TheFactoryRowsReachTheFastClasses) {
    const struct {
        int32_t protocol;
        int32_t id;
        const std::type_info* type;
    } rows[] = {
        {17, 16, &typeid(NLX_MessageSequenceNvdotFastModelGet)},
        {17, 17, &typeid(NLX_MessageSequenceNvdotFastDefaultsGet)},
        {17, 112, &typeid(NLX_MessageSequenceNvdotFastPositionListSet)},
        {17, 113, &typeid(NLX_MessageSequencePositionWaitComplete)},
        {17, 36, &typeid(NLX_MessageNvdotFast)},
        {3, NLX_MSG_FAST_MODE_REPLY, &typeid(NLX_MessageNvdotFast)},
    };
    for (const auto& row : rows) {
        NLX_Message* message = nullptr;
        ASSERT_EQ(NLX_CreateMessage(&camera, row.protocol, row.id, message), NLX_STATUS_OK)
            << row.id;
        EXPECT_EQ(typeid(*message), *row.type) << row.protocol << " " << row.id;
        message->Release();
    }
    log.ExpectErrors();
    NLX_Message* message = nullptr;
    EXPECT_EQ(NLX_CreateMessageSequenceNvdotFast(18, message), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(message, nullptr);
}

}  // namespace
