#pragma once
// A report list: columns with a header, items with sub-items, item data,
// sub-item rectangles and a paint hook per cell. The user's changes of the
// selection send kListItemChanged (per item, old and new state), a resized
// column kHeaderItemChanged, clicks kClick and kDoubleClick with the item and
// sub-item hit.

#include <QTreeWidget>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/ui/Control.h"

class QPainter;

namespace ui {

class ReportList : public QTreeWidget, public Control {
  public:
    // Paints a cell; false leaves it to the list.
    using CellPainter = std::function<bool(QPainter& painter, const QRect& rect, int item,
                                           int subItem, bool selected)>;

    ReportList(Window* owner, int id, QWidget* parent);

    int InsertColumn(int column, std::wstring_view heading, int width);
    int GetColumnCount() const { return columnCount(); }
    int InsertItem(int index, std::wstring_view text);
    bool DeleteItem(int index);
    void DeleteAllItems();
    int GetItemCount() const { return topLevelItemCount(); }
    bool SetItemText(int index, int subItem, std::wstring_view text);
    std::wstring GetItemText(int index, int subItem) const;
    bool SetItemData(int index, intptr_t data);
    intptr_t GetItemData(int index) const;
    // Sends nothing.
    void SelectItem(int index, bool selected = true);
    bool IsSelected(int index) const;
    // The first selected item after 'after' (-1: from the start), or -1.
    int GetNextSelected(int after = -1) const;
    // In the list's own coordinates; empty for a cell that does not exist.
    QRect GetSubItemRect(int index, int subItem) const;
    // The item and sub-item at a point of the list (-1 when none).
    int HitTest(QPoint point, int* subItem = nullptr) const;
    void SetCellPainter(CellPainter painter);
    const CellPainter& GetCellPainter() const { return m_painter; }

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    void SelectionChanged();
    void SendClick(int code, QPoint point);

    CellPainter m_painter;
    std::vector<bool> m_selected;  // as last reported
    bool m_setting = false;
};

}  // namespace ui
