// The launcher against a stand-in controller on a session bus of the test's
// own: the two calls and their arguments, the rejected and failing results,
// no controller at all, a controller the bus starts, one that never answers.

#include "platform/automation/LaunchQuendrel.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <fstream>
#include <map>
#include <string>
#include <utility>

#include "SessionBus.h"
#include "comms/IoHandleSocket.h"
#include "core/UserTexts.h"
#include "peer/FakeQuendrel.h"
#include "platform/automation/AutomationNames.h"
#include "support/TempFolder.h"
#include "support/UIServicesStandIn.h"

namespace {

// The two message starts tell the cases apart: the first goes with a failing code that the
// controller returned, the second with a D-Bus error on the call itself.
const std::wstring kConnectError = L"An error occurred during the connection request:\n\n";
const std::wstring kLaunchError = L"An error occurred while launching KVX Quendrel:\n\n";

bool NameOwned() {
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(
        QString::fromLatin1(automation::kServiceName));
}

// Empty text skips the parsing, so the address has only its transport set. The checks are EXPECT
// because ASSERT cannot be used in a function that returns a value.
NLX_Address DeviceAddress(const std::wstring& text) {
    NLX_Address address;
    if (!text.empty()) {
        EXPECT_EQ(address.Parse(text.c_str()), NLX_STATUS_OK);
    }
    EXPECT_EQ(address.SetTransport(NLX_TRANSPORT_TCP), NLX_STATUS_OK);
    return address;
}

// The calls the stand-in received, one line a call.
std::string Record() {
    const nlx_test::GdbusResult result =
        nlx_test::Gdbus({QStringLiteral("call"), QStringLiteral("--session"),
                         QStringLiteral("--dest"), QString::fromLatin1(automation::kServiceName),
                         QStringLiteral("--object-path"), QStringLiteral("/Record"),
                         QStringLiteral("--method"), QStringLiteral("com.kvx.Test.Record.Calls")});
    return result.output;
}

// The record one launch should leave. gdbus prints a line break inside a string as a backslash and
// an n, hence the doubled backslashes. The thread id is the test's own, as the launcher is called
// on this thread.
std::string Calls(const std::string& address) {
    return "SelectDevice 0 1 Ethernet [" + address + "]\\nActivateWindow " +
           std::to_string(gettid()) + "\\n";
}

// gdbus prints one string as a quoted tuple, so the calls "a" give ('a',) and a line break.
std::string RecordOf(const std::string& calls) {
    return "('" + calls + "',)\n";
}

class LaunchQuendrelTest : public ::testing::Test {
  protected:
    void TearDown() override {
        if (fake.state() == QProcess::NotRunning)
            return;
        kill(static_cast<pid_t>(fake.processId()), SIGCONT);
        fake.kill();
        fake.waitForFinished();
    }
    // The stand-in answers SelectDevice with the code.
    void StartFake(int32_t selectResult) { StartFake(QStringList{QString::number(selectResult)}); }
    void StartFake(const QStringList& arguments) {
        fake.start(QString::fromUtf8(nlx_test::FakeQuendrelExecutable()), arguments);
        // Waiting for the name makes sure that the launcher meets a running controller and does
        // not ask the bus to start one.
        ASSERT_TRUE(nlx_test::PumpUntil(NameOwned, 30000));
    }
    // The texts of all boxes shown so far in the test, in the order of showing.
    std::vector<std::wstring> Texts() const {
        std::vector<std::wstring> texts;
        for (const nlx_test::ShownMessageBox& box : ui.Shown()) texts.push_back(box.text);
        return texts;
    }

    nlx_test::UIServicesStandIn ui;
    QProcess fake;
};

TEST_F(LaunchQuendrelTest, SelectsTheDeviceThenActivatesTheWindow) {
    NLX_ON_OWN_SESSION_BUS();
    StartFake(automation::kResultOk);
    EXPECT_EQ(NLX_LaunchQuendrel(DeviceAddress(L"127.0.0.1:55001"), 0), NLX_STATUS_OK);
    // An empty address text travels as an empty string.
    EXPECT_EQ(NLX_LaunchQuendrel(DeviceAddress(L""), 0), NLX_STATUS_OK);
    // One process served both launches, so its record holds four lines, two for each launch.
    EXPECT_EQ(Record(), RecordOf(Calls("127.0.0.1:55001") + Calls("")));
    EXPECT_TRUE(ui.Shown().empty());
}

TEST_F(LaunchQuendrelTest, ARejectedCallIsShownAndTheWindowStillActivated) {
    NLX_ON_OWN_SESSION_BUS();
    StartFake(automation::kResultRejected);
    EXPECT_EQ(NLX_LaunchQuendrel(DeviceAddress(L"127.0.0.1:55001"), 0),
              NLX_STATUS_OPERATION_FAILED);
    // The record has the ActivateWindow line too, although SelectDevice was rejected and the
    // launch reports failure.
    EXPECT_EQ(Record(), RecordOf(Calls("127.0.0.1:55001")));
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_EQ(Texts()[0].rfind(L"KVX Quendrel did not accept the request", 0), 0u) << Texts()[0];
    EXPECT_EQ(ui.Shown()[0].style, NLX_MB_OK);
}

// The service's own codes read as its table gives them, others as the
// system's error texts.
TEST_F(LaunchQuendrelTest, AFailingResultIsShownWithItsText) {
    NLX_ON_OWN_SESSION_BUS();
    // This code is not in the service's table, so its text must come from the system's error
    // texts.
    constexpr int32_t kUnexpected = static_cast<int32_t>(0x8000FFFFu);
    std::wstring unexpectedText;
    NLX_GetWindowsErrorText(kUnexpected, unexpectedText);
    const std::pair<int32_t, std::wstring> cases[] = {
        {automation::kResultInvalidArgument,
         automation::FindResult(automation::kResultInvalidArgument)->text},
        {kUnexpected, unexpectedText},
    };
    for (const auto& [code, text] : cases) {
        SCOPED_TRACE(code);
        StartFake(code);
        EXPECT_EQ(NLX_LaunchQuendrel(DeviceAddress(L"127.0.0.1:55001"), 0),
                  NLX_STATUS_OPERATION_FAILED);
        EXPECT_EQ(Record(), RecordOf(Calls("127.0.0.1:55001")));
        ASSERT_FALSE(Texts().empty());
        // The boxes of both rounds pile up in the same list, so only the last one belongs to this
        // round.
        EXPECT_EQ(Texts().back(), kConnectError + text);
        fake.kill();
        fake.waitForFinished();
        // The old name must be gone before the next round, or StartFake would see the previous
        // owner and return too early.
        ASSERT_TRUE(nlx_test::PumpUntil([] { return !NameOwned(); }, 30000));
    }
}

TEST_F(LaunchQuendrelTest, WithoutControllerOrActivationFileTheControllerIsNotRegistered) {
    nlx_test::TempFolder data;
    // The empty data folder hides a registration that the user running the test may have.
    NLX_ON_OWN_SESSION_BUS({{"XDG_DATA_HOME", data.Path().string()}});
    EXPECT_EQ(NLX_LaunchQuendrel(DeviceAddress(L"127.0.0.1:55001"), 0),
              NLX_STATUS_OPERATION_FAILED);
    ASSERT_EQ(Texts().size(), 1u);
    EXPECT_NE(Texts()[0].find(L"is not registered properly for D-Bus automation"),
              std::wstring::npos)
        << Texts()[0];
}

TEST_F(LaunchQuendrelTest, TheBusStartsTheRegisteredController) {
    nlx_test::TempFolder data;
    // A session bus looks for activation files in dbus-1/services below XDG_DATA_HOME. The file is
    // written before the bus starts, so the bus knows it from the beginning.
    const std::filesystem::path services = data.Path() / "dbus-1" / "services";
    std::filesystem::create_directories(services);
    std::ofstream(services / automation::kServiceFileName)
        << "[D-BUS Service]\nName=" << automation::kServiceName
        << "\nExec=" << nlx_test::FakeQuendrelExecutable() << "\n";
    NLX_ON_OWN_SESSION_BUS({{"XDG_DATA_HOME", data.Path().string()}});
    ASSERT_FALSE(NameOwned());
    EXPECT_EQ(NLX_LaunchQuendrel(DeviceAddress(L"127.0.0.1:55001"), 0), NLX_STATUS_OK);
    EXPECT_TRUE(ui.Shown().empty());
    EXPECT_EQ(Record(), RecordOf(Calls("127.0.0.1:55001")));
    // The bus started this process, not the fixture's QProcess, so TearDown cannot end it. Its pid
    // comes from the bus, and the test stops it itself.
    const uint pid = QDBusConnection::sessionBus()
                         .interface()
                         ->servicePid(QString::fromLatin1(automation::kServiceName))
                         .value();
    ASSERT_GT(pid, 0u);
    ASSERT_EQ(kill(static_cast<pid_t>(pid), SIGTERM), 0);
    EXPECT_TRUE(nlx_test::PumpUntil([] { return !NameOwned(); }, 30000));
}

TEST_F(LaunchQuendrelTest, AnErrorWithoutMessageIsShownByItsName) {
    NLX_ON_OWN_SESSION_BUS();
    StartFake(QStringList{QStringLiteral("error"), QStringLiteral("com.kvx.Test.Error.Broken")});
    EXPECT_EQ(NLX_LaunchQuendrel(DeviceAddress(L"127.0.0.1:55001"), 0),
              NLX_STATUS_OPERATION_FAILED);
    // Comparing the whole list also proves that a launch with this error shows exactly one box.
    // The error has no text, so "Unknown error" stands after its name.
    EXPECT_EQ(Texts(), std::vector<std::wstring>{kLaunchError +
                                                 L"com.kvx.Test.Error.Broken - Unknown error"});
}

TEST_F(LaunchQuendrelTest, AControllerThatNeverAnswersEndsInTheTimeOut) {
    NLX_ON_OWN_SESSION_BUS();
    StartFake(automation::kResultOk);
    // A stopped process keeps its connection and its name, so the call is delivered but not
    // answered. TearDown resumes it.
    ASSERT_EQ(kill(static_cast<pid_t>(fake.processId()), SIGSTOP), 0);
    EXPECT_EQ(NLX_LaunchQuendrel(DeviceAddress(L"127.0.0.1:55001"), 0, 1000),
              NLX_STATUS_OPERATION_FAILED);
    ASSERT_EQ(Texts().size(), 1u);
    // Only the start is compared, up to the error's name; the wording after it is left open.
    EXPECT_EQ(Texts()[0].rfind(kLaunchError + L"org.freedesktop.DBus.Error.NoReply - ", 0), 0u)
        << Texts()[0];
}

}  // namespace
