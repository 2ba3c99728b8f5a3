#include <gtest/gtest.h>

#include <set>

#include "core/AspectRatio.h"
#include "core/Base64.h"
#include "core/Crc.h"
#include "core/FrameRate.h"
#include "core/Guid.h"
#include "support/LogCapture.h"

namespace {

using nlx_test::LogTest;

const uint8_t kDigits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};

TEST_F(LogTest, CrcCheckValues) {
    NLX_Crc16XModem crc16;
    EXPECT_EQ(crc16.Update(kDigits, 9), NLX_STATUS_OK);
    EXPECT_EQ(crc16.value, 0x31C3);
    EXPECT_EQ(crc16.table[1], 0x1021);

    NLX_Crc32TiRbl crc32;
    EXPECT_EQ(crc32.Update(kDigits, 4), NLX_STATUS_OK);
    EXPECT_EQ(crc32.Update(kDigits + 4, 5), NLX_STATUS_OK);
    EXPECT_EQ(crc32.value, 0x340BC6D9u);
    EXPECT_EQ(crc32.Update(kDigits, 0), NLX_STATUS_OK);
    EXPECT_EQ(crc32.value, 0x340BC6D9u);
    EXPECT_EQ(crc32.GetTableEntry(1), 0x77073096u);
    EXPECT_EQ(crc32.GetTableEntry(255), 0x2D02EF8Du);

    // The complement of the register, its two bytes exchanged.
    EXPECT_EQ(NLX_HdlcFcsFinish(0x6F91), 0x6E90);

    log.ExpectErrors();
    EXPECT_EQ(crc16.Update(nullptr, 1), NLX_STATUS_UNEXPECTED_NULL_POINTER);
    EXPECT_EQ(crc32.Update(nullptr, 0), NLX_STATUS_UNEXPECTED_NULL_POINTER);
    EXPECT_EQ(crc32.GetTableEntry(256), 0u);
}

TEST_F(LogTest, Base64RoundTripsAndKeepsTrailingZeros) {
    struct Case {
        std::string bytes;
        const char* text;
    };
    const Case cases[] = {
        {"Man", "TWFu"},
        {"M", "TQ=="},
        {"Ma", "TWE="},
        {"", ""},
        {std::string("\x00", 1), "AA=="},
        {std::string("ab\x00\x00", 4), "YWIAAA=="},
        {std::string("\xFB\xFF\x00", 3), "+/8A"},
    };
    for (const Case& c : cases) {
        std::string text = "old";
        EXPECT_EQ(NLX_Base64Encode(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(),
                                   text),
                  NLX_STATUS_OK);
        EXPECT_EQ(text, c.text);
        std::string bytes = "old";
        EXPECT_EQ(NLX_Base64Decode(text, bytes), NLX_STATUS_OK) << c.text;
        EXPECT_EQ(bytes, c.bytes) << c.text;
        std::wstring wide;
        EXPECT_EQ(NLX_Base64EncodeToWide(reinterpret_cast<const uint8_t*>(c.bytes.data()),
                                         c.bytes.size(), wide),
                  NLX_STATUS_OK);
        EXPECT_EQ(wide, std::wstring(text.begin(), text.end()));
        EXPECT_EQ(NLX_Base64DecodeWide(wide, bytes), NLX_STATUS_OK);
        EXPECT_EQ(bytes, c.bytes);
    }
    log.ExpectErrors();
    std::string bytes;
    EXPECT_EQ(NLX_Base64Decode("TW Fu", bytes), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(NLX_Base64DecodeWide(L"TWF\u00FC", bytes), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(NLX_Base64Decode("TQ=A", bytes), NLX_STATUS_UNEXPECTED_NULL_POINTER);
    EXPECT_EQ(NLX_Base64Decode("TWFuT", bytes), NLX_STATUS_UNEXPECTED_NULL_POINTER);
    EXPECT_TRUE(bytes.empty());
    std::string text;
    EXPECT_EQ(NLX_Base64Encode(nullptr, 1, text), NLX_STATUS_UNEXPECTED_NULL_POINTER);
}

TEST(Guid, TextAndGeneration) {
    NLX_Guid zero;
    std::wstring text;
    EXPECT_EQ(zero.ToString(text), NLX_STATUS_OK);
    EXPECT_EQ(text, L"00000000-0000-0000-0000-000000000000");
    NLX_Guid g{0x0123ABCD, 0x00EF, 0x4A5B, {0xC1, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0xF8}};
    g.ToString(text);
    EXPECT_EQ(text, L"0123ABCD-00EF-4A5B-C102-0304050607F8");

    std::set<std::wstring> seen;
    for (int i = 0; i < 8; ++i) {
        NLX_Guid n;
        ASSERT_EQ(n.Generate(), NLX_STATUS_OK);
        EXPECT_NE(n, zero);
        n.ToString(text);
        EXPECT_EQ(text[14], L'4');
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 8u);
    NLX_Guid copy = g;
    EXPECT_EQ(copy, g);
    copy.data4[7] ^= 1;
    EXPECT_NE(copy, g);
}

TEST_F(LogTest, FrameRatesAndAspectRatios) {
    NLX_FrameRate rate;
    EXPECT_EQ(rate.GetNumerator(), 1);
    EXPECT_EQ(rate.GetDenominator(), 30);
    EXPECT_EQ(rate.Set(0, 1), NLX_STATUS_OK);
    EXPECT_EQ(rate.Parse(L"15/30"), NLX_STATUS_OK);
    std::wstring text;
    rate.ToString(text);
    EXPECT_EQ(text, L"15/30");
    NLX_FrameRate copy(rate);
    EXPECT_EQ(copy.GetNumerator(), 15);

    log.ExpectErrors();
    EXPECT_EQ(rate.Set(2, 1), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(rate.Set(1, 0), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(rate.Set(257, 257), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(rate.Parse(L"15:30"), NLX_STATUS_OPERATION_FAILED);
    EXPECT_EQ(rate.Parse(L"30/15"), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(rate.GetNumerator(), 15);
    NLX_FrameRate bad(5, 4);
    EXPECT_EQ(bad.GetNumerator(), 1);

    NLX_AspectRatio ratio;
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(ratio.SetFromIndex(i), NLX_STATUS_OK);
        EXPECT_EQ(ratio.GetIndex(), i);
    }
    EXPECT_EQ(ratio.SetFromIndex(3), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(ratio.width, 0);
    EXPECT_EQ(ratio.height, 0);
    EXPECT_EQ((NLX_AspectRatio{2, 2}).GetIndex(), -1);
}

}  // namespace
