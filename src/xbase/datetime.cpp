#include "xbase/datetime.h"

#include <charconv>
#include <chrono>
#include <cstdio>

#include "platform/datetime.h"

namespace xbase {

// Julian day numbers over the civil day count, whose day 0 (1970-01-01) is Julian day 2,440,588.
namespace {
constexpr std::int64_t kJulianDayOfEpoch = 2440588;

bool ParseDigits(std::string_view text, std::size_t pos, std::size_t n, int& out) {
  if (pos + n > text.size()) return false;
  out = 0;
  for (std::size_t i = pos; i < pos + n; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return false;
    out = out * 10 + (c - '0');
  }
  return true;
}
}  // namespace

std::int32_t JulianDay(int year, int month, int day) {
  return std::int32_t(platform::DaysFromCivil(year, unsigned(month), unsigned(day)) +
                      kJulianDayOfEpoch);
}

void CivilDate(std::int32_t julianDay, int& year, int& month, int& day) {
  std::int64_t y;
  unsigned m, d;
  platform::CivilFromDays(std::int64_t(julianDay) - kJulianDayOfEpoch, &y, &m, &d);
  year = int(y);
  month = int(m);
  day = int(d);
}

bool InRange(const DateTime& dt) {
  return dt.julianDay >= kJulianDayOfYear1 && dt.julianDay < kJulianDayOfYear10000 &&
         dt.milliseconds >= 0 && dt.milliseconds < kMillisecondsPerDay;
}

DateTime FromSystemTime(const SYSTEMTIME& st) {
  DateTime dt;
  dt.julianDay = JulianDay(st.wYear, st.wMonth, st.wDay);
  dt.milliseconds = ((st.wHour * 60 + st.wMinute) * 60 + st.wSecond) * 1000 + st.wMilliseconds;
  return dt;
}

SYSTEMTIME ToSystemTime(const DateTime& dt) {
  SYSTEMTIME st;
  if (dt.IsEmpty() || !InRange(dt)) return st;
  int y, m, d;
  CivilDate(dt.julianDay, y, m, d);
  st.wYear = WORD(y);
  st.wMonth = WORD(m);
  st.wDay = WORD(d);
  st.wDayOfWeek = WORD((dt.julianDay + 1) % 7);  // Julian day 0 was a Monday
  std::int32_t ms = dt.milliseconds;
  st.wMilliseconds = WORD(ms % 1000);
  ms /= 1000;
  st.wSecond = WORD(ms % 60);
  ms /= 60;
  st.wMinute = WORD(ms % 60);
  st.wHour = WORD(ms / 60);
  return st;
}

DateTime Now() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count();
  std::int64_t days = ms / 86400000;
  std::int64_t rest = ms % 86400000;
  if (rest < 0) {
    rest += 86400000;
    --days;
  }
  return DateTime{std::int32_t(days + kJulianDayOfEpoch), std::int32_t(rest)};
}

std::optional<DateTime> ParseDateTimeText(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  if (text.empty()) return DateTime{};
  int y, mo, d, h = 0, mi = 0, s = 0, ms = 0;
  if (!ParseDigits(text, 0, 4, y) || !ParseDigits(text, 4, 2, mo) || !ParseDigits(text, 6, 2, d))
    return std::nullopt;
  if (text.size() > 8) {
    // hh:mm:ss.fff, the seconds and milliseconds being optional
    if (!ParseDigits(text, 8, 2, h)) return std::nullopt;
    std::size_t pos = 10;
    if (pos < text.size()) {
      if (text[pos] != ':' || !ParseDigits(text, pos + 1, 2, mi)) return std::nullopt;
      pos += 3;
    }
    if (pos < text.size()) {
      if (text[pos] != ':' || !ParseDigits(text, pos + 1, 2, s)) return std::nullopt;
      pos += 3;
    }
    if (pos < text.size()) {
      if (text[pos] != '.' || !ParseDigits(text, pos + 1, 3, ms)) return std::nullopt;
      pos += 4;
    }
    if (pos != text.size()) return std::nullopt;
  }
  if (y == 0 && mo == 0 && d == 0) return DateTime{};
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59) return std::nullopt;
  DateTime dt;
  dt.julianDay = JulianDay(y, mo, d);
  dt.milliseconds = ((h * 60 + mi) * 60 + s) * 1000 + ms;
  return dt;
}

std::string SystemTimeText(const SYSTEMTIME& st) {
  // Written digit by digit: every date-time column written goes through here, and printf
  // cost more than the rest of storing it.
  std::string out(20, '0');
  auto put = [&](std::size_t at, unsigned v, int width) {
    for (int i = width - 1; i >= 0; --i, v /= 10) out[at + std::size_t(i)] = char('0' + v % 10);
  };
  put(0, st.wYear, 4);
  put(4, st.wMonth, 2);
  put(6, st.wDay, 2);
  put(8, st.wHour, 2);
  out[10] = ':';
  put(11, st.wMinute, 2);
  out[13] = ':';
  put(14, st.wSecond, 2);
  out[16] = '.';
  put(17, st.wMilliseconds, 3);
  return out;
}

std::string FormatDateTimeText(const DateTime& dt) {
  if (dt.IsEmpty() || !InRange(dt)) return {};
  return SystemTimeText(ToSystemTime(dt));
}

std::string DateKey(const DateTime& dt) {
  if (dt.IsEmpty() || !InRange(dt)) return std::string(8, ' ');
  int y, m, d;
  CivilDate(dt.julianDay, y, m, d);
  char buf[24];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
  return buf;
}

}  // namespace xbase
