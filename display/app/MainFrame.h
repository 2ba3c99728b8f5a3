#pragma once
// The display program's main window: menu, tool bar and status bar around
// the display view, the main window's placement (document or settings), the
// full-screen cycle on F11 (normal, frameless in the work area, the whole
// screen) with a menu bar that shows on Alt, and the placement stored at
// close.

#include <QRect>
#include <memory>

#include "display/app/MorikelView.h"
#include "display/config/MainWindowPlacement.h"
#include "platform/ui/Frame.h"
#include "platform/ui/Timers.h"

class CMorikelDoc;
class NLX_ProgramSettings;

namespace ui {
class ToolBar;
}

inline constexpr int NLX_ID_FULL_SCREEN = 32777;
inline constexpr int NLX_ID_APP_ABOUT = 57664;
inline constexpr int NLX_ID_VIEW_TOOLBAR = 59392;
inline constexpr int NLX_ID_VIEW_STATUS_BAR = 59393;

class CMainFrame : public ui::Frame,
                   public NLX_MainWindowPlacement,
                   public NLX_MorikelKeyFilter,
                   public ui::TimerTarget {
  public:
    static constexpr uintptr_t kMenuTimer = 1;
    static constexpr uint32_t kMenuShownMs = 2000;
    static constexpr uint32_t kMenuRecheckMs = 1000;

    // The application's commands come after the view's and the frame's.
    CMainFrame(NLX_ProgramSettings& settings, CMorikelDoc& document, ui::CommandTarget& app);
    ~CMainFrame() override;

    // The first show: the document's placement, else the settings'; the
    // bars; the video.
    void ShowInitialWindow();
    // 0 -> 2 -> 1 -> 0; a window with its frame back counts from 0.
    void CycleFullScreen();
    void SetFullScreenMode(uint32_t mode);
    uint32_t GetFullScreenMode() const { return fullScreenMode; }

    bool PreTranslateKeyDown(uint32_t virtualKey) override;
    void OnTimerDue(uintptr_t id) override;
    void BeginModalState() { m_view->BeginModalState(); }
    void EndModalState() { m_view->EndModalState(); }

    CMorikelView* GetMorikelView() const { return m_view; }
    ui::ToolBar* GetToolBar() const { return m_toolBar; }

  protected:
    NLX_WindowPlacement CurrentPlacement() const override;
    void ApplyBars() override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void OnAlt();
    bool IsFullScreen() const { return fullScreenMode != NLX_FULL_SCREEN_NONE; }

    NLX_ProgramSettings& m_settings;
    CMorikelDoc& m_document;
    CMorikelView* m_view;  // the frame's central widget
    ui::ToolBar* m_toolBar = nullptr;
    QRect m_savedGeometry;
    bool m_altAlone = false;
};
