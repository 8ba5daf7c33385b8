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
  std::vector<foundation::DateTimeFields> dates;
  for (const char* t : taken) dates.push_back(TakenFields(t));
  if (dates.empty()) return true;
  std::sort(dates.begin(), dates.end(),
            [](const auto& a, const auto& b) { return a.FormatDigits() < b.FormatDigits(); });
  foundation::DateTimeFields at = dates.front() - foundation::DateTimeSpan(0, 0, 0, 1);
  for (const foundation::DateTimeFields& want : dates) {
    foundation::DateTimeFields next;
    if (!cache.GetNextDate(at, &next) || next.FormatDigits() != want.FormatDigits()) return false;
    at = next;
  }
  return true;
}

inline bool AwaitCatalogDates(CCalendarCache& cache, const std::vector<const char*>& taken) {
  return picora::test::PumpUntil([&] { return CatalogHoldsDates(cache, taken); }, 30000);
}

}  // namespace panes_test
