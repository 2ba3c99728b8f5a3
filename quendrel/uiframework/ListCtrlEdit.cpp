/*
 * Edits the cells of a report list in place, with a text box, a drop-down or a check mark drawn in
 * the cell. The editor for a cell follows from the kind set for the cell or, failing that, for its
 * column. BeginEdit places the editor and records the cell, EndEdit reports the result to the
 * owner, which may reject it, and HideEditor closes it. Nothing here writes the result into the
 * cell. The editor does not follow the cell, so scrolling, resizing a column or losing the focus
 * closes it. The free functions at the end translate between stored values and their display
 * texts.
 */
#include "quendrel/uiframework/ListCtrlEdit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QWheelEvent>
#include <algorithm>
#include <memory>

#include "core/SourceFile.h"
#include "core/UIServices.h"
#include "core/UserTexts.h"
#include "platform/ui/QtColor.h"
#include "platform/ui/QtString.h"

namespace {

constexpr wchar_t kPasswordChar = L'\u25CF';

// The theme value is cut to its low 24 bits before the conversion. The fallback serves while no UI
// services are registered.
QColor ThemeColor(int index, Qt::GlobalColor fallback) {
    NLX_UIServices* services = NLX_GetUIServices();
    return services ? ui::ToQColor(services->GetThemeColor(index) & 0xFFFFFFu) : QColor(fallback);
}

// Packs the cell into one map key: column 2, row 5 gives 2 * 65536 + 5 = 131077. Keys are distinct
// as long as rows stay below 65536.
uint32_t ColorKey(int column, int row) {
    return static_cast<uint32_t>(column) * 65536u + static_cast<uint32_t>(row);
}

}  // namespace

// The drop-down editor: its close-up commits.
class NLX_ListCtrlEdit::InPlaceCombo : public NLX_ModelViewComboBox {
  public:
    explicit InPlaceCombo(NLX_ListCtrlEdit* list)
        : NLX_ModelViewComboBox(nullptr, kComboBoxId, true, list), m_list(list) {
        SetWheelGuard(false);
    }
    // A choice and a dismissal of the list both arrive here, and both commit. HideEditor calls
    // this too, with m_hiding set, so closing the editor does not start a second commit. A
    // rejected value still closes the editor, since keepOpenOnRejection is false.
    void hidePopup() override {
        NLX_ModelViewComboBox::hidePopup();
        if (!m_list->m_hiding && m_list->IsEditing())
            m_list->EndEdit(false, true);
    }

  private:
    NLX_ListCtrlEdit* m_list;
};

NLX_ListCtrlEdit::NLX_ListCtrlEdit(ui::Window* owner, int id, QWidget* parent)
    : ui::ReportList(owner, id, parent) {
    SetCellPainter(
        [this](QPainter& painter, const QRect& rect, int row, int column, bool selected) {
            return PaintCell(painter, rect, row, column, selected);
        });
    // The editor's geometry is set once, in BeginEdit, so a resized column would leave it beside
    // its cell. It closes without a notification and the typed text is dropped.
    QObject::connect(header(), &QHeaderView::sectionResized, this, [this] {
        if (IsEditing())
            HideEditor(true);
    });
    // A toggle has no window that could lose the focus when another row is chosen, so the
    // selection change ends it.
    QObject::connect(this, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (m_toggleActive)
            EndEdit(false, true);
    });
    // The action signal comes from the user's use of the bar, not from setValue, so the
    // scrollToItem in BeginEdit does not end an edit. Wheel turns are left out because wheelEvent
    // ends the edit itself.
    for (QScrollBar* bar : {horizontalScrollBar(), verticalScrollBar()})
        QObject::connect(bar, &QAbstractSlider::actionTriggered, this, [this] {
            if (IsEditing() && !m_inWheel)
                EndEdit(false, true);
        });
}

NLX_ListCtrlEdit::~NLX_ListCtrlEdit() {
    // The editors go with the list; nothing is committed then.
    m_editRow = m_editColumn = -1;
    // Destroying an editor can still raise focus and popup events. The flag makes the handlers
    // ignore them, and the editors are deleted here while the members those handlers read still
    // exist.
    m_hiding = true;
    delete m_edit;
    delete m_combo;
}

// Columns skipped over are filled with NLX_LIST_EDIT_NONE: setting column 3 in an empty table
// makes four entries, of which 0 to 2 are not editable. A negative column is ignored.
void NLX_ListCtrlEdit::SetColumnEditor(int column, int32_t kind) {
    if (column < 0)
        return;
    if (m_columnKinds.size() <= static_cast<size_t>(column))
        m_columnKinds.resize(column + 1, NLX_LIST_EDIT_NONE);
    m_columnKinds[column] = kind;
}

int32_t NLX_ListCtrlEdit::GetColumnEditor(int column) const {
    if (column < 0 || static_cast<size_t>(column) >= m_columnKinds.size())
        return NLX_LIST_EDIT_NONE;
    return m_columnKinds[column];
}

// The map is keyed by row first, the reverse of the parameter order.
void NLX_ListCtrlEdit::SetCellEditor(int column, int row, int32_t kind) {
    m_cellKinds[{row, column}] = kind;
}

int32_t NLX_ListCtrlEdit::GetCellEditor(int column, int row) const {
    return OwnKind(column, row);
}

int32_t NLX_ListCtrlEdit::OwnKind(int column, int row) const {
    auto found = m_cellKinds.find({row, column});
    return found == m_cellKinds.end() ? NLX_LIST_EDIT_NONE : found->second;
}

// The cell's own kind wins over the column's. NLX_LIST_EDIT_NONE on a cell means "not set", so it
// cannot switch off editing in a column that has a kind.
int32_t NLX_ListCtrlEdit::KindOf(int column, int row) const {
    int32_t kind = OwnKind(column, row);
    return kind != NLX_LIST_EDIT_NONE ? kind : GetColumnEditor(column);
}

void NLX_ListCtrlEdit::SetCellColor(int column, int row, uint32_t color) {
    m_cellColors[ColorKey(column, row)] = color;
}

void NLX_ListCtrlEdit::RemoveCellColor(int column, int row) {
    m_cellColors.erase(ColorKey(column, row));
}

bool NLX_ListCtrlEdit::GetCellColor(int column, int row, uint32_t& color) const {
    auto found = m_cellColors.find(ColorKey(column, row));
    if (found == m_cellColors.end())
        return false;
    color = found->second;
    return true;
}

void NLX_ListCtrlEdit::GreyUneditableCells() {
    m_greyCells = true;
    viewport()->update();
}

void NLX_ListCtrlEdit::SetCellText(int column, int row, std::wstring_view text) {
    SetItemText(row, column, text);
}

QLineEdit* NLX_ListCtrlEdit::EditBox() const {
    return m_edit;
}

NLX_ModelViewComboBox* NLX_ListCtrlEdit::ComboBox() const {
    return m_combo;
}

// The combo box's edit part is a child that holds the focus while typing, so descendants count as
// the editor too.
bool NLX_ListCtrlEdit::IsEditorWindow(const QWidget* window) const {
    if (window == nullptr)
        return false;
    if (m_edit && window == m_edit)
        return true;
    return m_combo && (window == m_combo || m_combo->isAncestorOf(window));
}

// Judged by the first character alone: an empty text, "0" and "01" are off, while "1" and "x" are
// on.
int32_t NLX_ListCtrlEdit::ToggleState(int column, int row) const {
    std::wstring text = GetItemText(row, column);
    return text.empty() || text[0] == L'0' ? 0 : 1;
}

// An empty rectangle tells BeginEdit that the cell cannot be shown. For column 0 the right edge is
// taken from the column width; QRect includes its right edge, so left 0 and width 80 give right
// 79.
QRect NLX_ListCtrlEdit::CellRect(int column, int row) const {
    QRect cell = GetSubItemRect(row, column);
    if (cell.isEmpty())
        return QRect();
    if (column == 0)
        cell.setRight(cell.left() + columnWidth(0) - 1);
    return cell;
}

// An edit still open is committed first. If the owner rejects it, that editor stays open and the
// new edit does not start.
NLX_Status NLX_ListCtrlEdit::BeginEdit(int column, int row, const wchar_t* initialText) {
    int32_t kind = KindOf(column, row);
    if (IsEditing()) {
        NLX_Status status = EndEdit(true, true);
        if (status != NLX_STATUS_OK)
            return status;
    }
    QTreeWidgetItem* entry = topLevelItem(row);
    if (entry) {
        // Scrolling must precede CellRect, which reads the cell's position. Selecting must precede
        // m_toggleActive, because a selection change ends an active toggle. Both happen even for a
        // cell that turns out not to be editable.
        scrollToItem(entry, QAbstractItemView::EnsureVisible);
        if (!entry->isSelected()) {
            SelectItem(row, true);
            setCurrentItem(entry, column, QItemSelectionModel::NoUpdate);
        }
    }
    // The range test relies on the editor kinds being numbered without a gap from TEXT to
    // PASSWORD.
    if (kind < NLX_LIST_EDIT_TEXT || kind > NLX_LIST_EDIT_PASSWORD)
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    QRect cell = CellRect(column, row);
    if (cell.isEmpty())
        return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);

    m_editRow = row;
    m_editColumn = column;
    if (kind == NLX_LIST_EDIT_COMBO) {
        OpenCombo(column, row, initialText);
        // The height is the combo box's own, so it may reach below the cell.
        m_combo->setGeometry(cell.left(), cell.top(), cell.width(), m_combo->sizeHint().height());
        m_combo->show();
        m_combo->setFocus(Qt::OtherFocusReason);
    } else if (kind == NLX_LIST_EDIT_TOGGLE) {
        // The toggle has no window: PaintCell marks the cell with a focus rectangle. The value is
        // not flipped here.
        m_toggleActive = true;
        viewport()->update();
    } else {
        OpenEditBox(kind, column, row, initialText);
        // One pixel more at the top and at the right: a cell of 100 by 20 gets a box of 101 by 21.
        m_edit->setGeometry(cell.adjusted(0, -1, 1, 0));
        m_edit->show();
        m_edit->setFocus(Qt::OtherFocusReason);
    }
    return NLX_STATUS_OK;
}

// The box is created at the first use and then kept, but its choices are refilled at each opening,
// so a changed m_choices takes effect with the next edit.
void NLX_ListCtrlEdit::OpenCombo(int column, int row, const wchar_t* initialText) {
    if (!m_combo) {
        m_combo = new InPlaceCombo(this);
        m_combo->setFont(font());
        m_combo->installEventFilter(this);
        // The edit part needs its own filter because its focus events do not pass through the
        // combo box's filter.
        m_combo->lineEdit()->installEventFilter(this);
    }
    std::wstring cellText = GetItemText(row, column);
    m_combo->ResetContent();
    for (const NLX_ListChoice& choice : m_choices)
        m_combo->SetItemData(m_combo->AddString(choice.text), choice.value);
    std::wstring wanted = initialText ? std::wstring(initialText) : cellText;
    int found = m_combo->FindStringExact(-1, wanted);
    m_combo->SetCurSel(found);
    // With no matching choice, a given initial text is shown as typed, but the cell's old text is
    // not: the edit part starts empty.
    if (found < 0)
        m_combo->setEditText(ui::ToQString(initialText ? wanted : std::wstring()));
}

void NLX_ListCtrlEdit::OpenEditBox(int32_t kind, int column, int row, const wchar_t* initialText) {
    if (!m_edit) {
        m_edit = new QLineEdit(this);
        m_edit->setFont(font());
        m_edit->setFrame(true);
        m_edit->installEventFilter(this);
    }
    // setValidator does not delete the previous validator. Without this, each number edit would
    // leave one more behind in the reused box.
    delete m_edit->validator();
    m_edit->setValidator(nullptr);
    // Digits alone are accepted, so a sign cannot be typed. The empty text passes, and there is no
    // upper limit, so the receiver must check both.
    if (kind == NLX_LIST_EDIT_NUMBER)
        m_edit->setValidator(
            new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_edit));
    bool password = kind == NLX_LIST_EDIT_PASSWORD;
    // Echo mode and style are set at every opening because one box serves the text, number and
    // password kinds. Character 9679 is U+25CF, the same mark PaintCell draws.
    m_edit->setEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
    m_edit->setStyleSheet(
        password ? QStringLiteral("QLineEdit { lineedit-password-character: 9679; }") : QString());
    m_edit->setText(
        ui::ToQString(initialText ? std::wstring(initialText) : GetItemText(row, column)));
    m_edit->selectAll();
}

// Sends the edited cell's content to the owner, where a non-zero answer is a rejection. The editor
// then stays open if keepOpenOnRejection is set; otherwise it closes and the failure is still
// returned. With no edit open, or while one is closing, nothing is sent and the result is OK.
NLX_Status NLX_ListCtrlEdit::EndEdit(bool keepOpenOnRejection, bool focusList) {
    if (!IsEditing() || m_hiding) {
        HideEditor(focusList);
        return NLX_STATUS_OK;
    }
    NLX_ListEditNotify record;
    record.column = m_editColumn;
    record.row = m_editRow;
    std::wstring text;
    if (m_edit && m_edit->isVisible()) {
        text = ui::FromQString(m_edit->text());
        // The record points at the local string, so the text is valid only during the
        // notification.
        record.text = &text;
    } else if (m_combo && m_combo->isVisible()) {
        int selected = m_combo->GetCurSel();
        QString typed = m_combo->currentText();
        // The user can type over a selected choice, so the selection counts only while the text
        // still equals it. With choices Low = 1 and High = 2, typing "High" over Low reports 2,
        // and typing "Mid" reports -1 with the text.
        if (selected >= 0 && typed == m_combo->itemText(selected)) {
            text = m_combo->GetItemText(selected);
            record.value = static_cast<int32_t>(m_combo->GetItemData(selected));
        } else {
            text = ui::FromQString(typed);
            int match = m_combo->FindStringExact(-1, text);
            record.value = match < 0 ? -1 : static_cast<int32_t>(m_combo->GetItemData(match));
        }
        record.text = &text;
    } else if (m_toggleActive) {
        // A toggle reports its state as the value and leaves the record's text unset.
        record.value = ToggleState(m_editColumn, m_editRow);
    }
    NLX_Status status = SendNotify(ui::code::kListEditEnd, record) != 0
                            ? NLX_STATUS_OPERATION_FAILED
                            : NLX_STATUS_OK;
    if (status != NLX_STATUS_OK && keepOpenOnRejection)
        return status;
    HideEditor(focusList);
    return status;
}

// No notification is sent, so the owner does not learn of the cancelled edit.
NLX_Status NLX_ListCtrlEdit::CancelEdit(bool focusList) {
    HideEditor(focusList);
    return NLX_STATUS_OK;
}

void NLX_ListCtrlEdit::HideEditor(bool focusList) {
    if (m_hiding)
        return;
    // Hiding the editor moves the focus and closes the popup, and both would otherwise call
    // EndEdit. The flag must be set before the first hide and cleared last.
    m_hiding = true;
    int row = m_editRow;
    m_editRow = m_editColumn = -1;
    bool closed = true;
    if (m_edit && m_edit->isVisible()) {
        m_edit->hide();
    } else if (m_combo && m_combo->isVisible()) {
        m_combo->hidePopup();
        m_combo->hide();
    } else if (m_toggleActive) {
        m_toggleActive = false;
        if (row >= 0)
            viewport()->update();
    } else {
        // With nothing open, the list must not take the focus from another control.
        closed = false;
    }
    if (closed && focusList)
        setFocus(Qt::OtherFocusReason);
    m_hiding = false;
}

// Commits when the focus has really left the editor; a move between the combo box and its edit
// part does not count. The list takes the focus if it is nowhere or already inside the list, but a
// control outside keeps it.
void NLX_ListCtrlEdit::EditorLeft() {
    QWidget* focus = QApplication::focusWidget();
    bool focusList = focus == nullptr || focus == this || isAncestorOf(focus);
    if (IsEditorWindow(focus))
        return;
    EndEdit(false, focusList);
}

bool NLX_ListCtrlEdit::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && IsEditing() && !m_hiding) {
        auto* focus = static_cast<QFocusEvent*>(event);
        // Opening the drop-down or a context menu takes the focus with the popup reason; the edit
        // goes on then.
        if (focus->reason() != Qt::PopupFocusReason)
            EditorLeft();
    }
    return ui::ReportList::eventFilter(watched, event);
}

void NLX_ListCtrlEdit::focusOutEvent(QFocusEvent* event) {
    ui::ReportList::focusOutEvent(event);
    // During a toggle the list itself has the focus, so its own loss takes the place of the
    // editor's event.
    if (m_toggleActive && event->reason() != Qt::PopupFocusReason)
        EditorLeft();
}

void NLX_ListCtrlEdit::wheelEvent(QWheelEvent* event) {
    // A copy that the child ignores can travel up through the parents to this list again; the flag
    // stops that second round.
    if (m_inWheel)
        return;
    m_inWheel = true;
    QWidget* focus = QApplication::focusWidget();
    bool handled = false;
    // The text box is not offered the wheel, so turning it there ends the edit and scrolls the
    // list.
    if (focus != nullptr && focus != this && isAncestorOf(focus) && focus != m_edit) {
        // Offered to the combo box (or its edit part), then up to the list.
        for (QWidget* to = focus; to != this && to != nullptr && !handled;
             to = to->parentWidget()) {
            std::unique_ptr<QWheelEvent> copy(event->clone());
            // Cleared first, so that isAccepted afterwards tells whether the receiver used the
            // event.
            copy->setAccepted(false);
            QApplication::sendEvent(to, copy.get());
            handled = copy->isAccepted();
            if (to == m_combo)
                break;
        }
    }
    if (!handled) {
        // The commit comes before the scrolling, which would move the cell away from under its
        // editor.
        if (IsEditing())
            EndEdit(false, true);
        ui::ReportList::wheelEvent(event);
    }
    m_inWheel = false;
}

// Draws toggle, password and greyed cells and returns true for them; false means that nothing was
// drawn.
bool NLX_ListCtrlEdit::PaintCell(QPainter& painter, const QRect& rect, int row, int column,
                                 bool selected) {
    int32_t own = OwnKind(column, row);
    int32_t columnKind = GetColumnEditor(column);
    // Either kind is enough here, unlike in KindOf: a cell in a toggle column is drawn as a check
    // box even if it has another kind of its own. The same holds for passwords below.
    if (own == NLX_LIST_EDIT_TOGGLE || columnKind == NLX_LIST_EDIT_TOGGLE) {
        painter.fillRect(rect, selected ? palette().color(QPalette::Highlight)
                                        : palette().color(QPalette::Base));
        if (m_toggleActive && row == m_editRow && column == m_editColumn) {
            QStyleOptionFocusRect focusOption;
            focusOption.rect = rect;
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focusOption, &painter, this);
        }
        QStyleOptionButton box;
        box.rect = rect.adjusted(2, 2, -2, -2);
        box.state = QStyle::State_Enabled |
                    (ToggleState(column, row) == 1 ? QStyle::State_On : QStyle::State_Off);
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, &painter, this);
        return true;
    }
    if (own == NLX_LIST_EDIT_PASSWORD || columnKind == NLX_LIST_EDIT_PASSWORD) {
        auto found = m_cellColors.find(ColorKey(column, row));
        bool coloured = found != m_cellColors.end();
        QColor textColor = coloured ? ui::ToQColor(found->second) : QColor();
        // The highlight needs both the selection and the focus. A colour set for the cell replaces
        // the theme's text colour in either case.
        if (selected && hasFocus()) {
            painter.fillRect(rect, ThemeColor(NLX_SYSCOLOR_HIGHLIGHT, Qt::darkBlue));
            if (!coloured)
                textColor = ThemeColor(NLX_SYSCOLOR_HIGHLIGHTTEXT, Qt::white);
        } else {
            painter.fillRect(rect, palette().color(QPalette::Base));
            if (!coloured)
                textColor = ThemeColor(NLX_SYSCOLOR_WINDOWTEXT, Qt::black);
        }
        // The secret itself is never drawn.
        size_t length = GetItemText(row, column).size();
        painter.setPen(textColor);
        painter.drawText(rect.adjusted(6, 4, -2, -2), Qt::AlignLeft | Qt::TextSingleLine,
                         ui::ToQString(std::wstring(length, kPasswordChar)));
        return true;
    }
    if (m_greyCells && own == NLX_LIST_EDIT_NONE && column != 0) {
        painter.fillRect(rect, selected ? palette().color(QPalette::Highlight)
                                        : palette().color(QPalette::Base));
        painter.setPen(ThemeColor(NLX_SYSCOLOR_GRAYTEXT, Qt::gray));
        painter.drawText(rect.adjusted(4, 0, -2, 0),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         ui::ToQString(GetItemText(row, column)));
        return true;
    }
    return false;
}

// Replaces the old choices and keeps the table's order.
void NLX_BuildChoices(NLX_ListChoices& choices, std::span<const NLX_ValueStringId> table) {
    choices.clear();
    for (const NLX_ValueStringId& entry : table) {
        std::wstring text;
        NLX_LoadStringResource(entry.stringId, text);
        choices.push_back({std::move(text), entry.value});
    }
}

// Expects the choices in ascending order and keeps them so: 4800 goes between 1200 and 9600, and a
// value already present is not added again. Order is signed but the text is unsigned, so -1 sorts
// before 0 and reads 4294967295.
void NLX_AddNumericChoice(NLX_ListChoices& choices, int32_t value) {
    if (std::any_of(choices.begin(), choices.end(),
                    [value](const NLX_ListChoice& c) { return c.value == value; }))
        return;
    auto at = std::find_if(choices.begin(), choices.end(),
                           [value](const NLX_ListChoice& c) { return c.value > value; });
    choices.insert(at, {std::to_wstring(static_cast<uint32_t>(value)), value});
}

// The comparison is exact, including case, and the first match wins. A result of -1 means no
// match, so a table entry with the value -1 could not be told apart from it.
int32_t NLX_ValueOfText(std::wstring_view text, std::span<const NLX_ValueStringId> table) {
    for (const NLX_ValueStringId& entry : table) {
        std::wstring candidate;
        NLX_LoadStringResource(entry.stringId, candidate);
        if (candidate == text)
            return entry.value;
    }
    return -1;
}

// The reverse of NLX_ValueOfText. The text is cleared first, so an unknown value gives an empty
// text and not the caller's old one.
void NLX_TextOfValue(std::wstring& text, int32_t value, std::span<const NLX_ValueStringId> table) {
    text.clear();
    for (const NLX_ValueStringId& entry : table)
        if (entry.value == value) {
            NLX_LoadStringResource(entry.stringId, text);
            return;
        }
}
