#pragma once
// The browse scope of a browser window: the folders, categories and calendar date ranges
// its file list shows, and the list itself as the browse fills it. The panes read how many
// folders and date ranges the scope holds; the browse manager's thread hands the listed
// items through, so the list calls are safe from any thread (the view filter locks its list).
#include "model/dir_entry.h"
#include "platform/wintypes.h"

class CViewFilter {
 public:
  virtual ~CViewFilter() = default;
  virtual int GetFolderCount() const { return 0; }
  virtual int GetDateRangeCount() const { return 0; }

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
  // view filter's own folder flag is set) turns on the folder's stored order for this run;
  // with `post` the browser hears WM_BROWSE_COMPLETED (wParam) afterwards.
  virtual void SortItems(bool /*folderFlag*/, bool /*post*/, WPARAM /*wParam*/) {}
  // The client field code the list is sorted by: 2 while the stored order is in effect;
  // -1 when there is none.
  virtual void GetSortField(int& code) { code = -1; }
  virtual void SetFolderFlag(int /*value*/) {}
  // Set while a browse of this view filter runs.
  virtual void SetBusy(bool /*busy*/) {}
};
