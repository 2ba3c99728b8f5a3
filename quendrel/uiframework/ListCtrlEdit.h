#pragma once
// A report list whose cells are edited in place: per column or per cell a
// text, number or password box, a list of choices or a toggle. Leaving the
// editor sends kListEditEnd with an NLX_ListEditNotify to the list's window,
// whose answer accepts (0) or rejects; writing the value is the window's job.

#include <QPointer>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "core/Status.h"
#include "platform/ui/ReportList.h"
#include "quendrel/uiframework/ModelViewComboBox.h"

class QLineEdit;

// Editor kinds.
inline constexpr int32_t NLX_LIST_EDIT_NONE = -1;
inline constexpr int32_t NLX_LIST_EDIT_TEXT = 0;
inline constexpr int32_t NLX_LIST_EDIT_NUMBER = 1;
inline constexpr int32_t NLX_LIST_EDIT_COMBO = 2;
inline constexpr int32_t NLX_LIST_EDIT_TOGGLE = 3;
inline constexpr int32_t NLX_LIST_EDIT_PASSWORD = 4;

struct NLX_ListChoice {
    std::wstring text;
    int32_t value;
};
using NLX_ListChoices = std::vector<NLX_ListChoice>;

// The end of an edit: the value is the chosen item's data (or -1) for a
// combo box, the cell's state for a toggle, else 0; the text is null for a
// toggle.
struct NLX_ListEditNotify : ui::NotifyRecord {
    int column = -1;
    int row = -1;
    int32_t value = 0;
    const std::wstring* text = nullptr;
};

class NLX_ListCtrlEdit : public ui::ReportList {
  public:
    static constexpr int kEditBoxId = 1;
    static constexpr int kComboBoxId = 2;

    NLX_ListCtrlEdit(ui::Window* owner, int id, QWidget* parent);
    ~NLX_ListCtrlEdit() override;

    void SetColumnEditor(int column, int32_t kind);
    int32_t GetColumnEditor(int column) const;
    void SetCellEditor(int column, int row, int32_t kind);
    int32_t GetCellEditor(int column, int row) const;
    void SetComboChoices(const NLX_ListChoices& choices) { m_choices = choices; }
    // The text colour of a password cell, 0x00BBGGRR.
    void SetCellColor(int column, int row, uint32_t color);
    void RemoveCellColor(int column, int row);
    // False for a cell without its own colour.
    bool GetCellColor(int column, int row, uint32_t& color) const;
    void GreyUneditableCells();
    void SetCellText(int column, int row, std::wstring_view text);

    // Commits an open edit first (its rejection is returned and keeps it);
    // 200 for a cell without an editor, 105 when the cell is not there.
    NLX_Status BeginEdit(int column, int row, const wchar_t* initialText = nullptr);
    // 105 when the window rejected the value.
    NLX_Status EndEdit(bool keepOpenOnRejection, bool focusList);
    NLX_Status CancelEdit(bool focusList);
    void HideEditor(bool focusList);
    bool IsEditing() const { return m_editRow >= 0 && m_editColumn >= 0; }
    bool IsEditorWindow(const QWidget* window) const;

    QLineEdit* EditBox() const;
    NLX_ModelViewComboBox* ComboBox() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    class InPlaceCombo;

    int32_t KindOf(int column, int row) const;
    int32_t OwnKind(int column, int row) const;
    int32_t ToggleState(int column, int row) const;
    void OpenCombo(int column, int row, const wchar_t* initialText);
    void OpenEditBox(int32_t kind, int column, int row, const wchar_t* initialText);
    QRect CellRect(int column, int row) const;
    // The editor lost the focus: commit, focusing the list unless the focus
    // went elsewhere.
    void EditorLeft();
    bool PaintCell(QPainter& painter, const QRect& rect, int row, int column, bool selected);

    int m_editRow = -1;
    int m_editColumn = -1;
    QPointer<InPlaceCombo> m_combo;
    QPointer<QLineEdit> m_edit;
    bool m_toggleActive = false;
    bool m_greyCells = false;
    bool m_inWheel = false;
    bool m_hiding = false;
    std::vector<int32_t> m_columnKinds;
    std::map<std::pair<int, int>, int32_t> m_cellKinds;  // by (row, column)
    NLX_ListChoices m_choices;
    std::map<uint32_t, uint32_t> m_cellColors;  // by column x 65536 + row
};

// The choices from a table of values and string-table ids.
void NLX_BuildChoices(NLX_ListChoices& choices, std::span<const NLX_ValueStringId> table);
// Inserts the value in decimal, in ascending order of values, unless there.
void NLX_AddNumericChoice(NLX_ListChoices& choices, int32_t value);
// The value whose text is the text exactly, or -1.
int32_t NLX_ValueOfText(std::wstring_view text, std::span<const NLX_ValueStringId> table);
// The value's text, empty when the table lacks it.
void NLX_TextOfValue(std::wstring& text, int32_t value, std::span<const NLX_ValueStringId> table);
