#pragma once
// The model behind the label display settings: which overlay objects each
// video output and each quad-source cell shows. Built from a camera's video
// configuration, edited entry by entry and applied back through the camera,
// which reports every list it changes.
//
// Outputs hold their lists as overlay flags, where the default marker means
// every object; the two helpers convert between the forms.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "camera/CameraTypes.h"
#include "core/Status.h"

class NLX_Camera;
class NLX_DevicePropertiesVideo;
class NLX_DevicePropertiesVideoOutput;
class NLX_DevicePropertiesVideoSourceQuad;

NLX_OverlayObjectIdList NLX_OverlayIdsFromFlags(const std::vector<uint32_t>& flags);
std::vector<uint32_t> NLX_OverlayIdsToFlags(const NLX_OverlayObjectIdList& ids);

// One video output, or one cell of a quad source.
class NLX_OverlayDisplayTarget {
  public:
    void SetOutput(NLX_DevicePropertiesVideoOutput* output);
    void SetQuadCell(NLX_DevicePropertiesVideoSourceQuad* quad, int32_t cell);

    std::wstring text;
    NLX_OverlayObjectIdList shown;
    NLX_DevicePropertiesVideoOutput* output = nullptr;    // not owned
    NLX_DevicePropertiesVideoSourceQuad* quad = nullptr;  // not owned
    int32_t cell = -1;
    // The id of the output or quad source when the target was set: applying
    // finds the object again by it, as the one pointed to may be gone.
    std::wstring id;
};

// Every output of the video group, then every cell of each quad source.
std::deque<NLX_OverlayDisplayTarget> NLX_OverlayDisplayTargetsOf(NLX_DevicePropertiesVideo& video);

class NLX_OverlayDisplayAssignment {
  public:
    NLX_OverlayDisplayAssignment() = default;
    // The dialog's working copy: the targets keep pointing at the device's
    // outputs and sources.
    NLX_OverlayDisplayAssignment(const NLX_OverlayDisplayAssignment&) = default;
    NLX_OverlayDisplayAssignment& operator=(const NLX_OverlayDisplayAssignment&) = default;

    // 102 without a camera, device properties or video group.
    NLX_Status Build(NLX_Camera* camera);
    // Targets whose output or source is gone are passed over.
    NLX_Status Apply(NLX_Camera* camera);
    // Object -1 stands for every object; 200 for a bad target or object.
    NLX_Status SetShown(int32_t target, int32_t object, bool shown);
    bool IsShown(int32_t target, int32_t object) const;

    // Set by the dialog; decides whether outputs of one resolution share
    // their lists.
    int32_t cameraModel = -1;
    std::deque<NLX_OverlayDisplayTarget> targets;
    std::deque<std::wstring> objectTexts;

  private:
    bool IsValid(int32_t target, int32_t object) const;
};
