// A stand-in for the controller on the session bus, served by the adaptor
// built from the interface file: SelectDevice answers with the code given as
// the first argument (0 without one), ActivateWindow with 0. Each call joins
// a record that com.kvx.Test.Record.Calls on /Record returns, one line a
// call. With the arguments "error NAME" every call gets that D-Bus error,
// without a message, instead.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "platform/automation/ApplicationService.h"
#include "platform/automation/AutomationNames.h"

namespace {

// Both calls are written down before they are answered, so the record shows their order as well as
// their arguments.
class Recorder : public automation::ApplicationHandler {
  public:
    explicit Recorder(int32_t selectResult) : m_selectResult(selectResult) {}
    int32_t SelectDevice(int32_t protocol, int32_t transport, const std::wstring& commLink,
                         const std::wstring& address) override {
        // The brackets keep an empty address visible as []. The two strings go in through one arg
        // call, so a percent sign in the first is not taken for a place marker.
        m_record += QStringLiteral("SelectDevice %1 %2 %3 [%4]\n")
                        .arg(protocol)
                        .arg(transport)
                        .arg(QString::fromStdWString(commLink), QString::fromStdWString(address));
        return m_selectResult;
    }
    int32_t ActivateWindow(int32_t callingThreadId) override {
        m_record += QStringLiteral("ActivateWindow %1\n").arg(callingThreadId);
        return 0;
    }
    const QString& Record() const { return m_record; }

  private:
    int32_t m_selectResult;
    QString m_record;
};

class RecordObject : public QDBusVirtualObject {
  public:
    explicit RecordObject(const Recorder& recorder) : m_recorder(recorder) {}
    QString introspect(const QString&) const override {
        return QStringLiteral(
            "<interface name=\"com.kvx.Test.Record\"><method name=\"Calls\">"
            "<arg name=\"calls\" type=\"s\" direction=\"out\"/></method></interface>");
    }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        // Returning false leaves the message unhandled, and Qt answers the caller with an error.
        if (message.member() != QStringLiteral("Calls"))
            return false;
        // A virtual object has no generated adaptor, so it must send the reply itself.
        return connection.send(message.createReply(m_recorder.Record()));
    }

  private:
    // Only a reference, so the recorder must outlive this object; main declares the recorder
    // first.
    const Recorder& m_recorder;
};

class FailingObject : public QDBusVirtualObject {
  public:
    explicit FailingObject(QString name) : m_name(std::move(name)) {}
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        // The member name is not looked at, so SelectDevice and ActivateWindow fail alike. The
        // empty text makes the caller fall back on the error's name.
        return connection.send(message.createErrorReply(m_name, QString()));
    }

  private:
    QString m_name;
};

int Fail(const QString& name) {
    FailingObject failing(name);
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The object is registered before the name is claimed, because the tests start calling as soon
    // as the name has an owner.
    if (!bus.registerVirtualObject(QString::fromLatin1(automation::kObjectPath), &failing) ||
        !bus.registerService(QString::fromLatin1(automation::kServiceName))) {
        std::fputs("fake controller: cannot serve\n", stderr);
        return 1;
    }
    // The event loop runs inside this function, as the failing object lives on its stack.
    return QCoreApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc > 2 && std::string(argv[1]) == "error")
        return Fail(QString::fromUtf8(argv[2]));
    // Base 0 accepts decimal and 0x forms, and the 64-bit parse lets an unsigned code through:
    // 0x80004005 is read as 2147500037 and becomes -2147467259 in the cast.
    const int32_t selectResult =
        argc > 1 ? static_cast<int32_t>(std::strtoll(argv[1], nullptr, 0)) : 0;
    Recorder recorder(selectResult);
    RecordObject record(recorder);
    automation::ApplicationService service(recorder);
    // The record object comes first, so it can be read once the service is up; if it cannot be
    // registered, the service is not tried.
    if (!QDBusConnection::sessionBus().registerVirtualObject(QStringLiteral("/Record"), &record) ||
        service.Register() != NLX_STATUS_OK) {
        std::fputs("fake controller: cannot serve\n", stderr);
        return 1;
    }
    return application.exec();
}
