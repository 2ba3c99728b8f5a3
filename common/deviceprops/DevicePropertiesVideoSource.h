#pragma once
// The video sources of a device's configuration: its own camera, a stream it
// receives from the network over RTP or RTSP, and a quad source that
// composes up to sixteen other sources in a grid. The RTSP password of a
// network source is kept only in protected form.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "comms/User.h"
#include "core/Address.h"
#include "core/Guid.h"
#include "deviceprops/DevicePropertiesBase.h"
#include "video/VideoResolution.h"

// Source kinds.
inline constexpr int32_t NLX_VIDEO_SOURCE_NETWORK = 0;
inline constexpr int32_t NLX_VIDEO_SOURCE_CAMERA = 1;
inline constexpr int32_t NLX_VIDEO_SOURCE_QUAD = 2;

// Network source types.
inline constexpr int32_t NLX_NETWORK_SOURCE_RTP = 0;
inline constexpr int32_t NLX_NETWORK_SOURCE_RTSP = 1;
inline constexpr int32_t NLX_NETWORK_SOURCE_UDP = 2;

inline constexpr size_t NLX_QUAD_CELL_COUNT = 16;
inline constexpr uint32_t NLX_QUAD_DEFAULT_FRAME_RATE = 30000;

extern const NLX_TokenEntry NLX_NetworkSourceTypeNames[];
extern const NLX_TokenEntry NLX_QuadSourceAspectModeNames[];

class NLX_VideoProcessorChangeSetParams;

class NLX_DevicePropertiesVideoSource : public NLX_DevicePropertiesBase {
  public:
    virtual int32_t GetSourceType() const = 0;
    // Fills the source part of a change set; a camera source has nothing
    // to give.
    virtual void ExportToVideoProcessorParams(NLX_VideoProcessorChangeSetParams&) const {}
    NLX_DefaultIdAndNamePrefixes GetDefaultIdAndNamePrefixes() const override {
        return {L"VideoSource", L"Video Source"};
    }
};

class NLX_DevicePropertiesVideoSourceCamera : public NLX_DevicePropertiesVideoSource {
  public:
    NLX_DevicePropertiesBase* Clone() const override;
    NLX_Status Read(NLX_XmlReader& reader, NLX_Token& start) override;
    // Leaves the modified flag as it is.
    NLX_Status Write(NLX_XmlWriter& writer) override;
    int32_t GetSourceType() const override { return NLX_VIDEO_SOURCE_CAMERA; }
};

class NLX_DevicePropertiesVideoSourceNetwork : public NLX_DevicePropertiesVideoSource {
  public:
    NLX_DevicePropertiesVideoSourceNetwork() = default;
    NLX_DevicePropertiesVideoSourceNetwork(const NLX_DevicePropertiesVideoSourceNetwork& other);
    NLX_DevicePropertiesVideoSourceNetwork& operator=(
        const NLX_DevicePropertiesVideoSourceNetwork& other);
    ~NLX_DevicePropertiesVideoSourceNetwork() override;

    NLX_DevicePropertiesBase* Clone() const override;
    NLX_Status Read(NLX_XmlReader& reader, NLX_Token& start) override;
    // Leaves the modified flag as it is.
    NLX_Status Write(NLX_XmlWriter& writer) override;
    int32_t GetSourceType() const override { return NLX_VIDEO_SOURCE_NETWORK; }
    // The password goes over in its stored, protected form.
    void ExportToVideoProcessorParams(NLX_VideoProcessorChangeSetParams& params) const override;

    NLX_Status SetSourceType(int32_t type);
    NLX_Status SetCodec(int32_t codec);
    NLX_Status SetAutoDetectCodec(bool on);
    NLX_Status SetStreamOverTcp(bool on);
    NLX_Status SetRtpPayloadType(uint32_t type);
    NLX_Status SetRtpClockRate(uint32_t rate);
    NLX_Status SetRtspUrl(const std::wstring& url);
    NLX_Status SetUserName(const std::wstring& name);
    NLX_Status SetRtpAddressValue(const NLX_Address& address);
    // An empty text clears the address. Otherwise the text must be an IPv4
    // unicast (1.0.0.0 to 223.255.255.255) or multicast (224.0.1.0 to
    // 239.255.255.255) address; a refused text keeps the old address.
    NLX_Status SetRtpAddress(const std::wstring& text);
    // A text already in protected form, as the device reports it.
    NLX_Status SetPasswordText(const std::wstring& text);
    // Protects the plain password under the device's GUID.
    NLX_Status SetPassword(const std::wstring& plain, NLX_CredentialsContext& context);
    // The plain password; empty with 0 when none is stored.
    NLX_Status GetPassword(std::wstring& plain, NLX_CredentialsContext& context) const;

    int32_t GetSourceTypeValue() const { return m_sourceType; }
    int32_t GetCodec() const { return m_codec; }
    bool IsAutoDetectCodec() const { return m_autoDetectCodec; }
    bool IsStreamOverTcp() const { return m_streamOverTcp; }
    uint32_t GetRtpPayloadType() const { return m_payloadType; }
    uint32_t GetRtpClockRate() const { return m_clockRate; }
    const std::wstring& GetRtspUrl() const { return m_rtspUrl; }
    const std::wstring& GetUserName() const { return m_userName; }
    // The stored, protected text.
    const std::wstring& GetPasswordText() const { return m_password; }
    const NLX_Address& GetRtpAddress() const { return m_rtpAddress; }
    void GetRtpAddressText(std::wstring& text) const;
    // The address of an rtp or udp source, the URL of an rtsp source; with
    // the flag, "<None>" for an empty result.
    void GetDisplayText(std::wstring& text, bool noneText) const;

  private:
    int32_t m_sourceType = NLX_NETWORK_SOURCE_RTSP;
    int32_t m_codec = 2;
    bool m_autoDetectCodec = true;
    std::wstring m_rtspUrl;
    std::wstring m_userName;
    std::wstring m_password;
    bool m_streamOverTcp = false;
    NLX_Address m_rtpAddress;
    uint32_t m_payloadType = 0;
    uint32_t m_clockRate = 90000;
};

// Columns x rows never exceeds 16 after a setter.
struct NLX_QuadGridSize {
    uint32_t columns = 2;
    uint32_t rows = 2;
    void SetColumns(uint32_t n);
    void SetRows(uint32_t n);
};

class NLX_DevicePropertiesVideoSourceQuad : public NLX_DevicePropertiesVideoSource {
  public:
    using CellIds = std::array<std::wstring, NLX_QUAD_CELL_COUNT>;

    NLX_DevicePropertiesVideoSourceQuad();
    NLX_DevicePropertiesVideoSourceQuad(const NLX_DevicePropertiesVideoSourceQuad& other) = default;
    NLX_DevicePropertiesVideoSourceQuad& operator=(const NLX_DevicePropertiesVideoSourceQuad&) =
        default;

    NLX_DevicePropertiesBase* Clone() const override;
    NLX_Status Read(NLX_XmlReader& reader, NLX_Token& start) override;
    // Leaves the modified flag as it is.
    NLX_Status Write(NLX_XmlWriter& writer) override;
    int32_t GetSourceType() const override { return NLX_VIDEO_SOURCE_QUAD; }
    void ExportToVideoProcessorParams(NLX_VideoProcessorChangeSetParams& params) const override;

    // Grid 2 x 2, 30000, 1920 x 1080, 16:9, centred aspect, default overlay
    // flags in every cell; the cell ids stay.
    void SetDefaults();

    NLX_Status SetColumns(uint32_t n);
    NLX_Status SetRows(uint32_t n);
    // 200 when a side is 0; the code follows from the size.
    NLX_Status SetResolution(int32_t width, int32_t height);
    // 200 unless both are positive.
    NLX_Status SetAspectRatio(int32_t x, int32_t y);
    NLX_Status SetSourceAspectRatioMode(int32_t mode);
    NLX_Status SetFrameRate(uint32_t rate);

    // Cells 0 to 15; another cell is traced as 200, getters then give an
    // empty value and setters change nothing.
    NLX_Status GetCellSourceId(std::wstring& id, uint32_t cell) const;
    NLX_Status SetCellSourceId(uint32_t cell, const std::wstring& id);
    NLX_Status GetCellOverlayFlags(std::vector<uint32_t>& flags, uint32_t cell) const;
    NLX_Status SetCellOverlayFlags(uint32_t cell, const std::vector<uint32_t>& flags);
    // The device-protocol readers fill a source with these: they leave the
    // modified flag alone. Items are trimmed; missing ones empty the cell.
    void GetCellSourceIds(std::vector<std::wstring>& ids) const;
    void SetCellSourceIds(const std::vector<std::wstring>& ids);
    void CopyCellSourceIdsTo(CellIds& ids) const { ids = m_cellIds; }
    void SetCellSourceIdsFrom(const CellIds& ids) { m_cellIds = ids; }

    const NLX_QuadGridSize& GetGrid() const { return m_grid; }
    uint32_t GetFrameRate() const { return m_frameRate; }
    const NLX_VideoResolution& GetResolution() const { return m_resolution; }
    int32_t GetAspectRatioX() const { return m_aspectX; }
    int32_t GetAspectRatioY() const { return m_aspectY; }
    int32_t GetSourceAspectRatioMode() const { return m_aspectMode; }

  private:
    NLX_Status ReadCellElement(NLX_Token& child);

    CellIds m_cellIds;
    NLX_QuadGridSize m_grid;
    uint32_t m_frameRate = NLX_QUAD_DEFAULT_FRAME_RATE;
    NLX_VideoResolution m_resolution;
    int32_t m_aspectX = 16;
    int32_t m_aspectY = 9;
    int32_t m_aspectMode = 1;
    std::array<std::vector<uint32_t>, NLX_QUAD_CELL_COUNT> m_cellFlags;
};
