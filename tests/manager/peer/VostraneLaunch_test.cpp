// The list's "Launch Quendrel" link: the launcher's stand-in controller on a
// session bus of the test's own records the device it is given.

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QStringList>
#include <memory>
#include <string>

#include "automation/peer/FakeQuendrel.h"
#include "automation/peer/SessionBus.h"
#include "manager/VostraneDoc.h"
#include "manager/VostraneView.h"
#include "manager/core/CameraSimulator.h"
#include "platform/automation/AutomationNames.h"
#include "protocols/Protocols.h"
#include "quendrel/shell/ModelController.h"
#include "shell/ModelTestSupport.h"
#include "support/UIServicesStandIn.h"

namespace {

// True once some process owns the controller's service name on the session bus. The test polls
// this because start() returns before the child has claimed the name, and a click made before then
// could reach nobody.
bool NameOwned() {
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(
        QString::fromLatin1(automation::kServiceName));
}

// Runs gdbus as a separate client and returns what it prints, a tuple in text form. An empty
// record therefore reads ('',) plus a newline, and a newline inside the record comes back as a
// backslash and an n.
std::string Record() {
    return nlx_test::Gdbus({QStringLiteral("call"), QStringLiteral("--session"),
                            QStringLiteral("--dest"), QString::fromLatin1(automation::kServiceName),
                            QStringLiteral("--object-path"), QStringLiteral("/Record"),
                            QStringLiteral("--method"),
                            QStringLiteral("com.kvx.Test.Record.Calls")})
        .output;
}

class VostraneLaunchTest : public nlx_test::ModelTest {
  protected:
    VostraneLaunchTest() {
        NLX_RegisterAllProtocols();
        model->SetMultiDevice(1);
        controller.SetModel(model.get());
        document = std::make_unique<CVostraneDoc>(*model, controller);
        view = std::make_unique<CVostraneView>(document.get());
    }
    // Takes down the view before the document whose pointer it was given. A fake that never
    // started or has already ended is left alone; a running one is killed and waited for.
    ~VostraneLaunchTest() override {
        view.reset();
        document.reset();
        if (fake.state() == QProcess::NotRunning)
            return;
        fake.kill();
        fake.waitForFinished();
    }

    nlx_test::UIServicesStandIn ui;
    QProcess fake;
    NLX_ModelController controller;
    std::unique_ptr<CVostraneDoc> document;
    std::unique_ptr<CVostraneView> view;
};

TEST_F(VostraneLaunchTest, TheLinkHandsTheDevicesProtocolAndAddressToTheController) {
    NLX_ON_OWN_SESSION_BUS();
    fake.start(QString::fromUtf8(nlx_test::FakeQuendrelExecutable()), QStringList{});
    ASSERT_TRUE(nlx_test::PumpUntil(NameOwned, 30000));
    auto device = std::make_unique<NLX_CameraSimulator>();
    NLX_Address link;
    ASSERT_EQ(link.Parse(L"127.0.0.41:55020"), NLX_STATUS_OK);
    link.SetTransport(NLX_TRANSPORT_TCP);
    device->GetLinkParams()->SetAddress(link);
    // Read before the move below, after which device is null.
    const int32_t protocol = device->GetProtocol();
    ASSERT_EQ(model->AddDevice(std::move(device)), NLX_STATUS_OK);
    view->OnInitialUpdate(model.get(), &controller);
    ASSERT_EQ(view->GetRowCount(), 1);

    // A click on another column must leave the record empty, so what is recorded next comes from
    // the link.
    view->OnClick(0, NLX_VOSTRANE_COLUMN_NAME);
    EXPECT_EQ(Record(), "('',)\n");
    view->OnClick(0, NLX_VOSTRANE_COLUMN_QUENDREL_LINK);
    const std::string record = Record();
    // rfind with position 0 can match at the start alone, which makes this a prefix test: whatever
    // follows ActivateWindow is left open.
    EXPECT_EQ(record.rfind("('SelectDevice " + std::to_string(protocol) + " " +
                               std::to_string(NLX_TRANSPORT_TCP) +
                               " Ethernet [127.0.0.41:55020]\\nActivateWindow ",
                           0),
              0u)
        << record;
    EXPECT_TRUE(ui.Shown().empty());
}

}  // namespace
