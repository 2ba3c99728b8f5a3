/*
 * Supplies the neutral base behaviour that a concrete device overrides piece by piece. The
 * defaults here keep no state and do not call one another, so overriding one leaves the rest as
 * they are: a device that stores a pan position, for example, must also override the getter that
 * reports it. Absence shows only in the returned value, and that value differs from query to
 * query.
 */
#include "comms/MessageDevice.h"

// The defaults of a device that carries none of the operations: nothing is
// stored, reads give neutral values, writes answer 202 untraced (a caller
// that needs the operation traces its own failure).

NLX_CameraCommParams* NLX_MessageDevice::GetCommParams() {
    return nullptr;
}

int32_t NLX_MessageDevice::GetCameraModel() const {
    return 0;
}

int32_t NLX_MessageDevice::GetMessageProtocol() const {
    return -1;
}

bool NLX_MessageDevice::IsFeatureSupported(int32_t) const {
    return false;
}

NLX_MacAddress NLX_MessageDevice::GetMacAddress() const {
    return NLX_MacAddress();
}

// The version is invalidated explicitly, so a slot that the device does not keep cannot pass for a
// real version number.
NLX_Version NLX_MessageDevice::GetVersion(VersionSlot) const {
    NLX_Version none;
    none.Invalidate();
    return none;
}

void NLX_MessageDevice::SetDeviceVersion(VersionSlot, const NLX_Version&, bool) {}

int32_t NLX_MessageDevice::GetAxisPosition(int32_t) const {
    return 0;
}

bool NLX_MessageDevice::IsPtzWritePending() const {
    return false;
}

NLX_Status NLX_MessageDevice::SetAxisTarget(int32_t, int32_t, int32_t, int32_t) {
    return NLX_STATUS_NOT_IMPLEMENTED;
}

NLX_Status NLX_MessageDevice::ClearAxisTarget(int32_t) {
    return NLX_STATUS_NOT_IMPLEMENTED;
}

void NLX_MessageDevice::SetPanPosition(int32_t, bool) {}

void NLX_MessageDevice::SetTiltPosition(int32_t, bool) {}

void NLX_MessageDevice::SetZoomPosition(int32_t, bool) {}

// The caller's position stays as it is. The 0 that the range getters below answer is not applied
// as a limit here.
void NLX_MessageDevice::ClampPanPosition(int32_t&) const {}

void NLX_MessageDevice::ClampTiltPosition(int32_t&) const {}

int32_t NLX_MessageDevice::GetZoomMagnificationMax() const {
    return 0;
}

int32_t NLX_MessageDevice::GetPanRangeMax() const {
    return 0;
}

int32_t NLX_MessageDevice::GetTiltRangeMax() const {
    return 0;
}

bool NLX_MessageDevice::IsCameraPassThroughOn() const {
    return false;
}

// Unknown is 255 here, whereas GetMessageProtocol uses -1; a test for one does not catch the
// other.
int32_t NLX_MessageDevice::GetCameraLinkProtocol() const {
    return 255;
}

NLX_Status NLX_MessageDevice::SetCameraPassThrough(bool) {
    return NLX_STATUS_NOT_IMPLEMENTED;
}

uint32_t NLX_MessageDevice::GetPresetCount() const {
    return 0;
}

std::wstring NLX_MessageDevice::GetPresetName(uint32_t) const {
    return {};
}

void NLX_MessageDevice::SetPresetName(uint32_t, const std::wstring&) {}

int32_t NLX_MessageDevice::GetCurrentPresetIndex() const {
    return -1;
}

std::wstring NLX_MessageDevice::GetZoneText(uint32_t) const {
    return {};
}

bool NLX_MessageDevice::GetSettingValues(int32_t, std::vector<NLX_Variant>&) const {
    return false;
}

// The call takes the task even when it refuses it, so the caller must not use or release the task
// after the 202. A null task gets the same answer.
NLX_Status NLX_MessageDevice::QueueTask(NLX_Task* task, uintptr_t, uint32_t) {
    if (task)
        task->Release();
    return NLX_STATUS_NOT_IMPLEMENTED;
}
