#pragma once
// CCalendarDayCtrl: the calendar's day view, the finest one. Every block is one day: a title
// with the date and its total, a row with the two halves of the day where the locale writes
// its clock with AM and PM, and 24 hour cells in four columns of six, an hour's number bold
// when the catalog holds items of it. Hours, half days and whole days are selected by
// clicking and dragging; the title's picker jumps to another day; a double click opens
// nothing further.
//
// Painting and hit testing share one geometry, so the hour a click finds is the hour drawn
// under it, to the pixel.
#include <QRect>
#include <QString>

#include "panes/calendar/calendar_block_ctrl.h"

class CCalendarDayCtrl : public CCalendarBlockCtrl {
 public:
  CCalendarDayCtrl(CCalendarView* host, IBrowser* browser, CCalendarCache* cache);

  // The month view opens a day: it becomes the selection, scrolled into view.
  void SelectDay(const foundation::DateTimeFields& date);

  // The day has a row for its two halves: the 12-hour clock is chosen and the locale writes
  // its clock with AM and PM.
  bool HasHalfDayRow() const;
  QString HourLabel(int hour) const;
  // The rectangle of an hour's cell while its day is shown; with `part` kPartTitle, kPartAm or
  // kPartPm the day's title or half instead. Empty otherwise.
  QRect CellRect(const foundation::DateTimeFields& date, int part = kPartCell) const;

 protected:
  bool HitBlock(int column, int row, const QPoint& point, BlockHit& hit) const override;
  QRect ShownBlockRect(int column, int row) const override;
  void PaintBlockAt(QPainter& painter, int column, int row, bool focused) override;
  bool IsDragPart(int part) const override {
    return part == kPartTitle || part == kPartAm || part == kPartPm || part == kPartCell;
  }
  // A half-day drag follows either half.
  bool FollowsDrag(int part) const override;
  bool OpensFinerView() const override { return false; }

 private:
  // One block's rectangles, shared by painting and hit testing.
  struct Geometry {
    QRect block;                                   // B
    int x0 = 0, y0 = 0, h = 0, cw = 0, right = 0;  // right: the grid's first pixel column after
    bool halves = false;                           // the 12-hour layout
    QRect Title() const { return {x0, y0, right - x0, halves ? h : 2 * h}; }
    QRect Half(bool pm) const;
    // Hour cell in column j (0-3) and row u (0-5).
    QRect Cell(int j, int u) const;
    QRect Grid() const { return {x0, y0, right - x0, 8 * h}; }
  };
  Geometry GeometryOf(int column, int row) const;
  // The day shown in block (column, row).
  foundation::DateTimeFields DayOf(int column, int row) const;
  void PaintBlock(QPainter& painter, const Geometry& g, const foundation::DateTimeFields& day,
                  bool focused);
};
