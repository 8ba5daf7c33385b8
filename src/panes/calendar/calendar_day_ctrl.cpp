/*
 * Lays out, hit-tests and paints calendar blocks that each stand for one day. GeometryOf turns a
 * block position into a set of rectangles, and DayOf turns the same position into a date counted
 * from topDate_. HitBlock, CellRect and PaintBlock all work from these two, so a change to the
 * layout belongs in Geometry and reaches clicks and drawing together. Hours run down the columns:
 * column j, row u is hour 6 * j + u.
 */
#include "panes/calendar/calendar_day_ctrl.h"

#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "foundation/util/format_helpers.h"
#include "panes/calendar/calendar_dates.h"
#include "panes/calendar/calendar_view.h"
#include "resources/strings.h"
#include "ui/draw.h"

using foundation::DateTimeFields;

namespace {

constexpr UINT kStringAm = 1120, kStringPm = 1121;

}  // namespace

CCalendarDayCtrl::CCalendarDayCtrl(CCalendarView* host, IBrowser* browser, CCalendarCache* cache)
    : CCalendarBlockCtrl(host, browser, cache) {
  // The mode is the same 2 that DayOf passes to AddUnits as its unit.
  SetMode(2);
}

bool CCalendarDayCtrl::HasHalfDayRow() const {
  return use24HourClock_ == 0 && WritesDayHalves(fonts_.GetLocale());
}

// With the half-day row, hours 0 and 12 both read "12" and 15 reads "3"; the AM and PM captions
// above tell them apart. Otherwise the hour has two digits, so 7 reads "07".
QString CCalendarDayCtrl::HourLabel(int hour) const {
  if (HasHalfDayRow()) return QString::number(hour % 12 == 0 ? 12 : hour % 12);
  return QString::asprintf("%02d", hour);
}

// ---------------------------------------------------------------- geometry

QRect CCalendarDayCtrl::Geometry::Half(bool pm) const {
  // The split falls after two of the four columns, so AM sits above hours 0 to 11 and PM above 12
  // to 23. PM ends at `right`, not at a multiple of cw, to match the clipped last column.
  const int middle = x0 + 2 * cw;
  return pm ? QRect(middle, y0 + h, right - middle, h) : QRect(x0, y0 + h, middle - x0, h);
}

QRect CCalendarDayCtrl::Geometry::Cell(int j, int u) const {
  const int left = x0 + j * cw;
  // Clips the last column to the grid. A block 102 wide at left 0 has x0 = 1, cw = 25 and right =
  // 97, so column 3 runs from 76 to 97 and is 21 wide, not 25.
  const int cellRight = std::min(x0 + (j + 1) * cw, right);
  return {left, y0 + 2 * h + u * h, cellRight - left, h};
}

CCalendarDayCtrl::Geometry CCalendarDayCtrl::GeometryOf(int column, int row) const {
  Geometry g;
  g.block = GetBlockRect(column, row);
  g.x0 = g.block.left() + 1;
  g.y0 = g.block.top() + 1;
  // Eight rows share the height inside a one-pixel border: two for the title and halves, six for
  // hours. The minimum of 1 matters because HitBlock divides by h.
  g.h = std::max((g.block.height() - 2) / 8, 1);
  g.cw = std::max((g.block.width() - 2) / 4, 1);
  // The last column stops at the gap before the next block.
  g.right = std::min(g.x0 + 4 * g.cw, g.block.left() + g.block.width() - 5);
  // Without the half-day row the title is two rows high, so the hour cells start at the same y in
  // both layouts.
  g.halves = HasHalfDayRow();
  return g;
}

// Blocks count along a row first: with three columns, column 1 of row 2 is 2 * 3 + 1 = 7 days
// after topDate_.
DateTimeFields CCalendarDayCtrl::DayOf(int column, int row) const {
  return calendar_dates::AddUnits(topDate_, 2, row * columns_ + column);
}

// Returns true once the point lies in the block's grid, even when the day's year is not shown. In
// that case `hit` keeps what the caller put there, so true alone does not mean that a part was
// hit.
bool CCalendarDayCtrl::HitBlock(int column, int row, const QPoint& point, BlockHit& hit) const {
  const Geometry g = GeometryOf(column, row);
  if (!g.Grid().contains(point)) return false;
  const DateTimeFields day = DayOf(column, row);
  if (!YearShown(day.year)) return true;
  if (g.Title().contains(point)) {
    hit = {kPartTitle, g.Title(), day};
  } else if (g.halves && (g.Half(false).contains(point) || g.Half(true).contains(point))) {
    const bool pm = g.Half(true).contains(point);
    hit = {pm ? kPartPm : kPartAm, g.Half(pm),
           DateTimeFields(day.year, day.month, day.day, pm ? 12 : 0)};
  } else {
    // The title and the half-day row have been ruled out by now, so the offset starts below two
    // rows. The grid is 8 * h high, which gives quotients 0 to 5.
    const int u = std::min((point.y() - g.y0 - 2 * g.h) / g.h, 5);
    for (int j = 0; j < 4; ++j)
      if (g.Cell(j, u).contains(point))
        hit = {kPartCell, g.Cell(j, u), DateTimeFields(day.year, day.month, day.day, 6 * j + u)};
  }
  return true;
}

// The inverse of HitBlock. The time is stripped before days are compared, then the hour picks the
// cell: 15 gives column 15 / 6 = 2 and row 15 % 6 = 3. Asking for a half gives an empty rectangle
// when the layout has no half-day row.
QRect CCalendarDayCtrl::CellRect(const DateTimeFields& date, int part) const {
  if (!YearShown(date.year)) return {};
  const DateTimeFields day(date.year, date.month, date.day);
  for (int row = 0; row < rows_; ++row)
    for (int column = 0; column < columns_; ++column) {
      if (DayOf(column, row).IsNotEqual(day)) continue;
      const Geometry g = GeometryOf(column, row);
      if (part == kPartTitle) return g.Title();
      if (part == kPartAm || part == kPartPm) return g.halves ? g.Half(part == kPartPm) : QRect();
      return g.Cell(date.hour / 6, date.hour % 6);
    }
  return {};
}

// A drag begun on AM may pass into PM and back; a drag begun on another part goes on over that
// same part alone.
bool CCalendarDayCtrl::FollowsDrag(int part) const {
  if (dragPart_ == kPartAm || dragPart_ == kPartPm) return part == kPartAm || part == kPartPm;
  return part == dragPart_;
}

// ---------------------------------------------------------------- the view operations

void CCalendarDayCtrl::SelectDay(const DateTimeFields& date) {
  SelectBlock(date);
}

// ---------------------------------------------------------------- painting

QRect CCalendarDayCtrl::ShownBlockRect(int column, int row) const {
  return YearShown(DayOf(column, row).year) ? GeometryOf(column, row).block : QRect();
}

void CCalendarDayCtrl::PaintBlockAt(QPainter& painter, int column, int row, bool focused) {
  PaintBlock(painter, GeometryOf(column, row), DayOf(column, row), focused);
}

void CCalendarDayCtrl::PaintBlock(QPainter& painter, const Geometry& g, const DateTimeFields& day,
                                  bool focused) {
  const auto color = [&](int entry) { return ui::ToQColor(colors_[std::size_t(entry)]); };
  painter.fillRect(g.block, color(4));
  const QRect title = g.Title();
  painter.fillRect(title, color(0));
  PaintHotTitle(painter, title, DateTimeFields(day.year, day.month, day.day, 12, 0, 0));
  int total = 0;
  for (int hour = 0; hour < 24; ++hour)
    total += LookupCount(DateTimeFields(day.year, day.month, day.day, hour));
  SYSTEMTIME time{};
  QString caption;
  // If the date does not convert, the caption stays empty and the title is still painted with its
  // total.
  if (day.ToSystemTime(time))
    caption = QString::fromStdString(foundation::FormatDateTime(time, true, false));
  PaintTitleText(painter, title, caption, total);

  if (g.halves) {
    painter.fillRect(QRect(g.x0, g.y0 + g.h, g.right - g.x0, g.h), color(4));
    painter.setFont(fonts_.GetLocaleFont());
    painter.setPen(color(13));
    painter.drawText(g.Half(false), Qt::AlignCenter | Qt::TextSingleLine,
                     QString::fromStdString(resources::LoadString(kStringAm)));
    painter.drawText(g.Half(true), Qt::AlignCenter | Qt::TextSingleLine,
                     QString::fromStdString(resources::LoadString(kStringPm)));
  }
  // The line above the hours and the frame just outside the grid.
  painter.setPen(color(3));
  // Lies on the last pixel row above the hours. It must follow the title and half-day fills, which
  // would cover it; the hour cells start one pixel lower.
  painter.drawLine(g.x0, g.y0 + 2 * g.h - 1, g.right - 1, g.y0 + 2 * g.h - 1);
  // A one-pixel pen makes drawRect cover one pixel more than the rectangle's width and height, so
  // moving just the left and top edges out puts all four sides outside the cells.
  painter.drawRect(g.Grid().adjusted(-1, -1, 0, 0));

  const int fill = focused ? 8 : 9, selectedText = focused ? 10 : 11;
  for (int hour = 0; hour < 24; ++hour) {
    const QRect cell = g.Cell(hour / 6, hour % 6);
    const DateTimeFields date(day.year, day.month, day.day, hour);
    const bool dated = LookupCount(date) > 0;
    const bool selected = IsCellSelected(date);
    painter.fillRect(cell, color(selected ? fill : 5));
    painter.setFont(dated ? fonts_.GetBoldFont() : fonts_.GetNormalFont());
    // Selection decides the text colour before the count does, but an hour with items stays bold
    // while selected.
    painter.setPen(color(selected ? selectedText : (dated ? 13 : 12)));
    texts_.Draw(painter, cell, Qt::AlignCenter, HourLabel(hour));
  }
}
