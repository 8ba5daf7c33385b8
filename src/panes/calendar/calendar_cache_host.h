#pragma once
// What the calendar's date-count cache needs of the calendar window that owns it.
#include "catalog/storage/calendar_date_range.h"

class IBrowser;

class CCalendarCacheHost {
 public:
  virtual IBrowser* GetBrowser() = 0;
  // A catalog change: the host resets the cache once the burst of changes is over.
  virtual void StartRefreshTimer() = 0;
  // The browser asked to clear the calendar's selection (event 37).
  virtual void ClearSelection() = 0;
  // The browser asked to drop one checked date range from the scope (event 27).
  virtual void DropDateRange(const catalog::CCalendarDateRange& /*range*/) {}

 protected:
  ~CCalendarCacheHost() = default;
};
