/*
 * Puts combo boxes, list boxes and check lists on Qt widgets while callers work with indexes, wide
 * strings and integer item data. User actions arrive as Qt signals or overridden events and leave
 * through SendCommand. The combo listens to signals that Qt emits for user actions only, whereas
 * the list signals also fire on changes made by code, so the list classes raise m_setting around
 * such changes to keep them silent. A combo may take its item texts from a callback, which drawing
 * and searching then use in place of the stored text.
 */
#include <QFocusEvent>

#include "platform/ui/Lists.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QPainter>
#include <QStylePainter>
#include <QStyledItemDelegate>

#include "platform/ui/Buttons.h"
#include "platform/ui/QtString.h"

namespace ui {
namespace {

// One above Qt::UserRole, the role QComboBox uses by default for an item's user data, so the two
// do not collide.
constexpr int kDataRole = Qt::UserRole + 1;

// Draws the items of a combo with a text callback.
class CallbackTextDelegate : public QStyledItemDelegate {
  public:
    CallbackTextDelegate(ComboBox* combo) : QStyledItemDelegate(combo), m_combo(combo) {}

  protected:
    // Replaces the text after the base class has filled the option. The callback is asked at each
    // drawing, so the popup list follows changes in the item data without the stored strings being
    // touched.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        const ComboBox::TextCallback& callback = m_combo->GetTextCallback();
        if (callback)
            option->text = ToQString(callback(index.row(), m_combo->GetItemData(index.row())));
    }

  private:
    ComboBox* m_combo;
};

}  // namespace

ComboBox::ComboBox(Window* owner, int id, bool editable, QWidget* parent)
    : QComboBox(parent), Control(owner, id, this) {
    setEditable(editable);
    // Without this, pressing Enter in an editable combo would add the typed text to the list.
    setInsertPolicy(QComboBox::NoInsert);
    // Qt emits activated only for a user's choice, even when the same item is chosen again, so
    // SetCurSel needs no guard here.
    QObject::connect(this, &QComboBox::activated, [this] { SendCommand(code::kComboSelChange); });
    // A combo that is not editable has no line edit to connect to. textEdited, unlike textChanged,
    // stays silent when code sets the text.
    if (editable)
        QObject::connect(lineEdit(), &QLineEdit::textEdited,
                         [this] { SendCommand(code::kComboEditChange); });
}

int ComboBox::AddString(std::wstring_view text) {
    addItem(ToQString(text));
    return count() - 1;
}

int ComboBox::InsertString(int index, std::wstring_view text) {
    // An index outside the list appends: with 3 items, both -1 and 9 insert at 3, and 3 is
    // returned.
    if (index < 0 || index > count())
        index = count();
    insertItem(index, ToQString(text));
    return index;
}

int ComboBox::DeleteString(int index) {
    if (index < 0 || index >= count())
        return kNoItem;
    removeItem(index);
    // Returns how many items are left, not an index: deleting one of 3 items gives 2, and deleting
    // the last one gives 0, which is still success.
    return count();
}

bool ComboBox::SetItemData(int index, intptr_t data) {
    if (index < 0 || index >= count())
        return false;
    setItemData(index, QVariant::fromValue<qlonglong>(data), kDataRole);
    return true;
}

intptr_t ComboBox::GetItemData(int index) const {
    // An item without data, or an index outside the list, gives an invalid QVariant and so 0; the
    // result cannot tell that from a stored 0.
    return static_cast<intptr_t>(itemData(index, kDataRole).toLongLong());
}

int ComboBox::SetCurSel(int index) {
    setCurrentIndex(index >= 0 && index < count() ? index : -1);
    return currentIndex();
}

std::wstring ComboBox::GetItemText(int index) const {
    // The range is checked first so that the callback is never asked about an item that does not
    // exist; otherwise itemText returns an empty string.
    if (m_textCallback && index >= 0 && index < count())
        return m_textCallback(index, GetItemData(index));
    return FromQString(itemText(index));
}

int ComboBox::Find(int after, std::wstring_view text, bool exact) const {
    QString wanted = ToQString(text);
    int n = count();
    // Visits each item once and ends with the start item itself. With 3 items and after = 1 the
    // order is 2, 0, 1; with after = -1 it is 0, 1, 2. An empty list skips the loop, so the
    // remainder is never taken by zero.
    for (int step = 1; step <= n; ++step) {
        int index = (after + step) % n;
        if (after < 0)
            index = step - 1;
        // Compares the text the user sees, so a callback's text is searched rather than the stored
        // string.
        QString item = ToQString(GetItemText(index));
        bool match = exact ? item.compare(wanted, Qt::CaseInsensitive) == 0
                           : item.startsWith(wanted, Qt::CaseInsensitive);
        if (match)
            return index;
    }
    return kNoItem;
}

int ComboBox::FindString(int after, std::wstring_view prefix) const {
    return Find(after, prefix, false);
}

int ComboBox::FindStringExact(int after, std::wstring_view text) const {
    return Find(after, text, true);
}

int ComboBox::FindItemData(intptr_t data) const {
    for (int i = 0; i < count(); ++i)
        if (GetItemData(i) == data)
            return i;
    return kNoItem;
}

void ComboBox::SetTextCallback(TextCallback callback) {
    m_textCallback = std::move(callback);
    // The delegate covers the rows of the popup list; the closed box is drawn by paintEvent. The
    // combo is the delegate's parent and so outlives its pointer to it.
    setItemDelegate(new CallbackTextDelegate(this));
    update();
}

void ComboBox::showPopup() {
    // Sent before the list opens, so a handler can still fill or change the items that will be
    // shown.
    SendCommand(code::kComboDropDown);
    // Set before the base call, since opening the popup can take the focus and focusOutEvent must
    // already know why.
    m_popupShown = true;
    QComboBox::showPopup();
}

void ComboBox::hidePopup() {
    QComboBox::hidePopup();
    m_popupShown = false;
    SendCommand(code::kComboCloseUp);
}

void ComboBox::focusOutEvent(QFocusEvent* event) {
    QComboBox::focusOutEvent(event);
    // A popup of the control's own (its list, a context menu) keeps the focus.
    if (event->reason() == Qt::PopupFocusReason || m_popupShown)
        return;
    SendCommand(code::kComboKillFocus);
}

void ComboBox::paintEvent(QPaintEvent* event) {
    // An editable combo shows its text in the line edit, so only a closed drop list needs the
    // callback's text painted here.
    if (!m_textCallback || isEditable()) {
        QComboBox::paintEvent(event);
        return;
    }
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText = currentIndex() >= 0 ? ToQString(GetItemText(currentIndex())) : QString();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}

ListBox::ListBox(Window* owner, int id, QWidget* parent)
    : QListWidget(parent), Control(owner, id, this) {
    // currentRowChanged also fires when code moves the current row, hence the test of m_setting.
    QObject::connect(this, &QListWidget::currentRowChanged, [this] {
        if (!m_setting)
            SendCommand(code::kListSelChange);
    });
    QObject::connect(this, &QListWidget::itemDoubleClicked,
                     [this] { SendCommand(code::kListDoubleClick); });
}

int ListBox::AddString(std::wstring_view text) {
    addItem(ToQString(text));
    return count() - 1;
}

int ListBox::InsertString(int index, std::wstring_view text) {
    if (index < 0 || index > count())
        index = count();
    // Inserting above the current item shifts its row, which could otherwise be reported as a
    // selection by the user.
    m_setting = true;
    insertItem(index, ToQString(text));
    m_setting = false;
    return index;
}

int ListBox::DeleteString(int index) {
    if (index < 0 || index >= count())
        return kNoItem;
    m_setting = true;
    // takeItem removes the item from the list and hands its ownership to the caller, so it has to
    // be deleted here.
    delete takeItem(index);
    m_setting = false;
    return count();
}

void ListBox::ResetContent() {
    m_setting = true;
    clear();
    m_setting = false;
}

bool ListBox::SetItemData(int index, intptr_t data) {
    QListWidgetItem* entry = item(index);
    if (entry == nullptr)
        return false;
    entry->setData(kDataRole, QVariant::fromValue<qlonglong>(data));
    return true;
}

intptr_t ListBox::GetItemData(int index) const {
    QListWidgetItem* entry = item(index);
    return entry ? static_cast<intptr_t>(entry->data(kDataRole).toLongLong()) : 0;
}

int ListBox::SetCurSel(int index) {
    m_setting = true;
    // An index outside the list becomes -1, which leaves no current row.
    setCurrentRow(index >= 0 && index < count() ? index : -1);
    m_setting = false;
    return currentRow();
}

std::wstring ListBox::GetText(int index) const {
    QListWidgetItem* entry = item(index);
    return entry ? FromQString(entry->text()) : std::wstring();
}

CheckListBox::CheckListBox(Window* owner, int id, QWidget* parent) : ListBox(owner, id, parent) {
    QObject::connect(this, &QListWidget::itemChanged, [this] {
        if (!m_setting)
            SendCommand(code::kCheckListChange);
    });
}

int CheckListBox::AddString(std::wstring_view text) {
    // Giving the item its flags and check state emits itemChanged once it is in the list, and the
    // guard keeps this from looking like a click on the box.
    m_setting = true;
    // Passing the list to the constructor already appends the item, so no addItem call follows.
    auto* entry = new QListWidgetItem(ToQString(text), this);
    entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
    entry->setCheckState(Qt::Unchecked);
    m_setting = false;
    return count() - 1;
}

int CheckListBox::GetCheck(int index) const {
    QListWidgetItem* entry = item(index);
    if (entry == nullptr)
        return kUnchecked;
    return entry->checkState() == Qt::Checked            ? kChecked
           : entry->checkState() == Qt::PartiallyChecked ? kIndeterminate
                                                         : kUnchecked;
}

void CheckListBox::SetCheck(int index, int state) {
    QListWidgetItem* entry = item(index);
    if (entry == nullptr)
        return;
    m_setting = true;
    // A state other than kChecked or kIndeterminate clears the box.
    entry->setCheckState(state == kChecked         ? Qt::Checked
                         : state == kIndeterminate ? Qt::PartiallyChecked
                                                   : Qt::Unchecked);
    m_setting = false;
}

}  // namespace ui
