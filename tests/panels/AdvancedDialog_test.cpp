/*
 * Drives the advanced camera settings panel as a user would and checks what it shows and what it
 * sends. The fixture puts a BlockCamera into the model, and each test builds the panel with Make
 * and then works its controls. Messages the camera starts are made by SilentMessage, which notes
 * them in the shared SilentDevice and times out, so the tests can ask what went out while the
 * settings stay as they were prepared. That sending happens on another thread, which is why the
 * tests pump events before they look at the notes and before the fixture is torn down. Two tests
 * need neither camera nor panel.
 */
#include "quendrel/panels/AdvancedDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QTest>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "camera/CameraParameters.h"
#include "comms/Message.h"
#include "comms/MessageIds.h"
#include "core/UIServices.h"
#include "core/WorkerThread.h"
#include "platform/ui/Bars.h"
#include "platform/ui/Edits.h"
#include "quendrel/panels/RegisterQuendrelPanels.h"
#include "quendrel/uiframework/ComponentFactoryMap.h"
#include "quendrel/uiframework/ModelViewComboBox.h"
#include "support/CreatorStandIn.h"
#include "uiframework/PanelTest.h"
#include "video-pipeline/ProgramResources.h"

namespace {

using A = NLX_AdvancedDialog;

TEST(ReadStateTest, OnlyReadingsStillToComeAreUnread) {
    struct Case {
        int32_t state;
        bool read;
    };
    // 312 counts as read although it lies between unread states, so the check cannot be a plain
    // range comparison. 0 and unrelated codes such as 200 count as read too.
    for (const Case& c : {Case{310, false}, Case{311, false}, Case{313, false}, Case{312, true},
                          Case{0, true}, Case{200, true}}) {
        EXPECT_EQ(NLX_IsSettingRead(c.state), c.read) << c.state;
        // The two functions must stay exact opposites for every state.
        EXPECT_EQ(NLX_IsSettingUnread(c.state), !c.read) << c.state;
    }
    // Only positive values mean that the menu is shown; -1 does not.
    EXPECT_FALSE(NLX_IsOnScreenMenuShown(0));
    EXPECT_FALSE(NLX_IsOnScreenMenuShown(-1));
    EXPECT_TRUE(NLX_IsOnScreenMenuShown(1));
    EXPECT_TRUE(NLX_IsOnScreenMenuShown(2));
}

// A simulation camera with a block camera's parameters (model 9: its
// white-balance modes, gain ranges and digital zoom).
class BlockCamera : public nlx_test::ShellCamera {
  public:
    explicit BlockCamera(NLX_eMessageProtocol protocol = NLX_PROTOCOL_SIMULATION)
        : ShellCamera(nullptr, protocol) {
        // The parameters are replaced first and the model is set afterwards, on the new object.
        // The other way round, the model would be set on the object being replaced.
        SetCameraParameters(std::make_unique<NLX_CameraParametersSony>());
        GetCameraParameters()->model = 9;
    }
};

// A device that answers nothing: every message the camera starts times out
// at once, after its id and numbers are noted. Values stay as the test set
// them; writes and direct sends show in the notes.
struct SilentDevice {
    // Guards the notes, because messages are run by the worker thread while the test thread reads
    // and clears them.
    std::mutex lock;
    // Message ids with their integer arguments, in the order in which they were run.
    std::vector<std::pair<int32_t, std::vector<int32_t>>> sent;

    // One instance for the whole program, so notes outlast a test; the fixture's constructor
    // clears them.
    static SilentDevice& Instance() {
        static SilentDevice device;
        return device;
    }
    void Clear() {
        std::lock_guard<std::mutex> hold(lock);
        sent.clear();
    }
    // The numbers of the first message of the id; none when it was not sent.
    std::optional<std::vector<int32_t>> ArgsOf(int32_t id) {
        // The lock is held during the search and the result is a copy, so it stays valid when
        // further messages are noted.
        std::lock_guard<std::mutex> hold(lock);
        for (const auto& [sentId, args] : sent)
            if (sentId == id)
                return args;
        // Differs from an empty list, which stands for a message that was sent without integer
        // arguments.
        return std::nullopt;
    }
};

class SilentMessage : public NLX_Message {
  public:
    NLX_Status Run() override {
        std::vector<int32_t> numbers;
        // Arguments that cannot be fetched or are not integers are left out, so a position in the
        // notes equals the argument's index only when all of them are integers.
        for (size_t i = 0; i < GetRequestArgCount(); ++i) {
            NLX_Variant arg;
            int32_t number = 0;
            if (GetRequestArg(i, arg) == NLX_STATUS_OK && arg.GetInteger(number) == NLX_STATUS_OK)
                numbers.push_back(number);
        }
        {
            // The inner block releases the lock before the parent is notified, so whatever the
            // parent does in answer can reach the notes without a deadlock.
            SilentDevice& device = SilentDevice::Instance();
            std::lock_guard<std::mutex> hold(device.lock);
            device.sent.emplace_back(GetMessageId(), std::move(numbers));
        }
        // The note is made before the time-out is reported, so a test that sees the message
        // finished will also find it in the notes.
        SetStatus(NLX_STATUS_TIME_OUT);
        return NotifyParent();
    }
    // The id asked for does not matter: every message made here behaves alike. The caller takes
    // over the new object.
    static NLX_Status Create(int32_t, NLX_Message*& out) {
        out = new SilentMessage;
        return NLX_STATUS_OK;
    }
};

class AdvancedDialogTest : public nlx_test::PanelTest {
  protected:
    AdvancedDialogTest() {
        NLX_RegisterQuendrelPanels();
        SilentDevice::Instance().Clear();
        // The camera traces the messages that went unanswered.
        log.ExpectErrors();
    }
    ~AdvancedDialogTest() override {
        // No message outlives the device's stand-in.
        if (camera != nullptr)
            nlx_test::PumpUntil([&] {
                return camera->GetSettingSemaphore().GetCount() == 1 &&
                       camera->GetChildCount() == 0 &&
                       NLX_WorkerThread::Instance()->GetQueuedCount() == 0;
            });
    }

    // Prepares a camera completely before making it the current device, so a panel that is told of
    // the change finds the features, read states and white balance already in place.
    BlockCamera* Open(std::initializer_list<int32_t> features, int32_t whiteBalance = 7,
                      NLX_eMessageProtocol protocol = NLX_PROTOCOL_SIMULATION) {
        auto made = std::make_unique<BlockCamera>(protocol);
        // The pointer is taken before the model receives ownership; afterwards it only borrows the
        // camera.
        camera = made.get();
        EXPECT_EQ(model->AddDevice(std::move(made)), NLX_STATUS_OK);
        for (int32_t feature : features) camera->SetFeature(feature, true);
        // Marks every setting as read. A test that wants an unread one has to change it after this
        // call.
        camera->SetAllReadStates(0);
        camera->GetSetting(NLX_CS_WhiteBalanceMode).value = whiteBalance;
        EXPECT_EQ(model->SetCurrentDevice(camera), NLX_STATUS_OK);
        return camera;
    }
    // The result must be stored in panel by the test, since Combo, Enabled and Choose work on that
    // member.
    A* Make() {
        A* made = MakePanel<A>();
        made->resize(500, 700);
        return made;
    }
    NLX_ComboBoxEnum& Combo(int id) { return *panel->Control<NLX_ComboBoxEnum>(id); }
    // The user picks the item of the value, which the panel keeps or not.
    void Choose(int id, int32_t value, bool kept = true) {
        // The item is looked up by its value, not its position, so a test does not depend on the
        // order of the list. A value that is not offered fails the assertion, which leaves only
        // this helper and not the calling test.
        NLX_ComboBoxEnum& list = Combo(id);
        int index = -1;
        for (int i = 0; i < list.GetCount(); ++i)
            if (list.GetItemData(i) == value)
                index = i;
        ASSERT_GE(index, 0) << value;
        // Pass false for kept when the panel is expected to undo the choice.
        EXPECT_EQ(nlx_test::SelectItem(*panel, id, index), kept);
    }
    bool Enabled(int id) { return panel->IsControlEnabled(id); }
    // Tells the panel of a changed setting the way the model does. The parameter hides the member
    // camera on purpose of the caller's choice.
    void Fire(NLX_Camera* camera, int32_t code) {
        NLX_ModelCameraSettingEvent event(model.get(), camera, code);
        model->GetDeviceEventSource().Fire(event, nullptr);
    }

    // The numbers the first message of the id carried, once it has gone out.
    static std::vector<int32_t> SentArgs(int32_t id) {
        // Waits for the message, since it leaves on the worker thread. If none comes, the result
        // is a single -1, so the comparison in the test fails with a readable value.
        std::optional<std::vector<int32_t>> args;
        nlx_test::PumpUntil(
            [&] { return (args = SilentDevice::Instance().ArgsOf(id)).has_value(); });
        return args.value_or(std::vector<int32_t>{-1});
    }
    // Looks once and does not wait, so it suits the checks that nothing was sent.
    static bool Sent(int32_t id) { return SilentDevice::Instance().ArgsOf(id).has_value(); }

    // While this member lives, the creators for these three ids hand out SilentMessage objects.
    nlx_test::CreatorStandIn creators{
        {NLX_CREATE_SIMULATOR, NLX_CREATE_PELCO_D, NLX_CREATE_SEQUENCE_PELCO_D},
        &SilentMessage::Create};
    BlockCamera* camera = nullptr;
    A* panel = nullptr;
};

TEST_F(AdvancedDialogTest, WithoutADeviceOrItsFeaturesTheControlsAreDisabled) {
    // The panel exists before there is any device, so the first half covers the empty model and
    // the second the arrival of a camera.
    panel = Make();
    for (int id : {A::kWhiteBalance, A::kRedUp, A::kOnePush, A::kRedSlider, A::kProtocol,
                   A::kAddress, A::kSetAddress, A::kMenuEnter, A::kBootMode})
        EXPECT_FALSE(Enabled(id)) << id;
    // Feature 19 is missing here; the next test adds it and gets the white balance list. Feature
    // 15 is there, so the protocol list becomes enabled.
    Open({21, 15});
    nlx_test::Pump();
    for (int id : {A::kWhiteBalance, A::kRedUp, A::kRedDown, A::kBlueUp, A::kBlueDown, A::kOnePush,
                   A::kRedSlider, A::kBlueSlider, A::kRedLabel, A::kBlueValue, A::kMenuUp})
        EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_TRUE(Enabled(A::kProtocol));
}

TEST_F(AdvancedDialogTest, TheWhiteBalanceModeDecidesTheGainControls) {
    // Open's default white balance mode is 7, an automatic one.
    Open({19, 21});
    panel = Make();
    EXPECT_TRUE(Enabled(A::kWhiteBalance));
    EXPECT_EQ(Combo(A::kWhiteBalance).GetSelectedValue(), 7);
    // An automatic mode adjusts no gain and offers no one-push.
    for (int id : {A::kRedUp, A::kBlueDown, A::kOnePush, A::kRedSlider, A::kBlueSlider})
        EXPECT_FALSE(Enabled(id)) << id;
    // Mode 1 is manual: both gains can be adjusted, but there is no one-push.
    Choose(A::kWhiteBalance, 1);
    // The choice shows up as the pending value, which is kept apart from the value last known from
    // the device.
    EXPECT_EQ(camera->GetSetting(NLX_CS_WhiteBalanceMode).pending.load(), 1);
    for (int id : {A::kRedUp, A::kRedDown, A::kBlueUp, A::kBlueDown, A::kRedSlider, A::kBlueSlider,
                   A::kRedValue})
        EXPECT_TRUE(Enabled(id)) << id;
    EXPECT_FALSE(Enabled(A::kOnePush));
    // Mode 10 is the reverse: it offers the one-push button and closes the sliders.
    Choose(A::kWhiteBalance, 10);
    EXPECT_TRUE(Enabled(A::kOnePush));
    EXPECT_FALSE(Enabled(A::kRedSlider));
}

TEST_F(AdvancedDialogTest, TheRedSliderSendsTheGainInTheDevicesRange) {
    Open({19, 21}, 1);
    // The device's range is set before the panel is made and is wider than the slider's 0 to 255,
    // so that the scaling can be seen.
    camera->GetCameraParameters()->redGainRange.minimum = 0;
    camera->GetCameraParameters()->redGainRange.maximum = 1023;
    panel = Make();
    auto* slider = panel->Control<ui::Slider>(A::kRedSlider);
    ASSERT_EQ(slider->minimum(), 0);
    ASSERT_EQ(slider->maximum(), 255);
    // With its signals blocked, the slider moves without telling the panel. The notification below
    // is then the only one, and the test decides its kind.
    slider->blockSignals(true);
    slider->setValue(200);
    slider->blockSignals(false);
    ui::SliderNotify moved;
    moved.position = 200;
    panel->Notify(A::kRedSlider, ui::code::kSliderThumbTrack, moved);
    int32_t red = 0;
    int32_t blue = 0;
    camera->GetWhiteBalancePendingGains(red, blue);
    // 200 of 255 steps on a range of 0 to 1023 is 200 * 1023 / 255 = 802.35, cut to 802.
    EXPECT_EQ(red, 802);
    // The end of a drag sends nothing more.
    slider->blockSignals(true);
    slider->setValue(10);
    slider->blockSignals(false);
    ui::SliderNotify ended;
    panel->Notify(A::kRedSlider, ui::code::kSliderEndTrack, ended);
    camera->GetWhiteBalancePendingGains(red, blue);
    // Had the end of the drag been sent, position 10 would have made this about 40.
    EXPECT_EQ(red, 802);
}

TEST_F(AdvancedDialogTest, StabilisationWithoutDigitalZoomGetsTheWarningTip) {
    Open({24, 33});
    camera->GetSetting(NLX_CS_ImageStabilization).value = 1;
    // 100 is too low for the 2x that the tip asks for; 200 below is enough and the tip disappears.
    camera->GetCameraParameters()->digitalZoomMaximum.value = 100;
    panel = Make();
    std::wstring tip;
    for (int id : {A::kStabilization, A::kEisDuringPanTilt, 1139}) {
        ASSERT_TRUE(panel->GetControlToolTip(id, tip)) << id;
        EXPECT_EQ(
            tip, L"Warning: for EIS to function properly, digital zoom must be set to at least 2x");
    }
    camera->GetCameraParameters()->digitalZoomMaximum.value = 200;
    EXPECT_FALSE(panel->GetControlToolTip(A::kStabilization, tip));
    // The gain tips answer even without a gain range.
    ASSERT_TRUE(panel->GetControlToolTip(A::kRedSlider, tip));
    // Only the fixed beginning is compared, ten characters with the blank at the end.
    EXPECT_EQ(tip.substr(0, 10), L"Red Gain: ");
}

TEST_F(AdvancedDialogTest, AnotherProtocolIsSentOnlyAfterYes) {
    // The camera itself is on a Pelco D link, so its messages come from the creators for that
    // protocol, which the fixture has replaced.
    Open({15}, 7, NLX_PROTOCOL_PELCO_D);
    const int32_t link = NLX_PROTOCOL_PELCO_D;
    camera->GetSetting(NLX_CS_SerialProtocol).value = link;
    panel = Make();
    NLX_ComboBoxEnum& list = Combo(A::kProtocol);
    // Model 9 on a Pelco D link may also go to Javelin.
    std::vector<std::wstring> names;
    for (int i = 0; i < list.GetCount(); ++i) names.push_back(list.GetItemText(i));
    EXPECT_EQ(names, (std::vector<std::wstring>{L"Cohu", L"Pelco D", L"Pelco P", L"Javelin"}));
    EXPECT_EQ(list.GetSelectedValue(), link);
    const int32_t other = NLX_PROTOCOL_COHU;
    // The answer is laid down beforehand, because the box opens and closes inside Choose.
    boxes.Answer(NLX_IDNO);
    // After No the list must go back to the protocol in use.
    Choose(A::kProtocol, other, false);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text,
              L"Are you sure you want to change the communications protocol?");
    // The second button, No, is the default, so a hasty Enter changes nothing.
    EXPECT_EQ(boxes.Shown()[0].style, NLX_MB_YESNO | NLX_MB_ICONWARNING | NLX_MB_DEFBUTTON2);
    EXPECT_EQ(list.GetSelectedValue(), link);
    EXPECT_FALSE(Sent(NLX_MESSID_SERIAL_PROTOCOL_SET));
    boxes.Answer(NLX_IDYES);
    Choose(A::kProtocol, other);
    // The boxes are counted over the whole test: one for each attempt.
    EXPECT_EQ(boxes.Shown().size(), 2u);
    EXPECT_EQ(list.GetSelectedValue(), other);
    EXPECT_EQ(SentArgs(NLX_MESSID_SERIAL_PROTOCOL_SET), std::vector<int32_t>{other});
}

TEST_F(AdvancedDialogTest, AnAddressOutsideTheRangeShowsTheMessageAndEnterPressesSet) {
    Open({16});
    panel = Make();
    ASSERT_TRUE(Enabled(A::kAddress));
    // Emptied first, so that the typed digits are the whole text.
    panel->SetControlText(A::kAddress, L"");
    QWidget* edit = panel->GetControl(A::kAddress);
    edit->setFocus();
    // The key press further down goes to whichever widget has the focus, so the edit must really
    // have it before typing starts.
    ASSERT_TRUE(nlx_test::PumpUntil([&] { return edit->hasFocus(); }));
    ASSERT_TRUE(nlx_test::TypeInto(*panel, A::kAddress, QStringLiteral("255")));
    // Typing an address makes Set the default button, which is why Enter triggers the check.
    EXPECT_EQ(panel->GetDefaultButton(), A::kSetAddress);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text,
              L"The specified camera address is invalid.  Please select a value between 1 and "
              L"254.");
    // After the message the focus is back in the address field, ready for another try.
    EXPECT_EQ(panel->FocusedControl(), A::kAddress);
    // 255 and 0 are the nearest values outside the range of 1 to 254, so both ends are tried
    // before a valid address.
    panel->SetControlText(A::kAddress, L"0");
    ASSERT_TRUE(nlx_test::ClickControl(*panel, A::kSetAddress));
    EXPECT_EQ(boxes.Shown().size(), 2u);
    EXPECT_FALSE(Sent(NLX_MESSID_MULTI_DROP_ID_SET));
    panel->SetControlText(A::kAddress, L"7");
    ASSERT_TRUE(nlx_test::ClickControl(*panel, A::kSetAddress));
    EXPECT_EQ(SentArgs(NLX_MESSID_MULTI_DROP_ID_SET), std::vector<int32_t>{7});
    EXPECT_EQ(boxes.Shown().size(), 2u);
}

TEST_F(AdvancedDialogTest, AModelWithoutCameraPresetsShowsUnknownAndNoToolBar) {
    Open({59});
    panel = Make();
    NLX_ComboBoxEnum& list = Combo(A::kCameraPresets);
    // Without presets the list still holds one entry, whose value -1 matches no preset.
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.GetItemText(0), L"Unknown");
    EXPECT_EQ(list.GetItemData(0), -1);
    EXPECT_FALSE(Enabled(A::kCameraPresets));
    ASSERT_NE(panel->GetToolBar(), nullptr);
    EXPECT_FALSE(panel->GetToolBar()->isEnabled());
    ui::CommandUpdate update(A::kRecallPreset);
    panel->Commands().OnCmdMsg(A::kRecallPreset, &update);
    // The default of true makes the test fail as well when no handler touched the update, so the
    // panel has to disable the command itself.
    EXPECT_FALSE(update.enabled.value_or(true));
}

TEST_F(AdvancedDialogTest, ABootModeNotYetReadShowsUnknownUntilItArrives) {
    Open({68});
    // Set after Open, which has marked every setting as read.
    camera->GetSetting(NLX_CS_BootMode).readState = NLX_STATUS_COM_READ_STATUS_NOT_READ;
    panel = Make();
    NLX_ComboBoxEnum& list = Combo(A::kBootMode);
    // Four boot modes and the extra Unknown entry.
    EXPECT_EQ(list.GetCount(), 5);
    EXPECT_EQ(list.GetItemText(list.GetCurSel()), L"Unknown");
    // The value and its read state are both in place before the event, since the panel looks at
    // the camera when the event arrives.
    camera->GetSetting(NLX_CS_BootMode).value = 2;
    camera->GetSetting(NLX_CS_BootMode).readState = 0;
    Fire(camera, 75);
    // Unknown is removed once the mode is known, which leaves the four real entries.
    EXPECT_EQ(list.GetCount(), 4);
    EXPECT_EQ(list.GetItemText(list.GetCurSel()), L"Start Tour 1");
}

TEST_F(AdvancedDialogTest, TheIrTypeShowsTheCorrectionValueOrTheFirstItem) {
    Open({8});
    camera->GetCameraParameters()->irCorrectionType.value = 2;
    panel = Make();
    NLX_ComboBoxEnum& list = Combo(A::kIrType);
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetItemText(list.GetCurSel()), L"950 nM");
    // The list has no item for 7; the first item is selected then, so the box does not stay blank.
    camera->GetCameraParameters()->irCorrectionType.value = 7;
    Fire(camera, 8);
    EXPECT_EQ(list.GetCurSel(), 0);
}

TEST_F(AdvancedDialogTest, TheMenuButtonsFormACrossAroundTheLeftOne) {
    Open({43});
    panel = Make();
    // One border width between buttons of the left one's size.
    const QRect l = panel->ControlRect(A::kMenuLeft);
    const int w = l.width();
    const int h = l.height();
    // The expected places follow from the left button alone. If it were 20 by 20 at (10, 50),
    // Enter would be at (31, 50), Up at (31, 29), Down at (31, 71) and Right at (52, 50).
    const QPoint middle(l.left() + w + 1, l.top());
    EXPECT_EQ(panel->ControlRect(A::kMenuEnter), QRect(middle, l.size()));
    EXPECT_EQ(panel->ControlRect(A::kMenuUp), QRect(middle - QPoint(0, h + 1), l.size()));
    EXPECT_EQ(panel->ControlRect(A::kMenuDown), QRect(middle + QPoint(0, h + 1), l.size()));
    EXPECT_EQ(panel->ControlRect(A::kMenuRight),
              QRect(QPoint(l.left() + 2 * (w + 1), l.top()), l.size()));
    for (int id : {A::kMenuUp, A::kMenuDown, A::kMenuLeft, A::kMenuRight, A::kMenuEnter})
        EXPECT_TRUE(Enabled(id)) << id;
}

TEST(ButtonImagesTest, EachIsOneOrMore20By20CellsOnTheMagentaKey) {
    struct Case {
        int32_t id;
        int cells;
    };
    // Tool bar images are strips of cells side by side, one for each picture, so a strip of six
    // must be 120 by 20 pixels.
    for (const Case& c :
         {Case{NLX_RESOURCE_BITMAP_RED_UP, 1}, Case{NLX_RESOURCE_BITMAP_RED_DOWN, 1},
          Case{NLX_RESOURCE_BITMAP_BLUE_UP, 1}, Case{NLX_RESOURCE_BITMAP_BLUE_DOWN, 1},
          Case{NLX_RESOURCE_BITMAP_ONE_PUSH, 1}, Case{NLX_RESOURCE_BITMAP_ARROW_LEFT, 1},
          Case{NLX_RESOURCE_BITMAP_ARROW_RIGHT, 1}, Case{NLX_RESOURCE_BITMAP_ARROW_DOWN, 1},
          Case{NLX_RESOURCE_BITMAP_ARROW_UP, 1}, Case{NLX_RESOURCE_BITMAP_ENTER, 1},
          Case{NLX_RESOURCE_TOOLBAR_LOG, 6}, Case{NLX_RESOURCE_TOOLBAR_CAMERA_PRESETS, 3},
          Case{NLX_RESOURCE_TOOLBAR_PRESETS, 4}, Case{NLX_RESOURCE_TOOLBAR_ZONES, 7},
          Case{NLX_RESOURCE_TOOLBAR_TOUR, 4}, Case{NLX_RESOURCE_TOOLBAR_DIRECTION, 5},
          Case{NLX_RESOURCE_TOOLBAR_ID_LINES, 5}, Case{NLX_RESOURCE_TOOLBAR_TOUR_PRESET, 3},
          Case{NLX_RESOURCE_TOOLBAR_OVERLAY, 5}}) {
        const uint8_t* bytes = nullptr;
        size_t count = 0;
        ASSERT_TRUE(NLX_FindResourceBitmap(c.id, bytes, count)) << c.id;
        QImage image;
        ASSERT_TRUE(image.loadFromData(bytes, static_cast<int>(count))) << c.id;
        EXPECT_EQ(image.size(), QSize(20 * c.cells, 20)) << c.id;
        // Every cell has its corner transparent and something drawn.
        for (int cell = 0; cell < c.cells; ++cell) {
            EXPECT_EQ(image.pixelColor(cell * 20, 0), QColor(255, 0, 255)) << c.id;
            bool drawn = false;
            // Both loops stop at the first pixel that differs from the key colour; one is enough
            // to show that the cell is not blank.
            for (int y = 0; y < 20 && !drawn; ++y)
                for (int x = 0; x < 20 && !drawn; ++x)
                    drawn = image.pixelColor(cell * 20 + x, y) != QColor(255, 0, 255);
            EXPECT_TRUE(drawn) << c.id << " cell " << cell;
        }
    }
    // The arrows point their own ways: up is down turned over.
    const uint8_t* up = nullptr;
    const uint8_t* down = nullptr;
    size_t upCount = 0;
    size_t downCount = 0;
    ASSERT_TRUE(NLX_FindResourceBitmap(NLX_RESOURCE_BITMAP_ARROW_UP, up, upCount));
    ASSERT_TRUE(NLX_FindResourceBitmap(NLX_RESOURCE_BITMAP_ARROW_DOWN, down, downCount));
    QImage upImage;
    QImage downImage;
    ASSERT_TRUE(upImage.loadFromData(up, static_cast<int>(upCount)));
    ASSERT_TRUE(downImage.loadFromData(down, static_cast<int>(downCount)));
    // Without this check, two identical pictures that look the same upside down would pass the
    // comparison below.
    EXPECT_NE(upImage, downImage);
    EXPECT_EQ(upImage.mirrored(false, true), downImage);
}

TEST_F(AdvancedDialogTest, TheRegistryMakesTheAdvancedPanel) {
    // The lookup relies on the registration done in the fixture's constructor, so this test needs
    // the fixture although it opens no panel.
    const NLX_ComponentFactoryEntry* entry = NLX_FindComponentEntry(L"Dialog_Advanced");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->titleStringId, 145);
}

}  // namespace
