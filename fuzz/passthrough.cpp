// The pass-through framing of both directions. A first byte below 0x80 is
// the line form of LineFuzz.h: the requests a controller sends, raw or
// VISCA-style as the camera is passed through. From 0x80 on, the device's
// answers to a forwarded request as the transport finds them: bit 0 picks
// VISCA-style frames (else raw), bits 1-6 the size of the pieces (1 to 64).

#include <algorithm>
#include <vector>

#include "LineFuzz.h"
#include "camera/CameraModels.h"
#include "protocols-other/MessagePassThrough.h"

namespace {

void TakeAnswers(NLX_MessageDevice& device, int32_t mode, std::vector<uint8_t>& input) {
    while (!input.empty()) {
        nlx_fuzz::MessagePtr request =
            nlx_fuzz::Create(NLX_CREATE_PASS_THROUGH, device, NLX_MSG_PASS_THROUGH);
        if (!request)
            return;
        static_cast<NLX_MessagePassThrough&>(*request).SetFrameMode(mode);
        const std::vector<uint8_t> before = input;
        uint32_t count = static_cast<uint32_t>(input.size());
        uint32_t missing = 0;
        uint32_t length = 0;
        nlx_fuzz::CheckStatus(
            request->CalculateMinBytesToReadForResponse(input.data(), count, missing, length),
            "CalculateMinBytesToReadForResponse");
        nlx_fuzz::Require(count <= before.size(),
                          "the finder keeps at most the bytes it was given");
        nlx_fuzz::Require(std::equal(input.begin(), input.begin() + count, before.end() - count),
                          "what the finder keeps is the end of what it was given");
        nlx_fuzz::Require(length <= count, "a frame lies in the bytes kept");
        input.resize(count);
        if (missing > 0 || length == 0)
            return;
        if (mode == NLX_PASS_THROUGH_VISCA && length < count)
            nlx_fuzz::Require(input[length - 1] == 0xFF, "a VISCA-style answer ends with FF");
        nlx_fuzz::CheckStatus(request->SetRawBuffer(input.data(), length), "SetRawBuffer");
        nlx_fuzz::CheckStatus(request->ParseRawReadBufferForAResponse(),
                              "ParseRawReadBufferForAResponse");
        input.erase(input.begin(), input.begin() + length);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& camera = nlx_fuzz::DeviceCamera<NLX_CameraSony>();
    if (size < 1 || size > NLX_RAW_BUFFER_SIZE)
        return 0;
    if (data[0] < 0x80)
        return nlx_fuzz::FuzzLine(NLX_CREATE_PASS_THROUGH, camera, NLX_MSG_PASS_THROUGH, data,
                                  size);
    const int32_t mode = (data[0] & 1) ? NLX_PASS_THROUGH_VISCA : NLX_PASS_THROUGH_RAW;
    const size_t piece = 1 + ((data[0] >> 1) & 0x3F);
    std::vector<uint8_t> input;
    for (size_t at = 1; at < size; at += piece) {
        const size_t n = std::min(piece, size - at);
        input.insert(input.end(), data + at, data + at + n);
        TakeAnswers(camera, mode, input);
    }
    return 0;
}
