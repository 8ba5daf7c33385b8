/*
 * Maps each view mode number to a list style and a pair of image lists. The table owns three cell
 * lists for the modes the file list draws itself and borrows the two process-wide icon lists for
 * the rest. SetCellSize changes a cell list in place, so the pointers in the entries stay valid.
 */
#include "filelist/view_modes.h"

#include "ui/views/image_list.h"
#include "ui/views/list_ctrl.h"

namespace {

// Must agree with the cells_ indexes used in the ViewModeTable constructor: tiles, for example,
// are slot 1 in both.
int CellSlot(int viewMode) {
  switch (viewMode) {
    case kViewThumbnails:
      return 0;
    case kViewTiles:
      return 1;
    case kViewThumbsDetails:
      return 2;
    default:
      return -1;
  }
}

}  // namespace

ui::ImageList* GetSystemImageList(bool large) {
  // Leaked on purpose: lists of every window share them until the process ends.
  static ui::ImageList* const largeList = new ui::ImageList(32, 32);
  static ui::ImageList* const smallList = new ui::ImageList(16, 16);
  return large ? largeList : smallList;
}

ViewModeTable::ViewModeTable() {
  // The cell lists have to exist before the entries below copy their raw pointers; their size
  // stays 0 x 0 until SetCellSize is called.
  for (auto& cell : cells_) cell = std::make_unique<ui::ImageList>(0, 0);
  ui::ImageList* large = GetSystemImageList(true);
  ui::ImageList* small = GetSystemImageList(false);
  entries_[0] = {kViewThumbnails, ui::LVS_ICON, cells_[0].get(), cells_[0].get()};
  entries_[1] = {kViewDetails, ui::LVS_REPORT, large, small};
  entries_[2] = {kViewList, ui::LVS_LIST, large, small};
  entries_[3] = {kViewIcons, ui::LVS_ICON, large, small};
  entries_[4] = {kViewTiles, ui::LVS_ICON, cells_[1].get(), cells_[1].get()};
  entries_[5] = {kViewThumbsDetails, ui::LVS_REPORT, cells_[2].get(), cells_[2].get()};
}

ViewModeTable::~ViewModeTable() = default;

const ViewModeEntry* ViewModeTable::Find(int viewMode) const {
  for (const ViewModeEntry& e : entries_)
    if (e.viewMode == viewMode) return &e;
  return nullptr;
}

ui::ImageList* ViewModeTable::GetCellList(int viewMode) const {
  const int slot = CellSlot(viewMode);
  return slot < 0 ? nullptr : cells_[slot].get();
}

bool ViewModeTable::SetCellSize(int viewMode, SIZE cell) {
  ui::ImageList* list = GetCellList(viewMode);
  if (!list) return false;
  list->RemoveAll();
  list->SetImageSize(cell.cx, cell.cy);
  return true;
}
