/*
 * Turns each year block into a title over twelve month cells, and finds, measures and paints them.
 * GeometryOf supplies the pixel measures that HitBlock, CellRect and PaintBlock all work from, so
 * a change there moves clicks and drawing together. HitBlock goes from a point to a date and
 * CellRect from a date back to a rectangle. The selection is kept by the host view, where
 * GoToSelectedDate reads it before opening the month view.
 */
#include "panes/calendar/calendar_year_ctrl.h"

#include <QPainter>
#include <QScrollBar>
#include <algorithm>

#include "panes/calendar/calendar_view.h"
#include "ui/draw.h"

using foundation::DateTimeFields;

CCalendarYearCtrl::CCalendarYearCtrl(CCalendarView* host, IBrowser* browser, CCalendarCache* cache)
    : CCalendarBlockCtrl(host, browser, cache) {
  SetMode(0);
}

// ---------------------------------------------------------------- geometry

QRect CCalendarYearCtrl::Geometry::Cell(int k, int j) const {
  const int left = x0 + j * cw;
  const int cellRight = std::min(x0 + (j + 1) * cw, right);
  return {left, y0 + 2 * h + 2 * h * k, cellRight - left, 2 * h};
}

// Measures in units of h, an eighth of the block's inner height: two for the title and two for
// each row of months. A block 162 pixels high gives h = 20, so the title and the rows are 40 high.
// Starting one pixel in leaves room for the frame around the grid.
CCalendarYearCtrl::Geometry CCalendarYearCtrl::GeometryOf(int column, int row) const {
  Geometry g;
  g.block = GetBlockRect(column, row);
  g.x0 = g.block.left() + 1;
  g.y0 = g.block.top() + 1;
  g.h = std::max((g.block.height() - 2) / 8, 1);
  // Four month cells fill the block up to the gap before the next block.
  g.cw = std::max((g.block.width() - 10) / 4 + 1, 1);
  // From a block width of 10 up, the four cells end at or before this limit: width 213 gives cw =
  // 51, an edge at left + 205 and a limit of left + 208. Only narrower blocks are cut.
  g.right = std::min(g.x0 + 4 * g.cw, g.block.left() + g.block.width() - 5);
  return g;
}

bool CCalendarYearCtrl::HitBlock(int column, int row, const QPoint& point, BlockHit& hit) const {
  const Geometry g = GeometryOf(column, row);
  if (!g.Grid().contains(point)) return false;
  const int year = YearOf(column, row);
  // A block whose year is not shown still claims the point, but leaves hit as the caller passed
  // it.
  if (!YearShown(year)) return true;
  if (g.Title().contains(point)) {
    hit = {kPartTitle, g.Title(), DateTimeFields(year, 1, 1)};
    return true;
  }
  // The title is ruled out above, so the row can't be negative. Row 1, column 2 gives month 4 * 1
  // + 2 + 1 = 7.
  const int k = std::min((point.y() - g.y0 - 2 * g.h) / (2 * g.h), 2);
  for (int j = 0; j < 4; ++j)
    if (g.Cell(k, j).contains(point))
      hit = {kPartCell, g.Cell(k, j), DateTimeFields(year, 4 * k + j + 1, 1)};
  return true;
}

QRect CCalendarYearCtrl::CellRect(const DateTimeFields& date) const {
  if (!YearShown(date.year)) return {};
  for (int row = 0; row < rows_; ++row)
    for (int column = 0; column < columns_; ++column) {
      if (YearOf(column, row) != date.year) continue;
      const Geometry g = GeometryOf(column, row);
      if (date.month < 1 || date.month > 12) return g.Title();
      return g.Cell((date.month - 1) / 4, (date.month - 1) % 4);
    }
  return {};
}

QString CCalendarYearCtrl::MonthLabel(int month) const {
  const std::size_t index = std::size_t(std::clamp(month, 1, 12) - 1);
  if (fonts_.UsesLocaleCaptions()) {
    const QString name = QString::fromStdString(names_.monthNames[index]);
    // The Chinese names lost their numeral: the month's number goes before them.
    return fonts_.IsJapanese() ? name : QString::number(index + 1) + name;
  }
  return QString::fromStdString(names_.shortMonthNames[index]);
}

// ---------------------------------------------------------------- the view operations

void CCalendarYearCtrl::GoToSelectedDate() {
  const CalendarRanges& selection = host_->Selection();
  if (selection.size() != 1) return;
  const CalendarRange& only = selection.front();
  if (only.start.year != only.end.year || only.start.month != only.end.month) return;
  host_->SetMonthFocusDate(DateTimeFields(only.start.year, only.start.month, 1));
  host_->ShowMonthView();
}

DateTimeFields CCalendarYearCtrl::DragStart(int part, const DateTimeFields& pressed) const {
  // HitBlock dates a title press January 1; starting from December 1 puts the whole year between
  // the two ends.
  return part == kPartTitle ? DateTimeFields(pressed.year, 12, 1) : pressed;
}

// ---------------------------------------------------------------- painting

QRect CCalendarYearCtrl::ShownBlockRect(int column, int row) const {
  return YearShown(YearOf(column, row)) ? GeometryOf(column, row).block : QRect();
}

void CCalendarYearCtrl::PaintBlockAt(QPainter& painter, int column, int row, bool focused) {
  PaintBlock(painter, GeometryOf(column, row), YearOf(column, row), focused);
}

void CCalendarYearCtrl::PaintBlock(QPainter& painter, const Geometry& g, int year, bool focused) {
  const auto color = [&](int entry) { return ui::ToQColor(colors_[std::size_t(entry)]); };
  painter.fillRect(g.block, color(4));
  const QRect title = g.Title();
  painter.fillRect(title, color(0));
  PaintHotTitle(painter, title, DateTimeFields(year, 1, 1, 12, 0, 0));
  int total = 0;
  for (int month = 1; month <= 12; ++month) total += LookupCount(DateTimeFields(year, month, 1));
  PaintTitleText(painter, title, QString::number(year), total);

  // The line under the title (its last pixel row) and the frame just outside the grid.
  painter.setPen(color(3));
  painter.drawLine(g.x0, g.y0 + 2 * g.h - 1, g.right - 1, g.y0 + 2 * g.h - 1);
  const QRect grid = g.Grid();
  // The outline drawn is one pixel larger than the rectangle's size, so it falls on the column
  // before x0 and on column right, outside the cells.
  painter.drawRect(grid.adjusted(-1, -1, 0, 0));

  const int fill = focused ? 8 : 9, selectedText = focused ? 10 : 11;
  for (int month = 1; month <= 12; ++month) {
    const QRect cell = g.Cell((month - 1) / 4, (month - 1) % 4);
    const DateTimeFields date(year, month, 1);
    const bool dated = LookupCount(date) > 0;
    const bool selected = IsCellSelected(date);
    painter.fillRect(cell, color(selected ? fill : 5));
    painter.setFont(dated ? fonts_.GetLocaleBoldFont() : fonts_.GetLocaleFont());
    // Selection replaces the dated text colour, so in a selected month only the bold font still
    // shows that it has items.
    painter.setPen(color(selected ? selectedText : (dated ? 13 : 12)));
    texts_.Draw(painter, cell, Qt::AlignCenter, MonthLabel(month));
  }
}
