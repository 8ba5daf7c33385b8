/*
 * Keeps the date-count cache in step with the catalog and carries range changes back to the
 * browser. Catalog changes start a timer; when it fires, WindowProc resets the cache or, if the
 * window is hidden, leaves that to the next show message. ClearSelection and DropDateRange only
 * note what is wanted and post a message, on which ApplyPendingRanges changes the browser's scope.
 */
#include "panes/calendar_view.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "app/settings/options.h"
#include "frames/browser.h"
#include "panes/calendar/calendar_cache.h"

namespace {

struct DateField {
  int group, tag, useFileListFilters;
};

// Falls back to the default options when there are no options, the handle is empty or access
// yields no group.
DateField ReadDateField(app::COptions* options) {
  const auto read = [](const app::CCalendarViewOptions& o) {
    return DateField{o.groupName, o.tagName, o.useFileListFilters};
  };
  if (options) {
    const auto handle = options->GetCalendarViewOptions();
    if (!handle.IsEmpty()) {
      auto access = handle.Access();
      if (const app::CCalendarViewOptions* group = access.Get()) return read(*group);
    }
  }
  return read(app::COptionsGroup<app::CCalendarViewOptions>::Defaults());
}

}  // namespace

CCalendarView::CCalendarView(IBrowser* host, int mode) : host_(host), mode_(mode) {
  shown_.SetToUtcNow();
}

CCalendarView::~CCalendarView() {
  // The browser holds a plain pointer to the cache, so it must let go of it before the cache is
  // destroyed.
  if (cache_ && host_) host_->RemoveObserver(cache_.get());
  cache_.reset();  // waits for its threads
}

bool CCalendarView::Create(QWidget* parent, UINT id) {
  const bool created = CreateStandIn(parent, id);
  CreateCache();
  return created;
}

void CCalendarView::CreateCache() {
  if (!host_ || !host_->GetDataManager()) return;
  cache_ = std::make_unique<CCalendarCache>(host_->GetDataManager(), this);
  host_->AddObserver(cache_.get());
  const DateField field = ReadDateField(host_->GetOptions());
  cache_->SetDateField(field.group, field.tag, field.useFileListFilters);
  ResetCache();
}

void CCalendarView::ResetCache() {
  resetPending_ = false;
  if (cache_) cache_->Reset();
}

void CCalendarView::StartRefreshTimer() {
  // Starting the timer again under the same id restarts the delay, so a burst of changes ends in
  // one reset.
  SetTimer(kRefreshTimer, kRefreshDelayMs);
}

void CCalendarView::ClearSelection() {
  log.Record("ClearSelection");
  selected_.reset();
  clearRangesPending_ = true;
  PostMessage(kApplyRangesMessage);
}

void CCalendarView::DropDateRange(const catalog::CCalendarDateRange& range) {
  droppedRanges_.push_back(range);
  PostMessage(kApplyRangesMessage);
}

void CCalendarView::ApplyPendingRanges() {
  // Both requests are taken out before the browser is called, so one made during that call waits
  // for its own message. If several messages were posted, the first does all the work and the
  // later ones find nothing to remove. A clear outweighs any drops.
  const bool clear = std::exchange(clearRangesPending_, false);
  const std::vector<catalog::CCalendarDateRange> dropped = std::exchange(droppedRanges_, {});
  if (!host_ || host_->GetScopeDateRangeCount() == 0) return;
  std::vector<catalog::CCalendarDateRange> ranges;
  if (!clear) {
    host_->GetScope(nullptr, nullptr, &ranges);
    const auto isDropped = [&](const catalog::CCalendarDateRange& r) {
      // Both ends must match; a range that merely overlaps a dropped one stays.
      return std::any_of(dropped.begin(), dropped.end(), [&](const auto& d) {
        return r.GetStart().Value() == d.GetStart().Value() &&
               r.GetEnd().Value() == d.GetEnd().Value();
      });
    };
    const auto gone = std::remove_if(ranges.begin(), ranges.end(), isDropped);
    if (gone == ranges.end()) return;
    ranges.erase(gone, ranges.end());
  }
  host_->BrowseCalendarRanges(ranges, 0);
}

bool CCalendarView::MoveToNearestDate(bool later) {
  if (!cache_) return false;
  const foundation::DateTimeFields from = selected_ ? *selected_ : shown_;
  foundation::DateTimeFields found;
  const bool ok = later ? cache_->GetNextDate(from, &found) : cache_->GetPreviousDate(from, &found);
  if (!ok) return false;
  // Moving both dates makes the next call search from here, so repeated calls step through the
  // dates.
  selected_ = found;
  shown_ = found;
  return true;
}

int CCalendarView::GetViewMode() {
  log.Record("GetViewMode");
  return mode_;
}

LRESULT CCalendarView::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == kShowWindowMessage) {
    log.Record(wParam ? "WM_SHOWWINDOW 1" : "WM_SHOWWINDOW 0");
    if (wParam && resetPending_) ResetCache();
  } else if (msg == kApplyRangesMessage) {
    ApplyPendingRanges();
    return 0;
  } else if (msg == platform::WM_TIMER && wParam == kRefreshTimer) {
    // Stopped at its first tick, the timer stays quiet until the next catalog change.
    KillTimer(kRefreshTimer);
    if (isVisible())
      ResetCache();
    else
      resetPending_ = true;
  }
  return ui::Wnd::WindowProc(msg, wParam, lParam);
}

void CCalendarView::ShowDateRange(const catalog::CCalendarDateRange& range) {
  log.Record("ShowDateRange " + std::to_string(range.GetStart().Value()) + " " +
             std::to_string(range.GetEnd().Value()));
}
