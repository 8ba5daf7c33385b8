#pragma once
// The catalog's point in time: 100-nanosecond intervals since 1601-01-01 UTC (the file-time
// form), 0 meaning no date. Compared at millisecond precision.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/wintypes.h"

namespace catalog {

class DBDateTime {
 public:
  DBDateTime() = default;
  explicit DBDateTime(const FILETIME& ft) : value_(ft.Value()) {}
  DBDateTime& operator=(const FILETIME& ft) {
    value_ = ft.Value();
    return *this;
  }
  static DBDateTime FromValue(std::uint64_t v) {
    DBDateTime d;
    d.value_ = v;
    return d;
  }

  std::uint64_t Value() const { return value_; }
  std::uint64_t Set(const DBDateTime& other) { return value_ = other.value_; }
  void CopyTo(FILETIME& ft) const { ft = FILETIME::From(value_); }
  FILETIME ToFileTime() const { return FILETIME::From(value_); }
  void Clear() { value_ = 0; }
  void SetToNow();

  // An exact 0 gives the all-zero structure; any other value converts as a file time.
  SYSTEMTIME ToSystemTime() const;
  // The all-zero structure gives the empty value; otherwise false (value unchanged) when
  // the fields do not form a date-time.
  bool FromSystemTime(const SYSTEMTIME& st);

  // -1, 0 or 1 after dividing both values by 10,000 (whole milliseconds).
  int Compare(const DBDateTime& other) const;
  bool IsEmpty() const { return value_ / 10000 == 0; }
  friend bool operator==(const DBDateTime& a, const DBDateTime& b) { return a.Compare(b) == 0; }
  friend bool operator<(const DBDateTime& a, const DBDateTime& b) { return a.Compare(b) < 0; }
  friend bool operator>(const DBDateTime& a, const DBDateTime& b) { return a.Compare(b) > 0; }
  friend bool operator<=(const DBDateTime& a, const DBDateTime& b) { return a.Compare(b) <= 0; }
  friend bool operator>=(const DBDateTime& a, const DBDateTime& b) { return a.Compare(b) >= 0; }

  // "YYYYMMDD hh:mm:ss.fff".
  std::string Format() const;
  // Reads the positions Format writes, each field as atoi reads it; false (value
  // unchanged) when the fields are no date-time.
  bool Parse(std::string_view text);

 private:
  std::uint64_t value_ = 0;
};

}  // namespace catalog
