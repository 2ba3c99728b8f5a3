#include "quendrel/dialogs/tasks/EditScheduleDialog.h"

#include <string>

#include "core/Clock.h"
#include "core/Log.h"
#include "core/UIServices.h"
#include "core/UserTexts.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Edits.h"
#include "platform/ui/MessageBox.h"
#include "quendrel/dialogs/tasks/SetFieldRows.h"
#include "quendrel/panels/EditorHelp.h"
#include "quendrel/uiframework/ModelViewComboBox.h"
#include "quendrel/uiframework/ModelViewControls.h"

namespace {

using Editor = NLX_EditScheduleDialog;
using ui::ControlKind;

constexpr int32_t kStartInvalidText = 636;
constexpr int32_t kEndInvalidText = 637;
constexpr int32_t kUnitsInvalidText = 638;
constexpr int32_t kIntervalInvalidText = 639;
constexpr int32_t kRecurrenceText = 650;
constexpr uint32_t kDefaultRepeatCount = 60;

constexpr int32_t kNoneText = 393;
constexpr NLX_ValueText kUnits[] = {{5, L"Seconds"}, {4, L"Minutes"}, {3, L"Hours"}};
constexpr const wchar_t* kDayNames[] = {L"Sunday",   L"Monday", L"Tuesday", L"Wednesday",
                                        L"Thursday", L"Friday", L"Saturday"};

constexpr uint32_t kTime = ui::style::kTimeOnly;
constexpr uint32_t kDay = ui::style::kDayOfYear;

constexpr ui::ControlTemplate kControls[] = {
    {-1, ControlKind::StaticText, L"&Start time:", 0, 0, 0},
    {Editor::kStartTime, ControlKind::TimePicker, nullptr, kTime, 0, 0},
    {Editor::kRepeat, ControlKind::CheckBox, L"&Repeat every", 0, 0, 1},
    {Editor::kRepeatCount, ControlKind::Edit, L"", ui::style::kNumber, 0, 1},
    {Editor::kRepeatUnits, ControlKind::DropList, nullptr, 0, 0, 1},
    {Editor::kUntilLabel, ControlKind::StaticText, L"&Until:", 0, 0, 2},
    {Editor::kUntil, ControlKind::TimePicker, nullptr, kTime, 0, 2},
    {Editor::kDaily, ControlKind::RadioButton, L"&Daily", ui::style::kGroup, 0, 3},
    {Editor::kWeekly, ControlKind::RadioButton, L"&Weekly", 0, 0, 3},
    {Editor::kDaysLabel, ControlKind::StaticText, L"Run on the fo&llowing days:", 0, 0, 4},
    {Editor::kDays, ControlKind::CheckList, nullptr, 0, 0, 5},
    {Editor::kBetween, ControlKind::CheckBox, L"Run &between the specified days every year:", 0, 0,
     6},
    {Editor::kStartDayLabel, ControlKind::StaticText, L"S&tart day:", 0, 0, 7},
    {Editor::kStartDay, ControlKind::TimePicker, nullptr, kDay, 0, 7},
    {Editor::kEndDayLabel, ControlKind::StaticText, L"&End day:", 0, 0, 8},
    {Editor::kEndDay, ControlKind::TimePicker, nullptr, kDay, 0, 8},
    {NLX_IDOK, ControlKind::PushButton, L"OK", ui::style::kDefault, 0, 9},
    {NLX_IDCANCEL, ControlKind::PushButton, L"Cancel", 0, 0, 9},
};

constexpr ui::DialogTemplate kTemplate{L"Edit Schedule", kControls, 200, 0};

// The time pickers carry the time of day on 1 January 2000.
NLX_Timestamp OnPickerDate(NLX_Timestamp time) {
    time.year = 2000;
    time.month = 1;
    time.day = 1;
    time.dayOfWeek = 0;
    return time;
}

NLX_Timestamp DayOr(const NLX_Timestamp& day, int32_t month, int32_t dayOfMonth) {
    NLX_Timestamp result;
    if (day.IsDateValid())
        result.SetDate(2000, day.month, day.day);
    else
        result.SetDate(2000, month, dayOfMonth);
    return result;
}

std::wstring Text(int32_t id) {
    std::wstring text;
    NLX_LoadStringResource(id, text);
    return text;
}

}  // namespace

void NLX_AddTimespanUnits(NLX_ComboBoxEnum& list, bool withNone) {
    if (withNone)
        list.AddItem(Text(kNoneText), NLX_TIMESPAN_NONE);
    for (const NLX_ValueText& unit : kUnits) list.AddItem(unit.text, unit.value);
}

NLX_EditScheduleDialog::NLX_EditScheduleDialog(QWidget* parent) : ui::Dialog(kTemplate, parent) {}

bool NLX_EditScheduleDialog::IsChecked(int id) const {
    if (auto* box = Control<ui::CheckBox>(id))
        return box->GetCheck() == ui::kChecked;
    auto* radio = Control<ui::RadioButton>(id);
    return radio != nullptr && radio->GetCheck() == ui::kChecked;
}

bool NLX_EditScheduleDialog::OnInitDialog() {
    if (auto* units = NLX_AttachControl<NLX_ComboBoxEnum>(*this, kRepeatUnits, false))
        NLX_AddTimespanUnits(*units, false);
    NLX_AttachControl<NLX_ModelViewCheckListBox>(*this, kDays);
    InitTimes();
    InitRepeat();
    InitRecurrence();
    UpdateOkButton();
    UpdateDayControls();
    InitDateInterval();
    return ui::Dialog::OnInitDialog();
}

void NLX_EditScheduleDialog::InitTimes() {
    auto* start = Control<ui::TimePicker>(kStartTime);
    auto* until = Control<ui::TimePicker>(kUntil);
    if (start == nullptr || until == nullptr)
        return;
    // Without a start time the picker shows the current time.
    NLX_Timestamp startTime = m_schedule.GetStartTime();
    if (!startTime.IsTimeOfDayValid())
        startTime = NLX_ClockLocalNow();
    start->SetTime(OnPickerDate(startTime));

    NLX_Timestamp end = m_schedule.GetEndTime();
    if (!end.IsTimeOfDayValid()) {
        end = OnPickerDate(start->GetTime());
        end.AddHours(1);
    }
    until->SetTime(OnPickerDate(end));
}

void NLX_EditScheduleDialog::InitRepeat() {
    const NLX_TimespanUnitValue& repeat = m_schedule.GetRepeat();
    auto* units = Control<NLX_ComboBoxEnum>(kRepeatUnits);
    const bool repeating = repeat.GetUnits() != NLX_TIMESPAN_NONE;
    if (units != nullptr)
        units->SelectValue(repeating ? repeat.GetUnits() : 5);
    if (auto* box = Control<ui::CheckBox>(kRepeat))
        box->SetCheck(repeating ? ui::kChecked : ui::kUnchecked);
    if (repeat.GetValue() == 0)
        m_schedule.SetRepeatValue(kDefaultRepeatCount);
    SetControlText(kRepeatCount, std::to_wstring(m_schedule.GetRepeat().GetValue()));
    UpdateRepeatControls();
}

void NLX_EditScheduleDialog::InitRecurrence() {
    const NLX_TaskRecurrenceInfo& recurrence = m_schedule.GetRecurrence();
    const int32_t type = recurrence.GetType();
    const bool weekly = type == NLX_RECURRENCE_WEEKLY;
    if (type != NLX_RECURRENCE_DAILY && !weekly)
        NLX_LOG(NLX_LOG_ERROR, L"Unhandled recurrence type %d", type);
    if (auto* radio = Control<ui::RadioButton>(weekly ? kWeekly : kDaily))
        radio->SetCheck(ui::kChecked);
    auto* days = Control<NLX_ModelViewCheckListBox>(kDays);
    if (days == nullptr)
        return;
    for (int day = 0; day < 7; ++day) {
        const int index = days->AddString(kDayNames[day]);
        days->SetItemData(index, day);
        const bool set = (recurrence.GetDays().days & (1u << day)) != 0;
        days->SetCheck(index, set ? ui::kChecked : ui::kUnchecked);
    }
}

void NLX_EditScheduleDialog::InitDateInterval() {
    const NLX_TaskDateIntervalInfo& interval = m_schedule.GetDateInterval();
    if (auto* box = Control<ui::CheckBox>(kBetween))
        box->SetCheck(interval.IsEnabled() ? ui::kChecked : ui::kUnchecked);
    if (auto* first = Control<ui::TimePicker>(kStartDay))
        first->SetTime(DayOr(interval.GetStart(), 1, 1));
    if (auto* last = Control<ui::TimePicker>(kEndDay))
        last->SetTime(DayOr(interval.GetEnd(), 12, 31));
    UpdateDateControls();
}

void NLX_EditScheduleDialog::UpdateRepeatControls() {
    const bool repeat = IsChecked(kRepeat);
    for (int id : {kRepeatCount, kRepeatUnits, kUntilLabel, kUntil}) EnableControl(id, repeat);
}

void NLX_EditScheduleDialog::UpdateDayControls() {
    const bool weekly = IsChecked(kWeekly) && !IsChecked(kDaily);
    EnableControl(kDaysLabel, weekly);
    EnableControl(kDays, weekly);
}

void NLX_EditScheduleDialog::UpdateDateControls() {
    const bool between = IsChecked(kBetween);
    for (int id : {kStartDayLabel, kStartDay, kEndDayLabel, kEndDay}) EnableControl(id, between);
}

void NLX_EditScheduleDialog::UpdateOkButton() {
    bool anyDay = false;
    if (auto* days = Control<NLX_ModelViewCheckListBox>(kDays)) {
        for (int i = 0; i < days->GetCount(); ++i)
            anyDay = anyDay || days->GetCheck(i) == ui::kChecked;
    }
    const bool enable = !IsChecked(kWeekly) || anyDay;
    if (!enable && FocusedControl() == NLX_IDOK)
        FocusControl(NextControl(NLX_IDOK));
    EnableControl(NLX_IDOK, enable);
}

bool NLX_EditScheduleDialog::OnCommand(int id, int code) {
    switch (id) {
        case kRepeat:
            UpdateRepeatControls();
            return true;
        case kDaily:
        case kWeekly:
            UpdateDayControls();
            UpdateOkButton();
            return true;
        case kDays:
            if (code == ui::code::kCheckListChange)
                UpdateOkButton();
            return true;
        case kBetween:
            UpdateDateControls();
            return true;
        default:
            return ui::Dialog::OnCommand(id, code);
    }
}

void NLX_EditScheduleDialog::Refuse(int stringId, int focusId) {
    ui::GetMessageBoxes().Show(Text(stringId), kTemplate.caption, NLX_MB_OK | NLX_MB_ICONWARNING);
    if (focusId != 0)
        FocusControl(focusId);
}

void NLX_EditScheduleDialog::OnOK() {
    auto* start = Control<ui::TimePicker>(kStartTime);
    auto* until = Control<ui::TimePicker>(kUntil);
    if (start == nullptr || until == nullptr)
        return;
    NLX_Timestamp time = start->GetTime();
    time.ClearMilliseconds();
    m_schedule.SetStartTime(time);
    if (!m_schedule.GetStartTime().IsTimeOfDayValid())
        return Refuse(kStartInvalidText, kStartTime);
    time = until->GetTime();
    time.ClearMilliseconds();
    m_schedule.SetEndTime(time);

    if (!IsChecked(kRepeat)) {
        m_schedule.ClearRepeat();
    } else {
        auto* units = Control<NLX_ComboBoxEnum>(kRepeatUnits);
        if (m_schedule.SetRepeatUnits(units ? units->GetSelectedValue() : -1) != NLX_STATUS_OK)
            return Refuse(kUnitsInvalidText, kRepeatUnits);
        const uint32_t count = NLX_UnsignedOfText(GetControlText(kRepeatCount));
        if (m_schedule.SetRepeatValue(count) != NLX_STATUS_OK)
            return Refuse(kIntervalInvalidText, kRepeatCount);
        if (!m_schedule.GetEndTime().IsTimeOfDayValid())
            return Refuse(kEndInvalidText, kUntil);
    }
    if (!ReadRecurrence())
        return;
    ReadDateInterval();
    EndDialog(NLX_IDOK);
}

bool NLX_EditScheduleDialog::ReadRecurrence() {
    if (IsChecked(kDaily)) {
        m_schedule.SetDaily();
        return true;
    }
    if (!IsChecked(kWeekly)) {
        Refuse(kRecurrenceText, 0);
        return false;
    }
    NLX_DayOfWeekInfo days;
    if (auto* list = Control<NLX_ModelViewCheckListBox>(kDays)) {
        for (int i = 0; i < list->GetCount(); ++i) {
            const uint32_t bit = 1u << list->GetItemData(i);
            if (list->GetCheck(i) == ui::kChecked)
                days.days |= bit;
            else
                days.days &= ~bit;
        }
    }
    m_schedule.SetWeekly(days);
    return true;
}

void NLX_EditScheduleDialog::ReadDateInterval() {
    NLX_TaskDateIntervalInfo interval;
    interval.SetEnabled(IsChecked(kBetween));
    const auto dateOf = [this](int id) {
        NLX_Timestamp day;
        if (auto* picker = Control<ui::TimePicker>(id)) {
            const NLX_Timestamp picked = picker->GetTime();
            day.SetDate(picked.year, picked.month, picked.day);
        }
        return day;
    };
    interval.SetStart(dateOf(kStartDay));
    interval.SetEnd(dateOf(kEndDay));
    m_schedule.SetDateInterval(interval);
}

bool NLX_EditScheduleDialog::OnHelp(const ui::HelpRequest&) {
    return NLX_ShowEditorHelp(L"dialog_schedule.htm");
}
