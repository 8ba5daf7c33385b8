#pragma once
// The calendar window the Calendar pane hosts. Its controls are still to come: for now it
// owns the calendar's date-count cache (counting the catalog in the background, reset once
// per burst of catalog changes, or when shown again after a change while hidden), and keeps
// the other calls and show notifications it gets.
#include <memory>

#include "catalog/storage/calendar_date_range.h"
#include "panes/calendar/calendar_cache_host.h"
#include "trees/stand_in_wnd.h"

class CCalendarCache;
class IBrowser;

class CCalendarView : public CStandInWnd, public CCalendarCacheHost {
 public:
  // The pane's show notification, posted on to the calendar (wParam 1 shown, 0 hidden).
  static constexpr UINT kShowWindowMessage = 0x0018;
  // The timer that resets the cache 700 ms after the last catalog change.
  static constexpr UINT kRefreshTimer = 7;
  static constexpr UINT kRefreshDelayMs = 700;

  CCalendarView(IBrowser* host, int mode);
  ~CCalendarView() override;

  bool Create(QWidget* parent, UINT id);
  IBrowser* GetHost() const { return host_; }
  int GetViewMode();
  // 0 year, 1 month, 2 day.
  void SetViewMode(int mode) { mode_ = mode; }
  // Moves the calendar to show the range.
  void ShowDateRange(const catalog::CCalendarDateRange& range);
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

  // CCalendarCacheHost
  IBrowser* GetBrowser() override { return host_; }
  void StartRefreshTimer() override;
  void ClearSelection() override;
  void SetResetPending(bool pending) { resetPending_ = pending; }

  // Null until the window is created over a browser with a catalog.
  CCalendarCache* GetCache() const { return cache_.get(); }

 private:
  void CreateCache();
  void ResetCache();

  IBrowser* host_;
  int mode_;
  std::unique_ptr<CCalendarCache> cache_;
  bool resetPending_ = false;
};
