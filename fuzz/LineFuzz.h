#pragma once
// The device side of a serial protocol as a line delivers bytes: the first
// byte gives the size of the pieces the line brings (bits 1-7: 1 to 128)
// and whether the device passes its camera through (bit 0), the rest are
// the bytes. After each piece the request finder runs until it wants more;
// each frame it finds is taken off the front and checked as a received
// request.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "MessageFuzz.h"
#include "deviceprops/DeviceProperties.h"

namespace nlx_fuzz {

// The frames the finder finds in what the line has brought; false once the
// message cannot be made.
inline bool TakeRequests(NLX_MessageCreatorId creatorId, NLX_MessageDevice& device, int32_t id,
                         std::vector<uint8_t>& input) {
    while (!input.empty()) {
        MessagePtr request = Create(creatorId, device, id);
        if (!request)
            return false;
        const std::vector<uint8_t> before = input;
        uint32_t count = static_cast<uint32_t>(input.size());
        uint32_t missing = 0;
        uint32_t length = 0;
        const NLX_Status found =
            request->CalculateMinBytesToReadForNextMessage(input.data(), count, missing, length);
        CheckStatus(found, "CalculateMinBytesToReadForNextMessage");
        Require(count <= before.size(), "the finder keeps at most the bytes it was given");
        Require(std::equal(input.begin(), input.begin() + count, before.end() - count),
                "what the finder keeps is the end of what it was given");
        input.resize(count);
        if (found != NLX_STATUS_OK || missing > 0 || length == 0)
            return true;
        Require(length <= count, "a whole frame lies in the bytes kept");
        CheckStatus(request->SetRawBuffer(input.data(), length), "SetRawBuffer");
        CheckStatus(request->ValidateRawReadBuffer(), "ValidateRawReadBuffer");
        input.erase(input.begin(), input.begin() + length);
    }
    return true;
}

// A camera of the family on a serial line at multi-drop address 1, made once.
template <class CameraType>
CameraType& DeviceCamera() {
    static CameraType& camera = []() -> CameraType& {
        auto& made = LinkedCamera<CameraType>(L"ttyS0", 1);
        made.GetDeviceProperties()->SetMultiDropId(1);
        return made;
    }();
    return camera;
}

inline int FuzzLine(NLX_MessageCreatorId creatorId, NLX_MessageDevice& device, int32_t id,
                    const uint8_t* data, size_t size) {
    if (size < 1 || size > NLX_RAW_BUFFER_SIZE)
        return 0;
    device.SetCameraPassThrough((data[0] & 1) != 0);
    const size_t piece = 1 + (data[0] >> 1);
    std::vector<uint8_t> input;
    for (size_t at = 1; at < size; at += piece) {
        const size_t n = std::min(piece, size - at);
        input.insert(input.end(), data + at, data + at + n);
        if (!TakeRequests(creatorId, device, id, input))
            return 0;
    }
    return 0;
}

}  // namespace nlx_fuzz
