// The 17-byte camera data block: the camera's imaging settings in one reply,
// read by the Pelco D and the Cohu controllers and answered by their device
// sides.
//
//  0 reserved           6 slow shutter limit   12 night bit, IR-cut threshold
//  1 block camera type  7 iris                 13 gain
//  2 flags              8 maximum AGC (0..15)  14 white balance, digital zoom
//  3 contrast           9 brightness           15 stabilisation, defog, WDR
//  4 exposure mode     10 exposure comp.       16 reserved
//  5 shutter code      11 aperture

#include <array>
#include <string>

#include "camera/Camera.h"
#include "camera/CameraParameters.h"
#include "core/Log.h"
#include "core/SourceFile.h"
#include "protocols-cohu-pelco-ntcip/pelco/MessagePelcoD.h"
#include "protocols-cohu-pelco-ntcip/pelco/PelcoDCodes.h"

namespace {

enum Flag : uint8_t {
    kAutoFocus = 0x01,
    kAutoIris = 0x02,
    kBacklight = 0x04,
    kExposureCompensation = 0x08,
    kAutoIrCut = 0x10,
    kAutoShutter = 0x20,
    kPowerOn = 0x40,
    kVideoLive = 0x80,
};

constexpr int32_t kFeatureWhiteBalance = 54;
constexpr int32_t kFeatureVideoOutput = 55;
constexpr int32_t kFeatureContrast = 85;
constexpr uint32_t kUnknown = 0xFFFFFFFFu;

// The camera's ranges of the scaled settings; the full byte without a camera.
struct Ranges {
    int32_t irisMin = 0, irisMax = 255;
    int32_t agcMin = 0, agcMax = 15;
    int32_t brightnessMin = 0, brightnessMax = 255;
    int32_t compensationMin = 0, compensationMax = 255;
    int32_t gainMin = 0, gainMax = 255;
};

Ranges RangesOf(const NLX_Camera* camera) {
    Ranges r;
    if (!camera)
        return r;
    if (const NLX_CameraParameters* p = camera->GetCameraParameters()) {
        r.irisMin = p->irisRange.minimum.load();
        r.irisMax = p->irisRange.maximum.load();
        r.compensationMin = p->exposureCompensationRange.minimum.load();
        r.compensationMax = p->exposureCompensationRange.maximum.load();
    }
    camera->GetMaxAgcRange(r.agcMin, r.agcMax);
    r.brightnessMin = camera->GetBrightnessRangeMin();
    r.brightnessMax = camera->GetBrightnessRangeMax();
    r.gainMin = camera->GetGainRangeMin();
    r.gainMax = camera->GetGainRangeMax();
    return r;
}

const wchar_t* OnOff(bool on) {
    return on ? L"On" : L"Off";
}

// ---- decoding

uint32_t SlowShutterLimit(uint32_t code) {
    switch (code) {
        case 0:
            return 2;
        case 2:
            return 4;
        case 3:
            return 5;
        case 4:
            return 6;
        case 5:
            return 7;
        default:
            return 3;
    }
}

// Field codes 0 (not reported), then off and the modes in order.
const wchar_t* const kStabilisationNames[] = {L"Off>", L"10Hz>", L"5Hz>"};
const wchar_t* const kDefogNames[] = {L"Off>", L"On>", L"Auto>"};
const wchar_t* const kWideDynamicRangeNames[] = {L"Off>", L"On>", L"On (Glare 1)>",
                                                 L"On (Glare 2)>"};

uint32_t DecodeStabilisation(uint32_t field) {
    switch (field) {
        case 0:
            return 255;  // not reported
        case 1:
            return 0;
        case 2:
            return 2;
        case 3:
            return 1;
        default:
            NLX_LOG(NLX_LOG_ERROR, L"CamDataGet - Unknown EIS state: %d; returning EIS Off",
                    static_cast<int32_t>(field));
            return 0;
    }
}

uint32_t DecodeWideDynamicRange(uint32_t field) {
    if (field <= 4)
        return field == 0 ? 0 : field - 1;
    NLX_LOG(NLX_LOG_ERROR, L"CamDataGet - Unknown WideDynamicRange state: %d; returning WDR Off",
            static_cast<int32_t>(field));
    return 0;
}

// ---- encoding

int32_t Value(int32_t (NLX_Camera::*getter)(int32_t&) const, const NLX_Camera& camera) {
    int32_t value = 0;
    (camera.*getter)(value);
    return value;
}

uint8_t EncodeSlowShutter(int32_t mode) {
    switch (mode) {
        case 0:
        case 2:
            return 0;
        case 4:
            return 2;
        case 5:
            return 3;
        case 6:
            return 4;
        case 7:
            return 5;
        default:
            return 1;
    }
}

}  // namespace

NLX_Status NLX_MessagePelcoD::DecodeCameraData(NLX_Message& message, const uint8_t* b,
                                               uint32_t count) {
    if (!b || count != NLX_PELCO_CAMERA_DATA_SIZE)
        return NLX_FAIL(NLX_STATUS_COM_MESSAGE_BAD);
    const NLX_MessageDevice* device = message.GetDevice();
    NLX_Camera* camera = dynamic_cast<NLX_Camera*>(message.GetDevice());
    auto supported = [device](int32_t feature) {
        return device && device->IsFeatureSupported(feature);
    };
    // A reported block camera type sets the ranges its values are read in.
    const uint32_t type = b[1];
    if (type != 0 && camera && camera->GetCameraParameters() &&
        static_cast<int32_t>(type) != camera->GetSetting(NLX_CS_CameraType).value.load())
        camera->GetCameraParameters()->ApplyCameraType(static_cast<int32_t>(type));
    const Ranges r = RangesOf(camera);
    const uint32_t flags = b[2];
    std::wostringstream& trace = message.TraceText();
    std::array<uint32_t, NLX_PELCO_CAMERA_DATA_VALUES> v{};

    v[0] = type;
    v[1] = (flags & kAutoFocus) ? 1 : 0;
    v[2] = (flags & kAutoIris) ? 1 : 0;
    v[3] = (flags & kBacklight) ? 1 : 0;
    v[4] = (flags & kExposureCompensation) ? 1 : 0;
    v[5] = (flags & kAutoIrCut) ? 1 : 0;
    v[6] = (flags & kAutoShutter) ? 1 : 0;
    v[7] = (flags & kPowerOn) ? 1 : 2;
    v[8] = !supported(kFeatureVideoOutput) ? 0 : (flags & kVideoLive) ? 1 : 2;
    trace << L"<Res=" << NLX_PelcoHex2(b[0]) << L"><CamType=" << type << L"><Flags AF="
          << OnOff(v[1]) << L" AI=" << OnOff(v[2]) << L" BC=" << OnOff(v[3]) << L" EC="
          << OnOff(v[4]) << L" AICR=" << OnOff(v[5]) << L" AS=" << OnOff(v[6]) << L" CamPwr="
          << OnOff(v[7] == 1);
    if (supported(kFeatureVideoOutput))
        trace << L" VidOut=" << OnOff(v[8] == 1);
    trace << L">";

    const bool contrastMissing = b[3] == 0 && !supported(kFeatureContrast);
    v[9] = contrastMissing ? 128 : b[3];
    if (!contrastMissing)
        trace << L"<Contrast=" << v[9] << L">";

    if (b[4] >= 1 && b[4] <= NLX_PELCO_EXPOSURE_MODE_COUNT) {
        v[10] = b[4] - 1u;
        trace << L"<ExposureMode=" << NLX_PelcoExposureModeName(b[4] - 1) << L">";
    } else {
        NLX_LOG(NLX_LOG_ERROR, L"CamDataGet - Unknown exposure mode %d",
                static_cast<int32_t>(b[4]));
        v[10] = kUnknown;
        trace << L"<ExposureMode=Unknown>";
    }

    if (flags & kAutoShutter) {
        v[11] = 0;
    } else if (const NLX_PelcoShutter* shutter = NLX_FindPelcoShutterCode(b[5])) {
        v[11] = static_cast<uint32_t>(shutter->denominator);
    } else {
        NLX_LOG(NLX_LOG_ERROR, L"CamDataGet - Unknown shutter speed %d",
                static_cast<int32_t>(b[5]));
        v[11] = kUnknown;
    }
    if (v[11] == 0)
        trace << L"<ShutterSpeed=Auto>";
    else
        trace << L"<ShutterSpeed=1/" << static_cast<int32_t>(v[11]) << L">";

    v[12] = SlowShutterLimit(b[6]);
    v[13] = (flags & kAutoShutter) ? 0 : 1;
    trace << L"<SlowShutter Limit=" << v[12] << L" Mode=" << (v[13] ? L"Manual>" : L"Auto>");

    v[14] = static_cast<uint32_t>(NLX_MapRange(b[7], r.irisMin, r.irisMax, 0, 255));
    v[15] = static_cast<uint32_t>(NLX_MapRange(b[8], 0, 15, r.agcMin, r.agcMax));
    v[16] = static_cast<uint32_t>(NLX_MapRange(b[9], r.brightnessMin, r.brightnessMax, 0, 255));
    v[17] =
        static_cast<uint32_t>(NLX_MapRange(b[10], r.compensationMin, r.compensationMax, 0, 255));
    v[18] = b[11];
    trace << L"<Iris=" << b[7] + 0u << L"><AGC=" << b[8] + 0u << L"><Brightness=" << b[9] + 0u
          << L"><ExposureComp=" << b[10] + 0u << L"><Aperture=" << b[11] + 0u << L">";

    v[19] = (flags & kAutoIrCut) ? 0 : (b[12] & 1) ? 2 : 1;
    v[20] = static_cast<uint32_t>(NLX_MapRange(b[12] >> 1, 0, 127, 0, 255));
    static const wchar_t* const kDayNight[] = {L"Auto", L"Day", L"Night"};
    trace << L"<ICR Mode=" << kDayNight[v[19]] << L" Level=" << (b[12] >> 1) << L">";

    v[21] = static_cast<uint32_t>(NLX_MapRange(b[13], r.gainMin, r.gainMax, 0, 255));
    trace << L"<Gain=" << b[13] + 0u << L">";

    if (supported(kFeatureWhiteBalance)) {
        const uint32_t code = b[14] & 0x0F;
        if (const NLX_PelcoWhiteBalance* wb = NLX_FindPelcoWhiteBalanceCode(code)) {
            v[22] = static_cast<uint32_t>(wb->mode);
            trace << L"<WhiteBalance=" << wb->name << L">";
        } else {
            NLX_LOG(NLX_LOG_ERROR, L"CamDataGet - Unknown white balance mode %d; returning Auto",
                    static_cast<int32_t>(code));
            v[22] = 7;
            trace << L"<WhiteBalance=Unknown (Auto)>";
        }
    }
    v[23] = b[14] < 16 ? 100 : (b[14] >> 4) * 100u;
    trace << L"<DigitalZoom=" << v[23] << L">";

    const uint32_t stabilisation = b[15] & 7;
    const uint32_t defog = (b[15] >> 3) & 3;
    const uint32_t wideDynamicRange = (b[15] >> 5) & 7;
    v[24] = DecodeStabilisation(stabilisation);
    v[25] = defog == 0 ? 0 : defog - 1;
    v[26] = DecodeWideDynamicRange(wideDynamicRange);
    if (stabilisation != 0)
        trace << L"<EIS=" << kStabilisationNames[v[24] == 255 ? 0 : v[24]];
    if (defog != 0)
        trace << L"<Defog=" << kDefogNames[v[25]];
    if (wideDynamicRange != 0)
        trace << L"<WideDynamicRange=" << kWideDynamicRangeNames[v[26]];
    trace << L"<Res=00><Res=" << NLX_PelcoHex2(b[16]) << L">";

    for (uint32_t value : v) {
        const NLX_Status status = message.AppendResponseUInt(value);
        if (status != NLX_STATUS_OK)
            return NLX_FAIL(status);
    }
    return NLX_STATUS_OK;
}

NLX_Status NLX_MessagePelcoD::EncodeCameraData(NLX_Message& message, uint8_t* b, uint32_t count) {
    if (!b || count != NLX_PELCO_CAMERA_DATA_SIZE)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    NLX_Camera* camera = dynamic_cast<NLX_Camera*>(message.GetDevice());
    if (!camera)
        return NLX_FAIL(NLX_STATUS_UNEXPECTED_NULL_POINTER);
    const NLX_Camera& c = *camera;
    const Ranges r = RangesOf(camera);
    std::wostringstream& trace = message.TraceText();
    for (uint32_t i = 0; i < count; ++i) b[i] = 0;

    const int32_t type = c.GetSetting(NLX_CS_CameraType).value.load();
    const int32_t dayNight = Value(&NLX_Camera::GetDayNightMode, c);
    const int32_t shutter = Value(&NLX_Camera::GetShutterSpeed, c);
    b[1] = static_cast<uint8_t>(type);
    uint8_t flags = 0;
    flags |= c.GetFocusAutoEnabled() != 0 ? kAutoFocus : 0;
    flags |= c.GetIrisAutoEnabled() != 0 ? kAutoIris : 0;
    flags |= Value(&NLX_Camera::GetBacklightCompensationMode, c) == 1 ? kBacklight : 0;
    flags |= Value(&NLX_Camera::GetExposureCompensationMode, c) == 1 ? kExposureCompensation : 0;
    flags |= dayNight == 0 ? kAutoIrCut : 0;
    flags |= shutter == 0 ? kAutoShutter : 0;
    flags |= Value(&NLX_Camera::GetCameraPower, c) != 2 ? kPowerOn : 0;
    flags |= Value(&NLX_Camera::GetVideoOutput, c) != 2 ? kVideoLive : 0;
    b[2] = flags;
    trace << L"<CameraDataGet><Res00><CamType=" << type << L"><Flags AF="
          << OnOff(flags & kAutoFocus) << L" AI=" << OnOff(flags & kAutoIris) << L" BC="
          << OnOff(flags & kBacklight) << L" EC=" << OnOff(flags & kExposureCompensation)
          << L" AICR=" << OnOff(flags & kAutoIrCut) << L" AS=" << OnOff(flags & kAutoShutter)
          << L" CamPwr=" << OnOff(flags & kPowerOn) << L" VidOut=" << OnOff(flags & kVideoLive)
          << L">";

    const int32_t contrast = Value(&NLX_Camera::GetContrast, c);
    b[3] = static_cast<uint8_t>(contrast);
    trace << L"<Contrast=" << b[3] + 0u << L">";

    const int32_t exposure = Value(&NLX_Camera::GetExposureMode, c);
    if (NLX_PelcoExposureModeName(exposure)) {
        b[4] = static_cast<uint8_t>(exposure + 1);
    } else {
        NLX_LOG(NLX_LOG_DEV, L"CamDataGet - Unknown exposure mode %d", exposure);
        b[4] = 1;
    }
    trace << L"<ExposureMode=" << NLX_PelcoExposureModeName(b[4] - 1) << L">";

    if (const NLX_PelcoShutter* code = NLX_FindPelcoShutterDenominator(shutter)) {
        b[5] = static_cast<uint8_t>(code->code);
    } else {
        NLX_LOG(NLX_LOG_DEV, L"CamDataGet - Unknown shutter speed %d", shutter);
        b[5] = 0xFF;
    }
    trace << L"<ShutterSpeed=" << b[5] + 0u << L">";

    b[6] = EncodeSlowShutter(Value(&NLX_Camera::GetSlowShutterMode, c));
    trace << L"<SlowShutter=" << b[6] + 0u << L">";

    int32_t agc = 0;
    c.GetMaxAgc(agc);
    b[7] = static_cast<uint8_t>(
        NLX_MapRange(Value(&NLX_Camera::GetIris, c), 0, 255, r.irisMin, r.irisMax));
    b[8] = static_cast<uint8_t>(NLX_MapRange(agc, r.agcMin, r.agcMax, 0, 15));
    b[9] = static_cast<uint8_t>(
        NLX_MapRange(c.GetBrightness(), 0, 255, r.brightnessMin, r.brightnessMax));
    b[10] = static_cast<uint8_t>(NLX_MapRange(Value(&NLX_Camera::GetExposureCompensation, c), 0,
                                              255, r.compensationMin, r.compensationMax));
    trace << L"<Iris=" << b[7] + 0u << L"><AGC=" << b[8] + 0u << L"><Brightness=" << b[9] + 0u
          << L"><ExposureComp=" << b[10] + 0u << L">";

    const int32_t threshold =
        NLX_MapRange(Value(&NLX_Camera::GetIrCutFilterThreshold, c), 0, 255, 0, 127);
    b[12] = static_cast<uint8_t>(threshold * 2 + (dayNight != 0 && dayNight != 1 ? 1 : 0));
    trace << L"<ICR Mode=" << dayNight << L" Level=" << threshold << L">";

    b[13] = static_cast<uint8_t>(
        NLX_MapRange(Value(&NLX_Camera::GetGain, c), 0, 255, r.gainMin, r.gainMax) & 0x0F);
    trace << L"<Gain=" << b[13] + 0u << L">";

    int32_t whiteBalance = 0;
    camera->GetWhiteBalance(whiteBalance);
    uint32_t code = 1;
    if (const NLX_PelcoWhiteBalance* wb = NLX_FindPelcoWhiteBalanceMode(whiteBalance)) {
        code = wb->code;
        trace << L"<WB=" << wb->name << L">";
    } else {
        NLX_LOG(NLX_LOG_DEV, L"CamDataGet - Unknown white balance %d", whiteBalance);
        trace << L"<WB=Unknown (Auto)>";
    }
    int32_t digitalZoom = 100;
    c.GetZoomDigitalMax(digitalZoom);
    b[14] = static_cast<uint8_t>(code | (static_cast<uint32_t>(digitalZoom / 100) << 4));
    trace << L"<DigitalZoom=" << digitalZoom << L">";

    const int32_t stabilisation = Value(&NLX_Camera::GetImageStabilization, c);
    const int32_t defog = Value(&NLX_Camera::GetDefogMode, c);
    const int32_t wideDynamicRange = Value(&NLX_Camera::GetWideDynamicRangeMode, c);
    static const uint8_t kStabilisationFields[] = {1, 3, 2};
    uint8_t fields = 0;
    if (stabilisation >= 0 && stabilisation <= 2)
        fields |= kStabilisationFields[stabilisation];
    else
        NLX_LOG(NLX_LOG_DEV, L"CamDataGet - Unknown EIS state: %d; returning EIS unknown",
                stabilisation);
    if (defog >= 0 && defog <= 2)
        fields |= static_cast<uint8_t>((defog + 1) << 3);
    else
        NLX_LOG(NLX_LOG_DEV, L"CamDataGet - Unknown Defog state: %d; returning Defog unknown",
                defog);
    if (wideDynamicRange >= 0 && wideDynamicRange <= 3)
        fields |= static_cast<uint8_t>((wideDynamicRange + 1) << 5);
    else
        NLX_LOG(NLX_LOG_DEV,
                L"CamDataGet - Unknown WideDynamicRange state: %d; returning WideDynamicRange "
                L"unknown",
                wideDynamicRange);
    b[15] = fields;
    trace << L"<EIS=" << stabilisation << L"><Defog=" << defog << L"><WideDynamicRange="
          << wideDynamicRange << L"><Res00>";
    return NLX_STATUS_OK;
}
