// One small golden picture per family of operations, made once from this library's own
// output after checking it by eye, so that any change of a single pixel value shows.
#include <gtest/gtest.h>

#include <functional>

#include "../test_images.h"
#include "imaging/colour/adjust.h"
#include "imaging/colour/blend.h"
#include "imaging/colour/convolve.h"
#include "imaging/colour/filters.h"
#include "imaging/colour/levels.h"
#include "imaging/effects/artistic.h"
#include "imaging/effects/blur_noise.h"
#include "imaging/effects/distort.h"
#include "imaging/effects/edges.h"
#include "imaging/effects/light.h"
#include "imaging/effects/more_effects.h"
#include "imaging/effects/red_eye_rotate.h"
#include "platform/rand.h"

using namespace imaging;
using namespace imaging::test;

namespace {

// One entry: the name under which the golden picture is looked up, and the operation that makes
// the image. make returns a new image that the caller owns; the loops below put it into a DibPtr
// at once. It receives nothing but the source, so any further input, such as a layer or a table,
// is built inside the lambda.
struct Golden {
  const char* name;
  std::function<Dib*(const Dib*)> make;
};

ConvolutionPreset Preset(int index) {
  ConvolutionPreset p;
  GetConvolutionPreset(&p, index);
  return p;
}

TEST(Golden, EachFamilyMatchesItsPicture) {
  const Golden goldens[] = {
      {"hsl_adjust", [](const Dib* s) { return HslAdjustDib(s, 30, 20, -10); }},
      {"blend_overlay",
       [](const Dib* s) {
         // The largest values are 8 x 29 = 232 and 12 x 19 = 228, so neither gradient wraps around
         // in its BYTE.
         auto layer = MakeRgb24(30, 20, [](int x, int row) {
           return Bgr{BYTE(8 * x), BYTE(12 * row), 128};
         });
         BlendSettings settings;
         // At (10, 8) the 30 x 20 layer spans columns 10 to 39 and rows 8 to 27 of the 48 x 36
         // source. It lies wholly inside, with a border of untouched pixels around it.
         settings.x = 10, settings.y = 8, settings.mode = kBlendOverlay, settings.opacity = 70;
         // BlendLayer writes into its target, while the source is const and shared by all entries,
         // so the blend works on a copy.
         Dib* out = CopyOfDib(*s);
         BlendLayer(out, nullptr, layer.get(), nullptr, settings);
         return out;
       }},
      {"convolve_emboss", [](const Dib* s) { return ConvolveDib(s, Preset(30)); }},
      {"oil_paint", [](const Dib* s) { return OilPaintDib(s, 2, 20, 2); }},
      {"levels_contrast",
       [](const Dib* s) {
         return LevelsDib(s, {20, 230, 30, 5, 1.3});
       }},
      {"swirl", [](const Dib* s) { return SwirlDib(s, 500, 500, 600, 100, 6, 1, 1, 1, 0); }},
      {"metal_sheet",
       [](const Dib* s) { return MetalSheetDib(s, 2, 5, 45, 1, RGB(180, 180, 200)); }},
      {"light_posterize",
       [](const Dib* s) {
         // The lit image is only a step on the way and is freed when the lambda returns; the
         // posterized one is handed out. This picture therefore changes if either of the two
         // operations does.
         std::unique_ptr<Dib> lit(LightSpotDib(s, 300, 700, 3));
         return PosterizeDib(lit.get(), 5);
       }},
      {"radial_blur", [](const Dib* s) { return RadialBlurDib(s, 500, 500, 20, 1); }},
      {"wind",
       [](const Dib* s) {
         return WindDib(s, 30, 40, 30, RGB(255, 255, 255), 60, 0, 1, 0, Preset(3), 11);
       }},
      {"rotate_30", [](const Dib* s) { return RotateDibByAngle(s, 30, 1, RGB(0, 0, 80)); }},
      {"stained_glass", [](const Dib* s) { return StainedGlassDib(s, 20); }},
      {"water_drops",
       [](const Dib* s) {
         // Seeded right before the call, so the drops do not depend on which entries or tests ran
         // earlier.
         platform::SeedRand(1);
         return WaterDropsDib(s, 12, 0, 600, 600, 0, 0, 0);
       }},
  };
  auto source = TestPicture(48, 36);
  for (const auto& g : goldens) {
    DibPtr out(g.make(source.get()));
    // A null image ends the whole test here, before it is dereferenced. A picture that differs is
    // only recorded below, so one run lists all the entries that changed.
    ASSERT_TRUE(out) << g.name;
    EXPECT_TRUE(MatchesGolden(*out, g.name)) << g.name;
  }
}

TEST(Golden, OperationsOutsideTheGalleryMatchTheirPictures) {
  // A red disc on a muted ground, in blue, green, red order. It is centred on (24, 18), and 5 x 5
  // = 25 <= 30 < 6 x 6 makes it reach five pixels each way: columns 19 to 29 and y 13 to 23.
  auto eye = MakeRgb24(48, 36, [](int x, int row) {
    const int y = 35 - row;
    return (x - 24) * (x - 24) + (y - 18) * (y - 18) <= 30 ? Bgr{40, 30, 220} : Bgr{90, 110, 130};
  });
  const Golden goldens[] = {
      {"sepia", [](const Dib* s) { return SepiaDib(s, 8, 24); }},
      {"rgb_adjust", [](const Dib* s) { return RgbAdjustDib(s, 30, -20, 10); }},
      {"pencil", [](const Dib* s) { return PencilDrawingDib(s); }},
      {"crosshatch", [](const Dib* s) { return CrosshatchDib(s); }},
      {"noise_removal", [](const Dib* s) { return DespeckleDib(s); }},
      {"sharpen", [](const Dib* s) { return SharpenDib(s, 60); }},
      {"soften", [](const Dib* s) { return SoftenDib(s, 60); }},
      {"auto_levels", [](const Dib* s) { return AutoLevelsDib(s, 1, 1); }},
      {"motion_blur", [](const Dib* s) { return MotionBlurDib(s, 30, 8); }},
      {"zoom_blur", [](const Dib* s) { return ZoomBlurDib(s, 400, 600, 300, 0); }},
      {"radial_blur_ccw", [](const Dib* s) { return RadialBlurDib(s, 300, 300, 45, 0); }},
      {"diffuse", [](const Dib* s) { return DiffuseDib(s, 600, 300, 8); }},
      {"add_noise",
       [](const Dib* s) { return AddNoiseDib(s, 800, 40, 1, 0, 0, RGB(40, 80, 120), 0, 9); }},
      {"remove_noise", [](const Dib* s) { return RemoveNoiseDib(s, 2); }},
      {"coloured_edges",
       [](const Dib* s) {
         // With the last argument 1 the second kernel, Preset(0), runs on the edge image that the
         // first one, Preset(9), gives.
         return ColoredEdgesDib(s, 60, RGB(0, 255, 0), Preset(9), Preset(0), 1);
       }},
      {"furry_edges",
       [](const Dib* s) {
         return FurryEdgesDib(s, 900, 40, 200, Preset(3), 1, 0, 1, 0, 270, 20, 4);
       }},
      {"curves",
       [](const Dib* s) {
         static int master[256], up[256], same[256];
         // The master curve is about i x i / 255 in whole numbers: it keeps 0 and 255 and darkens
         // the middle, 128 becoming 64. The red curve lifts by 40 and stays at 255 from input 215
         // on. As master and channel add, red 128 ends at 168 + 64 - 128 = 104, while green and
         // blue 128 end at 64.
         for (int i = 0; i < 256; ++i)
           master[i] = 255 * i * i / (255 * 255), up[i] = std::min(255, i + 40), same[i] = i;
         return CurvesDib(s, master, up, same, same, nullptr, 0, 1);
       }},
      {"colour_cast",
       [](const Dib* s) {
         static const BYTE picked[3] = {60, 120, 200};
         return RemoveColorCastDib(s, 80, picked);
       }},
      {"bulge",
       [](const Dib* s) { return BulgeDib(s, 500, 500, 400, -600, 1, 1, 0, RGB(0, 0, 0)); }},
      {"pixelate", [](const Dib* s) { return PixelateDib(s, 40, 70, 0); }},
      {"blinds", [](const Dib* s) { return BlindsDib(s, 120, 80, 60, RGB(20, 20, 90)); }},
      {"scatter_tiles",
       [](const Dib* s) { return ScatterTilesDib(s, 1000, 400, 1, 150, RGB(255, 255, 255), 12); }},
  };
  auto source = TestPicture(48, 36);
  for (const auto& g : goldens) {
    DibPtr out(g.make(source.get()));
    ASSERT_TRUE(out) << g.name;
    EXPECT_TRUE(MatchesGolden(*out, g.name)) << g.name;
  }
  // Columns 16 to 32 and rows 10 to 26 hold the whole disc, whose storage rows are 12 to 22, with
  // some of the ground around it. This case stands outside the list because it needs its own image
  // and a rectangle instead of the shared source.
  const RECT rect{16, 10, 33, 27};
  DibPtr fixed(RedEyeDib(eye.get(), 100, &rect, kEyeCustom, RGB(60, 120, 40)));
  ASSERT_TRUE(fixed);
  EXPECT_TRUE(MatchesGolden(*fixed, "red_eye_custom"));
}

}  // namespace
