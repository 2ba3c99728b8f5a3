#pragma once
// The "Video" panel: the live video of the open device in its video window,
// with a tool bar along the bottom. It owns the render device the video is
// drawn on, holds the pipeline and the scene the model makes for the open
// device, starts video a moment after it is shown and stops it when hidden,
// and carries the stream, label and display commands.
//
// Everything here runs on the GUI thread; the pipeline's threads report to
// the model, which hands their news to the panel as model events.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "quendrel/uiframework/ModelViewDialog.h"

class NLX_Camera;
class NLX_VideoDevice;
class NLX_VideoDisplayD3D;
class NLX_VideoPipeline;
class NLX_VideoSceneEdit;
class NLX_VideoWindow;

class NLX_VideoDialog : public NLX_ModelViewDialog {
  public:
    static constexpr int kToolBarId = 0xE800;
    static constexpr uintptr_t kVisibilityTimer = 1;
    static constexpr uint32_t kVisibilityDelayMs = 250;
    static constexpr uint32_t kVideoCommandMessage = ui::kAppMessage + 1;

    // Commands.
    static constexpr int kPlay = 32821;
    static constexpr int kStop = 32822;
    static constexpr int kTogglePlay = 33348;
    static constexpr int kStreamOverTcp = 33292;
    static constexpr int kStatistics = 33295;
    static constexpr int kLowPower = 33307;
    static constexpr int kPreviousStream = 28;
    static constexpr int kNextStream = 29;
    static constexpr int kStreamLast = 33401;
    static constexpr int kShowAllLabels = 33583;
    static constexpr int kShowNoLabels = 33714;
    static constexpr int kShowStreamLabels = 33712;
    static constexpr int kLabelTargetLast = 33711;
    static constexpr int kEditLabelDisplay = 33713;
    static constexpr int kCopyVideoUrl = 33743;
    static constexpr int kToggleMotorPower = 731;
    static constexpr int kToggleEditMode = 32829;
    static constexpr int kFullScreen = 33309;
    static constexpr int kMonitorFirst = 33352;
    static constexpr int kMonitorLast = 33359;
    static constexpr int kMainMonitor = 33361;

    explicit NLX_VideoDialog(QWidget* parent = nullptr);
    // Detaches from the model first, so that the pipeline and the scene go
    // while the video window still lives.
    ~NLX_VideoDialog() override;

    NLX_Status OnModelAttached(NLX_QuendrelModel* model) override;
    NLX_Status OnModelDetached(NLX_QuendrelModel* model) override;
    NLX_Status OnCameraVideoStateEvent(NLX_ModelCameraVideoStateEvent& event) override;
    NLX_Status OnCameraPropertyEvent(NLX_ModelCameraPropertyEvent& event) override;
    NLX_Status OnCameraSettingEvent(NLX_ModelCameraSettingEvent& event) override;
    NLX_Status OnSettingEvent(NLX_ModelSettingEvent& event) override;
    void OnComponentVisible(bool visible) override;

    NLX_Status BuildPipeline();
    void StartVideo();
    void StopVideo();
    NLX_Status SetCamera(NLX_Camera* device);
    void UpdateShownLabels();
    void SelectStream(int32_t index, bool unicast);
    // Lists the overlay group's images in an Images pop-up, in the order
    // the image commands follow until it opens again.
    void FillImageMenu(QMenu& menu);

    NLX_VideoPipeline* GetPipeline() const { return m_pipeline; }
    NLX_VideoSceneEdit* GetScene() const { return m_scene; }
    NLX_VideoDevice* GetDevice() const { return m_device.get(); }
    NLX_VideoWindow& GetVideoWindow() const { return *m_videoWindow; }
    NLX_ModelViewDialogToolBar* GetToolBar() const { return m_toolBar; }
    bool IsAutoPlay() const { return m_autoPlay; }

  protected:
    bool OnInitDialog() override;
    void OnTimer(uintptr_t id) override;
    intptr_t OnAppMessage(uint32_t message, intptr_t wParam, intptr_t lParam) override;
    // The tool bar's drop-downs.
    intptr_t OnNotify(int id, int code, ui::NotifyRecord& record) override;
    // Fills the video menu's run-time popups, then runs the update pass.
    void OnInitMenuPopup(QMenu& menu) override;
    bool GetCommandPrompt(int id, std::wstring& text) override;

  private:
    NLX_Camera* OpenDevice() const;
    NLX_Camera* SceneDevice() const;
    bool SupportsVideo() const;
    // No pipeline, or one stopped or paused.
    bool CanStart() const;
    // A pipeline starting or running.
    bool IsStreaming() const;
    void CreateToolBar();
    void CreateRenderDevice(NLX_QuendrelModel& model);
    void ReleasePipeline();
    void ApplySceneSettings();
    void LogOtherPipeline();
    void AddCommands();
    void AddStreamCommands();
    void AddLabelCommands();
    void AddDisplayCommands();
    void SetLabelMode(int32_t mode, int32_t index);
    void ToggleStreamOverTcp();
    void ToggleStatistics();
    void ToggleLowPower();
    void EditLabelDisplay();
    void ToggleMotorPower();
    void ToggleEditMode();
    void DisplayOnMonitor(int index);
    void DisplayOnMainMonitor();
    bool IsFullScreenOn(const std::wstring& deviceName);

    // Overlay editing (VideoDialogOverlay.cpp): the object, colour, text
    // field, size, image and grid commands.
    void AddOverlayCommands();
    void AddObjectCommands();
    void AddColorCommands();
    void AddTextFieldCommands();
    void AddSizeCommands();
    void AddImageCommands();
    void AddGridCommands();
    void NewTextOverlay();
    // In-place editing of the selected text object, from the video window.
    void EditText();

    // The video menu (VideoDialogMenus.cpp): its fillers, the font commands,
    // the tool bar drop-downs and the status prompts.
    void AddMenuCommands();
    void FillColorMenu(QMenu& menu, int first);
    void FillFontMenu(QMenu& menu, int first);
    void FillDeleteFontMenu(QMenu& menu);
    void EditFont(int32_t index);
    void NewFont();
    void DeleteFont(int32_t index);
    void EditFontSpacing();
    bool IsEditingOverlays() const;
    // The popup of the video menu that the button drops down, at the point.
    void ShowDropDown(int button, const QPoint& screenPoint);

    NLX_VideoPipeline* m_pipeline = nullptr;  // the model's
    NLX_VideoSceneEdit* m_scene = nullptr;    // the model's
    NLX_VideoDisplayD3D* m_display = nullptr;
    std::unique_ptr<NLX_VideoDevice> m_device;
    NLX_ModelViewDialogToolBar* m_toolBar = nullptr;  // a child of the panel
    std::unique_ptr<NLX_VideoWindow> m_videoWindow;
    bool m_autoPlay = true;
    int32_t m_pendingCommand = 1;
    std::vector<std::wstring> m_imageNames;  // the Images items' names, in their order
    int m_colorItemHeight = 0;
};
