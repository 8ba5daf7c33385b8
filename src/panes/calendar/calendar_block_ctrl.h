#pragma once
// CCalendarBlockCtrl: the calendar views whose every block is one whole unit of their mode (the
// year view's years, the day view's days). They scroll, ask for counts, hold the first block
// within the span and bring the selection into view alike, block by block, and a hit test walks
// their blocks alike: each view says only what of one block lies under a point.
#include <QPoint>
#include <QRect>

#include "panes/calendar/calendar_base_ctrl.h"

class CCalendarBlockCtrl : public CCalendarBaseCtrl {
 public:
  using CCalendarBaseCtrl::CCalendarBaseCtrl;

  // A span shorter than one line of blocks ends at the line's end.
  int ScrollToPosition(int position) override;
  // The counts of the blocks shown, within the span.
  void RequestCounts() override;
  // The last block shown stays within the span, the first no earlier than its start.
  void ClampTopDate() override;
  // A selection out of sight: its first block comes into view.
  void ShowSelection() override;
  // The block under the point asked for the part; a point in no block but on the scroll bar
  // is the scroll strip.
  foundation::DateTimeFields HitTest(int x, int y, int* part, QRect* cellRect) const override;

 protected:
  struct BlockHit {
    int part = kPartNone;
    QRect rect;
    foundation::DateTimeFields date;
  };
  // False when `point` lies outside the grid of block (column, row); otherwise true, with
  // `hit` the part under it (left empty when the block is not shown or has no part there).
  virtual bool HitBlock(int column, int row, const QPoint& point, BlockHit& hit) const = 0;
};
