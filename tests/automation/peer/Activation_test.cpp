// The session bus starts the controller from the activation file that a
// register run writes, and knows it no more after an unregister run.

#include <gtest/gtest.h>

#include <signal.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <filesystem>
#include <map>
#include <string>

#include "SessionBus.h"
#include "platform/automation/ServiceFile.h"
#include "quendrel/AppTest.h"
#include "support/TempFolder.h"

namespace {

// A register or unregister run of the program; its exit code.
int RunProgram(const char* command) {
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QString::fromUtf8(nlx_test::QuendrelExecutable()), {QString::fromUtf8(command)});
    // A run that hangs, does not start or crashes gives -1, which no normal exit on Linux can
    // return, so it is not mistaken for a result.
    if (!run.waitForFinished(60000) || run.exitStatus() != QProcess::NormalExit)
        return -1;
    return run.exitCode();
}

// True only while a running connection owns the name; an activation file alone does not count.
bool NameOwned() {
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(
        QStringLiteral("com.kvx.Quendrel"));
}

TEST(Activation, TheBusStartsTheRegisteredControllerUntilItIsUnregistered) {
    nlx_test::TempFolder data;
    nlx_test::TempFolder config;
    // Temporary folders keep the run away from the user's own registration and settings, and the
    // offscreen platform lets the controller start without a display.
    const std::map<std::string, std::string> environment{
        {"XDG_DATA_HOME", data.Path().string()},
        {"XDG_CONFIG_HOME", config.Path().string()},
        {"QT_QPA_PLATFORM", "offscreen"}};
    NLX_ON_OWN_SESSION_BUS(environment);

    ASSERT_EQ(RunProgram("--register"), 0);
    const std::string file = automation::ServiceFilePath();
    // A find at position 0 tests for a prefix: the file must lie inside the temporary data folder.
    EXPECT_EQ(file.rfind(std::getenv("XDG_DATA_HOME"), 0), 0u) << file;
    EXPECT_EQ(nlx_test::ReadFile(file),
              "[D-BUS Service]\nName=com.kvx.Quendrel\nExec=" +
                  std::filesystem::absolute(nlx_test::QuendrelExecutable()).string() + "\n");

    // The call starts the controller, which answers once it serves.
    const nlx_test::GdbusResult activated =
        nlx_test::CallQuendrel(QStringLiteral("ActivateWindow"), {QStringLiteral("0")});
    // gdbus prints a reply as a tuple, so a single 0 reads (0,).
    EXPECT_EQ(activated.output, "(0,)\n");
    const nlx_test::GdbusResult owner = nlx_test::Gdbus(
        {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
         QStringLiteral("org.freedesktop.DBus"), QStringLiteral("--object-path"),
         QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("--method"),
         QStringLiteral("org.freedesktop.DBus.GetConnectionUnixProcessID"),
         QStringLiteral("com.kvx.Quendrel")});
    // The reply looks like (uint32 1234,). The conversion starts at the blank, skips it and stops
    // at the comma, which gives 1234.
    const pid_t pid = static_cast<pid_t>(std::atol(owner.output.c_str() + owner.output.find(' ')));
    ASSERT_GT(pid, 0) << owner.output;
    ASSERT_EQ(kill(pid, SIGTERM), 0);
    // The name must be free before the file goes, or the last calls would reach this running
    // controller instead of asking the bus to start one.
    ASSERT_TRUE(nlx_test::PumpUntil([] { return !NameOwned(); }, 30000));

    ASSERT_EQ(RunProgram("--unregister"), 0);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_EQ(RunProgram("--unregister"), 0);  // nothing left to remove
    // The bus notices the removal on its own.
    nlx_test::GdbusResult refused;
    // The call is repeated until it fails, and the last answer is kept for the check below.
    EXPECT_TRUE(nlx_test::PumpUntil(
        [&] {
            refused =
                nlx_test::CallQuendrel(QStringLiteral("ActivateWindow"), {QStringLiteral("0")});
            return refused.exitCode != 0;
        },
        10000));
    // The bus gives this error for a name with neither an owner nor an activation file, which sets
    // it apart from a time-out or a failed start.
    EXPECT_NE(refused.output.find("org.freedesktop.DBus.Error.ServiceUnknown"), std::string::npos)
        << refused.output;
}

}  // namespace
