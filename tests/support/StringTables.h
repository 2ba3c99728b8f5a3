#pragma once
// Checks of the string tables: the core's and the program's together must
// give every id one text.

#include <map>
#include <string>
#include <vector>

#include "core/UserTexts.h"

namespace nlx_test {

// The ids that carry two different texts, within a table or across both.
inline std::vector<int32_t> StringIdsWithTwoTexts() {
    std::map<int32_t, std::wstring> seen;
    std::vector<int32_t> conflicts;
    for (auto table : {NLX_CoreStringTable(), NLX_ProgramStringTable()}) {
        for (const NLX_StringResource& entry : table) {
            auto [at, fresh] = seen.emplace(entry.id, entry.text);
            if (!fresh && at->second != entry.text)
                conflicts.push_back(entry.id);
        }
    }
    return conflicts;
}

}  // namespace nlx_test
