/*
 * Lets the user pick a grid size and type a video source into each cell. The full URLs stay in
 * cellUrls in reading order, while the list shows their NLX_CellUrlDisplayForm, so a finished edit
 * travels from OnNotify through WrapTypedText and SplicePassword into SetCellUrl. OnInitDialog
 * must size cellUrls and attach the list before the grid is built; later grid choices go through
 * ApplyGridText to RebuildGrid. Keys pressed in the list or its editor reach ListKey through the
 * event filter, and together with EditNextCell they walk the cells and at last close the dialog.
 * The check boxes are copied back to the fields in OnOK.
 */
#include "display/config/ConfigureVideoDisplayDialog.h"

#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <algorithm>
#include <cwchar>
#include <cwctype>

#include "core/Format.h"
#include "core/SourceFile.h"
#include "core/UIServices.h"
#include "display/config/SettingsMorikel.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Lists.h"
#include "platform/ui/QtString.h"
#include "quendrel/shell/WindowPlacement.h"
#include "quendrel/uiframework/ListCtrlEdit.h"
#include "quendrel/uiframework/ModelViewControls.h"

namespace {

using Dialog = NLX_ConfigureVideoDisplayDialog;
using ui::ControlKind;
namespace style = ui::style;

constexpr ui::ControlTemplate kControls[] = {
    {Dialog::kGridLabel, ControlKind::StaticText, L"Display &Grid:", 0, 0, 0},
    {Dialog::kGrid, ControlKind::ComboEdit, nullptr, 0, 0, 0},
    {Dialog::kSourcesLabel, ControlKind::StaticText, L"Video &Sources:", 0, 0, 1},
    {Dialog::kSources, ControlKind::ReportList, nullptr, 0, 0, 2},
    {Dialog::kStreamTcp, ControlKind::CheckBox, L"Stream over &TCP", 0, 0, 3},
    {Dialog::kAutoplay, ControlKind::CheckBox, L"&Automatically start playback", 0, 0, 4},
    {Dialog::kHardwareDecoding, ControlKind::CheckBox, L"Use &hardware accelerated decoding", 0, 0,
     5},
    {NLX_IDOK, ControlKind::PushButton, L"OK", style::kDefault, 0, 6},
    {NLX_IDCANCEL, ControlKind::PushButton, L"Cancel", 0, 0, 6},
};

constexpr ui::DialogTemplate kTemplate{L"Configure Video Display", kControls, 317, 218};

struct Bound {
    int id;
    const char* expression;
};
constexpr Bound kConstraints[] = {
    {Dialog::kSourcesLabel, "CX[.1]"},
    {Dialog::kSources, "CX+CY"},
    {Dialog::kStreamTcp, "CX+Y"},
    {Dialog::kAutoplay, "CX+Y"},
    {Dialog::kHardwareDecoding, "CX+Y"},
    {NLX_IDOK, "X+Y"},
    {NLX_IDCANCEL, "X+Y"},
};

// These fit the default maximum of 36 cells, which 6x6 just reaches; ApplyGridText turns down a
// choice that exceeds a lower maximumCells. SelectGridChoice adds the current size when it is not
// among them.
constexpr const wchar_t* kGridChoices[] = {L"1x1", L"2x1", L"2x2", L"3x2", L"3x3",
                                           L"4x2", L"4x3", L"4x4", L"5x5", L"6x6"};
// List column 0 carries the "Row n" labels, so cell column c is list column c + 1; list rows and
// cell rows are the same.
constexpr int kHeaderColumnWidth = 50;
constexpr int kRowHeight = 16;
constexpr wchar_t kCameraUrl[] = L"rtsp://%s:8554/qzVideo";

// The password of a URL's user information, as a span of the text: after
// "scheme://", between the first ":" and a single "@" of the authority.
bool FindPassword(const std::wstring& url, size_t& begin, size_t& length) {
    const size_t scheme = url.find(L"://");
    if (scheme == std::wstring::npos)
        return false;
    const size_t authority = scheme + 3;
    size_t end = url.find_first_of(L"/?#", authority);
    if (end == std::wstring::npos)
        end = url.size();
    const size_t at = url.find(L'@', authority);
    if (at == std::wstring::npos || at >= end || url.find(L'@', at + 1) < end)
        return false;
    const size_t colon = url.find(L':', authority);
    if (colon == std::wstring::npos || colon > at)
        return false;
    begin = colon + 1;
    length = at - begin;
    return true;
}

bool StartsWithRtsp(const std::wstring& text) {
    static constexpr wchar_t kScheme[] = L"rtsp";
    if (text.size() < 4)
        return false;
    for (size_t i = 0; i < 4; ++i)
        if (static_cast<wchar_t>(std::towlower(text[i])) != kScheme[i])
            return false;
    return true;
}

// The typed text as a stored URL: a media file path and an RTSP URL as
// typed, anything else taken as a camera's host.
std::wstring WrapTypedText(const std::wstring& text) {
    if (text.empty() || text.front() == L'/' || StartsWithRtsp(text))
        return text;
    return NLX_Format(kCameraUrl, text);
}

// The stored password back in place of its asterisks, when the text still
// holds them where the password stands.
std::wstring SplicePassword(const std::wstring& typed, const std::wstring& stored) {
    size_t storedBegin = 0, storedLength = 0, typedBegin = 0, typedLength = 0;
    // Splicing needs exactly as many asterisks as the stored password has characters. With "abc"
    // stored, "***" brings it back, while "**" or "***d" is taken as a new password and kept as
    // typed. The rest of the typed URL is kept in either case.
    if (!FindPassword(stored, storedBegin, storedLength) || storedLength == 0 ||
        !FindPassword(typed, typedBegin, typedLength) ||
        typed.compare(typedBegin, typedLength, std::wstring(storedLength, L'*')) != 0 ||
        typedLength != storedLength)
        return typed;
    std::wstring result = typed;
    result.replace(typedBegin, typedLength, stored, storedBegin, storedLength);
    return result;
}

bool IsChecked(const ui::Window& window, int id) {
    auto* box = window.Control<ui::CheckBox>(id);
    return box != nullptr && box->GetCheck() == ui::kChecked;
}

void SetChecked(ui::Window& window, int id, bool on) {
    if (auto* box = window.Control<ui::CheckBox>(id))
        box->SetCheck(on ? ui::kChecked : ui::kUnchecked);
}

// Where the text goes in the sorted list.
int SortedIndex(const ui::ComboBox& combo, const std::wstring& text) {
    const QString wanted = ui::ToQString(text);
    // Stops at the first entry that sorts after the text, so "5x1" lands at index 8, between "4x4"
    // and "5x5". The comparison is textual, not numeric: "10x3" goes ahead of "1x1".
    for (int i = 0; i < combo.GetCount(); ++i)
        if (ui::ToQString(combo.GetItemText(i)).compare(wanted, Qt::CaseInsensitive) > 0)
            return i;
    return combo.GetCount();
}

}  // namespace

// Keeps the length of the password, one asterisk for each character; SplicePassword depends on
// this to recognise an untouched mask.
std::wstring NLX_CellUrlDisplayForm(const std::wstring& url) {
    size_t begin = 0, length = 0;
    if (!FindPassword(url, begin, length))
        return url;
    std::wstring shown = url;
    shown.replace(begin, length, length, L'*');
    return shown;
}

NLX_ConfigureVideoDisplayDialog::NLX_ConfigureVideoDisplayDialog(QWidget* parent)
    : ui::Dialog(kTemplate, parent) {}

NLX_ConfigureVideoDisplayDialog::~NLX_ConfigureVideoDisplayDialog() = default;

NLX_ListCtrlEdit* NLX_ConfigureVideoDisplayDialog::List() const {
    return m_list;
}

bool NLX_ConfigureVideoDisplayDialog::OnInitDialog() {
    ui::Dialog::OnInitDialog();
    // Pads with empty URLs or drops those past the maximum. Every grid ApplyGridText accepts then
    // has a slot in cellUrls for each of its cells.
    cellUrls.resize(static_cast<size_t>(std::max(maximumCells, 0)));
    for (const Bound& bound : kConstraints) {
        Geometry::CConstraint constraint;
        constraint.ParseConstraint(bound.expression);
        AddConstraint(bound.id, constraint, this);
    }
    if (auto* combo = Control<ui::ComboBox>(kGrid)) {
        for (const wchar_t* choice : kGridChoices)
            combo->InsertString(SortedIndex(*combo, choice), choice);
    }
    // Must come before RebuildGrid, which without a list only stores the two numbers.
    m_list = NLX_AttachControl<NLX_ListCtrlEdit>(*this, kSources);
    if (m_list != nullptr) {
        m_list->setSelectionMode(QAbstractItemView::SingleSelection);
        m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_list->setStyleSheet(QStringLiteral("QTreeView::item { height: %1px; }").arg(kRowHeight));
        m_list->setRootIsDecorated(false);
        m_list->header()->setSectionsClickable(false);
        m_list->installEventFilter(this);
    }
    // Needs the combo already filled, or the current size would be inserted ahead of the standard
    // choices and then appear twice.
    SelectGridChoice();
    RebuildGrid(columns, rows);
    if (m_list != nullptr && m_list->GetItemCount() > 0) {
        m_list->SelectItem(0);
        m_list->setCurrentItem(m_list->topLevelItem(0));
    }
    SetChecked(*this, kStreamTcp, streamTcp);
    SetChecked(*this, kAutoplay, autoplay);
    SetChecked(*this, kHardwareDecoding, hardwareDecoding);
    RestorePlacement();
    return true;
}

void NLX_ConfigureVideoDisplayDialog::SelectGridChoice() {
    auto* combo = Control<ui::ComboBox>(kGrid);
    if (combo == nullptr)
        return;
    const std::wstring text = NLX_Format(L"%dx%d", columns, rows);
    int found = combo->FindStringExact(0, text);
    if (found < 0)
        found = combo->InsertString(SortedIndex(*combo, text), text);
    combo->SetCurSel(found);
}

NLX_Status NLX_ConfigureVideoDisplayDialog::GetCellUrl(int32_t column, int32_t row,
                                                       std::wstring& url) const {
    url.clear();
    // Computed in 64 bits so that a large row cannot overflow. With 3 columns, column 1 of row 2
    // is index 7. The column is checked on its own because column 3 of row 0 would otherwise alias
    // column 0 of row 1.
    const int64_t index = int64_t{row} * columns + column;
    if (column < 0 || row < 0 || column >= columns || index >= int64_t(cellUrls.size()))
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    url = cellUrls[static_cast<size_t>(index)];
    return NLX_STATUS_OK;
}

NLX_Status NLX_ConfigureVideoDisplayDialog::SetCellUrl(int32_t column, int32_t row,
                                                       const std::wstring& url) {
    const int64_t index = int64_t{row} * columns + column;
    if (column < 0 || row < 0 || column >= columns || index >= int64_t(cellUrls.size()))
        return NLX_FAIL(NLX_STATUS_INVALID_PARAMETER);
    cellUrls[static_cast<size_t>(index)] = url;
    if (m_list != nullptr)
        m_list->SetCellText(column + 1, row, NLX_CellUrlDisplayForm(url));
    return NLX_STATUS_OK;
}

// Leaves cellUrls alone, so URLs outside a smaller grid come back when it grows again. They keep
// their index, not their place: going from 2 to 3 columns moves index 2 from column 0 of row 1 to
// column 2 of row 0.
void NLX_ConfigureVideoDisplayDialog::RebuildGrid(int32_t newColumns, int32_t newRows) {
    columns = newColumns;
    rows = newRows;
    if (m_list == nullptr)
        return;
    // The selection has to be read before the items are deleted, and the open editor dropped
    // before its cell disappears.
    const int selected = std::max(m_list->GetNextSelected(), 0);
    m_list->CancelEdit(false);
    m_list->DeleteAllItems();
    m_list->setColumnCount(0);
    m_list->InsertColumn(0, L"*", kHeaderColumnWidth);
    m_list->SetColumnEditor(0, NLX_LIST_EDIT_NONE);
    // Shares what the label column leaves: a viewport of 350 with 2 columns gives 150 each. The
    // lower bound of 1 avoids a division by zero.
    const int width =
        std::max(m_list->viewport()->width() - kHeaderColumnWidth, 0) / std::max(columns, 1);
    for (int32_t c = 1; c <= columns; ++c) {
        m_list->InsertColumn(c, NLX_Format(L"Column %d", c), width);
        m_list->SetColumnEditor(c, NLX_LIST_EDIT_TEXT);
    }
    for (int32_t r = 0; r < rows; ++r) m_list->InsertItem(r, NLX_Format(L"Row %d", r + 1));
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < columns; ++c) {
            std::wstring url;
            // The caller may set a grid larger than maximumCells; cells without a slot show empty
            // instead of tracing a failure from GetCellUrl.
            if (int64_t{r} * columns + c < int64_t(cellUrls.size()))
                GetCellUrl(c, r, url);
            m_list->SetCellText(c + 1, r, NLX_CellUrlDisplayForm(url));
        }
    if (rows > 0) {
        const int row = std::min(selected, rows - 1);
        m_list->SelectItem(row);
        m_list->setCurrentItem(m_list->topLevelItem(row));
    }
}

NLX_Status NLX_ConfigureVideoDisplayDialog::ApplyGridText(const std::wstring& text) {
    const size_t x = text.find(L'x');
    if (!text.empty() && x != std::wstring::npos) {
        const int64_t newColumns = std::wcstoll(text.substr(0, x).c_str(), nullptr, 10);
        const int64_t newRows = std::wcstoll(text.c_str() + x + 1, nullptr, 10);
        // Each factor is bounded before the product is formed, so the multiplication cannot
        // overflow. Text without a number on one side, such as "4x", parses as 0 there and is
        // refused, leaving the grid as it was.
        if (newColumns >= 1 && newRows >= 1 && newColumns <= maximumCells &&
            newRows <= maximumCells && newColumns * newRows <= maximumCells) {
            RebuildGrid(static_cast<int32_t>(newColumns), static_cast<int32_t>(newRows));
            return NLX_STATUS_OK;
        }
    }
    ui::GetDesktop().Beep();
    return NLX_FAIL(NLX_STATUS_OPERATION_FAILED);
}

void NLX_ConfigureVideoDisplayDialog::BeginEdit(int listColumn, int row) {
    if (m_list == nullptr || m_list->BeginEdit(listColumn, row) != NLX_STATUS_OK)
        return;
    // Recorded only once the editor has opened; ListKey copies it to m_lastEditedColumn when Enter
    // commits.
    m_editColumn = listColumn;
    // The focus is in the edit box while typing, so without this filter Enter and Escape would not
    // reach ListKey.
    if (QLineEdit* edit = m_list->EditBox())
        edit->installEventFilter(this);
}

void NLX_ConfigureVideoDisplayDialog::EditNextCell() {
    if (m_list == nullptr)
        return;
    int row = std::max(m_list->GetNextSelected(), 0);
    // Zero or less means no cell of this row has been committed yet, so editing starts at column
    // 1. In a 2x2 grid, after column 2 of the first row the next is 3, which wraps to column 1 of
    // the second row.
    int column = m_lastEditedColumn <= 0 ? 1 : m_lastEditedColumn + 1;
    if (column > columns) {
        column = 1;
        ++row;
        if (row >= rows) {
            // Past the last cell nothing is opened; the next Enter finds the flag set and runs
            // OnOK.
            m_closeArmed = true;
            return;
        }
        m_list->SelectItem(row);
        m_list->setCurrentItem(m_list->topLevelItem(row));
        m_list->setFocus(Qt::OtherFocusReason);
    }
    m_closeArmed = false;
    BeginEdit(column, row);
}

bool NLX_ConfigureVideoDisplayDialog::OnEndEdit(const NLX_ListEditNotify& edit) {
    std::wstring stored;
    if (edit.text == nullptr || GetCellUrl(edit.column - 1, edit.row, stored) != NLX_STATUS_OK)
        return true;
    const std::wstring& text = *edit.text;
    // Unchanged text is compared in its masked form, so opening and leaving a cell never rewrites
    // the stored URL.
    if (text == NLX_CellUrlDisplayForm(stored))
        return true;
    SetCellUrl(edit.column - 1, edit.row, SplicePassword(WrapTypedText(text), stored));
    return true;
}

bool NLX_ConfigureVideoDisplayDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && m_list != nullptr) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if ((widget == m_list || m_list->IsEditorWindow(widget)) &&
            ListKey(static_cast<QKeyEvent*>(event)->key()))
            return true;
    }
    return ui::Dialog::eventFilter(watched, event);
}

// True when the key is consumed.
bool NLX_ConfigureVideoDisplayDialog::ListKey(int key) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (m_closeArmed) {
            m_closeArmed = false;
            OnOK();
            return true;
        }
        if (m_list->IsEditing()) {
            // Must be set before EditNextCell, which takes the following column from it.
            m_lastEditedColumn = m_editColumn;
            m_list->EndEdit(true, true);
            if (columns == 1 && rows == 1)
                return true;
        }
        EditNextCell();
        return true;
    }
    if (key == Qt::Key_Escape && m_list->IsEditing()) {
        m_list->CancelEdit(true);
        return true;
    }
    // F2 opens the next cell but is reported as not consumed, so the base class sees it as well.
    if (key == Qt::Key_F2)
        EditNextCell();
    return false;
}

bool NLX_ConfigureVideoDisplayDialog::OnCommand(int id, int code) {
    if (id == kGrid) {
        auto* combo = Control<ui::ComboBox>(kGrid);
        if (combo != nullptr && code == ui::code::kComboSelChange) {
            ApplyGridText(combo->GetItemText(combo->GetCurSel()));
            return true;
        }
        if (combo != nullptr && code == ui::code::kComboEditChange) {
            const std::wstring text = ui::FromQString(combo->currentText());
            // Emptying the box on the way to a new size neither beeps nor changes the grid.
            if (!text.empty())
                ApplyGridText(text);
            return true;
        }
    }
    return ui::Dialog::OnCommand(id, code);
}

intptr_t NLX_ConfigureVideoDisplayDialog::OnNotify(int id, int code, ui::NotifyRecord& record) {
    if (id != kSources || m_list == nullptr)
        return ui::Dialog::OnNotify(id, code, record);
    // The record's real type depends on the code, so this cast has to stay behind the test for the
    // end of an edit.
    if (code == ui::code::kListEditEnd)
        return OnEndEdit(static_cast<const NLX_ListEditNotify&>(record)) ? 0 : 1;
    const auto& item = static_cast<const ui::ListNotify&>(record);
    if (code == ui::code::kClick) {
        if (item.item >= 0 && item.item < rows && item.subItem >= 1 && item.subItem <= columns &&
            m_list->GetColumnEditor(item.subItem) != NLX_LIST_EDIT_NONE)
            BeginEdit(item.subItem, item.item);
    } else if (code == ui::code::kListItemChanged) {
        // Only a change of the selected bit counts. Another row starts again at column 1 and
        // withdraws a pending close.
        if ((item.oldState ^ item.newState) & ui::kItemSelected) {
            m_lastEditedColumn = 0;
            m_closeArmed = false;
        }
    }
    return 0;
}

void NLX_ConfigureVideoDisplayDialog::OnOK() {
    streamTcp = IsChecked(*this, kStreamTcp);
    autoplay = IsChecked(*this, kAutoplay);
    hardwareDecoding = IsChecked(*this, kHardwareDecoding);
    SavePlacement();
    ui::Dialog::OnOK();
}

// Grid size and cell URLs were changed as the user went and are not put back here, so the caller
// may use the fields only after OK.
void NLX_ConfigureVideoDisplayDialog::OnCancel() {
    SavePlacement();
    ui::Dialog::OnCancel();
}

void NLX_ConfigureVideoDisplayDialog::resizeEvent(QResizeEvent* event) {
    ui::Dialog::resizeEvent(event);
    ResizeColumns();
}

void NLX_ConfigureVideoDisplayDialog::ResizeColumns() {
    if (m_list == nullptr || columns < 1)
        return;
    const int width = std::max(m_list->viewport()->width() - m_list->columnWidth(0), 0) / columns;
    // A resize may arrive while RebuildGrid has set columns but not yet inserted them all, hence
    // the second bound.
    for (int c = 1; c <= columns && c < m_list->GetColumnCount(); ++c)
        m_list->setColumnWidth(c, width);
}

void NLX_ConfigureVideoDisplayDialog::RestorePlacement() {
    NLX_RestoreDialogRect(*this, NLX_SettingsMorikel::Instance().configWndRect.value);
}

void NLX_ConfigureVideoDisplayDialog::SavePlacement() {
    NLX_SettingsMorikel::Instance().configWndRect.value = NLX_GetDialogRect(*this);
}
