#include "panes/calendar_view.h"

#include "app/settings/options.h"
#include "frames/browser.h"
#include "panes/calendar/calendar_cache.h"

namespace {

struct DateField {
  int group, tag, useFileListFilters;
};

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

CCalendarView::CCalendarView(IBrowser* host, int mode) : host_(host), mode_(mode) {}

CCalendarView::~CCalendarView() {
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
  SetTimer(kRefreshTimer, kRefreshDelayMs);
}

void CCalendarView::ClearSelection() {
  log.Record("ClearSelection");
}

int CCalendarView::GetViewMode() {
  log.Record("GetViewMode");
  return mode_;
}

LRESULT CCalendarView::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == kShowWindowMessage) {
    log.Record(wParam ? "WM_SHOWWINDOW 1" : "WM_SHOWWINDOW 0");
    if (wParam && resetPending_) ResetCache();
  } else if (msg == platform::WM_TIMER && wParam == kRefreshTimer) {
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
