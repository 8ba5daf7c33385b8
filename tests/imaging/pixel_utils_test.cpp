/*
 * Checks the histogram, pixel, sampling, line-table and point-list helpers on images small enough
 * to work out the results by hand. The functions fill buffers or images that the test provides,
 * and those with a status return 1 when done or 0 when they refuse the input or the progress
 * callback stops them. Row and the raw bits count rows from the bottom up, which several expected
 * values rest on.
 */
#include "imaging/pixel_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "test_images.h"

using namespace imaging;
using namespace imaging::test;

namespace {

TEST(Histogram, SixtyFourBitWordsAndLuminance) {
  Dib d;
  d.Create(2, 1, 64);
  const WORD px[8] = {65535, 0, 0, 9, 1000, 2000, 3000, 9};
  std::memcpy(d.bits, px, sizeof(px));
  // The red array starts filled with 7 to show that old counts are cleared; the arrays need 65536
  // entries because the 16-bit words index them directly.
  std::vector<int> r(65536, 7), g(65536), b(65536), l(65536);
  ASSERT_EQ(ComputeDibHistogram(d.header, d.bits, r.data(), g.data(), b.data(), l.data()), 1);
  EXPECT_EQ(r[65535], 1);
  EXPECT_EQ(r[1000], 1);
  EXPECT_EQ(r[7], 0);  // cleared first
  // Luminance is (299 r + 587 g + 114 b) / 1000 in integers: the pure red pixel falls in bin 19594
  // and the other in 1815.
  EXPECT_EQ(l[299 * 65535 / 1000], 1);
  EXPECT_EQ(l[(299 * 1000 + 587 * 2000 + 114 * 3000) / 1000], 1);
}

TEST(Histogram, RefusedLayoutsLeaveTheArraysAlone) {
  std::vector<int> counts(256, 5);
  Dib d32;
  d32.Create(2, 2, 32);
  EXPECT_EQ(ComputeDibHistogram(d32.header, d32.bits, counts.data(), nullptr, nullptr, nullptr), 0);
  auto rgb = Rgb24Of(2, 2, [](int, int) { return 0; });
  // Only the compression field changes, so a 24-bit image is refused by its header alone.
  rgb->header->biCompression = BI_BITFIELDS;
  EXPECT_EQ(ComputeDibHistogram(rgb->header, rgb->bits, counts.data(), nullptr, nullptr, nullptr),
            0);
  EXPECT_EQ(counts[0], 5);
  EXPECT_EQ(ComputeLuminanceHistogram(d32.header, d32.bits, counts.data()), 0);
}

TEST(Histogram, LuminanceOfPaletteIndicesAndGrey16HighBytes) {
  auto pal = Indexed(3, 2, 8, GreyRamp(256), [](int x, int) { return x * 100; });
  std::vector<int> counts(256);
  ASSERT_EQ(ComputeLuminanceHistogram(pal->header, pal->bits, counts.data()), 1);
  EXPECT_EQ(counts[200], 2);

  Dib g;
  g.Create(3, 2, 16, 0, nullptr, nullptr, 1);  // odd width: each row has 2 padding bytes
  // Fills the padding with 0xEE, so bin 0xEE would be non-zero if row ends were counted as pixels.
  std::memset(g.bits, 0xEE, std::size_t(g.GetImageSize()));
  // Bins are high bytes, so 0x02FF counts under 2, not 3.
  const WORD row[3] = {0x0100, 0x02FF, 0xFF00};
  std::memcpy(g.Row(0), row, 6);
  std::memcpy(g.Row(1), row, 6);
  ASSERT_EQ(ComputeGray16Histogram(g.header, g.bits, counts.data()), 1);
  EXPECT_EQ(counts[1], 2);
  EXPECT_EQ(counts[2], 2);
  EXPECT_EQ(counts[255], 2);
  EXPECT_EQ(counts[0xEE], 0);
}

TEST(Histogram, PercentProgressAndStop) {
  auto rgb = Rgb24Of(1, 3, [](int, int) { return 0; });
  static std::vector<int> seen;
  seen.clear();
  auto record = [](DibProgressContext ctx, int v, int total) {
    seen.push_back(v);
    EXPECT_EQ(total, 100);
    // The context decides the outcome: the run given 1 continues to the end, and the run given 0
    // stops and returns 0.
    return int(ctx);
  };
  std::vector<int> l(256);
  EXPECT_EQ(
      ComputeDibHistogram(rgb->header, rgb->bits, nullptr, nullptr, nullptr, l.data(), record, 1),
      1);
  EXPECT_EQ(seen, (std::vector<int>{33, 66, 100}));
  EXPECT_EQ(
      ComputeDibHistogram(rgb->header, rgb->bits, nullptr, nullptr, nullptr, l.data(), record, 0),
      0);
}

TEST(PixelHelpers, ClampAndAddToPixel) {
  struct Case {
    int v, lo, hi, out;
  };
  for (const Case& c :
       {Case{5, 0, 10, 5}, Case{-1, 0, 10, 0}, Case{11, 0, 10, 10}, Case{0, 0, 0, 0}}) {
    int v = c.v;
    ClampInt(&v, c.lo, c.hi);
    EXPECT_EQ(v, c.out);
  }
  BYTE px[3] = {10, 250, 128};
  // Sums are held within 0 to 255: 250 + 10 stops at 255, and the later -30 takes 20 to 0 while
  // 138 becomes 108.
  AddToPixel(px, 10);
  EXPECT_EQ(px[0], 20);
  EXPECT_EQ(px[1], 255);
  AddToPixel(px, -30);
  EXPECT_EQ(px[0], 0);
  EXPECT_EQ(px[2], 108);
}

TEST(PixelHelpers, FillCopyAndPasteRectangles) {
  auto img = Rgb24Of(5, 4, [](int x, int y) { return 0x010000 * x + 0x000100 * y; });
  Dib pal;
  pal.Create(2, 2, 8, 256);
  EXPECT_EQ(FillDibColor(&pal, 0), 0);

  Dib part;
  part.Create(3, 2, 24);
  ASSERT_EQ(FillDibColor(&part, RGB(1, 2, 3)), 1);
  EXPECT_EQ(part.Row(1)[6], 3);  // blue first
  EXPECT_EQ(part.Row(1)[8], 1);
  // Storage rows 1..2, columns 3..5 (column 5 lies outside the 5-wide image and is skipped).
  ASSERT_EQ(CopyDibRect(img.get(), &part, 3, 3, 6, 1), 1);
  // The rectangle is given as left, top, right, bottom with the right and top bounds excluded; top
  // is the larger row number because storage rows grow upwards.
  EXPECT_EQ(part.Row(0)[2], 3);  // red of source column 3
  EXPECT_EQ(part.Row(1)[5], 4);  // red of source column 4
  EXPECT_EQ(part.Row(1)[8], 1);  // skipped: the fill stays
  EXPECT_EQ(part.Row(0)[1], img->Row(1)[1]);

  ASSERT_EQ(PasteDibAt(&part, img.get(), -1, 2, 2, 0), 1);
  EXPECT_EQ(img->Row(0)[2], part.Row(0)[5]);  // part column 1 -> image column 0
  EXPECT_EQ(CopyDibRect(&pal, &part, 0, 1, 1, 0), 0);
}

TEST(PixelHelpers, BilinearSamplingFallsBackAtTheLastColumnAndRow) {
  auto img = Rgb24({{0x000000, 0x0000FF}, {0x000000, 0x000064}});  // storage row 0 is the bottom
  BYTE out[3];
  SampleBilinear(img->bits, img->GetStride(), out, 2, 2, 0.5, 0.0);
  EXPECT_EQ(out[0], 50);  // half of 100 on the bottom row
  SampleBilinear(img->bits, img->GetStride(), out, 2, 2, 0.5, 0.5);
  // All four pixels count a quarter: 127.5 from the upper row and 50 from the lower average to
  // 88.75, cut to 88.
  EXPECT_EQ(out[0], int(0.5 * (0.5 * 0 + 0.5 * 255) + 0.5 * (0.5 * 0 + 0.5 * 100)));
  SampleBilinear(img->bits, img->GetStride(), out, 2, 2, 1.0, 1.0);
  EXPECT_EQ(out[0], 255);
  SampleBilinear(img->bits, img->GetStride(), out, 2, 2, 1.5, 1.25);  // both neighbours outside
  EXPECT_EQ(out[0], 255);

  const WORD px[8] = {0, 0, 0, 0, 1000, 2000, 3000, 4000};
  WORD w[4];
  SampleBilinear64(px, w, 2, 1, 0.25, 0.0);
  EXPECT_EQ(w[0], 250);
  EXPECT_EQ(w[3], 1000);
}

TEST(LineTable, ZeroDegreesGivesHorizontalLines) {
  const int w = 6, h = 4;
  auto img = Rgb24Of(w, h, [](int x, int y) { return x + 16 * y; });
  LineTable t;
  t.Init(nullptr, 0, 0, 1);
  ASSERT_EQ(t.Build(w, h, 0, img->header, img->bits), 1);
  // For w = 6 this is 8, so the table has 12 lines with offsets from -8 to 3.
  const int wByS = int(w / std::sin(0.78525));
  EXPECT_EQ(t.count, h + wByS);
  EXPECT_EQ(t.direction, -1);
  EXPECT_EQ(t.GetLine(t.count), nullptr);
  // Offset k = -wByS + i; at 0 degrees the line stays on storage row trunc(k + 0.5), which
  // truncates toward zero, so the line of offset -1 lies on row 0 as well.
  for (int i = 0; i < t.count; ++i) {
    const int k = int(-wByS + i + 0.5);
    const LineTable::Line* line = t.GetLine(i);
    // Offsets -8 to -2 miss the image at this angle; first = -1 marks such a line, so its points
    // are not looked at.
    if (-wByS + i < -1) {
      EXPECT_EQ(line->first, -1);
      continue;
    }
    ASSERT_EQ(line->first, 0);
    ASSERT_EQ(line->last, w - 1);
    for (int j = 0; j < w; ++j) {
      EXPECT_EQ(line->points[j].x, j);
      EXPECT_EQ(line->points[j].y, k);
      EXPECT_EQ(line->points[j].blue, BYTE(img->Row(k)[3 * j]));
    }
  }
}

TEST(LineTable, SlopedLinesStayInsideTheImage) {
  auto img = Rgb24Of(20, 15, [](int x, int y) { return x * y; });
  for (int angle : {0, 30, 45, 60, 90, 120, 150, 180, 200, 250, 300, 350}) {
    LineTable t;
    static int calls;
    calls = 0;
    t.Init([](DibProgressContext, int, int) { return ++calls, 1; }, 0, 0, 2);
    ASSERT_EQ(t.Build(20, 15, angle, img->header, img->bits), 1) << angle;
    EXPECT_EQ(calls, t.count);
    int kept = 0;
    for (int i = 0; i < t.count; ++i) {
      const auto* line = t.GetLine(i);
      if (line->first < 0) continue;
      const auto& p = line->points[line->first];
      ASSERT_TRUE(p.x >= 0 && p.x < 20 && p.y >= 0 && p.y < 15) << angle;
      kept += line->last - line->first + 1;
    }
    // Guards against a build that passes the bounds check by keeping almost nothing: more than 150
    // points must remain for the 300 pixels.
    EXPECT_GT(kept, 20 * 15 / 2) << angle;
  }
  LineTable stopped;
  stopped.Init([](DibProgressContext, int, int) { return 0; }, 0, 0, 1);
  EXPECT_EQ(stopped.Build(20, 15, 10, img->header, img->bits), 0);
}

TEST(PointList, PushContainsAndRotate) {
  PointList p;
  ASSERT_EQ(p.Init(2), 1);
  EXPECT_EQ(p.Push(10, 0), 1);
  EXPECT_EQ(p.Push(0, -5), 1);
  // The list holds two points, as given to Init, so a third is refused and not stored.
  EXPECT_EQ(p.Push(1, 1), 0);
  EXPECT_EQ(p.Contains(0, -5), 1);
  EXPECT_EQ(p.Contains(1, 1), 0);
  // A quarter turn maps (x, y) to (-y, x), so (0, -5) becomes (5, 0).
  p.Rotate(90);
  EXPECT_EQ(p.points[0].x, 0);
  EXPECT_EQ(p.points[0].y, 10);
  EXPECT_EQ(p.points[1].x, 5);
  EXPECT_EQ(p.points[1].y, 0);
}

}  // namespace
