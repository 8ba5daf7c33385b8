/*
 * Turns the focus and selection facts of a TaskPaneContext into one state number.
 * ComputeTaskPaneState picks a helper by the focused part; Properties and File list both read the
 * fileList selection but number it differently. No number is shared by two parts, so the state
 * alone tells which part had the focus. Nothing is kept between calls.
 */
#include "browser/task_pane_states.h"

namespace {

int FoldersState(const TaskPaneContext& c) {
  if (!c.folderSelected) return 3;
  if (c.folderIsShortcutOrFile) return 2;
  return c.folderOffline ? 1 : 0;
}

int CategoriesState(const TaskPaneContext& c) {
  if (c.categoryNode == TaskPaneContext::kSpecialNode) {
    // Kinds 2 and 3 give 7 whatever the other flags say; kind 1 does so only without a category
    // id, and with one it goes on to the root test.
    if (c.specialKind == 2 || c.specialKind == 3 || (c.specialKind == 1 && !c.specialHasCategoryId))
      return 7;
    return c.specialIsCategoriesRoot ? 5 : 4;
  }
  if (c.categoryNode == TaskPaneContext::kOrdinaryNode) return c.categoryFlagBit0 ? 5 : 6;
  return 4;
}

int CalendarState(const TaskPaneContext& c) {
  switch (c.calendarViewMode) {
    case 2:
      return 8;
    case 1:
      return 9;
    default:
      return 10;
  }
}

// Picks among (archive, offline, else) the way every row of the table does.
int ByPlace(const TaskPaneSelection& s, int archive, int offline, int other) {
  // Archive wins over offline: a single image with both flags set gets 31 in the file list, not
  // 30.
  if (s.inArchive) return archive;
  if (s.offline) return offline;
  return other;
}

int PropertiesState(const TaskPaneSelection& s) {
  if (s.count == 0) return 11;
  const bool away = s.inArchive || s.offline;
  if (!s.allImages) return away ? 17 : 16;
  if (s.count == 1) return away ? 13 : 12;
  return away ? 15 : 14;
}

int FileListState(const TaskPaneSelection& s) {
  if (s.count == 0) return 18;
  if (s.count == 1 && s.allImages)
    return s.noEncoder && !s.inArchive && !s.offline ? 29 : ByPlace(s, 31, 30, 28);
  if (s.count == 1 && s.withFolder) return ByPlace(s, 38, 37, 36);
  if (s.count > 1 && s.allImages)
    return s.noEncoder && !s.inArchive && !s.offline ? 33 : ByPlace(s, 35, 34, 32);
  // Mixed selections and several folders end here, as does a single item that is neither image nor
  // folder.
  return ByPlace(s, 41, 40, 39);
}

int BasketState(const TaskPaneSelection& s) {
  if (s.count == 0) return 19;
  if (s.count == 1) return ByPlace(s, 22, 21, 20);
  return ByPlace(s, 25, 24, 23);
}

}  // namespace

std::optional<int> ComputeTaskPaneState(const TaskPaneContext& c) {
  switch (c.focusedPart) {
    case TaskPaneContext::kFolders:
      return FoldersState(c);
    case TaskPaneContext::kCategories:
      return CategoriesState(c);
    case TaskPaneContext::kCalendar:
      return CalendarState(c);
    case TaskPaneContext::kProperties:
      return PropertiesState(c.fileList);
    case TaskPaneContext::kFileList:
      return FileListState(c.fileList);
    case TaskPaneContext::kImageBasket:
      return BasketState(c.basket);
    case TaskPaneContext::kSearch:
      return 27;
    default:
      return std::nullopt;
  }
}
