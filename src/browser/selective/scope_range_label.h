#pragma once
// The label of a calendar date range in the selective-browsing tree: as brief as the range's
// ends allow (whole years, whole months, whole days, else hours).
#include <string>

#include "catalog/storage/calendar_date_range.h"

// `use24HourClock` picks the hour form; the 12-hour form marks hours with strings 1120/1121.
std::string FormatScopeRangeLabel(const catalog::CCalendarDateRange& range, bool use24HourClock);
