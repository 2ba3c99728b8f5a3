/*
 * Checks the naming and tracing of status codes, the shortening of source paths, system error
 * texts and the display of byte counts. The trace tests follow a failing status as it is returned
 * through nested calls and compare the entries that each level leaves in the captured log. Several
 * expectations are tables of input and exact text, so a change of wording, limit or code count has
 * to be made here too.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/SourceFile.h"
#include "core/Status.h"
#include "support/LogCapture.h"

namespace {

TEST(StatusName, NamedAndUnnamedCodes) {
    struct Case {
        NLX_Status code;
        const wchar_t* name;
    };
    // A code without a name gets its last four digits, padded with zeros: 7 becomes 0007 and 12345
    // becomes 2345.
    const Case cases[] = {
        {0, L"NLX_STATUS_OK"},
        {203, L"NLX_STATUS_TIME_OUT"},
        {390, L"NLX_STATUS_SNMP_ERROR_STATUS_BASE"},
        {1020, L"NLX_STATUS_FILE_COMMIT_FAILURE_STORAGE_SPACE_INSUFFICIENT"},
        {4100, L"NLX_STATUS_SCRIPT_RUNTIME_ERROR"},
        {7, L"NLX_STATUS_0007"},
        {308, L"NLX_STATUS_0308"},
        {1011, L"NLX_STATUS_1011"},
        {9999, L"NLX_STATUS_9999"},
        {12345, L"NLX_STATUS_2345"},
    };
    for (const Case& c : cases) EXPECT_EQ(std::wstring(NLX_StatusName(c.code)), c.name) << c.code;
}

TEST(StatusName, EveryCodeHasOneDistinctName) {
    ASSERT_EQ(NLX_StatusCount(), 81);
    std::set<std::wstring> names;
    // -1 lies below the first code, so the loop checks strictly ascending order from the start.
    NLX_Status previous = -1;
    for (int i = 0; i < NLX_StatusCount(); ++i) {
        NLX_Status code = NLX_StatusAt(i);
        EXPECT_GT(code, previous);
        previous = code;
        std::wstring name = NLX_StatusName(code);
        EXPECT_EQ(name.rfind(L"NLX_STATUS_", 0), 0u);
        EXPECT_TRUE(NLX_StatusIsKnown(code));
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 81u);
    for (NLX_Status unnamed : {308, 309, 314, 1011, 1019, 2002, -5})
        EXPECT_FALSE(NLX_StatusIsKnown(unnamed));
}

TEST(StatusName, UnknownCodeTextBelongsToTheCallingThread) {
    // mine is a bare pointer and not a copy: the call on the other thread must leave the text
    // behind it alone.
    const wchar_t* mine = NLX_StatusName(1234);
    std::wstring other;
    std::thread([&] { other = NLX_StatusName(4321); }).join();
    EXPECT_EQ(std::wstring(mine), L"NLX_STATUS_1234");
    EXPECT_EQ(other, L"NLX_STATUS_4321");
}

TEST(SourceFile, ShorteningAndShortName) {
    struct Case {
        const wchar_t* compiled;
        const wchar_t* display;
        const wchar_t* name;
    };
    // A word that is shortened is shortened at each place, also when it stands twice. The name
    // begins after the last backslash if there is one, otherwise after the last slash: a/b\c/d
    // gives c/d.
    const Case cases[] = {
        {L"..\\common\\CameraHitachiDisc220", L"..\\common\\CameraHDisc220", L"CameraHDisc220"},
        {L"..\\common\\MessageSequenceSonyViscaReset.cpp",
         L"..\\common\\MessageSequenceS.Vsc.Reset.cpp", L"MessageSequenceS.Vsc.Reset.cpp"},
        {L"..\\common\\QuillarborvideoHitachi", L"..\\common\\Qz.V.H", L"Qz.V.H"},
        {L"HitachiHitachi", L"HH", L"HH"},
        {L"Buffer", L"Buffer", L"Buffer"},
        {L"common/core/Log.cpp", L"common/core/Log.cpp", L"Log.cpp"},
        {L"a/b\\c/d", L"a/b\\c/d", L"c/d"},
        {L"", L"", L""},
    };
    for (const Case& c : cases) {
        NLX_SourceFile file(c.compiled);
        EXPECT_EQ(std::wstring(file.GetPath()), c.display);
        EXPECT_EQ(std::wstring(file.GetName()), c.name);
    }
    // The cast chooses the overload; a null path stays null and does not become an empty text.
    NLX_SourceFile none(static_cast<const char*>(nullptr));
    EXPECT_EQ(none.GetPath(), nullptr);
    EXPECT_EQ(none.GetName(), nullptr);
}

TEST(SourceFile, SiteMacroUsesThisFile) {
    const NLX_SourceFile& here = NLX_SOURCE_FILE();
    EXPECT_EQ(std::wstring(here.GetName()), L"Status_test.cpp");
    EXPECT_EQ(std::wstring(here.GetPath()), L"tests/core/Status_test.cpp");
}

using TraceError = nlx_test::LogTest;

TEST_F(TraceError, LogsAnAbortEntryWithStatusFileAndLine) {
    log.ExpectErrors();
    static const NLX_SourceFile buffer(L"..\\common\\Buffer");
    NLX_TraceError(buffer, 113, NLX_STATUS_FILE_END_OF_FILE);
    auto entries = log.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].type, NLX_LOG_ABORT);
    EXPECT_EQ(std::wstring(NLX_LogTypeName(entries[0].type)), L"Abort");
    EXPECT_EQ(entries[0].text, L"NLX_STATUS_FILE_END_OF_FILE at Buffer(113)");
    EXPECT_EQ(entries[0].shortName, L"Buffer");
    EXPECT_EQ(entries[0].line, 113);
}

NLX_Status Inner() {
    return NLX_FAIL(NLX_STATUS_TIME_OUT);
}
NLX_Status Outer() {
    NLX_Status status = Inner();
    // NLX_FAIL logs its own place and yields the status, so each level that passes the failure on
    // adds one entry.
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    return NLX_STATUS_OK;
}

TEST_F(TraceError, FailingCallsLeaveAChainInnermostFirst) {
    log.ExpectErrors();
    EXPECT_EQ(Outer(), NLX_STATUS_TIME_OUT);
    auto entries = log.EntriesOfType(NLX_LOG_ABORT);
    ASSERT_EQ(entries.size(), 2u);
    // Relies on Inner standing above Outer in this file: the smaller line number proves that the
    // inner entry came first.
    EXPECT_LT(entries[0].line, entries[1].line);
    EXPECT_EQ(entries[0].text.rfind(L"NLX_STATUS_TIME_OUT at Status_test.cpp(", 0), 0u);
}

TEST(TraceErrorWithoutLog, DoesNothing) {
    NLX_Log* previous = NLX_Log::Instance();
    // The instance is shared by the whole program, so it is put back below; the trace in between
    // only has to return without a log.
    NLX_Log::SetInstance(nullptr);
    NLX_TRACE(NLX_STATUS_INTERNAL_ERROR);
    NLX_Log::SetInstance(previous);
}

TEST(SystemErrorText, KnownAndUnknownNumbers) {
    nlx_test::LogCapture log;
    std::wstring text = L"unchanged";
    EXPECT_EQ(NLX_GetSystemErrorText(ENOENT, text), NLX_STATUS_OK);
    EXPECT_EQ(text, L"No such file or directory");
    log.ExpectErrors();
    text = L"unchanged";
    EXPECT_EQ(NLX_GetSystemErrorText(987654, text), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(text, L"unchanged");
    EXPECT_EQ(log.EntriesOfType(NLX_LOG_ABORT).size(), 1u);
}

TEST(FormatByteCount, Boundaries) {
    struct Case {
        uint64_t count;
        const wchar_t* text;
    };
    // 1024 and 1048576 still show in the smaller unit, and one more byte changes it; gigabytes
    // begin at exactly 1073741824, so one byte less reads 1024.00 MB.
    const Case cases[] = {
        {0, L"0 Bytes"},          {1024, L"1024 Bytes"},       {1025, L"1.00 KB"},
        {1048576, L"1024.00 KB"}, {1048577, L"1.00 MB"},       {1073741823, L"1024.00 MB"},
        {1073741824, L"1.00 GB"}, {5368709120ull, L"5.00 GB"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NLX_FormatByteCount(c.count), c.text) << c.count;
        wchar_t buffer[32];
        NLX_FormatByteCount(buffer, 32, c.count);
        EXPECT_EQ(std::wstring(buffer), c.text);
    }
    // Room for three characters and the terminator, so 1.00 KB is cut to 1.0.
    wchar_t small[4];
    NLX_FormatByteCount(small, 4, 1025);
    EXPECT_EQ(std::wstring(small), L"1.0");
}

}  // namespace
