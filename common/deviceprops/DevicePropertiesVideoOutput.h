#pragma once
// Video outputs of a device's configuration: the abstract output (encoder
// stream or display) with its resolution, frame rate and overlay settings,
// the display output, and the profile that ties a source, an encoder, a PTZ
// configuration and a metadata stream together by their ids.

#include <cstdint>
#include <string>
#include <vector>

#include "core/FrameRate.h"
#include "deviceprops/DevicePropertiesBase.h"

class NLX_VideoProcessorChangeSetParams;

// An overlay flags list whose first value is this stands for the default set.
inline constexpr uint32_t NLX_OVERLAY_FLAGS_DEFAULT = 0xFFFFFFFF;

inline bool NLX_IsDefaultOverlayFlags(const std::vector<uint32_t>& flags) {
    return !flags.empty() && flags[0] == NLX_OVERLAY_FLAGS_DEFAULT;
}

// Value names of the output elements (no match: -1).
extern const NLX_TokenEntry NLX_VideoResolutionNames[];
extern const NLX_TokenEntry NLX_VideoOverlayModeNames[];
// "framerate" of older configurations: the code of "1", "2", "4", "8", "15", "30".
extern const NLX_TokenEntry NLX_VideoLegacyFrameRateNames[];
// Codecs of streams and network sources (no match: 0).
extern const NLX_TokenEntry NLX_VideoCodecNames[];

// The frames per 30 of a legacy frame-rate code; 30 for -1 and for 5.
int32_t NLX_LegacyFrameRateFrames(int32_t code);

// Output kinds.
inline constexpr int32_t NLX_VIDEO_OUTPUT_STREAM = 0;
inline constexpr int32_t NLX_VIDEO_OUTPUT_DISPLAY = 1;

class NLX_DevicePropertiesVideoOutput : public NLX_DevicePropertiesBase {
  public:
    NLX_DevicePropertiesVideoOutput() = default;
    NLX_DevicePropertiesVideoOutput(const NLX_DevicePropertiesVideoOutput& other)
        : NLX_DevicePropertiesBase(other) {
        *this = other;
    }
    NLX_DevicePropertiesVideoOutput& operator=(const NLX_DevicePropertiesVideoOutput& other);

    virtual int32_t GetOutputType() const = 0;

    // Stored unchecked.
    virtual void SetResolution(int32_t code);
    void SetOverlayMode(int32_t mode);
    void SetOverlayFlags(const std::vector<uint32_t>& flags);
    // N and M clamped to 1 .. 256; an N above M leaves the frame rate as it
    // was. Marks modified in every case.
    void SetFrameRate(const NLX_FrameRate& rate);

    int32_t GetResolution() const { return m_resolution; }
    // 0 x 0 for a code without a size.
    void GetResolutionSize(int32_t& width, int32_t& height) const;
    const NLX_FrameRate& GetFrameRate() const { return m_frameRate; }
    int32_t GetOverlayMode() const { return m_overlayMode; }
    const std::vector<uint32_t>& GetOverlayFlags() const { return m_overlayFlags; }

  protected:
    // "n,m" applied to a fresh 1/1 rate (a refused pair leaves 1/1), then
    // SetFrameRate; 201 when the text holds no two numbers.
    NLX_Status ReadFrameRateNofM(const NLX_Token& token);
    // The legacy code's frames of 30, then SetFrameRate.
    void ApplyLegacyFrameRate(int32_t code);
    // Empties the list and fills it from the quoted text.
    NLX_Status ReadOverlayFlags(const NLX_Token& token);
    // "overlayflags" of the entry id, unless the list is the default marker.
    NLX_Status WriteOverlayFlags(NLX_Token& token, int32_t id) const;

  private:
    int32_t m_resolution = 0;  // 720 x 480
    NLX_FrameRate m_frameRate{1, 1};
    int32_t m_overlayMode = 1;
    std::vector<uint32_t> m_overlayFlags{NLX_OVERLAY_FLAGS_DEFAULT};
};

class NLX_DevicePropertiesVideoDisplay : public NLX_DevicePropertiesVideoOutput {
  public:
    NLX_DevicePropertiesVideoDisplay() = default;
    NLX_DevicePropertiesVideoDisplay(const NLX_DevicePropertiesVideoDisplay& other)
        : NLX_DevicePropertiesVideoOutput(other) {
        *this = other;
    }
    NLX_DevicePropertiesVideoDisplay& operator=(const NLX_DevicePropertiesVideoDisplay& other);

    NLX_DevicePropertiesBase* Clone() const override;
    NLX_Status Read(NLX_XmlReader& reader, NLX_Token& start) override;
    NLX_Status Write(NLX_XmlWriter& writer) override;
    NLX_DefaultIdAndNamePrefixes GetDefaultIdAndNamePrefixes() const override {
        return {L"VideoDisplay", L"Display Output"};
    }
    int32_t GetOutputType() const override { return NLX_VIDEO_OUTPUT_DISPLAY; }

    // An explicit source clears the enabled flag of older configurations.
    void SetSourceId(const std::wstring& id);
    const std::wstring& GetSourceId() const { return m_sourceId; }
    // Set while the display has no explicit source: the video group then
    // gives it the first video source after a read.
    bool IsEnabled() const { return m_enabled; }
    // Fills the display part: resolution, frame rate and overlay flags.
    void ExportToVideoProcessorParams(NLX_VideoProcessorChangeSetParams& params) const;

  private:
    bool m_enabled = true;
    std::wstring m_sourceId;
};

class NLX_DevicePropertiesVideoProfile : public NLX_DevicePropertiesBase {
  public:
    NLX_DevicePropertiesVideoProfile() = default;
    NLX_DevicePropertiesVideoProfile(const NLX_DevicePropertiesVideoProfile& other)
        : NLX_DevicePropertiesBase(other) {
        *this = other;
    }
    NLX_DevicePropertiesVideoProfile& operator=(const NLX_DevicePropertiesVideoProfile& other);

    NLX_DevicePropertiesBase* Clone() const override;
    NLX_Status Read(NLX_XmlReader& reader, NLX_Token& start) override;
    NLX_Status Write(NLX_XmlWriter& writer) override;
    NLX_DefaultIdAndNamePrefixes GetDefaultIdAndNamePrefixes() const override {
        return {L"VideoStream", L"Video Stream"};
    }

    const std::wstring& GetSourceId() const { return m_sourceId; }
    const std::wstring& GetEncoderId() const { return m_encoderId; }
    const std::wstring& GetPtzId() const { return m_ptzId; }
    const std::wstring& GetMetadataId() const { return m_metadataId; }
    void SetSourceId(const std::wstring& id);
    void SetEncoderId(const std::wstring& id);
    void SetPtzId(const std::wstring& id);
    void SetMetadataId(const std::wstring& id);
    // Fills the profile part with the four ids.
    void ExportToVideoProcessorParams(NLX_VideoProcessorChangeSetParams& params) const;

  private:
    std::wstring m_sourceId;
    std::wstring m_encoderId;
    std::wstring m_ptzId;
    std::wstring m_metadataId;
};
