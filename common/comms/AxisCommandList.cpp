#include "comms/AxisCommandList.h"

#include "core/SourceFile.h"

NLX_Status NLX_AxisCommandList::Read(const NLX_Message& request) {
    Clear();
    const size_t count = request.GetRequestArgCount();
    for (size_t i = 0; i < count; i += 4) {
        uint32_t group[4] = {};
        for (size_t k = 0; k < 4; ++k) {
            if (i + k >= count || request.GetRequestArgUInt(i + k, group[k]) != NLX_STATUS_OK)
                return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
        }
        if (group[0] >= static_cast<uint32_t>(NLX_AXIS_COUNT) || group[1] > NLX_AXIS_CMD_LAST)
            return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
        Entry& entry = m_entries[group[0]];
        entry.present = true;
        entry.command = static_cast<int32_t>(group[1]);
        entry.speed = static_cast<int32_t>(group[2]);
        entry.value = static_cast<int32_t>(group[3]);
    }
    return NLX_STATUS_OK;
}

const NLX_AxisCommandList::Entry& NLX_AxisCommandList::Get(int32_t axis) const {
    static const Entry kNone;
    return axis >= 0 && axis < NLX_AXIS_COUNT ? m_entries[static_cast<size_t>(axis)] : kNone;
}

int32_t NLX_AxisCommandList::GetCount() const {
    int32_t n = 0;
    for (const Entry& e : m_entries) n += e.present ? 1 : 0;
    return n;
}
