/*
 * Checks nearest-neighbour, area-averaging and filtered resizing, together with cropping, mostly
 * against values worked out by hand. ResizeDib picks a path from its method and from whether the
 * image grows or shrinks, and the tests show that the filtered path ran by comparing the output
 * byte for byte with a direct ResampleDib call. Both return a new image for the caller to own, or
 * null, while ResampleDibInto also tells why it failed through its return code.
 */
#include "imaging/resize.h"

#include <gtest/gtest.h>

#include <memory>

#include "imaging/pixel_format.h"
#include "test_images.h"

using namespace imaging;
using namespace imaging::test;

namespace {

// Returning 0 asks the running operation to give up, so the first progress report ends it.
int Stop(DibProgressContext, int, int) {
  return 0;
}

TEST(ResizeDib, NearestHalvingPicksRowsAndColumnsByTheAccumulator) {
  // 8-bit: pixel value = column, row = storage row index.
  auto eight = Indexed(100, 100, 8, GreyRamp(256), [](int x, int) { return x; });
  for (int y = 0; y < 100; ++y) eight->Row(y)[99] = BYTE(200 + y % 50);  // marks the storage row
  std::unique_ptr<Dib> half(ResizeDib(eight.get(), 50, 50, kResizeNearest));
  ASSERT_TRUE(half);
  EXPECT_EQ(half->GetBitCount(), 8);
  EXPECT_EQ(half->GetColorCount(), 256);
  const BYTE* row = half->Row(0);
  // Output column 0 takes source column 0 and the later ones checked take 2t - 1, so column 49
  // shows 97.
  EXPECT_EQ(row[0], 0);
  EXPECT_EQ(row[1], 1);
  EXPECT_EQ(row[2], 3);
  EXPECT_EQ(row[49], 97);
  for (int y = 0; y < 50; ++y) {
    // Source row MulDiv(y, 100, 50) = 2y: copy a row of it and check it is that row.
    std::vector<BYTE> expect(50);
    ScaleRow8Nearest(eight->Row(2 * y), 100, expect.data(), 50);
    ASSERT_EQ(std::vector<BYTE>(half->Row(y), half->Row(y) + 50), expect) << y;
  }

  // 1-bit rows take pixels 1, 3, 5, ..., 99.
  BYTE src[13] = {};
  for (int x = 1; x < 100; x += 2) src[x >> 3] |= BYTE(0x80 >> (x & 7));  // odd pixels set
  BYTE out[7] = {};
  ScaleRow1Nearest(src, 100, out, 50);
  // The 1-bit scaler lands one step later than the 8-bit one, on 2t + 1, so all fifty bits must be
  // set; a read of an even pixel would leave a gap.
  for (int t = 0; t < 50; ++t) EXPECT_TRUE(out[t >> 3] & (0x80 >> (t & 7))) << t;
}

TEST(ResizeDib, RowScalersOfEveryDepth) {
  // Source pixel i holds the value i (in each byte of the pixel); 7 -> 3 takes 0, 2, 4.
  const int expect[3] = {0, 2, 4};
  for (int bytes : {1, 2, 3, 4, 8}) {
    std::vector<BYTE> src(7 * std::size_t(bytes)), out(3 * std::size_t(bytes));
    for (int i = 0; i < 7; ++i)
      for (int b = 0; b < bytes; ++b) src[std::size_t(i * bytes + b)] = BYTE(i);
    // 64-bit rows have their own scaler, since ScaleRowNearest returns false for that depth.
    if (bytes == 8)
      ScaleRow64Nearest(src.data(), 7, out.data(), 3);
    else
      ASSERT_TRUE(ScaleRowNearest(src.data(), 7, out.data(), 3, bytes * 8));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(out[std::size_t(i * bytes)], expect[i]) << bytes;
  }
  const BYTE nibbles[4] = {0x01, 0x23, 0x45, 0x60};
  BYTE four[2] = {};
  ScaleRow4Nearest(nibbles, 7, four, 3);
  EXPECT_EQ(four[0], 0x02);
  EXPECT_EQ(four[1], 0x40);
  // Equal widths copy the row rather than showing pixel i - 1 at i.
  for (int bpp : {4, 8, 16, 24, 32}) {
    const BYTE row[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    BYTE same[8] = {};
    ScaleRowNearest(row, 8 * 8 / bpp, same, 8 * 8 / bpp, bpp);
    // The row holds as many whole pixels as fit in 8 bytes: at 24 bits that is 64 / 24 = 2 pixels,
    // so 6 bytes are compared.
    EXPECT_EQ(std::memcmp(row, same, std::size_t(8 * 8 / bpp * bpp / 8)), 0) << bpp;
  }
  BYTE grown[3] = {};
  ScaleRow8Nearest(std::vector<BYTE>{5, 9}.data(), 2, grown, 3);  // growing repeats pixels
  EXPECT_EQ(grown[0], 5);
  EXPECT_EQ(grown[2], 9);
  const WORD p555[2] = {0x7C00, 0x001F};
  BYTE rgb[6];
  ScaleRow555To24Nearest(reinterpret_cast<const BYTE*>(p555), 2, rgb, 2);
  EXPECT_EQ(rgb[2], 0xF8);
  EXPECT_EQ(rgb[3], 0xF8);  // equal widths copy: pixel 1 stays pixel 1
  BYTE any[16] = {};
  EXPECT_FALSE(ScaleRowNearest(any, 2, any + 8, 1, 64));
}

// The copy spans the whole pixel storage, row padding included, so two images compare equal only
// if their padding matches too.
std::vector<BYTE> Bytes(const Dib& d) {
  return std::vector<BYTE>(d.bits, d.bits + d.GetImageSize());
}

TEST(ResizeDib, MethodsChooseTheirPath) {
  auto rgb = Rgb24Of(9, 7, [](int x, int y) { return (x * 37 + y * 91) * 0x010203; });
  // Growing with any method is the Lanczos3 resampler.
  std::unique_ptr<Dib> lanczos(ResampleDib(rgb.get(), 12, 10, kFilterLanczos3));
  for (int method : {0, 1, 2, 3}) {
    std::unique_ptr<Dib> grown(ResizeDib(rgb.get(), 12, 10, method));
    ASSERT_TRUE(grown);
    EXPECT_EQ(Bytes(*grown), Bytes(*lanczos)) << method;
  }
  // Method 2 shrinks through the resampler too.
  std::unique_ptr<Dib> filtered(ResizeDib(rgb.get(), 4, 3, kResizeFiltered));
  std::unique_ptr<Dib> direct(ResampleDib(rgb.get(), 4, 3, kFilterLanczos3));
  EXPECT_EQ(Bytes(*filtered), Bytes(*direct));

  // Area averaging: grey palettes give 8-bit grey, colour palettes 24-bit.
  auto grey = Indexed(8, 8, 8, GreyRamp(256), [](int x, int y) { return x * 30 + y; });
  std::unique_ptr<Dib> g(ResizeDib(grey.get(), 4, 4, kResizeAreaSharpen));
  ASSERT_TRUE(g);
  EXPECT_EQ(g->GetBitCount(), 8);
  EXPECT_EQ(g->GetPixelFormat(), 72);
  EXPECT_EQ(g->GetPalette()[77], (RGBQUAD{77, 77, 77, 0}));
  auto colour =
      Indexed(8, 8, 8, {{0, 0, 255, 0}, {255, 0, 0, 0}}, [](int x, int) { return x & 1; });
  std::unique_ptr<Dib> c(ResizeDib(colour.get(), 4, 4, kResizeArea));
  ASSERT_TRUE(c);
  // Means of two palette colours need not be in the palette, so the result turns to 24 bits.
  EXPECT_EQ(c->GetBitCount(), 24);
}

// 4 x 4 to 2 x 2 by area averaging: output line 0 is source line 0, line 1 the rounded mean
// of lines 1 and 2; within a line the same for columns. Line and column 3 are not used.
TEST(ResizeDib, AreaAveragingHandChecked) {
  const int v[4][4] = {
      {10, 20, 30, 99}, {40, 50, 61, 99}, {70, 80, 90, 99}, {99, 99, 99, 99}};  // storage rows
  // The table is indexed by storage row from the bottom, while the builder counts y from the top,
  // hence 3 - y.
  auto grey = Indexed(4, 4, 8, GreyRamp(256), [&](int x, int y) { return v[3 - y][x]; });
  // Fixed point with 4096 as one: both values have weight 2048, and the added 2048 rounds halves
  // up, so mean(61, 90) is 76 for 75.5.
  auto mean = [](int a, int b) { return (2048 + 2048 * a + 2048 * b) >> 12; };
  for (int method : {kResizeArea, kResizeAreaSharpen}) {  // two lines are never sharpened
    std::unique_ptr<Dib> r(ResizeDib(grey.get(), 2, 2, method));
    ASSERT_TRUE(r);
    ASSERT_EQ(r->GetBitCount(), 8);
    EXPECT_EQ(r->Row(0)[0], 10);
    EXPECT_EQ(r->Row(0)[1], mean(20, 30));
    // Rounding happens per axis: 65 and 76 give 71, though the plain mean of 50, 80, 61 and 90 is
    // 70.25.
    const int line1 = mean(40, 70), line1b = mean(50, 80), line1c = mean(61, 90);
    EXPECT_EQ(r->Row(1)[0], line1);
    EXPECT_EQ(r->Row(1)[1], mean(line1b, line1c));
  }
}

TEST(ResizeDib, AreaAveragingOfAUniformImageIsExact) {
  for (int method : {kResizeArea, kResizeAreaSharpen}) {
    // The ratios 3.75 and 3.33 need fractional weights; if these did not sum to exactly one, the
    // flat colour would drift.
    auto flat = Rgb24Of(600, 400, [](int, int) { return 0x3366CC; });
    std::unique_ptr<Dib> small(ResizeDib(flat.get(), 160, 120, method));
    ASSERT_TRUE(small);
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 160; ++x) ASSERT_EQ(ColourAt(*small, x, y), 0x3366CCu) << x << "," << y;
  }
}

TEST(ResizeDib, ProgressCanStopEveryPath) {
  auto rgb = Rgb24Of(20, 20, [](int x, int y) { return x * y; });
  for (int method : {0, 1, 2, 3})
    EXPECT_EQ(ResizeDib(rgb.get(), 10, 10, method, Stop), nullptr) << method;
  EXPECT_EQ(ResizeDib(rgb.get(), 30, 30, 0, Stop), nullptr);
  // A non-null start value, never dereferenced, shows that a stopped call resets the pointer to
  // null.
  Dib* out = reinterpret_cast<Dib*>(1);
  EXPECT_EQ(ResampleDibInto(rgb.get(), &out, 30, 30, kFilterTriangle, Stop), 2);
  EXPECT_EQ(out, nullptr);
}

TEST(ResampleDib, OutputDepthFollowsTheSource) {
  struct Case {
    std::unique_ptr<Dib> source;
    int bpp;
    DWORD compression;
  };
  auto rgb = Rgb24Of(6, 6, [](int x, int y) { return x * 40 + y; });
  // Case holds a unique_ptr and can only be moved, so the vector is filled by push_back; an
  // initializer list would need copies.
  std::vector<Case> cases;
  cases.push_back({std::unique_ptr<Dib>(ConvertDibFormat(rgb.get(), 37)), 24, BI_RGB});
  cases.push_back({std::unique_ptr<Dib>(rgb->ConvertRgb24ToGray16()), 16, BI_GRAY16});
  cases.push_back({std::unique_ptr<Dib>(rgb->ConvertRgb24To64()), 64, BI_RGB64});
  cases.push_back({Indexed(6, 6, 4, GreyRamp(16), [](int x, int) { return x; }), 8, BI_RGB});
  cases.push_back(
      {Indexed(6, 6, 1, {{0, 0, 0, 0}, {0, 0, 255, 0}}, [](int x, int) { return x & 1; }), 24,
       BI_RGB});
  for (auto& c : cases) {
    ASSERT_TRUE(c.source);
    std::unique_ptr<Dib> r(ResampleDib(c.source.get(), 4, 9, kFilterMitchell));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->GetBitCount(), c.bpp);
    EXPECT_EQ(r->header->biCompression, c.compression);
  }
}

TEST(ResampleDib, TooLargeTargetsAreRefusedBeforeAllocating) {
  auto rgb = Rgb24Of(2, 2, [](int, int) { return 0; });
  Dib* out = nullptr;
  // 40000 x 3 bytes x 20000 rows is 2.4 billion bytes, more than a signed 32-bit int can hold;
  // code 1 reports this, while 2 reports a stop or an unknown filter.
  EXPECT_EQ(ResampleDibInto(rgb.get(), &out, 40000, 20000, kFilterLanczos3), 1);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(ResampleDibInto(rgb.get(), &out, 4, 4, 7), 2);  // unknown filter
}

TEST(ResampleDib, TriangleEnlargementWorkedRow) {
  auto src = Rgb24({{0x000000, 0xFFFFFF}, {0x000000, 0xFFFFFF}});
  std::unique_ptr<Dib> big(ResampleDib(src.get(), 4, 4, kFilterTriangle));
  ASSERT_TRUE(big);
  for (int y = 0; y < 4; ++y) {
    EXPECT_EQ(ColourAt(*big, 0, y), 0x000000u);
    // Output column x sits at source position x / 2, so column 1 is halfway between black and
    // white: 127.5, cut to 127. Column 3 at 1.5 has no right neighbour and stays white.
    EXPECT_EQ(ColourAt(*big, 1, y), 0x7F7F7Fu);
    EXPECT_EQ(ColourAt(*big, 2, y), 0xFFFFFFu);
    EXPECT_EQ(ColourAt(*big, 3, y), 0xFFFFFFu);
  }
}

TEST(ResampleDib, UniformImagesStayExactlyUniformWithEveryFilter) {
  auto flat = Rgb24Of(13, 11, [](int, int) { return 0xF0F010; });
  for (int filter = 0; filter <= 6; ++filter)
    for (auto [w, h] : {std::pair{40, 30}, std::pair{5, 4}, std::pair{1, 1}}) {
      // The sizes cover enlarging, shrinking and a single pixel. A filter whose weights did not
      // sum to one, for instance at the borders, would shift the colour.
      std::unique_ptr<Dib> r(ResampleDib(flat.get(), w, h, filter));
      ASSERT_TRUE(r);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) ASSERT_EQ(ColourAt(*r, x, y), 0xF0F010u) << filter << " " << w;
    }
}

// A 1 x 1 target is smaller than Lanczos3's reach, so the box filter is used: the value is
// then the pixel at the centre position 0 of each axis.
TEST(ResampleDib, TinyTargetsFallBackToTheBoxFilter) {
  auto src = Rgb24Of(4, 4, [](int x, int y) { return (x + 4 * y) * 10; });
  std::unique_ptr<Dib> one(ResampleDib(src.get(), 1, 1, kFilterLanczos3));
  std::unique_ptr<Dib> box(ResampleDib(src.get(), 1, 1, kFilterBox));
  ASSERT_TRUE(one && box);
  EXPECT_EQ(Bytes(*one), Bytes(*box));
}

TEST(ResampleDib, SixtyFourBitWordsKeepTheirPrecision) {
  Dib d;
  d.Create(3, 1, 64);
  const WORD px[12] = {1000, 2000, 3000, 4, 1000, 2000, 3000, 4, 1000, 2000, 3000, 4};
  std::memcpy(d.bits, px, sizeof(px));
  std::unique_ptr<Dib> r(ResampleDib(&d, 7, 2, kFilterLanczos3));
  ASSERT_TRUE(r);
  // Byte offset 8x + 2 is the second word of a pixel; passing through 8 bits would turn 2000 into
  // 7 x 256 = 1792.
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 7; ++x) EXPECT_EQ(Word(r->Row(y) + 8 * x + 2), 2000);
}

TEST(CropDib, WholeAndPartAndOutside) {
  const std::vector<RGBQUAD> pal = {{1, 2, 3, 0}, {4, 5, 6, 0}};
  auto src = Indexed(11, 5, 1, pal, [](int x, int y) { return (x * y) & 1; });
  std::unique_ptr<Dib> whole(CropDib(src.get(), RECT{0, 0, 11, 5}));
  ASSERT_TRUE(whole);
  EXPECT_EQ(Bytes(*whole), Bytes(*src));
  EXPECT_EQ(whole->GetPalette()[1], pal[1]);

  // Column 3 is not on a byte boundary, so the 1-bit rows must be shifted and can't be copied as
  // whole bytes. Right and bottom are exclusive, giving 7 x 3 pixels.
  std::unique_ptr<Dib> part(CropDib(src.get(), RECT{3, 1, 10, 4}));
  ASSERT_TRUE(part);
  EXPECT_EQ(part->GetWidth(), 7);
  EXPECT_EQ(part->GetHeight(), 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 7; ++x) EXPECT_EQ(ColourAt(*part, x, y), ColourAt(*src, x + 3, y + 1));

  Dib grey;
  grey.Create(4, 4, 16, 0, nullptr, nullptr, 1);
  std::unique_ptr<Dib> g(CropDib(&grey, RECT{1, 1, 3, 3}));
  ASSERT_TRUE(g);
  // Without this marker the cropped 16-bit words would read as 5-5-5 colour.
  EXPECT_EQ(g->header->biCompression, BI_GRAY16);

  // In turn: left below 0, right past 11, bottom past 5, and an empty width.
  for (const RECT& bad : {RECT{-1, 0, 3, 3}, RECT{0, 0, 12, 5}, RECT{0, 2, 3, 6}, RECT{4, 0, 4, 3}})
    EXPECT_EQ(CropDib(src.get(), bad), nullptr);
}

}  // namespace
