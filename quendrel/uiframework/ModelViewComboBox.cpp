/*
 * Guards combo boxes against stray wheel turns and keeps a value beside each item's text. Wheel
 * events over an edit part are passed up to the combo box, so one guard covers both places. The
 * enumeration form stores the value as item data, and its selection methods search by that data
 * rather than by index.
 */
#include "quendrel/uiframework/ModelViewComboBox.h"

#include <QApplication>
#include <QWheelEvent>
#include <memory>

#include "core/UserTexts.h"

bool NLX_ShouldSwallowMouseWheel(const QWidget* control, QPoint screenPoint) {
    const QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr || control == nullptr)
        return true;
    // In an editable box the focus sits in the edit part, a child, so an ancestor test is needed
    // beside the equality test.
    if (focus != control && !control->isAncestorOf(focus))
        return true;
    return !control->rect().contains(control->mapFromGlobal(screenPoint));
}

void NLX_ModelViewComboEdit::wheelEvent(QWheelEvent* event) {
    // Handed to the combo box once; it goes no further.
    if (QWidget* combo = parentWidget()) {
        // The copy is delivered directly to the combo box, and the original is accepted below.
        // Left unaccepted, the original would travel to the parent as well and the box would
        // handle one turn twice.
        std::unique_ptr<QWheelEvent> copy(event->clone());
        QApplication::sendEvent(combo, copy.get());
    }
    event->accept();
}

NLX_ModelViewComboBox::NLX_ModelViewComboBox(ui::Window* owner, int id, bool editable,
                                             QWidget* parent)
    : ui::ComboBox(owner, id, editable, parent) {
    if (!editable)
        return;
    // Replaces the edit part, and with it the change report on its edits.
    m_edit = new NLX_ModelViewComboEdit(this);
    // setLineEdit deletes the former edit and takes ownership of the new one, so signal
    // connections to the former are gone and the report is connected again.
    setLineEdit(m_edit);
    QObject::connect(m_edit, &QLineEdit::textEdited,
                     [this] { SendCommand(ui::code::kComboEditChange); });
}

void NLX_ModelViewComboBox::wheelEvent(QWheelEvent* event) {
    if (m_wheelGuard && NLX_ShouldSwallowMouseWheel(this, event->globalPosition().toPoint())) {
        // Accepting without acting stops Qt from offering the event to the parent, which could
        // scroll instead.
        event->accept();
        return;
    }
    ui::ComboBox::wheelEvent(event);
}

NLX_ComboBoxEnum::NLX_ComboBoxEnum(ui::Window* owner, int id, bool editable, QWidget* parent)
    : NLX_ModelViewComboBox(owner, id, editable, parent) {}

int NLX_ComboBoxEnum::AddItem(std::wstring_view text, int32_t value) {
    int index = AddString(text);
    SetItemData(index, value);
    return index;
}

void NLX_ComboBoxEnum::AddItems(std::span<const NLX_ValueStringId> items) {
    for (const NLX_ValueStringId& item : items) {
        std::wstring text;
        NLX_LoadStringResource(item.stringId, text);
        AddItem(text, item.value);
    }
}

void NLX_ComboBoxEnum::AddPlaceholder(int32_t placeholderId) {
    if (placeholderId == 0)
        return;
    std::wstring text;
    NLX_LoadStringResource(placeholderId, text);
    SetCurSel(AddItem(text, -1));
}

void NLX_ComboBoxEnum::AddItemsWithPlaceholder(std::span<const NLX_ValueText> items,
                                               int32_t placeholderId) {
    AddPlaceholder(placeholderId);
    for (const NLX_ValueText& item : items) AddItem(item.text, item.value);
}

void NLX_ComboBoxEnum::AddStringItems(const std::vector<std::wstring>& texts,
                                      int32_t placeholderId) {
    AddPlaceholder(placeholderId);
    for (const std::wstring& text : texts) {
        int index = AddString(text);
        // The value counts a placeholder too: in an empty list the first text gets 0 without a
        // placeholder and 1 with one.
        SetItemData(index, index);
    }
}

int32_t NLX_ComboBoxEnum::GetSelectedValue() const {
    int index = GetCurSel();
    return index < 0 ? -1 : static_cast<int32_t>(GetItemData(index));
}

int NLX_ComboBoxEnum::SelectValue(int32_t value, int32_t placeholderValue,
                                  const wchar_t* placeholderText) {
    int selected = GetCurSel();
    if (selected >= 0 && GetItemData(selected) == value)
        return selected;
    // Cleared before the search, so a miss without a placeholder text leaves nothing selected
    // instead of the old value.
    SetCurSel(ui::kNoItem);
    int index = FindItemData(value);
    if (index >= 0)
        return SetCurSel(index);
    if (placeholderText != nullptr) {
        // Inserting at the top moves the other items down by one, so indexes obtained earlier no
        // longer fit.
        InsertString(0, placeholderText);
        SetItemData(0, placeholderValue);
        SetCurSel(0);
    }
    return -1;
}

int NLX_ComboBoxEnum::RemovePlaceholder(int32_t value) {
    if (GetCount() == 0 || GetItemData(0) != value)
        return -1;
    DeleteString(0);
    return 0;
}

int NLX_ComboBoxEnum::RemoveValue(int32_t value) {
    int index = FindItemData(value);
    return index < 0 ? -1 : DeleteString(index);
}

int NLX_ComboBoxEnum::SelectString(std::wstring_view text) {
    int index = FindString(0, text);
    if (index >= 0)
        SetCurSel(index);
    return index;
}

NLX_ModelViewComboBoxEx::NLX_ModelViewComboBoxEx(ui::Window* owner, int id, bool editable,
                                                 QWidget* parent)
    : NLX_ModelViewComboBox(owner, id, editable, parent) {}

int NLX_ModelViewComboBoxEx::SelectByItemData(intptr_t value) {
    SetCurSel(ui::kNoItem);
    int selected = -1;
    // The loop has no early exit, so a later duplicate replaces an earlier match: with data 5, 7,
    // 5 and value 5 the result is index 2.
    for (int i = 0; i < GetCount(); ++i)
        if (GetItemData(i) == value)
            selected = SetCurSel(i);
    return selected;
}
