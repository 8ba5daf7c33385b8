#pragma once
// CCalendarView: the window that fills the Calendar pane. It owns the three calendar controls
// (the year, month and day views, one shown at a time), the date-count cache and the fonts,
// keeps the selection the controls share, and remembers in the window's calendar options
// which view was shown and where each control was scrolled.
#include <array>
#include <memory>
#include <vector>

#include "catalog/storage/calendar_date_range.h"
#include "foundation/util/date_time_fields.h"
#include "panes/calendar/calendar_cache_host.h"
#include "panes/calendar/calendar_fonts.h"
#include "panes/calendar/calendar_selection.h"
#include "ui/window.h"

class CCalendarBaseCtrl;
class CCalendarCache;
class CCalendarDayCtrl;
class CCalendarMonthCtrl;
class CCalendarYearCtrl;
class IBrowser;

class CCalendarView : public ui::Wnd, public CCalendarCacheHost {
 public:
  // The pane's show notification, posted on to the calendar (wParam 1 shown, 0 hidden).
  static constexpr UINT kShowWindowMessage = 0x0018;
  // The timer that resets the cache 700 ms after the last catalog change.
  static constexpr UINT kRefreshTimer = 7;
  static constexpr UINT kRefreshDelayMs = 700;
  // Posted to itself: a range the browser dropped from its scope leaves the selection after
  // the event that asked for it is delivered (the window's observers are being told then).
  static constexpr UINT kApplyRangesMessage = 0x8000 + 60;
  // The ids of the controls.
  static constexpr UINT kYearCtrlId = 1, kMonthCtrlId = 2, kDayCtrlId = 3;

  // Orientation 0: blocks laid out side by side; any other value top to bottom; -1 follows
  // the window's shape.
  CCalendarView(IBrowser* host, int orientation);
  ~CCalendarView() override;

  bool Create(QWidget* parent, UINT id);
  IBrowser* GetHost() const { return host_; }
  bool IsVertical() const { return vertical_; }
  CCalendarFonts& GetFonts() { return fonts_; }
  // Null until the window is created over a browser with a catalog.
  CCalendarCache* GetCache() const { return cache_.get(); }
  CCalendarYearCtrl* GetYearCtrl() const { return yearCtrl_; }
  CCalendarMonthCtrl* GetMonthCtrl() const { return monthCtrl_; }
  CCalendarDayCtrl* GetDayCtrl() const { return dayCtrl_; }
  // The control of a mode (0 year, 1 month, 2 day); null before the window is created.
  CCalendarBaseCtrl* GetCtrl(int mode) const;
  CCalendarBaseCtrl* GetShownCtrl() const { return GetCtrl(mode_); }

  // ---- the view shown
  int GetViewMode() const { return mode_; }
  // Shows the control of the mode, hides the others, gives it the focus and sizes it to the
  // view.
  void SetViewMode(int mode);
  void ShowMonthView() { SetViewMode(1); }
  void ShowDayView() { SetViewMode(2); }
  void ShowSelectionInYear();
  void ShowSelectionInMonth();
  void ShowSelectionInDay();
  // The browser's commands 2146-2148: the control of the mode shows the selection, then
  // becomes the shown one.
  void ShowView(int mode);
  // The browser's commands 2377 and 2378: the previous or next dated cell in the shown view.
  void MoveToNearestDate(bool later);
  // Scrolls the shown control so that the range's start is visible.
  void ShowDateRange(const catalog::CCalendarDateRange& range);
  // The year view opens a month in the month view, the month view a day in the day view.
  void SetMonthFocusDate(const foundation::DateTimeFields& date);
  void SetDayFocusDate(const foundation::DateTimeFields& date);

  // ---- the selection the controls share
  CalendarRanges& Selection() { return selection_; }
  CalendarRanges& SentSelection() { return sentSelection_; }
  bool GetSendWithCtrl() const { return sendWithCtrl_; }
  void SetSendWithCtrl(bool withCtrl) { sendWithCtrl_ = withCtrl; }
  void SetFocusDate(const foundation::DateTimeFields& date);
  void SetLastDragPart(int part);
  // The selection in the exchange form, in order.
  std::vector<catalog::CCalendarDateRange> GetSelectedRanges() const;

  // ---- the calendar options the controls follow
  int GetGroupCode() const;
  int GetTagCode() const;
  int GetStartOfWeek() const;
  int GetUse24HourClock() const;
  int GetUseFileListFilters() const;

  // CCalendarCacheHost
  IBrowser* GetBrowser() override { return host_; }
  void StartRefreshTimer() override;
  // Event 37: every control drops the selection and the empty one reaches the browser.
  void ClearSelection() override;
  // Event 27: the range leaves the selection, which goes to the browser again.
  void DropDateRange(const catalog::CCalendarDateRange& range) override;
  void SetResetPending(bool pending) { resetPending_ = pending; }

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  bool OnCmdMsg(UINT id, int code, ui::CmdUI* cmdUI, bool queryOnly = false) override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  void CreateCache();
  void CreateControls();
  void RestorePositions();
  void SavePositions();
  void ResetCache();
  void ApplyDroppedRanges();
  std::vector<CCalendarBaseCtrl*> Controls() const;

  IBrowser* host_;
  CalendarRanges selection_;
  CalendarRanges sentSelection_;
  // Child widgets.
  CCalendarYearCtrl* yearCtrl_ = nullptr;
  CCalendarMonthCtrl* monthCtrl_ = nullptr;
  CCalendarDayCtrl* dayCtrl_ = nullptr;
  CCalendarFonts fonts_;
  std::unique_ptr<CCalendarCache> cache_;
  int mode_ = 0;
  bool resetPending_ = false;
  bool vertical_;
  bool autoOrientation_;
  bool sendWithCtrl_ = false;
  bool saved_ = false;
  std::vector<catalog::CCalendarDateRange> droppedRanges_;
};

// A stored position: 14 digits forming a real date and time; false (`out` unchanged) for
// anything else, so a damaged value never becomes day 0.
bool ParseStoredDate(const std::string& text, foundation::DateTimeFields& out);
