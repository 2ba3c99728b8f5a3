#include "deviceprops/DevicePropertiesVideoStreaming.h"

#include <new>

#include "core/Log.h"

const NLX_TokenEntry NLX_VideoCodecProfileNames[] = {
    {L"High", 2, nullptr},   {L"Main", 1, nullptr},     {L"Baseline", 0, nullptr},
    {L"Simple", 3, nullptr}, {L"H265Main", 4, nullptr}, {L"H265Main10", 5, nullptr},
    {nullptr, -1, nullptr},
};

const NLX_TokenEntry NLX_VideoSliceModeNames[] = {
    {L"SingleSlice", 0, nullptr},   {L"Packet", 1, nullptr}, {L"MacroBlock", 2, nullptr},
    {L"MacroBlockRow", 3, nullptr}, {nullptr, -1, nullptr},
};

const NLX_TokenEntry NLX_VideoBitRateModeNames[] = {
    {L"constant", 0, nullptr}, {L"variable", 1, nullptr}, {nullptr, -1, nullptr}};

const NLX_TokenEntry NLX_VideoTransmitModeNames[] = {
    {L"unicast", 0, nullptr}, {L"multicast", 1, nullptr}, {nullptr, -1, nullptr}};

const NLX_TokenEntry NLX_VideoContainerNames[] = {
    {L"raw", 0, nullptr},         {L"mpeg2ts", 1, nullptr}, {L"mpeg2ts-cbr", 2, nullptr},
    {L"mpeg2ts-udp", 3, nullptr}, {nullptr, -1, nullptr},
};

namespace {

enum StreamElement : int32_t {
    kEncoder = 0,
    kVideoCodec = 1,
    kVideoCodecProfile = 2,
    kSliceMode = 3,
    kEnabled = 4,
    kResolution = 5,
    kFrameRate = 6,
    kFrameRateNofM = 7,
    kTransmitMode = 8,
    kBitRate = 9,
    kBitRateMode = 10,
    kIdrInterval = 11,
    kOverlayMode = 12,
    kQuality = 13,
    kDestination = 14,
    kContainer = 15,
    kOverlayFlags = 16,
};

// What a camera type fixes for its streams.
struct TypeRule {
    int32_t constantMinimum, constantMaximum;
    int32_t variableMinimum, variableMaximum;
};

const TypeRule* RuleForType(uint32_t type) {
    static constexpr TypeRule kStandard{5, 3000, 5, 8000};
    static constexpr TypeRule kHigh{5, 16000, 5, 12000};
    switch (type) {
        case 6:
        case 10:
        case 12:
        case 22:
            return &kStandard;
        case 9:
        case 28:
        case 31:
        case 25:
        case 30:
        case 33:
            return &kHigh;
        default:
            return nullptr;
    }
}

// The resolution code and bit rate a new stream of the type gets.
void TypeDefaults(uint32_t type, int32_t codec, int32_t& resolution, int32_t& bitRate) {
    const bool hevcOrAvc = codec == NLX_VIDEO_CODEC_H264 || codec == NLX_VIDEO_CODEC_H265;
    switch (type) {
        case 9:
        case 28:
        case 31:
            resolution = hevcOrAvc ? 4 : 0;
            bitRate = (type != 9 && codec == NLX_VIDEO_CODEC_H265) ? 2000 : 4000;
            return;
        case 25:
        case 30:
        case 33:
            resolution = 4;
            bitRate = 2000;
            return;
        default:
            resolution = 0;
            bitRate = 1000;
            return;
    }
}

}  // namespace

NLX_DevicePropertiesVideoStreaming::NLX_DevicePropertiesVideoStreaming() {
    SetDefaults();
}

void NLX_DevicePropertiesVideoStreaming::SetDefaults() {
    m_enabled = true;
    m_codec = NLX_VIDEO_CODEC_H264;
    m_bitRate = 1000;
    m_bitRateMode = 0;
    m_idrInterval = 30;
    m_variableMinimum = 5;
    m_variableMaximum = 8000;
    m_constantMinimum = 5;
    m_constantMaximum = 3000;
    m_profile = 2;
    m_sliceMode = 0;
    m_quality = 30;
    m_transmitMode = 0;
    m_destination.Clear();
    m_container = 0;
    m_userValues = false;
}

NLX_DevicePropertiesVideoStreaming& NLX_DevicePropertiesVideoStreaming::operator=(
    const NLX_DevicePropertiesVideoStreaming& other) {
    if (&other != this) {
        NLX_DevicePropertiesVideoOutput::operator=(other);
        m_enabled = other.m_enabled;
        m_codec = other.m_codec;
        m_bitRate = other.m_bitRate;
        m_bitRateMode = other.m_bitRateMode;
        m_idrInterval = other.m_idrInterval;
        m_variableMinimum = other.m_variableMinimum;
        m_variableMaximum = other.m_variableMaximum;
        m_constantMinimum = other.m_constantMinimum;
        m_constantMaximum = other.m_constantMaximum;
        m_profile = other.m_profile;
        m_sliceMode = other.m_sliceMode;
        m_quality = other.m_quality;
        m_transmitMode = other.m_transmitMode;
        m_destination = other.m_destination;
        m_container = other.m_container;
        m_userValues = other.m_userValues;
    }
    return *this;
}

NLX_DevicePropertiesBase* NLX_DevicePropertiesVideoStreaming::Clone() const {
    return new (std::nothrow) NLX_DevicePropertiesVideoStreaming(*this);
}

int32_t NLX_DevicePropertiesVideoStreaming::GetBitRateMinimum() const {
    return m_bitRateMode != 0 ? m_variableMinimum : m_constantMinimum;
}

int32_t NLX_DevicePropertiesVideoStreaming::GetBitRateMaximum() const {
    return m_bitRateMode != 0 ? m_variableMaximum : m_constantMaximum;
}

void NLX_DevicePropertiesVideoStreaming::SetVideoCodecProfile(int32_t profile) {
    m_profile = profile;
    SetModified(true);
}

void NLX_DevicePropertiesVideoStreaming::SetSliceMode(int32_t mode) {
    m_sliceMode = mode;
    SetModified(true);
}

void NLX_DevicePropertiesVideoStreaming::SetQuality(int32_t quality) {
    m_quality = quality;
    SetModified(true);
}

void NLX_DevicePropertiesVideoStreaming::SetTransmitMode(int32_t mode) {
    m_transmitMode = mode;
    SetModified(true);
}

void NLX_DevicePropertiesVideoStreaming::SetContainer(int32_t container) {
    m_container = container;
    SetModified(true);
}

void NLX_DevicePropertiesVideoStreaming::SetDestination(const NLX_Address& address) {
    m_destination = address;
    SetModified(true);
}

void NLX_DevicePropertiesVideoStreaming::SetIdrInterval(int32_t frames) {
    m_idrInterval = frames < 0 ? 0 : frames;
    SetModified(true);
}

void NLX_DevicePropertiesVideoStreaming::SetVideoCodec(int32_t codec) {
    m_codec = codec;
    UpdateProfileForCodec();
    SetModified(true);
}

void NLX_DevicePropertiesVideoStreaming::UpdateProfileForCodec() {
    switch (m_codec) {
        case NLX_VIDEO_CODEC_MPEG4:
            m_profile = 3;
            return;
        case NLX_VIDEO_CODEC_H264:
            m_profile = 2;
            return;
        case NLX_VIDEO_CODEC_H265:
            m_profile = 4;
            return;
        case NLX_VIDEO_CODEC_MJPEG:
            m_profile = -1;
            return;
        default:
            NLX_LOG(NLX_LOG_ERROR, L"Unknown codec %d; clearing profile", m_codec);
            m_profile = -1;
            return;
    }
}

void NLX_DevicePropertiesVideoStreaming::StoreBitRate(int32_t kbits) {
    const int32_t minimum = GetBitRateMinimum();
    const int32_t maximum = GetBitRateMaximum();
    m_bitRate = kbits < minimum ? minimum : kbits > maximum ? maximum : kbits;
    SetModified(true);
}

void NLX_DevicePropertiesVideoStreaming::SetResolution(int32_t code) {
    m_userValues = true;
    NLX_DevicePropertiesVideoOutput::SetResolution(code);
}

void NLX_DevicePropertiesVideoStreaming::SetBitRate(int32_t kbits) {
    m_userValues = true;
    StoreBitRate(kbits);
}

void NLX_DevicePropertiesVideoStreaming::SetBitRateMode(int32_t mode) {
    m_userValues = true;
    m_bitRateMode = mode;
    StoreBitRate(m_bitRate);
}

void NLX_DevicePropertiesVideoStreaming::ClampBitRateWithLog() {
    const int32_t minimum = GetBitRateMinimum();
    const int32_t maximum = GetBitRateMaximum();
    if (m_bitRate < minimum) {
        NLX_LOG(NLX_LOG_INFO, L"Invalid bit rate %d; setting to minimum: %d", m_bitRate, minimum);
        m_bitRate = minimum;
    } else if (m_bitRate > maximum) {
        NLX_LOG(NLX_LOG_INFO, L"Invalid bit rate %d; setting to maximum: %d", m_bitRate, maximum);
        m_bitRate = maximum;
    }
}

void NLX_DevicePropertiesVideoStreaming::SetCameraType(uint32_t type) {
    const bool modified = IsModified(false);
    NLX_DevicePropertiesBase::SetCameraType(type);
    if (const TypeRule* rule = RuleForType(type)) {
        m_constantMinimum = rule->constantMinimum;
        m_constantMaximum = rule->constantMaximum;
        m_variableMinimum = rule->variableMinimum;
        m_variableMaximum = rule->variableMaximum;
        if (!m_userValues) {
            int32_t resolution = 0;
            int32_t bitRate = 0;
            TypeDefaults(type, m_codec, resolution, bitRate);
            NLX_DevicePropertiesVideoOutput::SetResolution(resolution);
            StoreBitRate(bitRate);
        }
    }
    ClampBitRateWithLog();
    SetModified(modified);
}

NLX_Status NLX_DevicePropertiesVideoStreaming::Write(NLX_XmlWriter& writer) {
    NLX_TokenVideoStreaming token;
    NLX_Status status = WriteElement(token, kEncoder, writer);
    auto put = [&](NLX_Token& element) {
        if (status == NLX_STATUS_OK)
            status = NLX_WriteValueElement(element);
    };
    const NLX_FrameRate& rate = GetFrameRate();
    put(token.SetElementEnum(kResolution, GetResolution(), NLX_VideoResolutionNames));
    put(token.SetElementPoint(kFrameRateNofM, {rate.GetNumerator(), rate.GetDenominator()}));
    put(token.SetElementEnum(kOverlayMode, GetOverlayMode(), NLX_VideoOverlayModeNames));
    put(token.SetElementEnum(kTransmitMode, m_transmitMode, NLX_VideoTransmitModeNames));
    if (m_destination.IsSet())
        put(token.SetElementString(kDestination, m_destination.GetPortName()));
    put(token.SetElementEnum(kVideoCodec, m_codec, NLX_VideoCodecNames));
    if (m_profile != -1)
        put(token.SetElementEnum(kVideoCodecProfile, m_profile, NLX_VideoCodecProfileNames));
    if (m_container != 0)
        put(token.SetElementEnum(kContainer, m_container, NLX_VideoContainerNames));
    const bool rated = m_codec == NLX_VIDEO_CODEC_MPEG4 || m_codec == NLX_VIDEO_CODEC_H264 ||
                       m_codec == NLX_VIDEO_CODEC_H265;
    if (rated) {
        put(token.SetElementInt(kBitRate, m_bitRate));
        put(token.SetElementEnum(kBitRateMode, m_bitRateMode, NLX_VideoBitRateModeNames));
        put(token.SetElementInt(kIdrInterval, m_idrInterval));
    }
    if (rated || m_codec == NLX_VIDEO_CODEC_MJPEG)
        put(token.SetElementInt(kQuality, m_quality));
    if (m_sliceMode != 0)
        put(token.SetElementEnum(kSliceMode, m_sliceMode, NLX_VideoSliceModeNames));
    if (status == NLX_STATUS_OK)
        status = WriteOverlayFlags(token, kOverlayFlags);
    if (status == NLX_STATUS_OK)
        status = token.WriteEndElement();
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    SetModified(false);
    return NLX_STATUS_OK;
}

NLX_Status NLX_DevicePropertiesVideoStreaming::Read(NLX_XmlReader& reader, NLX_Token& start) {
    NLX_Status status = ReadAttributes(start);
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    m_enabled = true;
    NLX_TokenVideoStreaming token;
    status = NLX_ReadValueChildren(reader, start, token, [&](NLX_Token& child) {
        NLX_Status result = NLX_STATUS_OK;
        switch (child.Id()) {
            case kVideoCodec:
                m_codec = child.GetTextEnum(NLX_VideoCodecNames);
                child.ReadEndElement(reader);
                UpdateProfileForCodec();
                return NLX_STATUS_OK;
            case kVideoCodecProfile:
                m_profile = child.GetTextEnum(NLX_VideoCodecProfileNames);
                break;
            case kSliceMode:
                m_sliceMode = child.GetTextEnum(NLX_VideoSliceModeNames);
                break;
            case kTransmitMode:
                m_transmitMode = child.GetTextEnum(NLX_VideoTransmitModeNames);
                break;
            case kBitRateMode:
                m_bitRateMode = child.GetTextEnum(NLX_VideoBitRateModeNames);
                break;
            case kContainer:
                m_container = child.GetTextEnum(NLX_VideoContainerNames);
                break;
            case kOverlayMode:
                SetOverlayMode(child.GetTextEnum(NLX_VideoOverlayModeNames));
                break;
            case kResolution:
                SetResolution(child.GetTextEnum(NLX_VideoResolutionNames));
                break;
            case kEnabled:
                m_enabled = child.IsTextTrue();
                break;
            case kBitRate:
                result = child.GetTextInt(m_bitRate);
                break;
            case kIdrInterval:
                result = child.GetTextInt(m_idrInterval);
                break;
            case kQuality:
                result = child.GetTextInt(m_quality);
                break;
            case kFrameRate:
                ApplyLegacyFrameRate(child.GetTextEnum(NLX_VideoLegacyFrameRateNames));
                break;
            case kFrameRateNofM:
                result = ReadFrameRateNofM(child);
                break;
            case kDestination: {
                NLX_Address address;
                result = address.Parse(child.Text().c_str());
                if (result != NLX_STATUS_OK)
                    m_destination.Clear();
                else
                    m_destination = address;
                break;
            }
            case kOverlayFlags:
                result = ReadOverlayFlags(child);
                if (result == NLX_STATUS_OK)
                    result = child.ReadEndElement(reader);
                if (result != NLX_STATUS_OK)
                    return NLX_FAIL(result);
                return NLX_STATUS_OK;
            default:
                return NLX_FAIL(NLX_STATUS_FILE_INVALID_FORMAT);
        }
        if (result != NLX_STATUS_OK)
            return NLX_FAIL(result);
        // the value elements' end tags are taken as they come
        child.ReadEndElement(reader);
        return NLX_STATUS_OK;
    });
    if (status != NLX_STATUS_OK)
        return NLX_FAIL(status);
    Validate();
    m_userValues = true;
    SetModified(false);
    return NLX_STATUS_OK;
}

void NLX_DevicePropertiesVideoStreaming::Validate() {
    if (m_transmitMode == 1 && m_destination.IsSet() && !m_destination.IsMulticast()) {
        NLX_LOG(NLX_LOG_ERROR, L"Invalid multicast address '%S'; using default random SSM address",
                m_destination.GetPortName());
        m_destination.Clear();
    }
    if (m_codec < NLX_VIDEO_CODEC_MPEG4 || m_codec > NLX_VIDEO_CODEC_H265) {
        NLX_LOG(NLX_LOG_ERROR, L"Invalid codec: %d; using H.264", m_codec);
        m_codec = NLX_VIDEO_CODEC_H264;
    } else if (m_codec != NLX_VIDEO_CODEC_H264 && m_container != 0) {
        NLX_LOG(NLX_LOG_ERROR, L"Invalid MJPEG/MPEG-4/H.265 container: %d; using default container",
                m_container);
        m_container = 0;
    }
    switch (m_codec) {
        case NLX_VIDEO_CODEC_MPEG4:
            if (m_profile != 3) {
                NLX_LOG(NLX_LOG_ERROR, L"Invalid MPEG-4 profile: %d; using default profile",
                        m_profile);
                m_profile = 3;
            }
            if (m_sliceMode != -1 && m_sliceMode != 0) {
                NLX_LOG(NLX_LOG_ERROR, L"Invalid MPEG-4 slice mode: %d; using single-slice mode",
                        m_sliceMode);
                m_sliceMode = 0;
            }
            break;
        case NLX_VIDEO_CODEC_MJPEG:
            if (m_profile != -1) {
                NLX_LOG(NLX_LOG_ERROR, L"Invalid MJPEG profile: %d; no profile supported",
                        m_profile);
            }
            if (m_sliceMode != -1 && m_sliceMode != 0) {
                NLX_LOG(NLX_LOG_ERROR, L"Invalid MJPEG slice mode: %d; using single-slice mode",
                        m_sliceMode);
                m_sliceMode = 0;
            }
            break;
        default: {
            const bool hevc = m_codec == NLX_VIDEO_CODEC_H265;
            const bool profileOk =
                hevc ? (m_profile == 4 || m_profile == 5) : (m_profile >= 0 && m_profile <= 2);
            if (!profileOk && hevc) {
                NLX_LOG(NLX_LOG_ERROR, L"Invalid H.265 profile: %d; using default profile",
                        m_profile);
                m_profile = 4;
            } else if (!profileOk) {
                NLX_LOG(NLX_LOG_ERROR, L"Invalid H.264 profile: %d; using default profile",
                        m_profile);
                m_profile = 2;
            }
            if (m_sliceMode < -1 || m_sliceMode > 3) {
                NLX_LOG(NLX_LOG_ERROR, L"Invalid H.264 slice mode: %d; using single-slice mode",
                        m_sliceMode);
                m_sliceMode = 0;
            }
            break;
        }
    }
}
