/*
 * Checks how the advanced network settings dialog shows, enables, validates and returns its
 * values. Most tests fill the fixture's values, open the dialog on a copy, change controls, press
 * OK, and then read the dialog's own values and the message boxes that appeared. Invalid entries
 * are refused one at a time in a fixed order, or dropped silently when DHCP supplies the settings.
 * One test runs the dialog against a camera instead, to check which property changes it reports.
 */
#include <QLineEdit>
#include <memory>
#include <string>
#include <vector>

#include "EditorTest.h"
#include "camera/CameraPropertyRecorder.h"
#include "core/UIServices.h"
#include "platform/ui/Edits.h"
#include "platform/ui/QtString.h"
#include "quendrel/dialogs/setup/ConfigureAdvancedNetworkSettingsDialog.h"
#include "quendrel/panels/EditorHelp.h"
#include "support/gui/RunModal.h"

namespace {

using Network = NLX_ConfigureAdvancedNetworkSettingsDialog;
using Texts = std::vector<std::wstring>;

// Looks up the wording by its resource number, so the tests compare with the resource and not with
// a copy of the text.
std::wstring Text(int32_t id) {
    std::wstring text;
    NLX_LoadStringResource(id, text);
    return text;
}

class AdvancedNetworkTest : public nlx_test::EditorTest {
  protected:
    // Fill the fixture's values first: they are copied in before the dialog opens, and later
    // results are read from dialog->values, not from the fixture.
    void Open() {
        dialog = std::make_unique<Network>();
        dialog->values = values;
        nlx_test::EditorTest::Open(*dialog);
    }
    // Replaces the whole text directly rather than by key presses, so it also works on a disabled
    // control.
    void Type(int id, const std::wstring& text) {
        dialog->Control<QLineEdit>(id)->setText(ui::ToQString(text));
    }
    ui::IpAddress& Ip(int index) {
        return *dialog->Control<ui::IpAddress>(Network::kDnsServers[index]);
    }
    // Returns just the boxes shown since the previous call and moves the mark forward, so each
    // check sees its own messages.
    std::vector<std::wstring> Boxes() {
        std::vector<std::wstring> texts;
        for (size_t i = seen; i < boxes.Shown().size(); ++i) texts.push_back(boxes.Shown()[i].text);
        seen = boxes.Shown().size();
        return texts;
    }
    // A refusal means exactly one new box with this text, and the focus on the control at fault.
    void ExpectRefusal(const std::wstring& message, int focus) {
        ASSERT_TRUE(nlx_test::ClickControl(*dialog, NLX_IDOK));
        EXPECT_EQ(Boxes(), Texts{message});
        EXPECT_EQ(dialog->FocusedControl(), focus);
    }
    // Acceptance is judged by OK bringing up no new box.
    void ExpectAccepted() {
        ASSERT_TRUE(nlx_test::ClickControl(*dialog, NLX_IDOK));
        EXPECT_TRUE(Boxes().empty());
    }

    NLX_AdvancedNetworkSettings values;
    std::unique_ptr<Network> dialog;
    nlx_test::ScriptedMessageBoxes boxes;
    size_t seen = 0;
};

TEST_F(AdvancedNetworkTest, TheFieldsAreShownJoinedAndInTheirControls) {
    values.hostName = L"cam1";
    values.searchDomains = {L"a.example", L"b.example"};
    values.dnsServers = {L"10.0.0.53", L"10.0.0.54"};
    values.ntpServers = {L"ntp.example"};
    values.certificates = {L"Device", L"Root"};
    values.caCertificate = L"Root";
    values.dot1xAvailable = true;
    values.dot1xEnabled = true;
    Open();
    EXPECT_EQ(dialog->GetControlText(Network::kHostName), L"cam1");
    EXPECT_EQ(dialog->GetControlText(Network::kSearch), L"a.example, b.example");
    EXPECT_EQ(NLX_IpAddressText(Ip(0)), L"10.0.0.53");
    EXPECT_EQ(NLX_IpAddressText(Ip(1)), L"10.0.0.54");
    // Two servers were given, so the third control stays blank.
    EXPECT_TRUE(Ip(2).IsBlank());
    EXPECT_EQ(dialog->GetControlText(Network::kNtpServers[0]), L"ntp.example");
    EXPECT_EQ(Selected(*dialog, Network::kCaCert), L"Root");
    // No client certificate is set, which the list shows as "<None>"; OK must turn that back into
    // an empty name, not store the label.
    EXPECT_EQ(Selected(*dialog, Network::kClientCert), L"<None>");
    EXPECT_TRUE(dialog->IsControlEnabled(Network::kIdentity));
    ExpectAccepted();
    // The joined text is split into separate domains again on OK.
    EXPECT_EQ(dialog->values.searchDomains, (Texts{L"a.example", L"b.example"}));
    // A blank control is not stored.
    EXPECT_EQ(dialog->values.dnsServers, (Texts{L"10.0.0.53", L"10.0.0.54"}));
    EXPECT_EQ(dialog->values.caCertificate, L"Root");
    EXPECT_EQ(dialog->values.clientCertificate, L"");
}

TEST_F(AdvancedNetworkTest, TheThreeEnablingRules) {
    values.dot1xAvailable = true;
    Open();
    EXPECT_TRUE(dialog->IsControlEnabled(Network::kDomain));
    EXPECT_TRUE(dialog->IsControlEnabled(Network::kDnsServers[2]));
    // First rule: taking DNS from DHCP disables the domain, search and server controls along with
    // their labels.
    ASSERT_TRUE(nlx_test::ClickControl(*dialog, Network::kDnsFromDhcp));
    for (int id : {Network::kDomain, Network::kSearchLabel, Network::kDnsServersLabel,
                   Network::kDnsLabels[1], Network::kDnsServers[2]})
        EXPECT_FALSE(dialog->IsControlEnabled(id)) << id;

    // Second rule: the NTP server boxes need NTP on and its DHCP option off. While NTP is off,
    // even the DHCP option is disabled.
    EXPECT_FALSE(dialog->IsControlEnabled(Network::kNtpFromDhcp));
    EXPECT_FALSE(dialog->IsControlEnabled(Network::kNtpServers[0]));
    ASSERT_TRUE(nlx_test::ClickControl(*dialog, Network::kNtpEnabled));
    EXPECT_TRUE(dialog->IsControlEnabled(Network::kNtpFromDhcp));
    EXPECT_TRUE(dialog->IsControlEnabled(Network::kNtpServers[0]));
    ASSERT_TRUE(nlx_test::ClickControl(*dialog, Network::kNtpFromDhcp));
    EXPECT_FALSE(dialog->IsControlEnabled(Network::kNtpServersLabel));
    EXPECT_FALSE(dialog->IsControlEnabled(Network::kNtpLabels[2]));

    // Third rule: the identity and certificate controls follow the kDot1x box, which starts
    // unticked.
    EXPECT_FALSE(dialog->IsControlEnabled(Network::kCaCert));
    ASSERT_TRUE(nlx_test::ClickControl(*dialog, Network::kDot1x));
    for (int id : {Network::kIdentityLabel, Network::kIdentity, Network::kCaCertLabel,
                   Network::kCaCert, Network::kClientCertLabel, Network::kClientCert})
        EXPECT_TRUE(dialog->IsControlEnabled(id)) << id;
}

TEST_F(AdvancedNetworkTest, OkRefusesBadNamesAndAddressesInItsOrder) {
    Open();
    // One character over the limit of 63 for a single label; the 63-character label used further
    // down passes.
    const std::wstring label64(64, L'a');
    for (const std::wstring& host : {label64, std::wstring(L"-cam"), std::wstring(L"cam-"),
                                     std::wstring(L"my_cam"), std::wstring(256, L'a')}) {
        // The host name is checked first, so each of these is reported before anything else.
        Type(Network::kHostName, host);
        ExpectRefusal(Text(486), Network::kHostName);
    }
    // Correcting one field uncovers the next check. The order is host name, domain, search
    // domains, DNS servers, NTP servers.
    Type(Network::kHostName, std::wstring(63, L'a') + L".example");
    Type(Network::kDomain, L"bad domain");
    ExpectRefusal(Text(488), Network::kDomain);
    // A leading underscore passes in the domain, although the host name refused one above.
    Type(Network::kDomain, L"_site.example");
    // The message names the one bad entry, not the whole list.
    Type(Network::kSearch, L"a.example, b!.example");
    ExpectRefusal(L"The search domain 'b!.example' is invalid.", Network::kSearch);
    // A space separates entries as well as a comma does: this text is stored as two domains.
    Type(Network::kSearch, L"a.example b.example");
    // A partly filled address control is not an address.
    Ip(1).Field(0)->setText("10");
    ExpectRefusal(Text(484), Network::kDnsServers[1]);
    // The highest byte comes first: 0x0A000001 is 10.0.0.1.
    Ip(1).SetAddress(0x0A000001);
    // The NTP servers are checked with NTP off too, when their boxes are disabled.
    Type(Network::kNtpServers[1], L"10.0.0.1:123");
    // ExpectRefusal is not used here because it also checks the focus, and the box at fault is
    // disabled. Once NTP is ticked, the full check applies.
    ASSERT_TRUE(nlx_test::ClickControl(*dialog, NLX_IDOK));
    EXPECT_EQ(Boxes(), Texts{Text(485)});
    ASSERT_TRUE(nlx_test::ClickControl(*dialog, Network::kNtpEnabled));
    ExpectRefusal(Text(485), Network::kNtpServers[1]);
    // A name with "_" passes.
    Type(Network::kNtpServers[1], L"ntp_1.example");
    ExpectAccepted();
    EXPECT_EQ(dialog->values.searchDomains, (Texts{L"a.example", L"b.example"}));
    // The address was in the second control and the first is blank, so the list closes up and
    // holds a single entry.
    EXPECT_EQ(dialog->values.dnsServers, (Texts{L"10.0.0.1"}));
    EXPECT_EQ(dialog->values.ntpServers, (Texts{L"ntp_1.example"}));
    EXPECT_EQ(dialog->values.domain, L"_site.example");
}

// Much the same mistakes as in the refusal test, but with DNS and NTP both from DHCP they bring no
// message; OK just leaves them out.
TEST_F(AdvancedNetworkTest, FromDhcpInvalidEntriesAreLeftOut) {
    values.dnsFromDhcp = true;
    values.ntpEnabled = true;
    values.ntpFromDhcp = true;
    Open();
    Type(Network::kDomain, L"bad domain");
    Type(Network::kSearch, L"ok.example, b!.example");
    Ip(0).Field(0)->setText("10");
    Ip(2).SetAddress(0xC0A80101);
    Type(Network::kNtpServers[0], L"10.0.0.1:123");
    Type(Network::kNtpServers[2], L"time.example");
    ExpectAccepted();
    // A bad domain becomes empty as a whole, while a bad search entry is dropped on its own and
    // "ok.example" stays.
    EXPECT_EQ(dialog->values.domain, L"");
    EXPECT_EQ(dialog->values.searchDomains, (Texts{L"ok.example"}));
    // The half-filled first control is skipped, so the third control's address becomes the first
    // entry.
    EXPECT_EQ(dialog->values.dnsServers, (Texts{L"192.168.1.1"}));
    EXPECT_EQ(dialog->values.ntpServers, (Texts{L"time.example"}));
}

TEST_F(AdvancedNetworkTest, TheDeviceIsFilledAndWrittenThroughItsSetters) {
    for (int32_t model : {7, 9}) {
        SCOPED_TRACE(model);
        auto camera = std::make_unique<NLX_CameraQuillarbor>(static_cast<NLX_eMessageProtocol>(0));
        camera->SetCameraModel(model, true);
        NLX_DeviceProperties& properties = *camera->GetDeviceProperties();
        // Set before the recorder is attached, so the recorded codes come from the dialog alone.
        properties.SetDnsHostName(L"cam");
        properties.SetDnsFromDhcp(false);
        properties.SetDot1xEnabled(true);
        properties.SetDot1xIdentity(L"me");
        nlx_test::PropertyRecorder recorder;
        camera->SetCallback(&recorder);
        int result = 0;
        nlx_test::RunModal([&] { result = NLX_RunAdvancedNetworkSettingsDialog(*camera); },
                           {[&](QWidget& window) {
                               auto& modal = static_cast<ui::Window&>(window);
                               EXPECT_EQ(modal.GetControlText(Network::kHostName), L"cam");
                               // Model 7 does not offer this option: the box is disabled and
                               // unticked although the property was set to true above.
                               EXPECT_EQ(modal.IsControlEnabled(Network::kDot1x), model == 9);
                               EXPECT_EQ(Ticked(modal, Network::kDot1x), model == 9);
                               modal.Control<QLineEdit>(Network::kHostName)->setText("cam2");
                               modal.Control<QLineEdit>(Network::kSearch)->setText("x.example");
                               nlx_test::ClickControl(modal, NLX_IDOK);
                           }});
        // Detaches the recorder, a local that is destroyed before the camera.
        camera->SetCallback(nullptr);
        EXPECT_EQ(result, NLX_IDOK);
        // Just two fields were edited, yet twelve codes arrive, in the same order for both models,
        // so untouched fields are reported too.
        EXPECT_EQ(recorder.Codes(),
                  (std::vector<int32_t>{77, 78, 79, 80, 81, 82, 83, 84, 245, 247, 248, 249}));
        EXPECT_EQ(properties.GetDnsHostName(), L"cam2");
        EXPECT_EQ(properties.GetDnsSearchDomains(), Texts{L"x.example"});
        // On model 7 the unticked box is written back and clears the flag, but the identity
        // survives on both models.
        EXPECT_EQ(properties.GetDot1xEnabled(), model == 9);
        EXPECT_EQ(properties.GetDot1xIdentity(), L"me");
    }
}

TEST_F(AdvancedNetworkTest, F1OpensItsHelpPage) {
    std::vector<std::wstring> pages;
    // The handler captures the local list by reference, so the previous handler is put back before
    // the test ends.
    NLX_HelpTopicHandler previous =
        NLX_SetHelpTopicHandler([&pages](std::wstring_view page) { pages.emplace_back(page); });
    Open();
    EXPECT_EQ(dialog->windowTitle().toStdWString(), L"Advanced Network Settings");
    QTest::keyClick(dialog.get(), Qt::Key_F1);
    NLX_SetHelpTopicHandler(previous);
    EXPECT_EQ(pages, std::vector<std::wstring>{L"dialog_advancednetwork.htm"});
}

}  // namespace
