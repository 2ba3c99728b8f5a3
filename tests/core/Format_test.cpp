/*
 * Pins what NLX_Format and NLX_FormatAppend produce by comparing their results with literal
 * strings. A wide format gives wide text and a narrow one gives UTF-8, and strings of either width
 * can be passed to either format. The tests stand alone; the float test changes the process-wide
 * numeric locale and puts it back at its end.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>

#include "core/Format.h"

namespace {

TEST(Format, WideFormats) {
    const std::wstring name = L"Camera";
    EXPECT_EQ(NLX_Format(L"%S at %S(%d)", L"NLX_STATUS_OK", name, 12),
              L"NLX_STATUS_OK at Camera(12)");
    EXPECT_EQ(NLX_Format(L"%s|%-12s|%12s|", L"a", L"Info", L"Dev"),
              L"a|Info        |         Dev|");
    // The star takes its width from the arguments, ahead of the value: 6 and "ab" give four blanks
    // on the right.
    EXPECT_EQ(NLX_Format(L"%-*S|%*S|", 6, L"ab", 4, L"c"), L"ab    |   c|");
    EXPECT_EQ(NLX_Format(L"%-*S|", 0, L""), L"|");
    EXPECT_EQ(NLX_Format(L"%.3s", "abcdef"), L"abc");
    EXPECT_EQ(NLX_Format(L"%S", "caf\xC3\xA9"), L"caf\u00E9");
    EXPECT_EQ(NLX_Format(L"%s", "\xFF\xC3"), L"\u00FF\u00C3");  // broken UTF-8 keeps byte values
    EXPECT_EQ(NLX_Format(L"%c%c", L'x', 'y'), L"xy");
    EXPECT_EQ(NLX_Format(L"100%%"), L"100%");
}

TEST(Format, Integers) {
    struct Case {
        std::string expected;
        std::string actual;
    };
    // -1 under %u and 0xFFFFFFFFu under %d are the same 32 bits, read with the sign the conversion
    // asks for. A width counts the minus sign, so %05d turns -42 into -0042.
    const Case cases[] = {
        {"42 -7 +3  5", NLX_Format("%d %i %+d % d", 42, -7, 3, 5)},
        {"4294967295", NLX_Format("%u", -1)},
        {"FFFFFFFF ffff", NLX_Format("%X %x", -1, static_cast<uint16_t>(0xFFFF))},
        {"0000ABCD", NLX_Format("%08X", 0xABCD)},
        {"0x1f 017", NLX_Format("%#x %#o", 31, 15)},
        {"18446744073709551615 -9223372036854775808",
         NLX_Format("%I64u %I64d", UINT64_MAX, INT64_MIN)},
        {"-1", NLX_Format("%d", 0xFFFFFFFFu)},
        {"   -42|-42   |-0042", NLX_Format("%6d|%-6d|%05d", -42, -42, -42)},
        {"T:      12 ", NLX_Format("T: % 7d ", 12)},
        {"007", NLX_Format("%.3d", 7)},
        {"1 0", NLX_Format("%d %d", true, false)},
        {"3", NLX_Format("%lu", 3ul)},
        {"65", NLX_Format("%d", 'A')},
    };
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected);
}

TEST(Format, FloatsIgnoreTheLocale) {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because the next setlocale call may overwrite the string behind the pointer.
    std::string saved = previous ? previous : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");  // may be missing; the result must not depend on it
    // 1.005 has no exact double and is stored slightly below, so it rounds down.
    EXPECT_EQ(NLX_Format("%.2f", 1.005), "1.00");
    EXPECT_EQ(NLX_Format("%.2f %f", 1024.0, 0.5), "1024.00 0.500000");
    EXPECT_EQ(NLX_Format("%8.3f|%-8.1f|%08.2f", 3.14159, -2.5, -1.5), "   3.142|-2.5    |-0001.50");
    EXPECT_EQ(NLX_Format("%g %e", 0.0001, 12345.678), "0.0001 1.234568e+04");
    EXPECT_EQ(NLX_Format("%.0f", 2.5), "2");
    EXPECT_EQ(NLX_Format(L"%.2f", 3), L"3.00");
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(Format, NarrowOutputTakesWideStringsAsUtf8) {
    EXPECT_EQ(NLX_Format("%S %s", L"caf\u00E9", std::wstring(L"\u20AC")),
              "caf\xC3\xA9 \xE2\x82\xAC");
    // The width counts characters, not bytes: one two-byte character gets five blanks.
    EXPECT_EQ(NLX_Format("%-6S|", L"\u00E9"), "\xC3\xA9     |");
}

TEST(Format, MismatchesAndMissingArgumentsAreSafe) {
    EXPECT_EQ(NLX_Format("%s", 5), "(not a string)");
    EXPECT_EQ(NLX_Format("%s %s", static_cast<const char*>(nullptr),
                         static_cast<const wchar_t*>(nullptr)),
              "(null) (null)");
    // With no arguments left, %d prints 0 and %s prints nothing.
    EXPECT_EQ(NLX_Format("%d %s|"), "0 |");
    EXPECT_EQ(NLX_Format("%d", "text"), "0");
    EXPECT_EQ(NLX_Format("%n%d", nullptr, 4), "4");  // %n takes its argument, writes nothing
    // An unknown conversion is copied and takes no argument, so the 4 is left for %d.
    EXPECT_EQ(NLX_Format("%y %d", 4), "%y 4");
    EXPECT_EQ(NLX_Format("end %"), "end %");
    EXPECT_EQ(NLX_Format("%5", 1), "%5");
}

// Widths and precisions from the arguments are bounded as written ones are:
// a caller's count must not ask for gigabytes.
TEST(Format, FieldsFromArgumentsHaveTheWrittenBound) {
    const size_t bound = NLX_Format(L"%99999999d", 1).size();
    EXPECT_EQ(bound, 999999u);
    EXPECT_EQ(NLX_Format(L"%*d", 0x7FFFFFFF, 1).size(), bound);
    EXPECT_EQ(NLX_Format(L"%-*d", -0x7FFFFFFF, 1).size(), bound);
    EXPECT_EQ(NLX_Format(L"%.*d", 0x7FFFFFFF, 1).size(), bound);
    EXPECT_EQ(NLX_Format("%*s", 0x7FFFFFFF, "x").size(), bound);
    // A negative width from an argument aligns left in its absolute value: -3 and 7 give two
    // blanks after the digit.
    EXPECT_EQ(NLX_Format(L"%*d|", -3, 7), L"7  |");
}

TEST(Format, Pointers) {
    int value = 0;
    std::string text = NLX_Format("%p", &value);
    // Two hex digits for each byte, zero-padded, without a 0x prefix.
    EXPECT_EQ(text.size(), sizeof(void*) * 2);
    char expected[32];
    std::snprintf(expected, sizeof expected, "%016llX",
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(&value)));
    EXPECT_EQ(text, expected);
    EXPECT_EQ(NLX_Format("%p", nullptr), std::string(sizeof(void*) * 2, '0'));
}

TEST(Format, AppendKeepsWhatIsThere) {
    std::wstring out = L"x=";
    NLX_FormatAppend(out, L"%d", 1);
    NLX_FormatAppend(out, L",%S", L"y");
    EXPECT_EQ(out, L"x=1,y");
}

}  // namespace
