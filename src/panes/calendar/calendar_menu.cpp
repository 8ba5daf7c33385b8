/*
 * Runs a modal column of dates that is chosen from by releasing a mouse button. Popup stores the
 * request, sets the span and first row, sizes and places the column, then blocks in exec until a
 * handler calls done. The rows are not stored: painting, texts and the final choice all step from
 * topDate_ by the row number, so scrolling just moves topDate_. On release the chosen row's date
 * is written to topDate_, and the result code tells Popup whether to use it.
 */
#include "panes/calendar/calendar_menu.h"

#include <QDate>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <algorithm>

#include "panes/calendar/calendar_dates.h"
#include "panes/calendar/calendar_fonts.h"

using foundation::DateTimeFields;
using foundation::DateTimeSpan;

namespace {

// The picker whose Popup is running. Popup saves the previous value and puts it back, so pickers
// can nest.
CCalendarMenu* g_active = nullptr;

// A text's extent on one line, as the rows draw it.
QSize TextSize(const QFontMetrics& metrics, const QString& text) {
  return {metrics.horizontalAdvance(text), metrics.height()};
}

}  // namespace

CCalendarMenu::CCalendarMenu(const CCalendarFonts& fonts, QWidget* parent)
    : QDialog(parent, Qt::Popup | Qt::FramelessWindowHint),
      ui::Window(this),
      font_(fonts.GetLocaleFont()),
      locale_(fonts.GetLocale()) {
  font_.setWeight(QFont::Normal);
  setFont(font_);
  setMouseTracking(true);
  // Qt does not clear the background with this attribute, so paintEvent must cover the whole
  // widget. It does because the height is exactly kRows rows.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

CCalendarMenu::~CCalendarMenu() {
  if (g_active == this) g_active = nullptr;
}

CCalendarMenu* CCalendarMenu::Active() {
  return g_active;
}

DateTimeFields* CCalendarMenu::Popup(DateTimeFields* out, int x, int y,
                                     const DateTimeFields& current, int kind,
                                     Qt::MouseButton button, const DateTimeFields& minimum,
                                     const DateTimeFields& maximum) {
  kind_ = std::clamp(kind, int(kYears), int(kDays));
  button_ = button;
  x_ = x;
  y_ = y;
  Prepare(current, minimum, maximum);
  // Prepare needs kind_, Measure needs kind_ for its sample texts, and Place needs the width and
  // row height Measure has found, so the order is fixed.
  Measure();
  Place();
  CCalendarMenu* const outer = g_active;
  g_active = this;
  show();
  // Only a visible widget can grab the mouse, so this follows show. The grab brings in moves and
  // the release outside the column, which scrolling and cancelling depend on.
  grabMouse();
  const int result = exec();
  // The popup can close without passing through mouseReleaseEvent, and a release outside leaves
  // the timer running, so the grab and the timer are both ended here.
  releaseMouse();
  KillTimer(kAutoScrollTimer);
  g_active = outer;
  if (out) *out = result != 0 ? topDate_ : current;
  return out;
}

// ---------------------------------------------------------------- rows

DateTimeFields CCalendarMenu::Step(const DateTimeFields& date, int units) const {
  switch (kind_) {
    case kYears: {
      DateTimeFields moved = date;
      moved.year += units;
      // The day is cut to the new month's length: 29 February 2024 moved by one year becomes 28
      // February 2025.
      moved.day = std::min(moved.day, foundation::DaysInMonth(moved.year, moved.month));
      return moved;
    }
    case kMonths:
      return calendar_dates::AddMonths(date, units);
    default:
      // The span gets a count that is not negative: -4 units subtract four days.
      return units >= 0 ? date + DateTimeSpan(units) : date - DateTimeSpan(-units);
  }
}

void CCalendarMenu::Prepare(const DateTimeFields& current, const DateTimeFields& minimum,
                            const DateTimeFields& maximum) {
  // The centre row shows the current date, or the nearer end of the span when it lies outside.
  DateTimeFields centre = current;
  const DateTimeFields* outside = nullptr;
  if (current.IsBefore(minimum)) outside = &minimum;
  if (current.IsAfter(maximum)) outside = &maximum;
  switch (kind_) {
    case kYears:
      if (outside) centre.year = outside->year;
      // The span is widened to whole years, months or days to fit the rows. With months and a
      // maximum of 10 March 2005 the limit becomes 31 March 23:59:59, so a row dated 20 March can
      // still be chosen.
      minimum_ = DateTimeFields(minimum.year, 1, 1);
      maximum_ = DateTimeFields(maximum.year, 12, 31, 23, 59, 59);
      break;
    case kMonths:
      if (outside) centre = DateTimeFields(outside->year, outside->month, 1);
      centre = calendar_dates::AddMonths(centre, 0);
      minimum_ = DateTimeFields(minimum.year, minimum.month, 1);
      maximum_ = DateTimeFields(maximum.year, maximum.month,
                                foundation::DaysInMonth(maximum.year, maximum.month), 23, 59, 59);
      break;
    default:
      if (outside) centre = DateTimeFields(outside->year, outside->month, outside->day);
      minimum_ = DateTimeFields(minimum.year, minimum.month, minimum.day);
      maximum_ = calendar_dates::EndOfDay(maximum);
      break;
  }
  // Puts the centre date in row 4 of 0 to 8: for 1998 the years run from 1994 to 2002.
  topDate_ = Step(centre, -(kRows / 2));
}

DateTimeFields CCalendarMenu::RowDate(int row) const {
  return Step(topDate_, row);
}

bool CCalendarMenu::Choosable(const DateTimeFields& date) const {
  return date.IsNotBefore(minimum_) && date.IsNotAfter(maximum_);
}

QString CCalendarMenu::RowText(int row) const {
  const DateTimeFields date = RowDate(row);
  if (!Choosable(date)) return {};
  switch (kind_) {
    case kYears:
      return QString::number(date.year);
    case kMonths:
      return FormatYearMonth(locale_, date.year, date.month);
    default:
      return locale_.toString(QDate(date.year, date.month, date.day), QLocale::LongFormat);
  }
}

QRect CCalendarMenu::RowRect(int row) const {
  return {0, row * rowHeight_, width(), rowHeight_};
}

// ---------------------------------------------------------------- size and place

void CCalendarMenu::Measure() {
  const QFontMetrics metrics(font_);
  QSize widest(0, metrics.height());
  const auto widen = [&](const QString& text) {
    const QSize size = TextSize(metrics, text);
    widest = widest.expandedTo(size);
  };
  switch (kind_) {
    case kYears:
      // Takes the widest digit four times, which leaves room for a four-digit year whatever its
      // digits.
      for (int digit = 0; digit <= 9; ++digit) widen(QString::number(digit));
      widest.setWidth(widest.width() * 4);
      break;
    case kMonths:
      for (int month = 1; month <= 12; ++month) widen(FormatYearMonth(locale_, 2000, month));
      break;
    default:
      // One date per month is measured, with a two-digit day, so the width comes from samples and
      // not from the rows to be shown.
      for (int month = 1; month <= 12; ++month)
        widen(locale_.toString(QDate(2000, month, 25), QLocale::LongFormat));
      break;
  }
  width_ = widest.width() + 32;
  // Must not be 0, because mouseReleaseEvent divides by it.
  rowHeight_ = std::max(widest.height(), 1);
}

void CCalendarMenu::Place() {
  const int height = kRows * rowHeight_;
  QRect frame(x_ - width_ / 2, y_ - height / 2, width_, height);
  // Near a screen edge the column moves inwards: it stays whole on the press point's screen.
  const QPoint press(x_, y_);
  QScreen* screen = QGuiApplication::screenAt(press);
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (screen) {
    const QRect area = screen->availableGeometry();
    // QRect::right() is the last pixel inside, hence the + 1. On an area 1920 wide from 0, a
    // column 200 wide pressed at x = 1900 would start at 1800 and is moved to 1720. The outer max
    // lets the left and top edges win when the column is larger than the screen.
    frame.moveLeft(std::max(area.left(), std::min(frame.left(), area.right() + 1 - width_)));
    frame.moveTop(std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - height)));
    setScreen(screen);
  }
  setGeometry(frame);
}

// ---------------------------------------------------------------- painting

void CCalendarMenu::paintEvent(QPaintEvent*) {
  QPixmap canvas(size());
  {
    // Drawing goes to a pixmap that reaches the widget in one step. The inner scope ends this
    // painter before the canvas is drawn.
    QPainter painter(&canvas);
    painter.setFont(font_);
    // Until the first move arrives the point (-1, -1) lies in no row, so nothing is highlighted.
    const QPoint pointer = pointerKnown_ ? mapFromGlobal(pointer_) : QPoint(-1, -1);
    for (int row = 0; row < kRows; ++row) {
      const QRect rect = RowRect(row);
      const bool hot = rect.contains(pointer);
      painter.fillRect(rect, hot ? Qt::black : Qt::white);
      painter.setPen(hot ? Qt::white : Qt::black);
      painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, RowText(row));
    }
    painter.setPen(Qt::black);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }
  QPainter(this).drawPixmap(0, 0, canvas);
}

// ---------------------------------------------------------------- the pointer

void CCalendarMenu::mousePressEvent(QMouseEvent* event) {
  // A press outside closes the picker without a choice (the popup's own rule).
  QDialog::mousePressEvent(event);
}

void CCalendarMenu::mouseMoveEvent(QMouseEvent* event) {
  pointer_ = event->globalPosition().toPoint();
  pointerKnown_ = true;
  const int y = event->position().toPoint().y();
  if (y < 0 || y >= height()) {
    // A running timer is left alone; otherwise each move would put the period OnAutoScroll has
    // shortened back to kAutoScrollMs.
    if (!HasTimer(kAutoScrollTimer)) StartAutoScroll(kAutoScrollMs);
  } else {
    KillTimer(kAutoScrollTimer);
  }
  update();
}

void CCalendarMenu::StartAutoScroll(int intervalMs) {
  interval_ = intervalMs;
  SetTimer(kAutoScrollTimer, UINT(intervalMs));
}

// Moves one row per tick and sets the next period from the distance: 50 pixels outside gives 200 -
// 50 = 150 ms, and 190 or more gives 10 ms. The timer is set again even when the end of the span
// stops the rows.
void CCalendarMenu::OnAutoScroll() {
  const QRect frame = geometry();
  const int bottom = frame.top() + frame.height();
  if (pointer_.y() < frame.top()) {
    if (topDate_.IsAfter(minimum_)) {
      topDate_ = Step(topDate_, -1);
      update();
    }
    StartAutoScroll(std::max(kFastestScrollMs, kAutoScrollMs - (frame.top() - pointer_.y())));
  } else if (pointer_.y() >= bottom) {
    // Looks at the row just below the last one; the rows stop once that date is no longer before
    // maximum_.
    if (Step(topDate_, kRows).IsBefore(maximum_)) {
      topDate_ = Step(topDate_, 1);
      update();
    }
    StartAutoScroll(std::max(kFastestScrollMs, kAutoScrollMs - (pointer_.y() - bottom)));
  }
}

void CCalendarMenu::mouseReleaseEvent(QMouseEvent* event) {
  // Releasing another button does not choose; the picker waits for the one Popup was given.
  if (event->button() != button_) {
    QDialog::mouseReleaseEvent(event);
    return;
  }
  releaseMouse();
  const QPoint point = event->position().toPoint();
  if (!rect().contains(point)) {
    done(0);
    return;
  }
  KillTimer(kAutoScrollTimer);
  const int row = std::clamp(point.y() / rowHeight_, 0, kRows - 1);
  // Popup reads the choice from topDate_, so this must come before done. A blank row ends with 0,
  // and Popup then hands back the current date.
  topDate_ = RowDate(row);
  done(Choosable(topDate_) ? 1 : 0);
}

LRESULT CCalendarMenu::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == platform::WM_TIMER && wParam == kAutoScrollTimer) {
    OnAutoScroll();
    return 0;
  }
  return ui::Window::WindowProc(msg, wParam, lParam);
}
