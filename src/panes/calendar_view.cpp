#include "panes/calendar_view.h"

bool CCalendarView::Create(QWidget* parent, UINT id) {
  return CreateStandIn(parent, id);
}

int CCalendarView::GetViewMode() {
  log.Record("GetViewMode");
  return mode_;
}

LRESULT CCalendarView::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == kShowWindowMessage) log.Record(wParam ? "WM_SHOWWINDOW 1" : "WM_SHOWWINDOW 0");
  return ui::Wnd::WindowProc(msg, wParam, lParam);
}

void CCalendarView::ShowDateRange(const catalog::CCalendarDateRange& range) {
  log.Record("ShowDateRange " + std::to_string(range.GetStart().Value()) + " " +
             std::to_string(range.GetEnd().Value()));
}
