#pragma once
// The controller's object on the session bus: the generated adaptor serves
// the interface of com.kvx.Quendrel.Application.xml and passes each call to
// the handler, which the program implements. Calls arrive on the Qt loop of
// the user-interface thread, modal loops included.

#include <QObject>
#include <cstdint>
#include <string>

#include "core/Status.h"

class QString;

namespace automation {

class ApplicationHandler {
  public:
    virtual ~ApplicationHandler() = default;
    // A result of AutomationNames.h.
    virtual int32_t SelectDevice(int32_t protocol, int32_t transport, const std::wstring& commLink,
                                 const std::wstring& address) = 0;
    virtual int32_t ActivateWindow(int32_t callingThreadId) = 0;
};

class ApplicationService : public QObject {
  public:
    explicit ApplicationService(ApplicationHandler& handler);
    ~ApplicationService() override;
    ApplicationService(const ApplicationService&) = delete;
    ApplicationService& operator=(const ApplicationService&) = delete;

    // Serves the object and takes the service name on the session bus. 0;
    // 106 when another program owns the name, 105 without a session bus
    // (both logged: the program runs without the service).
    NLX_Status Register();
    bool IsRegistered() const { return m_registered; }

    // The adaptor's calls.
    int SelectDevice(int protocol, int transport, const QString& commLink, const QString& address);
    int ActivateWindow(int callingThreadId);

  private:
    ApplicationHandler& m_handler;
    bool m_registered = false;
};

}  // namespace automation
