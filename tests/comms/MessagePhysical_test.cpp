/*
 * Checks how messages turn values into bytes and back, how a message looks after its raw buffer,
 * how it runs over a transport, and how it handles a camera pass-through command. The format tests
 * use Frame, whose array, used count and read position outlive the short-lived cursors working on
 * them. The run tests initialise a message with a device and add it there before RunAsync; it
 * completes on the worker thread, so they wait until the device has recorded the completion.
 */
#include "comms/MessagePhysical.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "../core/SyncTestUtil.h"
#include "comms/MessageFactory.h"
#include "support/FakeDevice.h"
#include "support/LogCapture.h"

namespace {

using nlx_test::Eventually;

// Every cursor is a temporary, so the write count and read position have to live here; what one
// cursor writes is seen by the next.
struct Frame {
    uint8_t bytes[16] = {};
    uint32_t used = 0;
    uint32_t position = 0;
    NLX_MessagePhysicalFormat Cursor(uint32_t capacity = 16) {
        return NLX_MessagePhysicalFormat(bytes, capacity, used, position);
    }
    std::vector<uint8_t> Written() const { return {bytes, bytes + used}; }
};

// Up to 247 the value is its own single byte. Above that a prefix tells how many big-endian bytes
// follow: F9 one, FA two, FB three, FC four, so 256 becomes FA 01 00. The largest 32-bit value is
// the lone byte FF.
TEST(PhysicalFormat, VarUintEncodingTable) {
    const struct {
        uint32_t value;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {0, {0x00}},
        {247, {0xF7}},
        {248, {0xF9, 0xF8}},
        {255, {0xF9, 0xFF}},
        {256, {0xFA, 0x01, 0x00}},
        {65535, {0xFA, 0xFF, 0xFF}},
        {65536, {0xFB, 0x01, 0x00, 0x00}},
        {16777215, {0xFB, 0xFF, 0xFF, 0xFF}},
        {16777216, {0xFC, 0x01, 0x00, 0x00, 0x00}},
        {4294967294u, {0xFC, 0xFF, 0xFF, 0xFF, 0xFE}},
        {4294967295u, {0xFF}},
    };
    for (const auto& c : cases) {
        Frame f;
        ASSERT_EQ(f.Cursor().WriteVarUint(c.value), NLX_STATUS_OK);
        EXPECT_EQ(f.Written(), c.bytes) << c.value;
        // Starts at 1 so that the case for value 0 can't pass on an output that was never written.
        uint32_t back = 1;
        EXPECT_EQ(f.Cursor().ReadVarUint(back), NLX_STATUS_OK);
        EXPECT_EQ(back, c.value);
        EXPECT_EQ(f.position, f.used);
    }
}

// F8, FD and FE start no valid encoding. The status differs from that of a read past the end, and
// the output is cleared from 7 to 0.
TEST(PhysicalFormat, VarUintRejectsReservedFirstBytes) {
    for (uint8_t first : {0xF8, 0xFD, 0xFE}) {
        Frame f;
        f.Cursor().WriteUInt8(first);
        f.Cursor().WriteUInt8(1);
        uint32_t v = 7;
        EXPECT_EQ(f.Cursor().ReadVarUint(v), NLX_STATUS_COM_MESSAGE_BAD) << int(first);
        EXPECT_EQ(v, 0u);
    }
}

TEST(PhysicalFormat, BigEndianAndOverRead) {
    Frame f;
    f.Cursor().WriteUInt16(0x1234);
    f.Cursor().WriteUInt32(0xA1B2C3D4);
    f.Cursor().WriteUInt8(0x80);
    EXPECT_EQ(f.Written(), (std::vector<uint8_t>{0x12, 0x34, 0xA1, 0xB2, 0xC3, 0xD4, 0x80}));
    uint16_t a = 0;
    int32_t b = 0;
    int8_t c = 0;
    EXPECT_EQ(f.Cursor().ReadUInt16(a), NLX_STATUS_OK);
    EXPECT_EQ(f.Cursor().ReadInt32(b), NLX_STATUS_OK);
    EXPECT_EQ(f.Cursor().ReadInt8(c), NLX_STATUS_OK);
    EXPECT_EQ(a, 0x1234);
    EXPECT_EQ(static_cast<uint32_t>(b), 0xA1B2C3D4u);
    EXPECT_EQ(c, -128);

    // one byte left: a 2-byte read fails, marks the frame and a later read fails too
    f.Cursor().WriteUInt8(9);
    uint16_t wide = 5;
    EXPECT_EQ(f.Cursor().ReadUInt16(wide), NLX_STATUS_OPERATION_FAILED);
    EXPECT_EQ(wide, 0);
    // Used is 8 and the position was 7, so the failed read leaves it at 9, one past the data.
    // ReadChar below therefore fails although the eighth byte was never read.
    EXPECT_EQ(f.position, f.used + 1);
    char ch = 'x';
    EXPECT_EQ(f.Cursor().ReadChar(ch), NLX_STATUS_OPERATION_FAILED);
    EXPECT_EQ(ch, 0);
}

TEST(PhysicalFormat, WritesNeverPassTheCapacity) {
    Frame f;
    const uint8_t data[16] = {};
    EXPECT_EQ(f.Cursor(4).WriteBytes(data, 3), NLX_STATUS_OK);
    EXPECT_EQ(f.Cursor(4).WriteUInt16(1), NLX_STATUS_INVALID_PARAMETER);
    // 3 + 0xFFFFFFFF wraps to 2 in 32 bits, so a check that merely added the two would let this
    // length through.
    EXPECT_EQ(f.Cursor(4).WriteBytes(data, 0xFFFFFFFFu), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(f.Cursor(4).WriteBytes(nullptr, 1), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(f.used, 3u);
    EXPECT_EQ(f.Cursor(4).WriteHexByte(0x3C), NLX_STATUS_INVALID_PARAMETER);
    f.used = 0;
    EXPECT_EQ(f.Cursor(4).WriteHexByte(0x3C), NLX_STATUS_OK);
    EXPECT_EQ(f.Written(), (std::vector<uint8_t>{'3', 'C'}));
    // Latin-1 stops at the first wide character and keeps what came before it
    EXPECT_EQ(f.Cursor().WriteLatin1(L"\u00e9a\u0100b"), NLX_STATUS_OPERATION_FAILED);
    // U+00E9 and 'a' each fit one byte, while U+0100 is the first code that doesn't. The call
    // fails with two bytes already added, and used counts them.
    EXPECT_EQ(f.Written(), (std::vector<uint8_t>{'3', 'C', 0xE9, 'a'}));
    EXPECT_EQ(f.Cursor().WriteLatin1(nullptr), NLX_STATUS_UNEXPECTED_NULL_POINTER);
}

TEST(PhysicalFormat, InsertAtTheEndAppendsAndBeyondFails) {
    Frame f;
    f.Cursor().WriteUInt16(0x0102);
    uint32_t index = 0;
    // The index moves past the inserted byte, from 0 to 1, so that inserts in a row keep their
    // order.
    EXPECT_EQ(f.Cursor().InsertUInt8(index, 0xAA), NLX_STATUS_OK);
    EXPECT_EQ(index, 1u);
    index = f.used;
    EXPECT_EQ(f.Cursor().InsertUInt8(index, 0xBB), NLX_STATUS_OK);
    EXPECT_EQ(f.Written(), (std::vector<uint8_t>{0xAA, 0x01, 0x02, 0xBB}));
    index = f.used + 1;
    EXPECT_EQ(f.Cursor().InsertUInt8(index, 0xCC), NLX_STATUS_INVALID_PARAMETER);
}

// All 100 bytes are dropped but the log shows just the first 64, 00 to 3F. Byte 64 would print as
// 40, so that text must be absent.
TEST(PhysicalFormat, DiscardShowsAtMost64Bytes) {
    nlx_test::LogCapture log;
    uint8_t buffer[100];
    for (int i = 0; i < 100; ++i) buffer[i] = static_cast<uint8_t>(i);
    uint32_t count = 100;
    NLX_MessagePhysicalFormat::DiscardBytes(L"10.0.0.1", false, buffer, count, 100);
    EXPECT_EQ(count, 0u);
    auto entries = log.EntriesOfType(NLX_LOG_RSP_HEX_DEVICE);
    ASSERT_EQ(entries.size(), 1u);
    const std::wstring& text = entries[0].text;
    EXPECT_EQ(text.find(L"10.0.0.1 - Throwing away buffer of 100 bytes \"00 01"), 0u)
        << text.size();
    EXPECT_NE(text.find(L"3F ...\""), std::wstring::npos);
    EXPECT_EQ(text.find(L"40"), std::wstring::npos);

    uint8_t small[4] = {1, 2, 3, 4};
    count = 4;
    NLX_MessagePhysicalFormat::DiscardBytes(nullptr, true, small, count, 10);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(small[0] | small[3], 0);
    count = 4;
    small[2] = 7;
    small[3] = 8;
    // The two leading bytes go, 7 and 8 move to the front, and the freed tail is zeroed, so no old
    // data stays behind the new count.
    NLX_MessagePhysicalFormat::RemoveBytes(small, count, 2);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(small[0], 7);
    EXPECT_EQ(small[3], 0);
}

class PhysicalTest : public nlx_test::LogTest {};

// The raw buffer holds 4096 bytes. A set that is too long doesn't keep the earlier 4 bytes: length
// and first byte are zero afterwards.
TEST_F(PhysicalTest, RawBufferBounds) {
    nlx_test::TestPhysical m;
    std::vector<uint8_t> big(4097, 0x55);
    m.SetRawBuffer(big.data(), 4);
    log.ExpectErrors();
    EXPECT_EQ(m.SetRawBuffer(big.data(), 4097), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(m.GetRawLength(), 0u);
    EXPECT_EQ(m.GetRawBuffer()[0], 0);
    EXPECT_EQ(m.SetRawBuffer(big.data(), 4096), NLX_STATUS_OK);
    EXPECT_EQ(m.AppendRawUInt8(1), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(m.SetRawLength(4097), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(m.GetRawLength(), 0u);

    NLX_BufferRam source;
    uint32_t written = 100;
    source.Write(big.data(), written);
    uint32_t count = 10;
    EXPECT_EQ(m.AppendRawFromBuffer(&source, count), NLX_STATUS_OK);
    EXPECT_EQ(m.GetRawLength(), 10u);
    // 10 + 4087 is 4097, one over the limit. Unlike the refused set above, a refused append keeps
    // the bytes already there.
    count = 4087;
    EXPECT_EQ(m.AppendRawFromBuffer(&source, count), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(m.GetRawLength(), 10u);
    uint8_t b = 0;
    m.ReadRawUInt8(b);
    EXPECT_EQ(m.GetUnreadByteCount(), 9u);
}

// A clear zeroes only what may have been written: whatever a writer left
// past the length (through the buffer itself, or a length set shorter)
// must still go.
TEST_F(PhysicalTest, ClearsZeroEveryByteWrittenSinceTheLastClear) {
    nlx_test::TestPhysical m;
    const std::vector<uint8_t> bytes(64, 0x55);
    // Read through the const buffer: the writable one counts as written.
    const uint8_t* raw = std::as_const(m).GetRawBuffer();
    auto zeroes = [raw] { return std::count(raw, raw + NLX_RAW_BUFFER_SIZE, 0); };
    m.SetRawBuffer(bytes.data(), 64);
    // The clear has to cover all 64 bytes; going by the current length of 2 it would leave bytes 2
    // to 63 behind.
    m.SetRawLength(2);
    m.ClearRawBuffer();
    EXPECT_EQ(zeroes(), 4096);

    m.GetRawBuffer()[4095] = 7;  // written past the length through the buffer
    m.AppendRawUInt8(1);
    m.ClearRawBuffer();
    EXPECT_EQ(zeroes(), 4096);

    m.SetRawBuffer(bytes.data(), 64);
    m.SetRawLength(8);
    m.SetRawBuffer(bytes.data(), 3);
    EXPECT_EQ(raw[2], 0x55);
    EXPECT_EQ(zeroes(), 4093);

    // A writer that sets the length over what it wrote: the clear goes that far.
    std::fill(m.GetRawBufferToFill(), m.GetRawBufferToFill() + 10, 0x55);
    // The first length tells how far the fill went and the second cuts it to 4. The clear must
    // follow the larger one, or bytes 4 to 9 would survive.
    m.SetRawLength(10);
    m.SetRawLength(4);
    m.ClearRawBuffer();
    EXPECT_EQ(zeroes(), 4096);

    m.SetRawBuffer(bytes.data(), 3);
    m.SetRawLength(40);  // a reused message starts from zeroes
    EXPECT_EQ(m.ResetForReuse(), NLX_STATUS_OK);
    EXPECT_EQ(m.GetRawLength(), 0u);
    EXPECT_EQ(zeroes(), 4096);
}

// Reading from an empty message still moves the position to 1. The unread count must then be 0,
// since the plain unsigned difference 0 - 1 would be a huge number.
TEST_F(PhysicalTest, ReadUInt8PastTheEndLogsItsLine) {
    nlx_test::TestPhysical m;
    log.ExpectErrors();
    uint8_t b = 1;
    EXPECT_EQ(m.ReadRawUInt8(b), NLX_STATUS_OPERATION_FAILED);
    EXPECT_TRUE(log.Contains(L"ReadUint8 exceeds buffer Index(0) ByteCount(0)"));
    EXPECT_EQ(m.GetReadPosition(), 1u);
    EXPECT_EQ(m.GetUnreadByteCount(), 0u);
}

class PhysicalRunTest : public nlx_test::LogTest {
  protected:
    // Runs before the fixture's members are destroyed, so the worker is shut down while device
    // still exists, then reopened for the next test.
    void TearDown() override {
        log.ExpectErrors();
        NLX_WorkerThread::Shutdown();
        NLX_WorkerThread::Reopen();
    }
    nlx_test::FakeDevice device;
};

TEST_F(PhysicalRunTest, RunsThroughTheTransportAndCompletesOnTheWorker) {
    nlx_test::InstantTransport transport;
    device.params.SetTransport(&transport);
    auto* m = new nlx_test::TestPhysical;
    m->Initialize(&device, 42);
    ASSERT_EQ(device.AddChild(m), NLX_STATUS_OK);
    ASSERT_EQ(m->RunAsync(0), NLX_STATUS_OK);
    ASSERT_TRUE(Eventually([&] { return device.CompletionCount() == 1; }));
    auto done = device.Completions()[0];
    EXPECT_EQ(done.messageId, 42);
    EXPECT_EQ(done.status, NLX_STATUS_OK);
    EXPECT_EQ(done.values, std::vector<int32_t>{42});
    EXPECT_EQ(device.GetChildCount(), 0u);
}

// Without a transport the message must still complete, with an error, or whoever waits for it
// would wait forever.
TEST_F(PhysicalRunTest, NoTransportCompletesWith100) {
    log.ExpectErrors();
    auto* m = new nlx_test::TestPhysical;
    m->Initialize(&device, 7);
    device.AddChild(m);
    m->RunAsync(0);
    ASSERT_TRUE(Eventually([&] { return device.CompletionCount() == 1; }));
    EXPECT_EQ(device.Completions()[0].status, NLX_STATUS_INTERNAL_ERROR);
    EXPECT_TRUE(log.Contains(L"No a_poTransport"));
}

TEST_F(PhysicalRunTest, ResponsesDisabledExpectNone) {
    nlx_test::InstantTransport transport;
    device.params.SetTransport(&transport);
    device.params.SetResponsesEnabled(false);
    auto* m = new nlx_test::TestPhysical;
    m->Initialize(&device, 5);
    device.AddChild(m);
    m->RunAsync(0);
    ASSERT_TRUE(Eventually([&] { return device.CompletionCount() == 1; }));
    EXPECT_EQ(transport.lastResponsesExpected, 0);
}

// ---------------------------------------------------------------- camera pass-through

// A device-side request whose protocol may answer a handled pass-through
// command with a reply of its own.
class PassThroughRequest : public nlx_test::TestPhysical {
  public:
    bool WantsPassThroughReply() const override { return wantsReply; }
    NLX_Status AcknowledgePassThrough(NLX_MessagePhysical* reply) override {
        ++acknowledged;
        acknowledgedReply = reply;
        return NLX_STATUS_OK;
    }
    bool wantsReply = false;
    int acknowledged = 0;
    NLX_MessagePhysical* acknowledgedReply = nullptr;
};

NLX_Status CreateReply(int32_t, NLX_Message*& out) {
    out = new nlx_test::TestPhysical;
    return NLX_STATUS_OK;
}

struct NoProgress : NLX_MessageCallback {
    void OnMessageProgress(void*, NLX_Status, int32_t, uint32_t, int32_t) override {}
};

class PassThroughTest : public nlx_test::LogTest {
  protected:
    PassThroughTest() {
        device.passThrough = true;
        request = new PassThroughRequest;
        request->Initialize(&device, 77);
        NLX_RegisterMessageCreator(NLX_CREATE_COHU, &CreateReply);
    }
    // The request was never added to the device, so it is released by hand, while the device
    // member is still alive. The creator's registration outlasts the fixture unless it is removed
    // here.
    ~PassThroughTest() override {
        request->Release();
        NLX_RegisterMessageCreator(NLX_CREATE_COHU, nullptr);
    }
    nlx_test::FakeDevice device{NLX_PROTOCOL_COHU};
    PassThroughRequest* request;
};

// In these rows a frame counts as a command when pass-through is on, the camera link is 1, 18, 19
// or 255, and it is exactly three bytes starting with 81 or 88. Each refused row breaks one of
// these conditions.
TEST_F(PassThroughTest, RecognisesOnlyShortCameraCommandsWhilePassingThrough) {
    const struct {
        bool on;
        int32_t link;
        std::vector<uint8_t> frame;
        bool is;
    } cases[] = {
        {true, 255, {0x88, 0x00, 0xFF}, true},        {true, 19, {0x81, 0x01, 0xFF}, true},
        {true, 1, {0x81, 0x00, 0xFF}, true},          {true, 18, {0x88, 0x00, 0xFF}, true},
        {false, 255, {0x88, 0x00, 0xFF}, false},      {true, 0, {0x88, 0x00, 0xFF}, false},
        {true, 4, {0x88, 0x00, 0xFF}, false},         {true, 12, {0x88, 0x00, 0xFF}, false},
        {true, 255, {0x82, 0x00, 0xFF}, false},       {true, 255, {0x88, 0x00}, false},
        {true, 255, {0x88, 0x00, 0xFF, 0x00}, false},
    };
    for (const auto& c : cases) {
        device.passThrough = c.on;
        device.cameraLinkProtocol = c.link;
        // Starts at 2 to show that a recognised command rewinds the read position to 0 while a
        // refused frame leaves it alone.
        request->SetReadPosition(2);
        NLX_Status status = NLX_STATUS_OPERATION_FAILED;
        EXPECT_EQ(request->IsCameraPassThroughCommand(
                      c.frame.data(), static_cast<uint32_t>(c.frame.size()), status),
                  c.is)
            << c.on << " link " << c.link << " first " << int(c.frame[0]) << " length "
            << c.frame.size();
        EXPECT_EQ(status, NLX_STATUS_OK);
        EXPECT_EQ(request->GetReadPosition(), c.is ? 0u : 2u);
        if (!c.is) {
            // False with an OK status means that the frame is no camera command; a command that
            // fails gives false with an error status.
            EXPECT_FALSE(request->HandleCameraPassThroughCommand(
                c.frame.data(), static_cast<uint32_t>(c.frame.size()), status));
            EXPECT_EQ(status, NLX_STATUS_OK);
            EXPECT_TRUE(device.passThrough == c.on);
        }
    }
    EXPECT_EQ(request->acknowledged, 0);
}

TEST_F(PassThroughTest, OffCommandSwitchesPassThroughOff) {
    const uint8_t off[] = {0x88, 0x00, 0xFF};
    NLX_Status status = NLX_STATUS_OPERATION_FAILED;
    EXPECT_TRUE(request->HandleCameraPassThroughCommand(off, 3, status));
    EXPECT_EQ(status, NLX_STATUS_OK);
    EXPECT_FALSE(device.passThrough);
    EXPECT_EQ(request->acknowledged, 1);
    EXPECT_EQ(request->acknowledgedReply, nullptr);  // nobody waits for a reply
    EXPECT_EQ(request->GetChildCount(), 0u);
    EXPECT_TRUE(log.Contains(L"<SetCameraPassThrough=Off>"));
    EXPECT_TRUE(request->GetTraceText().empty());
}

TEST_F(PassThroughTest, TheReplyBecomesAChildAndTakesTheCallback) {
    NLX_Address peer;
    ASSERT_EQ(peer.Parse(L"127.0.0.1"), NLX_STATUS_OK);
    request->SetAddress(peer);
    NoProgress progress;
    // The callback alone is reason enough for a reply, as wantsReply stays false. It moves from
    // the request to the reply, so the two don't both hold it.
    request->SetCallback(&progress, nullptr, 0, 0, false);
    const uint8_t off[] = {0x81, 0x00, 0xFF};
    NLX_Status status = NLX_STATUS_OPERATION_FAILED;
    ASSERT_TRUE(request->HandleCameraPassThroughCommand(off, 3, status));
    EXPECT_EQ(status, NLX_STATUS_OK);
    ASSERT_EQ(request->GetChildCount(), 1u);
    auto* reply = dynamic_cast<nlx_test::TestPhysical*>(request->GetFirstChild());
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(request->acknowledgedReply, reply);
    EXPECT_EQ(reply->GetMessageId(), 77);
    EXPECT_EQ(reply->GetDevice(), &device);
    EXPECT_EQ(reply->GetAddress(), peer);
    EXPECT_TRUE(reply->HasCallback());
    EXPECT_FALSE(request->HasCallback());
}

// 81 01 FF is recognised as a command, but its second byte isn't the 00 that switches off. It is
// refused and no reply is left as a child, although one was wanted.
TEST_F(PassThroughTest, OtherCommandsGive301AndDropTheReply) {
    request->wantsReply = true;
    const uint8_t other[] = {0x81, 0x01, 0xFF};
    NLX_Status status = NLX_STATUS_OK;
    log.ExpectErrors();
    EXPECT_FALSE(request->HandleCameraPassThroughCommand(other, 3, status));
    EXPECT_EQ(status, NLX_STATUS_COM_MESSAGE_BAD);
    EXPECT_TRUE(device.passThrough);
    EXPECT_EQ(request->acknowledged, 0);
    EXPECT_EQ(request->GetChildCount(), 0u);
}

// With the creator gone the reply can't be made. Pass-through must stay on then, so that a command
// reported as failed has not changed the device.
TEST_F(PassThroughTest, AReplyThatCannotBeCreatedFailsTheCommand) {
    request->wantsReply = true;
    NLX_RegisterMessageCreator(NLX_CREATE_COHU, nullptr);
    const uint8_t off[] = {0x88, 0x00, 0xFF};
    NLX_Status status = NLX_STATUS_OK;
    log.ExpectErrors();
    EXPECT_FALSE(request->HandleCameraPassThroughCommand(off, 3, status));
    EXPECT_EQ(status, NLX_STATUS_NOT_IMPLEMENTED);
    EXPECT_TRUE(device.passThrough);
    EXPECT_EQ(request->GetChildCount(), 0u);
}

}  // namespace
