/*
 * Runs the effect gallery code by code through RunGalleryEffect and checks repeatability, stored
 * pictures, tiny sizes, refused sources and stopping by the progress callback. ControlsFor
 * supplies the settings these loops share, so a changed default there also changes what the
 * picture test renders. Where outputs are compared, the shared random sequence is seeded right
 * before the run, since one effect draws from it. The remaining tests cover the text form of
 * convolution kernels and the helpers for luminance, blending, blurring and drawing.
 */
#include "imaging/effects/gallery.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "../test_images.h"
#include "imaging/effects/effect.h"
#include "platform/rand.h"

using namespace imaging;
using namespace imaging::test;

namespace {

// The editor page's defaults where it has a page; sensible values for the other codes.
GalleryControls ControlsFor(int code) {
  GalleryControls c;
  c.color = RGB(200, 40, 30);
  c.randomSeed = 17;
  c.angle = 45;
  // One row per code, in code order. A row with fewer than eight values is filled up with zeros:
  // code 1 gets 500 and then seven zeros. The code indexes the table unchecked, so it must lie in
  // 0..kGalleryEffectCount - 1.
  const int defaults[kGalleryEffectCount][8] = {
      {100, 3, 10},
      {500},
      {7},
      {600, 80},
      {200, 800, 45},
      {15, 15},
      {500, 500, 200, 30},
      {9},
      {30, 68},
      {10, 8, 45},
      {500, 200},
      {2, 20, 2},
      {10, 10},
      {500, 500, 45},
      {500, 500, 8, 20, 30},
      {4, 5},
      {50, 10},
      {200},
      {500, 600, 600, 100, 6},
      {5, 7},
      {40, 0, 0, 0, 5, 3, 2, 10},
      {20, 0, 300, 500},
      {300, 200, 4, 30, 20, 2},
      {8, 3},
      {500, 500, 300, 490, 30},
      {3, 20},
      {20},
  };
  for (int k = 0; k < 8; ++k) c.s[k] = defaults[code][k];
  // Odd codes run with button1 set and even codes with it clear, so a given code is met in one of
  // the two states here.
  c.button1 = code % 2;
  c.button2 = 1;
  return c;
}

TEST(Gallery, EveryCodeRunsAndRepeatsItself) {
  auto src = TestPicture(40, 30);
  for (int code = 0; code < kGalleryEffectCount; ++code) {
    const GalleryControls controls = ControlsFor(code);
    platform::SeedRand(5);  // the line shift draws from the shared sequence unseeded
    DibPtr first(RunGalleryEffect(code, src.get(), controls));
    // Seeded again so that the second run starts from the same point of the sequence as the first.
    platform::SeedRand(5);
    DibPtr second(RunGalleryEffect(code, src.get(), controls));
    ASSERT_TRUE(first) << "code " << code;
    ASSERT_TRUE(second) << "code " << code;
    EXPECT_EQ(first->GetWidth(), 40) << "code " << code;
    EXPECT_EQ(first->GetHeight(), 30) << "code " << code;
    EXPECT_EQ(first->GetBitCount(), 24) << "code " << code;
    EXPECT_TRUE(SamePixels(*first, *second)) << "code " << code;
  }
}

TEST(Gallery, EveryCodeMatchesItsPicture) {
  auto src = TestPicture(48, 36);
  for (int code = 0; code < kGalleryEffectCount; ++code) {
    // Seeding inside the loop keeps a picture independent of how many numbers the codes before it
    // drew.
    platform::SeedRand(5);
    DibPtr out(RunGalleryEffect(code, src.get(), ControlsFor(code)));
    ASSERT_TRUE(out) << "code " << code;
    EXPECT_TRUE(MatchesGolden(*out, "gallery_" + std::to_string(code))) << "code " << code;
  }
}

TEST(Gallery, TinyImagesAreHandled) {
  // Sizes at the edges of every loop: each effect gives an image of the source's size or,
  // where its kernel cannot fit, fails cleanly.
  const std::pair<int, int> sizes[] = {{1, 1}, {1, 5}, {5, 1}, {2, 2}, {3, 3}};
  for (auto [w, h] : sizes) {
    auto src = TestPicture(w, h);
    for (int code = 0; code < kGalleryEffectCount; ++code) {
      platform::SeedRand(5);
      DibPtr out(RunGalleryEffect(code, src.get(), ControlsFor(code)));
      if (!out) continue;
      EXPECT_EQ(out->GetWidth(), w) << "code " << code;
      EXPECT_EQ(out->GetHeight(), h) << "code " << code;
    }
  }
}

TEST(Gallery, UnknownCodesAndPaletteSourcesFail) {
  auto src = TestPicture(8, 8);
  // 27 is one past the last code. These calls take empty controls because ControlsFor would read
  // outside its table.
  for (int code : {-1, 27, 1000})
    EXPECT_EQ(RunGalleryEffect(code, src.get(), GalleryControls{}), nullptr);
  auto grey = MakeGrey8(8, 8, [](int x, int) { return BYTE(x * 30); });
  for (int code = 0; code < kGalleryEffectCount; ++code) {
    if (code == 5) continue;  // emboss works on grey levels of any format
    EXPECT_EQ(RunGalleryEffect(code, grey.get(), ControlsFor(code)), nullptr) << "code " << code;
  }
}

TEST(Gallery, ProgressStopFailsEveryEffect) {
  auto src = TestPicture(24, 20);
  // The callback answers 0 on its first call. To return null, an effect must therefore report
  // progress at least once, even on an image of 24 x 20.
  auto stop = [](DibProgressContext, int, int) { return 0; };
  for (int code = 0; code < kGalleryEffectCount; ++code)
    EXPECT_EQ(RunGalleryEffect(code, src.get(), ControlsFor(code), stop, 0), nullptr)
        << "code " << code;
}

TEST(KernelRecord, FormatsAndParses) {
  ConvolutionPreset north;
  SobelNorthPreset3(&north);
  // Fields in order: name, size, the size x size coefficients row by row, divisor, bias. The
  // closing "1,0" is thus divisor 1 and bias 0.
  EXPECT_EQ(FormatKernelRecord(north), "Sobel North 3x3,3,-1,-2,-1,0,0,0,1,2,1,1,0");
  ConvolutionPreset gauss;
  GaussPreset5(&gauss);
  const std::string text = FormatKernelRecord(gauss);
  // One comma after the name, one after the size, one after each of the 25 coefficients and one
  // between divisor and bias: 28.
  EXPECT_EQ(std::count(text.begin(), text.end(), ','), 1 + 1 + 25 + 1);
  ConvolutionPreset parsed;
  ASSERT_TRUE(ParseKernelRecord("Sobel North 3x3,3,-1,-2,-1,0,0,0,1,2,1,1,0", &parsed));
  EXPECT_EQ(parsed.size, 3);
  EXPECT_EQ(parsed.divisor, 1);
  EXPECT_EQ(parsed.bias, 0);
  EXPECT_EQ(parsed.kernel[8], 1);
  EXPECT_STREQ(parsed.name, "Sobel North 3x3");
  ASSERT_TRUE(ParseKernelRecord(text, &parsed));
  // The centre of a 5 x 5 kernel: row 2, column 2, index 2 x 5 + 2 = 12.
  EXPECT_EQ(parsed.kernel[12], 127);
}

TEST(KernelRecord, RejectsMalformedText) {
  const char* bad[] = {
      "x,3,1,1,1",                                // values missing
      "x,4,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,0",  // even size
      "x,9,",                                     // too large
      "x,3,1,1,1,1,a,1,1,1,1,1,0",                // not a number
      "x,3,1,1,1,1,1,1,1,1,1,1,0,7",              // one too many
      "",
  };
  for (const char* text : bad) {
    ConvolutionPreset p;
    // A marker that none of the bad records carries as its size. It must survive, so a rejected
    // text may not leave its own size in the caller's preset.
    p.size = 5;
    EXPECT_FALSE(ParseKernelRecord(text, &p)) << text;
    EXPECT_EQ(p.size, 5) << text;
  }
}

TEST(EffectHelpers, LuminanceAndBlendOver) {
  const BYTE pixel[3] = {100, 200, 50};  // blue, green, red
  EXPECT_NEAR(double(Luminance(pixel)), 0.59 * 200 + 0.3 * 50 + 0.11 * 100, 1e-9);
  auto base = Uniform24(4, 4, {10, 10, 10});
  auto layer = Uniform24(2, 2, {250, 250, 250});
  BlendSettings s;
  // The 2 x 2 layer covers columns and rows 1 and 2, so (1, 1) takes its colour and (0, 0) keeps
  // the base.
  s.x = 1, s.y = 1;
  DibPtr out(BlendOverDib(base.get(), nullptr, layer.get(), nullptr, s));
  ASSERT_TRUE(out);
  EXPECT_TRUE(IsUniform(*base, {10, 10, 10}));
  EXPECT_EQ(At(*out, 1, 1), (Bgr{250, 250, 250}));
  EXPECT_EQ(At(*out, 0, 0), (Bgr{10, 10, 10}));
  DibPtr blurred(GaussianBlurDib(base.get(), 3));
  ASSERT_TRUE(blurred);
  EXPECT_TRUE(IsUniform(*blurred, {10, 10, 10}));
}

TEST(EffectHelpers, DrawSharedDibFillsTheTarget) {
  auto dib = MakeRgb24(4, 4, [](int x, int) { return x < 2 ? Bgr{0, 0, 255} : Bgr{255, 0, 0}; });
  auto* shared = new SharedDib(*dib);
  QImage target(8, 8, QImage::Format_RGB32);
  target.fill(Qt::black);
  {
    // The inner block ends the painter before the pixels of its target are read.
    QPainter painter(&target);
    EXPECT_NE(DrawSharedDib(&painter, 0, 0, 8, 8, shared, 0, 0, 0, 0, 1), 0);
  }
  // Doubling the width puts the colour seam at x = 4; columns 1 and 6 lie well away from it on
  // either side.
  EXPECT_EQ(QColor(target.pixel(1, 4)), QColor(255, 0, 0));
  EXPECT_EQ(QColor(target.pixel(6, 4)), QColor(0, 0, 255));
  EXPECT_EQ(DrawSharedDib(nullptr, 0, 0, 8, 8, nullptr, 0, 0, 0, 0, 1), 0);
  shared->Release();
}

}  // namespace
