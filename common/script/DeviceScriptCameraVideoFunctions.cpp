#include "script/DeviceScriptCameraVideoFunctions.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <type_traits>
#include <vector>

#include "camera/Camera.h"
#include "camera/CameraPropertySetters.h"
#include "camera/CameraVideoLookup.h"
#include "core/Address.h"
#include "core/FrameRate.h"
#include "core/Lock.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesVideo.h"
#include "deviceprops/DevicePropertiesVideoOutput.h"
#include "deviceprops/DevicePropertiesVideoSource.h"
#include "deviceprops/DevicePropertiesVideoStreaming.h"

namespace {

using Value = NLX_DeviceScriptPrimaryExpression;
using Arguments = std::vector<Value>;
using Setters = NLX_CameraPropertySetters;
using Source = NLX_DevicePropertiesVideoSource;
using Output = NLX_DevicePropertiesVideoOutput;
using Stream = NLX_DevicePropertiesVideoStreaming;
using Profile = NLX_DevicePropertiesVideoProfile;

// Camera models whose displays take a resolution of their own.
constexpr int32_t kDisplayResolutionModels[] = {25, 30, 33};

// ---- counts and ids

NLX_Status ProfileCount(NLX_Camera& camera, NLX_DeviceScriptContext&, const Arguments&,
                        Value& result) {
    result.integer = static_cast<int32_t>(camera.GetVideoProfileCount());
    return NLX_STATUS_OK;
}

NLX_Status SourceCount(NLX_Camera& camera, NLX_DeviceScriptContext&, const Arguments&,
                       Value& result) {
    result.integer = static_cast<int32_t>(camera.GetVideoSourceCount());
    return NLX_STATUS_OK;
}

template <int32_t OutputType>
NLX_Status OutputCount(NLX_Camera& camera, NLX_DeviceScriptContext&, const Arguments&,
                       Value& result) {
    result.integer = static_cast<int32_t>(camera.GetVideoOutputCount(OutputType));
    return NLX_STATUS_OK;
}

// A negative index reads as one far past the end: empty text.
template <std::wstring (NLX_Camera::*Get)(uint32_t) const>
NLX_Status IdAt(NLX_Camera& camera, NLX_DeviceScriptContext&, const Arguments& arguments,
                Value& result) {
    result.text = (camera.*Get)(static_cast<uint32_t>(arguments[0].integer));
    return NLX_STATUS_OK;
}

// ---- deleting and creating

template <NLX_Status (Setters::*Delete)()>
NLX_Status DeleteAll(NLX_Camera& camera, NLX_DeviceScriptContext&, const Arguments&, Value&) {
    (camera.GetPropertySetters().*Delete)();
    return NLX_STATUS_OK;
}

NLX_Status DeleteAllSources(NLX_Camera& camera, NLX_DeviceScriptContext&, const Arguments&,
                            Value&) {
    camera.GetPropertySetters().DeleteAllVideoSources(true);
    return NLX_STATUS_OK;
}

// The new object's id, named when a name was given; nothing created gives
// empty text.
void IdOfCreated(NLX_Camera& camera, NLX_DevicePropertiesBase* created, const std::wstring& name,
                 Value& result) {
    result.text.clear();
    if (created == nullptr)
        return;
    NLX_DeviceProperties* root = camera.GetDeviceProperties();
    NLX_LockObject hold(root->GetLock());
    if (!name.empty())
        created->SetName(name);
    result.text = created->GetId();
}

NLX_Status CreateProfile(NLX_Camera& camera, NLX_DeviceScriptContext&, const Arguments& arguments,
                         Value& result) {
    Profile* profile = nullptr;
    if (arguments[0].integer >= 0)
        camera.GetPropertySetters().GetOrAddVideoProfile(
            profile, static_cast<uint32_t>(arguments[0].integer));
    IdOfCreated(camera, profile, arguments[1].text, result);
    return NLX_STATUS_OK;
}

NLX_Status CreateSource(NLX_Camera& camera, NLX_DeviceScriptContext&, const Arguments& arguments,
                        Value& result) {
    Source* source = nullptr;
    if (arguments[1].integer >= 0)
        camera.GetPropertySetters().SetVideoSource(
            arguments[0].integer, static_cast<uint32_t>(arguments[1].integer), source);
    IdOfCreated(camera, source, arguments[2].text, result);
    return NLX_STATUS_OK;
}

NLX_Status CreateOutput(NLX_Camera& camera, NLX_DeviceScriptContext&, const Arguments& arguments,
                        Value& result) {
    Output* output = nullptr;
    if (arguments[1].integer >= 0)
        camera.GetPropertySetters().CreateVideoOutput(
            arguments[0].integer, static_cast<uint32_t>(arguments[1].integer), output);
    IdOfCreated(camera, output, arguments[2].text, result);
    return NLX_STATUS_OK;
}

// ---- profile links: the ids are stored as given

template <void (Setters::*Set)(Profile*, const std::wstring&)>
NLX_Status LinkProfile(NLX_Camera& camera, NLX_DeviceScriptContext&, const Arguments& arguments,
                       Value&) {
    Profile* profile = NLX_FindCameraVideoProfile(arguments[0].text, &camera);
    if (profile != nullptr)
        (camera.GetPropertySetters().*Set)(profile, arguments[1].text);
    return NLX_STATUS_OK;
}

// ---- sources: the setters leave a source of another kind alone

template <class T, void (Setters::*Set)(Source*, T)>
NLX_Status SetSourceValue(NLX_Camera& camera, NLX_DeviceScriptContext&, const Arguments& arguments,
                          Value&) {
    Source* source = NLX_FindCameraVideoSource(arguments[0].text, &camera);
    if (source == nullptr)
        return NLX_STATUS_OK;
    if constexpr (std::is_same_v<T, bool>)
        (camera.GetPropertySetters().*Set)(source, arguments[1].integer != 0);
    else
        (camera.GetPropertySetters().*Set)(source, static_cast<T>(arguments[1].integer));
    return NLX_STATUS_OK;
}

template <void (Setters::*Set)(Source*, const std::wstring&)>
NLX_Status SetSourceText(NLX_Camera& camera, NLX_DeviceScriptContext&, const Arguments& arguments,
                         Value&) {
    Source* source = NLX_FindCameraVideoSource(arguments[0].text, &camera);
    if (source != nullptr)
        (camera.GetPropertySetters().*Set)(source, arguments[1].text);
    return NLX_STATUS_OK;
}

NLX_Status SetNetworkPassword(NLX_Camera& camera, NLX_DeviceScriptContext&,
                              const Arguments& arguments, Value&) {
    Source* source = NLX_FindCameraVideoSource(arguments[0].text, &camera);
    if (source != nullptr)
        camera.SetNetworkSourcePassword(*source, arguments[1].text);
    return NLX_STATUS_OK;
}

NLX_DevicePropertiesVideoSourceQuad* FindQuad(NLX_Camera& camera, const std::wstring& id) {
    Source* source = NLX_FindCameraVideoSource(id, &camera);
    return source != nullptr && source->GetSourceType() == NLX_VIDEO_SOURCE_QUAD
               ? static_cast<NLX_DevicePropertiesVideoSourceQuad*>(source)
               : nullptr;
}

// Columns first, then rows: each side's rule sees the other's new value.
NLX_Status SetQuadGridSize(NLX_Camera& camera, NLX_DeviceScriptContext&, const Arguments& arguments,
                           Value&) {
    Source* source = FindQuad(camera, arguments[0].text);
    if (source == nullptr)
        return NLX_STATUS_OK;
    camera.GetPropertySetters().SetVideoSourceQuadColumns(
        source, static_cast<uint32_t>(arguments[1].integer));
    camera.GetPropertySetters().SetVideoSourceQuadRows(source,
                                                       static_cast<uint32_t>(arguments[2].integer));
    return NLX_STATUS_OK;
}

// Column and row compare as unsigned and stop at the last of the grid, so a
// negative one picks the last; the cell counts row by row.
NLX_Status SetQuadCellSourceId(NLX_Camera& camera, NLX_DeviceScriptContext&,
                               const Arguments& arguments, Value&) {
    NLX_DevicePropertiesVideoSourceQuad* quad = FindQuad(camera, arguments[0].text);
    if (quad == nullptr)
        return NLX_STATUS_OK;
    NLX_QuadGridSize grid;
    {
        NLX_LockObject hold(camera.GetDeviceProperties()->GetLock());
        grid = quad->GetGrid();
    }
    const uint32_t columns = std::max<uint32_t>(grid.columns, 1);
    const uint32_t rows = std::max<uint32_t>(grid.rows, 1);
    const uint32_t column = std::min(static_cast<uint32_t>(arguments[1].integer), columns - 1);
    const uint32_t row = std::min(static_cast<uint32_t>(arguments[2].integer), rows - 1);
    camera.GetPropertySetters().SetVideoSourceQuadCellSourceId(quad, column + row * columns,
                                                               arguments[3].text);
    return NLX_STATUS_OK;
}

// ---- displays and outputs

NLX_Status SetDisplaySourceId(NLX_Camera& camera, NLX_DeviceScriptContext&,
                              const Arguments& arguments, Value&) {
    Output* output = NLX_FindCameraVideoOutput(arguments[0].text, &camera);
    if (output != nullptr)
        camera.GetPropertySetters().SetVideoDisplaySourceId(output, arguments[1].text);
    return NLX_STATUS_OK;
}

// A display takes it only on the models whose displays have their own.
NLX_Status SetOutputResolution(NLX_Camera& camera, NLX_DeviceScriptContext&,
                               const Arguments& arguments, Value&) {
    Output* output = NLX_FindCameraVideoOutput(arguments[0].text, &camera);
    if (output == nullptr)
        return NLX_STATUS_OK;
    const bool ownResolution =
        std::find(std::begin(kDisplayResolutionModels), std::end(kDisplayResolutionModels),
                  camera.GetCameraModel()) != std::end(kDisplayResolutionModels);
    if (output->GetOutputType() == NLX_VIDEO_OUTPUT_DISPLAY && !ownResolution)
        return NLX_STATUS_OK;
    camera.GetPropertySetters().SetVideoOutputResolution(output, arguments[1].integer);
    return NLX_STATUS_OK;
}

// 1/1 unless the text is a valid "N/D"; a rate of no frames is not taken.
NLX_Status SetOutputFrameRate(NLX_Camera& camera, NLX_DeviceScriptContext&,
                              const Arguments& arguments, Value&) {
    Output* output = NLX_FindCameraVideoOutput(arguments[0].text, &camera);
    if (output == nullptr)
        return NLX_STATUS_OK;
    NLX_FrameRate rate(1, 1);
    rate.Parse(arguments[1].text);
    if (rate.GetNumerator() > 0)
        camera.GetPropertySetters().SetVideoOutputFrameRate(output, rate);
    return NLX_STATUS_OK;
}

// The value limited to the given bounds, low bound first.
int32_t Limit(int32_t value, int32_t low, int32_t high) {
    return std::min(std::max(value, low), high);
}

template <int32_t Low, int32_t High>
int32_t LimitTo(const Stream&, int32_t value) {
    return Limit(value, Low, High);
}

int32_t LimitBitRate(const Stream& stream, int32_t value) {
    return Limit(value, stream.GetBitRateMinimum(), stream.GetBitRateMaximum());
}

int32_t AsGiven(const Stream&, int32_t value) {
    return value;
}

template <void (Setters::*Set)(Stream*, int32_t), int32_t (*Adjust)(const Stream&, int32_t)>
NLX_Status SetStreamValue(NLX_Camera& camera, NLX_DeviceScriptContext&, const Arguments& arguments,
                          Value&) {
    Stream* stream = NLX_FindCameraVideoStream(arguments[0].text, &camera);
    if (stream == nullptr)
        return NLX_STATUS_OK;
    int32_t value = 0;
    {
        NLX_LockObject hold(camera.GetDeviceProperties()->GetLock());
        value = Adjust(*stream, arguments[1].integer);
    }
    (camera.GetPropertySetters().*Set)(stream, value);
    return NLX_STATUS_OK;
}

// Only a text that parses to an address is taken.
NLX_Status SetOutputDestination(NLX_Camera& camera, NLX_DeviceScriptContext&,
                                const Arguments& arguments, Value&) {
    Stream* stream = NLX_FindCameraVideoStream(arguments[0].text, &camera);
    if (stream == nullptr)
        return NLX_STATUS_OK;
    NLX_Address address;
    address.ParseQuiet(arguments[1].text);
    if (address.IsSet())
        camera.GetPropertySetters().SetVideoOutputDestination(stream, address);
    return NLX_STATUS_OK;
}

constexpr int32_t kInteger = NLX_SCRIPT_TYPE_INTEGER;
constexpr int32_t kString = NLX_SCRIPT_TYPE_STRING;
constexpr int32_t kNone = NLX_SCRIPT_TYPE_NONE;
constexpr int32_t kStream = NLX_VIDEO_OUTPUT_STREAM;
constexpr int32_t kDisplay = NLX_VIDEO_OUTPUT_DISPLAY;

// clang-format off
const NLX_DeviceScriptCameraFunction kFunctions[] = {
    {L"getvideoprofilecount", {}, kInteger, ProfileCount},
    {L"getvideosourcecount", {}, kInteger, SourceCount},
    {L"getvideoencodercount", {}, kInteger, OutputCount<kStream>},
    {L"getvideodisplaycount", {}, kInteger, OutputCount<kDisplay>},
    {L"getvideoprofileid", {{L"profileindex", kInteger}}, kString, IdAt<&NLX_Camera::GetVideoProfileId>},
    {L"getvideosourceid", {{L"sourceindex", kInteger}}, kString, IdAt<&NLX_Camera::GetVideoSourceId>},
    {L"getvideoencoderid", {{L"encoderindex", kInteger}}, kString, IdAt<&NLX_Camera::GetVideoEncoderId>},
    {L"getvideodisplayid", {{L"displayindex", kInteger}}, kString, IdAt<&NLX_Camera::GetVideoDisplayId>},
    {L"getptzid", {{L"ptzindex", kInteger}}, kString, IdAt<&NLX_Camera::GetPtzId>},
    {L"deleteallvideoprofiles", {}, kNone, DeleteAll<&Setters::DeleteAllVideoProfiles>},
    {L"deleteallvideosources", {}, kNone, DeleteAllSources},
    {L"deleteallvideoencoders", {}, kNone, DeleteAll<&Setters::DeleteAllVideoEncoders>},
    {L"deleteallvideodisplays", {}, kNone, DeleteAll<&Setters::DeleteAllVideoDisplays>},
    {L"deleteallvideooutputs", {}, kNone, DeleteAll<&Setters::DeleteAllVideoOutputs>},
    {L"createvideoprofile", {{L"profileindex", kInteger}, {L"profilename", kString}}, kString, CreateProfile},
    {L"createvideosource", {{L"sourcetype", kInteger}, {L"sourceindex", kInteger}, {L"sourcename", kString}}, kString, CreateSource},
    {L"createvideooutput", {{L"outputtype", kInteger}, {L"outputindex", kInteger}, {L"outputname", kString}}, kString, CreateOutput},
    {L"setvideoprofilesourceid", {{L"profileid", kString}, {L"sourceid", kString}}, kNone, LinkProfile<&Setters::SetVideoProfileSourceId>},
    {L"setvideoprofileencoderid", {{L"profileid", kString}, {L"encoderid", kString}}, kNone, LinkProfile<&Setters::SetVideoProfileEncoderId>},
    {L"setvideoprofileptzid", {{L"profileid", kString}, {L"ptzid", kString}}, kNone, LinkProfile<&Setters::SetVideoProfilePtzId>},
    {L"setvideosourcenetworktype", {{L"netsourceid", kString}, {L"netsourcetype", kInteger}}, kNone, SetSourceValue<int32_t, &Setters::SetVideoSourceNetworkType>},
    {L"setvideosourcenetworkcodec", {{L"netsourceid", kString}, {L"codec", kInteger}}, kNone, SetSourceValue<int32_t, &Setters::SetVideoSourceNetworkCodec>},
    {L"setvideosourcenetworkcodecautodetect", {{L"netsourceid", kString}, {L"autodetectcodec", kInteger}}, kNone, SetSourceValue<bool, &Setters::SetVideoSourceNetworkCodecAutoDetect>},
    {L"setvideosourcenetworkrtpaddress", {{L"netsourceid", kString}, {L"rtpaddress", kString}}, kNone, SetSourceText<&Setters::SetVideoSourceNetworkRtpAddress>},
    {L"setvideosourcenetworkrtpclockrate", {{L"netsourceid", kString}, {L"rtpclockrate", kInteger}}, kNone, SetSourceValue<uint32_t, &Setters::SetVideoSourceNetworkRtpClockRate>},
    {L"setvideosourcenetworkrtppayloadtype", {{L"netsourceid", kString}, {L"rtppayloadtype", kInteger}}, kNone, SetSourceValue<uint32_t, &Setters::SetVideoSourceNetworkRtpPayloadType>},
    {L"setvideosourcenetworkrtspurl", {{L"netsourceid", kString}, {L"rtspurl", kString}}, kNone, SetSourceText<&Setters::SetVideoSourceNetworkRtspUrl>},
    {L"setvideosourcenetworkusername", {{L"netsourceid", kString}, {L"username", kString}}, kNone, SetSourceText<&Setters::SetVideoSourceNetworkUserName>},
    {L"setvideosourcenetworkpassword", {{L"netsourceid", kString}, {L"password", kString}}, kNone, SetNetworkPassword},
    {L"setvideosourcenetworkstreamovertcp", {{L"netsourceid", kString}, {L"streamovertcp", kInteger}}, kNone, SetSourceValue<bool, &Setters::SetVideoSourceNetworkStreamOverTcp>},
    {L"setvideosourcequadgridsize", {{L"quadsourceid", kString}, {L"columns", kInteger}, {L"rows", kInteger}}, kNone, SetQuadGridSize},
    {L"setvideosourcequadsourceid", {{L"quadsourceid", kString}, {L"column", kInteger}, {L"row", kInteger}, {L"sourceid", kString}}, kNone, SetQuadCellSourceId},
    {L"setvideosourcequadresolution", {{L"quadsourceid", kString}, {L"resolution", kInteger}}, kNone, SetSourceValue<int32_t, &Setters::SetVideoSourceQuadResolution>},
    {L"setvideosourcequadaspectratio", {{L"quadsourceid", kString}, {L"aspectratio", kInteger}}, kNone, SetSourceValue<int32_t, &Setters::SetVideoSourceQuadAspectRatio>},
    {L"setvideosourcequadsourceaspectratiomode", {{L"quadsourceid", kString}, {L"sourceaspectratiomode", kInteger}}, kNone, SetSourceValue<int32_t, &Setters::SetVideoSourceQuadSourceAspectRatioMode>},
    {L"setvideodisplaysourceid", {{L"outputid", kString}, {L"sourceid", kString}}, kNone, SetDisplaySourceId},
    {L"setvideooutputresolution", {{L"outputid", kString}, {L"resolution", kInteger}}, kNone, SetOutputResolution},
    {L"setvideooutputframerate", {{L"outputid", kString}, {L"framerate", kString}}, kNone, SetOutputFrameRate},
    {L"setvideooutputcodec", {{L"outputid", kString}, {L"codec", kInteger}}, kNone, SetStreamValue<&Setters::SetVideoOutputCodec, AsGiven>},
    {L"setvideooutputbitrate", {{L"outputid", kString}, {L"bitrate", kInteger}}, kNone, SetStreamValue<&Setters::SetVideoOutputBitRate, LimitBitRate>},
    {L"setvideooutputbitratemode", {{L"outputid", kString}, {L"bitratemode", kInteger}}, kNone, SetStreamValue<&Setters::SetVideoOutputBitRateMode, AsGiven>},
    {L"setvideooutputidrrate", {{L"outputid", kString}, {L"idrrate", kInteger}}, kNone, SetStreamValue<&Setters::SetVideoOutputIdrRate, LimitTo<1, 450>>},
    {L"setvideooutputquality", {{L"outputid", kString}, {L"quality", kInteger}}, kNone, SetStreamValue<&Setters::SetVideoOutputQuality, LimitTo<0, 100>>},
    {L"setvideooutputslicemode", {{L"outputid", kString}, {L"slicemode", kInteger}}, kNone, SetStreamValue<&Setters::SetVideoOutputSliceMode, AsGiven>},
    {L"setvideooutputtransmitmode", {{L"outputid", kString}, {L"transmitmode", kInteger}}, kNone, SetStreamValue<&Setters::SetVideoOutputTransmitMode, AsGiven>},
    {L"setvideooutputdestination", {{L"outputid", kString}, {L"destination", kString}}, kNone, SetOutputDestination},
};
// clang-format on

}  // namespace

const NLX_DeviceScriptCameraFunction* NLX_DeviceScriptCameraVideoFunctions(size_t& count) {
    count = std::size(kFunctions);
    return kFunctions;
}
