#pragma once
// The window of a video host (video-pipeline/VideoHostWindow.h): it hands the
// host its paint, size, mouse, wheel, key, focus, close, cancel-mode and
// context-menu events, and shows the picture that the render device presents
// into it. Present may come from any thread: the picture travels to the
// widget in a queued call, so a render thread never touches the widget. The
// widget owns the commands of the popup menus it is given (the scene's
// context menu). When it goes it detaches itself from its host and the host's
// device, so a paint or a repaint request coming later finds no window.

#include <QWidget>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/render/RenderWindow.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Menus.h"

class NLX_VideoHostWindow;

namespace ui {

class VideoHostWidget : public QWidget, public NLX_RenderWindow, public MenuOwner {
  public:
    explicit VideoHostWidget(QWidget* parent = nullptr);
    ~VideoHostWidget() override;

    // The host gets this widget as its window; null detaches it.
    void SetHost(NLX_VideoHostWindow* host);
    NLX_VideoHostWindow* GetHost() const { return m_host; }

    void GetClientSize(int32_t& width, int32_t& height) const override;
    NLX_RenderRect GetDesktopRect() const override;
    void Invalidate(bool erase) override;
    void ShowPicture(const NLX_RenderPicture& picture) override;

    // The last picture presented, as shown.
    QImage Picture() const;

    // Where the commands of its popup menus go.
    CommandMap& Commands() { return m_commands; }
    CommandTarget& MenuCommands() override { return m_commands; }

  protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    // Tab and Shift+Tab are the host's keys (the scene walks its elements with
    // them), never a move of the focus to the next widget.
    bool focusNextPrevChild(bool next) override;

  private:
    void Mouse(QMouseEvent* event, int kind);
    void Key(QKeyEvent* event, bool down);
    void PostUpdate();

    NLX_VideoHostWindow* m_host = nullptr;
    CommandMap m_commands;
    std::atomic<int32_t> m_width{0};
    std::atomic<int32_t> m_height{0};
    mutable std::mutex m_desktopLock;
    mutable NLX_RenderRect m_desktopRect;
    mutable std::mutex m_pictureLock;
    std::unique_ptr<QImage> m_picture;
    // A picture presented from another thread waits to be shown: the paint it
    // asks for shows it without rendering again.
    std::atomic<bool> m_picturePending{false};
    bool m_painting = false;
    // Expires when the widget goes: a posted update finds it gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace ui
