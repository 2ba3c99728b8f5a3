// The SNMP BER codec: integers and lengths in their fewest bytes, elements
// closed in place, and a reader that never reads past the element around it.

#include "protocols-cohu-pelco-ntcip/ntcip/NtcipBer.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "support/LogCapture.h"

namespace {

using Bytes = std::vector<uint8_t>;

class NtcipBerTest : public nlx_test::LogTest {};

Bytes Written(const std::function<NLX_Status(NLX_BerWriter&)>& write, uint32_t capacity = 4096) {
    Bytes buffer(capacity);
    uint32_t length = 0;
    NLX_BerWriter writer(buffer.data(), capacity, length);
    EXPECT_EQ(write(writer), NLX_STATUS_OK);
    buffer.resize(length);
    return buffer;
}

TEST_F(NtcipBerTest, IntegersTakeTheirFewestTwosComplementBytesBothWays) {
    const struct {
        int32_t value;
        Bytes contents;
    } cases[] = {
        {0, {0x00}},
        {127, {0x7F}},
        {128, {0x00, 0x80}},
        {200, {0x00, 0xC8}},
        {-1, {0xFF}},
        {-128, {0x80}},
        {-129, {0xFF, 0x7F}},
        {32767, {0x7F, 0xFF}},
        {32768, {0x00, 0x80, 0x00}},
        {-8388609, {0xFF, 0x7F, 0xFF, 0xFF}},
        {INT32_MIN, {0x80, 0x00, 0x00, 0x00}},
    };
    for (const auto& c : cases) {
        Bytes expected = {NLX_BER_INTEGER, static_cast<uint8_t>(c.contents.size())};
        expected.insert(expected.end(), c.contents.begin(), c.contents.end());
        EXPECT_EQ(Written([&](NLX_BerWriter& w) { return w.WriteInteger(c.value); }), expected)
            << c.value;
        NLX_BerReader reader(expected.data(), expected.size());
        int32_t read = 0;
        EXPECT_EQ(reader.ReadInteger(read), NLX_STATUS_OK);
        EXPECT_EQ(read, c.value);
        EXPECT_TRUE(reader.AtEnd());
    }
    // A Counter with contents 0x80 reads as the pattern of -128; empty contents as 0.
    const Bytes counter = {NLX_BER_COUNTER, 1, 0x80, NLX_BER_INTEGER, 0};
    NLX_BerReader reader(counter.data(), counter.size());
    NLX_Variant value;
    ASSERT_EQ(reader.ReadValue(value), NLX_STATUS_OK);
    uint32_t pattern = 0;
    EXPECT_EQ(value.GetType(), NLX_VARIANT_UINT32);
    EXPECT_EQ(value.GetInteger(pattern), NLX_STATUS_OK);
    EXPECT_EQ(pattern, 0xFFFFFF80u);
    ASSERT_EQ(reader.ReadValue(value), NLX_STATUS_OK);
    int32_t zero = 5;
    EXPECT_EQ(value.GetInteger(zero), NLX_STATUS_OK);
    EXPECT_EQ(zero, 0);
}

TEST_F(NtcipBerTest, ClosingAnElementInsertsItsLongFormLengthInFront) {
    // An octet string of n bytes inside a sequence: the string's header and
    // then the sequence's grow to the long forms 0x81 nn and 0x82 nn nn.
    const struct {
        uint32_t octets;
        Bytes head;
    } cases[] = {
        {125, {NLX_BER_SEQUENCE, 127, NLX_BER_OCTET_STRING, 125}},
        {126, {NLX_BER_SEQUENCE, 0x81, 128, NLX_BER_OCTET_STRING, 126}},
        {128, {NLX_BER_SEQUENCE, 0x81, 131, NLX_BER_OCTET_STRING, 0x81, 128}},
        {253, {NLX_BER_SEQUENCE, 0x82, 0x01, 0x00, NLX_BER_OCTET_STRING, 0x81, 253}},
        {3000, {NLX_BER_SEQUENCE, 0x82, 0x0B, 0xBC, NLX_BER_OCTET_STRING, 0x82, 0x0B, 0xB8}},
    };
    for (const auto& c : cases) {
        const Bytes message = Written([&](NLX_BerWriter& w) {
            const uint32_t start = w.Begin();
            NLX_Status status = w.WriteOctetString(std::string(c.octets, 'x'));
            return status == NLX_STATUS_OK ? w.End(start, NLX_BER_SEQUENCE) : status;
        });
        ASSERT_GT(message.size(), c.head.size());
        EXPECT_EQ(Bytes(message.begin(), message.begin() + c.head.size()), c.head) << c.octets;
        NLX_BerReader reader(message.data(), message.size());
        NLX_BerReader inner(nullptr, 0);
        ASSERT_EQ(reader.Enter(NLX_BER_SEQUENCE, inner), NLX_STATUS_OK) << c.octets;
        EXPECT_TRUE(reader.AtEnd());
        std::string octets;
        EXPECT_EQ(inner.ReadOctetString(octets), NLX_STATUS_OK);
        EXPECT_EQ(octets.size(), c.octets);
        EXPECT_TRUE(inner.AtEnd());
    }
}

TEST_F(NtcipBerTest, AFullBufferAndAnUnwritableValueFail) {
    Bytes buffer(5);
    uint32_t length = 0;
    NLX_BerWriter writer(buffer.data(), 5, length);
    log.ExpectErrors();
    EXPECT_EQ(writer.WriteOctetString("abcd"), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(writer.WriteInteger(1), NLX_STATUS_OK);
    const uint32_t start = writer.Begin();
    EXPECT_EQ(writer.WriteNull(), NLX_STATUS_OK);
    EXPECT_EQ(writer.End(start, NLX_BER_SEQUENCE), NLX_STATUS_INVALID_PARAMETER);
    NLX_Variant floating;
    floating.SetFloat(1.5f);
    EXPECT_EQ(writer.WriteValue(floating), NLX_STATUS_NOT_IMPLEMENTED);
}

// Every length is checked against what is left of its element before a byte
// is read: a binding that claims more than its sequence holds, a length
// field of five bytes, an unknown tag and an oversized identifier all fail
// with 301.
TEST_F(NtcipBerTest, ReceivedLengthsAndTagsAreCheckedBeforeAnythingIsRead) {
    Bytes longOid = {NLX_BER_OBJECT_IDENTIFIER, 0x81, 129};
    longOid.insert(longOid.end(), 129, 0x01);
    const Bytes cases[] = {
        {NLX_BER_SEQUENCE, 5, NLX_BER_INTEGER, 1, 0},           // the sequence claims 5 of 3
        {NLX_BER_SEQUENCE, 3, NLX_BER_INTEGER, 4, 0, 0, 0, 0},  // the integer claims past it
        {NLX_BER_SEQUENCE, 0x85, 0, 0, 0, 0, 1, 0},             // five length bytes
        {NLX_BER_SEQUENCE, 0x84, 0xFF, 0xFF, 0xFF, 0xFF},       // 4 GB declared
        {0x31, 0},                                              // a tag of no use here
        {NLX_BER_SEQUENCE},                                     // cut in the header
        {NLX_BER_SEQUENCE, 0x82, 0x01},                         // cut in the length
        longOid,
    };
    log.ExpectErrors();
    for (const Bytes& bytes : cases) {
        NLX_BerReader reader(bytes.data(), bytes.size());
        NLX_Status status = NLX_STATUS_OK;
        if (bytes[0] == NLX_BER_OBJECT_IDENTIFIER) {
            NLX_ObjectIdentifier oid;
            status = reader.ReadObjectIdentifier(oid);
        } else {
            NLX_BerReader inner(nullptr, 0);
            status = reader.Enter(NLX_BER_SEQUENCE, inner);
            int32_t value = 0;
            if (status == NLX_STATUS_OK)
                status = inner.ReadInteger(value);
        }
        EXPECT_EQ(status, NLX_STATUS_COM_MESSAGE_BAD) << bytes.size();
    }
    EXPECT_TRUE(log.Contains(L"NTCIP - Message length greater than 32-bits is not supported"));
}

TEST_F(NtcipBerTest, ValuesRoundTripByTheirType) {
    NLX_ObjectIdentifier oid;
    ASSERT_EQ(oid.FromDottedText("1.3.6.1.4.1.1206.4.2.7.4.1.0"), NLX_STATUS_OK);
    std::vector<NLX_Variant> values(5);
    values[0].SetInt32(-300);
    values[1].SetUInt32(0xFFFFFFFF);  // written as the pattern of -1, read back signed
    values[2].SetOctetString(std::string("\x80\x00", 2));
    values[3].SetNull();
    values[4].SetObjectIdentifier(oid);
    const Bytes bytes = Written([&](NLX_BerWriter& w) {
        for (const NLX_Variant& v : values) {
            NLX_Status status = w.WriteValue(v);
            if (status != NLX_STATUS_OK)
                return status;
        }
        return NLX_STATUS_OK;
    });
    NLX_BerReader reader(bytes.data(), bytes.size());
    NLX_Variant read;
    int32_t number = 0;
    ASSERT_EQ(reader.ReadValue(read), NLX_STATUS_OK);
    EXPECT_EQ(read.GetInteger(number), NLX_STATUS_OK);
    EXPECT_EQ(number, -300);
    ASSERT_EQ(reader.ReadValue(read), NLX_STATUS_OK);
    EXPECT_EQ(read.GetType(), NLX_VARIANT_INT32);
    EXPECT_EQ(read.GetInteger(number), NLX_STATUS_OK);
    EXPECT_EQ(number, -1);
    ASSERT_EQ(reader.ReadValue(read), NLX_STATUS_OK);
    std::string octets;
    EXPECT_EQ(read.GetOctetString(octets), NLX_STATUS_OK);
    EXPECT_EQ(octets, std::string("\x80\x00", 2));
    ASSERT_EQ(reader.ReadValue(read), NLX_STATUS_OK);
    EXPECT_EQ(read.GetType(), NLX_VARIANT_NULL);
    ASSERT_EQ(reader.ReadValue(read), NLX_STATUS_OK);
    NLX_ObjectIdentifier back;
    EXPECT_EQ(read.GetObjectIdentifier(back), NLX_STATUS_OK);
    EXPECT_EQ(back, oid);
    EXPECT_TRUE(reader.AtEnd());
}

}  // namespace
