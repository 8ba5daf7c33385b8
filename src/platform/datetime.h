#pragma once
// Dates and times as the stored formats and the program's records hold them: FILETIME
// (100-ns ticks since 1601-01-01 UTC) and SYSTEMTIME (broken-down fields), with conversions
// between UTC and local time and a millisecond tick count.
//
// Local time follows the system's time zone (TZ). Unlike the old Windows conversion, which
// applied today's daylight-saving offset to every date, a time is converted with the
// offset in force at that moment, so a summer photo keeps its hour in winter.
#include <ctime>

#include "platform/wintypes.h"

namespace platform {

// FILETIME of the Unix epoch, 1970-01-01 00:00:00 UTC.
inline constexpr UINT64 kUnixEpochAsFileTime = 116444736000000000ull;

FILETIME FileTimeFromUnix(std::int64_t seconds, std::int64_t nanoseconds = 0);
FILETIME FileTimeFromTimespec(const timespec& ts);
timespec TimespecFromFileTime(const FILETIME& ft);
// Whole seconds since the Unix epoch (rounded down).
std::int64_t UnixSecondsFromFileTime(const FILETIME& ft);

// Names the system's zone file in TZ when TZ is not set, so that the C library reads the
// zone once: without TZ it looks at /etc/localtime again on every local-time conversion,
// and the archive library converts the time of every member header it reads. Call once at
// start, before any thread runs (it sets the environment).
void PinLocalTimeZone();

void GetSystemTimeAsFileTime(FILETIME* ft);
void GetSystemTime(SYSTEMTIME* st);  // UTC
void GetLocalTime(SYSTEMTIME* st);

// False (ERROR_INVALID_PARAMETER) for a FILETIME with its top bit set.
bool FileTimeToSystemTime(const FILETIME* ft, SYSTEMTIME* st);
// False (ERROR_INVALID_PARAMETER) for fields out of range (year 1601..30827, a real day of
// the month, hour < 24, minute and second < 60, milliseconds < 1000); the day of the week
// is not looked at.
bool SystemTimeToFileTime(const SYSTEMTIME* st, FILETIME* ft);

bool FileTimeToLocalFileTime(const FILETIME* utc, FILETIME* local);
bool LocalFileTimeToFileTime(const FILETIME* local, FILETIME* utc);
// The same on SYSTEMTIME fields, in the current time zone.
bool SystemTimeToTzSpecificLocalTime(const SYSTEMTIME* utc, SYSTEMTIME* local);
bool TzSpecificLocalTimeToSystemTime(const SYSTEMTIME* local, SYSTEMTIME* utc);

// -1, 0 or 1.
LONG CompareFileTime(const FILETIME* a, const FILETIME* b);

// Milliseconds since an arbitrary start (the system's boot); the 32-bit form wraps after
// about 49.7 days.
DWORD GetTickCount();
UINT64 GetTickCount64();

// Days since 1970-01-01 of a proleptic Gregorian date and back (valid far beyond any
// date a file or a table holds).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d);
void CivilFromDays(std::int64_t z, std::int64_t* y, unsigned* m, unsigned* d);

}  // namespace platform
