/*
 * Turns a gallery code into one effect call through a single switch and hands that effect's result
 * straight back. The sliders, buttons, colour and angle have no fixed meaning here: each case
 * decides which slot fills which parameter, so the order of the page's sliders and the arguments
 * of a case must change together. No value is range-checked on the way.
 */
#include "imaging/effects/gallery.h"

#include "imaging/colour/filters.h"
#include "imaging/effects/artistic.h"
#include "imaging/effects/blur_noise.h"
#include "imaging/effects/distort.h"
#include "imaging/effects/light.h"
#include "imaging/effects/more_effects.h"

namespace imaging {

Dib* RunGalleryEffect(int code, const Dib* source, const GalleryControls& c,
                      DibProgressProc progress, DibProgressContext context) {
  const int* s = c.s;
  const DibProgressProc p = progress;
  const DibProgressContext x = context;
  switch (code) {
    case 0:
      return UnsharpMaskDib(source, s[0], s[1], s[2], p, x);
    case 1:
      return MirrorDib(source, s[0], c.button1, p, x);
    case 2:
      return PosterizeDib(source, s[0], p, x);
    case 3:
      return ScatterTilesDib(source, s[0], 1, 1, s[1], c.color, c.randomSeed, p, x);
    case 4:
      return LightSpotDib(source, s[0], s[1], s[2], p, x);
    case 5:
      // The angle is turned by half a circle before the call: 45 on the page arrives as -135.
      return EmbossDib(source, 1, c.angle - 180, s[0], s[1], p, x);
    case 6:
      return BulgeDib(source, s[0], s[1], s[2], s[3], c.button1, c.button2, c.colorButton, c.color,
                      p, x);
    case 7:
      return BathroomWindowDib(source, s[0], c.button2, p, x);
    case 8:
      return BlindsDib(source, c.angle, s[0], s[1], c.color, p, x);
    case 9:
      // Code 19 calls the same effect with 1 as the fourth argument and zeros in place of the
      // third slider and the colour.
      return ContourLinesDib(source, s[0], s[1], 0, s[2], c.color, p, x);
    case 10:
      return SmearDib(source, s[0], s[1], c.colorButton, c.color, c.randomSeed, p, x);
    case 11:
      return OilPaintDib(source, s[0], s[1], s[2], p, x);
    case 12:
      return PixelateDib(source, s[0], s[1], c.button1, p, x);
    case 13:
      return PixelExplosionDib(source, s[0], s[1], s[2], c.button1, c.button2, c.randomSeed, p, x);
    case 14:
      return RippleDib(source, s[0], s[1], s[2], s[3], s[4], c.button1, c.button2, c.colorButton,
                       c.color, p, x);
    case 15:
      return MetalSheetDib(source, s[0], s[1], c.angle, c.button1, c.color, p, x);
    case 16:
      return LineShiftDib(source, c.angle, s[0], s[1], c.colorButton, c.color, p, x);
    case 17:
      return SolarizeDib(source, s[0], c.button1, p, x);
    case 18:
      return SwirlDib(source, s[0], s[1], s[2], s[3], s[4], c.button1, c.button2, c.colorButton,
                      c.color, p, x);
    case 19:
      return ContourLinesDib(source, s[0], s[1], 1, 0, 0, p, x);
    case 20:
      // s[0] is the band and s[4] to s[7] are amplitude, spread, period and fade;
      // WaterReflectionDib ignores the three parameters between them.
      return WaterReflectionDib(source, s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], p, x);
    case 21:
      // s[1] lands in a parameter that WaterDropsDib ignores; s[0], s[2] and s[3] are count, size
      // and magnification.
      return WaterDropsDib(source, s[0], s[1], s[2], s[3], 0, 0, 0, p, x);
    case 22:
      return BrushStrokesDib(source, c.angle, s[0], s[1], s[2], s[3], s[4], s[5], c.color, p, x);
    case 23:
      return LineWaveDib(source, c.angle, s[0], s[1], c.colorButton, c.color, p, x);
    case 24:
      return AngularWaveDib(source, s[0], s[1], s[2], s[3], s[4], c.button1, c.button2,
                            c.colorButton, c.color, p, x);
    case 25:
      // Edge pixels keep their own colour here, so the edge colour 255 is not painted; the
      // remaining pixels get the picked colour.
      return EdgeThresholdDib(source, s[0], s[1], 1, 255, 0, c.color, p, x);
    case 26:
      return StainedGlassDib(source, s[0], p, x);
    default:
      return nullptr;
  }
}

}  // namespace imaging
