#pragma once
// The Qt form of the UI services (core/UIServices.h): posted work runs on the
// Qt event loop of the GUI thread, message boxes go through ui::MessageBoxes,
// the clipboard is the application's, theme colours come from the palette
// and screens from QScreen. Made on the GUI thread after the QApplication;
// it installs itself for its lifetime.

#include <atomic>
#include <memory>

#include "core/UIServices.h"

class QObject;

namespace ui {

class QtUIServices : public NLX_UIServices {
  public:
    QtUIServices();
    // Puts the previous services back. Work still queued is released unrun.
    ~QtUIServices() override;
    QtUIServices(const QtUIServices&) = delete;
    QtUIServices& operator=(const QtUIServices&) = delete;

    bool IsUIThread() const override;
    // Thread-safe. The work travels in a posted event that owns it: dropped
    // with the event when it is never delivered.
    bool PostToUIThread(std::function<void()> work) override;
    // From another thread the call waits for the GUI thread to answer.
    int MessageBox(std::wstring_view text, std::wstring_view caption, uint32_t style) override;
    bool GetClipboardText(std::wstring& text) override;
    bool SetClipboardText(std::wstring_view text) override;
    uint32_t GetThemeColor(int index) const override;
    std::vector<NLX_ScreenInfo> GetScreens() const override;

  private:
    // Runs the work on the GUI thread and waits for it.
    void RunOnUIThread(const std::function<void()>& work);

    std::unique_ptr<QObject> m_receiver;
    std::atomic<bool> m_closed{false};
    NLX_UIServices* m_previous;
};

}  // namespace ui
