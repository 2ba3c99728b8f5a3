#pragma once
// Combo boxes (drop list or editable, integer item data, exact or prefix
// find, optional callback text), list boxes and check lists. Notifications
// come from the user's actions only; setting the selection sends nothing.

#include <QComboBox>
#include <QListWidget>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/ui/Control.h"

namespace ui {

inline constexpr int kNoItem = -1;

class ComboBox : public QComboBox, public Control {
  public:
    // The text an item shows, asked whenever it is drawn.
    using TextCallback = std::function<std::wstring(int index, intptr_t data)>;

    ComboBox(Window* owner, int id, bool editable, QWidget* parent);

    int AddString(std::wstring_view text);
    int InsertString(int index, std::wstring_view text);
    int DeleteString(int index);
    void ResetContent() { clear(); }
    int GetCount() const { return count(); }
    bool SetItemData(int index, intptr_t data);
    intptr_t GetItemData(int index) const;
    int GetCurSel() const { return currentIndex(); }
    int SetCurSel(int index);
    std::wstring GetItemText(int index) const;
    // Case-insensitive, from the item after 'after' (-1: from the first) round.
    int FindString(int after, std::wstring_view prefix) const;
    int FindStringExact(int after, std::wstring_view text) const;
    // The index of the first item with the data, or kNoItem.
    int FindItemData(intptr_t data) const;
    void SetTextCallback(TextCallback callback);
    const TextCallback& GetTextCallback() const { return m_textCallback; }

    void showPopup() override;
    void hidePopup() override;

  protected:
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    int Find(int after, std::wstring_view text, bool exact) const;

    TextCallback m_textCallback;
    bool m_popupShown = false;
};

class ListBox : public QListWidget, public Control {
  public:
    ListBox(Window* owner, int id, QWidget* parent);

    int AddString(std::wstring_view text);
    int InsertString(int index, std::wstring_view text);
    int DeleteString(int index);
    void ResetContent();
    int GetCount() const { return count(); }
    bool SetItemData(int index, intptr_t data);
    intptr_t GetItemData(int index) const;
    int GetCurSel() const { return currentRow(); }
    int SetCurSel(int index);
    std::wstring GetText(int index) const;

  protected:
    bool m_setting = false;
};

// A list whose items have check boxes; the user's change of a check sends
// kCheckListChange.
class CheckListBox : public ListBox {
  public:
    CheckListBox(Window* owner, int id, QWidget* parent);
    int AddString(std::wstring_view text);
    int GetCheck(int index) const;
    void SetCheck(int index, int state);
};

}  // namespace ui
