#pragma once
// The six looks of a file list and what the list view needs for each: its view style and the
// image lists that size its items. The three looks the file list draws itself get an empty
// image list whose image size is the cell size: it only tells the list view how large an
// item is (icon style) or how tall a row is (report style).
#include <memory>

#include "platform/wintypes.h"

namespace ui {
class ImageList;
}  // namespace ui

// View mode numbers, as the file-list options store them ("FLStyle").
inline constexpr int kViewThumbnails = 0;
inline constexpr int kViewDetails = 1;
inline constexpr int kViewList = 2;
inline constexpr int kViewIcons = 3;
inline constexpr int kViewTiles = 4;
inline constexpr int kViewThumbsDetails = 5;

// The desktop's file-type icon lists, made once per process and shared by every list (never
// destroyed by a list): 32 x 32 for large, 16 x 16 for small.
ui::ImageList* GetSystemImageList(bool large);

struct ViewModeEntry {
  int viewMode = 0;
  int style = 0;  // ui::LVS_ICON, ui::LVS_REPORT or ui::LVS_LIST
  ui::ImageList* normal = nullptr;
  ui::ImageList* small = nullptr;
};

class ViewModeTable {
 public:
  ViewModeTable();
  ~ViewModeTable();
  ViewModeTable(const ViewModeTable&) = delete;
  ViewModeTable& operator=(const ViewModeTable&) = delete;

  // The entry of a view mode, or null for a number without one.
  const ViewModeEntry* Find(int viewMode) const;
  // The cell list of a drawn mode (thumbnails, tiles, thumbnails+details); null otherwise.
  ui::ImageList* GetCellList(int viewMode) const;
  // Gives a drawn mode's cell list the cell size; false for the other modes. The list keeps
  // its address, so a list view that holds it never points at a destroyed list.
  bool SetCellSize(int viewMode, SIZE cell);

 private:
  std::unique_ptr<ui::ImageList> cells_[3];
  ViewModeEntry entries_[6];
};
