#pragma once
// CCalendarMonthCtrl: the calendar's month view. Every block is one month drawn as a small
// calendar page: a title with the month's total, a weekday header starting on the day the
// options choose, six week rows with the days, bold where the catalog holds items. Days,
// weekday columns and whole months are selected by clicking and dragging (Ctrl adds or
// removes, Shift extends from the focus day); a double click opens the day in the day view.
//
// Painting and hit testing share one geometry, so the cell a click finds is the cell drawn
// under it, to the pixel.
#include <QRect>

#include "panes/calendar/calendar_base_ctrl.h"

class QPainter;

class CCalendarMonthCtrl : public CCalendarBaseCtrl {
 public:
  CCalendarMonthCtrl(CCalendarView* host, IBrowser* browser, CCalendarCache* cache);

  // The year view opens a month: it becomes the selection, scrolled into view.
  void SelectMonth(const foundation::DateTimeFields& date);

  int ScrollToPosition(int position) override;
  void RequestCounts() override;
  void GoToSelectedDate() override;
  foundation::DateTimeFields HitTest(int x, int y, int* part, QRect* cellRect) const override;
  void ClampTopDate() override;
  void ShowSelection() override;

  // The rectangle of a day's cell, or of a month's title (day 0), while its block is shown;
  // empty otherwise.
  QRect CellRect(const foundation::DateTimeFields& date) const;

 protected:
  QRect ShownBlockRect(int column, int row) const override;
  void PaintBlockAt(QPainter& painter, int column, int row, bool focused) override;
  // Days, whole months and weekday columns are dragged over.
  bool IsDragPart(int part) const override {
    return part == kPartTitle || part == kPartWeekdays || part == kPartCell;
  }
  bool InDragSpan(const foundation::DateTimeFields& day) const override;
  void CommitOwnSpan(Qt::KeyboardModifiers keys) override;

 private:
  // One block's rectangles, shared by painting and hit testing.
  struct Geometry {
    QRect block;  // B
    int x0 = 0, y0 = 0, w = 0, h = 0;
    QRect Title() const { return {x0, y0, 7 * w, h}; }
    QRect Weekday(int column) const { return {x0 + column * w, y0 + h, w, h}; }
    QRect Cell(int row, int column) const { return {x0 + column * w, y0 + (2 + row) * h, w, h}; }
  };
  Geometry GeometryOf(int column, int row) const;
  // The month shown in block (column, row): the top month plus row x columns + column.
  foundation::DateTimeFields MonthOf(int column, int row) const;
  // s': the day offset of column 0 in the first week row.
  int FirstColumnOffset(int year, int month) const;
  void PaintBlock(QPainter& painter, const Geometry& g, int year, int month, bool focused);
  void CommitWeekdays(Qt::KeyboardModifiers keys);
  int ColumnOf(const foundation::DateTimeFields& day) const;
  int VisibleMonths() const { return rows_ * columns_; }
};
