#pragma once
// The browse scope of a browser window: the folders, categories and calendar date ranges
// its file list shows. So far the part the panes read when they are made: how many folders
// and date ranges the scope holds.
class CViewFilter {
 public:
  virtual ~CViewFilter() = default;
  virtual int GetFolderCount() const { return 0; }
  virtual int GetDateRangeCount() const { return 0; }
};
