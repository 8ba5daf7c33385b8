#pragma once
// CCalendarMonthCtrl: the calendar's month view. Every block is one month drawn as a small
// calendar page: a title with the month's total, a weekday header starting on the day the
// options choose, six week rows with the days, bold where the catalog holds items. Days,
// weekday columns and whole months are selected by clicking and dragging (Ctrl adds or
// removes, Shift extends from the focus day); a double click opens the day in the day view.
//
// Painting and hit testing share one geometry, so the cell a click finds is the cell drawn
// under it, to the pixel. Each month's page is kept as a picture between repaints and drawn
// again only when what it shows changes; its day and weekday cells are then placed from
// pictures of single cells, which every month shares.
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <array>
#include <compare>
#include <cstdint>
#include <map>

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
  // Drops the kept pictures of months and cells: the next paint draws everything anew.
  void ForgetPictures() {
    pictures_.Clear();
    stamps_.pictures.clear();
  }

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

  // Single cells drawn once and placed in every month: a label (a day's number, or a
  // weekday's name from kWeekdayLabels on) in a font and a pen on a background, both entries
  // of the colour table. Blending a label's glyphs costs many times more than copying it.
  enum StampFont { kNormalFont, kBoldFont, kLocaleFont };
  static constexpr int kWeekdayLabels = 100;
  struct StampKey {
    int label = 0, font = kNormalFont, pen = 0, background = 0;
    auto operator<=>(const StampKey&) const = default;
  };
  struct CellStamps {
    int look = -1;
    qreal ratio = 0;
    QSize size;
    std::map<StampKey, QPixmap> pictures;
  };
  // Whether cells are placed as stamps into `painter` (not at a fractional scale, where they
  // would land between device pixels); forgets the stamps of another look or scale.
  bool Stamps(const QPainter& painter);
  template <typename Label>
  void PlaceStamp(QPainter& painter, const QRect& cell, const StampKey& key, Label&& label);

  CalendarBlockPictures<Face> pictures_;
  CellStamps stamps_;
};
