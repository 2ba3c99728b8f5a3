#pragma once
// What messages need of the device object (the camera, built on top of the
// communications layer): it is the root of every message tree and holds the
// comm parameters, the axis records, the pass-through state and the setting
// values from which unsupported requests are answered.

#include <cstdint>
#include <string>
#include <vector>

#include "comms/Message.h"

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
    virtual NLX_CameraCommParams* GetCommParams() = 0;
    virtual int32_t GetCameraModel() const = 0;
    // The device's own message protocol (NLX_eMessageProtocol).
    virtual int32_t GetMessageProtocol() const = 0;
    virtual bool IsFeatureSupported(int32_t feature) const = 0;

    // Axis records (pan and tilt in hundredths of a degree, zoom as the
    // magnification times 100).
    virtual int32_t GetAxisPosition(int32_t axis) const = 0;
    // A pan, tilt or zoom command waits to be written (the user moved it).
    virtual bool IsPtzWritePending() const = 0;
    // Stores position and target; code -1 notifies nobody. 200 for axis > 9.
    virtual NLX_Status SetAxisTarget(int32_t axis, int32_t position, int32_t target,
                                     int32_t notificationCode) = 0;
    virtual NLX_Status ClearAxisTarget(int32_t axis) = 0;
    virtual void SetPanPosition(int32_t position, bool notify) = 0;
    virtual void SetTiltPosition(int32_t position, bool notify) = 0;
    virtual void SetZoomPosition(int32_t position, bool notify) = 0;
    virtual void ClampPanPosition(int32_t& position) const = 0;
    virtual void ClampTiltPosition(int32_t& position) const = 0;
    virtual int32_t GetZoomMagnificationMax() const = 0;
    virtual int32_t GetPanRangeMax() const = 0;
    virtual int32_t GetTiltRangeMax() const = 0;

    // Camera pass-through (device side).
    virtual bool IsCameraPassThroughOn() const = 0;
    // The protocol of the camera link; 255 until known.
    virtual int32_t GetCameraLinkProtocol() const = 0;
    virtual NLX_Status SetCameraPassThrough(bool on) = 0;

    // Values for answers given on the device's behalf.
    virtual uint32_t GetPresetCount() const = 0;
    virtual std::wstring GetPresetName(uint32_t index) const = 0;
    virtual void SetPresetName(uint32_t index, const std::wstring& name) = 0;
    virtual int32_t GetCurrentPresetIndex() const = 0;
    virtual std::wstring GetZoneText(uint32_t zone) const = 0;
    // The values the device holds for the setting that a Get names; false
    // when it holds none (the answer is then a neutral value).
    virtual bool GetSettingValues(int32_t messageId, std::vector<NLX_Variant>& values) const = 0;

    // Answers a request that the device's protocol cannot carry out: writes
    // the answer into the message's trace text and response values.
    virtual NLX_Status SimulateResponse(NLX_Message& message);
};
