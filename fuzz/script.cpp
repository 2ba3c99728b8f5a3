// The device script language: a script file compiled and checked against a
// context with the built-in functions and a few variables. It is not run: a
// script may ask for any amount of work and memory (loops, strings that
// double), which is its author's to decide.

#include <string>

#include "FuzzSupport.h"
#include "core/Buffer.h"
#include "script/DeviceScript.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NLX_BufferRam buffer;
    uint32_t count = static_cast<uint32_t>(size);
    if (count > 0 && buffer.Write(data, count) != NLX_STATUS_OK)
        return 0;
    NLX_DeviceScriptErrorHandler handler;
    NLX_DeviceScript script;
    script.SetErrorHandler(&handler);
    NLX_Status status = script.Compile(buffer);
    nlx_fuzz::CheckStatus(status, "NLX_DeviceScript::Compile");
    if (status != NLX_STATUS_OK)
        return 0;
    NLX_DeviceScriptContext context;
    nlx_fuzz::Require(context.RegisterBuiltIns() == NLX_STATUS_OK, "built-ins registered");
    context.AddVariable(L"a", NLX_SCRIPT_TYPE_INTEGER);
    context.AddVariable(L"b", NLX_SCRIPT_TYPE_INTEGER);
    context.AddVariable(L"s", NLX_SCRIPT_TYPE_STRING);
    nlx_fuzz::CheckStatus(script.Check(context), "NLX_DeviceScript::Check");
    return 0;
}
