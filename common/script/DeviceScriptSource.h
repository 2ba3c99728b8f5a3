#pragma once
// Source positions of a device script: one entry per line and column that a
// token, node or error names, owned by the script's source info.

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <utility>

struct NLX_DeviceScriptSourceEntry {
    const std::wstring* sourceName;  // the owning source info's name
    int32_t line;                    // from 1
    int32_t column;                  // from 1
};

// Entries keep their addresses for the life of the info, across recompiles,
// since tokens, nodes and errors hold plain pointers to them. Neither copied
// nor moved: every entry points at the info's name.
class NLX_DeviceScriptSourceInfo {
  public:
    NLX_DeviceScriptSourceInfo() = default;
    NLX_DeviceScriptSourceInfo(const NLX_DeviceScriptSourceInfo&) = delete;
    NLX_DeviceScriptSourceInfo& operator=(const NLX_DeviceScriptSourceInfo&) = delete;

    void SetName(const std::wstring& name) { m_name = name; }
    const std::wstring& GetName() const { return m_name; }

    // The one entry of the place, made on first request.
    const NLX_DeviceScriptSourceEntry* GetPosition(int32_t line, int32_t column);
    size_t GetEntryCount() const { return m_entries.size(); }

  private:
    std::wstring m_name;
    std::deque<NLX_DeviceScriptSourceEntry> m_entries;  // in creation order
    std::map<std::pair<int32_t, int32_t>, const NLX_DeviceScriptSourceEntry*> m_index;
};
