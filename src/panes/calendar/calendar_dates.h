#pragma once
// Date steps the calendar controls share: blocks and cells of each view (0 year, 1 month,
// 2 day), whole-unit moves, and Julian day numbers.
#include <tuple>

#include "foundation/util/date_time_fields.h"

namespace calendar_dates {

using foundation::DateTimeFields;

// Julian day number of a Gregorian date (2000-01-01 gives 2451545).
int DayNumber(const DateTimeFields& date);
// Day 1 of the month `months` after the date's month (negative: before), 00:00:00.
DateTimeFields AddMonths(const DateTimeFields& date, int months);
// The block that holds a date: (y, 1, 1), (y, m, 1) or (y, m, d), time 0.
DateTimeFields BlockOf(const DateTimeFields& date, int mode);
// A block moved by whole units (years, months or days).
DateTimeFields AddUnits(const DateTimeFields& block, int mode, int units);
// The cell that holds a date: its month, day or hour, and the cell's last second.
DateTimeFields CellOf(const DateTimeFields& date, int mode);
DateTimeFields CellEnd(const DateTimeFields& cell, int mode);
// A cell moved by whole cells (months, days or hours).
DateTimeFields AddCells(const DateTimeFields& cell, int mode, int cells);
// The key a count is kept under: the date's fields down to the view's cell, the others 0.
std::tuple<int, int, int, int> CountKey(const DateTimeFields& date, int mode);
// The last second of the day.
DateTimeFields EndOfDay(const DateTimeFields& date);
// 0 Sunday .. 6 Saturday.
int Weekday(const DateTimeFields& date);

}  // namespace calendar_dates
