/*
 * Wraps a flat tree widget as a list addressed by item and column numbers, and turns Qt's signals
 * and mouse events into notifications through Control's SendNotify. Qt reports a selection change
 * without saying which items changed, so m_selected holds the last known state and
 * SelectionChanged compares against it. Methods that change items set m_setting around the Qt
 * call, which makes SelectionChanged record the state silently. Cells are drawn by a delegate that
 * asks the list's paint hook first.
 */
#include "platform/ui/ReportList.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "platform/ui/QtString.h"

namespace ui {
namespace {

// The caller's item value is stored under this role in column 0, apart from the roles Qt uses for
// display.
constexpr int kDataRole = Qt::UserRole + 1;

class CellDelegate : public QStyledItemDelegate {
  public:
    // The list is passed as the parent and so deletes the delegate; setItemDelegate takes no
    // ownership.
    explicit CellDelegate(ReportList* list) : QStyledItemDelegate(list), m_list(list) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const ReportList::CellPainter& hook = m_list->GetCellPainter();
        if (hook) {
            // Saving and restoring keeps the hook's pens, clipping and transforms out of the cells
            // drawn next. If the hook returns false, the standard drawing follows on top of
            // whatever it drew.
            painter->save();
            bool done = hook(*painter, option.rect, index.row(), index.column(),
                             option.state & QStyle::State_Selected);
            painter->restore();
            if (done)
                return;
        }
        QStyledItemDelegate::paint(painter, option, index);
    }

  private:
    ReportList* m_list;
};

}  // namespace

ReportList::ReportList(Window* owner, int id, QWidget* parent)
    : QTreeWidget(parent), Control(owner, id, this) {
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    // A tree widget starts with one column; from zero, the first InsertColumn becomes column 0.
    setColumnCount(0);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setItemDelegate(new CellDelegate(this));
    QObject::connect(this, &QTreeWidget::itemSelectionChanged, [this] { SelectionChanged(); });
    // The signal does not tell a user's drag from a width set by code, so setColumnWidth in
    // InsertColumn can send this notification too.
    QObject::connect(header(), &QHeaderView::sectionResized, [this](int column) {
        ListNotify record;
        record.item = column;
        SendNotify(code::kHeaderItemChanged, record);
    });
}

int ReportList::InsertColumn(int column, std::wstring_view heading, int width) {
    int count = columnCount();
    if (column < 0 || column > count)
        column = count;
    QTreeWidgetItem* head = headerItem();
    setColumnCount(count + 1);
    // Headings move right from the end so that none is overwritten: inserting at 1 into "A, B"
    // copies B to 2, then writes the new heading at 1. Only headings move, not the texts of
    // existing items.
    for (int c = count; c > column; --c) head->setText(c, head->text(c - 1));
    head->setText(column, ToQString(heading));
    setColumnWidth(column, width);
    return column;
}

int ReportList::InsertItem(int index, std::wstring_view text) {
    // An index out of range, such as -1, appends; the return value is the index really used.
    if (index < 0 || index > topLevelItemCount())
        index = topLevelItemCount();
    m_setting = true;
    auto* entry = new QTreeWidgetItem;
    entry->setText(0, ToQString(text));
    insertTopLevelItem(index, entry);
    m_selected.insert(m_selected.begin() + index, false);
    m_setting = false;
    return index;
}

bool ReportList::DeleteItem(int index) {
    if (index < 0 || index >= topLevelItemCount())
        return false;
    m_setting = true;
    // takeTopLevelItem hands the item over to the caller, so it must be deleted here.
    delete takeTopLevelItem(index);
    m_selected.erase(m_selected.begin() + index);
    m_setting = false;
    return true;
}

void ReportList::DeleteAllItems() {
    m_setting = true;
    clear();
    m_selected.clear();
    m_setting = false;
}

bool ReportList::SetItemText(int index, int subItem, std::wstring_view text) {
    QTreeWidgetItem* entry = topLevelItem(index);
    // Column 0 is accepted even before any column is inserted. An index out of range makes
    // topLevelItem return null, which the other accessors rely on as well.
    if (entry == nullptr || subItem < 0 || subItem >= std::max(1, columnCount()))
        return false;
    entry->setText(subItem, ToQString(text));
    return true;
}

std::wstring ReportList::GetItemText(int index, int subItem) const {
    QTreeWidgetItem* entry = topLevelItem(index);
    return entry ? FromQString(entry->text(subItem)) : std::wstring();
}

bool ReportList::SetItemData(int index, intptr_t data) {
    QTreeWidgetItem* entry = topLevelItem(index);
    if (entry == nullptr)
        return false;
    entry->setData(0, kDataRole, QVariant::fromValue<qlonglong>(data));
    return true;
}

intptr_t ReportList::GetItemData(int index) const {
    QTreeWidgetItem* entry = topLevelItem(index);
    // The result is 0 both for a missing item and for one whose data was never set.
    return entry ? static_cast<intptr_t>(entry->data(0, kDataRole).toLongLong()) : 0;
}

void ReportList::SelectItem(int index, bool selected) {
    QTreeWidgetItem* entry = topLevelItem(index);
    if (entry == nullptr)
        return;
    // setSelected emits the selection signal before it returns, so the flag must cover the call.
    // In extended selection mode the other selected items stay selected.
    m_setting = true;
    entry->setSelected(selected);
    m_selected[index] = selected;
    m_setting = false;
}

bool ReportList::IsSelected(int index) const {
    QTreeWidgetItem* entry = topLevelItem(index);
    return entry && entry->isSelected();
}

int ReportList::GetNextSelected(int after) const {
    for (int i = std::max(after + 1, 0); i < topLevelItemCount(); ++i)
        if (topLevelItem(i)->isSelected())
            return i;
    return -1;
}

QRect ReportList::GetSubItemRect(int index, int subItem) const {
    QTreeWidgetItem* entry = topLevelItem(index);
    if (entry == nullptr || subItem < 0 || subItem >= columnCount())
        return QRect();
    QRect cell = visualRect(indexFromItem(entry, subItem));
    // visualRect counts from the viewport, which sits below the header and inside the frame. With
    // the viewport at (1, 25), a cell at (0, 0) is returned at (1, 25); HitTest subtracts the same
    // offset.
    return cell.translated(viewport()->pos());
}

int ReportList::HitTest(QPoint point, int* subItem) const {
    QModelIndex hit = indexAt(point - viewport()->pos());
    if (subItem)
        *subItem = hit.isValid() ? hit.column() : -1;
    return hit.isValid() ? hit.row() : -1;
}

void ReportList::SetCellPainter(CellPainter painter) {
    m_painter = std::move(painter);
    viewport()->update();
}

void ReportList::SelectionChanged() {
    // Brings the record to the current item count before any index into it is used.
    m_selected.resize(topLevelItemCount(), false);
    if (m_setting) {
        for (int i = 0; i < topLevelItemCount(); ++i) m_selected[i] = topLevelItem(i)->isSelected();
        return;
    }
    for (int i = 0; i < topLevelItemCount(); ++i) {
        bool now = topLevelItem(i)->isSelected();
        if (now == m_selected[i])
            continue;
        // The new state is stored before sending, so a handler that causes another selection
        // change does not get this one reported again. Moving the selection from item 2 to item 5
        // sends two records: 2 loses kItemSelected, then 5 gains it.
        m_selected[i] = now;
        ListNotify record;
        record.item = i;
        record.oldState = now ? 0 : kItemSelected;
        record.newState = now ? kItemSelected : 0;
        SendNotify(code::kListItemChanged, record);
    }
}

void ReportList::SendClick(int code, QPoint point) {
    ListNotify record;
    // A click beside the items is still sent, with item and sub-item -1.
    record.item = HitTest(point, &record.subItem);
    SendNotify(code, record);
}

void ReportList::mouseReleaseEvent(QMouseEvent* event) {
    // The base class goes first, so a selection change it makes is reported before the click. Qt
    // gives the position relative to the viewport, hence the mapping to the list. The release that
    // ends a double click passes here too, so kClick follows kDoubleClick.
    QTreeWidget::mouseReleaseEvent(event);
    SendClick(code::kClick, viewport()->mapTo(this, event->position().toPoint()));
}

void ReportList::mouseDoubleClickEvent(QMouseEvent* event) {
    QTreeWidget::mouseDoubleClickEvent(event);
    SendClick(code::kDoubleClick, viewport()->mapTo(this, event->position().toPoint()));
}

}  // namespace ui
