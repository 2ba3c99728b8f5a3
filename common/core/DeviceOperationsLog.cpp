#include "core/DeviceOperationsLog.h"

#include <new>

#include "core/Buffer.h"
#include "core/LogBinary.h"
#include "core/SourceFile.h"

NLX_Status NLX_DeviceOperationsLog::Load(NLX_Buffer& image) {
    NLX_ReaderWriterLogBinary reader(0, NLX_LOG_BINARY_CAPACITY_OF_BUFFER, 0);
    NLX_Status status = image.RewindRead();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    reader.SetBuffer(&image);
    status = reader.Open();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    {
        NLX_LockObject guard(m_lock);
        m_entries.clear();
        m_version = reader.GetVersion();
        for (;;) {
            NLX_LogEntryHolder entry(new (std::nothrow) NLX_LogEntry());
            if (!entry) {
                status = NLX_STATUS_MALLOC_FAILED;
                break;
            }
            status = reader.ReadNext(*entry.get());
            if (status != NLX_STATUS_OK)
                break;
            m_entries.push_back(std::move(entry));
        }
    }
    reader.SetBuffer(static_cast<NLX_Buffer*>(nullptr));
    if (status == NLX_STATUS_NO_MORE_ITEMS)
        return NLX_STATUS_OK;
    NLX_LOG(NLX_LOG_ERROR, L"Error reading complete log.  A partial log may be available");
    return NLX_FAIL(status);
}

size_t NLX_DeviceOperationsLog::GetCount() const {
    NLX_LockObject guard(m_lock);
    return m_entries.size();
}

NLX_Status NLX_DeviceOperationsLog::GetEntry(int64_t index, NLX_LogEntryHolder& entry) const {
    NLX_LockObject guard(m_lock);
    if (index < 0 || static_cast<uint64_t>(index) >= m_entries.size()) {
        entry = NLX_LogEntryHolder();
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    }
    entry = m_entries[static_cast<size_t>(index)];
    return NLX_STATUS_OK;
}

NLX_Status NLX_DeviceOperationsLog::Clear() {
    std::vector<NLX_LogEntryHolder> released;
    {
        NLX_LockObject guard(m_lock);
        released.swap(m_entries);
        m_version = 0;
        m_logType = 0;
    }
    return NLX_STATUS_OK;
}

uint8_t NLX_DeviceOperationsLog::GetVersion() const {
    NLX_LockObject guard(m_lock);
    return m_version;
}

void NLX_DeviceOperationsLog::SetLogType(int32_t type) {
    NLX_LockObject guard(m_lock);
    m_logType = type;
}

int32_t NLX_DeviceOperationsLog::GetLogType() const {
    NLX_LockObject guard(m_lock);
    return m_logType;
}
