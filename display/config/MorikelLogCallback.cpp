/*
 * Passes log entries on to a text file whose title is fixed at construction, and installs that
 * receiver at start-up.
 */
#include "display/config/MorikelLogCallback.h"

#include <string>

#include "core/Timestamp.h"

NLX_MorikelLogCallback::NLX_MorikelLogCallback() {
    NLX_Timestamp now;
    now.SetToCurrentLocal();
    std::wstring since;
    now.ToString(since, NLX_FORMAT_DATE_TIME);
    m_file.SetBaseName(L"_KVXMorikelLog");
    m_file.SetTitle(L"KVX Morikel running since " + since);
}

void NLX_MorikelLogCallback::OnLogEntry(NLX_LogEntry& entry) {
    m_file.WriteEntry(entry);
}

std::unique_ptr<NLX_MorikelLogCallback> NLX_StartMorikelLog(NLX_Log& log, uint32_t logFlags) {
    if (logFlags == 0)
        return nullptr;
    auto callback = std::make_unique<NLX_MorikelLogCallback>();
    // The mask is set first, so the new receiver starts with the chosen types.
    log.SetTypeMask(logFlags);
    log.SetCallback(callback.get());
    return callback;
}
