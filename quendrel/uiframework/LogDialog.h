#pragma once
// The log panel: the program's communications log as it grows, or one of the
// open device's two operations logs (recent, persistent) read on request, in
// a read-only plain-text view of at most 2,048 lines. New program-log
// entries wait in the panel's own queue and reach the view in batches on
// timer 1. The manager's log pane is the same panel without its tool bar.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Edits.h"
#include "quendrel/shell/ModelLogCallback.h"
#include "quendrel/uiframework/ModelViewDialog.h"

class NLX_LogEntry;
class NLX_TimeZone;

// The view: plain text in one fixed-pitch font. Its context menu opens at the
// pointer, or at (5, 5) from the keyboard, and sends the chosen command to
// the main window, whose routing brings it to the panel.
class NLX_LogEdit : public ui::MultiLineEdit {
  public:
    NLX_LogEdit(ui::Window* owner, int id, QWidget* parent);

    // Draws the visible lines into the painter from 15 pixels in, on the
    // window colour.
    void RenderVisibleText(QPainter& painter);

  protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
};

class NLX_LogDialog : public NLX_ModelViewDialog {
  public:
    static constexpr int kView = 1091;
    static constexpr int kToolBar = 59392;
    static constexpr int kMaxLines = 2048;
    static constexpr uintptr_t kDrainTimer = 1;
    static constexpr uint32_t kDrainDelay = 50;
    static constexpr int kQueueWait = 100;

    // Modes.
    static constexpr int32_t kProgramLog = 0;
    static constexpr int32_t kRecentLog = 1;
    static constexpr int32_t kPersistentLog = 2;

    // Commands.
    static constexpr int kSaveDisplayed = 32797;
    static constexpr int kSaveMemory = 32798;
    static constexpr int kCopy = 57634;
    static constexpr int kSelectAll = 57642;
    static constexpr int kClear = 32781;
    static constexpr int kRefresh = 33269;
    static constexpr int kShowProgramLog = 33266;
    static constexpr int kShowRecentLog = 33267;
    static constexpr int kShowPersistentLog = 33268;
    static constexpr int kHelp = 33350;

    // Without the tool bar the panel is the manager's log pane.
    explicit NLX_LogDialog(bool withToolBar = true, QWidget* parent = nullptr);
    ~NLX_LogDialog() override;

    NLX_LogEdit* GetView() const { return m_view; }
    NLX_ModelViewDialogToolBar* GetToolBar() const { return m_toolBar; }
    int32_t GetMode() const { return m_mode; }
    const std::wstring& GetStatusText() const { return m_statusText; }

    NLX_Status OnModelAttached(NLX_QuendrelModel* model) override;
    NLX_Status OnModelDetached(NLX_QuendrelModel* model) override;
    NLX_Status OnLogEvent(NLX_ModelLogEvent& event) override;
    NLX_Status OnCameraFileStateEvent(NLX_ModelCameraFileStateEvent& event) override;
    bool PrintClient(QPainter& painter) override;

    void ShowCurrentLog();
    void ShowProgramLog();
    void ShowDeviceLog(int32_t mode);
    // Appends the lines (separated by line ends, none after the last) of
    // which there are 'lines'; the view keeps the newest kMaxLines.
    void AppendText(const std::wstring& text, int lines);
    // 0, 0: the current client size.
    void ArrangeControls(int width, int height);

  protected:
    bool OnInitDialog() override;
    void OnTimer(uintptr_t id) override;
    intptr_t OnNotify(int id, int code, ui::NotifyRecord& record) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    struct Zone;

    void AddCommands();
    void CreateToolBar();
    void SetMode(int32_t mode);
    void DrainPending();
    void DropPending();
    // One line, without its line end; moves the reference tick.
    std::wstring FormatEntry(const NLX_LogEntry& entry, bool withTime, const Zone* zone);
    void ShowProgress(NLX_Status status, int32_t state, uint32_t progress1, int32_t progress2);
    bool ViewHasText() const;
    NLX_Camera* OpenDevice() const;
    void SaveDisplayed();
    void SaveMemory();
    void Copy();
    void Clear();
    void Refresh();
    bool ChooseSaveFile(int command, std::wstring& path);

    bool m_withToolBar;
    NLX_LogEdit* m_view = nullptr;
    NLX_ModelViewDialogToolBar* m_toolBar = nullptr;
    uint32_t m_referenceTick = 0;
    bool m_scrollPending = false;
    int32_t m_mode = kProgramLog;
    std::wstring m_statusText;
    NLX_ModelLogQueue m_pending;
    bool m_rebuilding = false;
    std::optional<uint64_t> m_lastShownId;
};
