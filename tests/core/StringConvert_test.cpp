/*
 * Checks the conversions between wide text and UTF-8, Latin-1 and ASCII bytes, on chosen edge
 * cases and against the C library's iconv. Two families of calls are covered: those with a policy,
 * which return a status and can put ? for what they cannot convert, and NLX_DecodeUtf8 and
 * NLX_EncodeUtf8, which take a rule, return a bool and can put U+FFFD. They differ on the same
 * bytes: for C3 41 the first gives a single ?, the second U+FFFD and then A. The last tests read
 * from buffers and repair text that holds one byte per character.
 */
#include "core/StringConvert.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <random>

#include "core/Buffer.h"
#include "support/LogCapture.h"

namespace {

// The C library's converter, the reference for the round trips below.
template <class To, class From>
std::optional<std::basic_string<To>> Iconv(const char* to, const char* from,
                                           std::basic_string_view<From> text) {
    iconv_t cd = iconv_open(to, from);
    EXPECT_NE(cd, reinterpret_cast<iconv_t>(-1));
    std::string in(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(From));
    // Four bytes per input byte cover the widest growth here, one ASCII byte to one 4-byte wide
    // character, so running out of room cannot be the reason for a failure.
    std::string out(in.size() * 4 + 16, '\0');
    char* inPointer = in.data();
    size_t inLeft = in.size();
    char* outPointer = out.data();
    size_t outLeft = out.size();
    size_t done = iconv(cd, &inPointer, &inLeft, &outPointer, &outLeft);
    iconv_close(cd);
    // -1 stands for malformed or cut input, which callers see as an empty optional.
    if (done == static_cast<size_t>(-1))
        return std::nullopt;
    // iconv lowers outLeft by what it writes: a single A takes 4 of 20 bytes and leaves 16, so one
    // wide character comes back.
    size_t bytes = out.size() - outLeft;
    return std::basic_string<To>(reinterpret_cast<const To*>(out.data()), bytes / sizeof(To));
}

using StringConvertTest = nlx_test::LogTest;

struct DecodeCase {
    const char* bytes;
    // Seen in the results below: 0 gives up with empty text, 2 puts ? and still reports failure, 3
    // puts ? and reports OK.
    NLX_ConvertPolicy policy;
    const wchar_t* text;
    NLX_Status status;
};

TEST_F(StringConvertTest, Utf8Decoding) {
    const DecodeCase cases[] = {
        {"\xC3\xA4", 0, L"\u00E4", NLX_STATUS_OK},
        {"\xE2\x82\xAC", 0, L"\u20AC", NLX_STATUS_OK},
        {"\xF0\x9F\x98\x80!", 0, L"\U0001F600!", NLX_STATUS_OK},
        {"", 0, L"", NLX_STATUS_OK},
        {"\xC0\x80x", 0, L"", NLX_STATUS_OPERATION_FAILED},
        {"\xC0\x80x", 2, L"?x", NLX_STATUS_OPERATION_FAILED},
        {"\xE0\x82\xAC", 3, L"?", NLX_STATUS_OK},
        // The byte that breaks a sequence goes with it.
        {"\xC3\x41", 2, L"?", NLX_STATUS_OPERATION_FAILED},
        {"a\xE2\x82", 2, L"a?", NLX_STATUS_OPERATION_FAILED},
        {"\x80\xBF", 3, L"??", NLX_STATUS_OK},
        {"\xFE\xFF", 2, L"??", NLX_STATUS_OPERATION_FAILED},
        // Forms beyond U+10FFFF cannot be held.
        {"\xF4\x90\x80\x80", 2, L"?", NLX_STATUS_OPERATION_FAILED},
        {"\xF8\x88\x80\x80\x80", 2, L"?", NLX_STATUS_OPERATION_FAILED},
        {"\xFC\x84\x80\x80\x80\x80z", 2, L"?z", NLX_STATUS_OPERATION_FAILED},
        // What the encoder writes for a surrogate reads back as that unit.
        {"\xED\xA0\x80", 0, L"\xD800", NLX_STATUS_OK},
        {"ok\xC3", 5, L"ok", NLX_STATUS_INVALID_PARAMETER},
        // Runs of 7-bit bytes on both sides of a sequence and of a bad byte.
        {"abc\xC3\xA9xyz", 0, L"abc\xE9xyz", NLX_STATUS_OK},
        {"ab\x80"
         "cd",
         3, L"ab?cd", NLX_STATUS_OK},
    };
    log.ExpectErrors();
    for (const DecodeCase& c : cases) {
        std::wstring out = L"junk";
        EXPECT_EQ(NLX_Utf8ToWide(c.bytes, out, c.policy), c.status) << c.bytes;
        EXPECT_EQ(out, c.text) << c.bytes;
    }
}

TEST_F(StringConvertTest, DecodingStopsAtTheEndOfAView) {
    // Without a terminator after it, a cut sequence must not read on.
    const char bytes[] = {'a', '\xE2', '\x82', '\xAC'};
    std::wstring out;
    // The view ends one byte before the sequence would be complete; a decoder that read on would
    // return the euro sign and not the mark.
    EXPECT_EQ(NLX_Utf8ToWide(std::string_view(bytes, 3), out, NLX_CONVERT_REPLACE_SILENT),
              NLX_STATUS_OK);
    EXPECT_EQ(out, L"a?");
    // A zero byte ends the text even inside a view, so y is dropped.
    EXPECT_EQ(NLX_Utf8ToWide(std::string_view("x\0y", 3), out, NLX_CONVERT_FAIL), NLX_STATUS_OK);
    EXPECT_EQ(out, L"x");
}

TEST_F(StringConvertTest, PoliciesTraceAsTheyPromise) {
    struct Case {
        NLX_ConvertPolicy policy;
        const wchar_t* text;
        NLX_Status status;
        size_t traces;
    };
    // Tracing is done once per call, not per bad character: two are marked, one entry is logged.
    // Policy 5 leaves both out and reports OK.
    const Case cases[] = {
        {NLX_CONVERT_FAIL, L"", NLX_STATUS_OPERATION_FAILED, 1},
        {NLX_CONVERT_REPLACE_TRACE, L"?b?", NLX_STATUS_OPERATION_FAILED, 1},
        {NLX_CONVERT_REPLACE, L"?b?", NLX_STATUS_OPERATION_FAILED, 0},
        {NLX_CONVERT_REPLACE_SILENT, L"?b?", NLX_STATUS_OK, 0},
        {5, L"b", NLX_STATUS_OK, 0},
    };
    log.ExpectErrors();
    for (const Case& c : cases) {
        log.Clear();
        std::wstring out = L"junk";
        EXPECT_EQ(NLX_AsciiToWide("\xC4"
                                  "b\xFF",
                                  out, c.policy),
                  c.status)
            << c.policy;
        EXPECT_EQ(out, c.text) << c.policy;
        // Counted before the narrowing call, which has the same policy and could add entries of
        // its own.
        EXPECT_EQ(log.EntriesOfType(NLX_LOG_ABORT).size(), c.traces) << c.policy;
        std::string narrow = "junk";
        EXPECT_EQ(NLX_WideToAscii(L"\u00C4b\u20AC", narrow, c.policy), c.status) << c.policy;
        std::wstring back;
        // Latin-1 turns each byte into the character of the same number, so the narrow result can
        // be compared with the same wide text.
        NLX_Latin1ToWide(narrow, back);
        EXPECT_EQ(back, c.text) << c.policy;
    }
    log.Clear();
    std::wstring wide;
    std::string narrow;
    // Two malformed places, C3 41 and the cut C3 at the end, still share one entry.
    EXPECT_EQ(NLX_Utf8ToWide("\xC3\x41\xC3", wide, NLX_CONVERT_REPLACE_TRACE),
              NLX_STATUS_OPERATION_FAILED);
    EXPECT_EQ(wide, L"??");
    EXPECT_EQ(log.EntriesOfType(NLX_LOG_ABORT).size(), 1u);

    log.Clear();
    // Null is traced even under policy 3, which is silent about bad characters; the six calls from
    // here on leave the six entries counted below.
    EXPECT_EQ(NLX_AsciiToWide(static_cast<const char*>(nullptr), wide, 3),
              NLX_STATUS_UNEXPECTED_NULL_POINTER);
    EXPECT_EQ(NLX_Utf8ToWide(static_cast<const char*>(nullptr), wide, 3),
              NLX_STATUS_UNEXPECTED_NULL_POINTER);
    EXPECT_EQ(NLX_Latin1ToWide(static_cast<const char*>(nullptr), wide),
              NLX_STATUS_UNEXPECTED_NULL_POINTER);
    EXPECT_EQ(NLX_WideToAscii(static_cast<const wchar_t*>(nullptr), narrow, 3),
              NLX_STATUS_UNEXPECTED_NULL_POINTER);
    EXPECT_EQ(NLX_WideToUtf8(static_cast<const wchar_t*>(nullptr), narrow),
              NLX_STATUS_UNEXPECTED_NULL_POINTER);
    EXPECT_EQ(NLX_CopyNarrow(nullptr, narrow), NLX_STATUS_UNEXPECTED_NULL_POINTER);
    EXPECT_TRUE(wide.empty() && narrow.empty());
    EXPECT_EQ(log.EntriesOfType(NLX_LOG_ABORT).size(), 6u);
}

TEST_F(StringConvertTest, Utf8Encoding) {
    struct Case {
        const wchar_t* text;
        const char* bytes;
    };
    // The rows sit on the limits of the sequence lengths: 7F is the last single byte, 80 the first
    // pair, 7FF the last pair, FFFF the last triple. A lone surrogate is encoded like any other
    // unit, and 0x110000 becomes ? without a failure.
    const Case cases[] = {
        {L"\u20AC", "\xE2\x82\xAC"},
        {L"\x7F", "\x7F"},
        {L"\u0080", "\xC2\x80"},
        {L"\u07FF", "\xDF\xBF"},
        {L"\uFFFF", "\xEF\xBF\xBF"},
        {L"\xDC00", "\xED\xB0\x80"},
        {L"\U0010FFFF", "\xF4\x8F\xBF\xBF"},
        {L"\x110000-", "?-"},
        {L"", ""},
    };
    for (const Case& c : cases) {
        std::string out = "junk";
        EXPECT_EQ(NLX_WideToUtf8(c.text, out), NLX_STATUS_OK);
        EXPECT_EQ(out, c.bytes);
    }
}

// The three rules for text that must stay whole, on the same inputs: strict
// refuses, replace marks each bad byte with U+FFFD, Latin-1 keeps each bad
// byte as its own character; decoding goes on at the next byte.
TEST(Utf8Rules, EachRuleOnTheSameBytes) {
    using namespace std::string_view_literals;
    struct Case {
        std::string_view bytes;
        std::wstring_view replaced;
        std::wstring_view latin1;
    };
    // The sv suffix keeps the length of the literal, so the row with a zero in the middle is not
    // cut there.
    const Case cases[] = {
        {"a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80"sv, L"a\u00E4\u20AC\U0001F600"sv,
         L"a\u00E4\u20AC\U0001F600"sv},
        {"x\0y"sv, L"x\0y"sv, L"x\0y"sv},                      // zero characters stay
        {"\xC3\x41"sv, L"\uFFFDA"sv, L"\u00C3A"sv},            // the breaking byte is read again
        {"\xC0\x80"sv, L"\uFFFD\uFFFD"sv, L"\u00C0\u0080"sv},  // overlong
        {"\xED\xA0\x80"sv, L"\uFFFD\uFFFD\uFFFD"sv, L"\u00ED\u00A0\u0080"sv},  // a surrogate
        {"\xF4\x90\x80\x80"sv, L"\uFFFD\uFFFD\uFFFD\uFFFD"sv, L"\u00F4\u0090\u0080\u0080"sv},
        {"a\xE2\x82"sv, L"a\uFFFD\uFFFD"sv, L"a\u00E2\u0082"sv},  // cut short
        {"\xFF"sv, L"\uFFFD"sv, L"\u00FF"sv},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        // No row encodes U+FFFD itself, so finding it in the expected text means that the bytes
        // are malformed.
        const bool valid = c.replaced.find(L'\uFFFD') == std::wstring_view::npos;
        // Decoding appends, so the prefix must survive; after a refusal the text is not compared.
        std::wstring strict = L"kept ";
        EXPECT_EQ(NLX_DecodeUtf8(c.bytes, strict, NLX_UTF8_STRICT), valid);
        if (valid) {
            EXPECT_EQ(strict, L"kept " + std::wstring(c.replaced));
        }
        std::wstring replaced, latin1;
        EXPECT_TRUE(NLX_DecodeUtf8(c.bytes, replaced, NLX_UTF8_REPLACE));
        EXPECT_TRUE(NLX_DecodeUtf8(c.bytes, latin1, NLX_UTF8_LATIN1));
        EXPECT_EQ(replaced, c.replaced);
        EXPECT_EQ(latin1, c.latin1);
    }

    // Encoding: what UTF-8 cannot carry refuses the text or becomes U+FFFD.
    const std::wstring text = std::wstring(L"a") + wchar_t(0xD800) + wchar_t(0x110000) + L"\u00E4";
    std::string out;
    EXPECT_FALSE(NLX_EncodeUtf8(text, out, NLX_UTF8_STRICT));
    out.clear();
    EXPECT_TRUE(NLX_EncodeUtf8(text, out, NLX_UTF8_REPLACE));
    EXPECT_EQ(out, "a\xEF\xBF\xBD\xEF\xBF\xBD\xC3\xA4");
}

// Every code point through both directions, against the C library.
TEST_F(StringConvertTest, RoundTripMatchesIconv) {
    std::wstring all;
    // Takes each value below 0x10000 and from there every 97th. It starts at 1 because a zero byte
    // would end the decoding early.
    for (uint32_t u = 1; u <= 0x10FFFF; u += u < 0x10000 ? 1 : 97) {
        if (u < 0xD800 || u > 0xDFFF)
            all.push_back(static_cast<wchar_t>(u));
    }
    std::string bytes;
    ASSERT_EQ(NLX_WideToUtf8(all, bytes), NLX_STATUS_OK);
    std::optional<std::string> reference = Iconv<char>("UTF-8", "WCHAR_T", std::wstring_view(all));
    ASSERT_TRUE(reference);
    EXPECT_TRUE(bytes == *reference);
    std::wstring back;
    ASSERT_EQ(NLX_Utf8ToWide(bytes, back, NLX_CONVERT_FAIL), NLX_STATUS_OK);
    EXPECT_TRUE(back == all);

    std::string latin;
    for (int b = 1; b < 256; ++b) latin.push_back(static_cast<char>(b));
    std::wstring wide;
    ASSERT_EQ(NLX_Latin1ToWide(latin, wide), NLX_STATUS_OK);
    EXPECT_EQ(wide, Iconv<wchar_t>("WCHAR_T", "ISO-8859-1", std::string_view(latin)));
}

// Random byte strings: what the C library accepts we decode alike, and what
// it rejects we report as malformed.
TEST_F(StringConvertTest, MalformedInputAgreesWithIconv) {
    // A fixed seed gives the same sequence in each run, so a failure can be repeated.
    std::mt19937 random(20240611);
    // Bytes at the edges of the lead and continuation ranges; bytes drawn from all 256 would
    // seldom form a valid longer sequence.
    const uint8_t interesting[] = {0x41, 0x7F, 0x80, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1,
                                   0xC2, 0xDF, 0xE0, 0xE1, 0xED, 0xEF, 0xF0, 0xF4,
                                   0xF5, 0xF8, 0xFC, 0xFE, 0xFF, 0x90};
    int accepted = 0;
    int rejected = 0;
    log.ExpectErrors();
    for (int run = 0; run < 20000; ++run) {
        std::string bytes(1 + random() % 6, '\0');
        for (char& b : bytes) b = static_cast<char>(interesting[random() % sizeof interesting]);
        std::wstring ours;
        NLX_Status status = NLX_Utf8ToWide(bytes, ours, NLX_CONVERT_FAIL);
        // Lone surrogates are ours to keep; the reference refuses them.
        if (bytes.find("\xED\xA0") != std::string::npos ||
            bytes.find("\xED\xBF") != std::string::npos)
            continue;
        std::optional<std::wstring> reference =
            Iconv<wchar_t>("WCHAR_T", "UTF-8", std::string_view(bytes));
        // The C library takes values above U+10FFFF, which Unicode has not.
        bool beyond = reference && std::any_of(reference->begin(), reference->end(), [](wchar_t c) {
                          return static_cast<uint32_t>(c) > 0x10FFFF;
                      });
        if (reference && !beyond) {
            ++accepted;
            EXPECT_EQ(status, NLX_STATUS_OK) << testing::PrintToString(bytes);
            EXPECT_TRUE(ours == *reference);
        } else {
            ++rejected;
            EXPECT_EQ(status, NLX_STATUS_OPERATION_FAILED);
            EXPECT_TRUE(ours.empty());
            // Replacing keeps every good character and marks the rest.
            std::wstring marked;
            EXPECT_EQ(NLX_Utf8ToWide(bytes, marked, NLX_CONVERT_REPLACE_SILENT), NLX_STATUS_OK);
            // ? is not among the bytes drawn, so a ? found here can only be a mark.
            EXPECT_NE(marked.find(L'?'), std::wstring::npos);
        }
    }
    // Keeps the test from passing when hardly any input reaches one of the two branches.
    EXPECT_GT(accepted, 300);
    EXPECT_GT(rejected, 5000);
}

TEST_F(StringConvertTest, BufferForms) {
    NLX_BufferRam buffer;
    std::string bytes = "skip \xC3\xA4\xE2\x82\xAC!";
    uint32_t count = static_cast<uint32_t>(bytes.size());
    ASSERT_EQ(buffer.Write(bytes.data(), count), NLX_STATUS_OK);
    // Decoding begins at the read position: five bytes in, behind the word and its blank.
    ASSERT_EQ(buffer.SeekRead(NLX_SEEK_BEGIN, 5), NLX_STATUS_OK);
    std::wstring wide;
    EXPECT_EQ(NLX_BufferUtf8ToWide(buffer, wide, NLX_CONVERT_FAIL), NLX_STATUS_OK);
    EXPECT_EQ(wide, L"\u00E4\u20AC!");
    // The first call read to the end, so this one finds nothing, which is OK and empties wide.
    EXPECT_EQ(NLX_BufferUtf8ToWide(buffer, wide, NLX_CONVERT_FAIL), NLX_STATUS_OK);
    EXPECT_EQ(wide, L"");

    // 16-bit little-endian units; an odd last byte is a unit of its own.
    NLX_BufferRam units;
    // AC 20 is 0x20AC, 41 00 is A, E4 00 is 0xE4, and the lone 42 is taken as B.
    const uint8_t raw[] = {0xAC, 0x20, 0x41, 0x00, 0xE4, 0x00, 0x42};
    count = sizeof raw;
    ASSERT_EQ(units.Write(raw, count), NLX_STATUS_OK);
    std::string narrow;
    EXPECT_EQ(NLX_BufferWideToUtf8(units, narrow), NLX_STATUS_OK);
    EXPECT_EQ(narrow,
              "\xE2\x82\xAC"
              "A\xC3\xA4"
              "B");

    NLX_BufferDiskFile closed;
    log.ExpectErrors();
    EXPECT_EQ(NLX_BufferUtf8ToWide(closed, wide, NLX_CONVERT_FAIL), NLX_STATUS_INVALID_CALL);
    EXPECT_EQ(NLX_BufferWideToUtf8(closed, narrow), NLX_STATUS_INVALID_CALL);
}

TEST_F(StringConvertTest, RedecodeTextThatArrivedBytePerCharacter) {
    struct Case {
        const wchar_t* in;
        NLX_ConvertPolicy policy;
        const wchar_t* out;
        NLX_Status status;
    };
    // Each character is first narrowed to a byte, then the bytes are decoded as UTF-8: C3 A4
    // becomes U+00E4. The policy rules only the first step, so U+20AC, which fits no byte, follows
    // it.
    const Case cases[] = {
        {L"K\xC3\xA4se \xE2\x82\xAC", NLX_CONVERT_FAIL, L"K\u00E4se \u20AC", NLX_STATUS_OK},
        // Malformed bytes are marked whatever the policy.
        {L"a\xC3", NLX_CONVERT_FAIL, L"a?", NLX_STATUS_OPERATION_FAILED},
        {L"a\xC3", NLX_CONVERT_REPLACE_SILENT, L"a?", NLX_STATUS_OPERATION_FAILED},
        {L"x\u20ACy", NLX_CONVERT_FAIL, L"", NLX_STATUS_OPERATION_FAILED},
        {L"x\u20ACy", NLX_CONVERT_REPLACE, L"x?y", NLX_STATUS_OPERATION_FAILED},
        {L"x\u20ACy", NLX_CONVERT_REPLACE_SILENT, L"x?y", NLX_STATUS_OK},
        // A policy above 3 keeps the low byte: U+0141 gives 0x41.
        {L"x\u0141y", 4, L"xAy", NLX_STATUS_OK},
    };
    log.ExpectErrors();
    for (const Case& c : cases) {
        std::wstring text = c.in;
        EXPECT_EQ(NLX_RedecodeUtf8(text, c.policy), c.status);
        EXPECT_EQ(text, c.out);
    }
}

}  // namespace
