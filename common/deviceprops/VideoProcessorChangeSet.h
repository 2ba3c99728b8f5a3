#pragma once
// The change set of a set-video-processor action: six parts, each aimed at
// one object of the device's video configuration by its id, each with flags
// that say which of its fields change. The configuration objects fill the
// parts from their current values.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/AspectRatio.h"
#include "core/FrameRate.h"

// Bits of NLX_VideoProcessorChangeSetParams::partFlags.
inline constexpr uint32_t NLX_VPP_PART_PROFILE = 1u << 0;
inline constexpr uint32_t NLX_VPP_PART_SOURCE = 1u << 1;
inline constexpr uint32_t NLX_VPP_PART_ENCODER = 1u << 2;
inline constexpr uint32_t NLX_VPP_PART_DISPLAY = 1u << 3;
inline constexpr uint32_t NLX_VPP_PART_STREAM = 1u << 4;
inline constexpr uint32_t NLX_VPP_PART_METADATA = 1u << 5;

// Field bits of the profile part.
inline constexpr uint32_t NLX_VPP_PROFILE_SOURCE_ID = 1u << 0;
inline constexpr uint32_t NLX_VPP_PROFILE_ENCODER_ID = 1u << 1;
inline constexpr uint32_t NLX_VPP_PROFILE_PTZ_ID = 1u << 2;
inline constexpr uint32_t NLX_VPP_PROFILE_METADATA_ID = 1u << 3;

// Field bits of the source part.
inline constexpr uint32_t NLX_VPP_SOURCE_NETWORK_TYPE = 1u << 0;
inline constexpr uint32_t NLX_VPP_SOURCE_CODEC = 1u << 1;
inline constexpr uint32_t NLX_VPP_SOURCE_RTP_ADDRESS = 1u << 2;
inline constexpr uint32_t NLX_VPP_SOURCE_RTP_PAYLOAD_TYPE = 1u << 3;
inline constexpr uint32_t NLX_VPP_SOURCE_RTP_CLOCK_RATE = 1u << 4;
inline constexpr uint32_t NLX_VPP_SOURCE_RTSP_URL = 1u << 5;
inline constexpr uint32_t NLX_VPP_SOURCE_USER_NAME = 1u << 6;
inline constexpr uint32_t NLX_VPP_SOURCE_PASSWORD = 1u << 7;
inline constexpr uint32_t NLX_VPP_SOURCE_STREAM_OVER_TCP = 1u << 8;
inline constexpr uint32_t NLX_VPP_SOURCE_RESOLUTION = 1u << 9;
inline constexpr uint32_t NLX_VPP_SOURCE_ASPECT_RATIO = 1u << 10;
inline constexpr uint32_t NLX_VPP_SOURCE_ASPECT_RATIO_MODE = 1u << 11;
inline constexpr uint32_t NLX_VPP_SOURCE_QUAD_COLUMNS = 1u << 12;
inline constexpr uint32_t NLX_VPP_SOURCE_QUAD_ROWS = 1u << 13;
inline constexpr uint32_t NLX_VPP_SOURCE_QUAD_CELL_IDS = 1u << 14;
inline constexpr uint32_t NLX_VPP_SOURCE_QUAD_CELL_OVERLAYS = 1u << 15;
inline constexpr uint32_t NLX_VPP_SOURCE_AUTO_DETECT_CODEC = 1u << 16;
inline constexpr uint32_t NLX_VPP_SOURCE_QUAD_FRAME_RATE = 1u << 17;

// Field bits of the encoder part.
inline constexpr uint32_t NLX_VPP_ENCODER_CODEC = 1u << 0;
inline constexpr uint32_t NLX_VPP_ENCODER_PROFILE = 1u << 1;
inline constexpr uint32_t NLX_VPP_ENCODER_RESOLUTION = 1u << 2;
inline constexpr uint32_t NLX_VPP_ENCODER_FRAME_RATE = 1u << 3;
inline constexpr uint32_t NLX_VPP_ENCODER_BIT_RATE = 1u << 4;
inline constexpr uint32_t NLX_VPP_ENCODER_BIT_RATE_MODE = 1u << 5;
inline constexpr uint32_t NLX_VPP_ENCODER_IDR_RATE = 1u << 6;
inline constexpr uint32_t NLX_VPP_ENCODER_QUALITY = 1u << 7;
inline constexpr uint32_t NLX_VPP_ENCODER_SLICE_MODE = 1u << 8;
inline constexpr uint32_t NLX_VPP_ENCODER_OVERLAY_FLAGS = 1u << 9;

// Field bits of the display part.
inline constexpr uint32_t NLX_VPP_DISPLAY_SOURCE_ID = 1u << 0;
inline constexpr uint32_t NLX_VPP_DISPLAY_RESOLUTION = 1u << 1;
inline constexpr uint32_t NLX_VPP_DISPLAY_FRAME_RATE = 1u << 2;
inline constexpr uint32_t NLX_VPP_DISPLAY_OVERLAY_FLAGS = 1u << 3;

// Field bits of the stream and the metadata parts.
inline constexpr uint32_t NLX_VPP_STREAM_TRANSMIT_MODE = 1u << 0;
inline constexpr uint32_t NLX_VPP_STREAM_DESTINATION = 1u << 1;
inline constexpr uint32_t NLX_VPP_STREAM_CONTAINER = 1u << 2;
inline constexpr uint32_t NLX_VPP_METADATA_TRANSMIT_MODE = 1u << 0;
inline constexpr uint32_t NLX_VPP_METADATA_DESTINATION = 1u << 1;

inline constexpr size_t NLX_VPP_QUAD_CELLS = 16;

// What every part starts with: its field flags and the object it was last
// filled from (neither id nor name is written or described).
struct NLX_VideoProcessorPart {
    uint32_t fieldFlags = 0;
    std::wstring id;
    std::wstring name;
    bool Has(uint32_t bit) const { return (fieldFlags & bit) != 0; }
};

struct NLX_VideoProcessorProfilePart : NLX_VideoProcessorPart {
    std::wstring videoSourceId;
    std::wstring videoEncoderId;
    std::wstring ptzId;
    std::wstring metadataId;
};

struct NLX_VideoProcessorSourcePart : NLX_VideoProcessorPart {
    NLX_VideoProcessorSourcePart() = default;
    NLX_VideoProcessorSourcePart(const NLX_VideoProcessorSourcePart&) = default;
    NLX_VideoProcessorSourcePart& operator=(const NLX_VideoProcessorSourcePart& other);
    // The password may be clear text in a copy handed to the camera's owner.
    ~NLX_VideoProcessorSourcePart();

    int32_t networkSourceType = -1;
    int32_t codec = 0;  // 0: detected from the stream
    bool autoDetectCodec = false;
    std::wstring rtpAddress;
    uint32_t rtpPayloadType = 0;
    uint32_t rtpClockRate = 0;
    std::wstring rtspUrl;
    std::wstring userName;
    std::wstring password;  // protected form
    bool streamOverTcp = false;
    int32_t resolution = -1;
    NLX_AspectRatio aspectRatio;
    int32_t aspectRatioMode = -1;
    uint32_t quadColumns = 2;
    uint32_t quadRows = 2;
    std::array<std::wstring, NLX_VPP_QUAD_CELLS> quadCellSourceIds;
    std::array<std::vector<uint32_t>, NLX_VPP_QUAD_CELLS> quadCellOverlayFlags;
    uint32_t quadCellMask = 0;     // bit i: the source id of cell i changes
    uint32_t quadOverlayMask = 0;  // bit i: the overlay flags of cell i change
    uint32_t quadFrameRate = 30000;
};

struct NLX_VideoProcessorEncoderPart : NLX_VideoProcessorPart {
    NLX_VideoProcessorEncoderPart() { frameRate.Set(1, 1); }

    int32_t codec = 0;
    int32_t codecProfile = -1;
    int32_t resolution = -1;
    NLX_FrameRate frameRate;
    uint32_t bitRate = 0;  // kbit/s
    int32_t bitRateMode = -1;
    uint32_t idrRate = 0;
    uint32_t quality = 0;
    int32_t sliceMode = -1;
    std::vector<uint32_t> overlayFlags;
};

struct NLX_VideoProcessorDisplayPart : NLX_VideoProcessorPart {
    NLX_VideoProcessorDisplayPart() { frameRate.Set(1, 1); }

    std::wstring sourceId;
    int32_t resolution = -1;
    NLX_FrameRate frameRate;
    std::vector<uint32_t> overlayFlags;
};

struct NLX_VideoProcessorStreamPart : NLX_VideoProcessorPart {
    int32_t transmitMode = -1;
    std::wstring destination;
    int32_t container = -1;
};

struct NLX_VideoProcessorMetadataPart : NLX_VideoProcessorPart {
    int32_t transmitMode = -1;
    std::wstring destination;
    std::wstring eventFilterExpr;
    std::wstring eventFilterDialect;
};

class NLX_Camera;

class NLX_VideoProcessorChangeSetParams {
  public:
    NLX_VideoProcessorChangeSetParams() = default;
    NLX_VideoProcessorChangeSetParams(const NLX_VideoProcessorChangeSetParams&) = default;
    NLX_VideoProcessorChangeSetParams& operator=(const NLX_VideoProcessorChangeSetParams&) =
        default;
    ~NLX_VideoProcessorChangeSetParams() = default;

    bool HasPart(uint32_t bit) const { return (partFlags & bit) != 0; }

    // ---- starting a new action from a camera
    // Takes the targets and values from the camera's first source, first
    // encoder stream (with its profile, which may be created for it) and
    // display, with every one of those parts and fields left disabled; a
    // network source's password is kept in the action's protected form.
    // Built with the camera (camera/VideoProcessorChangeSetCapture.cpp).
    void CaptureFromCamera(NLX_Camera* camera);
    // Enables the profile, encoder and stream parts and a bit rate of 2000
    // kbit/s; the camera is not needed.
    void SetNewActionDefaults(NLX_Camera* camera);

    uint32_t partFlags = 0;
    NLX_VideoProcessorProfilePart profile;
    NLX_VideoProcessorSourcePart source;
    NLX_VideoProcessorEncoderPart encoder;
    NLX_VideoProcessorDisplayPart display;
    NLX_VideoProcessorStreamPart stream;
    NLX_VideoProcessorMetadataPart metadata;

    std::wstring profileTargetId;
    std::wstring sourceTargetId;
    std::wstring encoderTargetId;
    std::wstring streamTargetId;
    std::wstring displayTargetId;
    std::wstring metadataTargetId;
};

class NLX_DeviceProperties;
struct NLX_Guid;

// A network source's password goes into the source part in the source's
// own protected form; the set-video-processor action keeps it under a label
// of its own. This turns the one into the other for the device GUID; the
// password becomes empty when the source's form cannot be read.
void NLX_ProtectCapturedSourcePassword(NLX_VideoProcessorSourcePart& part, const NLX_Guid& guid);
// A clear-text password (as a device reports it) into the source part in the
// action's protected form; an empty text stays empty.
NLX_Status NLX_ProtectSourcePartPassword(NLX_VideoProcessorSourcePart& part,
                                         const std::wstring& clear, const NLX_Guid& guid);

// Copies the configuration's current values into the enabled parts: the
// profile, source and metadata configuration named by their targets, the
// encoder stream of the encoder target for the encoder and the stream part,
// and the display when its id is the display target. Each fill sets flags
// of its own; nothing happens without properties.
void NLX_FillVideoProcessorChangeSet(const NLX_DeviceProperties* properties,
                                     NLX_VideoProcessorChangeSetParams& changes);
