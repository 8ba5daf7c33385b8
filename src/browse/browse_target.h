#pragma once
// Where a browse delivers its list: the browse manager's thread filters the listed items
// through it, hands them over, has them sorted and tells it when the browse runs. A browser
// window's view filter is one; tests use a pass-through one. Every call may come from the
// browse thread, so an implementation guards its list itself.
#include "model/dir_entry.h"
#include "platform/wintypes.h"

class IBrowseTarget {
 public:
  virtual ~IBrowseTarget() = default;

  // Appends the items of `source` that pass the current settings to `out`.
  virtual void FilterItems(const CDirRefTable& source, CDirRefTable& out) {
    out.insert(out.end(), source.begin(), source.end());
  }
  // Replaces the shown list and reports the new count to the file list.
  virtual void SetItems(const CDirRefTable& /*items*/) {}
  // Appends to the shown list and reports the new count.
  virtual void AddItems(const CDirRefTable& /*items*/) {}
  // A copy of the shown list.
  virtual void GetItems(CDirRefTable& out) { out.clear(); }
  // Sorts the shown list by the file list's sort settings. `folderFlag` (kept only while the
  // target's own folder flag is set) turns on the folder's stored order for this run;
  // with `post` the browser hears WM_BROWSE_COMPLETED (wParam) afterwards.
  virtual void SortItems(bool /*folderFlag*/, bool /*post*/, WPARAM /*wParam*/) {}
  // The client field code the list is sorted by: 2 while the stored order is in effect;
  // -1 when there is none.
  virtual void GetSortField(int& code) { code = -1; }
  virtual void SetFolderFlag(int /*value*/) {}
  // Whether the list is sorted by name in the order a folder's listing comes (ascending, no
  // stored order): then the first items listed are the first rows shown.
  virtual bool SortsAsListed() { return false; }
  // Set while a browse of this target runs.
  virtual void SetBusy(bool /*busy*/) {}
};
