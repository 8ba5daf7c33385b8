/*
 * Does calendar arithmetic on six plain integers. Set stores whatever it is given, so fields may
 * be out of range; += and -= change them directly, then carry through NormaliseUp or borrow
 * through NormaliseDown, both of which take month lengths from DaysInMonth. Conversions to system
 * and file times go through the platform layer, whose refusal comes back as false.
 */
#include "foundation/util/date_time_fields.h"

#include <array>
#include <tuple>

#include "platform/datetime.h"

namespace foundation {

void DateTimeFields::Set(std::int32_t y, std::int32_t mo, std::int32_t d, std::int32_t h,
                         std::int32_t mi, std::int32_t s) {
  year = y, month = mo, day = d, hour = h, minute = mi, second = s;
}

void DateTimeFields::SetToUtcNow() {
  SYSTEMTIME now;
  platform::GetSystemTime(&now);
  FromSystemTime(now);
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The -1 also ends the day loop in NormaliseUp, which then leaves the day as it is.
  if (month < 1 || month > 12) return -1;
  if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
  return kDays[month - 1];
}

bool DateTimeFields::ParseDigits(std::string_view text) {
  if (text.empty()) return false;
  // A position past the end counts as 0, so "20240305" gives 5 March 2024, 00:00:00.
  auto digit = [&](std::size_t i) { return i < text.size() ? std::int32_t(text[i]) - 48 : 0; };
  auto pair = [&](std::size_t i) { return digit(i) * 10 + digit(i + 1); };
  Set(digit(0) * 1000 + digit(1) * 100 + digit(2) * 10 + digit(3), pair(4), pair(6), pair(8),
      pair(10), pair(12));
  return true;
}

std::string DateTimeFields::FormatDigits() const {
  std::string out;
  auto put = [&](std::int32_t value, int digits) {
    // Starting at the highest place gives leading zeros: 3 in two digits is 3 / 10 % 10 = 0, then
    // 3, so "03". Places above the width are dropped.
    std::int32_t scale = 1;
    for (int i = 1; i < digits; ++i) scale *= 10;
    for (; scale; scale /= 10) out += char(value / scale % 10 + 48);
  };
  put(year, 4), put(month, 2), put(day, 2), put(hour, 2), put(minute, 2), put(second, 2);
  return out;
}

bool DateTimeFields::ToSystemTime(SYSTEMTIME& out) const {
  SYSTEMTIME st{};
  st.wYear = WORD(year), st.wMonth = WORD(month), st.wDay = WORD(day);
  st.wHour = WORD(hour), st.wMinute = WORD(minute), st.wSecond = WORD(second);
  FILETIME ft;
  // Going to FILETIME and back works out the day of the week; `out` is passed on only after the
  // first conversion succeeds.
  return platform::SystemTimeToFileTime(&st, &ft) && platform::FileTimeToSystemTime(&ft, &out);
}

void DateTimeFields::FromSystemTime(const SYSTEMTIME& in) {
  Set(in.wYear, in.wMonth, in.wDay, in.wHour, in.wMinute, in.wSecond);
}

bool DateTimeFields::ToFileTime(FILETIME& out) const {
  SYSTEMTIME st{};
  st.wYear = WORD(year), st.wMonth = WORD(month), st.wDay = WORD(day);
  st.wHour = WORD(hour), st.wMinute = WORD(minute), st.wSecond = WORD(second);
  return platform::SystemTimeToFileTime(&st, &out);
}

bool DateTimeFields::FromFileTime(const FILETIME& in) {
  SYSTEMTIME st;
  if (!platform::FileTimeToSystemTime(&in, &st)) return false;
  FromSystemTime(st);
  return true;
}

int DateTimeFields::Compare(const DateTimeFields& o) const {
  const auto a = std::tie(year, month, day, hour, minute, second);
  const auto b = std::tie(o.year, o.month, o.day, o.hour, o.minute, o.second);
  return a < b ? -1 : (b < a ? 1 : 0);
}

DateTimeFields DateTimeFields::operator+=(const DateTimeSpan& span) {
  day += span.days, hour += span.hours, minute += span.minutes, second += span.seconds;
  NormaliseUp();
  return *this;
}

DateTimeFields DateTimeFields::operator-=(const DateTimeSpan& span) {
  day -= span.days, hour -= span.hours, minute -= span.minutes, second -= span.seconds;
  NormaliseDown();
  return *this;
}

void DateTimeFields::NormaliseUp() {
  // Smallest unit first, since each carry can overflow the next. For 2023-12-31 23:59:50 plus 15
  // s, second 65 becomes 5, minute 60 and hour 24 become 0, day 32 becomes 1 and month 13 becomes
  // January 2024.
  minute += second / 60, second %= 60;
  hour += minute / 60, minute %= 60;
  day += hour / 24, hour %= 24;
  for (int n = DaysInMonth(year, month); n > 0 && day > n; n = DaysInMonth(year, month)) {
    day -= n;
    if (++month > 12) {
      year += (month - 1) / 12;
      month = (month - 1) % 12 + 1;
    }
  }
}

void DateTimeFields::NormaliseDown() {
  while (second < 0) second += 60, --minute;
  while (minute < 0) minute += 60, --hour;
  while (hour < 0) hour += 24, --day;
  while (day <= 0) {
    if (--month <= 0) {
      const int years = (-month) / 12 + 1;
      month += 12 * years;
      year -= years;
    }
    // The month has already stepped back, so this adds the length of the month being entered:
    // 2024-03-01 less one day has day 0, then 0 + 29 gives 29 February.
    day += DaysInMonth(year, month);
  }
}

int DayOfWeekOfFirst(int year, int month) {
  SYSTEMTIME st{};
  st.wYear = WORD(year), st.wMonth = WORD(month), st.wDay = 1, st.wHour = 12;
  FILETIME ft;
  // The weekday is filled in on the way back; a date the conversion refuses gives -1.
  if (!platform::SystemTimeToFileTime(&st, &ft) || !platform::FileTimeToSystemTime(&ft, &st))
    return -1;
  return st.wDayOfWeek;
}

}  // namespace foundation
