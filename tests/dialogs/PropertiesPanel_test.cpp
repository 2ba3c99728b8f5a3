/*
 * Exercises the device properties panel on a camera whose name and network values are preset, with
 * settings kept in a profile under a temporary configuration. Edits in the controls go to the
 * device's properties and arrive in the sink as "property" events, while calls through the
 * property setters stand for changes made by another view. Device normally runs before Open, so
 * that the panel's first load finds the values. The network settings travel a further path: a
 * close query or the loss of the device saves them, and LoadNetworkSettings brings them back.
 */
#include <QApplication>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "camera/CameraPropertySetters.h"
#include "core/Address.h"
#include "core/SettingsProfile.h"
#include "core/SettingsQuendrel.h"
#include "core/UIServices.h"
#include "deviceprops/DeviceProperties.h"
#include "deviceprops/DevicePropertiesBehavior.h"
#include "deviceprops/DevicePropertiesTimeZones.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Edits.h"
#include "platform/ui/QtString.h"
#include "quendrel/dialogs/RegisterQuendrelDialogs.h"
#include "quendrel/dialogs/setup/ConfigureAdvancedNetworkSettingsDialog.h"
#include "quendrel/dialogs/setup/PropertiesDialog.h"
#include "quendrel/dialogs/tasks/ConfigureTasksDialog.h"
#include "quendrel/shell/QuendrelModel.h"
#include "quendrel/uiframework/ComponentFactoryMap.h"
#include "quendrel/uiframework/ModelViewComboBox.h"
#include "quendrel/uiframework/ModelViewControls.h"
#include "support/gui/RunModal.h"
#include "uiframework/PanelTest.h"

namespace {

using Panel = NLX_PropertiesDialog;
// Red sits in the low byte here, as in a Windows COLORREF; in Qt's QRgb the same number would be
// blue.
constexpr uint32_t kRed = 0x000000FF;

// Builds a zone from a POSIX rule and names it separately, since the rule has no display text.
// POSIX counts hours west of Greenwich as positive, so EST5 means UTC-05:00.
NLX_TimeZoneInfo Zone(const wchar_t* posix, const wchar_t* name) {
    NLX_TimeZone zone;
    EXPECT_EQ(zone.FromPosix(posix, 0), NLX_STATUS_OK);
    zone.SetDisplayName(name);
    return zone.Info();
}

class PropertiesPanelTest : public nlx_test::PanelTest {
  protected:
    // Members are built in the order they are declared, so `profile` exists before `settings`
    // takes its address. The instance is then published for code that reaches the settings through
    // the global pointer.
    PropertiesPanelTest()
        : profile(L"KVX", L"Quendrel", config.Path().string()), settings(&profile) {
        NLX_SettingsQuendrel::SetInstance(&settings);
    }
    // The global pointer is cleared in the destructor body, before the members are destroyed;
    // otherwise it would point to a dead object.
    ~PropertiesPanelTest() override { NLX_SettingsQuendrel::SetInstance(nullptr); }

    // A feature-10 device at 10.0.0.5/24 via 10.0.0.1, MTU 1500.
    nlx_test::ShellCamera* Device(std::initializer_list<int32_t> features = {10}) {
        // The values go straight into the properties and not through the setters, so the panel
        // sees them when it loads.
        nlx_test::ShellCamera* camera = OpenCamera(features);
        NLX_DeviceProperties& properties = *camera->GetDeviceProperties();
        properties.SetDeviceName(L"Front");
        properties.EditAddress(false).Parse(L"10.0.0.5");
        properties.EditNetmask(false).Parse(L"255.255.255.0");
        properties.EditGateway(false).Parse(L"10.0.0.1");
        properties.SetEthernetMtu(1500);
        return camera;
    }
    // Shows the panel and waits for its window to become active, because several tests compare
    // keyboard focus. The wait uses EXPECT since a fatal assertion can't be used in a function
    // that returns a value.
    Panel& Open() {
        panel = MakePanel<Panel>();
        panel->show();
        QApplication::setActiveWindow(&host);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&host));
        return *panel;
    }
    bool Ticked(int id) { return panel->Control<ui::CheckBox>(id)->GetCheck() == ui::kChecked; }
    // Fills the four fields one after another, so the panel also checks half-changed addresses on
    // the way and only the state after the last field counts. Missing parts become blank: "10.0"
    // gives 10, 0 and two empty fields.
    void SetIp(int id, const QString& text) {
        auto* control = panel->Control<ui::IpAddress>(id);
        const QStringList parts = text.split('.');
        for (int i = 0; i < 4; ++i) control->Field(i)->setText(i < parts.size() ? parts[i] : "");
    }
    bool Red(int id) { return panel->Control<NLX_ColorStatic>(id)->GetTextColor() == kRed; }
    // Returns an empty text when the control has no tip, so a test can compare for "no message"
    // directly.
    std::wstring Tip(int id) {
        std::wstring text;
        return panel->GetControlToolTip(id, text) ? text : L"";
    }
    // Counts the property events since the sink was last cleared; tests clear it first to leave
    // out those from opening the panel.
    size_t Properties() { return sink.Of("property").size(); }

    // Has to stay ahead of `settings`, which keeps using it: this order makes it the first built
    // and the last destroyed.
    NLX_SettingsProfile profile;
    NLX_SettingsQuendrel settings;
    Panel* panel = nullptr;
};

TEST_F(PropertiesPanelTest, IsRegisteredUnderItsKey) {
    NLX_RegisterQuendrelDialogs();
    const NLX_ComponentFactoryEntry* entry = NLX_FindComponentEntry(L"Dialog_Properties");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->titleStringId, 155);
}

TEST_F(PropertiesPanelTest, WithoutFeature10EverythingIsDisabledAndEmpty) {
    // The device has feature 12, yet the serial button is expected to be disabled with the rest:
    // without feature 10 the other one doesn't help.
    Device({12});
    Open();
    for (int id : {Panel::kName, Panel::kDhcp, Panel::kIp, Panel::kMtu, Panel::kZone,
                   Panel::kAutoDst, Panel::kEthernet, Panel::kSerial, Panel::kTasks,
                   Panel::kPtzInit, Panel::kPtzTime, Panel::kLoadPrevious, Panel::kIpLabel})
        EXPECT_FALSE(panel->IsControlEnabled(id)) << id;
    EXPECT_EQ(panel->GetControlText(Panel::kName), L"");
    EXPECT_EQ(panel->GetControlText(Panel::kMtu), L"");
    EXPECT_TRUE(panel->Control<ui::IpAddress>(Panel::kIp)->IsBlank());
    EXPECT_EQ(panel->Control<NLX_ComboBoxEnum>(Panel::kZone)->GetCount(), 0);
    EXPECT_FALSE(Red(Panel::kMaskLabel));
}

TEST_F(PropertiesPanelTest, TheSerialButtonNeedsFeature12) {
    Device({10});
    Open();
    EXPECT_TRUE(panel->IsControlEnabled(Panel::kEthernet));
    EXPECT_FALSE(panel->IsControlEnabled(Panel::kSerial));
    // The first panel is given up while its pointer is still valid and is gone before the second
    // device and panel are made.
    Forget(panel);
    delete panel;
    Device({10, 12});
    Open();
    EXPECT_TRUE(panel->IsControlEnabled(Panel::kSerial));
}

TEST_F(PropertiesPanelTest, TypingANameSendsOneEditAndAnotherViewsEventUpdatesIt) {
    nlx_test::ShellCamera* camera = Device();
    Open();
    EXPECT_EQ(panel->GetControlText(Panel::kName), L"Front");
    sink.events.clear();
    // setText changes the text once and so gives one edit, where typing four letters would give
    // four.
    panel->Control<QLineEdit>(Panel::kName)->setText("Back");
    EXPECT_EQ(sink.Of("property").size(), 1u);
    EXPECT_EQ(sink.Of("property")[0].value, 3);
    EXPECT_EQ(camera->GetDeviceProperties()->GetDeviceName(), L"Back");
    EXPECT_EQ(panel->GetControlText(Panel::kName), L"Back");
    // This change comes from outside the panel, so the edit must follow it, while the panel's own
    // edit above must leave the typed text as it was.
    camera->GetPropertySetters().SetDeviceName(L"Side");
    EXPECT_EQ(panel->GetControlText(Panel::kName), L"Side");
}

TEST_F(PropertiesPanelTest, TheNetworkCheckMarksTheLabelsOfEachReason) {
    Device();
    Open();
    for (int id : {Panel::kIpLabel, Panel::kMaskLabel, Panel::kGatewayLabel, Panel::kMtuLabel})
        EXPECT_FALSE(Red(id)) << id;
    const struct {
        QString ip, mask, gateway;
        bool ipRed, maskRed, gatewayRed;
    } cases[] = {
        {"10.0.0.255", "255.255.255.0", "10.0.0.1", true, true, false},
        {"10.0.0.5", "255.0.255.0", "10.0.0.1", false, true, false},
        {"10.0.0.5", "255.255.255.0", "10.1.0.1", true, true, true},
        {"10.0.0.1", "255.255.255.0", "10.0.0.1", true, false, true},
        {"10.0.0.300", "255.255.255.0", "10.0.0.1", true, false, false},
        {"10.0.0.5", "255.255.255.0", "10.0.0.1", false, false, false},
    };
    // The same panel runs through all the cases, so each also shows that marks from the one before
    // are removed, and the last one that a valid set clears them all.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ip.toStdString() + " " + c.mask.toStdString() + " " +
                     c.gateway.toStdString());
        SetIp(Panel::kIp, c.ip);
        SetIp(Panel::kMask, c.mask);
        SetIp(Panel::kGateway, c.gateway);
        EXPECT_EQ(Red(Panel::kIpLabel), c.ipRed);
        EXPECT_EQ(Red(Panel::kMaskLabel), c.maskRed);
        EXPECT_EQ(Red(Panel::kGatewayLabel), c.gatewayRed);
        EXPECT_EQ(Tip(Panel::kIp), Tip(Panel::kIpLabel));
    }
    // Starts from the valid set the loop ended with, so changing the address alone is enough to
    // bring up each message.
    SetIp(Panel::kIp, "10.0.0.255");
    EXPECT_EQ(Tip(Panel::kIp), NLX_AddressValidationText(NLX_IPV4_SUBNET_BROADCAST));
    SetIp(Panel::kIp, "10.0.0.1");
    EXPECT_EQ(Tip(Panel::kGateway),
              L"The IP Address is assigned to the address used by the Gateway.  Change either the "
              L"IP Address or the Gateway.");
    SetIp(Panel::kIp, "10.0.0.300");
    EXPECT_EQ(Tip(Panel::kIpLabel), L"The Local IP Address is invalid.");
    // An unreadable address can't be compared with the others, so the mask and the gateway get no
    // message.
    EXPECT_EQ(Tip(Panel::kMask), L"");
    EXPECT_EQ(Tip(Panel::kGateway), L"");
}

TEST_F(PropertiesPanelTest, TheMtuRangeAndDhcp) {
    nlx_test::ShellCamera* camera = Device();
    Open();
    // The accepted range is 262 to 1500, both ends included; text that is not a number counts as
    // outside it.
    for (const auto& [text, red] : std::vector<std::pair<QString, bool>>{
             {"abc", true}, {"261", true}, {"262", false}, {"1500", false}, {"1501", true}}) {
        SCOPED_TRACE(text.toStdString());
        panel->Control<QLineEdit>(Panel::kMtu)->setText(text);
        EXPECT_EQ(Red(Panel::kMtuLabel), red);
    }
    // The last value tried is stored although its label is red: the range check marks a value but
    // does not hold it back.
    EXPECT_EQ(camera->GetDeviceProperties()->GetEthernetMtu(), 1501u);
    SetIp(Panel::kIp, "10.0.0.255");
    ASSERT_TRUE(Red(Panel::kIpLabel));
    // With DHCP on, the address, mask and gateway are no longer checked, so the marks from the
    // broadcast address go away as the fields are disabled.
    ASSERT_TRUE(nlx_test::ClickControl(*panel, Panel::kDhcp));
    EXPECT_EQ(camera->GetDeviceProperties()->GetIpConfigMode(), 1);
    for (int id : {Panel::kIp, Panel::kMask, Panel::kGateway, Panel::kIpLabel})
        EXPECT_FALSE(panel->IsControlEnabled(id)) << id;
    for (int id : {Panel::kIpLabel, Panel::kMaskLabel, Panel::kGatewayLabel})
        EXPECT_FALSE(Red(id)) << id;
    // A change from another view goes by DHCP too.
    camera->GetPropertySetters().SetIpAddress(L"0.0.0.0");
    EXPECT_FALSE(Red(Panel::kIpLabel));
}

TEST_F(PropertiesPanelTest, ZonesOfTheDeviceAndOfTheSystem) {
    nlx_test::ShellCamera* camera = Device();
    NLX_DeviceProperties& properties = *camera->GetDeviceProperties();
    ASSERT_EQ(properties.ResetTimeZones(), NLX_STATUS_OK);
    NLX_DevicePropertiesTimeZones& group = *properties.GetTimeZones();
    NLX_TimeZoneTable table;
    // This rule has summer time from the second Sunday in March to the first Sunday in November;
    // MST7 below has none. The box for automatic summer time follows that difference.
    table.Append(Zone(L"EST5EDT,M3.2.0,M11.1.0", L"(UTC-05:00) Eastern"));
    group.SetTable(table);
    NLX_TimeZone custom;
    custom.SetInfo(Zone(L"MST7", L"Mars Time"));
    group.SetSelectedZone(custom);
    Open();
    NLX_ComboBoxEnum& list = *panel->Control<NLX_ComboBoxEnum>(Panel::kZone);
    // One entry comes from the table and one from the selected zone, which is not in the table and
    // is therefore added with the [Custom] mark.
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetItemText(list.GetCurSel()), L"Mars Time [Custom]");
    EXPECT_FALSE(panel->IsControlEnabled(Panel::kAutoDst));
    sink.events.clear();
    nlx_test::SelectItem(*panel, Panel::kZone, 0);
    EXPECT_EQ(Properties(), 1u);
    EXPECT_TRUE(panel->IsControlEnabled(Panel::kAutoDst));
    EXPECT_EQ(group.GetSelectedZone().Info().displayName, L"(UTC-05:00) Eastern");
    sink.events.clear();
    nlx_test::SelectItem(*panel, Panel::kZone, 1);
    // Going back to the custom entry sends no edit, unlike the choice of a zone from the table.
    EXPECT_EQ(Properties(), 0u);

    // Without a table the system's list is stored, unmodified.
    ASSERT_EQ(properties.ResetTimeZones(), NLX_STATUS_OK);
    // The group is fetched again after the reset instead of using the earlier reference. Its flag
    // is cleared so that the check below shows whether filling in the system's zones counts as a
    // change by the user.
    properties.GetTimeZones()->SetModified(false);
    panel->Refresh(camera);
    EXPECT_GT(properties.GetTimeZones()->GetTable().Size(), 100u);
    EXPECT_FALSE(properties.GetTimeZones()->IsModified(false));
    // The list may be longer than the table because a selected zone from outside it gets an extra
    // entry.
    EXPECT_GE(static_cast<size_t>(list.GetCount()), properties.GetTimeZones()->GetTable().Size());
}

TEST_F(PropertiesPanelTest, ThePickerShowsTheTimeOnTheFixedDate) {
    nlx_test::ShellCamera* camera = Device();
    Open();
    // The picker edits only a time of day, so its date stays at 1 January 2000, and 3:00 stands in
    // until the device has a time.
    auto* picker = panel->Control<QDateTimeEdit>(Panel::kPtzTime);
    // No time of day yet.
    EXPECT_EQ(picker->dateTime(), QDateTime(QDate(2000, 1, 1), QTime(3, 0, 0)));
    EXPECT_FALSE(panel->IsControlEnabled(Panel::kPtzTime));
    NLX_Timestamp time;
    // Only 4:30 should reach the picker; the date given here is dropped.
    time.SetDateTime(2024, 6, 1, 4, 30, 0);
    camera->GetPropertySetters().SetPeriodicPtzInitEnabled(true);
    camera->GetPropertySetters().SetPeriodicPtzInitStartTime(time);
    EXPECT_EQ(picker->dateTime(), QDateTime(QDate(2000, 1, 1), QTime(4, 30, 0)));
    EXPECT_TRUE(Ticked(Panel::kPtzInit));
    EXPECT_TRUE(panel->IsControlEnabled(Panel::kPtzTime));
}

TEST_F(PropertiesPanelTest, TheCloseQueryRemembersTheNetworkOfAFeature10Device) {
    Device();
    Open();
    // Typed into the panel and not preset, so the saved 1400 shows that the query stores the
    // current values and not those loaded at opening.
    panel->Control<QLineEdit>(Panel::kMtu)->setText("1400");
    EXPECT_TRUE(model->FireApplicationEvent(true));
    // A second settings object reads the profile afresh; looking at `settings` would not show
    // whether anything was written.
    NLX_SettingsQuendrel stored(&profile);
    ASSERT_EQ(stored.Load(), NLX_STATUS_OK);
    EXPECT_EQ(stored.lastIPUseDHCP.value, 0);
    EXPECT_EQ(stored.lastIPAddress.value, L"10.0.0.5");
    EXPECT_EQ(stored.lastIPNetMask.value, L"255.255.255.0");
    EXPECT_EQ(stored.lastIPGateway.value, L"10.0.0.1");
    EXPECT_EQ(stored.lastEthernetMTU.value, 1400);
}

TEST_F(PropertiesPanelTest, WithoutFeature10TheCloseQueryWritesNothing) {
    Device({12});
    Open();
    // Changed only in memory: if the query saved the settings, this address or the device's would
    // turn up in the profile.
    settings.lastIPAddress.value = L"1.2.3.4";
    EXPECT_TRUE(model->FireApplicationEvent(true));
    NLX_SettingsQuendrel stored(&profile);
    stored.Load();
    EXPECT_EQ(stored.lastIPAddress.value, L"");
}

TEST_F(PropertiesPanelTest, LoadPreviousSettings) {
    nlx_test::ShellCamera* camera = Device();
    Open();
    settings.lastIPUseDHCP.value = 0;
    settings.lastIPAddress.value = L"192.168.1.20";
    settings.lastIPNetMask.value = L"255.255.0.0";
    settings.lastIPGateway.value = L"192.168.1.1";
    settings.lastEthernetMTU.value = 1400;
    panel->LoadNetworkSettings();
    EXPECT_EQ(NLX_IpAddressText(*panel->Control<ui::IpAddress>(Panel::kIp)), L"192.168.1.0");
    EXPECT_EQ(NLX_IpAddressText(*panel->Control<ui::IpAddress>(Panel::kMask)), L"255.255.0.0");
    EXPECT_EQ(camera->GetDeviceProperties()->GetGateway().GetPortName(), L"192.168.1.1");
    EXPECT_EQ(camera->GetDeviceProperties()->GetEthernetMtu(), 1400u);
    // The focus goes to the field that was set to 0, the one the user still has to fill in.
    EXPECT_EQ(QApplication::focusWidget(), panel->Control<ui::IpAddress>(Panel::kIp)->Field(3));

    settings.lastIPUseDHCP.value = 1;
    panel->LoadNetworkSettings();
    EXPECT_EQ(camera->GetDeviceProperties()->GetIpConfigMode(), 1);
    EXPECT_FALSE(panel->IsControlEnabled(Panel::kIp));
    // With DHCP restored the address fields are disabled and can't take the focus, so it goes to
    // the DHCP box.
    EXPECT_EQ(panel->FocusedControl(), Panel::kDhcp);
}

TEST_F(PropertiesPanelTest, TasksOpensTheTasksDialogAndCancelStoresNothing) {
    nlx_test::ShellCamera* camera = Device();
    // The device's configuration always carries a behaviour group.
    ASSERT_NE(camera->GetDeviceProperties()->GetBehavior(), nullptr);
    Open();
    bool shown = false;
    // The click doesn't return until the dialog closes, so the handler in the list has to inspect
    // the window and press Cancel while it is open.
    nlx_test::RunModal([&] { nlx_test::ClickControl(*panel, Panel::kTasks); },
                       {[&](QWidget& window) {
                           // The cast gives null for any other window, so `shown` also proves the
                           // type of the dialog.
                           shown = dynamic_cast<NLX_ConfigureTasksDialog*>(&window) != nullptr;
                           auto& modal = static_cast<ui::Window&>(window);
                           nlx_test::ClickControl(modal, NLX_IDCANCEL);
                       }});
    EXPECT_TRUE(shown);
    NLX_DevicePropertiesBehavior* group = camera->GetDeviceProperties()->GetBehavior();
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->GetTasks().empty());
}

TEST_F(PropertiesPanelTest, TheCloseQueryMovesTheFocusOutOfTheAddressControls) {
    Device();
    Open();
    panel->Control<ui::IpAddress>(Panel::kGateway)->SetFieldFocus(2);
    // The focus must have left the name field first, or the final check would pass without the
    // panel having moved it.
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return panel->FocusedControl() != Panel::kName; }));
    // A vetoed query means the application stays open, so the user's focus must not be disturbed.
    // Only the accepted query further down moves it to the name field.
    sink.veto = true;
    EXPECT_FALSE(model->FireApplicationEvent(true));
    EXPECT_NE(panel->FocusedControl(), Panel::kName);
    sink.veto = false;
    EXPECT_TRUE(model->FireApplicationEvent(true));
    EXPECT_EQ(panel->FocusedControl(), Panel::kName);
}

TEST_F(PropertiesPanelTest, TheButtonsOpenTheirDialogs) {
    // Both features are needed here, or the serial button would be disabled and its click would
    // open nothing.
    Device({10, 12});
    Open();
    const struct {
        int button;
        std::wstring title;
    } cases[] = {
        {Panel::kEthernet, L"Configure Ethernet Protocols"},
        {Panel::kSerial, L"Configure Serial Protocols"},
        {Panel::kAccess, L"Access Control"},
        {Panel::kAdvanced, L"Advanced Network Settings"},
    };
    for (const auto& c : cases) {
        std::wstring title;
        nlx_test::RunModal(
            [&] { nlx_test::ClickControl(*panel, c.button); }, {[&](QWidget& window) {
                // The title is copied while the dialog is still open, and compared after it has
                // closed.
                title = window.windowTitle().toStdWString();
                nlx_test::ClickControl(static_cast<ui::Window&>(window), NLX_IDCANCEL);
            }});
        EXPECT_EQ(title, c.title) << c.button;
    }
}

TEST_F(PropertiesPanelTest, LosingTheDeviceRemembersItsNetworkForTheNext) {
    Device();
    Open();
    // Taking the current device away is enough to remember its network in `settings`; no close
    // query is sent.
    ASSERT_EQ(model->SetCurrentDevice(nullptr), NLX_STATUS_OK);
    EXPECT_EQ(settings.lastIPAddress.value, L"10.0.0.5");
    EXPECT_FALSE(panel->IsControlEnabled(Panel::kName));
    // OpenCamera is used directly, so this device doesn't get the addresses that Device would
    // preset, and the values checked at the end come from the remembered ones.
    nlx_test::ShellCamera* next = OpenCamera({10});
    EXPECT_TRUE(panel->IsControlEnabled(Panel::kName));
    // DHCP is switched on first so that restoring the remembered "off" is a visible change from 1
    // to 0.
    ASSERT_TRUE(nlx_test::ClickControl(*panel, Panel::kDhcp));
    ASSERT_EQ(next->GetDeviceProperties()->GetIpConfigMode(), 1);
    panel->LoadNetworkSettings();
    // The remembered DHCP off goes to the device too.
    EXPECT_EQ(next->GetDeviceProperties()->GetIpConfigMode(), 0);
    EXPECT_TRUE(panel->IsControlEnabled(Panel::kIp));
    EXPECT_EQ(next->GetDeviceProperties()->GetNetmask().GetPortName(), L"255.255.255.0");
    EXPECT_EQ(next->GetDeviceProperties()->GetGateway().GetPortName(), L"10.0.0.1");
    EXPECT_EQ(next->GetDeviceProperties()->GetAddress().GetPortName(), L"10.0.0.0");
}

}  // namespace
