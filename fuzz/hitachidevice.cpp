// The Hitachi block protocol's device-side finder as a line delivers bytes:
// the first byte gives the size of the pieces the line brings (1 to 256),
// the rest are the bytes. After each piece the finder runs until it wants
// more; each frame it finds is taken off the front and parsed.

#include <algorithm>
#include <vector>

#include "MessageFuzz.h"
#include "camera/CameraModels.h"
#include "protocols-other/MessageHitachi454R.h"

namespace {

// Frames while the finder finds them in what the line has brought.
void TakeFrames(NLX_CameraHitachi454R& camera, std::vector<uint8_t>& input) {
    for (;;) {
        nlx_fuzz::MessagePtr request =
            nlx_fuzz::Create(NLX_CREATE_HITACHI_454R, camera, NLX_MSG_HITACHI_READ8);
        if (!request)
            return;
        const std::vector<uint8_t> before = input;
        uint32_t count = static_cast<uint32_t>(input.size());
        uint32_t missing = 0;
        uint32_t length = 0;
        nlx_fuzz::CheckStatus(
            request->CalculateMinBytesToReadForNextMessage(input.data(), count, missing, length),
            "CalculateMinBytesToReadForNextMessage");
        nlx_fuzz::Require(count <= before.size(),
                          "the finder keeps at most the bytes it was given");
        nlx_fuzz::Require(std::equal(input.begin(), input.begin() + count, before.end() - count),
                          "what the finder keeps is the end of what it was given");
        nlx_fuzz::Require(length == 8 || length == 10, "a frame is 8 or 10 characters");
        nlx_fuzz::Require(missing == (length > count ? length - count : 0),
                          "the missing bytes complete the frame");
        input.resize(count);
        if (missing > 0)
            return;
        nlx_fuzz::Require(input[0] == ':', "a frame starts with ':'");
        nlx_fuzz::CheckStatus(request->SetRawBuffer(input.data(), length), "SetRawBuffer");
        nlx_fuzz::CheckStatus(request->ParseRawReadBufferForAResponse(),
                              "ParseRawReadBufferForAResponse");
        input.erase(input.begin(), input.begin() + length);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    auto& camera = nlx_fuzz::LinkedCamera<NLX_CameraHitachi454R>(L"ttyS0", 1);
    const size_t piece = 1 + data[0];
    std::vector<uint8_t> input;
    for (size_t at = 1; at < size; at += piece) {
        const size_t n = std::min(piece, size - at);
        input.insert(input.end(), data + at, data + at + n);
        TakeFrames(camera, input);
    }
    return 0;
}
