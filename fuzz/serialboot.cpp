// The serial boot loaders' replies to a request of any identifier
// (MessageFuzz.h): the leading byte picks the link, the Tiva boot loader
// (0), the analog cameras' XMODEM link (1) or the DM36x ROM (2).

#include "MessageFuzz.h"
#include "camera/CameraModels.h"

namespace {

struct Link {
    NLX_MessageCreatorId creator;
    NLX_eMessageProtocol protocol;
};

constexpr Link kLinks[] = {
    {NLX_CREATE_TIVA_SERIAL, NLX_PROTOCOL_FIRMWARE_SERIAL_INSTALL},
    {NLX_CREATE_KVX_QZA, NLX_PROTOCOL_KVX_SERIAL_INSTALL},
    {NLX_CREATE_TI, NLX_PROTOCOL_TI_SERIAL_BOOT},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const size_t link = data[0] % 3;
    auto& camera = nlx_fuzz::LinkedCamera<NLX_CameraQuillarbor>(
        L"127.0.0.1:53937", 1, NLX_PROTOCOL_FIRMWARE_SERIAL_INSTALL);
    if (camera.GetProtocol() != kLinks[link].protocol)
        camera.SetProtocol(kLinks[link].protocol);
    return nlx_fuzz::FuzzReply(kLinks[link].creator, camera, data + 1, size - 1);
}
