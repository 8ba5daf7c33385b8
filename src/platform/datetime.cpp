/*
 * Conversions pivot on the tick count in FILETIME: Unix times, broken-down fields and local
 * readings are turned into ticks, worked on there and turned back. Field conversions split ticks
 * into whole days and a remainder, and the two civil-date functions map days to year, month and
 * day. Local time is a tick count shifted by the zone's offset, so GetLocalTime and the SYSTEMTIME
 * zone functions chain the FILETIME steps. Conversions that can refuse their input report it
 * through Fail.
 */
#include "platform/datetime.h"

#include <cstdlib>

#include "platform/last_error.h"

namespace platform {
namespace {

constexpr std::int64_t kTicksPerSecond = 10000000;
constexpr std::int64_t kTicksPerDay = kTicksPerSecond * 86400;
// Days from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kDaysTo1970 = 134774;

bool IsLeap(unsigned y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// The month must be 1 to 12, as it indexes the table; SystemTimeToFileTime tests the month before
// it calls this.
unsigned DaysInMonth(unsigned y, unsigned m) {
  static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

bool Fail() {
  SetLastError(ERROR_INVALID_PARAMETER);
  return false;
}

// The offset of local time from UTC, in seconds, at the UTC instant `t`.
long OffsetAtUtc(std::time_t t) {
  std::tm tm{};
  // The offset is positive east of Greenwich. When the C library cannot convert the instant, 0
  // makes local time equal UTC.
  return localtime_r(&t, &tm) ? tm.tm_gmtoff : 0;
}

}  // namespace

std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so January and February belong to the year before and a leap day
  // falls at the very end.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  // Adding -3 to an unsigned month wraps round to the right value, so March is 0 and February 11.
  // For 1970-01-01 the year is 1969, doy 306 and doe 135080, and with era 4 the result is 0.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + std::int64_t(doe) - 719468;
}

void CivilFromDays(std::int64_t z, std::int64_t* y, unsigned* m, unsigned* d) {
  z += 719468;
  // Division truncates toward zero, so negative day counts are shifted first to round down; doe
  // then stays within 0 to 146096.
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = unsigned(z - era * 146097);
  // The leap days are taken out before dividing by 365. Day 0 gives doe 135080, so yoe is 134991 /
  // 365 = 369, doy 306 and mp 10, which is January 1970.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  *d = doy - (153 * mp + 2) / 5 + 1;
  *m = mp < 10 ? mp + 3 : mp - 9;
  *y = std::int64_t(yoe) + era * 400 + (*m <= 2);
}

FILETIME FileTimeFromUnix(std::int64_t seconds, std::int64_t nanoseconds) {
  // Signed arithmetic lets seconds before 1970 be negative. Nanoseconds below one tick are
  // dropped: 250 ns adds 2 ticks.
  return FILETIME::From(
      UINT64(std::int64_t(kUnixEpochAsFileTime) + seconds * kTicksPerSecond + nanoseconds / 100));
}

FILETIME FileTimeFromTimespec(const timespec& ts) {
  return FileTimeFromUnix(ts.tv_sec, ts.tv_nsec);
}

timespec TimespecFromFileTime(const FILETIME& ft) {
  const std::int64_t ticks = std::int64_t(ft.Value()) - std::int64_t(kUnixEpochAsFileTime);
  std::int64_t sec = ticks / kTicksPerSecond, rem = ticks % kTicksPerSecond;
  // A time before 1970 leaves a negative remainder, but tv_nsec must not be negative, so a second
  // is borrowed: one tick before the epoch becomes -1 s and 999999900 ns.
  if (rem < 0) {
    rem += kTicksPerSecond;
    --sec;
  }
  return timespec{std::time_t(sec), long(rem * 100)};
}

std::int64_t UnixSecondsFromFileTime(const FILETIME& ft) {
  return TimespecFromFileTime(ft).tv_sec;
}

void GetSystemTimeAsFileTime(FILETIME* ft) {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  *ft = FileTimeFromTimespec(ts);
}

void GetSystemTime(SYSTEMTIME* st) {
  FILETIME ft;
  GetSystemTimeAsFileTime(&ft);
  FileTimeToSystemTime(&ft, st);
}

void GetLocalTime(SYSTEMTIME* st) {
  FILETIME ft, local;
  GetSystemTimeAsFileTime(&ft);
  FileTimeToLocalFileTime(&ft, &local);
  FileTimeToSystemTime(&local, st);
}

bool FileTimeToSystemTime(const FILETIME* ft, SYSTEMTIME* st) {
  // With the top bit clear the signed tick count cannot be negative, so the quotients and
  // remainders below need no rounding care.
  if (!ft || !st || (ft->dwHighDateTime & 0x80000000u)) return Fail();
  const std::int64_t ticks = std::int64_t(ft->Value());
  const std::int64_t days = ticks / kTicksPerDay;
  std::int64_t rest = ticks % kTicksPerDay;
  std::int64_t y;
  unsigned m, d;
  CivilFromDays(days - kDaysTo1970, &y, &m, &d);
  st->wYear = WORD(y);
  st->wMonth = WORD(m);
  st->wDay = WORD(d);
  // Sunday is 0, so day 0 gives 1.
  st->wDayOfWeek = WORD((days + 1) % 7);  // 1601-01-01 was a Monday
  st->wHour = WORD(rest / (3600 * kTicksPerSecond));
  rest %= 3600 * kTicksPerSecond;
  st->wMinute = WORD(rest / (60 * kTicksPerSecond));
  rest %= 60 * kTicksPerSecond;
  st->wSecond = WORD(rest / kTicksPerSecond);
  st->wMilliseconds = WORD((rest % kTicksPerSecond) / 10000);
  return true;
}

bool SystemTimeToFileTime(const SYSTEMTIME* st, FILETIME* ft) {
  if (!st || !ft) return Fail();
  // The order matters: the month is checked before DaysInMonth uses it. The upper year limit keeps
  // the tick count within a signed 64-bit value, so the sum below cannot overflow.
  if (st->wYear < 1601 || st->wYear > 30827 || st->wMonth < 1 || st->wMonth > 12 || st->wDay < 1 ||
      st->wDay > DaysInMonth(st->wYear, st->wMonth) || st->wHour > 23 || st->wMinute > 59 ||
      st->wSecond > 59 || st->wMilliseconds > 999)
    return Fail();
  const std::int64_t days = DaysFromCivil(st->wYear, st->wMonth, st->wDay) + kDaysTo1970;
  const std::int64_t ticks =
      days * kTicksPerDay +
      (std::int64_t(st->wHour) * 3600 + st->wMinute * 60 + st->wSecond) * kTicksPerSecond +
      std::int64_t(st->wMilliseconds) * 10000;
  *ft = FILETIME::From(UINT64(ticks));
  return true;
}

bool FileTimeToLocalFileTime(const FILETIME* utc, FILETIME* local) {
  if (!utc || !local) return Fail();
  // The input is real UTC, so one lookup gives the exact offset.
  const long offset = OffsetAtUtc(std::time_t(UnixSecondsFromFileTime(*utc)));
  *local =
      FILETIME::From(UINT64(std::int64_t(utc->Value()) + std::int64_t(offset) * kTicksPerSecond));
  return true;
}

bool LocalFileTimeToFileTime(const FILETIME* local, FILETIME* utc) {
  if (!local || !utc) return Fail();
  // The offset depends on the UTC instant we are looking for: take the offset at the local
  // reading taken as UTC, then correct once with the offset at the first estimate.
  const std::int64_t localSeconds = UnixSecondsFromFileTime(*local);
  long offset = OffsetAtUtc(std::time_t(localSeconds));
  // Take a zone going from +1 h to +2 h at 01:00 UTC. For local 01:30 that day the first lookup
  // gives +2 h, the estimate 23:30 UTC gives +1 h, and the result is 00:30 UTC.
  offset = OffsetAtUtc(std::time_t(localSeconds - offset));
  *utc =
      FILETIME::From(UINT64(std::int64_t(local->Value()) - std::int64_t(offset) * kTicksPerSecond));
  return true;
}

bool SystemTimeToTzSpecificLocalTime(const SYSTEMTIME* utc, SYSTEMTIME* local) {
  FILETIME ft, lft;
  // The chain stops at the first step that fails, and `local` is written only by the last one.
  return SystemTimeToFileTime(utc, &ft) && FileTimeToLocalFileTime(&ft, &lft) &&
         FileTimeToSystemTime(&lft, local);
}

bool TzSpecificLocalTimeToSystemTime(const SYSTEMTIME* local, SYSTEMTIME* utc) {
  FILETIME lft, ft;
  return SystemTimeToFileTime(local, &lft) && LocalFileTimeToFileTime(&lft, &ft) &&
         FileTimeToSystemTime(&ft, utc);
}

LONG CompareFileTime(const FILETIME* a, const FILETIME* b) {
  const UINT64 x = a->Value(), y = b->Value();
  return x < y ? -1 : x > y ? 1 : 0;
}

UINT64 GetTickCount64() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return UINT64(ts.tv_sec) * 1000 + UINT64(ts.tv_nsec) / 1000000;
}

DWORD GetTickCount() {
  return DWORD(GetTickCount64());
}

void PinLocalTimeZone() {
  const char* zone = std::getenv("TZ");
  // A TZ that is set but empty counts as set and is left alone.
  if (!zone) ::setenv("TZ", ":/etc/localtime", 0);
  ::tzset();
}

}  // namespace platform
