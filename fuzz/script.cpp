// The device script language: a script file compiled, checked against a
// context with the built-in functions and a few variables, then run for a
// few slices (a script may wait or loop for ever; a run here ends after
// them).

#include <string>

#include "FuzzSupport.h"
#include "core/Buffer.h"
#include "script/DeviceScript.h"

namespace {

constexpr int kSlices = 20;

}  // namespace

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
    status = script.Check(context);
    nlx_fuzz::CheckStatus(status, "NLX_DeviceScript::Check");
    if (status != NLX_STATUS_OK)
        return 0;
    context.SetRunning();
    for (int slice = 0; slice < kSlices; ++slice) {
        status = script.Execute(context);
        nlx_fuzz::CheckStatus(status, "NLX_DeviceScript::Execute");
        if (status != NLX_STATUS_OK || !context.IsWaitRequested())
            break;
    }
    context.SetFinished();
    return 0;
}
