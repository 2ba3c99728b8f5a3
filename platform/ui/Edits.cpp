/*
 * Builds the edit controls on Qt widgets and turns their signals into notification codes. The text
 * controls send theirs from textChanged, while the time picker sends its own through SendNotify
 * and mutes itself during SetTime. In the address control a shared validator and a key filter for
 * each field check the typing, and SetFieldFocus carries out the moves between fields.
 */
#include <QFocusEvent>

#include "platform/ui/Edits.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QRegularExpressionValidator>

#include "platform/ui/Template.h"

namespace ui {

Edit::Edit(Window* owner, int id, uint32_t style, QWidget* parent)
    : QLineEdit(parent), Control(owner, id, this) {
    // The validator limits what the user enters; text put in by setText is not checked by it.
    if (style & kNumber)
        setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
    if (style & kPassword) {
        setEchoMode(QLineEdit::Password);
        setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 9679; }"));
    }
    setReadOnly(style & kReadOnly);
    QObject::connect(this, &QLineEdit::textChanged, [this] { SendCommand(code::kEditChange); });
}

void Edit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    SendCommand(code::kEditSetFocus);
}

void Edit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // A popup of the control's own (its list, a context menu) keeps the focus.
    if (event->reason() == Qt::PopupFocusReason)
        return;
    SendCommand(code::kEditKillFocus);
}

MultiLineEdit::MultiLineEdit(Window* owner, int id, bool readOnly, QWidget* parent)
    : QPlainTextEdit(parent), Control(owner, id, this) {
    setReadOnly(readOnly);
    QObject::connect(this, &QPlainTextEdit::textChanged,
                     [this] { SendCommand(code::kEditChange); });
}

void MultiLineEdit::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    // A popup of the control's own (its list, a context menu) keeps the focus.
    if (event->reason() == Qt::PopupFocusReason)
        return;
    SendCommand(code::kEditKillFocus);
}

namespace {

// Turns "." into a move to the next field.
class DotFilter : public QObject {
  public:
    DotFilter(IpAddress* owner, int field) : QObject(owner), m_owner(owner), m_field(field) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            // A "." right after a full field moved on is the same step.
            if (key->key() == Qt::Key_Period) {
                auto* field = static_cast<QLineEdit*>(watched);
                // Typing 192 fills field 0 and moves to field 1; if that is blank, the "." typed
                // next is swallowed instead of skipping to field 2. In the last field "." does
                // nothing.
                if (!field->text().isEmpty() && m_field < 3)
                    m_owner->SetFieldFocus(m_field + 1);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    IpAddress* m_owner;
    int m_field;
};

}  // namespace

IpAddress::IpAddress(Window* owner, int id, QWidget* parent)
    : QWidget(parent), Control(owner, id, this) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // One validator serves the four fields and takes 0 to 255 without leading zeros, or nothing:
    // after "25" a "6" is refused, and so is a second digit after "0".
    auto* byte = new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("([0-9]|[1-9][0-9]|1[0-9][0-9]|2[0-4][0-9]|25[0-5])?")),
        this);
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            layout->addWidget(new QLabel(QStringLiteral("."), this));
        auto* field = new QLineEdit(this);
        field->setValidator(byte);
        field->setMaxLength(3);
        field->setAlignment(Qt::AlignCenter);
        field->installEventFilter(new DotFilter(this, i));
        layout->addWidget(field);
        m_fields[i] = field;
        // textEdited fires for user edits only, so SetAddress and ClearAddress do not move the
        // focus. textChanged fires for those too, so one SetAddress can send up to four change
        // codes.
        QObject::connect(field, &QLineEdit::textEdited, [this, i] { FieldEdited(i); });
        QObject::connect(field, &QLineEdit::textChanged,
                         [this] { SendCommand(code::kEditChange); });
    }
    setFocusProxy(m_fields[0]);
}

void IpAddress::FieldEdited(int index) {
    if (m_fields[index]->text().size() == 3 && index < 3)
        SetFieldFocus(index + 1);
}

int IpAddress::GetAddress(uint32_t& address) const {
    address = 0;
    int filled = 0;
    for (QLineEdit* field : m_fields) {
        // The shift comes before the blank test so that a blank field still takes up its byte:
        // 192, 168, blank, 1 gives 0xC0A80001 and a count of 3.
        address <<= 8;
        if (field->text().isEmpty())
            continue;
        address |= field->text().toUInt() & 0xFF;
        ++filled;
    }
    return filled;
}

// Field 0 takes the highest byte, so 0xC0A80001 fills in 192, 168, 0 and 1. A zero byte is written
// as "0", so no field is blank afterwards.
void IpAddress::SetAddress(uint32_t address) {
    for (int i = 0; i < 4; ++i)
        m_fields[i]->setText(QString::number(address >> (24 - 8 * i) & 0xFF));
}

void IpAddress::ClearAddress() {
    for (QLineEdit* field : m_fields) field->clear();
}

bool IpAddress::IsBlank() const {
    for (QLineEdit* field : m_fields)
        if (!field->text().isEmpty())
            return false;
    return true;
}

// An index out of range is ignored. Selecting the text lets the next digit replace it, where a
// full field would otherwise refuse more.
void IpAddress::SetFieldFocus(int field) {
    if (field < 0 || field > 3)
        return;
    m_fields[field]->setFocus(Qt::OtherFocusReason);
    m_fields[field]->selectAll();
}

namespace {
// The day form's range lies within this year, so GetTime reports it as the year there.
constexpr int kDayYear = 2000;
}  // namespace

// The day flag wins when both flags are set.
TimePicker::Form PickerForm(uint32_t flags) {
    if (flags & style::kDayOfYear)
        return TimePicker::Form::kDayOfYear;
    return flags & style::kTimeOnly ? TimePicker::Form::kTimeOnly : TimePicker::Form::kDateTime;
}

TimePicker::TimePicker(Window* owner, int id, Form form, QWidget* parent)
    : QDateTimeEdit(parent), Control(owner, id, this), m_form(form) {
    switch (form) {
        case Form::kDateTime:
            setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            break;
        case Form::kTimeOnly:
            setDisplayFormat(QStringLiteral("HH:mm:ss"));
            break;
        case Form::kDayOfYear:
            // The month names come from the picker's own locale.
            setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
            setDisplayFormat(QStringLiteral("MMMM dd"));
            setDateRange(QDate(kDayYear, 1, 1), QDate(kDayYear, 12, 31));
            setDate(QDate(kDayYear, 1, 1));
            break;
    }
    // Connected last, so the range and date set above send nothing.
    QObject::connect(this, &QDateTimeEdit::dateTimeChanged, [this] {
        if (!m_setting)
            SendNotify(code::kTimeChange);
    });
}

NLX_Timestamp TimePicker::GetTime() const {
    QDateTime value = dateTime();
    NLX_Timestamp time;
    time.year = value.date().year();
    time.month = value.date().month();
    time.day = value.date().day();
    // Qt counts Monday as 1 and Sunday as 7; the remainder turns Sunday into 0 and leaves the
    // other days as they are.
    time.dayOfWeek = value.date().dayOfWeek() % 7;
    time.hour = value.time().hour();
    time.minute = value.time().minute();
    time.second = value.time().second();
    time.millisecond = 0;
    return time;
}

// Qt emits dateTimeChanged from within the set calls, so m_setting must be up around them and down
// again on both ways out, or later user changes would go unreported.
void TimePicker::SetTime(const NLX_Timestamp& time) {
    m_setting = true;
    if (m_form == Form::kDayOfYear) {
        const QDate day(kDayYear, time.month, time.day);
        if (day.isValid())
            setDate(day);
        m_setting = false;
        return;
    }
    // A year of 0 or less keeps the current date and sets only the time; negative time parts count
    // as 0.
    QDate date = time.year > 0 ? QDate(time.year, time.month, time.day) : this->date();
    setDateTime(QDateTime(
        date, QTime(std::max(time.hour, 0), std::max(time.minute, 0), std::max(time.second, 0))));
    m_setting = false;
}

}  // namespace ui
