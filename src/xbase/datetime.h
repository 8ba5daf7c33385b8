#pragma once
// Date-times as the tables store them: a 32-bit Julian day number (1,721,426 is 1 January
// of year 1, proleptic Gregorian) and 32-bit milliseconds since midnight.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/wintypes.h"

namespace xbase {

struct DateTime {
  std::int32_t julianDay = 0;  // 0 is the empty date-time
  std::int32_t milliseconds = 0;
  bool IsEmpty() const { return julianDay == 0; }
  friend bool operator==(const DateTime&, const DateTime&) = default;
  friend auto operator<=>(const DateTime&, const DateTime&) = default;
};

inline constexpr std::int32_t kJulianDayOfYear1 = 1721426;
inline constexpr std::int32_t kJulianDayOfYear10000 = 5373485;  // one past 31 December 9999
inline constexpr std::int32_t kMillisecondsPerDay = 86400000;

// Whether a stored date-time names a day of the years 1 to 9999 and a time of that day.
// Anything else (the words of a damaged or hostile file) is shown blank and never computed
// with.
bool InRange(const DateTime& dt);

std::int32_t JulianDay(int year, int month, int day);
void CivilDate(std::int32_t julianDay, int& year, int& month, int& day);

DateTime FromSystemTime(const SYSTEMTIME& st);
// All zero for the empty date-time and one out of range.
SYSTEMTIME ToSystemTime(const DateTime& dt);

// The current time (UTC) with milliseconds.
DateTime Now();

// Parses "YYYYMMDDhh:mm:ss.fff", the form the table layer writes; also accepts the date
// alone ("YYYYMMDD") and blank text (empty date-time). Nothing on malformed text.
std::optional<DateTime> ParseDateTimeText(std::string_view text);

// "YYYYMMDDhh:mm:ss.fff" ("" for the empty date-time and one out of range).
std::string FormatDateTimeText(const DateTime& dt);
// The same text of the parts of a time (each field zero-padded to its width; the caller
// keeps them in range: a year below 10000, the others below 1000).
std::string SystemTimeText(const SYSTEMTIME& st);

// "YYYYMMDD" of the date part ("        " for the empty date-time and one out of range), as
// DTOS gives it.
std::string DateKey(const DateTime& dt);

}  // namespace xbase
