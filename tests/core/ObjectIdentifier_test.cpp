#include <gtest/gtest.h>

#include <sstream>

#include "core/ObjectIdentifier.h"
#include "support/LogCapture.h"

namespace {

using nlx_test::LogTest;

std::string Hex(const NLX_ObjectIdentifier& oid) {
    std::string text;
    char digits[4];
    for (uint32_t i = 0; i < oid.length; ++i) {
        snprintf(digits, sizeof(digits), i ? " %02X" : "%02X", oid.encoded[i]);
        text += digits;
    }
    return text;
}

NLX_ObjectIdentifier Oid(const char* text) {
    NLX_ObjectIdentifier oid;
    EXPECT_EQ(oid.FromDottedText(text), NLX_STATUS_OK) << text;
    return oid;
}

TEST(ObjectIdentifier, EncodesAndDecodesDottedText) {
    struct Case {
        const char* text;
        const char* encoded;
        uint32_t prefixLength, lastArc;
        const char* dotted;  // null: the text itself
    };
    const Case cases[] = {
        {"1.3.6.1.4.1", "2B 06 01 04 01", 4, 1, nullptr},
        {"2.999", "88 37", 0, 999, nullptr},
        {"1.3", "2B", 0, 3, nullptr},
        {"2.40", "78", 0, 40, nullptr},
        {"1.3.128", "2B 81 00", 1, 128, nullptr},
        {"1.3.4294967295", "2B 8F FF FF FF 7F", 1, 4294967295u, nullptr},
        {"", "00", 0, 0, "0.0"},
        {"1", "28", 0, 0, "1.0"},
    };
    for (const Case& c : cases) {
        NLX_ObjectIdentifier oid = Oid(c.text);
        EXPECT_EQ(Hex(oid), c.encoded) << c.text;
        EXPECT_EQ(oid.prefixLength, c.prefixLength) << c.text;
        EXPECT_EQ(oid.lastArc, c.lastArc) << c.text;
        std::string dotted;
        EXPECT_EQ(oid.ToDottedText(dotted), NLX_STATUS_OK);
        EXPECT_EQ(dotted, c.dotted ? c.dotted : c.text);
    }
    std::ostringstream out;
    out << Oid("1.3.6.1.2");
    EXPECT_EQ(out.str(), "1.3.6.1.2");
}

TEST_F(LogTest, ObjectIdentifierErrors) {
    log.ExpectErrors();
    NLX_ObjectIdentifier oid = Oid("1.3.6");
    for (const char* bad : {"1.3.4294967296", "0.40", "1.40", "3.1", "1.3.a", "2.1000"}) {
        NLX_ObjectIdentifier other = oid;
        EXPECT_EQ(other.FromDottedText(bad), NLX_STATUS_INVALID_PARAMETER) << bad;
    }
    // Malformed characters leave the identifier as it was.
    EXPECT_EQ(oid.FromDottedText("1.3.a"), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(Hex(oid), "2B 06");

    std::string many = "1.3";
    for (int i = 0; i < 126; ++i) many += ".1";
    EXPECT_EQ(oid.FromDottedText(many), NLX_STATUS_OK);  // 128 arcs
    EXPECT_EQ(oid.FromDottedText(many + ".1"), NLX_STATUS_INVALID_PARAMETER);

    // The encoding ends inside an arc: the text so far is delivered.
    const uint8_t cut[] = {0x2B, 0x06, 0x81};
    ASSERT_EQ(oid.SetEncoded(cut, 3), NLX_STATUS_OK);
    std::string text;
    EXPECT_EQ(oid.ToDottedText(text), NLX_STATUS_OPERATION_FAILED);
    EXPECT_EQ(text, "1.3.6");
    EXPECT_EQ(NLX_ObjectIdentifier{}.ToDottedText(text), NLX_STATUS_OPERATION_FAILED);
    EXPECT_EQ(text, "");
    // An arc wider than 32 bits is refused, not cut to its low bits; the
    // widest that fits still reads.
    const uint8_t wide[] = {0x2B, 0xD1, 0xD1, 0xD1, 0xD1, 0x2E};
    ASSERT_EQ(oid.SetEncoded(wide, 6), NLX_STATUS_OK);
    EXPECT_EQ(oid.ToDottedText(text), NLX_STATUS_OPERATION_FAILED);
    EXPECT_EQ(text, "1.3");
    // A padded arc (leading 0x80) is not the minimal encoding BER asks for.
    const uint8_t padded[] = {0x2B, 0x80, 0x06};
    ASSERT_EQ(oid.SetEncoded(padded, 3), NLX_STATUS_OK);
    EXPECT_EQ(oid.ToDottedText(text), NLX_STATUS_OPERATION_FAILED);
    EXPECT_EQ(text, "1.3");
    const uint8_t widest[] = {0x2B, 0x8F, 0xFF, 0xFF, 0xFF, 0x7F};
    ASSERT_EQ(oid.SetEncoded(widest, 6), NLX_STATUS_OK);
    EXPECT_EQ(oid.ToDottedText(text), NLX_STATUS_OK);
    EXPECT_EQ(text, "1.3.4294967295");

    uint8_t full[128];
    memset(full, 0x01, sizeof(full));
    EXPECT_EQ(oid.SetEncoded(full, 129), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(oid.length, 0u);
    EXPECT_EQ(oid.SetEncoded(nullptr, 1), NLX_STATUS_UNEXPECTED_NULL_POINTER);
    ASSERT_EQ(oid.SetEncoded(full, 128), NLX_STATUS_OK);
    EXPECT_EQ(oid.AppendArc(5), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(oid.length, 128u);
}

TEST_F(LogTest, PrefixesOrderAndEquality) {
    NLX_ObjectIdentifier column = Oid("1.3.6.1");
    uint32_t arc = 99;
    EXPECT_TRUE(column.IsPrefixOf(Oid("1.3.6.1.2")));
    EXPECT_TRUE(column.IsPrefixOf(column));
    EXPECT_FALSE(Oid("1.3.6.1.2").IsPrefixOf(column));
    EXPECT_EQ(column.GetArcAfterPrefix(Oid("1.3.6.1.2"), arc), NLX_STATUS_OK);
    EXPECT_EQ(arc, 2u);
    EXPECT_EQ(column.GetArcAfterPrefix(Oid("1.3.6.1.300"), arc), NLX_STATUS_OK);
    EXPECT_EQ(arc, 300u);
    EXPECT_EQ(column.GetArcAfterPrefix(column, arc), NLX_STATUS_OK);
    EXPECT_EQ(arc, 0u);

    EXPECT_TRUE(Oid("1.3.6.1.2") < Oid("1.3.6.1.3"));
    EXPECT_FALSE(Oid("1.3.6.1") < Oid("1.3.6.1.2"));
    EXPECT_FALSE(Oid("1.3.6.1.2") < Oid("1.3.6.1"));

    // Equality compares the whole encoding, the last arc included.
    EXPECT_EQ(Oid("1.3.6.1.2"), Oid("1.3.6.1.2"));
    EXPECT_NE(Oid("1.3.6.1.2"), Oid("1.3.6.1.3"));
    EXPECT_NE(Oid("1.3.6.1"), Oid("1.3.6.1.2"));

    NLX_ObjectIdentifier received;
    const uint8_t bytes[] = {0x2B, 0x06, 0x01, 0x04, 0x01};
    ASSERT_EQ(received.SetEncoded(bytes, 5), NLX_STATUS_OK);
    EXPECT_EQ(received.prefixLength, 0u);
    NLX_ObjectIdentifier copy;
    EXPECT_EQ(copy.Assign(received), NLX_STATUS_OK);
    EXPECT_EQ(copy.prefixLength, 4u);
    EXPECT_EQ(copy.lastArc, 1u);
    EXPECT_EQ(copy, received);
    EXPECT_EQ(copy.Assign(NLX_ObjectIdentifier{}), NLX_STATUS_OK);
    EXPECT_EQ(copy.length, 0u);

    log.ExpectErrors();
    EXPECT_EQ(column.GetArcAfterPrefix(Oid("1.3.6.1.2.1"), arc), NLX_STATUS_INVALID_CALL);
    EXPECT_EQ(Oid("1.3.6.2").GetArcAfterPrefix(Oid("1.3.6.1.2"), arc), NLX_STATUS_INVALID_CALL);
}

}  // namespace
