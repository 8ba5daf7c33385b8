/*
 * Keeps the shown items, the test's settings and the recorded calls behind one mutex, so the
 * browse thread and the test can both use them. The test steers filtering and sorting through a
 * predicate, a hook and flags. Its callbacks are copied under the lock and run with it released,
 * since the mutex is not recursive and a callback may call back into this object.
 */
#include "test_view_filter.h"

#include "model/data_manager.h"
#include "model/item_sort.h"

void TestViewFilter::FilterItems(const CDirRefTable& source, CDirRefTable& out) {
  std::function<bool(CDirEntry&)> keep;
  {
    std::lock_guard lock(lock_);
    keep = keep_;
  }
  // Adds to `out` without clearing it; null entries are dropped even when no predicate is set.
  for (const DirEntryRefCountPtr& item : source)
    if (item && (!keep || keep(*item))) out.push_back(item);
}

void TestViewFilter::SetItems(const CDirRefTable& items) {
  std::function<void()> hook;
  {
    std::lock_guard lock(lock_);
    hook = onSetItems_;
  }
  // Runs before the new list is stored, so a hook that calls Items() still sees the old one.
  if (hook) hook();
  std::lock_guard lock(lock_);
  items_ = items;
  ++setItemsCalls_;
}

void TestViewFilter::AddItems(const CDirRefTable& items) {
  std::lock_guard lock(lock_);
  items_.insert(items_.end(), items.begin(), items.end());
}

void TestViewFilter::GetItems(CDirRefTable& out) {
  std::lock_guard lock(lock_);
  out = items_;
}

void TestViewFilter::SortItems(bool folderFlag, bool /*post*/, WPARAM /*wParam*/) {
  std::lock_guard lock(lock_);
  // Folders go first only when the caller asks and SetFolderFlag last gave a non-zero value.
  lastSortFolderFlag_ = folderFlag && folderFlag_ != 0;
  ::SortItems(items_, hub_, 1, kSortFieldName, false, false, true, lastSortFolderFlag_);
}

void TestViewFilter::GetSortField(int& code) {
  std::lock_guard lock(lock_);
  code = sortField_;
}

bool TestViewFilter::SortsAsListed() {
  std::lock_guard lock(lock_);
  return sortsAsListed_;
}

void TestViewFilter::SetSortsAsListed(bool on) {
  std::lock_guard lock(lock_);
  sortsAsListed_ = on;
}

void TestViewFilter::SetFolderFlag(int value) {
  std::lock_guard lock(lock_);
  folderFlag_ = value;
}

void TestViewFilter::SetBusy(bool busy) {
  std::lock_guard lock(lock_);
  busy_ = busy;
  // Repeats are kept: two calls with true record two entries.
  busyHistory_.push_back(busy);
}

void TestViewFilter::SetPredicate(std::function<bool(CDirEntry&)> keep) {
  std::lock_guard lock(lock_);
  keep_ = std::move(keep);
}

void TestViewFilter::SetSortField(int code) {
  std::lock_guard lock(lock_);
  sortField_ = code;
}

void TestViewFilter::SetOnSetItems(std::function<void()> hook) {
  std::lock_guard lock(lock_);
  onSetItems_ = std::move(hook);
}

CDirRefTable TestViewFilter::Items() {
  std::lock_guard lock(lock_);
  return items_;
}

bool TestViewFilter::IsBusy() {
  std::lock_guard lock(lock_);
  return busy_;
}

std::vector<bool> TestViewFilter::BusyHistory() {
  std::lock_guard lock(lock_);
  return busyHistory_;
}

int TestViewFilter::SetItemsCalls() {
  std::lock_guard lock(lock_);
  return setItemsCalls_;
}

int TestViewFilter::FolderFlag() {
  std::lock_guard lock(lock_);
  return folderFlag_;
}

bool TestViewFilter::LastSortFolderFlag() {
  std::lock_guard lock(lock_);
  return lastSortFolderFlag_;
}
