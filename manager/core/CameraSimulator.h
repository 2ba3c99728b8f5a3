#pragma once
// The simulated camera of a device list: a camera on the simulation
// protocol, answered inside the program by the simulator message, with the
// Hitachi 454R block's parameters. It needs no hardware, so the list, the
// batch operations and the document run without cameras.

#include <memory>

#include "camera/Camera.h"

class NLX_VideoSourceFile;

// The media file a simulated camera plays, in the program folder.
inline constexpr const wchar_t* NLX_SIMULATOR_VIDEO_FILE = L"SimulatorVideo.mkv";

class NLX_CameraSimulator : public NLX_Camera {
  public:
    static constexpr int32_t kResponseTimeoutMs = 2000;

    NLX_CameraSimulator();
    ~NLX_CameraSimulator() override { StopForDestruction(); }

    // The "simulator" element around the camera element; the reader is handed
    // the "simulator" start tag. Anything but "camera" inside gives 602.
    NLX_Status ReadConfiguration(NLX_XmlReader& reader, NLX_Token& start) override;
    NLX_Status WriteConfiguration(NLX_XmlWriter& writer) override;
    // The readable features are fixed: a recompute (after a version
    // change) keeps them.
    NLX_Status UpdateFeatures(bool notify) override;
    // Every model is accepted.
    NLX_Status VerifyModel(NLX_Message&) override { return NLX_STATUS_OK; }

    // A file source over the program folder's simulator video, opened, with
    // this device as its owner: 600 when the file will not open.
    NLX_Status CreateFileVideoSource(std::unique_ptr<NLX_VideoSourceFile>& source);
};
