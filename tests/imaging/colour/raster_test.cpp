/*
 * Checks the helper that spreads image rows over threads, first alone and then through a real
 * filter. ForRowsReporting runs one callback for each row, possibly on several threads, and passes
 * the rows to a second callback in ascending order until that one returns false.
 */
#include "imaging/colour/raster.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "../test_images.h"
#include "imaging/colour/adjust.h"

using namespace imaging;
using namespace imaging::test;

namespace {

TEST(RowBands, EveryRowOnceAndReportsInOrder) {
  // Work large enough for several threads.
  for (int rows : {1, 7, 1000, 4099}) {
    // Atomic, because rows may be handled on different threads; a count rather than a flag also
    // catches a row done twice.
    std::vector<std::atomic<int>> done(static_cast<std::size_t>(rows));
    std::vector<int> reported;
    const bool finished = ForRowsReporting(
        rows, std::size_t(1) << 20, [&](int row) { done[std::size_t(row)]++; },
        [&](int row) {
          reported.push_back(row);
          return true;
        });
    EXPECT_TRUE(finished);
    ASSERT_EQ(int(reported.size()), rows);
    for (int i = 0; i < rows; ++i) {
      EXPECT_EQ(done[std::size_t(i)].load(), 1) << rows << " rows, row " << i;
      EXPECT_EQ(reported[std::size_t(i)], i);
    }
  }
}

TEST(RowBands, StopEndsTheReports) {
  std::vector<int> reported;
  const bool finished = ForRowsReporting(
      3000, std::size_t(1) << 20, [](int) {},
      [&](int row) {
        reported.push_back(row);
        return row < 10;
      });
  EXPECT_FALSE(finished);
  // Row 10 is recorded before its callback returns false, so rows 0..10 make 11 reports.
  EXPECT_EQ(reported.size(), 11u);
}

TEST(RowBands, ParallelResultsEqualThePerPixelRule) {
  // Large enough to be split over threads.
  auto src = MakeRgb24(1600, 1200, [](int x, int row) {
    // The colour depends on column and row, so a band written to the wrong place would show.
    return Bgr{BYTE(x * 7 + row), BYTE(x ^ row), BYTE(row * 3)};
  });
  DibPtr out(NegativeDib(src.get()));
  ASSERT_TRUE(out);
  for (int row = 0; row < 1200; row += 7)
    for (int x = 0; x < 1600; x += 13) {
      const Bgr s = At(*src, x, row), d = At(*out, x, row);
      ASSERT_EQ(d, (Bgr{BYTE(255 - s[0]), BYTE(255 - s[1]), BYTE(255 - s[2])})) << x << "," << row;
    }
}

}  // namespace
