/*
 * Keeps devices in insertion order in a deque and compares them by pointer. Find is a linear
 * search that the membership tests and removals build on, so the cost of a bulk call grows with
 * the product of both sizes.
 */
#include "manager/core/OperationDeviceSet.h"

#include <algorithm>

#include "core/SourceFile.h"

NLX_OperationDeviceSet::Devices::const_iterator NLX_OperationDeviceSet::Find(
    const NLX_Camera* device) const {
    return std::find(m_devices.begin(), m_devices.end(), device);
}

NLX_Status NLX_OperationDeviceSet::Add(NLX_Camera* device) {
    if (Contains(device))
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    m_devices.push_back(device);
    return NLX_STATUS_OK;
}

void NLX_OperationDeviceSet::AddAll(const NLX_OperationDeviceSet& other) {
    for (NLX_Camera* device : other)
        if (!Contains(device))
            m_devices.push_back(device);
}

// Erasing invalidates iterators into the deque, so do not remove from inside a loop over the set.
NLX_Status NLX_OperationDeviceSet::Remove(const NLX_Camera* device) {
    const auto found = Find(device);
    if (found == end())
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    m_devices.erase(found);
    return NLX_STATUS_OK;
}

void NLX_OperationDeviceSet::RemoveAll(const NLX_OperationDeviceSet& other) {
    std::erase_if(m_devices, [&](const NLX_Camera* device) { return other.Contains(device); });
}

void NLX_OperationDeviceSet::AssignSelectionOrAll(const std::vector<NLX_Camera*>& selection,
                                                  const std::vector<NLX_Camera*>& all) {
    const std::vector<NLX_Camera*>& chosen = selection.empty() ? all : selection;
    m_devices.assign(chosen.begin(), chosen.end());
}

// Replaces the content; an empty selection leaves the set empty, with no fallback to the full
// list.
void NLX_OperationDeviceSet::AssignSelection(const std::vector<NLX_Camera*>& selection) {
    m_devices.assign(selection.begin(), selection.end());
}
