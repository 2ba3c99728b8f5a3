#include "kvxprotocol/MessageKvxFormat.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/HexText.h"
#include "support/LogCapture.h"

namespace {

// A raw buffer with its cursor and trace, as a message holds them.
class FormatTest : public nlx_test::LogTest {
  protected:
    NLX_MessageKvxFormat Format() {
        return NLX_MessageKvxFormat(&trace, buffer, NLX_RAW_BUFFER_SIZE, used, position);
    }
    std::string Hex() const {
        std::string out;
        static const char kDigits[] = "0123456789ABCDEF";
        for (uint32_t i = 0; i < used; ++i) {
            if (i)
                out += ' ';
            out += kDigits[buffer[i] >> 4];
            out += kDigits[buffer[i] & 0xF];
        }
        return out;
    }
    void Load(std::initializer_list<uint8_t> bytes) {
        used = 0;
        position = 0;
        for (uint8_t b : bytes) buffer[used++] = b;
        trace.str(L"");
    }

    uint8_t buffer[NLX_RAW_BUFFER_SIZE] = {};
    uint32_t used = 0;
    uint32_t position = 0;
    std::wostringstream trace;
};

TEST_F(FormatTest, IntegerFieldsTakeTheNarrowestWidth) {
    const struct {
        int32_t value;
        const char* bytes;
    } cases[] = {
        {12, "2C 01 0C"},
        {-1, "2C 01 FF"},
        {127, "2C 01 7F"},
        {-128, "2C 01 80"},
        {200, "2C 02 00 C8"},
        {-129, "2C 02 FF 7F"},
        {100000, "2C 03 01 86 A0"},
        {-8388609, "2C 04 FF 7F FF FF"},
        {static_cast<int32_t>(0xFFFFFFFFu), "2C 01 FF"},  // an unsigned all-ones
    };
    for (const auto& c : cases) {
        used = 0;
        trace.str(L"");
        ASSERT_EQ(Format().WriteIntField(44, c.value), NLX_STATUS_OK);
        EXPECT_EQ(Hex(), c.bytes) << c.value;
        EXPECT_EQ(trace.str(), L"<NLX_KMGID_ZOOM==" + std::to_wstring(c.value) + L">");
        // and back, after the id
        position = 1;
        NLX_Variant read;
        ASSERT_EQ(Format().ReadFieldValue(read), NLX_STATUS_OK);
        int32_t v = 0;
        EXPECT_EQ(read.GetType(), NLX_VARIANT_INT32);
        read.GetInteger(v);
        EXPECT_EQ(v, c.value);
    }
}

TEST_F(FormatTest, SignedReadsOfEveryWidth) {
    const struct {
        std::initializer_list<uint8_t> bytes;
        int32_t value;
    } cases[] = {
        {{0x03, 0xFF, 0xFF, 0xFE}, -2},
        {{0x02, 0x80, 0x00}, -32768},
        {{0x03, 0x7F, 0xFF, 0xFF}, 8388607},
        {{0x04, 0x80, 0x00, 0x00, 0x00}, INT32_MIN},
    };
    for (const auto& c : cases) {
        Load(c.bytes);
        NLX_Variant v;
        ASSERT_EQ(Format().ReadFieldValue(v), NLX_STATUS_OK);
        int32_t n = 0;
        v.GetInteger(n);
        EXPECT_EQ(n, c.value);
        EXPECT_EQ(position, used);
    }
}

TEST_F(FormatTest, TextAndBytesFields) {
    ASSERT_EQ(Format().WriteStringField(117, L"abc"), NLX_STATUS_OK);
    EXPECT_EQ(Hex(), "75 10 03 61 62 63");
    EXPECT_EQ(trace.str(), L"<NLX_KMGID_SERIAL_NUMBER==\"abc\">");
    used = 0;
    trace.str(L"");
    ASSERT_EQ(Format().WriteStringField(117, L"\u00e9"), NLX_STATUS_OK);
    EXPECT_EQ(Hex(), "75 10 02 C3 A9");
    used = 0;
    trace.str(L"");
    ASSERT_EQ(Format().WriteBytesField(115 + 2 * 65536, std::string("A\t\0", 3)), NLX_STATUS_OK);
    EXPECT_EQ(Hex(), "FB 02 00 73 11 03 41 09 00");
    EXPECT_EQ(trace.str(), L"<NLX_KMGID_TOUR_INDEX_DATA[2]==A<09><00>>");
}

TEST_F(FormatTest, TextReadsWithQuestionMarksForInvalidUtf8) {
    Load({0x10, 0x04, 'a', 0xC3, 0xA9, 0xFF});
    NLX_Variant v;
    ASSERT_EQ(Format().ReadFieldValue(v), NLX_STATUS_OK);
    std::wstring text;
    ASSERT_EQ(v.GetUnicodeString(text), NLX_STATUS_OK);
    EXPECT_EQ(text, L"a\u00e9?");
    EXPECT_EQ(trace.str(), L"a\u00e9?>");
}

TEST_F(FormatTest, ValuesOfOtherTypesAndTheirTraces) {
    Load({0x00});
    NLX_Variant v;
    ASSERT_EQ(Format().ReadFieldValue(v), NLX_STATUS_OK);
    EXPECT_EQ(v.GetType(), NLX_VARIANT_NULL);
    EXPECT_EQ(trace.str(), L"NULL>");

    Load({0x12, 0x00, 0x00, 0x00, 0xCB});
    ASSERT_EQ(Format().ReadFieldValue(v), NLX_STATUS_OK);
    NLX_Status status = 0;
    ASSERT_EQ(v.GetStatus(status), NLX_STATUS_OK);
    EXPECT_EQ(status, NLX_STATUS_TIME_OUT);
    EXPECT_EQ(trace.str(), L"NLX_STATUS_TIME_OUT>");

    Load({0x11, 0x02, 0x7E, 0x7F});
    ASSERT_EQ(Format().ReadFieldValue(v), NLX_STATUS_OK);
    EXPECT_EQ(v.ToOctetString(), std::string("\x7E\x7F"));
    EXPECT_EQ(trace.str(), L"~<7F>>");
}

TEST_F(FormatTest, AnUnknownTypeIsConsumedAndTheNextFieldReadsNormally) {
    Load({0x13, 0x02, 0x41, 0x01, /* next field */ 0x2C, 0x01, 0x05});
    NLX_Variant v;
    v.SetNull();
    ASSERT_EQ(Format().ReadFieldValue(v), NLX_STATUS_OK);
    EXPECT_EQ(v.GetType(), NLX_VARIANT_NULL);  // left as it was
    EXPECT_EQ(position, 4u);
    EXPECT_EQ(trace.str(), L"UnknownType==19><Data=A<01>>");
    uint32_t id = 0;
    ASSERT_EQ(Format().ReadVarUint(id), NLX_STATUS_OK);
    EXPECT_EQ(id, 44u);
    ASSERT_EQ(Format().ReadFieldValue(v), NLX_STATUS_OK);
    int32_t n = 0;
    v.GetInteger(n);
    EXPECT_EQ(n, 5);
}

TEST_F(FormatTest, BadTypesAndCountsPastTheEndFail) {
    log.ExpectErrors();
    const struct {
        std::initializer_list<uint8_t> bytes;
        NLX_Status status;
    } cases[] = {
        {{0x05}, NLX_STATUS_COM_MESSAGE_BAD},
        {{0x0F}, NLX_STATUS_COM_MESSAGE_BAD},
        {{0xF8}, NLX_STATUS_COM_MESSAGE_BAD},                   // no varint starts so
        {{0x10, 0x05, 'a', 'b'}, NLX_STATUS_OPERATION_FAILED},  // text longer than the frame
        {{0x11, 0xFC, 0x7F, 0xFF, 0xFF, 0xFF}, NLX_STATUS_OPERATION_FAILED},
        {{0x14, 0xFA, 0x10, 0x00}, NLX_STATUS_OPERATION_FAILED},  // a skip past the end
        {{0x04, 0x01, 0x02}, NLX_STATUS_OPERATION_FAILED},
        {{}, NLX_STATUS_OPERATION_FAILED},
    };
    for (const auto& c : cases) {
        Load(c.bytes);
        NLX_Variant v;
        EXPECT_EQ(Format().ReadFieldValue(v), c.status);
    }
    Load({0x07});
    NLX_Variant v;
    Format().ReadFieldValue(v);
    EXPECT_EQ(trace.str(), L"ErrorBadTypeCode(7>");
}

TEST_F(FormatTest, AFieldEndingAtTheLastByteFitsAndOneMoreFails) {
    log.ExpectErrors();
    used = NLX_RAW_BUFFER_SIZE - 3;
    EXPECT_EQ(Format().WriteIntField(44, 1), NLX_STATUS_OK);
    EXPECT_EQ(used, NLX_RAW_BUFFER_SIZE);
    used = NLX_RAW_BUFFER_SIZE - 3;
    trace.str(L"");
    EXPECT_EQ(Format().WriteIntField(44, 200), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(trace.str(), L"");
}

TEST_F(FormatTest, SecretValuesTraceAsTheMaskButTravelWhole) {
    ASSERT_EQ(Format().WriteStringField(236 + 65536, L"hunter2"), NLX_STATUS_OK);
    EXPECT_EQ(trace.str(), L"<NLX_KMGID_USER_PASSWORD_INDEXED[1]==\"*****\">");
    EXPECT_EQ(used, 13u);  // 4 id + 1 type + 1 count + 7 text bytes
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer) + 6, 7), "hunter2");
    trace.str(L"");
    position = 4;
    NLX_Variant v;
    ASSERT_EQ(Format().ReadFieldValue(v, true), NLX_STATUS_OK);
    EXPECT_EQ(v.ToUnicodeString(), L"hunter2");
    EXPECT_EQ(trace.str(), L"*****>");
    trace.str(L"");
    used = 0;
    ASSERT_EQ(Format().WriteIntField(NLX_KvxMakeId(570, 0), 1234), NLX_STATUS_OK);
    EXPECT_EQ(trace.str(), L"<NLX_KMGID_SNMP_RO_COMMUNITY==*****>");
}

TEST_F(FormatTest, PackedIds) {
    EXPECT_EQ(NLX_KvxMakeId(235, 3), 235u + 3 * 65536);
    EXPECT_EQ(NLX_KvxIdHigh(235 + 3 * 65536), 3);
    EXPECT_EQ(NLX_KvxIdLow(235 + 3 * 65536), 235u);
    EXPECT_EQ(NLX_KvxIdHigh(0xFFFF0001u), -1);
    log.ExpectErrors();
    EXPECT_EQ(NLX_KvxMakeId(0, 3), 0u);
    EXPECT_EQ(NLX_KvxMakeId(235, 65536), 0u);
}

}  // namespace
