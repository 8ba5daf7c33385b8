#pragma once
// A whole browse scope as one record: the folders, the category-browsing flags, the
// categories (by id), the ratings, the calendar date ranges and the mode. The history keeps
// these, and a scope handed over as a whole (the selective-browsing panes, a restored
// window) travels in one.
#include <cstdint>
#include <string>
#include <vector>

#include "catalog/storage/calendar_date_range.h"
#include "model/category_tree.h"
#include "model/dir_entry.h"

class CHistoryItem {
 public:
  CHistoryItem() = default;
  // Copies everything; of each category only its id is kept.
  CHistoryItem(const CDirRefTable& folders, unsigned categoryFlags,
               const std::vector<CCategory>& categories, const std::vector<int>& ratings,
               const std::vector<catalog::CCalendarDateRange>& dateRanges, unsigned mode);

  CDirRefTable folders;
  unsigned categoryFlags = 0;
  std::vector<std::int64_t> categoryIds;
  std::vector<int> ratings;
  std::vector<catalog::CCalendarDateRange> dateRanges;
  unsigned mode = 0;
};
