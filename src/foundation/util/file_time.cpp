/*
 * Converts between file times, calendar fields and Unix seconds by integer arithmetic on day
 * numbers. The calendar helpers count days from 1970-01-01, and the file time functions move that
 * origin to 1601 by subtracting or adding the day number of 1601-01-01, which is -134774. Local
 * time is made by shifting the UTC value by the zone's offset and converting the result as if it
 * were UTC.
 */
#include "foundation/util/file_time.h"

#include <chrono>

namespace foundation {
namespace {

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so a leap day is the last day of its year; January and February
  // belong to the year before.
  y -= m <= 2;
  // Division truncates toward zero, so negative years are lowered by 399 first to land in the
  // right 400-year era.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + std::int64_t(doe) - 719468;
}

void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = unsigned(z - era * 146097);
  // Takes the leap days out before dividing by 365. For 1970-01-01, z is 719468, era 4 and doe
  // 135080, which gives yoe 369, doy 306 and mp 10: January 1, with the year raised from 1969 to
  // 1970 at the end.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = std::int64_t(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

constexpr std::int64_t kTicksPerSecond = 10000000;

}  // namespace

int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return -1;
  if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
  return kDays[month - 1];
}

FILETIME FileTimeFromTimespec(const timespec& ts) {
  const std::int64_t ticks = std::int64_t(ts.tv_sec) * kTicksPerSecond + ts.tv_nsec / 100;
  return FILETIME::From(UINT64(ticks + std::int64_t(kFileTimeUnixEpoch)));
}

FILETIME FileTimeFromUnixSeconds(std::int64_t seconds) {
  return FILETIME::From(UINT64(seconds * kTicksPerSecond + std::int64_t(kFileTimeUnixEpoch)));
}

std::int64_t UnixSecondsFromFileTime(const FILETIME& ft) {
  return (std::int64_t(ft.Value()) - std::int64_t(kFileTimeUnixEpoch)) / kTicksPerSecond;
}

bool SystemTimeToFileTime(const SYSTEMTIME& st, FILETIME& ft) {
  // The month is checked before DaysInMonth is asked for its length. The given day of the week is
  // neither checked nor used.
  if (st.wYear < 1601 || st.wYear > 30827 || st.wMonth < 1 || st.wMonth > 12 || st.wDay < 1 ||
      st.wDay > DaysInMonth(st.wYear, st.wMonth) || st.wHour > 23 || st.wMinute > 59 || st.wSecond > 59 ||
      st.wMilliseconds > 999) {
    return false;
  }
  const std::int64_t days = DaysFromCivil(st.wYear, st.wMonth, st.wDay) - DaysFromCivil(1601, 1, 1);
  const std::int64_t seconds = days * 86400 + st.wHour * 3600 + st.wMinute * 60 + st.wSecond;
  ft = FILETIME::From(UINT64(seconds * kTicksPerSecond + std::int64_t(st.wMilliseconds) * 10000));
  return true;
}

bool FileTimeToSystemTime(const FILETIME& ft, SYSTEMTIME& st) {
  const UINT64 ticks = ft.Value();
  // A value with the top bit set would turn negative as a signed number.
  if (ticks >= 0x8000000000000000ull) return false;
  const std::int64_t totalSeconds = std::int64_t(ticks / kTicksPerSecond);
  const std::int64_t days = totalSeconds / 86400 + DaysFromCivil(1601, 1, 1);
  const std::int64_t secondOfDay = totalSeconds % 86400;
  std::int64_t y;
  unsigned m, d;
  CivilFromDays(days, y, m, d);
  if (y > 30827) return false;
  st.wYear = WORD(y);
  st.wMonth = WORD(m);
  st.wDay = WORD(d);
  // For days before 1970 the remainder is negative, so 7 is added first: -134774 leaves -3, and
  // (-3 + 7 + 4) % 7 is 1, a Monday.
  st.wDayOfWeek = WORD(((days % 7) + 7 + 4) % 7);  // 1970-01-01 was a Thursday
  st.wHour = WORD(secondOfDay / 3600);
  st.wMinute = WORD(secondOfDay / 60 % 60);
  st.wSecond = WORD(secondOfDay % 60);
  st.wMilliseconds = WORD(ticks % kTicksPerSecond / 10000);
  return true;
}

SYSTEMTIME GetSystemTime() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  SYSTEMTIME st;
  FileTimeToSystemTime(FileTimeFromTimespec(ts), st);
  return st;
}

bool FileTimeToLocalSystemTime(const FILETIME& ft, SYSTEMTIME& st) {
  const time_t seconds = time_t(UnixSecondsFromFileTime(ft));
  tm local{};
  if (!localtime_r(&seconds, &local)) return false;
  // tm_gmtoff is the offset in force at that moment, daylight saving included, for example 28800
  // for UTC+8.
  const FILETIME shifted = FileTimeFromUnixSeconds(std::int64_t(seconds) + local.tm_gmtoff);
  if (!FileTimeToSystemTime(shifted, st)) return false;
  st.wMilliseconds = WORD(ft.Value() % kTicksPerSecond / 10000);
  return true;
}

}  // namespace foundation
