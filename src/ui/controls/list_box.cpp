/*
 * Gives a Qt list widget the calls, return values and notifications of a classic list box. The
 * calls that change rows or selection raise quiet_ while they work, so the handler connected in
 * the constructor reports only the other selection changes to the parent. The mode chosen at
 * construction settles what the selection calls answer. Calls that read a row check its index
 * first and give LB_ERR, an empty text or 0 when there is no such row.
 */
#include "ui/controls/list_box.h"

#include <algorithm>

#include "ui/controls/item_texts.h"
#include "ui/controls/quiet_scope.h"
#include "ui/window.h"

namespace ui {

ListBox::ListBox(Selection selection, bool sorted, QWidget* parent)
    : QListWidget(parent), sorted_(sorted), multiple_(selection != Selection::Single) {
  setSelectionMode(selection == Selection::Single     ? QAbstractItemView::SingleSelection
                   : selection == Selection::Multiple ? QAbstractItemView::MultiSelection
                                                      : QAbstractItemView::ExtendedSelection);
  // Qt emits this for changes made by code as well; quiet_ is what tells the two apart.
  connect(this, &QListWidget::itemSelectionChanged, this, [this] {
    if (!quiet_) NotifyParent(this, LBN_SELCHANGE);
  });
  connect(this, &QListWidget::itemDoubleClicked, this, [this] { NotifyParent(this, LBN_DBLCLK); });
}

int ListBox::AddString(const std::string& text) {
  QuietScope q(quiet_);
  const QString s = QString::fromStdString(text);
  // A text equal to existing ones goes after them: "b" added to "A", "B", "c" lands at 2.
  const int at =
      sorted_ ? SortedPosition(count(), s, [this](int i) { return item(i)->text(); }) : count();
  insertItem(at, s);
  return at;
}

int ListBox::InsertString(int index, const std::string& text) {
  QuietScope q(quiet_);
  // An index outside the list, such as -1, appends. The sort order is not consulted here, even in
  // a sorted list.
  if (index < 0 || index > count()) index = count();
  insertItem(index, QString::fromStdString(text));
  return index;
}

int ListBox::DeleteString(int index) {
  if (index < 0 || index >= count()) return LB_ERR;
  QuietScope q(quiet_);
  // takeItem hands ownership to the caller, so the item has to be deleted here.
  delete takeItem(index);
  return count();
}

void ListBox::ResetContent() {
  QuietScope q(quiet_);
  clear();
}

std::string ListBox::GetText(int index) const {
  return index >= 0 && index < count() ? item(index)->text().toStdString() : std::string();
}

int ListBox::FindStringExact(int start, const std::string& text) const {
  // The search wraps and tries `start` itself last: with 3 items and start 1 the order is 2, 0, 1.
  const int i = FindItemText(count(), start, QString::fromStdString(text), true,
                             [this](int at) { return item(at)->text(); });
  return i < 0 ? LB_ERR : i;
}

void ListBox::SetItemData(int index, std::uintptr_t data) {
  if (index >= 0 && index < count())
    item(index)->setData(Qt::UserRole, QVariant::fromValue<qulonglong>(data));
}

std::uintptr_t ListBox::GetItemData(int index) const {
  // A row that never got data holds an invalid QVariant, which converts to 0.
  return index >= 0 && index < count()
             ? std::uintptr_t(item(index)->data(Qt::UserRole).toULongLong())
             : 0;
}

int ListBox::GetCurSel() const {
  if (multiple_) return currentRow();
  const auto rows = selectedIndexes();
  return rows.isEmpty() ? LB_ERR : rows.front().row();
}

int ListBox::SetCurSel(int index) {
  QuietScope q(quiet_);
  if (index < 0 || index >= count()) {
    clearSelection();
    return index == -1 ? LB_ERR : LB_ERR;
  }
  setCurrentRow(index,
                multiple_ ? QItemSelectionModel::Current : QItemSelectionModel::ClearAndSelect);
  return index;
}

int ListBox::GetSel(int index) const {
  if (index < 0 || index >= count()) return LB_ERR;
  return item(index)->isSelected() ? 1 : 0;
}

int ListBox::SetSel(int index, bool select) {
  // A negative index passes on purpose, since it stands for all rows.
  if (!multiple_ || index >= count()) return LB_ERR;
  QuietScope q(quiet_);
  if (index < 0) {
    for (int i = 0; i < count(); ++i) item(i)->setSelected(select);
  } else {
    item(index)->setSelected(select);
  }
  return 0;
}

int ListBox::GetSelCount() const {
  return multiple_ ? int(selectedItems().size()) : LB_ERR;
}

std::vector<int> ListBox::GetSelItems() const {
  std::vector<int> rows;
  for (const QModelIndex& i : selectedIndexes()) rows.push_back(i.row());
  // The selection model promises no row order, so the rows are sorted for the caller.
  std::sort(rows.begin(), rows.end());
  return rows;
}

int ListBox::GetTopIndex() const {
  const QModelIndex top = indexAt(QPoint(1, 1));
  return top.isValid() ? top.row() : 0;
}

void ListBox::SetTopIndex(int index) {
  if (index >= 0 && index < count()) scrollToItem(item(index), QAbstractItemView::PositionAtTop);
}

}  // namespace ui
