#pragma once
// The "Video Outputs" panel: every display and encoder stream of the open
// device as one column of an editable grid (a working copy of the device's
// video group, each accepted edit written through the camera and copied
// back), encoders added and outputs removed, the video output settings
// applied, the device-wide video options and the form over the FTP snapshot
// upload URL.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "quendrel/dialogs/video/VideoOutputRecord.h"
#include "quendrel/uiframework/ModelViewDialog.h"

class NLX_Camera;
class NLX_DevicePropertiesVideo;
class QMenu;

class NLX_VideoOutputsDialog : public NLX_ModelViewDialog {
  public:
    static constexpr int kTest = 1243;
    static constexpr int kOutputsLabel = 1235;
    static constexpr int kList = 1234;
    static constexpr int kAdd = 1394;
    static constexpr int kRemove = 1395;
    static constexpr int kMulticast = 1554;
    static constexpr int kCrop = 1340;
    static constexpr int kMisb = 1350;
    static constexpr int kBootLogo = 1341;
    static constexpr int kOverlays = 1651;
    static constexpr int kVideoLoss = 1652;
    static constexpr int kUpload = 1266;
    static constexpr int kServerLabel = 1275;
    static constexpr int kServer = 1265;
    static constexpr int kDirectoryLabel = 1276;
    static constexpr int kDirectory = 1272;
    static constexpr int kFileLabel = 1283;
    static constexpr int kFile = 1284;
    static constexpr int kUserLabel = 1277;
    static constexpr int kUser = 1267;
    static constexpr int kPasswordLabel = 1278;
    static constexpr int kPassword = 1268;
    static constexpr int kFrequencyLabel = 1279;
    static constexpr int kEveryLabel = 1280;
    static constexpr int kEvery = 1269;
    static constexpr int kUnit = 1270;
    static constexpr int kPresetTriggered = 1285;
    static constexpr int kTimeOfDay = 1274;
    static constexpr int kFromLabel = 1281;
    static constexpr int kFrom = 1271;
    static constexpr int kUntilLabel = 1282;
    static constexpr int kUntil = 1273;

    static constexpr int kAddH264 = 33402;
    static constexpr int kAddH265 = 33403;
    static constexpr int kAddMpeg4 = 33404;
    static constexpr int kAddMjpeg = 33406;
    static constexpr int kRemoveFirst = 33407;
    static constexpr int kRemoveLast = 33426;

    explicit NLX_VideoOutputsDialog(QWidget* parent = nullptr);
    ~NLX_VideoOutputsDialog() override;

    NLX_Status OnModelAttached(NLX_QuendrelModel* model) override;
    NLX_Status OnSettingEvent(NLX_ModelSettingEvent& event) override;
    NLX_Status OnCameraSettingEvent(NLX_ModelCameraSettingEvent& event) override;
    NLX_Status OnCameraPropertyEvent(NLX_ModelCameraPropertyEvent& event) override;
    bool GetCommandPrompt(int id, std::wstring& text) override;

    // Rebuilds the grid and the lower half from the device (null: empty).
    void Reload(NLX_Camera* device);
    const std::vector<NLX_VideoOutputRecord>& GetRecords() const { return m_records; }
    bool IsBusy() const { return m_busy; }
    NLX_ListCtrlEdit& List() const;

    // Commits an open editor, then opens the cell's.
    void BeginCellEdit(int column, int row);
    void EditNextCell();
    void EditFirstCell();
    void TestOutputSettings();
    void OnAddEncoder(int id);
    void OnRemoveOutput(int id);
    // The "+" and "-" pop-ups at the buttons' corners.
    void ShowAddMenu();
    void ShowRemoveMenu();
    // Splits the URL into the upload fields, and composes it from them.
    void ShowUploadUrl(const std::wstring& url);
    std::wstring BuildUploadUrl() const;

  protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    intptr_t OnNotify(int id, int code, ui::NotifyRecord& record) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    class BusyScope;

    NLX_Camera* Device() const;
    NLX_DevicePropertiesVideo* DeviceVideo() const;
    void DiscardOutputs();
    void AddOutputColumn(NLX_Camera& device, NLX_DevicePropertiesVideoOutput& output);
    void ApplyEditorKinds();
    void ShowCells(int column);
    void ShowAllCells();
    void FitColumns(int width);
    void CapListHeight();
    void OnCellClick(const ui::ListNotify& click);
    void ToggleOutput(int column);
    bool ListKey(int key);
    void WatchEditors();
    bool CurrentCell(int& column, int& row) const;
    bool HasEditor(int column, int row) const;
    // Whether the edit is accepted.
    bool OnEndCellEdit(const NLX_ListEditNotify& edit);
    bool ApplyCellEdit(NLX_Camera& device, NLX_VideoOutputRecord& record, int row, int32_t value,
                       const std::wstring& text, NLX_DevicePropertiesVideoProfile*& profile);
    bool EditSource(NLX_Camera& device, NLX_VideoOutputRecord& record, const std::wstring& text,
                    NLX_DevicePropertiesVideoProfile*& profile);
    void CopyBack(NLX_VideoOutputRecord& record, NLX_DevicePropertiesVideoProfile* profile,
                  int column, int row);
    void ShowStatus();
    std::wstring SourceNameOf(const std::wstring& id, bool named) const;
    NLX_VideoOutputRecord* FindRecord(const NLX_DevicePropertiesBase* object);
    void OnOutputProperty(int32_t code, NLX_DevicePropertiesVideoOutput& output);
    void OnProfileProperty(const NLX_DevicePropertiesVideoProfile& profile);
    void OnSourceProperty(const NLX_DevicePropertiesVideoSource& source);

    // The lower half.
    void FillOptions(const NLX_DevicePropertiesVideo& video);
    void EnableOptions(NLX_Camera* device, bool hasOutputs);
    void OnOption(int id);
    void OnUploadEnable();
    void EnableUploadControls(bool enable);
    void WriteUploadUrl();
    bool OnOptionProperty(int32_t code);
    bool IsChecked(int id) const;
    void SetChecked(int id, bool on);

    std::unique_ptr<NLX_DevicePropertiesVideo> m_copy;
    std::vector<NLX_VideoOutputRecord> m_records;
    NLX_ListCtrlEdit* m_list = nullptr;
    bool m_busy = false;
    int32_t m_model = 0;  // the device's when last reloaded
};
