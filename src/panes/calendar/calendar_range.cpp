/*
 * Converts ranges between the field form and the file-time form, singly or as whole lists, and
 * tests whether a date lies in one; on the way out an impossible date becomes an empty bound, on
 * the way in it rejects its whole range.
 */
#include "panes/calendar/calendar_range.h"

using foundation::DateTimeFields;

bool CalendarRange::Contains(const DateTimeFields& date) const {
  if (start.IsBefore(end)) return date.IsNotBefore(start) && date.IsNotAfter(end);
  // Equal bounds take this branch too, and then only that one moment matches.
  return date.IsNotBefore(end) && date.IsNotAfter(start);
}

namespace {

catalog::DBDateTime ToDBDateTime(const DateTimeFields& fields) {
  FILETIME ft{};
  if (!fields.ToFileTime(ft)) return {};
  return catalog::DBDateTime(ft);
}

bool FromDBDateTime(const catalog::DBDateTime& value, DateTimeFields& out) {
  if (value.IsEmpty()) return false;
  DateTimeFields fields;
  if (!fields.FromFileTime(value.ToFileTime()) || fields.day == 0) return false;
  out = fields;
  return true;
}

}  // namespace

catalog::CCalendarDateRange ToDateRange(const CalendarRange& range) {
  return catalog::CCalendarDateRange(ToDBDateTime(range.start), ToDBDateTime(range.end));
}

bool FromDateRange(const catalog::CCalendarDateRange& range, CalendarRange& out) {
  DateTimeFields first, last;
  if (!FromDBDateTime(range.GetStart(), first) || !FromDBDateTime(range.GetEnd(), last))
    return false;
  // Both bounds are converted into locals first, so a good start with a bad end leaves `out`
  // untouched.
  out.Set(first, last);
  return true;
}

std::vector<catalog::CCalendarDateRange> ToDateRanges(const std::vector<CalendarRange>& ranges) {
  std::vector<catalog::CCalendarDateRange> out;
  out.reserve(ranges.size());
  for (const CalendarRange& range : ranges) out.push_back(ToDateRange(range));
  return out;
}

std::vector<CalendarRange> FromDateRanges(const std::vector<catalog::CCalendarDateRange>& ranges) {
  std::vector<CalendarRange> out;
  for (const catalog::CCalendarDateRange& range : ranges) {
    // The result can be shorter than the input, so an index into one list does not carry over to
    // the other.
    CalendarRange r;
    if (FromDateRange(range, r)) out.push_back(r);
  }
  return out;
}
