/*
 * Checks small core helpers through their public calls: colours, hex text, the clipboard, child
 * processes, random numbers, diagnostic texts, and the splitting and joining of wide strings.
 * Tests built on LogTest share its captured log and use ExpectErrors to announce the point from
 * which calls are meant to fail. The process tests start real programs such as sleep and grep and
 * poll or wait for their end, one of them against a clock moved by hand. Output variables are
 * often preset, so that the result shows whether a call replaces, extends or clears them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <thread>

#include "core/Clipboard.h"
#include "core/Clock.h"
#include "core/Color.h"
#include "core/Diagnostic.h"
#include "core/HexText.h"
#include "core/Process.h"
#include "core/Random.h"
#include "core/SplitWideString.h"
#include "core/SyncTestUtil.h"
#include "support/LogCapture.h"
#include "support/TempFolder.h"
#include "support/UIServicesStandIn.h"

namespace {

using nlx_test::LogTest;

TEST(Color, ChannelsTableAndArithmetic) {
    // Channels are cut to their low byte and not clamped: 300 - 256 = 44.
    EXPECT_EQ(NLX_Color::FromChannels(300, 0, 0, 255).GetRed(), 44u);
    EXPECT_EQ(NLX_Color::FromRgb(0x123456).GetValue(), 0xFF123456u);
    EXPECT_EQ(NLX_Color::FromRgbAlpha(0xAB123456, 0x180).GetValue(), 0x80123456u);
    EXPECT_EQ(NLX_Color(0xFFFFFFFF).GetStandardIndex(), 15);
    EXPECT_EQ(NLX_Color(0x00000000).GetStandardIndex(), 17);
    EXPECT_EQ(NLX_Color(0x12345678).GetStandardIndex(), 0);
    for (int i = 1; i < NLX_COLOR_STANDARD_COUNT; ++i) {
        if (i == 15)
            continue;  // shares the value of index 0
        EXPECT_EQ(NLX_Color::FromStandardIndex(i).GetStandardIndex(), i);
    }
    // Red sits in the lowest byte, then green, blue and alpha, hence 0x400000FF for red with alpha
    // 0x40.
    EXPECT_EQ(NLX_Color::FromStandardIndexWithAlpha(4, 0x40).GetValue(), 0x400000FFu);
    EXPECT_STREQ(NLX_StandardColorName(4), L"Red");
    EXPECT_STREQ(NLX_StandardColorName(17), L"Transparent");

    // Halfway from 0 to 255 is 127.5, and the fraction is dropped; alpha is 255 on both sides and
    // stays so.
    NLX_Color blended = NLX_Color(0xFF000000).Blend(NLX_Color(0xFFFFFFFF), 0.5f);
    EXPECT_EQ(blended.GetRed(), 127u);
    EXPECT_EQ(blended.GetBlue(), 127u);
    EXPECT_EQ(blended.GetAlpha(), 255u);
    EXPECT_EQ(NLX_Color(0xFF804020).Scale(1, 2).GetValue(), 0x7F402010u);
    NLX_Color c;
    EXPECT_EQ(c.SetAlpha(0x1FF), 0xFFu);
    c.SetRgba(1, 2, 3, 4);
    EXPECT_EQ(c.GetValue(), 0x04030201u);
    EXPECT_EQ(c.GetRgb(), 0x030201u);
}

TEST_F(LogTest, HexText) {
    uint32_t value = 1;
    EXPECT_EQ(NLX_HexToUInt32("7fFF", 4, value), NLX_STATUS_OK);
    EXPECT_EQ(value, 32767u);
    EXPECT_EQ(NLX_HexToUInt32("FFFFFFFF", 8, value), NLX_STATUS_OK);
    EXPECT_EQ(value, 0xFFFFFFFFu);
    // No digits count as zero, not as an error; value held 0xFFFFFFFF before, so the 0 was written
    // by this call.
    EXPECT_EQ(NLX_HexToUInt32("", 0, value), NLX_STATUS_OK);
    EXPECT_EQ(value, 0u);

    const uint8_t bytes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    std::wstring text = L">";
    // The dump is added behind the text already there, and a second blank follows the eighth byte.
    NLX_AppendHexDump(bytes, 9, text, false);
    EXPECT_EQ(text, L">01 02 03 04 05 06 07 08  09");
    NLX_BytesToHex(bytes, 3, text);
    EXPECT_EQ(text, L"010203");
    const uint8_t mixed[] = {'A', 0x0D, 0xFF};
    NLX_BytesToHex(mixed, 3, text);
    EXPECT_EQ(text, L"410DFF");

    log.ExpectErrors();
    EXPECT_EQ(NLX_HexToUInt32("123456789", 9, value), NLX_STATUS_INVALID_PARAMETER);
    // A value other than 0 shows that a failed parse clears the output.
    value = 5;
    EXPECT_EQ(NLX_HexToUInt32("12G4", 4, value), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(NLX_HexToUInt32(nullptr, 1, value), NLX_STATUS_UNEXPECTED_NULL_POINTER);
}

TEST_F(LogTest, ClipboardThroughTheUserInterface) {
    log.ExpectErrors();
    {
        NLX_Clipboard noUi;
        EXPECT_EQ(noUi.Open(), NLX_STATUS_OPERATION_FAILED);
    }
    nlx_test::UIServicesStandIn ui;
    NLX_Clipboard clipboard;
    std::wstring text;
    EXPECT_EQ(clipboard.SetText(std::wstring(L"x")), NLX_STATUS_INVALID_CALL);
    ASSERT_EQ(clipboard.Open(), NLX_STATUS_OK);
    EXPECT_EQ(clipboard.Open(), NLX_STATUS_INVALID_CALL);
    EXPECT_EQ(clipboard.GetText(text), NLX_STATUS_OPERATION_FAILED);  // nothing there yet
    EXPECT_EQ(clipboard.SetText(std::wstring(L"Gr\u00FC\u00DFe \u20AC")), NLX_STATUS_OK);
    // GetTextUtf8 appends, so the prefix must survive.
    std::string utf8 = "log: ";
    EXPECT_EQ(clipboard.GetTextUtf8(utf8), NLX_STATUS_OK);
    // The literal is split because a hex escape takes in every hex digit that follows: \x9Fe would
    // be read as one escape.
    EXPECT_EQ(utf8,
              "log: Gr\xC3\xBC\xC3\x9F"
              "e \xE2\x82\xAC");
    EXPECT_EQ(clipboard.Close(), NLX_STATUS_OK);
    EXPECT_EQ(clipboard.Close(), NLX_STATUS_INVALID_CALL);
    ASSERT_EQ(clipboard.Open(), NLX_STATUS_OK);
    EXPECT_EQ(clipboard.GetText(text), NLX_STATUS_OK);
    EXPECT_EQ(text, L"Gr\u00FC\u00DFe \u20AC");
}

// Polls a condition that the system, not our clock, changes (a child's end).
template <class F>
bool WithinSeconds(int seconds, F condition) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

TEST_F(LogTest, ProcessStartsAndEnds) {
    NLX_Process sleeper;
    ASSERT_EQ(sleeper.Start({"sleep", "30"}), NLX_STATUS_OK);
    EXPECT_TRUE(sleeper.IsRunning());
    EXPECT_EQ(sleeper.GetExitCode(), NLX_PROCESS_STILL_ACTIVE);
    pid_t pid = sleeper.GetProcessId();
    EXPECT_EQ(sleeper.Terminate(), NLX_STATUS_OK);
    EXPECT_FALSE(sleeper.IsRunning());
    // A terminated child reports 0, the same as a normal successful end, so the exit code alone
    // does not tell the two apart.
    EXPECT_EQ(sleeper.GetExitCode(), 0u);
    // Signal 0 sends nothing and only checks that the pid exists; an ended child not yet waited
    // for would still be found.
    EXPECT_NE(kill(pid, 0), 0);  // gone and reaped

    // Arguments are passed as they are: no shell sees them.
    NLX_Process child;
    // The test program compares two equal strings and ends with 0. A shell would cut the line at
    // the semicolons and end with 7.
    ASSERT_EQ(child.Start({"test", "a; exit 7", "=", "a; exit 7"}), NLX_STATUS_OK);
    EXPECT_TRUE(WithinSeconds(10, [&] { return !child.IsRunning(); }));
    EXPECT_EQ(child.GetExitCode(), 0u);
    ASSERT_EQ(child.Start({"false"}), NLX_STATUS_OK);
    EXPECT_TRUE(WithinSeconds(10, [&] { return !child.IsRunning(); }));
    EXPECT_EQ(child.GetExitCode(), 1u);
    child.Close();

    log.ExpectErrors();
    EXPECT_EQ(child.Start({}), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(child.Start({"/nonexistent/program"}), NLX_STATUS_OPERATION_FAILED);
    ASSERT_EQ(sleeper.Start({"sleep", "30"}), NLX_STATUS_OK);
    EXPECT_EQ(sleeper.Start({"sleep", "30"}), NLX_STATUS_INVALID_CALL);
    EXPECT_EQ(sleeper.Terminate(), NLX_STATUS_OK);
}

TEST_F(LogTest, ProcessReadsItsInputFromAFile) {
    nlx_test::TempFolder folder;
    // The temporary stream closes at the end of this statement, so the file is complete before
    // grep opens it.
    std::ofstream(folder / "input.txt") << "first\nhello there\n";
    NLX_Process child;
    // grep -q prints nothing and answers with its exit code: 0 for a match, 1 for none. The
    // pattern fits the second line only, so the input must be read beyond the first.
    ASSERT_EQ(child.Start({"grep", "-q", "^hello there$"}, folder / "input.txt"), NLX_STATUS_OK);
    EXPECT_EQ(child.WaitForExit(NLX_INFINITE), NLX_STATUS_OK);
    EXPECT_EQ(child.GetExitCode(), 0u);
    ASSERT_EQ(child.Start({"grep", "-q", "absent"}, folder / "input.txt"), NLX_STATUS_OK);
    EXPECT_EQ(child.WaitForExit(NLX_INFINITE), NLX_STATUS_OK);
    EXPECT_EQ(child.GetExitCode(), 1u);
    child.Close();
    log.ExpectErrors();
    EXPECT_EQ(child.Start({"cat"}, folder / "missing.txt"), NLX_STATUS_OPERATION_FAILED);
    EXPECT_FALSE(child.IsRunning());
}

// The limit runs on the framework clock: a child that goes on running
// outlasts it only once the test clock has passed it.
TEST_F(LogTest, ProcessWaitIsBoundedByTheFrameworkClock) {
    NLX_TestClock clock;
    NLX_Process sleeper;
    ASSERT_EQ(sleeper.Start({"sleep", "30"}), NLX_STATUS_OK);
    // -1 marks a wait that has not returned; atomic because the waiter thread writes it while this
    // one polls.
    std::atomic<NLX_Status> waited{-1};
    std::thread waiter([&] { waited = sleeper.WaitForExit(60000); });
    // The clock is moved on in every poll and not once by 60000, because the waiter may begin its
    // wait after an advance, which would then not count for it.
    EXPECT_TRUE(nlx_test::Eventually([&] {
        clock.Advance(1000);
        return waited.load() != -1;
    }));
    waiter.join();
    EXPECT_EQ(waited.load(), NLX_STATUS_TIME_OUT);
    EXPECT_TRUE(sleeper.IsRunning());
    EXPECT_EQ(sleeper.WaitForExit(0), NLX_STATUS_TIME_OUT);
    EXPECT_EQ(sleeper.Terminate(), NLX_STATUS_OK);
    EXPECT_EQ(sleeper.WaitForExit(0), NLX_STATUS_OK);
}

TEST(Random, RangeOfTheGenerator) {
    NLX_RandomSeed(12345);
    int32_t first = NLX_RandomNext();
    NLX_RandomSeed(12345);
    EXPECT_EQ(NLX_RandomNext(), first);

    // Each range value is the generator value scaled; high only for 32767.
    bool sawHigh = false;
    for (uint32_t seed = 0; seed < 2000000 && !sawHigh; ++seed) {
        // Seeding twice gives both calls the same generator value, so that r shows what v was
        // scaled from.
        NLX_RandomSeed(seed);
        int32_t r = NLX_RandomNext();
        NLX_RandomSeed(seed);
        int32_t v = NLX_RandomRange(0, 10);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 10);
        // With 0 to 10 scaled by r / 32767, r = 32766 gives 9.99 and is cut to 9; only the maximum
        // reaches 10.
        ASSERT_EQ(v == 10, r == NLX_RANDOM_MAX) << seed;
        sawHigh = v == 10;
    }
    // Without this the loop could pass on seeds that never reach the maximum.
    EXPECT_TRUE(sawHigh);
    EXPECT_EQ(NLX_RandomRange(7, 7), 7);
    for (int i = 0; i < 1000; ++i) {
        int32_t v = NLX_RandomRange(-5, 5);
        ASSERT_GE(v, -5);
        ASSERT_LE(v, 5);
    }
}

TEST(Diagnostic, StatesCopyAndShow) {
    NLX_DiagnosticState state;
    EXPECT_EQ(state.name, L"");
    EXPECT_EQ(state.logType, 17);
    EXPECT_TRUE(state.enabled);
    state.name = L"Fan";
    state.number = 3;
    state.subNumber = 2;
    state.result = NLX_STATUS_TIME_OUT;
    state.text = L"no answer";
    NLX_DiagnosticState copy;
    copy.Assign(state);
    EXPECT_EQ(copy.GetTitleText(), L"3) Fan");
    EXPECT_EQ(copy.GetResultText(), L"Failure (203) (NLX_STATUS_TIME_OUT) 3.2 no answer");
    copy.result = NLX_STATUS_OK;
    copy.subNumber = 0;
    EXPECT_EQ(copy.GetResultText(), L"Success no answer");
    EXPECT_EQ(copy.Run(), NLX_STATUS_OK);
}

TEST(SplitWideString, PiecesAtDelimiters) {
    struct Case {
        const wchar_t* text;
        std::deque<std::wstring> pieces;
    };
    // Empty pieces are kept at the front and between delimiters but not at the end. White space
    // behind a delimiter is skipped, even the tab, which is not a delimiter here.
    const Case cases[] = {
        {L"Central European Time", {L"Central", L"European", L"Time"}},
        {L" leading", {L"", L"leading"}},
        {L"a,  b,\tc", {L"a", L"b", L"c"}},
        {L"a,,b", {L"a", L"", L"b"}},
        {L"trailing,", {L"trailing"}},
        {L"", {}},
    };
    for (const Case& c : cases) {
        std::deque<std::wstring> pieces = {L"kept"};
        NLX_SplitWideString(c.text, pieces, L" ,");
        std::deque<std::wstring> expected = c.pieces;
        expected.push_front(L"kept");
        EXPECT_EQ(pieces, expected) << c.text;
    }
}

TEST(SplitWideString, JoinTextPutsTheSeparatorBetweenItems) {
    std::wstring text = L"replaced";
    NLX_JoinText({L"a", L"", L"b"}, text, L',', false);
    EXPECT_EQ(text, L"a,,b");
    NLX_JoinText({L"a", L"b"}, text, L',', true);
    EXPECT_EQ(text, L"a, b");
    NLX_JoinText({L"only"}, text, L',', true);
    EXPECT_EQ(text, L"only");
    NLX_JoinText({}, text, L',', true);
    EXPECT_EQ(text, L"");
    // What the split cuts, the join with blanks puts together again.
    std::deque<std::wstring> pieces;
    // Only the comma cuts here; the blank after it is skipped by the split and put back by the
    // join.
    NLX_SplitWideString(L"x, y, z", pieces, L",");
    NLX_JoinText(pieces, text, L',', true);
    EXPECT_EQ(text, L"x, y, z");
}

}  // namespace
