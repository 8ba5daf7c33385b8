/*
 * Checks the table of convolution presets and the filters that run them. A preset is a record of
 * kernel, size, divisor, bias and name, filled by index or by its own function and then handed to
 * ConvolveDib, which returns a new image, or null when it refuses or is stopped. The name lookup
 * is global state, so a test that installs one must remove it again. Later tests cover border
 * pixels, clamping, kernel orientation, progress reports and the filters with fixed kernels.
 */
#include "imaging/colour/convolve.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <limits>

#include "../test_images.h"
#include "resources/strings.h"

using namespace imaging;
using namespace imaging::test;

namespace {

TEST(ConvolutionPresets, KernelSumsAndTextIds) {
  // The kernel sums guard the transcription of every weight.
  const int sums[kConvolutionPresetCount] = {9,  25,  49,  0, 0, 0, 0, 0,  0,  0, 0,
                                             0,  0,   0,   0, 0, 0, 0, 16, 60, 1, -7,
                                             16, 577, 140, 1, 7, 1, 2, 5,  0,  9, -2};
  for (int i = 0; i < kConvolutionPresetCount; ++i) {
    ConvolutionPreset p;
    ASSERT_EQ(GetConvolutionPreset(&p, i), 1);
    int sum = 0;
    for (int k = 0; k < p.size * p.size; ++k) sum += p.kernel[k];
    // The kernel has room for 7 x 7 weights. Smaller kernels are packed at the front by their own
    // size, and the rest must be zero.
    for (int k = p.size * p.size; k < 49; ++k) EXPECT_EQ(p.kernel[k], 0);
    EXPECT_EQ(sum, sums[i]) << p.name;
    EXPECT_EQ(p.index, i);
    EXPECT_GE(ConvolutionPresetTextId(i), 8101);
    EXPECT_LE(ConvolutionPresetTextId(i), 8133);
  }
  ConvolutionPreset p;
  SobelNorthPreset3(&p);
  EXPECT_STREQ(p.name, "Sobel North 3x3");
  // Text ids do not follow the preset index: index 2 owns the first id. The 33 ids 8101..8133
  // match the 33 presets.
  EXPECT_EQ(ConvolutionPresetTextId(2), 8101);
  EmbossPreset3(&p);
  EXPECT_EQ(p.bias, 128);
  TintPreset3(&p);
  EXPECT_EQ(p.divisor, 30);
}

TEST(ConvolutionPresets, NamesComeFromTheStringTableWhenGiven) {
  SetConvolutionPresetNameLookup(
      [](int id) { return id == 8104 ? std::string("邊緣偵測 3x3") : std::string(); });
  ConvolutionPreset edge, blur;
  EdgeDetectPreset3(&edge);
  BlurPreset3(&blur);
  // The lookup would otherwise stay in force for later tests that expect the default names. The
  // two records keep the names they got when they were filled.
  SetConvolutionPresetNameLookup(nullptr);
  EXPECT_STREQ(edge.name, "邊緣偵測 3x3");
  EXPECT_STREQ(blur.name, "Blur 3x3");  // missing from the table: the default text
}

TEST(ConvolutionPresets, UnknownIndexLeavesTheRecord) {
  // The nearest indices on either side of the valid range 0..32.
  for (int index : {-1, 33}) {
    ConvolutionPreset p;
    // A marker value: it must still be there after the failed call.
    p.size = 77;
    EXPECT_EQ(GetConvolutionPreset(&p, index), 0);
    EXPECT_EQ(p.size, 77);
  }
}

TEST(Convolve, RejectsSizesThatDoNotFit) {
  auto one = Uniform24(1, 1, {5, 5, 5});
  ConvolutionPreset blur;
  BlurPreset3(&blur);
  EXPECT_EQ(ConvolveDib(one.get(), blur), nullptr);
  auto img = Uniform24(5, 5, {5, 5, 5});
  // Zero, negative and even sizes have no centre pixel to work from; 7 is odd but larger than the
  // 5 x 5 image.
  for (int size : {0, -3, 2, 4, 7})
    EXPECT_EQ(ConvolveDib(img.get(), blur.kernel, size, 1, 0), nullptr) << size;
}

TEST(Convolve, ThreeByThreeFiltersOnlyTheCentre) {
  auto img = MakeRgb24(3, 3, [](int x, int row) { return Bgr{BYTE(10 * (x + 3 * row)), 0, 90}; });
  ConvolutionPreset blur;
  BlurPreset3(&blur);
  DibPtr out(ConvolveDib(img.get(), blur));
  ASSERT_TRUE(out);
  for (int row = 0; row < 3; ++row)
    for (int x = 0; x < 3; ++x)
      if (x != 1 || row != 1) {
        // A border pixel has no full neighbourhood, so its own value is weighed with the whole
        // kernel sum.
        EXPECT_EQ(At(*out, x, row), At(*img, x, row));  // 9 x value / 9
      }
  EXPECT_EQ(At(*out, 1, 1)[0], 40);  // mean of 0..80
}

TEST(Convolve, NormalisationAndBias) {
  struct Case {
    int preset;
    Bgr fill;
    // A border pixel gets value x kernel sum / divisor + bias. For the tint preset that is 255 x 9
    // / 30 = 76.5, truncated to 76.
    BYTE border;  // blue of a border pixel
    BYTE centre;  // blue of the centre pixel
  };
  const Case cases[] = {
      {3, {200, 200, 200}, 0, 0},       // zero sum: border gets the bias alone
      {30, {200, 200, 200}, 128, 128},  // emboss: zero sum plus bias 128
      {31, {255, 255, 255}, 76, 76},    // tint: 255 x 9 / 30
  };
  for (const auto& c : cases) {
    auto img = Uniform24(5, 5, c.fill);
    ConvolutionPreset p;
    GetConvolutionPreset(&p, c.preset);
    DibPtr out(ConvolveDib(img.get(), p));
    ASSERT_TRUE(out);
    EXPECT_EQ(At(*out, 0, 0)[0], c.border) << p.name;
    EXPECT_EQ(At(*out, 2, 2)[0], c.centre) << p.name;
  }
}

// Kernel records are edited by users and stored: extreme weights, sums and biases settle
// at the ends of the range instead of wrapping (the sanitizer build traps a wrapped int).
TEST(Convolve, ExtremeRecordsClampInsteadOfWrapping) {
  constexpr int kMax = std::numeric_limits<int>::max();
  constexpr int kMin = std::numeric_limits<int>::min();
  struct Case {
    const char* what;
    std::array<int, 9> kernel;
    // With divisor 1 and a sum other than zero, the result is divided by the kernel sum. Two
    // weights of kMax therefore give back 100, where dividing by 1 would give 255. Held in an int,
    // that sum would wrap to -2, and two weights of kMin would wrap to 0. The last case divides by
    // -1, where the negated kMin no longer fits an int.
    int divisor, bias;
    BYTE border, centre;
  };
  const Case cases[] = {
      {"largest bias", {0, 0, 0, 0, 1, 0, 0, 0, 0}, 1, kMax, 255, 255},
      {"smallest bias", {0, 0, 0, 0, 1, 0, 0, 0, 0}, 1, kMin, 0, 0},
      {"bias on top of a large sum", {0, 0, 0, 0, 1 << 20, 0, 0, 0, 0}, 2, kMax - 5, 255, 255},
      {"weights that sum past an int", {kMax, kMax, 0, 0, 0, 0, 0, 0, 0}, 1, 0, 100, 100},
      {"smallest weights", {kMin, kMin, 0, 0, 0, 0, 0, 0, 0}, 1, 0, 100, 100},
      {"divisor -1", {0, 0, 0, 0, kMin, 0, 0, 0, 0}, -1, 0, 255, 255},
  };
  for (const auto& c : cases) {
    auto img = Uniform24(5, 5, {100, 100, 100});
    DibPtr out(ConvolveDib(img.get(), c.kernel.data(), 3, c.divisor, c.bias));
    ASSERT_TRUE(out) << c.what;
    EXPECT_EQ(At(*out, 0, 0)[0], c.border) << c.what;
    EXPECT_EQ(At(*out, 2, 2)[0], c.centre) << c.what;
  }
}

TEST(Convolve, KernelRowZeroLiesOnTheLowerStorageRow) {
  // Relief: -1 at kernel (0, 0) and (2, 2), sum -2 used as divisor.
  auto img = MakeRgb24(3, 3, [](int x, int row) {
    if (x == 0 && row == 0) return Bgr{100, 0, 0};
    if (x == 2 && row == 2) return Bgr{50, 0, 0};
    return Bgr{0, 0, 0};
  });
  ConvolutionPreset relief;
  ReliefPreset3(&relief);
  DibPtr out(ConvolveDib(img.get(), relief));
  ASSERT_TRUE(out);
  // -1 x 100 - 1 x 50 = -150, and -150 / -2 = 75.
  EXPECT_EQ(At(*out, 1, 1)[0], 75);
  // Sobel North weighs the lower storage row -1 and the upper +1.
  auto ramp = MakeRgb24(3, 3, [](int, int row) { return Bgr{BYTE(row * 10), 0, 0}; });
  ConvolutionPreset north;
  SobelNorthPreset3(&north);
  DibPtr edge(ConvolveDib(ramp.get(), north));
  // With the kernel rows swapped the sum would be -80 and clamp to 0, so this pins the
  // orientation.
  EXPECT_EQ(At(*edge, 1, 1)[0], 80);  // (1 + 2 + 1) x (20 - 0)
}

TEST(Convolve, ProgressPerRowAndStop) {
  auto img = Uniform24(4, 6, {1, 1, 1});
  // Static, because the callback captures nothing and must still reach it. It keeps its contents
  // between runs, hence the clear.
  static std::vector<int> seen;
  seen.clear();
  auto record = [](DibProgressContext, int value, int total) {
    seen.push_back(value * 100 + total);
    return value < 3 ? 1 : 0;
  };
  ConvolutionPreset p;
  BlurPreset3(&p);
  EXPECT_EQ(ConvolveDib(img.get(), p, record, 0), nullptr);
  // Each entry is value x 100 + total, so 306 is row 3 of 6. The callback returns 0 there, no
  // further report follows and the result is null.
  EXPECT_EQ(seen, (std::vector<int>{6, 106, 206, 306}));
}

TEST(FixedKernels, UniformImages) {
  auto img = Uniform24(6, 5, {90, 120, 200});
  DibPtr edges(EdgeDetectDib(img.get()));
  ASSERT_TRUE(edges);
  // The weights cancel on a flat area, which leaves 0 + 1.
  EXPECT_TRUE(IsUniform(*edges, {1, 1, 1}));
  DibPtr pencil(PencilDrawingDib(img.get()));
  ASSERT_TRUE(pencil);
  EXPECT_TRUE(IsUniform(*pencil, {254, 254, 254}));
  DibPtr hatch(CrosshatchDib(img.get()));
  ASSERT_TRUE(hatch);
  EXPECT_TRUE(IsUniform(*hatch, {91, 121, 201}));  // value x 5 / 5 + 1
  auto grey = MakeGrey8(6, 5, [](int, int) { return BYTE(3); });
  // These filters do not take 8-bit images.
  EXPECT_EQ(EdgeDetectDib(grey.get()), nullptr);
}

}  // namespace

namespace {

// Every preset's name is in the string table under its own id, with the text the preset
// carries by default, so the table and the library agree.
TEST(ConvolutionPresets, EveryNameIsInTheStringTable) {
  for (int index = 0; index < imaging::kConvolutionPresetCount; ++index) {
    imaging::ConvolutionPreset preset;
    ASSERT_EQ(imaging::GetConvolutionPreset(&preset, index), 1);
    // Holds only while no name lookup is installed, since the preset then carries its default
    // text.
    EXPECT_EQ(resources::LoadString(UINT(imaging::ConvolutionPresetTextId(index))), preset.name)
        << index;
  }
}

}  // namespace
