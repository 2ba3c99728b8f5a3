// The action lists of the maker's protocol: per list its id, name and type
// list, then per action one Get of the ids its type has.

#include <iterator>
#include <memory>
#include <new>
#include <vector>

#include "camera/Camera.h"
#include "comms/User.h"
#include "core/Address.h"
#include "core/Guid.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/SplitWideString.h"
#include "core/Version.h"
#include "deviceprops/CameraAction.h"
#include "deviceprops/CameraActionSendEmail.h"
#include "deviceprops/CameraActionVideoProcessor.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesBehavior.h"
#include "deviceprops/DevicePropertiesCameraTask.h"
#include "deviceprops/DevicePropertiesVideoSource.h"
#include "deviceprops/VideoProcessorChangeSet.h"
#include "kvxprotocol/KvxIds.h"
#include "kvxprotocol/MessageKvxFormat.h"
#include "kvxprotocol/MessageSequenceKvxBehaviorGet.h"
#include "kvxprotocol/MessageSequenceKvxVideoGet.h"

namespace {

using Values = NLX_MessageSequenceKvxListGet::Values;

// A video processor action's ids before and after its four quad ids.
const uint32_t kVppHead[] = {
    NLX_KMGID_ACTION_LIST_ACTION_VPP_FLAGS_INDEXED,
    NLX_KMGID_ACTION_LIST_ACTION_VPP_MEDIA_PROFILE_ID_INDEXED,
    NLX_KMGID_ACTION_LIST_ACTION_VPP_VIDEO_SOURCE_ID_INDEXED,
    NLX_KMGID_ACTION_LIST_ACTION_VPP_VIDEO_ENCODER_ID_INDEXED,
    NLX_KMGID_ACTION_LIST_ACTION_VPP_VIDEO_STREAM_ID_INDEXED,
    NLX_KMGID_ACTION_LIST_ACTION_VPP_VIDEO_DISPLAY_ID_INDEXED,
    NLX_KMGID_ACTION_LIST_ACTION_VPP_METADATA_STREAM_ID_INDEXED,
    NLX_KMGID_ACTION_LIST_ACTION_VPP_MPP_FLAGS_INDEXED,
    NLX_KMGID_ACTION_LIST_ACTION_VPP_MPP_VIDEO_SOURCE_ID_INDEXED,
    NLX_KMGID_ACTION_LIST_ACTION_VPP_MPP_VIDEO_ENCODER_ID_INDEXED,
    NLX_KMGID_ACTION_LIST_ACTION_VPP_MPP_PTZ_ID_INDEXED,
    NLX_KMGID_ACTION_LIST_ACTION_VPP_MPP_METADATA_ID_INDEXED,
    NLX_KMGID_ACTION_LIST_ACTION_VPP_VSP_FLAGS_INDEXED,
    NLX_KMGID_ACTION_LIST_ACTION_VPP_VSP_NETWORK_SOURCE_TYPE_INDEXED,
    NLX_KMGID_ACTION_LIST_ACTION_VPP_VSP_CODEC_INDEXED,
    NLX_KMGID_ACTION_LIST_ACTION_VPP_VSP_AUTO_DETECT_CODEC_INDEXED,
    NLX_KMGID_ACTION_LIST_ACTION_VPP_VSP_RTP_ADDRESS_INDEXED,
    NLX_KMGID_ACTION_LIST_ACTION_VPP_VSP_RTP_PAYLOAD_TYPE_INDEXED,
    NLX_KMGID_ACTION_LIST_ACTION_VPP_VSP_RTP_CLOCK_RATE_INDEXED,
    NLX_KMGID_ACTION_LIST_ACTION_VPP_VSP_RTSP_URL_INDEXED,
    NLX_KMGID_ACTION_LIST_ACTION_VPP_VSP_USERNAME_INDEXED,
    NLX_KMGID_ACTION_LIST_ACTION_VPP_VSP_PASSWORD_INDEXED,
    NLX_KMGID_ACTION_LIST_ACTION_VPP_VSP_STREAM_OVER_TCP_INDEXED,
    NLX_KMGID_ACTION_LIST_ACTION_VPP_VSP_RESOLUTION_INDEXED,
    NLX_KMGID_ACTION_LIST_ACTION_VPP_VSP_ASPECT_RATIO_INDEXED,
    NLX_KMGID_ACTION_LIST_ACTION_VPP_VSP_ASPECT_RATIO_MODE_INDEXED,
};
const uint32_t kVppGrid[] = {
    NLX_KMGID_ACTION_LIST_ACTION_VPP_VSP_QUAD_COLUMNS_INDEXED,
    NLX_KMGID_ACTION_LIST_ACTION_VPP_VSP_QUAD_ROWS_INDEXED,
    NLX_KMGID_ACTION_LIST_ACTION_VPP_VSP_QUAD_SOURCE_IDS_INDEXED,
    NLX_KMGID_ACTION_LIST_ACTION_VPP_VSP_QUAD_SOURCE_ID_FLAGS_INDEXED,
};
const uint32_t kVppCorners[] = {
    NLX_KMGID_ACTION_LIST_ACTION_VPP_VSP_QUAD_SOURCE_ID_UL_INDEXED,
    NLX_KMGID_ACTION_LIST_ACTION_VPP_VSP_QUAD_SOURCE_ID_UR_INDEXED,
    NLX_KMGID_ACTION_LIST_ACTION_VPP_VSP_QUAD_SOURCE_ID_LL_INDEXED,
    NLX_KMGID_ACTION_LIST_ACTION_VPP_VSP_QUAD_SOURCE_ID_LR_INDEXED,
};
const uint32_t kVppTail[] = {
    NLX_KMGID_ACTION_LIST_ACTION_VPP_VEP_FLAGS_INDEXED,
    NLX_KMGID_ACTION_LIST_ACTION_VPP_VEP_CODEC_INDEXED,
    NLX_KMGID_ACTION_LIST_ACTION_VPP_VEP_CODEC_PROFILE_INDEXED,
    NLX_KMGID_ACTION_LIST_ACTION_VPP_VEP_RESOLUTION_INDEXED,
    NLX_KMGID_ACTION_LIST_ACTION_VPP_VEP_FRAME_RATE_INDEXED,
    NLX_KMGID_ACTION_LIST_ACTION_VPP_VEP_BIT_RATE_INDEXED,
    NLX_KMGID_ACTION_LIST_ACTION_VPP_VEP_BIT_RATE_MODE_INDEXED,
    NLX_KMGID_ACTION_LIST_ACTION_VPP_VEP_IDR_RATE_INDEXED,
    NLX_KMGID_ACTION_LIST_ACTION_VPP_VEP_QUALITY_INDEXED,
    NLX_KMGID_ACTION_LIST_ACTION_VPP_VEP_SLICE_MODE_INDEXED,
    NLX_KMGID_ACTION_LIST_ACTION_VPP_VSTP_FLAGS_INDEXED,
    NLX_KMGID_ACTION_LIST_ACTION_VPP_VSTP_TRANSMIT_MODE_INDEXED,
    NLX_KMGID_ACTION_LIST_ACTION_VPP_VSTP_DESTINATION_INDEXED,
    NLX_KMGID_ACTION_LIST_ACTION_VPP_VSTP_CONTAINER_INDEXED,
    NLX_KMGID_ACTION_LIST_ACTION_VPP_VDP_FLAGS_INDEXED,
    NLX_KMGID_ACTION_LIST_ACTION_VPP_VDP_SOURCE_ID_INDEXED,
    NLX_KMGID_ACTION_LIST_ACTION_VPP_VDP_RESOLUTION_INDEXED,
    NLX_KMGID_ACTION_LIST_ACTION_VPP_VDP_FRAME_RATE_INDEXED,
    NLX_KMGID_ACTION_LIST_ACTION_VPP_MSTP_FLAGS_INDEXED,
    NLX_KMGID_ACTION_LIST_ACTION_VPP_MSTP_TRANSMIT_MODE_INDEXED,
    NLX_KMGID_ACTION_LIST_ACTION_VPP_MSTP_DESTINATION_INDEXED,
};

std::vector<uint32_t> VppIds(bool grid) {
    std::vector<uint32_t> ids(std::begin(kVppHead), std::end(kVppHead));
    if (grid)
        ids.insert(ids.end(), std::begin(kVppGrid), std::end(kVppGrid));
    else
        ids.insert(ids.end(), std::begin(kVppCorners), std::end(kVppCorners));
    ids.insert(ids.end(), std::begin(kVppTail), std::end(kVppTail));
    return ids;
}

// The first application that reads quads as a grid.
bool ReadsQuadGrid(const NLX_Camera& camera) {
    NLX_Version gate;
    if (gate.FromString(L"3.7.0.r 2025/04/25 00:00:00", NLX_FORMAT_VERSION_DATE) != NLX_STATUS_OK)
        return false;
    return camera.GetVersion(NLX_Camera::kApplication) >= gate;
}

// Reads the reply's values in turn from value 1 on; the first failure
// stays and ends every later read.
class Reader {
  public:
    explicit Reader(const Values& values) : m_values(values) {}
    int32_t Int() {
        int32_t v = 0;
        Keep(m_values.Int(m_next++, v));
        return v;
    }
    uint32_t UInt() { return static_cast<uint32_t>(Int()); }
    bool Flag() { return Int() != 0; }
    std::wstring Text() {
        std::wstring v;
        Keep(m_values.Text(m_next++, v));
        return v;
    }
    NLX_Status Status() const { return m_status; }

  private:
    void Keep(NLX_Status status) {
        if (m_status == NLX_STATUS_OK)
            m_status = status;
    }
    const Values& m_values;
    size_t m_next = 1;
    NLX_Status m_status = NLX_STATUS_OK;
};

// A frame rate pair that NLX_FrameRate refuses leaves the rate.
void SetPackedFrameRate(NLX_FrameRate& rate, uint32_t packed) {
    NLX_FrameRate read;
    if (read.Set(static_cast<int32_t>(packed >> 16), static_cast<int32_t>(packed & 0xFFFF)) ==
        NLX_STATUS_OK)
        rate = read;
}

// The 16 quad source ids of a comma list, trimmed, cut or padded to 16.
void SetQuadSourceIds(NLX_VideoProcessorSourcePart& source, const std::wstring& text) {
    std::deque<std::wstring> pieces;
    NLX_SplitWideString(text, pieces, L",");
    for (size_t k = 0; k < source.quadCellSourceIds.size(); ++k) {
        std::wstring id = k < pieces.size() ? pieces[k] : std::wstring();
        NLX_TrimWhitespace(id);
        source.quadCellSourceIds[k] = id;
    }
}

NLX_Status ReadVideoProcessor(NLX_Camera& camera, const Values& values, bool grid,
                              NLX_VideoProcessorChangeSetParams& p) {
    Reader r(values);
    p.partFlags = r.UInt();
    p.profileTargetId = r.Text();
    p.sourceTargetId = r.Text();
    p.encoderTargetId = r.Text();
    p.streamTargetId = r.Text();
    p.displayTargetId = r.Text();
    p.metadataTargetId = r.Text();
    p.profile.fieldFlags = r.UInt();
    p.profile.videoSourceId = r.Text();
    p.profile.videoEncoderId = r.Text();
    p.profile.ptzId = r.Text();
    p.profile.metadataId = r.Text();
    NLX_VideoProcessorSourcePart& s = p.source;
    s.fieldFlags = r.UInt();
    s.networkSourceType = r.Int();
    s.codec = r.Int();
    s.autoDetectCodec = r.Flag();
    s.rtpAddress = r.Text();
    s.rtpPayloadType = r.UInt();
    s.rtpClockRate = r.UInt();
    s.rtspUrl = r.Text();
    s.userName = r.Text();
    std::wstring password = r.Text();
    s.streamOverTcp = r.Flag();
    s.resolution = r.Int();
    const uint32_t ratio = r.UInt();
    s.aspectRatio.width = static_cast<int32_t>(ratio >> 16);
    s.aspectRatio.height = static_cast<int32_t>(ratio & 0xFFFF);
    s.aspectRatioMode = r.Int();
    if (grid) {
        NLX_QuadGridSize size{s.quadColumns, s.quadRows};
        size.SetColumns(r.UInt());
        size.SetRows(r.UInt());
        s.quadColumns = size.columns;
        s.quadRows = size.rows;
        SetQuadSourceIds(s, r.Text());
        s.quadCellMask = r.UInt();
    } else {
        for (size_t k = 0; k < 4; ++k) s.quadCellSourceIds[k] = r.Text();
    }
    NLX_VideoProcessorEncoderPart& e = p.encoder;
    e.fieldFlags = r.UInt();
    e.codec = r.Int();
    e.codecProfile = r.Int();
    e.resolution = r.Int();
    SetPackedFrameRate(e.frameRate, r.UInt());
    e.bitRate = r.UInt();
    e.bitRateMode = r.Int();
    e.idrRate = r.UInt();
    e.quality = r.UInt();
    e.sliceMode = r.Int();
    p.stream.fieldFlags = r.UInt();
    p.stream.transmitMode = r.Int();
    p.stream.destination = r.Text();
    p.stream.container = r.Int();
    p.display.fieldFlags = r.UInt();
    p.display.sourceId = r.Text();
    p.display.resolution = r.Int();
    SetPackedFrameRate(p.display.frameRate, r.UInt());
    p.metadata.fieldFlags = r.UInt();
    p.metadata.transmitMode = r.Int();
    p.metadata.destination = r.Text();
    if (r.Status() != NLX_STATUS_OK) {
        NLX_SecureClearString(password);
        return r.Status();
    }
    // The device reports the password in clear: the action keeps it only in
    // its protected form.
    NLX_Guid guid;
    camera.GetDeviceGuid(guid);
    const NLX_Status status = NLX_ProtectSourcePartPassword(s, password, guid);
    NLX_SecureClearString(password);
    return status;
}

NLX_Status ReadExposure(const Values& values, NLX_stExposureParams& e) {
    Reader r(values);
    // The device's order, which is not the record's from value 11 on.
    e.flags = r.UInt();
    e.mode = r.Int();
    e.shutter = r.Int();
    e.dayNight = r.Int();
    e.iris = r.Int();
    e.gain = r.Int();
    e.brightness = r.Int();
    e.maxAgc = r.Int();
    e.expCompMode = r.Int();
    e.expCompPosition = r.Int();
    e.irCutThreshold = r.Int();
    e.defogMode = r.Int();
    e.wdrMode = r.Int();
    e.contrast = r.Int();
    e.highSensitivityMode = r.Int();
    e.backlightCompMode = r.Int();
    return r.Status();
}

// A new action of the type from the reply's values (from value 1 on).
NLX_Status MakeAction(NLX_Camera& camera, uint32_t type, const Values& values, bool grid,
                      std::unique_ptr<NLX_CameraAction>& out) {
    out = NLX_CreateCameraAction(static_cast<int32_t>(type));
    if (!out)
        return NLX_STATUS_MALLOC_FAILED;
    Reader r(values);
    switch (type) {
        case NLX_CAMERA_ACTION_GOTO_PRESET:
            static_cast<NLX_CameraActionGotoPreset&>(*out).SetSetting(r.UInt());
            return r.Status();
        case NLX_CAMERA_ACTION_START_TOUR:
            static_cast<NLX_CameraActionStartTour&>(*out).SetSetting(r.UInt());
            return r.Status();
        case NLX_CAMERA_ACTION_SET_WHITE_BALANCE: {
            NLX_stWhiteBalanceParams balance;
            balance.mode = r.Int();
            balance.redGain = r.Int();
            balance.blueGain = r.Int();
            static_cast<NLX_CameraActionSetWhiteBalance&>(*out).SetSetting(balance);
            return r.Status();
        }
        case NLX_CAMERA_ACTION_SET_EXPOSURE: {
            NLX_stExposureParams exposure;
            const NLX_Status status = ReadExposure(values, exposure);
            static_cast<NLX_CameraActionSetExposure&>(*out).SetSetting(exposure);
            return status;
        }
        case NLX_CAMERA_ACTION_SET_VIDEO_PROCESSOR: {
            NLX_VideoProcessorChangeSetParams params;
            const NLX_Status status = ReadVideoProcessor(camera, values, grid, params);
            static_cast<NLX_CameraActionSetVideoProcessorParams&>(*out).SetParams(params);
            return status;
        }
        case NLX_CAMERA_ACTION_SEND_EMAIL: {
            const std::wstring serverId = r.Text();
            const std::wstring from = r.Text();
            const std::wstring to = r.Text();
            const std::wstring subject = r.Text();
            const std::wstring message = r.Text();
            if (r.Status() != NLX_STATUS_OK)
                return r.Status();
            return static_cast<NLX_CameraActionSendEmail&>(*out).SetFields(serverId, from, to,
                                                                           subject, message);
        }
        default:  // stop tour, initialise PTZ: no setting
            return NLX_STATUS_OK;
    }
}

}  // namespace

const std::vector<uint32_t>* NLX_KvxActionIds(uint32_t type, bool grid) {
    static const std::vector<uint32_t> kNone;
    static const std::vector<uint32_t> kPreset = {
        NLX_KMGID_ACTION_LIST_ACTION_GOTO_PRESET_VALUE_INDEXED};
    static const std::vector<uint32_t> kTour = {
        NLX_KMGID_ACTION_LIST_ACTION_START_TOUR_VALUE_INDEXED};
    static const std::vector<uint32_t> kWhiteBalance = {
        NLX_KMGID_ACTION_LIST_ACTION_WHITE_BALANCE_MODE_INDEXED,
        NLX_KMGID_ACTION_LIST_ACTION_WHITE_BALANCE_REDGAIN_INDEXED,
        NLX_KMGID_ACTION_LIST_ACTION_WHITE_BALANCE_BLUEGAIN_INDEXED};
    static const std::vector<uint32_t> kExposure = [] {
        std::vector<uint32_t> ids;
        for (uint32_t id = NLX_KMGID_ACTION_LIST_ACTION_EXPOSURE_FLAGS_INDEXED;
             id <= NLX_KMGID_ACTION_LIST_ACTION_EXPOSURE_BACKLIGHT_COMP_MODE_INDEXED; ++id)
            ids.push_back(id);
        return ids;
    }();
    static const std::vector<uint32_t> kEmail = {NLX_KMGID_ACTION_LIST_ACTION_SE_SERVER_ID_INDEXED,
                                                 NLX_KMGID_ACTION_LIST_ACTION_SE_FROM_INDEXED,
                                                 NLX_KMGID_ACTION_LIST_ACTION_SE_TO_INDEXED,
                                                 NLX_KMGID_ACTION_LIST_ACTION_SE_SUBJECT_INDEXED,
                                                 NLX_KMGID_ACTION_LIST_ACTION_SE_MESSAGE_INDEXED};
    static const std::vector<uint32_t> kVppGridIds = VppIds(true);
    static const std::vector<uint32_t> kVppCornerIds = VppIds(false);
    switch (type) {
        case NLX_CAMERA_ACTION_GOTO_PRESET:
            return &kPreset;
        case NLX_CAMERA_ACTION_START_TOUR:
            return &kTour;
        case NLX_CAMERA_ACTION_STOP_TOUR:
        case NLX_CAMERA_ACTION_INITIALIZE_PTZ:
            return &kNone;
        case NLX_CAMERA_ACTION_SET_WHITE_BALANCE:
            return &kWhiteBalance;
        case NLX_CAMERA_ACTION_SET_EXPOSURE:
            return &kExposure;
        case NLX_CAMERA_ACTION_SET_VIDEO_PROCESSOR:
            return grid ? &kVppGridIds : &kVppCornerIds;
        case NLX_CAMERA_ACTION_SEND_EMAIL:
            return &kEmail;
        default:
            return nullptr;
    }
}

NLX_Status NLX_MessageSequenceKvxPropertiesActionsGet::Prepare() {
    NLX_DevicePropertiesBehavior* behavior = nullptr;
    const NLX_Status status = Behavior(behavior);
    if (status != NLX_STATUS_OK)
        return status;
    NLX_ConfigurationHold hold(Root());
    behavior->RemoveAllActionLists();
    if (m_count == 0) {
        behavior->SetModified(false);
        GoTo(kSuccess);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceKvxPropertiesActionsGet::TakeList() {
    Head head;
    NLX_DevicePropertiesBehavior* behavior = nullptr;
    const NLX_Status status = ReadHead(head, behavior);
    if (status != NLX_STATUS_OK)
        return status;
    auto list = std::unique_ptr<NLX_DevicePropertiesCameraActionList>(
        new (std::nothrow) NLX_DevicePropertiesCameraActionList);
    if (!list)
        return NLX_STATUS_MALLOC_FAILED;
    NLX_DevicePropertiesCameraActionList* added = list.get();
    NLX_ConfigurationHold hold(Root());
    (void)behavior->AddActionList(std::move(list));
    added->SetId(head.id);
    added->SetName(head.name);
    m_actionCount = CheckTypeList(
        head.types, head.count < 0 ? 0u : static_cast<uint32_t>(head.count), kActionTypes);
    NLX_KvxReadUInt32List(head.types, m_types);
    added->SetModified(false);
    if (m_actionCount == 0)
        GoTo(kNextAction);
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceKvxPropertiesActionsGet::CreateActionGet(Outcome& out) {
    if (m_actionIndex >= m_types.size())
        return NLX_STATUS_INTERNAL_ERROR;
    const uint32_t type = m_types[m_actionIndex];
    const NLX_Camera* camera = Camera();
    const std::vector<uint32_t>* ids = NLX_KvxActionIds(type, camera && ReadsQuadGrid(*camera));
    if (!ids) {
        NLX_LOG(NLX_LOG_ERROR, L"Unhandled action type %d; skipping parameter read back",
                static_cast<int32_t>(type));
        GoTo(kNextAction);
        return NLX_STATUS_OK;
    }
    return CreateEntryGet(*ids, m_actionIndex, out.child);
}

NLX_Status NLX_MessageSequenceKvxPropertiesActionsGet::TakeAction() {
    NLX_DevicePropertiesBehavior* behavior = nullptr;
    NLX_Status status = Behavior(behavior);
    const NLX_Message* reply = nullptr;
    if (status != NLX_STATUS_OK || (status = Reply(reply)) != NLX_STATUS_OK)
        return status;
    const Values values(*reply);
    if ((status = CheckListIndex(values, L"action")) != NLX_STATUS_OK)
        return status;
    if (m_actionIndex >= m_types.size())
        return NLX_STATUS_INTERNAL_ERROR;
    NLX_Camera* camera = Camera();
    if (!camera)
        return NLX_STATUS_UNEXPECTED_NULL_POINTER;
    std::unique_ptr<NLX_CameraAction> action;
    if ((status = MakeAction(*camera, m_types[m_actionIndex], values, ReadsQuadGrid(*camera),
                             action)) != NLX_STATUS_OK)
        return status;
    NLX_ConfigurationHold hold(Root());
    (void)behavior->AddActionToList(m_index, std::move(action), false);
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceKvxPropertiesActionsGet::Finish() {
    NLX_DevicePropertiesBehavior* behavior = nullptr;
    const NLX_Status status = Behavior(behavior);
    if (status != NLX_STATUS_OK)
        return status;
    {
        NLX_ConfigurationHold hold(Root());
        behavior->SetModified(false);
    }
    Camera()->NotifyActionListsRead();
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceKvxPropertiesActionsGet::Perform(int32_t step, Outcome& out) {
    switch (step) {
        case kCount:
            return CreateCountGet(NLX_KMGID_ACTION_LIST_COUNT, out.child);
        case kTakeCount:
            return TakeListCount(kSuccess);
        case kPrepare:
            return Prepare();
        case kList:
            return CreateItemGet(
                {NLX_KMGID_ACTION_LIST_ID_INDEXED, NLX_KMGID_ACTION_LIST_NAME_INDEXED,
                 NLX_KMGID_ACTION_LIST_ACTION_COUNT_INDEXED,
                 NLX_KMGID_ACTION_LIST_ACTION_TYPE_LIST_INDEXED},
                out.child);
        case kTakeList:
            return TakeList();
        case kAction:
            return CreateActionGet(out);
        case kTakeAction:
            return TakeAction();
        case kNextAction:
            if (++m_actionIndex < m_actionCount)
                GoTo(kAction);
            return NLX_STATUS_OK;
        case kNextList:
            if (++m_index < m_count) {
                m_actionIndex = 0;
                m_actionCount = 0;
                GoTo(kList);
                return NLX_STATUS_OK;
            }
            return Finish();
        default:
            return Succeed(step, out);
    }
}
