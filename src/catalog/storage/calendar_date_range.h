#pragma once
// A span of calendar time between two catalog date-times; either end may be empty (open).
#include "catalog/storage/db_datetime.h"

namespace catalog {

class CCalendarDateRange {
 public:
  CCalendarDateRange() = default;
  CCalendarDateRange(const DBDateTime& from, const DBDateTime& to) : start(from), end(to) {}
  virtual ~CCalendarDateRange() = default;

  const DBDateTime& GetStart() const { return start; }
  const DBDateTime& GetEnd() const { return end; }

  DBDateTime start, end;
};

}  // namespace catalog
