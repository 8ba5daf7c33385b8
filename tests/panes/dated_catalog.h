#pragma once
// Dated pictures for the calendar tests over a real catalog: JPEGs made by ImageMagick and
// dated by exiftool, and a wait for the catalog itself to hold their dates. The file list
// marks an item scanned before its record is written, so a scanned list alone does not mean
// the catalog can count the item yet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/util/date_time_fields.h"
#include "panes/calendar/calendar_cache.h"
#include "qt_environment.h"

namespace panes_test {

// `taken` as exiftool writes it: "YYYY:MM:DD HH:MM:SS".
inline void MakeDatedJpeg(const std::filesystem::path& path, const char* taken, int shade) {
  const std::string quoted = "'" + path.string() + "'";
  ASSERT_EQ(std::system(("convert -size 16x16 xc:'#" + std::to_string(202020 + 111111 * shade) +
                         "' " + quoted + " && exiftool -q -overwrite_original -DateTimeOriginal='" +
                         taken + "' " + quoted + " >/dev/null")
                            .c_str()),
            0);
}

inline foundation::DateTimeFields TakenFields(const char* taken) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  std::sscanf(taken, "%d:%d:%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s);
  return foundation::DateTimeFields(y, mo, d, h, mi, s);
}

// True once stepping from date to next date through the catalog meets exactly the distinct
// `taken` dates, in order.
inline bool CatalogHoldsDates(CCalendarCache& cache, const std::vector<const char*>& taken) {
  std::vector<std::string> expected;
  for (const char* t : taken) expected.push_back(TakenFields(t).FormatDigits());
  std::sort(expected.begin(), expected.end());
  if (expected.empty()) return true;
  foundation::DateTimeFields at =
      TakenFields(*std::min_element(taken.begin(), taken.end(),
                                    [](const char* a, const char* b) { return std::string(a) < b; })) -
      foundation::DateTimeSpan(0, 0, 0, 1);
  for (const std::string& want : expected) {
    foundation::DateTimeFields next;
    if (!cache.GetNextDate(at, &next) || next.FormatDigits() != want) return false;
    at = next;
  }
  return true;
}

inline bool AwaitCatalogDates(CCalendarCache& cache, const std::vector<const char*>& taken) {
  return picora::test::PumpUntil([&] { return CatalogHoldsDates(cache, taken); }, 30000);
}

}  // namespace panes_test
