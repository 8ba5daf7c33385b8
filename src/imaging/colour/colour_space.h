#pragma once
// Conversions between RGB and the HSL and YIQ colour spaces, shared by the adjustments, the
// blend modes that work on hue, saturation or lightness, and the effects.
#include "platform/wintypes.h"

namespace imaging {

// Hue, saturation and lightness in 0..1; hue is -1 for a colour without hue (a grey).
struct Hsl {
  float h = -1.0f;
  float s = 0.0f;
  float l = 0.0f;
};

Hsl RgbToHsl(BYTE r, BYTE g, BYTE b);
Hsl RgbToHsl16(WORD r, WORD g, WORD b);
void HslToRgb(const Hsl& hsl, BYTE& r, BYTE& g, BYTE& b);
void HslToRgb16(const Hsl& hsl, WORD& r, WORD& g, WORD& b);

struct Yiq {
  double y = 0, i = 0, q = 0;
};
Yiq RgbToYiq(double r, double g, double b);

}  // namespace imaging
