#include "script/DeviceScriptSource.h"

const NLX_DeviceScriptSourceEntry* NLX_DeviceScriptSourceInfo::GetPosition(int32_t line,
                                                                           int32_t column) {
    auto [it, added] = m_index.try_emplace({line, column}, nullptr);
    if (added) {
        m_entries.push_back({&m_name, line, column});
        it->second = &m_entries.back();
    }
    return it->second;
}
