#pragma once
// The display program's view of its document. The video is drawn on the
// video host thread into that thread's host window; each presented picture
// goes to the view's display widget, a child sized to the view. The view
// connects the document's scene and pipeline to a fresh host window when a
// configuration is applied and lets them go before it is replaced; a click
// selects a cell, a double-click hands the cell's camera to the controller,
// and the cell context menu offers the same.
//
// Input reaches the host object on the user-interface thread (for the
// pointer hiding) and comes back to the view's handlers. Teardown: the
// present target is cleared, the host window destroyed and the host thread
// stopped before the widget goes, so no picture reaches a widget that is
// gone.

#include <QPoint>
#include <QSize>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "display/config/MorikelDoc.h"
#include "display/video/VideoHostThread.h"
#include "platform/ui/Document.h"
#include "platform/ui/Menus.h"
#include "video-pipeline/VideoHostWindow.h"

class NLX_VideoSceneMultiChannel;

namespace ui {
class VideoHostWidget;
}

inline constexpr int NLX_ID_LAUNCH_QUENDREL = 32776;
inline constexpr int NLX_IDR_CELL_MENU = 325;
inline constexpr int NLX_VK_ESCAPE = 27;

// The view's handlers of the host object's input.
class NLX_VideoHostInput {
  public:
    virtual ~NLX_VideoHostInput() = default;
    virtual void OnHostLButtonDown(int32_t x, int32_t y) = 0;
    virtual void OnHostLButtonDblClk(int32_t x, int32_t y) = 0;
    virtual void OnHostKeyDown(uint32_t virtualKey) = 0;
    // Desktop coordinates, (-1, -1) from the keyboard.
    virtual void OnHostContextMenu(int32_t x, int32_t y) = 0;
};

// The host object of the view: its input goes to the view; the pointer
// hiding can be suspended.
class NLX_VideoHostView : public NLX_VideoHostWindow {
  public:
    void SetInput(NLX_VideoHostInput* input) { m_input = input; }
    // Guards the scene that the object holds.
    NLX_Lock& GetLock() { return m_lock; }
    // Stops the hide timer and shows a hidden pointer; then no hiding until
    // AllowPointerHiding.
    void SuspendPointerHiding();
    void AllowPointerHiding();

  protected:
    // The view focuses its widget itself: no focus change of the base.
    void OnLButtonDown(NLX_WindowHandle, bool, int32_t x, int32_t y, uint32_t) override;
    void OnRButtonDown(NLX_WindowHandle, bool, int32_t, int32_t, uint32_t) override {}
    void OnMButtonDown(NLX_WindowHandle, bool, int32_t, int32_t, uint32_t) override {}
    void OnLButtonDblClk(NLX_WindowHandle, bool, int32_t x, int32_t y, uint32_t) override;
    void OnKeyDown(NLX_WindowHandle, uint32_t key, bool, uint32_t, uint32_t) override;
    void OnContextMenu(NLX_WindowHandle, NLX_WindowHandle, int32_t x, int32_t y) override;

  private:
    NLX_VideoHostInput* m_input = nullptr;
    int m_suspended = 0;
};

// The main window's side: a key-down offered before the view's handling.
class NLX_MorikelKeyFilter {
  public:
    virtual ~NLX_MorikelKeyFilter() = default;
    // True when the key was taken.
    virtual bool PreTranslateKeyDown(uint32_t virtualKey) = 0;
};

class CMorikelView : public ui::View,
                     public NLX_MorikelView,
                     public NLX_VideoHostInput,
                     public ui::CommandTarget,
                     public ui::MenuOwner {
  public:
    static constexpr int kStopWaitMs = 30000;
    static constexpr int kMenuInset = 5;
    static constexpr int kSnapshotPeriodMs = 100;

    explicit CMorikelView(CMorikelDoc& document, QWidget* parent = nullptr);
    ~CMorikelView() override;

    // Starts the host thread unless it runs.
    void OnInitialUpdate();
    // The main window's first show.
    void ShowVideo();
    void OnActivateView(bool activate);
    void BeginModalState() { m_host.SuspendPointerHiding(); }
    void EndModalState() { m_host.AllowPointerHiding(); }
    // The main window's key filter; null for none.
    void SetKeyFilter(NLX_MorikelKeyFilter* filter) { m_keyFilter = filter; }
    // Whenever the file is missing, the picture shown is written to it (PNG,
    // whole), looked at every 100 ms: the program's picture for its own
    // tests.
    void SetSnapshotFile(std::string path);

    // The document's side.
    void OnUpdate(int hint) override;
    void PostCommand(int id) override;
    void OnPipelineState(uint64_t generation, int32_t request) override;

    // Command 32776 and the document's commands.
    bool OnCmdMsg(int id, ui::CommandUpdate* update) override;
    ui::CommandTarget& MenuCommands() override { return *this; }

    // Input, in view coordinates.
    void OnHostLButtonDown(int32_t x, int32_t y) override;
    void OnHostLButtonDblClk(int32_t x, int32_t y) override;
    void OnHostKeyDown(uint32_t virtualKey) override;
    void OnHostContextMenu(int32_t x, int32_t y) override;
    // Where the cell menu opens (desktop coordinates): from the keyboard,
    // 5 pixels inside the selected cell; from the mouse, the point when it
    // lies in a cell. None otherwise.
    std::optional<QPoint> ContextMenuPoint(int32_t x, int32_t y);

    CMorikelDoc& GetMorikelDocument() const { return m_document; }
    ui::VideoHostWidget* GetDisplayWidget() const { return m_widget.get(); }
    NLX_VideoHostView& GetHost() { return m_host; }
    NLX_VideoHostThread& GetHostThread() { return m_thread; }

    // A 2 x 2 grid of 400 x 300 cells: the size of a first window that no
    // placement sizes.
    QSize sizeHint() const override { return {800, 600}; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void AttachHostWindow();
    void DetachHostWindow();
    // A fresh host window with the document's scene; the pipeline gets its
    // device and the scene as its status scene.
    void Connect();
    void Disconnect();
    void Teardown();
    void ShowContextMenu(const QPoint& at);
    bool Forward(QEvent* event);
    void WriteSnapshot();
    NLX_VideoSceneMultiChannel* Scene() const { return m_document.GetScene(); }

    CMorikelDoc& m_document;
    NLX_VideoHostThread m_thread;
    NLX_VideoHostView m_host;
    NLX_VideoHostThreadWindow* m_window = nullptr;  // the adopted host window
    std::unique_ptr<ui::VideoHostWidget> m_widget;
    NLX_MorikelKeyFilter* m_keyFilter = nullptr;
    std::string m_snapshotFile;
};
