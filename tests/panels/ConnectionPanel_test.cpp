// The connection panel under the panel fixture: the first filling on the
// test clock, the presets, the serial-link rule of the controls, the refusals
// of Connect, the outcomes of a connect's learn and model setting 5. The
// learns here go to a UDP port on loopback that never answers; the two
// preset devices are listed and never contacted.

#include <gtest/gtest.h>

#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <cerrno>
#include <filesystem>

#include "camera/CameraModels.h"
#include "comms/IoHandleSocket.h"
#include "core/SettingsQuendrel.h"
#include "core/UIServices.h"
#include "core/UserTexts.h"
#include "platform/ui/Frame.h"
#include "protocols-other/MessageSequenceLearn.h"
#include "quendrel/panels/ConnectionDialog.h"
#include "quendrel/panels/RegisterQuendrelPanels.h"
#include "quendrel/uiframework/ComponentFactoryMap.h"
#include "quendrel/uiframework/MenuMnemonicForwarder.h"
#include "quendrel/uiframework/ModelViewComboBox.h"
#include "support/ClockPump.h"
#include "support/LoopbackSocket.h"
#include "support/gui/RunModal.h"
#include "uiframework/PanelTest.h"

namespace {

using Panel = NLX_ConnectionDialog;

// Expected texts are looked up by their resource number, so a reworded string needs no change in
// the tests.
std::wstring Text(int32_t id) {
    std::wstring text;
    NLX_LoadStringResource(id, text);
    return text;
}

// Adds to the panel fixture what a connect needs: a bound UDP port that stays silent, a temporary
// folder in place of the system's ttys, an active host window and a frame that records the
// commands sent to it. A test normally starts with Open, acts on the controls and then reads the
// state back from the model, the settings and Boxes.
class ConnectionPanelTest : public nlx_test::PanelTest {
  protected:
    ConnectionPanelTest() {
        NLX_SettingsQuendrel::SetInstance(&settings);
        NLX_RegisterQuendrelPanels();
        // Points the search for serial ports at a temporary folder, so the ports of the machine do
        // not show up in the lists.
        model->SetTtyClassFolder(ttys.Path());
        QApplication::setActiveWindow(&host);
        // Key input and the focus checks work only in an active window, so the constructor waits
        // for it.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&host));
        // The socket is bound and never read. A probe sent there gets neither an answer nor the
        // refusal that a closed port would return, so a learn keeps waiting.
        m_socket = nlx_test::BindLoopback(SOCK_DGRAM, silentPort);
        // The main frame's commands the panel runs.
        for (int command : {Panel::kCommandViewLog, Panel::kCommandNetworkConnections})
            frame.Commands().On(command, [this, command] { commands.push_back(command); });
        // The panel's commands reach the frame through this shared object, which holds only a
        // pointer to it.
        NLX_MenuMnemonicForwarder::Instance().SetFrame(&frame);
    }
    // The frame and the settings are members, so both shared pointers are cleared before the two
    // are destroyed. A learn that a test left running is stopped while the silent port is still
    // open.
    ~ConnectionPanelTest() override {
        NLX_MenuMnemonicForwarder::Instance().SetFrame(nullptr);
        if (model && model->IsLearnRunning())
            model->StopLearn();
        if (m_socket >= 0)
            close(m_socket);
        NLX_SettingsQuendrel::SetInstance(nullptr);
    }
    // Made, attached and filled.
    Panel* Open() {
        Panel* panel = MakePanel<Panel>();
        // The fill hangs on a timer of the test clock: advancing makes it due and the pump lets it
        // run. Without both steps the lists would stay empty.
        clock.Advance(Panel::kFillDelayMs);
        nlx_test::Pump();
        return panel;
    }
    static QComboBox* Combo(Panel* panel, int id) { return panel->Control<QComboBox>(id); }
    // The caption of the OK button shows what the panel is doing: Connect when idle, Cancel during
    // a connect and Stop Learn during a search.
    static std::wstring Caption(Panel* panel) {
        return panel->Control<QAbstractButton>(NLX_IDOK)->text().toStdWString();
    }
    // Replaces the editable combo box's text as the user types it.
    static void Type(Panel* panel, int id, const QString& text) {
        // The old text is removed with real key strokes, so the panel sees an edit. With an empty
        // text the field is simply left empty, which the tests use to clear the link or the
        // address.
        QLineEdit* edit = Combo(panel, id)->lineEdit();
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        nlx_test::TypeInto(*panel, id, text);
        nlx_test::Pump();
    }
    // The control or its edit part has the focus.
    static bool HasFocus(Panel* panel, int id) {
        QWidget* control = panel->GetControl(id);
        QWidget* focus = QApplication::focusWidget();
        return focus != nullptr && (focus == control || control->isAncestorOf(focus));
    }
    // The list's popup takes the activation: the host gets it back.
    void SelectValue(Panel* panel, int id, int32_t value) {
        // Looks the row up by the value stored with it, so 5 for the protocol means the item
        // carrying 5 and not the sixth row.
        auto* list = panel->Control<NLX_ComboBoxEnum>(id);
        ASSERT_TRUE(nlx_test::SelectItem(*panel, id, list->FindItemData(value)));
        nlx_test::Pump();
        QApplication::setActiveWindow(&host);
    }
    std::wstring SilentAddress() const { return L"127.0.0.1:" + std::to_wstring(silentPort); }
    // Pelco D to the silent port on the any-adapter link: the learn waits.
    void ConnectToSilentPort(Panel* panel) {
        // Leaves the panel in the middle of a connect with a learn really running in the model.
        // The caller has to end it by a cancel, a time-out or StopLearn.
        SelectValue(panel, Panel::kProtocol, 5);
        Type(panel, Panel::kAddress, QString::fromStdWString(SilentAddress()));
        panel->SetControlText(Panel::kTimeout, L"300");
        ASSERT_TRUE(panel->IsControlEnabled(NLX_IDOK));
        nlx_test::ClickControl(*panel, NLX_IDOK);
        nlx_test::Pump();
        // A failed assertion leaves only this helper, so the calling test would still go on.
        ASSERT_TRUE(model->IsConnectPending());
    }
    // A learn's end with the status, as the model delivers it.
    void Finish(Panel* panel, NLX_Status status) {
        // Calls the panel's handler directly with a learn that never ran. It lives on the stack
        // and the event only points to it, which is enough for the length of the call. The model's
        // own learn is not touched and still has to be stopped.
        NLX_MessageSequenceLearn learn;
        learn.SetStatus(status);
        NLX_ModelLearnStatusEvent event(model.get());
        event.learnStatus = 4;
        event.sequence = &learn;
        panel->OnLearnStatusEvent(event);
    }
    // Returns only the boxes shown since the last call. With three shown and seen at 2 it gives
    // the third and moves seen to 3, so a second call straight away is empty.
    std::vector<std::wstring> Boxes() {
        std::vector<std::wstring> texts;
        for (size_t i = seen; i < boxes.Shown().size(); ++i) texts.push_back(boxes.Shown()[i].text);
        seen = boxes.Shown().size();
        return texts;
    }
    std::wstring ConnectError(NLX_Status status) {
        // String 143 holds a %s for the name of the status. Were the placeholder absent, replace
        // would throw instead of giving a wrong text.
        std::wstring text = Text(143);
        return text.replace(text.find(L"%s"), 2, NLX_StatusName(status));
    }

    NLX_SettingsQuendrel settings{nullptr};
    nlx_test::TempFolder ttys;
    ui::Frame frame;
    std::vector<int> commands;
    int silentPort = 0;
    size_t seen = 0;

  private:
    int m_socket = -1;
};

TEST_F(ConnectionPanelTest, IsRegisteredAsDialogConnect) {
    const NLX_ComponentFactoryEntry* entry = NLX_FindComponentEntry(L"Dialog_Connect");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->titleStringId, 131);
    EXPECT_EQ(entry->developerOnly, 0);
}

TEST_F(ConnectionPanelTest, FillsOnlyAfterItsTimerAndListsThePresetsWithoutTheirPort) {
    // Made without Open, because here the clock must not have moved yet.
    Panel* panel = MakePanel<Panel>();
    EXPECT_EQ(Combo(panel, Panel::kName)->count(), 0);
    EXPECT_FALSE(panel->IsControlEnabled(NLX_IDOK));
    EXPECT_EQ(Caption(panel), L"C&onnect");
    // One millisecond short of the delay nothing may be filled; the last millisecond below brings
    // the entries.
    clock.Advance(Panel::kFillDelayMs - 1);
    nlx_test::Pump();
    EXPECT_EQ(Combo(panel, Panel::kName)->count(), 0);
    clock.Advance(1);
    nlx_test::Pump();
    QComboBox* names = Combo(panel, Panel::kName);
    QComboBox* addresses = Combo(panel, Panel::kAddress);
    // No device was known beforehand, so the two entries are the presets.
    ASSERT_EQ(names->count(), 2);
    EXPECT_TRUE(names->itemText(0).startsWith("Quillarbor/RT418 Default - "));
    EXPECT_TRUE(names->itemText(1).startsWith("Trevo Default - "));
    EXPECT_TRUE(names->itemText(0).endsWith(" (KVX/UDP)"));
    ASSERT_EQ(addresses->count(), 2);
    EXPECT_EQ(addresses->itemText(0), "192.168.1.251");
    EXPECT_EQ(addresses->itemText(1), "192.168.1.249");
    EXPECT_EQ(Combo(panel, Panel::kLink)->currentText().toStdWString(), NLX_COMM_LINK_ANY_ADAPTER);
    // The link the panel chose by itself is stored too, although the user has selected nothing.
    EXPECT_EQ(settings.defaultCommLink.value, NLX_COMM_LINK_ANY_ADAPTER);
    EXPECT_EQ(Combo(panel, Panel::kProtocol)->currentText(), "KVX");
    EXPECT_EQ(Combo(panel, Panel::kTransport)->currentText(), "UDP");
    EXPECT_TRUE(panel->IsControlEnabled(NLX_IDOK));
    // The presets are not only displayed, the model now knows them as devices.
    EXPECT_EQ(model->GetKnownDevices().size(), 2u);

    // Choosing an entry by name selects its address and protocol.
    ASSERT_TRUE(nlx_test::SelectItem(*panel, Panel::kName, 1));
    nlx_test::Pump();
    EXPECT_EQ(addresses->currentText(), "192.168.1.249");
    // A stored address selects its entry; a known list gets no presets.
    settings.defaultAddress.value = L"192.168.1.249";
    // Opened on the same model, which already knows two devices. The list is therefore taken as it
    // is, and the address stored above picks the entry at index 1.
    Panel* second = Open();
    EXPECT_EQ(Combo(second, Panel::kName)->currentIndex(), 1);
    EXPECT_EQ(model->GetKnownDevices().size(), 2u);
}

TEST_F(ConnectionPanelTest, ASerialLinkTextTurnsTheControlsToTheLineSettings) {
    Panel* panel = Open();
    // The text alone decides that the link is serial; no port of this name has to exist.
    Type(panel, Panel::kLink, "ttyUSB3");
    EXPECT_EQ(panel->GetControlText(Panel::kAddressLabel), L"Camera &Address:");
    EXPECT_FALSE(panel->IsControlEnabled(Panel::kTransport));
    EXPECT_FALSE(panel->IsControlEnabled(Panel::kTransportLabel));
    EXPECT_TRUE(panel->IsControlEnabled(Panel::kBaud));
    // With the rate left at Default the other line settings stay disabled. Choosing a definite
    // rate such as 9600 enables them.
    EXPECT_EQ(Combo(panel, Panel::kBaud)->currentText(), "Default");
    for (int id : {Panel::kByteSize, Panel::kParity, Panel::kStopBits})
        EXPECT_FALSE(panel->IsControlEnabled(id)) << id;
    SelectValue(panel, Panel::kBaud, 9600);
    for (int id : {Panel::kByteSize, Panel::kParity, Panel::kStopBits})
        EXPECT_TRUE(panel->IsControlEnabled(id)) << id;
    // A stored Windows name is serial too; an adapter's name is not.
    Type(panel, Panel::kLink, "COM3");
    EXPECT_EQ(panel->GetControlText(Panel::kAddressLabel), L"Camera &Address:");
    Type(panel, Panel::kLink, "eth0 [10.1.2.3]");
    EXPECT_EQ(panel->GetControlText(Panel::kAddressLabel), L"Camera IP &Address:");
    EXPECT_TRUE(panel->IsControlEnabled(Panel::kTransport));
    EXPECT_FALSE(panel->IsControlEnabled(Panel::kBaud));
    // The rate of 9600 is still the last one chosen, but on a network link it no longer enables
    // the line settings.
    EXPECT_FALSE(panel->IsControlEnabled(Panel::kByteSize));
    // No link: nothing to connect over.
    Type(panel, Panel::kLink, "");
    EXPECT_FALSE(panel->IsControlEnabled(NLX_IDOK));
}

TEST_F(ConnectionPanelTest, ConnectRefusesAddressesThatDoNotFitTheLink) {
    Panel* panel = Open();
    SelectValue(panel, Panel::kProtocol, 5);
    struct Case {
        const char* link;
        const char* address;
        int32_t refusal;
        int focus;
    };
    // A serial address has to be a complete number. A trailing letter, an empty text and a value
    // beyond 32 bits fail, and so do 0x, which lacks its digits, and 08, which is no octal number
    // in C notation. On a network link a plain number or a host name is refused as well.
    const Case cases[] = {
        {"ttyUSB3", "7x", 375, Panel::kAddress},
        {"ttyUSB3", "", 375, Panel::kAddress},
        {"ttyUSB3", "0x", 375, Panel::kAddress},
        {"ttyUSB3", "08", 375, Panel::kAddress},
        {"ttyUSB3", "99999999999", 375, Panel::kAddress},
        // Not a serial port's name, so a network link.
        {"COM0", "5", 375, Panel::kAddress},
        {"Ethernet (any adapter)", "camera-1", 375, Panel::kAddress},
        {"Ethernet (any adapter)", "", 375, Panel::kAddress},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.link) + " " + c.address);
        Type(panel, Panel::kLink, c.link);
        Type(panel, Panel::kAddress, c.address);
        nlx_test::ClickControl(*panel, NLX_IDOK);
        nlx_test::Pump();
        // Boxes returns what is new since the previous case, so each case must bring exactly one
        // message.
        EXPECT_EQ(Boxes(), std::vector<std::wstring>{Text(c.refusal)});
        EXPECT_TRUE(HasFocus(panel, c.focus));
        // The refusal comes before anything is started or stored, which is why the stored address
        // is still empty after the last case.
        EXPECT_FALSE(model->IsLearnRunning());
        EXPECT_TRUE(settings.defaultAddress.value.empty());
    }
}

TEST_F(ConnectionPanelTest, ALinkAndProtocolTheOptionRefusesShowsTheErrorAndStartsNoLearn) {
    log.ExpectErrors();  // the option logs the refused combination
    Panel* panel = Open();
    SelectValue(panel, Panel::kProtocol, 0);  // KVX SD Internal Camera
    // The address is a good one, so the refusal can only come from the combination of link and
    // protocol.
    Type(panel, Panel::kAddress, QString::fromStdWString(SilentAddress()));
    nlx_test::ClickControl(*panel, NLX_IDOK);
    nlx_test::Pump();
    EXPECT_EQ(Boxes(), std::vector<std::wstring>{ConnectError(NLX_STATUS_INVALID_PARAMETER)});
    EXPECT_FALSE(model->IsLearnRunning());
    EXPECT_FALSE(model->IsConnectPending());
    EXPECT_TRUE(sink.Settings().empty());
    EXPECT_EQ(Caption(panel), L"C&onnect");
}

TEST_F(ConnectionPanelTest, EachOutcomeOfAConnectIsReportedOnce) {
    log.ExpectErrors();  // the probe's time-outs are traced
    Panel* panel = Open();
    struct Case {
        NLX_Status status;
        std::wstring box;
        int focus;  // 0: not checked
    };
    // The first two outcomes have a text of their own; another failure falls back to the general
    // text with the name of the status.
    const Case cases[] = {
        {NLX_STATUS_CAMERA_MODEL_INCORRECT, Text(144), 0},
        {NLX_STATUS_COM_RESPONSE_FROM_WRONG_ADDRESS, Text(206), Panel::kAddress},
        {NLX_STATUS_COM_OPEN_FAILED, ConnectError(NLX_STATUS_COM_OPEN_FAILED), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // Every round starts a real learn, and only its outcome is played by Finish.
        ConnectToSilentPort(panel);
        EXPECT_EQ(Caption(panel), L"Ca&ncel");
        EXPECT_FALSE(panel->IsControlEnabled(Panel::kFindDevices));
        // Address and protocol are stored at the click, before the outcome is known, so a failed
        // connect keeps them too.
        EXPECT_EQ(settings.defaultAddress.value, SilentAddress());
        EXPECT_EQ(settings.defaultProtocolBase.value, 5);
        Finish(panel, c.status);
        EXPECT_EQ(Boxes(), std::vector<std::wstring>{c.box});
        if (c.focus != 0) {
            EXPECT_TRUE(HasFocus(panel, c.focus));
        }
        // Only a device at another address opens the log.
        EXPECT_EQ(commands, c.status == NLX_STATUS_COM_RESPONSE_FROM_WRONG_ADDRESS
                                ? std::vector<int>{Panel::kCommandViewLog}
                                : std::vector<int>{});
        // The handlers only append, so the record is emptied for the next round.
        commands.clear();
        EXPECT_EQ(Caption(panel), L"C&onnect");
        EXPECT_TRUE(panel->IsControlEnabled(Panel::kFindDevices));
        // The same connect's next finish reports nothing.
        Finish(panel, c.status);
        EXPECT_TRUE(Boxes().empty());
        // The played finish did not end the model's own learn, which is still waiting at the
        // silent port. It is stopped here, and its real end must not bring up a second box.
        ASSERT_EQ(model->StopLearn(), NLX_STATUS_OK);
        nlx_test::PumpUntil([&] { return !model->IsLearnRunning(); });
        nlx_test::Pump();
        EXPECT_TRUE(Boxes().empty());
        // Clears what the model remembers of this learn, so the next round can connect from a
        // clean start.
        model->AcknowledgeLearn();
        model->ClearLearnInProgress();
    }
}

TEST_F(ConnectionPanelTest, LinkPropertiesOpenTheNetworkConnectionsOrLogThatSerialHasNone) {
    log.ExpectErrors();
    Panel* panel = Open();
    ui::NotifyRecord click;
    // The panel starts on a network link, so this first click asks the frame for the network
    // connections.
    panel->Notify(Panel::kLinkProperties, ui::code::kPrivate3, click);
    EXPECT_EQ(commands, std::vector<int>{Panel::kCommandNetworkConnections});
    Type(panel, Panel::kLink, "ttyUSB3");
    panel->Notify(Panel::kLinkProperties, ui::code::kPrivate3, click);
    std::wstring reason;
    // Builds the reason from the same error number as the log line, so the comparison does not
    // depend on the system's wording.
    NLX_GetWindowsErrorText(EOPNOTSUPP, reason);
    EXPECT_EQ(log.Count(L"Failed to launch the communications link configuration window for port "
                        L"'ttyUSB3': " +
                        reason + L" (" + std::to_wstring(EOPNOTSUPP) + L")"),
              1u);
    // Still the one command from the network link; the click on the serial link added none.
    EXPECT_EQ(commands.size(), 1u);
    EXPECT_TRUE(desktop.started.empty());
}

TEST_F(ConnectionPanelTest, CancelStopsThePendingConnect) {
    log.ExpectErrors();
    Panel* panel = Open();
    ConnectToSilentPort(panel);
    // The button that started the connect is clicked again, now as Cancel. The test clock stands
    // still throughout, so the connect ends by the cancel and not by a time-out.
    nlx_test::ClickControl(*panel, NLX_IDOK);
    nlx_test::Pump();
    EXPECT_FALSE(model->IsConnectPending());
    EXPECT_FALSE(model->IsLearnRunning());
    EXPECT_EQ(Caption(panel), L"C&onnect");
    EXPECT_TRUE(panel->IsControlEnabled(NLX_IDOK));
}

TEST_F(ConnectionPanelTest, StopLearnCancelsASearch) {
    log.ExpectErrors();  // the probe's time-outs are traced
    // Pelco D searched at the silent port alone, from every adapter.
    settings.learnEnAdvanced.value = 1;
    // Limits the search to the silent port, so it finds nothing and is still running when the
    // button is clicked.
    settings.learnSearchAddress.value = SilentAddress();
    settings.learnProtocol.value = NLX_PROTOCOL_PELCO_D;
    Panel* panel = Open();
    SelectValue(panel, Panel::kProtocol, 5);
    // The click opens a modal dialog and does not return before it closes. The second function is
    // therefore given the open dialog and accepts it with OK.
    nlx_test::RunModal([&] { nlx_test::ClickControl(*panel, Panel::kFindDevices); },
                       {[](QWidget& dialog) {
                           nlx_test::ClickControl(static_cast<ui::Window&>(dialog), NLX_IDOK);
                       }});
    ASSERT_EQ(Caption(panel), L"St&op Learn");
    EXPECT_FALSE(panel->IsControlEnabled(Panel::kFindDevices));
    ASSERT_TRUE(model->IsLearnRunning());
    // A search is a learn without a connect, which is also why the caption reads Stop Learn and
    // not Cancel.
    EXPECT_FALSE(model->IsConnectPending());
    {
        // The search needs time to pass before it ends, and the test clock moves only when driven.
        // The pump advances it while the wait below runs.
        nlx_test::ClockPump pump(clock, 50);
        nlx_test::ClickControl(*panel, NLX_IDOK);
        // Waits for the model and for the caption, since the panel changes only after it has been
        // told of the end.
        ASSERT_TRUE(nlx_test::PumpUntil(
            [&] { return !model->IsLearnRunning() && Caption(panel) == L"C&onnect"; }, 30000));
    }
    EXPECT_TRUE(panel->IsControlEnabled(NLX_IDOK));
    EXPECT_TRUE(panel->IsControlEnabled(Panel::kFindDevices));
    EXPECT_FALSE(model->IsLearnInProgress());
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(settings.learnSearchAddress.value, SilentAddress());
}

TEST_F(ConnectionPanelTest, AUnicastTimeOutOfAKnownDeviceOffersBroadcast) {
    log.ExpectErrors();  // the probe's time-outs are traced
    // Puts a device with the silent address among the known ones, so the time-out concerns a
    // device the model knows. It also makes the list non-empty, which keeps the presets out.
    auto known = std::make_unique<NLX_CameraQuillarbor>(NLX_PROTOCOL_PELCO_D);
    NLX_Address address;
    address.ParseQuiet(SilentAddress());
    known->GetLinkParams()->SetAddress(address);
    ASSERT_EQ(model->AddKnownDevice(std::move(known)), NLX_STATUS_OK);
    Panel* panel = Open();
    ASSERT_EQ(Combo(panel, Panel::kName)->count(), 1);  // no presets beside it
    ConnectToSilentPort(panel);
    // The answer is laid ready beforehand, because the box comes up in the middle of the wait and
    // must not block it.
    boxes.Answer(NLX_IDNO);
    {
        nlx_test::ClockPump pump(clock, 50);
        ASSERT_TRUE(nlx_test::PumpUntil([&] { return !boxes.Shown().empty(); }, 30000));
    }
    nlx_test::Pump();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, Text(366));
    // The second button is the default, so a careless Enter does not switch to broadcast.
    EXPECT_EQ(boxes.Shown()[0].style & NLX_MB_DEFBUTTON2, NLX_MB_DEFBUTTON2);
    EXPECT_FALSE(model->IsConnectPending());
    EXPECT_FALSE(model->IsLearnInProgress());
    EXPECT_EQ(Caption(panel), L"C&onnect");
    // After the answer No the transport stays as it was, and the connect is over instead of being
    // tried again.
    EXPECT_EQ(Combo(panel, Panel::kTransport)->currentText(), "UDP");
}

TEST_F(ConnectionPanelTest, ALearnAndConnectStartedElsewhereFillsTheFields) {
    log.ExpectErrors();
    Panel* panel = Open();
    NLX_Address link;
    ASSERT_EQ(link.ParseQuiet(SilentAddress()), NLX_STATUS_OK);
    // Transport, protocol and time-out all differ from what the panel shows after its filling, so
    // the values found below can only come from this option.
    link.SetTransport(NLX_TRANSPORT_TCP);
    NLX_LearnOption option;
    ASSERT_EQ(option.Set(link, NLX_PROTOCOL_PELCO_D, L"Ethernet", false, true, false),
              NLX_STATUS_OK);
    option.SetResponseTimeoutOverride(1234);
    NLX_LearnOptions options;
    options.Add(option);
    // Started on the model and not through the panel, which hears of it by event; the pump lets
    // that event arrive.
    ASSERT_EQ(model->Learn(options, nullptr), NLX_STATUS_OK);
    nlx_test::Pump();
    EXPECT_EQ(Combo(panel, Panel::kProtocol)->currentText(), "Pelco D");
    EXPECT_EQ(Combo(panel, Panel::kLink)->currentText().toStdWString(), NLX_COMM_LINK_ANY_ADAPTER);
    EXPECT_EQ(Combo(panel, Panel::kTransport)->currentText(), "TCP");
    EXPECT_EQ(Combo(panel, Panel::kAddress)->currentText().toStdWString(), SilentAddress());
    EXPECT_EQ(panel->GetControlText(Panel::kTimeout), L"1234");
    // None of the listed devices has this address, so no name may remain selected.
    EXPECT_EQ(Combo(panel, Panel::kName)->currentIndex(), -1);
    // Cancel shows that the panel treats the learn as a connect. It is left running here and
    // stopped by the fixture's destructor.
    EXPECT_EQ(Caption(panel), L"Ca&ncel");
}

}  // namespace
