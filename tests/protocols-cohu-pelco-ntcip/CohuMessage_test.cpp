// The Cohu message: its tables, the byte encodings, both frame finders and
// the extra reply time.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "protocols-cohu-pelco-ntcip/cohu/CohuTables.h"
#include "protocols-cohu-pelco-ntcip/cohu/MessageCohu.h"
#include "support/LogCapture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Messages go back through Release rather than delete. The reuse test at the end depends on it: a
// released message is the one the next Create hands out.
struct Releaser {
    void operator()(NLX_Message* m) const { m->Release(); }
};
using Owned = std::unique_ptr<NLX_MessageCohu, Releaser>;

// F8, address, text, checksum.
Bytes Frame(const std::string& text, uint8_t address = 1) {
    // Sized for the F8, the address and the text; the checksum is pushed on afterwards, once the
    // bytes it covers are in place.
    Bytes frame(text.size() + 2);
    frame[0] = NLX_COHU_FRAME;
    frame[1] = address;
    std::copy(text.begin(), text.end(), frame.begin() + 2);
    // The sum starts at the address and leaves out the F8. It XORs the low four bits and sets
    // 0x80: for "ZI" at address 1 that is 1 ^ 0xA ^ 9 = 2, so 0x82.
    frame.push_back(NLX_CohuChecksum(frame.data() + 1, static_cast<uint32_t>(frame.size() - 1)));
    return frame;
}

// Takes the first part by value, so braced lists and temporaries can be joined and nested without
// changing the caller's bytes.
Bytes Cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Builds either side of an exchange: given raw bytes it is a request whose reply is looked for,
// given none it is an empty message for the request finder or for building a reply. The id matters
// when it is NLX_MESSID_COHU_RAW_FRAME, which changes what the reply finder accepts.
Owned Message(const Bytes& raw, int32_t id = 0) {
    NLX_Message* made = nullptr;
    EXPECT_EQ(NLX_MessageCohu::Create(id, made), NLX_STATUS_OK);
    Owned message(static_cast<NLX_MessageCohu*>(made));
    message->SetMessageId(id);
    if (!raw.empty()) {
        EXPECT_EQ(message->AppendRawBytes(raw.data(), static_cast<uint32_t>(raw.size())),
                  NLX_STATUS_OK);
    }
    return message;
}

// What a finder reports after one read: how many bytes stay, how many more to read, and how long
// the whole message will be. A complete message has 'missing' at 0.
struct Found {
    NLX_Status status = NLX_STATUS_OK;
    uint32_t count = 0;  // the bytes kept, from the front of what was read
    uint32_t missing = 0;
    uint32_t length = 0;
    Bytes kept;
};

// Runs the reply finder on one read. 'count' goes in as the bytes read and comes out as the bytes
// kept, and 'read' is a copy the finder may change.
Found FindReply(NLX_MessageCohu& request, Bytes read) {
    Found f;
    f.count = static_cast<uint32_t>(read.size());
    f.status =
        request.CalculateMinBytesToReadForResponse(read.data(), f.count, f.missing, f.length);
    // Dropped bytes lie in front, so the kept ones are the tail. With 'z', the ACK and a 13-byte
    // frame, 13 of 15 bytes stay and the tail begins at the F8.
    f.kept.assign(read.end() - f.count, read.end());
    return f;
}

// The same for a device that looks for the next command in what it has read.
Found FindRequest(NLX_MessageCohu& device, Bytes read) {
    Found f;
    f.count = static_cast<uint32_t>(read.size());
    f.status =
        device.CalculateMinBytesToReadForNextMessage(read.data(), f.count, f.missing, f.length);
    // Unlike in FindReply the kept bytes are taken from the front: this finder has to move a frame
    // found behind garbage to the start of the buffer.
    f.kept.assign(read.begin(), read.begin() + f.count);
    return f;
}

class CohuMessageTest : public nlx_test::LogTest {};

TEST_F(CohuMessageTest, TheTablesKeepTheirRowsAndOrder) {
    // Both counts are fatal on failure because row 193 is indexed below. A row added to or taken
    // from either table has to change these numbers.
    ASSERT_EQ(NLX_CohuCommandTable().size(), 194u);
    ASSERT_EQ(NLX_CohuResponseTable().size(), 63u);
    EXPECT_STREQ(NLX_CohuCommandTable()[0].pattern, "A?");
    EXPECT_STREQ(NLX_CohuCommandTable()[193].pattern, "o");
    EXPECT_EQ(NLX_CohuCommandTable()[193].caseNumber, 32);
    // "cdS1" + line is framed as the preset name read (its row comes first),
    // and its "dL" reply is parsed by the ID line row.
    const uint8_t request[] = {'c', 'd', 'S', '1', '2'};
    const NLX_CohuResponseRow* framed = NLX_FindCohuResponseByRequest(request, 5);
    ASSERT_NE(framed, nullptr);
    EXPECT_STREQ(framed->queryName, L"GetPresetID");
    const NLX_CohuResponseRow* parsed =
        NLX_FindCohuResponseByCore(reinterpret_cast<const uint8_t*>("dL2"), 3);
    ASSERT_NE(parsed, nullptr);
    EXPECT_STREQ(parsed->queryName, L"GetIDLineText");
    // "ZI" alone and with a data byte are two commands.
    EXPECT_EQ(NLX_FindCohuCommand(reinterpret_cast<const uint8_t*>("ZI"), 2)->caseNumber, 28);
    EXPECT_EQ(NLX_FindCohuCommand(reinterpret_cast<const uint8_t*>("ZI5"), 3)->caseNumber, 31);
}

// Preset codes come in two runs: indexes 0 to 46 are 0x10 + index, ending at 0x3E, and 47 to 63
// are 0x60 + (index - 47), ending at 0x70. Each accepted index must also survive the way back.
TEST_F(CohuMessageTest, PresetAndShutterCodes) {
    log.ExpectErrors();
    struct Row {
        int32_t index;
        int32_t code;  // -1: none
    };
    for (const Row& r :
         {Row{0, 0x10}, Row{46, 0x3E}, Row{47, 0x60}, Row{63, 0x70}, Row{64, -1}, Row{-1, -1}}) {
        uint8_t code = 0;
        const NLX_Status status = NLX_CohuPresetCode(r.index, code);
        if (r.code < 0) {
            EXPECT_EQ(status, NLX_STATUS_INVALID_PARAMETER) << r.index;
            continue;
        }
        EXPECT_EQ(code, r.code) << r.index;
        EXPECT_EQ(NLX_CohuPresetIndex(code), r.index);
    }
    // 0x3F and 0x71 are the first codes past the two runs, so neither has an index.
    EXPECT_EQ(NLX_CohuPresetIndex(0x3F), -1);
    EXPECT_EQ(NLX_CohuPresetIndex(0x71), -1);

    int32_t code = 0;
    int32_t value = 0;
    EXPECT_EQ(NLX_MessageCohu::ShutterToCode(0, code), NLX_STATUS_OK);
    EXPECT_EQ(code, '0');
    EXPECT_EQ(NLX_MessageCohu::ShutterToCode(30000, code), NLX_STATUS_OK);
    EXPECT_EQ(code, '?');
    EXPECT_EQ(NLX_MessageCohu::CodeToShutter('6', value), NLX_STATUS_OK);
    EXPECT_EQ(value, 60);
    // 100 is no shutter value of the table. The output still holds '?' from the call above, so the
    // -1 shows that a refusal overwrites it.
    EXPECT_EQ(NLX_MessageCohu::ShutterToCode(100, code), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(code, -1);
    // '@' is the character right after '?', the code of 30000.
    EXPECT_EQ(NLX_MessageCohu::CodeToShutter('@', value), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(value, -1);

    // Fixed texts are filled with spaces up to the width and cut beyond it: four letters become
    // seven characters, thirty become 24.
    EXPECT_EQ(NLX_CohuFixedText(L"GATE", 7), "GATE   ");
    EXPECT_EQ(NLX_CohuFixedText(std::wstring(30, L'x'), NLX_COHU_TEXT_LENGTH).size(), 24u);
}

TEST_F(CohuMessageTest, BitFieldsAndTheDataReply) {
    Owned reply = Message({NLX_COHU_FRAME, 1, 'L', 0x35, 'A'});
    // The arguments are byte offset, shift and mask. Byte 3 is 0x35, binary 0011 0101: shifted by
    // one and masked with 1 it gives 0, masked with 15 it gives 5. Each call adds one response
    // value and one trace entry.
    EXPECT_EQ(reply->AppendBitField(3, 1, 1, L"CameraPower"), NLX_STATUS_OK);
    EXPECT_EQ(reply->AppendBitField(3, 0, 15, L"Low"), NLX_STATUS_OK);
    int32_t value = -1;
    reply->GetResponseInt(0, value);
    EXPECT_EQ(value, 0);
    reply->GetResponseInt(1, value);
    EXPECT_EQ(value, 5);
    EXPECT_EQ(reply->GetTraceText(), L"<CameraPower=0><Low=5>");
    log.ExpectErrors();
    // The message has five bytes, so offset 5 is the first one outside it.
    EXPECT_EQ(reply->AppendBitField(5, 0, 1, L"Outside"), NLX_STATUS_INVALID_PARAMETER);

    Owned answer = Message({});
    // A data reply is the ACK followed by a complete frame that carries the answering unit's
    // address, here 7.
    EXPECT_EQ(NLX_MessageCohu::BuildDataReply(*answer, 7, "A007"), NLX_STATUS_OK);
    const Bytes expected = Cat({NLX_COHU_ACK}, Frame("A007", 7));
    EXPECT_EQ(Bytes(answer->GetRawBuffer(), answer->GetRawBuffer() + answer->GetRawLength()),
              expected);
    // 0x80 | (7 ^ 1 ^ 0 ^ 0 ^ 7)
    EXPECT_EQ(expected.back(), 0x81);
}

TEST_F(CohuMessageTest, TheReplyFinderTakesAcknowledgesFramesAndSkipsTheRest) {
    log.ExpectErrors();
    const Bytes position = Frame("cP+123-045");  // pan/tilt: 3 + 10
    struct Case {
        const char* name;
        std::string request;
        Bytes read;
        uint32_t count;  // kept
        uint32_t missing;
        uint32_t length;
    };
    // A lone ACK or NAK is itself the reply and is kept. In front of a frame the ACK is dropped:
    // of 06 F8 01 'c' three bytes stay, and as "cPS" expects 13, ten are still to come. Signed
    // values and texts vary in length, so "mP-12.5" needs 10 bytes where "mP12.5" needs 9.
    const Case cases[] = {
        {"a command answered by the ACK alone", "ZI", {0x06}, 1, 0, 1},
        {"bytes before the lone ACK", "ZI", {'x', 'y', 0x06}, 1, 0, 1},
        {"a NAK", "cPS", {0x15}, 1, 0, 1},
        {"a query's ACK and frame", "cPS", Cat({0x06}, position), 13, 0, 13},
        {"the frame still coming", "cPS", {0x06, 0xF8, 0x01, 'c'}, 3, 10, 13},
        {"garbage before the ACK", "cPS", Cat({'z', 0x06}, position), 13, 0, 13},
        {"a frame byte before any ACK", "cPS", Cat({0xF8, 0x06}, position), 13, 0, 13},
        {"another core is skipped", "cPS", Cat(Cat({0x06}, Frame("cWx")), position), 13, 0, 13},
        {"nothing of a reply", "cPS", {'a', 'b'}, 0, 13, 13},
        {"dpR answers dR?", "dR?", Cat({0x06}, Frame("dpR12")), 8, 0, 8},
        {"a latch status ends at its checksum", "L?", Cat({0x06}, Frame("L1A1X1")), 9, 0, 9},
        {"a text ends at its checksum", "cdS1", Cat({0x06}, Frame("dL1GATE")), 10, 0, 10},
        {"a positive pressure", "mPS", Cat({0x06}, Frame("mP12.5")), 9, 0, 9},
        {"a negative pressure", "mPS", Cat({0x06}, Frame("mP-12.5")), 10, 0, 10},
        {"a positive temperature", "mTS", Cat({0x06}, Frame("mT25")), 7, 0, 7},
        {"a negative temperature", "mTS", Cat({0x06}, Frame("mT-25")), 8, 0, 8},
    };
    for (const Case& c : cases) {
        // A new request for each case, because a seen acknowledge stays in the message and would
        // let the next case pass without one.
        Owned request = Message(Frame(c.request));
        const Found f = FindReply(*request, c.read);
        EXPECT_EQ(f.status, NLX_STATUS_OK) << c.name;
        EXPECT_EQ(f.count, c.count) << c.name;
        EXPECT_EQ(f.missing, c.missing) << c.name;
        EXPECT_EQ(f.length, c.length) << c.name;
        // Lone acknowledges and unfinished reads are left out; every other reply must begin at its
        // F8.
        if (c.missing == 0 && c.count > 1) {
            EXPECT_EQ(f.kept[0], NLX_COHU_FRAME) << c.name;
        }
    }
    EXPECT_TRUE(log.Contains(L"Cohu - Found framing byte before ACK; discarding framing byte"));
    // The line names the first bytes of the two cores.
    EXPECT_TRUE(
        log.Contains(L"Cohu - Skipping non-matching core response: c != c (2 bytes exp core)"));
}

// The two parts may arrive in separate reads. The first call consumes the ACK, keeps nothing and
// asks for 13 bytes; the request remembers the ACK, so the second call accepts a frame that has
// none in front.
TEST_F(CohuMessageTest, AnAcknowledgeReadBeforeItsFrameStillFormsOneReply) {
    Owned request = Message(Frame("cPS"));
    Found f = FindReply(*request, {0x06});
    EXPECT_EQ(f.count, 0u);
    EXPECT_EQ(f.missing, 13u);
    EXPECT_TRUE(request->IsAckSeen());
    f = FindReply(*request, Frame("cP+123-045"));
    EXPECT_EQ(f.count, 13u);
    EXPECT_EQ(f.missing, 0u);
    EXPECT_EQ(f.length, 13u);
}

TEST_F(CohuMessageTest, AShortRequestHasNoReplyToFind) {
    log.ExpectErrors();
    // Start byte and address but no command text, so there is nothing to look a reply up by.
    Owned request = Message({0xF8, 0x01});
    Found f = FindReply(*request, {0x06});
    EXPECT_EQ(f.status, NLX_STATUS_INTERNAL_ERROR);
    EXPECT_TRUE(log.Contains(L"Message Length of 2 not supported"));
    // A prepared frame of any length waits for its acknowledge.
    Owned raw = Message({0x81, 0x01, 0xFF}, NLX_MESSID_COHU_RAW_FRAME);
    f = FindReply(*raw, {0x06});
    EXPECT_EQ(f.status, NLX_STATUS_OK);
    EXPECT_EQ(f.length, 1u);
}

TEST_F(CohuMessageTest, TheRequestFinderFramesFixedAndVariableCommands) {
    struct Case {
        const char* name;
        Bytes read;
        uint32_t count;
        uint32_t missing;
        uint32_t length;
    };
    const Bytes pan = Frame("PL5");  // variable data: ends at the checksum
    // Four bytes is the shortest frame: F8, address, one character, checksum. 'length' covers the
    // first command only, so with "ZS" and "ZI" read together ten bytes stay and the length is 5.
    // An unknown command is no failure: its length is 0.
    const Case cases[] = {
        {"too short", {0xF8, 0x01}, 2, 2, 4},
        {"a fixed command", Frame("cPS"), 6, 0, 6},
        {"a fixed command with a following one", Cat(Frame("ZS"), Frame("ZI")), 10, 0, 5},
        {"garbage before", Cat({'a', 'b'}, Frame("A?")), 5, 0, 5},
        {"a partial pattern", {0xF8, 0x01, '#', 'W'}, 4, 3, 7},
        {"variable data", pan, 6, 0, 6},
        {"variable data still coming", {0xF8, 0x01, 'P', 'L', '5'}, 5, 1, 6},
        {"a new frame before the checksum", Cat({0xF8, 0x01, 'P', 'L', '5'}, Frame("ZS")), 5, 0, 5},
        {"no frame start", {'a', 'b', 'c'}, 0, 4, 4},
        {"an unknown command", Frame("QQ"), 5, 0, 0},
    };
    for (const Case& c : cases) {
        Owned device = Message({});
        const Found f = FindRequest(*device, c.read);
        EXPECT_EQ(f.status, NLX_STATUS_OK) << c.name;
        EXPECT_EQ(f.count, c.count) << c.name;
        EXPECT_EQ(f.missing, c.missing) << c.name;
        EXPECT_EQ(f.length, c.length) << c.name;
        if (f.count > 0) {
            EXPECT_EQ(f.kept[0], NLX_COHU_FRAME) << c.name;
        }
    }
    EXPECT_TRUE(log.Contains(L"Found start of new Message while looking for ChecksumByte"));
    EXPECT_TRUE(log.Contains(L"No ChecksumByte.  So read another Byte"));
}

// The time depends on the command and at times on its data: "*TS11" and "*TS10" differ in the last
// digit alone. Commands without an entry, even unknown ones, get 0.
TEST_F(CohuMessageTest, SlowRequestsGetExtraReplyTime) {
    struct Case {
        std::string text;
        uint32_t ms;
    };
    for (const Case& c :
         {Case{"*TS11", 2000}, Case{"*TS10", 4000}, Case{"H\x20", 10000}, Case{"P\x20", 2000},
          Case{"V?", 5000}, Case{"cPS", 3000}, Case{"RS", 1000}, Case{"ZI", 0}, Case{"QQ", 0}})
        EXPECT_EQ(Message(Frame(c.text))->GetExtraResponseTimeout(), c.ms) << c.text;
}

TEST_F(CohuMessageTest, AReusedMessageForgetsItsAcknowledge) {
    // With the pool empty, the message released at the end of the block is the one the next Create
    // must return.
    NLX_MessageCohu::Pool().Drain();
    NLX_MessageCohu* first = nullptr;
    {
        Owned request = Message(Frame("cPS"));
        FindReply(*request, {0x06});
        EXPECT_TRUE(request->IsAckSeen());
        // Kept for comparing addresses; it is not followed after the release.
        first = request.get();
    }
    Owned again = Message({});
    EXPECT_EQ(again.get(), first);
    EXPECT_FALSE(again->IsAckSeen());
    EXPECT_EQ(again->GetRawLength(), 0u);
    EXPECT_TRUE(again->IsTraceAsText());
}

}  // namespace
