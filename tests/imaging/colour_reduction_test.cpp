#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "imaging/colour/reduce_colors.h"
#include "imaging/pixel_format.h"
#include "imaging/quantizers.h"
#include "test_images.h"

using namespace imaging;
using namespace imaging::test;

namespace {

TEST(ColorCube, LevelsForEachRequest) {
  struct Case {
    int max, blue, green, red, count;
  };
  const Case cases[] = {{8, 2, 2, 2, 8},     {16, 2, 3, 2, 12},   {64, 4, 4, 4, 64},
                        {100, 4, 5, 5, 100}, {128, 5, 5, 5, 125}, {216, 6, 6, 6, 216},
                        {236, 6, 6, 6, 216}, {240, 5, 8, 6, 240}, {256, 6, 7, 6, 252}};
  for (const auto& c : cases) {
    ColorCubeQuantizer q;
    ASSERT_EQ(q.Init(c.max, 0, 4, 24, nullptr), 1);
    EXPECT_EQ(q.levels[0], c.blue) << c.max;
    EXPECT_EQ(q.levels[1], c.green) << c.max;
    EXPECT_EQ(q.levels[2], c.red) << c.max;
    EXPECT_EQ(q.colorCount, c.count) << c.max;
  }
  ColorCubeQuantizer tiny;
  tiny.Init(7, 0, 4, 24, nullptr);
  EXPECT_EQ(tiny.colorCount, 0);
}

TEST(ColorCube, CubeColoursAndPlainMapping) {
  ColorCubeQuantizer q;
  q.Init(240, 0, 3, 24, nullptr);
  RGBQUAD pal[256];
  ASSERT_EQ(q.GetPalette(pal), 240);
  EXPECT_EQ(pal[0], (RGBQUAD{0, 0, 0, 0}));
  EXPECT_EQ(pal[239], (RGBQUAD{255, 255, 255, 0}));
  EXPECT_EQ(pal[1], (RGBQUAD{0, 0, 51, 0}));  // red is the fastest index: 6 levels of 51
  // Plain mapping picks the nearest level of each component.
  const BYTE row[9] = {255, 255, 255, 0, 0, 30, 0, 0, 0};
  BYTE out[3];
  q.QuantizeRow(row, out, 0);
  EXPECT_EQ(out[0], 239);
  EXPECT_EQ(out[1], 1);  // red 30 is nearer 51 than 0
  EXPECT_EQ(out[2], 0);
}

TEST(ColorCube, SixteenBitOutput) {
  ColorCubeQuantizer plain;
  plain.Init(65536, 0, 1, 24, nullptr);
  const BYTE px[3] = {7, 128, 255};  // blue 7, green 128, red 255
  WORD w = 0;
  plain.QuantizeRow(px, reinterpret_cast<BYTE*>(&w), 0);
  EXPECT_EQ(w, 0x7E00);

  // The 5-bit ordered methods: 255 stays 255, and at a matrix value of 0, 8 moves up to 16.
  ColorCubeQuantizer five;
  five.Init(65536, ColorCubeQuantizer::kOrdered5Bit, 2, 24, nullptr);
  const BYTE two[6] = {8, 8, 8, 255, 255, 255};
  BYTE out[6];
  five.QuantizeRow(two, out, 7);  // matrix row (7 + 1) mod 8 = 0, column 0
  EXPECT_EQ(out[2], 16);          // red uses the Bayer matrix, whose cell (0, 0) is 0
  EXPECT_EQ(out[3], 255);
  EXPECT_EQ(out[5], 255);
}

// Grey 100 between the two levels 0 and 255: the first pixel in running order has no
// error to receive and goes black, the next gets its error and goes white.
TEST(Dithering, DirectionsOfBothQuantizers) {
  const std::vector<BYTE> grey(15, 100);
  for (int rowIndex : {0, 1, 2, 3}) {
    ColorCubeQuantizer q;
    q.Init(8, ColorCubeQuantizer::kDiffusion, 5, 24, nullptr);
    BYTE out[5];
    q.QuantizeRow(grey.data(), out, rowIndex);
    const bool forward = rowIndex % 2 == 0;
    EXPECT_EQ(out[forward ? 0 : 4], 0) << rowIndex;
    EXPECT_EQ(out[forward ? 1 : 3], 7) << rowIndex;
  }
  auto median = std::make_unique<MedianCutQuantizer>();
  median->Init(2, true, 5, nullptr);
  const RGBQUAD bw[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  median->SetPalette(bw);
  BYTE out[5];
  median->MapRow(grey.data(), out, 5);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 1);
  auto second = std::make_unique<MedianCutQuantizer>();
  second->Init(2, true, 5, nullptr);
  second->SetPalette(bw);
  const std::vector<BYTE> black(15, 0);
  second->MapRow(black.data(), out, 5);  // first call runs left to right and leaves no error
  second->MapRow(grey.data(), out, 5);   // the second runs right to left
  EXPECT_EQ(out[4], 0);
  EXPECT_EQ(out[3], 1);
}

TEST(MedianCut, PaletteFromTheImage) {
  // One colour: one palette entry, the centre of its histogram cell.
  auto one = Rgb24Of(4, 4, [](int, int) { return 0x123456; });
  std::unique_ptr<Dib> r(ReduceDibColors(one.get(), 3, 8, 236));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->GetColorCount(), 236);
  const RGBQUAD centre{BYTE(8 * (0x56 >> 3) + 4), BYTE(4 * (0x34 >> 2) + 2),
                       BYTE(8 * (0x12 >> 3) + 4), 0};
  EXPECT_EQ(r->GetPalette()[0], centre);
  for (int i = 1; i < 236; ++i) ASSERT_EQ(r->GetPalette()[i], (RGBQUAD{0, 0, 0, 0})) << i;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(r->Row(y)[x], 0);

  // Few populated cells: at most that many colours.
  auto three = Rgb24Of(9, 9, [](int x, int) {
    return x % 3 == 0 ? 0xFF0000 : x % 3 == 1 ? 0x00FF00 : 0x0000FF;
  });
  std::unique_ptr<Dib> t(ReduceDibColors(three.get(), 3, 8, 240));
  ASSERT_TRUE(t);
  EXPECT_EQ(t->header->biClrUsed, 240u);
  int used = 0;
  for (int i = 0; i < 240; ++i) used += t->GetPalette()[i] != RGBQUAD{0, 0, 0, 0};
  EXPECT_EQ(used, 3);
}

TEST(MedianCut, HistogramCellsStopCountingAt65535) {
  // 100000 pixels in one cell and 60000 in the next blue cell, one box: the colour is the
  // weighted mean with the first count held at 65535.
  auto img =
      Rgb24Of(400, 400, [](int x, int y) { return (y * 400 + x) < 100000 ? 0x000000 : 0x000008; });
  auto q = std::make_unique<MedianCutQuantizer>();
  q->Init(1, false, 400, nullptr);
  for (int y = 0; y < 400; ++y) q->CountRow(img->Row(y));
  q->SelectColors();
  const int total = 65535 + 60000;
  EXPECT_EQ(q->colorMap[0][0], (4 * 65535 + 12 * 60000 + total / 2) / total);
}

TEST(ReduceDibColors, CubeRequestsAndPaletteSizes) {
  auto img =
      Rgb24Of(7, 5, [](int x, int y) { return (x * 40) | (y * 60) << 8 | ((x + y) * 20) << 16; });
  for (int method : {0, 1, 2}) {
    std::unique_ptr<Dib> r(ReduceDibColors(img.get(), method, 8, 236));
    ASSERT_TRUE(r) << method;
    EXPECT_EQ(r->header->biClrUsed, 236u);
    EXPECT_EQ(r->header->biClrImportant, 236u);
    EXPECT_EQ(r->GetPalette()[215], (RGBQUAD{255, 255, 255, 0}));
    EXPECT_EQ(r->GetPalette()[216], (RGBQUAD{0, 0, 0, 0}));
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 7; ++x) ASSERT_LT(r->Row(y)[x], 216);
  }
  // Palette and 5-5-5 sources go through the same cube.
  auto pal = Indexed(5, 3, 4, GreyRamp(16), [](int x, int) { return x * 3; });
  for (int method : {0, 1, 2})
    EXPECT_TRUE(std::unique_ptr<Dib>(ReduceDibColors(pal.get(), method, 8, 240))) << method;
  std::unique_ptr<Dib> w16(ReduceDibColors(img.get(), 1, 16, 0));
  ASSERT_TRUE(w16);
  EXPECT_EQ(w16->GetPixelFormat(), kFormatRgb555);
}

TEST(ReduceDibColors, RefusedRequests) {
  auto img = Rgb24Of(3, 3, [](int, int) { return 0; });
  const std::vector<RGBQUAD> target(236);
  struct Case {
    int method, bits, colours;
    bool palette;
  };
  const Case cases[] = {
      {0, 8, 236, true},  {1, 8, 236, true},  {3, 8, 236, true},  // a target palette needs method 2
      {0, 8, 1, false},   {0, 8, 257, false}, {0, 8, 7, false},   // no cube below 8 colours
      {3, 8, 200, false},  // the median cut needs 236 entries
      {1, 16, 5, false},  {0, 4, 16, false},  {0, 24, 0, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ReduceDibColors(img.get(), c.method, c.bits, c.colours, nullptr, 0,
                              c.palette ? target.data() : nullptr),
              nullptr)
        << c.method << " " << c.bits << " " << c.colours;
  std::vector<RGBQUAD> grey(236);
  for (int i = 0; i < 236; ++i) grey[std::size_t(i)] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
  std::unique_ptr<Dib> mapped(ReduceDibColors(img.get(), 2, 8, 236, nullptr, 0, grey.data()));
  ASSERT_TRUE(mapped);
  EXPECT_EQ(mapped->GetPalette()[100], grey[100]);
}

TEST(ReduceDibForDisplay, ByScreenDepth) {
  auto* shared = new SharedDib(*Rgb24Of(4, 4, [](int x, int y) { return x * 50 + y * 0x5000; }));
  struct Case {
    int screen, diffusion, bits;
    bool same;
  };
  for (const Case& c : {Case{8, 1, 8, false}, Case{8, 0, 8, false}, Case{16, 0, 16, false},
                        Case{24, 0, 24, true}, Case{32, 1, 24, true}}) {
    Dib* r = ReduceDibForDisplay(shared, c.diffusion, nullptr, 0, c.screen);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r == &shared->dib, c.same) << c.screen;
    EXPECT_EQ(r->GetBitCount(), c.bits) << c.screen;
    if (r != &shared->dib) delete r;
  }
  shared->Release();
  auto* pal = new SharedDib(*Indexed(4, 4, 8, GreyRamp(256), [](int x, int) { return x; }));
  EXPECT_EQ(ReduceDibForDisplay(pal, 0, nullptr, 0, 8), &pal->dib);
  std::unique_ptr<Dib> cube(ReduceDibForDisplay(pal, 1, nullptr, 0, 8));
  EXPECT_EQ(cube->GetColorCount(), 240);
  pal->Release();
}

TEST(ColorCubePalette, TwoHundredFortyEntries) {
  HPALETTE p = CreateColorCubePalette(1.0);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(GetPaletteSize(p), 240);
  PALETTEENTRY e[240];
  GetPaletteEntries(p, 0, 240, e);
  EXPECT_EQ(e[239], (PALETTEENTRY{255, 255, 255, 0}));
  EXPECT_EQ(e[1], (PALETTEENTRY{51, 0, 0, 0}));
  DeleteObject(p);
  HPALETTE g = CreateColorCubePalette(2.2);
  GetPaletteEntries(g, 1, 1, e);
  EXPECT_EQ(e[0].peRed, BYTE(int(255 * std::pow(51 * 0.00392156862745098, 1 / 2.2))));
  DeleteObject(g);
}

}  // namespace
