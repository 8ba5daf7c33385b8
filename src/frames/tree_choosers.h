#pragma once
// The choosers of the trees subsystem that other windows open: one category of the window's
// category tree, one folder of its folder tree. The trees subsystem fills the slot at
// start-up; while it is empty neither chooser opens.
#include <optional>

#include "model/category_tree.h"
#include "model/dir_entry.h"

class IBrowser;
class QWidget;

class TreeChoosers {
 public:
  virtual ~TreeChoosers() = default;
  // The category chooser over `host`'s categories: IDOK with `chosen` a copy of the category
  // selected then (empty when none was), IDCANCEL otherwise.
  virtual int ChooseCategory(IBrowser* host, QWidget* owner, std::optional<CCategory>& chosen) = 0;
  // The folder chooser over `host`'s folder tree: IDOK with `chosen` the folder selected then
  // (null when none was), IDCANCEL otherwise.
  virtual int ChooseFolder(IBrowser* host, QWidget* owner, DirEntryRefCountPtr& chosen) = 0;
};

inline TreeChoosers*& TreeChoosersSlot() {
  static TreeChoosers* choosers = nullptr;
  return choosers;
}
