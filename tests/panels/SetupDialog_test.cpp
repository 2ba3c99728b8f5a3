/*
 * Tests the setup panel's lists, fields and tool bars against a simulation camera. The path under
 * test runs from a control or tool-bar command to a pending value in the camera's setting, preset,
 * zone or ID line records, and back from changed records to the controls when an event is fired.
 * The fixture holds the camera's setting semaphore, so requested writes stay pending where the
 * tests can read them. Tool-bar commands are asked for their state with an update object and run
 * without one. A test may create several panels on one model, and the fixture removes them before
 * the camera is let go.
 */
#include "quendrel/panels/SetupDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <memory>

#include "camera/CameraCallback.h"
#include "core/WorkerThread.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/QtString.h"
#include "quendrel/panels/RegisterQuendrelPanels.h"
#include "quendrel/uiframework/ModelViewComboBox.h"
#include "uiframework/PanelTest.h"

namespace {

using S = NLX_SetupDialog;

// Keeps the made panels in a list, since one test needs two views of the same model.
class SetupDialogTest : public nlx_test::PanelTest {
  protected:
    // Unlike a fixture that allows errors throughout, this one leaves them unexpected. Tests that
    // provoke one call log.ExpectErrors themselves.
    SetupDialogTest() { NLX_RegisterQuendrelPanels(); }
    ~SetupDialogTest() override {
        // The panels go before the semaphore is released, so none of them is attached when the
        // held walk runs on.
        for (S* made : panels) {
            Forget(made);
            made->AttachModel(nullptr, nullptr);
            delete made;
        }
        if (camera != nullptr && walkHeld)
            camera->GetSettingSemaphore().Release(1);
        if (camera != nullptr)
            nlx_test::PumpUntil([&] {
                return camera->GetSettingSemaphore().GetCount() == 1 &&
                       camera->GetChildCount() == 0 &&
                       NLX_WorkerThread::Instance()->GetQueuedCount() == 0;
            });
    }
    // The device's walk stays held, so that every write stays pending where
    // the test reads it.
    void Open(std::initializer_list<int32_t> features, int32_t presets = 3) {
        // The preset count defaults to 3, which the texts and limits in several tests rely on.
        // Records are filled before the model gets the camera, and the raw pointer stays valid
        // because the model takes over the same object.
        auto made = std::make_unique<nlx_test::ShellCamera>();
        camera = made.get();
        for (int32_t feature : features) camera->SetFeature(feature, true);
        camera->SetAllReadStates(0);
        camera->GetPresets().count = presets;
        // Taken before the camera joins the model, without blocking. The destructor releases it
        // just if this succeeded.
        walkHeld = camera->GetSettingSemaphore().Wait(0) == NLX_STATUS_OK;
        EXPECT_EQ(model->AddDevice(std::move(made)), NLX_STATUS_OK);
        EXPECT_EQ(model->SetCurrentDevice(camera), NLX_STATUS_OK);
    }
    S* Make() {
        S* made = MakePanel<S>();
        // Widens the panel and keeps its height.
        made->resize(400, made->height());
        panels.push_back(made);
        // The host window is activated because the focus and keyboard checks need an active
        // window.
        QApplication::setActiveWindow(&host);
        return made;
    }
    // Tells the panels that something on the camera has changed. The record has to be altered
    // first, as they read it while handling the event.
    void Fire(int32_t code) {
        NLX_ModelCameraSettingEvent event(model.get(), camera, code);
        model->GetDeviceEventSource().Fire(event, nullptr);
    }
    // Takes the panel as an argument, since the shared-choice test compares two; Combo below works
    // on the member panel, which must be set by then.
    NLX_ModelViewComboBoxEx& ComboEx(S* on, int id) {
        return *on->Control<NLX_ModelViewComboBoxEx>(id);
    }
    NLX_ComboBoxEnum& Combo(int id) { return *panel->Control<NLX_ComboBoxEnum>(id); }
    std::vector<std::wstring> Texts(const ui::ComboBox& list) {
        std::vector<std::wstring> texts;
        for (int i = 0; i < list.GetCount(); ++i) texts.push_back(list.GetItemText(i));
        return texts;
    }
    // The update pass of a tool-bar command: enabled and checked.
    std::pair<bool, int> Update(int command) {
        // Passing an update object asks for the command's state without running it. A handler that
        // sets neither field leaves the optionals empty, so the result then reads as disabled and
        // unchecked.
        ui::CommandUpdate update(command);
        panel->Commands().OnCmdMsg(command, &update);
        return {update.enabled.value_or(false), update.check.value_or(0)};
    }
    // Without an update object the command is carried out. The check fails if nobody handles it.
    void Run(int command) { EXPECT_TRUE(panel->Commands().OnCmdMsg(command, nullptr)); }
    void Choose(int id, int32_t value) {
        NLX_ComboBoxEnum& list = Combo(id);
        // Looks the item up by its value, as its place in the list can shift while a placeholder
        // is shown.
        const int index = list.FindItemData(value);
        // A failed assertion returns from this helper and not from the calling test, which then
        // goes on with the old choice.
        ASSERT_GE(index, 0) << value;
        nlx_test::SelectItem(*panel, id, index);
        // A placeholder the choice removes moves the item up.
        EXPECT_EQ(list.GetSelectedValue(), value);
        // Activated again after the selection, so that focus checks following in the test do not
        // depend on what the list did to the active window.
        QApplication::setActiveWindow(&host);
    }
    NLX_CameraSettingRecord& Setting(NLX_eCameraSetting id) { return camera->GetSetting(id); }

    nlx_test::ShellCamera* camera = nullptr;
    bool walkHeld = false;
    S* panel = nullptr;
    std::vector<S*> panels;
};

// Checks each feature alone against all the groups, so a control tied to the wrong feature shows
// up as well as one that is not enabled.
TEST_F(SetupDialogTest, EachGroupFollowsItsFeature) {
    struct Group {
        int32_t feature;
        std::vector<int> ids;
    };
    const Group groups[] = {
        {13, {S::kPresetsLabel, S::kPresets, S::kPresetLabel}},
        {34, {S::kZonesLabel, S::kZones, S::kZoneLabel}},
        {36,
         {S::kPositionDisplayLabel, S::kPositionDisplay, S::kDirectionDisplayLabel,
          S::kDirectionDisplay}},
        {39,
         {S::kPresetTitleLabel, S::kPresetTitleDisplay, S::kZoneTitleLabel, S::kZoneTitleDisplay}},
        {35, {S::kIdLinesLabel, S::kIdLines}},
        {52, {S::kMaintenanceMode}},
        {61, {S::kOverlayLabel}},
        {73,
         {S::kIdleLabel, S::kIdleAction, S::kIdleActionLabel, S::kIdleIndex, S::kIdleIndexLabel,
          S::kIdleTimeout, S::kIdleTimeoutLabel, S::kSaveIdle}},
    };
    panel = Make();
    for (const Group& group : groups)
        for (int id : group.ids) EXPECT_FALSE(panel->IsControlEnabled(id)) << id;
    // Opened without features. The rounds below switch them on the live camera.
    Open({});
    for (const Group& only : groups) {
        // Flags stay set from one round to the next, so all of them are cleared before the round's
        // own is set, and the event comes last.
        for (const Group& group : groups) camera->SetFeature(group.feature, false);
        camera->SetFeature(only.feature, true);
        Fire(NLX_CAMERA_CODE_FEATURES);
        for (const Group& group : groups) {
            // The title displays come with the label displays.
            const bool on =
                group.feature == only.feature || (only.feature == 39 && group.feature == 36);
            for (int id : group.ids)
                EXPECT_EQ(panel->IsControlEnabled(id), on) << only.feature << " " << id;
        }
    }
}

TEST_F(SetupDialogTest, TheToolBarsGoBelowTheirControlsAndPushTheNextGroupsDown) {
    // Built from the same template but without tool bars, this dialog supplies the positions the
    // controls would have if nothing pushed them down.
    ui::Dialog plain(NLX_SetupDialogTemplate());
    ASSERT_TRUE(plain.CreatePanel(&host));
    panel = Make();
    NLX_ModelViewDialogToolBar* first = panel->GetToolBar(0);
    ASSERT_NE(first, nullptr);
    const int h = first->height();
    // QRect::bottom is the last row inside the rectangle, so 1 is added to reach the first row
    // below. The bar starts 4 pixels further down.
    EXPECT_EQ(first->geometry().top(), panel->ControlRect(S::kPresetLabel).bottom() + 1 + 4);
    EXPECT_EQ(first->geometry().left(), panel->ControlRect(S::kPresets).left());
    EXPECT_EQ(panel->ControlRect(S::kPresetTitleLabel).top(),
              plain.ControlRect(S::kPresetTitleLabel).top() + h + 4);
    // Each bar below pushes the rest once more.
    EXPECT_EQ(panel->ControlRect(S::kIdleLabel).top(),
              plain.ControlRect(S::kIdleLabel).top() + S::kBarCount * (h + 4));
    // Indexed by bar in the loop below, so it needs an entry for each of the kBarCount bars.
    const int buttons[] = {4, 7, 5, 5, 5};
    for (int i = 0; i < S::kBarCount; ++i) {
        ASSERT_NE(panel->GetToolBar(i), nullptr) << i;
        EXPECT_EQ(panel->GetToolBar(i)->GetButtonCount(), buttons[i]) << i;
    }
    int width = 0;
    int height = 0;
    panel->GetMinimumSize(width, height);
    // The bars add their height to the design height plus a fixed 24. The maximum below is the
    // same, so the panel cannot be resized in height.
    EXPECT_EQ(height, panel->GetDesignSize().height() + S::kBarCount * h + 24);
    int maxWidth = 0;
    int maxHeight = 0;
    panel->GetMaximumSize(maxWidth, maxHeight);
    EXPECT_EQ(maxHeight, height);
}

TEST_F(SetupDialogTest, UnnamedPresetsAreNumberedAndTheChoiceIsShared) {
    Open({13});
    panel = Make();
    // A second view on the same model. It is not touched directly, so what it shows later must
    // have come through the shared choice.
    S* other = Make();
    nlx_test::RecordingSink sink;
    model->GetSettingEventSource().AddSink(&sink);
    EXPECT_EQ(Texts(ComboEx(panel, S::kPresets)),
              (std::vector<std::wstring>{L"Preset 1", L"Preset 2", L"Preset 3"}));
    EXPECT_EQ(panel->GetControlText(S::kPresetLabel), L"Preset 1");
    // Indexes count from 0 and the made-up names from 1, so index 1 is "Preset 2".
    EXPECT_TRUE(nlx_test::SelectItem(*panel, S::kPresets, 1));
    int32_t selected = -1;
    EXPECT_EQ(controller.GetSelectedPreset(camera, selected), NLX_STATUS_OK);
    EXPECT_EQ(selected, 1);
    // Exactly one event: showing the choice in the second view must not send another.
    EXPECT_EQ(sink.Settings(), std::vector<int32_t>{NLX_MODEL_SETTING_PRESET});
    EXPECT_EQ(panel->GetControlText(S::kPresetLabel), L"Preset 2");
    // The other view follows the shared choice.
    EXPECT_EQ(ComboEx(other, S::kPresets).GetCurSel(), 1);
    EXPECT_EQ(other->GetControlText(S::kPresetLabel), L"Preset 2");
    // The sink is local to this test, so it has to leave the source before it goes out of scope.
    model->GetSettingEventSource().RemoveSink(&sink);
}

// With a count of 0 the list stays empty, the label falls back to its general caption and the
// go-to command is disabled.
TEST_F(SetupDialogTest, WithoutPresetsNothingIsOffered) {
    Open({13}, 0);
    panel = Make();
    EXPECT_EQ(ComboEx(panel, S::kPresets).GetCount(), 0);
    EXPECT_EQ(panel->GetControlText(S::kPresetLabel), L"Preset Control");
    EXPECT_FALSE(Update(S::kGoToPreset).first);
}

TEST_F(SetupDialogTest, SectorsAndPrivacyZonesAreNumberedWithinTheirRanges) {
    Open({34});
    NLX_CameraZoneTable& zones = camera->GetZones();
    // Both ends count: sectors 0 to 3 give four entries, and privacy zones 8 to 15 give eight,
    // numbered from 1 within their own kind.
    zones.firstSector = 0;
    zones.lastSector = 3;
    zones.firstPrivacyZone = 8;
    zones.lastPrivacyZone = 15;
    panel = Make();
    NLX_ModelViewComboBoxEx& list = ComboEx(panel, S::kZones);
    EXPECT_EQ(Texts(list),
              (std::vector<std::wstring>{L"Sector 1", L"Sector 2", L"Sector 3", L"Sector 4",
                                         L"Privacy Zone 1", L"Privacy Zone 2", L"Privacy Zone 3",
                                         L"Privacy Zone 4", L"Privacy Zone 5", L"Privacy Zone 6",
                                         L"Privacy Zone 7", L"Privacy Zone 8"}));
    // The item data carries the kind in the upper 16 bits and the zone number in the lower ones.
    // Index 6 is past the four sectors, the third privacy zone, number 8 + 2 = 10, hence 0x2000A.
    EXPECT_EQ(list.GetItemData(6), 0x2000A);
    EXPECT_EQ(list.GetItemData(1), 0x10001);
    EXPECT_EQ(panel->GetControlText(S::kZoneLabel), L"Sector 1");
    EXPECT_TRUE(nlx_test::SelectItem(*panel, S::kZones, 6));
    EXPECT_EQ(panel->GetControlText(S::kZoneLabel), L"Privacy Zone 3");
    // A range of (0, 0) holds no zones.
    zones.lastSector = 0;
    Fire(NLX_CAMERA_CODE_ZONE_NAMES);
    // Sector 0 alone would also be written as (0, 0), but it counts as an empty range, so just the
    // eight privacy zones are left.
    EXPECT_EQ(list.GetCount(), 8);
    EXPECT_EQ(list.GetItemText(0), L"Privacy Zone 1");
}

TEST_F(SetupDialogTest, StorePresetNameWritesWhatWasTyped) {
    Open({13});
    panel = Make();
    ASSERT_TRUE(nlx_test::SelectItem(*panel, S::kPresets, 1));
    QLineEdit* edit = ComboEx(panel, S::kPresets).lineEdit();
    // Selected first so that the typing replaces the shown "Preset 2" instead of adding to it.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("Gate"));
    Run(S::kStorePresetName);
    {
        // The name is a string shared with other threads, so it is read under the camera's lock.
        // The block ends the lock before the panel is used again.
        NLX_LockObject hold(camera->GetLock());
        EXPECT_EQ(camera->GetPresets().entries[1].pendingName, L"Gate");
    }
    // The panel's own list of names takes the typed text at once, while the camera holds it as
    // pending.
    EXPECT_EQ(panel->GetPresetNames()[1], L"Gate");
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(SetupDialogTest, ARefusedPresetNameIsShownWithItsStatus) {
    Open({13});
    panel = Make();
    ASSERT_TRUE(nlx_test::SelectItem(*panel, S::kPresets, 2));
    // The device has fewer presets by now than the list shows.
    camera->GetPresets().count = 1;
    log.ExpectErrors();
    // Index 2 is still selected while the camera now reports one preset, so storing is refused.
    Run(S::kStorePresetName);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    const std::wstring& text = boxes.Shown()[0].text;
    // rfind with position 0 matches at the start of the text alone, so this is a prefix test.
    EXPECT_EQ(text.rfind(L"An error occurred while storing the preset name to the device:\n\n", 0),
              0u)
        << nlx_test::Narrow(text);
    // The prefix is 64 characters long, so a size above 66 shows that at least three characters
    // follow it.
    EXPECT_GT(text.size(), 66u);
}

TEST_F(SetupDialogTest, ZoneCommandsFollowTheSelectedZone) {
    Open({34});
    NLX_CameraZoneTable& zones = camera->GetZones();
    zones.firstSector = 0;
    zones.lastSector = 3;
    zones.firstPrivacyZone = 8;
    zones.lastPrivacyZone = 15;
    // Sector 0 is the entry selected at first, so this is the state the toggle command shows
    // below.
    zones.entries[0].sectorEnable = 0;
    panel = Make();
    EXPECT_EQ(Update(S::kToggleZoneEnabled), std::make_pair(true, 0));
    Run(S::kToggleZoneEnabled);
    // Toggling sets the known state along with the request, so the button shows pressed without an
    // answer from the device.
    EXPECT_EQ(zones.entries[0].sectorEnable.load(), 1);
    EXPECT_EQ(zones.entries[0].sectorEnableRequest.load(), 1);
    EXPECT_EQ(Update(S::kToggleZoneEnabled), std::make_pair(true, 1));
    EXPECT_TRUE(Update(S::kStoreZoneName).first);
    // A privacy zone's name needs feature 76.
    ASSERT_TRUE(nlx_test::SelectItem(*panel, S::kZones, 4));
    // Index 4 follows the four sectors and is therefore the first privacy zone. The feature is
    // asked at each update, so setting it below takes effect without an event.
    EXPECT_FALSE(Update(S::kStoreZoneName).first);
    camera->SetFeature(76, true);
    EXPECT_TRUE(Update(S::kStoreZoneName).first);
    // Deleting all sectors does not depend on the selection: it stays enabled although a privacy
    // zone is chosen.
    EXPECT_TRUE(Update(S::kDeleteAllSectors).first);
}

// First the refused combinations, then two accepted ones. All three fields are checked before the
// first write, so a refusal cannot leave half of the settings changed.
TEST_F(SetupDialogTest, IdleSettingsAreCheckedBeforeAnythingIsWritten) {
    struct Case {
        int32_t action;
        const wchar_t* index;
        const wchar_t* timeout;
        const wchar_t* warning;  // null: written
        int focus;
    };
    // The upper limits come from the camera: 3 presets from Open's default and 4 tours from
    // SetTours. Both values just outside are tried for presets. The last row has an empty index
    // that is no obstacle for action 0, so the complaint is about the time.
    const Case cases[] = {
        {1, L"0", L"5",
         L"The selected idle timeout preset index is not valid.  Valid values are 1 through 3.",
         S::kIdleIndex},
        {1, L"4", L"5",
         L"The selected idle timeout preset index is not valid.  Valid values are 1 through 3.",
         S::kIdleIndex},
        {2, L"5", L"5",
         L"The selected idle timeout tour index is not valid.  Valid values are 1 through 4.",
         S::kIdleIndex},
        {2, L"2", L"0", L"The selected idle timeout value must be at least 1 minute.",
         S::kIdleTimeout},
        {0, L"", L"", L"The selected idle timeout value must be at least 1 minute.",
         S::kIdleTimeout},
    };
    Open({73});
    camera->SetTours(4, 8);
    panel = Make();
    for (const Case& c : cases) {
        Choose(S::kIdleAction, c.action);
        panel->SetControlText(S::kIdleIndex, c.index);
        panel->SetControlText(S::kIdleTimeout, c.timeout);
        // Boxes pile up over the rows, so the count is compared with the one before the click.
        const size_t before = boxes.Shown().size();
        ASSERT_TRUE(nlx_test::ClickControl(*panel, S::kSaveIdle));
        ASSERT_EQ(boxes.Shown().size(), before + 1) << nlx_test::Narrow(c.warning);
        EXPECT_EQ(boxes.Shown().back().text, c.warning);
        // The focus goes to the field that has to be corrected.
        EXPECT_EQ(panel->FocusedControl(), c.focus) << nlx_test::Narrow(c.warning);
    }
    // Still 0 after five refusals, so not even the action, which was valid in each row, was
    // written.
    for (NLX_eCameraSetting id : {NLX_CS_IdleAction, NLX_CS_IdleIndex, NLX_CS_IdleTimeout})
        EXPECT_EQ(Setting(id).writeState.load(), 0) << id;

    Choose(S::kIdleAction, 2);
    panel->SetControlText(S::kIdleIndex, L"2");
    panel->SetControlText(S::kIdleTimeout, L"10");
    ASSERT_TRUE(nlx_test::ClickControl(*panel, S::kSaveIdle));
    EXPECT_EQ(Setting(NLX_CS_IdleAction).pending.load(), 2);
    // The field counts from 1 and the device from 0, so a typed 2 is written as 1.
    EXPECT_EQ(Setting(NLX_CS_IdleIndex).pending.load(), 1);
    EXPECT_EQ(Setting(NLX_CS_IdleTimeout).pending.load(), 10);
    // No action needs no index: an empty field reads 0.
    Choose(S::kIdleAction, 0);
    panel->SetControlText(S::kIdleIndex, L"");
    panel->SetControlText(S::kIdleTimeout, L"5");
    ASSERT_TRUE(nlx_test::ClickControl(*panel, S::kSaveIdle));
    EXPECT_EQ(Setting(NLX_CS_IdleAction).pending.load(), 0);
    // The same subtraction applied to the empty field: 0 - 1 = -1, accepted because action 0 uses
    // no index.
    EXPECT_EQ(Setting(NLX_CS_IdleIndex).pending.load(), -1);
    EXPECT_EQ(Setting(NLX_CS_IdleTimeout).pending.load(), 5);
}

TEST_F(SetupDialogTest, EnterInTheIdleFieldsSavesThemUntilTheFocusLeaves) {
    Open({13, 73});
    panel = Make();
    Choose(S::kIdleAction, 1);
    panel->SetControlText(S::kIdleIndex, L"2");
    panel->SetControlText(S::kIdleTimeout, L"7");
    panel->FocusControl(panel->GetControl(S::kIdleTimeout));
    // While the focus is in an idle field, Save is the default button, which is how Enter reaches
    // it.
    EXPECT_EQ(panel->GetDefaultButton(), S::kSaveIdle);
    // Sent to whatever widget really has the focus, so it goes wrong if FocusControl did not work.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(Setting(NLX_CS_IdleTimeout).pending.load(), 7);
    EXPECT_EQ(Setting(NLX_CS_IdleIndex).pending.load(), 1);
    panel->FocusControl(panel->GetControl(S::kPresets));
    EXPECT_NE(panel->GetDefaultButton(), S::kSaveIdle);
}

TEST_F(SetupDialogTest, AnIdleActionStillToComeShowsUnknownUntilOneIsChosen) {
    Open({73});
    // Set before the panel is made, so the list starts out without a known action.
    Setting(NLX_CS_IdleAction).readState = NLX_STATUS_COM_READ_STATUS_NOT_READ;
    panel = Make();
    NLX_ComboBoxEnum& list = Combo(S::kIdleAction);
    // Three actions and the placeholder "Unknown". Once an action is chosen the placeholder is
    // removed, leaving three.
    ASSERT_EQ(list.GetCount(), 4);
    EXPECT_EQ(list.GetItemText(list.GetCurSel()), L"Unknown");
    Choose(S::kIdleAction, 2);
    EXPECT_EQ(Texts(list), (std::vector<std::wstring>{L"None", L"Go to preset", L"Start tour"}));
    // A read value replaces the choice.
    Setting(NLX_CS_IdleAction).readState = 0;
    Setting(NLX_CS_IdleAction).value = 1;
    // Stored from 0 and shown from 1, so 4 appears as "5".
    Setting(NLX_CS_IdleIndex).value = 4;
    Fire(NLX_CAMERA_CODE_IDLE_ACTION);
    EXPECT_EQ(list.GetSelectedValue(), 1);
    EXPECT_EQ(panel->GetControlText(S::kIdleIndex), L"5");
}

TEST_F(SetupDialogTest, LabelDisplaysShowAndWriteTheirValues) {
    Open({36, 37, 39});
    // Both values are in place before the panel is made and have to show without an event.
    Setting(NLX_CS_DirectionLabel).value = 4;
    Setting(NLX_CS_PositionLabel).value = 3;
    panel = Make();
    EXPECT_EQ(Texts(Combo(S::kPresetTitleDisplay)),
              (std::vector<std::wstring>{L"None", L"Permanent", L"Timeout"}));
    EXPECT_EQ(Combo(S::kDirectionDisplay).GetSelectedValue(), 4);
    EXPECT_EQ(Combo(S::kPositionDisplay).GetSelectedValue(), 3);
    Choose(S::kPresetTitleDisplay, 2);
    EXPECT_EQ(Setting(NLX_CS_PresetLabel).pending.load(), 2);
    // The tool bar's direction zones are none of the list's items.
    Run(S::kEightZoneDisplay);
    // The command writes 5, a value for which the list has no item.
    EXPECT_EQ(Setting(NLX_CS_DirectionLabel).pending.load(), 5);
    // The record's value is still 4, which the list could show. That nothing is selected
    // afterwards means the pending 5 is what counts.
    Fire(NLX_CAMERA_CODE_DIRECTION_LABEL);
    EXPECT_EQ(Combo(S::kDirectionDisplay).GetCurSel(), -1);
}

TEST_F(SetupDialogTest, DirectionOverlayAndMaintenanceCommandsWriteTheirValues) {
    struct Case {
        int command;
        NLX_eCameraSetting setting;
        int32_t value;
    };
    const Case cases[] = {
        {S::kSetNorth, NLX_CS_NorthCommand, 2},
        {S::kClearNorth, NLX_CS_NorthCommand, 1},
        {S::kSingleDirectionDisplay, NLX_CS_DirectionLabel, 7},
        {S::kSixteenZoneDisplay, NLX_CS_DirectionLabel, 6},
        {S::kOverlayLeft, NLX_CS_OverlayCommand, 0},
        {S::kOverlayDown, NLX_CS_OverlayCommand, 3},
        {S::kGroupWithDirection, NLX_CS_IdLinesGrouped, 1},
    };
    Open({35, 37, 52, 61, 62});
    panel = Make();
    // The single direction needs a feature of its own.
    EXPECT_FALSE(Update(S::kSingleDirectionDisplay).first);
    EXPECT_TRUE(Update(S::kSetNorth).first);
    // No event is fired: the command's state is worked out when asked for, so the new feature
    // shows in the loop at once.
    camera->SetFeature(38, true);
    Setting(NLX_CS_IdLinesGrouped).value = 0;
    // Several rows write to the same setting, each replacing the pending value, so it is compared
    // right after its command.
    for (const Case& c : cases) {
        EXPECT_TRUE(Update(c.command).first) << c.command;
        Run(c.command);
        EXPECT_EQ(Setting(c.setting).pending.load(), c.value) << c.command;
    }
    // The reticle turns on from any value but 1, and shows pressed for one
    // other than 0 and -1.
    Setting(NLX_CS_OverlayReticle).value = 0;
    // A value of 0 shows as enabled and not pressed, and running the command then asks for 1.
    EXPECT_EQ(Update(S::kToggleReticle), std::make_pair(true, 0));
    Run(S::kToggleReticle);
    EXPECT_EQ(Setting(NLX_CS_OverlayReticle).pending.load(), 1);
    ASSERT_TRUE(nlx_test::ClickControl(*panel, S::kMaintenanceMode));
    EXPECT_EQ(Setting(NLX_CS_MaintenanceMode).pending.load(), 1);
    // The box shows its new state while the write is still pending.
    EXPECT_TRUE(panel->Control<ui::CheckBox>(S::kMaintenanceMode)->GetCheck());
}

TEST_F(SetupDialogTest, RestorePresetNameTakesTheNameReadAndAsksAgain) {
    Open({13});
    {
        // Lock held just for the string; the read state below is set outside the block.
        NLX_LockObject hold(camera->GetLock());
        camera->GetPresets().entries[0].name = L"Dock";
    }
    // 0 marks the name as read. Otherwise the panel would offer the numbered name instead of
    // "Dock".
    camera->GetPresets().entries[0].nameReadState = 0;
    panel = Make();
    EXPECT_EQ(ComboEx(panel, S::kPresets).GetItemText(0), L"Dock");
    QLineEdit* edit = ComboEx(panel, S::kPresets).lineEdit();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("Typed"));
    // Typing changes the panel's copy, and the camera's name stays as it was for the restore to
    // take.
    EXPECT_EQ(panel->GetPresetNames()[0], L"Typed");
    Run(S::kRestorePresetName);
    EXPECT_EQ(panel->GetPresetNames()[0], L"Dock");
    // Restoring takes the name at hand and marks it as not read, so the device is asked for it
    // again.
    EXPECT_EQ(camera->GetPresets().entries[0].nameReadState.load(),
              NLX_STATUS_COM_READ_STATUS_NOT_READ);
    // A name still to come is not taken.
    log.ExpectErrors();
    // The first restore left the name unread, so this one has nothing to take and reports an
    // error.
    Run(S::kRestorePresetName);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text.rfind(
                  L"An error occurred while reading the preset name from the device", 0),
              0u);
}

TEST_F(SetupDialogTest, IdLineCommandsFollowTheEntry) {
    Open({35});
    NLX_CameraIdLineTable& lines = camera->GetIdLines();
    lines.count.value = 2;
    // The two lines differ in blinkCapable alone among the properties checked for blinking, so the
    // blink command has to follow the selected line.
    lines.entries[0].blinkCapable = 0;
    lines.entries[1].blinkCapable = 1;
    lines.entries[1].enabled = 1;
    panel = Make();
    EXPECT_EQ(ComboEx(panel, S::kIdLines).GetCount(), 2);
    EXPECT_FALSE(Update(S::kBlinkEnable).first);
    ASSERT_TRUE(nlx_test::SelectItem(*panel, S::kIdLines, 1));
    EXPECT_EQ(Update(S::kIdEnable), std::make_pair(true, 1));
    EXPECT_TRUE(Update(S::kBlinkEnable).first);
    Run(S::kIdEnable);
    EXPECT_EQ(Update(S::kIdEnable), std::make_pair(true, 0));
}

}  // namespace
