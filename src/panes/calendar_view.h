#pragma once
// The calendar window the Calendar pane hosts. It stands in for the calendar until it is
// built: it keeps the calls and show notifications it gets and handles no command.
#include "catalog/storage/calendar_date_range.h"
#include "trees/stand_in_wnd.h"

class IBrowser;

class CCalendarView : public CStandInWnd {
 public:
  // The pane's show notification, posted on to the calendar (wParam 1 shown, 0 hidden).
  static constexpr UINT kShowWindowMessage = 0x0018;

  CCalendarView(IBrowser* host, int mode) : host_(host), mode_(mode) {}

  bool Create(QWidget* parent, UINT id);
  IBrowser* GetHost() const { return host_; }
  int GetViewMode();
  // 0 year, 1 month, 2 day.
  void SetViewMode(int mode) { mode_ = mode; }
  // Moves the calendar to show the range.
  void ShowDateRange(const catalog::CCalendarDateRange& range);
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  IBrowser* host_;
  int mode_;
};
