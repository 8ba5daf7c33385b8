#pragma once
// Composition of a layer onto an image in place, through optional masks, with an opacity
// and one of sixteen blend modes.
#include "imaging/dib.h"
#include "platform/wintypes.h"

namespace imaging {

enum BlendMode {
  kBlendNormal = 0,
  kBlendScreen,
  kBlendMultiply,
  kBlendBrighten,
  kBlendDarkenByAverage,
  kBlendOverlay,
  kBlendDifference,
  kBlendDarken,
  kBlendLighten,
  kBlendHardLight,
  kBlendSoftLight,
  kBlendHue,
  kBlendSaturation,
  kBlendColour,
  kBlendLuminosity,
  kBlendDissolve,
};

struct BlendSettings {
  int x = 0;                   // column of the layer's left edge in the destination
  int y = 0;                   // row of the layer's top edge, counted from the top
  int mode = kBlendNormal;     // BlendMode
  int opacity = 100;           // percent
  const RECT* clip = nullptr;  // destination pixels, top-down; limits what is written
};

// Masks are 8-bit images, 0 transparent to 255 opaque: the destination mask at destination
// coordinates, the layer mask at layer coordinates; either may be null. Returns 1, or 0
// when the destination or the layer has no header.
int BlendLayer(Dib* destination, const Dib* destinationMask, const Dib* layer, const Dib* layerMask,
               const BlendSettings& settings, int unused1 = 0, int unused2 = 0);
int BlendLayer(Dib* destination, const Dib* destinationMask, const SharedDib* layer,
               const Dib* layerMask, const BlendSettings& settings, int unused1 = 0,
               int unused2 = 0);

// The result of one mode for one 24-bit pixel (blue, green, red), before opacity; not for
// the dissolve mode.
void BlendPixel(int mode, const BYTE layer[3], const BYTE destination[3], BYTE out[3]);

}  // namespace imaging
