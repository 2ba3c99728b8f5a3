#pragma once
// A device's operations log: the binary ring log image read from the device,
// turned into log entries for the log panel.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/Lock.h"
#include "core/Log.h"
#include "core/Status.h"

class NLX_Buffer;

class NLX_DeviceOperationsLog {
  public:
    NLX_DeviceOperationsLog() = default;
    NLX_DeviceOperationsLog(const NLX_DeviceOperationsLog&) = delete;
    NLX_DeviceOperationsLog& operator=(const NLX_DeviceOperationsLog&) = delete;

    // Replaces the entries with those of the image (read from its start).
    // A damaged image keeps the entries read before the damage and logs
    // "Error reading complete log.  A partial log may be available".
    NLX_Status Load(NLX_Buffer& image);

    size_t GetCount() const;
    // Shares the entry at the index, so that the list may be cleared while the
    // caller still holds it; 200 outside the list (the holder is then empty).
    NLX_Status GetEntry(int64_t index, NLX_LogEntryHolder& entry) const;
    // Releases every entry; the version and the log type become 0.
    NLX_Status Clear();
    // The version byte of the loaded image.
    uint8_t GetVersion() const;
    // Which of the device's logs the entries are: 1 the recent entries, 2
    // the persistent ones, 0 none read. Set by whoever asks the device.
    void SetLogType(int32_t type);
    int32_t GetLogType() const;

  private:
    uint8_t m_version = 0;
    int32_t m_logType = 0;
    std::vector<NLX_LogEntryHolder> m_entries;
    mutable NLX_Lock m_lock;
};
