#include "video-pipeline/VideoOutputRow.h"

namespace {

// A state that the rule leaves as it was.
constexpr int32_t K = 1000;

struct Rule {
    int32_t type;
    int32_t codec;  // 0 for any codec the rows above do not name
    int32_t states[NLX_VIDEO_OUTPUT_ROW_FIELDS];
};

// Searched in order: the first row of the type whose codec matches (or is 0).
// clang-format off
constexpr Rule kRules[] = {
    {2, 0, {3, 2, -1, 2, -1, -1, -1, -1, -1, -1, -1, -1, -1}},
    {1, 1, {3, 2,  2, 2,  2,  2,  2,  2, -1, -1,  2,  0, -1}},
    {1, 2, {3, 2,  2, 2,  2,  2,  2,  2,  2,  2,  2,  0,  2}},
    {1, 3, {3, 2,  2, 2,  2, -1, -1, -1,  2, -1,  2,  0, -1}},
    {1, 4, {3, 2,  2, 2,  2,  2,  2,  2,  2,  2,  2,  0,  K}},
    {1, 0, {3, 2,  2, K,  K,  K,  K,  K,  K,  K,  K,  K,  K}},
};
// clang-format on

const Rule* FindRule(const NLX_VideoOutputRow& row) {
    for (const Rule& rule : kRules)
        if (rule.type == row.outputType && (rule.codec == row.codec || rule.codec == 0))
            return &rule;
    return nullptr;
}

}  // namespace

int32_t NLX_VideoOutputRowSetFieldStates(NLX_VideoOutputRow& row) {
    const Rule* rule = FindRule(row);
    if (rule == nullptr)
        return row.outputType - 2;
    for (int32_t i = 0; i < NLX_VIDEO_OUTPUT_ROW_FIELDS; ++i)
        if (rule->states[i] != K)
            row.fieldStates[i] = rule->states[i];
    return 2;
}
