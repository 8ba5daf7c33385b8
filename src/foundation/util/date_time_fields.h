#pragma once
// A plain calendar date and time: six fields with field-wise comparison, addition and
// subtraction of spans of days, hours, minutes and seconds, conversion to and from
// SYSTEMTIME and FILETIME, and a 14-digit text form "YYYYMMDDhhmmss". No time zone: whether
// a value is UTC or local is the caller's business.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/wintypes.h"

namespace foundation {

struct DateTimeSpan {
  DateTimeSpan(std::int32_t days = 0, std::int32_t hours = 0, std::int32_t minutes = 0,
               std::int32_t seconds = 0)
      : days(days), hours(hours), minutes(minutes), seconds(seconds) {}
  std::int32_t days, hours, minutes, seconds;
};

class DateTimeFields {
 public:
  DateTimeFields() = default;
  DateTimeFields(std::int32_t year, std::int32_t month, std::int32_t day, std::int32_t hour = 0,
                 std::int32_t minute = 0, std::int32_t second = 0) {
    Set(year, month, day, hour, minute, second);
  }

  void Set(std::int32_t year, std::int32_t month, std::int32_t day, std::int32_t hour,
           std::int32_t minute, std::int32_t second);
  DateTimeFields SetAndCopy(std::int32_t year, std::int32_t month, std::int32_t day,
                            std::int32_t hour, std::int32_t minute, std::int32_t second) {
    Set(year, month, day, hour, minute, second);
    return *this;
  }
  void SetToUtcNow();

  // Year from the first four characters, then two each; the digits are not checked and the
  // text must hold at least 14 characters. False for an empty text.
  bool ParseDigits(std::string_view text);
  std::string FormatDigits() const;

  // The day of the week is filled in; the fields must form a valid date.
  bool ToSystemTime(SYSTEMTIME& out) const;
  void FromSystemTime(const SYSTEMTIME& in);
  bool ToFileTime(FILETIME& out) const;
  bool FromFileTime(const FILETIME& in);

  bool IsBefore(const DateTimeFields& other) const { return Compare(other) < 0; }
  bool IsNotBefore(const DateTimeFields& other) const { return !IsBefore(other); }
  bool IsAfter(const DateTimeFields& other) const { return Compare(other) > 0; }
  bool IsNotAfter(const DateTimeFields& other) const { return !IsAfter(other); }
  bool IsEqual(const DateTimeFields& other) const { return Compare(other) == 0; }
  bool IsNotEqual(const DateTimeFields& other) const { return !IsEqual(other); }

  // Spans are meant to be non-negative: addition carries upward, subtraction borrows downward.
  DateTimeFields operator+=(const DateTimeSpan& span);
  DateTimeFields operator-=(const DateTimeSpan& span);
  DateTimeFields operator+(const DateTimeSpan& span) const {
    DateTimeFields copy = *this;
    return copy += span;
  }
  DateTimeFields operator-(const DateTimeSpan& span) const {
    DateTimeFields copy = *this;
    return copy -= span;
  }

  std::int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;

 private:
  int Compare(const DateTimeFields& other) const;
  void NormaliseUp();
  void NormaliseDown();
};

// -1 for a month outside 1..12.
int DaysInMonth(int year, int month);
// 0 = Sunday .. 6 = Saturday, of the first day of the month.
int DayOfWeekOfFirst(int year, int month);

}  // namespace foundation
