// Handing a cell's camera to the controller: the launcher's stand-in
// controller on a session bus of the test's own records what it is given.

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QStringList>
#include <string>

#include "automation/peer/FakeQuendrel.h"
#include "automation/peer/SessionBus.h"
#include "display/config/MorikelDoc.h"
#include "display/config/SettingsMorikel.h"
#include "platform/automation/AutomationNames.h"
#include "support/LogCapture.h"
#include "support/UIServicesStandIn.h"

namespace {

bool NameOwned() {
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(
        QString::fromLatin1(automation::kServiceName));
}

// The calls the stand-in received, one line a call.
std::string Record() {
    return nlx_test::Gdbus({QStringLiteral("call"), QStringLiteral("--session"),
                            QStringLiteral("--dest"), QString::fromLatin1(automation::kServiceName),
                            QStringLiteral("--object-path"), QStringLiteral("/Record"),
                            QStringLiteral("--method"),
                            QStringLiteral("com.kvx.Test.Record.Calls")})
        .output;
}

class MorikelLaunchTest : public ::testing::Test {
  protected:
    void SetUp() override { m_port = NLX_SettingsMorikel::Instance().quendrelPort.value; }
    void TearDown() override {
        NLX_SettingsMorikel::Instance().quendrelPort.value = m_port;
        if (fake.state() == QProcess::NotRunning)
            return;
        fake.kill();
        fake.waitForFinished();
    }

    nlx_test::LogCapture log;
    nlx_test::UIServicesStandIn ui;
    QProcess fake;
    CMorikelDoc doc;

  private:
    int32_t m_port = 0;
};

// The address is the cell's host with the controller's port, transport and
// protocol from the settings; cells without a URL or with an address that
// does not parse launch nothing.
TEST_F(MorikelLaunchTest, ACellHandsItsHostToTheController) {
    NLX_ON_OWN_SESSION_BUS();
    log.ExpectErrors();  // the host name does not parse
    fake.start(QString::fromUtf8(nlx_test::FakeQuendrelExecutable()), QStringList{});
    ASSERT_TRUE(nlx_test::PumpUntil(NameOwned, 30000));
    NLX_SettingsMorikel::Instance().quendrelPort.value = 56000;
    NLX_ConfigDisplay& config = doc.GetConfiguration();
    config.columns = 3;
    config.rows = 1;
    config.SetElementUrl(0, 0, L"rtsp://viewer:pw@127.0.0.7:8554/red");
    config.SetElementUrl(1, 0, L"");
    config.SetElementUrl(2, 0, L"rtsp://camhost:8554/qzVideo");

    EXPECT_EQ(doc.LaunchQuendrel(1, 0), NLX_STATUS_OK);
    EXPECT_EQ(doc.LaunchQuendrel(0, 1), NLX_STATUS_OK);  // no element
    EXPECT_EQ(doc.LaunchQuendrel(2, 0), NLX_STATUS_INVALID_PARAMETER);
    EXPECT_EQ(Record(), "('',)\n");
    EXPECT_EQ(doc.LaunchQuendrel(0, 0), NLX_STATUS_OK);
    const std::string record = Record();
    EXPECT_EQ(record.rfind("('SelectDevice 4 0 Ethernet [127.0.0.7:56000]\\nActivateWindow ", 0),
              0u)
        << record;
    EXPECT_EQ(record.find("SelectDevice", 1), record.rfind("SelectDevice")) << record;
    EXPECT_TRUE(ui.Shown().empty());
}

}  // namespace
