#include "kvxprotocol/MessageKvxQza.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "comms/MessageFactory.h"
#include "kvxprotocol/KvxTestSupport.h"
#include "kvxprotocol/MessageSequenceKvxQza.h"
#include "support/LogCapture.h"

namespace {

using kvx_test::Bytes;
using kvx_test::Hex;

using QzaPtr = std::unique_ptr<NLX_MessageKvxQza, kvx_test::Released>;

QzaPtr Make(int32_t id) {
    NLX_Message* out = nullptr;
    EXPECT_EQ(NLX_MessageKvxQza::Create(id, out), NLX_STATUS_OK);
    return QzaPtr(static_cast<NLX_MessageKvxQza*>(out));
}

QzaPtr Packet(uint32_t number, const std::string& data) {
    QzaPtr m = Make(NLX_MESSID_QZA_XMODEM_PACKET);
    m->AppendRequestArgUInt(number);
    m->AppendRequestArgBytes(data);
    EXPECT_EQ(m->GenerateRawSendBuffer(), NLX_STATUS_OK);
    return m;
}

using QzaTest = nlx_test::LogTest;

TEST_F(QzaTest, PacketsCarryTheNumberItsComplementAndTheCrc) {
    const std::string pad(128, '\x1A');
    QzaPtr first = Packet(1, pad);
    ASSERT_EQ(first->GetRawLength(), 133u);
    const uint8_t* bytes = first->GetRawBuffer();
    EXPECT_EQ(Hex(bytes, 3), "01 01 FE");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes + 3), 128), pad);
    // binascii.crc_hqx(b"\x1a" * 128, 0) == 0xF8B0
    EXPECT_EQ(Hex(bytes + 131, 2), "F8 B0");
    EXPECT_EQ(first->GetTraceText(),
              L"<StartOfHeader><PktNumber=001><PktNumberChk=254><FileData ByteCount=128>");
    // Packet 256 goes out as number 0; binascii.crc_hqx(b"\x00\xff" * 64, 0) == 0xCF0A
    std::string alternating;
    for (int i = 0; i < 64; ++i) alternating += std::string("\x00\xFF", 2);
    QzaPtr wrapped = Packet(256, alternating);
    EXPECT_EQ(Hex(wrapped->GetRawBuffer(), 3), "01 00 FF");
    EXPECT_EQ(Hex(wrapped->GetRawBuffer() + 131, 2), "CF 0A");
    EXPECT_EQ(NLX_XModemCrc(reinterpret_cast<const uint8_t*>("123456789"), 9), 0x31C3);
}

TEST_F(QzaTest, TheOtherRequestsAndTheEndOfTransmissionWait) {
    QzaPtr flush = Make(NLX_MESSID_QZA_FLUSH_INPUT);
    ASSERT_EQ(flush->GenerateRawSendBuffer(), NLX_STATUS_OK);
    EXPECT_EQ(flush->GetRawLength(), 0u);
    EXPECT_EQ(flush->GetTraceText(), L"<FlushInput>");
    QzaPtr text = Make(NLX_MESSID_QZA_SEND_EXPECT);
    text->AppendRequestArgBytes("====");
    text->AppendRequestArgBytes("C");
    ASSERT_EQ(text->GenerateRawSendBuffer(), NLX_STATUS_OK);
    EXPECT_EQ(Hex(*text), "3D 3D 3D 3D");
    EXPECT_EQ(text->GetExtraResponseTimeout(), 0u);
    QzaPtr end = Make(NLX_MESSID_QZA_SEND_EXPECT);
    end->AppendRequestArgBytes("\x04");
    end->AppendRequestArgBytes("\x06");
    EXPECT_EQ(end->GetExtraResponseTimeout(), 2000u);
    log.ExpectErrors();
    QzaPtr unknown = Make(0x8006);
    EXPECT_EQ(unknown->GenerateRawSendBuffer(), NLX_STATUS_COM_MESSAGE_BAD);
    EXPECT_TRUE(log.Contains(
        L"NLX_MessageKvxQza::GenerateRawSendBuffer does not recognize NLX_MESSID_0x8006  32774"));
    uint32_t count = 1, missing = 0, frame = 0;
    EXPECT_EQ(unknown->CalculateMinBytesToReadForResponse(reinterpret_cast<const uint8_t*>("x"),
                                                          count, missing, frame),
              NLX_STATUS_NOT_IMPLEMENTED);
}

TEST_F(QzaTest, TheFinderKeepsOnlyWhatCanStillBecomeTheAnswer) {
    struct Case {
        int32_t id;
        const char* expected;  // 0x8005's text
        std::string held;      // hex
        uint32_t count;        // bytes kept (the front ones go)
        uint32_t missing;
    };
    const Case cases[] = {
        {NLX_MESSID_QZA_XMODEM_PACKET, "", "", 0, 1},
        {NLX_MESSID_QZA_XMODEM_PACKET, "", "06", 1, 0},
        {NLX_MESSID_QZA_XMODEM_PACKET, "", "15", 1, 0},
        {NLX_MESSID_QZA_XMODEM_PACKET, "", "18", 1, 1},     // one cancel is not a frame
        {NLX_MESSID_QZA_XMODEM_PACKET, "", "18 18", 2, 0},  // two are
        {NLX_MESSID_QZA_XMODEM_PACKET, "", "18 06", 1, 1},  // the first cancel goes
        {NLX_MESSID_QZA_XMODEM_PACKET, "", "43 43", 0, 1},  // anything else goes
        {NLX_MESSID_QZA_FLUSH_INPUT, "", "", 0, 1},
        {NLX_MESSID_QZA_FLUSH_INPUT, "", "41 42", 0, 2},  // never complete
        {NLX_MESSID_QZA_SEND_EXPECT, "C", "", 0, 1},
        {NLX_MESSID_QZA_SEND_EXPECT, "C", "3D 43", 1, 0},
        {NLX_MESSID_QZA_SEND_EXPECT, "C", "43 3D", 0, 1},  // a byte after the text hides it
        // The first 14 characters of "-SEND FILE NOW-C" after noise: kept, 2 missing.
        {NLX_MESSID_QZA_SEND_EXPECT, "-SEND FILE NOW-C",
         "0D 0A 2D 53 45 4E 44 20 46 49 4C 45 20 4E 4F 57", 14, 2},
        {NLX_MESSID_QZA_SEND_EXPECT, "-SEND FILE NOW-C",
         "0D 0A 2D 53 45 4E 44 20 46 49 4C 45 20 4E 4F 57 2D 43", 16, 0},
        {NLX_MESSID_QZA_SEND_EXPECT, "KVX:", "4B 56 58 3A 20", 0, 4},
    };
    for (const Case& c : cases) {
        QzaPtr m = Make(c.id);
        if (c.id == NLX_MESSID_QZA_SEND_EXPECT) {
            m->AppendRequestArgBytes("x");
            m->AppendRequestArgBytes(c.expected);
        }
        const std::string held = Bytes(c.held);
        uint32_t count = static_cast<uint32_t>(held.size());
        uint32_t missing = 99, frame = 99;
        EXPECT_EQ(m->CalculateMinBytesToReadForResponse(
                      reinterpret_cast<const uint8_t*>(held.data()), count, missing, frame),
                  NLX_STATUS_OK)
            << c.held;
        EXPECT_EQ(count, c.count) << c.expected << " / " << c.held;
        EXPECT_EQ(missing, c.missing) << c.expected << " / " << c.held;
        EXPECT_EQ(frame, c.count) << c.held;
    }
}

TEST_F(QzaTest, ThePacketAnswerIsTheResponseValue) {
    for (const uint8_t answer : {NLX_XMODEM_ACK, NLX_XMODEM_NAK, NLX_XMODEM_CAN}) {
        QzaPtr m = Make(NLX_MESSID_QZA_XMODEM_PACKET);
        ASSERT_EQ(m->SetRawBuffer(&answer, 1), NLX_STATUS_OK);
        ASSERT_EQ(m->ParseRawReadBufferForAResponse(), NLX_STATUS_OK);
        int32_t value = -1;
        ASSERT_EQ(m->GetResponseInt(0, value), NLX_STATUS_OK);
        EXPECT_EQ(value, answer);
    }
}

TEST_F(QzaTest, TheFactoryReachesTheClassesUnderTheirProtocols) {
    kvx_test::KvxDevice device;
    using kvx_test::IsA;
    const kvx_test::FactoryRow rows[] = {
        {NLX_PROTOCOL_KVX_RCU, NLX_MESSID_QZA_XMODEM_PACKET, &IsA<NLX_MessageKvxQza>},
        {NLX_PROTOCOL_KVX_RCU, NLX_MESSID_QZA_SEND_EXPECT, &IsA<NLX_MessageKvxQza>},
        {NLX_PROTOCOL_KVX_SERIAL_INSTALL, NLX_MESSID_QZA_FLUSH_INPUT, &IsA<NLX_MessageKvxQza>},
        {NLX_PROTOCOL_KVX_RCU, NLX_MESSID_KVX_RCU_SERIAL_INSTALL,
         &IsA<NLX_MessageSequenceKvxRcuSerialInstall>},
        {NLX_PROTOCOL_KVX_SERIAL_INSTALL, NLX_MESSID_MODEL_GET,
         &IsA<NLX_MessageSequenceKvxQzaModelGet>},
        {NLX_PROTOCOL_KVX_SERIAL_INSTALL, NLX_MESSID_ANALOG_SERIAL_INSTALL,
         &IsA<NLX_MessageSequenceKvxQzaSerialInstall>},
        {NLX_PROTOCOL_PELCO_D, NLX_MESSID_ANALOG_SERIAL_INSTALL,
         &IsA<NLX_MessageSequenceKvxQzaSerialInstall>},
        {NLX_PROTOCOL_COHU, NLX_MESSID_ANALOG_SERIAL_INSTALL,
         &IsA<NLX_MessageSequenceKvxQzaSerialInstall>},
        {NLX_PROTOCOL_PELCO_P, NLX_MESSID_ANALOG_SERIAL_INSTALL,
         &IsA<NLX_MessageSequenceKvxQzaSerialInstall>},
    };
    kvx_test::ExpectFactoryRows(device, rows);
}

}  // namespace
