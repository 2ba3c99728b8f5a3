#pragma once
// One encoder stream of a device: a video output whose pictures are
// compressed and sent over the network. Its bit-rate limits depend on the
// camera type and the bit-rate mode; reading repairs values that do not fit
// the codec and logs each repair.

#include <cstdint>

#include "core/Address.h"
#include "deviceprops/DevicePropertiesVideoOutput.h"

// Codec numbers.
inline constexpr int32_t NLX_VIDEO_CODEC_MPEG4 = 1;
inline constexpr int32_t NLX_VIDEO_CODEC_H264 = 2;
inline constexpr int32_t NLX_VIDEO_CODEC_MJPEG = 3;
inline constexpr int32_t NLX_VIDEO_CODEC_H265 = 4;
inline constexpr int32_t NLX_VIDEO_CODEC_MPEG2 = 5;

extern const NLX_TokenEntry NLX_VideoCodecProfileNames[];
extern const NLX_TokenEntry NLX_VideoSliceModeNames[];
extern const NLX_TokenEntry NLX_VideoBitRateModeNames[];
extern const NLX_TokenEntry NLX_VideoTransmitModeNames[];
extern const NLX_TokenEntry NLX_VideoContainerNames[];

class NLX_DevicePropertiesVideoStreaming : public NLX_DevicePropertiesVideoOutput {
  public:
    NLX_DevicePropertiesVideoStreaming();
    NLX_DevicePropertiesVideoStreaming(const NLX_DevicePropertiesVideoStreaming& other)
        : NLX_DevicePropertiesVideoOutput(other) {
        *this = other;
    }
    ~NLX_DevicePropertiesVideoStreaming() override = default;
    NLX_DevicePropertiesVideoStreaming& operator=(const NLX_DevicePropertiesVideoStreaming& other);

    NLX_DevicePropertiesBase* Clone() const override;
    NLX_Status Read(NLX_XmlReader& reader, NLX_Token& start) override;
    NLX_Status Write(NLX_XmlWriter& writer) override;
    // A stream that still holds its defaults takes the type's resolution and
    // bit rate; one whose values came from a file or a user keeps them,
    // clamped into the type's limits. The modified flag stays as it was: a
    // type change is no edit, and it hides none.
    void SetCameraType(uint32_t type) override;
    NLX_DefaultIdAndNamePrefixes GetDefaultIdAndNamePrefixes() const override {
        return {L"VideoEncoder", L"Video Encoder"};
    }
    int32_t GetOutputType() const override { return NLX_VIDEO_OUTPUT_STREAM; }

    void SetDefaults();

    int32_t GetVideoCodec() const { return m_codec; }
    int32_t GetVideoCodecProfile() const { return m_profile; }
    int32_t GetSliceMode() const { return m_sliceMode; }
    int32_t GetBitRate() const { return m_bitRate; }
    int32_t GetBitRateMode() const { return m_bitRateMode; }
    int32_t GetIdrInterval() const { return m_idrInterval; }
    int32_t GetQuality() const { return m_quality; }
    int32_t GetTransmitMode() const { return m_transmitMode; }
    const NLX_Address& GetDestination() const { return m_destination; }
    int32_t GetContainer() const { return m_container; }
    bool IsEnabled() const { return m_enabled; }
    // The limits of the current bit-rate mode.
    int32_t GetBitRateMinimum() const;
    int32_t GetBitRateMaximum() const;

    void SetVideoCodecProfile(int32_t profile);
    void SetSliceMode(int32_t mode);
    void SetQuality(int32_t quality);
    void SetTransmitMode(int32_t mode);
    void SetContainer(int32_t container);
    void SetDestination(const NLX_Address& address);
    // A negative interval is stored as 0.
    void SetIdrInterval(int32_t frames);
    // Also sets the codec's default profile.
    void SetVideoCodec(int32_t codec);
    // A resolution of the user's outlives a change of camera type.
    void SetResolution(int32_t code) override;
    // Clamped into the current mode's limits, silently.
    void SetBitRate(int32_t kbits);
    // The bit rate is clamped into the new mode's limits.
    void SetBitRateMode(int32_t mode);
    // The profile of the codec: MPEG-4 Simple, H.264 High, H.265 Main, none
    // for MJPEG; another codec is logged and clears it.
    void UpdateProfileForCodec();
    // Fills the encoder and the stream parts with every field they hold.
    void FillChangeSetParams(NLX_VideoProcessorChangeSetParams& changes) const;

  private:
    void StoreBitRate(int32_t kbits);
    void ClampBitRateWithLog();
    void Validate();

    bool m_enabled = true;
    int32_t m_codec = NLX_VIDEO_CODEC_H264;
    int32_t m_bitRate = 1000;
    int32_t m_bitRateMode = 0;
    int32_t m_idrInterval = 30;
    int32_t m_variableMinimum = 5;
    int32_t m_variableMaximum = 8000;
    int32_t m_constantMinimum = 5;
    int32_t m_constantMaximum = 3000;
    int32_t m_profile = 2;
    int32_t m_sliceMode = 0;
    int32_t m_quality = 30;
    int32_t m_transmitMode = 0;
    NLX_Address m_destination;
    int32_t m_container = 0;
    // Set once a read or a user setter has given the stream its own values.
    bool m_userValues = false;
};
