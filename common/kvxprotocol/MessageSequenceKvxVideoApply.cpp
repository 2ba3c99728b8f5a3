/*
 * Writes the stored video outputs, profiles and sources to a camera as property Sets, and sends
 * single add or delete commands for them. The fields of one output, profile or source are first
 * collected in a builder of their own, then joined to the Set while it has room. The rest goes
 * into further Sets, with the index and done members carrying the position from one to the next.
 * Version gates decide which fields a camera gets, so TakeVersion has to run before fields are
 * built. On the paths that may need several Sets, the items are measured before the first is sent,
 * so that an oversized one stops the whole run.
 */
#include "kvxprotocol/MessageSequenceKvxVideoApply.h"

#include "camera/Camera.h"
#include "comms/MessageFactory.h"
#include "comms/MessageIds.h"
#include "comms/MessagePhysical.h"
#include "comms/User.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/StringConvert.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesVideo.h"
#include "deviceprops/DevicePropertiesVideoOutput.h"
#include "deviceprops/DevicePropertiesVideoSource.h"
#include "deviceprops/DevicePropertiesVideoStreaming.h"
#include "kvxprotocol/KvxIds.h"
#include "kvxprotocol/MessageKvxFormat.h"

namespace {

// Arguments an item may take in a Set (a stream output takes 34, a profile
// 12): the Set is closed before an item that could take it past 128.
constexpr size_t kOutputAllowance = 40;
constexpr size_t kProfileAllowance = 12;
// A network source takes 26, a quad source up to 30: a sources Set may reach
// 138 arguments, within the message layer's 255.
constexpr size_t kSourceAllowance = 20;
// BuildFixedSet forms its field ids as a base id plus the output's index, so this bound keeps the
// index within 0 to 7. Outputs beyond it are not sent.
constexpr uint32_t kFixedOutputs = 8;
constexpr int32_t kResolution352x240 = 7;
constexpr int32_t kResolution704x480 = 8;
// Two bits of the video option flags. Newer cameras take the whole word, older ones a separate
// field for each bit.
constexpr uint32_t kFlagMulticast = 1;
constexpr uint32_t kFlagMisb = 2;

// Selects a path and not a field: from this version on outputs and profiles go out in list form,
// below it in the fixed form. Passes parses it like the gates that follow, and a camera at exactly
// the given version passes.
const wchar_t kListPath[] = L"2.15.0.r 2018/12/30 00:00:00";
const wchar_t kOverlayGate[] = L"3.4.8.beta 2024/02/19 00:00:00";
const wchar_t kTypeListGate[] = L"3.7.0.beta 2025/06/03 00:00:00";
const wchar_t kVideoFlagsGate[] = L"3.7.3.beta 2025/10/07 00:00:00";
const wchar_t kMulticastGate[] = L"3.3.17.r 2023/07/06 00:00:00";
const wchar_t kMetadataGate[] = L"2.16.0.r 2019/10/21 00:00:00";
const wchar_t kSnapshotGate[] = L"2.4.0.r 2012/12/20 00:00:00";
const wchar_t kAspectGate[] = L"2.7.8.r 2015/03/11 00:00:00";
const wchar_t kMisbGate[] = L"2.13.0.r 2017/12/08 00:00:00";
const wchar_t k352x240Gate[] = L"2.8.9.r 2015/06/02 00:00:00";
const wchar_t k704x480Gate[] = L"2.11.2.r 2017/07/10 00:00:00";
const wchar_t kCodecProfileGate[] = L"2.6.0.r 2013/11/04 00:00:00";
const wchar_t kSliceModeGate[] = L"2.7.5.r 2014/11/18 00:00:00";
const wchar_t kAutoDetectCodecGate[] = L"3.6.0.r 2024/06/13 00:00:00";
const wchar_t kQuadGridGate[] = L"3.7.0.r 2025/04/25 00:00:00";
const wchar_t kQuadFrameRateGate[] = L"3.7.5.beta 2025/11/20 00:00:00";

// Writes the most significant byte first whatever the host's byte order, so 258 becomes 00 00 01
// 02. The shift is a signed int because the loop ends by going below 0.
void PutBigEndian(std::string& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift));
}

// Puts the numerator in the upper 16 bits and the denominator in the lower: 30/1 gives 30 * 65536
// + 1 = 1966081. The two halves stay apart only while both numbers are below 65536.
uint32_t PackedFrameRate(const NLX_DevicePropertiesVideoOutput& output) {
    return static_cast<uint32_t>(output.GetFrameRate().GetNumerator()) * 65536u +
           static_cast<uint32_t>(output.GetFrameRate().GetDenominator());
}

// Returns null for an index that yields no output. The item builders skip such a gap, while the
// type list marks it with a value of its own.
const NLX_DevicePropertiesVideoOutput* OutputAt(const NLX_DevicePropertiesVideo& video,
                                                uint32_t index) {
    NLX_DevicePropertiesVideoOutput* output = nullptr;
    return video.GetOutput(index, output) == NLX_STATUS_OK ? output : nullptr;
}

const NLX_DevicePropertiesVideoSource* SourceAt(const NLX_DevicePropertiesVideo& video,
                                                uint32_t index) {
    NLX_DevicePropertiesVideoSource* source = nullptr;
    return video.GetSource(index, source) == NLX_STATUS_OK ? source : nullptr;
}

// The device counts a grid side of 0 as one cell.
uint32_t GridSide(uint32_t n) {
    return n == 0 ? 1 : n;
}

}  // namespace

// The refusal line of a failed gate, with the camera's version.
#define NLX_KVX_REFUSE(text)                            \
    do {                                                \
        if (!Measuring())                               \
            NLX_LOG(NLX_LOG_INFO, text, VersionText()); \
    } while (0)

// ---------------------------------------------------------------- Set builder

void NLX_KvxSetBuilder::Add(uint32_t id, uint32_t value) {
    // A field takes two message arguments, first the id and then the value. m_bytes keeps the
    // encoded size alongside, because a Set is limited both in arguments and in bytes.
    m_args.emplace_back(id);
    m_args.emplace_back(value);
    m_bytes += NLX_KvxIntFieldSize(id, static_cast<int32_t>(value));
}

// The argument keeps the wide text, but the size is counted on its UTF-8 form: a text of four
// letters with one accent among them can take five bytes.
void NLX_KvxSetBuilder::AddText(uint32_t id, const std::wstring& text) {
    NLX_Variant value;
    value.SetUnicodeString(text);
    m_args.emplace_back(id);
    m_args.push_back(std::move(value));
    std::string utf8;
    NLX_WideToUtf8(std::wstring_view(text), utf8);
    m_bytes += NLX_KvxCountedFieldSize(id, utf8.size());
    // Source passwords pass through here too, so the temporary copy is wiped before its memory is
    // released.
    NLX_SecureClearString(utf8);
}

void NLX_KvxSetBuilder::AddBytes(uint32_t id, const std::string& bytes) {
    NLX_Variant value;
    value.SetOctetString(bytes);
    m_args.emplace_back(id);
    m_args.push_back(std::move(value));
    m_bytes += NLX_KvxCountedFieldSize(id, bytes.size());
}

// Keeps the order of the fields, so an item stays in one piece behind those already in the Set.
// The item is left empty.
void NLX_KvxSetBuilder::Append(NLX_KvxSetBuilder&& item) {
    for (NLX_Variant& arg : item.m_args) m_args.push_back(std::move(arg));
    m_bytes += item.m_bytes;
    item.m_args.clear();
    item.m_bytes = 0;
}

// After the first argument that cannot be added the rest are skipped. The builder is emptied on
// failure as well, so a second call adds nothing.
NLX_Status NLX_KvxSetBuilder::MoveInto(NLX_Message& set) {
    NLX_Status status = NLX_STATUS_OK;
    for (const NLX_Variant& arg : m_args)
        if (status == NLX_STATUS_OK)
            status = set.AppendRequestArg(arg);
    m_args.clear();
    m_bytes = 0;
    return status == NLX_STATUS_OK ? status : NLX_FAIL(status);
}

// ---------------------------------------------------------------- base

NLX_Status NLX_MessageSequenceKvxVideoApply::CreateVideoSet(NLX_Message*& out) {
    const NLX_Status status =
        NLX_CreateDeviceMessage(GetDevice(), NLX_MESSID_KVX_PROPERTIES_SET, out);
    if (status != NLX_STATUS_OK)
        return status;
    // The override belongs to physical messages; a message of another kind keeps its own time-out.
    if (auto* physical = dynamic_cast<NLX_MessagePhysical*>(out))
        physical->SetTimeoutOverride(kSetTimeoutMs);
    return NLX_STATUS_OK;
}

// Must run before Passes, which compares against this stored copy and does not ask the camera.
// Without a camera a default version is stored. The text form serves the refusal lines.
void NLX_MessageSequenceKvxVideoApply::TakeVersion() {
    const NLX_Camera* camera = Camera();
    m_version = camera ? camera->GetVersion(NLX_MessageDevice::kApplication) : NLX_Version{};
    m_version.ToString(m_versionText);
}

bool NLX_MessageSequenceKvxVideoApply::Passes(const wchar_t* gate) const {
    NLX_Version needed;
    needed.FromString(gate, NLX_FORMAT_VERSION_DATE);
    return m_version >= needed;
}

// An item is not split over two Sets, so one above the capacity could not be sent at all. One that
// fills it exactly is accepted.
NLX_Status NLX_MessageSequenceKvxVideoApply::CheckItemFits(const NLX_KvxSetBuilder& item,
                                                           const wchar_t* kind, uint32_t index,
                                                           const std::wstring& name) const {
    if (item.FieldBytes() <= NLX_KvxSetBuilder::kFieldCapacity)
        return NLX_STATUS_OK;
    NLX_LOG(NLX_LOG_ERROR,
            L"Camera - The %S %u ('%S') takes %u bytes, more than one Set holds (%u); nothing is "
            L"applied",
            std::wstring(kind), index, name, static_cast<uint32_t>(item.FieldBytes()),
            static_cast<uint32_t>(NLX_KvxSetBuilder::kFieldCapacity));
    return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
}

// Adds items from 'index' onwards until the Set is full or the items run out. OK with 'done' still
// false means that the Set is full and the caller has to go on with another one; 'index' then
// points at the first item not yet added.
NLX_Status NLX_MessageSequenceKvxVideoApply::AppendItems(NLX_KvxSetBuilder& set,
                                                         const ItemKind& items, uint32_t& index,
                                                         bool& done) const {
    for (; index < items.count; ++index) {
        // Closes the Set by argument count before the item is built. A first outputs Set may open
        // with 12 arguments; streams of 34 raise it to 46, 80 and 114, and since 114 + 40 is above
        // 128 the fourth waits for the next Set.
        if (set.ArgCount() + items.allowance > kMaxSetArgs)
            return NLX_STATUS_OK;
        NLX_KvxSetBuilder item;
        bool present = false;
        std::wstring name;
        const NLX_Status status = items.make(index, item, present, name);
        if (status != NLX_STATUS_OK)
            return status;
        // A gap still moves the index on, so later items keep their own numbers in the field ids.
        if (!present)
            continue;
        // The built item is dropped and the index stays on it, so the next Set builds it again.
        if (!set.Fits(item))
            return NLX_STATUS_OK;
        set.Append(std::move(item));
    }
    // Reached only when the loop has run through, which includes a count of 0.
    done = true;
    return NLX_STATUS_OK;
}

// Builds the items once as a trial and discards them, checking each against the capacity of an
// empty Set. Without this an oversized item could turn up after earlier Sets had already changed
// the camera.
NLX_Status NLX_MessageSequenceKvxVideoApply::CheckItemsFit(
    std::initializer_list<const ItemKind*> kinds) {
    // While this is set, NLX_KVX_REFUSE writes nothing. The same builders run again for the real
    // Sets, and the refusal lines would otherwise appear twice.
    m_measuring = true;
    NLX_Status status = NLX_STATUS_OK;
    for (const ItemKind* items : kinds) {
        for (uint32_t n = 0; status == NLX_STATUS_OK && n < items->count; ++n) {
            NLX_KvxSetBuilder item;
            bool present = false;
            std::wstring name;
            status = items->make(n, item, present, name);
            if (status == NLX_STATUS_OK && present)
                status = CheckItemFits(item, items->kind, n, name);
        }
    }
    m_measuring = false;
    return status;
}

// Looks up the properties afresh for each use. The hold taken here ends on return, so callers that
// go on reading or changing the video take one of their own.
NLX_Status NLX_MessageSequenceKvxVideoApply::Video(NLX_DeviceProperties*& root,
                                                   NLX_DevicePropertiesVideo*& video) const {
    video = nullptr;
    if (Properties(root) != NLX_STATUS_OK)
        return NLX_STATUS_INTERNAL_ERROR;
    NLX_ConfigurationHold hold(root);
    video = root->GetVideo();
    return video ? NLX_STATUS_OK : NLX_STATUS_INTERNAL_ERROR;
}

// ---------------------------------------------------------------- outputs

void NLX_MessageSequenceKvxVideoOutputsApplySettings::AddVideoWide(
    NLX_KvxSetBuilder& set, const NLX_DevicePropertiesVideo& video) const {
    // These fields concern the video as a whole and open the list form. The snapshot, aspect ratio
    // and MISB fields need no gate here, because their gates lie below kListPath, which the camera
    // has already passed.
    const uint32_t flags = video.GetOptionFlags();
    set.Add(NLX_KMGID_SNAPSHOT_UPLOAD_ENABLED, video.GetSnapshotUploadEnabled() ? 1u : 0u);
    set.AddText(NLX_KMGID_SNAPSHOT_UPLOAD_URL, video.GetSnapshotUploadUrl());
    set.Add(NLX_KMGID_VIDEO_ASPECT_RATIO_CONVERSION, video.GetAspectRatioConversion());
    // The flag word replaces the two single fields. With flags of 3 a newer camera gets one field
    // holding 3, an older one gets 1 in each single field, the multicast one only if its own gate
    // passes.
    if (Passes(kVideoFlagsGate)) {
        set.Add(NLX_KMGID_VIDEO_FLAGS, flags);
    } else {
        set.Add(NLX_KMGID_VIDEO_MISB0604_TIMESTAMPS, (flags & kFlagMisb) ? 1u : 0u);
        if (Passes(kMulticastGate))
            set.Add(NLX_KMGID_VIDEO_MULTICAST_ALWAYS_ON, (flags & kFlagMulticast) ? 1u : 0u);
        else
            NLX_KVX_REFUSE(
                L"Camera - Cannot apply multicast always-on properties to camera with old "
                L"software version '%S'");
    }
    // The type list and the profile count are refused together, since they share one gate.
    if (!Passes(kTypeListGate)) {
        NLX_KVX_REFUSE(
            L"Camera - Cannot apply output type list and profile count to camera with old "
            L"software version '%S'");
        return;
    }
    std::string types;
    for (uint32_t i = 0; i < video.GetOutputCount(); ++i) {
        const NLX_DevicePropertiesVideoOutput* output = OutputAt(video, i);
        // Four bytes for each position, so three outputs give 12 bytes. A gap is written as FF FF
        // FF FF, because leaving it out would shift the types behind it to the wrong outputs.
        PutBigEndian(types, static_cast<uint32_t>(output ? output->GetOutputType() : -1));
    }
    set.AddBytes(NLX_KMGID_VIDEO_OUTPUT_TYPE_LIST, types);
    set.Add(NLX_KMGID_VIDEO_PROFILE_COUNT, static_cast<uint32_t>(video.GetProfileCount()));
}

// Adds the common fields, then those of the output's kind: a display names its source, a stream
// carries its encoder settings. A stream that is no display comes to 17 fields with overlay flags,
// the 34 arguments that kOutputAllowance has to cover.
void NLX_MessageSequenceKvxVideoOutputsApplySettings::AddOutput(
    NLX_KvxSetBuilder& item, const NLX_DevicePropertiesVideoOutput& output, uint32_t n) const {
    const bool overlayFlags = Passes(kOverlayGate);
    // Joins the field's id with the output's index, so the same fields of several outputs can
    // share a Set.
    auto id = [n](uint32_t low) { return NLX_KvxMakeId(low, n); };
    item.AddText(id(NLX_KMGID_VIDEO_OUTPUT_ID_INDEXED), output.GetId());
    item.AddText(id(NLX_KMGID_VIDEO_OUTPUT_NAME_INDEXED), output.GetName());
    item.Add(id(NLX_KMGID_VIDEO_OUTPUT_TYPE_INDEXED), output.GetOutputType());
    if (const auto* display = dynamic_cast<const NLX_DevicePropertiesVideoDisplay*>(&output))
        item.AddText(id(NLX_KMGID_VIDEO_OUTPUT_SOURCE_ID_INDEXED), display->GetSourceId());
    item.Add(id(NLX_KMGID_VIDEO_OUTPUT_FRAME_RATE_INDEXED), PackedFrameRate(output));
    item.Add(id(NLX_KMGID_VIDEO_OUTPUT_RESOLUTION_INDEXED), output.GetResolution());
    item.Add(id(NLX_KMGID_VIDEO_OUTPUT_OVERLAY_MODE_INDEXED), output.GetOverlayMode());
    if (overlayFlags) {
        // The flags become one byte field of four bytes each, with no count in front; the field's
        // length gives the number.
        std::string bytes;
        for (uint32_t flag : output.GetOverlayFlags()) PutBigEndian(bytes, flag);
        item.AddBytes(id(NLX_KMGID_VIDEO_OUTPUT_OVERLAY_FLAGS_INDEXED), bytes);
    } else {
        NLX_KVX_REFUSE(
            L"Camera - Cannot apply output overlay label flags properties to camera with old "
            L"software version '%S'");
    }
    const auto* stream = dynamic_cast<const NLX_DevicePropertiesVideoStreaming*>(&output);
    if (!stream)
        return;
    item.Add(id(NLX_KMGID_VIDEO_OUTPUT_CODEC_INDEXED), stream->GetVideoCodec());
    item.Add(id(NLX_KMGID_VIDEO_OUTPUT_BIT_RATE_MODE_INDEXED), stream->GetBitRateMode());
    item.Add(id(NLX_KMGID_VIDEO_OUTPUT_BIT_RATE_INDEXED), stream->GetBitRate());
    item.Add(id(NLX_KMGID_VIDEO_OUTPUT_IDR_PERIOD_INDEXED), stream->GetIdrInterval());
    item.Add(id(NLX_KMGID_VIDEO_OUTPUT_QUALITY_INDEXED), stream->GetQuality());
    item.Add(id(NLX_KMGID_VIDEO_OUTPUT_TRANSMIT_MODE_INDEXED), stream->GetTransmitMode());
    item.AddText(id(NLX_KMGID_VIDEO_OUTPUT_DESTINATION_INDEXED),
                 stream->GetDestination().GetText());
    item.Add(id(NLX_KMGID_VIDEO_OUTPUT_CONTAINER_INDEXED), stream->GetContainer());
    item.Add(id(NLX_KMGID_VIDEO_OUTPUT_CODEC_PROFILE_INDEXED), stream->GetVideoCodecProfile());
    item.Add(id(NLX_KMGID_VIDEO_OUTPUT_SLICE_MODE_INDEXED), stream->GetSliceMode());
}

// Packs the count, the allowance and a builder for the shared item loop. The builder refers to
// 'video', so the result must not outlive the video object or be used without the caller's hold.
NLX_MessageSequenceKvxVideoApply::ItemKind NLX_MessageSequenceKvxVideoOutputsApplySettings::Outputs(
    const NLX_DevicePropertiesVideo& video) const {
    return {L"video output", static_cast<uint32_t>(video.GetOutputCount()), kOutputAllowance,
            [this, &video](uint32_t n, NLX_KvxSetBuilder& item, bool& present, std::wstring& name) {
                const NLX_DevicePropertiesVideoOutput* output = OutputAt(video, n);
                present = output != nullptr;
                if (output) {
                    AddOutput(item, *output, n);
                    name = output->GetId();
                }
                return NLX_STATUS_OK;
            }};
}

// The metadata gate lies above kListPath, so a camera can take the list form and still lack this
// field. It is then left out without a refusal line, and the profile has 10 arguments instead of
// 12.
void NLX_MessageSequenceKvxVideoOutputsApplySettings::AddProfile(
    NLX_KvxSetBuilder& item, const NLX_DevicePropertiesVideoProfile& profile, uint32_t n) const {
    const bool metadata = Passes(kMetadataGate);
    auto id = [n](uint32_t low) { return NLX_KvxMakeId(low, n); };
    item.AddText(id(NLX_KMGID_VIDEO_PROFILE_ID_INDEXED), profile.GetId());
    item.AddText(id(NLX_KMGID_VIDEO_PROFILE_NAME_INDEXED), profile.GetName());
    item.AddText(id(NLX_KMGID_VIDEO_PROFILE_SOURCE_ID_INDEXED), profile.GetSourceId());
    item.AddText(id(NLX_KMGID_VIDEO_PROFILE_ENCODER_ID_INDEXED), profile.GetEncoderId());
    item.AddText(id(NLX_KMGID_VIDEO_PROFILE_PTZ_ID_INDEXED), profile.GetPtzId());
    if (metadata)
        item.AddText(id(NLX_KMGID_VIDEO_PROFILE_METADATA_ID_INDEXED), profile.GetMetadataId());
}

// Same shape as Outputs, so profiles pass through the same measuring and filling code. A missing
// profile is reported as not present.
NLX_MessageSequenceKvxVideoApply::ItemKind
NLX_MessageSequenceKvxVideoOutputsApplySettings::Profiles(
    const NLX_DevicePropertiesVideo& video) const {
    return {L"video profile", static_cast<uint32_t>(video.GetProfileCount()), kProfileAllowance,
            [this, &video](uint32_t n, NLX_KvxSetBuilder& item, bool& present, std::wstring& name) {
                const NLX_DevicePropertiesVideoProfile* profile = video.GetProfile(n);
                present = profile != nullptr;
                if (profile) {
                    AddProfile(item, *profile, n);
                    name = profile->GetId();
                }
                return NLX_STATUS_OK;
            }};
}

// Builds one Set and keeps its place in the members, so that Perform can call it again until both
// lists are done. The outputs go before the profiles.
NLX_Status NLX_MessageSequenceKvxVideoOutputsApplySettings::BuildListSet(NLX_Message*& out) {
    NLX_DeviceProperties* root = nullptr;
    NLX_DevicePropertiesVideo* video = nullptr;
    NLX_Status status = Video(root, video);
    if (status != NLX_STATUS_OK || (status = CreateVideoSet(out)) != NLX_STATUS_OK)
        return status;
    NLX_KvxSetBuilder set;
    NLX_ConfigurationHold hold(root);
    const ItemKind outputs = Outputs(*video);
    const ItemKind profiles = Profiles(*video);
    // Measuring is needed once for the whole run, before the first Set leaves. It covers the
    // profiles too, although they may go out several Sets later.
    const bool first = m_outputIndex == 0 && !m_outputsDone;
    if (first && (status = CheckItemsFit({&outputs, &profiles})) != NLX_STATUS_OK)
        return status;
    if (m_outputIndex == 0)
        AddVideoWide(set, *video);
    // The status can be ignored for both lists, as the builders of outputs and profiles return OK
    // in every case.
    AppendItems(set, outputs, m_outputIndex, m_outputsDone);
    // Profiles start only when the outputs are finished, but they may use the room left in the
    // last outputs Set.
    if (m_outputsDone)
        AppendItems(set, profiles, m_profileIndex, m_profilesDone);
    return set.MoveInto(*out);
}

// Puts everything for an older camera into a single Set, without the item loop. Eight streams with
// 13 fields each and four video-wide fields make at most 108 fields, or 216 arguments, which stays
// within the 255 named above.
NLX_Status NLX_MessageSequenceKvxVideoOutputsApplySettings::BuildFixedSet(NLX_Message*& out) {
    NLX_DeviceProperties* root = nullptr;
    NLX_DevicePropertiesVideo* video = nullptr;
    NLX_Status status = Video(root, video);
    if (status != NLX_STATUS_OK || (status = CreateVideoSet(out)) != NLX_STATUS_OK)
        return status;
    NLX_KvxSetBuilder set;
    NLX_ConfigurationHold hold(root);
    if (Passes(kSnapshotGate)) {
        set.Add(NLX_KMGID_SNAPSHOT_UPLOAD_ENABLED, video->GetSnapshotUploadEnabled() ? 1u : 0u);
        set.AddText(NLX_KMGID_SNAPSHOT_UPLOAD_URL, video->GetSnapshotUploadUrl());
    } else {
        NLX_KVX_REFUSE(
            L"Camera - Cannot apply Snapshot Upload properties to camera with old software "
            L"version '%S'");
    }
    if (Passes(kAspectGate))
        set.Add(NLX_KMGID_VIDEO_ASPECT_RATIO_CONVERSION, video->GetAspectRatioConversion());
    else
        NLX_KVX_REFUSE(
            L"Camera - Cannot apply Aspect Ratio Conversion properties to camera with old "
            L"software version '%S'");
    if (Passes(kMisbGate))
        set.Add(NLX_KMGID_VIDEO_MISB0604_TIMESTAMPS,
                (video->GetOptionFlags() & kFlagMisb) ? 1u : 0u);
    else
        NLX_KVX_REFUSE(
            L"Camera - Cannot apply MISB 0604 Timestamp properties to camera with old software "
            L"version '%S'");
    const uint32_t count = static_cast<uint32_t>(video->GetOutputCount());
    for (uint32_t n = 0; n < count && n < kFixedOutputs; ++n) {
        const NLX_DevicePropertiesVideoOutput* output = OutputAt(*video, n);
        // A gap is skipped without closing it up, so output 2 keeps the ids for index 2 even when
        // output 1 is missing.
        if (!output)
            continue;
        // The fixed form has no list of outputs that could leave one out, so each is switched on
        // or off by whether it is connected.
        set.Add(NLX_KMGID_VIDEO_OUTPUT_ENABLED_0 + n, video->IsOutputConnected(*output) ? 1u : 0u);
        set.Add(NLX_KMGID_VIDEO_OUTPUT_FRAME_RATE_N_OF_M_0 + n, PackedFrameRate(*output));
        const int32_t resolution = output->GetResolution();
        // Two resolutions came with later versions. When one is refused only the resolution field
        // is left out; the output's other fields are still sent.
        if (resolution == kResolution352x240 && !Passes(k352x240Gate))
            NLX_KVX_REFUSE(
                L"Camera - Cannot apply video resolution of 352x240 to camera with old software "
                L"version '%S'");
        else if (resolution == kResolution704x480 && !Passes(k704x480Gate))
            NLX_KVX_REFUSE(
                L"Camera - Cannot apply video resolution of 704x480 to camera with old software "
                L"version '%S'");
        else
            set.Add(NLX_KMGID_VIDEO_OUTPUT_RESOLUTION_0 + n, resolution);
        const auto* stream = dynamic_cast<const NLX_DevicePropertiesVideoStreaming*>(output);
        // An output that is no stream has only the three fields above.
        if (!stream)
            continue;
        set.Add(NLX_KMGID_VIDEO_OUTPUT_CODEC_0 + n, stream->GetVideoCodec());
        set.Add(NLX_KMGID_VIDEO_OUTPUT_BIT_RATE_MODE_0 + n, stream->GetBitRateMode());
        set.Add(NLX_KMGID_VIDEO_OUTPUT_BIT_RATE_0 + n, stream->GetBitRate());
        set.Add(NLX_KMGID_VIDEO_OUTPUT_IDR_PERIOD_0 + n, stream->GetIdrInterval());
        set.Add(NLX_KMGID_VIDEO_OUTPUT_QUALITY_0 + n, stream->GetQuality());
        set.Add(NLX_KMGID_VIDEO_OUTPUT_TRANSMIT_MODE_0 + n, stream->GetTransmitMode());
        set.AddText(NLX_KMGID_VIDEO_OUTPUT_DESTINATION_0 + n, stream->GetDestination().GetText());
        set.Add(NLX_KMGID_VIDEO_OUTPUT_CONTAINER_0 + n, stream->GetContainer());
        if (Passes(kCodecProfileGate))
            set.Add(NLX_KMGID_VIDEO_OUTPUT_PROFILE_0 + n, stream->GetVideoCodecProfile());
        else
            NLX_KVX_REFUSE(
                L"Camera - Cannot apply Codec Profile property to camera with old software "
                L"version '%S'");
        if (Passes(kSliceModeGate))
            set.Add(NLX_KMGID_VIDEO_OUTPUT_SLICE_MODE_0 + n, stream->GetSliceMode());
        else
            NLX_KVX_REFUSE(
                L"Camera - Cannot apply Codec Slice Mode property to camera with old software "
                L"version '%S'");
    }
    // Logged on every run of this path, because the fixed form has no fields for profiles.
    NLX_KVX_REFUSE(
        L"Camera - Cannot apply video profile properties to camera with old software version "
        L"'%S'");
    return set.MoveInto(*out);
}

// Chooses the form once and stays with it. In the list form kListSet and kListDone alternate until
// both done flags are set; the fixed form ends after its one Set.
NLX_Status NLX_MessageSequenceKvxVideoOutputsApplySettings::Perform(int32_t step, Outcome& out) {
    NLX_Status status = NLX_STATUS_OK;
    switch (step) {
        case kChoose: {
            NLX_DeviceProperties* root = nullptr;
            NLX_DevicePropertiesVideo* video = nullptr;
            if ((status = Video(root, video)) != NLX_STATUS_OK)
                return status;
            // Taken once, ahead of the choice, so the gates give the same answers for all Sets of
            // this run.
            TakeVersion();
            GoTo(Passes(kListPath) ? kListSet : kFixedSet);
            return NLX_STATUS_OK;
        }
        case kListSet:
            return BuildListSet(out.child);
        case kListDone:
            // A Set that fails ends the run at once; the Sets before it have already gone to the
            // camera.
            if ((status = ChildStatus()) != NLX_STATUS_OK)
                return status;
            if (m_outputsDone && m_profilesDone)
                return Succeed(step, out);
            GoTo(kListSet);
            return NLX_STATUS_OK;
        case kFixedSet:
            return BuildFixedSet(out.child);
        case kFixedDone:
            if ((status = ChildStatus()) != NLX_STATUS_OK)
                return status;
            return Succeed(step, out);
        default:
            return NLX_STATUS_INTERNAL_ERROR;
    }
}

// ---------------------------------------------------------------- sources

void NLX_MessageSequenceKvxVideoSourcesApplySettings::AddTypeList(
    NLX_KvxSetBuilder& set, const NLX_DevicePropertiesVideo& video) const {
    if (!Passes(kTypeListGate)) {
        NLX_KVX_REFUSE(
            L"Camera - Cannot apply source type list to camera with old software version '%S'");
        return;
    }
    // As with the outputs, a gap is written as FF FF FF FF so that the position in the list still
    // names the source.
    std::string types;
    for (uint32_t i = 0; i < video.GetSourceCount(); ++i) {
        const NLX_DevicePropertiesVideoSource* source = SourceAt(video, i);
        PutBigEndian(types, static_cast<uint32_t>(source ? source->GetSourceType() : -1));
    }
    set.AddBytes(NLX_KMGID_VIDEO_SOURCE_TYPE_LIST, types);
}

// The password is fetched before a field is added, since this is the one part that can fail.
// During the measuring pass such a failure stops the run before a Set has been sent.
NLX_Status NLX_MessageSequenceKvxVideoSourcesApplySettings::AddNetwork(
    NLX_KvxSetBuilder& set, const NLX_DevicePropertiesVideoSourceNetwork& source,
    uint32_t n) const {
    auto id = [n](uint32_t low) { return NLX_KvxMakeId(low, n); };
    // The device's GUID goes into the context that GetPassword receives; without a camera the
    // context keeps its initial value.
    NLX_CredentialsContext context;
    if (const NLX_Camera* camera = Camera())
        camera->GetDeviceGuid(context.guid);
    std::wstring password;
    const NLX_Status status = source.GetPassword(password, context);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    set.Add(id(NLX_KMGID_VIDEO_SOURCE_NETWORK_TYPE_INDEXED), source.GetSourceTypeValue());
    set.Add(id(NLX_KMGID_VIDEO_SOURCE_NETWORK_CODEC_INDEXED), source.GetCodec());
    std::wstring rtp;
    source.GetRtpAddressText(rtp);
    set.AddText(id(NLX_KMGID_VIDEO_SOURCE_NETWORK_RTP_ADDRESS_INDEXED), rtp);
    set.AddText(id(NLX_KMGID_VIDEO_SOURCE_NETWORK_RTSP_URL_INDEXED), source.GetRtspUrl());
    set.AddText(id(NLX_KMGID_VIDEO_SOURCE_NETWORK_USERNAME_INDEXED), source.GetUserName());
    set.AddText(id(NLX_KMGID_VIDEO_SOURCE_NETWORK_PASSWORD_INDEXED), password);
    // Wiped as soon as AddText has put it into the argument, so no plain copy stays behind in this
    // function.
    NLX_SecureClearString(password);
    set.Add(id(NLX_KMGID_VIDEO_SOURCE_NETWORK_RTSP_STREAM_OVER_TCP_INDEXED),
            source.IsStreamOverTcp() ? 1u : 0u);
    set.Add(id(NLX_KMGID_VIDEO_SOURCE_NETWORK_RTP_PAYLOAD_TYPE_INDEXED),
            source.GetRtpPayloadType());
    set.Add(id(NLX_KMGID_VIDEO_SOURCE_NETWORK_RTP_CLOCK_RATE_INDEXED), source.GetRtpClockRate());
    if (Passes(kAutoDetectCodecGate))
        set.Add(id(NLX_KMGID_VIDEO_SOURCE_NETWORK_AUTO_DETECT_CODEC_INDEXED),
                source.IsAutoDetectCodec() ? 1u : 0u);
    else
        NLX_KVX_REFUSE(
            L"Camera - Cannot apply auto-detect-codec properties to device with old software "
            L"version '%S'");
    return NLX_STATUS_OK;
}

// Newer cameras describe a grid of free size in four fields; older ones have fixed fields for four
// cells. The branch for the grid returns early, so a camera gets one description or the other.
void NLX_MessageSequenceKvxVideoSourcesApplySettings::AddQuad(
    NLX_KvxSetBuilder& set, const NLX_DevicePropertiesVideoSourceQuad& quad, uint32_t n) const {
    auto id = [n](uint32_t low) { return NLX_KvxMakeId(low, n); };
    if (Passes(kQuadFrameRateGate))
        set.Add(id(NLX_KMGID_VIDEO_SOURCE_QUAD_FRAME_RATE_INDEXED), quad.GetFrameRate());
    else
        NLX_KVX_REFUSE(
            L"Camera - Cannot apply grid frame rate properties to device with old software "
            L"version '%S'");
    set.Add(id(NLX_KMGID_VIDEO_SOURCE_QUAD_RESOLUTION_INDEXED), quad.GetResolution().GetId());
    // Packed like a frame rate, with the width in the upper half: 16:9 gives 16 * 65536 + 9 =
    // 1048585.
    set.Add(id(NLX_KMGID_VIDEO_SOURCE_QUAD_ASPECT_RATIO_INDEXED),
            static_cast<uint32_t>(quad.GetAspectRatioX()) * 65536u +
                static_cast<uint32_t>(quad.GetAspectRatioY()));
    set.Add(id(NLX_KMGID_VIDEO_SOURCE_QUAD_SOURCE_ASPECT_RATIO_MODE_INDEXED),
            quad.GetSourceAspectRatioMode());
    std::vector<uint32_t> flags;
    if (Passes(kQuadGridGate)) {
        set.Add(id(NLX_KMGID_VIDEO_SOURCE_QUAD_COLUMN_COUNT_INDEXED),
                GridSide(quad.GetGrid().columns));
        set.Add(id(NLX_KMGID_VIDEO_SOURCE_QUAD_ROW_COUNT_INDEXED), GridSide(quad.GetGrid().rows));
        std::vector<std::wstring> ids;
        quad.GetCellSourceIds(ids);
        std::wstring joined;
        // The comma stands between entries and also around empty ones, so a cell keeps its place:
        // "a", "b", nothing and "d" become "a,b,,d".
        for (size_t k = 0; k < ids.size(); ++k) joined += (k ? L"," : L"") + ids[k];
        set.AddText(id(NLX_KMGID_VIDEO_SOURCE_QUAD_SOURCE_IDS_INDEXED), joined);
        std::string lists;
        for (uint32_t cell = 0; cell < NLX_QUAD_CELL_COUNT; ++cell) {
            (void)quad.GetCellOverlayFlags(flags, cell);
            // The cells share one byte field here, so each list needs its length in front. A cell
            // with two flags takes 12 bytes, one without flags takes 4.
            PutBigEndian(lists, static_cast<uint32_t>(flags.size()));
            for (uint32_t flag : flags) PutBigEndian(lists, flag);
        }
        set.AddBytes(id(NLX_KMGID_VIDEO_SOURCE_QUAD_OVERLAY_FLAGS_INDEXED), lists);
        return;
    }
    for (uint32_t cell = 0; cell < 4; ++cell) {
        std::wstring cellId;
        (void)quad.GetCellSourceId(cellId, cell);
        // The four cell ids follow one another from the upper left one, so the cell number is
        // simply added.
        set.AddText(id(NLX_KMGID_VIDEO_SOURCE_QUAD_UPPER_LEFT_SOURCE_ID_INDEXED + cell), cellId);
    }
    if (!Passes(kOverlayGate)) {
        NLX_KVX_REFUSE(
            L"Camera - Cannot apply quad overlay label flags properties to camera with old "
            L"software version '%S'");
        return;
    }
    // Each cell has a field of its own in this form, so the flags are written without the leading
    // count used above.
    for (uint32_t cell = 0; cell < 4; ++cell) {
        (void)quad.GetCellOverlayFlags(flags, cell);
        std::string bytes;
        for (uint32_t flag : flags) PutBigEndian(bytes, flag);
        set.AddBytes(id(NLX_KMGID_VIDEO_SOURCE_QUAD_UL_OVERLAY_FLAGS_INDEXED + cell), bytes);
    }
}

// Adds the three fields common to all sources and then those of the kind found by the casts. A
// source of another kind is complete with the three. Only the network part can fail.
NLX_Status NLX_MessageSequenceKvxVideoSourcesApplySettings::AddSource(
    NLX_KvxSetBuilder& item, const NLX_DevicePropertiesVideoSource& source, uint32_t n) const {
    item.Add(NLX_KvxMakeId(NLX_KMGID_VIDEO_SOURCE_TYPE_INDEXED, n), source.GetSourceType());
    item.AddText(NLX_KvxMakeId(NLX_KMGID_VIDEO_SOURCE_ID_INDEXED, n), source.GetId());
    item.AddText(NLX_KvxMakeId(NLX_KMGID_VIDEO_SOURCE_NAME_INDEXED, n), source.GetName());
    if (const auto* network = dynamic_cast<const NLX_DevicePropertiesVideoSourceNetwork*>(&source))
        return AddNetwork(item, *network, n);
    if (const auto* quad = dynamic_cast<const NLX_DevicePropertiesVideoSourceQuad*>(&source))
        AddQuad(item, *quad, n);
    return NLX_STATUS_OK;
}

// Unlike the builders for outputs and profiles, this one passes on an error, so its callers have
// to check the status of AppendItems. The name is set first, for the message that reports an
// oversized source.
NLX_MessageSequenceKvxVideoApply::ItemKind NLX_MessageSequenceKvxVideoSourcesApplySettings::Sources(
    const NLX_DevicePropertiesVideo& video) const {
    return {L"video source", static_cast<uint32_t>(video.GetSourceCount()), kSourceAllowance,
            [this, &video](uint32_t n, NLX_KvxSetBuilder& item, bool& present, std::wstring& name) {
                const NLX_DevicePropertiesVideoSource* source = SourceAt(video, n);
                present = source != nullptr;
                if (!source)
                    return NLX_STATUS_OK;
                name = source->GetId();
                return AddSource(item, *source, n);
            }};
}

// Builds the next Set of sources from m_sourceIndex onwards. The type list goes in front and
// describes all sources, including those that follow in later Sets.
NLX_Status NLX_MessageSequenceKvxVideoSourcesApplySettings::BuildSet(NLX_Message*& out) {
    NLX_DeviceProperties* root = nullptr;
    NLX_DevicePropertiesVideo* video = nullptr;
    NLX_Status status = Video(root, video);
    if (status != NLX_STATUS_OK || (status = CreateVideoSet(out)) != NLX_STATUS_OK)
        return status;
    // This sequence has no choosing step, so the version is read here. It must come before the
    // measuring, because the gates decide which fields an item has and so how large it is.
    TakeVersion();
    NLX_KvxSetBuilder set;
    NLX_ConfigurationHold hold(root);
    const ItemKind sources = Sources(*video);
    // Measures the sources before the first Set, so that an oversized source or an unreadable
    // password is found before the camera is changed.
    if (m_sourceIndex == 0 && !m_sourcesDone) {
        if ((status = CheckItemsFit({&sources})) != NLX_STATUS_OK)
            return status;
        AddTypeList(set, *video);
    }
    if ((status = AppendItems(set, sources, m_sourceIndex, m_sourcesDone)) != NLX_STATUS_OK)
        return status;
    return set.MoveInto(*out);
}

// Alternates between the two steps until m_sourcesDone is set; a run with no sources still sends
// one Set.
NLX_Status NLX_MessageSequenceKvxVideoSourcesApplySettings::Perform(int32_t step, Outcome& out) {
    switch (step) {
        case kSet:
            return BuildSet(out.child);
        case kSetDone: {
            const NLX_Status status = ChildStatus();
            if (status != NLX_STATUS_OK)
                return status;
            if (m_sourcesDone)
                return Succeed(step, out);
            GoTo(kSet);
            return NLX_STATUS_OK;
        }
        default:
            return NLX_STATUS_INTERNAL_ERROR;
    }
}

// ---------------------------------------------------------------- edit command

NLX_Status NLX_MessageSequenceKvxVideoEditCommand::BuildSet(NLX_Message*& out) {
    // Request argument 1 carries what the command works on: commands 0 and 2 add an object and
    // take an integer, commands 1 and 3 delete one and take a text.
    NLX_Variant argument;
    if (GetRequestArg(1, argument) != NLX_STATUS_OK)
        return NLX_STATUS_INVALID_PARAMETER;
    const bool wantsText = m_command == 1 || m_command == 3;
    const int32_t type = argument.GetType();
    const bool isInteger = type == NLX_VARIANT_INT32 || type == NLX_VARIANT_UINT32;
    const bool isText = type == NLX_VARIANT_STRING_UNICODE || type == NLX_VARIANT_STRING_ASCII;
    // The range check has to stay ahead of kIds, which is indexed by m_command. The type is tested
    // as well, so a text given to an add command is refused instead of being converted.
    if (m_command < 0 || m_command > 3 || (wantsText ? !isText : !isInteger))
        return NLX_STATUS_INVALID_PARAMETER;
    static const uint32_t kIds[] = {
        NLX_KMGID_VIDEO_OUTPUT_ADD_ENCODER, NLX_KMGID_VIDEO_OUTPUT_DELETE,
        NLX_KMGID_VIDEO_SOURCE_ADD_VIDEO_SOURCE, NLX_KMGID_VIDEO_SOURCE_DELETE};
    // Commands 0 and 1 change outputs, 2 and 3 sources. The matching read is picked here and sent
    // later by kReread.
    m_reread = m_command < 2 ? NLX_MESSID_VIDEO_STREAM_OBJECTS_GET
                             : NLX_MESSID_PROPERTIES_VIDEO_SOURCES_GET;
    NLX_Status status = CreateVideoSet(out);
    if (status != NLX_STATUS_OK)
        return status;
    out->SetRetryLimit(1);
    NLX_KvxSetBuilder set;
    if (wantsText) {
        std::wstring text;
        if ((status = GetRequestString(1, text)) != NLX_STATUS_OK)
            return NLX_STATUS_INVALID_PARAMETER;
        set.AddText(kIds[m_command], text);
    } else {
        uint32_t value = 0;
        argument.GetInteger(value);
        set.Add(kIds[m_command], value);
    }
    return set.MoveInto(*out);
}

// Checks the command number, sends the Set, then reads the changed list back from the camera. The
// steps follow in enum order, with no GoTo.
NLX_Status NLX_MessageSequenceKvxVideoEditCommand::Perform(int32_t step, Outcome& out) {
    NLX_Status status = NLX_STATUS_OK;
    switch (step) {
        case kCommand: {
            NLX_Variant command;
            // Only the type is checked here; the range of the number is checked in BuildSet.
            if (GetRequestArg(0, command) != NLX_STATUS_OK ||
                (command.GetType() != NLX_VARIANT_INT32 &&
                 command.GetType() != NLX_VARIANT_UINT32) ||
                command.GetInteger(m_command) != NLX_STATUS_OK)
                return NLX_STATUS_INVALID_PARAMETER;
            return NLX_STATUS_OK;
        }
        case kSet:
            return BuildSet(out.child);
        case kSetDone:
        case kRereadDone:
            // After the Set an OK simply leads on to the reread; only the answer to the reread
            // goes further down and completes the command.
            if ((status = ChildStatus()) != NLX_STATUS_OK || step == kSetDone)
                return status;
            {
                NLX_DeviceProperties* root = nullptr;
                NLX_DevicePropertiesVideo* video = nullptr;
                if ((status = Video(root, video)) != NLX_STATUS_OK)
                    return status;
                // The inner block ends the hold before Succeed is called.
                NLX_ConfigurationHold hold(root);
                // Marked after the reread has finished, so the mark applies to the properties as
                // they stand after it.
                video->SetModified(true);
            }
            return Succeed(step, out);
        case kReread:
            return NLX_CreateDeviceMessage(GetDevice(), m_reread, out.child);
        default:
            return NLX_STATUS_INTERNAL_ERROR;
    }
}
