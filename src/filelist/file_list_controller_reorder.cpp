// A list in the user's own order: setting its items, moving and removing the selection, and
// the drag of its own items and the drop of image files at the insertion mark.
#include <QPixmap>
#include <algorithm>

#include "filelist/drop_source.h"
#include "filelist/file_list_controller_base.h"
#include "model/data_manager.h"
#include "model/dir_entries_data_object.h"
#include "ui/drag_drop.h"
#include "ui/views/list_ctrl.h"

// Keeps a list in the user's order by copying the item table, changing the copy, storing it,
// reloading the view and then calling OnItemsChanged. When the list is reorderable, new items are
// appended; otherwise they replace the old ones. Moves and drops share one idea of a target: the
// index before which items go, from 0 up to the item count, with -1 in insertTarget_ for none.
// While something is dragged, ReorderDragOver keeps that target current. ReorderDrop then inserts
// dropped files itself, but leaves the list's own items to EndOwnDragForTesting.
void CFileListControllerBase::SetItems(const CDirRefTable& items) {
  if (reorderable_) {
    CDirRefTable table = GetItems();
    table.insert(table.end(), items.begin(), items.end());
    StoreItems(std::move(table));
  } else {
    StoreItems(items);
  }
  ReloadKeepFocus();
  OnItemsChanged();
}

// The count is checked before row 0 is asked for its state, so an empty list answers false.
bool CFileListControllerBase::IsFirstItemSelected() {
  return list_ && GetItemCount(true) > 0 && list_->GetItemState(0, ui::LVIS_SELECTED) != 0;
}

bool CFileListControllerBase::IsLastItemSelected() {
  const int count = GetItemCount(true);
  return list_ && count > 0 && list_->GetItemState(count - 1, ui::LVIS_SELECTED) != 0;
}

// The target counts rows as they are before the move. With rows 2 and 3 of 6 selected, up gives 1,
// and down gives 3 + 2 = 5, the place after the next row; MoveSelectedItemsTo turns that 5 into 3
// once the two rows are taken out. A scattered selection ends up as one block.
void CFileListControllerBase::MoveSelection(bool up) {
  if (!list_) return;
  const std::vector<int> selected = list_->GetSelectedItems();
  int target = 0;
  if (up) {
    if (!selected.empty())
      target = std::max(*std::min_element(selected.begin(), selected.end()) - 1, 0);
  } else if (selected.empty()) {
    // With nothing selected the target has no effect, as MoveSelectedItemsTo returns before using
    // it.
    target = GetItemCount(true);
  } else {
    target = std::min(*std::max_element(selected.begin(), selected.end()) + 2, GetItemCount(true));
  }
  MoveSelectedItemsTo(target);
}

void CFileListControllerBase::MoveSelectedItemsTo(int target) {
  if (!list_) return;
  CDirRefTable table = GetItems();
  const int count = int(table.size());
  std::vector<int> selected = list_->GetSelectedItems();
  // The loop that takes the items out relies on ascending order.
  std::sort(selected.begin(), selected.end());
  // The view's rows and the item table may differ in length, so indexes outside the table are
  // dropped before they are used to address it.
  std::erase_if(selected, [count](int i) { return i < 0 || i >= count; });
  const int n = int(selected.size());
  if (n == 0) return;
  // The focused item's place within the selection; the first moved item when the focus is
  // elsewhere or nowhere, so that the block always has the focus after the move.
  const int focused = list_->GetNextItem(-1, ui::LVNI_FOCUSED);
  int focusInBlock = 0;
  for (int i = 0; i < n; ++i)
    if (selected[std::size_t(i)] == focused) focusInBlock = i;
  CDirRefTable moved;
  int taken = 0;
  // Each item taken out shifts the later ones down by one, hence index - taken, and a removal
  // before the target pulls the target down too. Rows 1 and 3 of A B C D E F with target 5: B
  // leaves at 1 and the target becomes 4, D leaves at 2 and it becomes 3. The rest is A C E F, and
  // the result A C E B D F.
  for (const int index : selected) {
    const int at = index - taken++;
    moved.push_back(table[std::size_t(at)]);
    table.erase(table.begin() + at);
    if (at < target) --target;
  }
  if (target > int(table.size())) target -= n;
  // Bounds the target at both ends so that the insert gets a valid position; a negative one means
  // the front.
  target = std::clamp(target, 0, int(table.size()));
  table.insert(table.begin() + target, moved.begin(), moved.end());
  StoreItems(std::move(table));
  ReloadList(-1);
  // The selection is set again by the new indexes, after the reload; the moved block now fills
  // rows target to target + n - 1.
  for (int i = 0; i < n; ++i) list_->SetItemState(target + i, ui::LVIS_SELECTED, ui::LVIS_SELECTED);
  const int focus = target + focusInBlock;
  list_->SetSelectionMark(focus);
  list_->SetItemState(focus, ui::LVIS_FOCUSED | ui::LVIS_SELECTED,
                      ui::LVIS_FOCUSED | ui::LVIS_SELECTED);
  list_->EnsureVisible(focus, false);
  OnItemsChanged();
}

void CFileListControllerBase::RemoveSelectedItems() {
  if (!list_) return;
  std::vector<int> selected = list_->GetSelectedItems();
  if (selected.empty()) return;
  std::sort(selected.begin(), selected.end());
  const int focus = list_->GetNextItem(-1, ui::LVNI_FOCUSED);
  CDirRefTable table = GetItems();
  // Erasing from the back keeps the smaller indexes still to be erased valid.
  for (auto at = selected.rbegin(); at != selected.rend(); ++at)
    if (*at >= 0 && *at < int(table.size())) table.erase(table.begin() + *at);
  const int left = int(table.size());
  StoreItems(std::move(table));
  // The focus stays on the same row number, or on the last row if the list became too short: with
  // rows 3 and 4 of 5 removed and the focus on 4, it goes to 2. An emptied list gives -1.
  ReloadList(std::min(focus, left - 1));
  OnItemsChanged();
}

int CFileListControllerBase::InsertionIndexAt(POINT point) {
  if (!list_) return GetItemCount(true);
  const int view = GetViewMode();
  // The list and details views run top to bottom; the icon views left to right.
  const bool rows = view == 1 || view == 2;
  // Past the middle of an item means after it. For item 4 spanning x from 100 to 200 in an icon
  // view, a point at 160 gives 5 and one at 140 gives 4.
  const auto beyondMiddle = [&](int hit) {
    const RECT r = list_->GetItemRect(hit, ui::LVIR_BOUNDS);
    return rows ? point.y > (r.top + r.bottom) / 2 : point.x > (r.left + r.right) / 2;
  };
  const QSize spacing = list_->GetIconSpacing();
  if (const int hit = list_->HitTest(QPoint(point.x, point.y)); hit >= 0)
    return hit + (beyondMiddle(hit) ? 1 : 0);
  // In the gap left of an item: that item.
  if (const int right = list_->HitTest(QPoint(point.x + spacing.width() / 2, point.y)); right >= 0)
    return right;
  // In the gap below a row: the item above, by the same middle rule.
  if (const int above = list_->HitTest(QPoint(point.x, point.y - spacing.height() / 2)); above >= 0)
    return above + (beyondMiddle(above) ? 1 : 0);
  // Nothing is near the point, so the items go to the end.
  return GetItemCount(true);
}

// ---------------------------------------------------------------- dragging and dropping

void CFileListControllerBase::BeginOwnDragForTesting() {
  // A set ownDrag_ makes ReorderDrop postpone the move, and clearing the target keeps one from an
  // earlier drag from being used when this one ends.
  ownDrag_ = 1;
  insertTarget_ = -1;
  EraseInsertMark();
}

void CFileListControllerBase::EndOwnDragForTesting() {
  EraseInsertMark();
  // The target is taken and cleared before the move, so it cannot be applied twice; -1 means the
  // drag ended without a place in this list.
  const int target = insertTarget_;
  insertTarget_ = -1;
  if (target != -1) MoveSelectedItemsTo(target);
  ownDrag_ = 0;
}

void CFileListControllerBase::RunOwnDrag(int item, int imageSize) {
  if (!list_) return;
  BeginOwnDragForTesting();
  if (DirEntriesDataObject* data = NewSelectionDragData()) {
    const QPixmap image = ThumbnailDragImage(item, imageSize);
    CDropSource source(data);
    source.DoDragDrop(list_, data->GetAllowedEffects(), image);
  }
  // Runs even when there was no data to drag, since otherwise ownDrag_ would stay set and a later
  // drop of files would be taken for the list's own.
  EndOwnDragForTesting();
}

void CFileListControllerBase::EraseInsertMark() {
  if (insertDrawn_ >= 0) DrawInsertMark(insertDrawn_, true);
  insertDrawn_ = -1;
}

// On false the item table is empty, so a caller never sees part of a refused drop.
bool CFileListControllerBase::ReadDroppedImages(const QMimeData* data, CDirRefTable& items) {
  items.clear();
  if (!hub_ || !data || !reorderDrop_.Attach(data) || !reorderDrop_.ReadFiles(false, false))
    return false;
  for (const std::string& path : reorderDrop_.GetFiles()) {
    DirEntryRefCountPtr item = hub_->LookupItem(path);
    // One folder or other file refuses the whole drop.
    if (!item || !item->IsImage()) {
      items.clear();
      return false;
    }
    items.push_back(std::move(item));
  }
  return !items.empty();
}

DWORD CFileListControllerBase::ReorderDragOver(const QMimeData* data, POINT point) {
  CDirRefTable items;
  if (!reorderable_ || !list_ || !ReadDroppedImages(data, items)) {
    EraseInsertMark();
    insertTarget_ = -1;
    return ui::DROPEFFECT_NONE;
  }
  insertTarget_ = InsertionIndexAt(point);
  // Drawn again only when the target changes, so moving the mouse within the same half of an item
  // does not repaint the mark.
  if (insertTarget_ != insertDrawn_) {
    EraseInsertMark();
    DrawInsertMark(insertTarget_, false);
  }
  return ui::DROPEFFECT_LINK;
}

void CFileListControllerBase::ReorderDragLeave(QWidget* window) {
  CMyDropTargetHandler::OnDragLeave(window);
  EraseInsertMark();
  reorderDrop_.Clear();
  // The list's own drag that leaves it moves nothing.
  insertTarget_ = -1;
}

int CFileListControllerBase::ReorderDrop(QWidget* window, const QMimeData* data) {
  EraseInsertMark();
  if (!reorderable_) return 0;
  // The list's own items move once its drag loop has ended.
  if (ownDrag_ && insertTarget_ != -1) return 1;
  CDirRefTable items;
  if (!ReadDroppedImages(data, items)) {
    ReorderDragLeave(window);
    return 0;
  }
  CDirRefTable table = GetItems();
  // Without a target the files go to the end. The clamp covers a table that has become shorter
  // since the last drag-over: target 7 with 5 items gives 5.
  const int at =
      std::clamp(insertTarget_ < 0 ? int(table.size()) : insertTarget_, 0, int(table.size()));
  table.insert(table.begin() + at, items.begin(), items.end());
  StoreItems(std::move(table));
  reorderDrop_.Clear();
  insertTarget_ = -1;
  ReloadKeepFocus();
  OnItemsChanged();
  return 1;
}
