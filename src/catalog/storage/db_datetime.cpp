#include "catalog/storage/db_datetime.h"

#include <cstdio>

#include "platform/datetime.h"

namespace catalog {

void DBDateTime::SetToNow() {
  FILETIME ft;
  platform::GetSystemTimeAsFileTime(&ft);
  value_ = ft.Value();
}

SYSTEMTIME DBDateTime::ToSystemTime() const {
  SYSTEMTIME st;
  if (value_ == 0) return st;
  const FILETIME ft = FILETIME::From(value_);
  if (!platform::FileTimeToSystemTime(&ft, &st)) return SYSTEMTIME{};
  return st;
}

bool DBDateTime::FromSystemTime(const SYSTEMTIME& st) {
  if (st == SYSTEMTIME{}) {
    value_ = 0;
    return true;
  }
  FILETIME ft;
  if (!platform::SystemTimeToFileTime(&st, &ft)) return false;
  value_ = ft.Value();
  return true;
}

int DBDateTime::Compare(const DBDateTime& other) const {
  const std::uint64_t a = value_ / 10000, b = other.value_ / 10000;
  return a < b ? -1 : (a > b ? 1 : 0);
}

std::string DBDateTime::Format() const {
  const SYSTEMTIME st = ToSystemTime();
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d %02d:%02d:%02d.%03d", st.wYear, st.wMonth, st.wDay,
                st.wHour, st.wMinute, st.wSecond, st.wMilliseconds);
  return buf;
}

namespace {
// text[from, from+count) as atoi reads it: leading blanks, a sign, then decimal digits
// (0 when there are none). A field is at most 4 characters, so it cannot overflow.
int Field(std::string_view text, std::size_t from, std::size_t count) {
  if (from >= text.size()) return 0;
  const std::string_view f = text.substr(from, count);
  std::size_t i = 0;
  while (i < f.size() && (f[i] == ' ' || (f[i] >= '\t' && f[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < f.size() && (f[i] == '+' || f[i] == '-')) negative = f[i++] == '-';
  int v = 0;
  for (; i < f.size() && f[i] >= '0' && f[i] <= '9'; ++i) v = v * 10 + (f[i] - '0');
  return negative ? -v : v;
}

// A field no SYSTEMTIME member can hold makes the whole text refused.
bool ToWord(int v, WORD& out) {
  if (v < 0 || v > 0xFFFF) return false;
  out = WORD(v);
  return true;
}
}  // namespace

// The milliseconds are read from the three digits after the point (characters 18-20): read
// from the point itself they would always be 0, and a formatted value would not come back.
bool DBDateTime::Parse(std::string_view text) {
  SYSTEMTIME st;
  const bool ok = ToWord(Field(text, 0, 4), st.wYear) && ToWord(Field(text, 4, 2), st.wMonth) &&
                  ToWord(Field(text, 6, 2), st.wDay) && ToWord(Field(text, 9, 2), st.wHour) &&
                  ToWord(Field(text, 12, 2), st.wMinute) &&
                  ToWord(Field(text, 15, 2), st.wSecond) &&
                  ToWord(Field(text, 18, 3), st.wMilliseconds);
  // All fields 0 (the text of the empty value) read back as the empty value.
  return ok && FromSystemTime(st);
}

}  // namespace catalog
