/*
 * Builds the label by trying forms from the widest to the narrowest: years, months, days, then
 * hours. Each test relies on the earlier ones having failed, so their order matters. Minutes are
 * not looked at: a range counts as whole days when it starts in hour 0 and ends in hour 23.
 */
#include "browser/selective/scope_range_label.h"

#include <cstdio>

#include "resources/strings.h"

namespace {

constexpr UINT kStringAm = 1120;
constexpr UINT kStringPm = 1121;

bool IsLeapYear(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // A month outside 1 to 12 gets 31 rather than an index beyond the table.
  if (month < 1 || month > 12) return 31;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Two digits for a month, day or hour below ten.
std::string Two(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%s%d", value < 10 ? "0" : "", value);
  return text;
}

std::string Day(const SYSTEMTIME& t) {
  return std::to_string(t.wYear) + "/" + Two(t.wMonth) + "/" + Two(t.wDay);
}

std::string Hour12(const SYSTEMTIME& t) {
  // Hours 0 and 12 both show as 12, and 13 shows as 1.
  const int hour = t.wHour % 12 == 0 ? 12 : t.wHour % 12;
  return std::to_string(hour) + ":00 " +
         resources::LoadString(t.wHour < 12 ? kStringAm : kStringPm);
}

std::string Hour12End(const SYSTEMTIME& t) {
  const int hour = t.wHour % 12 == 0 ? 12 : t.wHour % 12;
  return std::to_string(hour) + ":59 " +
         resources::LoadString(t.wHour < 12 ? kStringAm : kStringPm);
}

}  // namespace

std::string FormatScopeRangeLabel(const catalog::CCalendarDateRange& range, bool use24HourClock) {
  const SYSTEMTIME s = range.GetStart().ToSystemTime();
  const SYSTEMTIME e = range.GetEnd().ToSystemTime();
  const bool fromDayStart = s.wHour == 0;
  const bool toDayEnd = e.wHour == 23;
  if (fromDayStart && toDayEnd && s.wMonth == 1 && s.wDay == 1 && e.wMonth == 12 && e.wDay == 31) {
    if (s.wYear == e.wYear) return std::to_string(s.wYear);
    return std::to_string(s.wYear) + " - " + std::to_string(e.wYear);
  }
  // The start may be in another month than the end: 2023/02/01 hour 0 to 2024/02/29 hour 23 gives
  // "2023/02 - 2024/02". An end on 2024/02/28 falls through to the day form.
  if (fromDayStart && toDayEnd && s.wDay == 1 && e.wDay == DaysInMonth(e.wYear, e.wMonth)) {
    const std::string first = std::to_string(s.wYear) + "/" + Two(s.wMonth);
    if (s.wYear == e.wYear && s.wMonth == e.wMonth) return first;
    return first + " - " + std::to_string(e.wYear) + "/" + Two(e.wMonth);
  }
  if (fromDayStart && toDayEnd) {
    if (s.wYear == e.wYear && s.wMonth == e.wMonth && s.wDay == e.wDay) return Day(s);
    return Day(s) + " - " + Day(e);
  }
  // A range within one hour shows just its start, such as "2024/03/05 14:00"; a longer one ends in
  // ":59", since the last hour is included.
  const bool sameHour =
      s.wYear == e.wYear && s.wMonth == e.wMonth && s.wDay == e.wDay && s.wHour == e.wHour;
  if (use24HourClock) {
    if (sameHour) return Day(s) + " " + Two(s.wHour) + ":00";
    return Day(s) + " " + Two(s.wHour) + ":00 - " + Day(e) + " " + Two(e.wHour) + ":59";
  }
  if (sameHour) return Day(s) + " " + Hour12(s);
  return Day(s) + " " + Hour12(s) + " - " + Day(e) + " " + Hour12End(e);
}
