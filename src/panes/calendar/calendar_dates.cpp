/*
 * Does calendar arithmetic on plain date values and keeps no state. A mode selects the step:
 * blocks are what a view shows, cells the next smaller unit inside it. Moves expect a value
 * already cut by BlockOf or CellOf, since month and year steps return day 1 at midnight.
 */
#include "panes/calendar/calendar_dates.h"

#include <algorithm>

namespace calendar_dates {

using foundation::DateTimeSpan;

int DayNumber(const DateTimeFields& date) {
  // Counts years from March, so a leap day falls at the year's end: January and February give a =
  // 1 and m = 10 or 11 of the year before.
  const int a = (14 - date.month) / 12;
  const int y = date.year + 4800 - a;
  const int m = date.month + 12 * a - 3;
  return date.day + (153 * m + 2) / 5 + 365 * y + y / 4 - y / 100 + y / 400 - 32045;
}

DateTimeFields AddMonths(const DateTimeFields& date, int months) {
  const int index = date.year * 12 + (date.month - 1) + months;
  // Rounds down for negative indexes too, keeping the month in 1 to 12: index -1 gives year -1,
  // month 12.
  const int year = index >= 0 ? index / 12 : (index - 11) / 12;
  return DateTimeFields(year, index - year * 12 + 1, 1);
}

DateTimeFields BlockOf(const DateTimeFields& date, int mode) {
  if (mode == 0) return DateTimeFields(date.year, 1, 1);
  if (mode == 1) return DateTimeFields(date.year, date.month, 1);
  return DateTimeFields(date.year, date.month, date.day);
}

DateTimeFields AddUnits(const DateTimeFields& block, int mode, int units) {
  if (mode == 0) return DateTimeFields(block.year + units, 1, 1);
  if (mode == 1) return AddMonths(block, units);
  // The span gets a non-negative count; the sign picks the operator.
  return units >= 0 ? block + DateTimeSpan(units) : block - DateTimeSpan(-units);
}

DateTimeFields CellOf(const DateTimeFields& date, int mode) {
  if (mode == 0) return DateTimeFields(date.year, date.month, 1);
  if (mode == 1) return DateTimeFields(date.year, date.month, date.day);
  return DateTimeFields(date.year, date.month, date.day, date.hour);
}

DateTimeFields CellEnd(const DateTimeFields& cell, int mode) {
  if (mode == 0)
    return DateTimeFields(cell.year, cell.month, foundation::DaysInMonth(cell.year, cell.month), 23,
                          59, 59);
  if (mode == 1) return EndOfDay(cell);
  return DateTimeFields(cell.year, cell.month, cell.day, cell.hour, 59, 59);
}

DateTimeFields AddCells(const DateTimeFields& cell, int mode, int cells) {
  if (mode == 0) return AddMonths(cell, cells);
  if (mode == 1) return cells >= 0 ? cell + DateTimeSpan(cells) : cell - DateTimeSpan(-cells);
  return cells >= 0 ? cell + DateTimeSpan(0, cells) : cell - DateTimeSpan(0, -cells);
}

std::tuple<int, int, int, int> CountKey(const DateTimeFields& date, int mode) {
  // Keys of different modes can coincide: a day's key equals that of its midnight hour, so keep
  // them apart.
  return {date.year, date.month, mode >= 1 ? date.day : 0, mode >= 2 ? date.hour : 0};
}

DateTimeFields EndOfDay(const DateTimeFields& date) {
  return DateTimeFields(date.year, date.month, date.day, 23, 59, 59);
}

int Weekday(const DateTimeFields& date) {
  // If the 1st is a Monday (1), the 15th gives (1 + 15 - 1) % 7 = 1, Monday again.
  return (foundation::DayOfWeekOfFirst(date.year, date.month) + date.day - 1) % 7;
}

}  // namespace calendar_dates
