// The diagnostic states that a device reports, kept by index, and the
// copies that the diagnostics panel shows.

#include <new>

#include "camera/Camera.h"

namespace {

constexpr int32_t kDiagnosticStateCount = 101;

}  // namespace

NLX_Status NLX_Camera::GetDiagnosticState(NLX_DiagnosticState*& state, int32_t index) {
    state = nullptr;
    if (index < 0 || index >= kDiagnosticStateCount)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    NLX_LockObject hold(m_lock);
    const size_t slot = static_cast<size_t>(index);
    if (slot >= m_diagnosticsList.size())
        m_diagnosticsList.resize(slot + 1);
    std::unique_ptr<NLX_DiagnosticState>& entry = m_diagnosticsList[slot];
    if (!entry) {
        entry.reset(new (std::nothrow) NLX_DiagnosticState());
        if (!entry)
            return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
    }
    state = entry.get();
    return NLX_STATUS_OK;
}

NLX_Status NLX_Camera::CopyDiagnosticsList(
    std::vector<std::unique_ptr<NLX_DiagnosticState>>& list) const {
    NLX_LockObject hold(m_lock);
    for (const std::unique_ptr<NLX_DiagnosticState>& entry : m_diagnosticsList) {
        std::unique_ptr<NLX_DiagnosticState> copy;
        if (entry) {
            copy.reset(new (std::nothrow) NLX_DiagnosticState());
            if (!copy)
                return NLX_FAIL(NLX_STATUS_MALLOC_FAILED);
            copy->Assign(*entry);
        }
        list.push_back(std::move(copy));
    }
    return NLX_STATUS_OK;
}
