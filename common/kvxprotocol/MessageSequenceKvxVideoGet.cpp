#include "kvxprotocol/MessageSequenceKvxVideoGet.h"

#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/Version.h"
#include "kvxprotocol/KvxIds.h"

uint32_t NLX_KvxPackVideoInterfaceVersion(const std::wstring& text) {
    NLX_TextFormat format = 0;
    if (text.size() == 16) {
        format = NLX_FORMAT_VERSION;
    } else if (text.size() == 36) {
        format = NLX_FORMAT_VERSION_DATE;
    } else {
        if (!text.empty())
            NLX_LOG(NLX_LOG_ERROR, L"Kvx - Unhandled video interface version string length: %u",
                    static_cast<uint32_t>(text.size()));
        return 0;
    }
    NLX_Version version;
    uint8_t packed[2] = {};
    if (version.FromString(text, format) != NLX_STATUS_OK ||
        version.ToPacked2(packed, sizeof(packed), NLX_FORMAT_PACKED2) != NLX_STATUS_OK)
        return 0;
    return static_cast<uint32_t>(packed[0]) | static_cast<uint32_t>(packed[1]) << 8;
}

NLX_Status NLX_MessageSequenceKvxVideoInterfaceInfoGet::Take() {
    const NLX_Message* reply = nullptr;
    NLX_Status status = Reply(reply);
    if (status != NLX_STATUS_OK)
        return status;
    const Values values(*reply);
    int32_t type = 0, maker = 0, model = 0;
    std::wstring version;
    if ((status = values.Int(0, type)) != NLX_STATUS_OK ||
        (status = values.Int(1, maker)) != NLX_STATUS_OK ||
        (status = values.Int(2, model)) != NLX_STATUS_OK ||
        (status = values.Text(3, version)) != NLX_STATUS_OK)
        return status;
    NLX_Status carried = NLX_STATUS_OK;
    for (size_t i = 0; i < 4 && carried == NLX_STATUS_OK; ++i)
        reply->GetResponseValueStatus(i, carried);
    const uint32_t own[] = {static_cast<uint32_t>(type), static_cast<uint32_t>(maker),
                            static_cast<uint32_t>(model),
                            NLX_KvxPackVideoInterfaceVersion(version)};
    ClearResponseValues();
    for (size_t i = 0; i < 4; ++i) {
        if ((status = AppendResponseUInt(own[i])) != NLX_STATUS_OK ||
            (status = SetResponseValueStatus(i, carried)) != NLX_STATUS_OK)
            return status;
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceKvxVideoInterfaceInfoGet::Perform(int32_t step, Outcome& out) {
    switch (step) {
        case kGet:
            return CreateGet(
                {NLX_KMGID_VIDEO_INTERFACE_TYPE, NLX_KMGID_VIDEO_INTERFACE_MANUFACTURER,
                 NLX_KMGID_VIDEO_INTERFACE_MODEL, NLX_KMGID_VIDEO_INTERFACE_SOFTWARE_VERSION},
                out.child);
        case kTake:
            return Take();
        default:
            return Succeed(step, out);
    }
}
