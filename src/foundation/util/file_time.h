#pragma once
// Conversions between FILETIME (100 ns since 1601-01-01 UTC), SYSTEMTIME and the C library's
// times, in the proleptic Gregorian calendar.
#include <ctime>

#include "platform/wintypes.h"

namespace foundation {

inline constexpr UINT64 kFileTimeUnixEpoch = 116444736000000000ull;  // 1970-01-01 in FILETIME

FILETIME FileTimeFromTimespec(const timespec& ts);
FILETIME FileTimeFromUnixSeconds(std::int64_t seconds);
std::int64_t UnixSecondsFromFileTime(const FILETIME& ft);
// False for fields that do not form a date and time (the output is then unchanged).
bool SystemTimeToFileTime(const SYSTEMTIME& st, FILETIME& ft);
// Fills the day of the week; false for a time beyond year 30827.
bool FileTimeToSystemTime(const FILETIME& ft, SYSTEMTIME& st);
// UTC now.
SYSTEMTIME GetSystemTime();
// The UTC file time as the local wall-clock time of this machine.
bool FileTimeToLocalSystemTime(const FILETIME& ft, SYSTEMTIME& st);
int DaysInMonth(int year, int month);

}  // namespace foundation
