#pragma once
// What the calendar's date-count cache needs of the calendar window that owns it.
class IBrowser;

class CCalendarCacheHost {
 public:
  virtual IBrowser* GetBrowser() = 0;
  // A catalog change: the host resets the cache once the burst of changes is over.
  virtual void StartRefreshTimer() = 0;
  // The browser asked to clear the calendar's selection (event 37).
  virtual void ClearSelection() = 0;

 protected:
  ~CCalendarCacheHost() = default;
};
