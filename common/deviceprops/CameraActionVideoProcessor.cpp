/*
 * Changes a camera's video settings when an action is executed and puts them back when it is
 * cancelled, with XML storage and a readable description of the same settings. One change set,
 * m_setting, is the shared state: six parts, each with an enable bit, a target id and field flags
 * that tell which of its values count. Read fills the set from XML and Write stores it through the
 * small reader and writer helpers, where "en" attributes carry the flags. Execute hands the
 * enabled parts to the camera through ApplyChangeSet; Cancel takes the same path with values
 * fetched from the camera. The RTSP password stays protected in the set and is turned into clear
 * text just in the copy that ApplyChangeSet gives to the camera.
 */
#include "deviceprops/CameraActionVideoProcessor.h"

#include <functional>
#include <new>

#include "comms/User.h"
#include "core/Format.h"
#include "core/Log.h"
#include "core/StringConvert.h"
#include "deviceprops/DevicePropertiesVideoOutput.h"
#include "deviceprops/DevicePropertiesVideoStreaming.h"
#include "deviceprops/ValueXml.h"
#include "video/VideoResolution.h"
#include "xml/TokenTables.h"

namespace {

// Every side that protects or reads the RTSP password of this action derives
// the key from this label and the device GUID, the device included. It
// differs from the label of the configured network sources.
constexpr char kPasswordLabel[] = "SetVideoProcessorRtsp";
// The sizeof counts the terminating zero, hence the minus one: 22 bytes give 21 characters. The
// label is part of the key, so any change to it makes passwords that are already stored
// unreadable; this check notices a changed length, but not a changed letter.
static_assert(sizeof kPasswordLabel - 1 == 21);

// Element ids of the action's name table.
enum ActionElement : int32_t {
    // Id 0 is the action's own element and 1 to 6 are its parts. Read switches on these ids and
    // Write passes them to the token, so they have to agree with the name table of
    // NLX_TokenCameraActionSetVideoProcessorParams.
    kSetVpp = 0,
    kMediaProfile = 1,
    kVideoSource = 2,
    kVideoEncoder = 3,
    kVideoStream = 4,
    kVideoDisplay = 5,
    kMetadataStream = 6,
};

// Every part has an id table of its own that starts again at 1, so a number means nothing without
// its token type: 2 is the encoder id in a profile, but the codec in a source. A read or write
// helper must therefore get the child token of its own part.
enum ProfileElement : int32_t { kPrVideoSourceId = 1, kPrVideoEncoderId, kPrPtzId, kPrMetadataId };

// The numbers are ids and not the order in the file: WriteSourceChildren writes kSrAutoDetectCodec
// (10) right after kSrCodec (2). Ids 14 to 17 must stay consecutive, because ReadSourceChild gets
// the cell number by subtracting the first of them.
enum SourceElement : int32_t {
    kSrNetworkSourceType = 1,
    kSrCodec = 2,
    kSrRtpAddress = 3,
    kSrRtpPayloadType = 4,
    kSrRtpClockRate = 5,
    kSrRtspUrl = 6,
    kSrUserName = 7,
    kSrPassword = 8,
    kSrStreamOverTcp = 9,
    kSrAutoDetectCodec = 10,
    kSrResolution = 11,
    kSrAspectRatio = 12,
    kSrAspectRatioMode = 13,
    kSrQuadLegacyFirst = 14,  // "quadsourceidul" .. "quadsourceidlr": cells 0 to 3
    kSrQuadLegacyLast = 17,
    kSrQuadSourceId = 18,
};

// The ids after the first follow from their position, so an enumerator inserted in the middle
// would shift all later ones away from the token's name table.
enum EncoderElement : int32_t {
    kEnCodec = 1,
    kEnProfile,
    kEnResolution,
    kEnFrameRate,
    kEnBitRate,
    kEnBitRateMode,
    kEnIdrRate,
    kEnQuality,
    kEnSliceMode,
};

enum DisplayElement : int32_t { kDiSourceId = 1, kDiResolution, kDiFrameRate };
enum StreamElement : int32_t { kStTransmitMode = 1, kStDestination, kStContainer };
enum MetadataElement : int32_t { kMdTransmitMode = 1, kMdDestination };

// The codecs; 0 (detected from the stream) has an empty text, so that a
// default part reads back as it was written.
constexpr NLX_TokenEntry kCodecNames[] = {
    {L"MPEG4", 1, nullptr}, {L"H264", 2, nullptr}, {L"MJPEG", 3, nullptr}, {L"H265", 4, nullptr},
    {L"MPEG2", 5, nullptr}, {L"", 0, nullptr},     {nullptr, -1, nullptr},
};

constexpr uint32_t kQuadCellsAll = (1u << NLX_VPP_QUAD_CELLS) - 1;

// Clears the bit as well as setting it, so that an element read with "en" off also switches off a
// flag that was set before.
void SetBit(uint32_t& flags, uint32_t bit, bool on) {
    if (on)
        flags |= bit;
    else
        flags &= ~bit;
}

std::wstring Quoted(const std::wstring& text) {
    return L"\"" + text + L"\"";
}

// The array is taken by reference, so its length N comes from the type and cannot get out of step
// with the table. The sign is tested before the cast to size_t. With the two rate modes, index 1
// gives "VBR", while 2 and -1 both give "<unknown>".
template <size_t N>
const wchar_t* TextAt(const wchar_t* const (&texts)[N], int32_t index) {
    return index >= 0 && static_cast<size_t>(index) < N ? texts[index] : L"<unknown>";
}

// The size of a resolution code for a description; 0 x 0 without one.
void ResolutionSize(int32_t code, int32_t& width, int32_t& height) {
    // A code without a row in the resolution table is no error here; the description then shows
    // "0x0".
    const NLX_VideoResolutionRow* row = NLX_VideoResolution::FindById(code);
    width = row ? row->width : 0;
    height = row ? row->height : 0;
}

// ---- password protection

NLX_Status ProtectText(const std::wstring& clear, const NLX_Guid& guid, std::wstring& stored) {
    return NLX_TRACED(NLX_ProtectText(clear, NLX_CredentialsContext{kPasswordLabel, guid}, stored));
}

// Works only with the GUID that was used in ProtectText, since label and GUID together form the
// credentials context. A password copied to a device with another GUID has to be protected again
// from its clear text.
NLX_Status UnprotectText(const std::wstring& stored, const NLX_Guid& guid, std::wstring& clear) {
    return NLX_TRACED(
        NLX_UnprotectText(stored, NLX_CredentialsContext{kPasswordLabel, guid}, clear));
}

// ---- names of the video objects

enum class NameKind { kProfile, kSource, kEncoder, kDisplay, kPtz, kMetadata };

// An id that is not empty serves as its own name; the placeholders are for empty ids only.
// Metadata leaves the switch and returns at the end, so every path out of the function has a text.
std::wstring NoGroupName(NameKind kind, const std::wstring& id) {
    if (!id.empty())
        return id;
    switch (kind) {
        case NameKind::kProfile:
            return L"<No Media Profile Id>";
        case NameKind::kSource:
            return L"<No Video Source Id>";
        case NameKind::kEncoder:
            return L"<No Video Encoder Id>";
        case NameKind::kDisplay:
            return L"<No Video Display Id>";
        case NameKind::kPtz:
            return L"<No PTZ Config Id>";
        case NameKind::kMetadata:
            break;
    }
    return L"<No Metadata Config Id>";
}

// Describe may be called without a camera, and then the raw ids stand in for the names. With a
// camera, its own lookup decides, and the base class versions further down fall back to
// NoGroupName too.
std::wstring NameOf(const NLX_CameraActionTarget* camera, NameKind kind, const std::wstring& id) {
    if (camera == nullptr)
        return NoGroupName(kind, id);
    switch (kind) {
        case NameKind::kProfile:
            return camera->GetMediaProfileName(id);
        case NameKind::kSource:
            return camera->GetVideoSourceName(id);
        case NameKind::kEncoder:
            return camera->GetVideoEncoderName(id);
        case NameKind::kDisplay:
            return camera->GetVideoDisplayName(id);
        case NameKind::kPtz:
            return camera->GetPtzConfigName(id);
        case NameKind::kMetadata:
            break;
    }
    return camera->GetMetadataConfigName(id);
}

// ---- writing

// Writes the children of one part, each with its "en" attribute from the
// part's field flags; the first failure stops the rest.
class ChildWriter {
  public:
    // Keeps a reference to the token, which must outlive this object and must already have its XML
    // writer; WritePart sees to both. The flags are a copy, taken once for the whole part.
    ChildWriter(NLX_Token& token, uint32_t flags) : m_token(token), m_flags(flags) {}

    // Like the other typed methods, it loads the element into the token first and then lets
    // PutFlag write it. After an earlier failure the token is still loaded, but Put writes
    // nothing, so the callers can list their children without checking a status between them.
    void Text(int32_t id, const std::wstring& text, uint32_t bit) {
        PutFlag(m_token.SetElementString(id, text), bit);
    }
    void Enum(int32_t id, int32_t value, const NLX_TokenEntry* names, uint32_t bit) {
        PutFlag(m_token.SetElementEnum(id, value, names), bit);
    }
    void UInt(int32_t id, uint32_t value, uint32_t bit) {
        PutFlag(m_token.SetElementUInt(id, value, NLX_TOKEN_UINT_DECIMAL), bit);
    }
    void Bool(int32_t id, bool value, uint32_t bit) {
        PutFlag(m_token.SetElementBool(id, value), bit);
    }
    void Pair(int32_t id, int32_t first, int32_t second, uint32_t bit) {
        PutFlag(m_token.SetElementPoint(id, NLX_Point{first, second}), bit);
    }
    // An element whose "en" is given rather than taken from a flag.
    void Put(NLX_Token& token, bool enabled, const wchar_t* attribute = nullptr,
             uint32_t value = 0) {
        // Keeps the first failure: once m_status is set, no later call can overwrite it with a
        // success.
        if (m_status != NLX_STATUS_OK)
            return;
        // The SetElement calls return the token and not a status, so a value that could not be set
        // is noticed here, before anything of the element is written.
        m_status = token.Status();
        if (m_status == NLX_STATUS_OK && attribute != nullptr)
            m_status = token.AddAttributeUInt(attribute, nullptr, value, NLX_TOKEN_UINT_DECIMAL);
        // Attributes must be added before WriteElement puts the element out. The optional
        // attribute comes first, so a quad cell carries its "index" ahead of "en".
        if (m_status == NLX_STATUS_OK)
            m_status = token.AddAttributeBool(L"en", nullptr, enabled);
        if (m_status == NLX_STATUS_OK)
            m_status = token.WriteElement();
    }
    NLX_Status Status() const { return m_status; }

  private:
    // A field whose flag is off is still written, with its value and "en" false. The value thus
    // survives saving and loading although the action does not apply it.
    void PutFlag(NLX_Token& token, uint32_t bit) { Put(token, (m_flags & bit) != 0); }

    NLX_Token& m_token;
    uint32_t m_flags;
    NLX_Status m_status = NLX_STATUS_OK;
};

// The part element with "en" and "target", its children, its end tag.
NLX_Status WritePart(NLX_XmlWriter& writer, int32_t element, bool enabled,
                     const std::wstring& target, NLX_Token& partToken, uint32_t fieldFlags,
                     const std::function<void(ChildWriter&)>& children) {
    // Two tokens share one writer, because the part element and its children come from different
    // name tables: this one writes the part's start and end tags, partToken writes what lies
    // between them.
    NLX_TokenCameraActionSetVideoProcessorParams token;
    token.SetWriter(&writer);
    partToken.SetWriter(&writer);
    NLX_Status status = token.SetElement(element).Status();
    if (status == NLX_STATUS_OK)
        status = token.AddAttributeBool(L"en", nullptr, enabled);
    if (status == NLX_STATUS_OK)
        status = token.AddAttribute(L"target", nullptr, target);
    if (status == NLX_STATUS_OK)
        status = token.WriteStartElement();
    if (status == NLX_STATUS_OK) {
        // The callback runs at once, inside this call, so the lambdas in Write may capture their
        // locals by reference. The end tag below is written only when all children went out.
        ChildWriter child(partToken, fieldFlags);
        children(child);
        status = child.Status();
    }
    if (status == NLX_STATUS_OK)
        status = token.WriteEndElement();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

void WriteProfileChildren(ChildWriter& w, const NLX_VideoProcessorProfilePart& p) {
    w.Text(kPrVideoSourceId, p.videoSourceId, NLX_VPP_PROFILE_SOURCE_ID);
    w.Text(kPrVideoEncoderId, p.videoEncoderId, NLX_VPP_PROFILE_ENCODER_ID);
    w.Text(kPrPtzId, p.ptzId, NLX_VPP_PROFILE_PTZ_ID);
    w.Text(kPrMetadataId, p.metadataId, NLX_VPP_PROFILE_METADATA_ID);
}

// Gets the token besides the writer helper because the quad cells need an extra "index" attribute,
// which the typed methods cannot add. It must be the same token object that the ChildWriter uses,
// since that one has been given the XML writer.
void WriteSourceChildren(ChildWriter& w, NLX_Token& token, const NLX_VideoProcessorSourcePart& p) {
    w.Enum(kSrNetworkSourceType, p.networkSourceType, NLX_NetworkSourceTypeNames,
           NLX_VPP_SOURCE_NETWORK_TYPE);
    w.Enum(kSrCodec, p.codec, kCodecNames, NLX_VPP_SOURCE_CODEC);
    w.Bool(kSrAutoDetectCodec, p.autoDetectCodec, NLX_VPP_SOURCE_AUTO_DETECT_CODEC);
    w.Text(kSrRtpAddress, p.rtpAddress, NLX_VPP_SOURCE_RTP_ADDRESS);
    w.UInt(kSrRtpPayloadType, p.rtpPayloadType, NLX_VPP_SOURCE_RTP_PAYLOAD_TYPE);
    w.UInt(kSrRtpClockRate, p.rtpClockRate, NLX_VPP_SOURCE_RTP_CLOCK_RATE);
    w.Text(kSrRtspUrl, p.rtspUrl, NLX_VPP_SOURCE_RTSP_URL);
    w.Text(kSrUserName, p.userName, NLX_VPP_SOURCE_USER_NAME);
    // Goes out in the protected form in which it is held; nothing is decoded for the file.
    w.Text(kSrPassword, p.password, NLX_VPP_SOURCE_PASSWORD);
    w.Bool(kSrStreamOverTcp, p.streamOverTcp, NLX_VPP_SOURCE_STREAM_OVER_TCP);
    w.Enum(kSrResolution, p.resolution, NLX_VideoResolutionNames, NLX_VPP_SOURCE_RESOLUTION);
    w.Pair(kSrAspectRatio, p.aspectRatio.width, p.aspectRatio.height, NLX_VPP_SOURCE_ASPECT_RATIO);
    w.Enum(kSrAspectRatioMode, p.aspectRatioMode, NLX_QuadSourceAspectModeNames,
           NLX_VPP_SOURCE_ASPECT_RATIO_MODE);
    // All cells are written, whether they are used or not. A cell is enabled only if the field
    // flag and its own mask bit are both set: with the flag on and a mask of binary 0101, cells 0
    // and 2 get "en" true, cells 1 and 3 false. With the flag off, the mask does not matter.
    const bool cellsOn = p.Has(NLX_VPP_SOURCE_QUAD_CELL_IDS);
    for (uint32_t cell = 0; cell < NLX_VPP_QUAD_CELLS; ++cell) {
        const bool on = cellsOn && (p.quadCellMask & (1u << cell)) != 0;
        w.Put(token.SetElementString(kSrQuadSourceId, p.quadCellSourceIds[cell]), on, L"index",
              cell);
    }
}

void WriteEncoderChildren(ChildWriter& w, const NLX_VideoProcessorEncoderPart& p) {
    w.Enum(kEnCodec, p.codec, kCodecNames, NLX_VPP_ENCODER_CODEC);
    w.Enum(kEnProfile, p.codecProfile, NLX_VideoCodecProfileNames, NLX_VPP_ENCODER_PROFILE);
    w.Enum(kEnResolution, p.resolution, NLX_VideoResolutionNames, NLX_VPP_ENCODER_RESOLUTION);
    // The rate is stored as the exact pair of numerator and denominator, so a rate such as
    // 30000/1001 is not rounded on its way through the file.
    w.Pair(kEnFrameRate, p.frameRate.GetNumerator(), p.frameRate.GetDenominator(),
           NLX_VPP_ENCODER_FRAME_RATE);
    w.UInt(kEnBitRate, p.bitRate, NLX_VPP_ENCODER_BIT_RATE);
    w.Enum(kEnBitRateMode, p.bitRateMode, NLX_VideoBitRateModeNames, NLX_VPP_ENCODER_BIT_RATE_MODE);
    w.UInt(kEnIdrRate, p.idrRate, NLX_VPP_ENCODER_IDR_RATE);
    w.UInt(kEnQuality, p.quality, NLX_VPP_ENCODER_QUALITY);
    w.Enum(kEnSliceMode, p.sliceMode, NLX_VideoSliceModeNames, NLX_VPP_ENCODER_SLICE_MODE);
}

void WriteStreamChildren(ChildWriter& w, const NLX_VideoProcessorStreamPart& p) {
    w.Enum(kStTransmitMode, p.transmitMode, NLX_VideoTransmitModeNames,
           NLX_VPP_STREAM_TRANSMIT_MODE);
    w.Text(kStDestination, p.destination, NLX_VPP_STREAM_DESTINATION);
    w.Enum(kStContainer, p.container, NLX_VideoContainerNames, NLX_VPP_STREAM_CONTAINER);
}

void WriteDisplayChildren(ChildWriter& w, const NLX_VideoProcessorDisplayPart& p) {
    w.Text(kDiSourceId, p.sourceId, NLX_VPP_DISPLAY_SOURCE_ID);
    w.Enum(kDiResolution, p.resolution, NLX_VideoResolutionNames, NLX_VPP_DISPLAY_RESOLUTION);
    w.Pair(kDiFrameRate, p.frameRate.GetNumerator(), p.frameRate.GetDenominator(),
           NLX_VPP_DISPLAY_FRAME_RATE);
}

void WriteMetadataChildren(ChildWriter& w, const NLX_VideoProcessorMetadataPart& p) {
    w.Enum(kMdTransmitMode, p.transmitMode, NLX_VideoTransmitModeNames,
           NLX_VPP_METADATA_TRANSMIT_MODE);
    w.Text(kMdDestination, p.destination, NLX_VPP_METADATA_DESTINATION);
}

// ---- reading

// Stores a child's text through its kind and its "en" into the field flag.
class ChildReader {
  public:
    // Lives for one child element. The flags are a reference to the part's fieldFlags, so each
    // typed method changes the part directly.
    ChildReader(NLX_Token& child, uint32_t& flags) : m_child(child), m_flags(flags) {}

    void Text(std::wstring& field, uint32_t bit) {
        // The value is taken over even when "en" is off; the flag alone decides later whether it
        // is applied. This is the counterpart of ChildWriter, which writes disabled fields too.
        field = m_child.Text();
        Flag(bit);
    }
    void Enum(int32_t& field, const NLX_TokenEntry* names, uint32_t bit) {
        field = m_child.GetTextEnum(names);
        Flag(bit);
    }
    void Bool(bool& field, uint32_t bit) {
        field = m_child.IsTextTrue();
        Flag(bit);
    }
    NLX_Status UInt(uint32_t& field, uint32_t bit) {
        // A number that cannot be parsed is returned as a failure and leaves the flag as it was.
        // Text, Enum and Bool report nothing, which is why the handlers collect a status from
        // UInt, Pair and FrameRate only.
        NLX_Status status = m_child.GetTextUInt(field);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        Flag(bit);
        return NLX_STATUS_OK;
    }
    NLX_Status Pair(NLX_Point& pair, uint32_t bit) {
        NLX_Status status = m_child.GetTextPoint(pair);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
        Flag(bit);
        return NLX_STATUS_OK;
    }
    NLX_Status FrameRate(NLX_FrameRate& rate, uint32_t bit) {
        NLX_Point pair;
        NLX_Status status = Pair(pair, bit);
        if (status != NLX_STATUS_OK)
            return status;
        // a pair the frame rate refuses leaves the rate as it was
        rate.Set(pair.x, pair.y);
        return NLX_STATUS_OK;
    }
    bool Enabled() const { return m_child.GetAttributeBool(L"en", nullptr); }

  private:
    void Flag(uint32_t bit) { SetBit(m_flags, bit, Enabled()); }

    NLX_Token& m_child;
    uint32_t& m_flags;
};

using ChildHandler = std::function<NLX_Status(NLX_Token& child)>;

// The part token is on the part element: its "en" and "target", then its
// children up to the part's end tag. A handler returns 602 for a child
// outside its table.
NLX_Status ReadPart(NLX_XmlReader& reader, NLX_Token& part, uint32_t partBit,
                    NLX_VideoProcessorChangeSetParams& changes, std::wstring& target,
                    NLX_Token& childToken, const ChildHandler& handler) {
    // The attributes are taken while the token still stands on the part's start tag, before its
    // children are read. Target and flag are stored for a disabled part as well, so it can be
    // written back unchanged.
    SetBit(changes.partFlags, partBit, part.GetAttributeBool(L"en", nullptr));
    target = part.GetAttribute(L"target");
    // A copy of the name, so that it still holds for the comparison after the reader has moved on.
    const std::wstring partName = part.Element().Name();
    NLX_ReadChildrenRules rules;
    // The end is recognised by name and not by id, because ids from different tables overlap: 2 is
    // kVideoSource among the parts and kSrCodec among the source's children.
    rules.isEnd = [&](const NLX_Token& t) { return t.Element().Name() == partName; };
    return NLX_ReadValueChildren(
        reader, part, childToken,
        [&](NLX_Token& child) {
            // The handler just takes the value and the attributes; the child's end tag is consumed
            // here. A handler must not read it itself, and one that wants to skip an element
            // simply returns success, so that the end tag is still passed over.
            NLX_Status status = handler(child);
            if (status == NLX_STATUS_OK)
                status = child.ReadEndElement(reader);
            return NLX_TRACED(status);
        },
        rules);
}

// Dispatches on the id, so the children may come in any order. If one occurs twice, the later one
// wins, with both its value and its flag.
NLX_Status ReadProfileChild(NLX_Token& child, NLX_VideoProcessorProfilePart& p) {
    ChildReader r(child, p.fieldFlags);
    switch (child.Id()) {
        case kPrVideoSourceId:
            r.Text(p.videoSourceId, NLX_VPP_PROFILE_SOURCE_ID);
            break;
        case kPrVideoEncoderId:
            r.Text(p.videoEncoderId, NLX_VPP_PROFILE_ENCODER_ID);
            break;
        case kPrPtzId:
            r.Text(p.ptzId, NLX_VPP_PROFILE_PTZ_ID);
            break;
        case kPrMetadataId:
            r.Text(p.metadataId, NLX_VPP_PROFILE_METADATA_ID);
            break;
        default:
            // An id outside the table is reported as a format error instead of being dropped
            // silently, so a new field needs its case here as well as its line in the matching
            // write function.
            return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    }
    return NLX_STATUS_OK;
}

// A cell element: a set mask bit also enables the cell ids; a cleared one
// leaves that flag as another cell left it.
void ReadQuadCell(NLX_Token& child, NLX_VideoProcessorSourcePart& p, uint32_t cell) {
    // The caller must make sure that cell is below NLX_VPP_QUAD_CELLS, since it is used both as an
    // array index and as a shift. For cell 2 with "en" on, the mask gains binary 0100 and the
    // part's cell flag is set.
    p.quadCellSourceIds[cell] = child.Text();
    const bool on = child.GetAttributeBool(L"en", nullptr);
    SetBit(p.quadCellMask, 1u << cell, on);
    if (on)
        p.fieldFlags |= NLX_VPP_SOURCE_QUAD_CELL_IDS;
}

NLX_Status ReadSourceChild(NLX_Token& child, NLX_VideoProcessorSourcePart& p) {
    ChildReader r(child, p.fieldFlags);
    const int32_t id = child.Id();
    // The older elements have the cell in their name instead of an "index" attribute: id 16 minus
    // 14 is cell 2. They end up in the same fields as kSrQuadSourceId, and Write uses only the
    // newer element, so a file with the old names changes to the new form when it is saved.
    if (id >= kSrQuadLegacyFirst && id <= kSrQuadLegacyLast) {
        ReadQuadCell(child, p, static_cast<uint32_t>(id - kSrQuadLegacyFirst));
        return NLX_STATUS_OK;
    }
    NLX_Point pair;
    NLX_Status status = NLX_STATUS_OK;
    switch (id) {
        case kSrNetworkSourceType:
            r.Enum(p.networkSourceType, NLX_NetworkSourceTypeNames, NLX_VPP_SOURCE_NETWORK_TYPE);
            break;
        case kSrCodec:
            r.Enum(p.codec, kCodecNames, NLX_VPP_SOURCE_CODEC);
            break;
        case kSrAutoDetectCodec:
            r.Bool(p.autoDetectCodec, NLX_VPP_SOURCE_AUTO_DETECT_CODEC);
            break;
        case kSrRtpAddress:
            r.Text(p.rtpAddress, NLX_VPP_SOURCE_RTP_ADDRESS);
            break;
        case kSrRtpPayloadType:
            status = r.UInt(p.rtpPayloadType, NLX_VPP_SOURCE_RTP_PAYLOAD_TYPE);
            break;
        case kSrRtpClockRate:
            status = r.UInt(p.rtpClockRate, NLX_VPP_SOURCE_RTP_CLOCK_RATE);
            break;
        case kSrRtspUrl:
            r.Text(p.rtspUrl, NLX_VPP_SOURCE_RTSP_URL);
            break;
        case kSrUserName:
            r.Text(p.userName, NLX_VPP_SOURCE_USER_NAME);
            break;
        case kSrPassword:
            // Wiped first, because an assignment that needs a larger buffer would release the old
            // one with its characters still in it. The text read next stays in its protected form.
            NLX_SecureClearString(p.password);
            r.Text(p.password, NLX_VPP_SOURCE_PASSWORD);
            break;
        case kSrStreamOverTcp:
            r.Bool(p.streamOverTcp, NLX_VPP_SOURCE_STREAM_OVER_TCP);
            break;
        case kSrResolution:
            r.Enum(p.resolution, NLX_VideoResolutionNames, NLX_VPP_SOURCE_RESOLUTION);
            break;
        case kSrAspectRatio:
            status = r.Pair(pair, NLX_VPP_SOURCE_ASPECT_RATIO);
            // Taken over only after a successful parse, so a malformed pair does not replace the
            // ratio with the zero or partial values of the local.
            if (status == NLX_STATUS_OK)
                p.aspectRatio = {pair.x, pair.y};
            break;
        case kSrAspectRatioMode:
            r.Enum(p.aspectRatioMode, NLX_QuadSourceAspectModeNames,
                   NLX_VPP_SOURCE_ASPECT_RATIO_MODE);
            break;
        case kSrQuadSourceId: {
            // an index that cannot be read or is past the last cell skips the element
            bool present = false;
            const std::wstring text = child.GetAttribute(L"index", &present);
            uint32_t cell = 0;
            bool scanned = false;
            // The attribute must exist, parse without an error, really contain a number and name
            // one of the cells. With four cells, index 3 is the last one accepted and 4 is
            // ignored. The status stays at success, so one odd cell does not make the whole action
            // unreadable.
            if (present && NLX_XmlParseUInt(text, cell, &scanned) == NLX_STATUS_OK && scanned &&
                cell < NLX_VPP_QUAD_CELLS)
                ReadQuadCell(child, p, cell);
            break;
        }
        default:
            return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    }
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status ReadEncoderChild(NLX_Token& child, NLX_VideoProcessorEncoderPart& p) {
    ChildReader r(child, p.fieldFlags);
    NLX_Status status = NLX_STATUS_OK;
    switch (child.Id()) {
        case kEnCodec:
            r.Enum(p.codec, kCodecNames, NLX_VPP_ENCODER_CODEC);
            break;
        case kEnProfile:
            r.Enum(p.codecProfile, NLX_VideoCodecProfileNames, NLX_VPP_ENCODER_PROFILE);
            break;
        case kEnResolution:
            r.Enum(p.resolution, NLX_VideoResolutionNames, NLX_VPP_ENCODER_RESOLUTION);
            break;
        case kEnFrameRate:
            // Fails only if the pair itself cannot be parsed. A pair that parses but is refused by
            // the frame rate counts as success and leaves the previous rate in place.
            status = r.FrameRate(p.frameRate, NLX_VPP_ENCODER_FRAME_RATE);
            break;
        case kEnBitRate:
            status = r.UInt(p.bitRate, NLX_VPP_ENCODER_BIT_RATE);
            break;
        case kEnBitRateMode:
            r.Enum(p.bitRateMode, NLX_VideoBitRateModeNames, NLX_VPP_ENCODER_BIT_RATE_MODE);
            break;
        case kEnIdrRate:
            status = r.UInt(p.idrRate, NLX_VPP_ENCODER_IDR_RATE);
            break;
        case kEnQuality:
            status = r.UInt(p.quality, NLX_VPP_ENCODER_QUALITY);
            break;
        case kEnSliceMode:
            r.Enum(p.sliceMode, NLX_VideoSliceModeNames, NLX_VPP_ENCODER_SLICE_MODE);
            break;
        default:
            return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    }
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status ReadStreamChild(NLX_Token& child, NLX_VideoProcessorStreamPart& p) {
    ChildReader r(child, p.fieldFlags);
    switch (child.Id()) {
        case kStTransmitMode:
            r.Enum(p.transmitMode, NLX_VideoTransmitModeNames, NLX_VPP_STREAM_TRANSMIT_MODE);
            break;
        case kStDestination:
            r.Text(p.destination, NLX_VPP_STREAM_DESTINATION);
            break;
        case kStContainer:
            r.Enum(p.container, NLX_VideoContainerNames, NLX_VPP_STREAM_CONTAINER);
            break;
        default:
            return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    }
    return NLX_STATUS_OK;
}

NLX_Status ReadDisplayChild(NLX_Token& child, NLX_VideoProcessorDisplayPart& p) {
    ChildReader r(child, p.fieldFlags);
    NLX_Status status = NLX_STATUS_OK;
    switch (child.Id()) {
        case kDiSourceId:
            r.Text(p.sourceId, NLX_VPP_DISPLAY_SOURCE_ID);
            break;
        case kDiResolution:
            r.Enum(p.resolution, NLX_VideoResolutionNames, NLX_VPP_DISPLAY_RESOLUTION);
            break;
        case kDiFrameRate:
            // Follows the same rule as the encoder's frame rate: a malformed pair fails the read,
            // a refused one does not.
            status = r.FrameRate(p.frameRate, NLX_VPP_DISPLAY_FRAME_RATE);
            break;
        default:
            return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    }
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_Status ReadMetadataChild(NLX_Token& child, NLX_VideoProcessorMetadataPart& p) {
    ChildReader r(child, p.fieldFlags);
    switch (child.Id()) {
        case kMdTransmitMode:
            r.Enum(p.transmitMode, NLX_VideoTransmitModeNames, NLX_VPP_METADATA_TRANSMIT_MODE);
            break;
        case kMdDestination:
            r.Text(p.destination, NLX_VPP_METADATA_DESTINATION);
            break;
        default:
            return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
    }
    return NLX_STATUS_OK;
}

// The network source keeps its password under its own label: turning the
// configured text into this action's form lets the owner receive it in clear.
void ReprotectConfiguredPassword(NLX_VideoProcessorSourcePart& part, const NLX_Guid& guid) {
    // On entry part.password is the stored text of the configured network source, on return it is
    // the same password under this action's label. A temporary network source object does the
    // decoding, since it knows its own form.
    NLX_DevicePropertiesVideoSourceNetwork configured;
    configured.SetPasswordText(part.password);
    // Emptied before the decoding is tried, so a password that cannot be read, or is empty, ends
    // as "no password" and not as a text that this action's label does not fit.
    NLX_SecureClearString(part.password);
    NLX_CredentialsContext context{std::string(), guid};
    std::wstring clear;
    if (configured.GetPassword(clear, context) == NLX_STATUS_OK && !clear.empty())
        ProtectText(clear, guid, part.password);
    // The clear text exists only in this local and is wiped on both paths, whether it was used or
    // not.
    NLX_SecureClearString(clear);
}

}  // namespace

// Gives code outside the unnamed namespace access to the conversion. Call it once for a freshly
// captured part: the text it leaves is under this action's label and no longer the form it expects
// as input.
void NLX_ProtectCapturedSourcePassword(NLX_VideoProcessorSourcePart& part, const NLX_Guid& guid) {
    ReprotectConfiguredPassword(part, guid);
}

NLX_Status NLX_ProtectSourcePartPassword(NLX_VideoProcessorSourcePart& part,
                                         const std::wstring& clear, const NLX_Guid& guid) {
    // The old password goes first, so it cannot survive a failed protection. An empty clear text
    // is not encrypted but stored as an empty string, which ApplyChangeSet treats as "no
    // password".
    NLX_SecureClearString(part.password);
    return clear.empty() ? NLX_STATUS_OK : ProtectText(clear, guid, part.password);
}

// ---- defaults of the camera's video operations

NLX_DevicePropertiesServers* NLX_CameraActionTarget::GetServers() const {
    // Default for a target without a servers group. Callers have to expect null here.
    return nullptr;
}

const NLX_VideoOverlayCamera* NLX_CameraActionTarget::GetVideoOverlayCamera() const {
    return nullptr;
}

NLX_Status NLX_CameraActionTarget::GetDeviceGuid(NLX_Guid& guid) const {
    // The GUID is reset so that the caller does not go on with an old value. With this default,
    // ApplyChangeSet passes on an empty password and Revert does not convert the configured one,
    // since both need the device GUID for the key.
    guid = NLX_Guid{};
    return NLX_STATUS_NOT_FOUND;
}

// A target that does not override the three apply methods ignores the action without an error;
// Execute still returns success, because these methods have no result to report.
void NLX_CameraActionTarget::ApplyVideoProfileChanges(const std::wstring&,
                                                      const NLX_VideoProcessorChangeSetParams&) {}

void NLX_CameraActionTarget::ApplyVideoSourceChanges(const std::wstring&,
                                                     const NLX_VideoProcessorChangeSetParams&) {}

// Serves four parts: ApplyChangeSet sends encoder, stream, display and metadata changes here, each
// with its own target id.
void NLX_CameraActionTarget::ApplyVideoOutputChanges(const std::wstring&,
                                                     const NLX_VideoProcessorChangeSetParams&) {}

// Leaves the set as it came. Revert passes in a copy of the action's own setting, so a field that
// the camera does not fill keeps the action's value.
void NLX_CameraActionTarget::FillVideoProcessorChangeSet(NLX_VideoProcessorChangeSetParams&) const {
}

// Like the other name lookups below, returns the id itself, or a placeholder for an empty id, so a
// description never has a blank name.
std::wstring NLX_CameraActionTarget::GetMediaProfileName(const std::wstring& id) const {
    return NoGroupName(NameKind::kProfile, id);
}

std::wstring NLX_CameraActionTarget::GetVideoSourceName(const std::wstring& id) const {
    return NoGroupName(NameKind::kSource, id);
}

std::wstring NLX_CameraActionTarget::GetVideoEncoderName(const std::wstring& id) const {
    return NoGroupName(NameKind::kEncoder, id);
}

std::wstring NLX_CameraActionTarget::GetVideoDisplayName(const std::wstring& id) const {
    return NoGroupName(NameKind::kDisplay, id);
}

std::wstring NLX_CameraActionTarget::GetPtzConfigName(const std::wstring& id) const {
    return NoGroupName(NameKind::kPtz, id);
}

std::wstring NLX_CameraActionTarget::GetMetadataConfigName(const std::wstring& id) const {
    return NoGroupName(NameKind::kMetadata, id);
}

// ---- the action

NLX_VideoProcessorChangeSetParams NLX_GetDefaultVideoProcessorParams() {
    // The same state from which Read starts.
    return NLX_VideoProcessorChangeSetParams{};
}

NLX_Status NLX_CameraActionSetVideoProcessorParams::Read(NLX_XmlReader& reader, NLX_Token& parent) {
    // Everything is reset first, so a part or field that is absent from the file has its default
    // and not a leftover of an earlier Read. If the read fails midway, the parts taken in until
    // then stay in m_setting.
    m_setting = NLX_VideoProcessorChangeSetParams{};
    NLX_VideoProcessorChangeSetParams& s = m_setting;
    NLX_TokenCameraActionSetVideoProcessorParams token;
    const NLX_Status status = NLX_ReadValueChildren(reader, parent, token, [&](NLX_Token& part) {
        NLX_Status read = NLX_STATUS_OK;
        switch (part.Id()) {
            case kMediaProfile: {
                // The child token is made per case because its type brings the name table of this
                // part's children. ReadPart gets the enable bit, the place for the target id and a
                // handler that binds the part's own structure.
                NLX_TokenCameraActionSetVideoProcessorParamsProfile child;
                read = ReadPart(reader, part, NLX_VPP_PART_PROFILE, s, s.profileTargetId, child,
                                [&](NLX_Token& c) { return ReadProfileChild(c, s.profile); });
                break;
            }
            case kVideoSource: {
                NLX_TokenCameraActionSetVideoProcessorParamsSource child;
                read = ReadPart(reader, part, NLX_VPP_PART_SOURCE, s, s.sourceTargetId, child,
                                [&](NLX_Token& c) { return ReadSourceChild(c, s.source); });
                break;
            }
            case kVideoEncoder: {
                NLX_TokenCameraActionSetVideoProcessorParamsEncoder child;
                read = ReadPart(reader, part, NLX_VPP_PART_ENCODER, s, s.encoderTargetId, child,
                                [&](NLX_Token& c) { return ReadEncoderChild(c, s.encoder); });
                break;
            }
            case kVideoStream: {
                NLX_TokenCameraActionSetVideoProcessorParamsStream child;
                read = ReadPart(reader, part, NLX_VPP_PART_STREAM, s, s.streamTargetId, child,
                                [&](NLX_Token& c) { return ReadStreamChild(c, s.stream); });
                break;
            }
            case kVideoDisplay: {
                NLX_TokenCameraActionSetVideoProcessorParamsDisplay child;
                read = ReadPart(reader, part, NLX_VPP_PART_DISPLAY, s, s.displayTargetId, child,
                                [&](NLX_Token& c) { return ReadDisplayChild(c, s.display); });
                break;
            }
            case kMetadataStream: {
                NLX_TokenCameraActionSetVideoProcessorParamsMetadata child;
                read = ReadPart(reader, part, NLX_VPP_PART_METADATA, s, s.metadataTargetId, child,
                                [&](NLX_Token& c) { return ReadMetadataChild(c, s.metadata); });
                break;
            }
            default:
                return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        }
        return read == NLX_STATUS_OK ? read : NLX_FAIL(read);
    });
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

// All six parts are written in a fixed order, the disabled ones with "en" false, so that their
// values are kept. The first failure skips everything after it, the closing tag included.
NLX_Status NLX_CameraActionSetVideoProcessorParams::Write(NLX_XmlWriter& writer) const {
    const NLX_VideoProcessorChangeSetParams& s = m_setting;
    NLX_TokenCameraActionSetVideoProcessorParams token;
    token.SetWriter(&writer);
    NLX_Status status = token.SetElement(kSetVpp).WriteStartElement();
    if (status == NLX_STATUS_OK) {
        NLX_TokenCameraActionSetVideoProcessorParamsProfile child;
        status = WritePart(writer, kMediaProfile, s.HasPart(NLX_VPP_PART_PROFILE),
                           s.profileTargetId, child, s.profile.fieldFlags,
                           [&](ChildWriter& w) { WriteProfileChildren(w, s.profile); });
    }
    if (status == NLX_STATUS_OK) {
        // This token is used twice: WritePart gives it the XML writer and wraps it in the
        // ChildWriter, and the lambda hands the same object to WriteSourceChildren for the quad
        // cells.
        NLX_TokenCameraActionSetVideoProcessorParamsSource child;
        status = WritePart(writer, kVideoSource, s.HasPart(NLX_VPP_PART_SOURCE), s.sourceTargetId,
                           child, s.source.fieldFlags,
                           [&](ChildWriter& w) { WriteSourceChildren(w, child, s.source); });
    }
    if (status == NLX_STATUS_OK) {
        NLX_TokenCameraActionSetVideoProcessorParamsEncoder child;
        status = WritePart(writer, kVideoEncoder, s.HasPart(NLX_VPP_PART_ENCODER),
                           s.encoderTargetId, child, s.encoder.fieldFlags,
                           [&](ChildWriter& w) { WriteEncoderChildren(w, s.encoder); });
    }
    if (status == NLX_STATUS_OK) {
        NLX_TokenCameraActionSetVideoProcessorParamsStream child;
        status = WritePart(writer, kVideoStream, s.HasPart(NLX_VPP_PART_STREAM), s.streamTargetId,
                           child, s.stream.fieldFlags,
                           [&](ChildWriter& w) { WriteStreamChildren(w, s.stream); });
    }
    if (status == NLX_STATUS_OK) {
        NLX_TokenCameraActionSetVideoProcessorParamsDisplay child;
        status = WritePart(writer, kVideoDisplay, s.HasPart(NLX_VPP_PART_DISPLAY),
                           s.displayTargetId, child, s.display.fieldFlags,
                           [&](ChildWriter& w) { WriteDisplayChildren(w, s.display); });
    }
    if (status == NLX_STATUS_OK) {
        NLX_TokenCameraActionSetVideoProcessorParamsMetadata child;
        status = WritePart(writer, kMetadataStream, s.HasPart(NLX_VPP_PART_METADATA),
                           s.metadataTargetId, child, s.metadata.fieldFlags,
                           [&](ChildWriter& w) { WriteMetadataChildren(w, s.metadata); });
    }
    if (status == NLX_STATUS_OK)
        status = token.WriteEndElement();
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

NLX_CameraAction* NLX_CameraActionSetVideoProcessorParams::Clone() const {
    // Yields null if the object cannot be allocated, so callers have to test the result. The copy
    // belongs to the caller and holds the password in its protected form.
    return new (std::nothrow) NLX_CameraActionSetVideoProcessorParams(*this);
}

NLX_Status NLX_CameraActionSetVideoProcessorParams::EncodeRtspPassword(
    const std::wstring& clear, NLX_CredentialsContext& context) {
    // The label is forced here, so the caller only has to fill in the device GUID; whatever text
    // the context held before is replaced. The method stores the password but does not touch the
    // field flag: unless NLX_VPP_SOURCE_PASSWORD is set as well, the new password is not applied.
    context.text = kPasswordLabel;
    std::wstring stored;
    NLX_Status status = ProtectText(clear, context.guid, stored);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    // Reached only after the new text has been made in a local, so a failed protection leaves the
    // previous password intact.
    NLX_SecureClearString(m_setting.source.password);
    m_setting.source.password = std::move(stored);
    return NLX_STATUS_OK;
}

NLX_Status NLX_CameraActionSetVideoProcessorParams::DecodeRtspPassword(
    std::wstring& clear, NLX_CredentialsContext& context) const {
    // The caller's old content is wiped before its buffer is reused. The context must carry the
    // same GUID as in EncodeRtspPassword; the label is set here as it is there.
    NLX_SecureClearString(clear);
    context.text = kPasswordLabel;
    NLX_Status status = UnprotectText(m_setting.source.password, context.guid, clear);
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

// Makes one call for each enabled part and passes the whole set each time, with the target id of
// that part. Encoder, stream, display and metadata share one method, so two of these parts with
// the same target lead to two calls. Both Execute and Revert end here, and both must supply the
// password in this action's protected form.
void NLX_CameraActionSetVideoProcessorParams::ApplyChangeSet(
    const NLX_VideoProcessorChangeSetParams& changes, NLX_CameraActionTarget& camera) {
    if (changes.HasPart(NLX_VPP_PART_PROFILE))
        camera.ApplyVideoProfileChanges(changes.profileTargetId, changes);
    if (changes.HasPart(NLX_VPP_PART_SOURCE)) {
        // Works on a copy, because the set passed in is the action's own m_setting during Execute,
        // and the clear password must not get into it: Write would otherwise store it in the file.
        NLX_VideoProcessorChangeSetParams copy(changes);
        NLX_VideoProcessorSourcePart& source = copy.source;
        if (source.Has(NLX_VPP_SOURCE_PASSWORD)) {
            // the owner gets the clear password, or none when it cannot be
            // had; an empty text is no password
            NLX_Guid guid;
            std::wstring clear;
            // The GUID is asked for only if there is something to decode. If either step does not
            // succeed, the protected text is still removed below, so the camera never gets the
            // encoded string as if it were the password.
            if (!source.password.empty() && camera.GetDeviceGuid(guid) == NLX_STATUS_OK)
                UnprotectText(source.password, guid, clear);
            NLX_SecureClearString(source.password);
            source.password = std::move(clear);
        }
        camera.ApplyVideoSourceChanges(copy.sourceTargetId, copy);
    }
    if (changes.HasPart(NLX_VPP_PART_ENCODER))
        camera.ApplyVideoOutputChanges(changes.encoderTargetId, changes);
    if (changes.HasPart(NLX_VPP_PART_STREAM))
        camera.ApplyVideoOutputChanges(changes.streamTargetId, changes);
    if (changes.HasPart(NLX_VPP_PART_DISPLAY))
        camera.ApplyVideoOutputChanges(changes.displayTargetId, changes);
    if (changes.HasPart(NLX_VPP_PART_METADATA))
        camera.ApplyVideoOutputChanges(changes.metadataTargetId, changes);
}

// Builds a second change set with the camera's values but the action's selection of fields, and
// applies it like the first. Nothing is remembered from Execute, so this also works on an action
// object that was never executed itself, such as a clone.
void NLX_CameraActionSetVideoProcessorParams::Revert(NLX_CameraActionTarget& camera) const {
    const NLX_VideoProcessorChangeSetParams& own = m_setting;
    NLX_VideoProcessorChangeSetParams changes;
    // Starting from a copy brings along the target ids, through which ApplyChangeSet later
    // addresses the objects.
    changes = own;
    camera.FillVideoProcessorChangeSet(changes);

    // The fill may have changed the flags to what it supplied, so the action's own are put back.
    // If the action changes just the encoder's bit rate, only that flag is on again here, and the
    // camera's resolution and frame rate in the set are not applied. A field flag missed in this
    // list would make a cancel touch more, or less, than the action did.
    changes.partFlags = own.partFlags;
    changes.profile.fieldFlags = own.profile.fieldFlags;
    changes.source.fieldFlags = own.source.fieldFlags;
    changes.encoder.fieldFlags = own.encoder.fieldFlags;
    changes.display.fieldFlags = own.display.fieldFlags;
    changes.stream.fieldFlags = own.stream.fieldFlags;
    changes.metadata.fieldFlags = own.metadata.fieldFlags;
    // the cell masks pick fields as the flags do: only the cells this
    // action changes go back
    changes.source.quadCellMask = own.source.quadCellMask;
    changes.source.quadOverlayMask = own.source.quadOverlayMask;

    NLX_VideoProcessorSourcePart& source = changes.source;
    NLX_Guid guid;
    // A password that differs from the action's own was filled in by the camera and is in the
    // network source's form, so it must be converted before ApplyChangeSet decodes it with this
    // action's label. An equal one was not replaced and has the right form already; converting it
    // would lose it.
    if (changes.HasPart(NLX_VPP_PART_SOURCE) && source.Has(NLX_VPP_SOURCE_PASSWORD) &&
        source.password != own.source.password && camera.GetDeviceGuid(guid) == NLX_STATUS_OK)
        ReprotectConfiguredPassword(source, guid);
    ApplyChangeSet(changes, camera);
}

NLX_Status NLX_CameraActionSetVideoProcessorParams::Execute(
    NLX_CameraActionParameters& parameters) {
    if (parameters.camera == nullptr)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    // Success means that the changes were handed over. The apply methods return nothing, so a
    // change that the camera could not carry out does not show in the status.
    ApplyChangeSet(m_setting, *parameters.camera);
    return NLX_STATUS_OK;
}

NLX_Status NLX_CameraActionSetVideoProcessorParams::Cancel(NLX_CameraActionParameters& parameters) {
    if (parameters.camera == nullptr)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    // Goes back to the values the camera supplies through FillVideoProcessorChangeSet, not to a
    // snapshot taken by Execute.
    Revert(*parameters.camera);
    return NLX_STATUS_OK;
}

// ---- descriptions

void NLX_CameraActionSetVideoProcessorParams::Describe(std::wstring& text,
                                                       const NLX_CameraActionTarget* camera) const {
    const NLX_VideoProcessorChangeSetParams& s = m_setting;
    // Appends to the text, so anything the caller has put there stays in front. A set with only a
    // profile source enabled reads: Set video processor parameters; [profile "A"; video source =
    // "B"].
    text += L"Set video processor parameters";
    if (s.partFlags == 0)
        text += L"; <no change>";
    using Describer = void (NLX_CameraActionSetVideoProcessorParams::*)(
        std::wstring&, const NLX_CameraActionTarget*) const;
    // The order of the rows is the order in the description and matches the order in which
    // ApplyChangeSet works. A new part needs a row here and also its place in Read, Write,
    // ApplyChangeSet and Revert.
    static constexpr struct {
        uint32_t bit;
        Describer describe;
    } kParts[] = {
        {NLX_VPP_PART_PROFILE, &NLX_CameraActionSetVideoProcessorParams::DescribeProfile},
        {NLX_VPP_PART_SOURCE, &NLX_CameraActionSetVideoProcessorParams::DescribeSource},
        {NLX_VPP_PART_ENCODER, &NLX_CameraActionSetVideoProcessorParams::DescribeEncoder},
        {NLX_VPP_PART_STREAM, &NLX_CameraActionSetVideoProcessorParams::DescribeStream},
        {NLX_VPP_PART_DISPLAY, &NLX_CameraActionSetVideoProcessorParams::DescribeDisplay},
        {NLX_VPP_PART_METADATA, &NLX_CameraActionSetVideoProcessorParams::DescribeMetadata},
    };
    for (const auto& part : kParts) {
        if (!s.HasPart(part.bit))
            continue;
        text += L"; ";
        (this->*part.describe)(text, camera);
    }
}

namespace {

// "[label "target"" and "; <no change>" for a part without fields.
void OpenPart(std::wstring& text, const wchar_t* label, const std::wstring& target,
              const NLX_VideoProcessorPart& part) {
    // Opens the bracket but does not close it; each caller appends its fields and then "]". An
    // enabled part without any field flag thus becomes: [display "X"; <no change>].
    text += label;
    text += Quoted(target);
    if (part.fieldFlags == 0)
        text += L"; <no change>";
}

// Indexed by the stored transmit mode, so the order is fixed: 0 is unicast, 1 is multicast.
// Streams and metadata share it.
const wchar_t* const kTransmitTexts[] = {L"Unicast", L"Multicast"};

}  // namespace

void NLX_CameraActionSetVideoProcessorParams::DescribeProfile(
    std::wstring& text, const NLX_CameraActionTarget* camera) const {
    const NLX_VideoProcessorProfilePart& p = m_setting.profile;
    // Target and referenced objects are looked up by kind, because an id is only meaningful within
    // its own list: the profile's name comes from the profiles, the names below from sources,
    // encoders, PTZ and metadata configurations.
    OpenPart(text, L"[profile ", NameOf(camera, NameKind::kProfile, m_setting.profileTargetId), p);
    if (p.Has(NLX_VPP_PROFILE_SOURCE_ID))
        text += L"; video source = " + Quoted(NameOf(camera, NameKind::kSource, p.videoSourceId));
    if (p.Has(NLX_VPP_PROFILE_ENCODER_ID))
        text +=
            L"; video encoder = " + Quoted(NameOf(camera, NameKind::kEncoder, p.videoEncoderId));
    if (p.Has(NLX_VPP_PROFILE_PTZ_ID))
        text += L"; PTZ = " + Quoted(NameOf(camera, NameKind::kPtz, p.ptzId));
    if (p.Has(NLX_VPP_PROFILE_METADATA_ID))
        text += L"; metadata = " + Quoted(NameOf(camera, NameKind::kMetadata, p.metadataId));
    text += L"]";
}

void NLX_CameraActionSetVideoProcessorParams::DescribeSource(
    std::wstring& text, const NLX_CameraActionTarget* camera) const {
    // These tables are indexed by the stored codes and must keep their order. For the codecs it is
    // the numbering of kCodecNames: code 4 is written as "H265" in the file and shown as "H.265"
    // here, and code 0 means detection from the stream.
    static const wchar_t* const kTypes[] = {L"RTP Video", L"RTSP Video", L"UDP Video"};
    static const wchar_t* const kCodecs[] = {L"<Auto Detect>", L"MPEG-4", L"H.264",
                                             L"MJPEG",         L"H.265",  L"MPEG-2"};
    static const wchar_t* const kAspectModes[] = {L"Fill Destination", L"Center in Destination"};
    const NLX_VideoProcessorSourcePart& p = m_setting.source;
    OpenPart(text, L"[source ", NameOf(camera, NameKind::kSource, m_setting.sourceTargetId), p);
    if (p.Has(NLX_VPP_SOURCE_NETWORK_TYPE)) {
        text += L"; source type ";
        text += TextAt(kTypes, p.networkSourceType);
    }
    if (p.Has(NLX_VPP_SOURCE_CODEC)) {
        text += L"; codec ";
        text += TextAt(kCodecs, p.codec);
    }
    if (p.Has(NLX_VPP_SOURCE_AUTO_DETECT_CODEC)) {
        // Joins the codec phrase when there is one, else starts its own. Code 2 with detection on
        // gives "; codec H.264 <Auto Detect>", and without a codec change it is "; codec <Auto
        // Detect>".
        if (!p.Has(NLX_VPP_SOURCE_CODEC))
            text += L"; codec";
        text += p.autoDetectCodec ? L" <Auto Detect>" : L" <No Auto Detect>";
    }
    if (p.Has(NLX_VPP_SOURCE_RTP_ADDRESS))
        text += L"; RTP address " + Quoted(p.rtpAddress);
    if (p.Has(NLX_VPP_SOURCE_RTP_PAYLOAD_TYPE))
        NLX_FormatAppend(text, L"; RTP payload type %u", p.rtpPayloadType);
    if (p.Has(NLX_VPP_SOURCE_RTP_CLOCK_RATE))
        NLX_FormatAppend(text, L"; RTP clock rate %u", p.rtpClockRate);
    if (p.Has(NLX_VPP_SOURCE_RTSP_URL))
        text += L"; RTSP URL " + Quoted(p.rtspUrl);
    // User name and password are only reported as changed, without their values, since a
    // description is meant to be displayed.
    if (p.Has(NLX_VPP_SOURCE_USER_NAME))
        text += L"; username <not shown>";
    if (p.Has(NLX_VPP_SOURCE_PASSWORD))
        text += L"; password <not shown>";
    if (p.Has(NLX_VPP_SOURCE_STREAM_OVER_TCP))
        text += L"; stream over TCP " + Quoted(p.streamOverTcp ? L"true" : L"false");
    if (p.Has(NLX_VPP_SOURCE_RESOLUTION)) {
        int32_t width = 0;
        int32_t height = 0;
        ResolutionSize(p.resolution, width, height);
        NLX_FormatAppend(text, L"; resolution %dx%d", width, height);
    }
    if (p.Has(NLX_VPP_SOURCE_ASPECT_RATIO))
        NLX_FormatAppend(text, L"; aspect ratio %u:%u", static_cast<uint32_t>(p.aspectRatio.width),
                         static_cast<uint32_t>(p.aspectRatio.height));
    if (p.Has(NLX_VPP_SOURCE_ASPECT_RATIO_MODE)) {
        text += L"; aspect ratio mode ";
        text += TextAt(kAspectModes, p.aspectRatioMode);
    }
    // Columns and rows have separate flags, so either can be changed alone; a change of 3 columns
    // only gives "; set 3 cols".
    const bool columns = p.Has(NLX_VPP_SOURCE_QUAD_COLUMNS);
    const bool rows = p.Has(NLX_VPP_SOURCE_QUAD_ROWS);
    if (columns && rows)
        NLX_FormatAppend(text, L"; set %u cols x %u rows ", p.quadColumns, p.quadRows);
    else if (columns)
        NLX_FormatAppend(text, L"; set %u cols", p.quadColumns);
    else if (rows)
        NLX_FormatAppend(text, L"; set %u rows", p.quadRows);
    if (p.Has(NLX_VPP_SOURCE_QUAD_CELL_IDS)) {
        for (uint32_t cell = 0; cell < NLX_VPP_QUAD_CELLS; ++cell) {
            // Lists just the cells that the mask selects and counts them from 1 for the reader: a
            // mask of binary 1010 gives "num 2" and "num 4".
            if ((p.quadCellMask & (1u << cell)) == 0)
                continue;
            const std::wstring& id = p.quadCellSourceIds[cell];
            NLX_FormatAppend(text, L"; num %u src = ", cell + 1);
            // An empty id is caught before NameOf, because for a cell it means that no source is
            // shown there, and not that an id is missing.
            text += Quoted(id.empty() ? L"<None>" : NameOf(camera, NameKind::kSource, id));
        }
    }
    text += L"]";
}

void NLX_CameraActionSetVideoProcessorParams::DescribeEncoder(
    std::wstring& text, const NLX_CameraActionTarget* camera) const {
    static const wchar_t* const kProfiles[] = {L"H.264 (Baseline)", L"H.264 (Main)",
                                               L"H.264 (High)",     L"MPEG-4 (Simple)",
                                               L"H.265 (Main)",     L"H.265 (Main 10)"};
    // Same numbering as for the source, but code 0 is "<unknown>" here, as an encoder has no
    // stream from which to detect its codec.
    static const wchar_t* const kCodecs[] = {L"<unknown>", L"MPEG-4", L"H.264",
                                             L"MJPEG",     L"H.265",  L"MPEG2"};
    static const wchar_t* const kRateModes[] = {L"CBR", L"VBR"};
    static const wchar_t* const kSliceModes[] = {L"Single Slice", L"Packet Size",
                                                 L"Macroblock Count", L"Macroblock Row Count"};
    const NLX_VideoProcessorEncoderPart& p = m_setting.encoder;
    OpenPart(text, L"[encoder ", NameOf(camera, NameKind::kEncoder, m_setting.encoderTargetId), p);
    // Either flag leads to one common phrase, because the profile texts already name their codec:
    // profile 1 gives "; codec/profile H.264 (Main)". A profile of -1 counts as none, and then the
    // codec alone is shown.
    if (p.Has(NLX_VPP_ENCODER_CODEC) || p.Has(NLX_VPP_ENCODER_PROFILE)) {
        // MJPEG has no profile to show
        if (p.Has(NLX_VPP_ENCODER_PROFILE) && p.codecProfile != -1 &&
            p.codec != NLX_VIDEO_CODEC_MJPEG) {
            text += L"; codec/profile ";
            text += TextAt(kProfiles, p.codecProfile);
        } else {
            text += L"; codec ";
            text += TextAt(kCodecs, p.codec);
        }
    }
    if (p.Has(NLX_VPP_ENCODER_RESOLUTION)) {
        int32_t width = 0;
        int32_t height = 0;
        ResolutionSize(p.resolution, width, height);
        NLX_FormatAppend(text, L"; resolution %dx%d", width, height);
    }
    // Shown as the stored fraction and not divided, so 30000/1001 can be told from 30/1.
    if (p.Has(NLX_VPP_ENCODER_FRAME_RATE))
        NLX_FormatAppend(text, L"; frame rate %d/%d", p.frameRate.GetNumerator(),
                         p.frameRate.GetDenominator());
    if (p.Has(NLX_VPP_ENCODER_BIT_RATE))
        NLX_FormatAppend(text, L"; bit rate %u Kbps", p.bitRate);
    if (p.Has(NLX_VPP_ENCODER_BIT_RATE_MODE)) {
        text += L"; bit rate mode ";
        text += TextAt(kRateModes, p.bitRateMode);
    }
    if (p.Has(NLX_VPP_ENCODER_IDR_RATE))
        NLX_FormatAppend(text, L"; IDR rate %u", p.idrRate);
    if (p.Has(NLX_VPP_ENCODER_QUALITY))
        NLX_FormatAppend(text, L"; quality %u", p.quality);
    if (p.Has(NLX_VPP_ENCODER_SLICE_MODE)) {
        text += L"; slice mode ";
        text += TextAt(kSliceModes, p.sliceMode);
    }
    text += L"]";
}

void NLX_CameraActionSetVideoProcessorParams::DescribeStream(
    std::wstring& text, const NLX_CameraActionTarget* camera) const {
    // Indexed by the stored container code, 0 to 3; other codes show as "<unknown>".
    static const wchar_t* const kContainers[] = {L"None (Default)", L"MPEG-2 TS (RTP)",
                                                 L"MPEG-2 TS (UDP)", L"MPEG-2 TS (UDP CBR)"};
    const NLX_VideoProcessorStreamPart& p = m_setting.stream;
    // a stream is named as the encoder stream it is
    OpenPart(text, L"[stream ", NameOf(camera, NameKind::kEncoder, m_setting.streamTargetId), p);
    if (p.Has(NLX_VPP_STREAM_TRANSMIT_MODE)) {
        text += L"; transmit mode ";
        text += TextAt(kTransmitTexts, p.transmitMode);
    }
    if (p.Has(NLX_VPP_STREAM_DESTINATION))
        text += L"; destination " + Quoted(p.destination);
    if (p.Has(NLX_VPP_STREAM_CONTAINER)) {
        text += L"; container ";
        text += TextAt(kContainers, p.container);
    }
    text += L"]";
}

void NLX_CameraActionSetVideoProcessorParams::DescribeDisplay(
    std::wstring& text, const NLX_CameraActionTarget* camera) const {
    const NLX_VideoProcessorDisplayPart& p = m_setting.display;
    OpenPart(text, L"[display ", NameOf(camera, NameKind::kDisplay, m_setting.displayTargetId), p);
    // The display's source is an id from the camera's video sources, so it is looked up there and
    // not among the displays.
    if (p.Has(NLX_VPP_DISPLAY_SOURCE_ID))
        text += L"; video source = " + Quoted(NameOf(camera, NameKind::kSource, p.sourceId));
    if (p.Has(NLX_VPP_DISPLAY_RESOLUTION)) {
        int32_t width = 0;
        int32_t height = 0;
        ResolutionSize(p.resolution, width, height);
        NLX_FormatAppend(text, L"; resolution %dx%d", width, height);
    }
    if (p.Has(NLX_VPP_DISPLAY_FRAME_RATE))
        NLX_FormatAppend(text, L"; frame rate %d/%d", p.frameRate.GetNumerator(),
                         p.frameRate.GetDenominator());
    text += L"]";
}

void NLX_CameraActionSetVideoProcessorParams::DescribeMetadata(
    std::wstring& text, const NLX_CameraActionTarget* camera) const {
    const NLX_VideoProcessorMetadataPart& p = m_setting.metadata;
    // Target names come from the metadata configurations, the same list that DescribeProfile uses
    // for a profile's metadata id.
    OpenPart(text, L"[metadata ", NameOf(camera, NameKind::kMetadata, m_setting.metadataTargetId),
             p);
    if (p.Has(NLX_VPP_METADATA_TRANSMIT_MODE)) {
        text += L"; transmit mode ";
        text += TextAt(kTransmitTexts, p.transmitMode);
    }
    if (p.Has(NLX_VPP_METADATA_DESTINATION))
        text += L"; destination " + Quoted(p.destination);
    text += L"]";
}
