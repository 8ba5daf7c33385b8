// The calendar's title picker on its own: the rows it lists around a date in each unit, the
// blank rows outside the dated span, what a release chooses, and the auto-scroll's steps and
// pace (its timer driven by hand).
#include "panes/calendar/calendar_menu.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "panes/calendar/calendar_fonts.h"

namespace {

using foundation::DateTimeFields;

void SendPointer(CCalendarMenu& menu, QEvent::Type type, QPoint local, Qt::MouseButton button,
                 Qt::MouseButtons held) {
  QMouseEvent event(type, local, menu.mapToGlobal(local), button, held, Qt::NoModifier);
  QApplication::sendEvent(&menu, &event);
}

// Opens the picker around `at` (the middle of the primary screen by default) and runs
// `script` on it while its modal loop runs; answers what the picker wrote.
DateTimeFields Pick(int kind, const DateTimeFields& current, const DateTimeFields& minimum,
                    const DateTimeFields& maximum, std::function<void(CCalendarMenu&)> script,
                    QPoint at = QGuiApplication::primaryScreen()->geometry().center()) {
  CCalendarFonts fonts;
  fonts.Refresh(QLocale(QStringLiteral("en_US")));
  CCalendarMenu menu(fonts);
  QTimer::singleShot(0, [&] {
    EXPECT_EQ(CCalendarMenu::Active(), &menu);
    script(menu);
  });
  DateTimeFields out;
  EXPECT_EQ(menu.Popup(&out, at.x(), at.y(), current, kind, Qt::RightButton, minimum, maximum),
            &out);
  EXPECT_EQ(CCalendarMenu::Active(), nullptr);
  return out;
}

void ReleaseOnRow(CCalendarMenu& menu, int row) {
  const QPoint at = menu.RowRect(row).center();
  SendPointer(menu, QEvent::MouseMove, at, Qt::NoButton, Qt::RightButton);
  SendPointer(menu, QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoButton);
}

QStringList Rows(const CCalendarMenu& menu) {
  QStringList rows;
  for (int row = 0; row < CCalendarMenu::kRows; ++row) rows << menu.RowText(row);
  return rows;
}

TEST(CalendarMenuTest, RowsAroundTheDateAndWhatAReleaseChooses) {
  struct Case {
    const char* name;
    int kind;
    DateTimeFields current, minimum, maximum;
    int releaseRow;  // -1: outside the column
    const char* firstRow;
    const char* centreRow;
    const char* lastRow;
    DateTimeFields chosen;
  };
  const Case cases[] = {
      {"years", CCalendarMenu::kYears, DateTimeFields(2003, 1, 1), DateTimeFields(1998, 7, 4, 10),
       DateTimeFields(2004, 3, 1), 2, "1999", "2003", "", DateTimeFields(2001, 1, 1)},
      {"a year before the span centres on its first", CCalendarMenu::kYears,
       DateTimeFields(1995, 1, 1), DateTimeFields(1998, 7, 4), DateTimeFields(2004, 3, 1), 0, "",
       "1998", "2002", DateTimeFields(1995, 1, 1)},
      {"months", CCalendarMenu::kMonths, DateTimeFields(2004, 6, 1), DateTimeFields(2000, 1, 5),
       DateTimeFields(2005, 1, 1), 8, "February 2004", "June 2004", "October 2004",
       DateTimeFields(2004, 10, 1)},
      {"days", CCalendarMenu::kDays, DateTimeFields(2004, 3, 2), DateTimeFields(2000, 1, 5),
       DateTimeFields(2005, 1, 1), 1, "Friday, February 27, 2004", "Tuesday, March 2, 2004",
       "Saturday, March 6, 2004", DateTimeFields(2004, 2, 28)},
      {"outside chooses nothing", CCalendarMenu::kDays, DateTimeFields(2004, 3, 2),
       DateTimeFields(2000, 1, 5), DateTimeFields(2005, 1, 1), -1, "Friday, February 27, 2004",
       "Tuesday, March 2, 2004", "Saturday, March 6, 2004", DateTimeFields(2004, 3, 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QStringList rows;
    const DateTimeFields out =
        Pick(c.kind, c.current, c.minimum, c.maximum, [&](CCalendarMenu& menu) {
          rows = Rows(menu);
          if (c.releaseRow >= 0) {
            ReleaseOnRow(menu, c.releaseRow);
          } else {
            const QPoint outside(menu.width() + 20, menu.height() / 2);
            SendPointer(menu, QEvent::MouseButtonRelease, outside, Qt::RightButton, Qt::NoButton);
          }
        });
    ASSERT_EQ(rows.size(), CCalendarMenu::kRows);
    EXPECT_EQ(rows.front(), c.firstRow);
    EXPECT_EQ(rows[CCalendarMenu::kRows / 2], c.centreRow);
    EXPECT_EQ(rows.back(), c.lastRow);
    EXPECT_EQ(out.FormatDigits(), c.chosen.FormatDigits());
  }
}

// Pressed at a screen's corner, the column moves inwards: whole on that screen.
TEST(CalendarMenuTest, StaysOnThePressPointsScreen) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  for (const QPoint corner : {area.topLeft(), area.bottomRight()}) {
    QRect placed;
    Pick(
        CCalendarMenu::kDays, DateTimeFields(2004, 3, 2), DateTimeFields(2000, 1, 5),
        DateTimeFields(2005, 1, 1),
        [&](CCalendarMenu& menu) {
          placed = menu.geometry();
          SendPointer(menu, QEvent::MouseButtonRelease, QPoint(-5, -5), Qt::RightButton,
                      Qt::NoButton);
        },
        corner);
    EXPECT_TRUE(area.contains(placed)) << corner.x() << "," << corner.y();
  }
}

// A release of the other button chooses nothing and leaves the picker open.
TEST(CalendarMenuTest, OnlyTheChoosingButtonChooses) {
  bool stillOpen = false;
  const DateTimeFields out =
      Pick(CCalendarMenu::kYears, DateTimeFields(2000, 1, 1), DateTimeFields(1990, 1, 1),
           DateTimeFields(2010, 1, 1), [&](CCalendarMenu& menu) {
             const QPoint row = menu.RowRect(5).center();
             SendPointer(menu, QEvent::MouseButtonRelease, row, Qt::LeftButton, Qt::RightButton);
             stillOpen = menu.isVisible();
             SendPointer(menu, QEvent::MouseButtonRelease, row, Qt::RightButton, Qt::NoButton);
           });
  EXPECT_TRUE(stillOpen);
  EXPECT_EQ(out.year, 2001);
}

// Below the column the rows step forward, sooner the farther the pointer is (200 ms less one
// per pixel, 10 ms at the fastest), until the row after the last is no longer before the end.
TEST(CalendarMenuTest, AutoScrollPaceAndEnd) {
  std::vector<int> intervals, tops;
  Pick(CCalendarMenu::kYears, DateTimeFields(2000, 1, 1), DateTimeFields(1990, 1, 1),
       DateTimeFields(2010, 6, 1), [&](CCalendarMenu& menu) {
         const auto tick = [&] {
           menu.SendMessage(platform::WM_TIMER, CCalendarMenu::kAutoScrollTimer);
           intervals.push_back(menu.GetAutoScrollInterval());
           tops.push_back(menu.GetTopDate().year);
         };
         SendPointer(menu, QEvent::MouseMove, QPoint(10, menu.height() + 150), Qt::NoButton,
                     Qt::RightButton);
         intervals.push_back(menu.GetAutoScrollInterval());
         tick();
         SendPointer(menu, QEvent::MouseMove, QPoint(10, menu.height() + 250), Qt::NoButton,
                     Qt::RightButton);
         for (int i = 0; i < 8; ++i) tick();
         // Back inside, the timer stops.
         SendPointer(menu, QEvent::MouseMove, menu.RowRect(0).center(), Qt::NoButton,
                     Qt::RightButton);
         intervals.push_back(menu.GetAutoScrollInterval());
         SendPointer(menu, QEvent::MouseButtonRelease, QPoint(-30, -30), Qt::RightButton,
                     Qt::NoButton);
       });
  ASSERT_EQ(intervals.size(), 11u);
  EXPECT_EQ(intervals[0], CCalendarMenu::kAutoScrollMs) << "starts at 200 ms";
  EXPECT_EQ(intervals[1], 50);
  EXPECT_EQ(intervals[2], CCalendarMenu::kFastestScrollMs);
  EXPECT_EQ(intervals.back(), 0);
  // From 1996 the top row steps to 2002, whose row after the last (2011) lies past the end.
  EXPECT_EQ(tops.front(), 1997);
  EXPECT_EQ(tops.back(), 2002);
  EXPECT_EQ(std::count(tops.begin(), tops.end(), 2002), 4);
}

}  // namespace
