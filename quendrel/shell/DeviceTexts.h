#pragma once
// What the windows show of a device, read safely from other threads' writes.

#include <string>

#include "core/Address.h"

class NLX_Camera;

// The device name of the configuration model, read under its lock; empty
// without a model.
std::wstring NLX_ReadDeviceName(const NLX_Camera& device);
// A copy of the device's link address; an empty address without a device or
// link parameters.
NLX_Address NLX_ReadLinkAddress(const NLX_Camera* device);
