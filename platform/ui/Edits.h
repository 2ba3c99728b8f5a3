#pragma once
// Edit controls: a line edit (numeric, password shown as U+25CF, read-only),
// a read-only multi-line text, the IPv4 address control of four fields and
// the time picker. Every change of the text, typed or set, sends
// kEditChange; losing the focus sends kEditKillFocus.

#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <array>
#include <cstdint>

#include "core/Timestamp.h"
#include "platform/ui/Control.h"

namespace ui {

class Edit : public QLineEdit, public Control {
  public:
    static constexpr uint32_t kNumber = 0x1;    // digits only
    static constexpr uint32_t kPassword = 0x2;  // shown as U+25CF
    static constexpr uint32_t kReadOnly = 0x4;
    Edit(Window* owner, int id, uint32_t style, QWidget* parent);
    void SetLimitText(int characters) { setMaxLength(characters); }

  protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

class MultiLineEdit : public QPlainTextEdit, public Control {
  public:
    MultiLineEdit(Window* owner, int id, bool readOnly, QWidget* parent);

  protected:
    void focusOutEvent(QFocusEvent* event) override;
};

// Four fields of 0 to 255; a full field or "." moves on to the next one.
class IpAddress : public QWidget, public Control {
  public:
    IpAddress(Window* owner, int id, QWidget* parent);
    // The number of fields that are not blank; the address has blank fields 0.
    int GetAddress(uint32_t& address) const;
    void SetAddress(uint32_t address);
    void ClearAddress();
    bool IsBlank() const;
    void SetFieldFocus(int field);
    QLineEdit* Field(int index) const { return m_fields[index]; }

  private:
    void FieldEdited(int index);

    std::array<QLineEdit*, 4> m_fields{};
};

// Sends kTimeChange when the user changes the time. The day form picks a
// month and day of the leap year 2000 (so February 29 is there), shows no
// year and names the months in English whatever the locale.
class TimePicker : public QDateTimeEdit, public Control {
  public:
    enum class Form { kDateTime, kTimeOnly, kDayOfYear };

    TimePicker(Window* owner, int id, Form form, QWidget* parent);
    NLX_Timestamp GetTime() const;
    // Sends nothing. The day form takes the month and day only.
    void SetTime(const NLX_Timestamp& time);

  private:
    Form m_form;
    bool m_setting = false;
};

// The picker form of a template style.
TimePicker::Form PickerForm(uint32_t style);

}  // namespace ui
