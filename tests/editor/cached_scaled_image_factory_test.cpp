#include "editor/cached_scaled_image_factory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "imaging/pixel_format.h"
#include "imaging/resize.h"
#include "imaging/scaled_draw.h"

namespace editor {
namespace {

// A 24-bit or 64-bit gradient of 96 x 64.
std::unique_ptr<imaging::Dib> Source(int bitCount) {
  auto dib = std::make_unique<imaging::Dib>();
  dib->Create(96, 64, bitCount);
  for (int y = 0; y < 64; ++y) {
    BYTE* row = dib->RowFromTop(y);
    for (int x = 0; x < 96; ++x) {
      if (bitCount == 24) {
        row[3 * x] = BYTE(x * 2), row[3 * x + 1] = BYTE(y * 3), row[3 * x + 2] = BYTE(x + y);
      } else {
        auto* p = reinterpret_cast<std::uint16_t*>(row) + 4 * x;
        p[0] = std::uint16_t(x * 600), p[1] = std::uint16_t(y * 900), p[2] = 0x8080, p[3] = 0;
      }
    }
  }
  return dib;
}

bool SamePixels(const imaging::Dib& a, const imaging::Dib& b) {
  return a.GetWidth() == b.GetWidth() && a.GetHeight() == b.GetHeight() &&
         a.GetBitCount() == b.GetBitCount() &&
         std::memcmp(a.bits, b.bits, std::size_t(a.GetImageSize())) == 0;
}

// Two sizes asked for alternately are both served from the cache; a third size evicts the
// one used longest ago, while a caller that still holds it reads it unharmed.
TEST(CachedScaledImageFactoryTest, KeepsTheMostRecentlyUsedCopies) {
  const auto source = Source(24);
  CCachedScaledImageFactory factory(source.get(), 2);
  const auto half = factory.GetScaled(48, 32, 0);
  const auto third = factory.GetScaled(32, 21, 0);
  ASSERT_TRUE(half && third);
  for (int round = 0; round < 3; ++round) {
    EXPECT_EQ(factory.GetScaled(48, 32, 0), half);
    EXPECT_EQ(factory.GetScaled(32, 21, 0), third);
  }
  imaging::Dib* expected = nullptr;
  ASSERT_EQ(imaging::ScaleDibTo24(source.get(), &expected, 48, 32), 1);
  const std::unique_ptr<imaging::Dib> reference(expected);
  EXPECT_TRUE(SamePixels(*half, *reference)) << "the smooth scaler made the copy";

  const auto quarter = factory.GetScaled(24, 16, 0);  // evicts the half-size copy
  EXPECT_EQ(factory.GetCount(), 2);
  EXPECT_EQ(factory.GetScaled(32, 21, 0), third);
  EXPECT_TRUE(SamePixels(*half, *reference)) << "the evicted copy is still whole";
  const auto halfAgain = factory.GetScaled(48, 32, 0);
  EXPECT_NE(halfAgain, half) << "made anew";
  EXPECT_TRUE(SamePixels(*halfAgain, *half));
  EXPECT_EQ(half.use_count(), 1) << "only this test holds the evicted copy";
}

// A copy made from the 24-bit form of a deep image serves only requests for 8 bits per
// channel; a copy of the image's own depth serves both.
TEST(CachedScaledImageFactoryTest, ConvertedCopiesServeOnlyEightBitRequests) {
  const auto deep = Source(64);
  {
    CCachedScaledImageFactory factory(deep.get(), 2);
    const auto eight = factory.GetScaled(48, 32, 1);
    ASSERT_TRUE(eight);
    EXPECT_EQ(eight->GetBitCount(), 24);
    const auto own = factory.GetScaled(48, 32, 0);
    ASSERT_TRUE(own);
    EXPECT_NE(own, eight);
    EXPECT_EQ(own->GetPixelFormat(), imaging::kFormatRgb64);
  }
  {
    CCachedScaledImageFactory factory(deep.get(), 2);
    const auto own = factory.GetScaled(48, 32, 0);
    EXPECT_EQ(factory.GetScaled(48, 32, 1), own);
    EXPECT_EQ(factory.GetCount(), 1);
  }
  // Nearest neighbours by default, the filtered resampler with highQuality.
  for (int quality : {0, 1}) {
    CCachedScaledImageFactory factory(deep.get(), 2);
    factory.SetHighQuality(quality);
    const std::unique_ptr<imaging::Dib> expected(imaging::ResizeDib(
        deep.get(), 40, 30, quality ? imaging::kResizeFiltered : imaging::kResizeNearest));
    const auto scaled = factory.GetScaled(40, 30, 0);
    ASSERT_TRUE(scaled && expected);
    EXPECT_TRUE(SamePixels(*scaled, *expected)) << "quality " << quality;
  }
}

// A size that cannot be made gives null, and the null is kept like a copy.
TEST(CachedScaledImageFactoryTest, FailuresAreCached) {
  const auto source = Source(24);
  CCachedScaledImageFactory factory(source.get(), 2);
  EXPECT_EQ(factory.GetScaled(0, 10, 0), nullptr);
  EXPECT_EQ(factory.GetCount(), 1);
  EXPECT_EQ(factory.GetScaled(0, 10, 0), nullptr);
  EXPECT_EQ(factory.GetCount(), 1);
  CCachedScaledImageFactory empty(nullptr, 2);
  EXPECT_EQ(empty.GetScaled(10, 10, 1), nullptr);
  CCachedScaledImageFactory none(source.get(), 0);
  EXPECT_TRUE(none.GetScaled(10, 10, 0)) << "without room the copy is made, not kept";
  EXPECT_EQ(none.GetCount(), 0);
}

}  // namespace
}  // namespace editor
