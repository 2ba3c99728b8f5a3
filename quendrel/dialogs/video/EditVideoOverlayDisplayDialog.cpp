#include "quendrel/dialogs/video/EditVideoOverlayDisplayDialog.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <algorithm>
#include <string>

#include "core/SettingsQuendrel.h"
#include "core/UIServices.h"
#include "core/UserTexts.h"
#include "platform/ui/Notify.h"
#include "quendrel/panels/EditorHelp.h"
#include "quendrel/shell/WindowPlacement.h"
#include "quendrel/uiframework/ListCtrlEdit.h"
#include "quendrel/uiframework/ModelViewControls.h"

namespace {

using Editor = NLX_EditVideoOverlayDisplayDialog;
using ui::ControlKind;

constexpr int32_t kObjectColumnText = 13;
constexpr int32_t kShowOnAllText = 14;

constexpr ui::ControlTemplate kControls[] = {
    {-1, ControlKind::StaticText, L"Video Overlay Display Settings:", 0, 0, 0},
    {Editor::kList, ControlKind::ReportList, nullptr, 0, 0, 1},
    {NLX_IDOK, ControlKind::PushButton, L"OK", ui::style::kDefault, 0, 2},
    {NLX_IDCANCEL, ControlKind::PushButton, L"Cancel", 0, 0, 2},
};

constexpr ui::DialogTemplate kTemplate{L"Edit Video Overlay Display", kControls, 317, 182};

constexpr struct {
    int id;
    const char* expression;
} kConstraints[] = {
    {Editor::kList, "CX+CY"},
    {NLX_IDOK, "X+Y"},
    {NLX_IDCANCEL, "X+Y"},
};

std::wstring Text(int32_t id) {
    std::wstring text;
    NLX_LoadStringResource(id, text);
    return text;
}

}  // namespace

NLX_EditVideoOverlayDisplayDialog::NLX_EditVideoOverlayDisplayDialog(QWidget* parent)
    : ui::Dialog(kTemplate, parent) {}

bool NLX_EditVideoOverlayDisplayDialog::OnInitDialog() {
    for (const auto& bound : kConstraints) {
        Geometry::CConstraint constraint;
        constraint.ParseConstraint(bound.expression);
        AddConstraint(bound.id, constraint, this);
    }
    m_list = NLX_AttachControl<NLX_ListCtrlEdit>(*this, kList);
    if (m_list != nullptr) {
        m_list->setSelectionMode(QAbstractItemView::SingleSelection);
        m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_list->installEventFilter(this);
        // The viewport has no size before the first show; the frame has.
        const int width =
            m_list->contentsRect().width() - m_list->verticalScrollBar()->sizeHint().width();
        m_list->InsertItem(0, Text(kShowOnAllText));
        m_list->SetItemData(0, kAllObjects);
        for (size_t i = 0; i < m_settings.objectTexts.size(); ++i) {
            const int row = m_list->InsertItem(static_cast<int>(i) + 1, m_settings.objectTexts[i]);
            m_list->SetItemData(row, static_cast<intptr_t>(i));
        }
        if (ColumnCount() > 0) {
            const int columnWidth = std::max(width / (ColumnCount() + 1), kMinColumnWidth);
            m_list->InsertColumn(0, Text(kObjectColumnText), columnWidth);
            for (int c = 1; c <= ColumnCount(); ++c) {
                m_list->InsertColumn(c, m_settings.targets[static_cast<size_t>(c - 1)].text,
                                     columnWidth);
                m_list->SetColumnEditor(c, NLX_LIST_EDIT_TOGGLE);
            }
            RefreshCells();
        }
        m_list->SelectItem(0);
        m_list->setCurrentItem(m_list->topLevelItem(0));
    }
    NLX_SettingsQuendrel* settings = NLX_SettingsQuendrel::Instance();
    if (settings != nullptr && !IsPanel())
        NLX_RestoreDialogRect(*this, settings->overlayEditRect.value);
    return ui::Dialog::OnInitDialog();
}

bool NLX_EditVideoOverlayDisplayDialog::IsCell(int column, int row) const {
    return column >= 1 && column <= ColumnCount() && row >= 0 && row < RowCount();
}

int32_t NLX_EditVideoOverlayDisplayDialog::ObjectOfRow(int row) const {
    return static_cast<int32_t>(m_list->GetItemData(row));
}

// The list's toggles show the cells' text: "1" shown, "0" not.
void NLX_EditVideoOverlayDisplayDialog::RefreshCells() {
    if (m_list == nullptr)
        return;
    for (int c = 1; c <= ColumnCount(); ++c)
        for (int r = 0; r < RowCount() && r < m_list->GetItemCount(); ++r)
            m_list->SetItemText(r, c, m_settings.IsShown(c - 1, ObjectOfRow(r)) ? L"1" : L"0");
    m_list->viewport()->update();
}

void NLX_EditVideoOverlayDisplayDialog::Flip(int column, int row) {
    if (!IsCell(column, row))
        return;
    const int32_t object = ObjectOfRow(row);
    m_settings.SetShown(column - 1, object, !m_settings.IsShown(column - 1, object));
    RefreshCells();
}

void NLX_EditVideoOverlayDisplayDialog::OpenEditor(int column, int row) {
    if (!IsCell(column, row) || m_list->BeginEdit(column, row) != NLX_STATUS_OK)
        return;
    m_editColumn = column;
    m_editRow = row;
    m_list->scrollToItem(m_list->topLevelItem(row));
}

intptr_t NLX_EditVideoOverlayDisplayDialog::OnNotify(int id, int code, ui::NotifyRecord& record) {
    if (id != kList || m_list == nullptr)
        return ui::Dialog::OnNotify(id, code, record);
    if (code == ui::code::kListEditEnd) {
        const auto& edit = static_cast<const NLX_ListEditNotify&>(record);
        if (IsCell(edit.column, edit.row)) {
            m_settings.SetShown(edit.column - 1, ObjectOfRow(edit.row), edit.value != 0);
            RefreshCells();
        }
        return 0;
    }
    if (code == ui::code::kClick) {
        const auto& click = static_cast<const ui::ListNotify&>(record);
        if (IsCell(click.subItem, click.item) &&
            m_list->GetColumnEditor(click.subItem) != NLX_LIST_EDIT_NONE) {
            OpenEditor(click.subItem, click.item);
            if (m_list->GetColumnEditor(click.subItem) == NLX_LIST_EDIT_TOGGLE)
                Flip(click.subItem, click.item);
        }
    }
    return 0;
}

bool NLX_EditVideoOverlayDisplayDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && m_list != nullptr) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if ((widget == m_list || m_list->IsEditorWindow(widget)) &&
            ListKey(static_cast<QKeyEvent*>(event)->key()))
            return true;
    }
    return ui::Dialog::eventFilter(watched, event);
}

// True when the key is consumed.
bool NLX_EditVideoOverlayDisplayDialog::ListKey(int key) {
    const bool editing = m_list->IsEditing();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (editing) {
            int column = m_editColumn;
            int row = m_editRow + 1;
            if (row >= RowCount()) {
                row = 0;
                column = column >= ColumnCount() ? 1 : column + 1;
            }
            const int rows = m_list->GetItemCount();
            if (m_list->EndEdit(true, true) == NLX_STATUS_OK && m_list->GetItemCount() >= rows)
                OpenEditor(column, row);
            m_list->viewport()->update();
            return true;
        }
        if (!m_list->hasFocus())
            return false;
        const int selected = std::max(m_list->GetNextSelected(), 0);
        const int current = m_list->currentColumn();
        OpenEditor(current >= 1 && current <= ColumnCount() ? current : 1, selected);
        return true;
    }
    if (key == Qt::Key_Space || key == Qt::Key_F2) {
        if (editing && m_list->GetColumnEditor(m_editColumn) == NLX_LIST_EDIT_TOGGLE)
            Flip(m_editColumn, m_editRow);
        else if (!editing && key == Qt::Key_F2)
            OpenEditor(std::max(m_list->currentColumn(), 1),
                       std::max(m_list->GetNextSelected(), 0));
    }
    return false;
}

bool NLX_EditVideoOverlayDisplayDialog::OnHelp(const ui::HelpRequest&) {
    return NLX_ShowEditorHelp(L"dialog_editoverlaydisplay.htm");
}

void NLX_EditVideoOverlayDisplayDialog::showEvent(QShowEvent* event) {
    m_shown = true;
    ui::Dialog::showEvent(event);
}

void NLX_EditVideoOverlayDisplayDialog::hideEvent(QHideEvent* event) {
    NLX_SettingsQuendrel* settings = NLX_SettingsQuendrel::Instance();
    if (m_shown && !event->spontaneous() && settings != nullptr && !IsPanel())
        settings->overlayEditRect.value = NLX_GetDialogRect(*this);
    ui::Dialog::hideEvent(event);
}
