#pragma once
// An ordered set of devices (never owned), searched by pointer identity.

#include <cstddef>
#include <deque>
#include <vector>

#include "core/Status.h"

class NLX_Camera;

class NLX_OperationDeviceSet {
  public:
    using Devices = std::deque<NLX_Camera*>;

    virtual ~NLX_OperationDeviceSet() = default;

    // The device's position, or end().
    Devices::const_iterator Find(const NLX_Camera* device) const;
    bool Contains(const NLX_Camera* device) const { return Find(device) != end(); }
    // 200 (traced) when the device is present already.
    NLX_Status Add(NLX_Camera* device);
    // Appends each device of the other set that is not present yet.
    void AddAll(const NLX_OperationDeviceSet& other);
    // 200 (traced) when the device is absent.
    NLX_Status Remove(const NLX_Camera* device);
    void RemoveAll(const NLX_OperationDeviceSet& other);
    void Assign(const NLX_OperationDeviceSet& other) { m_devices = other.m_devices; }
    // The selection when it holds any device, otherwise every device.
    void AssignSelectionOrAll(const std::vector<NLX_Camera*>& selection,
                              const std::vector<NLX_Camera*>& all);
    void AssignSelection(const std::vector<NLX_Camera*>& selection);

    size_t Size() const { return m_devices.size(); }
    bool IsEmpty() const { return m_devices.empty(); }
    Devices::const_iterator begin() const { return m_devices.begin(); }
    Devices::const_iterator end() const { return m_devices.end(); }

  private:
    Devices m_devices;
};
