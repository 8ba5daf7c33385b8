#pragma once
// The calendar window the Calendar pane hosts. Its controls are still to come: for now it
// owns the calendar's date-count cache (counting the catalog in the background, reset once
// per burst of catalog changes, or when shown again after a change while hidden), and keeps
// the other calls and show notifications it gets.
#include <memory>
#include <optional>
#include <vector>

#include "catalog/storage/calendar_date_range.h"
#include "foundation/util/date_time_fields.h"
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
  // Posted to itself: the scope's date ranges change after the event that asked for it is
  // delivered (the window's observers are being told while the event runs).
  static constexpr UINT kApplyRangesMessage = 0x8000 + 60;

  CCalendarView(IBrowser* host, int mode);
  ~CCalendarView() override;

  bool Create(QWidget* parent, UINT id);
  IBrowser* GetHost() const { return host_; }
  int GetViewMode();
  // 0 year, 1 month, 2 day.
  void SetViewMode(int mode) { mode_ = mode; }
  // Moves the calendar to show the range.
  void ShowDateRange(const catalog::CCalendarDateRange& range);

  // ---- the selected and the shown date; the nearest dates with catalog items
  void SelectDate(const foundation::DateTimeFields& date) { selected_ = date; }
  void SetShownDate(const foundation::DateTimeFields& date) { shown_ = date; }
  const std::optional<foundation::DateTimeFields>& GetSelectedDate() const { return selected_; }
  // Selects the nearest earlier (later) date with items, searched from the selected date or,
  // without one, from the shown date. False (nothing changes) when there is none.
  bool MoveToNearestDate(bool later);
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

  // CCalendarCacheHost
  IBrowser* GetBrowser() override { return host_; }
  void StartRefreshTimer() override;
  // Event 37: the selection goes, and the scope loses its checked date ranges.
  void ClearSelection() override;
  // Event 27: the range leaves the scope's checked date ranges.
  void DropDateRange(const catalog::CCalendarDateRange& range) override;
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
  void ApplyPendingRanges();

  std::optional<foundation::DateTimeFields> selected_;
  // What the next kApplyRangesMessage does: clear every range, and drop these.
  bool clearRangesPending_ = false;
  std::vector<catalog::CCalendarDateRange> droppedRanges_;
  foundation::DateTimeFields shown_;  // today's until the calendar is moved
};
