#include "core/ProgramLog.h"

#include "core/Log.h"

NLX_ProgramLog::NLX_ProgramLog() : m_log(new NLX_Log()) {
    m_log->SetOptions(NLX_LOG_OPTION_MEMORY_LIST, true);
    m_log->SetOptions(NLX_LOG_OPTION_STARTUP, true);
    NLX_Log::SetInstance(m_log);
}

NLX_ProgramLog::~NLX_ProgramLog() {
    if (NLX_Log::Instance() == m_log)
        NLX_Log::SetInstance(nullptr);
    delete m_log;
}

void NLX_ApplyLogSettings(NLX_Log& log, const NLX_LogSettings& settings) {
    log.SetTypeMask(settings.typeMask);
    if (settings.showFileLine) {
        log.SetOptions(NLX_LOG_OPTION_SHOW_FILE_LINE, false);
    } else {
        log.ClearOptions(NLX_LOG_OPTION_SHOW_FILE_LINE, false);
    }
    if (settings.showTimeOfDay) {
        log.SetOptions(NLX_LOG_OPTION_SHOW_TIME_OF_DAY, false);
    } else {
        log.ClearOptions(NLX_LOG_OPTION_SHOW_TIME_OF_DAY, false);
    }
}

NLX_LogSettings NLX_ReadLogSettings(const NLX_Log& log) {
    uint32_t options = log.GetOptions();
    return {log.GetTypeMask(), (options & NLX_LOG_OPTION_SHOW_FILE_LINE) != 0,
            (options & NLX_LOG_OPTION_SHOW_TIME_OF_DAY) != 0};
}

uint32_t NLX_ToggleLogType(NLX_Log& log, int32_t type) {
    const bool enable = !log.IsTypeEnabled(type);
    log.SetTypeEnabled(type, enable, true);
    if (type == NLX_LOG_MSG_PARSED) {
        for (int32_t t : {NLX_LOG_RSP_PARSED, NLX_LOG_MSG_PARSED_DEVICE, NLX_LOG_RSP_PARSED_DEVICE})
            log.SetTypeEnabled(t, enable, true);
    } else if (type == NLX_LOG_MSG_HEX) {
        for (int32_t t : {NLX_LOG_RSP_HEX, NLX_LOG_MSG_HEX_DEVICE, NLX_LOG_RSP_HEX_DEVICE})
            log.SetTypeEnabled(t, enable, true);
    }
    return log.GetTypeMask();
}
