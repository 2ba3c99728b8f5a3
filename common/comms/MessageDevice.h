#pragma once
// What messages need of the device object (the camera, built on top of the
// communications layer): it is the root of every message tree and holds the
// comm parameters, the axis records, the pass-through state and the setting
// values from which unsupported requests are answered. Every operation has a
// default that answers "not supported" (nothing stored, neutral values, 202),
// so that a device or a test fake implements only what it carries.

#include <cstdint>
#include <string>
#include <vector>

#include "comms/Message.h"
#include "core/Version.h"

class NLX_CameraCommParams;

// Axis records, in the device's order.
enum NLX_DeviceAxis : int32_t {
    NLX_AXIS_PAN = 0,
    NLX_AXIS_TILT = 1,
    NLX_AXIS_ZOOM = 2,
    NLX_AXIS_FOCUS = 3,
    NLX_AXIS_IRIS = 4,
    NLX_AXIS_COUNT = 10,
};

class NLX_MessageDevice : public NLX_MessageParent {
  public:
    // The version records a device holds (the camera keeps them under its
    // lock and raises 60 on a change).
    enum VersionSlot : int32_t {
        kConfiguration = 0,
        kApplication,
        kBootLoader,
        kMainboard,
        kKernel,
        kVideoInterface,
        kCameraInterface,
        kInternalCamera,
        kVersionCount
    };

    virtual NLX_CameraCommParams* GetCommParams();
    virtual int32_t GetCameraModel() const;
    // The device's own message protocol (NLX_eMessageProtocol); -1 by default.
    virtual int32_t GetMessageProtocol() const;
    virtual bool IsFeatureSupported(int32_t feature) const;
    // The device's own MAC address (all zero until it is known).
    virtual NLX_MacAddress GetMacAddress() const;

    // Versions, for the sequences that read them; an invalid version for a
    // slot the device does not keep.
    virtual NLX_Version GetVersion(VersionSlot slot) const;
    virtual void SetDeviceVersion(VersionSlot slot, const NLX_Version& version, bool notify);
    // The application version the model sequences read.
    void SetApplicationVersion(const NLX_Version& version, bool notify) {
        SetDeviceVersion(kApplication, version, notify);
    }

    // Axis records (pan and tilt in hundredths of a degree, zoom as the
    // magnification times 100).
    virtual int32_t GetAxisPosition(int32_t axis) const;
    // A pan, tilt or zoom command waits to be written (the user moved it).
    virtual bool IsPtzWritePending() const;
    // Stores position and target; code -1 notifies nobody. 200 for axis > 9.
    virtual NLX_Status SetAxisTarget(int32_t axis, int32_t position, int32_t target,
                                     int32_t notificationCode);
    virtual NLX_Status ClearAxisTarget(int32_t axis);
    virtual void SetPanPosition(int32_t position, bool notify);
    virtual void SetTiltPosition(int32_t position, bool notify);
    virtual void SetZoomPosition(int32_t position, bool notify);
    virtual void ClampPanPosition(int32_t& position) const;
    virtual void ClampTiltPosition(int32_t& position) const;
    virtual int32_t GetZoomMagnificationMax() const;
    virtual int32_t GetPanRangeMax() const;
    virtual int32_t GetTiltRangeMax() const;

    // Camera pass-through (device side).
    virtual bool IsCameraPassThroughOn() const;
    // The protocol of the camera link; 255 until known.
    virtual int32_t GetCameraLinkProtocol() const;
    virtual NLX_Status SetCameraPassThrough(bool on);

    // Values for answers given on the device's behalf.
    virtual uint32_t GetPresetCount() const;
    virtual std::wstring GetPresetName(uint32_t index) const;
    virtual void SetPresetName(uint32_t index, const std::wstring& name);
    virtual int32_t GetCurrentPresetIndex() const;
    virtual std::wstring GetZoneText(uint32_t zone) const;
    // The values the device holds for the setting that a Get names; false
    // when it holds none (the answer is then a neutral value).
    virtual bool GetSettingValues(int32_t messageId, std::vector<NLX_Variant>& values) const;

    // Answers a request that the device's protocol cannot carry out: writes
    // the answer into the message's trace text and response values.
    virtual NLX_Status SimulateResponse(NLX_Message& message);

    // Runs 'task' after 'delayMs' on the framework clock, on the device's
    // delay queue (key 0 for none); the task belongs to the call. A device
    // without one releases it unrun and answers 202.
    virtual NLX_Status QueueTask(NLX_Task* task, uintptr_t key, uint32_t delayMs);
};
