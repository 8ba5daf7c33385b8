#pragma once
// A span of dates as the calendar and the search requests give it. Either end may be empty:
// an empty start leaves the span open towards the past, an empty end towards the future.
#include "catalog/storage/db_datetime.h"

namespace catalog {

class CCalendarDateRange {
 public:
  CCalendarDateRange() = default;
  CCalendarDateRange(const DBDateTime& start, const DBDateTime& end) : start(start), end(end) {}

  DBDateTime start;
  DBDateTime end;
};

}  // namespace catalog
