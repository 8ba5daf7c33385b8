/*
 * Does set arithmetic on the selection's ranges, in place and in steps of one second. AddRange
 * only inserts, so overlaps stay until a merge has run, while RemoveRange and ClipRangesToSpan cut
 * what is already there. Merging and cutting expect each range to start no later than it ends.
 */
#include "panes/calendar/calendar_selection.h"

#include <algorithm>

using foundation::DateTimeFields;
using foundation::DateTimeSpan;

namespace {

const DateTimeSpan kOneSecond(0, 0, 0, 1);

bool Touch(const CalendarRange& a, const CalendarRange& b) {
  return a.Contains(b.start) || a.Contains(b.end) || b.Contains(a.start) || b.Contains(a.end) ||
         (a.end + kOneSecond).IsEqual(b.start) || (b.end + kOneSecond).IsEqual(a.start);
}

}  // namespace

bool RangesContain(const CalendarRanges& ranges, const DateTimeFields& date) {
  return std::any_of(ranges.begin(), ranges.end(),
                     [&](const CalendarRange& r) { return r.Contains(date); });
}

void AddRange(CalendarRanges& ranges, const CalendarRange& range) {
  const auto at = std::find_if(ranges.begin(), ranges.end(), [&](const CalendarRange& r) {
    return r.start.IsNotBefore(range.start);
  });
  ranges.insert(at, range);
}

void MergeRanges(CalendarRanges& ranges) {
  for (std::size_t i = 0; i + 1 < ranges.size(); ++i) {
    std::size_t j = i + 1;
    while (j < ranges.size()) {
      CalendarRange& a = ranges[i];
      const CalendarRange& b = ranges[j];
      if (!Touch(a, b)) {
        ++j;
        continue;
      }
      a.start = a.start.IsBefore(b.start) ? a.start : b.start;
      a.end = a.end.IsAfter(b.end) ? a.end : b.end;
      ranges.erase(ranges.begin() + std::ptrdiff_t(j));
    }
  }
}

// One pass can miss a pair. With days 1-2, 5-6 and 3-4 in that order, the first range is compared
// with 5-6 before it grows to 1-4 by taking in 3-4. The second pass joins 1-4 and 5-6, and the
// third finds the size unchanged and ends the loop.
void MergeAllRanges(CalendarRanges& ranges) {
  std::size_t before = 0;
  do {
    before = ranges.size();
    MergeRanges(ranges);
  } while (ranges.size() != before);
}

void RemoveRange(CalendarRanges& ranges, const CalendarRange& range) {
  const DateTimeFields& a = range.start;
  const DateTimeFields& b = range.end;
  std::size_t i = 0;
  while (i < ranges.size()) {
    // Copies, because the split below overwrites the start and still needs the old one.
    const DateTimeFields s = ranges[i].start, e = ranges[i].end;
    if (a.IsAfter(s)) {
      if (a.IsBefore(e)) {
        if (b.IsNotBefore(e)) {
          ranges[i].end = a - kOneSecond;
        } else {
          // Removing days 4-5 from days 1-10 leaves 6-10 in this slot and inserts 1-3 behind it;
          // the extra step of i passes over the inserted part, which is already cut.
          ranges[i].start = b + kOneSecond;
          ranges.insert(ranges.begin() + std::ptrdiff_t(i) + 1, CalendarRange(s, a - kOneSecond));
          ++i;
        }
      }
    } else if (b.IsNotBefore(s)) {
      if (b.IsNotBefore(e)) {
        ranges.erase(ranges.begin() + std::ptrdiff_t(i));
        continue;
      }
      ranges[i].start = b + kOneSecond;
    }
    ++i;
  }
}

void ClipRangesToSpan(CalendarRanges& ranges, const DateTimeFields& first,
                      const DateTimeFields& last) {
  std::size_t i = 0;
  while (i < ranges.size()) {
    CalendarRange& r = ranges[i];
    if ((r.start.IsBefore(first) && r.end.IsBefore(first)) ||
        (r.start.IsAfter(last) && r.end.IsAfter(last))) {
      // The next range moves into slot i, so i must not advance.
      ranges.erase(ranges.begin() + std::ptrdiff_t(i));
      continue;
    }
    if (r.start.IsBefore(first)) r.start = first;
    if (r.end.IsAfter(last)) r.end = last;
    ++i;
  }
}

bool SameRanges(const CalendarRanges& a, const CalendarRanges& b) {
  return a == b;
}
