// Replies: the frame finders, the envelope check with its tolerated Pelco D
// checksums, the contents of each reply kind and the message's pool.

#include <gtest/gtest.h>

#include "protocols-cohu-pelco-ntcip/PelcoDSupport.h"
#include "support/LogCapture.h"

namespace {

using nlx_test::Bytes;
using nlx_test::PelcoDevice;

// Replies are tested in the order a receiver handles them: the finder uses the request as sent to
// decide how many bytes belong to the answer and drops garbage before it, then parsing checks the
// frame and turns its data into values and trace text. The meaning of a reply depends on the
// message id that asked, so messages are created for an id even when only a reply is parsed. The
// checksum of the last request lives in the device's link parameters and enters the check of
// general, query and camera data replies; tests of those set it first.
constexpr int32_t D = NLX_PROTOCOL_PELCO_D;
constexpr int32_t P = NLX_PROTOCOL_PELCO_P;

// Messages come from a pool and go back through Release, so the owning pointer must not use
// delete.
struct Releaser {
    void operator()(NLX_Message* m) const { m->Release(); }
};
using Owned = std::unique_ptr<NLX_MessagePelcoD, Releaser>;

Owned Make(NLX_MessageDevice& device, int32_t id, const std::vector<uint32_t>& args = {}) {
    return Owned(nlx_test::MakePelco(device, id, args));
}

// A request as sent, for the reply finder.
Owned Sent(NLX_MessageDevice& device, int32_t id, const std::vector<uint32_t>& args = {}) {
    Owned request = Make(device, id, args);
    // The finder works from the request's raw bytes, so they must have been generated before a
    // reply length can be asked for.
    EXPECT_EQ(request->GenerateRawSendBuffer(), NLX_STATUS_OK);
    return request;
}

struct Found {
    NLX_Status status;
    uint32_t count;
    uint32_t missing;
    uint32_t length;
};

// Takes the bytes by value, because the finder may change the buffer when it throws garbage away.
// The count goes in as the bytes received and comes back as the bytes kept.
Found Find(NLX_MessagePelcoD& request, Bytes bytes) {
    Found f{};
    f.count = static_cast<uint32_t>(bytes.size());
    f.status =
        request.CalculateMinBytesToReadForResponse(bytes.data(), f.count, f.missing, f.length);
    return f;
}

// The Pelco P extended reply: A0, address - 1, 00, code, data, AF, XOR.
Bytes PelcoPReply(std::initializer_list<uint8_t> body) {
    Bytes frame(body);
    frame.push_back(NLX_PELCO_P_ETX);
    uint8_t x = 0;
    // Covers the whole frame including the start and end bytes. For A0 00 00 59 23 28 AF the
    // result is 5D.
    for (uint8_t b : frame) x ^= b;
    frame.push_back(x);
    return frame;
}

class PelcoDReplyTest : public nlx_test::LogTest {};

}  // namespace

TEST_F(PelcoDReplyTest, ReplyLengthsFollowTheRequest) {
    struct LengthCase {
        int32_t protocol;
        int32_t id;
        std::vector<uint32_t> args;
        uint32_t length;
    };
    // The Pelco P rows are one byte longer than their Pelco D partners because of the end byte
    // before the checksum. A model query takes 1 sync + 1 address + 15 text + 1 checksum = 18, and
    // camera data takes 17 data bytes instead of 15, giving 20.
    const LengthCase cases[] = {
        {D, 224, {}, 7},  // configuration byte query: 0x45 with data 0x45
        {P, 224, {}, 8},
        {D, 0x4004, {0x45, 0}, 18},  // model query
        {P, 0x4004, {0x45, 0}, 19},
        {D, 0x4005, {}, 20},
        {P, 0x4005, {}, 21},
        {D, 37, {}, 7},
        {D, 36, {100}, 4},            // a standard command
        {P, 36, {100}, 5},            //
        {D, 0x4004, {0x0151, 0}, 4},  // command 1 not 0: a general response
        {D, 0x4004, {0x0097, 0}, 4},  // an odd command without a table row
    };
    for (const LengthCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " protocol " << c.protocol);
        PelcoDevice device(c.protocol);
        Owned request = Sent(device, c.id, c.args);
        // With nothing received yet, the missing count must equal the full length.
        const Found f = Find(*request, {});
        EXPECT_EQ(f.status, NLX_STATUS_OK);
        EXPECT_EQ(f.length, c.length);
        EXPECT_EQ(f.missing, c.length);
    }
}

TEST_F(PelcoDReplyTest, GarbageBeforeTheReplyIsThrownAway) {
    PelcoDevice device;
    Owned panGet = Sent(device, 37);
    // A sync byte not followed by 00 59 is skipped; the reply's is kept.
    Found f = Find(*panGet, {0x12, 0xFF, 0x01, 0x44, 0x00, 0x00, 0xFF, 0x01, 0x00, 0x59, 0x23});
    EXPECT_EQ(f.count, 5u);
    EXPECT_EQ(f.missing, 2u);
    EXPECT_TRUE(log.Contains(L"Throwing away buffer of 6 bytes"));
    // Fewer than 5 bytes from a sync byte: kept until more arrive.
    f = Find(*panGet, {0x00, 0xFF, 0x01, 0x00});
    EXPECT_EQ(f.count, 3u);
    EXPECT_EQ(f.missing, 4u);
    // A request of an unexpected length is an internal error, raw frames aside.
    log.ExpectErrors();
    Owned odd = Make(device, 37);
    const uint8_t six[6] = {0xFF, 1, 2, 3, 4, 5};
    odd->SetRawBuffer(six, 6);
    EXPECT_EQ(Find(*odd, {}).status, NLX_STATUS_INTERNAL_ERROR);
    EXPECT_TRUE(log.Contains(L"Message Length of 6 not supported"));
    Owned raw = Make(device, NLX_MESSID_PELCO_D_RAW_FRAME);
    // The same six bytes under the raw-frame id are accepted, and a general reply of four bytes is
    // expected.
    raw->SetRawBuffer(six, 6);
    f = Find(*raw, {});
    EXPECT_EQ(f.status, NLX_STATUS_OK);
    EXPECT_EQ(f.length, 4u);
}

TEST_F(PelcoDReplyTest, RequestFramesInPassThrough) {
    PelcoDevice device;
    Owned request = Make(device, NLX_MESSID_PELCO_D_RAW_FRAME);
    Bytes buffer = {0x81, 0x01, 0xFF};
    // The count goes in and out; the 9 is a marker that shows whether the call really wrote the
    // missing count.
    uint32_t count = 3, missing = 9, length = 0;
    ASSERT_EQ(request->CalculateMinBytesToReadForNextMessage(buffer.data(), count, missing, length),
              NLX_STATUS_OK);
    EXPECT_EQ(length, 7u);  // no pass-through: 0x81 is no frame start
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(missing, 6u);
    device.passThrough = true;
    device.cameraLinkProtocol = 9;
    // With pass-through on, 0x81 does start a frame for this camera link protocol. Only the 33 is
    // dropped, and 81 01 FF is a complete frame of three bytes, so nothing is missing.
    buffer = {0x33, 0x81, 0x01, 0xFF};
    count = 4;
    ASSERT_EQ(request->CalculateMinBytesToReadForNextMessage(buffer.data(), count, missing, length),
              NLX_STATUS_OK);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(length, 3u);
    EXPECT_EQ(missing, 0u);
}

TEST_F(PelcoDReplyTest, GeneralRepliesAndTheToleratedChecksums) {
    log.ExpectErrors();
    PelcoDevice device;
    device.params.SetLastRequestChecksum(0x154);  // only the low byte counts
    struct GeneralCase {
        Bytes frame;
        NLX_Status status;
        bool tolerated;
    };
    // The correct checksum is 54 plus the alarm byte 00. Two others are accepted with a log entry:
    // address plus alarm, 01 + 00 = 01, and the correct sum plus the address, 54 + 01 = 55. 57
    // fits none of them.
    const GeneralCase cases[] = {
        {{0xFF, 0x01, 0x00, 0x54}, NLX_STATUS_OK, false},
        {{0xFF, 0x01, 0x00, 0x01}, NLX_STATUS_OK, true},  // address + alarm
        {{0xFF, 0x01, 0x00, 0x55}, NLX_STATUS_OK, true},  // ours + address
        {{0xFF, 0x01, 0x00, 0x57}, NLX_STATUS_COM_MESSAGE_BAD, false},
        {{0xFE, 0x01, 0x00, 0x54}, NLX_STATUS_COM_MESSAGE_BAD, false},
        {{0xFF, 0x01, 0x54}, NLX_STATUS_COM_MESSAGE_BAD, false},
        {{0xA0, 0x00, 0x00, 0xAF, 0x0F}, NLX_STATUS_COM_MESSAGE_BAD, false},  // Pelco P in D mode
    };
    for (const GeneralCase& c : cases) {
        SCOPED_TRACE(c.frame.size());
        // Cleared per row, because the check for the tolerance message must not see one from an
        // earlier row.
        log.Clear();
        Owned reply = Make(device, 37);
        EXPECT_EQ(nlx_test::ParseReply(*reply, c.frame), c.status);
        EXPECT_EQ(log.Contains(L"Quillarbor calculated the Checksum wrong"), c.tolerated);
        if (c.status == NLX_STATUS_OK) {
            EXPECT_EQ(nlx_test::Values(*reply), std::vector<uint32_t>{0});
            EXPECT_EQ(reply->GetTraceText(), L"<PelcoD><OK>");
        }
    }
    log.Clear();
    Owned wrong = Make(device, 37);
    EXPECT_EQ(nlx_test::ParseReply(*wrong, {0xFF, 0x01, 0x00, 0x57}), NLX_STATUS_COM_MESSAGE_BAD);
    EXPECT_TRUE(log.Contains(L"PelcoD - Mismatched checksum: theirs/ours 0x57/0x54"));

    // An alarm, and the address that answered kept for the caller.
    Owned alarm = Make(device, 37);
    // 54 + alarm 1A = 6E. A raised alarm is not a failed reply: the status stays OK and the alarm
    // shows in the trace.
    ASSERT_EQ(nlx_test::ParseReply(*alarm, {0xFF, 0x07, 0x1A, 0x6E}), NLX_STATUS_OK);
    EXPECT_EQ(alarm->GetTraceText(), L"<PelcoD><Alarm=1A>");
    EXPECT_EQ(alarm->GetAddress().GetDeviceAddress(), 7);
}

TEST_F(PelcoDReplyTest, ExtendedReplies) {
    log.ExpectErrors();
    PelcoDevice device;
    struct ExtendedCase {
        int32_t id;
        uint8_t code;
        uint16_t data;
        std::vector<uint32_t> values;
        std::wstring trace;
    };
    const ExtendedCase cases[] = {
        {37, 0x59, 9000, {9000}, L"<QueryPanResponse=9000>"},
        {49, 0x5B, 100, {100}, L"<QueryTiltResponse=100>"},
        {71, 0x63, 1250, {1250}, L"<QueryZoomMagResponse=1250>"},
        {71, 0x5D, 0, {100}, L"<QueryZoomPosResponse=0><1x>"},
        {71, 0x5D, 65535, {3000}, L"<QueryZoomPosResponse=65535><30x>"},
        {224, 0x47, 0x0002, {11}, L"<QueryConfigurationByte><Protocol=PelcoP>"},
        {0x4004, 0x47, 0x0002, {2}, L"<QueryConfigurationByte><Protocol=PelcoP>"},
        {224, 0x47, 0x0004, {6}, L"<QueryConfigurationByte><Protocol=Cohu>"},
        {180, 0xB1, 0x0001, {7}, L"<WhiteBalanceModeGet><Mode=Auto>"},
        {180, 0xB1, 0x000C, {0}, L"<WhiteBalanceModeGet>"},
        {249, 0xB3, 0x1020, {0x10, 0x20}, L"<WhiteBalanceGainGet><RedGain=16><BlueGain=32>"},
        {241, 0x83, 0x0002, {1}, L"<VideoOutputFormatGet><Format=720p/60>"},
        {241, 0x83, 0x0016, {255}, L"<VideoOutputFormatGet><Format=?\?\?>"},
        {282, 0xAD, 0x2CAC, {3, 11, 5}, L"<OverlayStatus><Horz=11><Vert=5><Reticle=3>"},
        {0x4004, 0x97, 0x0102, {0x0102}, L"<Response_0x97=258>"},
    };
    for (const ExtendedCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " code " << int(c.code));
        Owned reply = Make(device, c.id);
        // The data word goes out high byte first: 9000 is 0x2328, sent as 23 28.
        const Bytes frame = nlx_test::WithSum(
            {0xFF, 0x01, 0x00, c.code, uint8_t(c.data >> 8), uint8_t(c.data & 0xFF)});
        ASSERT_EQ(nlx_test::ParseReply(*reply, frame), NLX_STATUS_OK);
        EXPECT_EQ(nlx_test::Values(*reply), c.values);
        EXPECT_EQ(reply->GetTraceText(), L"<PelcoD>" + c.trace);
    }
    EXPECT_TRUE(log.Contains(L"PelcoD - Limiting zoom to minimum of 2185"));
    EXPECT_TRUE(log.Contains(L"PelcoD - Unknown white balance mode 12"));
    EXPECT_TRUE(log.Contains(L"Pelco-D - Unknown video format 22"));

    // Mended: no magnification from a zoom range not known yet.
    device.zoomMax = 0;
    // With a 30x range, 0x1000 would be about 1.9x. With a maximum of 0 there is nothing to scale
    // by, so the reply is refused rather than answered with a made-up magnification.
    Owned zoom = Make(device, 71);
    EXPECT_EQ(nlx_test::ParseReply(*zoom, nlx_test::WithSum({0xFF, 0x01, 0x00, 0x5D, 0x10, 0x00})),
              NLX_STATUS_INVALID_CALL);
}

TEST_F(PelcoDReplyTest, PelcoPRepliesAndTheirChecksums) {
    log.ExpectErrors();
    PelcoDevice device(P);
    Owned pan = Make(device, 37);
    ASSERT_EQ(nlx_test::ParseReply(*pan, PelcoPReply({0xA0, 0x00, 0x00, 0x59, 0x23, 0x28})),
              NLX_STATUS_OK);
    EXPECT_EQ(nlx_test::Values(*pan), std::vector<uint32_t>{9000});
    // The address byte 00 is reported as 1, since Pelco P sends the address minus 1.
    EXPECT_EQ(pan->GetAddress().GetDeviceAddress(), 1);
    // A Pelco D extended frame in Pelco P mode passes its XOR, then fails.
    Owned d = Make(device, 37);
    Bytes frame = {0xA0, 0x00, 0x00, 0x59, 0x23, 0x28};
    // This XOR leaves out the leading A0: 59^23^28 = 52. The frame also lacks the end byte AF, so
    // it has seven bytes where a Pelco P extended reply has eight.
    frame.push_back(0x00 ^ 0x00 ^ 0x59 ^ 0x23 ^ 0x28);
    EXPECT_EQ(nlx_test::ParseReply(*d, frame), NLX_STATUS_COM_MESSAGE_BAD);
    EXPECT_FALSE(log.Contains(L"Mismatched checksum"));

    // The camera data block: an arithmetic sum from byte 0, seeded.
    device.params.SetLastRequestChecksum(0x30);
    Bytes data = {0xA0, 0x00};
    for (int i = 0; i < 17; ++i) data.push_back(0);
    // Index 2 skips the start and address bytes, so this is byte 4 of the 17-byte data block.
    data[2 + 4] = 1;  // exposure mode Auto
    data.push_back(NLX_PELCO_P_ETX);
    uint32_t sum = 0x30;
    // Unlike the other Pelco P replies this one is added and not XORed, and the end byte counts
    // too: 30 + A0 + 01 + AF = 180, of which the low byte 80 is sent.
    for (uint8_t b : data) sum += b;
    data.push_back(static_cast<uint8_t>(sum));
    Owned block = Make(device, NLX_MESSID_PELCO_CAMERA_DATA_GET);
    ASSERT_EQ(nlx_test::ParseReply(*block, data), NLX_STATUS_OK);
    EXPECT_EQ(block->GetResponseValueCount(), NLX_PELCO_CAMERA_DATA_VALUES);
}

TEST_F(PelcoDReplyTest, QueryTextAndTheQueryChecksumVariant) {
    PelcoDevice device;
    device.params.SetLastRequestChecksum(0x8B);
    const std::string text = "QZ720P-H.2643:0";  // 15 characters, no 0 byte
    Bytes frame = {0xFF, 0x01};
    frame.insert(frame.end(), text.begin(), text.end());
    Owned query = Make(device, 0x4004);
    // The second argument seeds the sum with the last request's checksum, so the last byte is 8B
    // plus the address and the text bytes.
    ASSERT_EQ(nlx_test::ParseReply(*query, nlx_test::WithSum(frame, 0x8B)), NLX_STATUS_OK);
    std::wstring model;
    ASSERT_EQ(query->GetResponseString(0, model), NLX_STATUS_OK);
    EXPECT_EQ(model, L"QZ720P-H.2643:0");
    EXPECT_EQ(query->GetTraceText(), L"<PelcoD><QueryResponse><Adr=1><Model=QZ720P-H.2643:0>");
    // The sum of the text bytes alone is tolerated.
    uint32_t textSum = 0;
    for (char c : text) textSum += static_cast<uint8_t>(c);
    Bytes plain = frame;
    plain.push_back(static_cast<uint8_t>(textSum));
    Owned tolerated = Make(device, 0x4004);
    EXPECT_EQ(nlx_test::ParseReply(*tolerated, plain), NLX_STATUS_OK);
    EXPECT_TRUE(log.Contains(L"Quillarbor calculated the Checksum wrong"));
}

TEST_F(PelcoDReplyTest, OverlayGetsKeepTheValueTheyAsked) {
    PelcoDevice device;
    const struct {
        int32_t id;
        uint32_t value;
    } gets[] = {{282, 11}, {283, 5}, {284, 3}};
    for (const auto& get : gets) {
        SCOPED_TRACE(get.id);
        Owned request = Make(device, get.id);
        // A plain pointer, because the request takes the reply over as its child below and
        // releases it with itself.
        NLX_MessagePelcoD* reply = nlx_test::MakePelco(device, get.id);
        ASSERT_EQ(nlx_test::ParseReply(*reply, nlx_test::WithSum({0xFF, 1, 0, 0xAD, 0x2C, 0xAC})),
                  NLX_STATUS_OK);
        ASSERT_EQ(request->AddChild(reply), NLX_STATUS_OK);
        // One overlay reply carries all three values. This step looks at the parent request's id
        // and cuts the values down to the one asked for: 282 horizontal, 283 vertical, 284
        // reticle. It must run after AddChild, since it needs the parent.
        EXPECT_EQ(reply->CheckResponseMatchesRequest(), NLX_STATUS_OK);
        EXPECT_EQ(nlx_test::Values(*reply), std::vector<uint32_t>{get.value});
    }
    log.ExpectErrors();
    // Without a parent there is no request to compare with, which is reported as an error and not
    // passed over.
    Owned orphan = Make(device, 283);
    EXPECT_EQ(orphan->CheckResponseMatchesRequest(), NLX_STATUS_UNEXPECTED_NULL_POINTER);
}

TEST_F(PelcoDReplyTest, ExtraReplyTimes) {
    log.ExpectErrors();
    PelcoDevice device;
    // For 0x4004 the extra time depends on the command word in the first argument: 0x15 gets 2000
    // ms, while 0x16 or no argument gets none.
    const struct {
        int32_t id;
        std::vector<uint32_t> args;
        uint32_t ms;
    } times[] = {{36, {}, 4000},      {48, {}, 4000},   {128, {}, 4000},    {37, {}, 500},
                 {66, {}, 10000},     {129, {}, 10000}, {0x4005, {}, 1000}, {0x4004, {0x15}, 2000},
                 {0x4004, {0x16}, 0}, {0x4004, {}, 0},  {49, {}, 0}};
    for (const auto& t : times) {
        SCOPED_TRACE(t.id);
        EXPECT_EQ(Make(device, t.id, t.args)->GetExtraResponseTimeout(), t.ms);
    }
}

TEST_F(PelcoDReplyTest, PoolAndVariants) {
    NLX_Message* p = nullptr;
    ASSERT_EQ(NLX_MessagePelcoD::Create(NLX_MESSID_PELCO_P_RAW_FRAME, p), NLX_STATUS_OK);
    auto* pelco = static_cast<NLX_MessagePelcoD*>(p);
    EXPECT_TRUE(pelco->IsPelcoP());
    EXPECT_EQ(pelco->GetSyncByte(), NLX_PELCO_P_STX);
    EXPECT_EQ(pelco->GetTraceText(), L"<PelcoD>");
    // Soils the trace on purpose. Together with the Pelco P variant it is state that must be gone
    // when the object is handed out again.
    pelco->TraceText() << L"<More>";
    const NLX_ObjectPoolCounters before = NLX_MessagePelcoD::Pool().GetCounters();
    pelco->Release();
    const NLX_ObjectPoolCounters after = NLX_MessagePelcoD::Pool().GetCounters();
    // Compared as a difference, because the pool is shared by the whole process and other tests
    // have already moved its counters.
    EXPECT_EQ(after.returned, before.returned + 1);
    NLX_Message* again = nullptr;
    ASSERT_EQ(NLX_MessagePelcoD::Create(37, again), NLX_STATUS_OK);
    // The pool hands out the object returned last. Only because it is the same object do the two
    // checks below prove that reuse resets the variant and the trace.
    EXPECT_EQ(again, p);  // the one just returned
    EXPECT_FALSE(static_cast<NLX_MessagePelcoD*>(again)->IsPelcoP());
    EXPECT_EQ(again->GetTraceText(), L"<PelcoD>");
    again->Release();

    // The factory's slot is filled by the start-up list.
    PelcoDevice device(P);
    // An ordinary id and a raw-frame id must both lead to this class. The cast gives both list
    // elements the same type, which the braced list needs for its type to be deduced.
    for (int32_t id : {37, int32_t{NLX_MESSID_PELCO_D_RAW_FRAME}}) {
        NLX_Message* made = nullptr;
        ASSERT_EQ(NLX_CreateMessage(&device, P, id, made), NLX_STATUS_OK);
        EXPECT_NE(dynamic_cast<NLX_MessagePelcoD*>(made), nullptr);
        made->Release();
    }
}
