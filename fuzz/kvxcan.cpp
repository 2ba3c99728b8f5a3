// The maker's protocol behind a CAN bridge: the frame finder over any bytes
// (the skipped bytes hold no header, a frame's length is one a frame can
// have), then the replies to a request of any identifier (MessageFuzz.h),
// with the camera block's answers unwrapped from field 69.

#include <cstring>

#include "MessageFuzz.h"
#include "camera/CameraModels.h"
#include "kvxprotocol/KvxFrameWalk.h"
#include "kvxprotocol/MessageKvxCan.h"

namespace {

void CheckFinder(const uint8_t* bytes, uint32_t count) {
    uint32_t skip = 0;
    uint32_t frameLength = 0;
    NLX_MessageKvxCan::FindFrame(bytes, count, skip, frameLength);
    nlx_fuzz::Require(skip <= count, "the finder skips at most the bytes it was given");
    const uint32_t held = count - skip;
    const uint32_t compared = held < NLX_KVX_HEADER_TEXT_SIZE ? held : NLX_KVX_HEADER_TEXT_SIZE;
    nlx_fuzz::Require(std::memcmp(bytes + skip, NLX_KVX_HEADER_TEXT, compared) == 0,
                      "the finder stops at \"<KVX>\" or its start");
    if (held <= NLX_KVX_HEADER_TEXT_SIZE) {
        nlx_fuzz::Require(frameLength == NLX_KVX_CAN_MIN_FRAME, "no length field: the least frame");
    } else if (held == NLX_KVX_HEADER_TEXT_SIZE + 1) {
        nlx_fuzz::Require(frameLength == NLX_KVX_CAN_MIN_FRAME + 1,
                          "half a length field: one byte more");
    } else {
        const uint8_t* length = bytes + skip + NLX_KVX_HEADER_TEXT_SIZE;
        nlx_fuzz::Require(frameLength == (uint32_t{length[0]} << 8 | length[1]),
                          "the frame's length is its length field");
        nlx_fuzz::Require(
            frameLength >= NLX_KVX_CAN_MIN_FRAME && frameLength <= NLX_KVX_CAN_MAX_FRAME,
            "a frame's length is one a frame can have");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > NLX_RAW_BUFFER_SIZE)
        return 0;
    CheckFinder(data, static_cast<uint32_t>(size));
    auto& camera =
        nlx_fuzz::LinkedCamera<NLX_CameraQuillarborII>(L"127.0.0.1:53938", 1, NLX_PROTOCOL_KVX_CAN);
    return nlx_fuzz::FuzzReply(NLX_CREATE_KVX_CAN, camera, data, size);
}
