/*
 * Checks rotation, flipping, cropping and pasting of images against pixel mappings that the tests
 * work out for themselves. Sample images at several depths are built from one formula, run through
 * an operation and compared either whole, with the padding ignored, or pixel by pixel as raw
 * values. Whole-image comparison serves the round trips, where an operation and its inverse must
 * restore the source. Per-pixel reading serves the tests that must know where a pixel went, since
 * a round trip alone would also pass for an operation that moved nothing.
 */
#include "imaging/rotate_flip.h"

#include <gtest/gtest.h>

#include <memory>

#include "imaging/pixel_format.h"
#include "test_images.h"

using namespace imaging;
using namespace imaging::test;

namespace {

// Green is 255 - i, so entries stay distinct for n up to 256 even where the blue and red products
// wrap past a byte. Entry 20, for example, has blue 260, stored as 4.
std::vector<RGBQUAD> Distinct(int n) {
  std::vector<RGBQUAD> t;
  for (int i = 0; i < n; ++i) t.push_back(RGBQUAD{BYTE(i * 13), BYTE(255 - i), BYTE(i * 7), 0});
  return t;
}

// One small image of every depth the operations handle, with odd sizes so that row padding
// and partial bytes matter.
std::vector<std::unique_ptr<Dib>> Samples() {
  std::vector<std::unique_ptr<Dib>> v;
  auto f = [](int x, int y) { return x * 5 + y * 3 + x * y; };
  // Nine 1-bit pixels need two bytes, the second with a single used bit; seven 4-bit pixels below
  // need three and a half. These are the partial bytes that SamePixels has to mask.
  v.push_back(Indexed(9, 5, 1, Distinct(2), [&](int x, int y) { return f(x, y) & 1; }));
  v.push_back(Indexed(7, 5, 4, Distinct(16), [&](int x, int y) { return f(x, y) & 15; }));
  v.push_back(Indexed(7, 5, 8, Distinct(256), [&](int x, int y) { return f(x, y) & 255; }));
  auto rgb = Rgb24Of(7, 5, [&](int x, int y) { return f(x, y) * 0x030507; });
  v.push_back(std::unique_ptr<Dib>(ConvertDibFormat(rgb.get(), 37)));
  v.push_back(std::unique_ptr<Dib>(rgb->ConvertRgb24To64()));
  v.push_back(std::unique_ptr<Dib>(rgb->ConvertRgb24ToGray16()));
  // Moved in last because the conversions above still read from rgb, which is null after the move.
  v.push_back(std::move(rgb));
  return v;
}

// Calls in this unnamed namespace find this function before the one of the same name in
// imaging::test. That one compares the last byte whole, while this one ignores its unused bits,
// whose content an operation need not preserve.
bool SamePixels(const Dib& a, const Dib& b) {
  if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight() ||
      a.GetBitCount() != b.GetBitCount())
    return false;
  const int rowBytes = int((std::int64_t(a.GetWidth()) * a.GetBitCount() + 7) / 8);
  for (int y = 0; y < a.GetHeight(); ++y) {
    // Compare whole bytes, then the used bits of a final partial byte.
    const int full = a.GetWidth() * a.GetBitCount() / 8;
    if (std::memcmp(a.Row(y), b.Row(y), std::size_t(full))) return false;
    if (full < rowBytes) {
      const int bits = a.GetWidth() * a.GetBitCount() % 8;
      // Pixels fill a byte from the high bit down, so the used bits are the top ones. Nine 1-bit
      // pixels leave bits = 1 and mask 0x80; seven 4-bit pixels leave bits = 4 and mask 0xF0.
      const BYTE mask = BYTE(0xFF << (8 - bits));
      if ((a.Row(y)[full] ^ b.Row(y)[full]) & mask) return false;
    }
  }
  return true;
}

// Pixel value at (x, y from the top) whatever the depth: index or raw bytes.
std::uint64_t RawAt(const Dib& d, int x, int y) {
  const BYTE* row = d.RowFromTop(y);
  const int bpp = d.GetBitCount();
  if (bpp == 1) return (row[x >> 3] >> (7 - (x & 7))) & 1;
  if (bpp == 4) return (x & 1) ? row[x >> 1] & 15 : row[x >> 1] >> 4;
  // Starts at zero because memcpy fills only bpp / 8 bytes; the rest must be equal for two reads
  // to compare equal. Eight bytes are enough for the 64-bit sample.
  std::uint64_t v = 0;
  std::memcpy(&v, row + std::ptrdiff_t(x) * (bpp / 8), std::size_t(bpp / 8));
  return v;
}

TEST(RotateDib, FourQuarterTurnsAndTwoHalfTurnsGiveTheSourceBack) {
  for (auto& s : Samples()) {
    // A turn by 0 yields a separate image, so cur can own it while the sample stays untouched for
    // the comparison.
    std::unique_ptr<Dib> cur(RotateDib(s.get(), 0));
    for (int i = 0; i < 4; ++i) {
      // The argument is evaluated before reset deletes the old image, so the source outlives the
      // call that reads it.
      cur.reset(RotateDib(cur.get(), 90));
      ASSERT_TRUE(cur) << s->GetBitCount();
    }
    EXPECT_TRUE(SamePixels(*cur, *s)) << s->GetBitCount();
    std::unique_ptr<Dib> half(RotateDib(s.get(), 180));
    std::unique_ptr<Dib> back(RotateDib(half.get(), 180));
    EXPECT_TRUE(SamePixels(*back, *s)) << s->GetBitCount();
    EXPECT_EQ(back->header->biCompression, s->header->biCompression);
  }
}

TEST(RotateDib, QuarterTurnsMovePixelsOnScreen) {
  for (auto& s : Samples()) {
    const int w = s->GetWidth(), h = s->GetHeight();
    std::unique_ptr<Dib> cw(RotateDib(s.get(), 90)), ccw(RotateDib(s.get(), 270)),
        half(RotateDib(s.get(), 180));
    ASSERT_TRUE(cw && ccw && half);
    // The size is asserted first because RawAt does no bounds check and would read outside a
    // wrongly sized result.
    ASSERT_EQ(cw->GetWidth(), h);
    ASSERT_EQ(cw->GetHeight(), w);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const auto v = RawAt(*s, x, y);
        // Clockwise on screen: (x, y) goes to (h - 1 - y, x).
        ASSERT_EQ(RawAt(*cw, h - 1 - y, x), v) << s->GetBitCount();
        // In a 7 x 5 image the top left pixel goes to (0, 6) here, to (4, 0) clockwise and to (6,
        // 4) on the half turn.
        ASSERT_EQ(RawAt(*ccw, y, w - 1 - x), v) << s->GetBitCount();
        ASSERT_EQ(RawAt(*half, w - 1 - x, h - 1 - y), v) << s->GetBitCount();
      }
  }
}

TEST(RotateDib, AnglesAreReducedAndCheckedAndProgressStops) {
  auto samples = Samples();
  Dib* s = samples[1].get();
  std::unique_ptr<Dib> minus(RotateDib(s, -90)), plus(RotateDib(s, 270)), over(RotateDib(s, 450)),
      ninety(RotateDib(s, 90));
  EXPECT_TRUE(SamePixels(*minus, *plus));
  EXPECT_TRUE(SamePixels(*over, *ninety));
  // A multiple of 90 is not enough: 450 is reduced to 90, but -450 is refused just as 45 is.
  EXPECT_EQ(RotateDib(s, -450), nullptr);
  EXPECT_EQ(RotateDib(s, 45), nullptr);
  // A progress callback that returns 0 cancels the turn, and the caller gets null rather than a
  // partial image.
  EXPECT_EQ(RotateDib(s, 90, [](DibProgressContext, int, int) { return 0; }), nullptr);
  Dib odd;
  odd.Create(2, 2, 32);
  EXPECT_EQ(RotateDib(&odd, 90), nullptr);
}

TEST(FlipDib, FlipsAreInvolutionsAndBothEqualAHalfTurn) {
  for (auto& s : Samples()) {
    // The pair 0, 0 asks for no flip and must still return a new image equal to the source.
    for (auto [h, v] : {std::pair{1, 0}, std::pair{0, 1}, std::pair{1, 1}, std::pair{0, 0}}) {
      std::unique_ptr<Dib> once(FlipDib(s.get(), h, v)), twice(FlipDib(once.get(), h, v));
      ASSERT_TRUE(once && twice);
      EXPECT_TRUE(SamePixels(*twice, *s)) << s->GetBitCount() << " " << h << v;
      if (!h && !v) {
        EXPECT_TRUE(SamePixels(*once, *s));
      }
    }
    std::unique_ptr<Dib> both(FlipDib(s.get(), 1, 1)), half(RotateDib(s.get(), 180));
    EXPECT_TRUE(SamePixels(*both, *half)) << s->GetBitCount();
    std::unique_ptr<Dib> mirror(FlipDib(s.get(), 1, 0));
    EXPECT_EQ(RawAt(*mirror, 0, 0), RawAt(*s, s->GetWidth() - 1, 0));
  }
}

TEST(CropAndPaste, CropThenPasteRoundTrips) {
  for (auto& s : Samples()) {
    // Right and bottom are exclusive, so the region is 4 x 3, the size part must have. Starting at
    // column 2 makes the 1-bit case shift bits within a byte.
    const RECT r{2, 1, 6, 4};
    Dib part;
    part.Create(4, 3, s->GetBitCount(), s->GetColorCount(), s->GetPalette());
    std::memset(part.bits, 0, std::size_t(part.GetImageSize()));
    ASSERT_EQ(CropRows(s->header, s->bits, part.header, part.bits, r), 1);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x)
        ASSERT_EQ(RawAt(part, x, y), RawAt(*s, x + 2, y + 1)) << s->GetBitCount();

    Dib copy;
    copy.Copy(*s);
    // Flipping by nothing is used as a way to get an image of the same size, depth and palette,
    // which is then cleared.
    std::unique_ptr<Dib> blank(FlipDib(s.get(), 0, 0));
    std::memset(blank->bits, 0, std::size_t(blank->GetImageSize()));
    ASSERT_EQ(PasteDib(blank.get(), &part, 2, 1), 1);
    for (int y = 0; y < s->GetHeight(); ++y)
      for (int x = 0; x < s->GetWidth(); ++x) {
        const bool inside = x >= 2 && x < 6 && y >= 1 && y < 4;
        ASSERT_EQ(RawAt(*blank, x, y), inside ? RawAt(*s, x, y) : 0u)
            << s->GetBitCount() << " " << x << "," << y;
      }
  }
}

TEST(PasteDib, ClipsAtEveryEdge) {
  auto dest = Indexed(6, 4, 8, GreyRamp(256), [](int, int) { return 0; });
  // The tens digit is the row plus one and the units digit the column, so 24 below can only be row
  // 1, column 4.
  auto image = Indexed(5, 3, 8, GreyRamp(256), [](int x, int y) { return 10 * (y + 1) + x; });
  // At x = -3 the image's columns from 3 on land in the destination's columns from 0.
  ASSERT_EQ(PasteDib(dest.get(), image.get(), -3, 2), 1);
  EXPECT_EQ(dest->RowFromTop(2)[0], 13);
  EXPECT_EQ(dest->RowFromTop(2)[1], 14);
  EXPECT_EQ(dest->RowFromTop(2)[2], 0);
  EXPECT_EQ(dest->RowFromTop(3)[1], 24);
  struct Case {
    int x, y, result;
  };
  // The first four positions lie just outside or further off one edge and return 0. At (5, 3) and
  // (-4, -2) a single corner pixel overlaps, which is enough for 1.
  for (const Case& c : {Case{6, 0, 0}, Case{0, 4, 0}, Case{-6, 0, 0}, Case{0, -4, 0}, Case{5, 3, 1},
                        Case{-4, -2, 1}})
    EXPECT_EQ(PasteDib(dest.get(), image.get(), c.x, c.y), c.result) << c.x << "," << c.y;
  auto other = Indexed(2, 2, 4, GreyRamp(16), [](int, int) { return 1; });
  EXPECT_EQ(PasteDib(dest.get(), other.get(), 0, 0), 0);  // depths differ
}

// Reversing both stored bytes as 16 bits would put the set pixel at x = 15, in the padding. The
// reversal has to count from the real width, which gives x = 8.
TEST(RotateDib, NineWideOneBitKeepsEveryPixelOnAHalfTurn) {
  auto s = Indexed(9, 1, 1, Distinct(2), [](int x, int) { return x == 0 ? 1 : 0; });
  std::unique_ptr<Dib> r(RotateDib(s.get(), 180));
  ASSERT_TRUE(r);
  for (int x = 0; x < 9; ++x) EXPECT_EQ(RawAt(*r, x, 0), x == 8 ? 1u : 0u);
}

}  // namespace
