#pragma once
// Each bus test on a session bus of its own: the test runs again in a child
// process under dbus-run-session (with the given environment), and the
// parent checks the child's outcome. Also the calls of gdbus, the bus's own
// client, run while the Qt loop serves the controller in this process.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "support/PeerTools.h"
#include "support/gui/GuiTest.h"

namespace nlx_test {

inline constexpr char kOwnBusVariable[] = "NLX_TEST_OWN_SESSION_BUS";

// True in the parent, which ran the test in the child and checked it; false
// in the child, which runs the test's body.
inline bool RunOnOwnSessionBus(const std::map<std::string, std::string>& environment = {}) {
    if (std::getenv(kOwnBusVariable) != nullptr)
        return false;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(test->test_suite_name()) + "." + test->name();
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    variables.insert(QString::fromLatin1(kOwnBusVariable), QStringLiteral("1"));
    for (const auto& [key, value] : environment)
        variables.insert(QString::fromStdString(key), QString::fromStdString(value));
    QProcess child;
    child.setProcessEnvironment(variables);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QStringLiteral("dbus-run-session"),
                {QStringLiteral("--"), QCoreApplication::applicationFilePath(),
                 QString::fromStdString("--gtest_filter=" + name)});
    const bool finished = child.waitForFinished(180000);
    const std::string output = child.readAll().toStdString();
    EXPECT_TRUE(finished) << output;
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output;
    EXPECT_EQ(child.exitCode(), 0) << output;
    return true;
}

#define NLX_ON_OWN_SESSION_BUS(...)                         \
    NLX_REQUIRE_PROGRAM("dbus-run-session", "dbus-daemon"); \
    NLX_REQUIRE_PROGRAM("gdbus", "libglib2.0-bin");         \
    if (nlx_test::RunOnOwnSessionBus(__VA_ARGS__))          \
    return

struct GdbusResult {
    int exitCode = -1;
    std::string output;  // standard output, then standard error
};

// gdbus with the arguments, on the session bus; the Qt loop runs meanwhile,
// so that a service of this process answers.
inline GdbusResult Gdbus(const QStringList& arguments, int milliseconds = 30000) {
    QProcess gdbus;
    gdbus.start(QStringLiteral("gdbus"), arguments);
    GdbusResult result;
    if (!PumpUntil([&] { return gdbus.state() == QProcess::NotRunning; }, milliseconds)) {
        gdbus.kill();
        gdbus.waitForFinished();
        result.output = "gdbus did not end";
        return result;
    }
    result.exitCode = gdbus.exitStatus() == QProcess::NormalExit ? gdbus.exitCode() : -1;
    result.output =
        gdbus.readAllStandardOutput().toStdString() + gdbus.readAllStandardError().toStdString();
    return result;
}

// A method of the controller's interface: "(0,)" and the like.
inline GdbusResult CallQuendrel(const QString& method, const QStringList& arguments) {
    QStringList all{
        QStringLiteral("call"),          QStringLiteral("--session"),
        QStringLiteral("--dest"),        QStringLiteral("com.kvx.Quendrel"),
        QStringLiteral("--object-path"), QStringLiteral("/Quendrel"),
        QStringLiteral("--method"),      QStringLiteral("com.kvx.Quendrel.Application.") + method};
    all << arguments;
    return Gdbus(all);
}

}  // namespace nlx_test
