/*
 * Keeps control ids and bar names in two maps that mirror each other, so that an id has one name
 * and a name one id; registering and unregistering change both maps together, while a lookup reads
 * just one.
 */
#include "quendrel/uiframework/ControlBarNames.h"

#include "core/SourceFile.h"

NLX_Status NLX_ControlBarNames::Register(uint32_t id, const std::wstring& name) {
    // A half that is already taken refuses the whole pair: emplace would keep the old entry and
    // the two maps would disagree.
    if (m_names.contains(id) || m_ids.contains(name))
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    m_names.emplace(id, name);
    m_ids.emplace(name, id);
    return NLX_STATUS_OK;
}

NLX_Status NLX_ControlBarNames::Unregister(const std::wstring& name) {
    auto named = m_ids.find(name);
    if (named == m_ids.end())
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    auto id = m_names.find(named->second);
    if (id == m_names.end())
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
    m_names.erase(id);
    m_ids.erase(named);
    return NLX_STATUS_OK;
}

NLX_Status NLX_ControlBarNames::LookupId(const std::wstring& name, uint32_t& id) const {
    auto found = m_ids.find(name);
    if (found == m_ids.end())
        return NLX_STATUS_OPERATION_FAILED;
    id = found->second;
    return NLX_STATUS_OK;
}

NLX_Status NLX_ControlBarNames::LookupName(uint32_t id, std::wstring& name) const {
    auto found = m_names.find(id);
    if (found == m_names.end())
        return NLX_STATUS_OPERATION_FAILED;
    name = found->second;
    return NLX_STATUS_OK;
}
