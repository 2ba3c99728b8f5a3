#pragma once
// The "Diagnostics" panel: starts a self-test run of the open device in one
// of two modes, shows the overall outcome as a text and a lamp, lists the
// device's diagnostics with their status and message, reads them again on
// request and copies them to the clipboard as tab-separated text. The run
// and its reads are the device object's; the panel starts and presents.

#include <QIcon>
#include <array>
#include <cstdint>
#include <string>

#include "quendrel/uiframework/ModelViewDialog.h"

class NLX_Camera;
class NLX_LedWindow;

namespace ui {
class ReportList;
}

class NLX_DiagnosticsDialog : public NLX_ModelViewDialog {
  public:
    static constexpr int kModeLabel = 1520;
    static constexpr int kMode = 1094;
    static constexpr int kOptionsLabel = 1524;
    static constexpr int kRun = 1525;
    static constexpr int kReload = 1523;
    static constexpr int kCopy = 1527;
    static constexpr int kLed = 1526;
    static constexpr int kMessage = 1521;
    static constexpr int kResults = 1522;
    static constexpr int kDefault = 1519;

    // The overall state.
    enum State : int32_t { kFailed = -1, kNotExecuted = 0, kInProgress = 1, kCompleted = 2 };
    // The result list's images.
    enum Image { kGrey = 0, kGreen = 1, kRed = 2 };

    explicit NLX_DiagnosticsDialog(QWidget* parent = nullptr);
    ~NLX_DiagnosticsDialog() override;

    NLX_Status OnModelAttached(NLX_QuendrelModel* model) override;
    NLX_Status OnSettingEvent(NLX_ModelSettingEvent& event) override;
    NLX_Status OnCameraSettingEvent(NLX_ModelCameraSettingEvent& event) override;
    void GetMaximumSize(int& width, int& height) override;

    // False with the reason in the message field.
    bool CanRunDiagnostics(NLX_Camera* device);
    void RunDiagnostics();
    void ReloadDiagnostics();
    void UpdateOverallState(NLX_Camera* device);
    void UpdateResultList(NLX_Camera* device);
    void FitColumns();
    void Refresh(NLX_Camera* device);
    void CopyResultsToClipboard();
    // The text CopyResultsToClipboard puts there.
    std::wstring GetResultsText() const;

    int32_t GetOverallState() const { return m_state; }
    // The row's image (its index in the image list), -1 for none.
    int GetRowImage(int row) const;
    static QImage MakeCircleImage(int image);

  protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    intptr_t OnNotify(int id, int code, ui::NotifyRecord& record) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    NLX_Camera* Device() const;
    ui::ReportList* Results() const;
    NLX_LedWindow* Led() const;
    void EnablePanel(bool enable);

    int32_t m_state = kFailed;
    std::array<QIcon, 3> m_images;
};
