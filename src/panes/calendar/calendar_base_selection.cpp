// The selection side of CCalendarBaseCtrl: committing a gesture, selecting one cell from the
// keys and buttons, and handing the selection to the browser 70 ms after its last change.
#include <algorithm>

#include "frames/browser.h"
#include "panes/calendar/calendar_base_ctrl.h"
#include "panes/calendar/calendar_cache.h"
#include "panes/calendar/calendar_dates.h"
#include "panes/calendar/calendar_view.h"

using foundation::DateTimeFields;
using foundation::DateTimeSpan;

namespace {

// Ranges include their last second, so the end of a block is the start of the next one less this.
const DateTimeSpan kOneSecond(0, 0, 0, 1);

// The last second a gesture covers from the later of its two dates, by part and view.
DateTimeFields SpanEnd(int part, int mode, const DateTimeFields& later) {
  using calendar_dates::EndOfDay;
  // Adding a month's days less one is right only from the first of the month: 1 February 2024 plus
  // 28 days is the 29th, which EndOfDay takes to its last second.
  if (part == CCalendarBaseCtrl::kPartTitle) {
    if (mode == 0) return DateTimeFields(later.year, 12, 31, 23, 59, 59);
    if (mode == 1)
      return EndOfDay(later + DateTimeSpan(foundation::DaysInMonth(later.year, later.month) - 1));
    return EndOfDay(later);
  }
  // Counted from the start of the half day: 00:00 gives 11:59:59 and 12:00 gives 23:59:59.
  if (part == CCalendarBaseCtrl::kPartAm || part == CCalendarBaseCtrl::kPartPm)
    return later + DateTimeSpan(0, 11, 59, 59);
  if (mode == 0)
    return EndOfDay(later + DateTimeSpan(foundation::DaysInMonth(later.year, later.month) - 1));
  if (mode == 1) return EndOfDay(later);
  // An hour cell: 14:00 ends at 14:59:59.
  return later + DateTimeSpan(0, 0, 59, 59);
}

}  // namespace

// The end is worked out from the later date whichever way the pointer went: in the month view, a
// drag from 9 May back to 3 May covers 3 May to the last second of 9 May. The preview and
// CommitGesture both take their span from here, so they agree.
CalendarRange CCalendarBaseCtrl::DragSpan() const {
  const bool anchorFirst = anchorDate_.IsNotAfter(dragDate_);
  const DateTimeFields& start = anchorFirst ? anchorDate_ : dragDate_;
  const DateTimeFields& later = anchorFirst ? dragDate_ : anchorDate_;
  return CalendarRange(start, SpanEnd(dragPart_, mode_, later));
}

void CCalendarBaseCtrl::StartSendTimer(bool withCtrl) {
  // The other timer is stopped, so one change is not sent twice, once with Ctrl and once without.
  // The choice is left with the host for RescheduleSend to repeat.
  KillTimer(withCtrl ? kSendTimer : kSendCtrlTimer);
  SetTimer(withCtrl ? kSendCtrlTimer : kSendTimer, kSendDelayMs);
  host_->SetSendWithCtrl(withCtrl);
}

void CCalendarBaseCtrl::ScheduleSend() {
  StartSendTimer(false);
}

void CCalendarBaseCtrl::RescheduleSend() {
  StartSendTimer(host_->GetSendWithCtrl());
}

void CCalendarBaseCtrl::SendSelection(bool withCtrl) {
  // The ranges as they stand now: whatever changed since the timer started is sent.
  const std::vector<catalog::CCalendarDateRange> ranges = host_->GetSelectedRanges();
  if (browser_) browser_->BrowseCalendarRanges(ranges, withCtrl ? 1 : 0);
}

void CCalendarBaseCtrl::ClearSelection() {
  host_->Selection().clear();
  // A drag under way is abandoned as well: with no drag part, CommitGesture has no span to add.
  // Nothing is sent from here.
  dragPart_ = kPartNone;
  host_->SetLastDragPart(kPartNone);
  if (isVisible()) PostMessage(kRedrawMessage);
}

void CCalendarBaseCtrl::ClipSelectionToSpan() {
  // While the span is unknown there is nothing to clip against, and the selection stays as it is.
  if (IsSpanKnown()) ClipRangesToSpan(host_->Selection(), firstDate_, lastDate_);
}

void CCalendarBaseCtrl::CommitGesture(Qt::KeyboardModifiers keys) {
  if (!buttonDown_ && !doubleClicked_) return;
  CalendarRanges& selection = host_->Selection();
  const bool ctrl = keys & Qt::ControlModifier;
  const int part = dragPart_;
  if (part == kPartTitle || part == kPartAm || part == kPartPm || part == kPartCell) {
    const CalendarRange span = DragSpan();
    // Ctrl counts as it is at the release, while dragAdds_ was settled at the press: a plain drag
    // adds, and a Ctrl drag removes if it began on a selected date.
    if (!ctrl || dragAdds_)
      AddRange(selection, span);
    else
      RemoveRange(selection, span);
  }
  if (part != kPartNone && part != kPartScrollStrip) {
    MergeAllRanges(selection);
    update();
  }
  // Scrolling never hands over a selection, nor does a click on nothing when lastDragPart_ is
  // already 0.
  const bool handOver = part != kPartScrollStrip && !(part == kPartNone && lastDragPart_ == 0);
  if (handOver) {
    host_->SetLastDragPart(part);
    // The double click handler does not set buttonDown_, so the release that ends a double click
    // records its part but sends nothing.
    if (buttonDown_) {
      bool calendar = false;
      if (browser_) browser_->IsCalendarMode(calendar);
      CalendarRanges& sent = host_->SentSelection();
      // An equal selection is skipped only while the browser is in calendar mode. Otherwise it is
      // sent again, so a click on the day already selected still takes effect.
      const bool unchanged = calendar && selection.size() == sent.size() &&
                             (selection.empty() || SameRanges(selection, sent));
      if (!unchanged) {
        sent = selection;
        StartSendTimer(ctrl);
      }
    }
  }
  dragPart_ = kPartNone;
  buttonDown_ = doubleClicked_ = false;
}

void CCalendarBaseCtrl::SelectDate(const DateTimeFields& date) {
  CalendarRanges& selection = host_->Selection();
  selection.clear();
  const int shown = rows_ * columns_;
  if (shown > 0) {
    const DateTimeFields top = calendar_dates::BlockOf(topDate_, mode_);
    // The last second on show. Twelve months from January 2024 end on 31 December 2024; a date in
    // March 2025 then moves the top to April 2024, which puts March in the last block. An earlier
    // date becomes the first block instead.
    const DateTimeFields lastShown = calendar_dates::AddUnits(top, mode_, shown) - kOneSecond;
    if (date.IsBefore(top)) {
      topDate_ = calendar_dates::BlockOf(date, mode_);
      positioned_ = true;
    } else if (date.IsAfter(lastShown)) {
      topDate_ =
          calendar_dates::AddUnits(calendar_dates::BlockOf(date, mode_), mode_, -(shown - 1));
      positioned_ = true;
    }
  }
  const DateTimeFields cell = CellOf(date);
  selection.push_back(CalendarRange(cell, CellEnd(cell)));
  host_->SetFocusDate(cell);
  host_->SetLastDragPart(kPartCell);
  update();
  UpdateScrollPos();
  RequestCounts();
  // Sent without a comparison with SentSelection, unlike SelectBlock.
  StartSendTimer(false);
}

void CCalendarBaseCtrl::SelectBlock(const DateTimeFields& date) {
  CalendarRanges& selection = host_->Selection();
  host_->SentSelection() = selection;
  selection.clear();
  const DateTimeFields block = calendar_dates::BlockOf(date, mode_);
  const int shown = rows_ * columns_;
  if (shown > 0) {
    const DateTimeFields top = calendar_dates::BlockOf(topDate_, mode_);
    if (block.IsBefore(top)) {
      topDate_ = block;
      positioned_ = true;
    } else if (date.IsAfter(calendar_dates::AddUnits(top, mode_, shown) - kOneSecond)) {
      topDate_ = calendar_dates::AddUnits(block, mode_, -(shown - 1));
      positioned_ = true;
    }
  }
  // The whole block up to its last second: February 2024 runs from the 1st 00:00:00 to the 29th
  // 23:59:59.
  selection.push_back(CalendarRange(block, calendar_dates::AddUnits(block, mode_, 1) - kOneSecond));
  host_->SetFocusDate(block);
  update();
  UpdateScrollPos();
  RequestCounts();
  // Selecting the block that was already selected starts no timer.
  if (!SameRanges(selection, host_->SentSelection())) {
    host_->SentSelection() = selection;
    ScheduleSend();
  }
}

void CCalendarBaseCtrl::MoveFocusCell(Direction direction) {
  setFocus();
  if (!IsSpanKnown()) return;
  const bool focusSet = focusDate_.day != 0;
  const bool haveSelection = !host_->Selection().empty();
  const DateTimeFields r = CellOf(haveSelection && focusSet ? focusDate_ : topDate_);
  const bool back = direction == kLeft || direction == kUp;
  const bool small = direction == kLeft || direction == kRight;
  // Steps count cells: a month, or four for up and down, in mode 0; a day or a week in mode 1; in
  // mode 2 left and right move six hours and up and down one, so left from 14:00 reaches 08:00.
  int step = 1;
  if (mode_ == 0) step = small ? 1 : 4;
  if (mode_ == 1) step = small ? 1 : 7;
  if (mode_ == 2) step = small ? 6 : 1;
  const DateTimeFields moved = calendar_dates::AddCells(r, mode_, back ? -step : step);
  const DateTimeFields firstCell = CellOf(firstDate_);
  if (direction == kLeft) {
    // Left moves on only from a focus at the start of its cell. With none, or one inside the cell
    // such as 15 May in a month cell, the first press selects the cell r itself.
    if (focusSet && focusDate_.IsNotAfter(r)) {
      if (moved.IsNotBefore(firstCell)) SelectDate(moved);
    } else {
      SelectDate(r);
    }
  } else if (!focusSet) {
    SelectDate(topDate_);
  } else if (back ? moved.IsNotBefore(firstCell) : moved.IsBefore(lastDate_)) {
    SelectDate(moved);
  }
}

void CCalendarBaseCtrl::OnPreviousDate() {
  setFocus();
  if (!cache_) return;
  const bool focusSet = focusDate_.day != 0;
  const DateTimeFields base = !host_->Selection().empty() && focusSet ? focusDate_ : topDate_;
  DateTimeFields found;
  // The catalog is asked within this call, not on the cache's worker. When it finds no date the
  // selection stays.
  if (cache_->GetPreviousDate(base, &found)) SelectDate(found);
}

void CCalendarBaseCtrl::OnNextDate() {
  setFocus();
  if (!cache_) return;
  const bool focusSet = focusDate_.day != 0;
  // Searching from the focused cell's last second passes over the rest of that cell. Without a
  // focus the search starts a second before topDate_, so that topDate_ itself still lies ahead.
  const DateTimeFields base =
      !host_->Selection().empty() && focusSet ? CellEnd(CellOf(focusDate_)) : topDate_ - kOneSecond;
  DateTimeFields found;
  if (cache_->GetNextDate(base, &found)) SelectDate(found);
}

void CCalendarBaseCtrl::ScrollTitleTo(DateTimeFields pressed, const DateTimeFields& chosen) {
  if (chosen.IsEqual(pressed)) return;
  const int shown = rows_ * columns_;
  if (chosen.IsBefore(pressed)) {
    // The pressed date and the top move in step, so the chosen block ends up where the pressed one
    // was: from May to August both go three months on. The loop stops early once the top reaches
    // the start of the span, or, going forward, once the blocks shown reach its end.
    while (chosen.IsBefore(pressed) && firstDate_.IsBefore(topDate_)) {
      pressed = calendar_dates::AddUnits(pressed, mode_, -1);
      topDate_ = calendar_dates::AddUnits(topDate_, mode_, -1);
      positioned_ = true;
    }
  } else {
    while (pressed.IsBefore(chosen) &&
           calendar_dates::AddUnits(topDate_, mode_, shown).IsBefore(lastDate_)) {
      pressed = calendar_dates::AddUnits(pressed, mode_, 1);
      topDate_ = calendar_dates::AddUnits(topDate_, mode_, 1);
      positioned_ = true;
    }
  }
  update();
  UpdateScrollPos();
  RequestCounts();
}
