/*
 * Builds one tiny image per pixel-format code and checks how codes are derived, what conversions
 * cost and what the converted pixels hold. Sample supplies most of these images, and kAllFormats
 * with DepthOf drives the test that tries each pair of codes. ConvertDibFormat may hand back its
 * own source, so ownership of a result depends on whether it is a different object. The later
 * tests build images or raw rows by hand, so that the expected bytes can be worked out on paper.
 */
#include "imaging/pixel_format.h"

#include <gtest/gtest.h>

#include <memory>

#include "test_images.h"

using namespace imaging;
using namespace imaging::test;

namespace {

// Entries are in blue, green, red order, so the first is pure red. The coloured entries make an
// image with this table classify as 132 or 136 instead of the greyscale 68 or 72.
const std::vector<RGBQUAD> kColourTable4 = {
    {0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}, {10, 20, 30, 0},   {0, 0, 0, 0}, {1, 1, 1, 0},
    {2, 2, 2, 0},   {3, 3, 3, 0},   {4, 4, 4, 0},   {5, 5, 5, 0},      {6, 6, 6, 0}, {7, 7, 7, 0},
    {8, 8, 8, 0},   {9, 9, 9, 0},   {90, 9, 9, 0},  {255, 255, 255, 0}};

// Codes 37, 48 and 80 are derived from Sample(40), so they depend on the 24-bit conversions
// working. An unlisted code gives null, and the caller owns the result.
std::unique_ptr<Dib> Sample(int format) {
  auto pattern = [](int x, int y) { return (x * 7 + y * 3) % 16; };
  const std::vector<RGBQUAD> bw = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  const std::vector<RGBQUAD> pair = {{0, 0, 255, 0}, {255, 200, 0, 0}};
  switch (format) {
    case 65:
      return Indexed(9, 3, 1, bw, [](int x, int y) { return (x + y) & 1; });
    case 129:
      return Indexed(9, 3, 1, pair, [](int x, int y) { return (x + y) & 1; });
    case 68:
      return Indexed(7, 3, 4, GreyRamp(16), pattern);
    case 132:
      return Indexed(7, 3, 4, kColourTable4, pattern);
    case 72:
      return Indexed(5, 3, 8, GreyRamp(256), [](int x, int y) { return x * 50 + y; });
    case 136:
      return Indexed(5, 3, 8, kColourTable4, pattern);
    case 40:
      // No byte carries into the next: the largest value, at x = 4 and y = 2, is 0x50A0F0 +
      // 0x020202 = 0x52A2F2.
      return Rgb24Of(5, 3, [](int x, int y) { return 0x102030 * (x + 1) + y * 0x010101; });
    case 37: {
      auto rgb = Sample(40);
      return std::unique_ptr<Dib>(ConvertDibFormat(rgb.get(), 37));
    }
    case 48:
      return std::unique_ptr<Dib>(Sample(40)->ConvertRgb24To64());
    case 80:
      return std::unique_ptr<Dib>(Sample(40)->ConvertRgb24ToGray16());
  }
  return nullptr;
}

const int kAllFormats[] = {37, 40, 48, 65, 68, 72, 80, 129, 132, 136};

// The low four bits hold the depth for the palette codes, for example 132 & 15 = 4 and 72 & 15 =
// 8. The direct-colour and 16-bit grey codes don't follow this (40 & 15 is 8), so they are listed
// by hand.
int DepthOf(int format) {
  switch (format) {
    case 37:
    case 80:
      return 16;
    case 40:
      return 24;
    case 48:
      return 64;
    default:
      return format & 15 ? format & 15 : 8;
  }
}

TEST(PixelFormat, CodesFromHeaders) {
  std::vector<RGBQUAD> greys = GreyRamp(256);
  auto grey8 = Indexed(2, 2, 8, greys, [](int, int) { return 0; });
  EXPECT_EQ(grey8->GetPixelFormat(), 72);
  // All pixels use index 0, so changing the unused entry 200 shows that the code depends on the
  // palette and not on the pixels.
  grey8->GetPalette()[200].rgbRed = 1;
  EXPECT_EQ(grey8->GetPixelFormat(), 136);
  EXPECT_EQ(Sample(65)->GetPixelFormat(), 65);
  EXPECT_EQ(Sample(129)->GetPixelFormat(), 129);

  struct Case {
    int bpp, grey16, code;
  };
  for (const Case& c : {Case{16, 1, 80}, Case{16, 0, 37}, Case{32, 0, 0}, Case{24, 0, 40},
                        Case{64, 0, 48}, Case{48, 0, 0}}) {
    Dib d;
    // The last argument separates the two 16-bit layouts: 1 gives the grey code 80, 0 gives 37.
    // Depths 32 and 48 have no code and report 0.
    d.Create(2, 2, c.bpp, 0, nullptr, nullptr, c.grey16);
    EXPECT_EQ(d.GetPixelFormat(), c.code) << c.bpp;
    EXPECT_EQ(d.IsHighPrecision(), c.code == 48 || c.code == 80);
  }
  Dib empty;
  EXPECT_EQ(empty.GetPixelFormat(), 0);
  EXPECT_TRUE(Sample(80)->IsGrayscale());
  EXPECT_TRUE(Sample(68)->IsGrayscale());
  EXPECT_FALSE(Sample(132)->IsGrayscale());
}

TEST(PixelFormat, ConversionCosts) {
  struct Case {
    int from, to, cost, lossy;
  };
  const Case cases[] = {{80, 48, 1, 0}, {48, 40, 1, 1},  {37, 40, 1, 0},  {72, 136, 1, 0},
                        {40, 65, 9, 1}, {65, 129, 1, 0}, {136, 68, 7, 1}, {40, 33, -1, 0}};
  for (const auto& c : cases) {
    // Starting at -1 shows that lossy is written in each case, even for 40 to 33, where the cost
    // of -1 means there is no conversion.
    int lossy = -1;
    EXPECT_EQ(FormatConversionCost(c.from, c.to, &lossy), c.cost) << c.from << "->" << c.to;
    EXPECT_EQ(lossy, c.lossy) << c.from << "->" << c.to;
  }
  for (int f : kAllFormats) EXPECT_EQ(FormatConversionCost(f, f, nullptr), 0);
}

TEST(PixelFormat, ChooseNearestFormat) {
  struct Case {
    int from;
    std::vector<int> list;
    int chosen;
  };
  // The result is a format code taken from the list, not an index; an empty list or one without a
  // reachable format gives -1.
  const Case cases[] = {
      {37, {40, 136}, 40},
      {72, {40, 136}, 136},
      {129, {132, 136}, 132},
      {40, {}, -1},
      {40, {7, 9}, -1},
      {40, {37, 37}, 37},
      // equal costs: the entry nearer the end wins, lower cost still first
      {65, {68, 40, 40}, 68},
      {40, {48, 40, 37}, 40},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ChooseNearestFormat(c.from, c.list.data(), int(c.list.size())), c.chosen) << c.from;
}

// Every format converts to every other with the target's depth and the source's size.
TEST(PixelFormat, EveryFormatConvertsToEveryOther) {
  for (int from : kAllFormats) {
    auto source = Sample(from);
    ASSERT_TRUE(source) << from;
    ASSERT_EQ(source->GetPixelFormat(), from);
    for (int to : kAllFormats) {
      std::unique_ptr<Dib> owned;
      Dib* result = ConvertDibFormat(source.get(), to);
      ASSERT_NE(result, nullptr) << from << "->" << to;
      // With equal codes the result is the source itself, and a second owner would delete it
      // twice.
      if (result != source.get())
        owned.reset(result);
      else
        EXPECT_EQ(from, to);
      EXPECT_EQ(result->GetBitCount(), DepthOf(to)) << from << "->" << to;
      EXPECT_EQ(result->GetWidth(), source->GetWidth());
      EXPECT_EQ(result->GetHeight(), source->GetHeight());
      // Codes 37 and 80 are both 16 bits deep, so the compression field has to tell them apart.
      EXPECT_EQ(result->header->biCompression == BI_GRAY16, to == 80) << from << "->" << to;
    }
  }
}

// Conversions that keep every colour, checked pixel by pixel.
TEST(PixelFormat, LosslessConversionsKeepEveryColour) {
  // 48 to 40 belongs here although its cost marks it as lossy: Sample(48) was widened from bytes,
  // so its low bytes hold nothing to lose.
  const std::pair<int, int> pairs[] = {
      {37, 40},  {37, 48},   {40, 48},  {48, 40},  {65, 40},  {65, 68},   {65, 72},
      {65, 129}, {65, 132},  {65, 136}, {68, 40},  {68, 72},  {68, 132},  {68, 136},
      {72, 40},  {72, 136},  {72, 80},  {72, 48},  {129, 40}, {129, 132}, {129, 136},
      {132, 40}, {132, 136}, {136, 40}, {136, 48}, {80, 48},  {80, 40},
  };
  for (auto [from, to] : pairs) {
    auto source = Sample(from);
    std::unique_ptr<Dib> result(ConvertDibFormat(source.get(), to));
    ASSERT_TRUE(result) << from << "->" << to;
    for (int y = 0; y < source->GetHeight(); ++y)
      for (int x = 0; x < source->GetWidth(); ++x)
        ASSERT_EQ(ColourAt(*result, x, y), ColourAt(*source, x, y))
            << from << "->" << to << " at " << x << "," << y;
  }
}

TEST(PixelFormat, SameFormatReturnsTheSourceUnlessAPaletteIsGiven) {
  auto rgb = Sample(40);
  EXPECT_EQ(ConvertDibFormat(rgb.get(), 40), rgb.get());
  // An 8-bit colour image re-mapped onto a given palette.
  auto pal = Sample(136);
  const RGBQUAD target[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  // A given palette forces a new image even though source and target codes match, and the indices
  // then point into those two entries.
  std::unique_ptr<Dib> mapped(ConvertDibFormat(pal.get(), 136, nullptr, 0, target, 2));
  ASSERT_TRUE(mapped);
  ASSERT_NE(mapped.get(), pal.get());
  EXPECT_EQ(mapped->GetColorCount(), 2);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_LT(mapped->RowFromTop(y)[x], 2);
}

TEST(PixelFormat, DirectConversionWorkedValues) {
  auto rgb = Rgb24({{0xFFFFFF, 0x808080, 0x000000}});
  std::unique_ptr<Dib> g16(rgb->ConvertRgb24ToGray16());
  ASSERT_TRUE(g16);
  EXPECT_EQ(g16->GetPixelFormat(), 80);
  EXPECT_EQ(Word(g16->bits), 65535);
  // Grey bytes are widened by 257, so 0x80 becomes 0x8080 = 32896 and 0xFF reaches the full 65535.
  EXPECT_EQ(Word(g16->bits + 2), 32896);
  EXPECT_EQ(Word(g16->bits + 4), 0);

  std::unique_ptr<Dib> w64(rgb->ConvertRgb24To64());
  ASSERT_TRUE(w64);
  // Widening to 64 bits puts the byte in the high half, 0xFF to 0xFF00, so white stays short of
  // 65535 here.
  EXPECT_EQ(Word(w64->bits), 0xFF00);  // red word of white
  std::unique_ptr<Dib> grey(w64->ConvertRgb64ToGray16());
  // The weighted sum is truncated to int, so the expectation repeats the same floating-point
  // arithmetic instead of assuming exactly 0xFF00.
  EXPECT_EQ(Word(grey->bits), WORD(int(0.11 * 0xFF00 + 0.59 * 0xFF00 + 0.30 * 0xFF00)));

  Dib full;
  full.Create(1, 1, 64);
  const WORD white[4] = {65535, 65535, 65535, 0};
  std::memcpy(full.bits, white, 8);
  std::unique_ptr<Dib> g(full.ConvertRgb64ToGray16());
  EXPECT_EQ(Word(g->bits), 65535);

  std::unique_ptr<Dib> back(g16->ConvertGray16To64());
  EXPECT_EQ(Word(back->bits + 2 * 8 + 0), 0);
  EXPECT_EQ(Word(back->bits + 8), 32896);
  EXPECT_EQ(Word(back->bits + 8 + 6), 65535);
  std::unique_ptr<Dib> red(back->ConvertRgb64RedToGray16());
  EXPECT_EQ(Word(red->bits + 2), 32896);

  // Wrong sources are refused.
  EXPECT_EQ(rgb->ConvertRgb64To24(), nullptr);
  EXPECT_EQ(g16->ConvertRgb24To64(), nullptr);
}

TEST(PixelFormat, ConversionsStopWhenProgressSaysSo) {
  auto stop = [](DibProgressContext, int, int) { return 0; };
  auto rgb = Sample(40);
  EXPECT_EQ(rgb->ConvertRgb24To64(stop), nullptr);
  EXPECT_EQ(ConvertDibFormat(rgb.get(), 136, stop), nullptr);
  EXPECT_EQ(ConvertDibFormat(Sample(136).get(), 40, stop), nullptr);
  EXPECT_EQ(ConvertDibFormat(Sample(80).get(), 136, stop), nullptr);

  std::vector<int> seen;
  static std::vector<int>* log;
  log = &seen;
  auto record = [](DibProgressContext, int v, int total) {
    log->push_back(v * 1000 + total);
    return 1;
  };
  std::unique_ptr<Dib> pal(ConvertDibFormat(rgb.get(), 136, record));
  // Two passes of three rows each report against twice the height.
  EXPECT_EQ(seen, (std::vector<int>{6, 1006, 2006, 3006, 4006, 5006}));
}

TEST(PixelFormat, GreyOf555WhiteIs248) {
  Dib d;
  d.Create(1, 1, 16);
  // The two bytes form the little-endian word 0x7FFF, with all three 5-bit channels at 31;
  // shifting left by 3 gives 31 x 8 = 248, not 255.
  d.bits[0] = 0xFF;
  d.bits[1] = 0x7F;
  std::unique_ptr<Dib> g(ConvertDibFormat(&d, 72));
  ASSERT_TRUE(g);
  EXPECT_EQ(g->bits[0], 248);
  EXPECT_EQ(g->GetColorCount(), 256);
  EXPECT_EQ(g->header->biClrUsed, 256u);
}

// Sixteen-bit greyscale becomes palette colours through its 24-bit form.
TEST(PixelFormat, Grey16ToPaletteGoesThroughHighBytes) {
  Dib d;
  d.Create(2, 1, 16, 0, nullptr, nullptr, 1);
  const WORD samples[2] = {0x12FF, 0xAB00};
  std::memcpy(d.bits, samples, 4);
  std::unique_ptr<Dib> p(ConvertDibFormat(&d, 136));
  ASSERT_TRUE(p);
  EXPECT_EQ(ColourAt(*p, 0, 0) & 0xFF, 0x14u);  // the cell centre of 0x12: 8 x (0x12 >> 3) + 4
  EXPECT_EQ(ColourAt(*p, 1, 0) & 0xFF, 0xACu);
}

TEST(PixelFormat, RowHelpersKeepOddWidthsAndWorkInPlace) {
  // 1 bit: 9 pixels, final partial byte left-aligned.
  const BYTE bytes1[9] = {1, 0, 1, 1, 0, 0, 0, 1, 1};
  // Prefilled with ones, so the seven unused bits of the second byte must be cleared to give 0x80.
  BYTE packed[2] = {0xFF, 0xFF};
  RowBytesTo1(bytes1, packed, 9);
  EXPECT_EQ(packed[0], 0xB1);
  EXPECT_EQ(packed[1], 0x80);
  BYTE inPlace[9] = {packed[0], packed[1]};
  // Source and destination are the same, so packed bytes must be read before the output covers
  // them: inPlace[1] holds pixel 8 and is also where pixel 1 is written.
  Row1ToBytes(inPlace, inPlace, 9, 0, 1);
  EXPECT_EQ(std::vector<BYTE>(inPlace, inPlace + 9), std::vector<BYTE>(bytes1, bytes1 + 9));

  // 4 bits: the odd last pixel fills the high nibble.
  const BYTE bytes4[3] = {0xA, 0x3, 0xC};
  BYTE nibbles[2] = {0xFF, 0xFF};
  RowBytesTo4(bytes4, nibbles, 3);
  EXPECT_EQ(nibbles[0], 0xA3);
  EXPECT_EQ(nibbles[1], 0xC0);
  BYTE back[3] = {nibbles[0], nibbles[1]};
  Row4ToBytes(back, back, 3);
  EXPECT_EQ(back[2], 0xC);
  EXPECT_EQ(back[0], 0xA);

  const BYTE p555[2] = {0xFF, 0x7F};
  BYTE rgb[3];
  Row555To24(p555, rgb, 1);
  EXPECT_EQ(rgb[0], 0xF8);
  EXPECT_EQ(rgb[1], 0xF8);
  EXPECT_EQ(rgb[2], 0xF8);

  const BYTE p32[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  BYTE out24[6];
  Row32To24(p32, out24, 2);
  EXPECT_EQ(out24[3], 5);
  EXPECT_EQ(out24[5], 7);
}

TEST(PixelFormat, CmykRows) {
  CmykConverter cmyk;
  struct Case {
    BYTE c, m, y, k;
    int inverted;
    BYTE b, g, r;
  };
  // Worked through for the last row: black 50 leaves 205 for the other inks, yellow scales to 100
  // x 205 / 255 = 80, and blue becomes 255 - (80 + 50) = 125. Cyan and magenta are 0, so red and
  // green are 255 - 50 = 205.
  const Case cases[] = {
      {0, 0, 0, 0, 0, 255, 255, 255},
      {0, 0, 0, 255, 0, 0, 0, 0},
      {255, 255, 255, 255, 1, 255, 255, 255},
      {255, 0, 0, 0, 0, 255, 255, 0},  // full cyan: no red
      {0, 0, 100, 50, 0, BYTE(255 - (100 * 205 / 255 + 50)), 205, 205},
  };
  for (const auto& c : cases) {
    const BYTE interleaved[4] = {c.c, c.m, c.y, c.k};
    BYTE out[3];
    cmyk.ConvertRow(interleaved, out, 1, c.inverted, 0);
    EXPECT_EQ(out[0], c.b);
    EXPECT_EQ(out[1], c.g);
    EXPECT_EQ(out[2], c.r);
    // Here the four inks lie in separate planes of two bytes each; the second pixel has zeros, and
    // only the red of the first is checked.
    const BYTE planar[8] = {c.c, 0, c.m, 0, c.y, 0, c.k, 0};
    BYTE two[6];
    cmyk.ConvertRow(planar, two, 2, c.inverted, 1);
    EXPECT_EQ(two[2], c.r);
  }
}

}  // namespace
