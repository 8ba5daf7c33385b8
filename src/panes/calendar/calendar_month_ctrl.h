#pragma once
// CCalendarMonthCtrl: the calendar's month view. Every block is one month drawn as a small
// calendar page: a title with the month's total, a weekday header starting on the day the
// options choose, six week rows with the days, bold where the catalog holds items. Days,
// weekday columns and whole months are selected by clicking and dragging (Ctrl adds or
// removes, Shift extends from the focus day); a double click opens the day in the day view.
//
// Painting and hit testing share one geometry, so the cell a click finds is the cell drawn
// under it, to the pixel. Each month's page is kept as a picture between repaints and drawn
// again only when what it shows changes.
#include <QRect>
#include <QSize>
#include <array>
#include <cstdint>

#include "panes/calendar/calendar_base_ctrl.h"
#include "panes/calendar/calendar_block_pictures.h"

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
  // Drops the kept month pictures: the next paint draws every month anew.
  void ForgetPictures() { pictures_.Clear(); }

 protected:
  QRect ShownBlockRect(int column, int row) const override;
  void PaintBlockAt(QPainter& painter, int column, int row, bool focused) override;
  void ForgetHiddenBlocks() override;
  void hideEvent(QHideEvent* event) override;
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
  // Everything one month's page shows beyond the look all blocks share: its picture is
  // drawn again when any of it differs.
  struct Face {
    int look = 0;  // the base's look generation
    int year = 0, month = 0;
    QSize size;
    bool hot = false;
    // The focus changes only the selected days' colours: it is kept while there are some.
    bool focused = false;
    std::uint32_t selected = 0;  // bit d: day d drawn selected
    std::array<int, 32> counts{};
    bool operator==(const Face&) const = default;
  };
  Geometry GeometryOf(int column, int row) const;
  Face FaceOf(const Geometry& g, int year, int month, bool focused) const;
  // The month shown in block (column, row): the top month plus row x columns + column.
  foundation::DateTimeFields MonthOf(int column, int row) const;
  // s': the day offset of column 0 in the first week row.
  int FirstColumnOffset(int year, int month) const;
  void PaintBlock(QPainter& painter, const Geometry& g, const Face& face);
  void CommitWeekdays(Qt::KeyboardModifiers keys);
  int ColumnOf(const foundation::DateTimeFields& day) const;
  int VisibleMonths() const { return rows_ * columns_; }

  CalendarBlockPictures<Face> pictures_;
};
