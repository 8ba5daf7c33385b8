#pragma once
// CCalendarYearCtrl: the calendar's year view. Every block is one year: a title with the
// year and its total over twelve month cells in three rows of four, a month's name bold when
// the catalog holds items of it. Months and whole years are selected by clicking and
// dragging; a double click opens the month in the month view; the title's picker jumps to
// another year.
//
// Painting and hit testing share one geometry, so the month a click finds is the month drawn
// under it, to the pixel.
#include <QRect>
#include <QString>

#include "panes/calendar/calendar_block_ctrl.h"

class CCalendarYearCtrl : public CCalendarBlockCtrl {
 public:
  CCalendarYearCtrl(CCalendarView* host, IBrowser* browser, CCalendarCache* cache);

  void GoToSelectedDate() override;

  // The rectangle of a month's cell, or of a year's title (month 0), while its block is
  // shown; empty otherwise.
  QRect CellRect(const foundation::DateTimeFields& date) const;
  // The label of a month's cell in the locale's words.
  QString MonthLabel(int month) const;

 protected:
  bool HitBlock(int column, int row, const QPoint& point, BlockHit& hit) const override;
  QRect ShownBlockRect(int column, int row) const override;
  void PaintBlockAt(QPainter& painter, int column, int row, bool focused) override;
  // A title press drags whole years, from January to December of the pressed one.
  foundation::DateTimeFields DragStart(int part,
                                       const foundation::DateTimeFields& pressed) const override;

 private:
  // One block's rectangles, shared by painting and hit testing.
  struct Geometry {
    QRect block;                                   // B
    int x0 = 0, y0 = 0, h = 0, cw = 0, right = 0;  // right: the grid's first pixel column after
    QRect Title() const { return {x0, y0, right - x0, 2 * h}; }
    // Month cell in row k (0-2) and column j (0-3).
    QRect Cell(int k, int j) const;
    QRect Grid() const { return {x0, y0, right - x0, 8 * h}; }
  };
  Geometry GeometryOf(int column, int row) const;
  // The year shown in block (column, row).
  int YearOf(int column, int row) const { return topDate_.year + row * columns_ + column; }
  void PaintBlock(QPainter& painter, const Geometry& g, int year, bool focused);
};
