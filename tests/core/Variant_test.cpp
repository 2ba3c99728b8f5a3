/*
 * Checks two value types: a variant that holds one typed value, and a program version with text
 * and two-byte packed forms. The variant tests follow values through copies, moves, typed getters
 * and trace text, where a null string stays distinct from an empty one. The version tests write a
 * version out and read it back, then feed in bad sizes, formats and texts. A default-constructed
 * version is the program's own, valid one, so several checks first invalidate or alter it to show
 * that a result was really written.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

#include "core/Variant.h"
#include "core/Version.h"
#include "support/LogCapture.h"

namespace {

using nlx_test::LogTest;

// A malformed text is recorded as a test failure, but the object is still returned and the test
// goes on.
NLX_ObjectIdentifier Oid(const char* text) {
    NLX_ObjectIdentifier oid;
    EXPECT_EQ(oid.FromDottedText(text), NLX_STATUS_OK);
    return oid;
}

TEST(Variant, DeepCopiesAndEquality) {
    NLX_Variant source;
    source = Oid("1.3.6.1.4.1");
    NLX_Variant copy(source);
    // Clearing the source before reading the copy shows that the copy does not share its storage.
    source.Clear();
    EXPECT_EQ(source.GetType(), NLX_VARIANT_UNKNOWN);
    EXPECT_EQ(copy.GetType(), NLX_VARIANT_OBJECT_IDENTIFIER);
    EXPECT_EQ(copy.ToObjectIdentifier(), Oid("1.3.6.1.4.1"));
    // Assigning through a second name makes this a self-assignment; an operator that freed its old
    // value first would lose the identifier.
    NLX_Variant& self = copy;
    copy = self;
    EXPECT_EQ(copy.ToText(), L"1.3.6.1.4.1");

    NLX_Variant a, b, empty;
    a.SetOctetString(std::string());
    b = a;
    EXPECT_EQ(a, b);
    // Two null values are equal; a null and an empty value are not.
    NLX_Variant nullA = NLX_Variant("x"), nullB = NLX_Variant("y");
    // A null string keeps its string type but has no text, and the former "x" must be gone.
    nullA.SetAsciiString(nullptr);
    nullB.SetAsciiString(nullptr);
    EXPECT_EQ(nullA, nullB);
    EXPECT_NE(nullA, NLX_Variant(""));
    EXPECT_EQ(nullA.ToText(), L"<Null pointer c_psStringAscii>");
    NLX_Variant wideNull, wideEmpty;
    wideNull.SetUnicodeString(static_cast<const wchar_t*>(nullptr));
    wideEmpty.SetUnicodeString(L"");
    // Copying must carry the null state over instead of turning it into an empty string.
    const NLX_Variant wideNullCopy(wideNull);
    EXPECT_EQ(wideNullCopy, wideNull);
    EXPECT_NE(wideNull, wideEmpty);
    EXPECT_EQ(wideNullCopy.ToText(), L"<Null pointer c_psStringUnicode>");

    EXPECT_EQ(NLX_Variant(int32_t{5}), NLX_Variant(int32_t{5}));
    // Equality includes the type, so a signed 5 and an unsigned 5 differ.
    EXPECT_NE(NLX_Variant(int32_t{5}), NLX_Variant(uint32_t{5}));
    EXPECT_EQ(empty, NLX_Variant());
    int x = 0;
    NLX_Variant p1, p2;
    p1 = static_cast<void*>(&x);
    p2 = static_cast<void*>(&x);
    EXPECT_EQ(p1, p2);
    NLX_Variant f1, f2;
    f1.SetFloat(1.5f);
    f2.SetFloat(1.5f);
    EXPECT_EQ(f1, f2);
}

// A move takes every type's value as a copy would and leaves the source
// unknown.
TEST(Variant, MovesKeepEveryTypesValue) {
    int x = 0;
    // Nine types, plus a null value for each of the two text types.
    std::vector<NLX_Variant> values(11);
    values[0].SetInt32(-7);
    values[1].SetUInt32(7);
    values[2].SetFloat(2.5f);
    values[3].SetPointer(&x);
    values[4].SetStatus(NLX_STATUS_TIME_OUT);
    // The explicit length keeps the leading zero byte; without it the string would end there and
    // be empty.
    values[5].SetOctetString(std::string("\0\x01", 2));
    values[6].SetAsciiString("ascii text");
    values[7].SetUnicodeString(std::wstring(L"wide text, longer than a short string"));
    values[8] = Oid("1.3.6.1.4.1.1206");
    values[9].SetAsciiString(nullptr);
    values[10].SetUnicodeString(static_cast<const wchar_t*>(nullptr));
    for (NLX_Variant& source : values) {
        // The reference copy has to be taken first, since the move empties the source.
        const NLX_Variant expected(source);
        NLX_Variant moved(std::move(source));
        EXPECT_EQ(moved, expected) << expected.ToText();
        EXPECT_EQ(source.GetType(), NLX_VARIANT_UNKNOWN) << expected.ToText();
        NLX_Variant assigned;
        // Gives the target a value of another type for most cases, so move assignment has to
        // discard old content before taking the new.
        assigned.SetUnicodeString(L"before");
        assigned = std::move(moved);
        EXPECT_EQ(assigned, expected) << expected.ToText();
        EXPECT_EQ(moved.GetType(), NLX_VARIANT_UNKNOWN);
    }

    NLX_Variant taken;
    taken.SetUnicodeString(std::wstring(L"a text long enough for the heap"));
    std::wstring out;
    ASSERT_EQ(taken.GetUnicodeString(out), NLX_STATUS_OK);
    EXPECT_EQ(out, L"a text long enough for the heap");
}

// A text moved out whole (for reuse of its buffer) leaves the variant
// unknown; another type gives nothing and keeps its value.
TEST(Variant, ReleasesAndAdoptsAWholeText) {
    NLX_Variant text;
    text.SetUnicodeString(std::wstring(L"a text long enough for the heap"));
    std::unique_ptr<std::wstring> taken = text.ReleaseUnicodeString();
    ASSERT_TRUE(taken);
    EXPECT_EQ(*taken, L"a text long enough for the heap");
    EXPECT_EQ(text.GetType(), NLX_VARIANT_UNKNOWN);
    // The variant is now unknown, so a second release yields a null pointer.
    EXPECT_FALSE(text.ReleaseUnicodeString());

    NLX_Variant number(7u);
    EXPECT_FALSE(number.ReleaseUnicodeString());
    EXPECT_EQ(number, NLX_Variant(7u));

    number.SetUnicodeString(std::move(taken));
    std::wstring out;
    ASSERT_EQ(number.GetUnicodeString(out), NLX_STATUS_OK);
    EXPECT_EQ(out, L"a text long enough for the heap");
    // A null pointer still sets the text type. ToUnicodeString also returns an empty text for a
    // wrong type, so only the type check tells the two apart.
    number.SetUnicodeString(std::unique_ptr<std::wstring>());
    EXPECT_EQ(number.GetType(), NLX_VARIANT_STRING_UNICODE);
    EXPECT_EQ(number.ToUnicodeString(), L"");
}

TEST(Variant, GettersCheckTheType) {
    NLX_Variant v(uint32_t{7});
    int32_t i = 0;
    // An unsigned value can be read through the signed getter; 7 fits both.
    EXPECT_EQ(v.GetInteger(i), NLX_STATUS_OK);
    EXPECT_EQ(i, 7);
    std::wstring wide = L"untouched";
    // On a type mismatch the getter reports the error and leaves the output alone, while
    // ToUnicodeString can only answer with an empty text.
    EXPECT_EQ(v.GetUnicodeString(wide), NLX_STATUS_INVALID_CALL);
    EXPECT_EQ(wide, L"untouched");
    EXPECT_EQ(v.ToUnicodeString(), L"");
    v = std::wstring(L"text");
    EXPECT_EQ(v.GetUnicodeString(wide), NLX_STATUS_OK);
    EXPECT_EQ(wide, L"text");
    NLX_Status status = 0;
    EXPECT_EQ(v.GetStatus(status), NLX_STATUS_INVALID_CALL);
    v = NLX_Variant::FromStatus(NLX_STATUS_TIME_OUT);
    EXPECT_EQ(v.GetStatus(status), NLX_STATUS_OK);
    EXPECT_EQ(status, NLX_STATUS_TIME_OUT);
    std::string bytes;
    v.SetAsciiString("abc");
    // ASCII and octet strings are both read into std::string, but they are separate types and
    // their getters do not stand in for each other.
    EXPECT_EQ(v.GetOctetString(bytes), NLX_STATUS_INVALID_CALL);
    EXPECT_EQ(v.GetAsciiString(bytes), NLX_STATUS_OK);
    EXPECT_EQ(bytes, "abc");
}

TEST(Variant, TraceText) {
    struct Case {
        NLX_Variant value;
        const wchar_t* text;
    };
    NLX_Variant octets, null, unicode, ascii, floating, status;
    // The length is given because the last byte is zero and has to appear in the text as 00.
    octets = std::string("\x0A\xFF\x00", 3);
    null.SetNull();
    unicode.SetUnicodeString(static_cast<const wchar_t*>(nullptr));
    ascii.SetAsciiString("caf\xC3\xA9");
    floating.SetFloat(2.0f);
    status = NLX_Variant::FromStatus(NLX_STATUS_TIME_OUT);
    const Case cases[] = {
        {NLX_Variant(int32_t{-5}), L"-5"},
        {NLX_Variant(uint32_t{4000000000u}), L"4000000000"},
        {octets, L"0A FF 00"},
        {null, L"NULL"},
        {unicode, L"<Null pointer c_psStringUnicode>"},
        {ascii, L"caf??"},
        {floating, L"<UnknownType(66))>"},
        {status, L"NLX_STATUS_TIME_OUT"},
        {NLX_Variant(), L"UNKNOWN"},
    };
    for (const Case& c : cases) {
        std::wostringstream out;
        c.value.WriteText(out);
        EXPECT_EQ(out.str(), c.text);
    }
}

TEST(Version, ProgramVersionAndComparisons) {
    NLX_Version own;
    std::wstring text;
    own.ToString(text);
    EXPECT_EQ(text, L"3.10.0.r 2026/08/24 00:00:00");
    EXPECT_EQ(own.date.dayOfWeek, 1);
    NLX_Version noDate = own;
    // With an invalid date, ToString leaves out the date and the space before it.
    noDate.date.Invalidate();
    noDate.ToString(text);
    EXPECT_EQ(text, L"3.10.0.r");
    NLX_Version invalid;
    invalid.Invalidate();
    EXPECT_FALSE(invalid.IsValid());
    invalid.ToString(text);
    EXPECT_EQ(text, L"");

    NLX_Version beta = own;
    beta.suffix = NLX_VERSION_SUFFIX_BETA;
    EXPECT_TRUE(own.IsOlderRelease(beta));
    EXPECT_FALSE(beta.IsOlderRelease(own));
    EXPECT_TRUE(beta.IsNotOlderRelease(own));
    // The ordering operators ignore the suffix: with equal numbers neither side is less. The
    // release comparisons above do tell a beta from a release.
    EXPECT_FALSE(own < beta);
    EXPECT_FALSE(beta < own);
    NLX_Version newer = own;
    newer.build = 1;
    EXPECT_TRUE(own < newer);
    EXPECT_TRUE(newer > own);
    NLX_Version otherWeekday = own;
    // The weekday takes no part in equality, so a date with the wrong one still matches.
    otherWeekday.date.dayOfWeek = 5;
    EXPECT_EQ(otherWeekday, own);
}

TEST_F(LogTest, VersionPackedForm) {
    NLX_Version v;
    // Read low byte first, the release bytes are 0x1A81 = 3 * 2048 + 10 * 64 + 1: major 3 from bit
    // 11 up, minor 10 from bit 6, build 0. The lowest bit is set for a release and clear for a
    // beta, which is the only difference between the two arrays.
    const uint8_t release[] = {0x81, 0x1A}, beta[] = {0x80, 0x1A};
    EXPECT_EQ(v.FromPacked2(release, 2, NLX_FORMAT_PACKED2), NLX_STATUS_OK);
    EXPECT_EQ(v.major, 3);
    EXPECT_EQ(v.minor, 10);
    EXPECT_EQ(v.build, 0);
    EXPECT_EQ(v.suffix, 'r');
    // The packed form has no room for a date, so reading it clears the program's own date.
    EXPECT_EQ(v.date.year, 0);
    uint8_t packed[2];
    EXPECT_EQ(v.ToPacked2(packed, 2, NLX_FORMAT_PACKED2), NLX_STATUS_OK);
    EXPECT_EQ(packed[0], 0x81);
    EXPECT_EQ(packed[1], 0x1A);
    EXPECT_EQ(v.FromPacked2(beta, 2, NLX_FORMAT_PACKED2), NLX_STATUS_OK);
    EXPECT_EQ(v.suffix, NLX_VERSION_SUFFIX_BETA);
    EXPECT_EQ(v.ToPacked2(packed, 2, NLX_FORMAT_PACKED2), NLX_STATUS_OK);
    EXPECT_EQ(packed[0], 0x80);
    EXPECT_EQ(NLX_Version().ToPacked2(packed, 2, NLX_FORMAT_PACKED2), NLX_STATUS_OK);
    EXPECT_EQ(packed[0], 0x81);

    log.ExpectErrors();
    EXPECT_EQ(v.FromPacked2(release, 1, NLX_FORMAT_PACKED2), NLX_STATUS_INVALID_PARAMETER);
    // A failed read invalidates the version instead of keeping the 3 read before.
    EXPECT_EQ(v.major, -1);
    EXPECT_EQ(NLX_Version().ToPacked2(packed, 1, NLX_FORMAT_PACKED2), NLX_STATUS_INVALID_PARAMETER);
    NLX_Version big;
    // The minor number has five bits, so 31 is the largest that fits; 32 would spill into the
    // major number.
    big.minor = 32;
    EXPECT_EQ(big.ToPacked2(packed, 2, NLX_FORMAT_PACKED2), NLX_STATUS_INVALID_PARAMETER);
}

TEST_F(LogTest, VersionTextForms) {
    NLX_Version own;
    struct Case {
        NLX_TextFormat format;
        const wchar_t* fixed;
    };
    // The version part is given 16 characters, with the padding moved to the end of the whole
    // text: 8 characters of "3.10.0.r" plus 8 spaces. The date forms add 12 characters in front,
    // or 20 behind, for totals of 28 and 36.
    const Case cases[] = {
        {NLX_FORMAT_VERSION_SHORT, L"3.10.0.r        "},
        {NLX_FORMAT_VERSION, L"3.10.0.r        "},
        {NLX_FORMAT_DATE_VERSION, L"20260824 - v3.10.0.r        "},
        {NLX_FORMAT_VERSION_DATE, L"3.10.0.r 2026/08/24 00:00:00        "},
    };
    for (const Case& c : cases) {
        std::wstring text;
        EXPECT_EQ(own.ToFixedString(text, c.format), NLX_STATUS_OK);
        EXPECT_EQ(text, c.fixed);
        NLX_Version back;
        // The default version has the very numbers expected below, so without this a FromString
        // that did nothing would pass.
        back.Invalidate();
        EXPECT_EQ(back.FromString(text, c.format), NLX_STATUS_OK) << c.fixed;
        EXPECT_EQ(back.major, 3);
        EXPECT_EQ(back.minor, 10);
        EXPECT_EQ(back.suffix, 'r');
    }

    struct ParseCase {
        const wchar_t* text;
        NLX_TextFormat format;
        int32_t major, minor, build, suffix;
    };
    // The suffix is its characters packed into an integer, first character in the lowest byte:
    // "rc1" is 0x72, 0x63, 0x31 and becomes 0x316372. It may follow a dot, a space or nothing at
    // all, and is 0 when absent.
    const ParseCase parses[] = {
        {L"v3.10.2", NLX_FORMAT_VERSION_SHORT, 3, 10, 2, 0},
        {L"3.10.2.beta", NLX_FORMAT_VERSION_SHORT, 3, 10, 2, NLX_VERSION_SUFFIX_BETA},
        {L"3.10.2 rc1", NLX_FORMAT_VERSION_SHORT, 3, 10, 2, 0x316372},
        {L"3.10.2rc1", NLX_FORMAT_VERSION, 3, 10, 2, 0x316372},
        {L"20260824 - v3.10.0.r", NLX_FORMAT_DATE_VERSION, 3, 10, 0, 'r'},
        {L"3.10.0 2026/08/24 00:00:00", NLX_FORMAT_VERSION_DATE, 3, 10, 0, 0},
    };
    for (const ParseCase& c : parses) {
        NLX_Version v;
        EXPECT_EQ(v.Parse(c.text, c.format), NLX_STATUS_OK) << c.text;
        EXPECT_EQ(v.major, c.major) << c.text;
        EXPECT_EQ(v.minor, c.minor) << c.text;
        EXPECT_EQ(v.build, c.build) << c.text;
        EXPECT_EQ(v.suffix, c.suffix) << c.text;
    }
    NLX_Version dated;
    EXPECT_EQ(dated.Parse(L"20260824 - v3.10.0.r", NLX_FORMAT_DATE_VERSION), NLX_STATUS_OK);
    EXPECT_EQ(dated.date.year, 2026);
    EXPECT_EQ(dated.date.day, 24);
    // Parsing a text without a date must clear the date left by the previous parse.
    EXPECT_EQ(dated.Parse(L"3.10.2", NLX_FORMAT_VERSION), NLX_STATUS_OK);
    EXPECT_EQ(dated.date, NLX_Timestamp{});

    wchar_t buffer[40];
    NLX_Version plain = own;
    // Without a suffix the dot before it is dropped too.
    plain.suffix = 0;
    EXPECT_EQ(plain.Format(buffer, 40, NLX_FORMAT_VERSION_SHORT, false), NLX_STATUS_OK);
    EXPECT_STREQ(buffer, L"3.10.0");

    log.ExpectErrors();
    // The 16 characters of the fixed form need a seventeenth place for the terminator.
    EXPECT_EQ(own.FormatFixed(buffer, 16, NLX_FORMAT_VERSION), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(own.FormatFixed(buffer, 40, 19), NLX_STATUS_INVALID_PARAMETER);
    // "3.10.0.r" needs nine places with its terminator, so six are too few.
    EXPECT_EQ(own.Format(buffer, 6, NLX_FORMAT_VERSION, false), NLX_STATUS_OPERATION_FAILED);
    // Format accepts the unknown type that FormatFixed refuses: it logs a message and pads to the
    // whole buffer, 39 characters and the terminator.
    EXPECT_EQ(own.Format(buffer, 40, 19, true), NLX_STATUS_OK);
    EXPECT_TRUE(log.Contains(L"Version - Unknown type 19; padding to full buffer size"));
    EXPECT_EQ(std::wstring(buffer).size(), 39u);
    // The texts fail, in order, on a letter inside a number, a comma for a dot, a missing v after
    // the dash and a month 13.
    for (const wchar_t* bad :
         {L"3.1x0.2*", L"3,10", L"20260824 - 3.10.0", L"3.10.0.r 2026/13/24 00:00:00"}) {
        NLX_Version v;
        // The format follows from the shape of the text. The leading 2 must be tested first,
        // because the date-first text also has a space at index 8; the length test keeps that
        // index within the shorter texts.
        NLX_TextFormat format = bad[0] == L'2' ? NLX_FORMAT_DATE_VERSION
                                : std::wstring_view(bad).size() > 8 && bad[8] == L' '
                                    ? NLX_FORMAT_VERSION_DATE
                                    : NLX_FORMAT_VERSION;
        EXPECT_NE(v.Parse(bad, format), NLX_STATUS_OK) << bad;
        // The version started out valid, so -1 shows that the failed parse invalidated it.
        EXPECT_EQ(v.major, -1) << bad;
    }
    NLX_Version v;
    EXPECT_EQ(v.Parse(L"3.10.0", 19), NLX_STATUS_INVALID_PARAMETER);
}

}  // namespace
