/*
 * Reads a camera's video configuration from the device and applies it to the properties held for
 * the camera. Each sequence is a step machine: Perform turns a step number either into a child
 * message to send or into the handling of that child's reply, and GoTo breaks the plain order for
 * loops and skips. One sequence picks the older or the newer output model and runs the matching
 * reads as children. The output list sequence walks the reported types one by one, sharing
 * m_types, m_index and m_placed between its steps, and ends with the video-wide settings. Values
 * are matched to requests by position, so the id lists and the code that reads the replies must
 * change together.
 */
#include "kvxprotocol/MessageSequenceKvxVideoGet.h"

#include "camera/Camera.h"
#include "comms/MessageFactory.h"
#include "core/Address.h"
#include "core/FrameRate.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/Variant.h"
#include "core/Version.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesVideo.h"
#include "deviceprops/DevicePropertiesVideoOutput.h"
#include "deviceprops/DevicePropertiesVideoStreaming.h"
#include "kvxprotocol/KvxIds.h"
#include "kvxprotocol/MessageKvxFormat.h"

#include <iterator>
#include <vector>

#include "camera/OverlayDisplayAssignment.h"

// ---------------------------------------------------------------- shared

const uint32_t NLX_KvxVideoSettingIds[7] = {
    NLX_KMGID_SNAPSHOT_UPLOAD_ENABLED,
    NLX_KMGID_SNAPSHOT_UPLOAD_URL,
    NLX_KMGID_VIDEO_ASPECT_RATIO_CONVERSION,
    NLX_KMGID_VIDEO_BOOT_LOGO,
    NLX_KMGID_VIDEO_MISB0604_TIMESTAMPS,
    NLX_KMGID_VIDEO_MULTICAST_ALWAYS_ON,
    NLX_KMGID_VIDEO_FLAGS,
};

// The output is cleared before the length check, so after false it is empty. No bytes at all is a
// valid, empty list. The bytes 00 00 01 02 give the single value 258.
bool NLX_KvxReadUInt32List(const std::string& bytes, std::deque<uint32_t>& out) {
    out.clear();
    if (bytes.size() % 4 != 0)
        return false;
    for (size_t i = 0; i < bytes.size(); i += 4) {
        const auto byte = [&](size_t k) {
            // The step through uint8_t matters where char is signed: a byte 0x80 would otherwise
            // widen to 0xFFFFFF80 and its extra bits would spoil the higher bytes of the value.
            return static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + k]));
        };
        out.push_back(byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3));
    }
    return true;
}

NLX_Status NLX_KvxApplyVideoSetting(NLX_Camera& camera, uint32_t id, const NLX_Variant& value,
                                    bool& handled) {
    // Set before any work, so a known id whose value fails still reports handled; only the default
    // case takes it back.
    handled = true;
    const bool null = value.GetType() == NLX_VARIANT_NULL;
    NLX_CameraPropertySetters& setters = camera.GetPropertySetters();
    int32_t number = 0;
    NLX_Status status = NLX_STATUS_OK;
    switch (id) {
        case NLX_KMGID_SNAPSHOT_UPLOAD_URL: {
            std::wstring text;
            if (null)
                return NLX_STATUS_OK;
            if ((status = value.GetUnicodeString(text)) != NLX_STATUS_OK)
                return status;
            setters.SetSnapshotUploadUrl(text);
            return NLX_STATUS_OK;
        }
        case NLX_KMGID_VIDEO_MULTICAST_ALWAYS_ON:
            // The device leaves it out while it is on.
            if (!null && (status = value.GetInteger(number)) != NLX_STATUS_OK)
                return status;
            // For null the number is still 0, so without the null test a left-out value would
            // switch multicast off.
            setters.SetVideoMulticastAlwaysOn(null || number != 0);
            return NLX_STATUS_OK;
        case NLX_KMGID_VIDEO_FLAGS: {
            NLX_DevicePropertiesVideo* video = camera.GetVideoProperties();
            if (!video)
                return NLX_STATUS_UNEXPECTED_NULL_POINTER;
            if (!null && (status = value.GetInteger(number)) != NLX_STATUS_OK)
                return status;
            uint32_t flags = 0;
            {
                // The hold covers only the reading of the current flags and ends with this block,
                // before ApplyVideoOptionFlags runs.
                NLX_ConfigurationHold hold(camera.GetDeviceProperties());
                flags = video->GetOptionFlags();
            }
            // Bit 31 marks a value that carries the flags.
            const uint32_t bits = static_cast<uint32_t>(number);
            // With 0x80000005 the flags become 5. With 0x00000005, or with null, the flags just
            // read from the video group are kept.
            if (!null && (bits & 0x80000000u) != 0)
                flags = bits & 0x7FFFFFFFu;
            // Runs also when the device sent no usable flags; it then gets the flags already held.
            return camera.ApplyVideoOptionFlags(*video, flags);
        }
        case NLX_KMGID_SNAPSHOT_UPLOAD_ENABLED:
        case NLX_KMGID_VIDEO_ASPECT_RATIO_CONVERSION:
        case NLX_KMGID_VIDEO_BOOT_LOGO:
        case NLX_KMGID_VIDEO_MISB0604_TIMESTAMPS:
            // These four ids share the null check and the integer conversion after the switch,
            // where they are told apart again.
            break;
        default:
            handled = false;
            return NLX_STATUS_OK;
    }
    // For these ids null leaves the held setting as it is.
    if (null)
        return NLX_STATUS_OK;
    if ((status = value.GetInteger(number)) != NLX_STATUS_OK)
        return status;
    if (id == NLX_KMGID_SNAPSHOT_UPLOAD_ENABLED)
        setters.SetSnapshotUploadEnabled(number != 0);
    else if (id == NLX_KMGID_VIDEO_ASPECT_RATIO_CONVERSION)
        setters.SetVideoAspectRatioConversion(number);
    else if (id == NLX_KMGID_VIDEO_BOOT_LOGO)
        setters.SetVideoBootLogo(number);
    else
        setters.SetVideoMisbTimestamps(number != 0);
    return NLX_STATUS_OK;
}

namespace {

// The reads the stream-objects read runs as its children.
constexpr int32_t kVideoOutputsGet = 22;
constexpr int32_t kVideoOutputListGet = 23;
constexpr int32_t kVideoProfileListGet = 24;
constexpr int32_t kMetadataListGet = 342;
constexpr int32_t kPtzListGet = 343;

NLX_Status CreateChild(NLX_MessageDevice* device, int32_t messageId, NLX_Message*& out) {
    return NLX_CreateDeviceMessage(device, messageId, out);
}

// The video group, 102 when the camera, its configuration or the group is
// missing.
NLX_Status VideoOf(NLX_Camera* camera, NLX_DevicePropertiesVideo*& out) {
    out = camera ? camera->GetVideoProperties() : nullptr;
    return out ? NLX_STATUS_OK : NLX_STATUS_UNEXPECTED_NULL_POINTER;
}

// Numerator in the upper, denominator in the lower 16 bits; false for a
// pair that is no frame rate.
bool FrameRateFromPacked(uint32_t packed, NLX_FrameRate& out) {
    // Shift and mask keep both halves within 0 to 65535, so neither turns negative in the cast.
    // For example 0x000F001E is passed as 15 and 30.
    return out.Set(static_cast<int32_t>(packed >> 16), static_cast<int32_t>(packed & 0xFFFF)) ==
           NLX_STATUS_OK;
}

}  // namespace

// ---------------------------------------------------------------- stream objects

NLX_Status NLX_MessageSequenceKvxPropertiesVideoStreamObjectsGet::Child(int32_t messageId,
                                                                        Outcome& out) {
    // The status of the child that ran before is looked at first, so a failed read ends the
    // sequence here and the next child is not created.
    const NLX_Status status = ChildStatus();
    if (status != NLX_STATUS_OK)
        return status;
    // Message id 0 stands for no further child: the step then only checks the previous one.
    return messageId ? CreateChild(GetDevice(), messageId, out.child) : NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceKvxPropertiesVideoStreamObjectsGet::Perform(int32_t step,
                                                                          Outcome& out) {
    NLX_Variant count;
    NLX_Status status = NLX_STATUS_OK;
    switch (step) {
        case kCount:
            // The whole-properties read hands over the count it already has.
            if (GetRequestArgCount() != 1)
                return CreateGet({NLX_KMGID_VIDEO_OUTPUT_COUNT}, out.child);
            if ((status = GetRequestArg(0, count)) != NLX_STATUS_OK)
                return status;
            // Only null or not null counts here, not the number: a count of 0 still chooses the
            // list model.
            m_listModel = count.GetType() != NLX_VARIANT_NULL;
            // No Get was sent on this path, so the step that takes its reply has to be skipped.
            GoTo(kFirstRead);
            return NLX_STATUS_OK;
        case kTakeCount: {
            const NLX_Message* reply = nullptr;
            if ((status = Reply(reply)) != NLX_STATUS_OK)
                return status;
            m_listModel = !Values(*reply).IsNull(0);
            return NLX_STATUS_OK;
        }
        case kFirstRead:
            // In the list model the profiles are read here and the outputs in the next step; the
            // older model reads both through one message.
            return CreateChild(GetDevice(), m_listModel ? kVideoProfileListGet : kVideoOutputsGet,
                               out.child);
        case kSecondRead:
            // The older model has no second read, so it passes 0 and this step only checks how the
            // first one ended.
            return Child(m_listModel ? kVideoOutputListGet : 0, out);
        case kMetadata:
            return Child(kMetadataListGet, out);
        case kPtz:
            return Child(kPtzListGet, out);
        case kLastCheck:
            // The PTZ read is the last child and no later child would look at its status, so this
            // step exists to do so.
            return Child(0, out);
        default:
            return Succeed(step, out);
    }
}

// ---------------------------------------------------------------- output list

NLX_Status NLX_MessageSequenceKvxPropertiesVideoOutputListGet::TakeCount() {
    return TakeTypedCount(kVideoOutputTypes, kSuccess, m_types);
}

// Decides whether the held outputs can stay and be updated by Store, or must all be deleted first.
// Held stream and display against reported stream, display, stream stay, and the third is added;
// against reported display, stream they are deleted.
NLX_Status NLX_MessageSequenceKvxPropertiesVideoOutputListGet::Prepare() {
    NLX_DevicePropertiesVideo* video = nullptr;
    NLX_Status status = VideoOf(Camera(), video);
    if (status != NLX_STATUS_OK)
        return status;
    bool rebuild = false;
    {
        // The hold covers the comparison only and is released before DeleteAllVideoOutputs is
        // called.
        NLX_ConfigurationHold hold(Root());
        const size_t held = video->GetOutputCount();
        // Store creates and updates outputs but removes none, so a shorter list from the device
        // needs a fresh start. A longer one does not.
        rebuild = m_types.size() < held;
        // Kinds are compared by position and the loop stops at the first difference. An unknown
        // type is never stored, so a device list of stream, unknown, display is held as stream,
        // display; the next read differs at position 1 and rebuilds.
        for (uint32_t i = 0; i < held && i < m_types.size() && !rebuild; ++i) {
            NLX_DevicePropertiesVideoOutput* output = nullptr;
            rebuild = video->GetOutput(i, output) != NLX_STATUS_OK || !output ||
                      static_cast<uint32_t>(output->GetOutputType()) != m_types[i];
        }
    }
    // An output that changed its kind cannot be updated in place.
    if (rebuild &&
        (status = Camera()->GetPropertySetters().DeleteAllVideoOutputs()) != NLX_STATUS_OK)
        return status;
    if (m_count == 0) {
        // With no outputs the sequence ends here, without asking for the video-wide settings. The
        // step that otherwise marks the group as unmodified is not reached, so it is done now.
        MarkNotModified(video, Root());
        GoTo(kSuccess);
    }
    return NLX_STATUS_OK;
}

// Builds the request for the output at m_index. The order of the ids is a contract with Store,
// which picks the answers by position.
NLX_Status NLX_MessageSequenceKvxPropertiesVideoOutputListGet::CreateItemGet(Outcome& out) {
    if (m_index >= m_types.size())
        return NLX_STATUS_INTERNAL_ERROR;
    // These six are asked for with both kinds of output and take the positions 0 to 5 in the
    // reply.
    std::vector<uint32_t> ids = {
        NLX_KMGID_VIDEO_OUTPUT_ID_INDEXED,           NLX_KMGID_VIDEO_OUTPUT_NAME_INDEXED,
        NLX_KMGID_VIDEO_OUTPUT_RESOLUTION_INDEXED,   NLX_KMGID_VIDEO_OUTPUT_FRAME_RATE_INDEXED,
        NLX_KMGID_VIDEO_OUTPUT_OVERLAY_MODE_INDEXED, NLX_KMGID_VIDEO_OUTPUT_OVERLAY_FLAGS_INDEXED};
    const uint32_t type = m_types[m_index];
    if (type == NLX_VIDEO_OUTPUT_STREAM) {
        // The ten stream ids follow at positions 6 to 15, which puts the destination, the only
        // text among them, at 14.
        ids.insert(
            ids.end(),
            {NLX_KMGID_VIDEO_OUTPUT_BIT_RATE_MODE_INDEXED, NLX_KMGID_VIDEO_OUTPUT_BIT_RATE_INDEXED,
             NLX_KMGID_VIDEO_OUTPUT_IDR_PERIOD_INDEXED, NLX_KMGID_VIDEO_OUTPUT_CODEC_INDEXED,
             NLX_KMGID_VIDEO_OUTPUT_CODEC_PROFILE_INDEXED, NLX_KMGID_VIDEO_OUTPUT_QUALITY_INDEXED,
             NLX_KMGID_VIDEO_OUTPUT_SLICE_MODE_INDEXED,
             NLX_KMGID_VIDEO_OUTPUT_TRANSMIT_MODE_INDEXED,
             NLX_KMGID_VIDEO_OUTPUT_DESTINATION_INDEXED, NLX_KMGID_VIDEO_OUTPUT_CONTAINER_INDEXED});
    } else if (type == NLX_VIDEO_OUTPUT_DISPLAY) {
        // A display has one id of its own, at position 6.
        ids.push_back(NLX_KMGID_VIDEO_OUTPUT_SOURCE_ID_INDEXED);
    } else {
        NLX_LOG(NLX_LOG_ERROR, L"Unhandled video output type %d; skipping parameter read back",
                static_cast<int32_t>(type));
        // No request goes out for such an output, so kStore would have no reply to read. Moving on
        // with an OK status lets the remaining outputs still be read.
        GoTo(kNext);
        return NLX_STATUS_OK;
    }
    // The qualified name is needed because this class's own CreateItemGet hides the base method of
    // the same name.
    return NLX_MessageSequenceKvxListGet::CreateItemGet(ids, out.child);
}

// Applies one item reply to the camera. The six common values are all converted before the output
// is created, so a wrong type among them leaves the camera's outputs untouched.
NLX_Status NLX_MessageSequenceKvxPropertiesVideoOutputListGet::Store() {
    const NLX_Message* reply = nullptr;
    NLX_Status status = Reply(reply);
    NLX_DevicePropertiesVideo* video = nullptr;
    if (status != NLX_STATUS_OK || (status = VideoOf(Camera(), video)) != NLX_STATUS_OK)
        return status;
    if (m_index >= m_types.size())
        return NLX_STATUS_INTERNAL_ERROR;
    const int32_t type = static_cast<int32_t>(m_types[m_index]);
    // CreateItemGet sends other types straight to kNext, so they should not arrive here. The check
    // also guards the cast to a stream further down.
    if (type != NLX_VIDEO_OUTPUT_STREAM && type != NLX_VIDEO_OUTPUT_DISPLAY)
        return NLX_STATUS_INTERNAL_ERROR;
    const Values values(*reply);
    std::wstring id, name;
    int32_t resolution = 0, rate = 0, overlayMode = 0;
    std::string flagBytes;
    if ((status = values.Text(0, id)) != NLX_STATUS_OK ||
        (status = values.Text(1, name)) != NLX_STATUS_OK ||
        (status = values.Int(2, resolution)) != NLX_STATUS_OK ||
        (status = values.Int(3, rate)) != NLX_STATUS_OK ||
        (status = values.Int(4, overlayMode)) != NLX_STATUS_OK ||
        (status = values.Bytes(5, flagBytes)) != NLX_STATUS_OK)
        return status;
    std::deque<uint32_t> flags = {0xFFFFFFFFu};  // null: every overlay object
    // The reader clears its target, so the preset value survives for null only. A value with no
    // bytes gives an empty flag list, and a length such as 6 is refused.
    if (!values.IsNull(5) && !NLX_KvxReadUInt32List(flagBytes, flags))
        return NLX_STATUS_INVALID_PARAMETER;

    NLX_Camera& camera = *Camera();
    NLX_CameraPropertySetters& setters = camera.GetPropertySetters();
    NLX_DevicePropertiesVideoOutput* output = nullptr;
    // An output after a skipped type takes the next place: the group's list
    // has no gaps.
    if ((status = setters.CreateVideoOutput(type, m_placed, output)) != NLX_STATUS_OK)
        return status;
    if (!output)
        return NLX_STATUS_UNEXPECTED_NULL_POINTER;
    {
        NLX_ConfigurationHold hold(Root());
        // Name and id are written to the output directly and not through the setters, hence the
        // hold around them.
        output->SetName(name);
        output->SetId(id);
    }
    setters.SetVideoOutputResolution(output, resolution);
    setters.SetVideoOutputOverlayMode(output, overlayMode);
    setters.SetVideoOutputOverlayList(
        output, NLX_OverlayIdsFromFlags(std::vector<uint32_t>(flags.begin(), flags.end())));
    NLX_FrameRate frameRate;
    // A pair that is no frame rate is not an error: the output keeps the rate it had.
    if (FrameRateFromPacked(static_cast<uint32_t>(rate), frameRate))
        setters.SetVideoOutputFrameRate(output, frameRate);
    if (type == NLX_VIDEO_OUTPUT_DISPLAY) {
        std::wstring source;
        if ((status = values.Text(6, source)) != NLX_STATUS_OK)
            return status;
        setters.SetVideoDisplaySourceId(output, source);
    } else {
        // The cast rests on the type checked above: in this branch it can only be
        // NLX_VIDEO_OUTPUT_STREAM, the kind just asked of CreateVideoOutput.
        auto* stream = static_cast<NLX_DevicePropertiesVideoStreaming*>(output);
        // The index follows the order of the stream ids in CreateItemGet. Entry 8 stays 0 and is
        // not used, as that place belongs to the destination text.
        int32_t number[10] = {};
        std::wstring destination;
        for (size_t i = 0; i < 10; ++i) {
            status = i == 8 ? values.Text(6 + i, destination) : values.Int(6 + i, number[i]);
            if (status != NLX_STATUS_OK)
                return status;
        }
        // The address is handed on in any case, so a device without a destination passes an empty
        // one to the setter.
        NLX_Address address;
        if (!destination.empty())
            (void)address.Parse(destination.c_str());  // what does not parse stays empty
        setters.SetVideoOutputBitRateMode(stream, number[0]);
        setters.SetVideoOutputBitRate(stream, number[1]);
        setters.SetVideoOutputIdrRate(stream, number[2]);
        setters.SetVideoOutputCodec(stream, number[3]);
        setters.SetVideoOutputProfile(stream, number[4]);
        setters.SetVideoOutputQuality(stream, number[5]);
        setters.SetVideoOutputSliceMode(stream, number[6]);
        setters.SetVideoOutputTransmitMode(stream, number[7]);
        setters.SetVideoOutputDestination(stream, address);
        setters.SetVideoOutputContainer(stream, number[9]);
    }
    // Counted only once the whole output is applied. For the types stream, unknown, display the
    // display is read at m_index 2 but placed at 1.
    ++m_placed;
    // What was just set came from the device itself, so it must not count as a local change.
    MarkNotModified(output, Root());
    return NLX_STATUS_OK;
}

// Applies the settings reply by the ids it carries, not by the order of NLX_KvxVideoSettingIds, so
// the order of the answers does not matter.
NLX_Status NLX_MessageSequenceKvxPropertiesVideoOutputListGet::TakeSettings() {
    const NLX_Message* reply = nullptr;
    NLX_Status status = Reply(reply);
    NLX_DevicePropertiesVideo* video = nullptr;
    if (status != NLX_STATUS_OK || (status = VideoOf(Camera(), video)) != NLX_STATUS_OK)
        return status;
    {
        NLX_ConfigurationHold hold(Root());
        Root()->SetPropertiesRead(3);
    }
    for (size_t i = 0; i < reply->GetRequestArgCount(); ++i) {
        uint32_t id = 0;
        NLX_Variant value;
        if ((status = reply->GetRequestArgUInt(i, id)) != NLX_STATUS_OK ||
            (status = reply->GetResponseValue(i, value)) != NLX_STATUS_OK)
            return status;
        bool handled = false;
        if ((status = NLX_KvxApplyVideoSetting(*Camera(), id, value, handled)) != NLX_STATUS_OK)
            return status;
        if (!handled) {
            NLX_LOG(NLX_LOG_ERROR,
                    L"NLX_MESSID_PROPERTIES_VIDEO_OUTPUTS_LIST_GET returning unknown KvxGetID of "
                    L"%d %X",
                    static_cast<int32_t>(id), id);
            // An id outside the seven ends the read; settings applied before it stay applied.
            return NLX_STATUS_COM_MESSAGE_BAD;
        }
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceKvxPropertiesVideoOutputListGet::Perform(int32_t step, Outcome& out) {
    NLX_DevicePropertiesVideo* video = nullptr;
    NLX_Status status = NLX_STATUS_OK;
    switch (step) {
        case kCount:
            // Count and types are asked for in one Get, so both come from the same answer.
            return CreateGet({NLX_KMGID_VIDEO_OUTPUT_COUNT, NLX_KMGID_VIDEO_OUTPUT_TYPE_LIST},
                             out.child);
        case kTakeCount:
            return TakeCount();
        case kPrepare:
            return Prepare();
        case kItem:
            return CreateItemGet(out);
        case kStore:
            return Store();
        case kNext:
            // Loops through kItem, kStore and kNext. With m_count 3 the index goes back for 1 and
            // 2 and at 3 falls through to kSettings. A count of 0 does not get here because
            // Prepare leaves earlier.
            if (++m_index < m_count)
                GoTo(kItem);
            return NLX_STATUS_OK;
        case kSettings:
            return CreateGet(std::vector<uint32_t>(std::begin(NLX_KvxVideoSettingIds),
                                                   std::end(NLX_KvxVideoSettingIds)),
                             out.child);
        case kTakeSettings:
            if ((status = TakeSettings()) != NLX_STATUS_OK ||
                (status = VideoOf(Camera(), video)) != NLX_STATUS_OK)
                return status;
            // The group is marked only after the settings are applied, since applying them can
            // change it again.
            MarkNotModified(video, Root());
            return NLX_STATUS_OK;
        default:
            return Succeed(step, out);
    }
}

// ---------------------------------------------------------------- interface identity

uint32_t NLX_KvxPackVideoInterfaceVersion(const std::wstring& text) {
    NLX_TextFormat format = 0;
    // The length alone chooses the format; the text itself is checked only when it is parsed.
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
    // A text of the right length that does not parse or pack also gives 0, so 0 alone does not
    // tell why there is no version.
    NLX_Version version;
    uint8_t packed[2] = {};
    if (version.FromString(text, format) != NLX_STATUS_OK ||
        version.ToPacked2(packed, sizeof(packed), NLX_FORMAT_PACKED2) != NLX_STATUS_OK)
        return 0;
    // The first byte is the low one: packed bytes 0x34, 0x12 give 0x1234.
    return static_cast<uint32_t>(packed[0]) | static_cast<uint32_t>(packed[1]) << 8;
}

// Turns the device's four answers into the four response values of this sequence. All four are
// converted first, so a wrong type returns before the response is touched.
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
    // Stops at the first status that is not OK. If only the second and fourth answers carry one,
    // the second's is kept and later set on all four values.
    for (size_t i = 0; i < 4 && carried == NLX_STATUS_OK; ++i)
        reply->GetResponseValueStatus(i, carried);
    const uint32_t own[] = {static_cast<uint32_t>(type), static_cast<uint32_t>(maker),
                            static_cast<uint32_t>(model),
                            NLX_KvxPackVideoInterfaceVersion(version)};
    // The values below are appended, so earlier ones have to go first; otherwise index i would not
    // meet own[i].
    ClearResponseValues();
    for (size_t i = 0; i < 4; ++i) {
        // Each value is appended before its status is set, as the status is addressed by the index
        // the value has just taken.
        if ((status = AppendResponseUInt(own[i])) != NLX_STATUS_OK ||
            (status = SetResponseValueStatus(i, carried)) != NLX_STATUS_OK)
            return status;
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceKvxVideoInterfaceInfoGet::Perform(int32_t step, Outcome& out) {
    switch (step) {
        case kGet:
            // Take reads these answers by position, 0 to 3, in this order.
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
