// The typed source list of the maker's protocol: network, camera and quad
// sources, the quad in the grid form from application 3.7.0 on.

#include <vector>

#include "camera/Camera.h"
#include "camera/OverlayDisplayAssignment.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/SplitWideString.h"
#include "core/Version.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesVideo.h"
#include "deviceprops/DevicePropertiesVideoSource.h"
#include "kvxprotocol/KvxIds.h"
#include "kvxprotocol/MessageSequenceKvxVideoGet.h"

namespace {

using Source = NLX_DevicePropertiesVideoSource;
using Quad = NLX_DevicePropertiesVideoSourceQuad;
using Values = NLX_MessageSequenceKvxListGet::Values;

// The first application that reads quads as a grid.
bool ReadsQuadGrid(const NLX_Camera& camera) {
    NLX_Version gate;
    if (gate.FromString(L"3.7.0.r 2025/04/25 00:00:00", NLX_FORMAT_VERSION_DATE) != NLX_STATUS_OK)
        return false;
    return camera.GetVersion(NLX_Camera::kApplication) >= gate;
}

// Per cell in turn: a big-endian count, then that many big-endian flags; a
// cell whose list is short or missing gets none.
std::vector<std::vector<uint32_t>> ReadCellFlagLists(const std::string& bytes) {
    std::deque<uint32_t> words;
    NLX_KvxReadUInt32List(bytes, words);
    std::vector<std::vector<uint32_t>> cells(NLX_QUAD_CELL_COUNT);
    size_t at = 0;
    for (auto& cell : cells) {
        if (at >= words.size())
            break;
        const uint32_t count = words[at++];
        if (count > words.size() - at) {
            at = words.size();
            continue;
        }
        cell.assign(words.begin() + static_cast<ptrdiff_t>(at),
                    words.begin() + static_cast<ptrdiff_t>(at + count));
        at += count;
    }
    return cells;
}

NLX_Status StoreNetwork(NLX_Camera& camera, Source* source, const Values& values) {
    int32_t type = 0, codec = 0, autoDetect = 0, overTcp = 0, payload = 0, clock = 0;
    std::wstring rtp, url, user, password;
    NLX_Status status = NLX_STATUS_OK;
    if ((status = values.Int(2, type)) != NLX_STATUS_OK ||
        (status = values.Int(3, codec)) != NLX_STATUS_OK ||
        (status = values.Int(4, autoDetect)) != NLX_STATUS_OK ||
        (status = values.Text(5, rtp)) != NLX_STATUS_OK ||
        (status = values.Text(6, url)) != NLX_STATUS_OK ||
        (status = values.Text(7, user)) != NLX_STATUS_OK ||
        (status = values.Text(8, password)) != NLX_STATUS_OK ||
        (status = values.Int(9, overTcp)) != NLX_STATUS_OK ||
        (status = values.Int(10, payload)) != NLX_STATUS_OK ||
        (status = values.Int(11, clock)) != NLX_STATUS_OK)
        return status;
    NLX_CameraPropertySetters& setters = camera.GetPropertySetters();
    setters.SetVideoSourceNetworkType(source, type);
    setters.SetVideoSourceNetworkCodec(source, codec);
    setters.SetVideoSourceNetworkCodecAutoDetect(source, autoDetect != 0);
    setters.SetVideoSourceNetworkRtpAddress(source, rtp);
    setters.SetVideoSourceNetworkRtspUrl(source, url);
    setters.SetVideoSourceNetworkUserName(source, user);
    if ((status = camera.SetNetworkSourcePassword(*source, password)) != NLX_STATUS_OK)
        return status;
    if (!values.IsNull(9))
        setters.SetVideoSourceNetworkStreamOverTcp(source, overTcp != 0);
    if (!values.IsNull(10))
        setters.SetVideoSourceNetworkRtpPayloadType(source, static_cast<uint32_t>(payload));
    if (!values.IsNull(11))
        setters.SetVideoSourceNetworkRtpClockRate(source, static_cast<uint32_t>(clock));
    return NLX_STATUS_OK;
}

NLX_Status StoreGrid(NLX_Camera& camera, Source* source, const Values& values) {
    int32_t columns = 0, rows = 0;
    std::wstring ids;
    std::string flags;
    NLX_Status status = NLX_STATUS_OK;
    if ((status = values.Int(6, columns)) != NLX_STATUS_OK ||
        (status = values.Int(7, rows)) != NLX_STATUS_OK ||
        (status = values.Text(8, ids)) != NLX_STATUS_OK ||
        (status = values.Bytes(9, flags)) != NLX_STATUS_OK)
        return status;
    NLX_CameraPropertySetters& setters = camera.GetPropertySetters();
    setters.SetVideoSourceQuadColumns(source, static_cast<uint32_t>(columns));
    setters.SetVideoSourceQuadRows(source, static_cast<uint32_t>(rows));
    std::deque<std::wstring> pieces;
    NLX_SplitWideString(ids, pieces, L",");
    NLX_ConfigurationHold hold(camera.GetDeviceProperties());
    auto* quad = static_cast<Quad*>(source);
    quad->SetCellSourceIds(std::vector<std::wstring>(pieces.begin(), pieces.end()));
    if (flags.size() % 4 == 0) {
        const std::vector<std::vector<uint32_t>> cells = ReadCellFlagLists(flags);
        for (uint32_t cell = 0; cell < cells.size(); ++cell)
            (void)quad->SetCellOverlayFlags(cell, cells[cell]);
    }
    return NLX_STATUS_OK;
}

NLX_Status StoreFourCells(NLX_Camera& camera, Source* source, const Values& values) {
    NLX_CameraPropertySetters& setters = camera.GetPropertySetters();
    NLX_Status status = NLX_STATUS_OK;
    for (uint32_t cell = 0; cell < 4; ++cell) {
        std::wstring id;
        if ((status = values.Text(6 + cell, id)) != NLX_STATUS_OK)
            return status;
        setters.SetVideoSourceQuadCellSourceId(source, cell, id);
    }
    for (uint32_t cell = 0; cell < 4; ++cell) {
        std::string bytes;
        if ((status = values.Bytes(10 + cell, bytes)) != NLX_STATUS_OK)
            return status;
        std::deque<uint32_t> flags = {0xFFFFFFFFu};  // null: every overlay object
        if (!values.IsNull(10 + cell) && !NLX_KvxReadUInt32List(bytes, flags))
            return NLX_STATUS_INVALID_PARAMETER;
        setters.SetVideoSourceQuadCellOverlayList(
            source, cell,
            NLX_OverlayIdsFromFlags(std::vector<uint32_t>(flags.begin(), flags.end())));
    }
    return NLX_STATUS_OK;
}

NLX_Status StoreQuad(NLX_Camera& camera, Source* source, const Values& values, bool grid) {
    int32_t rate = 0, resolution = 0, aspect = 0, aspectMode = 0;
    NLX_Status status = NLX_STATUS_OK;
    if ((status = values.Int(2, rate)) != NLX_STATUS_OK ||
        (status = values.Int(3, resolution)) != NLX_STATUS_OK ||
        (status = values.Int(4, aspect)) != NLX_STATUS_OK ||
        (status = values.Int(5, aspectMode)) != NLX_STATUS_OK)
        return status;
    NLX_CameraPropertySetters& setters = camera.GetPropertySetters();
    {
        NLX_ConfigurationHold hold(camera.GetDeviceProperties());
        auto* quad = static_cast<Quad*>(source);
        if (!values.IsNull(2))
            (void)quad->SetFrameRate(static_cast<uint32_t>(rate));
        const auto ratio = static_cast<uint32_t>(aspect);
        (void)quad->SetAspectRatio(static_cast<int32_t>(ratio >> 16),
                                   static_cast<int32_t>(ratio & 0xFFFF));
    }
    setters.SetVideoSourceQuadResolution(source, resolution);
    setters.SetVideoSourceQuadSourceAspectRatioMode(source, aspectMode);
    return grid ? StoreGrid(camera, source, values) : StoreFourCells(camera, source, values);
}

}  // namespace

NLX_Status NLX_MessageSequenceKvxPropertiesVideoSourcesGet::TakeCount() {
    return TakeTypedCount(kVideoSourceTypes, kSuccess, m_types);
}

NLX_Status NLX_MessageSequenceKvxPropertiesVideoSourcesGet::Prepare() {
    NLX_Camera* camera = Camera();
    NLX_DevicePropertiesVideo* video = camera ? camera->GetVideoProperties() : nullptr;
    if (!video)
        return NLX_STATUS_UNEXPECTED_NULL_POINTER;
    const NLX_Status status = camera->GetPropertySetters().DeleteAllVideoSources(false);
    if (status != NLX_STATUS_OK)
        return status;
    if (m_count == 0) {
        MarkNotModified(video, Root());
        GoTo(kSuccess);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceKvxPropertiesVideoSourcesGet::CreateItemGet(Outcome& out) {
    if (m_index >= m_types.size())
        return NLX_STATUS_INTERNAL_ERROR;
    std::vector<uint32_t> ids = {NLX_KMGID_VIDEO_SOURCE_ID_INDEXED,
                                 NLX_KMGID_VIDEO_SOURCE_NAME_INDEXED};
    const uint32_t type = m_types[m_index];
    if (type == NLX_VIDEO_SOURCE_NETWORK) {
        ids.insert(ids.end(), {NLX_KMGID_VIDEO_SOURCE_NETWORK_TYPE_INDEXED,
                               NLX_KMGID_VIDEO_SOURCE_NETWORK_CODEC_INDEXED,
                               NLX_KMGID_VIDEO_SOURCE_NETWORK_AUTO_DETECT_CODEC_INDEXED,
                               NLX_KMGID_VIDEO_SOURCE_NETWORK_RTP_ADDRESS_INDEXED,
                               NLX_KMGID_VIDEO_SOURCE_NETWORK_RTSP_URL_INDEXED,
                               NLX_KMGID_VIDEO_SOURCE_NETWORK_USERNAME_INDEXED,
                               NLX_KMGID_VIDEO_SOURCE_NETWORK_PASSWORD_INDEXED,
                               NLX_KMGID_VIDEO_SOURCE_NETWORK_RTSP_STREAM_OVER_TCP_INDEXED,
                               NLX_KMGID_VIDEO_SOURCE_NETWORK_RTP_PAYLOAD_TYPE_INDEXED,
                               NLX_KMGID_VIDEO_SOURCE_NETWORK_RTP_CLOCK_RATE_INDEXED});
    } else if (type == NLX_VIDEO_SOURCE_QUAD) {
        ids.insert(ids.end(), {NLX_KMGID_VIDEO_SOURCE_QUAD_FRAME_RATE_INDEXED,
                               NLX_KMGID_VIDEO_SOURCE_QUAD_RESOLUTION_INDEXED,
                               NLX_KMGID_VIDEO_SOURCE_QUAD_ASPECT_RATIO_INDEXED,
                               NLX_KMGID_VIDEO_SOURCE_QUAD_SOURCE_ASPECT_RATIO_MODE_INDEXED});
        if (m_grid)
            ids.insert(ids.end(), {NLX_KMGID_VIDEO_SOURCE_QUAD_COLUMN_COUNT_INDEXED,
                                   NLX_KMGID_VIDEO_SOURCE_QUAD_ROW_COUNT_INDEXED,
                                   NLX_KMGID_VIDEO_SOURCE_QUAD_SOURCE_IDS_INDEXED,
                                   NLX_KMGID_VIDEO_SOURCE_QUAD_OVERLAY_FLAGS_INDEXED});
        else
            ids.insert(ids.end(), {NLX_KMGID_VIDEO_SOURCE_QUAD_UPPER_LEFT_SOURCE_ID_INDEXED,
                                   NLX_KMGID_VIDEO_SOURCE_QUAD_UPPER_RIGHT_SOURCE_ID_INDEXED,
                                   NLX_KMGID_VIDEO_SOURCE_QUAD_LOWER_LEFT_SOURCE_ID_INDEXED,
                                   NLX_KMGID_VIDEO_SOURCE_QUAD_LOWER_RIGHT_SOURCE_ID_INDEXED,
                                   NLX_KMGID_VIDEO_SOURCE_QUAD_UL_OVERLAY_FLAGS_INDEXED,
                                   NLX_KMGID_VIDEO_SOURCE_QUAD_UR_OVERLAY_FLAGS_INDEXED,
                                   NLX_KMGID_VIDEO_SOURCE_QUAD_LL_OVERLAY_FLAGS_INDEXED,
                                   NLX_KMGID_VIDEO_SOURCE_QUAD_LR_OVERLAY_FLAGS_INDEXED});
    } else if (type != NLX_VIDEO_SOURCE_CAMERA) {
        NLX_LOG(NLX_LOG_ERROR, L"Unhandled video source type %d; skipping parameter read back",
                static_cast<int32_t>(type));
        GoTo(kNext);
        return NLX_STATUS_OK;
    }
    return NLX_MessageSequenceKvxListGet::CreateItemGet(ids, out.child);
}

NLX_Status NLX_MessageSequenceKvxPropertiesVideoSourcesGet::Store() {
    const NLX_Message* reply = nullptr;
    NLX_Status status = Reply(reply);
    NLX_Camera* camera = Camera();
    if (status != NLX_STATUS_OK)
        return status;
    if (!camera || !camera->GetVideoProperties())
        return NLX_STATUS_UNEXPECTED_NULL_POINTER;
    if (m_index >= m_types.size())
        return NLX_STATUS_INTERNAL_ERROR;
    const int32_t type = static_cast<int32_t>(m_types[m_index]);
    if (type < NLX_VIDEO_SOURCE_NETWORK || type > NLX_VIDEO_SOURCE_QUAD)
        return NLX_STATUS_INTERNAL_ERROR;
    const Values values(*reply);
    std::wstring id, name;
    if ((status = values.Text(0, id)) != NLX_STATUS_OK ||
        (status = values.Text(1, name)) != NLX_STATUS_OK)
        return status;
    Source* source = nullptr;
    if ((status = camera->GetPropertySetters().AddVideoSource(type, source, false)) !=
        NLX_STATUS_OK)
        return status;
    if (!source)
        return NLX_STATUS_UNEXPECTED_NULL_POINTER;
    {
        NLX_ConfigurationHold hold(Root());
        source->SetName(name);
        source->SetId(id);
    }
    if (type == NLX_VIDEO_SOURCE_NETWORK)
        status = StoreNetwork(*camera, source, values);
    else if (type == NLX_VIDEO_SOURCE_QUAD)
        status = StoreQuad(*camera, source, values, m_grid);
    if (status != NLX_STATUS_OK)
        return status;
    MarkNotModified(source, Root());
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceKvxPropertiesVideoSourcesGet::Finish() {
    NLX_Camera* camera = Camera();
    NLX_DevicePropertiesVideo* video = camera ? camera->GetVideoProperties() : nullptr;
    if (!video)
        return NLX_STATUS_UNEXPECTED_NULL_POINTER;
    MarkNotModified(video, Root());
    camera->NotifyVideoSourcesRead();
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceKvxPropertiesVideoSourcesGet::Perform(int32_t step, Outcome& out) {
    switch (step) {
        case kCount: {
            const NLX_Camera* camera = Camera();
            m_grid = camera && ReadsQuadGrid(*camera);
            return CreateGet({NLX_KMGID_VIDEO_SOURCE_COUNT, NLX_KMGID_VIDEO_SOURCE_TYPE_LIST},
                             out.child);
        }
        case kTakeCount:
            return TakeCount();
        case kPrepare:
            return Prepare();
        case kItem:
            return CreateItemGet(out);
        case kStore:
            return Store();
        case kNext:
            if (++m_index < m_count) {
                GoTo(kItem);
                return NLX_STATUS_OK;
            }
            return Finish();
        default:
            return Succeed(step, out);
    }
}
