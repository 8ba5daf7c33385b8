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

std::int32_t JulianDay(int year, int month, int day);
void CivilDate(std::int32_t julianDay, int& year, int& month, int& day);

DateTime FromSystemTime(const SYSTEMTIME& st);
SYSTEMTIME ToSystemTime(const DateTime& dt);

// The current time (UTC) with milliseconds.
DateTime Now();

// Parses "YYYYMMDDhh:mm:ss.fff", the form the table layer writes; also accepts the date
// alone ("YYYYMMDD") and blank text (empty date-time). Nothing on malformed text.
std::optional<DateTime> ParseDateTimeText(std::string_view text);

// "YYYYMMDDhh:mm:ss.fff" ("" for the empty date-time).
std::string FormatDateTimeText(const DateTime& dt);

// "YYYYMMDD" of the date part ("        " for the empty date-time), as DTOS gives it.
std::string DateKey(const DateTime& dt);

}  // namespace xbase
