#pragma once
// The "Status" panel: the open device's name, address and links to its web
// page and stream; model, serial number, versions, time and mode with links
// to set the time and to reboot; power, output, exposure, position and
// sensor figures; lamps for transmit, receive and video; and the state of a
// running file transfer. Most rows have a tip that stays current while shown.

#include <cstdint>
#include <string>
#include <vector>

#include "quendrel/uiframework/ModelViewDialog.h"

class NLX_Camera;
struct NLX_Timestamp;

// Whether a stream URL may be handed to a player as its one argument: an
// rtsp, http or https URL without white space or control characters (so
// that no device text can add options to the player).
bool NLX_IsPlayableStreamUrl(const std::wstring& url);
// The local media player ("vlc" on PATH); empty when there is none.
std::wstring NLX_FindVlc();

class NLX_StatusDialog : public NLX_ModelViewDialog {
  public:
    static constexpr int kTitle = 1176;
    static constexpr int kModelLabel = 1020;
    static constexpr int kModel = 1014;
    static constexpr int kSerialLabel = 1213;
    static constexpr int kSerial = 1214;
    static constexpr int kVersionLabel = 1174;
    static constexpr int kVersion = 1175;
    static constexpr int kTimeLabel = 1201;
    static constexpr int kTime = 1202;
    static constexpr int kSyncTime = 1204;
    static constexpr int kModeLabel = 1209;
    static constexpr int kMode = 1210;
    static constexpr int kReboot = 1205;
    static constexpr int kPowerLabel = 1187;
    static constexpr int kPower = 1188;
    static constexpr int kOutputLabel = 1191;
    static constexpr int kOutput = 1192;
    static constexpr int kExposureLabel = 1189;
    static constexpr int kExposure = 1190;
    static constexpr int kPanLabel = 1177;
    static constexpr int kPan = 1178;
    static constexpr int kTiltLabel = 1179;
    static constexpr int kTilt = 1180;
    static constexpr int kZoomLabel = 1181;
    static constexpr int kZoom = 1182;
    static constexpr int kPressureLabel = 1183;
    static constexpr int kPressure = 1184;
    static constexpr int kTemperatureLabel = 1185;
    static constexpr int kTemperature = 1186;
    static constexpr int kHumidityLabel = 1445;
    static constexpr int kHumidity = 1446;
    static constexpr int kDissipationLabel = 1430;
    static constexpr int kDissipation = 1431;
    static constexpr int kCommLabel = 1308;
    static constexpr int kTxLabel = 1309;
    static constexpr int kRxLabel = 1310;
    static constexpr int kVideoLabel = 1311;
    static constexpr int kTxLamp = 1312;
    static constexpr int kRxLamp = 1313;
    static constexpr int kVideoLamp = 1314;
    static constexpr int kStatusLabel = 1199;
    static constexpr int kStatus = 1200;

    // Red in 0x00BBGGRR.
    static constexpr uint32_t kRed = 0x0000FF;
    static constexpr uint32_t kTipIntervalMs = 100;

    explicit NLX_StatusDialog(QWidget* parent = nullptr);

    NLX_Status OnModelAttached(NLX_QuendrelModel* model) override;
    NLX_Status OnModelDetached(NLX_QuendrelModel* model) override;
    NLX_Status OnCameraCommDataEvent(NLX_ModelCameraCommDataEvent& event) override;
    NLX_Status OnCameraVideoStateEvent(NLX_ModelCameraVideoStateEvent& event) override;
    NLX_Status OnCameraPropertyEvent(NLX_ModelCameraPropertyEvent& event) override;
    NLX_Status OnCameraSettingEvent(NLX_ModelCameraSettingEvent& event) override;
    NLX_Status OnSettingEvent(NLX_ModelSettingEvent& event) override;
    void GetMinimumSize(int& width, int& height) override;
    void GetMaximumSize(int& width, int& height) override;
    bool GetControlToolTip(int id, std::wstring& text) override;

    void UpdateStatus(NLX_Camera* device);
    void UpdateExposureText(NLX_Camera* device);
    void UpdateFileState(NLX_Camera* device);
    void LayoutTitle();
    std::wstring FormatDeviceTime(NLX_Camera& device, const NLX_Timestamp& time) const;

    // The title's marked text and the targets of its links (tests).
    const std::wstring& GetTitleText() const { return m_titleText; }
    const std::wstring& GetWebUrl() const { return m_webUrl; }
    const std::wstring& GetStreamUrl() const { return m_streamUrl; }
    int GetWebLink() const { return m_webLink; }
    int GetStreamLink() const { return m_streamLink; }
    int GetDesignHeight() const { return m_designHeight; }

  protected:
    bool OnInitDialog() override;
    intptr_t OnNotify(int id, int code, ui::NotifyRecord& record) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    NLX_Camera* Device() const;
    void SetLampsSteady();
    void ShowLinks(bool shown);
    void RefreshToolTip(bool throttled);
    void MoveRows(int firstId, int dy);
    void HideRow(int label, int value, int& firstHiddenTop);
    void UpdateSensorRows(NLX_Camera& device);
    void PlaceLinks();
    void OpenTitleLink(int link);
    void SyncTime();
    void Reboot();
    std::wstring DeviceName(NLX_Camera& device) const;
    std::wstring VersionTip(NLX_Camera& device) const;
    std::wstring TemperatureTip(NLX_Camera& device) const;
    std::wstring TitleLinkTip() const;

    std::wstring m_fileStateText;
    std::wstring m_titleText;
    std::wstring m_webUrl;
    std::wstring m_streamUrl;
    std::wstring m_player;
    int m_webLink = -1;
    int m_streamLink = -1;
    int m_hoveredLink = -1;
    bool m_playerFound = false;
    bool m_humidityHidden = false;
    bool m_powerHidden = false;
    int m_designHeight = 0;
    uint32_t m_lastTipTick = 0;
};
