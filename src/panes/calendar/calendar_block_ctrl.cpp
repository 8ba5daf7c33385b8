/*
 * Moves a window of whole blocks over the calendar's span and finds what lies under a point in it.
 * The window is topDate_ plus the number of visible blocks; scrolling, clamping and showing the
 * selection each change topDate_, and the counts are asked for the period it yields. Code that
 * changes topDate_ directly also sets positioned_. The hit test leaves the inside of a block to
 * HitBlock and adds only the scroll bar.
 */
#include "panes/calendar/calendar_block_ctrl.h"

#include <QScrollBar>

#include "panes/calendar/calendar_cache.h"
#include "panes/calendar/calendar_dates.h"
#include "panes/calendar/calendar_view.h"

using foundation::DateTimeFields;
using foundation::DateTimeSpan;

int CCalendarBlockCtrl::ScrollToPosition(int position) {
  const int line = host_->IsVertical() ? rows_ : columns_;
  // With three years, 2021 to 2023, and a line of four blocks, the top becomes 2020, so that 2023
  // stands last in the line.
  if (position == 0 && scrollUnits_ < line)
    SetTopDate(
        calendar_dates::AddUnits(calendar_dates::BlockOf(lastDate_, mode_), mode_, -(line - 1)));
  else
    SetTopDate(
        calendar_dates::AddUnits(calendar_dates::BlockOf(firstDate_, mode_), mode_, position));
  return 0;
}

void CCalendarBlockCtrl::RequestCounts() {
  if (!IsSpanKnown() || VisibleBlocks() == 0 || !cache_) return;
  const DateTimeFields start = calendar_dates::BlockOf(topDate_, mode_);
  DateTimeFields end =
      calendar_dates::AddUnits(start, mode_, VisibleBlocks()) - DateTimeSpan(0, 0, 0, 1);
  if (end.IsAfter(lastDate_)) end = lastDate_;
  // Cleared before asking, because the cache can notify a held answer before RequestCounts
  // returns. A window wholly past the span is left without counts.
  ClearCounts();
  if (start.IsAfter(end)) return;
  cache_->RequestCounts(start, end, mode_);
}

void CCalendarBlockCtrl::ClampTopDate() {
  if (!IsSpanKnown() || VisibleBlocks() == 0) return;
  const DateTimeFields first = calendar_dates::BlockOf(firstDate_, mode_);
  // With four years shown and a span ending in 2024, a top of 2023 goes back to 2021. The first
  // block wins: a span shorter than the window leaves blocks after its end.
  while (calendar_dates::AddUnits(topDate_, mode_, VisibleBlocks() - 1).IsAfter(lastDate_) &&
         topDate_.IsAfter(first)) {
    topDate_ = calendar_dates::AddUnits(topDate_, mode_, -1);
    positioned_ = true;
  }
  if (topDate_.IsBefore(first)) {
    topDate_ = first;
    positioned_ = true;
  }
}

void CCalendarBlockCtrl::ShowSelection() {
  const CalendarRanges& selection = host_->Selection();
  if (selection.empty() || VisibleBlocks() == 0) return;
  const DateTimeFields first = calendar_dates::BlockOf(topDate_, mode_);
  const DateTimeFields last =
      calendar_dates::AddUnits(first, mode_, VisibleBlocks()) - DateTimeSpan(0, 0, 0, 1);
  const CalendarRange period(first, last);
  // One range touching the period is enough to leave the view alone; the last two tests catch a
  // range that covers the whole period.
  for (const CalendarRange& r : selection)
    if (period.Contains(r.start) || period.Contains(r.end) || r.Contains(first) || r.Contains(last))
      return;
  const DateTimeFields start = calendar_dates::BlockOf(selection.front().start, mode_);
  topDate_ = start.IsBefore(first) ? start
                                   : calendar_dates::AddUnits(start, mode_, -(VisibleBlocks() - 1));
  positioned_ = true;
  update();
  UpdateScrollPos();
  RequestCounts();
}

DateTimeFields CCalendarBlockCtrl::HitTest(int x, int y, int* part, QRect* cellRect) const {
  const QPoint point(x, y);
  BlockHit hit;
  bool inBlock = false;
  for (int row = 0; row < rows_ && !inBlock; ++row)
    for (int column = 0; column < columns_ && !inBlock; ++column)
      inBlock = HitBlock(column, row, point, hit);
  // A point in a block but on no part gives an empty date and never the scroll strip. Both out
  // pointers may be null, and cellRect is written only when a part was found.
  if (hit.part == kPartNone) {
    hit.date = DateTimeFields();
    const QScrollBar* bar = GetScrollBar();
    if (!inBlock && bar && bar->geometry().contains(point)) hit.part = kPartScrollStrip;
  }
  if (part) *part = hit.part;
  if (cellRect && hit.part != kPartNone) *cellRect = hit.rect;
  return hit.date;
}
