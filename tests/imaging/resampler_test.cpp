#include "imaging/resampler.h"

#include <gtest/gtest.h>

#include <vector>

using namespace imaging;

namespace {

// Feeds grey lines (one byte per pixel through an identity palette) and records which calls
// produced output and what came out.
struct GreyRun {
  std::vector<int> returns;
  std::vector<std::vector<BYTE>> lines;
};

RGBQUAD kIdentity[256];
const bool kIdentityReady = [] {
  for (int i = 0; i < 256; ++i) kIdentity[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
  return true;
}();

GreyRun Feed(const std::vector<std::vector<BYTE>>& source, int outWidth, int outLines, int sharpen,
             int extraCalls = 0) {
  Resampler r;
  const int w = int(source[0].size()), h = int(source.size());
  EXPECT_EQ(r.Init(w, h, outWidth, outLines, 8, 1, kIdentity, sharpen), 0);
  GreyRun run;
  std::vector<BYTE> out(std::size_t(outWidth) + 8);
  for (int i = 0; i < h + extraCalls; ++i) {
    const int got = r.PutLine(source[std::size_t(std::min(i, h - 1))].data(), out.data());
    run.returns.push_back(got);
    if (got) run.lines.emplace_back(out.begin(), out.begin() + outWidth);
  }
  return run;
}

TEST(Resampler, FourLinesToTwoTakeLineZeroThenTheMeanOfOneAndTwo) {
  const std::vector<std::vector<BYTE>> src = {{10, 10}, {20, 20}, {31, 31}, {200, 200}};
  const GreyRun run = Feed(src, 2, 2, 0);
  EXPECT_EQ(run.returns, (std::vector<int>{1, 0, 1, 0}));
  ASSERT_EQ(run.lines.size(), 2u);
  EXPECT_EQ(run.lines[0], (std::vector<BYTE>{10, 10}));  // equal widths copy horizontally
  EXPECT_EQ(run.lines[1], (std::vector<BYTE>{26, 26}));  // (2048 + 20 x 2048 + 31 x 2048) >> 12
}

TEST(Resampler, HorizontalHalvingCentresOnSourcePixels) {
  // 4 -> 2: the first output pixel is pixel 0, the second the rounded mean of 1 and 2.
  const std::vector<std::vector<BYTE>> src = {{10, 20, 31, 250}, {10, 20, 31, 250}};
  const GreyRun run = Feed(src, 2, 2, 0);
  ASSERT_EQ(run.lines.size(), 2u);
  EXPECT_EQ(run.lines[0], (std::vector<BYTE>{10, 26}));
}

TEST(Resampler, UniformWhiteStaysWhiteEverywhere) {
  for (int sharpen : {0, 1}) {
    const std::vector<std::vector<BYTE>> src(37, std::vector<BYTE>(53, 255));
    const GreyRun run = Feed(src, 11, 7, sharpen, 5);
    ASSERT_GE(run.lines.size(), 7u);
    for (std::size_t i = 0; i < 7; ++i)
      for (BYTE v : run.lines[i]) ASSERT_EQ(v, 255) << "line " << i << " sharpen " << sharpen;
  }
}

TEST(Resampler, SharpeningHoldsOneLineBack) {
  // 6 lines to 3 (vStep 2048): without sharpening lines come out at calls 0, 2 and 4.
  std::vector<std::vector<BYTE>> src;
  for (int i = 0; i < 6; ++i) src.push_back(std::vector<BYTE>(4, BYTE(40 * i)));
  const GreyRun plain = Feed(src, 4, 3, 0, 2);
  EXPECT_EQ(plain.returns, (std::vector<int>{1, 0, 1, 0, 1, 0, 0, 0}));
  const GreyRun sharp = Feed(src, 4, 3, 1, 2);
  // The first finished line is held; the last one comes out on the first call after all
  // output lines were made.
  EXPECT_EQ(sharp.returns, (std::vector<int>{0, 0, 1, 0, 1, 1, 0, 0}));
  ASSERT_EQ(sharp.lines.size(), 3u);
  EXPECT_EQ(sharp.lines[0], plain.lines[0]);  // top edge unchanged
  EXPECT_EQ(sharp.lines[2], plain.lines[2]);  // bottom edge unchanged
  // The middle line: 28c - 2(a + b + l + r) - corners over a vertical ramp, ends unchanged.
  const int a = plain.lines[0][1], c = plain.lines[1][1], b = plain.lines[2][1];
  const int r = 28 * c - 2 * (a + b + c + c) - (a + a + b + b);
  EXPECT_EQ(sharp.lines[1][1], r < 0 ? 0 : r <= 4080 ? (r + 7) / 16 : 255);
  EXPECT_EQ(sharp.lines[1][0], plain.lines[1][0]);
}

TEST(Resampler, NarrowImagesAreNeverSharpened) {
  std::vector<std::vector<BYTE>> src;
  for (int i = 0; i < 8; ++i) src.push_back({BYTE(30 * i), BYTE(255 - 30 * i)});
  const GreyRun plain = Feed(src, 2, 4, 0, 3);
  const GreyRun sharp = Feed(src, 2, 4, 1, 3);
  EXPECT_EQ(sharp.returns, plain.returns);
  EXPECT_EQ(sharp.lines, plain.lines);
}

TEST(Resampler, ColourSourcesOfEveryDepth) {
  // A 2 x 2 reduction to 1 x 1 takes the first source pixel of the first line.
  RGBQUAD pal[256] = {{10, 20, 30, 0}, {40, 50, 60, 0}};  // a full table for every depth
  struct Case {
    int bits;
    std::vector<BYTE> line;
    BYTE b, g, r;
  };
  const Case cases[] = {
      {1, {0x40, 0, 0, 0}, 10, 20, 30},  // pixel 0 is index 0
      {4, {0x10, 0, 0, 0}, 40, 50, 60},  // high nibble first
      {8, {1, 0, 0, 0}, 40, 50, 60},
      {16, {0x1F, 0x7C, 0, 0}, 255, 0, 255},  // 5-5-5 widened as (v x 255 + 16) / 31
      {24, {1, 2, 3, 4, 5, 6, 0, 0}, 1, 2, 3},
  };
  for (const auto& c : cases) {
    Resampler r;
    ASSERT_EQ(r.Init(2, 2, 1, 1, c.bits, 0, pal, 0), 0);
    BYTE out[4] = {};
    EXPECT_EQ(r.PutLine(c.line.data(), out), 1) << c.bits;
    EXPECT_EQ(out[0], c.b) << c.bits;
    EXPECT_EQ(out[1], c.g) << c.bits;
    EXPECT_EQ(out[2], c.r) << c.bits;
  }
}

// A rounded step must not leave the last output pixel unwritten.
TEST(Resampler, EveryOutputPixelIsWrittenWhenTheStepRoundsDown) {
  const int inWidth = 10000, outWidth = 5001;  // step 2048.41 rounds to 2048
  Resampler r;
  ASSERT_EQ(r.Init(inWidth, 2, outWidth, 1, 8, 1, kIdentity, 0), 0);
  std::vector<BYTE> line(std::size_t(inWidth), 77), out(std::size_t(outWidth), 0);
  r.ScaleLine(line.data(), out.data());
  for (BYTE v : out) ASSERT_EQ(v, 77);
}

TEST(Resampler, RefusesToEnlarge) {
  Resampler r;
  EXPECT_EQ(r.Init(4, 4, 5, 4, 24, 0, nullptr, 0), -1);
  EXPECT_EQ(r.Init(4, 4, 4, 0, 24, 0, nullptr, 0), -1);
}

}  // namespace
