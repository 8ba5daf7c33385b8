/*
 * Checks the date-time conversions in both directions, between calendar dates and day numbers,
 * text and parsed values, and SYSTEMTIME and the internal form, using fixed tables and one round
 * trip.
 */
#include "xbase/datetime.h"

#include <gtest/gtest.h>

using namespace xbase;

namespace {

TEST(XbaseDateTime, JulianDaysAtKnownDates) {
  struct Case {
    int y, m, d;
    std::int32_t jd;
  };
  // Day numbers follow the Gregorian calendar carried back to year 1, so 1 January of year 1 is
  // 1721426.
  const Case cases[] = {
      {1, 1, 1, 1721426},      {1970, 1, 1, 2440588},   {2000, 2, 29, 2451604},
      {1582, 10, 15, 2299161}, {9999, 12, 31, 5373484},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JulianDay(c.y, c.m, c.d), c.jd) << c.y;
    int y, m, d;
    CivilDate(c.jd, y, m, d);
    // Packing the date into one number compares all three parts at once: 29 February 2000 becomes
    // 20000229.
    EXPECT_EQ(y * 10000 + m * 100 + d, c.y * 10000 + c.m * 100 + c.d);
  }
}

TEST(XbaseDateTime, TextFormParsesAndFormats) {
  struct Case {
    const char* text;
    bool ok;
    const char* formatted;  // null: same as text
  };
  // Blank or all-zero text parses successfully to an empty value that formats as "", while an
  // impossible date, hour 24 or trailing characters yield no value.
  const Case cases[] = {
      {"2024022913:45:07.123", true, nullptr},
      {"2024010100:00:00.000", true, nullptr},
      {"20240101", true, "2024010100:00:00.000"},
      {"2024010123:59", true, "2024010123:59:00.000"},
      {"", true, ""},
      {"        ", true, ""},
      {"00000000", true, ""},
      {"2024133100:00:00.000", false, nullptr},
      {"2024010124:00:00.000", false, nullptr},
      {"2024-01-01", false, nullptr},
      {"2024010112:30:45.12x", false, nullptr},
      {"2024010112:30:45.123extra", false, nullptr},
  };
  for (const Case& c : cases) {
    const auto dt = ParseDateTimeText(c.text);
    ASSERT_EQ(dt.has_value(), c.ok) << c.text;
    if (dt) {
      EXPECT_EQ(FormatDateTimeText(*dt), c.formatted ? c.formatted : c.text);
    }
  }
}

TEST(XbaseDateTime, SystemTimeRoundTrip) {
  SYSTEMTIME st;
  st.wYear = 2023;
  st.wMonth = 7;
  st.wDay = 14;
  st.wHour = 23;
  st.wMinute = 59;
  st.wSecond = 58;
  st.wMilliseconds = 999;
  const SYSTEMTIME back = ToSystemTime(FromSystemTime(st));
  EXPECT_EQ(back.wYear, 2023);
  EXPECT_EQ(back.wDay, 14);
  EXPECT_EQ(back.wMilliseconds, 999);
  // The input sets no weekday, so 5 has to follow from the date, with Sunday as 0.
  EXPECT_EQ(back.wDayOfWeek, 5);  // a Friday
  EXPECT_EQ(DateKey(FromSystemTime(st)), "20230714");
}

}  // namespace
