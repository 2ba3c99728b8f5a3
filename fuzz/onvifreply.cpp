// An ONVIF device's HTTP answers as a message reads them: the first byte
// picks the request the answer is read for (bits 0-2: a position read, a
// preset, or one of the services) and the size of the reads it arrives in
// (bits 3-7), the rest is what the device sent; the link then closes. A
// position read maps what it found into the camera's ranges.

#include <algorithm>
#include <cstdint>
#include <memory>

#include "FuzzSupport.h"
#include "camera/CameraModels.h"
#include "camera/CameraParameters.h"
#include "comms/MessageFactory.h"
#include "comms/MessageIds.h"
#include "protocols-other/MessageOnvif.h"

namespace {

const int32_t kIds[] = {
    NLX_MESSID_PAN_POSITION_GET, NLX_MESSID_TILT_POSITION_GET, NLX_MESSID_ZOOM_POSITION_GET,
    NLX_MESSID_PRESET_GOTO,      NLX_MSG_ONVIF_DEVICE,         NLX_MSG_ONVIF_MEDIA,
    NLX_MSG_ONVIF_PTZ,           NLX_MSG_ONVIF_NOTIFICATION,
};

NLX_CameraQuillarborII& Camera() {
    static const std::unique_ptr<NLX_CameraQuillarborII> camera = [] {
        auto made = std::make_unique<NLX_CameraQuillarborII>(NLX_PROTOCOL_ONVIF);
        NLX_CameraParameters& p = *made->GetCameraParameters();
        p.panRange.Set(0, 35999);
        p.tiltRange.Set(0, 35999);
        p.zoomTeleMagnification = 3000;
        return made;
    }();
    return *camera;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const int32_t id = kIds[data[0] & 7];
    const size_t piece = 1 + (data[0] >> 3) * 137u;
    NLX_Message* made = nullptr;
    if (NLX_CreateMessageOnvif(id, made) != NLX_STATUS_OK)
        return 0;
    auto* message = static_cast<NLX_MessageOnvif*>(made);
    message->SetDevice(&Camera());
    message->SetMessageId(id);
    NLX_Status status = NLX_STATUS_OK;
    bool started = false;
    for (size_t at = 1;
         at < size && status == NLX_STATUS_OK && (!started || !message->IsResponse());
         at += piece) {
        const size_t count = std::min(piece, size - at);
        message->SetRawBuffer(data + at, static_cast<uint32_t>(count));
        status = message->ParseRawReadBufferForAResponse();
        started = true;
        nlx_fuzz::CheckStatus(status, "ParseRawReadBufferForAResponse");
    }
    if (status == NLX_STATUS_OK && started && !message->IsResponse())
        nlx_fuzz::CheckStatus(message->EndOfStream(), "EndOfStream");
    nlx_fuzz::CheckStatus(message->GetStatus(), "GetStatus");
    nlx_fuzz::Require(message->GetResponseValueCount() <= 1, "at most one value");
    made->Release();
    return 0;
}
