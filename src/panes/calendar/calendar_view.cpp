/*
 * Hosts the year, month and day controls in one window, shows one of them at a time and holds the
 * selection and the cache they work with. Create builds the cache, then the controls, then
 * restores the stored mode and positions; the destructor saves these and takes everything down in
 * the reverse order. Requests to refresh or to drop ranges are not carried out on the spot: they
 * go through a timer or a posted message and are finished in WindowProc. Options are read on each
 * call, with defaults standing in when there is no browser or no options group.
 */
#include "panes/calendar/calendar_view.h"

#include <QDateTime>
#include <algorithm>
#include <cctype>
#include <utility>

#include "app/settings/options.h"
#include "frames/browser.h"
#include "panes/calendar/calendar_cache.h"
#include "panes/calendar/calendar_day_ctrl.h"
#include "panes/calendar/calendar_month_ctrl.h"
#include "panes/calendar/calendar_year_ctrl.h"

using foundation::DateTimeFields;

namespace {

// Reads one value of the window's calendar options, each read under the group's lock.
template <class F>
auto ReadOption(IBrowser* host, F read) {
  if (app::COptions* options = host ? host->GetOptions() : nullptr) {
    const auto handle = options->GetCalendarViewOptions();
    if (!handle.IsEmpty()) {
      // `access` lives until `read` has returned, so `read` should only copy values out: a pointer
      // or reference into the group would outlive the lock.
      auto access = handle.Access();
      if (const app::CCalendarViewOptions* group = access.Get()) return read(*group);
    }
  }
  return read(app::COptionsGroup<app::CCalendarViewOptions>::Defaults());
}

// Without a browser, options or group the write is dropped silently, whereas ReadOption falls back
// to defaults.
template <class F>
void WriteOptions(IBrowser* host, F write) {
  app::COptions* options = host ? host->GetOptions() : nullptr;
  if (!options) return;
  auto handle = options->GetCalendarViewOptions();
  if (handle.IsEmpty()) return;
  auto access = handle.Access();
  if (app::CCalendarViewOptions* group = access.Get()) write(*group);
}

DateTimeFields LocalNow() {
  // Date and time come from one reading of the clock; two readings around midnight could pair the
  // old day with the new time.
  const QDateTime now = QDateTime::currentDateTime();
  return DateTimeFields(now.date().year(), now.date().month(), now.date().day(), now.time().hour(),
                        now.time().minute(), now.time().second());
}

}  // namespace

// Accepts exactly 14 digits that form a real date and time, and leaves `out` unchanged otherwise.
// 30 February, for example, passes the digit test but fails against the length of its month.
bool ParseStoredDate(const std::string& text, DateTimeFields& out) {
  if (text.size() != 14 ||
      !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); }))
    return false;
  DateTimeFields date;
  if (!date.ParseDigits(text)) return false;
  // The month is checked before DaysInMonth is called, so that function is only asked about months
  // 1 to 12.
  if (date.year < 1601 || date.month < 1 || date.month > 12 || date.day < 1 ||
      date.day > foundation::DaysInMonth(date.year, date.month) || date.hour > 23 ||
      date.minute > 59 || date.second > 59)
    return false;
  out = date;
  return true;
}

// An orientation of 0 is horizontal and any other value vertical. -1 also starts out vertical, but
// lets resizeEvent change it to follow the window's shape.
CCalendarView::CCalendarView(IBrowser* host, int orientation)
    : host_(host), vertical_(orientation != 0), autoOrientation_(orientation == -1) {}

// Positions are saved first because that asks the controls for their top dates. The browser then
// forgets the cache and the controls before any of them is deleted, so it is never left holding a
// dead pointer; this needs the browser to outlive the view.
CCalendarView::~CCalendarView() {
  SavePositions();
  if (host_) {
    if (cache_) host_->RemoveObserver(cache_.get());
    for (CCalendarBaseCtrl* ctrl : Controls()) host_->RemoveObserver(ctrl);
  }
  // The controls leave the cache's observers before it goes; it waits for its threads.
  for (CCalendarBaseCtrl* ctrl : Controls()) delete ctrl;
  // With these cleared, Controls() is empty, so a call that reaches the view while the cache shuts
  // down finds no deleted control.
  yearCtrl_ = nullptr;
  monthCtrl_ = nullptr;
  dayCtrl_ = nullptr;
  cache_.reset();
}

bool CCalendarView::Create(QWidget* parent, UINT id) {
  setParent(parent);
  SetDlgCtrlID(id);
  setFocusPolicy(Qt::StrongFocus);
  // The cache must exist before the controls, which receive its pointer in their constructors.
  CreateCache();
  CreateControls();
  SetViewMode(ReadOption(host_, [](const app::CCalendarViewOptions& o) { return o.viewMode; }));
  RestorePositions();
  ResetCache();
  // Qt hides a widget when its parent is set, so it has to be shown explicitly, here once
  // everything is in place.
  show();
  return true;
}

void CCalendarView::CreateCache() {
  // Without a browser or data manager cache_ stays null; the controls are then built with a null
  // cache, and ResetCache does nothing.
  if (!host_ || !host_->GetDataManager()) return;
  cache_ = std::make_unique<CCalendarCache>(host_->GetDataManager(), this);
  host_->AddObserver(cache_.get());
}

void CCalendarView::CreateControls() {
  yearCtrl_ = new CCalendarYearCtrl(this, host_, cache_.get());
  monthCtrl_ = new CCalendarMonthCtrl(this, host_, cache_.get());
  dayCtrl_ = new CCalendarDayCtrl(this, host_, cache_.get());
  yearCtrl_->Create(this, kYearCtrlId);
  monthCtrl_->Create(this, kMonthCtrlId);
  dayCtrl_->Create(this, kDayCtrlId);
  if (host_)
    for (CCalendarBaseCtrl* ctrl : Controls()) host_->AddObserver(ctrl);
}

// Lists the existing controls in mode order, year first. It is empty before CreateControls has
// run, which turns the loops over it into no-ops.
std::vector<CCalendarBaseCtrl*> CCalendarView::Controls() const {
  std::vector<CCalendarBaseCtrl*> controls;
  for (int mode = 0; mode < 3; ++mode)
    if (CCalendarBaseCtrl* ctrl = GetCtrl(mode)) controls.push_back(ctrl);
  return controls;
}

// The numbers 0, 1 and 2 are also the stored view mode and the index into the position arrays of
// RestorePositions and SavePositions, so all of these must change together.
CCalendarBaseCtrl* CCalendarView::GetCtrl(int mode) const {
  switch (mode) {
    case 0:
      return yearCtrl_;
    case 1:
      return monthCtrl_;
    case 2:
      return dayCtrl_;
    default:
      return nullptr;
  }
}

void CCalendarView::RestorePositions() {
  // The three texts are copied out in one read, so no control is called while the options are
  // locked.
  const std::array<std::string, 3> stored =
      ReadOption(host_, [](const app::CCalendarViewOptions& o) {
        return std::array<std::string, 3>{o.yearTime, o.monthTime, o.dayTime};
      });
  for (int mode = 0; mode < 3; ++mode) {
    CCalendarBaseCtrl* ctrl = GetCtrl(mode);
    if (!ctrl) continue;
    DateTimeFields date;
    if (ParseStoredDate(stored[std::size_t(mode)], date))
      ctrl->ShowDate(date, false);
    else
      ctrl->ShowDate(LocalNow(), true);
  }
}

void CCalendarView::SavePositions() {
  // Only the first call with controls present saves; later ones, including the destructor's, do
  // nothing. A call before the controls exist does not use up that one chance.
  if (saved_ || !monthCtrl_) return;
  saved_ = true;
  std::array<DateTimeFields, 3> tops;
  // The top dates are collected before the options are locked, for the same reason as in
  // RestorePositions.
  for (int mode = 0; mode < 3; ++mode)
    if (CCalendarBaseCtrl* ctrl = GetCtrl(mode)) ctrl->GetTopDate(&tops[std::size_t(mode)]);
  const int mode = mode_;
  WriteOptions(host_, [&](app::CCalendarViewOptions& o) {
    std::string* fields[] = {&o.yearTime, &o.monthTime, &o.dayTime};
    // A control that reports no date (day 0) keeps the position stored earlier.
    for (std::size_t i = 0; i < tops.size(); ++i)
      if (tops[i].day != 0) *fields[i] = tops[i].FormatDigits();
    o.viewMode = mode;
  });
}

void CCalendarView::ResetCache() {
  // Any reset settles a postponed one, so showing the window later does not repeat it.
  resetPending_ = false;
  if (cache_) cache_->Reset();
}

// ---------------------------------------------------------------- the view shown

void CCalendarView::SetViewMode(int mode) {
  // A damaged stored mode shows the year view.
  if (mode < 0 || mode > 2) mode = 0;
  CCalendarBaseCtrl* shown = GetCtrl(mode);
  for (CCalendarBaseCtrl* ctrl : Controls()) ctrl->setVisible(ctrl == shown);
  mode_ = mode;
  if (!shown) return;
  // Hidden controls are not resized along with the window, so a control gets its current size
  // here, when it becomes the shown one.
  shown->setGeometry(rect());
  shown->setFocus();
}

void CCalendarView::ShowSelectionInYear() {
  if (CCalendarBaseCtrl* ctrl = GetCtrl(0)) ctrl->ShowSelection();
}

void CCalendarView::ShowSelectionInMonth() {
  if (CCalendarBaseCtrl* ctrl = GetCtrl(1)) ctrl->ShowSelection();
}

void CCalendarView::ShowSelectionInDay() {
  if (CCalendarBaseCtrl* ctrl = GetCtrl(2)) ctrl->ShowSelection();
}

// The selection is passed to the control before it becomes visible. A mode outside 0 to 2 skips
// that step and ends in the year view.
void CCalendarView::ShowView(int mode) {
  if (mode == 0) ShowSelectionInYear();
  if (mode == 1) ShowSelectionInMonth();
  if (mode == 2) ShowSelectionInDay();
  SetViewMode(mode);
}

void CCalendarView::MoveToNearestDate(bool later) {
  CCalendarBaseCtrl* shown = GetShownCtrl();
  if (!shown) return;
  if (later)
    shown->OnNextDate();
  else
    shown->OnPreviousDate();
}

// Only the start of the range is used, yet an empty end also makes the call do nothing. The
// selection is not changed here.
void CCalendarView::ShowDateRange(const catalog::CCalendarDateRange& range) {
  CalendarRange working;
  if (!FromDateRange(range, working)) return;
  if (CCalendarBaseCtrl* shown = GetShownCtrl()) shown->ShowDate(working.start, false);
}

void CCalendarView::SetMonthFocusDate(const DateTimeFields& date) {
  if (monthCtrl_) monthCtrl_->SelectMonth(date);
}

void CCalendarView::SetDayFocusDate(const DateTimeFields& date) {
  if (dayCtrl_) dayCtrl_->SelectDay(date);
}

// Hidden controls are told too, so the focus day is the same after a change of view.
void CCalendarView::SetFocusDate(const DateTimeFields& date) {
  for (CCalendarBaseCtrl* ctrl : Controls()) ctrl->SetFocusDate(date);
}

void CCalendarView::SetLastDragPart(int part) {
  for (CCalendarBaseCtrl* ctrl : Controls()) ctrl->SetLastDragPart(part);
}

std::vector<catalog::CCalendarDateRange> CCalendarView::GetSelectedRanges() const {
  return ToDateRanges(selection_);
}

// ---------------------------------------------------------------- options

int CCalendarView::GetGroupCode() const {
  return ReadOption(host_, [](const app::CCalendarViewOptions& o) { return o.groupName; });
}

int CCalendarView::GetTagCode() const {
  return ReadOption(host_, [](const app::CCalendarViewOptions& o) { return o.tagName; });
}

int CCalendarView::GetStartOfWeek() const {
  const int day =
      ReadOption(host_, [](const app::CCalendarViewOptions& o) { return o.startOfWeek; });
  // A stored value outside 0 to 6 counts as 0, so callers can use the result as a weekday index
  // unchecked.
  return day >= 0 && day < 7 ? day : 0;
}

int CCalendarView::GetUse24HourClock() const {
  return ReadOption(host_, [](const app::CCalendarViewOptions& o) { return o.use24HourClock; });
}

int CCalendarView::GetUseFileListFilters() const {
  return ReadOption(host_, [](const app::CCalendarViewOptions& o) { return o.useFileListFilters; });
}

// ---------------------------------------------------------------- the cache's calls

void CCalendarView::StartRefreshTimer() {
  // The timer serves for one refresh: WindowProc stops it at its first tick.
  SetTimer(kRefreshTimer, kRefreshDelayMs);
}

void CCalendarView::ClearSelection() {
  for (CCalendarBaseCtrl* ctrl : Controls()) ctrl->ClearSelection();
  // The empty selection reaches the browser only when its scope holds calendar ranges: an
  // empty hand-over would turn a folder or category scope into an empty calendar one.
  bool calendar = false;
  if (host_) host_->IsCalendarMode(calendar);
  if (!host_ || (!calendar && host_->GetScopeDateRangeCount() == 0)) return;
  const std::vector<CCalendarBaseCtrl*> controls = Controls();
  // One control is enough to send, as all of them share the one selection.
  if (!controls.empty()) controls.front()->ScheduleSend();
}

// Ranges are queued and handled later as a batch. Three drops in a row post three messages; the
// first one handled takes all three ranges, and the other two find the queue empty.
void CCalendarView::DropDateRange(const catalog::CCalendarDateRange& range) {
  droppedRanges_.push_back(range);
  PostMessage(kApplyRangesMessage);
}

void CCalendarView::ApplyDroppedRanges() {
  // The queue is emptied before the work starts, so a range dropped meanwhile waits for its own
  // message instead of changing the list being walked.
  const std::vector<catalog::CCalendarDateRange> dropped = std::exchange(droppedRanges_, {});
  if (!host_ || dropped.empty()) return;
  if (!selection_.empty()) {
    for (const catalog::CCalendarDateRange& range : dropped) {
      CalendarRange working;
      // Here a dropped range is subtracted, so it may shorten or split a selected range; in the
      // scope case below only whole ranges are removed.
      if (FromDateRange(range, working)) RemoveRange(selection_, working);
    }
    for (CCalendarBaseCtrl* ctrl : Controls()) {
      ctrl->ShowSelection();
      if (ctrl->isVisible()) ctrl->update();
    }
    if (dayCtrl_) dayCtrl_->RescheduleSend();
    return;
  }
  // Ranges the calendar did not choose (another window part set them): the scope keeps the
  // others.
  if (host_->GetScopeDateRangeCount() == 0) return;
  std::vector<catalog::CCalendarDateRange> ranges;
  host_->GetScope(nullptr, nullptr, &ranges);
  // Both bounds must match exactly. A range that merely overlaps a dropped one stays in the scope.
  const auto isDropped = [&](const catalog::CCalendarDateRange& r) {
    return std::any_of(dropped.begin(), dropped.end(), [&](const auto& d) {
      return r.GetStart().Value() == d.GetStart().Value() &&
             r.GetEnd().Value() == d.GetEnd().Value();
    });
  };
  const auto gone = std::remove_if(ranges.begin(), ranges.end(), isDropped);
  // When nothing matched, the browser is not asked to browse the same ranges again.
  if (gone == ranges.end()) return;
  ranges.erase(gone, ranges.end());
  host_->BrowseCalendarRanges(ranges, 0);
}

// ---------------------------------------------------------------- window

LRESULT CCalendarView::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == kShowWindowMessage) {
    // Carries out the refresh that came due while the window was hidden.
    if (wParam && resetPending_) ResetCache();
  } else if (msg == kApplyRangesMessage) {
    ApplyDroppedRanges();
    return 0;
  } else if (msg == platform::WM_TIMER && wParam == kRefreshTimer) {
    KillTimer(kRefreshTimer);
    // A hidden view only notes that a reset is due, which saves the cache's work until someone can
    // see the result.
    if (isVisible())
      ResetCache();
    else
      resetPending_ = true;
  }
  return ui::Wnd::WindowProc(msg, wParam, lParam);
}

bool CCalendarView::OnCmdMsg(UINT id, int code, ui::CmdUI* cmdUI, bool queryOnly) {
  // The shown control gets each command first; the window's own handling runs only if the control
  // declines it.
  if (CCalendarBaseCtrl* shown = GetShownCtrl())
    if (shown->OnCmdMsg(id, code, cmdUI, queryOnly)) return true;
  return ui::Wnd::OnCmdMsg(id, code, cmdUI, queryOnly);
}

void CCalendarView::resizeEvent(QResizeEvent* event) {
  ui::Wnd::resizeEvent(event);
  // A window of 300 by 500 is tall and one of 500 by 300 is not; a square one counts as not tall.
  // Scroll bars are rebuilt only when this answer changes, but then in the hidden controls as
  // well, since they are not asked again when shown.
  const bool tall = width() < height();
  if (autoOrientation_ && tall != vertical_) {
    vertical_ = tall;
    for (CCalendarBaseCtrl* ctrl : Controls()) ctrl->RecreateScrollBar();
  }
  if (CCalendarBaseCtrl* shown = GetShownCtrl()) shown->setGeometry(rect());
}

void CCalendarView::focusInEvent(QFocusEvent* event) {
  ui::Wnd::focusInEvent(event);
  // The view passes focus on, so that keys reach the control on screen.
  if (CCalendarBaseCtrl* shown = GetShownCtrl()) shown->setFocus();
}
