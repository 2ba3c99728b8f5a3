/*
 * Compiles small scripts, checks them against a context, executes them and compares the resulting
 * types, values and errors. Most cases go through the fixture, which wraps an expression as an
 * assignment to v and reads v back as "type:value". The context is replaced for each fresh start,
 * while the script object and the error handler live as long as the fixture, so errors pile up and
 * are counted as differences. The remaining tests call the type merging, the number readers and
 * some built-ins directly, where a script would add nothing or could not easily supply the input.
 */
#include "script/DeviceScriptExpressionEvaluator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "core/Clock.h"
#include "core/Format.h"
#include "script/DeviceScript.h"
#include "script/ScriptTestSupport.h"
#include "support/LogCapture.h"

namespace {

// "type:value", the value written as the script would write it.
std::wstring Show(const NLX_DeviceScriptPrimaryExpression& value) {
    // The type number leads, so an integer 3 ("3:3") and a real 3 ("4:3") cannot be mistaken for
    // each other.
    std::wstring text = NLX_Format(L"%d:", value.type);
    if (value.type == NLX_SCRIPT_TYPE_INTEGER)
        NLX_FormatAppend(text, L"%d", value.integer);
    else if (value.type == NLX_SCRIPT_TYPE_REAL)
        NLX_FormatAppend(text, L"%g", static_cast<double>(value.real));
    else
        text += value.text;
    return text;
}

// A camera-like variable: counts its reads and writes, and fails them on
// request.
class Bound : public NLX_DeviceScriptVariableCallback {
  public:
    NLX_Status OnSet(NLX_DeviceScriptVariable&, const NLX_DeviceScriptPrimaryExpression&) override {
        // Counted before the outcome is chosen, so a refused write counts as well.
        ++sets;
        return failSet ? NLX_STATUS_OPERATION_FAILED : NLX_STATUS_OK;
    }
    NLX_Status OnGet(NLX_DeviceScriptVariable&, NLX_DeviceScriptPrimaryExpression& value) override {
        ++gets;
        if (failGet)
            return NLX_STATUS_COM_MESSAGE_BAD;
        // Only the integer member is filled in, which suits cam, the one variable bound to this
        // callback.
        value.integer = device;
        return NLX_STATUS_OK;
    }
    int sets = 0;
    int gets = 0;
    int32_t device = 7;
    bool failSet = false;
    bool failGet = false;
};

// Runs "set v = <expression>" in a context with the built-ins, the integer
// n, the real r, the string s, the bound integer cam and the functions f
// (result 1) and g (result 0).
class EvaluationTest : public nlx_test::LogTest {
  protected:
    // The outcome of each stage. After a failed check, run keeps its OK default although nothing
    // was executed, so check has to be looked at first. The value stays empty unless both stages
    // succeed.
    struct Result {
        NLX_Status check = NLX_STATUS_OK;
        NLX_Status run = NLX_STATUS_OK;
        std::wstring value;
        size_t messages = 0;
    };

    // Runs before each test and is called again by tests that need a clean start. It replaces the
    // context and with it the variables and functions, but leaves the handler's errors and the
    // script object alone.
    void SetUp() override {
        context = std::make_unique<NLX_DeviceScriptContext>();
        ASSERT_EQ(context->RegisterBuiltIns(), NLX_STATUS_OK);
        context->AddVariable(L"n", NLX_SCRIPT_TYPE_INTEGER);
        context->AddVariable(L"r", NLX_SCRIPT_TYPE_REAL);
        context->AddVariable(L"s", NLX_SCRIPT_TYPE_STRING);
        auto callback = std::make_unique<Bound>();
        // Kept as a plain pointer because the context takes over the callback. It belongs to the
        // current context only, so a test must use it after its last SetUp and not hold a copy
        // across one.
        bound = callback.get();
        context->AddVariable(L"cam", NLX_SCRIPT_TYPE_INTEGER, std::move(callback));
        f = nlx_test::AddTestFunction(*context, L"f", {}, 1);
        g = nlx_test::AddTestFunction(*context, L"g", {}, 0);
        script.SetErrorHandler(&handler);
    }

    Result Run(const std::string& expression) {
        Result result;
        // The handler still holds errors from earlier runs, so only the growth of its list belongs
        // to this expression.
        const size_t before = handler.GetErrors().size();
        EXPECT_EQ(nlx_test::CompileText(script, "set v = " + expression), NLX_STATUS_OK)
            << expression;
        result.check = script.Check(*context);
        result.messages = handler.GetErrors().size() - before;
        if (result.check != NLX_STATUS_OK)
            return result;
        result.run = script.Execute(*context);
        // SetUp does not add v; the script brings it in through its own "set". It is therefore
        // looked up only after a successful run.
        if (result.run == NLX_STATUS_OK)
            result.value = Show(context->FindVariable(L"v")->GetValue());
        return result;
    }

    std::wstring Value(const wchar_t* name) {
        return Show(context->FindVariable(name)->GetValue());
    }

    NLX_DeviceScriptErrorHandler handler;
    NLX_DeviceScript script;
    std::unique_ptr<NLX_DeviceScriptContext> context;
    Bound* bound = nullptr;
    nlx_test::TestFunction* f = nullptr;
    nlx_test::TestFunction* g = nullptr;
};

// One expression with its expected outcome. A row gives either a value or a failing status for one
// of the two stages, and a message kind only where an error is also reported to the handler.
struct Case {
    const char* expression;
    const wchar_t* value;  // "type:value"; null when a status is expected
    NLX_Status check = NLX_STATUS_OK;
    NLX_Status run = NLX_STATUS_OK;
    int32_t message = 0;  // the kind of the one error reported, 0 for none
};

// The prefix 3 stands for an integer, 4 for a real and 2 for text. Integer division truncates
// toward zero: -7 / 2 is -3, and the remainder is -1 because -3 * 2 - 1 is -7. A literal that is
// too large saturates first, so 0 - 99999999999 becomes 0 - 2147483647. Comparisons chain from the
// left: 3 < 2 gives 0, and 0 < 1 gives 1. In length(7) + 1 the number becomes the text "7" of
// length 1, so the sum is 2.
const Case kCases[] = {
    {"7 / 2", L"3:3"},
    {"7.0 / 2", L"4:3.5"},
    {"1 + 2.5", L"4:3.5"},
    {"-7 / 2", L"3:-3"},
    {"-7 % 2", L"3:-1"},
    {"7.5 % -2", L"4:1.5"},
    {"1 / 0", nullptr, 0, NLX_STATUS_INVALID_DATA},
    {"1.5 % 0", nullptr, 0, NLX_STATUS_INVALID_DATA},
    {"1.5 / 0.0", nullptr, 0, NLX_STATUS_INVALID_DATA},
    // 32-bit wrap-around, never a trap
    {"2147483647 + 1", L"3:-2147483648"},
    {"65536 * 65536", L"3:0"},
    {"-(0 - 2147483647 - 1)", L"3:-2147483648"},
    {"(0 - 2147483647 - 1) / -1", L"3:-2147483648"},
    {"(0 - 2147483647 - 1) % -1", L"3:0"},
    {"99999999999", L"3:2147483647"},
    {"0 - 99999999999", L"3:-2147483647"},
    // comparisons and logic give integers; both sides always run
    {"'abc' != 'abd'", L"3:1"},
    {"'abc' != 'abc'", L"3:0"},
    {"'abc' == 'ABC'", L"3:0"},
    {"3 < 2 < 1", L"3:1"},
    {"1 && 0.5", L"3:1"},
    {"0.0 || 0", L"3:0"},
    {"1.5 >= 1.5", L"3:1"},
    {"'a' < 'b'", nullptr, 0, NLX_STATUS_INVALID_DATA},
    {"'a' || 'b'", nullptr, 0, NLX_STATUS_INVALID_DATA},
    {"!2.5", L"4:0"},
    {"!0.0", L"4:1"},
    {"!0", L"3:1"},
    {"!-7", L"3:0"},
    // texts: + concatenates, numbers are written as "%d" and "%g"
    {"1 + 'a'", L"2:1a"},
    {"10 == '10'", L"3:1"},
    {"10 == '010'", L"3:0"},
    {"2.5 + ''", L"2:2.5"},
    {"3.0 + ''", L"2:3"},
    {"0.1 + 0.2 + ''", L"2:0.3"},
    {"'x' * 2", nullptr, NLX_STATUS_INVALID_DATA},
    {"-'x'", nullptr, NLX_STATUS_INVALID_DATA},
    {"'x' - 1", nullptr, NLX_STATUS_INVALID_DATA},
    {"!s", nullptr, NLX_STATUS_INVALID_DATA},
    // assignments convert to the variable's type
    {"n = '42'", L"3:42"},
    {"n = ' 12abc'", L"3:12"},
    {"n = -3.9", L"3:-3"},
    {"n = 'abc'", nullptr, 0, NLX_STATUS_INVALID_DATA},
    {"n = s", nullptr, 0, NLX_STATUS_INVALID_DATA},  // the empty string is no number
    {"r = ' -1.5e2z'", L"4:-150"},
    {"r = 7", L"4:7"},
    {"s = 12", L"2:12"},
    {"s = 1.25", L"2:1.25"},
    {"(n = 5) + n", L"3:10"},
    // names and calls
    {"undeclared + 1", nullptr, NLX_STATUS_SCRIPT_BUILD_ERROR, 0,
     NLX_SCRIPT_ERROR_UNDECLARED_VARIABLE},
    {"h()", nullptr, NLX_STATUS_SCRIPT_BUILD_ERROR, 0, NLX_SCRIPT_ERROR_UNDECLARED_FUNCTION},
    {"padleft('1', '0')", nullptr, NLX_STATUS_SCRIPT_BUILD_ERROR, 0,
     NLX_SCRIPT_ERROR_ARGUMENT_COUNT},
    {"n(1)", nullptr, NLX_STATUS_INVALID_DATA},  // a typed variable is no function
    {"length(7) + 1", L"3:2"},
    {"padleft(7, 0, '3')", L"2:007"},
    {"padleft('7', 'x', 'y')", nullptr, 0, NLX_STATUS_INVALID_DATA},
};

TEST_F(EvaluationTest, TypesValuesAndFailures) {
    log.ExpectErrors();
    for (const Case& c : kCases) {
        // Rows such as "s = 12" change variables that other rows rely on, for example "n = s",
        // which needs s to be empty. Each row therefore gets a new context.
        SetUp();
        Result result = Run(c.expression);
        EXPECT_EQ(result.check, c.check) << c.expression;
        EXPECT_EQ(result.run, c.run) << c.expression;
        // A null pointer must not be compared with a wstring, so rows that expect a failure skip
        // this.
        if (c.value) {
            EXPECT_EQ(result.value, c.value) << c.expression;
        }
        EXPECT_EQ(result.messages, c.message ? 1u : 0u) << c.expression;
        // The count is tested again because EXPECT_EQ does not stop the test. Without it, back()
        // could hit an empty list or show the error of an earlier row.
        if (c.message && result.messages == 1) {
            EXPECT_EQ(handler.GetErrors().back().GetKind(), c.message) << c.expression;
        }
    }
}

// An assignment is itself an expression, and its value is the converted one. The tests compare v,
// which receives that value, with the variable assigned inside: -3.9 is cut to -3 in both.
TEST_F(EvaluationTest, AssignedVariablesKeepTheirValues) {
    ASSERT_EQ(Run("n = '42'").value, L"3:42");
    EXPECT_EQ(Value(L"n"), L"3:42");
    SetUp();
    ASSERT_EQ(Run("n = -3.9").value, L"3:-3");
    EXPECT_EQ(Value(L"n"), L"3:-3");
    SetUp();
    ASSERT_EQ(Run("s = 2.5").value, L"2:2.5");
    EXPECT_EQ(Value(L"s"), L"2:2.5");
}

TEST_F(EvaluationTest, LogicEvaluatesBothSides) {
    // f gives 1, which already decides the "or", yet g must still be called.
    ASSERT_EQ(Run("f() || g()").value, L"3:1");
    EXPECT_EQ(f->calls, 1);
    EXPECT_EQ(g->calls, 1);
    // New functions come with the new context, so both call counters start at 0 again.
    SetUp();
    // Here the left side is 0 and already decides the "and", so the call of f shows that the right
    // side runs too.
    ASSERT_EQ(Run("g() && f()").value, L"3:0");
    EXPECT_EQ(f->calls, 1);
    EXPECT_EQ(g->calls, 1);
}

TEST_F(EvaluationTest, ArgumentCountMessage) {
    log.ExpectErrors();
    Run("padleft('1', '0')");
    // The text gives the declared count first and the passed count second.
    EXPECT_EQ(handler.GetErrors().back().Format(),
              L"error 7: Incorrect argument count for function 'padleft': 3 expected; 2 passed");
}

TEST_F(EvaluationTest, ATypedVariableNamedLikeABuiltInHidesIt) {
    log.ExpectErrors();
    // The first statement makes length an integer variable, and the call in the second then finds
    // that variable before the built-in function.
    ASSERT_EQ(nlx_test::CompileText(script, "set length = 1 set v = length('abc')"), NLX_STATUS_OK);
    EXPECT_EQ(script.Check(*context), NLX_STATUS_INVALID_DATA);
    // This failure is reported by the status alone, unlike a call of an undeclared function, which
    // also leaves a message.
    EXPECT_TRUE(handler.GetErrors().empty());

    // A context that differs from the checked one fails the call at run time.
    SetUp();
    ASSERT_EQ(nlx_test::CompileText(script, "set v = length('abc')"), NLX_STATUS_OK);
    ASSERT_EQ(script.Check(*context), NLX_STATUS_OK);
    // Added between Check and Execute on purpose: Check still saw the built-in, so only Execute
    // can notice the variable.
    context->AddVariable(L"length", NLX_SCRIPT_TYPE_STRING);
    EXPECT_EQ(script.Execute(*context), NLX_STATUS_INVALID_DATA);
}

TEST_F(EvaluationTest, BoundVariablesAreFetchedAndWrittenThrough) {
    log.ExpectErrors();
    // Two statements without a separator: the second cam cannot continue the sum, so it starts the
    // next one. The device gives 7 at each read, so v is 14 and cam is then written once with 28.
    ASSERT_EQ(nlx_test::CompileText(script, "set v = cam + cam cam = v * 2"), NLX_STATUS_OK);
    ASSERT_EQ(script.Check(*context), NLX_STATUS_OK);
    ASSERT_EQ(script.Execute(*context), NLX_STATUS_OK);
    EXPECT_EQ(bound->gets, 2);  // afresh at every read
    EXPECT_EQ(Value(L"v"), L"3:14");
    EXPECT_EQ(bound->sets, 1);
    // The device value is still 7, so 28 shows that GetValue returns the stored value and does not
    // ask the callback.
    EXPECT_EQ(Value(L"cam"), L"3:28");

    // A refused write leaves the value and the script goes on; a failed
    // read fails the run with its status.
    SetUp();
    // Set after SetUp, because SetUp has just put a new callback behind this pointer.
    bound->failSet = true;
    ASSERT_EQ(nlx_test::CompileText(script, "cam = 99 n = 1"), NLX_STATUS_OK);
    ASSERT_EQ(script.Check(*context), NLX_STATUS_OK);
    EXPECT_EQ(script.Execute(*context), NLX_STATUS_OK);
    // Nothing has read cam in this context, so it still holds its initial 0 and not the refused
    // 99.
    EXPECT_EQ(Value(L"cam"), L"3:0");
    EXPECT_EQ(Value(L"n"), L"3:1");
    // From here on reads fail as well, and the callback's own status must come out of Execute
    // unchanged.
    bound->failGet = true;
    ASSERT_EQ(nlx_test::CompileText(script, "n = cam"), NLX_STATUS_OK);
    EXPECT_EQ(script.Execute(*context), NLX_STATUS_COM_MESSAGE_BAD);
}

TEST(DeviceScriptValues, MergeTypes) {
    nlx_test::LogCapture log;
    log.ExpectErrors();
    // rows: left type; columns: right type -1, 0, 1, 2, 3, 4 (-9: fails)
    const int32_t expected[6][6] = {
        {-1, 0, -9, 2, -9, 4}, {0, 0, 0, 2, 0, 0},   {-9, 0, 1, 2, -9, 4},
        {2, 2, 2, 2, 2, 2},    {-9, 0, -9, 2, 3, 4}, {4, 0, 4, 2, 4, 4},
    };
    for (int32_t a = -1; a <= 4; ++a) {
        for (int32_t b = -1; b <= 4; ++b) {
            // No expected result is -5, so a call that reports success without setting the type is
            // caught.
            int32_t type = -5;
            NLX_Status status = NLX_DeviceScriptExpressionEvaluator::MergeTypes(a, b, type);
            // Types start at -1 and array indexes at 0, hence the shift. For a = 3 and b = 4 this
            // reads expected[4][5], which is 4: an integer and a real merge to a real. The table
            // is symmetric, so the order of the operands does not matter.
            const int32_t want = expected[a + 1][b + 1];
            if (want == -9) {
                EXPECT_EQ(status, NLX_STATUS_INVALID_DATA) << a << "," << b;
            } else {
                EXPECT_EQ(status, NLX_STATUS_OK) << a << "," << b;
                EXPECT_EQ(type, want) << a << "," << b;
            }
        }
    }
}

TEST(DeviceScriptValues, NumbersAreReadAsCReadsThem) {
    struct IntegerCase {
        const wchar_t* text;
        bool ok;
        int32_t value;
    };
    // Leading blanks are skipped, the longest decimal prefix is read and the rest is ignored. That
    // is why "0x1A" gives 0: reading stops at the x. Values beyond 32 bits stop at the nearest
    // limit. Without a digit right after the optional sign the read fails, and a no-break space
    // does not count as a blank.
    const IntegerCase integers[] = {
        {L"42", true, 42},
        {L" \t\n+12abc", true, 12},
        {L"-2147483648", true, INT32_MIN},
        {L"2147483648", true, INT32_MAX},
        {L"-99999999999", true, INT32_MIN},
        {L"0x1A", true, 0},
        {L"abc", false, 0},
        {L"", false, 0},
        {L"-", false, 0},
        {L"- 1", false, 0},
        {L"\u00A01", false, 0},
    };
    for (const IntegerCase& c : integers) {
        // A value that no row expects, so that a failed read can be seen to leave the output
        // untouched.
        int32_t value = -77;
        EXPECT_EQ(NLX_ScriptReadInteger(c.text, value), c.ok) << nlx_test::Narrow(c.text);
        EXPECT_EQ(value, c.ok ? c.value : -77) << nlx_test::Narrow(c.text);
    }
    struct RealCase {
        const wchar_t* text;
        bool ok;
        float value;
    };
    const float inf = std::numeric_limits<float>::infinity();
    // An incomplete ending is dropped rather than refused: "1e" is 1 and "0x" is 0. Hexadecimal
    // reals work too, so "+0x1p3" is 1 * 2^3 = 8. Too large a value gives an infinity and still
    // succeeds; 1e40 would fit a double but not a float.
    const RealCase reals[] = {
        {L"2.5", true, 2.5f},    {L" -1.5e2z", true, -150.0f}, {L".5", true, 0.5f},
        {L"1.", true, 1.0f},     {L"1e", true, 1.0f},          {L"+0x1p3", true, 8.0f},
        {L"0x", true, 0.0f},     {L"1e999", true, inf},        {L"-1e999", true, -inf},
        {L"1e-999", true, 0.0f}, {L"1e40", true, inf},         {L"INF", true, inf},
        {L".", false, 0.0f},     {L"--1", false, 0.0f},        {L"e5", false, 0.0f},
    };
    for (const RealCase& c : reals) {
        float value = -77.0f;
        EXPECT_EQ(NLX_ScriptReadReal(c.text, value), c.ok) << nlx_test::Narrow(c.text);
        EXPECT_EQ(value, c.ok ? c.value : -77.0f) << nlx_test::Narrow(c.text);
    }
    // NaN differs even from itself, so it cannot go through the table's EXPECT_EQ.
    float nan = 0.0f;
    EXPECT_TRUE(NLX_ScriptReadReal(L"nan", nan));
    EXPECT_TRUE(std::isnan(nan));

    // A real beyond 32 bits saturates when it becomes an integer.
    NLX_DeviceScriptPrimaryExpression value;
    value.type = NLX_SCRIPT_TYPE_REAL;
    value.real = 3e9f;
    ASSERT_EQ(value.ConvertTo(NLX_SCRIPT_TYPE_INTEGER), NLX_STATUS_OK);
    EXPECT_EQ(value.integer, INT32_MAX);
    // The value was just converted to an integer, so it has to be marked as a real again before
    // the next conversion.
    value.type = NLX_SCRIPT_TYPE_REAL;
    value.real = nan;
    ASSERT_EQ(value.ConvertTo(NLX_SCRIPT_TYPE_INTEGER), NLX_STATUS_OK);
    EXPECT_EQ(value.integer, 0);
}

}  // namespace

namespace {

TEST_F(EvaluationTest, BuiltIns) {
    struct BuiltInCase {
        const char* call;
        const wchar_t* value;
    };
    // rfind looks backwards from startpos for any one character of the search term: "-_" in
    // "a-b_c" matches the underscore at 3. A startpos of -1 or past the end begins at the last
    // character, while 1 in "abc" misses the c at 2. In substring, a negative start becomes 0 and
    // a length of 0 means up to the end. padleft leaves a text alone that is long enough; for "7"
    // padded with "abc" to 9, eight characters are needed: "ab", then "abc" twice.
    const BuiltInCase cases[] = {
        {"length('')", L"3:0"},
        {"length('caf\xE9')", L"3:4"},
        {"rfind('abc', 1, 'c')", L"3:-1"},
        {"rfind('abc', 10, 'c')", L"3:2"},
        {"rfind('abc', 2, 'c')", L"3:2"},
        {"rfind('', -1, 'a')", L"3:-1"},
        {"rfind('abc', -1, '')", L"3:-1"},
        {"rfind('a-b_c', -1, '-_')", L"3:3"},
        {"rfind('abcabc', -1, 'ca')", L"3:5"},
        {"substring('hello', 1, 3)", L"2:ell"},
        {"substring('hello', -5, 2)", L"2:he"},
        {"substring('hello', 3, 0)", L"2:lo"},
        {"substring('hello', 5, 1)", L"2:"},
        {"substring('hello', 9, 2)", L"2:"},
        {"padleft('12345', '0', 3)", L"2:12345"},
        {"padleft('x', 'ab', 0)", L"2:x"},
        {"padleft('7', 'ab', 4)", L"2:aab7"},
        {"padleft('42', '0', 5)", L"2:00042"},
        {"padleft('7', 'abc', 9)", L"2:ababcabc7"},  // the cut copy goes first
        {"padleft('42', '', 5)", L"2:42"},           // an empty pad cannot make progress
    };
    for (const BuiltInCase& c : cases) {
        SetUp();
        Result result = Run(c.call);
        ASSERT_EQ(result.check, NLX_STATUS_OK) << c.call;
        ASSERT_EQ(result.run, NLX_STATUS_OK) << c.call;
        EXPECT_EQ(result.value, c.value) << c.call;
    }

    // UTF-16 code units: a character above U+FFFF counts two.
    NLX_DeviceScriptFunction* length = context->FindFunction(L"length");
    ASSERT_NE(length, nullptr);
    std::vector<NLX_DeviceScriptPrimaryExpression> arguments(1);
    arguments[0].type = NLX_SCRIPT_TYPE_STRING;
    // The letter a counts one, the emoji two and the accented e one, which makes 4 whatever the
    // width of wchar_t.
    arguments[0].text = L"a\U0001F600\u00E9";
    NLX_DeviceScriptPrimaryExpression result;
    result.type = NLX_SCRIPT_TYPE_INTEGER;
    EXPECT_EQ(length->Execute(*context, arguments, result), NLX_STATUS_OK);
    EXPECT_EQ(result.integer, 4);

    // A long pad-out is built once (one insert per copy at the front took
    // quadratic time: minutes for this count).
    NLX_DeviceScriptFunction* padleft = context->FindFunction(L"padleft");
    ASSERT_NE(padleft, nullptr);
    std::vector<NLX_DeviceScriptPrimaryExpression> pad(3);
    pad[0].type = pad[1].type = NLX_SCRIPT_TYPE_STRING;
    pad[2].type = NLX_SCRIPT_TYPE_INTEGER;
    pad[0].text = L"7";
    pad[1].text = L"0";
    pad[2].integer = 1000000;
    result.type = NLX_SCRIPT_TYPE_STRING;
    EXPECT_EQ(padleft->Execute(*context, pad, result), NLX_STATUS_OK);
    ASSERT_EQ(result.text.size(), 1000000u);
    // The first character other than 0 must be the 7 at the last index, so there are exactly
    // 999999 pad characters.
    EXPECT_EQ(result.text.find_first_not_of(L'0'), 999999u);
}

TEST_F(EvaluationTest, DateStrGivesTheLocalTimeOfTheClock) {
    // 2026-01-01 00:00:00 UTC, local time two hours ahead
    NLX_TestClock clock(1767225600000, 7200);
    // The clock is not passed to Run; it takes effect by being in scope. Midnight UTC plus 7200
    // seconds is 02:00:00.
    EXPECT_EQ(Run("datestr()").value, L"2:2026/01/01 02:00:00");
    // 61500 milliseconds are 61.5 seconds. The half second is dropped, which gives 02:01:01.
    clock.Advance(61500);
    SetUp();
    EXPECT_EQ(Run("datestr() + '!'").value, L"2:2026/01/01 02:01:01!");
}

}  // namespace
