#include "kvxprotocol/MessageKvxCan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camera/CameraModels.h"
#include "comms/MessageIds.h"
#include "kvxprotocol/KvxTestSupport.h"
#include "kvxprotocol/ViscaStandIn.h"
#include "support/LogCapture.h"

namespace {

using kvx_test::Bytes;
using kvx_test::Hex;
using nlx_test::Narrow;

struct Released {
    void operator()(NLX_Message* m) const {
        if (m)
            m->Release();
    }
};
using CanPtr = std::unique_ptr<NLX_MessageKvxCan, Released>;

// A CAN frame: "<KVX>", the length, then the rest of a maker's frame.
std::string CanFrame(const std::string& restHex) {
    const std::string rest = Bytes(restHex);
    const size_t n = 7 + rest.size();
    return std::string("<KVX>") + static_cast<char>(n >> 8) + static_cast<char>(n) + rest;
}

class MessageKvxCanTest : public nlx_test::LogTest {
  protected:
    CanPtr Request(int32_t messageId, std::vector<NLX_Variant> args = {}) {
        NLX_Message* created = nullptr;
        EXPECT_EQ(NLX_CreateMessage(&camera, NLX_PROTOCOL_KVX_CAN, messageId, created),
                  NLX_STATUS_OK);
        auto* can = dynamic_cast<NLX_MessageKvxCan*>(created);
        EXPECT_NE(can, nullptr);
        for (const NLX_Variant& a : args) can->AppendRequestArg(a);
        can->SetSequenceNumber(48);
        return CanPtr(can);
    }
    // The reply's bytes parsed and matched against the request, whose
    // child it becomes.
    NLX_Status Answer(NLX_MessageKvxCan& request, const std::string& frame) {
        NLX_Message* created = nullptr;
        EXPECT_EQ(NLX_CreateMessageKvxCan(request.GetMessageId(), created), NLX_STATUS_OK);
        auto* reply = static_cast<NLX_MessageKvxCan*>(created);
        reply->SetDevice(&camera);
        reply->SetRawBuffer(frame.data(), static_cast<uint32_t>(frame.size()));
        EXPECT_EQ(reply->ParseRawReadBufferForAResponse(), NLX_STATUS_OK);
        request.AddChild(reply);
        last = reply;
        return reply->CheckResponseMatchesRequest();
    }

    kvx_test::ViscaStandInScope visca;
    NLX_CameraQuillarborII camera{NLX_PROTOCOL_KVX_CAN};
    NLX_MessageKvxCan* last = nullptr;
};

TEST_F(MessageKvxCanTest, ANewCameraOfTheSecondLineHasItsModel) {
    EXPECT_EQ(camera.GetCameraModel(), 28);
}

TEST_F(MessageKvxCanTest, TheLengthGoesInOnceAndRequestsGoToTheMotorBoard) {
    std::vector<NLX_Variant> ids;
    for (uint32_t id = 1; id <= 15; ++id) ids.emplace_back(id);
    CanPtr get = Request(NLX_MESSID_KVX_PROPERTY_LIST_GET, ids);
    ASSERT_EQ(get->GenerateRawSendBuffer(), NLX_STATUS_OK);
    const std::string frame =
        "3C 4B 56 58 3E 00 20 01 08 04 80 02 00 00 30 00 0F "
        "01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F";
    EXPECT_EQ(Hex(*get), frame);  // 30 bytes of the maker's frame, then 32
    // A resend sends the same bytes.
    ASSERT_EQ(get->GenerateRawSendBuffer(), NLX_STATUS_OK);
    EXPECT_EQ(Hex(*get), frame);

    // A board named by the creator stays.
    CanPtr board = Request(NLX_MESSID_KVX_PROPERTY_LIST_GET, {NLX_Variant(1u)});
    board->SetBusMessageId(NLX_KVX_CAN_INTERFACE_BOARD);
    ASSERT_EQ(board->GenerateRawSendBuffer(), NLX_STATUS_OK);
    EXPECT_EQ(Hex(*board), "3C 4B 56 58 3E 00 12 01 08 04 00 02 00 00 30 00 01 01");
}

TEST_F(MessageKvxCanTest, BootLoaderCommandsByNode) {
    struct Case {
        int32_t id;
        uint32_t node;
        std::string data;
        std::string hex;
        uint32_t responseTimeout;  // 0: the link's own
    };
    const Case cases[] = {
        {NLX_MESSID_CAN_BOOT_HELLO, 1, "",
         "3C 4B 56 58 3E 00 1A 01 08 04 01 00 02 1F 30 02 02 46 02 00 C8 FA 09 00 11 00", 0},
        {NLX_MESSID_CAN_BOOT_START, 2, Bytes("00 20 00 00 11 00 00 00"),
         "3C 4B 56 58 3E 00 22 01 08 04 42 00 02 1F 30 02 02 46 02 13 88 FA 09 01 11 08 "
         "00 20 00 00 11 00 00 00",
         5200},
        {NLX_MESSID_CAN_BOOT_PACKET, 1, "AB",
         "3C 4B 56 58 3E 00 1C 01 08 04 81 00 02 1F 30 02 02 46 02 01 90 FA 09 02 11 02 41 42",
         500},
        {NLX_MESSID_CAN_BOOT_REBOOT, 2, "",
         "3C 4B 56 58 3E 00 19 01 08 04 C2 00 02 1F 30 02 02 46 01 64 FA 09 03 11 00", 0},
    };
    for (const Case& c : cases) {
        std::vector<NLX_Variant> args = {NLX_Variant(c.node)};
        if (!c.data.empty()) {
            NLX_Variant data;
            data.SetOctetString(c.data);
            args.push_back(data);
        }
        CanPtr m = Request(c.id, args);
        ASSERT_EQ(m->GenerateRawSendBuffer(), NLX_STATUS_OK) << c.id;
        EXPECT_EQ(Hex(*m), c.hex) << c.id;
        EXPECT_EQ(m->HasTimeoutOverride(), c.responseTimeout != 0) << c.id;
        if (c.responseTimeout != 0) {
            EXPECT_EQ(m->GetResponseTimeout(), c.responseTimeout) << c.id;
        }
    }
    // The start record must be bytes.
    log.ExpectErrors();
    CanPtr start = Request(NLX_MESSID_CAN_BOOT_START, {NLX_Variant(1u), NLX_Variant(5u)});
    EXPECT_NE(start->GenerateRawSendBuffer(), NLX_STATUS_OK);
}

TEST_F(MessageKvxCanTest, WrappedRequestsSendTheTimeoutsOnlyWhenTheyChange) {
    CanPtr first = Request(0x6F03, {NLX_Variant(5u), NLX_Variant(6u)});
    ASSERT_EQ(first->GenerateRawSendBuffer(), NLX_STATUS_OK);
    // Fields 70 (700 ms) and 71 (20 ms), then the camera frame in 69.
    EXPECT_EQ(Hex(*first),
              "3C 4B 56 58 3E 00 22 01 08 04 00 03 00 00 30 02 03 46 02 02 BC 47 01 14 "
              "45 11 07 81 01 6F 03 05 06 FF");
    EXPECT_NE(first->GetTraceText().find(L"<WrappedMsg=<Visca=6F03>>"), std::wstring::npos);
    const NLX_Message* inner = first->GetFirstChild();
    ASSERT_NE(dynamic_cast<const kvx_test::ViscaStandIn*>(inner), nullptr);
    EXPECT_EQ(inner->GetRequestArgCount(), 2u);
    EXPECT_EQ(first->GetResponsesExpected(), 1);
    // The wait covers the camera's own time-out.
    EXPECT_EQ(first->GetExtraResponseTimeout(), kvx_test::kViscaResponseMs);

    CanPtr second = Request(0x6F03, {NLX_Variant(5u), NLX_Variant(6u)});
    ASSERT_EQ(second->GenerateRawSendBuffer(), NLX_STATUS_OK);
    EXPECT_EQ(Hex(*second),
              "3C 4B 56 58 3E 00 1B 01 08 04 00 03 00 00 30 02 01 45 11 07 81 01 6F 03 05 06 FF");
}

TEST_F(MessageKvxCanTest, WrappedAnswersAreUnwrappedIntoTheInnerRequest) {
    struct Case {
        std::string field;  // field 69 as it comes back
        NLX_Status status;
        size_t children;
        std::wstring trace;
    };
    const Case cases[] = {
        {"45 11 07 90 01 FF 90 02 03 FF", NLX_STATUS_OK, 2,
         L"<WrappedRsp=<ViscaRsp=01>, <ViscaRsp=02 03>>"},
        {"45 11 00", NLX_STATUS_OK, 0, L"<WrappedRsp=>"},
        {"45 00", NLX_STATUS_OK, 0, L""},  // null: nothing to unwrap
        {"45 11 03 00 01 FF", NLX_STATUS_COM_MESSAGE_BAD, 0, L"<WrappedRsp="},
        {"45 01 07", NLX_STATUS_COM_MESSAGE_BAD, 0, L""},
        // An answer cut before its end, alone or after a whole one.
        {"45 11 02 90 01", NLX_STATUS_COM_MESSAGE_BAD, 1, L"<WrappedRsp="},
        {"45 11 05 90 01 FF 90 02", NLX_STATUS_COM_MESSAGE_BAD, 2, L"<WrappedRsp="},
    };
    for (const Case& c : cases) {
        if (c.status != NLX_STATUS_OK)
            log.ExpectErrors();
        CanPtr request = Request(0x6F03);
        ASSERT_EQ(request->GenerateRawSendBuffer(), NLX_STATUS_OK);
        EXPECT_EQ(Answer(*request, CanFrame("01 08 04 00 03 00 00 30 03 01 " + c.field)), c.status)
            << Narrow(c.trace);
        const NLX_Message* inner = request->GetFirstChild();
        EXPECT_EQ(inner->GetChildCount(), c.children) << Narrow(c.trace);
        EXPECT_EQ(request->GetStatus(), c.status) << Narrow(c.trace);
        if (!c.trace.empty()) {
            EXPECT_NE(last->GetTraceText().find(c.trace), std::wstring::npos)
                << Narrow(last->GetTraceText());
        } else {
            EXPECT_EQ(last->GetTraceText().find(L"<WrappedRsp="), std::wstring::npos);
        }
        if (c.children == 2 && c.status == NLX_STATUS_OK) {
            // The request reads the first answer through its inner request.
            uint32_t value = 0;
            NLX_Variant v;
            ASSERT_EQ(request->GetResponseValue(0, v), NLX_STATUS_OK);
            v.GetInteger(value);
            EXPECT_EQ(value, 1u);
        }
    }
    EXPECT_TRUE(
        log.Contains(L"KvxCan - Unexpected wrapped response data type 2; ignoring response"));
}

TEST_F(MessageKvxCanTest, BootLoaderAnswers) {
    struct Case {
        std::string data;
        NLX_Status status;
        uint32_t value;
    };
    const Case cases[] = {{"11 00", NLX_STATUS_TIME_OUT, 0},
                          {"11 01 00", NLX_STATUS_OK, 0},
                          {"11 01 05", NLX_STATUS_OK, 5}};
    log.ExpectErrors();
    for (const Case& c : cases) {
        CanPtr hello = Request(NLX_MESSID_CAN_BOOT_HELLO, {NLX_Variant(1u)});
        ASSERT_EQ(hello->GenerateRawSendBuffer(), NLX_STATUS_OK);
        EXPECT_EQ(Answer(*hello, CanFrame("01 08 04 01 00 02 1F 30 03 01 FA 09 00 " + c.data)),
                  c.status)
            << c.data;
        EXPECT_EQ(hello->GetStatus(), c.status) << c.data;
        if (c.status != NLX_STATUS_OK)
            continue;
        ASSERT_EQ(hello->GetResponseValueCount(), 1u);
        uint32_t value = 99;
        NLX_Variant v;
        hello->GetResponseValue(0, v);
        v.GetInteger(value);
        EXPECT_EQ(value, c.value) << c.data;
    }
    EXPECT_TRUE(log.Contains(L"KvxCan - Error returned by boot loader: 5"));
    EXPECT_FALSE(log.Contains(L"KvxCan - Error returned by boot loader: 0"));
}

TEST_F(MessageKvxCanTest, TheFinderSkipsToAHeaderWithAPossibleLength) {
    struct Case {
        std::string bytes;
        uint32_t count;  // held from the header on
        uint32_t missing;
        uint32_t frameLength;
    };
    const Case cases[] = {
        // Two stray bytes and a header's first three.
        {"01 02 3C 4B 56", 3, 4, 7},
        // Six bytes: the length field is not whole yet.
        {"3C 4B 56 58 3E 00", 6, 2, 8},
        {"01 02 03", 0, 7, 7},
        {"3C 4B 56 58 3E 00 08 01 02", 9, 0, 8},
        {"3C 4B 56 58 3E 00 0C 01", 8, 4, 12},
        // Lengths no frame has (6, 0 and 4,097): no header there.
        {"3C 4B 56 58 3E 00 06 3C 4B 56 58 3E 00 07 00", 8, 0, 7},
        {"3C 4B 56 58 3E 00 00 3C 4B", 2, 5, 7},
        {"3C 4B 56 58 3E 10 01 3C 4B 56 58 3E 00 09", 7, 2, 9},
    };
    NLX_MessageKvxCan finder;
    for (const Case& c : cases) {
        const std::string bytes = Bytes(c.bytes);
        uint32_t count = static_cast<uint32_t>(bytes.size());
        uint32_t missing = 0;
        uint32_t frameLength = 0;
        EXPECT_EQ(finder.CalculateMinBytesToReadForResponse(
                      reinterpret_cast<const uint8_t*>(bytes.data()), count, missing, frameLength),
                  NLX_STATUS_OK);
        EXPECT_EQ(count, c.count) << c.bytes;
        EXPECT_EQ(missing, c.missing) << c.bytes;
        EXPECT_EQ(frameLength, c.frameLength) << c.bytes;
    }
    // The device side drops the bytes before the header from the buffer.
    std::string bytes = Bytes("01 02 3C 4B 56 58 3E 00 07");
    uint32_t count = static_cast<uint32_t>(bytes.size());
    uint32_t missing = 9;
    uint32_t frameLength = 0;
    EXPECT_EQ(finder.CalculateMinBytesToReadForNextMessage(reinterpret_cast<uint8_t*>(bytes.data()),
                                                           count, missing, frameLength),
              NLX_STATUS_OK);
    EXPECT_EQ(count, 7u);
    EXPECT_EQ(missing, 0u);
    EXPECT_EQ(Hex(reinterpret_cast<const uint8_t*>(bytes.data()), 7), "3C 4B 56 58 3E 00 07");
}

TEST_F(MessageKvxCanTest, RepliesLoseTheirLengthBeforeTheyAreParsed) {
    // A Get answer of the motor board: model 17.
    const std::string frame = CanFrame("01 08 04 80 02 00 00 30 01 01 01 01 11");
    NLX_MessageKvxCan reply;
    reply.SetDevice(&camera);
    reply.SetRawBuffer(frame.data(), static_cast<uint32_t>(frame.size()));
    ASSERT_EQ(reply.ValidateRawReadBuffer(), NLX_STATUS_OK);
    ASSERT_EQ(reply.ParseRawReadBufferForAResponse(), NLX_STATUS_OK);
    EXPECT_EQ(reply.GetSequenceNumber(), 48u);
    EXPECT_EQ(reply.GetBusMessageId(), NLX_KVX_CAN_MOTOR_BOARD);
    int32_t model = 0;
    ASSERT_EQ(reply.GetResponseInt(0, model), NLX_STATUS_OK);
    EXPECT_EQ(model, 17);

    log.ExpectErrors();
    const std::string shortFrame = Bytes("3C 4B 56 58 3E 00");
    NLX_MessageKvxCan cut;
    cut.SetRawBuffer(shortFrame.data(), static_cast<uint32_t>(shortFrame.size()));
    EXPECT_EQ(cut.ValidateRawReadBuffer(), NLX_STATUS_COM_MESSAGE_BAD);
    EXPECT_EQ(cut.ParseRawReadBufferForAResponse(), NLX_STATUS_COM_MESSAGE_BAD);
}

}  // namespace
