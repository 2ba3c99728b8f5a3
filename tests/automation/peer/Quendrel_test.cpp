// The controller serving its automation object on a session bus of the
// test's own: the interface as the bus shows it, a SelectDevice to the Pelco D
// device side on loopback UDP and on a pseudo-terminal pair, the refusals
// that leave the open device open, the busy controller, ActivateWindow.

#include "quendrel/shell/Quendrel.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QMenu>
#include <QWidget>

#include "SessionBus.h"
#include "camera/Camera.h"
#include "camera/CameraResponder.h"
#include "comms/IoHandleSocket.h"
#include "core/UIServices.h"
#include "platform/automation/ApplicationProxy.h"
#include "platform/automation/ApplicationService.h"
#include "platform/automation/AutomationNames.h"
#include "platform/ui/Dialog.h"
#include "quendrel/AppTest.h"
#include "quendrel/panels/ConnectionDialog.h"
#include "quendrel/shell/ModelController.h"
#include "quendrel/shell/QuendrelModel.h"
#include "quendrel/uiframework/Geometry.h"
#include "shell/ModelTestSupport.h"
#include "support/DeviceSide.h"
#include "support/LoopbackSocket.h"
#include "support/gui/GuiTest.h"
#include "support/gui/RunModal.h"

namespace {

using nlx_test::CallQuendrel;

// Drives a running controller from outside through gdbus and compares the printed replies with
// exact text. A test body runs in a child process with a session bus of its own; there
// StartController starts the controller and attaches the recording sink, SelectDevice starts a
// connect to a simulated device side, and Connected watches the recorded events until that device
// is open. Service and test share one process, so a wait has to pump the Qt loop or the controller
// could not answer. CloseAndStop ends each body, and TearDown then detaches the sink and stops the
// device side.
const QString kOk = QStringLiteral("(0,)\n");
// gdbus prints a reply of one value as a tuple with a trailing comma and a newline; both belong to
// the compared text.
const QString kInvalid = QStringLiteral("(-2147024809,)\n");
const QString kRejected = QStringLiteral("(-2147418111,)\n");

// Drops the exit code: when a call fails, the output holds gdbus's error text, which equals none
// of the three constants, so the comparison fails and shows it.
QString Reply(const nlx_test::GdbusResult& result) {
    return QString::fromStdString(result.output);
}

// gdbus parses arguments as GVariant text, so the single quotes keep a value such as 5 a string. A
// link or address that held a single quote itself would end the text early.
QStringList SelectArguments(int protocol, int transport, const std::string& link,
                            const std::string& address) {
    return {QString::number(protocol), QString::number(transport),
            QString::fromStdString("'" + link + "'"), QString::fromStdString("'" + address + "'")};
}

class QuendrelBusTest : public nlx_test::AppTest {
  protected:
    // An ASSERT in a helper leaves only the helper, not the test that called it. The sink is added
    // after Start, so events raised during the start are not among the recorded ones.
    void StartController() {
        ASSERT_TRUE(Start());
        for (NLX_ModelEventSource* source : Sources()) source->AddSink(&sink);
    }
    // The guard lets a test end without an application or model, for instance one that returned or
    // was skipped before StartController. The sink comes off both sources before the fixture's
    // members are destroyed, as the sources were given its plain address.
    void TearDown() override {
        if (app && app->GetModel())
            for (NLX_ModelEventSource* source : Sources()) source->RemoveSink(&sink);
        device.ReleaseWalk();
        device.Shutdown();
    }
    // Reads through the model without a check, so the model must exist: StartController calls it
    // after a successful Start, TearDown after testing the pointer.
    std::vector<NLX_ModelEventSource*> Sources() {
        return {&app->GetModel()->GetLearnEventSource(), &NLX_GetEventSource(*app->GetModel())};
    }
    // The device side on a loopback UDP port; its port.
    int StartUdpDevice() {
        NLX_ResponderLink link;
        link.transport = NLX_TRANSPORT_UDP;
        // Port 0 lets the system choose a free port, so that tests do not collide. The real port
        // is known only once the responder runs and is read back from its local address.
        link.address.Parse(L"127.0.0.1:0");
        NLX_CameraDeviceResponder* started = nullptr;
        EXPECT_EQ(device.StartResponder(NLX_PROTOCOL_PELCO_D, link, &started), NLX_STATUS_OK);
        // A failed start has already been recorded by the EXPECT above; 0 then stands for no port.
        return started ? started->GetResponder().GetLocalAddress().GetPort() : 0;
    }
    // The learn has handed its device over, which reached open state 6.
    bool Connected() {
        NLX_Camera* camera = app->GetModel()->GetCamera();
        // A camera alone is not enough: while the connect is pending, the hand-over is not
        // finished.
        if (camera == nullptr || app->GetModel()->IsConnectPending())
            return false;
        const std::vector<nlx_test::SeenEvent> opens = sink.Of("open");
        // The event must name the current camera, so an open event of another device does not
        // count as this one's.
        return std::any_of(opens.begin(), opens.end(), [&](const nlx_test::SeenEvent& open) {
            return open.camera == camera && open.value == 6;
        });
    }
    NLX_Camera* ConnectOverUdp() {
        // The simulated device side answers a shutter speed and a video
        // format that the Pelco D reads do not know; they log Errors.
        ExpectErrors();
        const int port = StartUdpDevice();
        // Protocol 3 and transport 0 are the pair that the connection panel test sees as Pelco D
        // and UDP. The port is the one the system just gave, so the device side must be started
        // first.
        EXPECT_EQ(Reply(CallQuendrel(
                      QStringLiteral("SelectDevice"),
                      SelectArguments(3, 0, "Ethernet", "127.0.0.1:" + std::to_string(port)))),
                  kOk);
        // The reply tells only that the connect was started; the learn goes on in the loop
        // afterwards. On a timeout the function still returns the model's camera, possibly null,
        // so callers check it.
        EXPECT_TRUE(nlx_test::PumpUntil([&] { return Connected(); }, 30000));
        return app->GetModel()->GetCamera();
    }

    nlx_test::DeviceSideCamera device{NLX_PROTOCOL_PELCO_D, 1};
    // Keeps the events in order of arrival; the tests read them by position and by count.
    nlx_test::RecordingSink sink;
    // Closing asks about a running transfer and about properties the
    // connect left modified: the user goes on.
    nlx_test::ScriptedMessageBoxes boxes{NLX_IDYES};
};

TEST_F(QuendrelBusTest, TheBusShowsTheInterfaceOfTheInterfaceFile) {
    // Has to stay the first statement: in the parent process the macro returns here once the child
    // has run the test, and no later line may run there.
    NLX_ON_OWN_SESSION_BUS();
    StartController();
    // Asks the bus for the introspection data, so the test sees what a foreign client sees and not
    // the adaptor's own declarations.
    const nlx_test::GdbusResult shown =
        nlx_test::Gdbus({QStringLiteral("introspect"), QStringLiteral("--session"),
                         QStringLiteral("--dest"), QStringLiteral("com.kvx.Quendrel"),
                         QStringLiteral("--object-path"), QStringLiteral("/Quendrel")});
    ASSERT_EQ(shown.exitCode, 0) << shown.output;
    EXPECT_NE(shown.output.find("interface com.kvx.Quendrel.Application {"), std::string::npos)
        << shown.output;
    // The column spacing is gdbus's own layout and is part of the match. A changed argument name,
    // type, order or direction makes the search fail.
    EXPECT_NE(
        shown.output.find("SelectDevice(in  i protocol,\n                   in  i transport,\n"
                          "                   in  s commLink,\n"
                          "                   in  s address,\n"
                          "                   out i result);"),
        std::string::npos)
        << shown.output;
    EXPECT_NE(shown.output.find("ActivateWindow(in  i callingThreadId,\n"
                                "                     out i result);"),
              std::string::npos)
        << shown.output;
    EXPECT_EQ(CloseAndStop(), 0);
}

TEST_F(QuendrelBusTest, AControllerThatFindsTheNameOwnedRunsWithoutTheService) {
    NLX_ON_OWN_SESSION_BUS();
    // A named second connection counts as another program for the bus, although it lives in this
    // process. It must take the name before StartController, since the first to register becomes
    // the owner.
    QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                          QStringLiteral("other controller"));
    ASSERT_TRUE(other.registerService(QStringLiteral("com.kvx.Quendrel")));
    StartController();
    EXPECT_TRUE(Logged(L"com.kvx.Quendrel is owned by another program"));
    EXPECT_NE(app->GetMainWindow(), nullptr);
    EXPECT_EQ(CloseAndStop(), 0);
    other.unregisterService(QStringLiteral("com.kvx.Quendrel"));
    QDBusConnection::disconnectFromBus(QStringLiteral("other controller"));
}

TEST_F(QuendrelBusTest, SelectDeviceConnectsTheDeviceAndRefusalsLeaveItOpen) {
    NLX_ON_OWN_SESSION_BUS();
    StartController();
    NLX_Camera* camera = ConnectOverUdp();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->GetProtocol(), NLX_PROTOCOL_PELCO_D);
    // The five statuses of a successful learn, in order. The device is checked on the fourth,
    // index 3, whose status is 1.
    const std::vector<int32_t> statuses = sink.LearnStatuses();
    EXPECT_EQ(statuses, (std::vector<int32_t>{0, 2, 3, 1, 4}));
    EXPECT_EQ(sink.Of("learn")[3].camera, camera);  // status 1 carries the device

    // The refusals are traced, too.
    struct Case {
        // The fields stand in the order of SelectDevice's arguments.
        int protocol;
        int transport;
        const char* link;
        const char* address;
    };
    // The rows spoil different arguments: 300 is beyond the 255 of an IPv4 part, ttyS0 is no
    // network address, protocol 25 and transport 3 come with a usable address, and the serial link
    // gets a word where the serial test passes the number 5.
    const Case refused[] = {
        {3, 0, "ETHERNET", "300.1.2.3"},  {3, 0, "Ethernet", "ttyS0"},
        {25, 0, "Ethernet", "127.0.0.1"}, {3, 3, "Ethernet", "127.0.0.1"},
        {3, 2, "ttyS0", "five"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(std::string(c.link) + " " + c.address);
        EXPECT_EQ(Reply(CallQuendrel(QStringLiteral("SelectDevice"),
                                     SelectArguments(c.protocol, c.transport, c.link, c.address))),
                  kInvalid);
        // The same pointer, one device and no learn together show that the arguments are refused
        // before the open device is touched.
        EXPECT_EQ(app->GetModel()->GetCamera(), camera);
        EXPECT_EQ(app->GetModel()->GetDeviceCount(), 1u);
        EXPECT_FALSE(app->GetModel()->IsLearnRunning());
    }
    EXPECT_EQ(CloseAndStop(), 0);
}

TEST_F(QuendrelBusTest, BusyWhileADialogOrPopupIsOpenOrItsConnectLearns) {
    NLX_ON_OWN_SESSION_BUS();
    StartController();
    NLX_Camera* camera = ConnectOverUdp();
    ASSERT_NE(camera, nullptr);
    // Taken after the connect, so that an event caused by the refused call would raise the count.
    const size_t seen = sink.events.size();
    const ui::ControlTemplate controls[] = {
        {NLX_IDCANCEL, ui::ControlKind::PushButton, L"Cancel", 0, 0, 0}};
    ui::Dialog about({L"About", controls});
    QString reply;
    // The call is made from inside the dialog's modal loop. The action must end the dialog itself,
    // or RunModal would not come back.
    nlx_test::RunModal(
        about, {[&](QWidget& dialog) {
            // The arguments are well formed, so the refusal can only come from the busy state: bad
            // ones give kInvalid, not kRejected.
            reply = Reply(CallQuendrel(QStringLiteral("SelectDevice"),
                                       SelectArguments(3, 0, "Ethernet", "127.0.0.1:9")));
            static_cast<ui::Dialog&>(dialog).EndDialog(NLX_IDCANCEL);
        }});
    EXPECT_EQ(reply, kRejected);
    EXPECT_EQ(app->GetModel()->GetCamera(), camera);
    EXPECT_FALSE(app->GetModel()->IsLearnRunning());
    EXPECT_EQ(sink.events.size(), seen);

    // And while a popup is open.
    QMenu menu;
    menu.addAction(QStringLiteral("Copy"));
    menu.popup(QPoint(10, 10));
    // The popup has to be the active one before the call, or the call could meet an idle
    // controller and start a connect.
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return QApplication::activePopupWidget() == &menu; }));
    EXPECT_EQ(Reply(CallQuendrel(QStringLiteral("SelectDevice"),
                                 SelectArguments(3, 0, "Ethernet", "127.0.0.1:9"))),
              kRejected);
    // An open popup would also refuse the call to the silent port below.
    menu.close();
    EXPECT_EQ(app->GetModel()->GetCamera(), camera);

    // So is a controller whose connect is still learning: a port that
    // never answers keeps it learning.
    int silent = 0;
    // The socket is bound but never read. Datagrams to the port are taken without an answer,
    // whereas a closed port could report an error and end the learn early.
    const int socket = nlx_test::BindLoopback(SOCK_DGRAM, silent);
    ASSERT_GE(socket, 0);
    const QStringList toSilent =
        SelectArguments(3, 0, "Ethernet", "127.0.0.1:" + std::to_string(silent));
    // Accepted although a device is open: an open device alone does not make the controller busy.
    EXPECT_EQ(Reply(CallQuendrel(QStringLiteral("SelectDevice"), toSilent)), kOk);
    EXPECT_TRUE(app->GetModel()->IsConnectPending());
    EXPECT_EQ(Reply(CallQuendrel(QStringLiteral("SelectDevice"), toSilent)), kRejected);
    EXPECT_EQ(CloseAndStop(), 0);
    // Closed only after the controller has stopped, so the port stays silent for as long as the
    // learn may use it.
    close(socket);
}

// The connection panel open beside the controller shows the connection that
// a SelectDevice started (model setting 5).
TEST_F(QuendrelBusTest, SelectDeviceFillsTheFieldsOfAnOpenConnectionPanel) {
    NLX_ON_OWN_SESSION_BUS();
    StartController();
    ExpectErrors();  // as in ConnectOverUdp
    // The panel gets a controller of its own on the application's model, so it learns of the call
    // through that shared model.
    NLX_ModelController controller;
    controller.SetModel(app->GetModel());
    QWidget host;
    host.show();
    auto panel = std::make_unique<Geometry::CGeometryWnd<NLX_ConnectionDialog>>();
    ASSERT_TRUE(panel->CreatePanel(&host));
    panel->AttachModel(app->GetModel(), &controller);
    auto* names = panel->Control<QComboBox>(NLX_ConnectionDialog::kName);
    // The saved names arrive through the loop; waiting for them keeps a late fill from disturbing
    // the fields set below.
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return names->count() > 0; }));
    // Other values than the call's, which replaces them.
    panel->SetControlText(NLX_ConnectionDialog::kTimeout, L"700");
    panel->Control<QComboBox>(NLX_ConnectionDialog::kTransport)->setCurrentIndex(2);  // TCP
    panel->Control<QComboBox>(NLX_ConnectionDialog::kLink)->setEditText(QStringLiteral("ttyS9"));

    const int port = StartUdpDevice();
    const std::string address = "127.0.0.1:" + std::to_string(port);
    EXPECT_EQ(Reply(CallQuendrel(QStringLiteral("SelectDevice"),
                                 SelectArguments(3, 0, "Ethernet", address))),
              kOk);
    auto text = [&](int id) { return panel->Control<QComboBox>(id)->currentText().toStdString(); };
    // Checked right after the reply, without pumping for the connect: the fields follow the
    // started connection, not the finished one.
    EXPECT_EQ(text(NLX_ConnectionDialog::kProtocol), "Pelco D");
    EXPECT_EQ(text(NLX_ConnectionDialog::kLink), "Ethernet (any adapter)");
    EXPECT_EQ(text(NLX_ConnectionDialog::kTransport), "UDP");
    EXPECT_EQ(text(NLX_ConnectionDialog::kAddress), address);
    // The expected text is taken from the model's learn option, so the test shows that the 700
    // typed above was replaced without fixing a default here.
    EXPECT_EQ(panel->GetControlText(NLX_ConnectionDialog::kTimeout),
              std::to_wstring(app->GetModel()->GetLearnOption().GetResponseTimeoutOverride()));
    // An index of -1 means that no saved name is selected, as the connection came from the call.
    EXPECT_EQ(names->currentIndex(), -1);
    EXPECT_TRUE(nlx_test::PumpUntil([&] { return Connected(); }, 30000));
    // The panel is detached while the model still exists, and destroyed before its parent widget,
    // which would otherwise delete it as a child.
    panel->AttachModel(nullptr, nullptr);
    panel.reset();
    EXPECT_EQ(CloseAndStop(), 0);
}

// A configuration read holds the open device's reservation (kind 5, from
// the device) until its end: closing the device in mid-transfer could
// leave it unusable.
TEST_F(QuendrelBusTest, BusyWhileAFileTransferToTheOpenDeviceRuns) {
    NLX_ON_OWN_SESSION_BUS();
    StartController();
    NLX_Camera* camera = ConnectOverUdp();
    ASSERT_NE(camera, nullptr);
    NLX_QuendrelModel& model = *app->GetModel();
    // Filled by ReserveDevice; the same value is needed to release the reservation below.
    NLX_DeviceReservation handle = 0;
    ASSERT_EQ(model.ReserveDevice(camera, 5, 0, handle), NLX_STATUS_OK);
    ASSERT_EQ(model.SetFileTransfer(camera, 0, NLX_TRANSFER_STATE_STARTED, 0, 0), NLX_STATUS_OK);
    EXPECT_EQ(Reply(CallQuendrel(QStringLiteral("SelectDevice"),
                                 SelectArguments(3, 0, "Ethernet", "127.0.0.1:9"))),
              kRejected);
    EXPECT_EQ(model.GetCamera(), camera);
    EXPECT_EQ(model.GetDeviceCount(), 1u);
    EXPECT_FALSE(model.IsLearnRunning());
    // The reservation is given back after the checks, so that the refused call met it in force.
    EXPECT_EQ(model.ReleaseDevice(camera, handle), NLX_STATUS_OK);
    EXPECT_EQ(CloseAndStop(), 0);
}

TEST_F(QuendrelBusTest, ActivateWindowBringsTheFrameOrItsDialogForward) {
    NLX_ON_OWN_SESSION_BUS();
    StartController();
    QWidget* frame = app->GetMainWindow();
    // Window states change through the loop, so each one is waited for before the next is asked
    // for; minimizing a frame not yet shown would prove little.
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return frame->isVisible(); }));
    frame->showMinimized();
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return frame->isMinimized(); }));
    // The thread id is 0 here and 7 below, and both calls succeed.
    EXPECT_EQ(Reply(CallQuendrel(QStringLiteral("ActivateWindow"), {QStringLiteral("0")})), kOk);
    EXPECT_TRUE(nlx_test::PumpUntil(
        [&] { return !frame->isMinimized() && QApplication::activeWindow() == frame; }));

    const ui::ControlTemplate controls[] = {
        {NLX_IDCANCEL, ui::ControlKind::PushButton, L"Cancel", 0, 0, 0}};
    ui::Dialog dialog({L"Options", controls});
    bool dialogActive = false;
    QString reply;
    nlx_test::RunModal(
        dialog, {[&](QWidget& modal) {
            // Asks for the frame first, so that the dialog becomes active through the call and not
            // because it was so already.
            frame->activateWindow();
            reply = Reply(CallQuendrel(QStringLiteral("ActivateWindow"), {QStringLiteral("7")}));
            // Waited for inside the action, as the dialog is gone once EndDialog has run; the
            // outcome is kept and checked outside.
            dialogActive =
                nlx_test::PumpUntil([&] { return QApplication::activeWindow() == &modal; });
            static_cast<ui::Dialog&>(modal).EndDialog(NLX_IDCANCEL);
        }});
    EXPECT_EQ(reply, kOk);
    EXPECT_TRUE(dialogActive);
    EXPECT_EQ(CloseAndStop(), 0);
}

TEST_F(QuendrelBusTest, OnASerialLinkTheLearnOptionHoldsThePortAndDeviceAddress) {
    NLX_ON_OWN_SESSION_BUS();
    NLX_REQUIRE_PROGRAM("socat", "socat");
    if (access("/dev", W_OK) != 0)
        GTEST_SKIP() << "no right to make a pseudo-terminal link under /dev";
    nlx_test::PeerProcess socat;
    // socat joins two pseudo-terminals: the device side opens ttyNLX3d, the controller ttyNLX3,
    // and what one writes the other reads.
    ASSERT_TRUE(nlx_test::StartPtyPair(socat, "ttyNLX3d", "ttyNLX3"));
    // The 5 must agree with the address passed to SelectDevice below. The fixture's own device
    // stays unused here.
    nlx_test::DeviceSideCamera serialDevice(NLX_PROTOCOL_PELCO_D, 5);
    NLX_ResponderLink link;
    link.transport = NLX_TRANSPORT_SERIAL;
    link.address = nlx_test::SerialAddress("ttyNLX3d");
    ASSERT_EQ(serialDevice.StartResponder(NLX_PROTOCOL_PELCO_D, link), NLX_STATUS_OK);
    StartController();
    ExpectErrors();  // as over UDP
    EXPECT_EQ(
        Reply(CallQuendrel(QStringLiteral("SelectDevice"), SelectArguments(3, 2, "ttyNLX3", "5"))),
        kOk);
    const NLX_LearnOption& option = app->GetModel()->GetLearnOption();
    EXPECT_EQ(option.GetLinkAddress().GetType(), NLX_ADDRESS_SERIAL);
    // The call's bare name ttyNLX3 has become the full device path, and its text 5 the number 5.
    // The option is set by the call itself, before the device is open.
    EXPECT_EQ(option.GetLinkAddress().GetDevicePath(), L"/dev/ttyNLX3");
    EXPECT_EQ(option.GetLinkAddress().GetDeviceAddress(), 5);
    EXPECT_EQ(option.GetProtocol(), NLX_PROTOCOL_PELCO_D);
    std::vector<NLX_CommLink> links;
    app->GetModel()->GetLinks(links);
    EXPECT_TRUE(std::any_of(links.begin(), links.end(),
                            [](const NLX_CommLink& l) { return l.GetName() == L"ttyNLX3"; }));
    // Allowed twice the time of the UDP connect.
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return Connected(); }, 60000));
    EXPECT_EQ(app->GetModel()->GetCamera()->GetLinkParams()->GetAddress().GetDeviceAddress(), 5);
    EXPECT_EQ(CloseAndStop(), 0);
    // TearDown stops only the fixture's device, so this local one is stopped here, after the
    // controller has let go of the line.
    serialDevice.ReleaseWalk();
    serialDevice.Shutdown();
}

// The client proxy, on a connection of its own, reaches the service through
// the bus.
TEST_F(QuendrelBusTest, TheProxyCallsTheService) {
    NLX_ON_OWN_SESSION_BUS();
    StartController();
    QDBusConnection client =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("client"));
    {
        // The inner block destroys the proxy and its reply before the connection they use is
        // closed.
        ComKvxQuendrelApplicationInterface proxy(QString::fromLatin1(automation::kServiceName),
                                                 QString::fromLatin1(automation::kObjectPath),
                                                 client);
        QDBusPendingReply<int> reply = proxy.ActivateWindow(0);
        // A blocking wait for the reply would never end well: the service answers from this
        // process's own loop, which has to run meanwhile.
        ASSERT_TRUE(nlx_test::PumpUntil([&] { return reply.isFinished(); }));
        ASSERT_TRUE(reply.isValid()) << reply.error().message().toStdString();
        EXPECT_EQ(reply.value(), automation::kResultOk);
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("client"));
    EXPECT_EQ(CloseAndStop(), 0);
}

}  // namespace
