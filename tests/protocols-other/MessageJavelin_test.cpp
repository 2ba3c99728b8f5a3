// The Javelin frames as built, the responses as found and parsed, the
// receiving side's finder, check and "JC2" answer, and the factory rows.

#include "protocols-other/MessageJavelin.h"

#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>
#include <vector>

#include "comms/MessageFactory.h"
#include "comms/MessageIds.h"
#include "protocols-other/MessageSequenceJavelin.h"
#include "protocols-other/SerialMessageTest.h"

namespace {

using nlx_test::Bytes;
using nlx_test::Hex;

// A response frame around the code and payload, with its checksum.
Bytes Response(uint8_t code, const Bytes& payload) {
    Bytes frame = {0xFF, static_cast<uint8_t>(payload.size() + 2), code};
    frame.insert(frame.end(), payload.begin(), payload.end());
    uint32_t sum = 0;
    for (size_t i = 1; i < frame.size(); ++i) sum += frame[i];
    frame.push_back(static_cast<uint8_t>(0x100 - (sum & 0xFF)));
    return frame;
}

class JavelinTest : public nlx_test::SerialMessageTest<NLX_MessageJavelin> {
  protected:
    NLX_Status Parsed(const Bytes& frame) {
        response = Message(NLX_MSG_JAVELIN_RAW);
        response->SetRawBuffer(frame.data(), static_cast<uint32_t>(frame.size()));
        return response->ParseRawReadBufferForAResponse();
    }
    NLX_Status Received(const Bytes& frame) {
        return CheckReceived(NLX_MSG_JAVELIN_RECEIVED, frame);
    }

    std::unique_ptr<NLX_MessageJavelin> response;
};

TEST_F(JavelinTest, CommandsAreSystemFramesWithAddressAndChecksum) {
    const struct {
        int32_t id;
        int32_t address;
        std::vector<uint32_t> args;
        const char* bytes;
        const wchar_t* trace;
    } cases[] = {
        {129, 1, {0}, "FF 06 07 05 00 01 00 ED", L"<GotoPreset=1><Sys><Adr=1>"},
        {128, 1, {0}, "FF 06 07 05 00 01 80 6D", L"<SavePreset=1><Sys><Adr=1>"},
        {174, 0x102, {}, "FF 06 07 03 01 02 00 ED", L"<StatusRequest><Sys><Adr=258>"},
        {257, 1, {1}, "FF 06 07 02 00 01 01 EF", L"<MaintenanceMode=On><Sys><Adr=1>"},
        {NLX_MSG_JAVELIN_RAW, 1, {4, 0x80}, "FF 06 07 04 00 01 80 6E", L"<Sys><Adr=1>"},
        {NLX_MSG_JAVELIN_RAW2, 1, {9, 1, 2}, "FF 07 07 09 00 01 01 02 E5", L"<Sys><Adr=1>"},
        {225, 1, {6}, "F8 01 4A 43 32 8A", L"<Adr=1><SetCommProtocol=Cohu>"},
        {NLX_MSG_JAVELIN_RECEIVED, 1, {}, "", L""},
    };
    for (const auto& c : cases) {
        auto m = Message(c.id, c.address);
        for (uint32_t a : c.args) m->AppendRequestArgUInt(a);
        EXPECT_EQ(m->GenerateRawSendBuffer(), NLX_STATUS_OK) << c.bytes;
        EXPECT_EQ(Hex(m->GetRawBuffer(), m->GetRawLength()), c.bytes);
        EXPECT_EQ(m->GetTraceText(), std::wstring(L"<Javelin>") + c.trace) << c.bytes;
    }
}

TEST_F(JavelinTest, RefusedArgumentsAndUnknownCommandsBuildNothing) {
    log.ExpectErrors();
    const struct {
        int32_t id;
        uint32_t arg;
        NLX_Status status;
        const wchar_t* line;
    } cases[] = {
        {257, 2, NLX_STATUS_COM_MESSAGE_BAD, L"Javelin - Unknown maintenance mode state 2"},
        {225, 3, NLX_STATUS_COM_MESSAGE_BAD,
         L"Javelin - Can't change communications protocol to the specified value: 3"},
        {300, 0, NLX_STATUS_NOT_IMPLEMENTED, L"Javelin Message 300 (0x12C) not recognized"},
    };
    for (const auto& c : cases) {
        auto m = Message(c.id);
        m->AppendRequestArgUInt(c.arg);
        EXPECT_EQ(m->GenerateRawSendBuffer(), c.status) << c.id;
        EXPECT_EQ(m->GetRawLength(), 0u) << c.id;
        EXPECT_TRUE(log.Contains(c.line)) << c.id;
    }
}

TEST_F(JavelinTest, TheResponseFinderRemovesAcksAndGarbageBeforeTheFrame) {
    const Bytes frame = Response(0x83, {0, 0, 0, 0, 0, 0x48});
    const struct {
        Bytes before;
        uint32_t removed;
        uint8_t first;
    } cases[] = {
        {{}, 0, 0xFF},           {{0x06}, 1, 0xFF},       {{0x06, 0x11, 0x06}, 3, 0xFF},
        {{0x11, 0x22}, 2, 0xFF}, {{0x33, 0x15}, 1, 0x15},  // the NAK stays first; the parser
                                                           // refuses it
    };
    for (const auto& c : cases) {
        Bytes bytes = c.before;
        bytes.insert(bytes.end(), frame.begin(), frame.end());
        uint32_t count = static_cast<uint32_t>(bytes.size()), missing = 99, length = 0;
        auto request = Message(NLX_MSG_JAVELIN_RAW);
        EXPECT_EQ(request->CalculateMinBytesToReadForResponse(bytes.data(), count, missing, length),
                  NLX_STATUS_OK);
        EXPECT_EQ(count, bytes.size() - c.removed) << Hex(bytes);
        EXPECT_EQ(bytes[c.removed], c.first) << Hex(bytes);
        EXPECT_EQ(length, c.first == 0xFF ? frame.size() : 1u) << Hex(bytes);
        EXPECT_EQ(missing, 0u) << Hex(bytes);
    }
    // A frame whose length byte has not come yet.
    const uint8_t start[] = {0x06, 0xFF};
    uint32_t count = 2, missing = 0, length = 0;
    Message(NLX_MSG_JAVELIN_RAW)->CalculateMinBytesToReadForResponse(start, count, missing, length);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(length, 5u);
    EXPECT_EQ(missing, 4u);
}

TEST_F(JavelinTest, InquiryAndStatusResponsesGiveTheirValues) {
    Bytes inquiry(15, 0);
    inquiry[0] = 'W';
    inquiry[1] = 'h';
    inquiry[6] = 60;
    ASSERT_EQ(Parsed(Response(0x82, inquiry)), NLX_STATUS_OK);
    int32_t model = 0;
    std::wstring name, version;
    response->GetResponseInt(0, model);
    response->GetResponseString(1, name);
    response->GetResponseString(2, version);
    EXPECT_EQ(model, 9);
    EXPECT_EQ(name, L"Wh");
    EXPECT_EQ(version, L"2.1.0.jav");
    EXPECT_NE(response->GetTraceText().find(L"<QzH264HD><Version=2.1.0.jav>"), std::wstring::npos);

    inquiry[0] = 'X';
    inquiry[1] = 'y';
    ASSERT_EQ(Parsed(Response(0x82, inquiry)), NLX_STATUS_OK);
    response->GetResponseInt(0, model);
    response->GetResponseString(2, version);
    EXPECT_EQ(model, 8);
    EXPECT_EQ(version, L"<");  // the version code as a character
    EXPECT_TRUE(log.Contains(L"Javelin - Unknown camera model Xy"));

    ASSERT_EQ(Parsed(Response(0x83, {0, 0, 0, 0, 0, 0x48})), NLX_STATUS_OK);
    ASSERT_EQ(response->GetResponseValueCount(), 3u);
    int32_t values[3] = {};
    for (size_t i = 0; i < 3; ++i) response->GetResponseInt(i, values[i]);
    EXPECT_EQ(values[0], 0);  // auto iris off
    EXPECT_EQ(values[1], 1);  // auto focus on
    EXPECT_EQ(values[2], 1);  // camera power on
    EXPECT_NE(
        response->GetTraceText().find(L"<StatusResp><AutoIris=Off><AutoFocus=On><CamPower=On>"),
        std::wstring::npos);
}

TEST_F(JavelinTest, ResponsesOfTheWrongShapeOrChecksumAreRefused) {
    log.ExpectErrors();
    Bytes corrupted = Response(0x83, {0, 0, 0, 0, 0, 0x48});
    corrupted[8] ^= 0x10;  // would read auto focus off
    Bytes shortInquiry = Response(0x82, Bytes(10, 0));
    const struct {
        Bytes frame;
        NLX_Status status;
    } cases[] = {
        {corrupted, NLX_STATUS_COM_MESSAGE_BAD},
        {Response(0x99, {0, 0, 0}), NLX_STATUS_COM_MESSAGE_BAD},
        {{0x15, 0x08, 0x83, 0, 0, 0, 0, 0, 0x48, 0x2D}, NLX_STATUS_COM_MESSAGE_BAD},
        {{0xFF, 0x09, 0x83, 0, 0, 0, 0, 0, 0x48, 0x2D}, NLX_STATUS_COM_MESSAGE_BAD},
        {shortInquiry, NLX_STATUS_INTERNAL_ERROR},
    };
    for (const auto& c : cases) EXPECT_EQ(Parsed(c.frame), c.status) << Hex(c.frame);
    EXPECT_TRUE(log.Contains(L"Javelin - Ignoring unknown response code 0x99"));
    EXPECT_EQ(Parsed(Response(0x80, {0, 0, 0})), NLX_STATUS_OK);
    EXPECT_EQ(response->GetResponseValueCount(), 0u);
}

TEST_F(JavelinTest, TheStatusReadsBecomeTheOperationsResult) {
    const struct {
        int32_t id;
        uint8_t flags;
        int32_t value;
    } cases[] = {
        {84, 0x00, 1}, {84, 0x08, 0}, {100, 0x10, 0}, {100, 0x00, 1}, {174, 0x40, 1}, {174, 0, 2},
    };
    for (const auto& c : cases) {
        auto request = Message(c.id);
        Bytes frame = Response(0x83, {0, 0, 0, 0, 0, c.flags});
        NLX_MessageJavelin* answer = Message(c.id).release();
        answer->SetRawBuffer(frame.data(), static_cast<uint32_t>(frame.size()));
        ASSERT_EQ(answer->ParseRawReadBufferForAResponse(), NLX_STATUS_OK);
        request->AddChild(answer);
        EXPECT_EQ(answer->CheckResponseMatchesRequest(), NLX_STATUS_OK);
        int32_t value = -1;
        ASSERT_EQ(answer->GetResponseValueCount(), 1u) << c.id;
        answer->GetResponseInt(0, value);
        EXPECT_EQ(value, c.value) << c.id << " " << int(c.flags);
        request->ReleaseAllChildren();
    }
}

TEST_F(JavelinTest, TheReceivingFinderTakesJavelinAndJc2Frames) {
    const struct {
        Bytes in;
        uint32_t count, missing, length;
    } cases[] = {
        {{0x11, 0xFF, 0x06, 0x07, 0x05, 0x00, 0x01, 0x00, 0xED}, 8, 0, 8},
        {{0xFF, 0x06}, 2, 3, 5},
        {{0x22, 0xF8, 0x01, 'J', 'C', '2', 0x8A}, 6, 0, 6},
        {{0xF8, 0x01, 'J'}, 3, 3, 6},                  // the rest of "JC2" may follow
        {{0xF8, 0x01, 'X', 'Y', 'Z', 0x00}, 0, 5, 5},  // another Cohu frame is passed over
    };
    for (const auto& c : cases) {
        Bytes bytes = c.in;
        uint32_t count = static_cast<uint32_t>(bytes.size()), missing = 0, length = 0;
        auto m = Message(NLX_MSG_JAVELIN_RECEIVED);
        EXPECT_EQ(m->CalculateMinBytesToReadForNextMessage(bytes.data(), count, missing, length),
                  NLX_STATUS_OK);
        EXPECT_EQ(count, c.count) << Hex(c.in);
        EXPECT_EQ(missing, c.missing) << Hex(c.in);
        EXPECT_EQ(length, c.length) << Hex(c.in);
    }
}

TEST_F(JavelinTest, ReceivedFramesAreCheckedAndFilteredByAddress) {
    log.ExpectErrors();
    EXPECT_EQ(Received({0xFF, 0x06, 0x07, 0x05, 0x00, 0x01, 0x00, 0xED}), NLX_STATUS_OK);
    EXPECT_EQ(received->GetReadPosition(), 3u);
    EXPECT_EQ(received->GetTraceText(), L"<Javelin><Len=6><Addr=1>");
    EXPECT_EQ(Received({0xFF, 0x06, 0x07, 0x05, 0x00, 0x01, 0x00, 0xEE}),
              NLX_STATUS_COM_MESSAGE_BAD);
    EXPECT_EQ(Received({0xFE, 0x06, 0x07, 0x05, 0x00, 0x01, 0x00, 0xED}),
              NLX_STATUS_OPERATION_FAILED);
    EXPECT_TRUE(log.Contains(L"Javelin - Message does not start with frame character 0xFF"));
    EXPECT_EQ(Received({0xFF, 0x07, 0x07, 0x05, 0x00, 0x01, 0x00, 0xED}),
              NLX_STATUS_OPERATION_FAILED);
    EXPECT_EQ(Received({0xFF, 0x06, 0x08, 0x05, 0x00, 0x01, 0x00, 0xEC}),
              NLX_STATUS_COM_MESSAGE_BAD);
    EXPECT_TRUE(log.Contains(L"Javelin - Unknown command type 0x08"));
    EXPECT_EQ(Received({0xFF, 0x06, 0x07, 0x05, 0x00, 0x02, 0x00, 0xEC}),
              NLX_STATUS_COM_MESSAGE_FILTERED);
    EXPECT_TRUE(
        log.Contains(L"Javelin - Ignoring non-broadcast message to camera 2; we are camera 1"));
}

TEST_F(JavelinTest, AJc2FrameIsAnsweredWithTheStatusReply) {
    auto m = Message(NLX_MSG_JAVELIN_RECEIVED);
    const Bytes frame = {0xF8, 0x01, 'J', 'C', '2', 0x8A};
    m->SetRawBuffer(frame.data(), static_cast<uint32_t>(frame.size()));
    EXPECT_EQ(m->ProcessRequest(), NLX_STATUS_OK);
    EXPECT_TRUE(
        log.Contains(L"Javelin - Changing back to Cohu protocol via special 'JC2' message."));
    auto* reply = dynamic_cast<NLX_MessageJavelin*>(m->GetFirstChild());
    ASSERT_NE(reply, nullptr);
    EXPECT_TRUE(reply->HasCallback());
    const uint8_t* raw = reply->GetRawBuffer();
    ASSERT_EQ(reply->GetRawLength(), 10u);
    EXPECT_EQ(Hex(raw, 3), "FF 08 83");
    uint32_t sum = 0;
    for (uint32_t i = 1; i < 10; ++i) sum += raw[i];
    EXPECT_EQ(sum & 0xFF, 0u);
    // The reply reads back as the status it reports.
    auto back = Message(NLX_MSG_JAVELIN_RAW);
    back->SetRawBuffer(raw, 10);
    EXPECT_EQ(back->ParseRawReadBufferForAResponse(), NLX_STATUS_OK);
    int32_t focus = -1;
    back->GetResponseInt(1, focus);
    EXPECT_EQ(focus, camera.GetFocusAutoEnabled() != 0 ? 1 : 0);
    m->ReleaseAllChildren();

    // Another Cohu frame is taken and not answered.
    auto other = Message(NLX_MSG_JAVELIN_RECEIVED);
    const Bytes cohu = {0xF8, 0x01, 'X', 'Y', 'Z', 0x80};
    other->SetRawBuffer(cohu.data(), static_cast<uint32_t>(cohu.size()));
    EXPECT_EQ(other->ProcessRequest(), NLX_STATUS_OK);
    EXPECT_EQ(other->GetFirstChild(), nullptr);
}

TEST_F(JavelinTest, TheFactoryMakesPooledJavelinMessages) {
    NLX_Message* m = nullptr;
    ASSERT_EQ(NLX_CreateMessage(&camera, 14, 129, m), NLX_STATUS_OK);
    EXPECT_NE(dynamic_cast<NLX_MessageJavelin*>(m), nullptr);
    m->Release();
    ASSERT_EQ(NLX_CreateMessage(&camera, 3, NLX_MSG_JAVELIN_RECEIVED, m), NLX_STATUS_OK);
    EXPECT_NE(dynamic_cast<NLX_MessageJavelin*>(m), nullptr);
    EXPECT_EQ(m->GetTraceText(), L"<Javelin>");
    m->Release();
}

}  // namespace

namespace {

class JavelinFactoryTest : public nlx_test::LogTest {};

}  // namespace

// Protocol 14 sends its sequence identifiers to the sequences and the
// frames to the message class.
TEST_F(JavelinFactoryTest, TheRowsOfJavelinReachTheirClasses) {
    NLX_CameraLearn camera(NLX_PROTOCOL_JAVELIN);
    const struct {
        int32_t id;
        const std::type_info* type;
    } rows[] = {
        {16, &typeid(NLX_MessageSequenceJavelinModelGet)},
        {17, &typeid(NLX_MessageSequenceJavelinDefaultsGet)},
        {83, &typeid(NLX_MessageSequenceJavelinAutoIrisSet)},
        {99, &typeid(NLX_MessageSequenceJavelinAutoFocusSet)},
        {112, &typeid(NLX_MessageSequenceJavelinPositionListSet)},
        {113, &typeid(NLX_MessageSequencePositionWaitComplete)},
        {173, &typeid(NLX_MessageSequenceJavelinCameraPowerSet)},
        {229, &typeid(NLX_MessageSequenceJavelinReset)},
        {276, &typeid(NLX_MessageSequenceJavelinCameraPassThroughSet)},
        {84, &typeid(NLX_MessageJavelin)},
        {0x6403, &typeid(NLX_MessageJavelin)},
    };
    for (const auto& row : rows) {
        NLX_Message* message = nullptr;
        ASSERT_EQ(NLX_CreateMessage(&camera, NLX_PROTOCOL_JAVELIN, row.id, message), NLX_STATUS_OK)
            << row.id;
        EXPECT_EQ(typeid(*message), *row.type) << row.id;
        message->Release();
    }
    log.ExpectErrors();
    NLX_Message* message = nullptr;
    EXPECT_EQ(NLX_CreateMessageSequenceJavelin(84, message), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(message, nullptr);
}
