#pragma once
// The names under which layout files store the main frame's control bars:
// control ids are not stable between sessions (panels take the next free
// id), so the dock state names each bar.

#include <cstdint>
#include <map>
#include <string>

#include "core/Status.h"

class NLX_ControlBarNames {
  public:
    // 201 and no change when the id or the name is registered already.
    NLX_Status Register(uint32_t id, const std::wstring& name);
    // 105 when the name, or its id, is missing.
    NLX_Status Unregister(const std::wstring& name);
    // 105 (not traced) when missing.
    NLX_Status LookupId(const std::wstring& name, uint32_t& id) const;
    NLX_Status LookupName(uint32_t id, std::wstring& name) const;
    size_t GetCount() const { return m_names.size(); }

  private:
    std::map<uint32_t, std::wstring> m_names;
    std::map<std::wstring, uint32_t> m_ids;
};
