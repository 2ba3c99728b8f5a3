#pragma once
// The reply side of a framed device protocol, as a transport drives it: the
// request's finder measures the bytes, a response of the request's
// identifier parses the frame, and a parsed response becomes the request's
// child and is matched against it. The input: two bytes of the message
// identifier, one byte giving up to three request arguments of two bytes
// each, then the bytes the device sent.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "FuzzSupport.h"
#include "camera/Camera.h"
#include "comms/MessageDevice.h"
#include "comms/MessageFactory.h"
#include "comms/MessagePhysical.h"
#include "protocols/Protocols.h"

namespace nlx_fuzz {

// The number of the request, as the protocols that number theirs start.
inline constexpr uint32_t kSequenceNumber = 48;

struct Released {
    void operator()(NLX_Message* message) const {
        if (message)
            message->Release();
    }
};
using MessagePtr = std::unique_ptr<NLX_MessagePhysical, Released>;

// A message of the creator for the device, as the factory makes it.
inline MessagePtr Create(NLX_MessageCreatorId creatorId, NLX_MessageDevice& device, int32_t id) {
    static const bool registered = (NLX_RegisterAllProtocols(), true);
    (void)registered;
    NLX_MessageCreator creator = NLX_GetMessageCreator(creatorId);
    NLX_Message* created = nullptr;
    if (!creator || creator(id, created) != NLX_STATUS_OK || !created)
        return nullptr;
    MessagePtr message(dynamic_cast<NLX_MessagePhysical*>(created));
    if (!message) {
        created->Release();
        return nullptr;
    }
    message->SetDevice(&device);
    message->SetMessageId(id);
    message->SetProtocol(device.GetMessageProtocol());
    return message;
}

// A camera of the family on a link with the unit address, made once.
template <class CameraType, class... Args>
CameraType& LinkedCamera(const wchar_t* link, int32_t unit, Args... args) {
    static const std::unique_ptr<CameraType> camera = [&] {
        auto made = std::make_unique<CameraType>(args...);
        NLX_Address address;
        address.ParseQuiet(link);
        address.SetDeviceAddress(unit);
        made->GetLinkParams()->SetAddress(address);
        return made;
    }();
    return *camera;
}

inline int FuzzReply(NLX_MessageCreatorId creatorId, NLX_MessageDevice& device, const uint8_t* data,
                     size_t size) {
    if (size < 3)
        return 0;
    const int32_t id = data[0] | data[1] << 8;
    const size_t argCount = data[2] % 4;
    if (size < 3 + 2 * argCount)
        return 0;
    const uint8_t* bytes = data + 3 + 2 * argCount;
    const uint32_t count = static_cast<uint32_t>(size - 3 - 2 * argCount);
    if (count > NLX_RAW_BUFFER_SIZE)
        return 0;

    MessagePtr request = Create(creatorId, device, id);
    if (!request)
        return 0;
    for (size_t i = 0; i < argCount; ++i)
        request->AppendRequestArgUInt(data[3 + 2 * i] | data[4 + 2 * i] << 8);
    request->CaptureCommSnapshot();
    request->SetSequenceNumber(kSequenceNumber);
    CheckStatus(request->GenerateRawSendBuffer(), "GenerateRawSendBuffer");

    // The finder may drop leading bytes, never add any.
    std::vector<uint8_t> input(bytes, bytes + count);
    uint32_t held = count;
    uint32_t missing = 0;
    uint32_t frameLength = 0;
    NLX_Status found =
        request->CalculateMinBytesToReadForResponse(input.data(), held, missing, frameLength);
    CheckStatus(found, "CalculateMinBytesToReadForResponse");
    Require(held <= count, "the finder keeps at most the bytes it was given");
    uint32_t frame = count;
    if (found == NLX_STATUS_OK && missing == 0 && frameLength != 0 && frameLength <= held)
        frame = frameLength;
    else if (found == NLX_STATUS_OK || found == NLX_STATUS_NOT_IMPLEMENTED)
        frame = held;
    const uint8_t* start = input.data() + (count - held);
    if (frame > held)
        frame = held;

    MessagePtr response = Create(creatorId, device, id);
    if (!response)
        return 0;
    response->SetCommParams(request->GetCommParams());
    response->InheritCommSnapshot(*request);
    CheckStatus(response->SetRawBuffer(start, frame), "SetRawBuffer");
    const NLX_Status parsed = response->ParseRawReadBufferForAResponse();
    CheckStatus(parsed, "ParseRawReadBufferForAResponse");
    if (parsed != NLX_STATUS_OK || !response->IsResponse() ||
        response->GetSequenceNumber() != request->GetSequenceNumber())
        return 0;
    for (size_t i = 0; i < response->GetResponseValueCount(); ++i) {
        NLX_Variant value;
        CheckStatus(response->GetResponseValue(i, value), "GetResponseValue");
    }
    NLX_MessagePhysical* child = response.release();
    request->AddChild(child);
    CheckStatus(child->CheckResponseMatchesRequest(), "CheckResponseMatchesRequest");
    for (size_t i = 0; i < request->GetResponseValueCount(); ++i) {
        NLX_Variant value;
        CheckStatus(request->GetResponseValue(i, value), "GetResponseValue");
    }
    return 0;
}

}  // namespace nlx_fuzz
