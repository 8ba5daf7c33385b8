#pragma once
// The calendar's selection: an ordered set of CalendarRange that the three controls share.
// After every commit its ranges are pairwise disjoint and not touching; one second is the
// smallest step, so two ranges touch when the end of one plus one second is the start of the
// other.
#include <vector>

#include "foundation/util/date_time_fields.h"
#include "panes/calendar/calendar_range.h"

using CalendarRanges = std::vector<CalendarRange>;

// Some range contains the date.
bool RangesContain(const CalendarRanges& ranges, const foundation::DateTimeFields& date);
// Inserts `range` before the first range whose start is not earlier than its own, or at the
// end; no merging.
void AddRange(CalendarRanges& ranges, const CalendarRange& range);
// One merging pass: overlapping or touching ranges become one, in the place of the first.
void MergeRanges(CalendarRanges& ranges);
// Merges until no two ranges overlap or touch.
void MergeAllRanges(CalendarRanges& ranges);
// Subtracts `range` from every range of the set; a range strictly inside another splits it
// (the later part stays in place, the earlier one follows it).
void RemoveRange(CalendarRanges& ranges, const CalendarRange& range);
// Drops the ranges wholly outside [first, last] and cuts the others to it; every range is
// examined once.
void ClipRangesToSpan(CalendarRanges& ranges, const foundation::DateTimeFields& first,
                      const foundation::DateTimeFields& last);
// The two sets hold the same ranges in the same order.
bool SameRanges(const CalendarRanges& a, const CalendarRanges& b);
