/*
 * Tests the Ethernet protocols dialog on two levels. Some tests open it as a panel on a plain
 * values record, click and type, and then look at the controls, the message boxes or the record.
 * Others start from a camera, whose properties are filled into the record and written back after
 * OK, either by calling these steps directly or by running the whole modal function. A record must
 * be prepared before Open, which copies it into the dialog; edits then show up in the dialog's
 * copy and not in the fixture's.
 */
#include <QLineEdit>
#include <memory>
#include <string>
#include <vector>

#include "EditorTest.h"
#include "core/UIServices.h"
#include "deviceprops/DevicePropertiesAnalytics.h"
#include "platform/ui/QtString.h"
#include "quendrel/dialogs/setup/ConfigureEthernetProtocolsDialog.h"
#include "quendrel/panels/EditorHelp.h"
#include "support/gui/RunModal.h"

namespace {

using Ethernet = NLX_ConfigureEthernetProtocolsDialog;

// Takes the expected wording from the string table that SetUp registers, so the tests name
// messages by id and don't depend on their text.
std::wstring Text(int32_t id) {
    std::wstring text;
    NLX_LoadStringResource(id, text);
    return text;
}

// The control ids come from the dialog's own row table. The result is used without a null check,
// so the service must be one that has a row there; the same goes for the two functions below.
int CheckOf(NLX_eDeviceService service) {
    return Ethernet::FindRow(service)->check;
}
int PortOf(NLX_eDeviceService service) {
    return Ethernet::FindRow(service)->port;
}
int TransportOf(NLX_eDeviceService service) {
    return Ethernet::FindRow(service)->transport;
}

class EthernetProtocolsTest : public nlx_test::EditorTest {
  protected:
    std::unique_ptr<NLX_Camera> Device(int32_t model) {
        auto camera = std::make_unique<NLX_CameraQuillarbor>(static_cast<NLX_eMessageProtocol>(0));
        camera->SetCameraModel(model, true);
        return camera;
    }
    // Hides the base class's Open, hence the qualified call. The record is assigned before the
    // controls are created, and a dialog left from an earlier call is destroyed when the new one
    // takes its place.
    void Open(int32_t model = 7) {
        dialog = std::make_unique<Ethernet>(model);
        dialog->values = values;
        nlx_test::EditorTest::Open(*dialog);
    }
    // Clears the field directly and then enters the text as keystrokes, so the control must be
    // enabled unless the text is empty. An empty text just leaves the field blank.
    void Type(int id, const std::wstring& text) {
        dialog->Control<QLineEdit>(id)->clear();
        if (!text.empty()) {
            ASSERT_TRUE(nlx_test::TypeInto(*dialog, id, ui::ToQString(text)));
        }
    }
    // The texts of the boxes shown since the last call.
    std::vector<std::wstring> Boxes() {
        // The recorder keeps every box of the test, so an index marks how far earlier calls have
        // read. After one refusal has been read, seen is 1 and the next call starts with the
        // second box.
        std::vector<std::wstring> texts;
        for (size_t i = seen; i < boxes.Shown().size(); ++i) texts.push_back(boxes.Shown()[i].text);
        seen = boxes.Shown().size();
        return texts;
    }
    // Expects exactly one new box and the focus on the control at fault. The dialog stays usable
    // afterwards, so a test can correct the value and press OK again.
    void ExpectRefusal(int32_t message, int focus) {
        ASSERT_TRUE(nlx_test::ClickControl(*dialog, NLX_IDOK));
        EXPECT_EQ(Boxes(), std::vector<std::wstring>{Text(message)});
        EXPECT_EQ(dialog->FocusedControl(), focus);
    }
    void ExpectAccepted() {
        ASSERT_TRUE(nlx_test::ClickControl(*dialog, NLX_IDOK));
        EXPECT_TRUE(Boxes().empty());
    }

    NLX_EthernetProtocols values;
    std::unique_ptr<Ethernet> dialog;
    nlx_test::ScriptedMessageBoxes boxes;
    size_t seen = 0;
};

TEST_F(EthernetProtocolsTest, CheckingARowWithoutPortFillsTheDefault) {
    const struct {
        NLX_eDeviceService service;
        std::wstring typed;
        std::wstring shown;
    } cases[] = {
        {NLX_SERVICE_NTCIP, L"", L"55000"},      {NLX_SERVICE_RTSP, L"", L"8554"},
        {NLX_SERVICE_COHU, L"", L"55002"},       {NLX_SERVICE_COHU, L"1234", L"1234"},
        {NLX_SERVICE_WEB, L"", L"55003"},        {NLX_SERVICE_ONVIF, L"", L"55003"},
        {NLX_SERVICE_WSDISCOVERY, L"", L"3702"}, {NLX_SERVICE_SNMP, L"0", L"161"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(CheckOf(c.service));
        // A fresh dialog for each case starts with the row unchecked, so the single click below
        // always checks it.
        Open();
        const int port = PortOf(c.service);
        EXPECT_FALSE(dialog->IsControlEnabled(port));
        // An unchecked row's port is disabled and would take no keystrokes. It is enabled just for
        // typing and disabled again, so that the click meets the row in its normal state.
        dialog->EnableControl(port, true);
        Type(port, c.typed);
        dialog->EnableControl(port, false);
        ASSERT_TRUE(nlx_test::ClickControl(*dialog, CheckOf(c.service)));
        // A blank port and a typed 0 both count as no port: SNMP turns 0 into 161, while COHU
        // keeps a typed 1234.
        EXPECT_EQ(dialog->GetControlText(port), c.shown);
        // WS-Discovery is the exception: its port stays locked at 3702 even when the row is
        // checked.
        EXPECT_EQ(dialog->IsControlEnabled(port), c.service != NLX_SERVICE_WSDISCOVERY);
        EXPECT_TRUE(dialog->IsControlEnabled(TransportOf(c.service)));
    }
}

TEST_F(EthernetProtocolsTest, TheExtrasFollowTheirRowAndCommunitiesAreMasked) {
    Open();
    const int extras[] = {Ethernet::kNtcipCommunity, Ethernet::kChart,  Ethernet::kSpeedScaling,
                          Ethernet::kExpectResponse, Ethernet::kSnmpV3, Ethernet::kAddClient};
    for (int id : extras) EXPECT_FALSE(dialog->IsControlEnabled(id)) << id;
    // The four rows are checked together, so the test shows that the extras come on with them, but
    // not which extra belongs to which row.
    for (NLX_eDeviceService service :
         {NLX_SERVICE_NTCIP, NLX_SERVICE_PELCOD, NLX_SERVICE_PASSTHROUGH, NLX_SERVICE_SNMP})
        ASSERT_TRUE(nlx_test::ClickControl(*dialog, CheckOf(service)));
    for (int id : extras) EXPECT_TRUE(dialog->IsControlEnabled(id)) << id;
    for (int id : {Ethernet::kNtcipCommunity, Ethernet::kRoCommunity, Ethernet::kRwCommunity})
        EXPECT_EQ(dialog->Control<QLineEdit>(id)->echoMode(), QLineEdit::Password) << id;
}

TEST_F(EthernetProtocolsTest, OkChecksAddressThenEnabledPortsThenTheHttpsCertificate) {
    // This row needs a certificate from the start and none is chosen. That refusal (686) still
    // comes up only once the address and the ports are valid, which shows the order of the checks.
    values.services[NLX_SERVICE_WEB] = {true, 80, 5};
    values.certificates = {L"Certificate_0"};
    Open();
    Type(Ethernet::kAddress, L"0");
    ExpectRefusal(713, Ethernet::kAddress);
    // One above the highest accepted address, 16383, which is 2 to the power of 14 less 1.
    Type(Ethernet::kAddress, L"16384");
    ExpectRefusal(713, Ethernet::kAddress);
    Type(Ethernet::kAddress, L"16383");
    // A disabled row's port is never checked; an enabled one is.
    dialog->EnableControl(PortOf(NLX_SERVICE_COHU), true);
    // The control was enabled by hand only to let it take the keys. Its row stays unchecked, so
    // this 0 must not cause a refusal.
    Type(PortOf(NLX_SERVICE_COHU), L"0");
    ASSERT_TRUE(nlx_test::ClickControl(*dialog, CheckOf(NLX_SERVICE_BOSCH)));
    // Above 65535, the highest port number that 16 bits can hold, which is then typed and
    // accepted.
    Type(PortOf(NLX_SERVICE_BOSCH), L"70000");
    ExpectRefusal(351, PortOf(NLX_SERVICE_BOSCH));
    Type(PortOf(NLX_SERVICE_BOSCH), L"65535");
    ExpectRefusal(686, Ethernet::kHttpsCert);
    Choose(*dialog, Ethernet::kHttpsCert, L"Certificate_0");
    ExpectAccepted();
    EXPECT_EQ(dialog->values.cameraAddress, 16383u);
    EXPECT_EQ(dialog->values.httpsCert, L"Certificate_0");
    EXPECT_EQ(dialog->values.services[NLX_SERVICE_BOSCH].port, 65535u);
}

TEST_F(EthernetProtocolsTest, HttpsForOnvifAlsoNeedsACertificate) {
    // The record's certificate list is empty, so the box can't offer this name. The refusal below
    // shows that OK goes by the selection in the box and not by the stored name.
    values.httpsCert = L"Kept";
    Open();
    ASSERT_TRUE(nlx_test::ClickControl(*dialog, CheckOf(NLX_SERVICE_ONVIF)));
    Choose(*dialog, TransportOf(NLX_SERVICE_ONVIF), L"HTTPS/TLS");
    ExpectRefusal(686, Ethernet::kHttpsCert);
    Choose(*dialog, TransportOf(NLX_SERVICE_ONVIF), L"HTTP");
    ExpectAccepted();
    // Without HTTPS, "<None>" leaves the stored name alone.
    EXPECT_EQ(dialog->values.httpsCert, L"Kept");
}

TEST_F(EthernetProtocolsTest, ClientCertificatesKeepNoneOnlyWhileEmpty) {
    values.certificates = {L"Certificate_0", L"Certificate_1"};
    values.snmpClientCerts = {L"Certificate_1"};
    values.services[NLX_SERVICE_SNMP].enabled = true;
    Open();
    NLX_ComboBoxEnum* chosen = List(*dialog, Ethernet::kClientCerts);
    ASSERT_EQ(chosen->GetCount(), 1);
    ASSERT_TRUE(nlx_test::ClickControl(*dialog, Ethernet::kRemoveClient));
    // The count is 1 before and after the removal: first a real certificate, then the "<None>"
    // placeholder that takes its place. Only the text and the value -1 tell them apart.
    EXPECT_EQ(chosen->GetCount(), 1);
    EXPECT_EQ(chosen->GetItemText(0), L"<None>");
    EXPECT_EQ(chosen->GetSelectedValue(), -1);
    // Adding and removing change the dialog's record at once, without waiting for OK.
    EXPECT_TRUE(dialog->values.snmpClientCerts.empty());
    // Removing "<None>" does nothing.
    ASSERT_TRUE(nlx_test::ClickControl(*dialog, Ethernet::kRemoveClient));
    EXPECT_EQ(chosen->GetCount(), 1);

    Choose(*dialog, Ethernet::kAddableCerts, L"Certificate_0");
    ASSERT_TRUE(nlx_test::ClickControl(*dialog, Ethernet::kAddClient));
    // The first real name replaces the placeholder instead of joining it, so the count stays 1.
    ASSERT_EQ(chosen->GetCount(), 1);
    EXPECT_EQ(Selected(*dialog, Ethernet::kClientCerts), L"Certificate_0");
    // The same name twice is not added.
    ASSERT_TRUE(nlx_test::ClickControl(*dialog, Ethernet::kAddClient));
    EXPECT_EQ(chosen->GetCount(), 1);
    EXPECT_EQ(dialog->values.snmpClientCerts, std::vector<std::wstring>{L"Certificate_0"});
}

TEST_F(EthernetProtocolsTest, TheAnalyticsRowIsOnlyForModels31And33) {
    for (int32_t model : {9, 31}) {
        SCOPED_TRACE(model);
        std::unique_ptr<NLX_Camera> camera = Device(model);
        NLX_DeviceProperties& properties = *camera->GetDeviceProperties();
        properties.SetPortAnalytics(4434, true);
        // Starts from an empty record, so that nothing filled or edited for the previous model
        // carries over.
        values = {};
        NLX_FillEthernetProtocols(*camera, values);
        // The device has port 4434 in both rounds, but the fill step copies it only for the model
        // that has the row.
        EXPECT_EQ(values.services[NLX_SERVICE_ANALYTICS].port, model == 31 ? 4434u : 0u);
        Open(model);
        const int check = CheckOf(NLX_SERVICE_ANALYTICS);
        EXPECT_EQ(dialog->IsControlEnabled(check), model == 31);
        if (model == 31) {
            // Without a group, the flag is off; OK writes one.
            EXPECT_FALSE(Ticked(*dialog, check));
            ASSERT_TRUE(nlx_test::ClickControl(*dialog, check));
        }
        ExpectAccepted();
        // Changes the device after the record was filled, to make the write visible: model 31 gets
        // 4434 and true back, while model 9 must keep 1 and false.
        properties.SetPortAnalytics(1, false);
        NLX_WriteEthernetProtocols(dialog->values, model, properties);
        if (model == 31) {
            EXPECT_EQ(properties.GetPortAnalytics(), (NLX_DevicePort{4434, true}));
            ASSERT_NE(properties.GetAnalytics(), nullptr);
            EXPECT_TRUE(properties.GetAnalytics()->GetEnabled());
        } else {
            EXPECT_EQ(properties.GetPortAnalytics(), (NLX_DevicePort{1, false}));
        }
    }
}

TEST_F(EthernetProtocolsTest, TheMakerRowIsCheckedOnlyForAnAdditionalPort) {
    // Port 53935 with transport 0 leaves the row unchecked, and changing either half of that pair
    // checks it. Port 0 leaves it unchecked even with transport 1.
    const struct {
        int32_t port;
        int32_t transport;
        bool checked;
    } cases[] = {{53935, 0, false}, {53935, 1, true}, {4000, 0, true}, {0, 1, false}};
    std::unique_ptr<NLX_Camera> camera = Device(7);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port);
        // The enabled flag is true in every case, so it can't be what decides the check mark.
        camera->GetDeviceProperties()->SetPortKvx(c.port, true);
        camera->GetDeviceProperties()->SetTransportKvx(c.transport);
        values = {};
        NLX_FillEthernetProtocols(*camera, values);
        Open();
        EXPECT_EQ(Ticked(*dialog, CheckOf(NLX_SERVICE_KVX)), c.checked);
    }
}

// The panel's step: every port pair and transport reaches the device after
// OK, and Cancel writes nothing.
TEST_F(EthernetProtocolsTest, OkWritesTheDeviceAndCancelLeavesIt) {
    std::unique_ptr<NLX_Camera> camera = Device(7);
    NLX_DeviceProperties& properties = *camera->GetDeviceProperties();
    properties.SetPortPelcoD(55001, true);
    properties.SetTransportPelcoD(1);
    properties.SetPortRtsp(0, false);
    properties.SetMultiDropId(5);
    properties.SetSnmpRoCommunity(L"public");
    // Cleared after the setup calls, so that the flag later tells only what the dialog did.
    properties.SetModified(false);
    // A copy for comparison, whereas properties is a reference to the camera's live object.
    const NLX_DeviceProperties before = properties;

    int cancelled = 0;
    // The function creates its own dialog and returns only when that closes, so the script works
    // on the window it is handed and the result comes out through the captured variable.
    nlx_test::RunModal([&] { cancelled = NLX_RunEthernetProtocolsDialog(*camera); },
                       {[&](QWidget& window) {
                           auto& modal = static_cast<ui::Window&>(window);
                           EXPECT_EQ(modal.GetControlText(Ethernet::kAddress), L"5");
                           EXPECT_TRUE(Ticked(modal, CheckOf(NLX_SERVICE_PELCOD)));
                           EXPECT_EQ(Selected(modal, TransportOf(NLX_SERVICE_PELCOD)), L"TCP");
                           // Makes a change first, so that Cancel has something to throw away.
                           nlx_test::ClickControl(modal, CheckOf(NLX_SERVICE_FAST));
                           nlx_test::ClickControl(modal, NLX_IDCANCEL);
                       }});
    EXPECT_EQ(cancelled, NLX_IDCANCEL);
    EXPECT_FALSE(properties.IsModified(false));
    EXPECT_EQ(properties.GetPortFast(), before.GetPortFast());

    int accepted = 0;
    nlx_test::RunModal([&] { accepted = NLX_RunEthernetProtocolsDialog(*camera); },
                       {[&](QWidget& window) {
                           auto& modal = static_cast<ui::Window&>(window);
                           nlx_test::ClickControl(modal, CheckOf(NLX_SERVICE_FAST));
                           nlx_test::SelectItem(modal, TransportOf(NLX_SERVICE_FAST), 1);
                           // This row was checked at the start, so the click switches it off. Its
                           // port and transport are kept, and the device ends up with 55001 and
                           // false.
                           nlx_test::ClickControl(modal, CheckOf(NLX_SERVICE_PELCOD));
                           // The device had port 0 here, so checking the row fills in 8554, and
                           // that default is what reaches the device.
                           nlx_test::ClickControl(modal, CheckOf(NLX_SERVICE_RTSP));
                           nlx_test::ClickControl(modal, NLX_IDOK);
                       }});
    EXPECT_EQ(accepted, NLX_IDOK);
    EXPECT_TRUE(properties.IsModified(false));
    EXPECT_EQ(properties.GetPortFast(), (NLX_DevicePort{55008, true}));
    EXPECT_EQ(properties.GetTransportFast(), 1);
    EXPECT_EQ(properties.GetPortPelcoD(), (NLX_DevicePort{55001, false}));
    EXPECT_EQ(properties.GetTransportPelcoD(), 1);
    EXPECT_EQ(properties.GetPortRtsp(), (NLX_DevicePort{8554, true}));
    // Fields that the user didn't touch must come through the fill and write steps unchanged.
    EXPECT_EQ(properties.GetMultiDropId(), 5u);
    EXPECT_EQ(properties.GetSnmpRoCommunity(), L"public");
}

TEST_F(EthernetProtocolsTest, F1OpensItsHelpPage) {
    std::vector<std::wstring> pages;
    NLX_HelpTopicHandler previous =
        NLX_SetHelpTopicHandler([&pages](std::wstring_view page) { pages.emplace_back(page); });
    Open();
    EXPECT_EQ(dialog->windowTitle().toStdWString(), L"Configure Ethernet Protocols");
    QTest::keyClick(dialog.get(), Qt::Key_F1);
    // Put back before the check, as the handler refers to the local page list.
    NLX_SetHelpTopicHandler(previous);
    EXPECT_EQ(pages, std::vector<std::wstring>{L"dialog_ethernetprotocols.htm"});
}

}  // namespace
