// The calendar's range set: adding, merging, removing and clipping day ranges, as tables of
// selections before and after; and the stored positions a damaged setting must not turn
// into day 0.
#include "panes/calendar/calendar_selection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "panes/calendar/calendar_view.h"

namespace {

using foundation::DateTimeFields;

// "10-12" is 2004-05-10 00:00:00 to 2004-05-12 23:59:59; "10.06-10.08" is 06:00:00 to 08:59:59
// of the 10th.
CalendarRange Days(int first, int last) {
  // Both bounds belong to the range, so the end is the day's last second: the 10th ends at
  // 23:59:59, one second before the 11th starts.
  return {DateTimeFields(2004, 5, first), DateTimeFields(2004, 5, last, 23, 59, 59)};
}
CalendarRange Hours(int day, int first, int last) {
  return {DateTimeFields(2004, 5, day, first), DateTimeFields(2004, 5, day, last, 59, 59)};
}

// Writes a start as day and hour and an end as day, hour and minute, in the order the ranges are
// stored: the whole of the 10th becomes "1000-102359". An empty set gives "".
std::string Show(const CalendarRanges& ranges) {
  std::string text;
  for (const CalendarRange& r : ranges)
    text += (text.empty() ? "" : " ") + r.start.FormatDigits().substr(6, 4) + "-" +
            r.end.FormatDigits().substr(6, 6);
  return text;
}

// Shared by the adding and removing tables; in the latter `added` holds the range to take away.
struct MergeCase {
  const char* name;
  CalendarRanges before;
  CalendarRange added;
  const char* after;
};

// Ranges one second apart count as adjacent and join, while the 10th and the 12th, with a whole
// day between them, stay two.
TEST(CalendarSelection, AddingMergesAdjacentAndOverlappingRanges) {
  const MergeCase cases[] = {
      {"into nothing", {}, Days(10, 10), "1000-102359"},
      {"adjacent after", {Days(10, 10)}, Days(11, 11), "1000-112359"},
      {"adjacent before", {Days(10, 10)}, Days(9, 9), "0900-102359"},
      {"overlapping", {Days(10, 14)}, Days(12, 20), "1000-202359"},
      {"apart stays apart", {Days(10, 10)}, Days(12, 12), "1000-102359 1200-122359"},
      {"inserted in order",
       {Days(10, 10), Days(20, 20)},
       Days(15, 15),
       "1000-102359 1500-152359 2000-202359"},
      {"a bridge joins three", {Days(10, 11), Days(14, 15)}, Days(12, 13), "1000-152359"},
      {"inside changes nothing", {Days(10, 20)}, Days(12, 13), "1000-202359"},
  };
  for (const MergeCase& c : cases) {
    CalendarRanges ranges = c.before;
    AddRange(ranges, c.added);
    // The expected text describes the set after both calls, not after AddRange alone.
    MergeAllRanges(ranges);
    EXPECT_EQ(Show(ranges), c.after) << c.name;
  }
}

// Nothing sorts or merges the result, so the order of the pieces counts: taking 06:00:00 to
// 08:59:59 out of the 10th leaves 09:00 onwards first, then 00:00 to 05:59:59.
TEST(CalendarSelection, RemovingCutsSplitsAndDrops) {
  const MergeCase cases[] = {
      {"from the middle splits, the later part first",
       {Days(1, 31)},
       Days(10, 12),
       "1300-312359 0100-092359"},
      {"the start", {Days(10, 20)}, Days(5, 12), "1300-202359"},
      {"the end", {Days(10, 20)}, Days(18, 25), "1000-172359"},
      {"all of it", {Days(10, 20)}, Days(10, 20), ""},
      {"several, each examined once", {Days(1, 2), Days(4, 5), Days(7, 8)}, Days(1, 8), ""},
      {"elsewhere", {Days(10, 20)}, Days(22, 25), "1000-202359"},
      {"hours of a day", {Days(10, 10)}, Hours(10, 6, 8), "1009-102359 1000-100559"},
  };
  for (const MergeCase& c : cases) {
    CalendarRanges ranges = c.before;
    RemoveRange(ranges, c.added);
    EXPECT_EQ(Show(ranges), c.after) << c.name;
  }
}

TEST(CalendarSelection, ClippingToTheDatedSpan) {
  CalendarRanges ranges = {Days(1, 3), Days(5, 12), Days(14, 16), Days(20, 31)};
  // Days 1-3 lie before the span and go, 5-12 loses its start, 14-16 stays whole and 20-31 is cut
  // at the 25th.
  ClipRangesToSpan(ranges, DateTimeFields(2004, 5, 8), DateTimeFields(2004, 5, 25, 23, 59, 59));
  EXPECT_EQ(Show(ranges), "0800-122359 1400-162359 2000-252359");
  // Works on the three ranges left by the first clip, none of which reaches 2005.
  ClipRangesToSpan(ranges, DateTimeFields(2005, 1, 1), DateTimeFields(2005, 12, 31, 23, 59, 59));
  EXPECT_TRUE(ranges.empty());
}

// A stored position must be exactly 14 digits that form a real date and time: 13 or 15 characters,
// month 13, February 30, day 0 and hour 24 are all refused.
TEST(CalendarSelection, StoredPositionsAreCheckedDates) {
  struct Case {
    const char* text;
    bool valid;
  };
  const Case cases[] = {
      {"20030201000000", true},  {"20040229235959", true},   {"", false},
      {"2003020100000", false},  {"200302010000001", false}, {"2003AB01000000", false},
      {"20031301000000", false}, {"20030230000000", false},  {"20030200000000", false},
      {"20030201240000", false}, {"00000000000000", false},  {"2003-2-1 000000", false},
  };
  for (const Case& c : cases) {
    // A date that no case uses, so a refused text that still altered the output would show.
    DateTimeFields date(1999, 9, 9);
    EXPECT_EQ(ParseStoredDate(c.text, date), c.valid) << c.text;
    if (c.valid)
      EXPECT_EQ(date.FormatDigits(), c.text);
    else
      EXPECT_EQ(date.FormatDigits(), "19990909000000") << "unchanged";
  }
}

}  // namespace
