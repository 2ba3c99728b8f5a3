#include "deviceprops/VideoProcessorChangeSet.h"

#include "comms/User.h"
#include "core/Lock.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesMetadata.h"
#include "deviceprops/DevicePropertiesVideo.h"

// The fills of the configuration objects live here, beside the change set
// they fill, so that the objects' own files need only a declaration.

NLX_VideoProcessorSourcePart& NLX_VideoProcessorSourcePart::operator=(
    const NLX_VideoProcessorSourcePart& other) {
    if (this == &other)
        return *this;
    NLX_SecureClearString(password);
    static_cast<NLX_VideoProcessorPart&>(*this) = other;
    networkSourceType = other.networkSourceType;
    codec = other.codec;
    autoDetectCodec = other.autoDetectCodec;
    rtpAddress = other.rtpAddress;
    rtpPayloadType = other.rtpPayloadType;
    rtpClockRate = other.rtpClockRate;
    rtspUrl = other.rtspUrl;
    userName = other.userName;
    password = other.password;
    streamOverTcp = other.streamOverTcp;
    resolution = other.resolution;
    aspectRatio = other.aspectRatio;
    aspectRatioMode = other.aspectRatioMode;
    quadColumns = other.quadColumns;
    quadRows = other.quadRows;
    quadCellSourceIds = other.quadCellSourceIds;
    quadCellOverlayFlags = other.quadCellOverlayFlags;
    quadCellMask = other.quadCellMask;
    quadOverlayMask = other.quadOverlayMask;
    quadFrameRate = other.quadFrameRate;
    return *this;
}

NLX_VideoProcessorSourcePart::~NLX_VideoProcessorSourcePart() {
    NLX_SecureClearString(password);
}

void NLX_VideoProcessorChangeSetParams::SetNewActionDefaults(NLX_Camera*) {
    partFlags |= NLX_VPP_PART_PROFILE | NLX_VPP_PART_ENCODER | NLX_VPP_PART_STREAM;
    encoder.fieldFlags |= NLX_VPP_ENCODER_BIT_RATE;
    encoder.bitRate = 2000;
}

namespace {

void Stamp(NLX_VideoProcessorPart& part, const NLX_DevicePropertiesBase& object) {
    part.id = object.GetId();
    part.name = object.GetName();
}

}  // namespace

void NLX_DevicePropertiesVideoProfile::ExportToVideoProcessorParams(
    NLX_VideoProcessorChangeSetParams& params) const {
    NLX_VideoProcessorProfilePart& part = params.profile;
    params.partFlags |= NLX_VPP_PART_PROFILE;
    Stamp(part, *this);
    part.videoSourceId = GetSourceId();
    part.videoEncoderId = GetEncoderId();
    part.ptzId = GetPtzId();
    part.metadataId = GetMetadataId();
}

void NLX_DevicePropertiesVideoDisplay::ExportToVideoProcessorParams(
    NLX_VideoProcessorChangeSetParams& params) const {
    NLX_VideoProcessorDisplayPart& part = params.display;
    params.partFlags |= NLX_VPP_PART_DISPLAY;
    Stamp(part, *this);
    part.resolution = GetResolution();
    part.frameRate = GetFrameRate();
    part.overlayFlags = GetOverlayFlags();
    part.fieldFlags |=
        NLX_VPP_DISPLAY_RESOLUTION | NLX_VPP_DISPLAY_FRAME_RATE | NLX_VPP_DISPLAY_OVERLAY_FLAGS;
}

void NLX_DevicePropertiesVideoStreaming::FillChangeSetParams(
    NLX_VideoProcessorChangeSetParams& changes) const {
    NLX_VideoProcessorEncoderPart& encoder = changes.encoder;
    changes.partFlags |= NLX_VPP_PART_ENCODER;
    Stamp(encoder, *this);
    encoder.codec = GetVideoCodec();
    encoder.codecProfile = GetVideoCodecProfile();
    encoder.resolution = GetResolution();
    encoder.frameRate = GetFrameRate();
    encoder.bitRate = static_cast<uint32_t>(GetBitRate());
    encoder.bitRateMode = GetBitRateMode();
    encoder.idrRate = static_cast<uint32_t>(GetIdrInterval());
    encoder.quality = static_cast<uint32_t>(GetQuality());
    encoder.sliceMode = GetSliceMode();
    encoder.overlayFlags = GetOverlayFlags();
    encoder.fieldFlags |= NLX_VPP_ENCODER_CODEC | NLX_VPP_ENCODER_PROFILE |
                          NLX_VPP_ENCODER_RESOLUTION | NLX_VPP_ENCODER_FRAME_RATE |
                          NLX_VPP_ENCODER_BIT_RATE | NLX_VPP_ENCODER_BIT_RATE_MODE |
                          NLX_VPP_ENCODER_IDR_RATE | NLX_VPP_ENCODER_QUALITY |
                          NLX_VPP_ENCODER_SLICE_MODE | NLX_VPP_ENCODER_OVERLAY_FLAGS;

    NLX_VideoProcessorStreamPart& stream = changes.stream;
    changes.partFlags |= NLX_VPP_PART_STREAM;
    Stamp(stream, *this);
    stream.transmitMode = GetTransmitMode();
    stream.destination = GetDestination().GetPortName();
    stream.container = GetContainer();
    stream.fieldFlags |=
        NLX_VPP_STREAM_TRANSMIT_MODE | NLX_VPP_STREAM_DESTINATION | NLX_VPP_STREAM_CONTAINER;
}

void NLX_DevicePropertiesVideoSourceNetwork::ExportToVideoProcessorParams(
    NLX_VideoProcessorChangeSetParams& params) const {
    NLX_VideoProcessorSourcePart& part = params.source;
    params.partFlags |= NLX_VPP_PART_SOURCE;
    Stamp(part, *this);
    part.networkSourceType = GetSourceTypeValue();
    part.codec = GetCodec();
    GetRtpAddressText(part.rtpAddress);
    part.rtpPayloadType = GetRtpPayloadType();
    part.rtpClockRate = GetRtpClockRate();
    part.rtspUrl = GetRtspUrl();
    part.userName = GetUserName();
    NLX_SecureClearString(part.password);
    part.password = GetPasswordText();
    part.streamOverTcp = IsStreamOverTcp();
    part.autoDetectCodec = IsAutoDetectCodec();
    part.fieldFlags |= NLX_VPP_SOURCE_NETWORK_TYPE | NLX_VPP_SOURCE_CODEC |
                       NLX_VPP_SOURCE_RTP_ADDRESS | NLX_VPP_SOURCE_RTP_PAYLOAD_TYPE |
                       NLX_VPP_SOURCE_RTP_CLOCK_RATE | NLX_VPP_SOURCE_RTSP_URL |
                       NLX_VPP_SOURCE_USER_NAME | NLX_VPP_SOURCE_PASSWORD |
                       NLX_VPP_SOURCE_STREAM_OVER_TCP | NLX_VPP_SOURCE_AUTO_DETECT_CODEC;
}

void NLX_DevicePropertiesVideoSourceQuad::ExportToVideoProcessorParams(
    NLX_VideoProcessorChangeSetParams& params) const {
    NLX_VideoProcessorSourcePart& part = params.source;
    params.partFlags |= NLX_VPP_PART_SOURCE;
    Stamp(part, *this);
    part.resolution = GetResolution().GetId();
    part.aspectRatio = {GetAspectRatioX(), GetAspectRatioY()};
    part.aspectRatioMode = GetSourceAspectRatioMode();
    part.quadColumns = GetGrid().columns;
    part.quadRows = GetGrid().rows;
    for (uint32_t cell = 0; cell < NLX_VPP_QUAD_CELLS; ++cell) {
        part.quadCellSourceIds[cell] = m_cellIds[cell];
        part.quadCellOverlayFlags[cell] = m_cellFlags[cell];
    }
    part.quadCellMask = 0xFFFF;
    part.quadOverlayMask = 0xFFFF;
    part.quadFrameRate = GetFrameRate();
    part.fieldFlags |= NLX_VPP_SOURCE_RESOLUTION | NLX_VPP_SOURCE_ASPECT_RATIO |
                       NLX_VPP_SOURCE_ASPECT_RATIO_MODE | NLX_VPP_SOURCE_QUAD_COLUMNS |
                       NLX_VPP_SOURCE_QUAD_ROWS | NLX_VPP_SOURCE_QUAD_CELL_IDS |
                       NLX_VPP_SOURCE_QUAD_CELL_OVERLAYS | NLX_VPP_SOURCE_QUAD_FRAME_RATE;
}

void NLX_DevicePropertiesMetadataConfig::CopyToChangeSet(
    NLX_VideoProcessorChangeSetParams& changes) const {
    NLX_VideoProcessorMetadataPart& part = changes.metadata;
    changes.partFlags |= NLX_VPP_PART_METADATA;
    Stamp(part, *this);
    part.transmitMode = GetTransmitMode();
    part.destination = GetDestination().GetText();
    part.eventFilterExpr = GetEventFilterExpr();
    part.eventFilterDialect = GetEventFilterDialect();
    part.fieldFlags |= NLX_VPP_METADATA_TRANSMIT_MODE | NLX_VPP_METADATA_DESTINATION;
}

void NLX_FillVideoProcessorChangeSet(const NLX_DeviceProperties* properties,
                                     NLX_VideoProcessorChangeSetParams& changes) {
    const NLX_DevicePropertiesVideo* video = properties ? properties->GetVideo() : nullptr;
    if (video != nullptr) {
        // the objects are read under the group's lock, as its lookups are
        NLX_LockObject hold(video->GetLock());
        if (changes.HasPart(NLX_VPP_PART_PROFILE)) {
            if (const auto* profile = video->FindProfile(changes.profileTargetId))
                profile->ExportToVideoProcessorParams(changes);
        }
        NLX_DevicePropertiesVideoSource* source = nullptr;
        if (changes.HasPart(NLX_VPP_PART_SOURCE) &&
            video->FindSource(changes.sourceTargetId, source) == NLX_STATUS_OK)
            source->ExportToVideoProcessorParams(changes);
        // the stream part belongs to the encoder stream of the encoder target
        if (changes.HasPart(NLX_VPP_PART_ENCODER) || changes.HasPart(NLX_VPP_PART_STREAM)) {
            if (const auto* stream = video->FindStream(changes.encoderTargetId))
                stream->FillChangeSetParams(changes);
        }
        if (changes.HasPart(NLX_VPP_PART_DISPLAY)) {
            const NLX_DevicePropertiesVideoDisplay* display = video->GetDisplay();
            if (display != nullptr && display->GetId() == changes.displayTargetId)
                display->ExportToVideoProcessorParams(changes);
        }
    }
    const NLX_DevicePropertiesMetadata* metadata = properties ? properties->GetMetadata() : nullptr;
    if (metadata != nullptr && changes.HasPart(NLX_VPP_PART_METADATA)) {
        if (const auto* config = metadata->FindById(changes.metadataTargetId))
            config->CopyToChangeSet(changes);
    }
}
