// The connection panel connects to the Pelco D device side: over UDP and TCP
// on loopback and over a socat pseudo-terminal pair. The found device opens
// and the panel is ready for the next connect.

#include <gtest/gtest.h>

#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include "camera/Camera.h"
#include "camera/CameraResponder.h"
#include "comms/IoHandleSocket.h"
#include "core/SettingsQuendrel.h"
#include "core/UIServices.h"
#include "quendrel/panels/ConnectionDialog.h"
#include "quendrel/panels/RegisterQuendrelPanels.h"
#include "quendrel/uiframework/ModelViewComboBox.h"
#include "support/DeviceSide.h"
#include "support/PeerTools.h"
#include "uiframework/PanelTest.h"

namespace {

using Panel = NLX_ConnectionDialog;

// Runs the panel against a device side that answers Pelco D over real sockets or a terminal pair.
// Each test starts a responder, opens the panel and calls Connect(), then compares the stored
// settings and the opened camera with what was entered.
class ConnectionPanelConnectTest : public nlx_test::PanelTest {
  protected:
    ConnectionPanelConnectTest() {
        // Installed before a panel is made, and cleared again in the destructor because the object
        // is a member that ends with the fixture.
        NLX_SettingsQuendrel::SetInstance(&settings);
        NLX_RegisterQuendrelPanels();
        // Points the model at a temporary folder in place of the system's, so the machine's own
        // serial ports do not affect the lists.
        model->SetTtyClassFolder(ttys.Path());
        // The opened device's whole read against the device side logs entries
        // of its own (values the side leaves unset, the read cut off when
        // the test closes the device); the panel's part ends at the open.
        log.ExpectErrors();
    }
    // The connecting side goes first: a running learn is stopped and the devices are closed before
    // the device side that answers them is released and shut down.
    ~ConnectionPanelConnectTest() override {
        if (model->IsLearnRunning())
            model->StopLearn();
        model->CloseAllDevices();
        device.ReleaseWalk();
        device.Shutdown();
        NLX_SettingsQuendrel::SetInstance(nullptr);
    }
    // The panel fills itself after a delay measured on the test clock, so the clock is moved past
    // it and the pump then delivers the result.
    Panel* Open() {
        Panel* panel = MakePanel<Panel>();
        clock.Advance(Panel::kFillDelayMs);
        nlx_test::Pump();
        return panel;
    }
    // The OK button's text tells the panel's state: "C&onnect" when idle, "Ca&ncel" while
    // connecting. The ampersands mark the shortcut keys and are part of the text.
    static std::wstring Caption(Panel* panel) {
        return panel->Control<QAbstractButton>(NLX_IDOK)->text().toStdWString();
    }
    static void SetEditText(Panel* panel, int id, const std::wstring& text) {
        panel->Control<QComboBox>(id)->setEditText(QString::fromStdWString(text));
    }
    // Finds the entry by the value attached to it, not by its position in the list.
    static void Select(Panel* panel, int id, int32_t value) {
        auto* list = panel->Control<NLX_ComboBoxEnum>(id);
        list->SetCurSel(list->FindItemData(value));
    }
    // Connects with Pelco D over the link to the address; true once the
    // found device is open and the panel offers "C&onnect" again.
    bool Connect(Panel* panel, const std::wstring& link, const std::wstring& address,
                 int32_t transport) {
        Select(panel, Panel::kProtocol, 5);
        SetEditText(panel, Panel::kLink, link);
        Select(panel, Panel::kTransport, transport);
        SetEditText(panel, Panel::kAddress, address);
        nlx_test::ClickControl(*panel, NLX_IDOK);
        // Checked straight after the click and before any pumping, while the connect is still
        // under way.
        EXPECT_EQ(Caption(panel), L"Ca&ncel");
        EXPECT_FALSE(panel->IsControlEnabled(Panel::kFindDevices));
        EXPECT_TRUE(model->IsConnectPending());
        return nlx_test::PumpUntil(
            [&] {
                // An open camera alone is not enough; the panel must also have gone back to its
                // idle state for a next connect.
                return model->GetCamera() != nullptr && !model->IsConnectPending() &&
                       Caption(panel) == L"C&onnect" && panel->IsControlEnabled(NLX_IDOK);
            },
            30000);
    }
    // Port 0 lets the system pick a free port, which is read back from the started responder. The
    // result is 0 when the start failed, and the callers assert against that.
    int StartResponder(int32_t transport) {
        NLX_ResponderLink link;
        link.transport = transport;
        link.address.Parse(L"127.0.0.1:0");
        NLX_CameraDeviceResponder* started = nullptr;
        EXPECT_EQ(device.StartResponder(NLX_PROTOCOL_PELCO_D, link, &started), NLX_STATUS_OK);
        return started != nullptr ? started->GetResponder().GetLocalAddress().GetPort() : 0;
    }

    NLX_SettingsQuendrel settings{nullptr};
    nlx_test::TempFolder ttys;
    nlx_test::DeviceSideCamera device{NLX_PROTOCOL_PELCO_D, 1};
};

TEST_F(ConnectionPanelConnectTest, OverUdpOnLoopbackStoresTheConnectionAndOpensTheDevice) {
    const int port = StartResponder(NLX_TRANSPORT_UDP);
    ASSERT_NE(port, 0);
    Panel* panel = Open();
    const std::wstring address = L"127.0.0.1:" + std::to_wstring(port);
    // Transport choice 0 is UDP, and the same number ends up in the settings.
    ASSERT_TRUE(Connect(panel, NLX_COMM_LINK_ANY_ADAPTER, address, 0));
    EXPECT_EQ(settings.defaultCommLink.value, NLX_COMM_LINK_ANY_ADAPTER);
    EXPECT_EQ(settings.defaultAddress.value, address);
    EXPECT_EQ(settings.defaultProtocolBase.value, 5);
    EXPECT_EQ(settings.transport.value, 0);
    EXPECT_EQ(model->GetCamera()->GetProtocol(), NLX_PROTOCOL_PELCO_D);
    EXPECT_EQ(model->GetCamera()->GetLinkParams()->GetAddress().GetPort(), port);
    EXPECT_TRUE(panel->IsControlEnabled(Panel::kFindDevices));
    // Open state 6: the whole read is done.
    EXPECT_TRUE(nlx_test::PumpUntil(
        [&] {
            // Looks through all open events seen so far, since the wanted one need not be the
            // last.
            for (const nlx_test::SeenEvent& seen : sink.Of("open"))
                if (seen.value == 6)
                    return true;
            return false;
        },
        30000));
}

TEST_F(ConnectionPanelConnectTest, OverTcpStoresTransportTwo) {
    const int port = StartResponder(NLX_TRANSPORT_TCP);
    ASSERT_NE(port, 0);
    Panel* panel = Open();
    ASSERT_TRUE(
        Connect(panel, NLX_COMM_LINK_ANY_ADAPTER, L"127.0.0.1:" + std::to_wstring(port), 2));
    // The setting holds the panel's own number for the choice, while the address of the link holds
    // the transport constant checked below.
    EXPECT_EQ(settings.transport.value, 2);
    EXPECT_EQ(model->GetCamera()->GetLinkParams()->GetAddress().GetTransport(), NLX_TRANSPORT_TCP);
}

TEST_F(ConnectionPanelConnectTest, OnAPseudoTerminalTheAddressIsReadInBaseZero) {
    NLX_REQUIRE_PROGRAM("socat", "socat");
    if (access("/dev", W_OK) != 0)
        GTEST_SKIP() << "no right to make a pseudo-terminal link under /dev";
    // The process id keeps the link names of parallel runs apart.
    const std::string tag = std::to_string(getpid());
    nlx_test::PeerProcess socat;
    // The name with D is the end the device side opens, the one with C is the panel's.
    ASSERT_TRUE(nlx_test::StartPtyPair(socat, "ttyNLXPD" + tag, "ttyNLXPC" + tag));
    // Answers at 31, the value that "0x1F" has when its prefix selects base 16: 1 * 16 + 15.
    nlx_test::DeviceSideCamera serialDevice(NLX_PROTOCOL_PELCO_D, 31);
    NLX_ResponderLink link;
    link.transport = NLX_TRANSPORT_SERIAL;
    link.address = nlx_test::SerialAddress("ttyNLXPD" + tag);
    ASSERT_EQ(serialDevice.StartResponder(NLX_PROTOCOL_PELCO_D, link), NLX_STATUS_OK);
    Panel* panel = Open();
    const std::wstring port = L"ttyNLXPC" + std::wstring(tag.begin(), tag.end());
    // Kept and asserted after the shutdown below. An assertion here would leave the test at once,
    // and serialDevice, a local, would be destroyed before the fixture closes the model's devices.
    const bool connected = Connect(panel, port, L"0x1F", 0);
    if (model->IsLearnRunning())
        model->StopLearn();
    // Read before the devices are closed, as the camera is gone afterwards; -1 stands for no
    // camera.
    const int32_t deviceAddress =
        model->GetCamera() != nullptr
            ? model->GetCamera()->GetLinkParams()->GetAddress().GetDeviceAddress()
            : -1;
    model->CloseAllDevices();
    serialDevice.ReleaseWalk();
    serialDevice.Shutdown();
    ASSERT_TRUE(connected);
    EXPECT_EQ(model->GetLearnOption().GetLinkAddress().GetDeviceAddress(), 31);
    EXPECT_EQ(deviceAddress, 31);
    // The setting keeps the text as typed, not the number read from it.
    EXPECT_EQ(settings.defaultAddress.value, L"0x1F");
    EXPECT_EQ(settings.defaultCommLink.value, port);
    // The port is listed as a link of its own now.
    EXPECT_GE(panel->Control<QComboBox>(Panel::kLink)->findText(QString::fromStdWString(port)), 0);
}

}  // namespace
