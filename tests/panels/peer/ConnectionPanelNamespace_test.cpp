// The connection panel where its learns broadcast: each test's body runs
// again in a child process inside a network namespace of the test's own
// (`ip netns exec`), whose one adapter (nlxc0, 10.9.0.1/24) keeps every
// broadcast inside. There the Pelco D device side answers on every address
// of the namespace, and the adapter's properties are asked for.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "camera/Camera.h"
#include "camera/CameraResponder.h"
#include "camera/CameraTypes.h"
#include "comms/IoHandleSocket.h"
#include "core/SettingsQuendrel.h"
#include "core/UIServices.h"
#include "quendrel/panels/ConnectionDialog.h"
#include "quendrel/uiframework/ModelViewComboBox.h"
#include "support/ClockPump.h"
#include "support/DeviceSide.h"
#include "support/NetworkNamespace.h"
#include "support/PeerTools.h"
#include "support/ScopedEnv.h"
#include "support/gui/RunModal.h"
#include "uiframework/PanelTest.h"

namespace {

using Panel = NLX_ConnectionDialog;

// Tells the child that it already runs inside the namespace. Its presence alone counts, so the
// value is of no importance.
constexpr char kInsideVariable[] = "NLX_TEST_INSIDE_NAMESPACE";
constexpr char kAdapter[] = "nlxc0";

bool Inside() {
    return std::getenv(kInsideVariable) != nullptr;
}

// In the parent: makes the namespace, runs the current test in a child
// inside it and checks the child's outcome.
void RunInChildInsideNamespace() {
    // A local that outlives the child, since the function waits for the child before it returns.
    nlx_test::NetworkNamespace space("cpn");
    if (!space.Create())
        GTEST_SKIP() << "network namespaces cannot be made here (root and iproute2 are needed)";
    ASSERT_TRUE(space.AddDummy(kAdapter, {"10.9.0.1/24"}));
    // Gives destinations outside the adapter's own network, the limited broadcast among them, a
    // way out through this adapter.
    ASSERT_EQ(space.Ip({"route", "add", "default", "dev", kAdapter}), 0);
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // The full name of suite and test makes the filter match just the current test, so the child's
    // summary speaks of one test.
    const std::string name = std::string(test->test_suite_name()) + "." + test->name();
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    variables.insert(QString::fromLatin1(kInsideVariable), QStringLiteral("1"));
    QProcess child;
    child.setProcessEnvironment(variables);
    // Puts the child's error output in with its standard output, so a failure message below shows
    // both.
    child.setProcessChannelMode(QProcess::MergedChannels);
    // Starts this same test program again through ip, with the filter as its argument.
    child.start(QStringLiteral("ip"),
                {QStringLiteral("netns"), QStringLiteral("exec"),
                 QString::fromStdString(space.GetName()), QCoreApplication::applicationFilePath(),
                 QString::fromStdString("--gtest_filter=" + name)});
    const bool finished = child.waitForFinished(180000);
    const std::string output = child.readAll().toStdString();
    EXPECT_TRUE(finished) << output;
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output;
    // A skipped test also ends with 0, which is why the output is searched as well.
    EXPECT_EQ(child.exitCode(), 0) << output;
    // The child ran the body, and did not skip it.
    EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
}

// A macro, because the return has to leave the test's body itself. In the parent it returns
// whether the child passed, failed or was skipped; in the child Inside() holds and the body goes
// on. It must stand first in a test, before anything that touches the network.
#define NLX_INSIDE_NAMESPACE()             \
    NLX_REQUIRE_PROGRAM("ip", "iproute2"); \
    if (!Inside()) {                       \
        RunInChildInsideNamespace();       \
        return;                            \
    }

// The fixture is built in the parent as well as in the child, but the test body past the macro
// runs in the child alone.
class ConnectionPanelNamespaceTest : public nlx_test::PanelTest {
  protected:
    ConnectionPanelNamespaceTest() {
        NLX_SettingsQuendrel::SetInstance(&settings);
        model->SetTtyClassFolder(ttys.Path());
        QApplication::setActiveWindow(&host);
    }
    // Learn and devices end before the device side they talk to, and the settings pointer is
    // cleared before the settings member is destroyed.
    ~ConnectionPanelNamespaceTest() override {
        if (model->IsLearnRunning())
            model->StopLearn();
        model->CloseAllDevices();
        device.ReleaseWalk();
        device.Shutdown();
        NLX_SettingsQuendrel::SetInstance(nullptr);
    }
    // Moves the test clock past the panel's fill delay and pumps, so the lists are filled when the
    // panel is returned.
    Panel* Open() {
        Panel* panel = MakePanel<Panel>();
        clock.Advance(Panel::kFillDelayMs);
        nlx_test::Pump();
        return panel;
    }
    static QComboBox* Combo(Panel* panel, int id) { return panel->Control<QComboBox>(id); }
    static std::wstring Caption(Panel* panel) {
        return panel->Control<QAbstractButton>(NLX_IDOK)->text().toStdWString();
    }
    static void Select(Panel* panel, int id, int32_t value) {
        auto* list = panel->Control<NLX_ComboBoxEnum>(id);
        list->SetCurSel(list->FindItemData(value));
    }
    // The device side answering Pelco D on every address, at the port.
    bool StartDevice(int port) {
        NLX_ResponderLink link;
        link.transport = NLX_TRANSPORT_UDP;
        link.address.Parse((L"0.0.0.0:" + std::to_wstring(port)).c_str());
        return device.StartResponder(NLX_PROTOCOL_PELCO_D, link) == NLX_STATUS_OK;
    }
    // Find Devices with the dialog's choices as the panel gives them; true
    // once the search ended.
    bool Search(Panel* panel) {
        // The click opens a modal dialog and comes back only when that closes, so the second
        // argument supplies the step that presses its OK button.
        nlx_test::RunModal([&] { nlx_test::ClickControl(*panel, Panel::kFindDevices); },
                           {[](QWidget& dialog) {
                               nlx_test::ClickControl(static_cast<ui::Window&>(dialog), NLX_IDOK);
                           }});
        // The dialog is closed but the search still runs, and the panel shows this by its caption
        // and the disabled button.
        EXPECT_EQ(Caption(panel), L"St&op Learn");
        EXPECT_FALSE(panel->IsControlEnabled(Panel::kFindDevices));
        EXPECT_TRUE(model->IsLearnInProgress());
        // Stays alive until the wait below has ended, so it covers the whole search.
        nlx_test::ClockPump pump(clock, 50);
        return nlx_test::PumpUntil(
            [&] { return !model->IsLearnRunning() && Caption(panel) == L"C&onnect"; }, 30000);
    }

    NLX_SettingsQuendrel settings{nullptr};
    nlx_test::TempFolder ttys;
    nlx_test::DeviceSideCamera device{NLX_PROTOCOL_PELCO_D, 1};
};

TEST_F(ConnectionPanelNamespaceTest, UdpBroadcastConnectsToTheLimitedBroadcastAndStoresUdp) {
    NLX_INSIDE_NAMESPACE();
    log.ExpectErrors();  // nothing answers: the probe's time-outs are traced
    // Starts as something other than the expected result, so the 0 checked below must have been
    // stored by this connect.
    settings.transport.value = 2;
    Panel* panel = Open();
    Select(panel, Panel::kProtocol, 5);
    Select(panel, Panel::kTransport, 1);
    // Of this address just the port reaches the target; the broadcast choice replaces the host
    // part with all ones.
    Combo(panel, Panel::kAddress)->setEditText(QStringLiteral("10.9.0.20:5001"));
    nlx_test::ClickControl(*panel, NLX_IDOK);
    ASSERT_TRUE(model->IsConnectPending());
    const NLX_Address& target = model->GetLearnOption().GetLinkAddress();
    EXPECT_EQ(target.GetIpv4(), 0xFFFFFFFFu);
    EXPECT_TRUE(target.IsIpBroadcast());
    EXPECT_TRUE(target.IsBroadcast());
    EXPECT_EQ(target.GetPort(), 5001);
    EXPECT_EQ(target.GetTransport(), NLX_TRANSPORT_UDP);
    // Broadcast is a way of finding the device, so what is stored is 0, the same as for plain UDP.
    // The address setting keeps the typed text.
    EXPECT_EQ(settings.transport.value, 0);
    EXPECT_EQ(settings.defaultAddress.value, L"10.9.0.20:5001");
    EXPECT_EQ(Caption(panel), L"Ca&ncel");
}

TEST_F(ConnectionPanelNamespaceTest, ASearchListsTheDeviceOnceAndMergesItWhenFoundAgain) {
    NLX_INSIDE_NAMESPACE();
    log.ExpectErrors();  // the search's unanswered attempts are traced
    // The device answers at the protocol's default port, where the search looks for it.
    ASSERT_TRUE(StartDevice(static_cast<int>(NLX_GetDefaultPort(NLX_PROTOCOL_PELCO_D))));
    // Chosen beforehand because Search() accepts the dialog with the values it opens with.
    settings.learnProtocol.value = NLX_PROTOCOL_PELCO_D;
    Panel* panel = Open();
    Select(panel, Panel::kProtocol, 5);
    QComboBox* names = Combo(panel, Panel::kName);
    QComboBox* addresses = Combo(panel, Panel::kAddress);
    // With two presets listed, a found device becomes the third entry, at index 2.
    ASSERT_EQ(names->count(), 2);  // the presets

    ASSERT_TRUE(Search(panel));
    ASSERT_EQ(names->count(), 3);
    ASSERT_EQ(addresses->count(), 3);
    EXPECT_EQ(addresses->itemText(2), "10.9.0.1");
    EXPECT_EQ(names->currentIndex(), 2);
    EXPECT_TRUE(names->itemText(2).endsWith(" (Pelco D/UDP)")) << names->itemText(2).toStdString();
    ASSERT_EQ(model->GetKnownDevices().size(), 3u);
    // Kept for comparison after the second search, which must leave the very same object in the
    // list and not replace it by an equal one.
    const NLX_Camera* listed = model->GetKnownDevices()[2].get();
    EXPECT_EQ(settings.learnLink.value, NLX_COMM_LINK_ANY_ADAPTER);
    EXPECT_EQ(settings.learnProtocol.value, NLX_PROTOCOL_PELCO_D);
    EXPECT_TRUE(panel->IsControlEnabled(Panel::kFindDevices));

    ASSERT_TRUE(Search(panel));
    EXPECT_EQ(names->count(), 3);
    EXPECT_EQ(addresses->count(), 3);
    ASSERT_EQ(model->GetKnownDevices().size(), 3u);
    EXPECT_EQ(model->GetKnownDevices()[2].get(), listed);
    // The device found again is selected again, although no entry was added.
    EXPECT_EQ(names->currentIndex(), 2);
}

TEST_F(ConnectionPanelNamespaceTest, AnAdaptersPropertiesStartTheConnectionEditorWhenThereIsOne) {
    NLX_INSIDE_NAMESPACE();
    log.ExpectErrors();
    Panel* panel = Open();
    ui::NotifyRecord click;
    // Enters the link's name and sends the panel the notification of the properties control
    // directly, so no click is needed.
    auto properties = [&](const char* link) {
        Combo(panel, Panel::kLink)->setEditText(QString::fromLatin1(link));
        panel->Notify(Panel::kLinkProperties, ui::code::kPrivate3, click);
    };
    // No editor on the search path.
    nlx_test::TempFolder bin;
    {
        // The search path holds nothing but the still empty folder, so no editor can be found. The
        // old path comes back at the end of the block.
        nlx_test::ScopedEnv path("PATH", bin.Path().string());
        properties(kAdapter);
    }
    EXPECT_TRUE(desktop.started.empty());
    EXPECT_EQ(log.Count(L"Failed to launch network adapter properties: "), 1u);
    // An unknown adapter fails by name, with a message of its own, before an editor matters.
    properties("nlxnone");
    EXPECT_EQ(log.Count(L"Failed to find the network adapter 'nlxnone'"), 1u);

    const std::filesystem::path editor = bin.Path() / "nm-connection-editor";
    // The unnamed stream closes at the end of the statement, so the file is complete before its
    // permissions change.
    std::ofstream(editor) << "#!/bin/sh\n";
    // Includes the right to execute, which a program on the search path needs.
    std::filesystem::permissions(editor, std::filesystem::perms::owner_all);
    {
        nlx_test::ScopedEnv path("PATH", bin.Path().string());
        properties(kAdapter);
    }
    // One start in all: neither of the two earlier requests launched anything.
    ASSERT_EQ(desktop.started.size(), 1u);
    // The command is the editor's full path with no arguments.
    EXPECT_EQ(desktop.started[0], std::vector<std::wstring>{editor.wstring()});
}

}  // namespace
