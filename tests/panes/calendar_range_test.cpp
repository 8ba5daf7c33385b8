// The calendar's two forms of a date range: which moments a range holds, and the round trip
// through the catalog's form with month ends, leap years and the last second of a cell.
#include "panes/calendar/calendar_range.h"

#include <gtest/gtest.h>

namespace {

using foundation::DateTimeFields;

std::string Text(const DateTimeFields& d) {
  return d.FormatDigits();
}

TEST(CalendarRangeTest, ContainsTakesEitherOrderAndBothBounds) {
  const CalendarRange reversed(DateTimeFields(2004, 5, 10), DateTimeFields(2004, 5, 1));
  EXPECT_TRUE(reversed.Contains(DateTimeFields(2004, 5, 5)));
  EXPECT_TRUE(reversed.Contains(DateTimeFields(2004, 5, 10)));
  EXPECT_TRUE(reversed.Contains(DateTimeFields(2004, 5, 1)));
  EXPECT_FALSE(reversed.Contains(DateTimeFields(2004, 5, 11)));
  EXPECT_FALSE(reversed.Contains(DateTimeFields(2004, 4, 30, 23, 59, 59)));

  const DateTimeFields second(2004, 5, 5, 12, 30, 15);
  const CalendarRange one(second, second);
  EXPECT_TRUE(one.Contains(second));
  EXPECT_FALSE(one.Contains(DateTimeFields(2004, 5, 5, 12, 30, 16)));
  EXPECT_FALSE(one.Contains(DateTimeFields(2004, 5, 5, 12, 30, 14)));
}

// The last day of each month as the calendar ends a month's cell, through the catalog's form
// and back: the same twelve fields, no time zone, milliseconds 0.
TEST(CalendarRangeTest, MonthEndsAndLeapYearsSurviveTheRoundTrip) {
  struct Case {
    int year, month, lastDay;
  } cases[] = {
      {1900, 2, 28},  // a century that is no leap year
      {2000, 2, 29},  // a fourth century that is
      {2004, 2, 29}, {2003, 2, 28}, {2004, 4, 30}, {2004, 12, 31}, {1998, 7, 31},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month));
    EXPECT_EQ(foundation::DaysInMonth(c.year, c.month), c.lastDay);
    const CalendarRange month(DateTimeFields(c.year, c.month, 1),
                              DateTimeFields(c.year, c.month, c.lastDay, 23, 59, 59));
    const catalog::CCalendarDateRange exchanged = ToDateRange(month);
    ASSERT_FALSE(exchanged.GetStart().IsEmpty());
    ASSERT_FALSE(exchanged.GetEnd().IsEmpty());
    EXPECT_EQ(exchanged.GetEnd().Value() % 10000000, 0u) << "whole seconds";
    const SYSTEMTIME end = exchanged.GetEnd().ToSystemTime();
    EXPECT_EQ(end.wDay, c.lastDay);
    EXPECT_EQ(end.wHour, 23);
    EXPECT_EQ(end.wMinute, 59);
    EXPECT_EQ(end.wSecond, 59);
    EXPECT_EQ(end.wMilliseconds, 0);
    CalendarRange back;
    ASSERT_TRUE(FromDateRange(exchanged, back));
    EXPECT_EQ(Text(back.start), Text(month.start));
    EXPECT_EQ(Text(back.end), Text(month.end));
  }
  // The day after a month's last day is the first of the next month.
  EXPECT_EQ(Text(DateTimeFields(1900, 2, 28, 23, 59, 59) + foundation::DateTimeSpan(0, 0, 0, 1)),
            "19000301000000");
  EXPECT_EQ(Text(DateTimeFields(2000, 2, 28, 23, 59, 59) + foundation::DateTimeSpan(0, 0, 0, 1)),
            "20000229000000");
}

TEST(CalendarRangeTest, EmptyBoundsAreSkippedOnTheWayBack) {
  const catalog::CCalendarDateRange none;
  EXPECT_TRUE(none.GetStart().IsEmpty());
  EXPECT_TRUE(none.GetEnd().IsEmpty());
  CalendarRange untouched(DateTimeFields(2001, 1, 1), DateTimeFields(2001, 1, 1, 23, 59, 59));
  EXPECT_FALSE(FromDateRange(none, untouched));
  EXPECT_EQ(Text(untouched.start), "20010101000000");

  const CalendarRange hour(DateTimeFields(2004, 10, 6, 9, 0, 0),
                           DateTimeFields(2004, 10, 6, 9, 59, 59));
  std::vector<catalog::CCalendarDateRange> ranges = ToDateRanges({hour});
  ranges.push_back(catalog::CCalendarDateRange(ranges[0].GetStart(), catalog::DBDateTime()));
  const std::vector<CalendarRange> back = FromDateRanges(ranges);
  ASSERT_EQ(back.size(), 1u) << "the range with an empty end is skipped";
  EXPECT_TRUE(back[0] == hour);
}

}  // namespace
