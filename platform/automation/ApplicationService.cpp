/*
 * Puts one object on the session bus and hands its calls to the handler. The constructor attaches
 * the adaptor, Register then publishes the object and claims the name, and the destructor
 * withdraws both. The two call methods convert Qt strings to wide strings and return the handler's
 * result as it is.
 */
#include "platform/automation/ApplicationService.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QString>

#include "core/Log.h"
#include "core/SourceFile.h"
#include "platform/automation/ApplicationAdaptor.h"
#include "platform/automation/AutomationNames.h"

namespace automation {

ApplicationService::ApplicationService(ApplicationHandler& handler) : m_handler(handler) {
    new ApplicationAdaptor(this);  // owned by this object
}

ApplicationService::~ApplicationService() {
    // Nothing is on the bus unless Register went through to its end.
    if (!m_registered)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterService(QString::fromLatin1(kServiceName));
    bus.unregisterObject(QString::fromLatin1(kObjectPath));
}

NLX_Status ApplicationService::Register() {
    if (m_registered)
        return NLX_STATUS_OK;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        NLX_LOG(NLX_LOG_INFO, L"Automation - No session bus (%S); running without the service",
                bus.lastError().message().toStdWString());
        return NLX_STATUS_OPERATION_FAILED;
    }
    const QString path = QString::fromLatin1(kObjectPath);
    // The object goes up before the name, so a client that sees the name finds the object already
    // served.
    if (!bus.registerObject(path, this)) {
        NLX_LOG(NLX_LOG_INFO, L"Automation - Cannot serve %S; running without the service",
                path.toStdWString());
        return NLX_STATUS_OPERATION_FAILED;
    }
    const QString name = QString::fromLatin1(kServiceName);
    if (!bus.registerService(name)) {
        // Takes the object back, so a failed attempt leaves nothing behind and Register can be
        // called again.
        bus.unregisterObject(path);
        NLX_LOG(NLX_LOG_INFO,
                L"Automation - %S is owned by another program; running without the service",
                name.toStdWString());
        return NLX_STATUS_BUSY;
    }
    m_registered = true;
    NLX_LOG(NLX_LOG_DEV, L"Automation - Serving %S on the session bus", name.toStdWString());
    return NLX_STATUS_OK;
}

int ApplicationService::SelectDevice(int protocol, int transport, const QString& commLink,
                                     const QString& address) {
    return m_handler.SelectDevice(protocol, transport, commLink.toStdWString(),
                                  address.toStdWString());
}

int ApplicationService::ActivateWindow(int callingThreadId) {
    return m_handler.ActivateWindow(callingThreadId);
}

}  // namespace automation
