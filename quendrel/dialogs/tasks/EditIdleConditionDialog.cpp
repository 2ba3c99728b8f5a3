#include "quendrel/dialogs/tasks/EditIdleConditionDialog.h"

#include <algorithm>
#include <array>
#include <string>

#include "core/UIServices.h"
#include "core/UserTexts.h"
#include "platform/ui/Buttons.h"
#include "quendrel/dialogs/tasks/EditScheduleDialog.h"
#include "quendrel/dialogs/tasks/SetFieldRows.h"
#include "quendrel/panels/EditorHelp.h"
#include "quendrel/uiframework/ModelViewComboBox.h"
#include "quendrel/uiframework/ModelViewControls.h"

namespace {

using ui::ControlKind;
using Condition = NLX_EditIdleConditionDialog;
using IdleTrigger = NLX_EditIdleTriggerDialog;
using PresetTrigger = NLX_EditPresetTriggerDialog;

constexpr int32_t kPlaceholder = -1;
constexpr int32_t kRestartIfNonIdleText = 7;
constexpr int32_t kRestartIfIdleText = 8;

constexpr ui::ControlTemplate kConditionControls[] = {
    {Condition::kStop, ControlKind::CheckBox, L"&Stop the task if the device becomes:", 0, 0, 0},
    {Condition::kState, ControlKind::DropList, nullptr, 0, 0, 0},
    {Condition::kRestart, ControlKind::CheckBox, L"", 0, 0, 1},
    {Condition::kIdleTimeLabel, ControlKind::StaticText, L"&Minimum idle time:", 0, 0, 2},
    {Condition::kIdleTime, ControlKind::Edit, L"", ui::style::kNumber, 0, 2},
    {Condition::kIdleTimeUnits, ControlKind::DropList, nullptr, 0, 0, 2},
    {NLX_IDOK, ControlKind::PushButton, L"OK", ui::style::kDefault, 0, 3},
    {NLX_IDCANCEL, ControlKind::PushButton, L"Cancel", 0, 0, 3},
};
constexpr ui::DialogTemplate kConditionTemplate{L"Task Conditions", kConditionControls, 240, 0};

constexpr ui::ControlTemplate kIdleTriggerControls[] = {
    {-1, ControlKind::StaticText, L"&Trigger if the device becomes:", 0, 0, 0},
    {IdleTrigger::kState, ControlKind::DropList, nullptr, 0, 0, 0},
    {IdleTrigger::kDelayLabel, ControlKind::StaticText, L"&Delay time:", 0, 0, 1},
    {IdleTrigger::kDelay, ControlKind::Edit, L"", ui::style::kNumber, 0, 1},
    {IdleTrigger::kDelayUnits, ControlKind::DropList, nullptr, 0, 0, 1},
    {NLX_IDOK, ControlKind::PushButton, L"OK", ui::style::kDefault, 0, 2},
    {NLX_IDCANCEL, ControlKind::PushButton, L"Cancel", 0, 0, 2},
};
constexpr ui::DialogTemplate kIdleTriggerTemplate{L"Edit Idle Trigger", kIdleTriggerControls, 200,
                                                  0};

constexpr ui::ControlTemplate kPresetTriggerControls[] = {
    {-1, ControlKind::StaticText, L"&Preset number (0 for any preset):", 0, 0, 0},
    {PresetTrigger::kPreset, ControlKind::Edit, L"", ui::style::kNumber, 0, 0},
    {-1, ControlKind::StaticText, L"&Delay time:", 0, 0, 1},
    {PresetTrigger::kDelay, ControlKind::Edit, L"", ui::style::kNumber, 0, 1},
    {PresetTrigger::kDelayUnits, ControlKind::DropList, nullptr, 0, 0, 1},
    {NLX_IDOK, ControlKind::PushButton, L"OK", ui::style::kDefault, 0, 2},
    {NLX_IDCANCEL, ControlKind::PushButton, L"Cancel", 0, 0, 2},
};
constexpr ui::DialogTemplate kPresetTriggerTemplate{L"Edit Preset Trigger", kPresetTriggerControls,
                                                    200, 0};

std::wstring Text(int32_t id) {
    std::wstring text;
    NLX_LoadStringResource(id, text);
    return text;
}

// Selects the value, or shows "Unknown" (-1) for a value the list lacks.
void SelectOrUnknown(NLX_ComboBoxEnum* list, int32_t value) {
    if (list != nullptr)
        list->SelectValue(value, kPlaceholder, NLX_UnknownValueText().c_str());
}

int32_t SelectedValue(const ui::Window& window, int id) {
    auto* list = window.Control<NLX_ComboBoxEnum>(id);
    return list ? list->GetSelectedValue() : -1;
}

// A delay from the typed count and the chosen units; what the timespan
// refuses keeps its initial value.
NLX_TimespanUnitValue ReadDelay(const ui::Window& window, int countId, int unitsId) {
    NLX_TimespanUnitValue delay;
    delay.SetValue(NLX_UnsignedOfText(window.GetControlText(countId)));
    delay.SetUnits(SelectedValue(window, unitsId));
    return delay;
}

}  // namespace

void NLX_AddIdleStates(NLX_ComboBoxEnum& list) {
    std::array<NLX_ValueText, 2> states{
        {{NLX_IDLE_STATE_IDLE, L"Idle"}, {NLX_IDLE_STATE_NOT_IDLE, L"Non-idle"}}};
    std::sort(states.begin(), states.end(), [](const NLX_ValueText& a, const NLX_ValueText& b) {
        return std::wstring_view(a.text) < std::wstring_view(b.text);
    });
    for (const NLX_ValueText& state : states) list.AddItem(state.text, state.value);
}

void NLX_RemoveUnknownPlaceholder(NLX_ComboBoxEnum& list) {
    const bool shown = list.GetCurSel() == 0;
    if (list.RemovePlaceholder(kPlaceholder) == 0 && shown)
        list.SetCurSel(ui::kNoItem);
}

NLX_EditIdleConditionDialog::NLX_EditIdleConditionDialog(QWidget* parent)
    : ui::Dialog(kConditionTemplate, parent) {}

bool NLX_EditIdleConditionDialog::IsChecked(int id) const {
    auto* box = Control<ui::CheckBox>(id);
    return box != nullptr && box->GetCheck() == ui::kChecked;
}

bool NLX_EditIdleConditionDialog::OnInitDialog() {
    if (auto* box = Control<ui::CheckBox>(kStop))
        box->SetCheck(m_condition.GetStopIf() ? ui::kChecked : ui::kUnchecked);
    auto* states = NLX_AttachControl<NLX_ComboBoxEnum>(*this, kState, false);
    if (states != nullptr)
        NLX_AddIdleStates(*states);
    SelectOrUnknown(states, m_condition.GetStopState());
    if (auto* box = Control<ui::CheckBox>(kRestart))
        box->SetCheck(m_condition.GetStartIf() ? ui::kChecked : ui::kUnchecked);
    SetControlText(kIdleTime, std::to_wstring(m_condition.GetDelay().GetValue()));
    auto* units = NLX_AttachControl<NLX_ComboBoxEnum>(*this, kIdleTimeUnits, false);
    if (units != nullptr)
        NLX_AddTimespanUnits(*units, false);
    SelectOrUnknown(units, m_condition.GetDelay().GetUnits());
    OnStateChange();
    UpdateIdleTimeControls();
    return ui::Dialog::OnInitDialog();
}

void NLX_EditIdleConditionDialog::OnStateChange() {
    if (auto* states = Control<NLX_ComboBoxEnum>(kState))
        NLX_RemoveUnknownPlaceholder(*states);
    const int32_t state = SelectedValue(*this, kState);
    m_condition.SetStopState(state);
    const int32_t caption =
        state == NLX_IDLE_STATE_IDLE ? kRestartIfNonIdleText : kRestartIfIdleText;
    if (auto* box = Control<ui::CheckBox>(kRestart))
        box->setText(QString::fromStdWString(Text(caption)));
}

void NLX_EditIdleConditionDialog::UpdateIdleTimeControls() {
    const bool enable = IsChecked(kStop) || IsChecked(kRestart);
    for (int id : {kIdleTimeLabel, kIdleTime, kIdleTimeUnits}) EnableControl(id, enable);
}

bool NLX_EditIdleConditionDialog::OnCommand(int id, int code) {
    if (id == kState && code == ui::code::kComboSelChange) {
        OnStateChange();
        return true;
    }
    if (id == kIdleTimeUnits && code == ui::code::kComboSelChange) {
        if (auto* units = Control<NLX_ComboBoxEnum>(kIdleTimeUnits))
            units->RemovePlaceholder(kPlaceholder);
        return true;
    }
    if ((id == kStop || id == kRestart) && code == ui::code::kClicked) {
        UpdateIdleTimeControls();
        return true;
    }
    return ui::Dialog::OnCommand(id, code);
}

void NLX_EditIdleConditionDialog::OnOK() {
    m_condition.SetStopIf(IsChecked(kStop));
    m_condition.SetStopState(SelectedValue(*this, kState));
    m_condition.SetStartIf(IsChecked(kRestart));
    m_condition.SetDelayValue(static_cast<int32_t>(NLX_UnsignedOfText(GetControlText(kIdleTime))));
    m_condition.SetDelayUnits(SelectedValue(*this, kIdleTimeUnits));
    EndDialog(NLX_IDOK);
}

bool NLX_EditIdleConditionDialog::OnHelp(const ui::HelpRequest&) {
    return NLX_ShowEditorHelp(L"dialog_taskconditions.htm");
}

NLX_EditIdleTriggerDialog::NLX_EditIdleTriggerDialog(QWidget* parent)
    : ui::Dialog(kIdleTriggerTemplate, parent) {}

bool NLX_EditIdleTriggerDialog::OnInitDialog() {
    auto* states = NLX_AttachControl<NLX_ComboBoxEnum>(*this, kState, false);
    if (states != nullptr)
        NLX_AddIdleStates(*states);
    SelectOrUnknown(states, m_params.value);
    SetControlText(kDelay, std::to_wstring(m_params.delay.GetValue()));
    auto* units = NLX_AttachControl<NLX_ComboBoxEnum>(*this, kDelayUnits, false);
    if (units != nullptr)
        NLX_AddTimespanUnits(*units, true);
    SelectOrUnknown(units, m_params.delay.GetUnits());
    if (states != nullptr)
        NLX_RemoveUnknownPlaceholder(*states);
    m_params.value = SelectedValue(*this, kState);
    return ui::Dialog::OnInitDialog();
}

void NLX_EditIdleTriggerDialog::OnOK() {
    m_params.delay = ReadDelay(*this, kDelay, kDelayUnits);
    m_params.value = SelectedValue(*this, kState);
    EndDialog(NLX_IDOK);
}

bool NLX_EditIdleTriggerDialog::OnHelp(const ui::HelpRequest&) {
    return NLX_ShowEditorHelp(L"dialog_triggeridle.htm");
}

NLX_EditPresetTriggerDialog::NLX_EditPresetTriggerDialog(QWidget* parent)
    : ui::Dialog(kPresetTriggerTemplate, parent) {}

bool NLX_EditPresetTriggerDialog::OnInitDialog() {
    // Presets count from 1 here; 0 is any preset (-1).
    SetControlText(kPreset, std::to_wstring(m_params.value + 1));
    SetControlText(kDelay, std::to_wstring(m_params.delay.GetValue()));
    if (auto* units = NLX_AttachControl<NLX_ComboBoxEnum>(*this, kDelayUnits, false)) {
        NLX_AddTimespanUnits(*units, true);
        units->SelectValue(m_params.delay.GetUnits());
    }
    return ui::Dialog::OnInitDialog();
}

void NLX_EditPresetTriggerDialog::OnOK() {
    m_params.value = static_cast<int32_t>(NLX_UnsignedOfText(GetControlText(kPreset))) - 1;
    m_params.delay = ReadDelay(*this, kDelay, kDelayUnits);
    EndDialog(NLX_IDOK);
}

bool NLX_EditPresetTriggerDialog::OnHelp(const ui::HelpRequest&) {
    return NLX_ShowEditorHelp(L"dialog_triggerpreset.htm");
}
