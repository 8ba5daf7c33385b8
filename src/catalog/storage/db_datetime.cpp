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
// Leading decimal digits of text[from, from+count) as atoi reads them (0 without any).
int Digits(std::string_view text, std::size_t from, std::size_t count) {
  int v = 0;
  for (std::size_t i = from; i < from + count && i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') break;
    v = v * 10 + (c - '0');
  }
  return v;
}
}  // namespace

bool DBDateTime::Parse(std::string_view text) {
  SYSTEMTIME st;
  st.wYear = WORD(Digits(text, 0, 4));
  st.wMonth = WORD(Digits(text, 4, 2));
  st.wDay = WORD(Digits(text, 6, 2));
  st.wHour = WORD(Digits(text, 9, 2));
  st.wMinute = WORD(Digits(text, 12, 2));
  st.wSecond = WORD(Digits(text, 15, 2));
  st.wMilliseconds = WORD(Digits(text, 18, 3));
  return FromSystemTime(st);
}

}  // namespace catalog
