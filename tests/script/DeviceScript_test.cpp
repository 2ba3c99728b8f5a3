#include "script/DeviceScript.h"

#include <gtest/gtest.h>

#include <new>
#include <string>

#include "core/Buffer.h"
#include "script/ScriptTestSupport.h"
#include "support/LogCapture.h"
#include "support/TestSourceDir.h"

namespace {

std::wstring Fixture(const char* name) {
    std::wstring path;
    for (const char* p = NLX_TEST_SOURCE_DIR; *p; ++p) path.push_back(*p);
    path += L"/fixtures/";
    for (; *name; ++name) path.push_back(*name);
    return path;
}

class DeviceScriptTest : public nlx_test::LogTest {
  protected:
    void SetUp() override {
        script.SetErrorHandler(&handler);
        context.RegisterBuiltIns();
        context.AddVariable(L"c", NLX_SCRIPT_TYPE_INTEGER);
        context.AddVariable(L"a", NLX_SCRIPT_TYPE_INTEGER);
        context.AddVariable(L"x", NLX_SCRIPT_TYPE_INTEGER);
    }
    int32_t Integer(const wchar_t* name) { return context.FindVariable(name)->GetValue().integer; }

    NLX_DeviceScriptErrorHandler handler;
    NLX_DeviceScript script;
    NLX_DeviceScriptContext context;
};

TEST_F(DeviceScriptTest, CodeGenerationFlattensIntoJumps) {
    struct Case {
        const char* text;
        const char* program;
    };
    const Case cases[] = {
        {"if c a = 1 else a = 2 end", "jz 3; expr; jump 4; expr"},
        {"if c a = 1 end else a = 2 end", "jz 3; expr; jump 4; expr"},
        {"while c x = 1 end", "jz 3; expr; jump 0"},
        {"if c a = 1 end", "jz 2; expr"},
        {"set y = 0 while c if a x = 1 else while x x = 0 end end set z = 1 end y = 2",
         "set y; jz 10; jz 5; expr; jump 8; jz 8; expr; jump 5; set z; jump 1; expr"},
        {"", ""},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(nlx_test::CompileText(script, c.text), NLX_STATUS_OK) << c.text;
        EXPECT_EQ(nlx_test::DescribeProgram(script), c.program) << c.text;
    }
}

TEST_F(DeviceScriptTest, AFailedCompileLeavesNoProgram) {
    log.ExpectErrors();
    ASSERT_EQ(nlx_test::CompileText(script, "a = 1 a = 2"), NLX_STATUS_OK);
    EXPECT_EQ(nlx_test::CompileText(script, "a = ."), NLX_STATUS_INVALID_DATA);
    EXPECT_TRUE(script.GetStatements().empty());
    EXPECT_TRUE(handler.GetErrors().empty());
    EXPECT_EQ(nlx_test::CompileText(script, "while 1"), NLX_STATUS_SCRIPT_BUILD_ERROR);
    EXPECT_TRUE(script.GetStatements().empty());

    NLX_DeviceScript unhandled;
    EXPECT_EQ(nlx_test::CompileText(unhandled, "a = 1"), NLX_STATUS_UNEXPECTED_NULL_POINTER);
    EXPECT_EQ(unhandled.CompileFile(Fixture("missing.txt")), NLX_STATUS_FILE_OPEN_FAILED);
}

TEST_F(DeviceScriptTest, TheCheckPassDeclaresOnceAndNamesThePlace) {
    log.ExpectErrors();
    NLX_DeviceScriptErrorHandlerLog logged;
    script.SetErrorHandler(&logged);
    script.SetSourceName(Fixture("duplicate_set.txt"));
    ASSERT_EQ(script.CompileFile(script.GetSourceName()), NLX_STATUS_OK);
    EXPECT_EQ(script.Check(context), NLX_STATUS_SCRIPT_BUILD_ERROR);
    const auto errors = log.EntriesOfType(NLX_LOG_ERROR);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text,
              script.GetSourceName() + L"(4): error 5: Variable 'k' already declared");
}

TEST_F(DeviceScriptTest, CheckFailures) {
    log.ExpectErrors();
    struct Case {
        const char* text;
        NLX_Status status;
        int32_t message;
    };
    const Case cases[] = {
        {"set y = 1 set y = 2", NLX_STATUS_SCRIPT_BUILD_ERROR, NLX_SCRIPT_ERROR_VARIABLE_DECLARED},
        {"set c = 1", NLX_STATUS_SCRIPT_BUILD_ERROR, NLX_SCRIPT_ERROR_VARIABLE_DECLARED},
        {"a = y set y = 1", NLX_STATUS_SCRIPT_BUILD_ERROR, NLX_SCRIPT_ERROR_UNDECLARED_VARIABLE},
        {"set y = y", NLX_STATUS_SCRIPT_BUILD_ERROR, NLX_SCRIPT_ERROR_UNDECLARED_VARIABLE},
        {"if 'abc' a = 1 end", NLX_STATUS_INVALID_DATA, 0},
        {"while datestr() end", NLX_STATUS_INVALID_DATA, 0},
        {"end", NLX_STATUS_SCRIPT_BUILD_ERROR, NLX_SCRIPT_ERROR_UNDECLARED_VARIABLE},
    };
    for (const Case& c : cases) {
        NLX_DeviceScriptContext fresh;
        fresh.AddVariable(L"c", NLX_SCRIPT_TYPE_INTEGER);
        fresh.AddVariable(L"a", NLX_SCRIPT_TYPE_INTEGER);
        fresh.RegisterBuiltIns();
        const size_t before = handler.GetErrors().size();
        ASSERT_EQ(nlx_test::CompileText(script, c.text), NLX_STATUS_OK) << c.text;
        EXPECT_EQ(script.Check(fresh), c.status) << c.text;
        ASSERT_EQ(handler.GetErrors().size(), before + (c.message ? 1 : 0)) << c.text;
        if (c.message) {
            EXPECT_EQ(handler.GetErrors().back().GetKind(), c.message) << c.text;
        }
    }
}

TEST_F(DeviceScriptTest, RunsToTheEnd) {
    // A set inside a loop declares once and assigns at every pass; 0.5 is false.
    ASSERT_EQ(nlx_test::CompileText(script,
                                    "while x < 3 set y = x * 10 x = x + 1 end\n"
                                    "if 0.5 a = 1 else a = 2 end"),
              NLX_STATUS_OK);
    ASSERT_EQ(script.Check(context), NLX_STATUS_OK);
    EXPECT_EQ(script.Execute(context), NLX_STATUS_OK);
    EXPECT_EQ(Integer(L"x"), 3);
    EXPECT_EQ(Integer(L"y"), 20);
    EXPECT_EQ(Integer(L"a"), 2);
    EXPECT_FALSE(context.IsWaitRequested());

    NLX_DeviceScriptContext empty;
    ASSERT_EQ(nlx_test::CompileText(script, "# nothing\n"), NLX_STATUS_OK);
    EXPECT_TRUE(script.GetStatements().empty());
    EXPECT_EQ(script.Check(empty), NLX_STATUS_OK);
    EXPECT_EQ(script.Execute(empty), NLX_STATUS_OK);
}

TEST_F(DeviceScriptTest, SlicesStopAndResume) {
    log.ExpectErrors();
    ASSERT_EQ(nlx_test::CompileText(script, "while 1 x = x + 1 end"), NLX_STATUS_OK);
    ASSERT_EQ(script.Check(context), NLX_STATUS_OK);
    // 100 statements: 33 rounds of three and the next test.
    EXPECT_EQ(script.Execute(context), NLX_STATUS_OK);
    EXPECT_EQ(Integer(L"x"), 33);
    EXPECT_TRUE(context.IsWaitRequested());
    EXPECT_EQ(context.GetWaitMilliseconds(), 1u);
    EXPECT_EQ(context.GetResumeIndex(), 1u);
    EXPECT_EQ(script.Execute(context), NLX_STATUS_OK);
    EXPECT_EQ(Integer(L"x"), 67);
    EXPECT_EQ(context.GetResumeIndex(), 2u);

    // A resume index past the end is refused.
    context.SetResumeIndex(4);
    EXPECT_EQ(script.Execute(context), NLX_STATUS_INVALID_PARAMETER);
    // A stop is seen before the first statement.
    context.SetResumeIndex(0);
    context.GetStopCondition().Set();
    EXPECT_EQ(script.Execute(context), NLX_STATUS_ABORT);
    EXPECT_EQ(Integer(L"x"), 67);
}

TEST_F(DeviceScriptTest, RecompilesKeepTheSourcePositions) {
    log.ExpectErrors();
    script.SetSourceName(L"burn.txt");
    ASSERT_EQ(nlx_test::CompileText(script, "a = 1\nq = 2"), NLX_STATUS_OK);
    EXPECT_EQ(script.Check(context), NLX_STATUS_SCRIPT_BUILD_ERROR);
    const NLX_DeviceScriptError& error = handler.GetErrors().back();
    const size_t entries = script.GetSourceInfo().GetEntryCount();
    ASSERT_EQ(nlx_test::CompileText(script, "a = 1\nq = 2\nb = 3 c = 4"), NLX_STATUS_OK);
    ASSERT_EQ(nlx_test::CompileText(script, "x = 1"), NLX_STATUS_OK);
    EXPECT_GT(script.GetSourceInfo().GetEntryCount(), entries);
    // The error of the first compile still names its place.
    EXPECT_EQ(error.Format(), L"burn.txt(2): error 4: Undeclared variable 'q'");
    // The name is shared: renaming the script renames every entry.
    script.SetSourceName(L"renamed.txt");
    EXPECT_EQ(error.Format(), L"renamed.txt(2): error 4: Undeclared variable 'q'");
}

// Runs slice after slice until the run ends; the last slice's status.
NLX_Status RunToEnd(NLX_DeviceScript& script, NLX_DeviceScriptContext& context) {
    NLX_Status status = NLX_STATUS_OK;
    do {
        status = script.Execute(context);
    } while (status == NLX_STATUS_OK && context.IsWaitRequested());
    return status;
}

// No statement grows a text without bound or lets an allocation failure out:
// the statement fails, and the run's log line names its line.
TEST_F(DeviceScriptTest, AStatementThatOutgrowsTheMemoryEndsTheRunNotTheProgram) {
    log.ExpectErrors();
    const std::wstring limit = std::to_wstring(NLX_SCRIPT_MAX_TEXT);
    struct Case {
        const char* text;
        NLX_Status status;
        const wchar_t* line;  // the log line after the source name
    };
    const Case cases[] = {
        {"set s = padleft('x', 'a', 2000000000)", NLX_STATUS_INVALID_PARAMETER,
         L"(1): error 200: A text of 2000000000 characters is longer than the limit of "},
        {"set s = 'x'\nwhile 1\n s = s + s\nend", NLX_STATUS_INVALID_PARAMETER,
         L"(3): error 200: A text of 2097152 characters is longer than the limit of "},
        {"set n = 1\n\nn = grow()", NLX_STATUS_MALLOC_FAILED, L"(3): error 101: Out of memory"},
    };
    for (const Case& c : cases) {
        NLX_DeviceScript run;
        NLX_DeviceScriptContext fresh;
        fresh.RegisterBuiltIns();
        nlx_test::AddTestFunction(fresh, L"grow",
                                  [](NLX_DeviceScriptContext&) { throw std::bad_alloc(); });
        run.SetErrorHandler(&handler);
        run.SetSourceName(L"burn.txt");
        ASSERT_EQ(nlx_test::CompileText(run, c.text), NLX_STATUS_OK) << c.text;
        ASSERT_EQ(run.Check(fresh), NLX_STATUS_OK) << c.text;
        log.Clear();
        EXPECT_EQ(RunToEnd(run, fresh), c.status) << c.text;
        std::wstring expected = std::wstring(L"burn.txt") + c.line;
        if (c.status == NLX_STATUS_INVALID_PARAMETER)
            expected += limit;
        const auto errors = log.EntriesOfType(NLX_LOG_ERROR);
        ASSERT_EQ(errors.size(), 1u) << c.text;
        EXPECT_EQ(errors[0].text, expected) << c.text;
    }
    // Up to the limit a text is made.
    NLX_DeviceScriptContext fresh;
    fresh.RegisterBuiltIns();
    ASSERT_EQ(nlx_test::CompileText(script, "set s = padleft('x', 'ab', " +
                                                std::to_string(NLX_SCRIPT_MAX_TEXT) + ")"),
              NLX_STATUS_OK);
    ASSERT_EQ(script.Check(fresh), NLX_STATUS_OK);
    EXPECT_EQ(RunToEnd(script, fresh), NLX_STATUS_OK);
    EXPECT_EQ(fresh.FindVariable(L"s")->GetValue().text.size(), NLX_SCRIPT_MAX_TEXT);
}

}  // namespace
