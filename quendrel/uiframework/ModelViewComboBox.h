#pragma once
// Combo boxes that show device values: the wheel changes them only while the
// focus is inside and the pointer over them, and the enumeration form maps
// item texts to values with a placeholder for a value the list lacks.

#include <QLineEdit>
#include <QPoint>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/ui/Lists.h"

class QWidget;

// True when a wheel event at the screen point must be dropped: the focus is
// not the control or a child of it (the edit part), or the point is not over
// it. A dropped event goes to neither the control nor its parent.
bool NLX_ShouldSwallowMouseWheel(const QWidget* control, QPoint screenPoint);

// A value with the string-table id of its text.
struct NLX_ValueStringId {
    int32_t value;
    int32_t stringId;
};

struct NLX_ValueText {
    int32_t value;
    const wchar_t* text;
};

// The edit part of an editable combo box: the wheel goes on to the combo
// box, whose guard decides.
class NLX_ModelViewComboEdit : public QLineEdit {
  public:
    using QLineEdit::QLineEdit;

  protected:
    void wheelEvent(QWheelEvent* event) override;
};

class NLX_ModelViewComboBox : public ui::ComboBox {
  public:
    NLX_ModelViewComboBox(ui::Window* owner, int id, bool editable, QWidget* parent);

    // On by default; a combo box the program makes for itself may clear it.
    void SetWheelGuard(bool guard) { m_wheelGuard = guard; }
    bool GetWheelGuard() const { return m_wheelGuard; }
    // Null for a drop list.
    NLX_ModelViewComboEdit* GetEditPart() const { return m_edit; }

  protected:
    void wheelEvent(QWheelEvent* event) override;

  private:
    bool m_wheelGuard = true;
    NLX_ModelViewComboEdit* m_edit = nullptr;  // owned by the combo box
};

// Each item's data is an enumeration value.
class NLX_ComboBoxEnum : public NLX_ModelViewComboBox {
  public:
    NLX_ComboBoxEnum(ui::Window* owner, int id, bool editable, QWidget* parent);

    int AddItem(std::wstring_view text, int32_t value);
    void AddItems(std::span<const NLX_ValueStringId> items);
    // A placeholder id other than 0 first adds its text with the value -1,
    // selected.
    void AddItemsWithPlaceholder(std::span<const NLX_ValueText> items, int32_t placeholderId);
    // Each text with its own index as the value.
    void AddStringItems(const std::vector<std::wstring>& texts, int32_t placeholderId);
    // -1 without a selection.
    int32_t GetSelectedValue() const;
    // Selects the first item of the value and returns its index. Without one
    // it returns -1, after inserting the placeholder text (when given) at
    // the top with the placeholder value, selected.
    int SelectValue(int32_t value, int32_t placeholderValue = -1,
                    const wchar_t* placeholderText = nullptr);
    // 0 when item 0 carried the value and went, else -1.
    int RemovePlaceholder(int32_t value);
    // The remaining count once the first item of the value went, else -1.
    int RemoveValue(int32_t value);
    // The first item from item 1 on (wrapping) that begins with the text.
    int SelectString(std::wstring_view text);

  private:
    void AddPlaceholder(int32_t placeholderId);
};

class NLX_ModelViewComboBoxEx : public NLX_ModelViewComboBox {
  public:
    NLX_ModelViewComboBoxEx(ui::Window* owner, int id, bool editable, QWidget* parent);

    // Selects the last item of the value and returns its index, or -1.
    int SelectByItemData(intptr_t value);
};
