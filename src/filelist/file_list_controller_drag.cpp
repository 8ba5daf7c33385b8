// The browser list as a drag source and a drop target.
#include <QIcon>
#include <QImage>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "filelist/drop_source.h"
#include "filelist/file_list_controller.h"
#include "filelist/file_list_ctrl.h"
#include "frames/browser.h"
#include "imaging/dib.h"
#include "model/dir_entries_data_object.h"
#include "model/virtual_folder.h"
#include "ui/drag_drop.h"
#include "ui/views/list_ctrl.h"

namespace {

// The longest side of a drag image.
constexpr int kDragImageSize = 96;

}  // namespace

// Gives the row of the folder under the point, and -1 for a null point, empty space or any other
// item.
int CFileListController::FolderItemAt(const POINT* point) {
  CFileListCtrl* list = list_.data();
  if (!point || !list) return -1;
  const int hit = list->HitTest(QPoint(point->x, point->y));
  const DirEntryRefCountPtr item = hit >= 0 ? GetItem(hit) : nullptr;
  // Only a folder item takes files.
  return item && item->IsFolder(false, true) ? hit : -1;
}

void CFileListController::MarkDropTarget(int index) {
  CFileListCtrl* list = list_.data();
  if (!list || index == dropHighlight_) return;
  // The list may have shrunk since the row was highlighted, so the old index is checked before it
  // is used.
  if (dropHighlight_ >= 0 && dropHighlight_ < list->GetItemCount())
    list->SetItemState(dropHighlight_, 0, ui::LVIS_DROPHILITED);
  if (index >= 0) list->SetItemState(index, ui::LVIS_DROPHILITED, ui::LVIS_DROPHILITED);
  dropHighlight_ = index;
}

DirEntryRefCountPtr CFileListController::GetDropTargetItem(const POINT* point, bool highlight) {
  const int hit = FolderItemAt(point);
  // This runs before the null test, so a call without a point still clears the highlight. The row
  // found remains the target even when no highlight is wanted.
  MarkDropTarget(highlight ? hit : -1);
  if (!point) return nullptr;
  // Elsewhere on the list the files go into the folder the window shows, when it shows one.
  DirEntryRefCountPtr target = hit >= 0 ? GetItem(hit) : nullptr;
  if (!target)
    if (IBrowser* host = GetHost()) host->GetSingleFolder(target);
  return target;
}

// An effect of -1 only looks up the target, 0 also removes the highlight, and any other value
// moves it to the folder under the point.
void CFileListController::GetTargetAt(DirEntryRefCountPtr& out, const POINT* point, int effect) {
  if (effect == -1) {
    // Only a look: the mark stays where it is.
    const int hit = FolderItemAt(point);
    out = hit >= 0 ? GetItem(hit) : nullptr;
    if (point && !out)
      if (IBrowser* host = GetHost()) host->GetSingleFolder(out);
    if (!point) out.reset();
    return;
  }
  out = GetDropTargetItem(point, effect != 0);
}

void CFileListController::OnDragLeave(QWidget* window) {
  if (insertDrawn_ >= 0) DrawInsertMark(insertDrawn_, true);
  // Forgetting the target means that a drag released outside the list reorders nothing when it
  // ends.
  insertTarget_ = -1;
  CMyDropTargetHandler::OnDragLeave(window);
}

// Returns the slot to insert at, from 0 to the item count, or -1 while the pointer is still within
// the threshold of where the drag began.
int CFileListController::ComputeInsertTarget(POINT point) {
  CFileListCtrl* list = list_.data();
  if (!list) return -1;
  if (std::abs(point.x - dragStart_.x) <= kDragThreshold &&
      std::abs(point.y - dragStart_.y) <= kDragThreshold)
    return -1;
  const QSize spacing = list->GetIconSpacing();
  int hit = list->HitTest(QPoint(point.x, point.y));
  // Between cells nothing is hit, so half a cell to the right is tried, then half a cell right and
  // up. If all three miss, the slot is the one behind the last item.
  if (hit < 0) hit = list->HitTest(QPoint(point.x + spacing.width() / 2, point.y));
  if (hit < 0)
    hit = list->HitTest(QPoint(point.x + spacing.width() / 2, point.y - spacing.height() / 2));
  if (hit < 0) return list->GetItemCount();
  const RECT r = list->GetItemRect(hit, ui::LVIR_BOUNDS);
  const int view = GetViewMode();
  // List and details run top to bottom; the icon styles left to right.
  const bool rows = view == 1 || view == 2;
  // The half of the item decides: for row 3 from 20 to 40, a pointer at 35 gives slot 4 and one at
  // 25 gives slot 3.
  const bool past = rows ? point.y > (r.top + r.bottom) / 2 : point.x > (r.left + r.right) / 2;
  return hit + (past ? 1 : 0);
}

DWORD CFileListController::OnDragOver(QWidget* window, const QMimeData* data, DWORD keyState,
                                      POINT point) {
  DWORD effect = CMyDropTargetHandler::OnDragOver(window, data, keyState, point);
  IBrowser* host = GetHost();
  const bool single = host && host->IsSingleFolderScope();
  int target = -1;
  // Over a folder item the base class's answer stands, since the files would go into that folder.
  // Elsewhere the list's own drag becomes a move to a slot, provided a single folder is shown.
  if (ownDrag_ && single && FolderItemAt(&point) < 0) {
    target = ComputeInsertTarget(point);
    if (target >= 0) effect = ui::DROPEFFECT_MOVE;
  }
  // The mark is touched only when the slot changes, and the old one is erased before the new one
  // is drawn.
  if (single && target != insertTarget_) {
    if (insertDrawn_ >= 0) DrawInsertMark(insertDrawn_, true);
    if (target >= 0) DrawInsertMark(target, false);
  }
  insertTarget_ = target;
  return effect;
}

int CFileListController::OnDropEx(QWidget* window, const QMimeData* data, DWORD defaultEffect,
                                  DWORD offeredEffects, POINT point) {
  // A reordering skips the base class's handling and goes straight to OnDrop, which leaves the
  // work to the end of the drag.
  if (insertTarget_ >= 0) return OnDrop(window, data, defaultEffect, point);
  return CMyDropTargetHandler::OnDropEx(window, data, defaultEffect, offeredEffects, point);
}

int CFileListController::OnDrop(QWidget* window, const QMimeData* data, DWORD effect, POINT point) {
  if (insertDrawn_ >= 0) DrawInsertMark(insertDrawn_, true);
  // The list's own items dropped between others are reordered once the drag has ended.
  if (ownDrag_ && insertTarget_ >= 0) return ui::DROPEFFECT_NONE;
  // These fields are read after the base class has handled the drop, so leftovers from an earlier
  // one must not be there.
  dropFolder_.reset();
  dropTargets_.clear();
  dropReplaced_.clear();
  dropItems_.clear();
  dropSources_.clear();
  dropSourcePaths_.clear();
  const int answer = CMyDropTargetHandler::OnDrop(window, data, effect, point);
  IBrowser* host = GetHost();
  if (host && dropFolder_) {
    if (effect == ui::DROPEFFECT_MOVE) {
      std::vector<std::string> gone;
      // Only sources that have really vanished leave the scope. The status is that of a link
      // itself, so one whose target is missing still counts as present.
      for (const std::string& path : dropSourcePaths_)
        if (std::error_code error;
            !std::filesystem::exists(std::filesystem::symlink_status(path, error)))
          gone.push_back(path);
      if (!gone.empty()) host->RemoveFoldersFromScope(gone);
    }
    if (!dropTargets_.empty()) host->AddItemsToScope(dropFolder_, dropTargets_, 1);
    if (!dropReplaced_.empty()) host->ItemsChanged(dropReplaced_);
    // Replaced files are scanned as well as new ones, as their contents are no longer what was
    // read before.
    CDirRefTable scan = dropTargets_;
    scan.insert(scan.end(), dropReplaced_.begin(), dropReplaced_.end());
    if (!scan.empty()) host->ScanItems(scan, 1);
  }
  dropFolder_.reset();
  dropTargets_.clear();
  dropReplaced_.clear();
  dropItems_.clear();
  dropSources_.clear();
  dropSourcePaths_.clear();
  return answer;
}

QPixmap CFileListController::DragImage(int item) {
  const QPixmap thumbnail = ThumbnailDragImage(item, kDragImageSize);
  if (!thumbnail.isNull()) return thumbnail;
  const QIcon icon = GetItemIcon(item, true);
  return icon.isNull() ? QPixmap() : icon.pixmap(48, 48);
}

void CFileListController::OnBeginDrag(int item) {
  CFileListCtrl* list = list_.data();
  if (!list) return;
  DirEntriesDataObject* data = NewSelectionDragData();
  if (!data) return;
  // The drag state must be set before DoDragDrop, during which OnDragOver and OnDrop consult it,
  // and is wound up only after that call returns.
  BeginOwnDragForTesting(list->GetLastButtonDown());
  if (IBrowser* host = GetHost()) host->ClearPreview();
  CDropSource source(data);
  source.DoDragDrop(list, data->GetAllowedEffects(), DragImage(item));
  EndOwnDragForTesting();
}

void CFileListController::BeginOwnDragForTesting(POINT start) {
  ownDrag_ = 1;
  insertTarget_ = -1;
  insertDrawn_ = -1;
  dragStart_ = start;
}

void CFileListController::EndOwnDragForTesting() {
  IBrowser* host = GetHost();
  // The slot is copied out first because the field is reset before the reordering. ownDrag_ is
  // cleared last and so is still set while the items move.
  const int target = insertTarget_;
  if (insertDrawn_ >= 0) DrawInsertMark(insertDrawn_, true);
  insertTarget_ = -1;
  if (target >= 0 && host && host->IsSingleFolderScope()) ReorderSelection(target);
  ownDrag_ = 0;
}

// The target is a slot in the order before the move, clamped to the table, and the selected items
// keep their order among themselves.
void CFileListController::ReorderSelection(int target) {
  CFileListCtrl* list = list_.data();
  if (!list) return;
  std::vector<int> selected = list->GetSelectedItems();
  std::sort(selected.begin(), selected.end());
  if (selected.empty()) return;
  CDirRefTable table = GetItems();
  const int count = int(table.size());
  target = std::clamp(target, 0, count);
  CDirRefTable moved;
  for (const int index : selected)
    if (index >= 0 && index < count) moved.push_back(table[std::size_t(index)]);
  // Removing from the highest index down keeps the remaining indexes valid, and each removal below
  // the slot moves the slot back by one. With A B C D E, B and D selected and slot 4, the slot
  // drops to 2 in A C E, which gives A C B D E.
  for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
    if (*it < 0 || *it >= count) continue;
    table.erase(table.begin() + *it);
    if (*it < target) --target;
  }
  table.insert(table.begin() + std::min<std::ptrdiff_t>(target, std::ptrdiff_t(table.size())),
               moved.begin(), moved.end());
  // The whole folder is numbered, so the order stands however the folder is browsed next.
  for (std::size_t j = 0; j < table.size(); ++j)
    if (table[j] && !table[j]->IsExcluded()) table[j]->SetSortOrder(std::int32_t(j + 1), true);
  if (!table.empty() && table.front())
    if (const FolderPtr folder = table.front()->GetParentFolder())
      folder->SetFolderTypeFlag(true, GetDataManager());
  StoreItems(table);
  // The reload takes its rows from the table just stored and clears the selection, so the moved
  // items are selected again by serial afterwards.
  ReloadList(target);
  std::vector<std::int32_t> serials;
  for (const DirEntryRefCountPtr& item : moved)
    if (item) serials.push_back(item->GetSerial());
  SelectItemsById(serials);
  if (IBrowser* host = GetHost()) {
    host->SelectItems(moved);
    host->EnableCustomSort();
  }
}
