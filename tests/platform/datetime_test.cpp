/*
 * Checks the Win32-style time functions against fixed dates and tick counts of 100 ns. Conversions
 * are run in both directions, so an error in either one shows up. The local-time tests switch the
 * TZ variable of the whole process through a fixture that puts it back afterwards.
 */
#include "platform/datetime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/last_error.h"
#include "platform/thread.h"

namespace {

using namespace platform;

// Checks nothing, so it can also build the impossible dates that the conversions must refuse.
SYSTEMTIME Make(WORD y, WORD mo, WORD d, WORD h = 0, WORD mi = 0, WORD s = 0, WORD ms = 0,
                WORD dow = 0) {
  SYSTEMTIME st;
  st.wYear = y;
  st.wMonth = mo;
  st.wDay = d;
  st.wHour = h;
  st.wMinute = mi;
  st.wSecond = s;
  st.wMilliseconds = ms;
  st.wDayOfWeek = dow;
  return st;
}

TEST(FileTime, ConvertsKnownDatesBothWays) {
  struct Case {
    SYSTEMTIME st;  // with its day of the week
    UINT64 ticks;
  };
  const Case cases[] = {
      {Make(1601, 1, 1, 0, 0, 0, 0, 1), 0},
      {Make(1970, 1, 1, 0, 0, 0, 0, 4), 116444736000000000ull},
      {Make(1980, 1, 1, 0, 0, 0, 0, 2), 119600064000000000ull},
      {Make(2000, 2, 29, 12, 34, 56, 789, 2), 125963012967890000ull},
      {Make(2038, 1, 19, 3, 14, 8, 0, 2), 137919572480000000ull},
      {Make(9999, 12, 31, 23, 59, 59, 999, 5), 2650467743999990000ull},
  };
  for (const Case& c : cases) {
    FILETIME ft;
    ASSERT_TRUE(SystemTimeToFileTime(&c.st, &ft)) << c.st.wYear;
    EXPECT_EQ(ft.Value(), c.ticks) << c.st.wYear;
    SYSTEMTIME back;
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &back));
    // The weekday is compared too, so FileTimeToSystemTime has to work it out from the ticks.
    EXPECT_EQ(back, c.st) << c.st.wYear;
  }
  // Sub-millisecond ticks are dropped by SYSTEMTIME, not rounded up.
  const FILETIME ft = FILETIME::From(116444736000000000ull + 9999);
  SYSTEMTIME st;
  ASSERT_TRUE(FileTimeToSystemTime(&ft, &st));
  // 9999 ticks are 0.9999 ms, one tick short of the next millisecond.
  EXPECT_EQ(st.wMilliseconds, 0);
}

TEST(FileTime, RefusesFieldsOutOfRange) {
  // Each entry breaks one limit: 1900 is no leap year because it divides by 100 but not by 400,
  // and the last date is the day before tick 0.
  const SYSTEMTIME bad[] = {
      Make(1900, 2, 29),          Make(2023, 2, 29),
      Make(2024, 4, 31),          Make(2024, 13, 1),
      Make(2024, 0, 1),           Make(2024, 1, 0),
      Make(2024, 1, 1, 24),       Make(2024, 1, 1, 0, 60),
      Make(2024, 1, 1, 0, 0, 60), Make(2024, 1, 1, 0, 0, 0, 1000),
      Make(1600, 12, 31),
  };
  for (const SYSTEMTIME& st : bad) {
    FILETIME ft;
    // Cleared on each pass, so an error left by the previous date cannot satisfy the check below.
    SetLastError(0);
    EXPECT_FALSE(SystemTimeToFileTime(&st, &ft)) << st.wYear << "-" << st.wMonth << "-" << st.wDay;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
  FILETIME ft;
  const SYSTEMTIME leap = Make(2024, 2, 29, 23, 59, 59, 999);
  EXPECT_TRUE(SystemTimeToFileTime(&leap, &ft));
  const FILETIME topBit{0, 0x80000000u};
  SYSTEMTIME st;
  EXPECT_FALSE(FileTimeToSystemTime(&topBit, &st));
}

TEST(FileTime, UnixTimesAndTimespecs) {
  EXPECT_EQ(FileTimeFromUnix(0).Value(), kUnixEpochAsFileTime);
  EXPECT_EQ(FileTimeFromUnix(-86400).Value(), kUnixEpochAsFileTime - 864000000000ull);
  const timespec ts{1700000000, 123456700};
  const FILETIME ft = FileTimeFromTimespec(ts);
  const timespec back = TimespecFromFileTime(ft);
  EXPECT_EQ(back.tv_sec, ts.tv_sec);
  EXPECT_EQ(back.tv_nsec, ts.tv_nsec);
  // tv_nsec counts forward from tv_sec, so -1 s plus 0.5 s is -0.5 s. The way back must round
  // seconds down to -1; cutting towards zero would give 0.
  const timespec before{-1, 500000000};  // half a second before the epoch
  const timespec back2 = TimespecFromFileTime(FileTimeFromTimespec(before));
  EXPECT_EQ(back2.tv_sec, -1);
  EXPECT_EQ(back2.tv_nsec, 500000000);
  EXPECT_EQ(UnixSecondsFromFileTime(FileTimeFromUnix(1234567890, 999999999)), 1234567890);
}

class LocalTime : public testing::Test {
 protected:
  void SetUp() override {
    const char* tz = std::getenv("TZ");
    // Copied, because a later setenv may invalidate the pointer from getenv; nullopt keeps an
    // unset TZ apart from an empty one.
    saved_ = tz ? std::optional<std::string>(tz) : std::nullopt;
  }
  void TearDown() override {
    if (saved_)
      setenv("TZ", saved_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  static void Zone(const char* tz) {
    setenv("TZ", tz, 1);
    // Makes the C library read the changed TZ.
    tzset();
  }

 private:
  std::optional<std::string> saved_;
};

TEST_F(LocalTime, UsesTheOffsetInForceAtThatMoment) {
  struct Case {
    const char* zone;
    SYSTEMTIME utc;
    SYSTEMTIME local;
  };
  // POSIX offsets count westward, so CET-1 is one hour ahead of UTC and CST-8 eight. M3.5.0 is the
  // last Sunday of March.
  const char* berlin = "CET-1CEST,M3.5.0,M10.5.0/3";
  const Case cases[] = {
      {berlin, Make(2024, 1, 15, 12), Make(2024, 1, 15, 13)},
      {berlin, Make(2024, 7, 1, 12), Make(2024, 7, 1, 14)},
      {berlin, Make(2024, 12, 31, 23, 30), Make(2025, 1, 1, 0, 30)},
      {"CST-8", Make(2024, 7, 1, 20), Make(2024, 7, 2, 4)},
      {"EST5EDT,M3.2.0,M11.1.0", Make(2024, 3, 1, 3), Make(2024, 2, 29, 22)},
      {"UTC0", Make(2024, 7, 1, 12), Make(2024, 7, 1, 12)},
  };
  for (const Case& c : cases) {
    Zone(c.zone);
    SYSTEMTIME local, utc;
    ASSERT_TRUE(SystemTimeToTzSpecificLocalTime(&c.utc, &local));
    // The conversion fills in the weekday, while the expected values leave it 0.
    local.wDayOfWeek = 0;
    EXPECT_EQ(local, c.local) << c.zone << " " << c.utc.wMonth << "/" << c.utc.wDay;
    // No local time in the table falls in an hour that a clock change skips or repeats, so the way
    // back has a single answer.
    ASSERT_TRUE(TzSpecificLocalTimeToSystemTime(&c.local, &utc));
    utc.wDayOfWeek = 0;
    EXPECT_EQ(utc, c.utc) << c.zone << " back";
  }
}

TEST_F(LocalTime, LocalAndUtcNowAgree) {
  Zone("CST-8");
  SYSTEMTIME utc, local;
  GetSystemTime(&utc);
  // Read after the UTC time: the difference is then 8 hours plus a tiny delay, which the division
  // by one hour in ticks drops. In the opposite order it could come out as 7.
  GetLocalTime(&local);
  FILETIME a, b;
  ASSERT_TRUE(SystemTimeToFileTime(&utc, &a));
  ASSERT_TRUE(SystemTimeToFileTime(&local, &b));
  const std::int64_t hours = (std::int64_t(b.Value()) - std::int64_t(a.Value())) / 36000000000ll;
  EXPECT_EQ(hours, 8);
}

TEST(TickCount, AdvancesInMilliseconds) {
  const UINT64 start = GetTickCount64();
  Sleep(20);
  const UINT64 later = GetTickCount64();
  // No upper limit, since Sleep may wake late on a busy machine.
  EXPECT_GE(later - start, 19u);
  const FILETIME a = FILETIME::From(5), b = FILETIME::From(7);
  EXPECT_EQ(CompareFileTime(&a, &b), -1);
  EXPECT_EQ(CompareFileTime(&b, &a), 1);
  EXPECT_EQ(CompareFileTime(&a, &a), 0);
}

}  // namespace
