// The mouse side of CCalendarBaseCtrl: the gestures the year, month and day views share
// (press, drag, release, double click, the title picker) and the drawing of the spans they
// select. The views tell the parts they drag over and what a drag starts from.
#include <QMouseEvent>
#include <QPointer>

#include "panes/calendar/calendar_base_ctrl.h"
#include "panes/calendar/calendar_dates.h"
#include "panes/calendar/calendar_menu.h"
#include "panes/calendar/calendar_view.h"

using foundation::DateTimeFields;

namespace {

// Handed to the host on a click that hits no part, when the selection is emptied.
const DateTimeFields kNoDate;
// Day 0 is what marks "none": the tests on focusDate_ and hotDate_ look at the day alone.
const DateTimeFields kNoFocus(0, 0, 0, 12, 0, 0);

}  // namespace

DateTimeFields CCalendarBaseCtrl::PickDate(const DateTimeFields& pressed, const QPoint& globalPos) {
  // No parent: the picker lives on this call's stack whatever becomes of the control meanwhile.
  CCalendarMenu menu(fonts_);
  DateTimeFields chosen;
  menu.Popup(&chosen, globalPos.x(), globalPos.y(), pressed, mode_, Qt::RightButton, firstDate_,
             lastDate_);
  return chosen;
}

bool CCalendarBaseCtrl::InDragSpan(const DateTimeFields& cell) const {
  const CalendarRange span = DragSpan();
  return cell.IsNotBefore(span.start) && cell.IsNotAfter(span.end);
}

bool CCalendarBaseCtrl::IsCellSelected(const DateTimeFields& cell) const {
  // Cells inside a span being dragged show what CommitGesture would make of them: selected, unless
  // Ctrl is held and the drag began on a selected date.
  const bool dragging = dragPart_ == kPartTitle || dragPart_ == kPartAm || dragPart_ == kPartPm ||
                        dragPart_ == kPartCell;
  if (dragging && InDragSpan(cell)) return dragAdds_ || !(dragKeys_ & Qt::ControlModifier);
  const DateTimeFields end = CellEnd(cell);
  // One range has to hold both ends of the cell: a range from 1 to 15 May leaves a month cell for
  // May unselected.
  for (const CalendarRange& r : host_->Selection())
    if (r.Contains(cell) && r.Contains(end)) return true;
  return false;
}

void CCalendarBaseCtrl::mousePressEvent(QMouseEvent* event) {
  setFocus(Qt::MouseFocusReason);
  const QPoint point = event->position().toPoint();
  int part = kPartNone;
  if (event->button() == Qt::RightButton) {
    pressedDate_ = HitTest(point.x(), point.y(), &part, nullptr);
    if (part != kPartTitle) return;
    // Other events can reach this control, or destroy it, while the picker is open. So the date is
    // copied out of pressedDate_ first, and the QPointer, null once the widget is gone, guards the
    // scroll that follows.
    const DateTimeFields pressed = pressedDate_;
    const QPointer<CCalendarBaseCtrl> alive(this);
    const DateTimeFields chosen = PickDate(pressed, event->globalPosition().toPoint());
    if (alive) ScrollTitleTo(pressed, chosen);
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  buttonDown_ = true;
  pressedDate_ = HitTest(point.x(), point.y(), &part, nullptr);
  const Qt::KeyboardModifiers keys = event->modifiers();
  if (IsDragPart(part)) {
    CalendarRanges& selection = host_->Selection();
    // The old selection is kept in SentSelection before it is cleared, so that CommitGesture can
    // tell a click that selects the same span again from a real change.
    if (!(keys & Qt::ControlModifier)) {
      host_->SentSelection() = selection;
      selection.clear();
    }
    if (!(keys & Qt::ShiftModifier)) focusDate_ = kNoFocus;
    dragPart_ = part;
    dragKeys_ = keys;
    // Asked after the clearing above, so it takes a Ctrl press to start on a selected date and
    // turn the drag into a removal.
    dragAdds_ = !RangesContain(selection, pressedDate_);
    // With Shift the earlier focus survives and anchors the span: focus on 3 May and a Shift click
    // on 9 May give 3 to 9 May. The focus then stays at the anchor, so a further Shift click on 1
    // May gives 1 to 3 May.
    anchorDate_ = focusDate_.day != 0 ? focusDate_ : pressedDate_;
    dragDate_ = DragStart(part, pressedDate_);
    focusDate_ = anchorDate_;
    update();
  } else if (part == kPartScrollStrip) {
    dragPart_ = kPartScrollStrip;
  }
  if (part != kPartNone) host_->SetFocusDate(focusDate_);
}

void CCalendarBaseCtrl::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  setFocus(Qt::MouseFocusReason);
  doubleClicked_ = true;
  const QPoint point = event->position().toPoint();
  int part = kPartNone;
  pressedDate_ = HitTest(point.x(), point.y(), &part, nullptr);
  if (part == kPartCell && OpensFinerView()) {
    // The release of the first click may have started either timer; stopping both keeps the coarse
    // selection from being sent while the finer view opens.
    KillTimer(kSendTimer);
    KillTimer(kSendCtrlTimer);
    GoToSelectedDate();
    // The finer view now lies under the pointer: the release that ends the double click is
    // its, and must not clear the selection here as a click on nothing would.
    if (!isVisible()) doubleClicked_ = false;
  } else if (IsDragPart(part) || part == kPartScrollStrip) {
    // Anchor, drag date and dragAdds_ stay as the first press set them, so with Ctrl still held
    // the second release repeats the first one's adding or removing instead of toggling it back.
    dragPart_ = part;
  }
}

void CCalendarBaseCtrl::mouseMoveEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  int part = kPartNone;
  const DateTimeFields date = HitTest(point.x(), point.y(), &part, nullptr);
  if (buttonDown_ && dragPart_ != kPartNone) {
    if (FollowsDrag(part) && date.IsNotEqual(dragDate_)) {
      dragDate_ = date;
      update();
    }
    dragKeys_ = event->modifiers();
  } else if (hotDate_.day != 0 && part != kPartTitle) {
    hotDate_ = kNoFocus;
    update();
  } else if (part == kPartTitle &&
             (hotDate_.day == 0 || calendar_dates::BlockOf(hotDate_, mode_)
                                       .IsNotEqual(calendar_dates::BlockOf(date, mode_)))) {
    update();
  }
  QWidget::mouseMoveEvent(event);
}

void CCalendarBaseCtrl::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || (!buttonDown_ && !doubleClicked_)) return;
  const Qt::KeyboardModifiers keys = event->modifiers();
  // A click on no part empties the selection, but first keeps it in SentSelection, against which
  // CommitGesture then sees the change.
  if (dragPart_ == kPartNone) {
    CalendarRanges& selection = host_->Selection();
    host_->SentSelection() = selection;
    selection.clear();
    host_->SetFocusDate(kNoDate);
    update();
  } else if (dragPart_ != kPartScrollStrip) {
    const QPoint point = event->position().toPoint();
    int part = kPartNone;
    const DateTimeFields date = HitTest(point.x(), point.y(), &part, nullptr);
    // The pointer may have moved since the last move event, so the release point is the drag's
    // final date.
    if (FollowsDrag(part) && date.IsNotEqual(dragDate_)) dragDate_ = date;
    // Has to come before CommitGesture, which resets dragPart_ and the button flags.
    CommitOwnSpan(keys);
  }
  CommitGesture(keys);
}
