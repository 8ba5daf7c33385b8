// The task pane's context state: the part with the focus and what is selected there decide
// which of the 42 task sets the pane offers.
#include <gtest/gtest.h>

#include "browser/task_pane_states.h"

namespace {

using C = TaskPaneContext;

// The defaults let a row spell out the flags only as far as the last one it sets. Sel(1, true,
// false, false, true) is one image that is offline, with folder and archive left false on the way.
TaskPaneSelection Sel(int count, bool allImages, bool folder = false, bool archive = false,
                      bool offline = false, bool noEncoder = false) {
  // The braces fill TaskPaneSelection by position, and everything after the count is a bool.
  // Swapping two of its members would still compile but give the flags each other's meaning, so
  // keep this order in step with the struct.
  return {count, allImages, folder, archive, offline, noEncoder};
}

struct Row {
  const char* name;
  C context;
  // std::nullopt means that no state is computed, which differs from 0, the state of a plain
  // folder.
  std::optional<int> state;
};

// Fields not set here keep the defaults of TaskPaneContext, and some rows depend on that:
// Focus(C::kCategories) alone must give 4.
C Focus(int part) {
  C c;
  c.focusedPart = part;
  return c;
}
// The flags have an order of precedence. Without a selection the state is 3, and a shortcut that
// is also offline gives 2, not 1.
C Folders(bool selected, bool shortcutOrFile, bool offline) {
  C c = Focus(C::kFolders);
  c.folderSelected = selected;
  c.folderIsShortcutOrFile = shortcutOrFile;
  c.folderOffline = offline;
  return c;
}
// Only kind 1 looks further: without a category id it gives 7, with one it gives 5 for the
// categories root and 4 otherwise. Kind 2 gives 7 even with an id.
C Special(int kind, bool hasId, bool categoriesRoot = false) {
  C c = Focus(C::kCategories);
  c.categoryNode = C::kSpecialNode;
  c.specialKind = kind;
  c.specialHasCategoryId = hasId;
  c.specialIsCategoriesRoot = categoriesRoot;
  return c;
}
C Ordinary(bool bit0) {
  C c = Focus(C::kCategories);
  c.categoryNode = C::kOrdinaryNode;
  c.categoryFlagBit0 = bit0;
  return c;
}
// The states run against the modes: 2, 1 and 0 give 8, 9 and 10.
C Calendar(int mode) {
  C c = Focus(C::kCalendar);
  c.calendarViewMode = mode;
  return c;
}
// Only the image basket has its own selection field. The other parts, properties and search
// included, put theirs in fileList.
C List(int part, TaskPaneSelection s) {
  C c = Focus(part);
  (part == C::kImageBasket ? c.basket : c.fileList) = s;
  return c;
}

TEST(TaskPaneStates, EveryRowOfTheTable) {
  // Some rows set two flags to pin which one wins. In the list, four images both in archive and
  // offline give 35, the archive state, and one archived image without an encoder gives 31, not
  // 29.
  const Row rows[] = {
      {"no folder selected", Folders(false, false, false), 3},
      {"a shortcut in the tree", Folders(true, true, true), 2},
      {"an offline folder", Folders(true, false, true), 1},
      {"a plain folder", Folders(true, false, false), 0},
      {"special node kind 2", Special(2, true), 7},
      {"special node kind 3", Special(3, false), 7},
      {"kind 1 without category", Special(1, false), 7},
      {"kind 1 with category, the categories root", Special(1, true, true), 5},
      {"kind 1 with category, another node", Special(1, true), 4},
      {"ordinary category, flag bit clear", Ordinary(false), 6},
      {"ordinary category, flag bit set", Ordinary(true), 5},
      {"categories without a node", Focus(C::kCategories), 4},
      {"calendar mode 2", Calendar(2), 8},
      {"calendar mode 1", Calendar(1), 9},
      {"calendar mode 0", Calendar(0), 10},
      {"properties: nothing", List(C::kProperties, Sel(0, false)), 11},
      {"properties: one image", List(C::kProperties, Sel(1, true)), 12},
      {"properties: one image offline", List(C::kProperties, Sel(1, true, false, false, true)), 13},
      {"properties: images", List(C::kProperties, Sel(3, true)), 14},
      {"properties: images in archive", List(C::kProperties, Sel(3, true, false, true)), 15},
      {"properties: mixed", List(C::kProperties, Sel(2, false)), 16},
      {"properties: mixed offline", List(C::kProperties, Sel(2, false, false, false, true)), 17},
      {"list: nothing", List(C::kFileList, Sel(0, false)), 18},
      {"list: one image", List(C::kFileList, Sel(1, true)), 28},
      {"list: one image, no encoder", List(C::kFileList, Sel(1, true, false, false, false, true)),
       29},
      {"list: one image offline", List(C::kFileList, Sel(1, true, false, false, true)), 30},
      {"list: one image in archive, no encoder",
       List(C::kFileList, Sel(1, true, false, true, false, true)), 31},
      {"list: several images", List(C::kFileList, Sel(4, true)), 32},
      {"list: several, no encoder", List(C::kFileList, Sel(4, true, false, false, false, true)),
       33},
      {"list: several offline", List(C::kFileList, Sel(4, true, false, false, true)), 34},
      {"list: several in archive", List(C::kFileList, Sel(4, true, false, true, true)), 35},
      {"list: one folder", List(C::kFileList, Sel(1, false, true)), 36},
      {"list: one folder offline", List(C::kFileList, Sel(1, false, true, false, true)), 37},
      {"list: one folder in archive", List(C::kFileList, Sel(1, false, true, true)), 38},
      {"list: one document", List(C::kFileList, Sel(1, false)), 39},
      {"list: mixed offline", List(C::kFileList, Sel(5, false, true, false, true)), 40},
      {"list: mixed in archive", List(C::kFileList, Sel(5, false, false, true)), 41},
      {"basket: empty", List(C::kImageBasket, Sel(0, false)), 19},
      {"basket: one", List(C::kImageBasket, Sel(1, true)), 20},
      {"basket: one offline", List(C::kImageBasket, Sel(1, true, false, false, true)), 21},
      {"basket: one in archive", List(C::kImageBasket, Sel(1, true, false, true)), 22},
      {"basket: several", List(C::kImageBasket, Sel(2, false)), 23},
      {"basket: several offline", List(C::kImageBasket, Sel(2, false, false, false, true)), 24},
      {"basket: several in archive", List(C::kImageBasket, Sel(2, false, false, true)), 25},
      {"search, whatever is selected", List(C::kSearch, Sel(3, true, false, true)), 27},
      {"no part focused keeps the state", Focus(C::kNone), std::nullopt},
  };
  // EXPECT_EQ lets the loop go on after a mismatch, so one run reports every wrong row by its
  // name. An empty optional equals only another empty one, so the last row fails on any number.
  for (const Row& row : rows) EXPECT_EQ(ComputeTaskPaneState(row.context), row.state) << row.name;
}

}  // namespace
