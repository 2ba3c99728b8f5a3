/*
 * Puts a log of its own in place of the program-wide one for the life of the object, and receives
 * each of its entries through the callback. Entries are copied under a mutex because threads other
 * than the test's also log, and queries return copies.
 */
#include "support/LogCapture.h"

namespace nlx_test {

std::string Narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out.push_back(c < 128 ? static_cast<char>(c) : '?');
    return out;
}

// The callback is set before the log becomes the program's instance, so no entry gets past it.
LogCapture::LogCapture() : m_previous(NLX_Log::Instance()) {
    m_log.SetOptions(NLX_LOG_OPTION_MEMORY_LIST, false);
    m_log.SetCallback(this);
    NLX_Log::SetInstance(&m_log);
}

LogCapture::~LogCapture() {
    // The reverse order: the program returns to its former log before this one loses its callback.
    NLX_Log::SetInstance(m_previous);
    m_log.SetCallback(nullptr);
}

void LogCapture::OnLogEntry(NLX_LogEntry& entry) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_entries.push_back(
        {entry.type, entry.text, entry.shortName ? entry.shortName : L"", entry.line, entry.id});
    if (!m_errorsExpected && (entry.type == NLX_LOG_ERROR || entry.type == NLX_LOG_ABORT)) {
        ADD_FAILURE() << "unexpected " << Narrow(NLX_LogTypeName(entry.type))
                      << " entry: " << Narrow(entry.text);
    }
}

std::vector<CapturedEntry> LogCapture::Entries() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_entries;
}

std::vector<CapturedEntry> LogCapture::EntriesOfType(int32_t type) const {
    std::lock_guard<std::mutex> guard(m_lock);
    std::vector<CapturedEntry> out;
    for (const CapturedEntry& e : m_entries) {
        if (e.type == type)
            out.push_back(e);
    }
    return out;
}

bool LogCapture::Contains(std::wstring_view fragment) const {
    std::lock_guard<std::mutex> guard(m_lock);
    for (const CapturedEntry& e : m_entries) {
        if (e.text.find(fragment) != std::wstring::npos)
            return true;
    }
    return false;
}

void LogCapture::Clear() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_entries.clear();
}

}  // namespace nlx_test
