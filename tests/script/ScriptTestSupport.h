#pragma once
// Helpers of the script tests: compiling a text, an error handler that keeps
// what it was told, functions that count their calls, and the compiled
// program as a short text.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "core/Buffer.h"
#include "script/DeviceScript.h"

namespace nlx_test {

// The bytes as they stand (no conversion: each byte is one character).
inline NLX_Status CompileText(NLX_DeviceScript& script, std::string_view text) {
    NLX_BufferRam buffer;
    uint32_t count = static_cast<uint32_t>(text.size());
    if (count > 0 && buffer.Write(text.data(), count) != NLX_STATUS_OK)
        return NLX_STATUS_INTERNAL_ERROR;
    return script.Compile(buffer);
}

// A function of no arguments with an integer result that runs an action.
class TestFunction : public NLX_DeviceScriptFunction {
  public:
    TestFunction(const std::wstring& name, std::function<void(NLX_DeviceScriptContext&)> action,
                 int32_t result = 0)
        : NLX_DeviceScriptFunction(name), m_action(std::move(action)), m_result(result) {
        SetResultType(NLX_SCRIPT_TYPE_INTEGER);
    }
    NLX_Status Execute(NLX_DeviceScriptContext& context,
                       const std::vector<NLX_DeviceScriptPrimaryExpression>&,
                       NLX_DeviceScriptPrimaryExpression& result) override {
        ++calls;
        if (m_action)
            m_action(context);
        result.integer = m_result;
        return NLX_STATUS_OK;
    }
    std::atomic<int> calls{0};

  private:
    std::function<void(NLX_DeviceScriptContext&)> m_action;
    int32_t m_result;
};

// wait(ms), as the camera offers it.
class WaitFunction : public NLX_DeviceScriptFunction {
  public:
    WaitFunction() : NLX_DeviceScriptFunction(L"wait") {
        AddArgument(L"ms", NLX_SCRIPT_TYPE_INTEGER);
    }
    NLX_Status Execute(NLX_DeviceScriptContext& context,
                       const std::vector<NLX_DeviceScriptPrimaryExpression>& arguments,
                       NLX_DeviceScriptPrimaryExpression&) override {
        return context.RequestWait(static_cast<uint32_t>(arguments[0].integer));
    }
};

inline TestFunction* AddTestFunction(NLX_DeviceScriptContext& context, const std::wstring& name,
                                     std::function<void(NLX_DeviceScriptContext&)> action = {},
                                     int32_t result = 0) {
    auto function = std::make_unique<TestFunction>(name, std::move(action), result);
    TestFunction* raw = function.get();
    context.AddFunction(std::move(function));
    return raw;
}

// "set x; expr; jump 4; jz 3", one entry per statement.
inline std::string DescribeProgram(const NLX_DeviceScript& script) {
    std::string text;
    for (const auto& statement : script.GetStatements()) {
        if (!text.empty())
            text += "; ";
        switch (statement->kind) {
            case NLX_SCRIPT_STATEMENT_SET: {
                text += "set ";
                for (wchar_t c : static_cast<const NLX_DeviceScriptSetStatement&>(*statement).name)
                    text.push_back(static_cast<char>(c));
                break;
            }
            case NLX_SCRIPT_STATEMENT_EXPRESSION:
                text += "expr";
                break;
            case NLX_SCRIPT_STATEMENT_JUMP:
                text += "jump " +
                        std::to_string(
                            static_cast<const NLX_DeviceScriptJumpStatement&>(*statement).target);
                break;
            case NLX_SCRIPT_STATEMENT_JUMP_IF_ZERO:
                text += "jz " +
                        std::to_string(
                            static_cast<const NLX_DeviceScriptJumpStatement&>(*statement).target);
                break;
            default:
                text += "?";
                break;
        }
    }
    return text;
}

}  // namespace nlx_test
