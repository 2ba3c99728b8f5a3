#pragma once
// The schedule of a schedule trigger: the start time, an optional repeat up
// to an end time, daily or on chosen weekdays, and optionally only between
// two days of every year.

#include "deviceprops/TaskScheduleInfo.h"
#include "platform/ui/Dialog.h"

class NLX_ComboBoxEnum;

// Fills a list with the timespan units "Seconds" (5), "Minutes" (4) and
// "Hours" (3), after "<None>" (-1) when asked.
void NLX_AddTimespanUnits(NLX_ComboBoxEnum& list, bool withNone);

inline constexpr int NLX_IDD_EDIT_SCHEDULE = 618;

class NLX_EditScheduleDialog : public ui::Dialog {
  public:
    static constexpr int kStartTime = 1008;
    static constexpr int kRepeat = 1011;
    static constexpr int kRepeatCount = 1009;
    static constexpr int kRepeatUnits = 1010;
    static constexpr int kUntilLabel = 1393;
    static constexpr int kUntil = 1012;
    static constexpr int kDaily = 1389;
    static constexpr int kWeekly = 1390;
    static constexpr int kDaysLabel = 1392;
    static constexpr int kDays = 1391;
    static constexpr int kBetween = 1541;
    static constexpr int kStartDayLabel = 1543;
    static constexpr int kStartDay = 1540;
    static constexpr int kEndDayLabel = 1544;
    static constexpr int kEndDay = 1542;

    explicit NLX_EditScheduleDialog(QWidget* parent = nullptr);

    void SetSchedule(const NLX_TaskScheduleInfo& schedule) { m_schedule = schedule; }
    const NLX_TaskScheduleInfo& GetSchedule() const { return m_schedule; }

  protected:
    bool OnInitDialog() override;
    bool OnCommand(int id, int code) override;
    void OnOK() override;
    bool OnHelp(const ui::HelpRequest& request) override;

  private:
    void InitTimes();
    void InitRepeat();
    void InitRecurrence();
    void InitDateInterval();
    void UpdateRepeatControls();
    void UpdateDayControls();
    void UpdateDateControls();
    void UpdateOkButton();
    bool IsChecked(int id) const;
    // Shows the message and moves the focus to the control.
    void Refuse(int stringId, int focusId);
    bool ReadRecurrence();
    void ReadDateInterval();

    NLX_TaskScheduleInfo m_schedule;
};
