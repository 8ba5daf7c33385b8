#pragma once
// The records of the browser events the view filter posts to the window's observers when
// its scope changes. Each lives on the poster's stack while the observers run; an observer
// that keeps data copies it.
#include <string>
#include <vector>

#include "browser/viewfilter/history_item.h"
#include "catalog/storage/calendar_date_range.h"
#include "foundation/threads/observer.h"
#include "model/dir_entry.h"

inline constexpr int kViewFilterEventItemsAdded = 14;
inline constexpr int kViewFilterEventFoldersRemoved = 15;
inline constexpr int kViewFilterEventFolders = 18;
inline constexpr int kViewFilterEventScope = 21;
inline constexpr int kViewFilterEventDateRanges = 26;
inline constexpr int kViewFilterEventCategoriesRemoved = 40;
inline constexpr int kViewFilterEventCategories = 41;

// 14: items were added to a folder; those in the scope joined the list.
struct ScopeItemsAddedEvent : foundation::ObserverEvent {
  DirEntryRefCountPtr folder;
  CDirRefTable items;
  int value = 0;  // select the new items
};

// 15: folders (by path) left the scope and the list.
struct ScopeFoldersRemovedEvent : foundation::ObserverEvent {
  std::vector<std::string> paths;
};

// 18: the scope became these folders. `value` is 1 when selective browsing was left.
struct ScopeFoldersEvent : foundation::ObserverEvent {
  int value = 0;
  CDirRefTable folders;
};

// 21: a whole scope was set; `restored` is 1 for the scope a new window starts with.
struct ScopeRecordEvent : foundation::ObserverEvent {
  const CHistoryItem* scope = nullptr;
  int restored = 0;
};

// 26: the scope became these calendar date ranges.
struct ScopeDateRangesEvent : foundation::ObserverEvent {
  std::vector<catalog::CCalendarDateRange> ranges;
};

// 40: categories left the scope.
struct ScopeCategoriesRemovedEvent : foundation::ObserverEvent {
  int value = 1;
  std::vector<CCategory> categories;
};

// 41: the scope became these categories and ratings.
struct ScopeCategoriesEvent : foundation::ObserverEvent {
  int value = 0;
  unsigned categoryFlags = 0;
  std::vector<CCategory> categories;
  std::vector<int> ratings;
};
