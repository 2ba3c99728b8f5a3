#include "platform/automation/PowerInhibitor.h"

#include <unistd.h>

#include <cstdlib>

#include <QtDBus/QDBusArgument>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusError>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusUnixFileDescriptor>

#include "core/Log.h"
#include "core/SourceFile.h"

namespace {

// A connection of its own, closed after the call: logind watches the
// descriptor, not the connection.
const QString kConnectionName = QStringLiteral("NLX_PowerInhibitor");
// logind answers at once; a bus that hangs must not hold the caller long.
constexpr int kCallTimeoutMs = 5000;

QString ToQString(const std::wstring& text) {
    return QString::fromStdWString(text);
}

// Read at every call: the bus library keeps the first address it saw.
QString SystemBusAddress() {
    const char* address = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    if (address != nullptr && *address != '\0')
        return QString::fromLocal8Bit(address);
    return QStringLiteral("unix:path=/run/dbus/system_bus_socket");
}

// The lock's descriptor (a copy the caller owns), -1 when none came.
int CallInhibit(QDBusConnection& bus, const QList<QVariant>& arguments) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    call.setArguments(arguments);
    const QDBusMessage reply = bus.call(call, QDBus::Block, kCallTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        NLX_LOG(NLX_LOG_DEV, L"Power - No inhibitor lock: %S", reply.errorName().toStdWString());
        return -1;
    }
    const auto descriptor = qdbus_cast<QDBusUnixFileDescriptor>(reply.arguments().first());
    if (!descriptor.isValid())
        return -1;
    return ::dup(descriptor.fileDescriptor());
}

}  // namespace

NLX_Status NLX_PowerInhibitor::Acquire(const std::wstring& what, const std::wstring& who,
                                       const std::wstring& why, const std::wstring& mode) {
    if (IsHeld())
        return NLX_FAIL(NLX_STATUS_INVALID_CALL);
    int descriptor = -1;
    {
        QDBusConnection bus = QDBusConnection::connectToBus(SystemBusAddress(), kConnectionName);
        if (bus.isConnected())
            descriptor = CallInhibit(
                bus, {ToQString(what), ToQString(who), ToQString(why), ToQString(mode)});
        else
            NLX_LOG(NLX_LOG_DEV, L"Power - No system bus: %S",
                    bus.lastError().message().toStdWString());
    }
    QDBusConnection::disconnectFromBus(kConnectionName);
    if (descriptor < 0)
        return NLX_STATUS_OPERATION_FAILED;
    m_descriptor = descriptor;
    return NLX_STATUS_OK;
}

void NLX_PowerInhibitor::Release() {
    if (m_descriptor < 0)
        return;
    ::close(m_descriptor);
    m_descriptor = -1;
}
