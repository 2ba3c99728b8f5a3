// The older firmware's output read: fixed per-slot ids for at most eight
// outputs and their profiles, each reply value applied through one table.

#include <vector>

#include "camera/Camera.h"
#include "core/Address.h"
#include "core/FrameRate.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "core/Variant.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesVideo.h"
#include "deviceprops/DevicePropertiesVideoOutput.h"
#include "deviceprops/DevicePropertiesVideoStreaming.h"
#include "kvxprotocol/KvxIds.h"
#include "kvxprotocol/MessageSequenceKvxVideoGet.h"

namespace {

using Output = NLX_DevicePropertiesVideoOutput;
using Stream = NLX_DevicePropertiesVideoStreaming;
using Profile = NLX_DevicePropertiesVideoProfile;

// What a row's handler works on.
struct Parse {
    const NLX_Message& reply;
    NLX_Camera& camera;
    NLX_DevicePropertiesVideo& video;
    // Refers to the sequence's own m_validCount, so the count taken from one row is seen by the
    // type rows after it and lasts beyond the current reply.
    uint32_t& validCount;
    // Kept because some handlers serve several ids and choose the setting by it.
    uint32_t id;
    // Refers to the value of the current loop pass in Take; a handler must not keep it.
    const NLX_Variant& value;

    NLX_CameraPropertySetters& Setters() const { return camera.GetPropertySetters(); }
    // The value as a number or text; false for another type.
    bool Int(int32_t& out) const { return value.GetInteger(out) == NLX_STATUS_OK; }
    bool Text(std::wstring& out) const { return value.GetUnicodeString(out) == NLX_STATUS_OK; }
};

// One run of ids with its handler. Both ends belong to the run, and the distance from the first id
// is the slot.
struct Row {
    uint32_t first;
    uint32_t last;
    // Rows of one output or profile each are skipped when the slot's item
    // is missing, and (stream rows) when that output is no encoder stream.
    enum Kind { kGroup, kOutput, kStream, kProfile } kind;
    // Take guarantees the output for kOutput and kStream rows and the profile for kProfile rows,
    // so those handlers use them unchecked. Rows of kind kGroup get null for both.
    NLX_Status (*apply)(const Parse& parse, Output* output, Profile* profile, uint32_t slot);
};

// The type check has to come before the cast; null and other kinds of output give null.
Stream* AsStream(Output* output) {
    return output && output->GetOutputType() == NLX_VIDEO_OUTPUT_STREAM
               ? static_cast<Stream*>(output)
               : nullptr;
}

bool FrameRateFromPacked(uint32_t packed, NLX_FrameRate& out) {
    return out.Set(static_cast<int32_t>(packed >> 16), static_cast<int32_t>(packed & 0xFFFF)) ==
           NLX_STATUS_OK;
}

// Does nothing when there is no output or the pair is no frame rate, so the rate held before
// stays.
void SetPackedFrameRate(const Parse& p, Output* output, int32_t packed) {
    NLX_FrameRate rate;
    if (output && FrameRateFromPacked(static_cast<uint32_t>(packed), rate))
        p.Setters().SetVideoOutputFrameRate(output, rate);
}

// The stream's frame rate from the older frame-rate code.
NLX_FrameRate FrameRateFromCode(int32_t code) {
    static const int32_t kNumerators[] = {1, 2, 4, 8, 15, 30};
    // -1 gives the same rate as code 5, the full 30 of 30. Code 3 gives 8 of 30.
    if (code == -1)
        return NLX_FrameRate(30, 30);
    if (code < 0 || code > 5) {
        NLX_TRACE(NLX_STATUS_INVALID_PARAMETER);
        // An unknown code is traced but does not fail the read; the stream gets 1 of 1 instead.
        return NLX_FrameRate(1, 1);
    }
    return NLX_FrameRate(kNumerators[code], 30);
}

// An integer row of a stream: the setter unless the value is 'skip'.
template <void (NLX_CameraPropertySetters::*set)(Stream*, int32_t), int32_t skip>
NLX_Status StreamInt(const Parse& p, Output* output, Profile*, uint32_t) {
    // Setter and skip value are template arguments, so every instance has the plain signature that
    // Row::apply needs. A value that is no integer is ignored.
    int32_t v = 0;
    if (p.Int(v) && v != skip)
        (p.Setters().*set)(AsStream(output), v);
    return NLX_STATUS_OK;
}
// The skip value for rows that have none of their own: 0 and -1 are passed on there, and only this
// largest number would be dropped.
constexpr int32_t kNever = 0x7FFFFFFF;

template <void (NLX_CameraPropertySetters::*set)(Profile*, const std::wstring&)>
NLX_Status ProfileText(const Parse& p, Output*, Profile* profile, uint32_t) {
    // An empty text is passed on, which differs from ProfileId, where it is ignored.
    std::wstring text;
    if (p.Text(text))
        (p.Setters().*set)(profile, text);
    return NLX_STATUS_OK;
}

// Must run before the type rows, because it may delete all outputs and sets the limit that
// OutputType checks. SettingsIds therefore asks for this id first.
NLX_Status ValidCount(const Parse& p, Output*, Profile*, uint32_t) {
    int32_t v = 0;
    // Null or a value of another type means all eight slots.
    p.validCount = p.Int(v) ? static_cast<uint32_t>(v) : 8;
    size_t held = 0;
    {
        NLX_ConfigurationHold hold(p.camera.GetDeviceProperties());
        held = p.video.GetOutputCount();
    }
    // Any difference starts afresh: with 4 outputs held and a count of 6, all are deleted and the
    // type rows create them again.
    return held != p.validCount ? p.Setters().DeleteAllVideoOutputs() : NLX_STATUS_OK;
}

NLX_Status OutputType(const Parse& p, Output*, Profile*, uint32_t slot) {
    int32_t type = 0;
    // A slot at or past the valid count gets no output. With a count of 2 only slots 0 and 1 are
    // created, whatever types the device names for the others.
    if (slot >= p.validCount || !p.Int(type))
        return NLX_STATUS_OK;
    Output* output = nullptr;
    const NLX_Status status = p.Setters().CreateVideoOutput(type, slot, output);
    if (status != NLX_STATUS_OK)
        return status;
    // An OK status without an output is turned into an error, since the following rows need one.
    return output ? NLX_STATUS_OK : NLX_STATUS_UNEXPECTED_NULL_POINTER;
}

NLX_Status Enabled(const Parse& p, Output* output, Profile*, uint32_t) {
    int32_t v = 0;
    // Unlike the plain setters, this call returns a status, and a failure ends the whole read.
    return p.Int(v) ? p.camera.SetVideoOutputEnabled(*output, v != 0) : NLX_STATUS_OK;
}

NLX_Status Resolution(const Parse& p, Output* output, Profile*, uint32_t) {
    int32_t v = 0;
    // -1 is not passed on, so the output keeps its resolution.
    if (p.Int(v) && v != -1)
        p.Setters().SetVideoOutputResolution(output, v);
    return NLX_STATUS_OK;
}

NLX_Status FrameRateNofM(const Parse& p, Output* output, Profile*, uint32_t) {
    int32_t v = 0;
    // The packed value 1 is numerator 0 over denominator 1; it is skipped and the held rate stays.
    if (p.Int(v) && v != 1)
        SetPackedFrameRate(p, output, v);
    return NLX_STATUS_OK;
}

// A value that is no text leaves the destination alone, while an empty text goes on to the setter
// as an empty address.
NLX_Status Destination(const Parse& p, Output* output, Profile*, uint32_t) {
    std::wstring text;
    if (!p.Text(text))
        return NLX_STATUS_OK;
    NLX_Address address;
    if (!text.empty())
        (void)address.Parse(text.c_str());  // what does not parse stays empty
    p.Setters().SetVideoOutputDestination(AsStream(output), address);
    return NLX_STATUS_OK;
}

// Depends on the codec already held by the stream, so the codec rows must be applied before the
// profile rows; SettingsIds puts the profile ids behind the ranges before them for this order.
NLX_Status CodecProfile(const Parse& p, Output* output, Profile*, uint32_t) {
    int32_t v = 0;
    if (!p.Int(v))
        return NLX_STATUS_OK;
    Stream* stream = AsStream(output);
    int32_t codec = 0;
    {
        // Held only while the codec is read; the setter runs after the block.
        NLX_ConfigurationHold hold(p.camera.GetDeviceProperties());
        codec = stream->GetVideoCodec();
    }
    // -1 is passed on for codec 3 only and dropped for other codecs. Any other number is set
    // whatever the codec.
    if (codec == 3 || v != -1)
        p.Setters().SetVideoOutputProfile(stream, v);
    return NLX_STATUS_OK;
}

NLX_Status OutputId(const Parse& p, Output* output, Profile*, uint32_t) {
    std::wstring text;
    // An empty id does not replace the one the output already has.
    if (p.Text(text) && !text.empty()) {
        NLX_ConfigurationHold hold(p.camera.GetDeviceProperties());
        output->SetId(text);
    }
    return NLX_STATUS_OK;
}

NLX_Status ProfileId(const Parse& p, Output*, Profile* profile, uint32_t) {
    std::wstring text;
    // As with outputs, an empty id leaves the profile's id alone.
    if (p.Text(text) && !text.empty()) {
        NLX_ConfigurationHold hold(p.camera.GetDeviceProperties());
        profile->SetId(text);
    }
    return NLX_STATUS_OK;
}

// ---- the rows that address the first stream or the first display

NLX_Status DisplaySourceId(const Parse& p, Output*, Profile*, uint32_t) {
    std::wstring text;
    if (p.Text(text))
        p.Setters().SetVideoDisplaySourceId(p.video.GetDisplay(), text);
    return NLX_STATUS_OK;
}

// Handles the ids that carry no slot and always mean stream 0. SettingsIds asks for them after the
// per-slot ids. Without a stream they are ignored.
NLX_Status FirstStream(const Parse& p, Output*, Profile*, uint32_t) {
    int32_t v = 0;
    Stream* stream = p.video.GetStream(0);
    if (!stream || !p.Int(v))
        return NLX_STATUS_OK;
    NLX_CameraPropertySetters& s = p.Setters();
    switch (p.id) {
        case NLX_KMGID_VIDEO_STREAM_RESOLUTION:
            s.SetVideoOutputResolution(stream, v);
            break;
        case NLX_KMGID_VIDEO_STREAM_BIT_RATE_MODE:
            s.SetVideoOutputBitRateMode(stream, v);
            break;
        case NLX_KMGID_VIDEO_STREAM_BIT_RATE:
            s.SetVideoOutputBitRate(stream, v);
            break;
        case NLX_KMGID_VIDEO_STREAM_IDR_PERIOD:
            s.SetVideoOutputIdrRate(stream, v);
            break;
        case NLX_KMGID_VIDEO_TRANSMIT_MODE:
            s.SetVideoOutputTransmitMode(stream, v);
            break;
        case NLX_KMGID_VIDEO_STREAM_FRAME_RATE:
            // This id carries a small code, not a packed pair. The packed form is asked for right
            // after it, so a usable pair then replaces the rate set from the code.
            s.SetVideoOutputFrameRate(stream, FrameRateFromCode(v));
            break;
        // Whatever has no case above is taken as a packed frame rate, so an id added to the table
        // for this handler needs its own case unless it is one.
        default:  // NLX_KMGID_VIDEO_STREAM_FRAME_RATE_N_OF_M
            SetPackedFrameRate(p, stream, v);
            break;
    }
    return NLX_STATUS_OK;
}

// Serves two ids for the display: the packed frame rate, and the enabled value, which is itself
// expressed partly as a frame rate.
NLX_Status AnalogOutput(const Parse& p, Output*, Profile*, uint32_t) {
    int32_t v = 0;
    Output* display = p.video.GetDisplay();
    if (!display || !p.Int(v))
        return NLX_STATUS_OK;
    if (p.id == NLX_KMGID_VIDEO_ANALOG_OUTPUT_FRAME_RATE_N_OF_M) {
        SetPackedFrameRate(p, display, v);
        return NLX_STATUS_OK;
    }
    // Zero disables the output and sets the rate to 0 of 1. Any other number sets 1 of 1 and makes
    // no call to enable the output.
    if (v == 0) {
        const NLX_Status status = p.camera.SetVideoOutputEnabled(*display, false);
        if (status != NLX_STATUS_OK)
            return status;
        p.Setters().SetVideoOutputFrameRate(display, NLX_FrameRate(0, 1));
    } else {
        p.Setters().SetVideoOutputFrameRate(display, NLX_FrameRate(1, 1));
    }
    return NLX_STATUS_OK;
}

NLX_Status VideoSetting(const Parse& p, Output*, Profile*, uint32_t) {
    // The result is not looked at, because Take calls this only for ids that IsVideoSetting found
    // in the list, and each of those has a case in NLX_KvxApplyVideoSetting.
    bool handled = false;
    return NLX_KvxApplyVideoSetting(p.camera, p.id, p.value, handled);
}

NLX_Status Ignore(const Parse&, Output*, Profile*, uint32_t) {
    // Gives an id that is asked for but not used a row; without one Take would refuse the reply as
    // carrying an unknown id.
    return NLX_STATUS_OK;
}

using S = NLX_CameraPropertySetters;

// clang-format off
const Row kRows[] = {
    {NLX_KMGID_VIDEO_OUTPUT_VALID_COUNT, NLX_KMGID_VIDEO_OUTPUT_VALID_COUNT, Row::kGroup, &ValidCount},
    {NLX_KMGID_VIDEO_OUTPUT_MAX_COUNT, NLX_KMGID_VIDEO_OUTPUT_MAX_COUNT, Row::kGroup, &Ignore},
    {NLX_KMGID_VIDEO_OUTPUT_TYPE_0, NLX_KMGID_VIDEO_OUTPUT_TYPE_7, Row::kGroup, &OutputType},
    {NLX_KMGID_VIDEO_OUTPUT_ENABLED_0, NLX_KMGID_VIDEO_OUTPUT_ENABLED_7, Row::kOutput, &Enabled},
    {NLX_KMGID_VIDEO_OUTPUT_RESOLUTION_0, NLX_KMGID_VIDEO_OUTPUT_RESOLUTION_7, Row::kOutput, &Resolution},
    {NLX_KMGID_VIDEO_OUTPUT_FRAME_RATE_N_OF_M_0, NLX_KMGID_VIDEO_OUTPUT_FRAME_RATE_N_OF_M_7, Row::kOutput, &FrameRateNofM},
    {NLX_KMGID_VIDEO_OUTPUT_TRANSMIT_MODE_0, NLX_KMGID_VIDEO_OUTPUT_TRANSMIT_MODE_7, Row::kStream, &StreamInt<&S::SetVideoOutputTransmitMode, -1>},
    {NLX_KMGID_VIDEO_OUTPUT_BIT_RATE_0, NLX_KMGID_VIDEO_OUTPUT_BIT_RATE_7, Row::kStream, &StreamInt<&S::SetVideoOutputBitRate, kNever>},
    {NLX_KMGID_VIDEO_OUTPUT_IDR_PERIOD_0, NLX_KMGID_VIDEO_OUTPUT_IDR_PERIOD_7, Row::kStream, &StreamInt<&S::SetVideoOutputIdrRate, kNever>},
    {NLX_KMGID_VIDEO_OUTPUT_CODEC_0, NLX_KMGID_VIDEO_OUTPUT_CODEC_7, Row::kStream, &StreamInt<&S::SetVideoOutputCodec, 0>},
    {NLX_KMGID_VIDEO_OUTPUT_QUALITY_0, NLX_KMGID_VIDEO_OUTPUT_QUALITY_7, Row::kStream, &StreamInt<&S::SetVideoOutputQuality, kNever>},
    {NLX_KMGID_VIDEO_OUTPUT_DESTINATION_0, NLX_KMGID_VIDEO_OUTPUT_DESTINATION_7, Row::kStream, &Destination},
    {NLX_KMGID_VIDEO_OUTPUT_CONTAINER_0, NLX_KMGID_VIDEO_OUTPUT_CONTAINER_7, Row::kStream, &StreamInt<&S::SetVideoOutputContainer, kNever>},
    {NLX_KMGID_VIDEO_OUTPUT_BIT_RATE_MODE_0, NLX_KMGID_VIDEO_OUTPUT_BIT_RATE_MODE_7, Row::kStream, &StreamInt<&S::SetVideoOutputBitRateMode, -1>},
    {NLX_KMGID_VIDEO_OUTPUT_PROFILE_0, NLX_KMGID_VIDEO_OUTPUT_PROFILE_7, Row::kStream, &CodecProfile},
    {NLX_KMGID_VIDEO_OUTPUT_SLICE_MODE_0, NLX_KMGID_VIDEO_OUTPUT_SLICE_MODE_7, Row::kStream, &StreamInt<&S::SetVideoOutputSliceMode, kNever>},
    {NLX_KMGID_VIDEO_OUTPUT_ID_0, NLX_KMGID_VIDEO_OUTPUT_ID_7, Row::kOutput, &OutputId},
    {NLX_KMGID_VIDEO_PROFILE_ID_0, NLX_KMGID_VIDEO_PROFILE_ID_7, Row::kProfile, &ProfileId},
    {NLX_KMGID_VIDEO_PROFILE_SOURCE_ID_0, NLX_KMGID_VIDEO_PROFILE_SOURCE_ID_7, Row::kProfile, &ProfileText<&S::SetVideoProfileSourceId>},
    {NLX_KMGID_VIDEO_PROFILE_ENCODER_ID_0, NLX_KMGID_VIDEO_PROFILE_ENCODER_ID_7, Row::kProfile, &ProfileText<&S::SetVideoProfileEncoderId>},
    {NLX_KMGID_VIDEO_PROFILE_PTZ_ID_0, NLX_KMGID_VIDEO_PROFILE_PTZ_ID_7, Row::kProfile, &ProfileText<&S::SetVideoProfilePtzId>},
    {NLX_KMGID_VIDEO_DISPLAY_SOURCE_ID, NLX_KMGID_VIDEO_DISPLAY_SOURCE_ID, Row::kGroup, &DisplaySourceId},
    {NLX_KMGID_VIDEO_STREAM_RESOLUTION, NLX_KMGID_VIDEO_STREAM_RESOLUTION, Row::kGroup, &FirstStream},
    {NLX_KMGID_VIDEO_STREAM_FRAME_RATE, NLX_KMGID_VIDEO_STREAM_IDR_PERIOD, Row::kGroup, &FirstStream},
    {NLX_KMGID_VIDEO_STREAM_FRAME_RATE_N_OF_M, NLX_KMGID_VIDEO_STREAM_FRAME_RATE_N_OF_M, Row::kGroup, &FirstStream},
    {NLX_KMGID_VIDEO_TRANSMIT_MODE, NLX_KMGID_VIDEO_TRANSMIT_MODE, Row::kGroup, &FirstStream},
    {NLX_KMGID_VIDEO_ANALOG_OUTPUT_ENABLED, NLX_KMGID_VIDEO_ANALOG_OUTPUT_ENABLED, Row::kGroup, &AnalogOutput},
    {NLX_KMGID_VIDEO_ANALOG_OUTPUT_FRAME_RATE_N_OF_M, NLX_KMGID_VIDEO_ANALOG_OUTPUT_FRAME_RATE_N_OF_M, Row::kGroup, &AnalogOutput},
};
// clang-format on

const Row* FindRow(uint32_t id) {
    // The first matching row wins, so ranges in the table should not overlap.
    for (const Row& row : kRows)
        if (row.first <= id && id <= row.last)
            return &row;
    return nullptr;
}

// The ids of the first Get, in the device's order.
std::vector<uint32_t> SettingsIds() {
    // Every id requested here needs a row in kRows or a place in NLX_KvxVideoSettingIds, or Take
    // ends the read on its answer.
    std::vector<uint32_t> ids;
    const auto range = [&](uint32_t first, uint32_t last) {
        for (uint32_t id = first; id <= last; ++id) ids.push_back(id);
    };
    // Runs through all numbers between the two ids, so it relies on how the ids are numbered. The
    // valid count has to stay at the front, ahead of the type ids.
    range(NLX_KMGID_VIDEO_OUTPUT_VALID_COUNT, NLX_KMGID_VIDEO_OUTPUT_BIT_RATE_7);
    range(NLX_KMGID_VIDEO_OUTPUT_BIT_RATE_MODE_0, NLX_KMGID_VIDEO_OUTPUT_BIT_RATE_MODE_7);
    range(NLX_KMGID_VIDEO_OUTPUT_IDR_PERIOD_0, NLX_KMGID_VIDEO_OUTPUT_CONTAINER_7);
    ids.insert(ids.end(), std::begin(NLX_KvxVideoSettingIds), std::end(NLX_KvxVideoSettingIds));
    range(NLX_KMGID_VIDEO_OUTPUT_PROFILE_0, NLX_KMGID_VIDEO_OUTPUT_PROFILE_7);
    range(NLX_KMGID_VIDEO_OUTPUT_SLICE_MODE_0, NLX_KMGID_VIDEO_OUTPUT_SLICE_MODE_7);
    // The ids without a slot come last, after the outputs they refer to could be created by the
    // type rows.
    ids.insert(ids.end(),
               {NLX_KMGID_VIDEO_DISPLAY_SOURCE_ID, NLX_KMGID_VIDEO_STREAM_RESOLUTION,
                NLX_KMGID_VIDEO_STREAM_FRAME_RATE, NLX_KMGID_VIDEO_STREAM_FRAME_RATE_N_OF_M,
                NLX_KMGID_VIDEO_STREAM_BIT_RATE_MODE, NLX_KMGID_VIDEO_STREAM_BIT_RATE,
                NLX_KMGID_VIDEO_STREAM_IDR_PERIOD, NLX_KMGID_VIDEO_ANALOG_OUTPUT_ENABLED,
                NLX_KMGID_VIDEO_ANALOG_OUTPUT_FRAME_RATE_N_OF_M, NLX_KMGID_VIDEO_TRANSMIT_MODE});
    return ids;
}

bool IsVideoSetting(uint32_t id) {
    // Uses the same array the request is built from, so an id added there is recognised here too.
    for (uint32_t setting : NLX_KvxVideoSettingIds)
        if (setting == id)
            return true;
    return false;
}

}  // namespace

NLX_Status NLX_MessageSequenceKvxPropertiesVideoOutputsGet::CreateSettingsGet(NLX_Message*& out) {
    return CreateGet(SettingsIds(), out);
}

NLX_Status NLX_MessageSequenceKvxPropertiesVideoOutputsGet::CreateIdsGet(NLX_Message*& out) {
    std::vector<uint32_t> ids;
    // One unbroken run of five groups with eight slots each, 40 ids: the output ids and then the
    // four texts of the profiles.
    for (uint32_t id = NLX_KMGID_VIDEO_OUTPUT_ID_0; id <= NLX_KMGID_VIDEO_PROFILE_PTZ_ID_7; ++id)
        ids.push_back(id);
    return CreateGet(ids, out);
}

// Serves both replies, as each id finds its own handler. The order of the two still matters: the
// settings reply creates the outputs that the output ids of the second are written to.
NLX_Status NLX_MessageSequenceKvxPropertiesVideoOutputsGet::Take() {
    const NLX_Message* reply = nullptr;
    NLX_Status status = Reply(reply);
    NLX_Camera* camera = Camera();
    NLX_DevicePropertiesVideo* video = camera ? camera->GetVideoProperties() : nullptr;
    if (status != NLX_STATUS_OK)
        return status;
    if (!reply || !video)
        return NLX_STATUS_UNEXPECTED_NULL_POINTER;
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
        // Tested ahead of the null check below, because null has a meaning for some of these
        // settings: a left-out multicast value stands for on.
        if (IsVideoSetting(id)) {
            // Unlike the per-slot rows, a wrong value here ends the read.
            if ((status = VideoSetting({*reply, *camera, *video, m_validCount, id, value}, nullptr,
                                       nullptr, 0)) != NLX_STATUS_OK)
                return status;
            continue;
        }
        const Row* row = FindRow(id);
        if (!row) {
            NLX_LOG(NLX_LOG_ERROR,
                    L"NLX_MESSID_PROPERTIES_VIDEO_OUTPUTS_GET returning unknown KvxGetID of %d %X",
                    static_cast<int32_t>(id), id);
            return NLX_STATUS_COM_MESSAGE_BAD;
        }
        // A null count is no integer either: it stands for eight.
        if (value.GetType() == NLX_VARIANT_NULL && row->apply != &ValidCount)
            continue;
        // For example, the id three past the first of its row is slot 3. Rows with a single id
        // give 0.
        const uint32_t slot = id - row->first;
        Output* output = nullptr;
        Profile* profile = nullptr;
        if (row->kind == Row::kOutput || row->kind == Row::kStream) {
            // The hold spans the lookup only; the handler runs after it and takes its own where it
            // needs one.
            NLX_ConfigurationHold hold(Root());
            NLX_KvxGetVideoOutputBySlotId(*this, id, row->first, row->last, 0, 0, output);
            if (row->kind == Row::kStream)
                output = AsStream(output);
            // A missing output is no error. Rows for slots past the valid count are passed over
            // this way, as are stream rows for a display.
            if (!output)
                continue;
        } else if (row->kind == Row::kProfile) {
            NLX_ConfigurationHold hold(Root());
            NLX_KvxGetVideoProfileBySlotId(*this, id, row->first, row->last, 0, 0, profile);
            if (!profile)
                continue;
        }
        // Handlers answer OK for values of another type, so the read ends here only when creating,
        // deleting or enabling an output fails.
        if ((status = row->apply({*reply, *camera, *video, m_validCount, id, value}, output,
                                 profile, slot)) != NLX_STATUS_OK)
            return status;
    }
    NLX_ConfigurationHold hold(Root());
    // Reached only when the whole reply was applied. The values came from the device, so outputs
    // and profiles must not count as locally changed.
    for (uint32_t i = 0; i < video->GetOutputCount(); ++i) {
        Output* output = nullptr;
        if (video->GetOutput(i, output) == NLX_STATUS_OK && output)
            output->SetModified(false);
    }
    for (uint32_t i = 0; i < video->GetProfileCount(); ++i)
        video->GetProfile(i)->SetModified(false);
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessageSequenceKvxPropertiesVideoOutputsGet::Perform(int32_t step, Outcome& out) {
    switch (step) {
        case kSettings:
            return CreateSettingsGet(out.child);
        // Both replies go through the same method, and m_validCount keeps its value from the first
        // to the second.
        case kTakeSettings:
        case kTakeIds:
            return Take();
        case kIds:
            return CreateIdsGet(out.child);
        default:
            return Succeed(step, out);
    }
}
