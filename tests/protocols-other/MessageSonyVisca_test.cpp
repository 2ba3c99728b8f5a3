/*
 * These tests check the bytes that VISCA requests generate and the values, errors and traces that
 * replies parse into. Requests and replies are built against one camera with device address 1,
 * hence the header 81 on what is sent and 90 on what comes back. A reply carries no identifier of
 * its own, so the tests give it that of its request, and this selects the decoding. Further tests
 * cover framing, the count of outstanding responses, reuse through the pool and creation through
 * the factory.
 */
#include "protocols-other/MessageSonyVisca.h"

#include <gtest/gtest.h>

#include <vector>

#include "camera/CameraModels.h"
#include "comms/MessageFactory.h"
#include "core/Format.h"
#include "support/LogCapture.h"

namespace {

std::string Hex(const uint8_t* bytes, uint32_t n) {
    std::string text;
    // The separator goes before every byte but the first, so there is no trailing space to upset
    // the comparisons.
    for (uint32_t i = 0; i < n; ++i) text += NLX_Format("%s%02X", i ? " " : "", bytes[i]);
    return text;
}

class SonyViscaTest : public nlx_test::LogTest {
  protected:
    SonyViscaTest() {
        NLX_Address address;
        address.ParseQuiet(L"ttyS0");
        // This address forms the headers: 0x80 + 1 gives 81 in a request, and a reply from the
        // same camera starts with 0x80 + (1 << 4) = 90.
        address.SetDeviceAddress(1);
        camera.GetLinkParams()->SetAddress(address);
    }
    // A request of the camera, generated.
    std::unique_ptr<NLX_MessageSonyVisca> Request(int32_t id, std::vector<uint32_t> args,
                                                  NLX_Status& status) {
        auto m = std::make_unique<NLX_MessageSonyVisca>();
        m->SetDevice(&camera);
        m->SetMessageId(id);
        for (uint32_t a : args) m->AppendRequestArgUInt(a);
        // The status goes back through the reference and is not checked here, so the same helper
        // serves the tests that expect a refusal.
        status = m->GenerateRawSendBuffer();
        return m;
    }
    std::string Bytes(int32_t id, std::vector<uint32_t> args = {}) {
        NLX_Status status = NLX_STATUS_OK;
        auto m = Request(id, std::move(args), status);
        // An ASSERT cannot be used in a function that returns a value, so a failure is recorded
        // and the bytes are compared all the same.
        EXPECT_EQ(status, NLX_STATUS_OK) << id;
        return Hex(m->GetRawBuffer(), m->GetRawLength());
    }
    // A reply to a request of the identifier, parsed.
    std::unique_ptr<NLX_MessageSonyVisca> Reply(int32_t id, std::vector<uint8_t> bytes,
                                                NLX_Status& status) {
        auto m = std::make_unique<NLX_MessageSonyVisca>();
        m->SetDevice(&camera);
        // The identifier has to be set before parsing, because it decides how the payload is read.
        m->SetMessageId(id);
        m->SetRawBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()));
        status = m->ParseRawReadBufferForAResponse();
        return m;
    }
    int32_t Value(int32_t id, std::vector<uint8_t> bytes) {
        NLX_Status status = NLX_STATUS_OK;
        auto m = Reply(id, std::move(bytes), status);
        EXPECT_EQ(status, NLX_STATUS_OK) << id;
        // Stays in place when the reply holds no value, which keeps that case apart from a decoded
        // 0 or -1.
        int32_t v = -999;
        if (m->GetResponseValueCount() > 0)
            m->GetResponseInt(0, v);
        return v;
    }

    // The messages keep working with this camera by pointer. The fixture outlives the test body,
    // so it is still there when they are destroyed.
    NLX_CameraSony camera;
};

TEST_F(SonyViscaTest, RequestsAsTheTableSaysThem) {
    // Register values travel as one nibble per byte: 0xAB becomes 0A 0B and 0x1234 becomes 01 02
    // 03 04. The values for 72 fit 256 - 25600 / value: 200 gives 256 - 128 = 0x80, sent as 08 00,
    // and 25600 gives 0xFF. Just outside the range, 99 and 25601 both fall back to 00 00. The raw
    // message puts its arguments between the header and the closing FF unchanged.
    const struct {
        int32_t id;
        std::vector<uint32_t> args;
        const char* bytes;
    } cases[] = {
        {71, {}, "81 09 04 47 FF"},
        {73, {}, "81 09 04 24 52 FF"},
        {72, {100}, "81 01 04 24 52 00 00 FF"},
        {72, {200}, "81 01 04 24 52 08 00 FF"},
        {72, {25600}, "81 01 04 24 52 0F 0F FF"},
        {72, {99}, "81 01 04 24 52 00 00 FF"},
        {72, {25601}, "81 01 04 24 52 00 00 FF"},
        {83, {1}, "81 01 04 39 00 FF"},
        {83, {0}, "81 01 04 39 03 FF"},
        {99, {7}, "81 01 04 38 02 FF"},
        {177, {2}, "81 01 04 62 02 FF"},
        {179, {12}, "81 01 04 35 02 FF"},
        {200, {3}, "81 01 04 34 00 FF"},
        {204, {120}, "81 01 04 4A 00 00 00 09 FF"},
        {252, {4}, "81 01 04 39 0D FF"},
        {264, {1}, "81 01 04 37 02 00 FF"},
        {290, {3}, "81 01 04 0E 03 FF"},
        {241, {}, "81 09 04 24 72 FF"},
        {NLX_MSG_VISCA_VERSION_INQUIRY, {}, "81 09 00 02 FF"},
        {NLX_MSG_VISCA_ADDRESS_SET, {1}, "81 30 01 FF"},
        {NLX_MSG_VISCA_REGISTER_SET, {0x52, 0xAB}, "81 01 04 24 52 0A 0B FF"},
        {NLX_MSG_VISCA_CAMERA_COMMAND16, {0x47, 0x1234}, "81 01 04 47 01 02 03 04 FF"},
        {NLX_MSG_VISCA_RAW, {0x01, 0x04, 0x07, 0x00}, "81 01 04 07 00 FF"},
    };
    for (const auto& c : cases) EXPECT_EQ(Bytes(c.id, c.args), c.bytes) << c.id;

    NLX_Status status = NLX_STATUS_OK;
    // The set command waits for an ACK and a completion, while the inquiry and the raw message
    // wait for a single reply.
    EXPECT_EQ(Request(204, {120}, status)->GetResponsesExpected(), 2);
    EXPECT_EQ(Request(71, {}, status)->GetResponsesExpected(), 1);
    EXPECT_EQ(Request(NLX_MSG_VISCA_RAW, {1}, status)->GetResponsesExpected(), 1);
    // The argument 120 is traced as 1/125. The argument 125 itself is refused, as a later test
    // shows.
    EXPECT_EQ(Request(204, {120}, status)->GetTraceText(), L"<ShutterSpeedSet=1/125>");
    // Listening sends nothing.
    auto listen = Request(NLX_MSG_VISCA_LISTEN, {}, status);
    EXPECT_EQ(status, NLX_STATUS_OK);
    // Success with an empty buffer, so a caller has to look at the length as well as the status.
    EXPECT_EQ(listen->GetRawLength(), 0u);
}

TEST_F(SonyViscaTest, TheBroadcastFlagGivesHeader88) {
    NLX_Address address = camera.GetLinkParams()->GetAddress();
    address.SetIpBroadcast(true);
    // The flag was set on a local copy, so the address has to be handed back before it can affect
    // a request.
    camera.GetLinkParams()->SetAddress(address);
    // The device address is still 1, yet the flag wins and the header is 88 where the table above
    // has 81.
    EXPECT_EQ(Bytes(NLX_MSG_VISCA_ADDRESS_SET, {1}), "88 30 01 FF");
}

TEST_F(SonyViscaTest, ValuesNoRuleAcceptsAreRefused) {
    log.ExpectErrors();
    const struct {
        int32_t id;
        uint32_t arg;
        NLX_Status status;
        // The text differs in each row, so a line logged for an earlier case cannot satisfy a
        // later one.
        const wchar_t* line;
    } cases[] = {
        {204, 125, NLX_STATUS_COM_MESSAGE_BAD, L"SonyVisca - Unsupported shutter speed 1/125"},
        {252, 9, NLX_STATUS_COM_MESSAGE_BAD, L"SonyVisca - Unsupported exposure mode 9"},
        {179, 2, NLX_STATUS_COM_MESSAGE_BAD, L"SonyVisca - Unsupported white balance mode 2"},
        {177, 0, NLX_STATUS_COM_MESSAGE_BAD, L"SonyVisca - Unhandled video live/freeze mode 0"},
        {290, 5, NLX_STATUS_COM_MESSAGE_BAD,
         L"SonyVisca - Unknown exposure compensation command 5"},
        {NLX_MSG_VISCA_ADDRESS_SET, 8, NLX_STATUS_COM_MESSAGE_BAD,
         L"Visca - Can't set invalid address 0x00000008"},
        {291, 0, NLX_STATUS_NOT_IMPLEMENTED, L"Visca - Message 291 (0x123) not recognized"},
        {292, 0, NLX_STATUS_NOT_IMPLEMENTED, L"Visca - Message 292 (0x124) not recognized"},
    };
    for (const auto& c : cases) {
        NLX_Status status = NLX_STATUS_OK;
        Request(c.id, {c.arg}, status);
        // A known identifier with a value outside its table gives the bad message status, whereas
        // an identifier without any rule gives not implemented.
        EXPECT_EQ(status, c.status) << c.id;
        EXPECT_TRUE(log.Contains(c.line)) << nlx_test::Narrow(c.line);
    }
}

TEST_F(SonyViscaTest, CompletionsDecodeByTheRequestsIdentifier) {
    EXPECT_EQ(Value(73, {0x90, 0x50, 0x00, 0x00, 0xFF}), 100);
    EXPECT_EQ(Value(73, {0x90, 0x50, 0x08, 0x00, 0xFF}), 200);
    // The two nibbles join to 0xC8 = 200, and 25600 / (256 - 200) is 457, which comes back as 450.
    EXPECT_EQ(Value(73, {0x90, 0x50, 0x0C, 0x08, 0xFF}), 450);  // 200: 457 rounded down
    // This undoes the request for 204, where 120 was sent as index 9.
    EXPECT_EQ(Value(205, {0x90, 0x50, 0x00, 0x00, 0x00, 0x09, 0xFF}), 120);
    // Index 7 has no shutter speed. The parse still succeeds and the value tells the caller,
    // unlike 100 below, which passes an unknown code through.
    EXPECT_EQ(Value(205, {0x90, 0x50, 0x00, 0x00, 0x00, 0x07, 0xFF}), -1);
    EXPECT_EQ(Value(241, {0x90, 0x50, 0x01, 0x05, 0xFF}), 19);
    EXPECT_EQ(Value(174, {0x90, 0x50, 0x03, 0xFF}), 2);
    EXPECT_EQ(Value(100, {0x90, 0x50, 0x09, 0xFF}), 9);  // unknown: unchanged
    EXPECT_EQ(Value(84, {0x90, 0x50, 0x00, 0xFF}), 1);
    EXPECT_EQ(Value(180, {0x90, 0x50, 0x09, 0xFF}), 0);
    EXPECT_EQ(Value(263, {0x90, 0x50, 0x02, 0x05, 0xFF}), 1);
    // An inquiry completed without payload succeeds with no value.
    EXPECT_EQ(Value(71, {0x90, 0x50, 0xFF}), -999);

    NLX_Status status = NLX_STATUS_OK;
    auto version = Reply(NLX_MSG_VISCA_VERSION_INQUIRY,
                         {0x90, 0x50, 0x00, 0x20, 0x04, 0x67, 0x01, 0x23, 0x02, 0xFF}, status);
    ASSERT_EQ(status, NLX_STATUS_OK);
    // The version payload is made of whole bytes, not nibbles: 00 20, 04 67, 01 23 and 02 give the
    // four values, with the model at index 1.
    ASSERT_EQ(version->GetResponseValueCount(), 4u);
    int32_t model = 0;
    version->GetResponseInt(1, model);
    EXPECT_EQ(model, 0x0467);
    EXPECT_NE(version->GetTraceText().find(L"<Vendor=0020><Model=0467><Rev=0123><Skt=2>"),
              std::wstring::npos);
    // The reply's address is the answering camera's.
    EXPECT_EQ(version->GetAddress().GetDeviceAddress(), 1);
}

TEST_F(SonyViscaTest, ErrorsBadEndsAndPushedZoom) {
    log.ExpectErrors();
    NLX_Status status = NLX_STATUS_OK;
    auto error = Reply(71, {0x90, 0x60, 0x02, 0xFF}, status);
    // The reply is well formed, so parsing succeeds. The camera's refusal is kept in the message's
    // own status, and a caller has to check both.
    EXPECT_EQ(status, NLX_STATUS_OK);
    EXPECT_EQ(error->GetStatus(), NLX_STATUS_COM_CAMERA_RETURNED_ERROR);
    EXPECT_TRUE(log.Contains(L"SonyVisca - Received camera error 0x02"));

    // Here the last byte is 00 where FF has to stand, so the parse itself fails.
    Reply(71, {0x90, 0x50, 0x00, 0x00, 0x00, 0x00, 0x00}, status);
    EXPECT_EQ(status, NLX_STATUS_COM_MESSAGE_BAD);
    EXPECT_TRUE(log.Contains(L"Visca - Found invalid response termination byte 0x00"));

    // The second byte is 00 and not 50, which marks a notice the camera sent unasked. It is
    // accepted and traced although the identifier is that of an inquiry.
    auto push =
        Reply(71, {0x90, 0x00, 0x04, 0x69, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF}, status);
    EXPECT_EQ(status, NLX_STATUS_OK);
    EXPECT_NE(push->GetTraceText().find(L"<Zoom="), std::wstring::npos);
}

TEST_F(SonyViscaTest, TheFramerDropsGarbageAndWaitsForTheTerminator) {
    log.ExpectErrors();
    NLX_MessageSonyVisca m;
    uint32_t missing = 0, length = 0;
    std::vector<uint8_t> two = {0x90, 0x50};
    uint32_t count = 2;
    EXPECT_EQ(m.CalculateMinBytesToReadForResponse(two.data(), count, missing, length), 0);
    // The shortest reply has three bytes, such as 90 41 FF, so with two in hand one more is
    // needed.
    EXPECT_EQ(missing, 1u);

    std::vector<uint8_t> open = {0x90, 0x50, 0x01};
    count = 3;
    m.CalculateMinBytesToReadForResponse(open.data(), count, missing, length);
    // Without an FF the end is unknown, so the length is put at one more than the bytes in hand
    // and the reader goes on byte by byte.
    EXPECT_EQ(length, 4u);
    EXPECT_EQ(missing, 1u);

    std::vector<uint8_t> garbage = {0x00, 0x12, 0x90, 0x41, 0xFF, 0x90};
    count = 6;
    m.CalculateMinBytesToReadForResponse(garbage.data(), count, missing, length);
    // The count is changed in place: 6 - 2 = 4 bytes remain. Three of them form the reply 90 41
    // FF, and the last 90 already belongs to the next one.
    EXPECT_EQ(count, 4u);  // the transport drops the two bytes before the header
    EXPECT_EQ(length, 3u);
    EXPECT_EQ(missing, 0u);
    EXPECT_TRUE(log.Contains(L"Throwing away buffer of 2 bytes"));
}

// ACK, ACK, completion: the zoom stays open until the completion.
TEST_F(SonyViscaTest, AZoomCompletesOnlyWithItsCompletion) {
    NLX_Status status = NLX_STATUS_OK;
    auto zoom = Request(66, {100}, status);
    ASSERT_EQ(status, NLX_STATUS_OK);
    EXPECT_EQ(zoom->GetExtraResponseTimeout(), 8000u);
    EXPECT_EQ(zoom->GetResponsesExpected(), 2);
    // Keeps the replies alive while they are children of the zoom message.
    std::vector<std::unique_ptr<NLX_MessageSonyVisca>> replies;
    for (std::vector<uint8_t> bytes :
         {std::vector<uint8_t>{0x90, 0x41, 0xFF}, std::vector<uint8_t>{0x90, 0x41, 0xFF},
          std::vector<uint8_t>{0x90, 0x51, 0xFF}}) {
        replies.push_back(Reply(66, bytes, status));
        ASSERT_EQ(status, NLX_STATUS_OK);
        // The reply must be a child before the check, which takes no argument and so has to find
        // the request through the parent.
        ASSERT_EQ(zoom->AddChild(replies.back().get()), NLX_STATUS_OK);
        ASSERT_EQ(replies.back()->CheckResponseMatchesRequest(), NLX_STATUS_OK);
        // For the count to be 2 after this line, it must stand at 3 for each ACK and at 1 for the
        // completion. So the trace is 2, 3, 2, then 3, 2, then 1, 0.
        zoom->SetResponsesExpected(zoom->GetResponsesExpected() - 1);  // the transport's count
        if (replies.size() < 3) {
            EXPECT_EQ(zoom->GetResponsesExpected(), 2);
        }
    }
    EXPECT_EQ(zoom->GetResponsesExpected(), 0);
    // The replies belong to the vector, so they are detached before it destroys them.
    for (auto& r : replies) zoom->RemoveChild(r.get());
}

TEST_F(SonyViscaTest, ANetworkNoticeIsNoAnswerAndAFailedAddressIsMarked) {
    log.ExpectErrors();
    NLX_Status status = NLX_STATUS_OK;
    auto assign = Request(NLX_MSG_VISCA_ADDRESS_SET, {1}, status);
    // Assigning address 1 should be answered with the next free one, 1 + 1 = 2. This reply says 3,
    // hence the logged mismatch.
    auto reply = Reply(NLX_MSG_VISCA_ADDRESS_SET, {0x88, 0x30, 0x03, 0xFF}, status);
    ASSERT_EQ(status, NLX_STATUS_OK);
    ASSERT_EQ(assign->AddChild(reply.get()), NLX_STATUS_OK);
    EXPECT_EQ(reply->CheckResponseMatchesRequest(), NLX_STATUS_OK);
    // The transport takes one off for this reply, so a count of 2 leaves the request waiting for
    // one more.
    EXPECT_EQ(assign->GetResponsesExpected(), 2);
    EXPECT_TRUE(log.Contains(L"Visca - Failed to set address: 0x02 != 0x03"));
    NLX_Status valueStatus = NLX_STATUS_OK;
    // The check returns OK even so, and the failure can be read only from the status of the value.
    reply->GetResponseValueStatus(0, valueStatus);
    EXPECT_EQ(valueStatus, NLX_STATUS_OPERATION_FAILED);
    assign->RemoveChild(reply.get());
}

TEST_F(SonyViscaTest, ThePoolHandsBackAResetMessage) {
    NLX_Message* first = nullptr;
    ASSERT_EQ(NLX_CreateMessageSonyVisca(71, first), NLX_STATUS_OK);
    first->TraceText() << L"<ZoomGet>";
    first->Release();
    NLX_Message* second = nullptr;
    ASSERT_EQ(NLX_CreateMessageSonyVisca(73, second), NLX_STATUS_OK);
    // This pool is not drained first. Should it hold other objects, the same pointer comes back
    // only if the latest return is handed out first.
    EXPECT_EQ(second, first);
    EXPECT_EQ(second->GetTraceText(), L"");
    EXPECT_EQ(static_cast<NLX_MessageSonyVisca*>(second)->GetGapTimeout(), 40u);
    second->Release();
}

}  // namespace

namespace {

// The factory's rows of protocol 19 reach this class through the library's
// registration; 291 and 292 are routed here and refused when generated.
TEST(SonyViscaFactoryTest, TheClassIdentifiersOfProtocol19ReachTheClass) {
    nlx_test::LogCapture log;
    NLX_CameraSony camera;
    const int32_t ids[] = {66, 71, 73, 241, 290, 291, NLX_MSG_VISCA_LISTEN, NLX_MSG_VISCA_RAW};
    for (int32_t id : ids) {
        NLX_Message* m = nullptr;
        ASSERT_EQ(NLX_CreateMessage(&camera, 19, id, m), NLX_STATUS_OK) << id;
        // The cast gives null if the factory chose another class. For 291 this proves the routing
        // alone, since the refusal comes when the request is generated.
        EXPECT_NE(dynamic_cast<NLX_MessageSonyVisca*>(m), nullptr) << id;
        m->Release();
    }
}

}  // namespace
