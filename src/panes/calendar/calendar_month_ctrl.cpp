/*
 * Shows blocks of one month each, and handles hit testing, painting and selection by weekday
 * column. FirstColumnOffset ties day numbers to grid cells and is used wherever one is turned into
 * the other. For painting, FaceOf collects what a month's look depends on, and PaintBlockAt hands
 * that to pictures_ with a callback to PaintBlock, which in turn builds cells from small stamps. A
 * drag is previewed through InDragSpan and, for weekday columns, committed by CommitWeekdays; the
 * two must select the same days.
 */
#include "panes/calendar/calendar_month_ctrl.h"

#include <QHideEvent>
#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <QScrollBar>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "panes/calendar/calendar_cache.h"
#include "panes/calendar/calendar_dates.h"
#include "panes/calendar/calendar_view.h"
#include "ui/draw.h"

using calendar_dates::AddMonths;
using foundation::DateTimeFields;
using foundation::DateTimeSpan;

namespace {

// Taken from the start of the next period, this gives the last second of the present one.
const DateTimeSpan kOneSecond(0, 0, 0, 1);
const DateTimeFields kNoDate;

bool SameMonth(const DateTimeFields& a, const DateTimeFields& b) {
  return a.year == b.year && a.month == b.month;
}

// (year, month, column) positions of the weekday header, in order.
struct Position {
  // Index numbers the columns of all months in one sequence, so a span across months is a plain
  // range. July 1998, column 2 is (1998 * 12 + 6) * 7 + 2 = 167876. CommitWeekdays reverses it: /
  // 84 gives 1998, (/ 7) % 12 + 1 gives 7 and % 7 gives 2.
  int year, month, column;
  int Index() const { return (year * 12 + month - 1) * 7 + column; }
};

}  // namespace

CCalendarMonthCtrl::CCalendarMonthCtrl(CCalendarView* host, IBrowser* browser,
                                       CCalendarCache* cache)
    : CCalendarBaseCtrl(host, browser, cache) {
  SetMode(1);
}

// ---------------------------------------------------------------- geometry

CCalendarMonthCtrl::Geometry CCalendarMonthCtrl::GeometryOf(int column, int row) const {
  Geometry g;
  g.block = GetBlockRect(column, row);
  g.w = std::max((g.block.width() - 2) / 7, 1);
  // Eight lines: title, weekday names and six weeks. Six are enough, since at most 6 blank cells
  // and 31 days fill 37 of 42. The minimum of 1 keeps the divisions in HitTest valid.
  g.h = std::max((g.block.height() - 2) / 8, 1);
  g.x0 = g.block.left() + 1;
  g.y0 = g.block.top() + 1;
  return g;
}

DateTimeFields CCalendarMonthCtrl::MonthOf(int column, int row) const {
  return AddMonths(topDate_, row * columns_ + column);
}

// Returns -6 to 0, and the first cell of the grid stands for day offset + 1. If the week starts on
// 1 and the month on weekday 3, the offset is -2: the cells begin at day -1, and day 1 falls in
// column 2. A month starting on weekday 0 gives 1, which becomes -6, so day 1 falls in column 6.
int CCalendarMonthCtrl::FirstColumnOffset(int year, int month) const {
  int offset = startOfWeek_ - foundation::DayOfWeekOfFirst(year, month);
  if (offset > 0) offset -= 7;
  return offset;
}

int CCalendarMonthCtrl::ColumnOf(const DateTimeFields& day) const {
  // Adding 7 keeps the remainder from going negative: weekday 0 in a week starting on 1 is column
  // 6.
  return (calendar_dates::Weekday(day) - startOfWeek_ + 7) % 7;
}

// Returns the date under the point, or kNoDate when no title, weekday or day is hit. `part` and
// `cellRect` may be null, and `cellRect` is written just when some part was hit. Over the scroll
// bar the part is kPartScrollStrip, with an empty rectangle and no date.
DateTimeFields CCalendarMonthCtrl::HitTest(int x, int y, int* part, QRect* cellRect) const {
  const QPoint point(x, y);
  int hitPart = kPartNone;
  QRect hitRect;
  DateTimeFields date;
  for (int row = 0; row < rows_ && hitPart == kPartNone; ++row)
    for (int column = 0; column < columns_; ++column) {
      const Geometry g = GeometryOf(column, row);
      if (!g.block.contains(point)) continue;
      const DateTimeFields month = MonthOf(column, row);
      const int length = foundation::DaysInMonth(month.year, month.month);
      const int offset = FirstColumnOffset(month.year, month.month);
      const int i = (x - g.x0) / g.w;
      // Integer division rounds towards zero, so a point just left of the grid also gives column
      // 0; the separate comparison with x0 rejects it. The line below needs the same check against
      // y0.
      if (x < g.x0 || i > 6) continue;
      const int line = (y - g.y0) / g.h;
      if (y < g.y0 || line > 7) continue;
      if (!YearShown(month.year)) break;
      if (line == 0) {
        hitPart = kPartTitle;
        hitRect = g.Title();
        date = DateTimeFields(month.year, month.month, 1);
      } else if (line == 1) {
        // A weekday name stands for the first such day of the month. With offset -2, column 0
        // gives -1 and so day 6, while column 2 gives day 1 directly.
        int day = offset + i + 1;
        if (day < 1) day += 7;
        hitPart = kPartWeekdays;
        hitRect = g.Weekday(i);
        date = DateTimeFields(month.year, month.month, day);
      } else {
        const int day = offset + 7 * (line - 2) + i + 1;
        if (day < 1 || day > length) break;
        hitPart = kPartCell;
        hitRect = g.Cell(line - 2, i);
        date = DateTimeFields(month.year, month.month, day);
      }
      break;
    }
  if (hitPart == kPartNone) {
    date = kNoDate;
    const QScrollBar* bar = GetScrollBar();
    if (bar && bar->geometry().contains(point)) hitPart = kPartScrollStrip;
  }
  if (part) *part = hitPart;
  if (cellRect && hitPart != kPartNone) *cellRect = hitRect;
  return date;
}

QRect CCalendarMonthCtrl::CellRect(const DateTimeFields& date) const {
  for (int row = 0; row < rows_; ++row)
    for (int column = 0; column < columns_; ++column) {
      const DateTimeFields month = MonthOf(column, row);
      if (!SameMonth(month, date) || !YearShown(month.year)) continue;
      const Geometry g = GeometryOf(column, row);
      // A date with day 0 asks for the month's title.
      if (date.day == 0) return g.Title();
      // Reverses the day formula of HitTest: day 10 with offset -2 has index 11, which is week 1,
      // column 4.
      const int index = date.day - 1 - FirstColumnOffset(date.year, date.month);
      return g.Cell(index / 7, index % 7);
    }
  return {};
}

// ---------------------------------------------------------------- the view operations

int CCalendarMonthCtrl::ScrollToPosition(int position) {
  const int line = host_->IsVertical() ? rows_ : columns_;
  // When the scroll units do not fill one line, position 0 counts back from the last date. With a
  // line of 4 the top month is three before it, which makes the last month the fourth block.
  if (position == 0 && scrollUnits_ < line)
    SetTopDate(AddMonths(lastDate_, -(line - 1)));
  else
    SetTopDate(AddMonths(firstDate_, position));
  return 0;
}

void CCalendarMonthCtrl::RequestCounts() {
  if (!IsSpanKnown() || VisibleMonths() == 0 || !cache_) return;
  const DateTimeFields start = AddMonths(topDate_, 0);
  DateTimeFields end = AddMonths(topDate_, VisibleMonths()) - kOneSecond;
  if (end.IsAfter(lastDate_)) end = lastDate_;
  // Runs before the check on the span, so old counts are cleared even when there is nothing to
  // request.
  ClearCounts();
  if (start.IsAfter(end)) return;
  cache_->RequestCounts(start, end, kCalendarMonth);
}

// Opens the day view for a selection of one range that starts and ends on the same day; any other
// selection is ignored. The focus date is set before the view is switched.
void CCalendarMonthCtrl::GoToSelectedDate() {
  const CalendarRanges& selection = host_->Selection();
  if (selection.size() != 1) return;
  const CalendarRange& only = selection.front();
  if (only.start.year != only.end.year || only.start.month != only.end.month ||
      only.start.day != only.end.day)
    return;
  host_->SetDayFocusDate(DateTimeFields(only.start.year, only.start.month, only.start.day));
  host_->ShowDayView();
}

void CCalendarMonthCtrl::ClampTopDate() {
  if (!IsSpanKnown() || VisibleMonths() == 0) return;
  // Moves back a month at a time until the last block no longer lies after lastDate_. It stops at
  // firstDate_, so a span shorter than the view starts at its first month and leaves room at the
  // end.
  while (AddMonths(topDate_, VisibleMonths() - 1).IsAfter(lastDate_) &&
         topDate_.IsAfter(firstDate_)) {
    topDate_ = AddMonths(topDate_, -1);
    positioned_ = true;
  }
  if (topDate_.IsBefore(firstDate_)) {
    topDate_ = AddMonths(firstDate_, 0);
    positioned_ = true;
  }
}

void CCalendarMonthCtrl::ShowSelection() {
  const CalendarRanges& selection = host_->Selection();
  if (selection.empty() || VisibleMonths() == 0) return;
  const DateTimeFields first = AddMonths(topDate_, 0);
  const DateTimeFields last = AddMonths(topDate_, VisibleMonths()) - kOneSecond;
  const CalendarRange period(first, last);
  // Four tests are needed because a range can cover the whole period without either of its ends
  // lying inside. A range that meets the period at all leaves the view where it is.
  for (const CalendarRange& r : selection)
    if (period.Contains(r.start) || period.Contains(r.end) || r.Contains(first) || r.Contains(last))
      return;
  const DateTimeFields& start = selection.front().start;
  // Scrolls no further than needed: an earlier selection goes to the first block, a later one to
  // the last. With 12 blocks, a start in December 2001 puts January 2001 on top.
  topDate_ = start.IsBefore(first) ? AddMonths(start, 0) : AddMonths(start, -(VisibleMonths() - 1));
  positioned_ = true;
  // topDate_ was set directly, so the repaint, the scroll position and the counts have to be
  // brought in line here.
  update();
  UpdateScrollPos();
  RequestCounts();
}

void CCalendarMonthCtrl::SelectMonth(const DateTimeFields& date) {
  SelectBlock(date);
}

// ---------------------------------------------------------------- painting

QRect CCalendarMonthCtrl::ShownBlockRect(int column, int row) const {
  return YearShown(MonthOf(column, row).year) ? GeometryOf(column, row).block : QRect();
}

void CCalendarMonthCtrl::PaintBlockAt(QPainter& painter, int column, int row, bool focused) {
  const DateTimeFields month = MonthOf(column, row);
  const Geometry g = GeometryOf(column, row);
  const Face face = FaceOf(g, month.year, month.month, focused);
  // Set here and not in PaintBlock, which draws from the Face alone and runs through a callback
  // for stored pictures.
  if (face.hot) hotDate_ = DateTimeFields(month.year, month.month, 1, 12, 0, 0);
  const qreal ratio = painter.device() ? painter.device()->devicePixelRatio() : 1.0;
  // A picture at a fractional scale would land between device pixels: drawn in place.
  if (ratio != std::floor(ratio)) {
    PaintBlock(painter, g, face);
    return;
  }
  const QPixmap& picture = pictures_.Get(month.year * 12 + month.month - 1, face, g.block.size(),
                                         ratio, [&](QPainter& own) {
                                           own.setLayoutDirection(painter.layoutDirection());
                                           // Shifts the block's corner to the picture's origin, so
                                           // PaintBlock can use the same coordinates for a picture
                                           // as for the widget.
                                           own.translate(-g.block.topLeft());
                                           PaintBlock(own, g, face);
                                         });
  painter.drawPixmap(g.block.topLeft(), picture);
}

void CCalendarMonthCtrl::ForgetHiddenBlocks() {
  const DateTimeFields last = AddMonths(topDate_, std::max(VisibleMonths() - 1, 0));
  // The month numbers must be built as in PaintBlockAt, or the pictures of months still shown
  // would not be recognised.
  pictures_.KeepOnly(topDate_.year * 12 + topDate_.month - 1, last.year * 12 + last.month - 1);
}

void CCalendarMonthCtrl::hideEvent(QHideEvent* event) {
  CCalendarBaseCtrl::hideEvent(event);
  ForgetPictures();
}

// Gathers the inputs of PaintBlock into one value that is handed to pictures_ with the month
// number. Anything new that PaintBlock depends on needs a place here too, or two different looks
// would compare as the same.
CCalendarMonthCtrl::Face CCalendarMonthCtrl::FaceOf(const Geometry& g, int year, int month,
                                                    bool focused) const {
  Face face;
  face.look = LookGeneration();
  face.year = year;
  face.month = month;
  face.size = g.block.size();
  face.hot = IsTitleHot(g.Title());
  DayCounts(year, month, face.counts);
  const int length = foundation::DaysInMonth(year, month);
  const bool dragging =
      dragPart_ == kPartTitle || dragPart_ == kPartWeekdays || dragPart_ == kPartCell;
  // A drag with Ctrl held takes days away unless dragAdds_ is set; CommitWeekdays applies the same
  // rule to the keys it is given.
  const bool dragSelects = dragAdds_ || !(dragKeys_ & Qt::ControlModifier);
  // Only the ranges that meet the month can select its days.
  const DateTimeFields first(year, month, 1);
  const DateTimeFields last = calendar_dates::EndOfDay(DateTimeFields(year, month, length));
  std::vector<const CalendarRange*> meeting;
  for (const CalendarRange& r : host_->Selection())
    if (r.start.IsNotAfter(last) && r.end.IsNotBefore(first)) meeting.push_back(&r);
  // Without a range in this month or a drag under way no day can be selected, so the loop over the
  // days is skipped.
  if (meeting.empty() && !dragging) return face;
  for (int day = 1; day <= length; ++day) {
    const DateTimeFields date(year, month, day);
    const DateTimeFields end = calendar_dates::EndOfDay(date);
    bool selected = false;
    // A day counts as selected when a single range holds both its start and its end. A range of a
    // few hours does not mark it.
    for (const CalendarRange* r : meeting)
      if (r->Contains(date) && r->Contains(end)) {
        selected = true;
        break;
      }
    // The running drag overrides the stored selection for the days it spans, in both directions.
    if (dragging && InDragSpan(date)) selected = dragSelects;
    // Bits 1 to 31 stand for the days, so bit 0 stays unused and a month fits in 32 bits.
    if (selected) face.selected |= std::uint32_t(1) << day;
  }
  // Focus changes just the colours of selected days. Leaving it false for a month without any
  // keeps its Face the same when focus comes or goes.
  face.focused = focused && face.selected != 0;
  return face;
}

void CCalendarMonthCtrl::PaintBlock(QPainter& painter, const Geometry& g, const Face& face) {
  const auto color = [&](int entry) { return ui::ToQColor(colors_[std::size_t(entry)]); };
  const int year = face.year, month = face.month;
  // The block's own background where the title and the day cells, filled below, leave it.
  const QRect title = g.Title();
  const QRect days(g.x0, g.y0 + 2 * g.h, 7 * g.w, 6 * g.h);
  // Subtracting the title and the days leaves the parts no later background fill covers, so those
  // larger areas are not painted twice.
  for (const QRect& rect : QRegion(g.block) - title - days) painter.fillRect(rect, color(4));
  // Title, raised while the pointer is over it.
  painter.fillRect(title, color(0));
  if (face.hot) PaintTitleFrame(painter, title);
  QString caption;
  if (fonts_.UsesLocaleCaptions())
    caption = FormatYearMonth(fonts_.GetLocale(), year, month);
  else
    caption = QString::fromStdString(names_.shortMonthNames[std::size_t(month - 1)]) + " " +
              QString::number(year);
  const int length = foundation::DaysInMonth(year, month);
  int total = 0;
  for (int day = 1; day <= length; ++day) total += face.counts[std::size_t(day)];
  PaintTitleText(painter, title, caption, total);

  // Weekday header, and the line under it (its last pixel row).
  const bool stamped = Stamps(painter);
  painter.setFont(fonts_.GetLocaleFont());
  painter.setPen(color(13));
  for (int column = 0; column < 7; ++column) {
    const QRect cell = g.Weekday(column);
    const int weekday = (column + startOfWeek_) % 7;
    // A function and not a string, so that with stamps the text is built just when a new stamp
    // needs it.
    const auto name = [&] {
      const QString whole = QString::fromStdString(names_.weekdayNames[std::size_t(weekday)]);
      return fonts_.UsesLocaleCaptions() ? whole : whole.left(1);
    };
    if (stamped)
      PlaceStamp(painter, cell, {kWeekdayLabels + weekday, kLocaleFont, 13, 4}, name);
    else
      texts_.Queue(painter, cell, Qt::AlignCenter, name());
  }
  // The one-pixel lines are filled as rectangles, which the painter does without a stroke.
  const QColor line = color(3);
  // Follows the labels because it lies on the header's last pixel row, which a stamp's background
  // would paint over.
  painter.fillRect(QRect(g.x0, g.y0 + 2 * g.h - 1, 7 * g.w, 1), line);
  // The frame just outside the grid.
  const QRect frame(g.x0 - 1, g.y0 - 1, 7 * g.w + 2, 8 * g.h + 2);
  painter.fillRect(QRect(frame.left(), frame.top(), frame.width(), 1), line);
  painter.fillRect(QRect(frame.left(), frame.bottom(), frame.width(), 1), line);
  painter.fillRect(QRect(frame.left(), frame.top(), 1, frame.height()), line);
  painter.fillRect(QRect(frame.right(), frame.top(), 1, frame.height()), line);

  // The days.
  const int fill = face.focused ? 8 : 9, selectedText = face.focused ? 10 : 11;
  const int offset = FirstColumnOffset(year, month);
  const QFont& normal = fonts_.GetNormalFont();
  const QFont& bold = fonts_.GetBoldFont();
  // The cells touch one another: their common background goes down in one fill, and only a
  // selected day paints its own.
  painter.fillRect(days, color(5));
  // Remembers the last font and pen so that neighbouring cells with the same look skip the change.
  // The null pointer and -1 match nothing, which forces both to be set for the first day.
  const QFont* cellFont = nullptr;
  int cellPen = -1;
  for (int row = 0; row < 6; ++row)
    for (int column = 0; column < 7; ++column) {
      const QRect cell = g.Cell(row, column);
      // The same formula as in HitTest, with row counted from the first week. Cells outside the
      // month keep the common background.
      const int day = offset + 7 * row + column + 1;
      if (day < 1 || day > length) continue;
      const int count = face.counts[std::size_t(day)];
      const bool selected = (face.selected >> day) & 1;
      const int pen = selected ? selectedText : (count > 0 ? 13 : 12);
      if (stamped) {
        PlaceStamp(painter, cell,
                   {day, count > 0 ? kBoldFont : kNormalFont, pen, selected ? fill : 5},
                   [day] { return QString::number(day); });
        continue;
      }
      if (selected) painter.fillRect(cell, color(fill));
      const QFont* font = count > 0 ? &bold : &normal;
      if (font != cellFont) painter.setFont(*font);
      cellFont = font;
      if (pen != cellPen) painter.setPen(color(pen));
      cellPen = pen;
      texts_.Queue(painter, cell, Qt::AlignCenter, QString::number(day));
    }
  // Comes after the last cell fill, so no background can cover queued text.
  texts_.Flush(painter);
}

// Tells whether stamps can be used, and also clears them when the look or the pixel ratio has
// changed. PlaceStamp relies on the ratio stored here, so this has to be called first. At a
// fractional ratio it returns false and the text is queued instead.
bool CCalendarMonthCtrl::Stamps(const QPainter& painter) {
  const qreal ratio = painter.device() ? painter.device()->devicePixelRatio() : 1.0;
  if (ratio != std::floor(ratio)) return false;
  if (stamps_.look != LookGeneration() || stamps_.ratio != ratio) {
    stamps_.pictures.clear();
    stamps_.look = LookGeneration();
    stamps_.ratio = ratio;
  }
  return true;
}

template <typename Label>
void CCalendarMonthCtrl::PlaceStamp(QPainter& painter, const QRect& cell, const StampKey& key,
                                    Label&& label) {
  // All stamps share one cell size, and a new size discards them all.
  if (stamps_.size != cell.size()) {
    stamps_.pictures.clear();
    stamps_.size = cell.size();
  }
  // Looks up and inserts in one step; `added` is true for a new key, and `label` is called in that
  // case alone.
  auto [it, added] = stamps_.pictures.try_emplace(key);
  if (added) {
    const QFont& font = key.font == kBoldFont     ? fonts_.GetBoldFont()
                        : key.font == kNormalFont ? fonts_.GetNormalFont()
                                                  : fonts_.GetLocaleFont();
    QPixmap& stamp = it->second;
    // The pixmap is sized in device pixels: a cell of 20 by 16 at ratio 2 needs 40 by 32. With the
    // ratio set on it, the drawing below can go on in the cell's own units.
    stamp = QPixmap(cell.size() * stamps_.ratio);
    stamp.setDevicePixelRatio(stamps_.ratio);
    QPainter own(&stamp);
    own.setLayoutDirection(painter.layoutDirection());
    const QRect at(QPoint(0, 0), cell.size());
    // The background is part of the key and fills the whole stamp, so placing a stamp also paints
    // its cell.
    own.fillRect(at, ui::ToQColor(colors_[std::size_t(key.background)]));
    own.setFont(font);
    own.setPen(ui::ToQColor(colors_[std::size_t(key.pen)]));
    texts_.Draw(own, at, Qt::AlignCenter, label());
  }
  painter.drawPixmap(cell.topLeft(), it->second);
}

bool CCalendarMonthCtrl::InDragSpan(const DateTimeFields& day) const {
  // The drag may run backwards from its anchor, so the two dates are put in order first.
  const bool anchorFirst = anchorDate_.IsNotAfter(dragDate_);
  const DateTimeFields& earlier = anchorFirst ? anchorDate_ : dragDate_;
  const DateTimeFields& later = anchorFirst ? dragDate_ : anchorDate_;
  if (dragPart_ == kPartTitle) {
    // Counts on `later` being the first of its month, which is what HitTest returns for a title.
    // From 1 February 2024, adding 29 - 1 days gives the 29th.
    const DateTimeFields end = calendar_dates::EndOfDay(
        later + DateTimeSpan(foundation::DaysInMonth(later.year, later.month) - 1));
    return day.IsNotBefore(earlier) && day.IsNotAfter(end);
  }
  if (dragPart_ == kPartCell)
    return day.IsNotBefore(earlier) && day.IsNotAfter(calendar_dates::EndOfDay(later));
  if (dragPart_ != kPartWeekdays) return false;
  Position a{anchorDate_.year, anchorDate_.month, ColumnOf(anchorDate_)};
  Position b{dragDate_.year, dragDate_.month, ColumnOf(dragDate_)};
  if (b.Index() < a.Index()) std::swap(a, b);
  const int column = ColumnOf(day);
  const int month = day.year * 12 + day.month - 1;
  const int startMonth = a.year * 12 + a.month - 1, endMonth = b.year * 12 + b.month - 1;
  // The first month takes the columns from a on, the last one those up to b, and months between
  // take all. From July column 5 to September column 1 that is July 5 and 6, the whole of August,
  // and September 0 and 1. When both ends share a month, both limits apply.
  if (month == startMonth)
    return column >= a.column && (endMonth != startMonth || column <= b.column);
  if (month == endMonth) return column <= b.column;
  return month > startMonth && month < endMonth;
}

// ---------------------------------------------------------------- the weekday columns

void CCalendarMonthCtrl::CommitOwnSpan(Qt::KeyboardModifiers keys) {
  // A weekday drag selects separate days and not one continuous range, so it has its own commit;
  // other parts do nothing here.
  if (dragPart_ == kPartWeekdays) CommitWeekdays(keys);
}

void CCalendarMonthCtrl::CommitWeekdays(Qt::KeyboardModifiers keys) {
  Position a{anchorDate_.year, anchorDate_.month, ColumnOf(anchorDate_)};
  Position b{dragDate_.year, dragDate_.month, ColumnOf(dragDate_)};
  if (b.Index() < a.Index()) std::swap(a, b);
  const bool adds = !(keys & Qt::ControlModifier) || dragAdds_;
  CalendarRanges& selection = host_->Selection();
  // Walks each weekday column between the two ends, passing from column 6 of one month to column 0
  // of the next. Both ends are included.
  for (int index = a.Index(); index <= b.Index(); ++index) {
    const int year = index / 84, month = (index / 7) % 12 + 1, column = index % 7;
    int day = FirstColumnOffset(year, month) + column + 1;
    if (day < 1) day += 7;
    const int length = foundation::DaysInMonth(year, month);
    // Each matching day is added or removed as a range of its own. With offset -2, column 0 starts
    // at day 6 and goes on to 13, 20 and 27.
    for (; day <= length; day += 7) {
      const DateTimeFields start(year, month, day);
      const CalendarRange range(start, calendar_dates::EndOfDay(start));
      if (adds)
        AddRange(selection, range);
      else
        RemoveRange(selection, range);
    }
  }
}
