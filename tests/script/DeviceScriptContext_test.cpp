/*
 * Checks a script context directly, without compiling a script. The tests cover the signatures of
 * the built-in functions, the rules for finding variables and functions by name, and the stop,
 * done and wait state that steers a run. Each test builds its own context, so nothing carries over
 * between them. The run control test works on one thread and polls with zero timeouts, so it
 * depends on the order of its calls but not on timing.
 */
#include "script/DeviceScriptContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/LogCapture.h"

namespace {

// A function that does nothing. Only its address matters here, because the lookup test must tell
// two functions of the same name apart.
class Named : public NLX_DeviceScriptFunction {
  public:
    explicit Named(const std::wstring& name) : NLX_DeviceScriptFunction(name) {}
    NLX_Status Execute(NLX_DeviceScriptContext&,
                       const std::vector<NLX_DeviceScriptPrimaryExpression>&,
                       NLX_DeviceScriptPrimaryExpression&) override {
        return NLX_STATUS_OK;
    }
};

TEST(DeviceScriptContext, RegistersTheBuiltInsWithTheirArguments) {
    NLX_DeviceScriptContext context;
    ASSERT_EQ(context.RegisterBuiltIns(), NLX_STATUS_OK);
    struct Signature {
        const wchar_t* name;
        int32_t result;
        std::vector<std::pair<std::wstring, int32_t>> arguments;
    };
    // Types are plain numbers here: 2 is text and 3 is an integer. So length takes one text and
    // gives an integer.
    const Signature signatures[] = {
        {L"length", 3, {{L"string", 2}}},
        {L"rfind", 3, {{L"string", 2}, {L"startpos", 3}, {L"searchterm", 2}}},
        {L"padleft", 2, {{L"string", 2}, {L"padchar", 2}, {L"count", 3}}},
        {L"substring", 2, {{L"string", 2}, {L"start", 3}, {L"len", 3}}},
        {L"datestr", 2, {}},
    };
    for (const Signature& s : signatures) {
        const NLX_DeviceScriptFunction* function = context.FindFunction(s.name);
        ASSERT_NE(function, nullptr) << nlx_test::Narrow(s.name);
        EXPECT_EQ(function->GetResultType(), s.result);
        std::vector<std::pair<std::wstring, int32_t>> arguments;
        // Names and types are gathered in declaration order, so one comparison also catches a
        // missing, extra or swapped argument.
        for (size_t i = 0; i < function->GetArgumentCount(); ++i)
            arguments.emplace_back(function->GetArgument(i).GetName(),
                                   function->GetArgument(i).GetType());
        EXPECT_EQ(arguments, s.arguments) << nlx_test::Narrow(s.name);
    }
}

TEST(DeviceScriptContext, LookupsTakeTheFirstExactName) {
    nlx_test::LogCapture log;
    log.ExpectErrors();
    NLX_DeviceScriptContext context;
    ASSERT_EQ(context.AddVariable(L"pan", NLX_SCRIPT_TYPE_INTEGER), NLX_STATUS_OK);
    ASSERT_EQ(context.AppendVariable(
                  std::make_unique<NLX_DeviceScriptVariable>(L"pan", NLX_SCRIPT_TYPE_STRING)),
              NLX_STATUS_OK);
    EXPECT_EQ(context.FindVariable(L"pan")->GetType(), NLX_SCRIPT_TYPE_INTEGER);
    EXPECT_EQ(context.FindVariable(L"Pan"), nullptr);
    EXPECT_EQ(context.FindVariable(L"pa"), nullptr);
    EXPECT_EQ(context.AppendVariable(nullptr), NLX_STATUS_UNEXPECTED_NULL_POINTER);
    EXPECT_EQ(context.AddFunction(nullptr), NLX_STATUS_UNEXPECTED_NULL_POINTER);

    auto first = std::make_unique<Named>(L"f");
    // The address is taken before the move, since the unique_ptr is empty afterwards.
    const NLX_DeviceScriptFunction* expected = first.get();
    context.AddFunction(std::move(first));
    context.AddFunction(std::make_unique<Named>(L"f"));
    EXPECT_EQ(context.FindFunction(L"f"), expected);
    EXPECT_EQ(context.FindFunction(L"F"), nullptr);

    // A new variable reads as empty text, 0 or 0.0.
    NLX_DeviceScriptPrimaryExpression value;
    // Leftover text shows that Read also clears the member that an integer does not use.
    value.text = L"old";
    ASSERT_EQ(context.FindVariable(L"pan")->Read(value), NLX_STATUS_OK);
    EXPECT_EQ(value.type, NLX_SCRIPT_TYPE_INTEGER);
    EXPECT_EQ(value.integer, 0);
    EXPECT_EQ(value.text, L"");
}

TEST(DeviceScriptContext, RunControlState) {
    NLX_DeviceScriptContext context;
    EXPECT_FALSE(context.IsStopRequested());
    // A zero timeout only polls: a time-out means the condition is not set.
    EXPECT_EQ(context.GetDoneCondition().Wait(0), NLX_STATUS_TIME_OUT);
    context.SetFinished();
    EXPECT_EQ(context.GetDoneCondition().Wait(0), NLX_STATUS_OK);
    context.SetRunning();
    EXPECT_EQ(context.GetDoneCondition().Wait(0), NLX_STATUS_TIME_OUT);

    EXPECT_EQ(context.RequestWait(500), NLX_STATUS_OK);
    // ClearWait below must reset this index along with the request and its 500 milliseconds.
    context.SetResumeIndex(3);
    EXPECT_TRUE(context.IsWaitRequested());
    EXPECT_EQ(context.GetWaitMilliseconds(), 500u);
    context.ClearWait();
    EXPECT_FALSE(context.IsWaitRequested());
    EXPECT_EQ(context.GetWaitMilliseconds(), 0u);
    EXPECT_EQ(context.GetResumeIndex(), 0u);

    // The stop request has no flag of its own to set in this test: setting the condition is
    // enough.
    context.GetStopCondition().Set();
    EXPECT_TRUE(context.IsStopRequested());
}

}  // namespace
