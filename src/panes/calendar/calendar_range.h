#pragma once
// A selected span of calendar time in the two forms the calendar uses: CalendarRange, the
// working form the controls step by fields, and catalog::CCalendarDateRange, the form the
// rest of the program carries. Both bounds are inclusive wall-clock fields: no time zone is
// applied either way, and a range the calendar makes ends on the last second of its last
// cell (…:59:59).
#include <vector>

#include "catalog/storage/calendar_date_range.h"
#include "foundation/util/date_time_fields.h"

struct CalendarRange {
  CalendarRange() = default;
  CalendarRange(const foundation::DateTimeFields& first, const foundation::DateTimeFields& last)
      : start(first), end(last) {}

  void Set(const foundation::DateTimeFields& first, const foundation::DateTimeFields& last) {
    start = first;
    end = last;
  }
  // Inclusive at both ends, whichever of the two bounds is the earlier.
  bool Contains(const foundation::DateTimeFields& date) const;

  friend bool operator==(const CalendarRange& a, const CalendarRange& b) {
    return a.start.IsEqual(b.start) && a.end.IsEqual(b.end);
  }

  foundation::DateTimeFields start;
  foundation::DateTimeFields end;
};

// The exchange form of a range: each bound the file time of its fields, milliseconds 0. A
// bound whose fields form no date stays empty.
catalog::CCalendarDateRange ToDateRange(const CalendarRange& range);
// False (and `out` unchanged) when either bound is empty or no date.
bool FromDateRange(const catalog::CCalendarDateRange& range, CalendarRange& out);
// The ranges of a selection in order; the reverse skips ranges with an empty bound.
std::vector<catalog::CCalendarDateRange> ToDateRanges(const std::vector<CalendarRange>& ranges);
std::vector<CalendarRange> FromDateRanges(const std::vector<catalog::CCalendarDateRange>& ranges);
