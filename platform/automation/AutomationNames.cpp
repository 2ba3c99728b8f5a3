/*
 * Holds the fixed table of result codes with their symbolic names and texts, and searches it by
 * code.
 */
#include "platform/automation/AutomationNames.h"

namespace automation {
namespace {

constexpr ResultName kResults[] = {
    {kResultOk, L"S_OK", L"The call was carried out"},
    {kResultInvalidArgument, L"E_INVALIDARG", L"An argument is not valid"},
    {kResultFail, L"E_FAIL", L"The call failed"},
    {kResultRejected, L"RPC_E_SERVERCALL_REJECTED",
     L"The controller is busy; the call may be retried"},
};

}  // namespace

std::span<const ResultName> Results() {
    return kResults;
}

// The returned row points into the static table, so it stays valid and must not be freed.
const ResultName* FindResult(int32_t code) {
    for (const ResultName& row : kResults)
        if (row.code == code)
            return &row;
    return nullptr;
}

}  // namespace automation
