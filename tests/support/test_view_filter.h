#pragma once
// A view filter for tests: passes every item (or those a predicate keeps), holds the shown
// list under its own lock, sorts it by name with folders first (CDirRefTable's sort), and
// records what the browse told it.
#include <functional>
#include <mutex>
#include <vector>

#include "browse/browse_target.h"

class DataManager;

class TestViewFilter : public IBrowseTarget {
 public:
  explicit TestViewFilter(DataManager* hub = nullptr) : hub_(hub) {}

  void FilterItems(const CDirRefTable& source, CDirRefTable& out) override;
  void SetItems(const CDirRefTable& items) override;
  void AddItems(const CDirRefTable& items) override;
  void GetItems(CDirRefTable& out) override;
  void SortItems(bool folderFlag, bool post, WPARAM wParam) override;
  void GetSortField(int& code) override;
  void SetFolderFlag(int value) override;
  void SetBusy(bool busy) override;
  bool SortsAsListed() override;

  // ---- what the test sets
  // Keeps an item when it answers true (null: every item).
  void SetPredicate(std::function<bool(CDirEntry&)> keep);
  void SetSortField(int code);
  // Whether the filter says it sorts as a folder is listed (off by default).
  void SetSortsAsListed(bool on);
  // Called at the start of SetItems (on the browse thread).
  void SetOnSetItems(std::function<void()> hook);

  // ---- what the test reads
  CDirRefTable Items();
  bool IsBusy();
  std::vector<bool> BusyHistory();
  int SetItemsCalls();
  int FolderFlag();
  bool LastSortFolderFlag();

 private:
  DataManager* hub_;
  std::mutex lock_;
  CDirRefTable items_;
  std::function<bool(CDirEntry&)> keep_;
  std::function<void()> onSetItems_;
  int sortField_ = 4;  // the name
  bool sortsAsListed_ = false;
  int folderFlag_ = 0;
  bool lastSortFolderFlag_ = false;
  bool busy_ = false;
  std::vector<bool> busyHistory_;
  int setItemsCalls_ = 0;
};
