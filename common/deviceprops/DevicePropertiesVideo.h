#pragma once
// The video branch of a device's configuration: its sources, its outputs
// (displays and encoder streams in one list), the profiles that tie them
// together, the overlay group and the device-wide video options. Reading a
// configuration or setting the camera type completes the lists with the
// display, streams, profiles and source that the camera type needs.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "deviceprops/DevicePropertiesBase.h"
#include "deviceprops/DevicePropertiesVideoOutput.h"
#include "deviceprops/DevicePropertiesVideoOverlay.h"
#include "deviceprops/DevicePropertiesVideoSource.h"
#include "deviceprops/DevicePropertiesVideoStreaming.h"

// Option bits of the video group.
inline constexpr uint32_t NLX_VIDEO_OPTION_MULTICAST_ALWAYS_ON = 1;
inline constexpr uint32_t NLX_VIDEO_OPTION_MISB0604_TIMESTAMPS = 2;
inline constexpr uint32_t NLX_VIDEO_OPTION_SHOW_BOOT_OVERLAY = 4;
inline constexpr uint32_t NLX_VIDEO_OPTION_SHOW_VIDEO_LOSS = 8;
inline constexpr uint32_t NLX_VIDEO_OPTIONS_DEFAULT = 13;

extern const NLX_TokenEntry NLX_VideoAspectRatioNames[];
extern const NLX_TokenEntry NLX_VideoBootLogoNames[];

// The most sources and the most outputs a video group holds; far beyond any
// device, and a bound for indexes that scripts and peers give.
inline constexpr uint32_t NLX_VIDEO_MAX_SLOTS = 64;

class NLX_DevicePropertiesVideo : public NLX_DevicePropertiesBase {
  public:
    using Sources = std::deque<std::unique_ptr<NLX_DevicePropertiesVideoSource>>;
    using Outputs = std::deque<std::unique_ptr<NLX_DevicePropertiesVideoOutput>>;
    using Profiles = std::deque<std::unique_ptr<NLX_DevicePropertiesVideoProfile>>;
    // (id, name) of a listed item.
    using IdNameList = std::vector<std::pair<std::wstring, std::wstring>>;

    NLX_DevicePropertiesVideo();
    NLX_DevicePropertiesVideo(const NLX_DevicePropertiesVideo&) = delete;
    ~NLX_DevicePropertiesVideo() override;
    // Deep copy; stops at the first clone that fails.
    NLX_DevicePropertiesVideo& operator=(const NLX_DevicePropertiesVideo& other);

    NLX_DevicePropertiesBase* Clone() const override;
    NLX_Status Read(NLX_XmlReader& reader, NLX_Token& start) override;
    NLX_Status Write(NLX_XmlWriter& writer) override;
    bool IsModified(bool recursive) const override;
    void SetCameraType(uint32_t type) override;
    NLX_DefaultIdAndNamePrefixes GetDefaultIdAndNamePrefixes() const override {
        return {L"Video", L"Video"};
    }

    // ---- scalar settings (setters mark the group modified)
    bool GetSnapshotUploadEnabled() const { return m_snapshotUploadEnabled; }
    void SetSnapshotUploadEnabled(bool enabled);
    std::wstring GetSnapshotUploadUrl() const;
    void SetSnapshotUploadUrl(const std::wstring& url);
    int32_t GetAspectRatioConversion() const { return m_aspectRatio; }
    void SetAspectRatioConversion(int32_t value);
    int32_t GetBootLogo() const { return m_bootLogo; }
    void SetBootLogo(int32_t value);
    uint32_t GetOptionFlags() const { return m_options; }
    bool GetMulticastAlwaysOn() const { return HasOption(NLX_VIDEO_OPTION_MULTICAST_ALWAYS_ON); }
    bool GetMisbTimestamps() const { return HasOption(NLX_VIDEO_OPTION_MISB0604_TIMESTAMPS); }
    bool GetShowBootOverlay() const { return HasOption(NLX_VIDEO_OPTION_SHOW_BOOT_OVERLAY); }
    bool GetShowVideoLoss() const { return HasOption(NLX_VIDEO_OPTION_SHOW_VIDEO_LOSS); }
    void SetMulticastAlwaysOn(bool on) { SetOption(NLX_VIDEO_OPTION_MULTICAST_ALWAYS_ON, on); }
    void SetMisbTimestamps(bool on) { SetOption(NLX_VIDEO_OPTION_MISB0604_TIMESTAMPS, on); }
    void SetShowBootOverlay(bool on) { SetOption(NLX_VIDEO_OPTION_SHOW_BOOT_OVERLAY, on); }
    void SetShowVideoLoss(bool on) { SetOption(NLX_VIDEO_OPTION_SHOW_VIDEO_LOSS, on); }

    // Unlocked: callers hold the lock or work on the editing thread.
    NLX_DevicePropertiesVideoOverlay* GetOverlay() const { return m_overlay.get(); }
    const Profiles& GetProfiles() const { return m_profiles; }
    size_t GetSourceCount() const { return m_sources.size(); }
    size_t GetOutputCount() const { return m_outputs.size(); }
    size_t GetProfileCount() const { return m_profiles.size(); }

    // ---- lookups (exact ids; 108 with a null result when absent)
    NLX_Status FindSource(const std::wstring& id, NLX_DevicePropertiesVideoSource*& source) const;
    NLX_Status FindOutput(const std::wstring& id, NLX_DevicePropertiesVideoOutput*& output) const;
    NLX_DevicePropertiesVideoStreaming* FindStream(const std::wstring& id) const;
    NLX_DevicePropertiesVideoProfile* FindProfile(const std::wstring& id) const;
    // The index-th encoder stream, counting encoder streams only.
    NLX_DevicePropertiesVideoStreaming* GetStream(uint32_t index) const;
    // The neighbouring encoder-stream index, -1 when there is none; from -1
    // the last (previous) or the first (next).
    int32_t GetPreviousStreamIndex(int32_t index) const;
    int32_t GetNextStreamIndex(int32_t index) const;
    NLX_DevicePropertiesVideoDisplay* GetDisplay() const;
    NLX_DevicePropertiesVideoStreaming* FindStreamByCodec(int32_t codec) const;

    // Lowest free default index below 256; 256 when all are taken.
    uint32_t NextFreeSourceIndex() const;
    uint32_t NextFreeOutputIndex(int32_t outputType) const;
    uint32_t NextFreeProfileIndex() const;

    // ---- creators of the defaults
    NLX_Status GetOrAddDisplay(NLX_DevicePropertiesVideoDisplay*& display);
    NLX_Status AddStream(int32_t codec, NLX_DevicePropertiesVideoStreaming*& stream);
    NLX_Status GetOrAddStreamByCodec(int32_t codec, NLX_DevicePropertiesVideoStreaming*& stream);
    NLX_Status AddProfile(std::unique_ptr<NLX_DevicePropertiesVideoProfile> profile);
    // Points the first empty profile (or a new one) at the stream.
    NLX_DevicePropertiesVideoProfile* AddProfileForStream(
        const NLX_DevicePropertiesVideoStreaming& stream, bool withSource);
    NLX_Status CreateDefaultProfiles();
    NLX_Status AddDefaultSource(uint32_t cameraType);

    // ---- queries
    NLX_Status GetSource(uint32_t index, NLX_DevicePropertiesVideoSource*& source) const;
    NLX_Status GetOutput(uint32_t index, NLX_DevicePropertiesVideoOutput*& output) const;
    NLX_DevicePropertiesVideoProfile* GetProfile(uint32_t index) const;
    std::wstring GetSourceId(uint32_t index) const;
    std::wstring GetProfileId(uint32_t index) const;
    std::wstring GetStreamId(uint32_t index) const;
    std::wstring GetDisplayId(uint32_t index) const;
    uint32_t CountOutputsOfType(int32_t outputType) const;
    uint32_t CountActiveProfiles() const;
    // Wrapping steps through the active profiles; -1 when none is active.
    int32_t GetPreviousActiveProfileIndex(uint32_t index) const;
    int32_t GetNextActiveProfileIndex(uint32_t index) const;
    NLX_DevicePropertiesVideoStreaming* GetStreamOfActiveProfile(uint32_t index) const;
    std::wstring FindProfileOfStream(const NLX_DevicePropertiesVideoOutput& output,
                                     NLX_DevicePropertiesVideoProfile*& profile) const;
    bool IsOutputConnected(const NLX_DevicePropertiesVideoOutput& output) const;
    std::wstring GetSourceDisplayName(const std::wstring& id) const;
    std::wstring GetProfileDisplayName(const std::wstring& id) const;
    std::wstring GetStreamDisplayName(const std::wstring& id) const;
    std::wstring GetDisplayDisplayName(const std::wstring& id) const;
    // Every item whose type differs from the argument (-1 lists all).
    IdNameList ListSources(int32_t sourceType) const;
    IdNameList ListOutputs(int32_t outputType) const;

    // ---- edits
    NLX_Status AddSource(int32_t sourceType, NLX_DevicePropertiesVideoSource*& source);
    // Makes the slot an output (source) of the type; an item of another type
    // there is handed to the caller through 'replaced'. Slots past the end
    // are added as null entries, up to NLX_VIDEO_MAX_SLOTS: an index at or
    // above it is 200 and changes nothing.
    NLX_Status SetOutput(int32_t outputType, uint32_t index,
                         NLX_DevicePropertiesVideoOutput*& output,
                         std::unique_ptr<NLX_DevicePropertiesVideoOutput>& replaced);
    NLX_Status SetSource(int32_t sourceType, uint32_t index,
                         NLX_DevicePropertiesVideoSource*& source,
                         std::unique_ptr<NLX_DevicePropertiesVideoSource>& replaced);
    NLX_Status GetOrAddProfile(uint32_t index, NLX_DevicePropertiesVideoProfile*& profile);
    std::wstring GetProfileForStream(const NLX_DevicePropertiesVideoOutput& output,
                                     NLX_DevicePropertiesVideoProfile*& profile);
    // Copy an edited copy back into the item with the same id.
    NLX_Status UpdateSource(const NLX_DevicePropertiesVideoSource& source);
    NLX_Status UpdateOutput(const NLX_DevicePropertiesVideoOutput& output);
    NLX_Status UpdateProfile(const NLX_DevicePropertiesVideoProfile& profile);
    NLX_Status SetProfiles(const Profiles& profiles);
    // The caller's list is replaced by the group's items, which it now owns.
    void TakeSources(Sources& list);
    void TakeOutputs(Outputs& list);
    void TakeProfiles(Profiles& list);
    void TakeStreams(Outputs& list);
    void TakeDisplays(Outputs& list);
    NLX_Status ResetOverlay();
    NLX_Status RemoveOverlay();

  private:
    // A default overlay group, VideoOverlay_0; null when memory runs out.
    static std::unique_ptr<NLX_DevicePropertiesVideoOverlay> NewOverlay();
    bool HasOption(uint32_t bit) const { return (m_options & bit) != 0; }
    void SetOption(uint32_t bit, bool on);
    void ClearLists();
    NLX_Status ReadElement(NLX_XmlReader& reader, NLX_Token& child);
    NLX_Status ReadStream(NLX_XmlReader& reader, NLX_Token& child, bool legacy);
    NLX_Status ReadSource(NLX_XmlReader& reader, NLX_Token& child);
    NLX_Status ReadOverlay(NLX_XmlReader& reader, NLX_Token& child);
    NLX_Status ReadLegacyDisplay(NLX_XmlReader& reader, NLX_Token& child);
    NLX_Status ReadValue(NLX_XmlReader& reader, NLX_Token& child);
    NLX_Status WriteValues(NLX_Token& token);
    NLX_Status WriteChildren(NLX_XmlWriter& writer);
    void CompleteAfterRead();
    void CreateTypeStreams(uint32_t type, NLX_DevicePropertiesVideoStreaming*& typed);
    void TakeOutputsOfType(Outputs& list, int32_t outputType);

    std::unique_ptr<NLX_DevicePropertiesVideoOverlay> m_overlay;
    Sources m_sources;
    Outputs m_outputs;
    Profiles m_profiles;
    bool m_snapshotUploadEnabled = false;
    std::wstring m_snapshotUploadUrl;
    int32_t m_aspectRatio = 0;
    int32_t m_bootLogo = 1;
    uint32_t m_options = NLX_VIDEO_OPTIONS_DEFAULT;
};
