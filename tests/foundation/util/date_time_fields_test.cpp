/*
 * Checks calendar arithmetic, comparison and conversion of date and time fields. Sums and
 * differences are compared as fourteen digits, year first, so a wrong carry in one field shows in
 * the text. The cases sit where a carry or borrow runs through several fields: month and year
 * ends, leap days and century years.
 */
#include "foundation/util/date_time_fields.h"

#include <gtest/gtest.h>

#include "platform/datetime.h"

namespace foundation {
namespace {

std::string Text(const DateTimeFields& d) {
  return d.FormatDigits();
}

TEST(DateTimeFields, SpansCarryAndBorrowAcrossCalendar) {
  struct Case {
    DateTimeFields start;
    DateTimeSpan span;
    bool add;
    const char* expected;
  };
  // A span reads as days, hours, minutes, seconds, with parts left out being zero. 400 days from 1
  // January 2004 use up the 366 of that leap year and go 34 past 1 January 2005, to 4 February. In
  // the last row 90 minutes and 90 seconds make 1:31:30, which taken from 00:00:30 gives 22:29:00
  // the day before.
  const Case cases[] = {
      {{2004, 2, 28, 23, 59, 59}, {0, 0, 0, 1}, true, "20040229000000"},
      {{2100, 2, 28}, {1}, true, "21000301000000"},
      {{2000, 2, 28}, {1}, true, "20000229000000"},
      {{2004, 1, 31}, {31}, true, "20040302000000"},
      {{2004, 12, 31, 23}, {0, 2}, true, "20050101010000"},
      {{2004, 1, 1}, {400}, true, "20050204000000"},
      {{2005, 1, 1}, {0, 0, 0, 1}, false, "20041231235959"},
      {{2004, 3, 1}, {1}, false, "20040229000000"},
      {{2005, 3, 1}, {365}, false, "20040301000000"},
      {{2004, 1, 1, 0, 0, 30}, {0, 0, 90, 90}, false, "20031231222900"},
  };
  for (const auto& c : cases) {
    const DateTimeFields result = c.add ? c.start + c.span : c.start - c.span;
    EXPECT_EQ(Text(result), c.expected) << Text(c.start);
  }
  DateTimeFields d(2004, 1, 31);
  const DateTimeFields copy = d += DateTimeSpan(1);
  EXPECT_EQ(Text(d), "20040201000000");
  EXPECT_TRUE(copy.IsEqual(d));
}

TEST(DateTimeFields, DigitsRoundTripAndComparisons) {
  DateTimeFields d;
  EXPECT_FALSE(d.ParseDigits(""));
  ASSERT_TRUE(d.ParseDigits("20041006153045"));
  EXPECT_EQ(d.year, 2004);
  EXPECT_EQ(d.month, 10);
  EXPECT_EQ(d.day, 6);
  EXPECT_EQ(d.hour, 15);
  EXPECT_EQ(d.minute, 30);
  EXPECT_EQ(d.second, 45);
  EXPECT_EQ(d.FormatDigits(), "20041006153045");

  const DateTimeFields a(2004, 10, 6, 10, 0, 0), b(2004, 10, 6, 10, 0, 1);
  EXPECT_TRUE(a.IsBefore(b));
  EXPECT_FALSE(b.IsBefore(a));
  EXPECT_FALSE(a.IsAfter(a));
  EXPECT_TRUE(a.IsNotAfter(a));
  EXPECT_TRUE(a.IsNotEqual(b));
  EXPECT_TRUE(DateTimeFields(2003, 12, 31, 23, 59, 59).IsBefore(DateTimeFields(2004, 1, 1)));
}

TEST(DateTimeFields, CalendarAndSystemConversions) {
  EXPECT_EQ(DaysInMonth(2004, 13), -1);
  EXPECT_EQ(DaysInMonth(2004, 0), -1);
  EXPECT_EQ(DaysInMonth(1900, 2), 28);
  EXPECT_EQ(DaysInMonth(2000, 2), 29);
  EXPECT_EQ(DaysInMonth(2004, 4), 30);
  EXPECT_EQ(DayOfWeekOfFirst(2004, 10), 5);  // a Friday
  EXPECT_EQ(DayOfWeekOfFirst(2023, 1), 0);   // a Sunday

  SYSTEMTIME st{};
  ASSERT_TRUE(DateTimeFields(2004, 10, 6, 15, 30, 45).ToSystemTime(st));
  // Counted from Sunday as 0: the month's first is a Friday, 5, and five days later (5 + 5) mod 7
  // is 3, a Wednesday.
  EXPECT_EQ(st.wDayOfWeek, 3);
  EXPECT_EQ(st.wMilliseconds, 0);
  FILETIME ft{};
  ASSERT_TRUE(DateTimeFields(1970, 1, 1, 0, 0, 1).ToFileTime(ft));
  // FILETIME counts steps of 100 nanoseconds, so one second adds 10,000,000 to the value for the
  // start of 1970.
  EXPECT_EQ(ft.Value(), 116444736000000000ull + 10000000ull);
  DateTimeFields back;
  ASSERT_TRUE(back.FromFileTime(ft));
  EXPECT_EQ(back.FormatDigits(), "19700101000001");
  EXPECT_FALSE(DateTimeFields(2004, 2, 30).ToSystemTime(st));

  DateTimeFields now;
  now.SetToUtcNow();
  EXPECT_GE(now.year, 2024);
}

}  // namespace
}  // namespace foundation
