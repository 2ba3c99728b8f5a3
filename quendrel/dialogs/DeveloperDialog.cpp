/*
 * Runs a service dialog for one camera, or for none: it shows device values, sends commands and
 * property writes, and asks before several disruptive ones. OnInitDialog fills the fields, and
 * RefreshDeviceState later renews the diagnostics text and the option boxes when setting events
 * arrive. OnCommand receives clicks and focus changes and routes them by the tables near the top.
 * The developer flags and the register texts sit in one state that outlives the dialog;
 * diagnostics, register writes and option switches need its flag on. Three program-wide options
 * are written in OnOK instead.
 */
#include "quendrel/dialogs/DeveloperDialog.h"

#include <QMetaObject>
#include <QPointer>
#include <array>
#include <sstream>

#include "camera/Camera.h"
#include "camera/CameraGlobalOption.h"
#include "comms/MessageFactory.h"
#include "comms/MessageIds.h"
#include "core/Format.h"
#include "core/Log.h"
#include "core/SettingsQuendrel.h"
#include "core/SourceFile.h"
#include "core/UIServices.h"
#include "devtest/CameraDeveloperTest.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Edits.h"
#include "platform/ui/Frame.h"
#include "platform/ui/Notify.h"
#include "quendrel/shell/ModelController.h"
#include "quendrel/shell/ModelEvent.h"

namespace {

using Dialog = NLX_DeveloperDialog;
using ui::ControlKind;
namespace style = ui::style;

// Bits of the program-wide options, shown as check boxes by OnInitDialog and written back by OnOK.
constexpr uint32_t kOptionIris = 2;
constexpr uint32_t kOptionVideoOutputFormat = 4;
// The protocol number that IsKvxDevice compares with; several commands do nothing on a device that
// reports another.
constexpr int32_t kKvx = 0;
// Setting events with these three codes make the dialog read its diagnostics text and option boxes
// again; other codes change nothing in it.
constexpr int kCodeDiagnostics = 92;
constexpr int kCodeSavedLogOptions = 94;
constexpr int kCodeHardwareOptions = 95;
// Property numbers for SendSetRequest, which sends them as property and value pairs in the order
// given.
constexpr uint32_t kChildReboot = 0x0B00;
constexpr uint32_t kMode = 2;
constexpr uint32_t kReboot = 9;
constexpr uint32_t kRebootDelayMs = 10;

// The state that outlives the dialog, for the program run (user-interface
// thread only).
struct DeveloperState {
    // Opens diagnostics, the internal registers and the option boxes. Developer mode or an
    // accepted hidden command sets it, and closing the dialog does not clear it.
    bool developerCommands = false;
    // Lets text that is no hidden command go to the camera's console; it is switched on together
    // with developerCommands.
    bool testCommands = false;
    // Tells OnInitDialog that the texts below are worth showing again.
    bool internalsSent = false;
    std::array<std::wstring, 4> internals;
};

// The function-local static is built at the first call, and later calls return the same object, so
// changes made through the reference last.
DeveloperState& State() {
    static DeveloperState state;
    return state;
}

// The internal registers in the order one request sends them.
struct Internal {
    int id;
    const wchar_t* name;
    uint32_t property;
};
// The last number is the property sent to the camera. A row's index also picks its text in
// DeveloperState::internals, so a fifth row needs a longer array there.
constexpr Internal kInternals[] = {
    {Dialog::kRza, L"RZA", 253},
    {Dialog::kRzb, L"RZB", 254},
    {Dialog::kMstpr0, L"MSTPR0", 251},
    {Dialog::kMstpr1, L"MSTPR1", 252},
};

// The option boxes: hardware bits (by the model) and saved log bits.
struct OptionBox {
    int id;
    uint32_t bit;
    bool hardware;
};
// The bits belong to two separate words, so a value may stand in both groups: 2 is kExtCoast in
// the hardware word and kPersistentLogging in the log word. The last field picks the word.
constexpr OptionBox kOptionBoxes[] = {
    {Dialog::kExtVSync, 1, true},           {Dialog::kExtCoast, 2, true},
    {Dialog::kHpllCpc2, 4, true},           {Dialog::kPsBoardRev0, 8, true},
    {Dialog::kPersistentLogging, 2, false}, {Dialog::kLogThreadId, 64, false},
    {Dialog::kLogFatalErrors, 128, false},
};

// The edits whose focus picks the default button.
struct FocusDefault {
    int edit;
    int button;
};
constexpr FocusDefault kFocusDefaults[] = {
    {Dialog::kTests, Dialog::kRun},
    {Dialog::kSerial, Dialog::kGo},
    {Dialog::kTestCommand, Dialog::kSendCommand},
    {Dialog::kRza, Dialog::kSendInternals},
    {Dialog::kRzb, Dialog::kSendInternals},
    {Dialog::kMstpr0, Dialog::kSendInternals},
    {Dialog::kMstpr1, Dialog::kSendInternals},
    {Dialog::kDiagnosticsStatus, Dialog::kRunDiagnostics},
};

// The buttons that ask first, their question and what Yes does.
struct Confirmed {
    int id;
    const wchar_t* question;
};
// A new row also needs a case in OnCommand's switch; without one, Yes would run the switch's
// default, the mainboard hardware reset.
constexpr Confirmed kQuestions[] = {
    {Dialog::kApplyProperties,
     L"This will cause the device to save its current settings to storage.  Do you want to "
     L"continue?"},
    {Dialog::kErasePresetNames,
     L"This will reset all the preset names on the camera to \"Undefined Preset NN\" where NN is "
     L"the preset number.\n\nAre you sure you want to continue?"},
    {Dialog::kRebootMainboard,
     L"This will cause the camera to perform its boot up initialization where it moves on both "
     L"the pan and tilt axes.\n\nAre you sure you want to continue?"},
    {Dialog::kRebootIpBoard,
     L"This will cause the streaming video and PTZ functionality of the camera to stop "
     L"temporarily while the encoder/IP board reboots.\n\nAre you sure you want to continue?"},
    {Dialog::kResetToDefaults,
     L"This will erase the camera settings, including the video mode, saved preset, tour and ID "
     L"line data.\n\nAre you sure you want to continue?"},
    {Dialog::kResetMainboardHardware,
     L"This will query the hardware configuration and erase the serial number and ID line "
     L"data.\n\nAre you sure you want to continue?"},
};

// Id -1 marks labels that the code never addresses. The three __DNT texts are replaced in
// OnInitDialog before the user can read them.
constexpr ui::ControlTemplate kControls[] = {
    {Dialog::kNoBootArguments, ControlKind::CheckBox, L"__DNT", 0, 0, 0},
    {Dialog::kIrisControls, ControlKind::CheckBox, L"__DNT", 0, 0, 1},
    {Dialog::kVideoOutputFormat, ControlKind::CheckBox, L"__DNT", 0, 0, 2},
    {Dialog::kTestsLabel, ControlKind::StaticText, L"&Tests:", 0, 0, 3},
    {Dialog::kTests, ControlKind::Edit, L"", style::kNumber, 0, 4},
    {Dialog::kRun, ControlKind::PushButton, L"&Run", 0, 0, 4},
    {Dialog::kAbort, ControlKind::PushButton, L"Abort", 0, 0, 4},
    {Dialog::kSerialLabel, ControlKind::StaticText, L"Set &Serial Number:", 0, 0, 5},
    {Dialog::kSerial, ControlKind::Edit, L"", 0, 0, 6},
    {Dialog::kGo, ControlKind::PushButton, L"&Go", 0, 0, 6},
    {-1, ControlKind::StaticText, L"&MAC Address:", 0, 0, 7},
    {-1, ControlKind::StaticText, L"Main Board Firmware Version:", 0, 0, 7},
    {Dialog::kMac, ControlKind::Edit, L"", 0, 0, 8},
    {Dialog::kFirmware, ControlKind::Edit, L"", 0, 0, 8},
    {-1, ControlKind::StaticText, L"Test &Command:", 0, 0, 9},
    {Dialog::kTestCommand, ControlKind::Edit, L"", 0, 0, 10},
    {Dialog::kSendCommand, ControlKind::PushButton, L"Se&nd Command", 0, 0, 10},
    {-1, ControlKind::StaticText, L"Diagnostics Status:", 0, 0, 11},
    {Dialog::kDiagnosticsStatus, ControlKind::Edit, L"", 0, 0, 12},
    {Dialog::kRunDiagnostics, ControlKind::PushButton, L"Run Diagnostics", 0, 0, 12},
    {-1, ControlKind::StaticText,
     L"&Internals (editing these incorrectly may require a power cycle):", 0, 0, 13},
    {-1, ControlKind::StaticText, L"RZA:", 0, 0, 14},
    {Dialog::kRza, ControlKind::Edit, L"", 0, 0, 14},
    {-1, ControlKind::StaticText, L"RZB:", 0, 0, 14},
    {Dialog::kRzb, ControlKind::Edit, L"", 0, 0, 14},
    {-1, ControlKind::StaticText, L"MSTPR0:", 0, 0, 15},
    {Dialog::kMstpr0, ControlKind::Edit, L"", 0, 0, 15},
    {-1, ControlKind::StaticText, L"MSTPR1:", 0, 0, 15},
    {Dialog::kMstpr1, ControlKind::Edit, L"", 0, 0, 15},
    {Dialog::kSendInternals, ControlKind::PushButton, L"Send", 0, 0, 15},
    {Dialog::kExtVSync, ControlKind::CheckBox, L"Ext V-sync Input", 0, 0, 16},
    {Dialog::kExtCoast, ControlKind::CheckBox, L"Ext Coast Input", 0, 0, 16},
    {Dialog::kHpllCpc2, ControlKind::CheckBox, L"HPLL CPC 2 (WA)", 0, 0, 16},
    {Dialog::kPsBoardRev0, ControlKind::CheckBox, L"PS Board Rev 0", 0, 0, 17},
    {Dialog::kPersistentLogging, ControlKind::CheckBox, L"Enable p&ersistent logging",
     style::kGroup, 0, 18},
    {Dialog::kLogThreadId, ControlKind::CheckBox, L"Log thre&ad ID", 0, 0, 18},
    {Dialog::kLogFatalErrors, ControlKind::CheckBox, L"Log &fatal errors", 0, 0, 18},
    {Dialog::kEraseConfiguration, ControlKind::PushButton, L"Erase Configuration", 0, 0, 19},
    {Dialog::kEraseApplication, ControlKind::PushButton, L"Erase Application", 0, 0, 19},
    {Dialog::kEraseKernel, ControlKind::PushButton, L"Erase Kernel", 0, 0, 19},
    {Dialog::kApplyProperties, ControlKind::PushButton, L"Apply &Properties", 0, 0, 20},
    {Dialog::kRebootMainboard, ControlKind::PushButton, L"Reboot Mainboard", 0, 0, 20},
    {Dialog::kRebootIpBoard, ControlKind::PushButton, L"Reboot IP Board", 0, 0, 20},
    {Dialog::kErasePresetNames, ControlKind::PushButton, L"Erase Factory Preset Names", 0, 0, 21},
    {Dialog::kResetToDefaults, ControlKind::PushButton, L"Reset Camera to Defaults", 0, 0, 22},
    {Dialog::kResetMainboardHardware, ControlKind::PushButton, L"Reset/Query Mainboard Hardware", 0,
     0, 22},
    {NLX_IDOK, ControlKind::PushButton, L"OK", style::kDefault, 0, 23},
    {NLX_IDCANCEL, ControlKind::PushButton, L"Cancel", 0, 0, 23},
};

// Built at the first call and kept for the program run, so the reference handed to the base class
// does not go stale when the constructor returns.
const ui::DialogTemplate& Template() {
    static const ui::DialogTemplate dialog{L"Developer", kControls, 247, 363};
    return dialog;
}

// Without UI services no question can be shown, and the answer is Cancel; Confirm then reads it as
// a refusal, so nothing disruptive starts unasked.
int Ask(std::wstring_view text, uint32_t style) {
    NLX_UIServices* services = NLX_GetUIServices();
    return services != nullptr ? services->MessageBox(text, L"", style) : NLX_IDCANCEL;
}

// The whole text as a hexadecimal number of at most 32 bits.
bool ParseHex32(const std::wstring& text, uint32_t& value) {
    // Eight digits of four bits fill 32 bits exactly, so the length check also rules out overflow.
    if (text.empty() || text.size() > 8)
        return false;
    value = 0;
    for (wchar_t c : text) {
        uint32_t digit = 0;
        if (c >= L'0' && c <= L'9')
            digit = static_cast<uint32_t>(c - L'0');
        else if (c >= L'a' && c <= L'f')
            digit = static_cast<uint32_t>(c - L'a' + 10);
        else if (c >= L'A' && c <= L'F')
            digit = static_cast<uint32_t>(c - L'A' + 10);
        else
            return false;
        // Moves the earlier digits up one place and adds the new one below: for 1F, value is 1,
        // then 16 + 15 = 31. A refused character leaves a partial number behind, so callers must
        // test the result before using value.
        value = value << 4 | digit;
    }
    return true;
}

std::wstring WithStatusName(const wchar_t* what, int32_t state) {
    return NLX_Format(L"%s: %d (%s)", what, state, NLX_StatusName(state));
}

// Follows a run through three stages: writing the command, the device's run state and reading the
// result. Waiting at one of them counts as in progress; after that the earliest failed stage is
// named. The result value is looked at last, when the three states are 0.
std::wstring DiagnosticsText(const NLX_Camera* device) {
    if (device == nullptr)
        return L"<Diagnostics Not Executed>";
    // Each state is copied once, so the tests below and the number shown agree even if the
    // device's state changes meanwhile.
    const int32_t w = device->GetSetting(NLX_CS_DiagnosticsRun).writeState.load();
    const int32_t a = device->GetSetting(NLX_CS_DiagnosticsRunState).readState.load();
    int32_t v = 0;
    const int32_t b = device->GetDiagnosticsResult(v);
    auto busy = [](int32_t state) {
        return state == NLX_STATUS_COM_READ_STATUS_NOT_READ ||
               state == NLX_STATUS_COM_READ_STATUS_IN_PROGRESS ||
               state == NLX_STATUS_COM_READ_STATUS_DELAYED;
    };
    if (w == NLX_STATUS_COM_WRITE_STATUS_NOT_WRITTEN ||
        w == NLX_STATUS_COM_WRITE_STATUS_IN_PROGRESS || busy(a) || busy(b))
        return L"<Diagnostics In Progress...>";
    if (w != 0)
        return WithStatusName(L"Failed to send diagnostics command to device", w);
    if (a != 0)
        return WithStatusName(L"Failed to run diagnostics on the device", a);
    if (b != 0)
        return WithStatusName(L"Failed to read diagnostics status from device", b);
    // With the three states at 0, v decides: 0 or -1 means no run, 2 means success, and another
    // value, say 5, is reported as a failure with that number.
    if (v == 0 || v == -1)
        return L"<Diagnostics Not Executed>";
    if (v == 2)
        return L"Diagnostics completed successfully";
    return NLX_Format(L"Diagnostics failed: %d; Check log for details ...", v);
}

}  // namespace

// A null device is allowed; the dialog then opens with its test, serial number and register
// controls disabled.
NLX_DeveloperDialog::NLX_DeveloperDialog(NLX_Camera* device, QWidget* parent)
    : NLX_ModelViewDialog(Template(), parent), m_device(device) {}

NLX_DeveloperDialog::~NLX_DeveloperDialog() = default;

// Reads the process state and not the dialog, so the answer outlasts the dialog in which the
// commands were enabled.
bool NLX_DeveloperDialog::AreDeveloperCommandsEnabled() {
    return State().developerCommands;
}

// Turns both command flags off and forgets the register texts; fields of a dialog already open
// keep what they show.
void NLX_DeveloperDialog::ResetProcessState() {
    State() = DeveloperState();
}

void NLX_DeveloperDialog::SetCheck(int id, bool on) {
    if (auto* box = Control<ui::CheckBox>(id))
        box->SetCheck(on ? ui::kChecked : ui::kUnchecked);
}

// A missing control reads as unchecked.
bool NLX_DeveloperDialog::IsChecked(int id) const {
    auto* box = Control<ui::CheckBox>(id);
    return box != nullptr && box->GetCheck() == ui::kChecked;
}

// A true result also proves that m_device is not null; SwitchOption and SendInternals rely on that
// before they use the device.
bool NLX_DeveloperDialog::IsKvxDevice() const {
    return m_device != nullptr && m_device->GetMessageProtocol() == kKvx;
}

bool NLX_DeveloperDialog::OnInitDialog() {
    DeveloperState& state = State();
    // Developer mode switches the flags on here but its absence does not switch them off, so
    // commands enabled through the test command field stay enabled.
    if (NLX_IsGlobalOptionSet(NLX_GLOBAL_OPTION_DEVELOPER_MODE)) {
        state.developerCommands = true;
        state.testCommands = true;
    }
    SetControlText(kNoBootArguments, L"Do not download boot arguments or boot command");
    SetControlText(kIrisControls, L"Enable iris controls");
    SetControlText(kVideoOutputFormat, L"Enable video output format controls");
    SetCheck(kNoBootArguments, NLX_IsGlobalOptionSet(NLX_GLOBAL_OPTION_NO_BOOT_STRINGS));
    SetCheck(kIrisControls, NLX_IsGlobalOptionSet(kOptionIris));
    SetCheck(kVideoOutputFormat, NLX_IsGlobalOptionSet(kOptionVideoOutputFormat));
    for (int id : {kTestsLabel, kTests, kRun, kSerialLabel, kSerial, kGo, kRza, kRzb, kMstpr0,
                   kMstpr1, kSendInternals})
        EnableControlById(id, m_device != nullptr);
    if (auto* serial = Control<ui::Edit>(kSerial))
        serial->SetLimitText(32);
    // RunTest stores the last test number in the settings; without settings the field starts at 0.
    const NLX_SettingsQuendrel* settings = NLX_SettingsQuendrel::Instance();
    SetControlText(kTests, std::to_wstring(settings != nullptr ? settings->deviceTest.value : 0));
    if (m_device != nullptr) {
        SetControlText(kSerial, m_device->GetSerialNumberRead());
        std::wostringstream mac;
        m_device->GetMacAddress().WriteText(mac);
        SetControlText(kMac, mac.str());
        std::wstring firmware;
        m_device->GetVersion(NLX_MessageDevice::kMainboard).ToString(firmware);
        SetControlText(kFirmware, firmware);
    }
    // These are the texts accepted at the last send, not the registers' present values, which the
    // dialog does not read from the camera.
    if (state.internalsSent)
        for (size_t i = 0; i < std::size(kInternals); ++i)
            SetControlText(kInternals[i].id, state.internals[i]);
    RefreshDeviceState(m_device);
    if (QWidget* command = Control<QWidget>(kTestCommand))
        command->setFocus();
    NLX_ModelViewDialog::OnInitDialog();
    // In the MFC convention, false says that the dialog has placed the focus itself, here on the
    // test command field.
    return false;
}

// Serves both the first fill and later events. With a null device the hardware bits read as 0 and
// the model as -1, which clears and disables the hardware boxes.
void NLX_DeveloperDialog::RefreshDeviceState(NLX_Camera* device) {
    SetControlText(kDiagnosticsStatus, DiagnosticsText(device));
    const uint32_t hardware =
        device != nullptr
            ? static_cast<uint32_t>(device->GetSetting(NLX_CS_HardwareOptions).value.load())
            : 0;
    const int32_t model = device != nullptr ? device->GetCameraModel() : -1;
    int32_t logging = 0;
    if (m_device != nullptr)
        m_device->GetTestCommandBitsA(logging);
    for (const OptionBox& box : kOptionBoxes) {
        if (box.hardware) {
            // With hardware at 5, for example, the boxes for bits 1 and 4 are checked and those
            // for 2 and 8 are cleared.
            SetCheck(box.id, (hardware & box.bit) != 0);
            // The board revision box needs camera model 28 and the other three hardware boxes
            // model 9. On another model the bit is still shown but cannot be switched.
            const bool enabled = box.id == kPsBoardRev0 ? model == 28 : model == 9;
            EnableControlById(box.id, enabled);
        } else {
            SetCheck(box.id, (static_cast<uint32_t>(logging) & box.bit) != 0);
        }
    }
}

NLX_Status NLX_DeveloperDialog::OnCameraSettingEvent(NLX_ModelCameraSettingEvent& event) {
    if (event.code == kCodeDiagnostics || event.code == kCodeSavedLogOptions ||
        event.code == kCodeHardwareOptions)
        RefreshDeviceState(event.camera);
    return NLX_STATUS_OK;
}

// Handles focus changes first, then clicks on option boxes, on buttons with a question and on the
// remaining buttons. The first match ends the call, so an id must not stand in both kOptionBoxes
// and kQuestions. Unmatched ids, among them the three program-wide options, go to the base class.
bool NLX_DeveloperDialog::OnCommand(int id, int code) {
    if (code == ui::code::kEditSetFocus || code == ui::code::kEditKillFocus) {
        DefaultForFocus(id, code);
        return true;
    }
    if (code != ui::code::kClicked)
        return NLX_ModelViewDialog::OnCommand(id, code);
    for (const OptionBox& box : kOptionBoxes) {
        if (box.id == id) {
            SwitchOption(id);
            return true;
        }
    }
    for (const Confirmed& question : kQuestions) {
        if (question.id != id)
            continue;
        // On a device with another protocol these three end quietly, with neither a question nor a
        // message.
        const bool kvxOnly =
            id == kApplyProperties || id == kRebootMainboard || id == kRebootIpBoard;
        // Confirm stands last in the condition, so the user is not asked about an action that
        // would then be dropped for lack of a suitable device.
        if ((kvxOnly && !IsKvxDevice()) || m_device == nullptr || !Confirm(question.question))
            return true;
        switch (id) {
            case kApplyProperties:
                NLX_TRACED(m_device->SaveSettingsToFlash(1));
                break;
            case kErasePresetNames:
                // The names are erased by a numbered developer test, through the same function
                // that RunTest uses.
                NLX_RunDeveloperTest(m_device, 1107, nullptr);
                break;
            case kRebootMainboard:
                SendSetRequest({{kChildReboot, 0}});
                break;
            case kRebootIpBoard:
                // One request carries the mode, the delay of 1000 and then the reboot, in this
                // order.
                SendSetRequest({{kMode, 3}, {kRebootDelayMs, 1000}, {kReboot, 1}});
                break;
            case kResetToDefaults:
                NLX_TRACED(m_device->ResetSettings(0));
                break;
            // Reached by kResetMainboardHardware, the one question id without its own case;
            // argument 2 sets it apart from the reset to defaults, which passes 0.
            default:
                NLX_TRACED(m_device->ResetSettings(2));
                break;
        }
        return true;
    }
    switch (id) {
        case kRun:
            RunTest();
            return true;
        case kAbort:
            Abort();
            return true;
        case kGo:
            if (m_device != nullptr)
                NLX_TRACED(m_device->SetSerialNumber(GetControlText(kSerial)));
            return true;
        case kEraseConfiguration:
            // The three erase buttons hand their work to the main frame and ask no question here.
            PostFrameCommand(kEraseConfigurationCommand);
            return true;
        case kEraseApplication:
            PostFrameCommand(kEraseApplicationCommand);
            return true;
        case kEraseKernel:
            PostFrameCommand(kEraseKernelCommand);
            return true;
        case kSendCommand:
            SendTestCommand();
            return true;
        case kRunDiagnostics:
            RunDiagnostics();
            return true;
        case kSendInternals:
            SendInternals();
            return true;
        default:
            return NLX_ModelViewDialog::OnCommand(id, code);
    }
}

// Gives the default button to the edit in use: focus in kSerial makes it kGo, and leaving the edit
// returns it to OK. An edit without a row changes nothing.
void NLX_DeveloperDialog::DefaultForFocus(int id, int code) {
    for (const FocusDefault& row : kFocusDefaults) {
        if (row.edit != id)
            continue;
        SetDefaultButton(code == ui::code::kEditSetFocus ? row.button : NLX_IDOK);
        return;
    }
}

// Reads the leading digits and stops at the first other character. An empty field therefore gives
// 0, the number that Abort passes.
void NLX_DeveloperDialog::RunTest() {
    const std::wstring text = GetControlText(kTests);
    uint32_t test = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9')
            break;
        test = test * 10 + static_cast<uint32_t>(c - L'0');
    }
    // Stored before the run, so the next dialog offers the same number whatever the test does.
    if (NLX_SettingsQuendrel* settings = NLX_SettingsQuendrel::Instance())
        settings->deviceTest.value = static_cast<int32_t>(test);
    NLX_RunDeveloperTest(m_device, test, nullptr);
    // Makes Abort the default while the test is under way; Abort hands the role on again.
    SetDefaultButton(kAbort);
}

// Calls the same test function with number 0. Run becomes the default button again if the focus is
// still in the test field, otherwise OK does.
void NLX_DeveloperDialog::Abort() {
    NLX_RunDeveloperTest(m_device, 0, nullptr);
    SetDefaultButton(FocusedControl() == kTests ? kRun : NLX_IDOK);
}

// Posts the command to the main frame's event queue, so it runs after the click handler has
// returned and not inside it. Without a device or a frame nothing is posted.
void NLX_DeveloperDialog::PostFrameCommand(int command) {
    if (m_device == nullptr)
        return;
    QPointer<ui::Frame> frame = GetMainFrame();
    if (frame.isNull())
        return;
    QMetaObject::invokeMethod(
        frame.data(),
        [frame, command] {
            // The frame may be destroyed between posting and running; the QPointer turns null in
            // that case and the command is dropped.
            if (!frame.isNull())
                frame->Command(command);
        },
        Qt::QueuedConnection);
}

// Offers the text to the controller first. A hidden command is used up there: it sets both flags,
// clears the field and never reaches the camera. Other text goes to the camera's console if
// testCommands is on.
void NLX_DeveloperDialog::SendTestCommand() {
    // The text is never logged: it may be an access code.
    const std::wstring text = GetControlText(kTestCommand);
    DeveloperState& state = State();
    if (NLX_ModelController* controller = GetController()) {
        if (controller->RunHiddenCommand(text)) {
            state.developerCommands = true;
            state.testCommands = true;
            SetControlText(kTestCommand, L"");
            return;
        }
    } else {
        // The text was copied above, so clearing the field does not change what may still be sent
        // below.
        SetControlText(kTestCommand, L"");
    }
    if (m_device != nullptr && state.testCommands)
        NLX_TRACED(m_device->SendConsoleCommand(text));
}

// The first failed check puts its reason in the status field. The null test must come before
// IsKvxDevice, which is false without a camera too and would give the wrong reason.
void NLX_DeveloperDialog::RunDiagnostics() {
    if (!State().developerCommands)
        SetControlText(kDiagnosticsStatus, L"<Diagnostics Not Enabled>");
    else if (m_device == nullptr)
        SetControlText(kDiagnosticsStatus, L"<Camera Not Connected>");
    else if (!IsKvxDevice())
        SetControlText(kDiagnosticsStatus, L"<Diagnostics Not Supported By Protocol>");
    else
        NLX_TRACED(m_device->StartDiagnostics(1));
}

// Checks the fields before anything is sent, so one bad value stops the whole request and leaves
// the saved texts as they were.
void NLX_DeveloperDialog::SendInternals() {
    DeveloperState& state = State();
    if (!state.developerCommands || !IsKvxDevice())
        return;
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    // Works on a copy that replaces the saved texts after the loop. A field left empty is not sent
    // and keeps its earlier saved text.
    std::array<std::wstring, 4> texts = state.internals;
    for (size_t i = 0; i < std::size(kInternals); ++i) {
        const std::wstring text = GetControlText(kInternals[i].id);
        if (text.empty())
            continue;
        uint32_t value = 0;
        if (!ParseHex32(text, value)) {
            Ask(NLX_Format(L"Invalid value for %s", kInternals[i].name),
                NLX_MB_OK | NLX_MB_ICONWARNING);
            return;
        }
        // An RZA field holding 1F, for instance, becomes the pair 253 and 31.
        pairs.emplace_back(kInternals[i].property, value);
        texts[i] = text;
    }
    state.internals = texts;
    state.internalsSent = true;
    SendSetRequest(pairs);
}

// Sends one option bit to the camera at the click, without waiting for OK. If the switch is
// refused or fails, the box goes back to its earlier state.
void NLX_DeveloperDialog::SwitchOption(int id) {
    // The box has already changed when the click arrives, so this is the new state and its
    // opposite is the one to restore.
    const bool wanted = IsChecked(id);
    auto refuse = [&](const wchar_t* text) {
        Ask(text, NLX_MB_OK);
        SetCheck(id, !wanted);
    };
    if (!State().developerCommands)
        return refuse(L"This command must be enabled via the Test Command field");
    if (!IsKvxDevice())
        return refuse(L"This command is only available via the KVX protocol");
    for (const OptionBox& box : kOptionBoxes) {
        if (box.id != id)
            continue;
        // The row decides which word of the camera the bit goes to. IsKvxDevice has ruled out a
        // null device by now.
        const NLX_Status status = box.hardware ? m_device->SetHardwareOption(box.bit, wanted)
                                               : m_device->SetSavedLogOption(box.bit, wanted);
        if (status != NLX_STATUS_OK) {
            NLX_TRACE(status);
            SetCheck(id, !wanted);
        }
    }
}

// No is the default button, so pressing Enter by habit does not confirm; closing the question
// without Yes also counts as a refusal.
bool NLX_DeveloperDialog::Confirm(const wchar_t* text) {
    return Ask(text, NLX_MB_YESNO | NLX_MB_ICONWARNING | NLX_MB_DEFBUTTON2) == NLX_IDYES;
}

// Callers must have checked that m_device is not null. Failures are traced and not returned, so a
// caller cannot tell whether the request went out.
void NLX_DeveloperDialog::SendSetRequest(const std::vector<std::pair<uint32_t, uint32_t>>& pairs) {
    NLX_Message* message = nullptr;
    NLX_Status status = NLX_CreateDeviceMessage(m_device, NLX_MESSID_KVX_PROPERTIES_SET, message);
    if (status != NLX_STATUS_OK) {
        NLX_TRACE(status);
        return;
    }
    // Property and value follow each other as separate arguments, so the message holds twice as
    // many arguments as there are pairs.
    for (const auto& [property, value] : pairs) {
        message->AppendRequestArgUInt(property);
        message->AppendRequestArgUInt(value);
    }
    // The message must belong to the device before it runs. If the device does not take it, it is
    // still ours and has to be released here; after success this method does not release it.
    status = m_device->AddChild(message);
    if (status != NLX_STATUS_OK) {
        NLX_TRACE(status);
        message->Release();
        return;
    }
    status = message->RunAsync(0);
    if (status != NLX_STATUS_OK)
        NLX_TRACE(status);
}

// Writes the three program-wide options, which until now existed just as check marks. The
// controller is told afterwards, so that whoever reacts to the change finds the new values.
void NLX_DeveloperDialog::OnOK() {
    NLX_SetGlobalOption(NLX_GLOBAL_OPTION_NO_BOOT_STRINGS, IsChecked(kNoBootArguments));
    NLX_SetGlobalOption(kOptionIris, IsChecked(kIrisControls));
    NLX_SetGlobalOption(kOptionVideoOutputFormat, IsChecked(kVideoOutputFormat));
    if (NLX_ModelController* controller = GetController())
        controller->FireDeveloperModeChanged();
    EndDialog(NLX_IDOK);
}

// Drops changes to the three program-wide options, but does not take back commands, register
// values or option bits already sent to the camera.
void NLX_DeveloperDialog::OnCancel() {
    EndDialog(NLX_IDCANCEL);
}
