/*
 * Checks the serial boot loader messages from both ends: the bytes and trace text of each request,
 * and the way replies are framed and then parsed. Requests are filled with arguments and
 * generated; replies are given as hex text, first to the finder that decides which bytes to keep
 * and how many are missing, then to the parser that turns a whole reply into a status, values and
 * a trace. The last tests cover the hex stream helper and the protocols under which the factory
 * reaches these classes.
 */
#include "kvxprotocol/MessageTivaSerial.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "comms/MessageFactory.h"
#include "core/HexText.h"
#include "kvxprotocol/KvxTestSupport.h"
#include "kvxprotocol/MessageSequenceTivaSerial.h"
#include "support/LogCapture.h"

namespace {

using kvx_test::Bytes;
using kvx_test::Hex;

using TivaPtr = std::unique_ptr<NLX_MessageTivaSerial, kvx_test::Released>;

// The static cast relies on the creator handing out this class for the identifier; the returned
// pointer owns the message and releases it.
TivaPtr Make(int32_t id) {
    NLX_Message* out = nullptr;
    EXPECT_EQ(NLX_CreateMessageTivaSerial(id, out), NLX_STATUS_OK);
    return TivaPtr(static_cast<NLX_MessageTivaSerial*>(out));
}

using TivaSerialTest = nlx_test::LogTest;

// The size byte counts the whole packet, itself included, and the checksum is the low byte of the
// sum from the command on. For the run packet, 22 + 20 + 00 + AB + CD is 0x1BA, so BA goes out,
// shown as 186 in the trace. Addresses and counts are sent high byte first. The auto baud bytes
// have neither size nor checksum.
TEST_F(TivaSerialTest, PacketsCarryTheirSizeAndTheSumOfTheirCommand) {
    struct Case {
        int32_t id;
        uint32_t first;
        uint32_t second;
        const char* bytes;
        const wchar_t* trace;
    };
    const Case cases[] = {
        {NLX_MESSID_TIVA_AUTO_BAUD, 0, 0, "55 55", L"<AutoBaud>"},
        {NLX_MESSID_TIVA_PING, 0, 0, "03 20 20", L"<Ping><Checksum=32>"},
        {NLX_MESSID_TIVA_GET_STATUS, 0, 0, "03 23 23", L"<GetStatus><Checksum=35>"},
        {NLX_MESSID_TIVA_RESET, 0, 0, "03 25 25", L"<Reboot><Checksum=37>"},
        {229, 0, 0, "03 25 25", L"<Reboot><Checksum=37>"},
        {NLX_MESSID_TIVA_DOWNLOAD, 0, 0x1000, "0B 31 21 00 00 00 00 00 00 10 00",
         L"<Download><DestAddr=0x00000000><ByteCount=4096><Checksum=49>"},
        {NLX_MESSID_TIVA_RUN, 0x2000ABCD, 0, "07 BA 22 20 00 AB CD",
         L"<Run><Addr=0x2000ABCD><Checksum=186>"},
    };
    for (const Case& c : cases) {
        TivaPtr m = Make(c.id);
        // Both arguments are given to each message, whether it uses them or not. The ping's three
        // bytes and the run packet's single address show that surplus arguments stay out of the
        // packet.
        m->AppendRequestArgUInt(c.first);
        m->AppendRequestArgUInt(c.second);
        ASSERT_EQ(m->GenerateRawSendBuffer(), NLX_STATUS_OK) << c.id;
        EXPECT_EQ(Hex(*m), c.bytes) << c.id;
        EXPECT_EQ(m->GetTraceText(), c.trace) << c.id;
    }
    // The raw message goes out as its creator filled it.
    TivaPtr raw = Make(NLX_MESSID_TIVA_RAW);
    const uint8_t ack[] = {0x00, 0xCC};
    raw->SetRawBuffer(ack, 2);
    ASSERT_EQ(raw->GenerateRawSendBuffer(), NLX_STATUS_OK);
    EXPECT_EQ(Hex(*raw), "00 CC");
}

TEST_F(TivaSerialTest, SendDataTakesAsManyBytesAsTheSizeByteCounts) {
    TivaPtr largest = Make(NLX_MESSID_TIVA_SEND_DATA);
    // Size, checksum and command take three bytes, so 252 data bytes make 255, the most that one
    // size byte can hold.
    largest->AppendRequestArgBytes(std::string(NLX_TIVA_LARGEST_DATA, '\x01'));
    ASSERT_EQ(largest->GenerateRawSendBuffer(), NLX_STATUS_OK);
    ASSERT_EQ(largest->GetRawLength(), 255u);
    // 0x24 + 252 * 1 = 0x120
    EXPECT_EQ(Hex(largest->GetRawBuffer(), 3), "FF 20 24");
    EXPECT_EQ(largest->GetTraceText(), L"<SendData><Data(252 bytes)><Checksum=32>");
    log.ExpectErrors();
    TivaPtr over = Make(NLX_MESSID_TIVA_SEND_DATA);
    // One byte more would need a size of 256, so the message must refuse it instead of letting the
    // size wrap to 0.
    over->AppendRequestArgBytes(std::string(NLX_TIVA_LARGEST_DATA + 1, '\x01'));
    EXPECT_EQ(over->GenerateRawSendBuffer(), NLX_STATUS_COM_MESSAGE_BAD);
    // An identifier without a packet layout fails with the same status as oversized data. The log
    // names it in hex and in decimal, 0x2403 being 9219.
    TivaPtr unknown = Make(0x2403);
    EXPECT_EQ(unknown->GenerateRawSendBuffer(), NLX_STATUS_COM_MESSAGE_BAD);
    EXPECT_TRUE(log.Contains(
        L"NLX_MessageTivaSerial::GenerateRawSendBuffer does not recognize NLX_MESSID_0x2403  "
        L"9219"));
}

// Bytes in front of the first CC or 33 are dropped, so 12 34 leaves nothing and one byte is still
// awaited. A ping is complete with that single byte. A status request needs three more after CC,
// but none after 33, since a refusal brings no status packet.
TEST_F(TivaSerialTest, TheFinderDropsWhatIsNoAnswerAndWaitsForTheStatusPacket) {
    struct Case {
        int32_t id;
        std::string held;  // hex
        uint32_t count;    // bytes kept (the front ones go)
        uint32_t missing;
    };
    const Case cases[] = {
        {NLX_MESSID_TIVA_PING, "", 0, 1},
        {NLX_MESSID_TIVA_PING, "CC", 1, 0},
        {NLX_MESSID_TIVA_PING, "00 55 CC", 1, 0},
        {NLX_MESSID_TIVA_PING, "12 33", 1, 0},
        {NLX_MESSID_TIVA_PING, "12 34", 0, 1},
        {NLX_MESSID_TIVA_GET_STATUS, "00 00 CC", 1, 3},
        {NLX_MESSID_TIVA_GET_STATUS, "CC 03 40", 3, 1},
        {NLX_MESSID_TIVA_GET_STATUS, "CC 03 40 40", 4, 0},
        {NLX_MESSID_TIVA_GET_STATUS, "33", 1, 0},
    };
    for (const Case& c : cases) {
        TivaPtr m = Make(c.id);
        const std::string held = Bytes(c.held);
        uint32_t count = static_cast<uint32_t>(held.size());
        // Both outputs start at 99, a value that no row expects, so one left unwritten would fail.
        // The frame length equals the bytes kept even while the reply is incomplete: CC 03 40
        // gives a frame of 3 with 1 missing.
        uint32_t missing = 99, frame = 99;
        EXPECT_EQ(m->CalculateMinBytesToReadForResponse(
                      reinterpret_cast<const uint8_t*>(held.data()), count, missing, frame),
                  NLX_STATUS_OK);
        EXPECT_EQ(count, c.count) << c.held;
        EXPECT_EQ(missing, c.missing) << c.held;
        EXPECT_EQ(frame, c.count) << c.held;
    }
}

// A refusal is a valid reply, so parsing returns OK for it and the failure goes into the message's
// own status. In a status packet only the status byte is summed, which is why it equals its
// checksum: 45 45 is shown as 69. An unlisted status such as 7E still parses and keeps its value.
TEST_F(TivaSerialTest, AnswersBecomeValuesAndANakCompletesWith302) {
    struct Case {
        int32_t id;
        std::string reply;  // hex
        NLX_Status status;
        int32_t value;  // -1: none shown
        const wchar_t* trace;
    };
    const Case cases[] = {
        {NLX_MESSID_TIVA_PING, "CC", NLX_STATUS_OK, 0xCC, L"<Ack>"},
        // A failed exchange shows no values.
        {NLX_MESSID_TIVA_SEND_DATA, "33", NLX_STATUS_COM_CAMERA_RETURNED_ERROR, -1, L"<NAK>"},
        {NLX_MESSID_TIVA_GET_STATUS, "CC 03 40 40", NLX_STATUS_OK, 0x40,
         L"<Ack><Len=3><Checksum=64><Success>"},
        {NLX_MESSID_TIVA_GET_STATUS, "CC 03 45 45", NLX_STATUS_OK, 0x45,
         L"<Ack><Len=3><Checksum=69><CrcFail>"},
        {NLX_MESSID_TIVA_GET_STATUS, "CC 03 7E 7E", NLX_STATUS_OK, 0x7E,
         L"<Ack><Len=3><Checksum=126><UnknownGetStatusResponse=7E>"},
        {NLX_MESSID_TIVA_GET_STATUS, "33", NLX_STATUS_COM_CAMERA_RETURNED_ERROR, -1, L"<NAK>"},
    };
    for (const Case& c : cases) {
        TivaPtr m = Make(c.id);
        const std::string reply = Bytes(c.reply);
        ASSERT_EQ(m->SetRawBuffer(reply.data(), static_cast<uint32_t>(reply.size())),
                  NLX_STATUS_OK);
        ASSERT_EQ(m->ParseRawReadBufferForAResponse(), NLX_STATUS_OK) << c.reply;
        EXPECT_EQ(m->GetStatus(), c.status) << c.reply;
        EXPECT_EQ(m->GetTraceText(), c.trace) << c.reply;
        // Rows with -1 must hold no value at all, so they stop before the read of value 0.
        if (c.value < 0) {
            EXPECT_EQ(m->GetResponseValueCount(), 0u) << c.reply;
            continue;
        }
        int32_t value = -1;
        ASSERT_EQ(m->GetResponseInt(0, value), NLX_STATUS_OK);
        EXPECT_EQ(value, c.value) << c.reply;
    }
}

TEST_F(TivaSerialTest, AStatusPacketThatDoesNotAddUpIsLoggedAndStillUsed) {
    log.ExpectErrors();
    TivaPtr m = Make(NLX_MESSID_TIVA_GET_STATUS);
    // Both fields are off by one: the size says 4 although 3 bytes follow the CC, and the checksum
    // says 0x41 although the status byte sums to 0x40.
    const std::string reply = Bytes("CC 04 41 40");
    m->SetRawBuffer(reply.data(), 4);
    ASSERT_EQ(m->ParseRawReadBufferForAResponse(), NLX_STATUS_OK);
    EXPECT_TRUE(log.Contains(L"FwInst - Mismatched message length vs. bytes received: 4 != 3"));
    EXPECT_TRUE(log.Contains(L"FwInst - Mismatched check sum: calc 0x40 != recv 0x41"));
    int32_t value = -1;
    // The mismatches are only logged; the status byte is stored as in a sound reply.
    m->GetResponseInt(0, value);
    EXPECT_EQ(value, 0x40);
    TivaPtr unknown = Make(NLX_MESSID_TIVA_RAW);
    // The single byte CC would be a full answer to a ping, but the raw identifier has no reply
    // format, so parsing is declined whatever the bytes are.
    unknown->SetRawBuffer(reply.data(), 1);
    EXPECT_EQ(unknown->ParseRawReadBufferForAResponse(), NLX_STATUS_NOT_IMPLEMENTED);
}

TEST_F(TivaSerialTest, TracesWriteTheirNumbersInFixedWidthUpperCaseHex) {
    std::wostringstream text;
    // A stream's field width applies to one output only, so each number gets its own call and the
    // space between them is not padded.
    NLX_StreamHex(text, 8) << 0xabcU;
    text << L' ';
    NLX_StreamHex(text, 2) << 5U;
    EXPECT_EQ(text.str(), L"00000ABC 05");
}

TEST_F(TivaSerialTest, TheFactoryReachesTheClassesUnderTheirProtocols) {
    kvx_test::KvxDevice device;
    using kvx_test::IsA;
    // The file install sequence must be reachable under three protocols besides its single-packet
    // relatives, so a change to one protocol's routing shows up in its own row.
    const kvx_test::FactoryRow rows[] = {
        {NLX_PROTOCOL_FIRMWARE_SERIAL_INSTALL, 229, &IsA<NLX_MessageTivaSerial>},
        {NLX_PROTOCOL_FIRMWARE_SERIAL_INSTALL, NLX_MESSID_TIVA_SEND_DATA,
         &IsA<NLX_MessageTivaSerial>},
        {NLX_PROTOCOL_KVX, NLX_MESSID_TIVA_RAW, &IsA<NLX_MessageTivaSerial>},
        {NLX_PROTOCOL_FIRMWARE_SERIAL_INSTALL, NLX_MESSID_TIVA_AUTO_BAUD_SEQUENCE,
         &IsA<NLX_MessageSequenceTivaSerialAutoBaud>},
        {NLX_PROTOCOL_FIRMWARE_SERIAL_INSTALL, NLX_MESSID_TIVA_GET_STATUS_SEQUENCE,
         &IsA<NLX_MessageSequenceTivaSerialGetStatus>},
        {NLX_PROTOCOL_FIRMWARE_SERIAL_INSTALL, NLX_MESSID_TIVA_FILE_INSTALL,
         &IsA<NLX_MessageSequenceTivaSerialFileInstall>},
        {NLX_PROTOCOL_KVX_CAN, NLX_MESSID_TIVA_FILE_INSTALL,
         &IsA<NLX_MessageSequenceTivaSerialFileInstall>},
        {NLX_PROTOCOL_KVX_HD_INTERNAL, NLX_MESSID_TIVA_FILE_INSTALL,
         &IsA<NLX_MessageSequenceTivaSerialFileInstall>},
    };
    kvx_test::ExpectFactoryRows(device, rows);
    log.ExpectErrors();
    NLX_Message* none = nullptr;
    // Calls the sequence creator directly, past the factory's routing. An identifier it has no
    // sequence for yields this status and a null pointer.
    EXPECT_EQ(NLX_CreateMessageSequenceTivaSerial(0x2404, none), NLX_STATUS_MALLOC_FAILED);
    EXPECT_EQ(none, nullptr);
}

}  // namespace
