#pragma once
// The controller's automation object: the manager and the display hand it a
// device to connect (a learn-and-connect on the application's model) and
// bring the main window to the front. Served on the session bus by the
// automation service; every call runs on the user-interface thread.

#include <cstdint>
#include <string>

#include "core/Status.h"
#include "platform/automation/ApplicationService.h"

class NLX_AppBaseUI;
class NLX_LearnOption;
class NLX_CommLink;
class QWidget;

class NLX_Quendrel : public automation::ApplicationHandler {
  public:
    // The main window may be null (no window to bring forward).
    NLX_Quendrel(NLX_AppBaseUI& application, QWidget* mainWindow)
        : m_application(application), m_mainWindow(mainWindow) {}

    // Checks everything before it closes the open device: rejected while the
    // controller is busy, E_INVALIDARG or E_FAIL for bad arguments (the open
    // device stays open), else the open device is closed and the learn
    // started (0).
    int32_t SelectDevice(int32_t protocol, int32_t transport, const std::wstring& commLink,
                         const std::wstring& address) override;
    // 0 always.
    int32_t ActivateWindow(int32_t callingThreadId) override;

  private:
    // A modal dialog or popup open (Qt runs bus calls inside their loops), a
    // connect pending or a file transfer to the open device running.
    bool IsBusy() const;

    NLX_AppBaseUI& m_application;
    QWidget* m_mainWindow;
};

// The learn option and link of a SelectDevice call: "Ethernet" (any case)
// with an IPv4 address text, or a serial link with a decimal device
// address. 0, or the failure (200 for a bad argument), traced.
NLX_Status NLX_MakeSelectDeviceOption(int32_t protocol, int32_t transport,
                                      const std::wstring& commLink, const std::wstring& address,
                                      NLX_LearnOption& option, NLX_CommLink& link);
