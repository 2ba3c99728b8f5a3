#pragma once
// The camera script functions that rebuild a device's video configuration in
// memory: counts and ids, deleting and creating, profile links and the fields
// of sources, displays and streams. They act on the configuration the camera
// holds through its property setters, which report each change; a test-apply
// function then sends a changed group. Every one returns 0: a missing
// configuration, an unknown id, an object of the wrong kind or a text that
// does not parse makes the call do nothing, and a script reads back what it
// must know.

#include <cstddef>

#include "script/DeviceScriptContextCameraScript.h"

// The rows in registration order, after the device operations.
const NLX_DeviceScriptCameraFunction* NLX_DeviceScriptCameraVideoFunctions(size_t& count);
